/*
 * Drives the main browser window through its real widgets and named actions, on folders written
 * for each test under a temporary home. The BrowserTest fixture owns the session, the translator
 * and the sort-and-language module, and builds the window from them; its helpers read the list's
 * names, ticks and selection and the session's marked pictures, and send keys straight to the
 * list's focused view. Each test changes files on disk or triggers actions, keys or header clicks,
 * then checks the list, the status bar and the session. Signals such as ViewerRequested and
 * LayoutWindowRequested are caught by lambdas that stand in for the other windows, and
 * MessageBoxAnswers answers message boxes and records their texts.
 */
#include "browsertestsupport.h"
#include "core/programoptions.h"
#include "core/session.h"
#include "messageboxes.h"
#include "platform/translation.h"
#include "platform/widgets/captionband.h"
#include "shell/foldertree.h"
#include "shell/main.h"
#include "shell/model/picturelistmodel.h"
#include "shell/options.h"
#include "shell/picturelist.h"
#include "shell/picturelistsource.h"
#include "shell/previewpane.h"
#include "shell/sortandlanguageactions.h"
#include "windowparts.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

// The main window on a folder, shown, with the action module beside it, in a temporary home.
class BrowserTest : public testing::Test {
protected:
    // Destroys the window here, while the session, module and translator it was built with still
    // exist.
    void TearDown() override { form_.reset(); }

    // Without a stored sort the list keeps the folder's own order; unless told otherwise the
    // tests sort by name, so that items have known places.
    TMainForm& Open(const QString& folder, bool byName = true) {
        // Each call builds a new window; assigning it to form_ destroys the previous one only
        // after the new one is made, so for a moment both share the session. Tests that call Open
        // in a loop depend on this replacement.
        form_ = std::make_unique<TMainForm>(session_, QStringList{QStringLiteral("-p"), folder},
                                            &module_);
        // Column 0 ascending sorts by name, so item indexes match the alphabetical order of the
        // files.
        if (byName)
            form_->PictureList().SetDefaultSort(0, sdAscending);
        form_->resize(900, 700);
        form_->show();
        // Lets the first listing and the showing settle before the test acts on the window.
        QApplication::processEvents();
        return *form_;
    }
    TPictureListView& List() { return form_->PictureList(); }
    // Maps a full path to its current row, which moves whenever the list re-sorts or gains and
    // loses files.
    int Item(const QString& path) { return List().Model()->IndexOfPath(path); }
    // The folder's count and size, as the status bar shows them while no progress is on.
    QString FolderStatus() {
        // Built from the same count, total size and left-out count the model holds, so the status
        // label can be compared with it in any folder.
        return FolderStatusText(List().ItemCount(), List().Model()->TotalSize(),
                                List().Model()->LeftOutCount());
    }
    // Names, ticked names and selected names, each in the list's current order.
    QStringList Names() {
        QStringList names;
        for (int i = 0; i < List().ItemCount(); ++i)
            names.append(List().FileName(i));
        return names;
    }
    QStringList Ticked() {
        QStringList names;
        for (int i = 0; i < List().ItemCount(); ++i) {
            if (List().IsTicked(i))
                names.append(List().FileName(i));
        }
        return names;
    }
    QStringList Selected() {
        QStringList names;
        for (int i = 0; i < List().ItemCount(); ++i) {
            if (List().IsSelected(i))
                names.append(List().FileName(i));
        }
        return names;
    }
    // Opens the in-place editor on an item's name.
    QLineEdit* Edit(int item) {
        // The list shows either an icons view or a details view; either is a QAbstractItemView,
        // and editing starts on column 0, the name.
        auto* view = qobject_cast<QAbstractItemView*>(List().FocusWidget());
        view->edit(List().Model()->index(item, 0));
        for (QLineEdit* editor : view->findChildren<QLineEdit*>()) {
            if (editor->isVisible()) // closed editors are hidden until they are deleted
                return editor;
        }
        // No visible editor means editing did not start; callers assert on this.
        return nullptr;
    }
    // Sends press and release straight to the focused view, with no real keyboard. Space carries
    // its text " " as a real press does, and autoRepeat marks the events that a held key sends.
    void Key(int key, bool autoRepeat = false) {
        const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text, autoRepeat);
        QApplication::sendEvent(List().FocusWidget(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text, autoRepeat);
        QApplication::sendEvent(List().FocusWidget(), &release);
    }
    // File names only, in the order of the session's marked list, which may differ from the list's
    // order.
    QStringList Marked() const {
        QStringList names;
        for (const TPictureRec& rec : std::as_const(session_.MarkedPictures()))
            names.append(QFileInfo(rec.FileName).fileName());
        return names;
    }
    // ASSERT in a static void helper ends only this helper, not the test that called it.
    static void WriteBytes(const TempFolder& folder, const QString& name, qint64 size) {
        QFile file(folder.file(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size)); // sparse: large sizes cost no disk
    }

    TemporaryUserFolders home_;
    TSession session_;
    TTranslator translator_;
    TSortAndLanguageActions module_{translator_};
    std::unique_ptr<TMainForm> form_;
};

TEST_F(BrowserTest, StatusSummaryCaptionBandAndViewer) {
    TempFolder start;
    TMainForm& form = Open(start.path());
    constexpr qint64 MB = 1048576;
    const struct {
        const char* what;
        QList<std::pair<const char*, qint64>> files;
        const char* status;
    } cases[] = {
        {"an empty folder", {}, "No Files"},
        {"one picture of 1.5 MB", {{"a.jpg", 1572864}}, "1 file (1.5 MB)  "},
        {"three pictures of 100 bytes",
         {{"a.jpg", 100}, {"b.png", 100}, {"c.tif", 100}},
         "3 files (0.0 MB)  "},
        {"past 4 GB", {{"big.jpg", 5 * 1024 * MB}, {"small.jpg", MB}}, "2 files (5121.0 MB)  "},
        {"only picture extensions, in any case",
         {{"a.JPG", MB}, {"b.TiFf", MB}, {"c.mov", MB}, {"d.raw", MB}, {"noextension", MB}},
         "2 files (2.0 MB)  "},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        for (const auto& [name, size] : c.files)
            WriteBytes(folder, QString::fromLatin1(name), size);
        // One window serves every case; BrowseTo replaces the listing each time.
        ASSERT_TRUE(List().BrowseTo(folder.path())) << c.what;
        EXPECT_EQ(Part<QLabel>(form, "statusLabel").text(), QString::fromLatin1(c.status))
            << c.what;
        EXPECT_EQ(Part<QLabel>(form, "statusLabel").text(), FolderStatus()) << c.what;
        EXPECT_EQ(Part<TCaptionBand>(form, "folderCaption").isEnabled(), !c.files.isEmpty())
            << c.what;
        EXPECT_EQ(Part<QAction>(form, "viewerAction").isEnabled(), !c.files.isEmpty())
            << c.what << ": \"Viewer\" needs items";
    }
}

