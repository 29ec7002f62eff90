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
    : QDialog(parent), model_(session), session_(session), runDialog_(std::move(runDialog)) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setMinimumSize(MinimumWidth, MinimumHeight);
    QFont windowFont = font();
    windowFont.setFamily(LayoutFontFamily(ScreenPixelsPerInch(*this), windowFont.family()));
    setFont(windowFont);

    auto* columns = new QHBoxLayout;
    columns->addWidget(MakeLeftColumn());
    columns->addLayout(MakePreviewSide(), 1);
    statusBar_ = Named(new QStatusBar(this), "statusBar");
    statusLabel_ = Named(new QLabel(statusBar_), "statusLabel");
    statusBar_->addWidget(statusLabel_, 1);
    gridMenu_ = new TGridMenu(model_, runDialog_, this);
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->setSpacing(0);
    whole->addLayout(columns, 1);
    whole->addWidget(statusBar_);
    WireModel();

    // Never so low that the left column's controls are squeezed below their own height.
    setMinimumHeight(std::max(MinimumHeight, leftColumn_->layout()->minimumSize().height() +
                                                 statusBar_->sizeHint().height()));
    ReadStoredState();
    outputPanel_->ShowOutputLabels();
}

TLayoutForm::~TLayoutForm() = default;

void TLayoutForm::ShowForFolder(const QString& currentDir) {
    model_.SetCurrentDir(currentDir);
    exec();
}

QWidget* TLayoutForm::MakeLeftColumn() {
    leftColumn_ = Named(new TColumnPanel(this, [this] { PlaceTip(); }), "leftColumn");
    leftColumn_->setFixedWidth(240); // widened to its content once that is made
    leftColumn_->setAutoFillBackground(true);
    QPalette grey = leftColumn_->palette();
    grey.setColor(QPalette::Window, QColor(160, 160, 160));
    leftColumn_->setPalette(grey);

    settingsPanel_ = new TSettingsPanel(model_, runDialog_, leftColumn_);
    outputPanel_ = new TOutputPanel(model_, runDialog_, leftColumn_);
    connect(outputPanel_, &TOutputPanel::GeometryChanged, this, &TLayoutForm::ComputePageGeometry);
    connect(outputPanel_, &TOutputPanel::BusyChanged, this, &TLayoutForm::SetBusy);
    // Anchored to the bottom outside the column's layout, so that a short window hides it
    // rather than growing to make room for it (PlaceTip).
    tipLabel_ = Named(new QLabel(leftColumn_), "tipLabel");
    tipLabel_->setWordWrap(true);

    auto* panels = new QVBoxLayout(leftColumn_);
    panels->addWidget(settingsPanel_);
    panels->addWidget(outputPanel_);
    panels->addStretch(1);
    // Wider where the texts of the language need it (the output tabs in Spanish).
    leftColumn_->setFixedWidth(std::max(leftColumn_->width(), panels->minimumSize().width()));
    return leftColumn_;
}

QToolBar* TLayoutForm::MakeLayoutBar() {
    auto* bar = Named(new QToolBar(tr_("Layout"), this), "layoutBar");
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction* open =
        Named(bar->addAction(QIcon::fromTheme(QStringLiteral("document-open")), tr_("Open Layout")),
              "openLayoutAction");
    saveLayoutAction_ =
        Named(bar->addAction(QIcon::fromTheme(QStringLiteral("document-save")), tr_("Save Layout")),
              "saveLayoutAction");
    open->setToolTip(tr_("Opens a saved layout with pictures"));
    saveLayoutAction_->setToolTip(tr_("Saves the layout with links to the picture files"));
    connect(open, &QAction::triggered, this, &TLayoutForm::OpenLayout);
    connect(saveLayoutAction_, &QAction::triggered, this, &TLayoutForm::SaveLayout);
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
    presetBar_ = new TPresetBar(
        model_, runDialog_, [this] { return outputPanel_->PrinterLandscape(); }, this);
    connect(presetBar_, &TPresetBar::PresetApplied, this, [this] {
        UpdateControls();
        ApplyOrientation();
    });
    layoutBar_ = MakeLayoutBar();
    previewPanel_ = new TPreviewPanel(model_, this);
    pageButtons_ = new TPageButtons(
        model_,
        [this](void (TLayoutModel::*go)()) { Guarded(*this, runDialog_, [&] { (model_.*go)(); }); },
        this);

    auto* side = new QVBoxLayout;
    toolbarRow_ = new QBoxLayout(QBoxLayout::LeftToRight);
    toolbarRow_->addWidget(presetBar_);
    toolbarRow_->addWidget(layoutBar_);
    toolbarRow_->addStretch(1);
    side->addLayout(toolbarRow_);
    side->addWidget(previewPanel_, 1);
    side->addLayout(pageButtons_);
    return side;
}

void TLayoutForm::WireModel() {
    connect(previewPanel_, &TPreviewPanel::Repainting, pageButtons_, &TPageButtons::ShowPage);
    connect(previewPanel_, &TPreviewPanel::SizeShown, settingsPanel_,
            &TSettingsPanel::ShowSizeLabels);
    connect(previewPanel_, &TPreviewPanel::RenderFailed, statusLabel_, &QLabel::setText);
    connect(previewPanel_, &TPreviewPanel::MenuRequested, gridMenu_,
            [this](QPoint global) { gridMenu_->popup(global); });
    connect(previewPanel_, &TPreviewPanel::Clicked, this, &TLayoutForm::PreviewClicked);
    // Its new size rearranges the toolbars above it and places the page anew.
    previewPanel_->installEventFilter(this);
    connect(&model_, &TLayoutModel::RenderRequested, this, &TLayoutForm::RepaintPreview);
    connect(&model_, &TLayoutModel::StatusUpdated, this, &TLayoutForm::ShowStatus);
    connect(&model_, &TLayoutModel::CustomSpacingCancelled, this,
            &TLayoutForm::ShowCustomSpacingCancelled);
    connect(&model_, &TLayoutModel::PresetSelectionReset, presetBar_, &TPresetBar::ShowPresets);
}

