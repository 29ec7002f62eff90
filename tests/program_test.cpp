// The program's windows made as the program's entry makes them and wired by its own
// ConnectWindows: each thing one window tells another is seen to happen, and the road from
// ticked pictures to a written file runs through the real windows.
#include "program.h"

#include "browsertestsupport.h"
#include "core/picturerec.h"
#include "core/session.h"
#include "engine/layoutfile.h"
#include "engine/layoutsettings.h"
#include "layout/layout.h"
#include "layout/widgetlookup.h"
#include "openedfiles.h"
#include "platform/translation.h"
#include "platform/widgets/spinedit.h"
#include "shell/main.h"
#include "shell/opener.h"
#include "shell/picturelist.h"
#include "shell/picturelistsource.h"
#include "shell/windowparts.h"
#include "viewer/fullscreen.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

namespace {

// How long a test waits for a window to come up: a wire that is missing makes the wait end
// with a failure that says which window never came.
constexpr int WindowDeadlineMs = 30000;

// Acts on a window from inside its modal loop once it is up, then closes it. Another modal
// window that comes up in its place is noted and closed, so that a wrong wire fails the test
// instead of leaving it waiting in a loop no one ends.
class WhenModal {
public:
    WhenModal(QDialog& expected, std::function<void()> act)
        : expected_(expected), act_(std::move(act)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        clock_.start();
        timer_.start(20);
    }

    bool Acted() const { return acted_; }
    // Waits, running the events, until the window has been acted on; false when it did not
    // come up in time.
    bool WaitForIt() {
        return waitUntil([this] { return acted_; }, WindowDeadlineMs);
    }
    // The modal windows that came up instead, by class.
    const QStringList& Others() const { return others_; }

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == &expected_) {
            timer_.stop();
            act_();
            acted_ = true;
            expected_.reject();
        } else if (auto* other = qobject_cast<QDialog*>(modal);
                   other && !other->inherits("QFileDialog")) {
            others_ << QString::fromLatin1(other->metaObject()->className());
            other->reject();
        } else if (clock_.elapsed() > WindowDeadlineMs) {
            timer_.stop();
        }
    }

    QDialog& expected_;
    std::function<void()> act_;
    QTimer timer_;
    QElapsedTimer clock_;
    bool acted_ = false;
    QStringList others_;
};

// The windows of a run, made in the order of RunQuillane and wired by its ConnectWindows,
// in a home of their own. Every dialog of the layout window is answered by answer.
struct ProgramWindows {
    explicit ProgramWindows(const QStringList& arguments = {}, TDialogRunner answer = Accept)
        : main(session, arguments), listSource(main.PictureList()),
          viewer(session, translator, listSource), layout(session, &main, std::move(answer)) {
        main.PictureList().SetDefaultSort(0, 0);
        main.resize(900, 700);
        layout.setWindowState(Qt::WindowNoState);
        layout.resize(900, 700);
        ConnectWindows(main, viewer, layout);
    }
    static int Accept(QDialog&) { return QDialog::Accepted; }

    TemporaryUserFolders home;
    TTranslator translator;
    TSession session;
    TMainForm main;
    TPictureListSource listSource;
    TFullScreenForm viewer;
    TLayoutForm layout;
};

// Chooses the file in the output's save dialog as soon as it is up.
class SaveDialogAnswer {
public:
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
    QTimer timer_;
};

int PdfPages(const QString& file) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    if (!info.waitForFinished(60000))
        return -1;
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(QString::fromLocal8Bit(info.readAllStandardOutput())).captured(1).toInt();
}

