#include "program.h"

#include "core/programoptions.h"
#include "core/session.h"
#include "layout/layout.h"
#include "platform/datafolders.h"
#include "platform/i18n.h"
#include "platform/memory.h"
#include "platform/safefile.h"
#include "platform/settingsstore.h"
#include "shell/application.h"
#include "shell/help.h"
#include "shell/language.h"
#include "shell/main.h"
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
    layoutWindow.OpenLayoutAtNextShow(QFileInfo(fileName).absoluteFilePath());
    layoutWindow.exec();
}

// What the command line asks of the layout window, carried out after the activation has been
// handled, so that the modal layout window does not run inside it.
void ActOnCommandLine(TMainForm& mainForm, TLayoutForm& layoutForm,
                      const TCommandLineRequest& request) {
    QTimer::singleShot(0, &mainForm, [&mainForm, &layoutForm, request] {
        if (request.Action == TCommandLineRequest::PrintFolder)
            mainForm.PrintFolderFromCommandLine(request.Argument);
        else if (request.Action == TCommandLineRequest::OpenLayout)
            OpenLayoutFromCommandLine(layoutForm, request.Argument);
    });
}

} // namespace

void ConnectWindows(TMainForm& mainForm, TFullScreenForm& viewer, TLayoutForm& layoutForm) {
    QObject::connect(&mainForm, &TMainForm::ViewerRequested, &viewer,
                     [&mainForm, &viewer](int start, bool slideShow) {
                         mainForm.ViewerClosed(viewer.Open(start, slideShow));
                     });
    QObject::connect(&mainForm, &TMainForm::LayoutWindowRequested, &layoutForm,
                     &TLayoutForm::ShowForFolder);
    QObject::connect(&layoutForm, &TLayoutForm::LayoutLoaded, &mainForm, &TMainForm::SyncMainList);
    QObject::connect(&layoutForm, &TLayoutForm::HelpTopicRequested, &layoutForm, ShowHelpTopic);
    QObject::connect(&mainForm, &TMainForm::CommandLineRequested, &mainForm,
                     [&mainForm, &layoutForm](const TCommandLineRequest& request) {
                         ActOnCommandLine(mainForm, layoutForm, request);
                     });
}

namespace {

// Files a run cut short left behind are cleared once the options say where the thumbnail
// cache is; from then on a write cut short anywhere is found again at the next start.
void StartWriteJournal(const TSession& session) {
    RemoveLeftoversOfEarlierRuns({QFileInfo(TSettingsStore::StorePath()).absolutePath(),
                                  UserDataFolder(), session.Options().CacheFileLocation});
    SetWriteJournal(WriteJournalFolder(UserDataFolder()));
}

// A settings file that is no file (a FIFO, a device) was not read: said once, over the
// window, which works on the default settings.
void ReportRefusedSettings(TMainForm& mainForm) {
    const QString refused = TSettingsStore::TakeRefusal();
    if (refused.isEmpty())
        return;
    QTimer::singleShot(0, &mainForm, [&mainForm, refused] {
        QMessageBox::warning(
            &mainForm, QGuiApplication::applicationDisplayName(),
            refused + u'\n' +
                tr_("The program goes on with the default settings and does not save them."));
    });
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
    StartWriteJournal(session);
    // The viewer steps through the main window's list, seen through the list's adapter.
    TPictureListSource shellListSource(mainForm.PictureList());
    TFullScreenForm fullScreenForm(session, translator, shellListSource);
    TLayoutForm layoutForm(session, &mainForm);
    ConnectWindows(mainForm, fullScreenForm, layoutForm);

    mainForm.show();
    ReportRefusedSettings(mainForm);
    TProgramWindows windows{session, mainForm, mainForm.OptionsDialog(), fullScreenForm,
                            layoutForm};
    if (afterShown)
        QTimer::singleShot(1000, &mainForm, [&windows, &afterShown] { afterShown(windows); });
    return app.exec();
}
