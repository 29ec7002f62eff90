/*
 * A group box with three tabs (printer, PDF, image). The index of the tab in front is turned into
 * the model's output target, and each tab's buttons start an output job or a settings dialog
 * through the shared dialog runner. The printer page lives in page_, which stays empty until
 * ShowPrinterOrPdf reads it from the queue with a printer present; Print and Printer Setup do
 * nothing before that. The page is pushed into printer_ whenever a dialog or orientation change
 * needs the device to match. Any change to the target, the page or the output settings ends in
 * GeometryChanged, so the window lays the pages out again.
 */
#include "layout/outputpanel.h"

#include "layout/guarded.h"
#include "layout/imageoptions.h"
#include "layout/layoutmodel.h"
#include "layout/named.h"
#include "layout/outputdialogs.h"
#include "layout/outputs.h"
#include "layout/pdfoptions.h"
#include "layout/progress.h"
#include "platform/i18n.h"

#include <QLabel>
#include <QPageSetupDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Tab order comes from MakeTabs: 0 is the printer, 1 the PDF, 2 the image. Any other index, such
// as -1 with no current tab, falls back to the printer.
TOutputTarget TargetOfTab(int index) {
    switch (index) {
    case 1:
        return TOutputTarget::Pdf;
    case 2:
        return TOutputTarget::Image;
    default:
        return TOutputTarget::Printer;
    }
}

