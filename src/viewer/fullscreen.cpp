/*
 * Runs the full-screen viewer dialog. The constructor builds the image view, the overlay and
 * control panels, the actions and the context menu, then applies the stored settings; the
 * destructor abandons reads and writes the settings back. Showing goes through ShowCurrent, which
 * finds a picture from currentIndex_ in direction_, records its path and hands that path to the
 * load sequence, which calls back Display, Blank, NextPath, PendingChanged and FullSize. Deletion
 * and ticking go by shownPath_, because the list may change under the index.
 */
#include "viewer/fullscreen.h"

#include "core/picturesource.h"
#include "core/programoptions.h"
#include "core/session.h"
#include "platform/i18n.h"
#include "platform/settingsstore.h"
#include "platform/translation.h"
#include "platform/widgets/imageview.h"
#include "viewer/deletion.h"
#include "viewer/loader.h"
#include "viewer/navigation.h"
#include "viewer/overlaypanels.h"
#include "viewer/overlays.h"
#include "viewer/paneldrag.h"
#include "viewer/printmarkpanel.h"
#include "viewer/slideshowpanel.h"

#include <QApplication>
#include <QColorDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

namespace {

using TOverlay = TOverlayPanels::TOverlay;

// Uses the window's screen, else the primary one; with no screen at all, 1024 by 768 is used.
QSize ScreenSizeOf(const QWidget* widget) {
    const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(1024, 768);
}

// Asks for pictures at the screen's size in device pixels: 1920 by 1080 at a ratio of 1.5 gives
// 2880 by 1620.
std::unique_ptr<TPictureLoader> DefaultLoader(QSize screenSize, qreal pixelRatio) {
    auto loader = std::make_unique<TThreadedPictureLoader>();
    loader->SetRequestedSize(screenSize * pixelRatio);
    return loader;
}

// The user in message boxes and the colour dialog, the keyboard, and the real files.
class TUserPrompts : public TViewerPrompts {
public:
    bool Confirm(QWidget& parent, const QString& text) override {
        return QMessageBox::question(&parent, QApplication::applicationDisplayName(), text,
                                     QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    }
    void ReportError(QWidget& parent, const QString& text) override {
        QMessageBox::warning(&parent, QApplication::applicationDisplayName(), text);
    }
    std::optional<QColor> ChooseColor(QWidget& parent, const QColor& initial) override {
        const QColor chosen = QColorDialog::getColor(initial, &parent);
        // The dialog returns an invalid colour when cancelled, which becomes no value.
        return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
    }
    bool CtrlHeld() override {
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    }
    TOutcome RemoveFile(const QString& path, bool permanent) override {
        return ::RemoveFile(path, permanent);
    }
};

// A deletion asks the viewer's prompts, over the viewer.
class TViewerDeletion : public TDeletionHooks {
public:
    // Borrows the window and the prompts, so it must not outlive either; DeleteCurrent keeps it on
    // its stack.
    TViewerDeletion(QWidget& window, TViewerPrompts& prompts)
        : window_(window), prompts_(prompts) {}
    bool Confirm(const QString& path, bool permanent) const override {
        return prompts_.Confirm(window_, DeletionQuestion(path, permanent));
    }
    TOutcome Remove(const QString& path, bool permanent) const override {
        return prompts_.RemoveFile(path, permanent);
    }
    void Report(const QString& message) const override { prompts_.ReportError(window_, message); }

private:
    QWidget& window_;
    TViewerPrompts& prompts_;
};

} // namespace

// loader_ and prompts_ are declared before loads_, which takes the loader by reference, so they
// are built first and that order must stay.
TFullScreenForm::TFullScreenForm(TSession& session, const TTranslator& translator,
                                 TPictureSource& list, std::unique_ptr<TPictureLoader> loader,
                                 std::unique_ptr<TViewerPrompts> prompts, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), session_(session),
      translator_(translator), list_(list),
      loader_(loader ? std::move(loader) : DefaultLoader(ScreenSizeOf(this), devicePixelRatioF())),
      prompts_(prompts ? std::move(prompts) : std::make_unique<TUserPrompts>()),
      loads_(*loader_, *this) {
    setWindowTitle(tr_("Viewer"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::gray);
    setPalette(background);
    resize(ScreenSizeOf(this));

    CreateView();
    CreatePanels();
    // The actions must exist before ConnectActions and before ApplySettings, which sets
    // showControlPanel's check.
    actions_ = CreateViewerActions(this);
    contextMenu_ = CreateViewerMenu(actions_, this);
    ConnectActions();
    // Needs the panels' sizes, so it runs after CreatePanels.
    RestoreDefaultPositions();
    ApplySettings(ReadViewerSettings(TSettingsStore()));
}

TFullScreenForm::~TFullScreenForm() {
    // Outstanding reads are abandoned before the settings are written and the members are
    // destroyed.
    loads_.AbandonAll();
    // A failure to write the settings is reported rather than thrown, since an exception must not
    // escape a destructor.
    try {
        TSettingsStore store;
        WriteViewerSettings(store, CurrentSettings());
    } catch (const std::exception& error) {
        prompts_->ReportError(*this, QString::fromUtf8(error.what()));
    }
}

void TFullScreenForm::CreateView() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    imageView_ = new TImageView(this);
    imageView_->setObjectName(QStringLiteral("imageView"));
    imageView_->SetBackground(Qt::black);
    layout->addWidget(imageView_);
    connect(imageView_, &TImageView::ViewChanged, this, &TFullScreenForm::ViewChanged);
}

void TFullScreenForm::CreatePanels() {
    // The colour dialog is reached through prompts_, so tests can answer it.
    overlays_ = new TOverlayPanels(imageView_, [this](const QColor& initial) {
        return prompts_->ChooseColor(*this, initial);
    });
    printMarkPanel_ = new TPrintMarkPanel(this);
    connect(printMarkPanel_, &TPrintMarkPanel::Clicked, this, &TFullScreenForm::TickShown);
    slideShowPanel_ = new TSlideShowPanel(this);
    connect(slideShowPanel_, &TSlideShowPanel::NextSlide, this, &TFullScreenForm::ShowNextSlide);
    // Lets the user drag both overlays and both control panels.
    auto* dragger = new TPanelDragger(this);
    for (QWidget* panel :
         QList<QWidget*>{overlays_->Panel(TOverlay::FileName), overlays_->Panel(TOverlay::FileData),
                         slideShowPanel_, printMarkPanel_})
        dragger->Watch(panel);
}

void TFullScreenForm::ConnectActions() {
    const TViewerActions& a = actions_;
    // Each action is paired with its handler; checkable actions read their check after the trigger
    // has flipped it.
    const std::pair<QAction*, std::function<void()>> handlers[] = {
        {a.next, [this] { ShowNext(); }},
        {a.previous, [this] { ShowPrevious(); }},
        {a.startStop, [this] { StartStopSlideShow(); }},
        {a.pause, [this] { slideShowPanel_->Pause(); }},
        {a.showControlPanel,
         [this] { slideShowPanel_->SetShowControlPanel(actions_.showControlPanel->isChecked()); }},
        {a.zoomIn, [this] { Zoom(TZoomCommand::ZoomIn); }},
        {a.zoomOut, [this] { Zoom(TZoomCommand::ZoomOut); }},
        {a.fitToScreen, [this] { Zoom(TZoomCommand::FitToScreen); }},
        {a.originalSize, [this] { Zoom(TZoomCommand::OriginalSize); }},
        {a.fitToWidth, [this] { Zoom(TZoomCommand::FitToWidth); }},
        {a.fitToHeight, [this] { Zoom(TZoomCommand::FitToHeight); }},
        {a.stretch, [this] { Zoom(TZoomCommand::Stretch); }},
        {a.rotateLeft, [this] { Rotate(-1); }},
        {a.rotateRight, [this] { Rotate(1); }},
        {a.showFilename,
         [this] { SwitchOverlay(TOverlay::FileName, actions_.showFilename->isChecked()); }},
        {a.showFileData,
         [this] { SwitchOverlay(TOverlay::FileData, actions_.showFileData->isChecked()); }},
        {a.showPrintMark, [this] { SwitchPrintMark(actions_.showPrintMark->isChecked()); }},
        {a.restoreDefaultPosition, [this] { RestoreDefaultPositions(); }},
        {a.markForPrinting, [this] { MarkForPrinting(); }},
        {a.deleteFile, [this] { DeleteCurrent(false); }},
        {a.close, [this] { CloseViewer(); }},
    };
    for (const auto& [action, handler] : handlers)
        connect(action, &QAction::triggered, this, handler);
}

void TFullScreenForm::Blank() {
    imageView_->Clear();
}

// The item after the current one in the last direction, for the load sequence to read ahead; empty
// when NextIndex finds none.
QString TFullScreenForm::NextPath() {
    const int next = NextIndex(list_, currentIndex_, direction_);
    return next < 0 ? QString() : list_.FullPath(next);
}

void TFullScreenForm::PendingChanged() {
    UpdateViewCursor();
}

void TFullScreenForm::FullSize(const TLoadedPicture& picture) {
    imageView_->SetSharperPicture(picture.picture);
}

void TFullScreenForm::ApplySettings(const TViewerSettings& settings) {
    overlays_->Apply(settings);
    actions_.showControlPanel->setChecked(settings.ShowControlPanel);
    slideShowPanel_->Apply(settings);
}

TViewerSettings TFullScreenForm::CurrentSettings() const {
    TViewerSettings settings;
    overlays_->Store(settings);
    slideShowPanel_->Store(settings);
    return settings;
}

QSize TFullScreenForm::ScreenSize() const {
    return ScreenSizeOf(this);
}

// An empty list returns without opening. Waiting up to FirstPictureWait before exec lets a quick
// read appear without an empty screen; the slide show starts only after that wait.
int TFullScreenForm::Open(int start, bool slideShow) {
    if (list_.Count() == 0)
        return -1;
    resize(ScreenSize());
    if (!ShowItem(start))
        return -1;
    WaitForShown(QDeadlineTimer(FirstPictureWait));
    if (slideShow)
        StartStopSlideShow();
    setWindowState(Qt::WindowFullScreen);
    exec();
    return currentIndex_;
}

bool TFullScreenForm::ShowItem(int index) {
    currentIndex_ = index;
    return ShowCurrent();
}

// FindPicture searches from currentIndex_ in direction_; when it finds nothing, the viewer closes.
// The overlays and the print mark follow the found item, and the path is kept so that later
// deletion and ticking still find it after the list reorders.
bool TFullScreenForm::ShowCurrent() {
    const int found = FindPicture(list_, currentIndex_, direction_);
    if (found < 0) {
        CloseViewer();
        return false;
    }
    currentIndex_ = found;
    shownPath_ = list_.FullPath(found);
    UpdateOverlays();
    loads_.Show(shownPath_);
    // After the step, so that the zoom of the picture left behind asks for nothing.
    if (session_.Options().ResetZoom) {
        imageView_->SetZoom(100.0, false);
        imageView_->SetAutoFit(session_.Options().Reduce, session_.Options().Magnify);
    }
    printMarkPanel_->SetMarked(list_.IsTicked(found));
    UpdateViewCursor();
    return true;
}

void TFullScreenForm::WaitForShown(QDeadlineTimer deadline) {
    // Wakes the wait at the deadline when nothing else does.
    QTimer wakeUp;
    if (!deadline.isForever())
        wakeUp.start(
            std::chrono::ceil<std::chrono::milliseconds>(deadline.remainingTimeAsDuration()));
    QEventLoop wait;
    while (loads_.Pending() != TLoadSequence::TPending::None && !deadline.hasExpired())
        wait.processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

// A null picture means the read failed, and its error text is shown in its place.
void TFullScreenForm::Display(const TLoadedPicture& picture) {
    if (picture.picture.isNull())
        imageView_->SetMessage(picture.error);
    else
        imageView_->SetPicture(picture.picture, picture.sourceSize);
    UpdateViewCursor();
}

// The view holds a reduced copy; once it is drawn wider than the copy's pixels, for instance 3000
// wide over a 1920-wide copy, the full-size read is requested.
void TFullScreenForm::ViewChanged() {
    UpdateViewCursor();
    // Zoomed past what was read for the screen: the picture's own pixels are read.
    if (imageView_->IsReduced() &&
        imageView_->PictureRect().width() > imageView_->Picture().width())
        loads_.RequestFullSize();
}

// A pending load decides first, then a pending prefetch; with nothing pending, rectangle zoom
// shows a cross, and a picture zoomed beyond its fit shows a hand.
void TFullScreenForm::UpdateViewCursor() {
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (loads_.Pending()) {
    case TLoadSequence::TPending::Loading:
        shape = Qt::WaitCursor;
        break;
    case TLoadSequence::TPending::AwaitingPrefetch:
        shape = Qt::BusyCursor;
        break;
    case TLoadSequence::TPending::None:
        if (rectangleZoom_)
            shape = Qt::CrossCursor;
        else if (imageView_->HasPicture() && imageView_->FitZoom() < imageView_->Zoom())
            shape = Qt::ClosedHandCursor;
        break;
    }
    imageView_->setCursor(shape);
}

// An index outside the list hides both overlays even when their options are on. The file data uses
// the locale of the running interface language.
void TFullScreenForm::UpdateOverlays() {
    const int item = currentIndex_;
    const bool known = item >= 0 && item < list_.Count();
    if (session_.Options().ShowFilename && known)
        overlays_->ShowFileName(list_.FileName(item));
    else
        overlays_->SetVisible(TOverlay::FileName, false);
    if (session_.Options().ShowFileData && known)
        overlays_->ShowFileData(
            FileDataTexts(list_.FileSize(item), list_.Modified(item),
                          InterfaceLocale(translator_.CurrentLanguage(), QLocale())));
    else
        overlays_->SetVisible(TOverlay::FileData, false);
}

// Tells the slide show that a step was taken by hand, and keeps the direction for later
// FindPicture searches.
void TFullScreenForm::Step(int direction) {
    slideShowPanel_->StepTaken();
    direction_ = direction;
    currentIndex_ = NextIndex(list_, currentIndex_, direction_);
    ShowCurrent();
}

// While Ctrl is held, Next zooms out and Previous zooms in instead of stepping.
void TFullScreenForm::ShowNext() {
    if (prompts_->CtrlHeld())
        Zoom(TZoomCommand::ZoomOut);
    else
        Step(1);
}

void TFullScreenForm::ShowPrevious() {
    if (prompts_->CtrlHeld())
        Zoom(TZoomCommand::ZoomIn);
    else
        Step(-1);
}

void TFullScreenForm::ShowNextSlide() {
    // The show always moves on, whatever the last step by hand was, and it ignores Ctrl.
    direction_ = 1;
    currentIndex_ = NextIndex(list_, currentIndex_, 1);
    ShowCurrent();
}

void TFullScreenForm::StartStopSlideShow() {
    slideShowPanel_->StartStop();
}

// The deletion works on a copy of the index. Afterwards a -1 from an emptied list becomes 0 before
// ShowCurrent looks again.
void TFullScreenForm::DeleteCurrent(bool permanent) {
    const TViewerDeletion hooks(*this, *prompts_);
    int index = currentIndex_;
    // The show waits while the user is asked, so the question stays with the picture on view.
    slideShowPanel_->RunHeld([&] { DeleteShownFile(list_, shownPath_, permanent, index, hooks); });
    currentIndex_ = std::max(index, 0);
    ShowCurrent();
}

void TFullScreenForm::CloseViewer() {
    // done() does the closing steps, also for a window that is not shown.
    done(QDialog::Accepted);
}

// Every close ends here: reads are abandoned, the show stops, rectangle zoom ends and the view is
// cleared before the dialog's own done ends exec.
void TFullScreenForm::done(int result) {
    loads_.AbandonAll();
    slideShowPanel_->Stop();
    EndRectangleZoom();
    imageView_->Clear();
    QDialog::done(result);
}

// PlanZoom builds a plan from the current zoom, view size and picture size; no plan changes
// nothing. Auto-fit turns fitting on both ways. Otherwise fitting is turned off so that the
// explicit zoom holds, and unequal X and Y factors scale separately.
void TFullScreenForm::Zoom(TZoomCommand command) {
    const std::optional<TZoomPlan> plan =
        PlanZoom(command, imageView_->Zoom(), imageView_->size(), imageView_->SourceSize());
    if (!plan)
        return;
    if (plan->autoFit) {
        imageView_->SetAutoFit(true, true);
    } else {
        imageView_->SetAutoFit(false, false);
        if (plan->aboutCentre)
            imageView_->ZoomAbout(plan->zoomX,
                                  QPointF(imageView_->width() / 2, imageView_->height() / 2));
        else if (plan->zoomX != plan->zoomY)
            imageView_->SetZoomXY(plan->zoomX, plan->zoomY);
        else
            imageView_->SetZoom(plan->zoomX);
        if (plan->centre)
            imageView_->CenterPicture();
    }
    UpdateViewCursor();
}

void TFullScreenForm::Rotate(int quarterTurns) {
    imageView_->Rotate(quarterTurns);
    UpdateViewCursor();
}

// UpdateOverlays reads the session's options, so the switch is stored before the update.
void TFullScreenForm::SwitchOverlay(TOverlay overlay, bool on) {
    session_.SetViewerSwitch(
        overlay == TOverlay::FileName ? &TOptions::ShowFilename : &TOptions::ShowFileData, on);
    if (on)
        UpdateOverlays();
    else
        overlays_->SetVisible(overlay, false);
}

void TFullScreenForm::SwitchPrintMark(bool on) {
    session_.SetViewerSwitch(&TOptions::ShowPrintMark, on);
    printMarkPanel_->setVisible(on);
}

// On a 1920 by 1080 screen with a 100 by 40 mark panel, the mark sits at 1810, 1030, and the
// slide-show panel's right edge is at 1800, leaving 10 pixels between the two panels.
void TFullScreenForm::RestoreDefaultPositions() {
    overlays_->RestoreDefaultPositions();
    // The two control panels sit side by side in the screen's bottom right corner.
    const QSize screen = ScreenSize();
    const QSize mark = printMarkPanel_->size();
    printMarkPanel_->move(screen.width() - mark.width() - 10, screen.height() - mark.height() - 10);
    slideShowPanel_->move(screen.width() - slideShowPanel_->width() - mark.width() - 20,
                          screen.height() - slideShowPanel_->height() - 10);
}

// Flips the panel's mark, then ticks the list item to match.
void TFullScreenForm::MarkForPrinting() {
    printMarkPanel_->SetMarked(!printMarkPanel_->Marked());
    TickShown(printMarkPanel_->Marked());
}

// A path that is no longer in the list ticks nothing.
void TFullScreenForm::TickShown(bool ticked) {
    // The shown picture by its path: the list may have moved its items since it was shown.
    const int item = list_.IndexOfPath(shownPath_);
    if (item >= 0)
        list_.SetTicked(item, ticked);
}
