#include "viewer/fullscreen.h"

#include "core/options.h"
#include "core/picturesource.h"
#include "core/storedplace.h"
#include "platform/i18n.h"
#include "platform/settingsstore.h"
#include "platform/translation.h"
#include "platform/widgets/imageview.h"
#include "viewer/deletion.h"
#include "viewer/glyphs.h"
#include "viewer/loader.h"
#include "viewer/navigation.h"
#include "viewer/overlays.h"

#include <QApplication>
#include <QButtonGroup>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <exception>
#include <tuple>

TFullScreenForm* FullScreenForm = nullptr;

namespace {

// Overlay text: white with a black shadow to the right and below, so that it reads on any
// picture; an ampersand is shown as itself.
class TShadowLabel : public QLabel {
public:
    explicit TShadowLabel(QWidget* parent) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        setContentsMargins(0, 0, 1, 1);
        setCursor(Qt::ClosedHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect area = contentsRect();
        painter.setPen(Qt::black);
        painter.drawText(area.translated(1, 1), Qt::AlignLeft | Qt::AlignVCenter, text());
        painter.setPen(Qt::white);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

constexpr int DataColumn = 65;
constexpr int DataLineHeight = 16;

QFont OverlayFont(bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    font.setBold(bold);
    return font;
}

QSize ScreenSizeOf(const QWidget* widget) {
    const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(1024, 768);
}

std::unique_ptr<TPictureLoader> DefaultLoader(QSize screenSize, qreal pixelRatio) {
    auto loader = std::make_unique<TThreadedPictureLoader>();
    loader->SetRequestedSize(screenSize * pixelRatio);
    return loader;
}

} // namespace

TFullScreenForm::TFullScreenForm(TPictureSource& list, std::unique_ptr<TPictureLoader> loader,
                                 QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), list_(list),
      loader_(loader ? std::move(loader) : DefaultLoader(ScreenSizeOf(this), devicePixelRatioF())),
      loads_(*loader_) {
    setWindowTitle(tr_("Viewer"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::gray);
    setPalette(background);
    resize(ScreenSizeOf(this));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ImageEnView1 = new TImageView(this);
    ImageEnView1->SetBackground(Qt::black);
    layout->addWidget(ImageEnView1);
    connect(ImageEnView1, &TImageView::ViewChanged, this, [this] {
        UpdateViewCursor();
        // Zoomed past what was read for the screen: the picture's own pixels are read.
        if (ImageEnView1->IsReduced() &&
            ImageEnView1->PictureRect().width() > ImageEnView1->Picture().width())
            loads_.RequestFullSize();
    });

    Timer1 = new QTimer(this);
    Timer1->setInterval(slideshowDelay_);
    connect(Timer1, &QTimer::timeout, this, &TFullScreenForm::Timer1Timer);

    CreateActions();
    CreatePanels();
    RestoreDefaultPosition1Click();

    Confirm = [this](const QString& text) {
        return QMessageBox::question(this, QApplication::applicationDisplayName(), text,
                                     QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    ReportError = [this](const QString& text) {
        QMessageBox::warning(this, QApplication::applicationDisplayName(), text);
    };
    ChooseColor = [this](const QColor& initial) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(initial, this);
        return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
    };
    CtrlHeld = [] {
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    };
    RemoveFile = ::RemoveFile;

    loads_.Display = [this](const TLoadedPicture& picture) { Display(picture); };
    loads_.Blank = [this] { ImageEnView1->Clear(); };
    loads_.NextPath = [this] {
        const int next = NextIndex(list_, CurrentIndex, Direction);
        return next < 0 ? QString() : list_.FullPath(next);
    };
    loads_.PendingChanged = [this] { UpdateViewCursor(); };
    loads_.FullSize = [this](const TLoadedPicture& picture) {
        ImageEnView1->SetSharperPicture(picture.picture);
    };

    ApplySettings(ReadViewerSettings(TSettingsStore()));
}

TFullScreenForm::~TFullScreenForm() {
    loads_.AbandonAll();
    try {
        TSettingsStore store;
        WriteViewerSettings(store, CurrentSettings());
    } catch (const std::exception& error) {
        if (ReportError)
            ReportError(QString::fromUtf8(error.what()));
    }
}

void TFullScreenForm::CreateActions() {
    const auto action = [this](const char* caption, auto handler,
                               const QList<QKeySequence>& shortcuts = {}) {
        auto* created = new QAction(tr_(caption), this);
        created->setShortcuts(shortcuts);
        // The window's actions serve the keyboard while the context menu is closed.
        addAction(created);
        connect(created, &QAction::triggered, this, handler);
        return created;
    };
    Forward1 = action(N_("Next"), &TFullScreenForm::Forward1Click, {Qt::Key_PageDown});
    Back1 = action(N_("Previous"), &TFullScreenForm::Back1Click, {Qt::Key_PageUp});
    StartStop1 = action(N_("Start/Stop"), &TFullScreenForm::StartStop1Click, {Qt::Key_F8});
    Pause1 = action(N_("Pause"), &TFullScreenForm::Pause1Click, {Qt::Key_P});
    ShowControlPanel1 = action(N_("Show Control Panel"), &TFullScreenForm::ShowControlPanel1Click);
    ShowControlPanel1->setCheckable(true);
    ShowControlPanel1->setChecked(true);
    ZoomIn1 = action(N_("Zoom In 10%"), [this] { Zoom(TZoomCommand::ZoomIn); },
                     {QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)});
    ZoomOut1 = action(N_("Zoom &Out 10%"), [this] { Zoom(TZoomCommand::ZoomOut); },
                      {QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)});
    FittoScreen1 =
        action(N_("Fit to Screen"), [this] { Zoom(TZoomCommand::FitToScreen); }, {Qt::Key_0});
    OriginalSize1 =
        action(N_("Original Size"), [this] { Zoom(TZoomCommand::OriginalSize); }, {Qt::Key_1});
    FittoWidth1 = action(N_("Fit to Width"), [this] { Zoom(TZoomCommand::FitToWidth); });
    FittoHeight1 = action(N_("Fit to Height"), [this] { Zoom(TZoomCommand::FitToHeight); });
    Stretch1 = action(N_("Stretch"), [this] { Zoom(TZoomCommand::Stretch); });
    // The keyboard sends Shift+Tab as Shift+Backtab, which the shortcut map also matches
    // against Shift+Tab; the menu names the key as printed on it.
    RotateView90Left1 = action(N_("Rotate View Left"), [this] { Rotate(-1); },
                               {QKeySequence(Qt::SHIFT | Qt::Key_Tab)});
    RotateView90Right1 = action(N_("Rotate View Right"), [this] { Rotate(1); }, {Qt::Key_Tab});
    ShowFilename1 = action(N_("Show Filename"), &TFullScreenForm::ShowFilename1Click, {Qt::Key_F1});
    ShowFileData1 =
        action(N_("Show File Data"), &TFullScreenForm::ShowFileData1Click, {Qt::Key_F2});
    ShowPrintMark1 =
        action(N_("Show Print Mark"), &TFullScreenForm::ShowPrintMark1Click, {Qt::Key_F5});
    for (QAction* toggle : {ShowFilename1, ShowFileData1, ShowPrintMark1})
        toggle->setCheckable(true);
    RestoreDefaultPosition1 =
        action(N_("Restore Default Position"), &TFullScreenForm::RestoreDefaultPosition1Click);
    Markforprinting1 =
        action(N_("Mark for Printing"), &TFullScreenForm::Markforprinting1Click, {Qt::Key_F12});
    Delete1 = action(N_("Delete"), [this] { DeleteCurrent(false); });
    ExitFullscreenMode1 =
        action(N_("Close"), &TFullScreenForm::ExitFullscreenMode1Click, {Qt::Key_Escape});

    PopupMenu1 = new QMenu(this);
    PopupMenu1->addActions({Forward1, Back1});
    PopupMenu1->addSeparator();
    QMenu* slideshow = PopupMenu1->addMenu(tr_("Slide Show"));
    slideshow->addActions({StartStop1, Pause1});
    slideshow->addSeparator();
    slideshow->addAction(ShowControlPanel1);
    QMenu* view = PopupMenu1->addMenu(tr_("View"));
    view->addActions({ZoomIn1, ZoomOut1});
    view->addSeparator();
    view->addActions({FittoScreen1, OriginalSize1, FittoWidth1, FittoHeight1, Stretch1});
    view->addSeparator();
    view->addActions({RotateView90Left1, RotateView90Right1});
    QMenu* options = PopupMenu1->addMenu(tr_("Options"));
    options->addActions({ShowFilename1, ShowFileData1, ShowPrintMark1});
    options->addSeparator();
    options->addAction(RestoreDefaultPosition1);
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({Markforprinting1, Delete1});
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(ExitFullscreenMode1);

    FilenameMenu = new QMenu(this);
    Color1 = FilenameMenu->addAction(tr_("Background &Color..."));
    miFilenameTransparent = FilenameMenu->addAction(tr_("Transparent"));
    FiledataMenu = new QMenu(this);
    Color2 = FiledataMenu->addAction(tr_("Background &Color..."));
    miFiledataTransparent = FiledataMenu->addAction(tr_("Transparent"));
    for (QAction* toggle : {miFilenameTransparent, miFiledataTransparent})
        toggle->setCheckable(true);
    connect(Color1, &QAction::triggered, this, [this] { ChooseOverlayColor(paFilename); });
    connect(Color2, &QAction::triggered, this, [this] { ChooseOverlayColor(paFiledata); });
    connect(miFilenameTransparent, &QAction::triggered, this,
            [this](bool checked) { SetOverlayTransparent(paFilename, checked); });
    connect(miFiledataTransparent, &QAction::triggered, this,
            [this](bool checked) { SetOverlayTransparent(paFiledata, checked); });
}

void TFullScreenForm::CreatePanels() {
    paFilename = new QFrame(ImageEnView1);
    paFilename->setFont(OverlayFont(true));
    auto* nameLayout = new QVBoxLayout(paFilename);
    nameLayout->setContentsMargins(2, 1, 2, 1);
    LA_filename = new TShadowLabel(paFilename);
    nameLayout->addWidget(LA_filename);

    paFiledata = new QFrame(ImageEnView1);
    paFiledata->setFont(OverlayFont(false));
    const auto dataLabel = [this](const QString& text, int left, int line) {
        QLabel* label = new TShadowLabel(paFiledata);
        label->setText(text);
        label->move(left, line * DataLineHeight);
        label->installEventFilter(this);
        return label;
    };
    dataLabel(tr_("Modified:"), 0, 0);
    LA_Filedate = dataLabel(QString(), DataColumn, 0);
    dataLabel(tr_("Time:"), 0, 1);
    LA_Filetime = dataLabel(QString(), DataColumn, 1);
    dataLabel(tr_("Size:"), 0, 2);
    LA_Size = dataLabel(QString(), DataColumn, 2);

    paPrint = new QFrame(this);
    paPrint->setFixedSize(31, 30);
    paPrint->setFrameStyle(QFrame::Panel | QFrame::Raised);
    paPrint->setAutoFillBackground(true);
    SB_Print = new QToolButton(paPrint);
    SB_Print->setGeometry(4, 4, 23, 22);
    SB_Print->setAutoRaise(true);
    SB_Print->setCheckable(true);
    SB_Print->setFocusPolicy(Qt::NoFocus);
    SB_Print->setIcon(QIcon::fromTheme(QStringLiteral("document-print"),
                                       style()->standardIcon(QStyle::SP_DialogApplyButton)));
    SB_Print->setToolTip(tr_("Mark for printing"));
    connect(SB_Print, &QToolButton::clicked, this, &TFullScreenForm::SB_PrintClick);

    paSlideshow = new QFrame(this);
    paSlideshow->setFixedSize(121, 30);
    paSlideshow->setFrameStyle(QFrame::Panel | QFrame::Raised);
    paSlideshow->setAutoFillBackground(true);
    paSlideshow->hide();
    auto* group = new QButtonGroup(paSlideshow);
    group->setExclusive(true);
    const QColor glyphColour = paSlideshow->palette().color(QPalette::ButtonText);
    const auto showButton = [this, group, glyphColour](TShowGlyph glyph, int left) {
        auto* button = new QToolButton(paSlideshow);
        button->setGeometry(left, 4, 22, 22);
        button->setAutoRaise(true);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(ShowGlyphIcon(glyph, glyphColour));
        group->addButton(button);
        return button;
    };
    SB_Start = showButton(TShowGlyph::Play, 4);
    SB_Pause = showButton(TShowGlyph::Pause, 28);
    SB_Stop = showButton(TShowGlyph::Stop, 52);
    SB_Stop->setChecked(true);
    connect(SB_Start, &QToolButton::clicked, this, &TFullScreenForm::SB_StartClick);
    connect(SB_Pause, &QToolButton::clicked, this, &TFullScreenForm::SB_PauseClick);
    connect(SB_Stop, &QToolButton::clicked, this, &TFullScreenForm::SB_StopClick);
    RxSpinEdit1 = new QSpinBox(paSlideshow);
    RxSpinEdit1->setGeometry(79, 5, 39, 21);
    RxSpinEdit1->setRange(MinSlideshowSeconds, MaxSlideshowSeconds);
    RxSpinEdit1->setFocusPolicy(Qt::ClickFocus);
    RxSpinEdit1->setButtonSymbols(QAbstractSpinBox::NoButtons);
    connect(RxSpinEdit1, &QSpinBox::valueChanged, this, &TFullScreenForm::RxSpinEdit1Change);

    for (QWidget* dragged : {static_cast<QWidget*>(paFilename), static_cast<QWidget*>(LA_filename),
                             static_cast<QWidget*>(paFiledata), static_cast<QWidget*>(paSlideshow),
                             static_cast<QWidget*>(paPrint)})
        dragged->installEventFilter(this);
}

void TFullScreenForm::ApplySettings(const TViewerSettings& settings) {
    paFilename->move(StoredWindowRect(settings.FilenamePosLeft, settings.FilenamePosTop,
                                      paFilename->width(), paFilename->height())
                         .topLeft());
    paFiledata->move(StoredWindowRect(settings.FiledataPosLeft, settings.FiledataPosTop,
                                      paFiledata->width(), paFiledata->height())
                         .topLeft());
    for (const auto& [panel, stored, transparent] :
         {std::tuple(paFilename, settings.FilenameColor, settings.FilenameTransparent),
          std::tuple(paFiledata, settings.FiledataColor, settings.FiledataTransparent)}) {
        QPalette colours = panel->palette();
        colours.setColor(QPalette::Window, ColorFromStored(stored));
        panel->setPalette(colours);
        SetOverlayTransparent(panel, transparent);
    }
    ShowControlPanel1->setChecked(settings.ShowControlPanel);
    slideShow_.SetShowControlPanel(settings.ShowControlPanel);
    slideshowDelay_ = settings.SlideshowDelay;
    Timer1->setInterval(slideshowDelay_);
    // Showing the stored delay is no change of it: a delay of 2.5 s stays 2.5 s.
    const QSignalBlocker blocker(RxSpinEdit1);
    RxSpinEdit1->setValue(slideshowDelay_ / 1000);
}

TViewerSettings TFullScreenForm::CurrentSettings() const {
    TViewerSettings settings;
    settings.FilenamePosTop = paFilename->y();
    settings.FilenamePosLeft = paFilename->x();
    settings.FiledataPosTop = paFiledata->y();
    settings.FiledataPosLeft = paFiledata->x();
    settings.FilenameColor = StoredFromColor(paFilename->palette().color(QPalette::Window));
    settings.FiledataColor = StoredFromColor(paFiledata->palette().color(QPalette::Window));
    settings.FilenameTransparent = !paFilename->autoFillBackground();
    settings.FiledataTransparent = !paFiledata->autoFillBackground();
    settings.ShowControlPanel = ShowControlPanel1->isChecked();
    settings.SlideshowDelay = slideshowDelay_;
    return settings;
}

QSize TFullScreenForm::ScreenSize() const {
    return ScreenSizeOf(this);
}

int TFullScreenForm::Open(int start, bool slideShow) {
    if (list_.Count() == 0)
        return -1;
    resize(ScreenSize());
    CurrentIndex = start;
    if (!ShowCurrent())
        return -1;
    WaitForShown();
    if (slideShow)
        StartStop1Click();
    setWindowState(Qt::WindowFullScreen);
    exec();
    return CurrentIndex;
}

bool TFullScreenForm::ShowCurrent() {
    const int found = FindPicture(list_, CurrentIndex, Direction);
    if (found < 0) {
        ExitFullscreenMode1Click();
        return false;
    }
    CurrentIndex = found;
    shownPath_ = list_.FullPath(found);
    UpdateOverlays();
    loads_.Show(shownPath_);
    // After the step, so that the zoom of the picture left behind asks for nothing.
    if (Options.ResetZoom) {
        ImageEnView1->SetZoom(100.0, false);
        ImageEnView1->SetAutoFit(Options.Reduce, Options.Magnify);
    }
    SB_Print->setChecked(list_.IsTicked(found));
    UpdateViewCursor();
    return true;
}

void TFullScreenForm::WaitForShown() {
    QEventLoop wait;
    while (loads_.Pending() != TLoadSequence::TPending::None)
        wait.processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

void TFullScreenForm::Display(const TLoadedPicture& picture) {
    if (picture.picture.isNull())
        ImageEnView1->SetMessage(picture.error);
    else
        ImageEnView1->SetPicture(picture.picture, picture.sourceSize);
    UpdateViewCursor();
}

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
        else if (ImageEnView1->HasPicture() && ImageEnView1->FitZoom() < ImageEnView1->Zoom())
            shape = Qt::ClosedHandCursor;
        break;
    }
    ImageEnView1->setCursor(shape);
}

void TFullScreenForm::StepTaken(int direction) {
    if (Timer1->isActive())
        Timer1->start(); // the next automatic step comes a full interval after this one
    Direction = direction;
    CurrentIndex = NextIndex(list_, CurrentIndex, Direction);
    ShowCurrent();
}

void TFullScreenForm::Forward1Click() {
    if (CtrlHeld && CtrlHeld()) {
        Zoom(TZoomCommand::ZoomOut);
        return;
    }
    StepTaken(1);
}

void TFullScreenForm::Back1Click() {
    if (CtrlHeld && CtrlHeld()) {
        Zoom(TZoomCommand::ZoomIn);
        return;
    }
    StepTaken(-1);
}

void TFullScreenForm::DeleteCurrent(bool permanent) {
    // The show waits while the user is asked, so the question stays with the picture on view.
    const bool running = Timer1->isActive();
    Timer1->stop();
    const QString name = QFileInfo(shownPath_).fileName();
    TDeletionHooks hooks;
    hooks.confirm = [this, &name](const QString&, bool forGood) {
        return Confirm(forGood ? tr_("Delete \"%1\" for good? It cannot be restored.").arg(name)
                               : tr_("Move \"%1\" to the trash?").arg(name));
    };
    hooks.remove = RemoveFile;
    hooks.report = ReportError;
    int index = CurrentIndex;
    DeleteShownFile(list_, shownPath_, permanent, index, hooks);
    if (running && slideShow_.TimerOn())
        Timer1->start();
    CurrentIndex = std::max(index, 0);
    ShowCurrent();
}

void TFullScreenForm::ExitFullscreenMode1Click() {
    // done() does the closing steps, also for a window that is not shown.
    done(QDialog::Accepted);
}

void TFullScreenForm::done(int result) {
    loads_.AbandonAll();
    Timer1->stop();
    slideShow_.Stop();
    ApplySlideShow();
    EndRectangleZoom();
    ImageEnView1->Clear();
    QDialog::done(result);
}

void TFullScreenForm::Zoom(TZoomCommand command) {
    const std::optional<TZoomPlan> plan =
        PlanZoom(command, ImageEnView1->Zoom(), ImageEnView1->size(), ImageEnView1->SourceSize());
    if (!plan)
        return;
    if (plan->autoFit) {
        ImageEnView1->SetAutoFit(true, true);
    } else {
        ImageEnView1->SetAutoFit(false, false);
        if (plan->aboutCentre) {
            ImageEnView1->ZoomAbout(plan->zoomX,
                                    QPointF(ImageEnView1->width() / 2, ImageEnView1->height() / 2));
        } else if (plan->zoomX != plan->zoomY) {
            ImageEnView1->SetZoomXY(plan->zoomX, plan->zoomY);
        } else {
            ImageEnView1->SetZoom(plan->zoomX);
        }
        if (plan->centre)
            ImageEnView1->CenterPicture();
    }
    UpdateViewCursor();
}

void TFullScreenForm::Rotate(int quarterTurns) {
    ImageEnView1->Rotate(quarterTurns);
    UpdateViewCursor();
}

void TFullScreenForm::UpdateOverlays() {
    const int item = CurrentIndex;
    const bool known = item >= 0 && item < list_.Count();
    if (Options.ShowFilename && known) {
        LA_filename->setText(list_.FileName(item));
        paFilename->adjustSize();
        SetFilenameVisible(true);
    } else {
        SetFilenameVisible(false);
    }
    if (Options.ShowFileData && known) {
        const TFileDataTexts texts = FileDataTexts(list_.FileSize(item), list_.Modified(item),
                                                   InterfaceLocale(CurrentLanguage(), QLocale()));
        LA_Filedate->setText(texts.date);
        LA_Filetime->setText(texts.time);
        LA_Size->setText(texts.size);
        int width = 0;
        for (QLabel* label : paFiledata->findChildren<QLabel*>()) {
            label->adjustSize();
            width = std::max(width, label->x() + label->width());
        }
        paFiledata->resize(width + 2, 3 * DataLineHeight + 2);
        SetFiledataVisible(true);
    } else {
        SetFiledataVisible(false);
    }
}

void TFullScreenForm::SetFilenameVisible(bool visible) {
    paFilename->setVisible(visible);
}

void TFullScreenForm::SetFiledataVisible(bool visible) {
    paFiledata->setVisible(visible);
}

void TFullScreenForm::ShowFilename1Click() {
    Options.ShowFilename = ShowFilename1->isChecked();
    if (Options.ShowFilename)
        UpdateOverlays();
    else
        SetFilenameVisible(false);
}

void TFullScreenForm::ShowFileData1Click() {
    Options.ShowFileData = ShowFileData1->isChecked();
    if (Options.ShowFileData)
        UpdateOverlays();
    else
        SetFiledataVisible(false);
}

void TFullScreenForm::ShowPrintMark1Click() {
    Options.ShowPrintMark = ShowPrintMark1->isChecked();
    paPrint->setVisible(Options.ShowPrintMark);
}

void TFullScreenForm::RestoreDefaultPosition1Click() {
    const QSize screen = ScreenSize();
    paFilename->move(10, 5);
    paFiledata->move(10, 30);
    paPrint->move(screen.width() - paPrint->width() - 10, screen.height() - paPrint->height() - 10);
    paSlideshow->move(screen.width() - paSlideshow->width() - paPrint->width() - 20,
                      screen.height() - paSlideshow->height() - 10);
}

void TFullScreenForm::TickShown(bool ticked) {
    // The shown picture by its path: the list may have moved its items since it was shown.
    const int item = list_.IndexOfPath(shownPath_);
    if (item >= 0)
        list_.SetTicked(item, ticked);
}

void TFullScreenForm::SB_PrintClick() {
    TickShown(SB_Print->isChecked());
}

void TFullScreenForm::Markforprinting1Click() {
    SB_Print->setChecked(!SB_Print->isChecked());
    TickShown(SB_Print->isChecked());
}

void TFullScreenForm::ChooseOverlayColor(QFrame* panel) {
    // Opens on the colour in use, so that OK without a choice keeps the panel as it is.
    QPalette colours = panel->palette();
    const std::optional<QColor> chosen = ChooseColor(colours.color(QPalette::Window));
    if (!chosen)
        return;
    colours.setColor(QPalette::Window, *chosen);
    panel->setPalette(colours);
}

void TFullScreenForm::SetOverlayTransparent(QFrame* panel, bool transparent) {
    panel->setAutoFillBackground(!transparent);
    (panel == paFilename ? miFilenameTransparent : miFiledataTransparent)->setChecked(transparent);
    panel->update();
}

void TFullScreenForm::ApplySlideShow() {
    if (!slideShow_.TimerOn())
        Timer1->stop();
    else if (!Timer1->isActive())
        Timer1->start();
    paSlideshow->setVisible(slideShow_.PanelShown());
    if (slideShow_.PanelShown())
        paSlideshow->raise();
    switch (slideShow_.State()) {
    case TSlideShow::TState::Stopped:
        SB_Stop->setChecked(true);
        break;
    case TSlideShow::TState::Running:
        SB_Start->setChecked(true);
        break;
    case TSlideShow::TState::Paused:
        SB_Pause->setChecked(true);
        break;
    }
}

void TFullScreenForm::StartStop1Click() {
    slideShow_.StartStop();
    ApplySlideShow();
}

void TFullScreenForm::Pause1Click() {
    slideShow_.Pause();
    ApplySlideShow();
}

void TFullScreenForm::ShowControlPanel1Click() {
    slideShow_.SetShowControlPanel(ShowControlPanel1->isChecked());
    ApplySlideShow();
}

void TFullScreenForm::SB_StartClick() {
    slideShow_.StartClicked();
    ApplySlideShow();
}

void TFullScreenForm::SB_PauseClick() {
    slideShow_.PauseClicked();
    ApplySlideShow();
}

void TFullScreenForm::SB_StopClick() {
    slideShow_.StopClicked();
    ApplySlideShow();
}

void TFullScreenForm::RxSpinEdit1Change() {
    // The keys go back to the pictures once the delay is set.
    setFocus();
    slideshowDelay_ = RxSpinEdit1->value() * 1000;
    // A running timer starts over with the new interval.
    Timer1->setInterval(slideshowDelay_);
}

void TFullScreenForm::Timer1Timer() {
    Direction = 1;
    CurrentIndex = NextIndex(list_, CurrentIndex, 1);
    ShowCurrent();
}

void TFullScreenForm::Run(TViewerCommand command) {
    switch (command) {
    case TViewerCommand::None:
        break;
    case TViewerCommand::Next:
        Forward1Click();
        break;
    case TViewerCommand::Previous:
        Back1Click();
        break;
    case TViewerCommand::Close:
        ExitFullscreenMode1Click();
        break;
    case TViewerCommand::ScrollLeft:
        ImageEnView1->ScrollBy(-ArrowScrollStep, 0);
        break;
    case TViewerCommand::ScrollRight:
        ImageEnView1->ScrollBy(ArrowScrollStep, 0);
        break;
    case TViewerCommand::ScrollUp:
        ImageEnView1->ScrollBy(0, -ArrowScrollStep);
        break;
    case TViewerCommand::ScrollDown:
        ImageEnView1->ScrollBy(0, ArrowScrollStep);
        break;
    case TViewerCommand::Delete:
        DeleteCurrent(false);
        break;
    case TViewerCommand::DeletePermanently:
        DeleteCurrent(true);
        break;
    case TViewerCommand::FitToScreen:
        Zoom(TZoomCommand::FitToScreen);
        break;
    case TViewerCommand::OriginalSize:
        Zoom(TZoomCommand::OriginalSize);
        break;
    case TViewerCommand::ZoomIn:
        Zoom(TZoomCommand::ZoomIn);
        break;
    case TViewerCommand::ZoomOut:
        Zoom(TZoomCommand::ZoomOut);
        break;
    }
}

void TFullScreenForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ShowFilename1->setChecked(Options.ShowFilename);
    ShowFileData1->setChecked(Options.ShowFileData);
    ShowPrintMark1->setChecked(Options.ShowPrintMark);
    paPrint->setVisible(Options.ShowPrintMark);
    paPrint->raise();
    ImageEnView1->SetAutoFit(Options.Reduce, Options.Magnify);
    ImageEnView1->setFocus();
}

