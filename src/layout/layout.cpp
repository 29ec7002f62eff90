#include "layout/layout.h"

#include "core/storedplace.h"
#include "layout/addpreset.h"
#include "layout/dimension.h"
#include "layout/imageoptions.h"
#include "layout/margins.h"
#include "layout/multiply.h"
#include "layout/named.h"
#include "layout/outputdialogs.h"
#include "layout/outputs.h"
#include "layout/outputsettingsio.h"
#include "layout/pdfoptions.h"
#include "layout/picturelabeling.h"
#include "layout/progress.h"
#include "layout/report.h"
#include "layout/settings.h"
#include "platform/i18n.h"
#include "platform/settingsstore.h"
#include "platform/widgets/spinedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

TLayoutForm* LayoutForm = nullptr;

namespace {

const QString Restore = QStringLiteral("Restore");
const QString Layout = QStringLiteral("Layout");
const QString HelpTopic = QStringLiteral("Layout Window.htm");
// The smallest window, unless the toolbars need more width in the language in use.
constexpr int MinimumWidth = 665;
constexpr int MinimumHeight = 565;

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

// The preview is being rendered: the hourglass is up and mouse moves are ignored, until the
// rendering ends, however it ends.
class PaintingScope {
public:
    explicit PaintingScope(bool& painting) : painting_(painting) {
        painting_ = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~PaintingScope() {
        QApplication::restoreOverrideCursor();
        painting_ = false;
    }
    PaintingScope(const PaintingScope&) = delete;
    PaintingScope& operator=(const PaintingScope&) = delete;

private:
    bool& painting_;
};

// Qt shows a large-font screen as 96 logical dots per inch at a higher pixel ratio; their
// product is the screen's pixels per inch.
int ScreenPixelsPerInch(const QWidget& window) {
    const QScreen* screen = window.screen();
    return screen ? qRound(screen->logicalDotsPerInch() * screen->devicePixelRatio()) : 96;
}

// The left column: tells the window once its layout has placed the panels for the new size.
class TColumnPanel : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> Resized;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (Resized)
            Resized();
    }
};

} // namespace

// The page on view: paints the cached preview and passes the mouse on to the window.
class TPreviewBox : public QWidget {
public:
    TPreviewBox(TLayoutForm* form, QWidget* parent) : QWidget(parent), form_(form) {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        form_->PaintPreview(painter);
    }
    void mousePressEvent(QMouseEvent* event) override {
        pressed_ = event->button();
        form_->PreviewMousePress(event->position().toPoint(), event->button(),
                                 event->globalPosition().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (pressed_ == Qt::LeftButton && event->button() == Qt::LeftButton &&
            rect().contains(event->position().toPoint()))
            form_->PreviewClicked();
        pressed_ = Qt::NoButton;
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        form_->PreviewMouseMove(event->position().toPoint());
    }

private:
    TLayoutForm* form_;
    Qt::MouseButton pressed_ = Qt::NoButton;
};

TLayoutForm::TLayoutForm(TPictureList& pictures, QWidget* parent)
    : QDialog(parent), Model(pictures), cache_(PreviewCacheBytes) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setMinimumSize(MinimumWidth, MinimumHeight);
    QFont windowFont = font();
    windowFont.setFamily(LayoutFontFamily(ScreenPixelsPerInch(*this), windowFont.family()));
    setFont(windowFont);

    CreateLeftColumn();
    CreateToolbars();
    CreatePreview();
    statusBar = Named(new QStatusBar(this), "statusBar");
    statusLabel = Named(new QLabel(statusBar), "statusLabel");
    statusBar->addWidget(statusLabel, 1);
    gridMenu = Named(new QMenu(this), "gridMenu");
    for (const TGridMenuItem& item : GridMenuItems) {
        if (item.SeparatorBefore)
            gridMenu->addSeparator();
        QAction* action = gridMenu->addAction(tr_(item.Caption));
        connect(action, &QAction::triggered, this,
                [this, command = item.Command] { RunGridCommand(command); });
        gridActions_[size_t(item.Command)] = action;
    }
    gridMenu->setDefaultAction(gridActions_[size_t(TGridCommand::PictureLabeling)]);
    connect(gridMenu, &QMenu::aboutToShow, this, &TLayoutForm::EnableGridMenu);

    auto* right = new QVBoxLayout;
    toolbarRow_ = new QBoxLayout(QBoxLayout::LeftToRight);
    toolbarRow_->addWidget(presetBar);
    toolbarRow_->addWidget(layoutBar);
    toolbarRow_->addStretch(1);
    right->addLayout(toolbarRow_);
    right->addWidget(previewPanel, 1);
    auto* navigation = new QHBoxLayout;
    navigation->addStretch(1);
    navigation->addWidget(firstPageButton);
    navigation->addWidget(prevPageButton);
    navigation->addWidget(pageNumberLabel);
    navigation->addWidget(nextPageButton);
    navigation->addWidget(lastPageButton);
    navigation->addStretch(1);
    right->addLayout(navigation);
    auto* columns = new QHBoxLayout;
    columns->addWidget(leftColumn);
    columns->addLayout(right, 1);
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->setSpacing(0);
    whole->addLayout(columns, 1);
    whole->addWidget(statusBar);

    Model.Render = [this] { RepaintPreview(); };
    Model.StatusUpdated = [this] { ShowStatus(); };
    Model.CustomSpacingCancelled = [this] { ShowCustomSpacingCancelled(); };
    Model.PresetSelectionReset = [this] { FillPresetCombo(); };

    // Never so low that the left column's controls are squeezed below their own height.
    setMinimumHeight(std::max(MinimumHeight, leftColumn->layout()->minimumSize().height() +
                                                 statusBar->sizeHint().height()));
    ReadStoredState();
    ShowOutputLabels();
}

