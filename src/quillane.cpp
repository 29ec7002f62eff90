#include "core/options.h"
#include "core/session.h"
#include "layout/dimension.h"
#include "layout/layout.h"
#include "layout/macro.h"
#include "layout/picturelabeling.h"
#include "layout/settings.h"
#include "platform/datafolders.h"
#include "platform/i18n.h"
#include "platform/memory.h"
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
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <functional>

namespace {

// Test hook: with QUILLANE_UI_REPORT naming a folder, the program writes the captions of its
// menus and toolbars ("captions.txt") and a picture of its main window ("main.png") there
// once the main window is up, keeps a picture of the options dialog ("options.png"), shows
// the slide show on the list's first picture and keeps a picture of it ("viewer.png"), then
// ticks every picture, opens the layout window, keeps a picture of it ("layout.png") and of
// each of its dialogs ("labeling.png", "picturelabeling.png", "dimension.png", "macro.png";
// the dialogs' captions are appended to "captions.txt") and closes. Lets a test check the
// interface language of the real program without reading text off pixels.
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

// Shows the dialog without its loop for a moment, keeps a picture and its caption, hides it.
void ReportDialog(QDialog& dialog, const QString& folder, const QString& name,
                  const std::function<void()>& afterShow = {}) {
    dialog.show();
    if (afterShow)
        afterShow();
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 400)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    SaveWindowPicture(&dialog, folder + u'/' + name + QStringLiteral(".png"));
    QFile captions(folder + QStringLiteral("/captions.txt"));
    if (captions.open(QIODevice::Append | QIODevice::Text))
        QTextStream(&captions) << dialog.windowTitle() << '\n';
    dialog.hide();
}

void ReportLayoutDialogs(TLayoutForm& layoutWindow, const QString& folder) {
    TLayoutModel& model = layoutWindow.Model;
    TSettingsForm labeling(model.Settings(), &layoutWindow);
    labeling.ShowTab(TLabelBand::CellFooter);
    // With its widest row on view: the alignment of a multi-line cell footer.
    ReportDialog(labeling, folder, QStringLiteral("labeling"), [&labeling] {
        auto* multiline = labeling.findChild<QCheckBox*>(QStringLiteral("multilineCheck"));
        if (!multiline->isChecked())
            multiline->click();
    });
    if (!model.Pictures.isEmpty()) {
        TPictureLabelingForm pictureLabeling(&layoutWindow);
        TMacroEnv env;
        env.Pictures = &model.Pictures;
        pictureLabeling.Prepare(model.Pictures.front(), model.Settings(), env);
        ReportDialog(pictureLabeling, folder, QStringLiteral("picturelabeling"));
    }
    TDimensionForm dimension(&layoutWindow);
    bool inches = model.Settings().Inches;
    dimension.Prepare({model.Geometry.Page.DpiX, model.Geometry.Page.DpiY, model.Measure.AvailWidth,
                       model.Measure.AvailHeight, model.Measure.CellWidth,
                       model.Measure.CellHeight},
                      inches, false);
    ReportDialog(dimension, folder, QStringLiteral("dimension"));
    TMacroForm macro(&layoutWindow);
    macro.CellMode = true;
    ReportDialog(macro, folder, QStringLiteral("macro"));
}

void WriteInterfaceReport(TMainForm* window, const TSession& session, TOptionsForm& optionsDialog,
                          TFullScreenForm& viewer, TLayoutForm& layoutWindow,
                          const QString& folder) {
    // The report drives the window as a user would, through its actions.
    const auto action = [window](const char* name) {
        return window->findChild<QAction*>(QLatin1String(name));
    };
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/captions.txt"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QTextStream out(&file);
        out << window->windowTitle() << '\n';
        WriteMenuCaptions(out, window->menuBar()->actions(), 0);
        for (const QToolBar* bar : window->findChildren<QToolBar*>())
            out << bar->windowTitle() << '\n';
    }
    SaveWindowPicture(window, folder + QStringLiteral("/main.png"));
    optionsDialog.Prepare(QSize(session.Options().ThumbsWidth, session.Options().ThumbsHeight));
    optionsDialog.ShowPage(TOptionsForm::ThumbnailsPage);
    ReportDialog(optionsDialog, folder, QStringLiteral("options"));
    // The slide show on the list's first picture, with its overlays and control panel
    // ("viewer.png"), once it is up; the show ends before its first step.
    if (action("viewerAction")->isEnabled()) {
        QTimer::singleShot(1000, &viewer, [&viewer, folder] {
            SaveWindowPicture(&viewer, folder + QStringLiteral("/viewer.png"));
            viewer.CloseViewer();
        });
        action("slideShowAction")->trigger();
    }
    action("markAllAction")->trigger();
    QTimer::singleShot(1500, &layoutWindow, [&layoutWindow, folder] {
        SaveWindowPicture(&layoutWindow, folder + QStringLiteral("/layout.png"));
        ReportLayoutDialogs(layoutWindow, folder);
        layoutWindow.close();
    });
    action("printLayoutAction")->trigger();
    window->close();
}

// The layout window loads the file when it is shown; a relative name is taken relative to
// the folder the program was started in.
void OpenLayoutFromCommandLine(TLayoutForm& layoutWindow, const QString& fileName) {
    layoutWindow.LayoutFileToOpen = QFileInfo(fileName).absoluteFilePath();
    layoutWindow.exec();
}

} // namespace

int main(int argc, char** argv) {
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
        layoutForm.Model.CurrentDir = currentDir;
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
    const QString reportFolder = qEnvironmentVariable("QUILLANE_UI_REPORT");
    if (!reportFolder.isEmpty())
        QTimer::singleShot(1000, &mainForm, [&, reportFolder] {
            WriteInterfaceReport(&mainForm, session, optionsForm, fullScreenForm, layoutForm,
                                 reportFolder);
        });
    return app.exec();
}