void TFullScreenForm::keyPressEvent(QKeyEvent* event) {
    // Auto-fit stays until a rectangle is really zoomed into: Shift also belongs to other
    // keys (Shift+Tab turns the view back and must fit it again, Shift+Delete shows the next
    // picture), and those keep the fit mode in force.
    if (StartsRectangleZoom(event->key(), event->modifiers()) && !rectangleZoom_) {
        rectangleZoom_ = true;
        ImageEnView1->SetInteraction(TViewInteraction::ZoomRect);
        UpdateViewCursor();
    }
    const TViewerCommand command = KeyCommand(event->key(), event->modifiers(),
                                              QGuiApplication::mouseButtons() != Qt::NoButton);
    if (command == TViewerCommand::None) {
        event->ignore();
        return;
    }
    event->accept();
    Run(command);
}

void TFullScreenForm::keyReleaseEvent(QKeyEvent* event) {
    const bool shiftHeld =
        event->key() != Qt::Key_Shift && event->modifiers().testFlag(Qt::ShiftModifier);
    if (!shiftHeld)
        EndRectangleZoom();
    event->accept();
}

void TFullScreenForm::EndRectangleZoom() {
    if (!rectangleZoom_)
        return;
    rectangleZoom_ = false;
    ImageEnView1->SetInteraction(TViewInteraction::Scroll);
    UpdateViewCursor();
}

void TFullScreenForm::wheelEvent(QWheelEvent* event) {
    event->accept();
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    Run(WheelCommand(delta < 0, Options.MouseWheelZoom));
}

void TFullScreenForm::contextMenuEvent(QContextMenuEvent* event) {
    PopupMenu1->exec(event->globalPos());
}

QFrame* TFullScreenForm::DraggedPanel(QObject* watched) const {
    for (QFrame* panel : {paFilename, paFiledata, paSlideshow, paPrint}) {
        if (watched == panel || watched->parent() == panel)
            return panel;
    }
    return nullptr;
}

bool TFullScreenForm::eventFilter(QObject* watched, QEvent* event) {
    QFrame* panel = DraggedPanel(watched);
    if (!panel)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        dragging_ = panel;
        dragOffset_ = DragOffset(panel->pos(), at);
        return true;
    }
    case QEvent::MouseMove:
        if (dragging_ == panel) {
            const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            panel->move(DraggedPosition(dragOffset_, at));
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (dragging_ == panel) {
            dragging_ = nullptr;
            return true;
        }
        break;
    case QEvent::ContextMenu:
        if (panel == paFilename || panel == paFiledata) {
            (panel == paFilename ? FilenameMenu : FiledataMenu)
                ->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
