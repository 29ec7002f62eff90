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
class TSession;

// The layout window: lays the print list out over pages, previews them, lets the user change
// the grid and page settings and edit cells, and prints or exports. Shown modally over the
// main window's print list, any number of times; the settings outlive each showing. The
// decisions live in TLayoutModel; this class maps them to widgets.
class TLayoutForm : public QDialog {
    Q_OBJECT
public:
    // Lays out the session's print list, which it edits in place.
    explicit TLayoutForm(TSession& session, QWidget* parent = nullptr);
    ~TLayoutForm() override;

    TLayoutModel Model;
    QImage PreviewBitmap;
    bool Painting = false;
    bool RefreshPending = false;

    // Every dialog of the window runs through this; tests put their own in.
    TDialogRunner RunDialog = ExecDialog;
    // Opens a help topic; the program's entry wires it to the help pages.
    std::function<void(const QString& topic)> ShowHelp;
    // After a layout file was loaded: the main window's list shows the folder and ticks
    // exactly the print list's pictures, and multi-folder mode follows the layout. Wired by
    // the program's entry, which alone knows the main window.
    std::function<void(const QString& folder, bool multiFolder)> SyncMainList;
    // A layout file named on the command line, loaded when the window is shown next.
    QString LayoutFileToOpen;

    // Left column.
    QWidget* Panel1;
    TSpinEdit* RxED_Columns;
    TSpinEdit* RxED_Rows;
    TSpinEdit* RxED_Spacing;
    QCheckBox* CB_Borders;
    QCheckBox* cbShadows;
    QPushButton* bbLabeling;
    QPushButton* BB_Margins;
    QLabel* LA_SizeTitle;
    QLabel* LA_SizeInch;
    QLabel* LA_SizeMM;
    QPushButton* BitBtn1; // "Dimension Wizard..."
    QCheckBox* CB_RotateBestFit;
    QCheckBox* CB_GrowToFit;
    QGroupBox* FashionPanel2; // "Output"
    QTabWidget* apcOutput;
    QWidget* atsPrinter;
    QWidget* atsPDF;
    QWidget* atsImage;
    QLabel* LA_Printer;
    QPushButton* BB_PrinterSetup;
    QPushButton* BB_Print;
    QLabel* laPDFPageSize;
    QLabel* laPDFDPI;
    QPushButton* bbPDFOptions;
    QPushButton* bbOutputPDF;
    QLabel* laImagePixels;
    QLabel* laImageDPI;
    QPushButton* bbImageOptions;
    QPushButton* bbSaveImage;
    QLabel* LA_Tip;
    // Toolbars.
    QToolBar* PresetBar;
    QComboBox* dxBarCombo1;
    QAction* dxbAddPreset;
    QAction* dxbRemovePreset;
    QToolBar* LayoutBar;
    QAction* dxbOpenLayout;
    QAction* dxbSaveLayout;
    QAction* dxBarButton1; // help
    QAction* dxbClose;
    // Preview.
    QWidget* PA_Paint;
    TPreviewBox* PaintBox1;
    QPushButton* BB_First;
    QPushButton* BB_Prev;
    QLabel* LA_Pagenumber;
    QPushButton* BB_Next;
    QPushButton* BB_Last;
    QStatusBar* dxStatusBar1;
    QLabel* StatusPanel;
    QMenu* PopupMenu1;

    void UpdateControls();
    void UpdateLayoutStatus();
    void RepaintPreview();
    void ComputePageGeometry();

    // The output buttons and the settings dialogs of the output tabs.
    void BB_PrintClick();
    void BB_PrinterSetupClick();
    void bbOutputPDFClick();
    void bbSaveImageClick();
    void bbPDFOptionsClick();
    void bbImageOptionsClick();

    // "&Labeling...": the labeling dialog, with the tab of a page band in front when given.
    // A confirmed change cancels custom spacing where a page band came or went, resets the
    // preset choice and renders.
    void bbLabelingClick(std::optional<TLabelBand> front = std::nullopt);
    // "Dimension Wizard...": a confirmed wizard sets the grid and custom spacing.
    void BitBtn1Click();
    // A left click on the preview (and the pop-up menu's "Picture labeling"): the picture
    // labeling dialog for the cell under the mouse, or the labeling dialog for the page band
    // the mouse was over.
    void PictureLabeling1Click();
    // Layout files: "Open Layout", "Save Layout", and loading one by name.
    void BB_OpenClick();
    void BB_SaveClick();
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

    void CreateLeftColumn();
    void CreateOutputTabs();
    void CreateToolbars();
    void CreatePreview();
    // Both toolbars in one row where they fit whole, else one above the other.
    void ArrangeToolbars();
    // Shows the tip only where it clears the "Output" panel.
    void Panel1Resize();
    void ReadStoredState();
    void SaveState();
    void ShowPrinter();
    bool HasPrinter() const;
    void ShowOutputLabels();
    void ShowSizeLabels();
    void ShowStatus();
    void UpdatePageNavigation();
    void RecolourSpacing(bool focused);
    void ShowCustomSpacingCancelled();
    void SetBusy(bool busy);
    TOutputHooks OutputHooks();
    TOutputSource Source();
    void PopupMenu1Popup();
    void GridCommandClick(TGridCommand command);
    QString NoneCaption() const;
    void FillPresetCombo();
    void dxBarCombo1Change(int index);
    void dxbAddPresetClick();
    void dxbRemovePresetClick();
    // After a preset was chosen or removed: the printer takes the settings' orientation.
    void ApplyPresetOrientation();
    std::optional<bool> PrinterLandscape() const;
    TOutputProgress& Progress();
    template <typename Action> void Guarded(Action action);
    void ShowError(const QString& text);

    void RxED_ColumnsChange();
    void RxED_SpacingChange();
    void BB_MarginsClick();
    void apcOutputChange(int index);
    void dxBarButton1Click();
    void dxbCloseClick();

    // The preview box's events.
    void PaintBox1Paint(QPainter& painter);
    void PaintBox1MouseDown(QPoint point, Qt::MouseButton button, QPoint global);
    void PaintBox1MouseMove(QPoint point);
    void ShowPictureLabeling(int index);

    // Drawn at the printer's own resolution (set from its queue in ShowPrinter), never at
    // the screen's.
    QPrinter printer_{QPrinter::HighResolution};
    TPictureCache cache_;
    TSession& session_;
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
