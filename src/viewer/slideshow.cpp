/*
 * Keeps the slide-show rules as plain state changes; panelShown_ takes the control-panel switch
 * only when a show starts or the switch changes, and Stop clears it.
 */
#include "viewer/slideshow.h"

void TSlideShow::StartStop() {
    // A paused show with a hidden panel starts running here, taking the panel switch anew.
    if (state_ == TState::Stopped || (state_ == TState::Paused && !panelShown_)) {
        panelShown_ = showControlPanel_;
        state_ = TState::Running;
    } else {
        Stop();
    }
}

void TSlideShow::Pause() {
    if (state_ == TState::Paused)
        state_ = TState::Running;
    else if (state_ == TState::Running)
        state_ = TState::Paused;
}

void TSlideShow::StartClicked() {
    state_ = TState::Running;
}

void TSlideShow::PauseClicked() {
    state_ = TState::Paused;
}

void TSlideShow::StopClicked() {
    Stop();
}

void TSlideShow::SetShowControlPanel(bool checked) {
    showControlPanel_ = checked;
    panelShown_ = checked && state_ != TState::Stopped;
}

void TSlideShow::Stop() {
    state_ = TState::Stopped;
    panelShown_ = false;
}
