/*
 * Runs the slide show's timer and control panel from a TSlideShow: each entry point and each
 * button click changes show_ first, then ApplyState makes the timer, the panel's visibility and
 * the down button match it. The timer's timeout goes out as NextSlide, and the delay edit sets the
 * interval in whole seconds.
 */
#include "viewer/slideshowpanel.h"

#include "viewer/showglyphs.h"
#include "viewer/viewersettings.h"

#include <QButtonGroup>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

TSlideShowPanel::TSlideShowPanel(QWidget* window) : QFrame(window) {
    setObjectName(QStringLiteral("slideShowPanel"));
    setFixedSize(121, 30);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
    hide();

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("slideTimer"));
    // Until Apply runs, the interval is the settings' default of 3000 ms.
    timer_->setInterval(TViewerSettings().SlideshowDelay);
    connect(timer_, &QTimer::timeout, this, &TSlideShowPanel::NextSlide);

    startButton_ = MakeButton(TShowGlyph::Play, 4, "startButton");
    pauseButton_ = MakeButton(TShowGlyph::Pause, 28, "pauseButton");
    stopButton_ = MakeButton(TShowGlyph::Stop, 52, "stopButton");
    stopButton_->setChecked(true);
    auto* group = new QButtonGroup(this);
    // The exclusive group keeps one of the three buttons down; clicking the down button leaves it
    // down.
    group->setExclusive(true);
    for (QToolButton* button : {startButton_, pauseButton_, stopButton_})
        group->addButton(button);
    // Each click runs its TSlideShow rule through the member pointer, then applies the resulting
    // state.
    const auto clicked = [this](QToolButton* button, void (TSlideShow::*rule)()) {
        connect(button, &QToolButton::clicked, this, [this, rule] {
            (show_.*rule)();
            ApplyState();
        });
    };
    clicked(startButton_, &TSlideShow::StartClicked);
    clicked(pauseButton_, &TSlideShow::PauseClicked);
    clicked(stopButton_, &TSlideShow::StopClicked);

    delayEdit_ = new QSpinBox(this);
    delayEdit_->setObjectName(QStringLiteral("slideDelayEdit"));
    delayEdit_->setGeometry(79, 5, 39, 21);
    delayEdit_->setRange(MinSlideshowSeconds, MaxSlideshowSeconds);
    delayEdit_->setFocusPolicy(Qt::ClickFocus);
    delayEdit_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    connect(delayEdit_, &QSpinBox::valueChanged, this, &TSlideShowPanel::SetDelay);
}

QToolButton* TSlideShowPanel::MakeButton(TShowGlyph glyph, int left, const char* name) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, 4, 22, 22);
    button->setAutoRaise(true);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(ShowGlyphIcon(glyph, palette().color(QPalette::ButtonText)));
    return button;
}

void TSlideShowPanel::StartStop() {
    show_.StartStop();
    ApplyState();
}

void TSlideShowPanel::Pause() {
    show_.Pause();
    ApplyState();
}

void TSlideShowPanel::SetShowControlPanel(bool checked) {
    show_.SetShowControlPanel(checked);
    ApplyState();
}

void TSlideShowPanel::Stop() {
    timer_->stop();
    show_.Stop();
    ApplyState();
}

void TSlideShowPanel::StepTaken() {
    // QTimer::start on an active timer restarts it, so the next tick comes a full interval after
    // the manual step; a stopped timer stays stopped.
    if (timer_->isActive())
        timer_->start();
}

void TSlideShowPanel::RunHeld(const std::function<void()>& work) {
    const bool running = timer_->isActive();
    timer_->stop();
    work();
    // The timer restarts only when it ran before and the show still wants it after work; a show
    // stopped meanwhile stays stopped.
    if (running && show_.TimerOn())
        timer_->start();
}

void TSlideShowPanel::Apply(const TViewerSettings& settings) {
    show_.SetShowControlPanel(settings.ShowControlPanel);
    timer_->setInterval(settings.SlideshowDelay);
    // Showing the stored delay is no change of it: a delay of 2.5 s stays 2.5 s.
    const QSignalBlocker blocker(delayEdit_);
    // Integer division shows 2500 ms as 2 in the edit.
    delayEdit_->setValue(settings.SlideshowDelay / 1000);
}

void TSlideShowPanel::Store(TViewerSettings& settings) const {
    settings.ShowControlPanel = show_.ShowControlPanel();
    settings.SlideshowDelay = timer_->interval();
}

void TSlideShowPanel::SetDelay(int seconds) {
    // The keys go back to the pictures once the delay is set.
    window()->setFocus();
    // A running timer starts over with the new interval.
    timer_->setInterval(seconds * 1000);
}

void TSlideShowPanel::ApplyState() {
    // Stops a timer the state does not want and starts an idle one it does; a running timer is
    // left alone so its tick is not pushed back.
    if (!show_.TimerOn())
        timer_->stop();
    else if (!timer_->isActive())
        timer_->start();
    setVisible(show_.PanelShown());
    // raise puts the shown panel above its sibling widgets.
    if (show_.PanelShown())
        raise();
    switch (show_.State()) {
    case TSlideShow::TState::Stopped:
        // Checking one button of the exclusive group unchecks the other two.
        stopButton_->setChecked(true);
        break;
    case TSlideShow::TState::Running:
        startButton_->setChecked(true);
        break;
    case TSlideShow::TState::Paused:
        pauseButton_->setChecked(true);
        break;
    }
}
