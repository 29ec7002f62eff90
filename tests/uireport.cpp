// The interface report: the real program, driven through its windows, writes the captions of
// its menus, toolbars and dialogs and keeps pictures of its windows, so that a test can check
// the interface language of the program as built or installed without reading text off
// pixels. With QUILLANE_UI_REPORT naming a folder it writes there: the captions of the menus
// and toolbars ("captions.txt") and a picture of the main window ("main.png") once the main
// window is up, a picture of the options dialog ("options.png"), the slide show on the list's
// first picture ("viewer.png"); then it ticks every picture, opens the layout window, keeps a
// picture of it ("layout.png") and of each of its dialogs ("labeling.png",
// "picturelabeling.png", "dimension.png", "macro.png"; the dialogs' captions are appended to
// "captions.txt") and closes. Without it, it is the program.
#include "program.h"

#include "core/programoptions.h"
#include "core/session.h"
#include "layout/dimension.h"
#include "layout/layout.h"
#include "layout/macro.h"
#include "layout/picturelabeling.h"
#include "layout/settings.h"
#include "shell/main.h"
#include "shell/options.h"
#include "viewer/fullscreen.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <functional>

namespace {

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
    TLayoutModel& model = layoutWindow.Model();
    TSettingsForm labeling(model.SettingsForDialogs(), &layoutWindow);
    labeling.ShowTab(TLabelBand::CellFooter);
    // With its widest row on view: the alignment of a multi-line cell footer.
    ReportDialog(labeling, folder, QStringLiteral("labeling"), [&labeling] {
        auto* multiline = labeling.findChild<QCheckBox*>(QStringLiteral("multilineCheck"));
        if (!multiline->isChecked())
            multiline->click();
    });
    if (!model.Pictures().isEmpty()) {
        TPictureLabelingForm pictureLabeling(&layoutWindow);
        model.EditPictureLabels(
            0, [&](TPictureRec& picture, const TLayoutSettings& settings, const TMacroEnv& env) {
                pictureLabeling.Prepare(picture, settings, env);
                ReportDialog(pictureLabeling, folder, QStringLiteral("picturelabeling"));
                return false;
            });
    }
    TDimensionForm dimension(&layoutWindow);
    bool inches = model.Settings().Inches;
    dimension.Prepare({model.Geometry().Page.DpiX, model.Geometry().Page.DpiY,
                       model.Measure().AvailWidth, model.Measure().AvailHeight,
                       model.Measure().CellWidth, model.Measure().CellHeight},
                      inches, false);
    ReportDialog(dimension, folder, QStringLiteral("dimension"));
    TMacroForm macro(&layoutWindow);
    macro.SetCellMode(true);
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

} // namespace

int main(int argc, char** argv) {
    const QString folder = qEnvironmentVariable("QUILLANE_UI_REPORT");
    if (folder.isEmpty())
        return RunQuillane(argc, argv);
    return RunQuillane(argc, argv, [folder](TProgramWindows& windows) {
        WriteInterfaceReport(&windows.Main, windows.Session, windows.Options, windows.Viewer,
                             windows.Layout, folder);
    });
}