// Ticks belong to files, not rows: d.jpg stays ticked while a new file shifts its row from 1 to 2,
// across Refresh, and after b.jpg is deleted and the row moves back.
TEST_F(BrowserTest, TicksSurviveANewFileRefreshAndADeletion) {
    TempFolder folder;
    writeJpeg(folder, QStringLiteral("b.jpg"));
    writeJpeg(folder, QStringLiteral("d.jpg"));
    TMainForm& form = Open(folder.path());
    List().SetTicked(Item(folder.file(QStringLiteral("d.jpg"))), true);

    writeJpeg(folder, QStringLiteral("a.jpg")); // sorts before the ticked picture
    // No refresh is triggered; the list notices the new file by itself, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return List().ItemCount() == 3; }));
    EXPECT_EQ(Ticked(), QStringList{QStringLiteral("d.jpg")}) << "a file arrived";
    // Only the count is compared; the rest of the status holds the size.
    EXPECT_EQ(Part<QLabel>(form, "statusLabel").text().left(7), QStringLiteral("3 files"));

    Part<QAction>(form, "refreshAction").trigger();
    EXPECT_EQ(Ticked(), QStringList{QStringLiteral("d.jpg")}) << "Refresh";

    QFile::remove(folder.file(QStringLiteral("b.jpg")));
    List().Reread();
    EXPECT_EQ(Names(), QStringList({QStringLiteral("a.jpg"), QStringLiteral("d.jpg")}));
    EXPECT_EQ(Ticked(), QStringList{QStringLiteral("d.jpg")}) << "a file deleted";
}

// A held Space repeats its key events; only a fresh press toggles the tick of the focused item.
// While a name is edited, Space ticks nothing.
TEST_F(BrowserTest, SpaceTogglesTheFocusedTickOncePerPress) {
    TempFolder folder;
    writeJpeg(folder, QStringLiteral("a.jpg"));
    writeJpeg(folder, QStringLiteral("b.jpg"));
    Open(folder.path());
    // Item 1 is b.jpg, the only one that the presses should tick.
    List().SetFocusedItem(1);

    Key(Qt::Key_Space);
    EXPECT_EQ(Ticked(), QStringList{QStringLiteral("b.jpg")});
    Key(Qt::Key_Space, true); // the key held down repeats
    Key(Qt::Key_Space, true);
    EXPECT_EQ(Ticked(), QStringList{QStringLiteral("b.jpg")}) << "held down: still one toggle";
    Key(Qt::Key_Space);
    EXPECT_TRUE(Ticked().isEmpty()) << "a second press";
    EXPECT_EQ(Selected(), QStringList{QStringLiteral("b.jpg")})
        << "the list's own Space still selects";

    QLineEdit* editor = Edit(1);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(List().IsEditing());
    // The first Space goes to the list's focus widget and the second to the editor itself; neither
    // may toggle a tick.
    Key(Qt::Key_Space);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(editor, &space);
    EXPECT_TRUE(Ticked().isEmpty()) << "Space while a name is edited";
    // Escape ends the editing without renaming, so the next test starts clean.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(editor, &escape);
    EXPECT_FALSE(List().IsEditing());
}

