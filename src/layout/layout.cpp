#include "layout/layout.h"

#include "core/session.h"
#include "layout/gridmenu.h"
#include "layout/guarded.h"
#include "layout/named.h"
#include "layout/outputpanel.h"
#include "layout/outputsettingsio.h"
#include "layout/pagebuttons.h"
#include "layout/pagepreview.h"
#include "layout/presetbar.h"
#include "layout/report.h"
#include "layout/settingspanel.h"
#include "layout/windowstate.h"
#include "platform/i18n.h"
#include "platform/settingsstore.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

const QString HelpTopic = QStringLiteral("Layout Window.htm");
// The smallest window, unless the toolbars need more width in the language in use.
constexpr int MinimumWidth = 665;
constexpr int MinimumHeight = 565;

// Qt shows a large-font screen as 96 logical dots per inch at a higher pixel ratio; their
// product is the screen's pixels per inch.
int ScreenPixelsPerInch(const QWidget& window) {
    const QScreen* screen = window.screen();
    return screen ? qRound(screen->logicalDotsPerInch() * screen->devicePixelRatio()) : 96;
}

// The left column: tells the window once its layout has placed the panels for the new size.
class TColumnPanel : public QWidget {
public:
    TColumnPanel(QWidget* parent, std::function<void()> resized)
        : QWidget(parent), resized_(std::move(resized)) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        resized_();
    }

private:
    std::function<void()> resized_;
};

} // namespace

TLayoutForm::TLayoutForm(TSession& session, QWidget* parent, TDialogRunner runDialog)
    : QDialog(parent), Model(session), session_(session), runDialog_(std::move(runDialog)) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setMinimumSize(MinimumWidth, MinimumHeight);
    QFont windowFont = font();
    windowFont.setFamily(LayoutFontFamily(ScreenPixelsPerInch(*this), windowFont.family()));
    setFont(windowFont);

    auto* columns = new QHBoxLayout;
    columns->addWidget(MakeLeftColumn());
    columns->addLayout(MakePreviewSide(), 1);
    statusBar = Named(new QStatusBar(this), "statusBar");
    statusLabel = Named(new QLabel(statusBar), "statusLabel");
    statusBar->addWidget(statusLabel, 1);
    gridMenu = new TGridMenu(Model, runDialog_, this);
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->setSpacing(0);
    whole->addLayout(columns, 1);
    whole->addWidget(statusBar);
    WireModel();

    // Never so low that the left column's controls are squeezed below their own height.
    setMinimumHeight(std::max(MinimumHeight, leftColumn->layout()->minimumSize().height() +
                                                 statusBar->sizeHint().height()));
    ReadStoredState();
    outputPanel->ShowOutputLabels();
}

TLayoutForm::~TLayoutForm() = default;

void TLayoutForm::ShowForFolder(const QString& currentDir) {
    Model.SetCurrentDir(currentDir);
    exec();
}

QWidget* TLayoutForm::MakeLeftColumn() {
    leftColumn = Named(new TColumnPanel(this, [this] { PlaceTip(); }), "leftColumn");
    leftColumn->setFixedWidth(240); // widened to its content once that is made
    leftColumn->setAutoFillBackground(true);
    QPalette grey = leftColumn->palette();
    grey.setColor(QPalette::Window, QColor(160, 160, 160));
    leftColumn->setPalette(grey);

    settingsPanel = new TSettingsPanel(Model, runDialog_, leftColumn);
    outputPanel = new TOutputPanel(Model, runDialog_, leftColumn);
    connect(outputPanel, &TOutputPanel::GeometryChanged, this, &TLayoutForm::ComputePageGeometry);
    connect(outputPanel, &TOutputPanel::BusyChanged, this, &TLayoutForm::SetBusy);
    // Anchored to the bottom outside the column's layout, so that a short window hides it
    // rather than growing to make room for it (PlaceTip).
    tipLabel = Named(new QLabel(leftColumn), "tipLabel");
    tipLabel->setWordWrap(true);

    auto* panels = new QVBoxLayout(leftColumn);
    panels->addWidget(settingsPanel);
    panels->addWidget(outputPanel);
    panels->addStretch(1);
    // Wider where the texts of the language need it (the output tabs in Spanish).
    leftColumn->setFixedWidth(std::max(leftColumn->width(), panels->minimumSize().width()));
    return leftColumn;
}

