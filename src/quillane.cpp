#include "core/picturerec.h"
#include "layout/layout.h"
#include "platform/i18n.h"
#include "shell/about.h"
#include "shell/application.h"
#include "shell/folder.h"
#include "shell/generalactions.h"
#include "shell/help.h"
#include "shell/language.h"
#include "shell/main.h"
#include "shell/picturelistsource.h"
#include "shell/splash.h"
#include "viewer/fullscreen.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <memory>

namespace {

// Test hook: with QUILLANE_UI_REPORT naming a folder, the program writes the captions of its
// menus and toolbars ("captions.txt") and a picture of its main window ("main.png") there
// once the main window is up, shows the slide show on the list's first picture and keeps a
// picture of it ("viewer.png"), then ticks every picture, opens the layout window, keeps a
// picture of it ("layout.png") and closes. Lets a test check the interface language of the
// real program without reading text off pixels.
void WriteMenuCaptions(QTextStream& out, const QList<QAction*>& actions, int depth) {
    for (const QAction* action : actions) {
        if (action->isSeparator())
            continue;
        out << QString(depth * 2, u' ') << action->text() << '\n';
        if (action->menu())
            WriteMenuCaptions(out, action->menu()->actions(), depth + 1);
    }
}

void SaveWindowPicture(QWidget* window, const QString& file) {
    QPixmap picture = window->screen()->grabWindow(window->winId());
    if (picture.isNull())
        picture = window->grab();
    picture.save(file);
}

void WriteInterfaceReport(TMainForm* window, const QString& folder) {
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/captions.txt"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QTextStream out(&file);
        out << window->windowTitle() << '\n';
        WriteMenuCaptions(out, window->menuBar()->actions(), 0);
        for (const QToolBar* bar : {window->tbPrint, window->tbView})
            out << bar->windowTitle() << '\n';
    }
    SaveWindowPicture(window, folder + QStringLiteral("/main.png"));
    // The slide show on the list's first picture, with its overlays and control panel
    // ("viewer.png"), once it is up; the show ends before its first step.
    if (window->acFullscreen->isEnabled()) {
        QTimer::singleShot(1000, FullScreenForm, [folder] {
            SaveWindowPicture(FullScreenForm, folder + QStringLiteral("/viewer.png"));
            FullScreenForm->ExitFullscreenMode1Click();
        });
        window->acSlideShow->trigger();
    }
    window->acMarkAll->trigger();
    QTimer::singleShot(1500, LayoutForm, [folder] {
        SaveWindowPicture(LayoutForm, folder + QStringLiteral("/layout.png"));
        LayoutForm->close();
    });
    window->acPrintLayout->trigger();
    window->close();
}

// The layout window loads the file when it is shown; a relative name is taken relative to
// the folder the program was started in.
void OpenLayoutFromCommandLine(const QString& fileName) {
    LayoutForm->LayoutFileToOpen = QFileInfo(fileName).absoluteFilePath();
    LayoutForm->exec();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(quillane);
    SetUpApplication();

    InitLanguage();

    auto splash = std::make_unique<TSplashForm>();
    SplashForm = splash.get();
    SplashForm->exec();

    // Created once, in this order, and destroyed in the reverse order when the program ends.
    auto generalActions = std::make_unique<TGeneralActionsModul>();
    GeneralActionsModul = generalActions.get();
    auto mainForm = std::make_unique<TMainForm>(QCoreApplication::arguments().mid(1));
    MainForm = mainForm.get();
    auto aboutBox = std::make_unique<TAboutBox>();
    AboutBox = aboutBox.get();
    // The viewer steps through the main window's list, seen through the list's adapter.
    TPictureListSource shellListSource(*MainForm->ShellList);
    auto fullScreenForm = std::make_unique<TFullScreenForm>(shellListSource);
    FullScreenForm = fullScreenForm.get();
    MainForm->OpenViewer = [](int start, bool slideShow) {
        return FullScreenForm->Open(start, slideShow);
    };
    auto folderForm = std::make_unique<TFolderForm>();
    FolderForm = folderForm.get();
    auto layoutForm = std::make_unique<TLayoutForm>(MarkedPictures, MainForm);
    LayoutForm = layoutForm.get();
    LayoutForm->ShowHelp = ShowHelpTopic;
    MainForm->ShowLayoutWindow = [](const QString& currentDir) {
        LayoutForm->Model.CurrentDir = currentDir;
        LayoutForm->exec();
    };
    LayoutForm->SyncMainList = [](const QString& folder, bool multiFolder) {
        MainForm->SyncMainList(folder, multiFolder);
    };
    QObject::connect(MainForm, &TMainForm::CommandLineRequested, MainForm,
                     [](const TCommandLineRequest& request) {
                         // After the activation has been handled, so that the modal layout
                         // window does not run inside it.
                         QTimer::singleShot(0, MainForm, [request] {
                             if (request.Action == TCommandLineRequest::PrintFolder)
                                 MainForm->PrintFolderFromCommandLine(request.Argument);
                             else if (request.Action == TCommandLineRequest::OpenLayout)
                                 OpenLayoutFromCommandLine(request.Argument);
                         });
                     });

    MainForm->show();
    const QString reportFolder = qEnvironmentVariable("QUILLANE_UI_REPORT");
    if (!reportFolder.isEmpty())
        QTimer::singleShot(1000, MainForm,
                           [reportFolder] { WriteInterfaceReport(MainForm, reportFolder); });
    return app.exec();
}