TLayoutForm::~TLayoutForm() = default;

void TLayoutForm::CreateLeftColumn() {
    auto* column = Named(new TColumnPanel(this), "leftColumn");
    column->Resized = [this] { PlaceTip(); };
    leftColumn = column;
    leftColumn->setFixedWidth(240); // widened to its content once that is made
    leftColumn->setAutoFillBackground(true);
    QPalette grey = leftColumn->palette();
    grey.setColor(QPalette::Window, QColor(160, 160, 160));
    leftColumn->setPalette(grey);

    auto* options = new QGroupBox(tr_("Layout Options"), leftColumn);
    options->setAutoFillBackground(true);
    options->setPalette(palette());
    const TLayoutSettings defaults = DefaultLayoutSettings();
    const auto spin = [&](int32_t TLayoutSettings::*setting, const char* name) {
        auto* edit = Named(new TSpinEdit(options), name);
        const TSettingRange range = SettingRange(setting);
        edit->setRange(range.Min, range.Max);
        edit->SetValueSilently(defaults.*setting);
        return edit;
    };
    columnsEdit = spin(&TLayoutSettings::Columns, "columnsEdit");
    rowsEdit = spin(&TLayoutSettings::Rows, "rowsEdit");
    spacingEdit = spin(&TLayoutSettings::Spacing, "spacingEdit");
    spacingEdit->setSuffix(QStringLiteral(" %"));
    spacingEdit->installEventFilter(this);
    connect(columnsEdit, &TSpinEdit::Settled, this, &TLayoutForm::ApplyGrid);
    connect(rowsEdit, &TSpinEdit::Settled, this, &TLayoutForm::ApplyGrid);
    connect(spacingEdit, &TSpinEdit::Settled, this, &TLayoutForm::ApplySpacing);
    bordersCheck = Named(new QCheckBox(tr_("Draw Borders"), options), "bordersCheck");
    shadowsCheck = Named(new QCheckBox(tr_("Soft Shadows"), options), "shadowsCheck");
    connect(bordersCheck, &QCheckBox::clicked, this,
            [this](bool on) { Guarded([&] { Model.SetBorders(on); }); });
    connect(shadowsCheck, &QCheckBox::clicked, this,
            [this](bool on) { Guarded([&] { Model.SetShadows(on); }); });
    labelingButton = Named(new QPushButton(tr_("&Labeling..."), options), "labelingButton");
    marginsButton = Named(new QPushButton(tr_("Page &Margins..."), options), "marginsButton");
    connect(marginsButton, &QPushButton::clicked, this, &TLayoutForm::ShowMargins);
    auto* optionsLayout = new QGridLayout(options);
    const auto row = [&](const char* caption, QWidget* edit, int at) {
        auto* label = new QLabel(tr_(caption), options);
        label->setBuddy(edit);
        optionsLayout->addWidget(label, at, 0);
        optionsLayout->addWidget(edit, at, 1);
    };
    row(N_("Columns:"), columnsEdit, 0);
    row(N_("Rows:"), rowsEdit, 1);
    row(N_("Spacing:"), spacingEdit, 2);
    optionsLayout->addWidget(bordersCheck, 3, 0, 1, 2);
    optionsLayout->addWidget(shadowsCheck, 4, 0, 1, 2);
    optionsLayout->addWidget(labelingButton, 5, 0, 1, 2);
    connect(labelingButton, &QPushButton::clicked, this, [this] { ShowLabeling(); });
    optionsLayout->addWidget(marginsButton, 6, 0, 1, 2);

    auto* cellPanel = new QGroupBox(leftColumn);
    cellPanel->setAutoFillBackground(true);
    cellPanel->setPalette(palette());
    sizeTitleLabel = Named(new QLabel(cellPanel), "sizeTitleLabel");
    sizeInchLabel = Named(new QLabel(cellPanel), "sizeInchLabel");
    sizeMillimetreLabel = Named(new QLabel(cellPanel), "sizeMillimetreLabel");
    dimensionWizardButton =
        Named(new QPushButton(tr_("Dimension Wizard..."), cellPanel), "dimensionWizardButton");
    rotateBestFitCheck =
        Named(new QCheckBox(tr_("Rotate for best fit"), cellPanel), "rotateBestFitCheck");
    growToFitCheck = Named(new QCheckBox(tr_("Grow to fill cell"), cellPanel), "growToFitCheck");
    connect(rotateBestFitCheck, &QCheckBox::clicked, this,
            [this](bool on) { Guarded([&] { Model.SetRotateBestFit(on); }); });
    connect(growToFitCheck, &QCheckBox::clicked, this,
            [this](bool on) { Guarded([&] { Model.SetGrowToFit(on); }); });
    connect(dimensionWizardButton, &QPushButton::clicked, this, [this] { ShowDimensionWizard(); });
    auto* cellLayout = new QGridLayout(cellPanel);
    cellLayout->addWidget(sizeTitleLabel, 0, 0, 1, 2);
    cellLayout->addWidget(sizeInchLabel, 1, 0);
    cellLayout->addWidget(new QLabel(tr_("[inch]"), cellPanel), 1, 1);
    cellLayout->addWidget(sizeMillimetreLabel, 2, 0);
    cellLayout->addWidget(new QLabel(QStringLiteral("[mm]"), cellPanel), 2, 1);
    cellLayout->addWidget(dimensionWizardButton, 3, 0, 1, 2);
    cellLayout->addWidget(rotateBestFitCheck, 4, 0, 1, 2);
    cellLayout->addWidget(growToFitCheck, 5, 0, 1, 2);

    outputPanel = Named(new QGroupBox(tr_("Output"), leftColumn), "outputPanel");
    outputPanel->setAutoFillBackground(true);
    outputPanel->setPalette(palette());
    auto* outputLayout = new QVBoxLayout(outputPanel);
    outputTabs = Named(new QTabWidget(outputPanel), "outputTabs");
    // Every tab shows its whole caption; the column widens to them (below).
    outputTabs->setUsesScrollButtons(false);
    outputTabs->tabBar()->setElideMode(Qt::ElideNone);
    outputLayout->addWidget(outputTabs);
    CreateOutputTabs();

    // Anchored to the bottom outside the column's layout, so that a short window hides it
    // rather than growing to make room for it (PlaceTip).
    tipLabel = Named(new QLabel(leftColumn), "tipLabel");
    tipLabel->setWordWrap(true);

    auto* panels = new QVBoxLayout(leftColumn);
    panels->addWidget(options);
    panels->addWidget(cellPanel);
    panels->addWidget(outputPanel);
    panels->addStretch(1);
    // Wider where the texts of the language need it (the output tabs in Spanish).
    leftColumn->setFixedWidth(std::max(leftColumn->width(), panels->minimumSize().width()));
}

