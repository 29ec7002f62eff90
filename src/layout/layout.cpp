#include "layout/layout.h"

#include "core/session.h"
#include "core/storedplace.h"
#include "layout/addpreset.h"
#include "layout/dimension.h"
#include "layout/imageoptions.h"
#include "layout/margins.h"
#include "layout/multiply.h"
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
        form_->PaintBox1Paint(painter);
    }
    void mousePressEvent(QMouseEvent* event) override {
        pressed_ = event->button();
        form_->PaintBox1MouseDown(event->position().toPoint(), event->button(),
                                  event->globalPosition().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (pressed_ == Qt::LeftButton && event->button() == Qt::LeftButton &&
            rect().contains(event->position().toPoint()))
            form_->PictureLabeling1Click();
        pressed_ = Qt::NoButton;
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        form_->PaintBox1MouseMove(event->position().toPoint());
    }

private:
    TLayoutForm* form_;
    Qt::MouseButton pressed_ = Qt::NoButton;
};

TLayoutForm::TLayoutForm(TSession& session, QWidget* parent)
    : QDialog(parent), Model(session.MarkedPictures), cache_(PreviewCacheBytes), session_(session) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setMinimumSize(MinimumWidth, MinimumHeight);
    QFont windowFont = font();
    windowFont.setFamily(LayoutFontFamily(ScreenPixelsPerInch(*this), windowFont.family()));
    setFont(windowFont);

    CreateLeftColumn();
    CreateToolbars();
    CreatePreview();
    dxStatusBar1 = new QStatusBar(this);
    StatusPanel = new QLabel(dxStatusBar1);
    dxStatusBar1->addWidget(StatusPanel, 1);
    PopupMenu1 = new QMenu(this);
    for (const TGridMenuItem& item : GridMenuItems) {
        if (item.SeparatorBefore)
            PopupMenu1->addSeparator();
        QAction* action = PopupMenu1->addAction(tr_(item.Caption));
        connect(action, &QAction::triggered, this,
                [this, command = item.Command] { GridCommandClick(command); });
        gridActions_[size_t(item.Command)] = action;
    }
    PopupMenu1->setDefaultAction(gridActions_[size_t(TGridCommand::PictureLabeling)]);
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TLayoutForm::PopupMenu1Popup);

    auto* right = new QVBoxLayout;
    toolbarRow_ = new QBoxLayout(QBoxLayout::LeftToRight);
    toolbarRow_->addWidget(PresetBar);
    toolbarRow_->addWidget(LayoutBar);
    toolbarRow_->addStretch(1);
    right->addLayout(toolbarRow_);
    right->addWidget(PA_Paint, 1);
    auto* navigation = new QHBoxLayout;
    navigation->addStretch(1);
    navigation->addWidget(BB_First);
    navigation->addWidget(BB_Prev);
    navigation->addWidget(LA_Pagenumber);
    navigation->addWidget(BB_Next);
    navigation->addWidget(BB_Last);
    navigation->addStretch(1);
    right->addLayout(navigation);
    auto* columns = new QHBoxLayout;
    columns->addWidget(Panel1);
    columns->addLayout(right, 1);
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->setSpacing(0);
    whole->addLayout(columns, 1);
    whole->addWidget(dxStatusBar1);

    Model.Render = [this] { RepaintPreview(); };
    Model.StatusUpdated = [this] { ShowStatus(); };
    Model.CustomSpacingCancelled = [this] { ShowCustomSpacingCancelled(); };
    Model.PresetSelectionReset = [this] { FillPresetCombo(); };

    // Never so low that the left column's controls are squeezed below their own height.
    setMinimumHeight(std::max(MinimumHeight, Panel1->layout()->minimumSize().height() +
                                                 dxStatusBar1->sizeHint().height()));
    ReadStoredState();
    ShowOutputLabels();
}

TLayoutForm::~TLayoutForm() = default;

