#pragma once

#include "layout/dialogrunner.h"
#include "layout/outputdialogs.h"
#include "layout/printerpage.h"

#include <QGroupBox>
#include <QPrinter>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QTabWidget;
class TImageOptionsForm;
class TLayoutModel;
class TOutputProgress;
class TPDFOptionsForm;
class TProgressForm;
struct TOutputSource;

// The "Output" panel: the tabs "Printer", "  PDF" and "Image", each with what it writes to and
// its buttons. The tab in front is the model's output target; the jobs themselves are the
// outputs' (outputdialogs.h), this panel only starts them.
class TOutputPanel : public QGroupBox, private TOutputHooks {
    Q_OBJECT
public:
    TOutputPanel(TLayoutModel& model, const TDialogRunner& runDialog, QWidget* parent);
    ~TOutputPanel() override;

    // The stored tab at window creation (brought within the three tabs), without the
    // reactions of a tab the user chose.
    void SelectStoredTab(int index);
    int ActiveTab() const;
    // At each showing: the printer's name and page, in the settings' orientation (the page is
    // read from the queue the first time); without a printer the "  PDF" tab comes to the
    // front and "Printer" is disabled.
    void ShowPrinterOrPdf();
    // The page size and resolution of the PDF and the image.
    void ShowOutputLabels();
    void EnableOutputs(bool enabled);
    // The printer takes the settings' orientation (after a preset or a layout file).
    void FollowSettingsOrientation();
    // The printer's orientation, or nothing without a printer.
    std::optional<bool> PrinterLandscape() const;

signals:
    // The target or its page changed: the window computes the page geometry.
    void GeometryChanged();
    // An output runs (true) or has ended (false): the window's controls follow.
    void BusyChanged(bool busy);

private:
    void MakeTabs();
    void ShowPrinter();
    // The printer page takes the settings' orientation.
    void TakeSettingsOrientation();
    void TabChanged(int index);
    void Print();
    void ShowPrinterSetup();
    void SavePdf();
    void SaveImage();
    void ShowPdfSettings();
    void ShowImageSettings();
    TOutputSource Source();
    // What an output run asks of the window.
    void SetBusy(bool busy) override;
    void PageChanged() override;
    void CancelCustomSpacing() override;
    TOutputProgress& Progress();

    TLayoutModel& model_;
    const TDialogRunner& runDialog_;
    // Carries the page to the dialogs and the jobs; the page itself is page_.
    QPrinter printer_{QPrinter::HighResolution};
    // The printer page the window lays out on and prints on, once read from the queue.
    std::optional<TPrinterPage> page_;
    // The files chosen last in the PDF and the image save dialogs: the PDF dialog proposes its
    // name again, both start in its folder.
    QString lastPdfName_;
    QString lastImageName_;
    std::unique_ptr<TPDFOptionsForm> pdfOptions_;
    std::unique_ptr<TImageOptionsForm> imageOptions_;
    std::unique_ptr<TProgressForm> progress_;

    QTabWidget* outputTabs_ = nullptr;
    QWidget* printerTab_ = nullptr;
    QWidget* pdfTab_ = nullptr;
    QWidget* imageTab_ = nullptr;
    QLabel* printerLabel_ = nullptr;
    QPushButton* printerSetupButton_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QLabel* pdfPageSizeLabel_ = nullptr;
    QLabel* pdfDpiLabel_ = nullptr;
    QPushButton* pdfSettingsButton_ = nullptr;
    QPushButton* savePdfButton_ = nullptr;
    QLabel* imagePixelsLabel_ = nullptr;
    QLabel* imageDpiLabel_ = nullptr;
    QPushButton* imageSettingsButton_ = nullptr;
    QPushButton* saveImageButton_ = nullptr;
};
