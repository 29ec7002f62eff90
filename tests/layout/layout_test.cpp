/*
 * Tests the layout window and its model over a session whose marked pictures are three coloured
 * pictures in a temporary folder, with the user folders in a temporary home. Every dialog the
 * window would run modally goes to the callback given in Open. That callback notes the dialog's
 * title, answers it by type from the fixture's fields and returns Accepted. So a test sets
 * presetName_, multiplyBy_ or fileAnswer_ before triggering an action, and reads shown_,
 * proposed_, folders_ or messages_ afterwards. Stored settings are written before a window opens
 * and read after it closes.
 */
#include "colouredpictures.h"
#include "core/session.h"
#include "inlanguage.h"
#include "layout/layout.h"
#include "layout/widgetlookup.h"

#include "browsertestsupport.h"
#include "layout/addpreset.h"
#include "layout/multiply.h"
#include "layout/report.h"
#include "platform/decodebudget.h"
#include "platform/settingsstore.h"
#include "platform/widgets/spinedit.h"
#include "testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <chrono>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <utility>

namespace {

// The layout window over three pictures in a temporary home, its dialogs answered by the test.
class LayoutFormTest : public testing::Test {
protected:
    // Each test starts with the three pictures made in pictures_ as the marked list.
    void SetUp() override { session_.ReplaceMarkedPictures(ColouredPictures(pictures_)); }

    // The caller owns the window, and destroying it ends the window. No dialog blocks, because
    // each one is answered inside the callback.
    std::unique_ptr<TLayoutForm> Open() {
        auto form = std::make_unique<TLayoutForm>(session_, nullptr, [this](QDialog& dialog) {
            shown_ << dialog.windowTitle();
            // The add preset dialog is driven through its own controls and OK, so its accept
            // handling runs before the callback returns.
            if (auto* add = qobject_cast<TdlgAddPreset*>(&dialog)) {
                add->show();
                Child<QRadioButton>(*add, "addNewRadio")->click();
                Child<QLineEdit>(*add, "newNameEdit")->setText(presetName_);
                Child<QPushButton>(*add, "okButton")->click();
                add->hide();
            }
            // Only the count is set here. The dialog itself gets Accepted like every other.
            if (auto* multiply = qobject_cast<TMultiplyForm*>(&dialog))
                Child<QSpinBox>(*multiply, "countEdit")->setValue(multiplyBy_);
            // The dialog's first selected name and its folder are noted before the answer replaces
            // the selection, so tests see what the window proposed.
            if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
                proposed_ << QFileInfo(files->selectedFiles().value(0)).fileName();
                folders_ << files->directory().absolutePath();
                files->selectFile(fileAnswer_);
            }
            if (auto* box = qobject_cast<QMessageBox*>(&dialog))
                messages_ << box->text();
            return int(QDialog::Accepted);
        });
        // Clears any maximized or minimized state, so the resize to 900 x 700 applies.
        form->setWindowState(Qt::WindowNoState);
        form->resize(900, 700);
        form->show();
        return form;
    }

    // Declared first, so the temporary home exists before the session is made and outlives it.
    TemporaryUserFolders home_;
    TempFolder pictures_;
    TSession session_;
    // A reference into the session, declared after it, through which tests read the marked list
    // after each edit or load.
    const TPictureList& list_ = session_.MarkedPictures();
    QStringList shown_;
    int multiplyBy_ = 1;
    QString presetName_;   // the name typed into the add/save preset dialog
    QString fileAnswer_;   // the file the file dialogs choose
    QStringList proposed_; // the names the file dialogs proposed
    QStringList folders_;  // and the folders they started in
    QStringList messages_;
};

TEST_F(LayoutFormTest, AChangeStillSettlingWhenTheWindowClosesIsKept) {
    {
        auto form = Open();
        // The columns box changes the model only after a wait: right after setValue(4) the
        // settings still hold 2. Closing applies the pending value, and the next window loads 4
        // into both the model and the box.
        Child<TSpinEdit>(*form, "columnsEdit")
            ->setValue(4); // typed, and the window closed within the wait
        EXPECT_EQ(form->Model().Settings().Columns, 2);
        form->close();
        EXPECT_EQ(form->Model().Settings().Columns, 4);
    }
    auto again = Open();
    EXPECT_EQ(again->Model().Settings().Columns, 4) << "saved as the working settings";
    EXPECT_EQ(Child<TSpinEdit>(*again, "columnsEdit")->value(), 4);
}