void TLayoutForm::PlaceTip() {
    QLayout* panels = leftColumn->layout();
    panels->activate();
    const QMargins margins = panels->contentsMargins();
    const int width = leftColumn->width() - margins.left() - margins.right();
    const int height = tipLabel->heightForWidth(width);
    tipLabel->setGeometry(margins.left(), leftColumn->height() - margins.bottom() - height, width,
                          height);
    const QRect output = outputPanel->geometry();
    tipLabel->setVisible(output.top() + output.height() < tipLabel->y());
}

void TLayoutForm::CreateOutputTabs() {
    const auto tab = [&](const QString& caption) {
        auto* page = new QWidget(outputTabs);
        outputTabs->addTab(page, caption);
        return page;
    };
    printerTab = tab(tr_("Printer"));
    pdfTab = tab(tr_("  PDF"));
    imageTab = tab(tr_("Image"));

    printerLabel = Named(new QLabel(printerTab), "printerLabel");
    printerLabel->setWordWrap(true);
    printerSetupButton =
        Named(new QPushButton(tr_("Printer &Setup..."), printerTab), "printerSetupButton");
    printButton = Named(new QPushButton(tr_("&Print..."), printerTab), "printButton");
    auto* printerLayout = new QVBoxLayout(printerTab);
    printerLayout->addWidget(printerLabel);
    printerLayout->addWidget(printerSetupButton);
    printerLayout->addWidget(printButton);

    pdfPageSizeLabel = Named(new QLabel(pdfTab), "pdfPageSizeLabel");
    pdfDpiLabel = Named(new QLabel(pdfTab), "pdfDpiLabel");
    pdfSettingsButton = Named(new QPushButton(tr_("PDF Settings..."), pdfTab), "pdfSettingsButton");
    savePdfButton = Named(new QPushButton(tr_("Save PDF File..."), pdfTab), "savePdfButton");
    auto* pdfLayout = new QVBoxLayout(pdfTab);
    pdfLayout->addWidget(pdfPageSizeLabel);
    pdfLayout->addWidget(pdfDpiLabel);
    pdfLayout->addWidget(pdfSettingsButton);
    pdfLayout->addWidget(savePdfButton);

    imagePixelsLabel = Named(new QLabel(imageTab), "imagePixelsLabel");
    imageDpiLabel = Named(new QLabel(imageTab), "imageDpiLabel");
    imageSettingsButton =
        Named(new QPushButton(tr_("Image Settings..."), imageTab), "imageSettingsButton");
    saveImageButton =
        Named(new QPushButton(tr_("Save Image File..."), imageTab), "saveImageButton");
    auto* imageLayout = new QVBoxLayout(imageTab);
    imageLayout->addWidget(imagePixelsLabel);
    imageLayout->addWidget(imageDpiLabel);
    imageLayout->addWidget(imageSettingsButton);
    imageLayout->addWidget(saveImageButton);

    connect(printButton, &QPushButton::clicked, this, &TLayoutForm::Print);
    connect(printerSetupButton, &QPushButton::clicked, this, &TLayoutForm::ShowPrinterSetup);
    connect(savePdfButton, &QPushButton::clicked, this, &TLayoutForm::SavePdf);
    connect(saveImageButton, &QPushButton::clicked, this, &TLayoutForm::SaveImage);
    connect(pdfSettingsButton, &QPushButton::clicked, this, &TLayoutForm::ShowPdfSettings);
    connect(imageSettingsButton, &QPushButton::clicked, this, &TLayoutForm::ShowImageSettings);
    connect(outputTabs, &QTabWidget::currentChanged, this, &TLayoutForm::OutputTabChanged);
}

