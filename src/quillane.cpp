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
#include "shell/splash.h"

#include <QApplication>
#include <QDir>
#include <QFile>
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
// once the main window is up, then ticks every picture, opens the layout window, keeps a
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
    window->acMarkAll->trigger();
    QTimer::singleShot(1500, LayoutForm, [folder] {
        SaveWindowPicture(LayoutForm, folder + QStringLiteral("/layout.png"));
        LayoutForm->close();
    });
    window->acPrintLayout->trigger();
    window->close();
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
    auto folderForm = std::make_unique<TFolderForm>();
    FolderForm = folderForm.get();
    auto layoutForm = std::make_unique<TLayoutForm>(MarkedPictures, MainForm);
    LayoutForm = layoutForm.get();
    LayoutForm->ShowHelp = ShowHelpTopic;
    MainForm->ShowLayoutWindow = [](const QString& currentDir) {
        LayoutForm->Model.CurrentDir = currentDir;
        LayoutForm->exec();
    };

    MainForm->show();
    const QString reportFolder = qEnvironmentVariable("QUILLANE_UI_REPORT");
    if (!reportFolder.isEmpty())
        QTimer::singleShot(1000, MainForm,
                           [reportFolder] { WriteInterfaceReport(MainForm, reportFolder); });
    return app.exec();
}
