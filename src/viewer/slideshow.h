#pragma once

// The slide show's state: which of its three buttons is down, whether its timer runs and
// whether its control panel is shown. The window applies the state after every event.
class TSlideShow {
public:
    enum class TState { Stopped, Running, Paused };

    TState State() const { return state_; }
    bool TimerOn() const { return state_ == TState::Running; }
    bool PanelShown() const { return panelShown_; }
    // "Show Control Panel".
    bool ShowControlPanel() const { return showControlPanel_; }

    // "Start/Stop" (F8, the menu, the main window's "Slide Show"): starts a stopped show, and
    // a paused one whose panel is hidden; stops every other.
    void StartStop();
    // "Pause" (P): pauses a running show, resumes a paused one; a stopped show stays stopped.
    void Pause();
    // The panel's buttons.
    void StartClicked();
    void PauseClicked();
    void StopClicked();
    // The menu item has changed its own check.
    void SetShowControlPanel(bool checked);
    // The viewer closes: the show stops.
    void Stop();

private:
    TState state_ = TState::Stopped;
    bool panelShown_ = false;
    bool showControlPanel_ = true;
};

// The slide-show delay: a whole number of seconds from 1 to 60.
inline constexpr int MinSlideshowSeconds = 1;
inline constexpr int MaxSlideshowSeconds = 60;
