#pragma once

#include "layout/dialogrunner.h"
#include "layout/engine/labeling.h"
#include "layout/engine/picturecache.h"
#include "layout/layoutmodel.h"

#include <QDialog>
#include <QImage>
#include <QPrinter>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class TDimensionForm;
class TImageOptionsForm;
class TMultiplyForm;
class TdlgAddPreset;
class TMarginsForm;
class TPDFOptionsForm;
class TPictureLabelingForm;
class TPreviewBox;
class TProgressForm;
class TReportForm;
class TSettingsForm;
class TSpinEdit;
struct TOutputHooks;
struct TOutputSource;
class TOutputProgress;

// The layout window: lays the print list out over pages, previews them, lets the user change
// the grid and page settings and edit cells, and prints or exports. Shown modally over the
// main window's print list, any number of times; the settings outlive each showing. The
// decisions live in TLayoutModel; this class maps them to widgets.
class TLayoutForm : public QDialog {
    Q_OBJECT
public:
    explicit TLayoutForm(TPictureList& pictures, QWidget* parent = nullptr);
    ~TLayoutForm() override;

    TLayoutModel Model;

    // Every dialog of the window runs through this; tests put their own in.
    TDialogRunner RunDialog = ExecDialog;
    // Opens a help topic; the program's entry wires it to the help pages.
    std::function<void(const QString& topic)> OpenHelpTopic;
    // After a layout file was loaded: the main window's list shows the folder and ticks
    // exactly the print list's pictures, and multi-folder mode follows the layout. Wired by
    // the program's entry, which alone knows the main window.
    std::function<void(const QString& folder, bool multiFolder)> SyncMainList;
    // A layout file named on the command line, loaded when the window is shown next.
    QString LayoutFileToOpen;

    void UpdateControls();
    void UpdateLayoutStatus();
    void RepaintPreview();
    void ComputePageGeometry();

    // A left click on the preview (and the pop-up menu's "Picture labeling"): the picture
    // labeling dialog for the cell under the mouse, or the labeling dialog for the page band
    // the mouse was over.
    void PreviewClicked();
    // Loads a layout file into the window, as "Open Layout" does after its dialog.
    void LoadLayout(const QString& fileName);
    // The report of missing pictures; made at its first use and kept.
    TReportForm& Report();

    // The files chosen last in the PDF and the image save dialogs: the PDF dialog proposes its
    // name again, both start in its folder.
    QString LastPdfName;
    QString LastImageName;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    friend class TPreviewBox;

    // Left column.
    QWidget* leftColumn;
    TSpinEdit* columnsEdit;
    TSpinEdit* rowsEdit;
    TSpinEdit* spacingEdit;
    QCheckBox* bordersCheck;
    QCheckBox* shadowsCheck;
    QPushButton* labelingButton;
    QPushButton* marginsButton;
    QLabel* sizeTitleLabel;
    QLabel* sizeInchLabel;
    QLabel* sizeMillimetreLabel;
    QPushButton* dimensionWizardButton; // "Dimension Wizard..."
    QCheckBox* rotateBestFitCheck;
    QCheckBox* growToFitCheck;
    QGroupBox* outputPanel; // "Output"
    QTabWidget* outputTabs;
    QWidget* printerTab;
    QWidget* pdfTab;
    QWidget* imageTab;
    QLabel* printerLabel;
    QPushButton* printerSetupButton;
    QPushButton* printButton;
    QLabel* pdfPageSizeLabel;
    QLabel* pdfDpiLabel;
    QPushButton* pdfSettingsButton;
    QPushButton* savePdfButton;
    QLabel* imagePixelsLabel;
    QLabel* imageDpiLabel;
    QPushButton* imageSettingsButton;
    QPushButton* saveImageButton;
    QLabel* tipLabel;
    // Toolbars.
    QToolBar* presetBar;
    QComboBox* presetCombo;
    QAction* addPresetAction;
    QAction* removePresetAction;
    QToolBar* layoutBar;
    QAction* openLayoutAction;
    QAction* saveLayoutAction;
    QAction* helpAction; // help
    QAction* backAction;
    // Preview.
    QWidget* previewPanel;
    TPreviewBox* previewBox;
    QPushButton* firstPageButton;
    QPushButton* prevPageButton;
    QLabel* pageNumberLabel;
    QPushButton* nextPageButton;
    QPushButton* lastPageButton;
    QStatusBar* statusBar;
    QLabel* statusLabel;
    QMenu* gridMenu;