void TLayoutForm::CreateToolbars() {
    presetBar = Named(new QToolBar(tr_("Preset"), this), "presetBar");
    presetBar->addWidget(new QLabel(tr_("Preset") + QLatin1Char(' '), presetBar));
    presetCombo = Named(new QComboBox(presetBar), "presetCombo");
    presetCombo->setToolTip(tr_("List of presets"));
    presetCombo->setMinimumContentsLength(12);
    presetBar->addWidget(presetCombo);
    connect(presetCombo, &QComboBox::activated, this, &TLayoutForm::ChoosePreset);
    // Icons only, so that both bars fit beside each other; the captions are the hints.
    addPresetAction = Named(presetBar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                                 tr_("Add/Save preset")),
                            "addPresetAction");
    removePresetAction = Named(
        presetBar->addAction(style()->standardIcon(QStyle::SP_TrashIcon), tr_("Remove preset")),
        "removePresetAction");
    removePresetAction->setToolTip(tr_("Remove current preset"));
    connect(addPresetAction, &QAction::triggered, this, &TLayoutForm::AddOrSavePreset);
    connect(removePresetAction, &QAction::triggered, this, &TLayoutForm::RemovePreset);

    layoutBar = Named(new QToolBar(tr_("Layout"), this), "layoutBar");
    layoutBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    openLayoutAction = Named(
        layoutBar->addAction(QIcon::fromTheme(QStringLiteral("document-open")), tr_("Open Layout")),
        "openLayoutAction");
    saveLayoutAction = Named(
        layoutBar->addAction(QIcon::fromTheme(QStringLiteral("document-save")), tr_("Save Layout")),
        "saveLayoutAction");
    openLayoutAction->setToolTip(tr_("Opens a saved layout with pictures"));
    saveLayoutAction->setToolTip(tr_("Saves the layout with links to the picture files"));
    connect(openLayoutAction, &QAction::triggered, this, &TLayoutForm::OpenLayout);
    connect(saveLayoutAction, &QAction::triggered, this, &TLayoutForm::SaveLayout);
    helpAction =
        Named(layoutBar->addAction(style()->standardIcon(QStyle::SP_DialogHelpButton), tr_("Help")),
              "helpAction");
    helpAction->setToolTip(tr_("Help"));
    // The help button shows its icon only, its caption being the hint.
    if (auto* helpButton = qobject_cast<QToolButton*>(layoutBar->widgetForAction(helpAction)))
        helpButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    backAction = Named(
        layoutBar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), tr_("Back to Browser")),
        "backAction");
    connect(helpAction, &QAction::triggered, this, &TLayoutForm::ShowHelp);
    connect(backAction, &QAction::triggered, this, &TLayoutForm::BackToBrowser);
}

void TLayoutForm::CreatePreview() {
    previewPanel = Named(new QWidget(this), "previewPanel");
    previewPanel->setFocusPolicy(Qt::ClickFocus);
    previewPanel->setMinimumSize(100, 100);
    previewPanel->installEventFilter(this);
    previewBox = Named(new TPreviewBox(this, previewPanel), "previewBox");
    firstPageButton = Named(new QPushButton(tr_("&First"), this), "firstPageButton");
    prevPageButton = Named(new QPushButton(tr_("P&rev"), this), "prevPageButton");
    pageNumberLabel = Named(new QLabel(this), "pageNumberLabel");
    pageNumberLabel->setAlignment(Qt::AlignCenter);
    pageNumberLabel->setMinimumWidth(80);
    nextPageButton = Named(new QPushButton(tr_("&Next"), this), "nextPageButton");
    lastPageButton = Named(new QPushButton(tr_("La&st"), this), "lastPageButton");
    connect(firstPageButton, &QPushButton::clicked, this,
            [this] { Guarded([&] { Model.GoFirst(); }); });
    connect(prevPageButton, &QPushButton::clicked, this,
            [this] { Guarded([&] { Model.GoPrev(); }); });
    connect(nextPageButton, &QPushButton::clicked, this,
            [this] { Guarded([&] { Model.GoNext(); }); });
    connect(lastPageButton, &QPushButton::clicked, this,
            [this] { Guarded([&] { Model.GoLast(); }); });
}

void TLayoutForm::ReadStoredState() {
    const TSettingsStore store;
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 880, 660);
    const QSize stored = StoredWindowRect(0, 0,
                                          store.ReadInteger(Restore, QStringLiteral("LayoutWidth"),
                                                            std::min(screen.width(), 880)),
                                          store.ReadInteger(Restore, QStringLiteral("LayoutHeight"),
                                                            std::min(screen.height(), 660)))
                             .size()
                             .boundedTo(screen.size());
    resize(std::max(stored.width(), minimumWidth()), std::max(stored.height(), minimumHeight()));
    if (store.ReadBool(Restore, QStringLiteral("LayoutMaximized"), true))
        setWindowState(windowState() | Qt::WindowMaximized);
    const QString storedPreset =
        store.ReadString(Restore, QStringLiteral("LayoutPreset"), NonePreset);
    try {
        Model.Presets.Open(storedPreset, Model.Settings());
    } catch (const std::exception& e) {
        // The window still works, with the settings of a first run and nothing to choose.
        QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                        QString::fromStdString(e.what()), QMessageBox::Ok, this);
        RunDialog(box);
    }
    FillPresetCombo();
    Model.Output = ReadOutputSettings(store);
    // Only a changed settings file holds a tab that does not exist: the printer's then.
    int active = store.ReadInteger(Layout, QStringLiteral("ActiveOutput"), 0);
    if (active < 0 || active > 2)
        active = 0;
    const QSignalBlocker blocker(outputTabs);
    outputTabs->setCurrentIndex(active);
    Model.Target = TargetOfTab(active);
}

void TLayoutForm::SaveState() {
    try {
        TSettingsStore store;
        if (isMaximized()) {
            store.WriteBool(Restore, QStringLiteral("LayoutMaximized"), true);
        } else {
            store.WriteBool(Restore, QStringLiteral("LayoutMaximized"), false);
            store.WriteInteger(Restore, QStringLiteral("LayoutHeight"), frameGeometry().height());
            store.WriteInteger(Restore, QStringLiteral("LayoutWidth"), frameGeometry().width());
        }
        store.WriteString(Restore, QStringLiteral("LayoutPreset"), Model.Presets.CurrentPreset());
        store.WriteInteger(Layout, QStringLiteral("ActiveOutput"), outputTabs->currentIndex());
    } catch (const SettingsWriteError& e) {
        QMessageBox box(QMessageBox::Warning, windowTitle(), QString::fromStdString(e.what()),
                        QMessageBox::Ok, this);
        RunDialog(box);
    }
}