void TLayoutForm::CreateLeftColumn() {
    auto* column = new TColumnPanel(this);
    column->Resized = [this] { Panel1Resize(); };
    Panel1 = column;
    Panel1->setFixedWidth(240); // widened to its content once that is made
    Panel1->setAutoFillBackground(true);
    QPalette grey = Panel1->palette();
    grey.setColor(QPalette::Window, QColor(160, 160, 160));
    Panel1->setPalette(grey);

    auto* options = new QGroupBox(tr_("Layout Options"), Panel1);
    options->setAutoFillBackground(true);
    options->setPalette(palette());
    const auto spin = [&](int minimum, int maximum, int start) {
        auto* edit = new TSpinEdit(options);
        edit->setRange(minimum, maximum);
        edit->SetValueSilently(start);
        return edit;
    };
    RxED_Columns = spin(MinGrid, MaxGrid, 2);
    RxED_Rows = spin(MinGrid, MaxGrid, 3);
    RxED_Spacing = spin(MinSpacing, MaxSpacing, 10);
    RxED_Spacing->setSuffix(QStringLiteral(" %"));
    RxED_Spacing->installEventFilter(this);
    connect(RxED_Columns, &TSpinEdit::Settled, this, &TLayoutForm::RxED_ColumnsChange);
    connect(RxED_Rows, &TSpinEdit::Settled, this, &TLayoutForm::RxED_ColumnsChange);
    connect(RxED_Spacing, &TSpinEdit::Settled, this, &TLayoutForm::RxED_SpacingChange);
    CB_Borders = new QCheckBox(tr_("Draw Borders"), options);
    cbShadows = new QCheckBox(tr_("Soft Shadows"), options);
    connect(CB_Borders, &QCheckBox::clicked, this,
            [this](bool on) { Guarded([&] { Model.SetBorders(on); }); });
    connect(cbShadows, &QCheckBox::clicked, this,
            [this](bool on) { Guarded([&] { Model.SetShadows(on); }); });
    bbLabeling = new QPushButton(tr_("&Labeling..."), options);
    BB_Margins = new QPushButton(tr_("Page &Margins..."), options);
    connect(BB_Margins, &QPushButton::clicked, this, &TLayoutForm::BB_MarginsClick);
    auto* optionsLayout = new QGridLayout(options);
    const auto row = [&](const char* caption, QWidget* edit, int at) {
        auto* label = new QLabel(tr_(caption), options);
        label->setBuddy(edit);
        optionsLayout->addWidget(label, at, 0);
        optionsLayout->addWidget(edit, at, 1);
    };
    row(N_("Columns:"), RxED_Columns, 0);
    row(N_("Rows:"), RxED_Rows, 1);
    row(N_("Spacing:"), RxED_Spacing, 2);
    optionsLayout->addWidget(CB_Borders, 3, 0, 1, 2);
    optionsLayout->addWidget(cbShadows, 4, 0, 1, 2);
    optionsLayout->addWidget(bbLabeling, 5, 0, 1, 2);
    connect(bbLabeling, &QPushButton::clicked, this, [this] { bbLabelingClick(); });
    optionsLayout->addWidget(BB_Margins, 6, 0, 1, 2);

    auto* paCellSize = new QGroupBox(Panel1);
    paCellSize->setAutoFillBackground(true);
    paCellSize->setPalette(palette());
    LA_SizeTitle = new QLabel(paCellSize);
    LA_SizeInch = new QLabel(paCellSize);
    LA_SizeMM = new QLabel(paCellSize);
    BitBtn1 = new QPushButton(tr_("Dimension Wizard..."), paCellSize);
    CB_RotateBestFit = new QCheckBox(tr_("Rotate for best fit"), paCellSize);
    CB_GrowToFit = new QCheckBox(tr_("Grow to fill cell"), paCellSize);
    connect(CB_RotateBestFit, &QCheckBox::clicked, this,
            [this](bool on) { Guarded([&] { Model.SetRotateBestFit(on); }); });
    connect(CB_GrowToFit, &QCheckBox::clicked, this,
            [this](bool on) { Guarded([&] { Model.SetGrowToFit(on); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    auto* cellLayout = new QGridLayout(paCellSize);
    cellLayout->addWidget(LA_SizeTitle, 0, 0, 1, 2);
    cellLayout->addWidget(LA_SizeInch, 1, 0);
    cellLayout->addWidget(new QLabel(tr_("[inch]"), paCellSize), 1, 1);
    cellLayout->addWidget(LA_SizeMM, 2, 0);
    cellLayout->addWidget(new QLabel(QStringLiteral("[mm]"), paCellSize), 2, 1);
    cellLayout->addWidget(BitBtn1, 3, 0, 1, 2);
    cellLayout->addWidget(CB_RotateBestFit, 4, 0, 1, 2);
    cellLayout->addWidget(CB_GrowToFit, 5, 0, 1, 2);

    FashionPanel2 = new QGroupBox(tr_("Output"), Panel1);
    FashionPanel2->setAutoFillBackground(true);
    FashionPanel2->setPalette(palette());
    auto* outputLayout = new QVBoxLayout(FashionPanel2);
    apcOutput = new QTabWidget(FashionPanel2);
    // Every tab shows its whole caption; the column widens to them (below).
    apcOutput->setUsesScrollButtons(false);
    apcOutput->tabBar()->setElideMode(Qt::ElideNone);
    outputLayout->addWidget(apcOutput);
    CreateOutputTabs();

    // Anchored to the bottom outside the column's layout, so that a short window hides it
    // rather than growing to make room for it (Panel1Resize).
    LA_Tip = new QLabel(Panel1);
    LA_Tip->setWordWrap(true);

    auto* panels = new QVBoxLayout(Panel1);
    panels->addWidget(options);
    panels->addWidget(paCellSize);
    panels->addWidget(FashionPanel2);
    panels->addStretch(1);
    // Wider where the texts of the language need it (the output tabs in Spanish).
    Panel1->setFixedWidth(std::max(Panel1->width(), panels->minimumSize().width()));
}

void TLayoutForm::Panel1Resize() {
    QLayout* panels = Panel1->layout();
    panels->activate();
    const QMargins margins = panels->contentsMargins();
    const int width = Panel1->width() - margins.left() - margins.right();
    const int height = LA_Tip->heightForWidth(width);
    LA_Tip->setGeometry(margins.left(), Panel1->height() - margins.bottom() - height, width,
                        height);
    const QRect output = FashionPanel2->geometry();
    LA_Tip->setVisible(output.top() + output.height() < LA_Tip->y());
}

void TLayoutForm::CreateOutputTabs() {
    const auto tab = [&](const QString& caption) {
        auto* page = new QWidget(apcOutput);
        apcOutput->addTab(page, caption);
        return page;
    };
    atsPrinter = tab(tr_("Printer"));
    atsPDF = tab(tr_("  PDF"));
    atsImage = tab(tr_("Image"));

    LA_Printer = new QLabel(atsPrinter);
    LA_Printer->setWordWrap(true);
    BB_PrinterSetup = new QPushButton(tr_("Printer &Setup..."), atsPrinter);
    BB_Print = new QPushButton(tr_("&Print..."), atsPrinter);
    auto* printerLayout = new QVBoxLayout(atsPrinter);
    printerLayout->addWidget(LA_Printer);
    printerLayout->addWidget(BB_PrinterSetup);
    printerLayout->addWidget(BB_Print);

    laPDFPageSize = new QLabel(atsPDF);
    laPDFDPI = new QLabel(atsPDF);
    bbPDFOptions = new QPushButton(tr_("PDF Settings..."), atsPDF);
    bbOutputPDF = new QPushButton(tr_("Save PDF File..."), atsPDF);
    auto* pdfLayout = new QVBoxLayout(atsPDF);
    pdfLayout->addWidget(laPDFPageSize);
    pdfLayout->addWidget(laPDFDPI);
    pdfLayout->addWidget(bbPDFOptions);
    pdfLayout->addWidget(bbOutputPDF);

    laImagePixels = new QLabel(atsImage);
    laImageDPI = new QLabel(atsImage);
    bbImageOptions = new QPushButton(tr_("Image Settings..."), atsImage);
    bbSaveImage = new QPushButton(tr_("Save Image File..."), atsImage);
    auto* imageLayout = new QVBoxLayout(atsImage);
    imageLayout->addWidget(laImagePixels);
    imageLayout->addWidget(laImageDPI);
    imageLayout->addWidget(bbImageOptions);
    imageLayout->addWidget(bbSaveImage);

    connect(BB_Print, &QPushButton::clicked, this, &TLayoutForm::BB_PrintClick);
    connect(BB_PrinterSetup, &QPushButton::clicked, this, &TLayoutForm::BB_PrinterSetupClick);
    connect(bbOutputPDF, &QPushButton::clicked, this, &TLayoutForm::bbOutputPDFClick);
    connect(bbSaveImage, &QPushButton::clicked, this, &TLayoutForm::bbSaveImageClick);
    connect(bbPDFOptions, &QPushButton::clicked, this, &TLayoutForm::bbPDFOptionsClick);
    connect(bbImageOptions, &QPushButton::clicked, this, &TLayoutForm::bbImageOptionsClick);
    connect(apcOutput, &QTabWidget::currentChanged, this, &TLayoutForm::apcOutputChange);
}

void TLayoutForm::CreateToolbars() {
    PresetBar = new QToolBar(tr_("Preset"), this);
    PresetBar->addWidget(new QLabel(tr_("Preset") + QLatin1Char(' '), PresetBar));
    dxBarCombo1 = new QComboBox(PresetBar);
    dxBarCombo1->setToolTip(tr_("List of presets"));
    dxBarCombo1->setMinimumContentsLength(12);
    PresetBar->addWidget(dxBarCombo1);
    connect(dxBarCombo1, &QComboBox::activated, this, &TLayoutForm::dxBarCombo1Change);
    // Icons only, so that both bars fit beside each other; the captions are the hints.
    dxbAddPreset = PresetBar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                        tr_("Add/Save preset"));
    dxbRemovePreset =
        PresetBar->addAction(style()->standardIcon(QStyle::SP_TrashIcon), tr_("Remove preset"));
    dxbRemovePreset->setToolTip(tr_("Remove current preset"));
    connect(dxbAddPreset, &QAction::triggered, this, &TLayoutForm::dxbAddPresetClick);
    connect(dxbRemovePreset, &QAction::triggered, this, &TLayoutForm::dxbRemovePresetClick);

    LayoutBar = new QToolBar(tr_("Layout"), this);
    LayoutBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    dxbOpenLayout =
        LayoutBar->addAction(QIcon::fromTheme(QStringLiteral("document-open")), tr_("Open Layout"));
    dxbSaveLayout =
        LayoutBar->addAction(QIcon::fromTheme(QStringLiteral("document-save")), tr_("Save Layout"));
    dxbOpenLayout->setToolTip(tr_("Opens a saved layout with pictures"));
    dxbSaveLayout->setToolTip(tr_("Saves the layout with links to the picture files"));
    connect(dxbOpenLayout, &QAction::triggered, this, &TLayoutForm::BB_OpenClick);
    connect(dxbSaveLayout, &QAction::triggered, this, &TLayoutForm::BB_SaveClick);
    dxBarButton1 =
        LayoutBar->addAction(style()->standardIcon(QStyle::SP_DialogHelpButton), tr_("Help"));
    dxBarButton1->setToolTip(tr_("Help"));
    // The help button shows its icon only, its caption being the hint.
    if (auto* helpButton = qobject_cast<QToolButton*>(LayoutBar->widgetForAction(dxBarButton1)))
        helpButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    dxbClose =
        LayoutBar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), tr_("Back to Browser"));
    connect(dxBarButton1, &QAction::triggered, this, &TLayoutForm::dxBarButton1Click);
    connect(dxbClose, &QAction::triggered, this, &TLayoutForm::dxbCloseClick);
}

void TLayoutForm::CreatePreview() {
    PA_Paint = new QWidget(this);
    PA_Paint->setFocusPolicy(Qt::ClickFocus);
    PA_Paint->setMinimumSize(100, 100);
    PA_Paint->installEventFilter(this);
    PaintBox1 = new TPreviewBox(this, PA_Paint);
    BB_First = new QPushButton(tr_("&First"), this);
    BB_Prev = new QPushButton(tr_("P&rev"), this);
    LA_Pagenumber = new QLabel(this);
    LA_Pagenumber->setAlignment(Qt::AlignCenter);
    LA_Pagenumber->setMinimumWidth(80);
    BB_Next = new QPushButton(tr_("&Next"), this);
    BB_Last = new QPushButton(tr_("La&st"), this);
    connect(BB_First, &QPushButton::clicked, this, [this] { Guarded([&] { Model.GoFirst(); }); });
    connect(BB_Prev, &QPushButton::clicked, this, [this] { Guarded([&] { Model.GoPrev(); }); });
    connect(BB_Next, &QPushButton::clicked, this, [this] { Guarded([&] { Model.GoNext(); }); });
    connect(BB_Last, &QPushButton::clicked, this, [this] { Guarded([&] { Model.GoLast(); }); });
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
    const QSignalBlocker blocker(apcOutput);
    apcOutput->setCurrentIndex(active);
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
        store.WriteInteger(Layout, QStringLiteral("ActiveOutput"), apcOutput->currentIndex());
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
    LA_Printer->setText(printer_.printerName());
    UseDeviceResolution(printer_);
    Model.PrinterPage = ReadPrinterPage(printer_);
}

void TLayoutForm::ShowOutputLabels() {
    const TOutputSettings& output = Model.Output;
    laPDFPageSize->setText(QString::fromLatin1(PageSizeAt(output.PDFSizeIndex).Name));
    laPDFDPI->setText(QStringLiteral("%1 dpi").arg(output.PdfDpi));
    laImagePixels->setText(
        QStringLiteral("%1 x %2").arg(output.OutImageWidth).arg(output.OutImageHeight));
    laImageDPI->setText(QStringLiteral("%1 dpi").arg(output.OutImageDpi));
}

void TLayoutForm::showEvent(QShowEvent* event) {
    setWindowTitle(QGuiApplication::applicationDisplayName() + QLatin1Char(' ') + tr_("Layout"));
    closing_ = false;
    if (HasPrinter()) {
        apcOutput->setTabEnabled(0, true);
        printer_.setPageOrientation(Model.Settings().Landscape ? QPageLayout::Landscape
                                                               : QPageLayout::Portrait);
        ShowPrinter();
    } else {
        const QSignalBlocker blocker(apcOutput);
        LA_Printer->clear();
        apcOutput->setCurrentIndex(1);
        apcOutput->setTabEnabled(0, false);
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
        for (TSpinEdit* edit : {RxED_Columns, RxED_Rows, RxED_Spacing})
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
    const int available = PA_Paint->width();
    const int presets = PresetBar->sizeHint().width();
    const int layouts = LayoutBar->sizeHint().width();
    const bool oneRow = ToolbarsShareARow(available, toolbarRow_->spacing(), {presets, layouts});
    toolbarRow_->setDirection(oneRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Stacked, each bar still shows all its items: the window keeps the width they need.
    const int besidePreview = width() - available;
    setMinimumWidth(std::max(MinimumWidth, besidePreview + std::max(presets, layouts)));
}

bool TLayoutForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == PA_Paint && event->type() == QEvent::Resize) {
        ArrangeToolbars();
        ComputePageGeometry();
    } else if (watched == RxED_Spacing &&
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
    const TLayoutSettings& s = Model.Settings();
    RxED_Columns->SetValueSilently(s.Columns);
    RxED_Rows->SetValueSilently(s.Rows);
    RxED_Spacing->SetValueSilently(s.Spacing);
    RecolourSpacing(RxED_Spacing->hasFocus());
    for (QCheckBox* box : {CB_Borders, cbShadows, CB_RotateBestFit, CB_GrowToFit}) {
        const QSignalBlocker blocker(box);
        box->setChecked(box == CB_Borders         ? s.PictureBorder == 1
                        : box == cbShadows        ? s.DropShadow
                        : box == CB_RotateBestFit ? s.RotateBestFit
                                                  : s.GrowToFit);
    }
}

void TLayoutForm::UpdateLayoutStatus() {
    Model.UpdateLayoutStatus();
}

void TLayoutForm::ShowStatus() {
    StatusPanel->setText(Model.Status.StatusText);
    LA_Tip->setText(Model.Status.Tip);
    Panel1Resize(); // another text may wrap into more lines
    for (QWidget* button : {static_cast<QWidget*>(BB_Print), static_cast<QWidget*>(bbOutputPDF),
                            static_cast<QWidget*>(bbSaveImage)})
        button->setEnabled(Model.Status.OutputsEnabled);
    dxbSaveLayout->setEnabled(Model.Status.OutputsEnabled);
}

void TLayoutForm::RecolourSpacing(bool focused) {
    QPalette colours = RxED_Spacing->style()->standardPalette();
    if (Model.Settings().CustomSpacing) {
        const QColor face = colours.color(QPalette::Button);
        colours.setColor(QPalette::Text, face);
        if (!focused)
            colours.setColor(QPalette::Base, face);
    }
    RxED_Spacing->setPalette(colours);
}

void TLayoutForm::ShowCustomSpacingCancelled() {
    RecolourSpacing(RxED_Spacing->hasFocus());
    QMessageBox box(QMessageBox::Information, windowTitle(),
                    tr_("Cell dimensions and spacing changed"), QMessageBox::Ok, this);
    RunDialog(box);
}

void TLayoutForm::RxED_ColumnsChange() {
    if (!isVisible())
        return;
    Guarded([&] { Model.SetGrid(RxED_Columns->value(), RxED_Rows->value()); });
}

void TLayoutForm::RxED_SpacingChange() {
    if (!isVisible())
        return;
    Guarded([&] { Model.SetSpacing(RxED_Spacing->value()); });
}

void TLayoutForm::BB_MarginsClick() {
    if (!margins_)
        margins_ = std::make_unique<TMarginsForm>(Model.Settings(), this);
    const TLayoutSettings before = Model.Settings();
    if (RunDialog(*margins_) == QDialog::Accepted)
        Guarded([&] { Model.MarginsConfirmed(before); });
}

void TLayoutForm::apcOutputChange(int index) {
    apcOutput->repaint();
    Model.Target = TargetOfTab(index);
    ComputePageGeometry();
    Model.TargetChanged();
}

void TLayoutForm::dxBarButton1Click() {
    if (ShowHelp)
        ShowHelp(HelpTopic);
}

void TLayoutForm::dxbCloseClick() {
    close();
}

void TLayoutForm::ComputePageGeometry() {
    if (!isVisible())
        return;
    Model.ComputeGeometry(PA_Paint->size());
    const TPreviewPlacement& place = Model.Geometry.Preview;
    if (!place.Valid) {
        PaintBox1->hide();
        return;
    }
    PaintBox1->show();
    if (PaintBox1->geometry() == place.PaintBox)
        RepaintPreview();
    else
        PaintBox1->setGeometry(place.PaintBox);
}

void TLayoutForm::UpdatePageNavigation() {
    const TPageNavigation nav = Model.Navigation();
    LA_Pagenumber->setText(nav.Label);
    BB_First->setEnabled(nav.First);
    BB_Prev->setEnabled(nav.Prev);
    BB_Next->setEnabled(nav.Next);
    BB_Last->setEnabled(nav.Last);
}

void TLayoutForm::RepaintPreview() {
    UpdatePageNavigation();
    if (!isVisible() || !Model.Geometry.Preview.Valid)
        return;
    {
        const PaintingScope painting(Painting);
        try {
            PreviewBitmap = Model.RenderPreview(PaintBox1->size(), &cache_);
        } catch (const std::exception& e) {
            PreviewBitmap = QImage(PaintBox1->size(), QImage::Format_RGB32);
            PreviewBitmap.fill(Qt::white);
            StatusPanel->setText(QString::fromStdString(e.what()));
        }
    }
    ShowSizeLabels();
    PaintBox1->update();
}

void TLayoutForm::ShowSizeLabels() {
    LA_SizeTitle->setText(Model.SizeTitle);
    LA_SizeInch->setText(Model.SizeInch);
    LA_SizeMM->setText(Model.SizeMillimetre);
}

void TLayoutForm::PaintBox1Paint(QPainter& painter) {
    if (!isActiveWindow())
        RefreshPending = true;
    const QSize box = PaintBox1->size();
    if (PreviewBitmap.size() != box) {
        // While the new page is made, the old one stretched, when it has the same
        // orientation (a square one has none).
        if (!PreviewBitmap.isNull()) {
            const double rb = double(box.width()) / box.height();
            const double rp = double(PreviewBitmap.width()) / PreviewBitmap.height();
            if ((rb < 1 && rp < 1) || (rb > 1 && rp > 1))
                painter.drawImage(PaintBox1->rect(), PreviewBitmap);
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

void TLayoutForm::PaintBox1MouseDown(QPoint point, Qt::MouseButton button, QPoint global) {
    if (Model.Pictures.isEmpty())
        return;
    PA_Paint->setFocus();
    const int before = Model.State.SelectedHit;
    if (!Model.MouseDown(point))
        return;
    if (Model.State.SelectedHit != before)
        PaintBox1->update();
    if (button == Qt::RightButton && !PopupMenu1->actions().isEmpty()) {
        PopupMenu1->popup(global);
    }
}

void TLayoutForm::PaintBox1MouseMove(QPoint point) {
    if (Painting || !isActiveWindow())
        return;
    if (!Model.Pictures.isEmpty() && RefreshPending) {
        PaintBox1->repaint();
        RefreshPending = false;
    }
    if (Model.MouseMove(point))
        PaintBox1->update();
    ShowSizeLabels();
}

void TLayoutForm::PictureLabeling1Click() {
    switch (Model.Click()) {
    case TPreviewClick::PictureLabeling:
        ShowPictureLabeling(Model.SelectedIndex());
        break;
    case TPreviewClick::PageHeaderLabels:
        bbLabelingClick(TLabelBand::PageHeader);
        break;
    case TPreviewClick::PageFooterLabels:
        bbLabelingClick(TLabelBand::PageFooter);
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

void TLayoutForm::bbLabelingClick(std::optional<TLabelBand> front) {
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

void TLayoutForm::BitBtn1Click() {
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
    const TLayoutSettings& s = Model.Settings();
    RxED_Columns->SetValueSilently(s.Columns);
    RxED_Rows->SetValueSilently(s.Rows);
    RxED_Spacing->SetValueSilently(s.Spacing);
    RecolourSpacing(RxED_Spacing->hasFocus());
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
    Panel1->setEnabled(!busy);
    PresetBar->setEnabled(!busy);
    LayoutBar->setEnabled(!busy);
    PA_Paint->setEnabled(!busy);
}

void TLayoutForm::BB_PrintClick() {
    Guarded([&] { PrintWithDialog(this, printer_, Source(), Progress(), OutputHooks()); });
}

void TLayoutForm::BB_PrinterSetupClick() {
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

void TLayoutForm::bbOutputPDFClick() {
    Guarded([&] { SavePdfWithDialog(this, LastPdfName, Source(), Progress(), OutputHooks()); });
}

void TLayoutForm::bbSaveImageClick() {
    Guarded([&] { SaveImageWithDialog(this, LastImageName, Source(), Progress(), OutputHooks()); });
}

void TLayoutForm::bbPDFOptionsClick() {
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

void TLayoutForm::bbImageOptionsClick() {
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

void TLayoutForm::PopupMenu1Popup() {
    menuIndex_ = Model.SelectedIndex();
    const TGridEnabling enabled = Model.GridMenuEnabling(menuIndex_);
    for (const TGridMenuItem& item : GridMenuItems)
        gridActions_[size_t(item.Command)]->setEnabled(enabled[item.Command]);
}

void TLayoutForm::GridCommandClick(TGridCommand command) {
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
    const QSignalBlocker blocker(dxBarCombo1);
    dxBarCombo1->clear();
    dxBarCombo1->addItems(Model.Presets.ComboEntries(NoneCaption()));
    dxBarCombo1->setCurrentIndex(Model.Presets.ComboIndexOfCurrent());
    dxbRemovePreset->setEnabled(Model.Presets.CanRemove());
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

void TLayoutForm::dxBarCombo1Change(int index) {
    Guarded([&] {
        Model.Presets.ChoosePreset(dxBarCombo1->itemText(index), NoneCaption(), Model.Settings(),
                                   PrinterLandscape());
    });
    FillPresetCombo();
    UpdateControls();
    ApplyPresetOrientation();
}

void TLayoutForm::dxbAddPresetClick() {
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

void TLayoutForm::dxbRemovePresetClick() {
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

void TLayoutForm::BB_OpenClick() {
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

void TLayoutForm::BB_SaveClick() {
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
    StatusPanel->setText(tr_("Building picture list..."));
    StatusPanel->repaint();
    TLocatedLayout located;
    QString error;
    {
        const LoadingCursor cursor;
        try {
            located = Model.LoadLayout(fileName);
            session_.ClearPicturePool();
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