TEST_F(LayoutFormTest, StoredOutputTabAndStatusAtShow) {
    {
        TSettingsStore store;
        // 2 is stored as the active output tab before the window opens.
        store.WriteInteger(QStringLiteral("Layout"), QStringLiteral("ActiveOutput"), 2);
    }
    auto form = Open();
    // Without a printer every showing brings the PDF tab to the front, whatever was stored.
    EXPECT_EQ(Child<QTabWidget>(*form, "outputTabs")->currentIndex(),
              QPrinterInfo::availablePrinterNames().isEmpty() ? 1 : 2);
    // Three pictures at the first grid fit one page.
    EXPECT_EQ(Child<QLabel>(*form, "statusLabel")->text(), QStringLiteral(" 3 pictures on 1 page"));
    EXPECT_EQ(form->Model().Navigation().Label, QStringLiteral("1 / 1"));
    // Choosing tab 1 and closing writes 1 back under the same key.
    Child<QTabWidget>(*form, "outputTabs")->setCurrentIndex(1);
    form->close();
    TSettingsStore store;
    EXPECT_EQ(store.ReadInteger(QStringLiteral("Layout"), QStringLiteral("ActiveOutput"), 0), 1);
}

// The size stored at closing is the outer one, frame included, and every start gives the
// window that outer size again: ten starts and closes leave it as it was. (The stored outer
// size came back as the inner size, so that each start added the frame.)
TEST_F(LayoutFormTest, TenStartsAndClosesKeepTheStoredSize) {
    const QSize stored(780, 700);
    {
        TSettingsStore store;
        // Maximized is stored as false so that the stored width and height apply.
        store.WriteBool(QStringLiteral("Restore"), QStringLiteral("LayoutMaximized"), false);
        store.WriteInteger(QStringLiteral("Restore"), QStringLiteral("LayoutWidth"),
                           stored.width());
        store.WriteInteger(QStringLiteral("Restore"), QStringLiteral("LayoutHeight"),
                           stored.height());
    }
    for (int start = 1; start <= 10; ++start) {
        SCOPED_TRACE(start);
        TLayoutForm form(session_, nullptr, [](QDialog&) { return int(QDialog::Accepted); });
        form.show();
        // Without a frame the inner and outer sizes would be equal and the test could not tell
        // them apart, so it stops.
        ASSERT_NE(form.frameGeometry().size(), form.size()) << "the platform gives a frame";
        EXPECT_TRUE(waitUntil([&] { return form.frameGeometry().size() == stored; }))
            << form.frameGeometry().width() << " x " << form.frameGeometry().height();
        form.close();
        const TSettingsStore store;
        // Had the inner size been restored, each start would grow by the frame, and the stored
        // size would drift after the first close.
        EXPECT_EQ(
            QSize(store.ReadInteger(QStringLiteral("Restore"), QStringLiteral("LayoutWidth"), 0),
                  store.ReadInteger(QStringLiteral("Restore"), QStringLiteral("LayoutHeight"), 0)),
            stored);
    }
}

