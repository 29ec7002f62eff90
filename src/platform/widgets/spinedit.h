#pragma once

#include <QSpinBox>
#include <QTimer>
#include <optional>

// A spin box that reports a change only once the user has stopped changing it: every change
// of its text (a typed character, an arrow click) restarts a wait of SettleTime, and Settled
// fires when the wait runs out, once, with the value then shown.
//
// Typing passes through numbers outside the range on the way to the one meant (a "3" on the
// way to "30"), so the box takes any digits up to the length of its maximum; such a number
// is never taken or reported while it is typed. It is brought within the range when the box
// loses the focus, when Enter is pressed, or by Flush, and then reported like any change.
// Values set with SetValueSilently start no wait.
class TSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    static constexpr int SettleTime = 500; // milliseconds

    explicit TSpinEdit(QWidget* parent = nullptr);

    // Sets the value without reporting it, and drops a change still waiting.
    void SetValueSilently(int value);
    // Brings a number still being typed within the range, then reports a waiting change at
    // once; does nothing when none waits.
    void Flush();
    bool IsPending() const { return timer_.isActive(); }

signals:
    void Settled(int value);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void hideEvent(QHideEvent* event) override;

private:
    // The number in a text of the box made only of digits (besides prefix and suffix), in
    // range or not, or nothing.
    std::optional<int> TypedNumber(const QString& input) const;
    void Expired();

    QTimer timer_;
    bool silent_ = false;
};