// Renaming a.jpg, which is ticked, to c.jpg moves it after b.jpg in the sorted list, and the tick
// follows it. Renaming b.jpg, now item 0, to the taken name c.jpg is refused with a message box,
// and the names stay as they were.
TEST_F(BrowserTest, RenamingInPlaceKeepsTheTick) {
    TempFolder folder;
    writeJpeg(folder, QStringLiteral("a.jpg"));
    writeJpeg(folder, QStringLiteral("b.jpg"));
    Open(folder.path());
    List().SetTicked(0, true);
    QLineEdit* editor = Edit(0);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    editor->insert(QStringLiteral("c.jpg")); // as typed: a thumbnail arriving keeps it
    // Return commits the new name; the rename may finish after this call, hence the wait for the
    // editing to end.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    ASSERT_TRUE(waitUntil([&] { return !List().IsEditing(); }));
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("c.jpg"))));
    EXPECT_EQ(Names(), QStringList({QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
    EXPECT_EQ(Ticked(), QStringList{QStringLiteral("c.jpg")});

    // A name that is taken is refused and reported; nothing is overwritten.
    editor = Edit(0);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    editor->insert(QStringLiteral("c.jpg")); // as typed: a thumbnail arriving keeps it
    // Created before the commit, so the refusal's box is answered with Ok and its text recorded;
    // that text may arrive later, hence the wait for it.
    MessageBoxAnswers answers({QMessageBox::Ok});
    QApplication::sendEvent(editor, &enter);
    ASSERT_TRUE(waitUntil([&] { return answers.texts().size() == 1; }));
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Could not rename the file!")});
    EXPECT_EQ(Names(), QStringList({QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
}

// Enter triggers the Viewer action only while the action is enabled; the count shows whether it
// did.
TEST_F(BrowserTest, EnterRunsTheViewerOnlyWhenItIsEnabled) {
    TempFolder empty;
    TMainForm& form = Open(empty.path());
    int runs = 0;
    QObject::connect(&Part<QAction>(form, "viewerAction"), &QAction::triggered,
                     [&runs] { ++runs; });
    // In an empty list the action is disabled, as the status test shows, so the press is ignored.
    Key(Qt::Key_Return);
    EXPECT_EQ(runs, 0) << "an empty list";

    TempFolder folder;
    writeJpeg(folder, QStringLiteral("a.jpg"));
    List().BrowseTo(folder.path());
    Key(Qt::Key_Return);
    EXPECT_EQ(runs, 1);
}

// The hand-over to the viewer: where it starts, and which item the list selects once it has
// closed. The viewer itself is replaced by a hook that ends on a chosen item.
TEST_F(BrowserTest, ViewerStartsAtTheFirstSelectedItemAndTheListFollowsItBack) {
    // Nine pictures named 0 to 8, sorted by name, so each index equals its digit.
    TempFolder folder;
    for (int i = 0; i < 9; ++i)
        writeJpeg(folder, QStringLiteral("%1.jpg").arg(i));
    TMainForm& form = Open(folder.path());
    QList<std::pair<int, bool>> opened;
    int endsOn = 0;
    // Stands in for the viewer: each request records its start item and whether it is a slide
    // show, then reports at once that the viewer closed on endsOn.
    QObject::connect(&form, &TMainForm::ViewerRequested, [&](int start, bool slideShow) {
        opened.append({start, slideShow});
        form.ViewerClosed(endsOn);
    });
    const auto select = [&](const QList<int>& items) {
        List().ClearSelection();
        for (int i : items)
            List().SetSelected(i, true);
    };

    select({});
    endsOn = 4;
    Part<QAction>(form, "viewerAction").trigger();
    // Nothing selected starts at item 0; closing on 4 selects and focuses item 4.
    EXPECT_EQ(opened.last(), std::make_pair(0, false)) << "nothing selected: the first item";
    EXPECT_EQ(Selected(), QStringList{QStringLiteral("4.jpg")}) << "the item it ended on";
    EXPECT_EQ(List().FocusedItem(), 4);

    select({3, 5});
    endsOn = 7;
    Part<QAction>(form, "viewerAction").trigger();
    // With 3 and 5 selected the viewer starts at the first of them, 3, and on closing leaves the
    // selection as it was.
    EXPECT_EQ(opened.last(), std::make_pair(3, false));
    EXPECT_EQ(Selected(), QStringList({QStringLiteral("3.jpg"), QStringLiteral("5.jpg")}))
        << "several selected: the selection stays";

    select({2});
    // -1 reports that no item was shown; the selection of item 2 then stays.
    endsOn = -1;
    Part<QAction>(form, "viewerAction").trigger();
    EXPECT_EQ(Selected(), QStringList{QStringLiteral("2.jpg")}) << "nothing was shown";

    endsOn = 6;
    Part<QAction>(form, "slideShowAction").trigger();
    // The slide show starts at the selected item, 2, and does not move the selection when it ends.
    EXPECT_EQ(opened.last(), std::make_pair(2, true));
    EXPECT_EQ(Selected(), QStringList{QStringLiteral("2.jpg")}) << "nothing after a slide show";

    // The preview click and the Enter press each add one request to this count.
    const qsizetype before = opened.size();
    emit Part<TPreviewView>(form, "previewView").Clicked();
    EXPECT_EQ(opened.size(), before + 1) << "a click on the preview opens the viewer";
    Key(Qt::Key_Return);
    EXPECT_EQ(opened.size(), before + 2) << "so does Enter in the list";

    TempFolder empty;
    List().BrowseTo(empty.path());
    EXPECT_FALSE(Part<QAction>(form, "viewerAction").isEnabled());
    EXPECT_TRUE(Part<QAction>(form, "slideShowAction").isEnabled())
        << "\"Slide Show\" stays enabled";
    Part<QAction>(form, "slideShowAction").trigger();
    EXPECT_EQ(opened.size(), before + 2) << "and does nothing with an empty list";
}

// What the viewer reads and changes in the list, through the list's adapter.
TEST_F(BrowserTest, TheViewersViewOfTheList) {
    TempFolder folder;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        writeJpeg(folder, QString::fromLatin1(name));
    Open(folder.path());
    // The adapter reads and writes the list itself; it keeps no copy of the items or ticks.
    TPictureListSource source(List());
    ASSERT_EQ(source.Count(), 3);
    const QString b = folder.file(QStringLiteral("b.jpg"));
    EXPECT_EQ(source.FullPath(1), b);
    EXPECT_EQ(source.FileName(1), QStringLiteral("b.jpg"));
    EXPECT_EQ(source.FileSize(1), QFileInfo(b).size());
    EXPECT_EQ(source.Modified(1), QFileInfo(b).lastModified());
    EXPECT_EQ(source.IndexOfPath(b), 1);

    source.SetTicked(2, true);
    EXPECT_EQ(Ticked(), QStringList{QStringLiteral("c.jpg")}) << "the tick is the list's";
    List().SetSelected(0, true);
    List().SetSelected(2, true);
    EXPECT_EQ(source.SelectedCount(), 2);
    EXPECT_TRUE(source.IsSelected(2));

    ASSERT_TRUE(QFile::remove(b));
    // The file is removed first and then reported; the item leaves without a reread, and the tick
    // on c.jpg stays.
    source.FileDeleted(b);
    EXPECT_EQ(Names(), QStringList({QStringLiteral("a.jpg"), QStringLiteral("c.jpg")}))
        << "the item leaves at once";
    EXPECT_EQ(Ticked(), QStringList{QStringLiteral("c.jpg")});
}

TEST_F(BrowserTest, SelectAndMarkCommands) {
    TempFolder folder;
    for (const char* name : {"0.jpg", "1.jpg", "2.jpg", "3.jpg", "4.jpg"})
        writeJpeg(folder, QString::fromLatin1(name));
    TMainForm& form = Open(folder.path());
    // Clears selection and ticks through the window's own actions, then applies the case's
    // starting state by index.
    const auto set = [&](const QList<int>& selected, const QList<int>& ticked) {
        Part<QAction>(form, "selectNoneAction").trigger();
        Part<QAction>(form, "unmarkAllAction").trigger();
        for (int i : selected)
            List().SetSelected(i, true);
        for (int i : ticked)
            List().SetTicked(i, true);
    };
    // In sorted order, so names and indexes match.
    const QStringList all = {"0.jpg", "1.jpg", "2.jpg", "3.jpg", "4.jpg"};
    const struct {
        QAction* action;
        QList<int> selected, ticked;
        QStringList selectedAfter, tickedAfter;
    } cases[] = {
        {&Part<QAction>(form, "selectAllAction"), {1}, {3}, all, {"3.jpg"}},
        {&Part<QAction>(form, "selectNoneAction"), {1, 2}, {3}, {}, {"3.jpg"}},
        {&Part<QAction>(form, "selectMarkedAction"),
         {1},
         {3, 4},
         {"1.jpg", "3.jpg", "4.jpg"},
         {"3.jpg", "4.jpg"}},
        {&Part<QAction>(form, "markAllAction"), {1}, {3}, {"1.jpg"}, all},
        {&Part<QAction>(form, "unmarkAllAction"), {1}, {1, 3}, {"1.jpg"}, {}},
        {&Part<QAction>(form, "markSelectedAction"),
         {1, 2},
         {3},
         {"1.jpg", "2.jpg"},
         {"1.jpg", "2.jpg", "3.jpg"}},
        {&Part<QAction>(form, "unmarkSelectedAction"),
         {1, 3},
         {3, 4},
         {"1.jpg", "3.jpg"},
         {"4.jpg"}},
    };
    // Worked cases: Select Marked with 1 selected and 3, 4 ticked adds the ticked items to the
    // selection, giving 1, 3, 4. Unmark Selected with 1, 3 selected and 3, 4 ticked removes the
    // tick from 3 and leaves only 4.
    for (const auto& c : cases) {
        set(c.selected, c.ticked);
        ASSERT_TRUE(c.action->isEnabled());
        c.action->trigger();
        EXPECT_EQ(Selected(), c.selectedAfter) << c.action->text().toStdString();
        EXPECT_EQ(Ticked(), c.tickedAfter) << c.action->text().toStdString();
    }
    // None of these commands builds the print list; that is done by the Print Layout action.
    EXPECT_TRUE(session_.MarkedPictures().isEmpty()) << "the commands leave the print list alone";
}

// A picture whose name is not valid UTF-8 cannot be read, so the list leaves it out and the
// status bar says why.
TEST_F(BrowserTest, PicturesLeftOutForTheirNamesAreNamedInTheStatusBar) {
    TempFolder folder;
    writeJpeg(folder, QStringLiteral("good.jpg"));
    // Byte 0xff cannot occur in valid UTF-8, so this name can only be made through the OS with raw
    // bytes, not through a QString path.
    const QByteArray bad = QFile::encodeName(folder.path()) + "/bad\xff.jpg";
    // The picture is first copied under a plain name, then renamed through the C library; rename
    // returns 0 on success.
    ASSERT_TRUE(QFile::copy(folder.file(QStringLiteral("good.jpg")), folder.file("copy.jpg")));
    ASSERT_EQ(::rename(QFile::encodeName(folder.file("copy.jpg")).constData(), bad.constData()), 0);
    TMainForm& form = Open(folder.path());
    ::unlink(bad.constData()); // Qt cannot remove what it cannot name
    EXPECT_EQ(Names(), QStringList{"good.jpg"});
    EXPECT_TRUE(Part<QLabel>(form, "statusLabel")
                    .text()
                    .endsWith(QStringLiteral("1 picture left out: its name is not valid UTF-8")))
        << Part<QLabel>(form, "statusLabel").text().toStdString();
}

// Three files, each first in a different order: by name a, b, c; by size b (100), c (200), a
// (300); by type the .jpg files before the .png; by modification time c (+0 min), a (+10), b
// (+20). The steps run in order and each starts from the state the previous one left.
TEST_F(BrowserTest, ArrangeByActionsAndHeaderClicksMoveTheMarks) {
    TempFolder folder;
    // A day in the past, so every stamp lies before now and they are ten minutes apart.
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    const struct {
        const char* name;
        qint64 size;
        int minutes; // modification time after base
    } files[] = {{"a.jpg", 300, 10}, {"b.png", 100, 20}, {"c.jpg", 200, 0}};
    for (const auto& f : files) {
        WriteBytes(folder, QString::fromLatin1(f.name), f.size);
        QFile file(folder.file(QString::fromLatin1(f.name)));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(base.addSecs(60 * f.minutes), QFileDevice::FileModificationTime);
    }
    // Opened without the fixture's name sort, to see what a first start chooses.
    TMainForm& form = Open(folder.path(), false);
    // The texts of the checked arrange and direction actions, in menu order, such as "Name
    // Ascending".
    const auto marks = [&] {
        QStringList checked;
        for (QAction* a : {&Part<QAction>(module_, "arrangeByNameAction"),
                           &Part<QAction>(module_, "arrangeBySizeAction"),
                           &Part<QAction>(module_, "arrangeByTypeAction"),
                           &Part<QAction>(module_, "arrangeByModifiedAction"),
                           &Part<QAction>(module_, "ascendingAction"),
                           &Part<QAction>(module_, "descendingAction")}) {
            if (a->isChecked())
                checked.append(a->text());
        }
        return checked.join(u' ');
    };
    EXPECT_EQ(marks(), QStringLiteral("Name Ascending"))
        << "first start: no sort direction, so the names in order";

    const auto clickHeader = [&](int column) {
        auto* details = qobject_cast<QTreeView*>(List().FocusWidget());
        ASSERT_NE(details, nullptr);
        QHeaderView* header = details->header();
        // The middle of the column's header section, in viewport coordinates; the header takes its
        // mouse events on its viewport, so both events go there.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, header->viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, header->viewport()->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &release);
    };
    const struct {
        const char* what;
        std::function<void()> run;
        const char* marks;
        QStringList order;
    } steps[] = {
        {"Size without a direction",
         [&] { Part<QAction>(module_, "arrangeBySizeAction").trigger(); },
         "Size Ascending",
         {"b.png", "c.jpg", "a.jpg"}},
        {"Descending",
         [&] { Part<QAction>(module_, "descendingAction").trigger(); },
         "Size Descending",
         {"a.jpg", "c.jpg", "b.png"}},
        {"Name keeps the direction",
         [&] { Part<QAction>(module_, "arrangeByNameAction").trigger(); },
         "Name Descending",
         {"c.jpg", "b.png", "a.jpg"}},
        {"Descending twice",
         [&] { Part<QAction>(module_, "descendingAction").trigger(); },
         "Name Descending",
         {"c.jpg", "b.png", "a.jpg"}},
        {"Ascending",
         [&] { Part<QAction>(module_, "ascendingAction").trigger(); },
         "Name Ascending",
         {"a.jpg", "b.png", "c.jpg"}},
        {"Type",
         [&] { Part<QAction>(module_, "arrangeByTypeAction").trigger(); },
         "Type Ascending",
         {"a.jpg", "c.jpg", "b.png"}},
        {"Modified",
         [&] { Part<QAction>(module_, "arrangeByModifiedAction").trigger(); },
         "Modified Ascending",
         {"c.jpg", "a.jpg", "b.png"}},
        {"a column the list does not have",
         [&] { module_.SortByColumn(7); },
         "Modified Ascending",
         {"c.jpg", "a.jpg", "b.png"}},
        {"details: a click on the size header",
         [&] {
             Part<QAction>(form, "detailsStyleAction").trigger();
             // Lets the details view replace the icons view before its header is clicked.
             QApplication::processEvents();
             clickHeader(1);
         },
         "Size Ascending",
         {"b.png", "c.jpg", "a.jpg"}},
        {"a second click on it",
         [&] { clickHeader(1); },
         "Size Descending",
         {"a.jpg", "c.jpg", "b.png"}},
    };
    for (const auto& step : steps) {
        step.run();
        EXPECT_EQ(marks(), QString::fromLatin1(step.marks)) << step.what;
        EXPECT_EQ(Names(), step.order) << step.what;
    }
}

// With multi-folder mode off, leaving a folder discards its ticks; with it on, leaving a folder
// writes its ticks into the session's marked list, and coming back ticks the items the list
// records for that folder. A tick removed before leaving drops that picture from the marked list.
TEST_F(BrowserTest, LeavingAFolderInMultiFolderModeMergesItsTicks) {
    TempFolder a, b;
    for (const char* name : {"a1.jpg", "a2.jpg"})
        writeJpeg(a, QString::fromLatin1(name));
    writeJpeg(b, QStringLiteral("b1.jpg"));
    TMainForm& form = Open(a.path());

    List().SetTicked(0, true);
    List().BrowseTo(b.path());
    EXPECT_TRUE(session_.MarkedPictures().isEmpty()) << "multi-folder mode off: nothing merged";

    List().BrowseTo(a.path());
    Part<QAction>(form, "multiFolderAction").trigger();
    ASSERT_TRUE(session_.MultiFolderMode());
    List().SetTicked(0, true);
    List().SetTicked(1, true);
    List().BrowseTo(b.path());
    EXPECT_EQ(Marked(), QStringList({"a1.jpg", "a2.jpg"}));
    // The merge leaves no progress shown, and the status shows the new folder.
    EXPECT_TRUE(Part<QProgressBar>(form, "progressBar").isHidden());
    EXPECT_EQ(Part<QLabel>(form, "statusLabel").text(), FolderStatus());

    List().SetTicked(0, true);
    List().BrowseTo(a.path());
    // b1.jpg joined on leaving b; a1 and a2 are ticked again on return from the recorded list.
    EXPECT_EQ(Marked(), QStringList({"a1.jpg", "a2.jpg", "b1.jpg"}));
    EXPECT_EQ(Ticked(), QStringList({"a1.jpg", "a2.jpg"})) << "ticks put back";

    List().SetTicked(0, false);
    List().BrowseTo(b.path());
    // a1.jpg was unticked before leaving a, so it leaves the marked list.
    EXPECT_EQ(Marked(), QStringList({"a2.jpg", "b1.jpg"}));
    EXPECT_EQ(Ticked(), QStringList{"b1.jpg"});

    List().SetTicked(0, false);
    Part<QAction>(form, "refreshAction").trigger();
    EXPECT_EQ(Ticked(), QStringList{"b1.jpg"}) << "Refresh puts back the recorded ticks";
}

// The folder on view goes behind the program's back: the list, the caption, the status bar
// and the tree move at once to the folder above it, which still holds pictures to show.
// (The tree's selection went to a sibling while the rest still showed the folder that was
// gone, its pictures included.)
TEST_F(BrowserTest, WhenTheFolderOnViewGoesEverythingShowsTheFolderAboveIt) {
    // The parent holds b.jpg of its own, so once the folder goes there is a picture to show above
    // it.
    const QString parent = home_.home() + QStringLiteral("/photos");
    const QString folder = parent + QStringLiteral("/old");
    // Reads the tree afresh, since each case opens a new window.
    const auto tree = [this] { return &Part<TFolderTree>(*form_, "folderTree"); };
    const struct {
        const char* how;
        std::function<void()> remove;
    } cases[] = {
        {"deleted", [&] { ASSERT_TRUE(QDir(folder).removeRecursively()); }},
        {"moved away", [&] { ASSERT_TRUE(QDir().rename(folder, parent + QStringLiteral("1"))); }},
        // With the way to it closed in the tree, nothing watches for its going: the window
        // looks again when the user comes back to it.
        {"moved away unseen, then the window activated",
         [&] {
             tree()->collapse(tree()->currentIndex().parent());
             ASSERT_TRUE(QDir().rename(folder, parent + QStringLiteral("2")));
             QEvent activate(QEvent::WindowActivate);
             QApplication::sendEvent(form_.get(), &activate);
         }},
    };
    // Each case builds the folder again and opens a new window on it; the earlier cases moved the
    // folder away as a sibling of photos.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        TempFolder source;
        ASSERT_TRUE(QDir().mkpath(folder));
        // writeJpeg returns the path it wrote, which is copied into place.
        QFile::copy(writeJpeg(source, QStringLiteral("a.jpg")), folder + QStringLiteral("/a.jpg"));
        QFile::copy(writeJpeg(source, QStringLiteral("b.jpg")), parent + QStringLiteral("/b.jpg"));
        TMainForm& form = Open(folder);
        ASSERT_EQ(tree()->FocusedFolder(), folder);

        c.remove();
        // The change is noticed asynchronously, either by watching the folder or on activation, so
        // the test waits for it. CurrentFolder ends with a slash, while the tree's folder and the
        // paths above do not.
        EXPECT_TRUE(waitUntil([&] { return form.CurrentFolder() == parent + u'/'; }));
        EXPECT_EQ(Names(), QStringList{QStringLiteral("b.jpg")});
        EXPECT_EQ(Part<TCaptionBand>(form, "folderCaption").Caption(), QStringLiteral(" photos"));
        EXPECT_EQ(Part<QLabel>(form, "statusLabel").text(), FolderStatus());
        EXPECT_EQ(tree()->FocusedFolder(), parent);
    }
}

// Refused cases: the root, the home itself, and the home's parent, which holds the home and gets
// the home's message. A window that has no folder at all gets its own message.
TEST_F(BrowserTest, DeleteFolderRefusesTheRootTheHomeAndNothing) {
    const QString home = home_.home();
    const struct {
        const char* what;
        QString folder;
        const char* refusal;
    } cases[] = {
        {"the root", QStringLiteral("/"), "The root folder cannot be deleted."},
        {"the home folder", home, "The home folder cannot be deleted."},
        {"a folder that holds the home folder", QFileInfo(home).path(),
         "The home folder cannot be deleted."},
    };
    for (const auto& c : cases) {
        // Each case opens a new window and answers its message with Ok; the folder must still be
        // there afterwards.
        TMainForm& form = Open(c.folder);
        MessageBoxAnswers answers({QMessageBox::Ok});
        Part<QAction>(form, "deleteFolderAction").trigger();
        EXPECT_EQ(answers.texts(), QStringList{QString::fromLatin1(c.refusal)}) << c.what;
        EXPECT_TRUE(QFileInfo(c.folder).isDir()) << c.what;
    }
    // A start folder that is gone leaves the list without a folder (the window not yet shown,
    // before the tree offers one).
    TMainForm unbrowsed(session_, {QStringLiteral("-p"), home + QStringLiteral("/gone")}, &module_);
    ASSERT_TRUE(unbrowsed.CurrentFolder().isEmpty());
    MessageBoxAnswers answers({QMessageBox::Ok});
    Part<QAction>(unbrowsed, "deleteFolderAction").trigger();
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("No folder is chosen.")});
}

// Declined, the folder and the view stay. Accepted, the folder and its content move into the trash
// under the temporary home's data folder, and the window shows the parent, which holds no pictures
// of its own.
TEST_F(BrowserTest, DeleteFolderAsksMovesToTheTrashAndShowsTheParent) {
    const QString parent = home_.home() + QStringLiteral("/photos");
    const QString folder = parent + QStringLiteral("/old");
    QDir().mkpath(folder);
    TempFolder inFolder;
    QFile::copy(writeJpeg(inFolder, QStringLiteral("a.jpg")), folder + QStringLiteral("/a.jpg"));
    TMainForm& form = Open(folder);
    {
        MessageBoxAnswers answers({QMessageBox::No});
        Part<QAction>(form, "deleteFolderAction").trigger();
        ASSERT_EQ(answers.texts().size(), 1);
        // The question names the folder in full.
        EXPECT_TRUE(answers.texts()[0].contains(folder));
        EXPECT_TRUE(QFileInfo(folder).isDir()) << "cancelled";
        EXPECT_EQ(form.CurrentFolder(), folder + u'/');
    }
    {
        MessageBoxAnswers answers({QMessageBox::Yes});
        Part<QAction>(form, "deleteFolderAction").trigger();
        EXPECT_EQ(answers.texts().size(), 1) << "no further message after a success";
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(
        QFileInfo::exists(home_.file(QStringLiteral("XDG_DATA_HOME/Trash/files/old/a.jpg"))))
        << "in the trash, with its content";
    EXPECT_EQ(form.CurrentFolder(), parent + u'/') << "the parent is shown";
    EXPECT_EQ(Part<QLabel>(form, "statusLabel").text(), QStringLiteral("No Files"));
}

// The folder vanishes after it is shown. Yes confirms, the failure is reported in a second box
// answered with Ok, and the window stays on the folder.
TEST_F(BrowserTest, DeleteFolderReportsAFailure) {
    const QString folder = home_.home() + QStringLiteral("/vanishing");
    QDir().mkpath(folder);
    TMainForm& form = Open(folder);
    QDir(folder).removeRecursively(); // gone behind the program's back
    MessageBoxAnswers answers({QMessageBox::Yes, QMessageBox::Ok});
    Part<QAction>(form, "deleteFolderAction").trigger();
    ASSERT_EQ(answers.texts().size(), 2);
    EXPECT_TRUE(answers.texts()[1].startsWith(QStringLiteral("Could not delete folder!")));
    EXPECT_EQ(form.CurrentFolder(), folder + u'/') << "nothing else happens";
}

TEST_F(BrowserTest, PreviewShowsTheFocusedSelectedPicture) {
    TempFolder folder;
    const QString wide = writeJpeg(folder, QStringLiteral("a-wide.jpg"), 400, 200);
    const QString tall = writeJpeg(folder, QStringLiteral("b-tall.jpg"), 200, 400);
    TMainForm& form = Open(folder.path());
    TPreviewView& view = Part<TPreviewView>(form, "previewView");
    // Selects and focuses one item; the preview follows an item that is both.
    const auto choose = [&](int item) {
        List().ClearSelection();
        List().SetSelected(item, true);
        List().SetFocusedItem(item);
    };
    // Waits until the view holds a finished, non-null picture of that path.
    const auto shown = [&](const QString& path) {
        return waitUntil([&] {
            return view.PicturePath() == path && !view.IsLoading() && !view.Picture().isNull();
        });
    };

    choose(Item(wide));
    ASSERT_TRUE(shown(wide));
    EXPECT_EQ(form.PreviewName(), QStringLiteral("a-wide.jpg"));
    EXPECT_EQ(form.PreviewPath(), wide);
    // A 400 x 200 picture stays wider than high in the preview.
    EXPECT_GT(view.Picture().width(), view.Picture().height());

    choose(Item(tall));
    ASSERT_TRUE(shown(tall));
    EXPECT_LT(view.Picture().width(), view.Picture().height());

    // Only the last of two loads in a row is shown; the first is dropped when it arrives.
    int loaded = 0;
    QObject::connect(&view, &TPreviewView::Loaded, [&loaded] { ++loaded; });
    // Two loads without a pause between them; only the second is shown, and Loaded fires once.
    view.Load(wide);
    view.Load(tall);
    ASSERT_TRUE(shown(tall));
    // One more pass of the event queue, so that a late result of the first load would have been
    // counted before the check.
    QApplication::processEvents();
    EXPECT_EQ(loaded, 1);

    Part<QAction>(form, "previewAction").trigger(); // off
    choose(Item(wide));
    // While the pane is off, the path still follows the focus, but nothing is loaded.
    ASSERT_TRUE(waitUntil([&] { return form.PreviewPath() == wide; }));
    EXPECT_TRUE(view.Picture().isNull()) << "the pane is off: nothing loaded";
    EXPECT_FALSE(view.IsLoading());
    Part<QAction>(form, "previewAction").trigger(); // on again: the focused picture is loaded
    EXPECT_TRUE(shown(wide));

    List().ClearSelection();
    Part<QAction>(form, "refreshAction").trigger();
    // A refresh with nothing selected empties both the name and the picture.
    EXPECT_TRUE(form.PreviewName().isEmpty()) << "a listing with nothing selected clears the pane";
    EXPECT_TRUE(view.Picture().isNull());
}

TEST_F(BrowserTest, OptionsOkResizesTheThumbnailsAtOnceAndTheSliderKeepsTheAspect) {
    TempFolder folder;
    writeJpeg(folder, QStringLiteral("a.jpg"));
    TMainForm& form = Open(folder.path());
    // Answered once the dialog's own loop runs.
    QTimer::singleShot(0, &form, [&form] {
        TOptionsForm& options = form.OptionsDialog();
        Part<QSpinBox>(options, "widthSpin").setValue(200);
        Part<QSpinBox>(options, "heightSpin").setValue(229);
        Part<QCheckBox>(options, "hideCaptionBox").click();
        Part<QPushButton>(options, "okButton").click();
    });
    ASSERT_TRUE(Part<QAction>(form, "optionsAction").isEnabled());
    Part<QAction>(form, "optionsAction").trigger();
    // By the time trigger() returns, OK has already applied the size to the list.
    EXPECT_EQ(form.PictureList().ThumbnailSize(), QSize(200, 229));
    EXPECT_EQ(Part<QSlider>(form, "thumbSizeSlider").value(), 200);
    EXPECT_TRUE(form.PictureList().HideCaptions());
    Part<QSlider>(form, "thumbSizeSlider").setValue(300);
    // The slider keeps the aspect 229 / 200 = 1.145: 300 * 1.145 = 343.5, which comes out as 344.
    EXPECT_EQ(form.PictureList().ThumbnailSize(), QSize(300, 344)) << "343.5 to the even neighbour";
}

// Ticks a, b and c build the marked list; the layout window's edits are made here by hand. A
// second Print Layout rebuilds from the new ticks, keeping each surviving picture's record with
// its edits and making fresh records for new pictures. With nothing ticked, the window is still
// requested over an empty list.
TEST_F(BrowserTest, PrintLayoutRebuildsTheListFromTheTicksAndKeepsEditedRecords) {
    TempFolder folder;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        writeJpeg(folder, QString::fromLatin1(name));
    TMainForm& form = Open(folder.path());
    ASSERT_TRUE(waitUntil([&] { return List().ItemCount() == 4; }));
    QStringList shownFor;
    QObject::connect(&form, &TMainForm::LayoutWindowRequested,
                     [&](const QString& dir) { shownFor << dir; });

    for (int item : {0, 1, 2})
        List().SetTicked(item, true);
    Part<QAction>(form, "printLayoutAction").trigger();
    EXPECT_EQ(shownFor, QStringList{folder.path()}) << "the folder without a trailing slash";
    ASSERT_EQ(Marked(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    // What the layout window did: b spans and turns, a copy of a, a blank cell.
    session_.EditMarkedPictures([](TPictureList& list) {
        list[1].ColSpan = 2;
        list[1].Rotation = 1;
        // The list is now a, a, b, c and a blank cell, so b's record has moved to index 2 before
        // the rebuild.
        list.insert(0, list[0]);
        list.append(TPictureRec{});
    });

    List().SetTicked(2, false);
    List().SetTicked(3, true);
    Part<QAction>(form, "printLayoutAction").trigger();
    EXPECT_EQ(Marked(), (QStringList{"a.jpg", "b.jpg", "d.jpg"}))
        << "copies and blank cells collapse; c leaves, d comes";
    // b keeps its span and rotation from the edited record; d is new.
    EXPECT_EQ(session_.MarkedPictures()[1].ColSpan, 2);
    EXPECT_EQ(session_.MarkedPictures()[1].Rotation, 1);
    EXPECT_EQ(session_.MarkedPictures()[2].Rotation, 0) << "a fresh record";
    EXPECT_TRUE(session_.PicturePool().isEmpty());

    // Nothing ticked still opens the window, over an empty list.
    Part<QAction>(form, "unmarkAllAction").trigger();
    Part<QAction>(form, "printLayoutAction").trigger();
    // Three requests in all: two with ticks, one with none.
    EXPECT_EQ(shownFor.size(), 3);
    EXPECT_TRUE(session_.MarkedPictures().isEmpty());
}

// A loaded layout of b1, a blank and b3 is synced to the main list. The list moves to b, ticks
// exactly those two, leaves the marked list as loaded without merging a's tick, and multi-folder
// mode follows the argument.
TEST_F(BrowserTest, SyncMainListShowsTheLayoutsFolderAndTicksExactlyItsPictures) {
    TempFolder a, b;
    for (const char* name : {"a1.jpg", "a2.jpg"})
        writeJpeg(a, QString::fromLatin1(name));
    for (const char* name : {"b1.jpg", "b2.jpg", "b3.jpg"})
        writeJpeg(b, QString::fromLatin1(name));
    TMainForm& form = Open(a.path());
    Part<QAction>(form, "multiFolderAction").trigger();
    List().SetTicked(0, true);

    // A loaded layout: b1, a blank cell and b3.
    session_.ReplaceMarkedPictures({TPictureRec{}, TPictureRec{}, TPictureRec{}});
    session_.EditMarkedPictures([&](TPictureList& list) {
        list[0].FileName = b.file(QStringLiteral("b1.jpg"));
        list[2].FileName = b.file(QStringLiteral("b3.jpg"));
    });
    form.SyncMainList(b.path(), false);
    EXPECT_EQ(List().RootFolder(), b.path());
    EXPECT_EQ(Ticked(), QStringList({"b1.jpg", "b3.jpg"}));
    EXPECT_EQ(session_.MarkedPictures().size(), 3) << "the old folder's ticks were not merged in";
    EXPECT_FALSE(session_.MultiFolderMode());
    EXPECT_FALSE(Part<QAction>(form, "multiFolderAction").isChecked());

    struct Case {
        QString folder;
        bool multi;
    };
    // A trailing slash on the same folder, no folder, and a folder that is gone: in each case the
    // list stays on b, and a stray tick on item 1 (b2.jpg) is cleared.
    for (const Case& c : {Case{b.path() + u'/', true}, Case{QString(), false},
                          Case{a.file(QStringLiteral("gone")), true}}) {
        List().SetTicked(1, true);
        form.SyncMainList(c.folder, c.multi);
        EXPECT_EQ(List().RootFolder(), b.path()) << "the list stays where it is";
        EXPECT_EQ(Ticked(), QStringList({"b1.jpg", "b3.jpg"}));
        EXPECT_EQ(session_.MultiFolderMode(), c.multi);
        EXPECT_EQ(Part<QAction>(form, "multiFolderAction").isChecked(), c.multi);
    }
}

TEST_F(BrowserTest, PrintFolderFromCommandLineTakesTheWholeTreeOnce) {
    TempFolder tree;
    for (const char* name : {"sub/deeper/x.jpg", "sub/y.jpg", "other/z.jpg", ".hidden/h.jpg"})
        tree.write(QString::fromLatin1(name), {}); // makes the folders
    for (const char* name : {"sub/deeper/x.jpg", "sub/y.jpg", "other/z.jpg", ".hidden/h.jpg"})
        writeJpeg(tree, QString::fromLatin1(name));
    // A link inside the tree that points back to its top, which a walk that follows it would enter
    // again and again.
    ASSERT_TRUE(QFile::link(tree.path(), tree.file(QStringLiteral("sub/deeper/up"))));
    TMainForm& form = Open(tree.path());
    QStringList shownFor;
    QObject::connect(&form, &TMainForm::LayoutWindowRequested, [&](const QString& dir) {
        shownFor << dir;
        EXPECT_TRUE(Part<QProgressBar>(form, "progressBar").isHidden());
    });

    // Walks the tree, marks every picture, then shows the first picture's folder with all its
    // items ticked and requests the layout window once.
    form.PrintFolderFromCommandLine(tree.path());
    QStringList marked = Marked();
    marked.sort();
    EXPECT_EQ(marked, QStringList({"x.jpg", "y.jpg", "z.jpg"}))
        << "every picture once, dot folders left out, the link back up not followed again";
    ASSERT_FALSE(session_.MarkedPictures().isEmpty());
    const QString first = session_.MarkedPictures()[0].FileName;
    EXPECT_EQ(session_.MarkedPictures()[0].Width, 80);
    // The request carries the folder of the first marked picture, with a trailing slash.
    EXPECT_EQ(shownFor, QStringList{QFileInfo(first).path() + u'/'});
    EXPECT_EQ(List().RootFolder(), QFileInfo(first).path());
    EXPECT_EQ(Ticked(), Names()) << "every item of the first picture's folder is ticked";
    EXPECT_TRUE(session_.MultiFolderMode());
    EXPECT_TRUE(Part<QAction>(form, "multiFolderAction").isChecked());
    EXPECT_EQ(Part<QLabel>(form, "statusLabel").text(), FolderStatus());
}

// A folder with no pictures and one that does not exist: neither requests the window or marks
// anything, but both switch multi-folder mode on.
TEST_F(BrowserTest, PrintFolderFromCommandLineWithoutPicturesOnlySwitchesMultiFolderOn) {
    TempFolder empty;
    TMainForm& form = Open(empty.path());
    bool shown = false;
    QObject::connect(&form, &TMainForm::LayoutWindowRequested,
                     [&](const QString&) { shown = true; });
    for (const QString& folder : {empty.path(), empty.file(QStringLiteral("missing"))}) {
        form.PrintFolderFromCommandLine(folder);
        EXPECT_FALSE(shown);
        EXPECT_TRUE(session_.MarkedPictures().isEmpty());
        EXPECT_TRUE(Part<QAction>(form, "multiFolderAction").isChecked());
        EXPECT_TRUE(session_.MultiFolderMode());
        EXPECT_TRUE(Part<QProgressBar>(form, "progressBar").isHidden());
    }
}

} // namespace
