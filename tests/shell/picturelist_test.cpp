#include "browsertestsupport.h"
#include "core/picturerec.h"
#include "messageboxes.h"
#include "shell/model/picturelistmodel.h"
#include "shell/opener.h"
#include "shell/picturelist.h"
#include "shell/previewpane.h"
#include "shell/thumbnailcell.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

// Names as people and cameras give them: short, camera-made, and long ones in German.
const QStringList Names = {
    QStringLiteral("a.jpg"),
    QStringLiteral("IMG_0001.JPG"),
    QStringLiteral("Geburtstagsfeier_bei_Großmutter_im_Garten_2023.jpg"),
    QStringLiteral("Sommerurlaub an der Ostsee - Strandkörbe am Abend.png"),
};

// The picture list alone on a folder of those names, shown at a usual size.
class PictureListTest : public testing::Test {
protected:
    void SetUp() override {
        for (const QString& name : Names)
            writeJpeg(folder_, name, 40, 30);
        list_ = std::make_unique<TPictureListView>();
        TThumbnailOptions thumbnails;
        thumbnails.cacheFolder = home_.file(QStringLiteral("XDG_CACHE_HOME"));
        list_->SetThumbnailOptions(thumbnails);
        list_->resize(900, 600);
        list_->show();
        list_->SetDefaultSort(0, sdAscending);
        ASSERT_TRUE(list_->BrowseTo(folder_.path()));
        QApplication::processEvents();
    }
    QAbstractItemView& View() { return *qobject_cast<QAbstractItemView*>(list_->FocusWidget()); }
    int Item(const QString& name) { return list_->Model()->IndexOfPath(folder_.file(name)); }
    // The room a name needs to be shown whole beside its tick box.
    int Needed(const QString& name) {
        QStyle* style = View().style();
        return View().fontMetrics().horizontalAdvance(name) +
               style->pixelMetric(QStyle::PM_IndicatorWidth);
    }

    TemporaryUserFolders home_;
    TempFolder folder_;
    std::unique_ptr<TPictureListView> list_;
};

// In the list style every item gets the room of the longest name (the pane permitting); in
// the details the name column fits the longest name and takes the width that is left.
TEST_F(PictureListTest, ListAndDetailsGiveEveryNameItsRoom) {
    list_->SetViewStyle(lsList);
    QApplication::processEvents();
    for (const QString& name : Names) {
        const QRect rect = View().visualRect(list_->Model()->index(Item(name), 0));
        EXPECT_GE(rect.width(), Needed(name)) << name.toStdString();
    }

    list_->SetViewStyle(lsDetails);
    QApplication::processEvents();
    auto& details = static_cast<QTreeView&>(View());
    QHeaderView* header = details.header();
    for (const QString& name : Names)
        EXPECT_GE(header->sectionSize(0), Needed(name)) << name.toStdString();
    int total = 0;
    for (int column = 0; column < header->count(); ++column)
        total += header->sectionSize(column);
    EXPECT_EQ(total, details.viewport()->width()) << "the name column takes the spare width";

    list_->resize(1600, 600); // a maximized window: the name column grows with it
    QApplication::processEvents();
    total = 0;
    for (int column = 0; column < header->count(); ++column)
        total += header->sectionSize(column);
    EXPECT_EQ(total, details.viewport()->width());
}

// Another folder opens at its top, in every style, wherever the previous one was scrolled to.
TEST_F(PictureListTest, AnotherFolderOpensAtItsTop) {
    TempFolder first, second;
    // More than fit on screen in every style: the list style puts its columns side by side.
    for (int i = 0; i < 1000; ++i) {
        const QString name = QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        first.write(name, "x");
        second.write(name, "x");
    }
    for (const int style : {lsThumbnails, lsList, lsDetails}) {
        list_->SetViewStyle(style);
        ASSERT_TRUE(list_->BrowseTo(first.path()));
        QApplication::processEvents();
        View().scrollTo(list_->Model()->index(list_->ItemCount() - 1, 0));
        QApplication::processEvents();
        const QScrollBar* bars[] = {View().verticalScrollBar(), View().horizontalScrollBar()};
        ASSERT_TRUE(bars[0]->value() > 0 || bars[1]->value() > 0) << style;

        ASSERT_TRUE(list_->BrowseTo(second.path()));
        QApplication::processEvents();
        EXPECT_EQ(bars[0]->value(), 0) << style;
        EXPECT_EQ(bars[1]->value(), 0) << style;
        EXPECT_TRUE(
            View().viewport()->rect().intersects(View().visualRect(list_->Model()->index(0, 0))))
            << style << ": the first picture is on view";
    }
}

