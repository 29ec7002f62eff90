#pragma once

#include <QSpinBox>
#include <QTimer>

// A spin box that reports a change only once the user has stopped changing it: every change
// (a typed character, an arrow click) restarts a wait of SettleTime, and Settled fires when
// the wait runs out, once, with the value then shown. A value typed outside the range is
// never taken (the box keeps its last valid value) and is brought within the range when the
// box loses the focus. Values set with SetValueSilently start no wait.
class TSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    static constexpr int SettleTime = 500; // milliseconds

    explicit TSpinEdit(QWidget* parent = nullptr);

    // Sets the value without reporting it, and drops a change still waiting.
    void SetValueSilently(int value);
    // Reports a waiting change at once; does nothing when none waits.
    void Flush();
    bool IsPending() const { return timer_.isActive(); }

signals:
    void Settled(int value);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void Expired();

    QTimer timer_;
    bool silent_ = false;
};