TEST_F(LayoutFormTest, GridMenuFollowsTheCellAndMultiplyAsksForTheCount) {
    auto form = Open();
    // Processing events renders the preview, which fills HitList with one entry per cell.
    QCoreApplication::processEvents();
    ASSERT_EQ(form->Model().State().HitList.size(), 3u) << "the preview was rendered";
    const QPoint second = form->Model().State().HitList[1].CellRect.toQRect().center();
    // A press at the centre of the second cell chooses that picture for the grid menu.
    ASSERT_TRUE(form->Model().MouseDown(second));
    // aboutToShow is emitted by hand so the menu updates its actions as it would before popping
    // up, without opening a popup.
    emit Child<QMenu>(*form, "gridMenu")->aboutToShow();
    const QList<QAction*> actions = Child<QMenu>(*form, "gridMenu")->actions();
    // Finds an action by its exact caption, ampersands included. It returns nullptr when the
    // caption is missing, hence the ASSERT before triggering.
    const auto action = [&](const char* caption) {
        for (QAction* a : actions)
            if (a->text() == QString::fromLatin1(caption))
                return a;
        return static_cast<QAction*>(nullptr);
    };
    ASSERT_NE(action("Multiply..."), nullptr);
    EXPECT_FALSE(action("&Reduce")->isEnabled());
    multiplyBy_ = 3;
    // With multiplyBy_ at 3 the chosen picture stands three times, so the list grows from 3 to 3 +
    // 2 = 5. The only dialog shown is the multiply dialog.
    action("Multiply...")->trigger();
    EXPECT_EQ(list_.size(), 5);
    EXPECT_EQ(shown_, QStringList{QStringLiteral("Multiply Picture")});
    EXPECT_EQ(Child<QLabel>(*form, "statusLabel")->text(), QStringLiteral(" 5 pictures on 1 page"));
}