bool TLayoutForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == previewPanel_ && event->type() == QEvent::Resize) {
        ArrangeToolbars();
        ComputePageGeometry();
    }
    return QDialog::eventFilter(watched, event);
}

void TLayoutForm::PlaceTip() {
    QLayout* panels = leftColumn_->layout();
    panels->activate();
    const QMargins margins = panels->contentsMargins();
    const int width = leftColumn_->width() - margins.left() - margins.right();
    const int height = tipLabel_->heightForWidth(width);
    tipLabel_->setGeometry(margins.left(), leftColumn_->height() - margins.bottom() - height, width,
                           height);
    const QRect output = outputPanel_->geometry();
    tipLabel_->setVisible(output.top() + output.height() < tipLabel_->y());
}

void TLayoutForm::ArrangeToolbars() {
    const int available = previewPanel_->width();
    const int presets = presetBar_->sizeHint().width();
    const int layouts = layoutBar_->sizeHint().width();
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
        model_.OpenPresets(state.Preset);
    } catch (const std::exception& e) {
        // The window still works, with the settings of a first run and nothing to choose.
        QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                        QString::fromStdString(e.what()), QMessageBox::Ok, this);
        runDialog_(box);
    }
    presetBar_->ShowPresets();
    model_.SetOutput(ReadOutputSettings(store));
    outputPanel_->SelectStoredTab(state.ActiveOutput);
}

void TLayoutForm::SaveState() {
    try {
        TSettingsStore store;
        WriteLayoutWindowState(store,
                               {frameGeometry().width(), frameGeometry().height(), isMaximized(),
                                model_.Presets().CurrentPreset(), outputPanel_->ActiveTab()});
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
    outputPanel_->ShowPrinterOrPdf();
    model_.ShowFirstPage();
    UpdateControls();
    QDialog::showEvent(event);
    ComputePageGeometry();
    if (!layoutFileToOpen_.isEmpty()) {
        // Loaded once the window is up, so that its messages have a window to stand on.
        const QString fileName = std::exchange(layoutFileToOpen_, QString());
        QTimer::singleShot(0, this, [this, fileName] {
            LoadLayout(fileName);
            model_.LayoutChosenToOpen(fileName);
        });
    }
}

void TLayoutForm::done(int result) {
    if (!closing_) {
        closing_ = true;
        // A change still settling in a spin edit counts before anything is saved.
        settingsPanel_->Flush();
        SaveState();
        if (model_.Presets().CurrentPreset() == NonePreset)
            Guarded(*this, runDialog_,
                    [&] { model_.SavePreset(NonePreset, outputPanel_->PrinterLandscape()); });
        presetBar_->ShowPresetWarnings();
        previewPanel_->Forget();
    }
    QDialog::done(result);
}

void TLayoutForm::UpdateControls() {
    UpdateLayoutStatus();
    settingsPanel_->ShowSettings();
}

void TLayoutForm::UpdateLayoutStatus() {
    model_.UpdateLayoutStatus();
}

void TLayoutForm::ShowStatus() {
    statusLabel_->setText(model_.Status().StatusText);
    tipLabel_->setText(model_.Status().Tip);
    PlaceTip(); // another text may wrap into more lines
    outputPanel_->EnableOutputs(model_.Status().OutputsEnabled);
    saveLayoutAction_->setEnabled(model_.Status().OutputsEnabled);
}

void TLayoutForm::ShowCustomSpacingCancelled() {
    settingsPanel_->ShowSpacingColours();
    QMessageBox box(QMessageBox::Information, windowTitle(),
                    tr_("Cell dimensions and spacing changed"), QMessageBox::Ok, this);
    runDialog_(box);
}

void TLayoutForm::ApplyOrientation() {
    outputPanel_->FollowSettingsOrientation();
    ComputePageGeometry();
}

void TLayoutForm::SetBusy(bool busy) {
    leftColumn_->setEnabled(!busy);
    presetBar_->setEnabled(!busy);
    layoutBar_->setEnabled(!busy);
    previewPanel_->setEnabled(!busy);
}

void TLayoutForm::ShowHelp() {
    emit HelpTopicRequested(HelpTopic);
}

void TLayoutForm::BackToBrowser() {
    close();
}

void TLayoutForm::ComputePageGeometry() {
    previewPanel_->ComputePageGeometry();
}

void TLayoutForm::RepaintPreview() {
    previewPanel_->RepaintPreview();
}

void TLayoutForm::PreviewClicked() {
    switch (model_.Click()) {
    case TPreviewClick::PictureLabeling:
        gridMenu_->ShowPictureLabeling(model_.SelectedIndex());
        break;
    case TPreviewClick::PageHeaderLabels:
        settingsPanel_->ShowLabeling(TLabelBand::PageHeader);
        break;
    case TPreviewClick::PageFooterLabels:
        settingsPanel_->ShowLabeling(TLabelBand::PageFooter);
        break;
    case TPreviewClick::Nothing:
        break;
    }
}