// Thumbnail cells at every slider size, and a stored cell lower than it is wide: the caption
// row is as high as the font's lines, the tick box lies beside the name and off the picture,
// and a name that fits on two lines is shown whole.
TEST_F(PictureListTest, ThumbnailCaptionsFitAtEveryCellSize) {
    const QFontMetrics metrics = View().fontMetrics();
    const QSize checkBox(View().style()->pixelMetric(QStyle::PM_IndicatorWidth),
                         View().style()->pixelMetric(QStyle::PM_IndicatorHeight));
    const QSize cells[] = {{80, 92}, {100, 114}, {125, 143}, {200, 229}, {500, 572}, {200, 143}};
    for (const QSize cell : cells) {
        for (const int lines : {1, 2}) {
            const QRect rect(QPoint(10, 20), cell);
            const TThumbnailCellLayout layout = ThumbnailCellLayout(rect, metrics, checkBox, lines);
            const std::string where = std::to_string(cell.width()) + " x " +
                                      std::to_string(cell.height()) + ", " + std::to_string(lines) +
                                      " lines";
            EXPECT_TRUE(rect.contains(layout.caption)) << where;
            EXPECT_TRUE(rect.contains(layout.check)) << where;
            EXPECT_TRUE(rect.contains(layout.picture)) << where;
            EXPECT_GE(layout.caption.height(), lines * metrics.height()) << where;
            EXPECT_FALSE(layout.picture.intersects(layout.caption)) << where;
            EXPECT_FALSE(layout.picture.intersects(layout.check)) << where;
            EXPECT_FALSE(layout.check.intersects(layout.caption)) << where;
            EXPECT_GT(layout.picture.height(), cell.height() / 3) << where;
            for (const QString& name : Names) {
                const QStringList shown =
                    CaptionLines(metrics, name, layout.caption.width(), lines);
                EXPECT_LE(shown.size(), lines);
                for (const QString& line : shown)
                    EXPECT_LE(metrics.horizontalAdvance(line), layout.caption.width()) << where;
                // A line breaks at most one letter before the width is full.
                const int room = lines * (layout.caption.width() - metrics.maxWidth());
                if (metrics.horizontalAdvance(name) <= room) {
                    EXPECT_EQ(shown.join(QString()), name) << where << " " << name.toStdString();
                }
            }
        }
    }
    const TThumbnailCellLayout hidden =
        ThumbnailCellLayout(QRect(0, 0, 125, 143), metrics, checkBox, 0);
    EXPECT_TRUE(hidden.caption.isEmpty());
    EXPECT_FALSE(hidden.picture.intersects(hidden.check)) << "no caption: the box still stays off";
}

// F2 renames the focused picture even when another column of the details holds the focus.
TEST_F(PictureListTest, F2RenamesFromAnyColumn) {
    list_->SetViewStyle(lsDetails);
    QApplication::processEvents();
    const int item = Item(QStringLiteral("a.jpg"));
    View().setFocus();
    View().setCurrentIndex(list_->Model()->index(item, TPictureListModel::TypeColumn));
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(&View(), &f2);
    ASSERT_TRUE(list_->IsEditing());
    QLineEdit* editor = nullptr;
    for (QLineEdit* line : View().findChildren<QLineEdit*>()) {
        if (line->isVisible())
            editor = line;
    }
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("a.jpg"));
}