// "Viewer" opens the viewer at the chosen picture, and the list follows it to where it ended;
// "Slide Show" opens it with the show running, and the list stays where it was.
TEST(ProgramWiring, ViewerOpensTheViewerAndSlideShowTheSlideShow) {
    const struct {
        const char* action;
        bool slideShow;
        int focusedAfter; // the list's focused item once the viewer has closed on the third
    } cases[] = {{"viewerAction", false, 2}, {"slideShowAction", true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        ProgramWindows run;
        TempFolder pictures;
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            writeJpeg(pictures, QString::fromLatin1(name));
        run.main.show();
        ASSERT_TRUE(run.main.PictureList().BrowseTo(pictures.path()));
        ASSERT_TRUE(waitUntil([&] { return run.main.PictureList().ItemCount() == 3; }));
        run.main.PictureList().SetFocusedItem(1);
        run.main.PictureList().SetSelected(1, true);

        bool showRunning = false;
        QString shown;
        WhenModal viewer(run.viewer, [&] {
            shown = QFileInfo(run.viewer.ShownPath()).fileName();
            showRunning = run.viewer.findChild<QTimer*>(QStringLiteral("slideTimer"))->isActive();
            run.viewer.ShowNext();
        });
        Part<QAction>(run.main, c.action).trigger();
        ASSERT_TRUE(viewer.Acted()) << "the viewer did not open";
        EXPECT_TRUE(viewer.Others().isEmpty()) << viewer.Others().join(u' ').toStdString();
        EXPECT_EQ(shown.toStdString(), "b.jpg") << "opened at the chosen picture";
        EXPECT_EQ(showRunning, c.slideShow);
        EXPECT_EQ(run.main.PictureList().FocusedItem(), c.focusedAfter);
    }
}

// A layout file named on the command line opens the layout window with it loaded, and the
// main window's list shows the layout's folder with its pictures ticked.
TEST(ProgramWiring, ALayoutFileOnTheCommandLineIsLoadedAndTicksTheMainList) {
    TempFolder root;
    for (const char* name : {"trip/a.jpg", "trip/b.jpg", "trip/c.jpg", "other/d.jpg"})
        writeJpeg(root, QString::fromLatin1(name));
    const QString layoutFile = root.file(QStringLiteral("trip/job.qly"));
    {
        TSession session;
        TPictureList pictures(2);
        InitPictureRec(pictures[0], root.file(QStringLiteral("trip/a.jpg")));
        InitPictureRec(pictures[1], root.file(QStringLiteral("trip/c.jpg")));
        WriteLayoutFile(layoutFile, pictures, root.file(QStringLiteral("trip/")),
                        DefaultLayoutSettings(), std::nullopt);
    }

    ProgramWindows run({layoutFile});
    qsizetype loaded = -1;
    WhenModal layout(run.layout, [&] { loaded = run.session.MarkedPictures().size(); });
    run.main.show();
    ASSERT_TRUE(layout.WaitForIt()) << "the layout window did not open";
    EXPECT_TRUE(layout.Others().isEmpty()) << layout.Others().join(u' ').toStdString();
    EXPECT_EQ(loaded, 2);
    TPictureListView& list = run.main.PictureList();
    EXPECT_EQ(QDir(list.RootFolder()).canonicalPath().toStdString(),
              QDir(root.file(QStringLiteral("trip"))).canonicalPath().toStdString());
    ASSERT_EQ(list.ItemCount(), 3);
    EXPECT_TRUE(list.IsTicked(0));
    EXPECT_FALSE(list.IsTicked(1));
    EXPECT_TRUE(list.IsTicked(2));
}

// "-p FOLDER" opens the layout window over every picture under the folder.
TEST(ProgramWiring, APrintFolderOnTheCommandLineOpensTheLayoutWindowOverItsPictures) {
    TempFolder pictures;
    for (const char* name : {"x/a.jpg", "x/b.jpg", "y/c.jpg"})
        writeJpeg(pictures, QString::fromLatin1(name));

    ProgramWindows run({QStringLiteral("-p"), pictures.path()});
    QStringList laidOut;
    WhenModal layout(run.layout, [&] {
        for (const TPictureRec& picture : run.session.MarkedPictures())
            laidOut << QFileInfo(picture.FileName).fileName();
    });
    run.main.show();
    ASSERT_TRUE(layout.WaitForIt()) << "the layout window did not open";
    EXPECT_TRUE(layout.Others().isEmpty()) << layout.Others().join(u' ').toStdString();
    EXPECT_EQ(laidOut.join(u' ').toStdString(), "a.jpg b.jpg c.jpg");
}

// "Help" in the layout window opens the layout window's page in the browser.
TEST(ProgramWiring, HelpInTheLayoutWindowOpensItsPage) {
    ProgramWindows run;
    const TUrlOpener desktop = UrlOpener();
    const auto restore = qScopeGuard([&] { UrlOpener() = desktop; });
    QList<QUrl> opened;
    UrlOpener() = [&](const QUrl& url, std::function<void(bool)> done) {
        opened << url;
        done(true);
    };
    Child<QAction>(run.layout, "helpAction")->trigger();
    ASSERT_EQ(opened.size(), 1) << "no page opened";
    EXPECT_EQ(QFileInfo(opened[0].toLocalFile()).fileName(), QStringLiteral("Layout Window.htm"));
    EXPECT_TRUE(QFileInfo(opened[0].toLocalFile()).isFile());
}

TEST(Program, ThreeTickedPicturesOnATwoByOneGridMakeATwoPagePdf) {
    QList<QString> messages;
    ProgramWindows run({}, [&](QDialog& dialog) {
        messages << dialog.windowTitle();
        return int(QDialog::Accepted);
    });
    TempFolder pictures;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        writeJpeg(pictures, QString::fromLatin1(name), 160, 120);
    TMainForm& main = run.main;
    TLayoutForm& layout = run.layout;
    main.show();
    ASSERT_TRUE(main.PictureList().BrowseTo(pictures.path()));
    ASSERT_TRUE(waitUntil([&] { return main.PictureList().ItemCount() == 4; }));
    for (int item : {0, 1, 3})
        main.PictureList().SetTicked(item, true);

    const QString file = pictures.file(QStringLiteral("album.pdf"));
    OpenedFiles opened;
    WhenModal shown(layout, [&] {
        EXPECT_EQ(layout.Model().CurrentDir().toStdString(), pictures.path().toStdString());
        ASSERT_EQ(run.session.MarkedPictures().size(), 3);
        EXPECT_TRUE(run.session.MarkedPictures()[2].FileName.endsWith(QStringLiteral("/d.jpg")));

        // The user types the grid; each box settles on its own.
        Child<TSpinEdit>(layout, "columnsEdit")->setValue(2);
        Child<TSpinEdit>(layout, "rowsEdit")->setValue(1);
        ASSERT_TRUE(waitUntil([&] {
            return layout.Model().Settings().Columns == 2 && layout.Model().Settings().Rows == 1;
        }));
        EXPECT_EQ(Child<QLabel>(layout, "statusLabel")->text(),
                  QStringLiteral(" 3 pictures on 2 pages"));

        Child<QTabWidget>(layout, "outputTabs")->setCurrentIndex(1);
        ASSERT_TRUE(Child<QPushButton>(layout, "savePdfButton")->isEnabled());
        SaveDialogAnswer answer(file);
        Child<QPushButton>(layout, "savePdfButton")->click();
    });
    ASSERT_TRUE(Part<QAction>(main, "printLayoutAction").isEnabled());
    Part<QAction>(main, "printLayoutAction").trigger();
    ASSERT_TRUE(shown.Acted()) << "the layout window did not open";
    EXPECT_FALSE(layout.isVisible());
    EXPECT_EQ(PdfPages(file), 2);
    EXPECT_EQ(opened.Urls, QList<QUrl>{QUrl::fromLocalFile(file)});
    EXPECT_TRUE(messages.isEmpty()) << "no dialog of the window's own was needed";
}

TEST(Program, ALayoutOfTwoFoldersSurvivesAQuitAndAMovedFolder) {
    TempFolder root;
    for (const char* name : {"trip/a.jpg", "trip/b.jpg", "other/c.jpg"})
        writeJpeg(root, QString::fromLatin1(name));
    const QString layoutFile = root.file(QStringLiteral("trip/job.qly"));
    QList<QString> messages;
    const auto answer = [&](QDialog& dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(&dialog))
            files->selectFile(layoutFile);
        else
            messages << dialog.windowTitle();
        return int(QDialog::Accepted);
    };
    {
        ProgramWindows run({}, answer);
        TPictureListView& list = run.main.PictureList();
        run.main.show();
        ASSERT_TRUE(list.BrowseTo(root.file(QStringLiteral("trip"))));
        ASSERT_TRUE(waitUntil([&] { return list.ItemCount() == 2; }));
        Part<QAction>(run.main, "multiFolderAction").trigger();
        list.SetTicked(1, true);
        list.BrowseTo(root.file(QStringLiteral("other")));
        ASSERT_TRUE(waitUntil([&] { return list.ItemCount() == 1; }));
        list.SetTicked(0, true);
        WhenModal layout(run.layout, [&] {
            ASSERT_EQ(run.session.MarkedPictures().size(), 2);
            run.session.EditMarkedPictures(
                [](TPictureList& pictures) { pictures[0].Rotation = 2; });
            Child<QAction>(run.layout, "saveLayoutAction")->trigger();
        });
        Part<QAction>(run.main, "printLayoutAction").trigger();
        ASSERT_TRUE(layout.Acted()) << "the layout window did not open";
        run.main.close();
    }

    const QString moved = root.file(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().rename(root.file(QStringLiteral("trip")), moved));
    // A new run, with the layout file on its command line.
    ProgramWindows run({moved + QStringLiteral("/job.qly")}, answer);
    WhenModal layout(run.layout, [] {});
    run.main.show();
    ASSERT_TRUE(layout.WaitForIt()) << "the layout window did not open";
    const TPictureList& marked = run.session.MarkedPictures();
    ASSERT_EQ(marked.size(), 2);
    EXPECT_EQ(marked[0].FileName.toStdString(), (moved + QStringLiteral("/b.jpg")).toStdString());
    EXPECT_EQ(marked[0].Rotation, 2);
    EXPECT_EQ(marked[1].FileName.toStdString(),
              root.file(QStringLiteral("other/c.jpg")).toStdString());
    EXPECT_TRUE(messages.isEmpty()) << "nothing reported missing";
    EXPECT_TRUE(Part<QAction>(run.main, "multiFolderAction").isChecked())
        << "the pictures lie in two folders";
    EXPECT_EQ(run.main.PictureList().RootFolder().toStdString(),
              root.file(QStringLiteral("other")).toStdString())
        << "the folder the layout was made from";
    ASSERT_EQ(run.main.PictureList().ItemCount(), 1);
    EXPECT_TRUE(run.main.PictureList().IsTicked(0));
}

} // namespace
