// The road from ticked pictures to a written file, through the real windows, wired as the
// program's entry wires them.
#include "browsertestsupport.h"
#include "core/session.h"
#include "layout/layout.h"
#include "layout/widgetlookup.h"
#include "openedfiles.h"
#include "platform/widgets/spinedit.h"
#include "shell/main.h"
#include "shell/picturelist.h"
#include "shell/windowparts.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Chooses the file in the output's save dialog as soon as it is up.
class SaveDialogAnswer {
public:
    // Polls every 10 ms for a modal file dialog and, on finding one, stops polling so that it
    // answers only once, then picks the file and accepts. The timer fires only while an event loop
    // runs, so the object must exist before the click that opens the dialog: the dialog's own
    // modal loop then delivers the timeouts while click() has not yet returned.
    explicit SaveDialogAnswer(const QString& file) {
        QObject::connect(&timer_, &QTimer::timeout, [this, file] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                timer_.stop();
                dialog->selectFile(file);
                QMetaObject::invokeMethod(dialog, "accept");
            }
        });
        timer_.start(10);
    }

private:
    // Owned by the object, so polling ends when it goes out of scope, even if no dialog ever
    // appeared.
    QTimer timer_;
};

// Asks the pdfinfo tool for the page count. The result is -1 when the tool has not finished within
// 60 seconds or never started, and 0 when its output holds no "Pages:" line, because an empty
// capture converts to 0.
int PdfPages(const QString& file) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    if (!info.waitForFinished(60000))
        return -1;
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    // An output line such as "Pages:           2" captures "2" and gives 2.
    return pages.match(QString::fromLocal8Bit(info.readAllStandardOutput())).captured(1).toInt();
}

// Three ticked pictures on a grid of two columns by one row fit two to a page, so they need two
// pages: the status line and the written PDF must both say so.
TEST(Program, ThreeTickedPicturesOnATwoByOneGridMakeATwoPagePdf) {
    TemporaryUserFolders home;
    TempFolder pictures;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        writeJpeg(pictures, QString::fromLatin1(name), 160, 120);

    TSession session;
    TMainForm main(session, {QStringLiteral("-p"), pictures.path()});
    // Sorted, the items have known places: 0, 1 and 3 are a.jpg, b.jpg and d.jpg, as the check on
    // the third marked picture expects.
    main.PictureList().SetDefaultSort(0, 0);
    main.resize(900, 700);
    main.show();
    // The list fills after show(), so the test waits for all four items before ticking.
    ASSERT_TRUE(waitUntil([&] { return main.PictureList().ItemCount() == 4; }));
    for (int item : {0, 1, 3})
        main.PictureList().SetTicked(item, true);

    QList<QString> messages;
    // Records the title of any dialog the layout window would run itself and accepts it, so that
    // nothing blocks; the test expects none.
    TLayoutForm layout(session, &main, [&](QDialog& dialog) {
        messages << dialog.windowTitle();
        return int(QDialog::Accepted);
    });
    layout.setWindowState(Qt::WindowNoState);
    layout.resize(900, 700);
    // Shown without a modal loop of its own, so that the test can use it.
    QObject::connect(&main, &TMainForm::LayoutWindowRequested, [&](const QString& currentDir) {
        // The folder is set before show(), so the window opens on the main window's folder.
        layout.Model.SetCurrentDir(currentDir);
        layout.show();
    });

    ASSERT_TRUE(Part<QAction>(main, "printLayoutAction").isEnabled());
    Part<QAction>(main, "printLayoutAction").trigger();
    ASSERT_TRUE(layout.isVisible());
    EXPECT_EQ(layout.Model.CurrentDir(), pictures.path());
    // The action turns the ticks into the session's marked pictures, in list order, so d.jpg comes
    // third.
    ASSERT_EQ(session.MarkedPictures().size(), 3);
    EXPECT_TRUE(session.MarkedPictures()[2].FileName.endsWith(QStringLiteral("/d.jpg")));

    // The user types the grid; each box settles on its own.
    Child<TSpinEdit>(layout, "columnsEdit")->setValue(2);
    Child<TSpinEdit>(layout, "rowsEdit")->setValue(1);
    ASSERT_TRUE(waitUntil(
        [&] { return layout.Model.Settings().Columns == 2 && layout.Model.Settings().Rows == 1; }));
    // Two cells a page for three pictures: 3 / 2 rounded up gives 2 pages.
    EXPECT_EQ(Child<QLabel>(layout, "statusLabel")->text(),
              QStringLiteral(" 3 pictures on 2 pages"));

    Child<QTabWidget>(layout, "outputTabs")->setCurrentIndex(1);
    ASSERT_TRUE(Child<QPushButton>(layout, "savePdfButton")->isEnabled());
    const QString file = pictures.file(QStringLiteral("album.pdf"));
    OpenedFiles opened;
    // Created before the click, whose save dialog runs a modal loop of its own; the answer's timer
    // fires inside that loop.
    SaveDialogAnswer answer(file);
    Child<QPushButton>(layout, "savePdfButton")->click();
    // Checked right after click() returns, so the file must be written by then.
    EXPECT_EQ(PdfPages(file), 2);
    // The written file is handed on to be opened, once and alone.
    EXPECT_EQ(opened.Urls, QList<QUrl>{QUrl::fromLocalFile(file)});

    EXPECT_TRUE(messages.isEmpty()) << "no dialog of the window's own was needed";
    layout.close();
    EXPECT_FALSE(layout.isVisible());
}