QToolBar* TLayoutForm::MakeLayoutBar() {
    auto* bar = Named(new QToolBar(tr_("Layout"), this), "layoutBar");
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction* open =
        Named(bar->addAction(QIcon::fromTheme(QStringLiteral("document-open")), tr_("Open Layout")),
              "openLayoutAction");
    saveLayoutAction =
        Named(bar->addAction(QIcon::fromTheme(QStringLiteral("document-save")), tr_("Save Layout")),
              "saveLayoutAction");
    open->setToolTip(tr_("Opens a saved layout with pictures"));
    saveLayoutAction->setToolTip(tr_("Saves the layout with links to the picture files"));
    connect(open, &QAction::triggered, this, &TLayoutForm::OpenLayout);
    connect(saveLayoutAction, &QAction::triggered, this, &TLayoutForm::SaveLayout);
    QAction* help =
        Named(bar->addAction(style()->standardIcon(QStyle::SP_DialogHelpButton), tr_("Help")),
              "helpAction");
    help->setToolTip(tr_("Help"));
    // The help button shows its icon only, its caption being the hint.
    if (auto* helpButton = qobject_cast<QToolButton*>(bar->widgetForAction(help)))
        helpButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QAction* back =
        Named(bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), tr_("Back to Browser")),
              "backAction");
    connect(help, &QAction::triggered, this, &TLayoutForm::ShowHelp);
    connect(back, &QAction::triggered, this, &TLayoutForm::BackToBrowser);
    return bar;
}

QLayout* TLayoutForm::MakePreviewSide() {
    presetBar = new TPresetBar(
        Model, runDialog_, [this] { return outputPanel->PrinterLandscape(); }, this);
    connect(presetBar, &TPresetBar::PresetApplied, this, [this] {
        UpdateControls();
        ApplyOrientation();
    });
    layoutBar = MakeLayoutBar();
    previewPanel = new TPreviewPanel(Model, this);
    pageButtons = new TPageButtons(
        Model,
        [this](void (TLayoutModel::*go)()) { Guarded(*this, runDialog_, [&] { (Model.*go)(); }); },
        this);

    auto* side = new QVBoxLayout;
    toolbarRow_ = new QBoxLayout(QBoxLayout::LeftToRight);
    toolbarRow_->addWidget(presetBar);
    toolbarRow_->addWidget(layoutBar);
    toolbarRow_->addStretch(1);
    side->addLayout(toolbarRow_);
    side->addWidget(previewPanel, 1);
    side->addLayout(pageButtons);
    return side;
}

void TLayoutForm::WireModel() {
    connect(previewPanel, &TPreviewPanel::Repainting, pageButtons, &TPageButtons::ShowPage);
    connect(previewPanel, &TPreviewPanel::SizeShown, settingsPanel,
            &TSettingsPanel::ShowSizeLabels);
    connect(previewPanel, &TPreviewPanel::RenderFailed, statusLabel, &QLabel::setText);
    connect(previewPanel, &TPreviewPanel::MenuRequested, gridMenu,
            [this](QPoint global) { gridMenu->popup(global); });
    connect(previewPanel, &TPreviewPanel::Clicked, this, &TLayoutForm::PreviewClicked);
    // Its new size rearranges the toolbars above it and places the page anew.
    previewPanel->installEventFilter(this);
    connect(&Model, &TLayoutModel::RenderRequested, this, &TLayoutForm::RepaintPreview);
    connect(&Model, &TLayoutModel::StatusUpdated, this, &TLayoutForm::ShowStatus);
    connect(&Model, &TLayoutModel::CustomSpacingCancelled, this,
            &TLayoutForm::ShowCustomSpacingCancelled);
    connect(&Model, &TLayoutModel::PresetSelectionReset, presetBar, &TPresetBar::ShowPresets);
}

bool TLayoutForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == previewPanel && event->type() == QEvent::Resize) {
        ArrangeToolbars();
        ComputePageGeometry();
    }
    return QDialog::eventFilter(watched, event);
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

void TLayoutForm::ReadStoredState() {
    const TSettingsStore store;
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 880, 660);
    const TLayoutWindowState state = ReadLayoutWindowState(store, screen);
    // Until the window manager has framed the window, the frame is not known: the stored
    // size stands for the inner size meanwhile (FitStoredOuterSize).
    storedOuterSize_ =
        QSize(std::max(state.Width, minimumWidth()), std::max(state.Height, minimumHeight()));
    resize(storedOuterSize_);
    if (state.Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    try {
        Model.OpenPresets(state.Preset);
    } catch (const std::exception& e) {
        // The window still works, with the settings of a first run and nothing to choose.
        QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                        QString::fromStdString(e.what()), QMessageBox::Ok, this);
        runDialog_(box);
    }
    presetBar->ShowPresets();
    Model.SetOutput(ReadOutputSettings(store));
    outputPanel->SelectStoredTab(state.ActiveOutput);
}

void TLayoutForm::SaveState() {
    try {
        TSettingsStore store;
        WriteLayoutWindowState(store,
                               {frameGeometry().width(), frameGeometry().height(), isMaximized(),
                                Model.Presets().CurrentPreset(), outputPanel->ActiveTab()});
    } catch (const SettingsWriteError& e) {
        ShowLayoutError(*this, runDialog_, QString::fromStdString(e.what()));
    }
}