// The preview decodes its pictures on worker threads and never waits for them: while a
// decode elsewhere holds all the memory (as a picture of hundreds of megapixels does for
// seconds), the window opens and draws its page at once, the cells without their pictures,
// which come once the memory is free. The window thread refuses every decode here.
TEST_F(LayoutFormTest, ThePreviewNeverWaitsForItsPictures) {
    // The promises are shared so the worker's lambda keeps them alive however the test ends. The
    // worker takes the whole decode budget, signals that it holds it, and keeps the ticket until
    // the release is set or three seconds pass.
    const auto held = std::make_shared<std::promise<void>>();
    const auto release = std::make_shared<std::promise<void>>();
    std::future<void> memoryHeld = held->get_future();
    BoundedThread holder([held, released = release->get_future().share()] {
        TDecodeBudget& budget = TDecodeBudget::Program();
        std::optional<TDecodeBudget::TTicket> all = budget.Reserve(budget.Capacity());
        held->set_value();
        // Should the window wait after all, the memory comes free after a while.
        released.wait_for(std::chrono::seconds(3));
    });
    // `freed` makes the release happen once. The call below and the scope guard, which also covers
    // an early ASSERT return, would otherwise set the promise twice.
    bool freed = false;
    const auto freeMemory = [&] {
        if (!std::exchange(freed, true)) {
            release->set_value();
            EXPECT_TRUE(holder.EndsWithin(std::chrono::seconds(10))) << "the memory is still held";
        }
    };
    const auto freeOnExit = qScopeGuard(freeMemory);
    ASSERT_EQ(memoryHeld.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the memory could not be taken";

    const TDecodeWanted noDecodeHere([] { return false; });
    QElapsedTimer opening;
    opening.start();
    auto form = Open();
    QCoreApplication::processEvents();
    // 1.5 s is well below the three seconds the worker holds the memory, so a window that waited
    // would fail here.
    EXPECT_LT(opening.elapsed(), 1500);
    EXPECT_EQ(form->Model().State().HitList.size(), 3u) << "the page was drawn";

    auto* box = form->findChild<QWidget*>(QStringLiteral("previewBox"));
    ASSERT_NE(box, nullptr);
    // Takes every second row and column of a grab of the preview and counts the pixels within a
    // summed RGB distance of 12 from the colour. More than 20 such pixels count as the colour
    // shown.
    const auto shown = [box](QColor colour) {
        const QImage page = box->grab().toImage();
        int near = 0;
        for (int y = 0; y < page.height(); y += 2)
            for (int x = 0; x < page.width(); x += 2) {
                const QColor c = page.pixelColor(x, y);
                near += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                            std::abs(c.blue() - colour.blue()) <
                        12;
            }
        return near > 20;
    };
    const auto allShown = [&] {
        // The pictures are expected in hues 0, 90 and 180 at saturation and value 200.
        for (int i = 0; i < 3; ++i)
            if (!shown(QColor::fromHsv(i * 90, 200, 200)))
                return false;
        return true;
    };
    // While the memory is held, the page is drawn but at least one picture colour is missing.
    EXPECT_FALSE(allShown()) << "the pictures wait for memory";
    // Releasing the memory lets the worker threads decode, and waitUntil then waits for all three
    // colours.
    freeMemory();
    EXPECT_TRUE(waitUntil(allShown));
    EXPECT_EQ(form->Model().State().HitList.size(), 3u);
}

// The tip sits at the bottom of the left column and shows only where it clears the
// "Output" panel; the window never grows to make room for it.
TEST_F(LayoutFormTest, TipShowsOnlyBelowTheOutputPanel) {
    auto form = Open();
    const auto tipClears = [&] {
        const QRect output = Child<QGroupBox>(*form, "outputPanel")->geometry();
        // top() + height() is one past the output panel's last row, so the tip clears the panel
        // only with at least one free row between them.
        return output.top() + output.height() < Child<QLabel>(*form, "tipLabel")->geometry().top();
    };
    const struct {
        int height;
        bool visible;
    } cases[] = {{1400, true}, {form->minimumHeight(), false}, {1400, true}};
    for (const auto& c : cases) {
        form->resize(900, c.height);
        QCoreApplication::processEvents();
        ASSERT_EQ(form->height(), c.height) << "the tip must not set the window's height";
        EXPECT_EQ(Child<QLabel>(*form, "tipLabel")->isVisible(), c.visible) << c.height;
        EXPECT_EQ(tipClears(), c.visible) << c.height;
        // QRect::bottom() is top + height - 1, so the tip's last row is the left column's height,
        // less its bottom margin, less one.
        EXPECT_EQ(Child<QLabel>(*form, "tipLabel")->geometry().bottom(),
                  Child<QWidget>(*form, "leftColumn")->height() -
                      Child<QWidget>(*form, "leftColumn")->layout()->contentsMargins().bottom() - 1)
            << "anchored to the bottom";
    }
    EXPECT_FALSE(Child<QLabel>(*form, "tipLabel")->text().isEmpty());
}

// Texts of the report window, line by line.
QStringList ReportLines(TLayoutForm& form) {
    // The report's missing list, split at each newline.
    return Child<QPlainTextEdit>(form.Report(), "missingList")->toPlainText().split(u'\n');
}

TEST_F(LayoutFormTest, SavedLayoutOpensAgainWithItsListSettingsAndFolder) {
    auto form = Open();
    // Records every LayoutLoaded signal with its folder and flag.
    QList<std::pair<QString, bool>> synced;
    QObject::connect(form.get(), &TLayoutForm::LayoutLoaded,
                     [&](const QString& folder, bool multi) {
                         synced.append({folder, multi});
                     });
    form->Model().SetCurrentDir(pictures_.path());
    // The edits leave four records: the inserted empty one at index 1 spanning one cell, the
    // former second picture spanning two columns, and the third rotated with its own footer text.
    session_.EditMarkedPictures([](TPictureList& list) {
        list[1].ColSpan = 2;
        list[2].Rotation = 1;
        list[2].LabelTexts[4] = QStringLiteral("own footer");
        list.insert(1, TPictureRec{});
        list[1].RowSpan = list[1].ColSpan = 1;
    });
    // Three columns by two rows; columnsEdit later reads 3.
    form->Model().SetGrid(3, 2);
    const TPictureList saved = list_;
    const TLayoutSettings savedSettings = form->Model().Settings();

    fileAnswer_ = pictures_.file(QStringLiteral("album.qly"));
    Child<QAction>(*form, "saveLayoutAction")->trigger();
    // With no layout opened yet, the save dialog proposes "layout.qly".
    EXPECT_EQ(proposed_, QStringList{QStringLiteral("layout.qly")});
    ASSERT_TRUE(QFileInfo::exists(fileAnswer_));
    EXPECT_EQ(list_, saved) << "saving changes nothing";

    // Another job in the meantime, under a named preset.
    session_.EditMarkedPictures([](TPictureList& list) { list.removeLast(); });
    form->Model().SetGrid(1, 1);
    // Making a named preset current lets the open below show that it is reset to NonePreset.
    form->Model().AddPreset(QStringLiteral("Mine"), std::nullopt);
    // The file dialog answers with album.qly again.
    Child<QAction>(*form, "openLayoutAction")->trigger();
    ASSERT_EQ(list_.size(), saved.size());
    for (qsizetype i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(list_[i].FileName, saved[i].FileName);
        EXPECT_EQ(list_[i].ColSpan, saved[i].ColSpan);
        EXPECT_EQ(list_[i].Rotation, saved[i].Rotation);
        EXPECT_EQ(list_[i].LabelTexts, saved[i].LabelTexts);
        EXPECT_EQ(list_[i].Width, saved[i].Width);
    }
    EXPECT_EQ(form->Model().Settings().Columns, savedSettings.Columns);
    EXPECT_EQ(form->Model().Settings().Rows, savedSettings.Rows);
    EXPECT_EQ(Child<TSpinEdit>(*form, "columnsEdit")->value(), 3);
    EXPECT_EQ(form->Model().Presets().CurrentPreset(), NonePreset);
    EXPECT_EQ(Child<QLabel>(*form, "statusLabel")->text(), QStringLiteral(" 4 pictures on 1 page"));
    // Exactly one LayoutLoaded signal, carrying the print list's folder and false.
    EXPECT_EQ(synced, (QList<std::pair<QString, bool>>{{pictures_.path(), false}}));
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();

    // The layout just opened is what "Save Layout" proposes next.
    Child<QAction>(*form, "saveLayoutAction")->trigger();
    EXPECT_EQ(proposed_.last(), QStringLiteral("album.qly"));
}

TEST_F(LayoutFormTest, MissingPicturesAreToldOnceOrListedInTheReport) {
    auto form = Open();
    form->Model().SetCurrentDir(pictures_.path());
    const QString layout = pictures_.file(QStringLiteral("layout.qly"));
    form->Model().SaveLayout(layout, std::nullopt);

    // Removing p0's file before loading drops its record and reports it in one message box, so two
    // pictures remain.
    QFile::remove(list_[0].FileName);
    form->LoadLayout(layout);
    EXPECT_EQ(messages_, QStringList{QStringLiteral("Could not find the file p0.png")});
    EXPECT_EQ(list_.size(), 2);

    form->Model().SaveLayout(layout, std::nullopt); // without p0 now
    const QStringList gone = {list_[0].FileName, list_[1].FileName};
    // The same paths stored again, so that all three are missing.
    session_.EditMarkedPictures([&](TPictureList& list) {
        list.prepend(TPictureRec{});
        list[0].FileName = pictures_.file(QStringLiteral("p0.png"));
    });
    // The saved layout now names p0 and the two remaining files, and the loop removes those two,
    // so all three are missing.
    form->Model().SaveLayout(layout, std::nullopt);
    for (const QString& path : gone)
        QFile::remove(path);
    // With several files missing, the load empties the list and lists the paths in a non-modal
    // report window, headed by their count.
    form->LoadLayout(layout);
    EXPECT_TRUE(list_.isEmpty());
    TReportForm& report = form->Report();
    EXPECT_TRUE(report.isVisible());
    EXPECT_FALSE(report.isModal());
    EXPECT_TRUE(Child<QPushButton>(report, "closeButton")->isEnabled());
    EXPECT_EQ(ReportLines(*form),
              QStringList({QStringLiteral("3 files could not be found:"),
                           pictures_.file(QStringLiteral("p0.png")), gone[0], gone[1]}));

    // The next report replaces the last one in the same window.
    session_.ReplaceMarkedPictures({TPictureRec{}, TPictureRec{}});
    session_.EditMarkedPictures([](TPictureList& list) {
        list[0].FileName = QStringLiteral("/nowhere/x.png");
        list[1].FileName = QStringLiteral("/nowhere/y.png");
    });
    form->Model().SaveLayout(layout, std::nullopt);
    form->LoadLayout(layout);
    // The report window is the same object as before, with its text replaced.
    EXPECT_EQ(&form->Report(), &report);
    EXPECT_EQ(ReportLines(*form),
              QStringList({QStringLiteral("2 files could not be found:"),
                           QStringLiteral("/nowhere/x.png"), QStringLiteral("/nowhere/y.png")}));
}

TEST_F(LayoutFormTest, ALayoutThatCannotBeOpenedChangesNothing) {
    auto form = Open();
    bool synced = false;
    QObject::connect(form.get(), &TLayoutForm::LayoutLoaded,
                     [&](const QString&, bool) { synced = true; });
    // A grid and a named preset give a state that a failed load must keep.
    form->Model().SetGrid(4, 4);
    form->Model().AddPreset(QStringLiteral("Mine"), std::nullopt);
    const TPictureList before = list_;
    const TLayoutSettings settingsBefore = form->Model().Settings();
    const QString missing = pictures_.file(QStringLiteral("missing.qly"));
    // A file of 100 bytes of 0x01 stands for a damaged layout.
    const QString damaged = pictures_.write(QStringLiteral("damaged.qly"), QByteArray(100, '\x01'));
    // A missing file, a damaged file and a folder each yield exactly one message naming the file,
    // and leave the list and the settings as they were.
    for (const QString& file : {missing, damaged, pictures_.path()}) {
        messages_.clear();
        form->LoadLayout(file);
        EXPECT_EQ(messages_.size(), 1) << file.toStdString();
        EXPECT_TRUE(messages_.value(0).contains(QFileInfo(file).fileName()));
        EXPECT_EQ(list_, before);
        EXPECT_EQ(form->Model().Settings(), settingsBefore);
    }
    EXPECT_FALSE(QFileInfo::exists(missing)) << "no empty layout was made";
    EXPECT_FALSE(synced);
    EXPECT_EQ(form->Model().Presets().CurrentPreset(), NonePreset)
        << "reset before the file is read";
    EXPECT_EQ(Child<QLabel>(*form, "statusLabel")->text(), QStringLiteral(" 3 pictures on 1 page"));
}

TEST_F(LayoutFormTest, ALayoutNamedForTheNextShowIsLoadedOnce) {
    const QString layout = pictures_.file(QStringLiteral("start.qly"));
    {
        // A model in its own scope saves the three pictures as a layout. The print lists are then
        // cleared, so a load shows up as three pictures again.
        TLayoutModel model(session_);
        model.SetCurrentDir(pictures_.path());
        model.SaveLayout(layout, std::nullopt);
    }
    session_.ClearPrintLists();
    auto form = std::make_unique<TLayoutForm>(session_, nullptr,
                                              [](QDialog&) { return int(QDialog::Accepted); });
    // The named layout is loaded at the next show and becomes the proposed save name.
    form->OpenLayoutAtNextShow(layout);
    form->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(list_.size(), 3);
    EXPECT_EQ(form->Model().ProposedSaveName(), layout);

    form->hide();
    // Clearing again and showing a second time checks that the named layout is loaded only once.
    session_.ClearPrintLists();
    form->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(list_.isEmpty()) << "the next showing loads nothing";
}

// Saving under a name that differs from a preset's only in letter case rewrites that preset:
// one entry, spelt as typed last, in the list, the combo and the "Save existing" list.
TEST_F(LayoutFormTest, APresetSavedInAnotherLetterCaseTakesTheNewSpelling) {
    auto form = Open();
    // "Album" and then "ALBUM" go through the add preset action. The list ends with NonePreset and
    // one entry spelt "ALBUM", which the combo shows after "<None>".
    for (const char* name : {"Album", "ALBUM"}) {
        presetName_ = QString::fromLatin1(name);
        Child<QAction>(*form, "addPresetAction")->trigger();
    }
    EXPECT_EQ(form->Model().Presets().PresetList(),
              (QStringList{NonePreset, QStringLiteral("ALBUM")}));
    QStringList entries;
    for (int i = 0; i < Child<QComboBox>(*form, "presetCombo")->count(); ++i)
        entries << Child<QComboBox>(*form, "presetCombo")->itemText(i);
    EXPECT_EQ(entries, (QStringList{QStringLiteral("<None>"), QStringLiteral("ALBUM")}));
    EXPECT_EQ(Child<QComboBox>(*form, "presetCombo")->currentText(), QStringLiteral("ALBUM"));
    EXPECT_EQ(form->Model().Presets().NamedPresets(), QStringList{QStringLiteral("ALBUM")});
}

// At the window's first size, 880 x 660, every toolbar item and every output tab shows
// whole in each language: nothing behind an overflow button, no clipped tab. Nor at the
// smallest size the window allows, where the toolbars stand one above the other.
TEST_F(LayoutFormTest, ToolbarsAndOutputTabsShowWholeAtTheFirstSizeInEveryLanguage) {
    for (const char* code : InterfaceLanguages) {
        const InLanguage language(QString::fromLatin1(code));
        auto form = Open();
        // 1 x 1 is below the minimum, so the window stops at its smallest size, and only the first
        // size is checked exactly.
        for (const QSize size : {QSize(880, 660), QSize(1, 1)}) {
            form->resize(size);
            QCoreApplication::processEvents();
            // Names the language and the size the window actually took.
            const std::string where = code + (" at " + std::to_string(form->width())) + " x " +
                                      std::to_string(form->height());
            if (size.width() > 1) {
                ASSERT_EQ(form->size(), size) << where;
            }
            for (QToolBar* bar :
                 {Child<QToolBar>(*form, "presetBar"), Child<QToolBar>(*form, "layoutBar")}) {
                for (QAction* action : bar->actions()) {
                    // QToolBar hides actions that do not fit, so each action's widget must exist
                    // and be visible.
                    const QWidget* item = bar->widgetForAction(action);
                    EXPECT_TRUE(item && item->isVisible())
                        << where << ": " << action->text().toStdString() << " is hidden";
                }
                // "qt_toolbar_ext_button" is Qt's object name for a toolbar's overflow button.
                const auto* more =
                    bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
                EXPECT_TRUE(!more || !more->isVisible()) << where << ": overflow button shown";
                EXPECT_TRUE(form->rect().contains(bar->geometry())) << where;
            }
            const QTabBar* tabs = Child<QTabWidget>(*form, "outputTabs")->tabBar();
            EXPECT_GE(tabs->width(), tabs->sizeHint().width())
                << where << ": an output tab is clipped";
            for (int i = 0; i < tabs->count(); ++i)
                EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i))) << where << " tab " << i;
            // The columns box must get at least its minimum height hint.
            EXPECT_GE(Child<TSpinEdit>(*form, "columnsEdit")->height(),
                      Child<TSpinEdit>(*form, "columnsEdit")->minimumSizeHint().height())
                << where << ": the left column is squeezed";
        }
    }
}