// The queue is asked on every call and not cached, so a printer installed later is found at the
// next showing.
bool HasPrinter() {
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

QPageLayout::Orientation OrientationOf(bool landscape) {
    return landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// One tab: a caption line or two over its buttons.
QWidget* MakeTab(QTabWidget* tabs, const QString& caption, std::initializer_list<QWidget*> rows) {
    // The row widgets are created without a parent, and reparenting them here gives the tab page
    // their ownership.
    auto* page = new QWidget(tabs);
    tabs->addTab(page, caption);
    auto* layout = new QVBoxLayout(page);
    for (QWidget* row : rows) {
        row->setParent(page);
        layout->addWidget(row);
    }
    return page;
}

} // namespace

TOutputPanel::TOutputPanel(TLayoutModel& model, const TDialogRunner& runDialog, QWidget* parent)
    : QGroupBox(tr_("Output"), parent), model_(model), runDialog_(runDialog) {
    setObjectName(QStringLiteral("outputPanel"));
    // White on the grey column, as the panels above it.
    setAutoFillBackground(true);
    setPalette(window()->palette());
    auto* outputLayout = new QVBoxLayout(this);
    outputTabs_ = Named(new QTabWidget(this), "outputTabs");
    // Every tab shows its whole caption; the column widens to them.
    outputTabs_->setUsesScrollButtons(false);
    outputTabs_->tabBar()->setElideMode(Qt::ElideNone);
    outputLayout->addWidget(outputTabs_);
    // The tabs are added before currentChanged is connected. Adding the first tab makes it
    // current, and that must not run TabChanged during construction.
    MakeTabs();
    connect(outputTabs_, &QTabWidget::currentChanged, this, &TOutputPanel::TabChanged);
}

TOutputPanel::~TOutputPanel() = default;

void TOutputPanel::MakeTabs() {
    printerLabel_ = Named(new QLabel, "printerLabel");
    printerLabel_->setWordWrap(true);
    printerSetupButton_ = Named(new QPushButton(tr_("Printer &Setup...")), "printerSetupButton");
    printButton_ = Named(new QPushButton(tr_("&Print...")), "printButton");
    // The order of these three MakeTab calls fixes the indices that TargetOfTab, setTabEnabled(0)
    // and setCurrentIndex(1) depend on.
    printerTab_ =
        MakeTab(outputTabs_, tr_("Printer"), {printerLabel_, printerSetupButton_, printButton_});

    pdfPageSizeLabel_ = Named(new QLabel, "pdfPageSizeLabel");
    pdfDpiLabel_ = Named(new QLabel, "pdfDpiLabel");
    pdfSettingsButton_ = Named(new QPushButton(tr_("PDF Settings...")), "pdfSettingsButton");
    savePdfButton_ = Named(new QPushButton(tr_("Save PDF File...")), "savePdfButton");
    pdfTab_ = MakeTab(outputTabs_, tr_("  PDF"),
                      {pdfPageSizeLabel_, pdfDpiLabel_, pdfSettingsButton_, savePdfButton_});

    imagePixelsLabel_ = Named(new QLabel, "imagePixelsLabel");
    imageDpiLabel_ = Named(new QLabel, "imageDpiLabel");
    imageSettingsButton_ = Named(new QPushButton(tr_("Image Settings...")), "imageSettingsButton");
    saveImageButton_ = Named(new QPushButton(tr_("Save Image File...")), "saveImageButton");
    imageTab_ =
        MakeTab(outputTabs_, tr_("Image"),
                {imagePixelsLabel_, imageDpiLabel_, imageSettingsButton_, saveImageButton_});

    connect(printButton_, &QPushButton::clicked, this, &TOutputPanel::Print);
    connect(printerSetupButton_, &QPushButton::clicked, this, &TOutputPanel::ShowPrinterSetup);
    connect(savePdfButton_, &QPushButton::clicked, this, &TOutputPanel::SavePdf);
    connect(saveImageButton_, &QPushButton::clicked, this, &TOutputPanel::SaveImage);
    connect(pdfSettingsButton_, &QPushButton::clicked, this, &TOutputPanel::ShowPdfSettings);
    connect(imageSettingsButton_, &QPushButton::clicked, this, &TOutputPanel::ShowImageSettings);
}

void TOutputPanel::SelectStoredTab(int index) {
    // Only a changed settings file holds a tab that does not exist: the printer's then.
    if (index < 0 || index > 2)
        index = 0;
    // The blocker keeps TabChanged, with its GeometryChanged and TargetChanged, from firing, so
    // the target is set directly. For example, a stored index of 5 becomes 0 and selects the
    // Printer target.
    const QSignalBlocker blocker(outputTabs_);
    outputTabs_->setCurrentIndex(index);
    model_.SetTarget(TargetOfTab(index));
}

int TOutputPanel::ActiveTab() const {
    return outputTabs_->currentIndex();
}

void TOutputPanel::ShowPrinterOrPdf() {
    if (HasPrinter()) {
        outputTabs_->setTabEnabled(0, true);
        // The page is read from the queue only when none has been read yet or printer_ is invalid.
        // Otherwise only its orientation is adjusted, which keeps the paper chosen in Printer
        // Setup.
        if (!page_ || !printer_.isValid())
            page_ = QueuePage(printer_, model_.Settings().Landscape);
        else
            TakeSettingsOrientation();
        ShowPrinter();
    } else {
        // The switch to the PDF tab happens silently and the target is set by hand, as in
        // SelectStoredTab.
        const QSignalBlocker blocker(outputTabs_);
        printerLabel_->clear();
        outputTabs_->setCurrentIndex(1);
        outputTabs_->setTabEnabled(0, false);
        model_.SetTarget(TOutputTarget::Pdf);
    }
}

void TOutputPanel::ShowPrinter() {
    printerLabel_->setText(page_->Printer);
    model_.SetPrinterPage(TargetOf(*page_));
}

void TOutputPanel::TakeSettingsOrientation() {
    const auto orientation = OrientationOf(model_.Settings().Landscape);
    if (page_->Layout.orientation() == orientation)
        return;
    // The rotated copy is put into printer_, and its layout is read back from the device. page_
    // then holds the layout printer_ reports after the change, not merely the requested one.
    TPrinterPage turned = *page_;
    turned.Layout.setOrientation(orientation);
    PutPage(printer_, turned);
    turned.Layout = printer_.pageLayout();
    page_ = turned;
}

void TOutputPanel::ShowOutputLabels() {
    const TOutputSettings& output = model_.Output();
    pdfPageSizeLabel_->setText(QString::fromLatin1(PageSizeAt(output.PDFSizeIndex).Name));
    pdfDpiLabel_->setText(QStringLiteral("%1 dpi").arg(output.PdfDpi));
    imagePixelsLabel_->setText(
        QStringLiteral("%1 x %2").arg(output.OutImageWidth).arg(output.OutImageHeight));
    imageDpiLabel_->setText(QStringLiteral("%1 dpi").arg(output.OutImageDpi));
}

void TOutputPanel::EnableOutputs(bool enabled) {
    // Only the three buttons that start a job are switched; the setup and settings buttons stay
    // usable.
    for (QPushButton* button : {printButton_, savePdfButton_, saveImageButton_})
        button->setEnabled(enabled);
}

void TOutputPanel::FollowSettingsOrientation() {
    if (HasPrinter() && page_) {
        TakeSettingsOrientation();
        ShowPrinter();
    }
}

std::optional<bool> TOutputPanel::PrinterLandscape() const {
    if (!HasPrinter())
        return std::nullopt;
    // Before the queue has been read, the orientation comes from printer_'s own layout.
    const QPageLayout layout = page_ ? page_->Layout : printer_.pageLayout();
    return layout.orientation() == QPageLayout::Landscape;
}

void TOutputPanel::TabChanged(int index) {
    outputTabs_->repaint();
    // The target is updated before GeometryChanged so that the window computes the geometry for
    // the newly chosen target.
    model_.SetTarget(TargetOfTab(index));
    emit GeometryChanged();
    model_.TargetChanged();
}

TOutputSource TOutputPanel::Source() {
    return TOutputSource{model_.Pictures(),       model_.Settings(), model_.State().PageGrid,
                         model_.State().LastPage, model_.Output(),   model_.CurrentDir(),
                         model_.CurrentPage()};
}

void TOutputPanel::SetBusy(bool busy) {
    emit BusyChanged(busy);
}

void TOutputPanel::PageChanged() {
    ShowPrinter();
    emit GeometryChanged();
}

void TOutputPanel::CancelCustomSpacing() {
    model_.CancelCustomSpacing();
}

TOutputProgress& TOutputPanel::Progress() {
    // The progress form is created once, parented to the window, and reused by every later job.
    if (!progress_)
        progress_ = std::make_unique<TProgressForm>(window());
    return *progress_;
}

void TOutputPanel::Print() {
    // page_ is set only when a printer exists (ShowPrinterOrPdf), so without one the button does
    // nothing.
    if (!page_)
        return;
    Guarded(*this, runDialog_, [&] {
        PrintWithDialog(window(), runDialog_, printer_, *page_, Source(), Progress(), *this);
    });
}

void TOutputPanel::ShowPrinterSetup() {
    if (!page_)
        return;
    const TTargetPage before = TargetOf(*page_);
    // printer_ first takes page_, so the dialog opens on the page the window lays out on, not on a
    // previous device state.
    PutPage(printer_, *page_);
    QPageSetupDialog dialog(&printer_, window());
    const TDialogWatch watch(dialog, *page_);
    if (runDialog_(dialog) != QDialog::Accepted)
        return;
    // Only an accepted dialog changes anything. The new page combines printer_'s state with the
    // picks the watch recorded.
    page_ = PageAfterDialog(printer_, *page_, watch.Picks());
    ShowPrinter();
    // An orientation chosen in the dialog flows back into the model's settings, the reverse of
    // FollowSettingsOrientation.
    model_.TakePrinterOrientation(page_->Layout.orientation() == QPageLayout::Landscape);
    emit GeometryChanged();
    // Compared at the resolution before, so that only another area counts.
    const TTargetPage after = ReadPrinterPage(page_->Layout, before.DpiX);
    if (after.PrintWidth != before.PrintWidth || after.PrintHeight != before.PrintHeight)
        model_.CancelCustomSpacing();
}

void TOutputPanel::SavePdf() {
    Guarded(*this, runDialog_,
            [&] { SavePdfWithDialog(window(), lastPdfName_, Source(), Progress(), *this); });
}

void TOutputPanel::SaveImage() {
    Guarded(*this, runDialog_,
            [&] { SaveImageWithDialog(window(), lastImageName_, Source(), Progress(), *this); });
}

void TOutputPanel::ShowPdfSettings() {
    // The form is built on first use from the model's dialog copies and then kept, so later
    // openings reuse the same form.
    if (!pdfOptions_)
        pdfOptions_ = std::make_unique<TPDFOptionsForm>(model_.OutputForDialogs(),
                                                        model_.SettingsForDialogs(), window());
    if (runDialog_(*pdfOptions_) != QDialog::Accepted)
        return;
    // The PDF form also receives the layout settings, so its orientation may have changed and the
    // printer page follows. The image form receives only the output settings and skips this step.
    FollowSettingsOrientation();
    ShowOutputLabels();
    emit GeometryChanged();
}

void TOutputPanel::ShowImageSettings() {
    if (!imageOptions_)
        imageOptions_ = std::make_unique<TImageOptionsForm>(model_.OutputForDialogs(), window());
    if (runDialog_(*imageOptions_) != QDialog::Accepted)
        return;
    ShowOutputLabels();
    emit GeometryChanged();
}