// F2 selects the name without its extension, as a file manager does, so that typing over it
// keeps the file a picture. (The whole name was selected: typing over it dropped the
// extension, and the picture left the list without a word.)
TEST_F(PictureListTest, RenamingSelectsTheNameWithoutItsExtension) {
    const struct {
        int style;
        const char* name;
        const char* selected;
    } cases[] = {
        {lsThumbnails, "a.jpg", "a"},
        {lsList, "IMG_0001.JPG", "IMG_0001"},
        {lsDetails, "Sommerurlaub an der Ostsee - Strandkörbe am Abend.png",
         "Sommerurlaub an der Ostsee - Strandkörbe am Abend"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list_->SetViewStyle(c.style);
        QApplication::processEvents();
        const int item = Item(QString::fromUtf8(c.name));
        list_->ClearSelection();
        list_->SetSelected(item, true);
        list_->SetFocusedItem(item);
        View().setFocus();
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QApplication::sendEvent(&View(), &f2);
        QLineEdit* editor = nullptr;
        for (QLineEdit* line : View().findChildren<QLineEdit*>()) {
            if (line->isVisible())
                editor = line;
        }
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->selectedText(), QString::fromUtf8(c.selected));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(editor, &escape);
        ASSERT_TRUE(waitUntil([&] { return !list_->IsEditing(); }));
    }

    // Typed over, the name keeps its extension.
    list_->SetViewStyle(lsThumbnails);
    list_->SetFocusedItem(Item(QStringLiteral("a.jpg")));
    list_->StartRename();
    QLineEdit* editor = nullptr;
    for (QLineEdit* line : View().findChildren<QLineEdit*>()) {
        if (line->isVisible())
            editor = line;
    }
    ASSERT_NE(editor, nullptr);
    editor->insert(QStringLiteral("beach"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    ASSERT_TRUE(waitUntil([&] { return !list_->IsEditing(); }));
    EXPECT_GE(Item(QStringLiteral("beach.jpg")), 0);
}

// A rename that takes the file out of the list (a name without a picture extension, or a
// hidden one) is done, and said: the picture no longer leaves the list without a word.
TEST_F(PictureListTest, ARenameThatTakesAFileOutOfTheListIsSaid) {
    for (const char* name : {"a.txt", ".IMG_0001.JPG"}) {
        SCOPED_TRACE(name);
        const QString before = name == QLatin1String("a.txt") ? QStringLiteral("a.jpg")
                                                              : QStringLiteral("IMG_0001.JPG");
        MessageBoxAnswers answers({QMessageBox::Ok});
        ASSERT_TRUE(list_->Model()->setData(list_->Model()->index(Item(before), 0),
                                            QString::fromLatin1(name), Qt::EditRole));
        ASSERT_TRUE(waitUntil([&] { return answers.texts().size() == 1; }));
        EXPECT_TRUE(answers.texts()[0].contains(QString::fromLatin1(name)))
            << answers.texts()[0].toStdString();
        EXPECT_TRUE(QFileInfo::exists(folder_.file(QString::fromLatin1(name))));
        EXPECT_LT(Item(before), 0);
    }
}

// A double-click opens the file with the desktop's program for it; the opener's failure is
// reported, never taken for success.
TEST_F(PictureListTest, DoubleClickOpensThroughTheOpenerAndReportsItsFailure) {
    const TUrlOpener desktop = UrlOpener();
    QList<QUrl> opened;
    bool succeeds = true;
    UrlOpener() = [&](const QUrl& url, std::function<void(bool)> done) {
        opened.append(url);
        done(succeeds);
    };
    list_->SetViewStyle(lsList);
    QApplication::processEvents();
    const int item = Item(QStringLiteral("a.jpg"));
    const QPoint at = View().visualRect(list_->Model()->index(item, 0)).center();
    const auto doubleClick = [&] {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, View().viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(View().viewport(), &event);
        }
    };
    doubleClick();
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(folder_.file(QStringLiteral("a.jpg")))});

    succeeds = false;
    MessageBoxAnswers answers({QMessageBox::Ok});
    doubleClick();
    ASSERT_TRUE(waitUntil([&] { return answers.texts().size() == 1; }));
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Could not open \"a.jpg\".")});
    UrlOpener() = desktop;
}

// The item menu carries the commands a file manager offers that the list can carry out.
TEST_F(PictureListTest, ItemMenuOpensCopiesRenamesAndMovesToTheTrash) {
    const TUrlOpener desktop = UrlOpener();
    QList<QUrl> opened;
    UrlOpener() = [&](const QUrl& url, std::function<void(bool)> done) {
        opened.append(url);
        done(true);
    };
    const QString a = folder_.file(QStringLiteral("a.jpg"));
    const QString img = folder_.file(QStringLiteral("IMG_0001.JPG"));
    list_->SetSelected(Item(QStringLiteral("a.jpg")), true);
    list_->SetSelected(Item(QStringLiteral("IMG_0001.JPG")), true);
    list_->SetFocusedItem(Item(QStringLiteral("a.jpg")));
    std::unique_ptr<QMenu> menu(list_->ItemMenu(nullptr));
    const auto command = [&](const char* text) -> QAction* {
        for (QAction* action : menu->actions()) {
            if (action->text() == QLatin1String(text))
                return action;
        }
        ADD_FAILURE() << "no command " << text;
        return nullptr;
    };
    command("Open")->trigger();
    EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile(a), QUrl::fromLocalFile(img)}));

    command("Copy")->trigger();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->urls(), (QList<QUrl>{QUrl::fromLocalFile(a), QUrl::fromLocalFile(img)}));
    EXPECT_TRUE(copied->data(QStringLiteral("x-special/gnome-copied-files")).startsWith("copy\n"));

    command("Rename")->trigger();
    EXPECT_TRUE(list_->IsEditing());
    QApplication::processEvents();

    command("Move to Trash")->trigger();
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(img));
    EXPECT_TRUE(QFileInfo::exists(home_.file(QStringLiteral("XDG_DATA_HOME/Trash/files/a.jpg"))));
    EXPECT_EQ(list_->ItemCount(), Names.size() - 2);
    UrlOpener() = desktop;
}

