#pragma once

#include "layout/dialogrunner.h"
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
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class TImageOptionsForm;
class TMultiplyForm;
class TdlgAddPreset;
class TMarginsForm;
class TPDFOptionsForm;
class TPreviewBox;
class TProgressForm;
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
    QImage PreviewBitmap;
    bool Painting = false;
    bool RefreshPending = false;

    // Every dialog of the window runs through this; tests put their own in.
    TDialogRunner RunDialog = ExecDialog;
    // Opens a help topic; the program's entry wires it to the help pages.
    std::function<void(const QString& topic)> ShowHelp;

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

    // What the output save dialog proposes next (the name chosen last).
    QString LastPdfName;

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
    void PaintBox1Click();

    QPrinter printer_;
    TPictureCache cache_;
    std::unique_ptr<TMarginsForm> margins_;
    std::unique_ptr<TPDFOptionsForm> pdfOptions_;
    std::unique_ptr<TImageOptionsForm> imageOptions_;
    std::unique_ptr<TProgressForm> progress_;
    std::unique_ptr<TMultiplyForm> multiply_;
    std::unique_ptr<TdlgAddPreset> addPreset_;
    std::array<QAction*, GridCommandCount> gridActions_{};
    int menuIndex_ = -1; // the record the grid menu was opened on
    bool closing_ = false;
};

extern TLayoutForm* LayoutForm;
