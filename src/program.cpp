#include "program.h"

#include "core/options.h"
#include "core/session.h"
#include "layout/layout.h"
#include "platform/datafolders.h"
#include "platform/i18n.h"
#include "platform/memory.h"
#include "platform/safefile.h"
#include "platform/settingsstore.h"
#include "shell/about.h"
#include "shell/application.h"
#include "shell/folder.h"
#include "shell/help.h"
#include "shell/language.h"
#include "shell/main.h"
#include "shell/options.h"
#include "shell/picturelistsource.h"
#include "shell/sortandlanguageactions.h"
#include "shell/splash.h"
#include "viewer/fullscreen.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>

namespace {

// The layout window loads the file when it is shown; a relative name is taken relative to
// the folder the program was started in.
void OpenLayoutFromCommandLine(TLayoutForm& layoutWindow, const QString& fileName) {
    layoutWindow.LayoutFileToOpen = QFileInfo(fileName).absoluteFilePath();
    layoutWindow.exec();
}

} // namespace

int RunQuillane(int argc, char** argv, const std::function<void(TProgramWindows&)>& afterShown) {
    LimitHeapGrowth();
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(quillane);
    SetUpApplication();

    // Made first and ended last: every window speaks its language.
    TTranslator translator;
    InitLanguage(translator);

    // The windows are made here, once, in this order, and destroyed in the reverse order when
    // the program ends; each is handed what it needs of the others.
    TSplashForm splash;
    splash.exec();

    // What the windows work on; it outlives them all.
    TSession session;
    TSortAndLanguageActions generalActions(translator);
    TMainForm mainForm(session, QCoreApplication::arguments().mid(1), &generalActions);
    // Once the options say where the thumbnail cache is.
    RemoveLeftoversOfEarlierRuns({QFileInfo(TSettingsStore::StorePath()).absolutePath(),
                                  UserDataFolder(), session.Options().CacheFileLocation});
    // From here on a write cut short anywhere is found again at the next start.
    SetWriteJournal(WriteJournalFolder(UserDataFolder()));
    TAboutBox aboutBox;
    mainForm.AboutDialog = &aboutBox;
    // The viewer steps through the main window's list, seen through the list's adapter.
    TPictureListSource shellListSource(mainForm.PictureList());
    TFullScreenForm fullScreenForm(session, translator, shellListSource);
    mainForm.OpenViewer = [&fullScreenForm](int start, bool slideShow) {
        return fullScreenForm.Open(start, slideShow);
    };
    TOptionsForm optionsForm(session, &mainForm);
    mainForm.OptionsDialog = &optionsForm;
    TFolderForm folderForm;
    mainForm.NewFolderDialog = &folderForm;
    TLayoutForm layoutForm(session, &mainForm);
    layoutForm.OpenHelpTopic = ShowHelpTopic;
    mainForm.ShowLayoutWindow = [&layoutForm](const QString& currentDir) {
        layoutForm.Model.SetCurrentDir(currentDir);
        layoutForm.exec();
    };
    layoutForm.SyncMainList = [&mainForm](const QString& folder, bool multiFolder) {
        mainForm.SyncMainList(folder, multiFolder);
    };
    QObject::connect(&mainForm, &TMainForm::CommandLineRequested, &mainForm,
                     [&mainForm, &layoutForm](const TCommandLineRequest& request) {
                         // After the activation has been handled, so that the modal layout
                         // window does not run inside it.
                         QTimer::singleShot(0, &mainForm, [&mainForm, &layoutForm, request] {
                             if (request.Action == TCommandLineRequest::PrintFolder)
                                 mainForm.PrintFolderFromCommandLine(request.Argument);
                             else if (request.Action == TCommandLineRequest::OpenLayout)
                                 OpenLayoutFromCommandLine(layoutForm, request.Argument);
                         });
                     });

    mainForm.show();
    // A settings file that is no file (a FIFO, a device) was not read: said once, over the
    // window, which works on the default settings.
    if (const QString refused = TSettingsStore::TakeRefusal(); !refused.isEmpty())
        QTimer::singleShot(0, &mainForm, [&mainForm, refused] {
            QMessageBox::warning(
                &mainForm, QGuiApplication::applicationDisplayName(),
                refused + u'\n' +
                    tr_("The program goes on with the default settings and does not save them."));
        });
    TProgramWindows windows{session, mainForm, optionsForm, fullScreenForm, layoutForm};
    if (afterShown)
        QTimer::singleShot(1000, &mainForm, [&windows, &afterShown] { afterShown(windows); });
    return app.exec();
}
