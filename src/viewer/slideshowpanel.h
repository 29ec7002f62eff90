#pragma once

#include "viewer/showglyphs.h"
#include "viewer/slideshow.h"

#include <QFrame>
#include <functional>

class QSpinBox;
class QTimer;
class QToolButton;
struct TViewerSettings;

// The slide show: its timer, and its control panel in the window's corner with the start,
// pause and stop buttons and the delay in seconds. The rules of its states are TSlideShow's;
// this panel carries them out after every event. Main thread only.
class TSlideShowPanel : public QFrame {
    Q_OBJECT
public:
    explicit TSlideShowPanel(QWidget* window);

    // "Start/Stop", "Pause" and "Show Control Panel" (the menu item's new check).
    void StartStop();
    void Pause();
    void SetShowControlPanel(bool checked);
    // The viewer closes.
    void Stop();
    // A step by hand: a running show's next step comes a full interval after it.
    void StepTaken();
    // Runs work with the timer held, so that no step comes meanwhile; a show that still runs
    // afterwards starts a full interval over.
    void RunHeld(const std::function<void()>& work);

    // The stored switch of the control panel and the delay, and back.
    void Apply(const TViewerSettings& settings);
    void Store(TViewerSettings& settings) const;

signals:
    // The timer's tick: the show moves on.
    void NextSlide();

private:
    QToolButton* MakeButton(TShowGlyph glyph, int left, const char* name);
    void SetDelay(int seconds);
    void ApplyState();

    TSlideShow show_;
    QTimer* timer_ = nullptr;
    QToolButton* startButton_ = nullptr;
    QToolButton* pauseButton_ = nullptr;
    QToolButton* stopButton_ = nullptr;
    QSpinBox* delayEdit_ = nullptr;
};