    QImage PreviewBitmap;
    bool Painting = false;
    bool RefreshPending = false;

    // The output buttons and the settings dialogs of the output tabs.
    void Print();
    void ShowPrinterSetup();
    void SavePdf();
    void SaveImage();
    void ShowPdfSettings();
    void ShowImageSettings();

    // "&Labeling...": the labeling dialog, with the tab of a page band in front when given.
    // A confirmed change cancels custom spacing where a page band came or went, resets the
    // preset choice and renders.
    void ShowLabeling(std::optional<TLabelBand> front = std::nullopt);
    // "Dimension Wizard...": a confirmed wizard sets the grid and custom spacing.
    void ShowDimensionWizard();
    // "Open Layout" and "Save Layout".
    void OpenLayout();
    void SaveLayout();

    void CreateLeftColumn();
    void CreateOutputTabs();
    void CreateToolbars();
    void CreatePreview();
    // Both toolbars in one row where they fit whole, else one above the other.
    void ArrangeToolbars();
    // Shows the tip only where it clears the "Output" panel.
    void PlaceTip();
    void ReadStoredState();
    void SaveState();
    void ShowPrinter();
    bool HasPrinter() const;
    void ShowOutputLabels();
    void ShowSizeLabels();
    void ShowStatus();
    void UpdatePageNavigation();
    // The spin edits and check boxes take the settings, without firing their handlers.
    void ShowSettings();
    void RecolourSpacing(bool focused);
    void ShowCustomSpacingCancelled();
    void SetBusy(bool busy);
    TOutputHooks OutputHooks();
    TOutputSource Source();
    void EnableGridMenu();
    void RunGridCommand(TGridCommand command);
    QString NoneCaption() const;
    void FillPresetCombo();
    void ChoosePreset(int index);
    void AddOrSavePreset();
    void RemovePreset();
    // After a preset was chosen or removed: the printer takes the settings' orientation.
    void ApplyPresetOrientation();
    std::optional<bool> PrinterLandscape() const;
    TOutputProgress& Progress();
    template <typename Action> void Guarded(Action action);
    void ShowError(const QString& text);

    void ApplyGrid();
    void ApplySpacing();
    void ShowMargins();
    void OutputTabChanged(int index);
    void ShowHelp();
    void BackToBrowser();

    // The preview box's events.
    void PaintPreview(QPainter& painter);
    void PreviewMousePress(QPoint point, Qt::MouseButton button, QPoint global);
    void PreviewMouseMove(QPoint point);
    void ShowPictureLabeling(int index);

    // Drawn at the printer's own resolution (set from its queue in ShowPrinter), never at
    // the screen's.
    QPrinter printer_{QPrinter::HighResolution};
    TPictureCache cache_;
    std::unique_ptr<TMarginsForm> margins_;
    std::unique_ptr<TPDFOptionsForm> pdfOptions_;
    std::unique_ptr<TImageOptionsForm> imageOptions_;
    std::unique_ptr<TProgressForm> progress_;
    std::unique_ptr<TMultiplyForm> multiply_;
    std::unique_ptr<TdlgAddPreset> addPreset_;
    std::unique_ptr<TSettingsForm> labeling_;
    std::unique_ptr<TPictureLabelingForm> pictureLabeling_;
    std::unique_ptr<TDimensionForm> dimension_;
    std::unique_ptr<TReportForm> report_;
    std::array<QAction*, GridCommandCount> gridActions_{};
    QBoxLayout* toolbarRow_ = nullptr;
    int menuIndex_ = -1; // the record the grid menu was opened on
    bool closing_ = false;
};

extern TLayoutForm* LayoutForm;