// Items are dragged out as files.
TEST_F(PictureListTest, DraggedItemsAreFiles) {
    const QModelIndex a = list_->Model()->index(Item(QStringLiteral("a.jpg")), 0);
    EXPECT_TRUE(list_->Model()->flags(a) & Qt::ItemIsDragEnabled);
    std::unique_ptr<QMimeData> data(list_->Model()->mimeData({a, a.siblingAtColumn(2)}));
    EXPECT_EQ(data->urls(),
              QList<QUrl>{QUrl::fromLocalFile(folder_.file(QStringLiteral("a.jpg")))});
}

// Typing a name's first letters selects it; after a pause the letters start afresh.
TEST_F(PictureListTest, TypingSelectsByTheFirstLettersUntilAPause) {
    View().setFocus();
    const auto type = [&](const QString& letters) {
        for (const QChar letter : letters) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(letter));
            QApplication::sendEvent(&View(), &press);
        }
        QApplication::processEvents();
        QStringList selected;
        for (int item = 0; item < list_->ItemCount(); ++item) {
            if (list_->IsSelected(item))
                selected.append(list_->FileName(item));
        }
        return selected;
    };
    EXPECT_EQ(type(QStringLiteral("so")), QStringList{Names[3]});
    EXPECT_EQ(type(QStringLiteral("x")), QStringList{Names[3]}) << "no match keeps the choice";
    waitUntil([] { return false; }, TPictureListView::TypeAheadResetMs + 100);
    EXPECT_EQ(type(QStringLiteral("g")), QStringList{Names[2]});
    EXPECT_EQ(type(QStringLiteral("i")), QStringList{Names[2]}) << "\"gi\" matches nothing";
}

// A thumbnail that could not be made shows the broken-picture mark (its red cross), not a
// white or empty box; its tick is untouched.
TEST_F(PictureListTest, ADamagedPictureShowsTheBrokenPictureMark) {
    folder_.write(QStringLiteral("damaged.jpg"), QByteArray("\xff\xd8\xff\xe0 cut off"));
    list_->Rebuild();
    list_->SetViewStyle(lsThumbnails);
    const int item = Item(QStringLiteral("damaged.jpg"));
    list_->SetTicked(item, true);
    const QModelIndex index = list_->Model()->index(item, 0);
    index.data(TPictureListModel::ThumbnailRole); // asks for it
    ASSERT_TRUE(waitUntil([&] { return list_->Model()->Thumbnails().IsIdle(); }));
    QApplication::processEvents();
    const QRect cell = View().visualRect(index);
    const QImage shown = View().viewport()->grab(cell).toImage();
    int red = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 90 && c.blue() < 90;
        }
    }
    EXPECT_GT(red, 10);
    EXPECT_TRUE(list_->IsTicked(item));
}