TEST(ToolbarsShareARow, OnlyWhenTheirWidthsAndSpacingFit) {
    // 600 wide with spacing 6 fits 300 + 6 + 294 = 600 exactly, but not 300 + 6 + 295 = 601. A
    // single toolbar needs no spacing, so 300 fits into 300.
    EXPECT_TRUE(ToolbarsShareARow(600, 6, {300, 294}));
    EXPECT_FALSE(ToolbarsShareARow(600, 6, {300, 295}));
    EXPECT_TRUE(ToolbarsShareARow(300, 6, {300}));
}

// The layout dialogs start in the print list's folder, then where the last layout went.
TEST_F(LayoutFormTest, LayoutDialogsStartInThePrintListsFolderThenTheLastOne) {
    auto form = Open();
    // Sets the print list's folder, where the first layout dialog starts.
    form->Model().SetCurrentDir(pictures_.path());
    QDir().mkpath(pictures_.file(QStringLiteral("layouts")));
    fileAnswer_ = pictures_.file(QStringLiteral("layouts/trip.qly"));
    // The save starts in pictures_ and proposes "layout.qly". The layout goes to layouts/trip.qly,
    // so the open that follows starts in layouts.
    Child<QAction>(*form, "saveLayoutAction")->trigger();
    Child<QAction>(*form, "openLayoutAction")->trigger();
    EXPECT_EQ(folders_, (QStringList{pictures_.path(), pictures_.file(QStringLiteral("layouts"))}));
    EXPECT_EQ(proposed_.value(0), QStringLiteral("layout.qly"));
}

} // namespace