// The frame becomes known some time after the window is mapped (on X11, when the window
// manager says how wide it is), and no event of its own tells when: every event is a chance
// to look, until the window is in its normal state with a frame. A maximized window keeps
// waiting, so that its normal size is right when the user restores it.
bool TLayoutForm::event(QEvent* event) {
    const bool result = QDialog::event(event);
    if (storedOuterSize_.isValid() && !fitQueued_ && isVisible() &&
        windowState() == Qt::WindowNoState && frameGeometry().size() != size()) {
        // Not within a paint or a resize of the window's own.
        fitQueued_ = true;
        QMetaObject::invokeMethod(this, &TLayoutForm::FitStoredOuterSize, Qt::QueuedConnection);
    }
    return result;
}

void TLayoutForm::FitStoredOuterSize() {
    fitQueued_ = false;
    if (!storedOuterSize_.isValid() || windowState() != Qt::WindowNoState)
        return;
    // A size given since (by the user, or by the window manager to fit the screen) stands.
    const QSize outer = std::exchange(storedOuterSize_, QSize());
    if (size() == outer)
        resize(outer - (frameGeometry().size() - size()));
}

void TLayoutForm::showEvent(QShowEvent* event) {
    setWindowTitle(QGuiApplication::applicationDisplayName() + QLatin1Char(' ') + tr_("Layout"));
    closing_ = false;
    outputPanel->ShowPrinterOrPdf();
    Model.ShowFirstPage();
    UpdateControls();
    QDialog::showEvent(event);
    ComputePageGeometry();
    if (!LayoutFileToOpen.isEmpty()) {
        // Loaded once the window is up, so that its messages have a window to stand on.
        const QString fileName = std::exchange(LayoutFileToOpen, QString());
        QTimer::singleShot(0, this, [this, fileName] {
            LoadLayout(fileName);
            Model.LayoutChosenToOpen(fileName);
        });
    }
}

void TLayoutForm::done(int result) {
    if (!closing_) {
        closing_ = true;
        // A change still settling in a spin edit counts before anything is saved.
        settingsPanel->Flush();
        SaveState();
        if (Model.Presets().CurrentPreset() == NonePreset)
            Guarded(*this, runDialog_,
                    [&] { Model.SavePreset(NonePreset, outputPanel->PrinterLandscape()); });
        presetBar->ShowPresetWarnings();
        previewPanel->Forget();
    }
    QDialog::done(result);
}

void TLayoutForm::UpdateControls() {
    UpdateLayoutStatus();
    settingsPanel->ShowSettings();
}

void TLayoutForm::UpdateLayoutStatus() {
    Model.UpdateLayoutStatus();
}

void TLayoutForm::ShowStatus() {
    statusLabel->setText(Model.Status().StatusText);
    tipLabel->setText(Model.Status().Tip);
    PlaceTip(); // another text may wrap into more lines
    outputPanel->EnableOutputs(Model.Status().OutputsEnabled);
    saveLayoutAction->setEnabled(Model.Status().OutputsEnabled);
}

void TLayoutForm::ShowCustomSpacingCancelled() {
    settingsPanel->ShowSpacingColours();
    QMessageBox box(QMessageBox::Information, windowTitle(),
                    tr_("Cell dimensions and spacing changed"), QMessageBox::Ok, this);
    runDialog_(box);
}

void TLayoutForm::ApplyOrientation() {
    outputPanel->FollowSettingsOrientation();
    ComputePageGeometry();
}

void TLayoutForm::SetBusy(bool busy) {
    leftColumn->setEnabled(!busy);
    presetBar->setEnabled(!busy);
    layoutBar->setEnabled(!busy);
    previewPanel->setEnabled(!busy);
}

void TLayoutForm::ShowHelp() {
    emit HelpTopicRequested(HelpTopic);
}

void TLayoutForm::BackToBrowser() {
    close();
}

void TLayoutForm::ComputePageGeometry() {
    previewPanel->ComputePageGeometry();
}

void TLayoutForm::RepaintPreview() {
    previewPanel->RepaintPreview();
}

void TLayoutForm::PreviewClicked() {
    switch (Model.Click()) {
    case TPreviewClick::PictureLabeling:
        gridMenu->ShowPictureLabeling(Model.SelectedIndex());
        break;
    case TPreviewClick::PageHeaderLabels:
        settingsPanel->ShowLabeling(TLabelBand::PageHeader);
        break;
    case TPreviewClick::PageFooterLabels:
        settingsPanel->ShowLabeling(TLabelBand::PageFooter);
        break;
    case TPreviewClick::Nothing:
        break;
    }
}
