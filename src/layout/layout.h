#pragma once

#include "engine/labeling.h"
#include "layout/dialogrunner.h"
#include "layout/layoutmodel.h"

#include <QDialog>
#include <memory>

class QAction;
class QBoxLayout;
class QLabel;
class QStatusBar;
class QToolBar;
class TGridMenu;
class TOutputPanel;
class TPageButtons;
class TPresetBar;
class TPreviewPanel;
class TReportForm;
class TSession;
class TSettingsPanel;

// The layout window: lays the print list out over pages, previews them, lets the user change
// the grid and page settings and edit cells, and prints or exports. Shown modally over the
// main window's print list, any number of times; the settings outlive each showing. The
// decisions live in TLayoutModel; the window puts its parts together (the setting controls,
// the output panel, the preset bar, the preview and its page buttons, the cell menu) and
// keeps its place and choices between runs.
class TLayoutForm : public QDialog {
    Q_OBJECT
public:
    // Every dialog of the window runs through runDialog; tests answer the dialogs with their
    // own instead of waiting in their loops.
    explicit TLayoutForm(TSession& session, QWidget* parent = nullptr,
                         TDialogRunner runDialog = ExecDialog);
    ~TLayoutForm() override;

    // The window's state and decisions; the window follows its signals.
    TLayoutModel& Model() { return model_; }
    const TLayoutModel& Model() const { return model_; }

    // Shows the window modally over the print list, whose pictures lie in currentDir.
    void ShowForFolder(const QString& currentDir);
    // A layout file named on the command line, loaded when the window is shown next (once).
    void OpenLayoutAtNextShow(const QString& fileName) { layoutFileToOpen_ = fileName; }

    // Paginates, shows the status and puts the settings into the controls.
    void UpdateControls();
    // Paginates and shows the status line, the tip and which outputs are enabled.
    void UpdateLayoutStatus();
    void RepaintPreview();
    void ComputePageGeometry();

    // Loads a layout file into the window, as "Open Layout" does after its dialog.
    void LoadLayout(const QString& fileName);
    // The report of missing pictures; made at its first use and kept.
    TReportForm& Report();

signals:
    // "Help": the window's help topic is to be shown.
    void HelpTopicRequested(const QString& topic);
    // A layout file was loaded: the main window's list is to show the folder and tick exactly
    // the print list's pictures, and multi-folder mode is to follow the layout.
    void LayoutLoaded(const QString& folder, bool multiFolder);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    QWidget* MakeLeftColumn();
    QToolBar* MakeLayoutBar();
    QLayout* MakePreviewSide();
    void WireModel();
    // Both toolbars in one row where they fit whole, else one above the other.
    void ArrangeToolbars();
    // Shows the tip only where it clears the "Output" panel.
    void PlaceTip();
    void ReadStoredState();
    void SaveState();
    // Gives the window the stored outer size once its frame is known.
    void FitStoredOuterSize();
    void ShowStatus();
    void ShowCustomSpacingCancelled();
    // After a preset was chosen or removed, or a layout loaded: the printer takes the
    // settings' orientation, and the page geometry follows.
    void ApplyOrientation();
    void SetBusy(bool busy);

    // "Open Layout" and "Save Layout".
    void OpenLayout();
    void SaveLayout();
    void ShowHelp();
    void BackToBrowser();
    // A left click on the preview: the picture labeling dialog for the cell under the mouse,
    // or the labeling dialog for the page band the mouse was over.
    void PreviewClicked();

    TLayoutModel model_;
    QString layoutFileToOpen_;

    QWidget* leftColumn_ = nullptr;
    TSettingsPanel* settingsPanel_ = nullptr;
    TOutputPanel* outputPanel_ = nullptr;
    QLabel* tipLabel_ = nullptr;
    TPresetBar* presetBar_ = nullptr;
    QToolBar* layoutBar_ = nullptr;
    QAction* saveLayoutAction_ = nullptr;
    TPreviewPanel* previewPanel_ = nullptr;
    TPageButtons* pageButtons_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    TGridMenu* gridMenu_ = nullptr;
    QBoxLayout* toolbarRow_ = nullptr;
    std::unique_ptr<TReportForm> report_;
    bool closing_ = false;
    // The stored size, which counts the window manager's frame, while the window waits for
    // its frame; invalid once it has been given.
    QSize storedOuterSize_;
    bool fitQueued_ = false;
    TSession& session_;
    const TDialogRunner runDialog_;
};