// A folder of 10,000 small pictures whose thumbnails are not made yet, as a camera card gives
// it: each way of going far down shows the place it goes to and stays there while the
// thumbnails of that place arrive, in every style.
class FarDownTest : public testing::Test {
protected:
    static constexpr int Pictures = 10000;

    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        const QString first = writeJpeg(*folder_, QStringLiteral("p00000.jpg"), 40, 30);
        // Links to one picture: quick to make, and each name is a picture of its own to the list.
        for (int i = 1; i < Pictures; ++i) {
            const QString name = QStringLiteral("p%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
            ASSERT_EQ(::link(QFile::encodeName(first).constData(),
                             QFile::encodeName(folder_->file(name)).constData()),
                      0);
        }
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    static TempFolder* folder_;
};

TempFolder* FarDownTest::folder_ = nullptr;

TEST_F(FarDownTest, EveryWayDownShowsItsPlaceAndStaysThere) {
    enum Move { End, CtrlEnd, PageDowns, ScrollBarToEnd, Wheel, HomeAfterEnd };
    const struct {
        Move move;
        const char* name;
    } moves[] = {{End, "End"},
                 {CtrlEnd, "Ctrl+End"},
                 {PageDowns, "40 x Page Down"},
                 {ScrollBarToEnd, "scroll bar dragged to its end"},
                 {Wheel, "wheel"},
                 {HomeAfterEnd, "Home after End"}};
    TemporaryUserFolders home;
    for (const int style : {lsThumbnails, lsList, lsDetails}) {
        for (const auto& [move, name] : moves) {
            SCOPED_TRACE(testing::Message() << "style " << style << ", " << name);
            // A new list each time: the thumbnails of the place gone to are not there yet.
            TPictureListView list;
            TThumbnailOptions thumbnails;
            thumbnails.cacheFolder = home.file(QStringLiteral("XDG_CACHE_HOME"));
            list.SetThumbnailOptions(thumbnails);
            list.resize(900, 600);
            list.show();
            list.SetViewStyle(style);
            ASSERT_TRUE(list.BrowseTo(folder_->path()));
            QApplication::processEvents();
            auto& view = *qobject_cast<QAbstractItemView*>(list.FocusWidget());
            view.setFocus();
            // The list style wraps its columns sideways.
            QScrollBar& bar =
                style == lsList ? *view.horizontalScrollBar() : *view.verticalScrollBar();
            const auto key = [&](int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
                QKeyEvent press(QEvent::KeyPress, code, modifiers);
                QApplication::sendEvent(&view, &press);
                QApplication::processEvents();
            };

            int expectedItem = -1; // the item that must be on view; -1: none in particular
            switch (move) {
            case End:
                key(Qt::Key_End);
                expectedItem = Pictures - 1;
                break;
            case CtrlEnd:
                key(Qt::Key_End, Qt::ControlModifier);
                expectedItem = Pictures - 1;
                break;
            case PageDowns:
                for (int i = 0; i < 40; ++i)
                    key(Qt::Key_PageDown);
                break;
            case ScrollBarToEnd:
                bar.triggerAction(QAbstractSlider::SliderToMaximum);
                expectedItem = Pictures - 1;
                break;
            case Wheel:
                for (int i = 0; i < 40; ++i) {
                    const QPointF at(100, 100);
                    QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(),
                                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                                      Qt::NoScrollPhase, false);
                    QApplication::sendEvent(view.viewport(), &wheel);
                    QApplication::processEvents();
                }
                break;
            case HomeAfterEnd:
                key(Qt::Key_End);
                key(Qt::Key_Home);
                expectedItem = 0;
                break;
            }
            const int place = bar.value();
            const int current = list.FocusedItem();
            if (move == PageDowns || move == Wheel) {
                EXPECT_GT(place, 0);
                if (move == PageDowns) {
                    EXPECT_GT(current, 0);
                    expectedItem = current;
                }
            } else {
                EXPECT_EQ(place, move == HomeAfterEnd ? 0 : bar.maximum());
                if (move != ScrollBarToEnd) {
                    EXPECT_EQ(current, expectedItem);
                }
            }

            // The thumbnails of the place arrive; the list stays where it went.
            ASSERT_TRUE(waitUntil([&] { return list.Model()->Thumbnails().IsIdle(); }));
            waitUntil([] { return false; }, 400);
            EXPECT_EQ(bar.value(), place);
            if (expectedItem >= 0) {
                const QRect cell = view.visualRect(list.Model()->index(expectedItem, 0));
                EXPECT_TRUE(view.viewport()->rect().intersects(cell))
                    << "item " << expectedItem << " at " << cell.x() << "," << cell.y();
            }
        }
    }
}

// A picture that cannot be read leaves a pane that says why, not an empty one.
TEST(PreviewView, AnUnreadablePictureShowsWhy) {
    TempFolder folder;
    const QString broken = folder.write(QStringLiteral("broken.jpg"), "not a picture");
    TPreviewView view;
    view.resize(300, 300);
    view.Load(broken);
    ASSERT_TRUE(waitUntil([&] { return !view.IsLoading(); }));
    EXPECT_TRUE(view.Picture().isNull());
    EXPECT_FALSE(view.Error().isEmpty());
    view.Load(writeJpeg(folder, QStringLiteral("fine.jpg")));
    ASSERT_TRUE(waitUntil([&] { return !view.IsLoading(); }));
    EXPECT_TRUE(view.Error().isEmpty());
    EXPECT_FALSE(view.Picture().isNull());
}

} // namespace