bool TLayoutForm::HasPrinter() const {
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void TLayoutForm::ShowPrinter() {
    printerLabel->setText(printer_.printerName());
    UseDeviceResolution(printer_);
    Model.PrinterPage = ReadPrinterPage(printer_);
}

void TLayoutForm::ShowOutputLabels() {
    const TOutputSettings& output = Model.Output;
    pdfPageSizeLabel->setText(QString::fromLatin1(PageSizeAt(output.PDFSizeIndex).Name));
    pdfDpiLabel->setText(QStringLiteral("%1 dpi").arg(output.PdfDpi));
    imagePixelsLabel->setText(
        QStringLiteral("%1 x %2").arg(output.OutImageWidth).arg(output.OutImageHeight));
    imageDpiLabel->setText(QStringLiteral("%1 dpi").arg(output.OutImageDpi));
}

void TLayoutForm::showEvent(QShowEvent* event) {
    setWindowTitle(QGuiApplication::applicationDisplayName() + QLatin1Char(' ') + tr_("Layout"));
    closing_ = false;
    if (HasPrinter()) {
        outputTabs->setTabEnabled(0, true);
        printer_.setPageOrientation(Model.Settings().Landscape ? QPageLayout::Landscape
                                                               : QPageLayout::Portrait);
        ShowPrinter();
    } else {
        const QSignalBlocker blocker(outputTabs);
        printerLabel->clear();
        outputTabs->setCurrentIndex(1);
        outputTabs->setTabEnabled(0, false);
        Model.Target = TOutputTarget::Pdf;
    }
    Model.CurrentPage = 0;
    UpdateControls();
    QDialog::showEvent(event);
    ComputePageGeometry();
    if (!LayoutFileToOpen.isEmpty()) {
        // Loaded once the window is up, so that its messages have a window to stand on.
        const QString fileName = std::exchange(LayoutFileToOpen, QString());
        QTimer::singleShot(0, this, [this, fileName] {
            LoadLayout(fileName);
            Model.OpenDialogName = fileName;
        });
    }
}

void TLayoutForm::done(int result) {
    if (!closing_) {
        closing_ = true;
        // A change still settling in a spin edit counts before anything is saved.
        for (TSpinEdit* edit : {columnsEdit, rowsEdit, spacingEdit})
            edit->Flush();
        SaveState();
        if (Model.Presets.CurrentPreset() == NonePreset)
            Guarded([&] {
                Model.Presets.SavePreset(NonePreset, Model.Settings(), PrinterLandscape());
            });
        PreviewBitmap = QImage();
    }
    QDialog::done(result);
}

void TLayoutForm::ArrangeToolbars() {
    const int available = previewPanel->width();
    const int presets = presetBar->sizeHint().width();
    const int layouts = layoutBar->sizeHint().width();
    const bool oneRow = ToolbarsShareARow(available, toolbarRow_->spacing(), {presets, layouts});
    toolbarRow_->setDirection(oneRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Stacked, each bar still shows all its items: the window keeps the width they need.
    const int besidePreview = width() - available;
    setMinimumWidth(std::max(MinimumWidth, besidePreview + std::max(presets, layouts)));
}

bool TLayoutForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == previewPanel && event->type() == QEvent::Resize) {
        ArrangeToolbars();
        ComputePageGeometry();
    } else if (watched == spacingEdit &&
               (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        RecolourSpacing(event->type() == QEvent::FocusIn);
    }
    return QDialog::eventFilter(watched, event);
}

template <typename Action> void TLayoutForm::Guarded(Action action) {
    try {
        action();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
}

void TLayoutForm::ShowError(const QString& text) {
    QMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    RunDialog(box);
}

void TLayoutForm::UpdateControls() {
    UpdateLayoutStatus();
    ShowSettings();
}

void TLayoutForm::ShowSettings() {
    const TLayoutSettings& s = Model.Settings();
    columnsEdit->SetValueSilently(s.Columns);
    rowsEdit->SetValueSilently(s.Rows);
    spacingEdit->SetValueSilently(s.Spacing);
    RecolourSpacing(spacingEdit->hasFocus());
    const std::pair<QCheckBox*, bool> checks[] = {{bordersCheck, s.PictureBorder == 1},
                                                  {shadowsCheck, s.DropShadow},
                                                  {rotateBestFitCheck, s.RotateBestFit},
                                                  {growToFitCheck, s.GrowToFit}};
    for (const auto& [box, on] : checks) {
        const QSignalBlocker blocker(box);
        box->setChecked(on);
    }
}

void TLayoutForm::UpdateLayoutStatus() {
    Model.UpdateLayoutStatus();
}

void TLayoutForm::ShowStatus() {
    statusLabel->setText(Model.Status.StatusText);
    tipLabel->setText(Model.Status.Tip);
    PlaceTip(); // another text may wrap into more lines
    for (QWidget* button :
         {static_cast<QWidget*>(printButton), static_cast<QWidget*>(savePdfButton),
          static_cast<QWidget*>(saveImageButton)})
        button->setEnabled(Model.Status.OutputsEnabled);
    saveLayoutAction->setEnabled(Model.Status.OutputsEnabled);
}

void TLayoutForm::RecolourSpacing(bool focused) {
    QPalette colours = spacingEdit->style()->standardPalette();
    if (Model.Settings().CustomSpacing) {
        const QColor face = colours.color(QPalette::Button);
        colours.setColor(QPalette::Text, face);
        if (!focused)
            colours.setColor(QPalette::Base, face);
    }
    spacingEdit->setPalette(colours);
}

void TLayoutForm::ShowCustomSpacingCancelled() {
    RecolourSpacing(spacingEdit->hasFocus());
    QMessageBox box(QMessageBox::Information, windowTitle(),
                    tr_("Cell dimensions and spacing changed"), QMessageBox::Ok, this);
    RunDialog(box);
}

void TLayoutForm::ApplyGrid() {
    if (!isVisible())
        return;
    Guarded([&] { Model.SetGrid(columnsEdit->value(), rowsEdit->value()); });
}

void TLayoutForm::ApplySpacing() {
    if (!isVisible())
        return;
    Guarded([&] { Model.SetSpacing(spacingEdit->value()); });
}

void TLayoutForm::ShowMargins() {
    if (!margins_)
        margins_ = std::make_unique<TMarginsForm>(Model.Settings(), this);
    const TLayoutSettings before = Model.Settings();
    if (RunDialog(*margins_) == QDialog::Accepted)
        Guarded([&] { Model.MarginsConfirmed(before); });
}

void TLayoutForm::OutputTabChanged(int index) {
    outputTabs->repaint();
    Model.Target = TargetOfTab(index);
    ComputePageGeometry();
    Model.TargetChanged();
}

void TLayoutForm::ShowHelp() {
    if (OpenHelpTopic)
        OpenHelpTopic(HelpTopic);
}

void TLayoutForm::BackToBrowser() {
    close();
}

void TLayoutForm::ComputePageGeometry() {
    if (!isVisible())
        return;
    Model.ComputeGeometry(previewPanel->size());
    const TPreviewPlacement& place = Model.Geometry.Preview;
    if (!place.Valid) {
        previewBox->hide();
        return;
    }
    previewBox->show();
    if (previewBox->geometry() == place.PaintBox)
        RepaintPreview();
    else
        previewBox->setGeometry(place.PaintBox);
}

void TLayoutForm::UpdatePageNavigation() {
    const TPageNavigation nav = Model.Navigation();
    pageNumberLabel->setText(nav.Label);
    firstPageButton->setEnabled(nav.First);
    prevPageButton->setEnabled(nav.Prev);
    nextPageButton->setEnabled(nav.Next);
    lastPageButton->setEnabled(nav.Last);
}

void TLayoutForm::RepaintPreview() {
    UpdatePageNavigation();
    if (!isVisible() || !Model.Geometry.Preview.Valid)
        return;
    {
        const PaintingScope painting(Painting);
        try {
            PreviewBitmap = Model.RenderPreview(previewBox->size(), &cache_);
        } catch (const std::exception& e) {
            PreviewBitmap = QImage(previewBox->size(), QImage::Format_RGB32);
            PreviewBitmap.fill(Qt::white);
            statusLabel->setText(QString::fromStdString(e.what()));
        }
    }
    ShowSizeLabels();
    previewBox->update();
}

void TLayoutForm::ShowSizeLabels() {
    sizeTitleLabel->setText(Model.SizeTitle);
    sizeInchLabel->setText(Model.SizeInch);
    sizeMillimetreLabel->setText(Model.SizeMillimetre);
}

void TLayoutForm::PaintPreview(QPainter& painter) {
    if (!isActiveWindow())
        RefreshPending = true;
    const QSize box = previewBox->size();
    if (PreviewBitmap.size() != box) {
        // While the new page is made, the old one stretched, when it has the same
        // orientation (a square one has none).
        if (!PreviewBitmap.isNull()) {
            const double rb = double(box.width()) / box.height();
            const double rp = double(PreviewBitmap.width()) / PreviewBitmap.height();
            if ((rb < 1 && rp < 1) || (rb > 1 && rp > 1))
                painter.drawImage(previewBox->rect(), PreviewBitmap);
        }
        RepaintPreview();
    }
    painter.drawImage(0, 0, PreviewBitmap);
    if (const THitRecord* hit = Model.State.Selected()) {
        // The focus frame is drawn over the cached page, never into it.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(hit->CellRect.toQRect().adjusted(0, 0, -1, -1));
    }
}

void TLayoutForm::PreviewMousePress(QPoint point, Qt::MouseButton button, QPoint global) {
    if (Model.Pictures.isEmpty())
        return;
    previewPanel->setFocus();
    const int before = Model.State.SelectedHit;
    if (!Model.MouseDown(point))
        return;
    if (Model.State.SelectedHit != before)
        previewBox->update();
    if (button == Qt::RightButton && !gridMenu->actions().isEmpty()) {
        gridMenu->popup(global);
    }
}

void TLayoutForm::PreviewMouseMove(QPoint point) {
    if (Painting || !isActiveWindow())
        return;
    if (!Model.Pictures.isEmpty() && RefreshPending) {
        previewBox->repaint();
        RefreshPending = false;
    }
    if (Model.MouseMove(point))
        previewBox->update();
    ShowSizeLabels();
}

void TLayoutForm::PreviewClicked() {
    switch (Model.Click()) {
    case TPreviewClick::PictureLabeling:
        ShowPictureLabeling(Model.SelectedIndex());
        break;
    case TPreviewClick::PageHeaderLabels:
        ShowLabeling(TLabelBand::PageHeader);
        break;
    case TPreviewClick::PageFooterLabels:
        ShowLabeling(TLabelBand::PageFooter);
        break;
    case TPreviewClick::Nothing:
        break;
    }
}

void TLayoutForm::ShowPictureLabeling(int index) {
    if (index < 0 || index >= Model.Pictures.size() || Model.Pictures[index].isBlank())
        return;
    if (!pictureLabeling_)
        pictureLabeling_ = std::make_unique<TPictureLabelingForm>(this);
    TMacroEnv env;
    env.LastPage = Model.State.LastPage;
    env.CurrentDir = Model.CurrentDir;
    env.Pictures = &Model.Pictures;
    pictureLabeling_->Prepare(Model.Pictures[index], Model.Settings(), env);
    // Own texts belong to the picture, not to the settings: no preset reset, no new pages.
    if (RunDialog(*pictureLabeling_) == QDialog::Accepted && pictureLabeling_->Modified)
        Model.RequestRender();
}

void TLayoutForm::ShowLabeling(std::optional<TLabelBand> front) {
    if (!labeling_) {
        labeling_ = std::make_unique<TSettingsForm>(Model.Settings(), this);
        labeling_->RunDialog = [this](QDialog& dialog) { return RunDialog(dialog); };
    }
    if (front)
        labeling_->ShowTab(*front);
    const TLayoutSettings& s = Model.Settings();
    const bool headerWasEmpty = (s.TextPH1 + s.TextPH2 + s.TextPH3).isEmpty();
    const bool footerWasEmpty = (s.TextPF1 + s.TextPF2 + s.TextPF3).isEmpty();
    if (RunDialog(*labeling_) != QDialog::Accepted || !labeling_->Modified)
        return;
    Guarded([&] { Model.LabelingConfirmed(headerWasEmpty, footerWasEmpty); });
}

void TLayoutForm::ShowDimensionWizard() {
    if (!dimension_)
        dimension_ = std::make_unique<TDimensionForm>(this);
    const TTargetPage& page = Model.Geometry.Page;
    const TPageMeasure& measure = Model.Measure;
    dimension_->Prepare({page.DpiX, page.DpiY, measure.AvailWidth, measure.AvailHeight,
                         measure.CellWidth, measure.CellHeight},
                        Model.Settings().Inches, MaximumAreaAvailable(Model.Settings()));
    // Only a grid computed for the size on view may be applied.
    if (RunDialog(*dimension_) != QDialog::Accepted || !dimension_->Wizard.OkEnabled())
        return;
    Guarded([&] {
        Model.DimensionWizardConfirmed(dimension_->ColCount(), dimension_->RowCount(),
                                       dimension_->SpacingX(), dimension_->SpacingY());
    });
    ShowSettings();
}

TOutputSource TLayoutForm::Source() {
    return TOutputSource{Model.Pictures, Model.Settings(), Model.Output, Model.CurrentDir,
                         Model.CurrentPage};
}

TOutputHooks TLayoutForm::OutputHooks() {
    TOutputHooks hooks;
    hooks.SetBusy = [this](bool busy) { SetBusy(busy); };
    hooks.PrinterChanged = [this] {
        ShowPrinter();
        ComputePageGeometry();
    };
    hooks.CancelCustomSpacing = [this] { Model.CancelCustomSpacing(); };
    return hooks;
}

TOutputProgress& TLayoutForm::Progress() {
    if (!progress_)
        progress_ = std::make_unique<TProgressForm>(this);
    return *progress_;
}

void TLayoutForm::SetBusy(bool busy) {
    leftColumn->setEnabled(!busy);
    presetBar->setEnabled(!busy);
    layoutBar->setEnabled(!busy);
    previewPanel->setEnabled(!busy);
}

void TLayoutForm::Print() {
    Guarded([&] { PrintWithDialog(this, printer_, Source(), Progress(), OutputHooks()); });
}

void TLayoutForm::ShowPrinterSetup() {
    const TTargetPage before = ReadPrinterPage(printer_);
    QPageSetupDialog dialog(&printer_, this);
    if (RunDialog(dialog) != QDialog::Accepted)
        return;
    ShowPrinter();
    Model.Settings().Landscape = printer_.pageLayout().orientation() == QPageLayout::Landscape;
    ComputePageGeometry();
    const TTargetPage after = ReadPrinterPage(printer_);
    if (after.PrintWidth != before.PrintWidth || after.PrintHeight != before.PrintHeight)
        Model.CancelCustomSpacing();
}

void TLayoutForm::SavePdf() {
    Guarded([&] { SavePdfWithDialog(this, LastPdfName, Source(), Progress(), OutputHooks()); });
}

void TLayoutForm::SaveImage() {
    Guarded([&] { SaveImageWithDialog(this, LastImageName, Source(), Progress(), OutputHooks()); });
}

void TLayoutForm::ShowPdfSettings() {
    if (!pdfOptions_)
        pdfOptions_ = std::make_unique<TPDFOptionsForm>(Model.Output, Model.Settings(), this);
    if (RunDialog(*pdfOptions_) != QDialog::Accepted)
        return;
    const auto orientation =
        Model.Settings().Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (HasPrinter() && printer_.pageLayout().orientation() != orientation)
        printer_.setPageOrientation(orientation);
    ShowOutputLabels();
    ComputePageGeometry();
}

void TLayoutForm::ShowImageSettings() {
    if (!imageOptions_)
        imageOptions_ = std::make_unique<TImageOptionsForm>(Model.Output, this);
    if (RunDialog(*imageOptions_) != QDialog::Accepted)
        return;
    ShowOutputLabels();
    ComputePageGeometry();
}

QString TLayoutForm::NoneCaption() const {
    return tr_("<None>");
}

void TLayoutForm::EnableGridMenu() {
    menuIndex_ = Model.SelectedIndex();
    const TGridEnabling enabled = Model.GridMenuEnabling(menuIndex_);
    for (const TGridMenuItem& item : GridMenuItems)
        gridActions_[size_t(item.Command)]->setEnabled(enabled[item.Command]);
}

void TLayoutForm::RunGridCommand(TGridCommand command) {
    if (menuIndex_ < 0 || menuIndex_ >= Model.Pictures.size())
        return;
    int count = 1;
    if (command == TGridCommand::PictureLabeling) {
        ShowPictureLabeling(menuIndex_);
        menuIndex_ = -1;
        return;
    }
    if (command == TGridCommand::Multiply) {
        if (!multiply_)
            multiply_ = std::make_unique<TMultiplyForm>(this);
        multiply_->SetPicture(Model.Pictures[menuIndex_].FileName);
        if (RunDialog(*multiply_) != QDialog::Accepted)
            return;
        count = multiply_->Count();
    }
    Guarded([&] { Model.EditGrid(menuIndex_, command, count); });
    menuIndex_ = -1;
}

std::optional<bool> TLayoutForm::PrinterLandscape() const {
    if (!HasPrinter())
        return std::nullopt;
    return printer_.pageLayout().orientation() == QPageLayout::Landscape;
}

void TLayoutForm::FillPresetCombo() {
    const QSignalBlocker blocker(presetCombo);
    presetCombo->clear();
    presetCombo->addItems(Model.Presets.ComboEntries(NoneCaption()));
    presetCombo->setCurrentIndex(Model.Presets.ComboIndexOfCurrent());
    removePresetAction->setEnabled(Model.Presets.CanRemove());
}

void TLayoutForm::ApplyPresetOrientation() {
    const auto orientation =
        Model.Settings().Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (HasPrinter() && printer_.pageLayout().orientation() != orientation) {
        printer_.setPageOrientation(orientation);
        ShowPrinter();
    }
    ComputePageGeometry();
}

void TLayoutForm::ChoosePreset(int index) {
    Guarded([&] {
        Model.Presets.ChoosePreset(presetCombo->itemText(index), NoneCaption(), Model.Settings(),
                                   PrinterLandscape());
    });
    FillPresetCombo();
    UpdateControls();
    ApplyPresetOrientation();
}

void TLayoutForm::AddOrSavePreset() {
    if (!addPreset_)
        addPreset_ = std::make_unique<TdlgAddPreset>(this);
    addPreset_->Prepare(Model.Presets.NamedPresets(), Model.Presets.LastPreset());
    if (RunDialog(*addPreset_) != QDialog::Accepted)
        return;
    Guarded([&] {
        Model.Presets.AddPreset(addPreset_->PresetName, Model.Settings(), PrinterLandscape());
    });
    FillPresetCombo();
}

void TLayoutForm::RemovePreset() {
    bool removed = false;
    Guarded([&] { removed = Model.Presets.RemoveCurrentPreset(); });
    if (!removed)
        return;
    FillPresetCombo();
    UpdateControls();
    ApplyPresetOrientation();
}

namespace {

QString LayoutFilter() {
    return tr_("Layout Files (*.qly)");
}

// The arrow with an hourglass, from the start of loading until its end, however it ends.
class LoadingCursor {
public:
    LoadingCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~LoadingCursor() { QApplication::restoreOverrideCursor(); }
    LoadingCursor(const LoadingCursor&) = delete;
    LoadingCursor& operator=(const LoadingCursor&) = delete;
};

} // namespace

void TLayoutForm::OpenLayout() {
    QFileDialog dialog(this, tr_("Open Layout"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(LayoutFilter());
    dialog.setDefaultSuffix(QStringLiteral("qly"));
    const TDialogStart start = DialogStart(Model.OpenDialogName, Model.SaveDialogName,
                                           Model.CurrentDir, DefaultDialogFolder());
    dialog.setDirectory(start.Folder);
    if (!start.Name.isEmpty())
        dialog.selectFile(start.Path());
    if (RunDialog(dialog) != QDialog::Accepted)
        return;
    const QString fileName = dialog.selectedFiles().value(0);
    if (fileName.isEmpty())
        return;
    Model.OpenDialogName = fileName;
    LoadLayout(fileName);
}

void TLayoutForm::SaveLayout() {
    QFileDialog dialog(this, tr_("Save Layout"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(LayoutFilter());
    dialog.setDefaultSuffix(QStringLiteral("qly"));
    dialog.selectFile(
        DialogStart(Model.ProposedSaveName(), {}, Model.CurrentDir, DefaultDialogFolder()).Path());
    if (RunDialog(dialog) != QDialog::Accepted)
        return;
    const QString fileName = dialog.selectedFiles().value(0);
    if (fileName.isEmpty())
        return;
    Model.SaveDialogName = fileName;
    Guarded([&] { Model.SaveLayout(fileName, PrinterLandscape()); });
}

void TLayoutForm::LoadLayout(const QString& fileName) {
    statusLabel->setText(tr_("Building picture list..."));
    statusLabel->repaint();
    TLocatedLayout located;
    QString error;
    {
        const LoadingCursor cursor;
        try {
            located = Model.LoadLayout(fileName);
        } catch (const std::exception& e) {
            error = QString::fromStdString(e.what());
        }
        UpdateControls();
        if (error.isEmpty())
            ApplyPresetOrientation();
    }
    if (!error.isEmpty()) {
        ShowError(error);
        return;
    }
    if (located.Missing.size() == 1) {
        QString text = tr_("Could not find the file %s");
        text.replace(QLatin1String("%s"), QFileInfo(located.Missing.first()).fileName());
        QMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
        RunDialog(box);
    } else if (located.Missing.size() > 1) {
        Report().ShowMissing(located.Missing);
    }
    if (SyncMainList)
        SyncMainList(Model.CurrentDir, located.MultiFolder);
}

TReportForm& TLayoutForm::Report() {
    if (!report_)
        report_ = std::make_unique<TReportForm>(this);
    return *report_;
}