// A layout over pictures in two folders is saved in one of them, the program quits, and that
// folder is renamed. On the next start the picture in the layout's own folder is found under the
// new name, the other folder's picture keeps its path, and the rotation set in the first run comes
// back.
TEST(Program, ALayoutOfTwoFoldersSurvivesAQuitAndAMovedFolder) {
    TemporaryUserFolders home;
    TempFolder root;
    for (const char* name : {"trip/a.jpg", "trip/b.jpg", "other/c.jpg"})
        root.write(QString::fromLatin1(name), {}); // makes the folders
    // Then the real pictures are written over the empty files.
    for (const char* name : {"trip/a.jpg", "trip/b.jpg", "other/c.jpg"})
        writeJpeg(root, QString::fromLatin1(name));
    const QString layoutFile = root.file(QStringLiteral("trip/job.qly"));
    QList<QString> messages;
    // Shared by both runs: any file dialog chooses the layout file, and every other dialog is
    // recorded and accepted.
    const auto answer = [&](QDialog& dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(&dialog))
            files->selectFile(layoutFile);
        else
            messages << dialog.windowTitle();
        return int(QDialog::Accepted);
    };
    {
        TSession session;
        TMainForm main(session, {QStringLiteral("-p"), root.file(QStringLiteral("trip"))});
        main.PictureList().SetDefaultSort(0, 0);
        main.show();
        ASSERT_TRUE(waitUntil([&] { return main.PictureList().ItemCount() == 2; }));
        TLayoutForm layout(session, &main, answer);
        QObject::connect(&main, &TMainForm::LayoutWindowRequested, [&](const QString& currentDir) {
            layout.Model.SetCurrentDir(currentDir);
            layout.show();
        });
        // With several folders on, leaving a folder keeps its ticks in the marked list.
        Part<QAction>(main, "multiFolderAction").trigger();
        // Item 1 of the sorted trip folder is b.jpg.
        main.PictureList().SetTicked(1, true);
        main.PictureList().BrowseTo(root.file(QStringLiteral("other")));
        main.PictureList().SetTicked(0, true);
        Part<QAction>(main, "printLayoutAction").trigger();
        ASSERT_EQ(session.MarkedPictures().size(), 2);
        // Stands in for an edit made in the layout window; the rotation must survive the saved
        // file.
        session.EditMarkedPictures([](TPictureList& list) { list[0].Rotation = 2; });
        // Its file dialog is answered by the shared answer, so the layout goes to trip/job.qly.
        Child<QAction>(layout, "saveLayoutAction")->trigger();
        layout.close();
        main.close();
    }

    const QString moved = root.file(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().rename(root.file(QStringLiteral("trip")), moved));
    // A new run: a new session.
    TSession session;
    // Given the layout file itself, rather than -p and a folder.
    TMainForm main(session, QStringList{moved + QStringLiteral("/job.qly")});
    main.show();
    TLayoutForm layout(session, &main, answer);
    // Once the file has loaded, the main window follows it through SyncMainList.
    QObject::connect(&layout, &TLayoutForm::LayoutLoaded, &main, &TMainForm::SyncMainList);
    // Set before show(); the file loads once the window is up, hence the wait for the marked list
    // below.
    layout.LayoutFileToOpen = moved + QStringLiteral("/job.qly");
    layout.show();
    ASSERT_TRUE(waitUntil([&] { return session.MarkedPictures().size() == 2; }));
    EXPECT_EQ(session.MarkedPictures()[0].FileName, moved + QStringLiteral("/b.jpg"));
    EXPECT_EQ(session.MarkedPictures()[0].Rotation, 2);
    EXPECT_EQ(session.MarkedPictures()[1].FileName, root.file(QStringLiteral("other/c.jpg")));
    EXPECT_TRUE(messages.isEmpty()) << "nothing reported missing";
    EXPECT_TRUE(Part<QAction>(main, "multiFolderAction").isChecked())
        << "the pictures lie in two folders";
    EXPECT_EQ(main.PictureList().RootFolder(), root.file(QStringLiteral("other")))
        << "the folder the layout was made from";
    EXPECT_TRUE(main.PictureList().IsTicked(0));
    layout.close();
}

} // namespace
