#include "platform/widgets/spinedit.h"

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {
    timer_.setSingleShot(true);
    timer_.setInterval(SettleTime);
    // A number typed beyond the range goes to the nearest bound when the focus leaves.
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    connect(&timer_, &QTimer::timeout, this, &TSpinEdit::Expired);
    connect(this, &QSpinBox::valueChanged, this, [this] {
        if (!silent_)
            timer_.start();
    });
}

void TSpinEdit::SetValueSilently(int value) {
    timer_.stop();
    silent_ = true;
    setValue(value);
    silent_ = false;
}

void TSpinEdit::Flush() {
    if (!timer_.isActive())
        return;
    timer_.stop();
    emit Settled(value());
}

void TSpinEdit::hideEvent(QHideEvent* event) {
    // A hidden window takes no more changes: whoever closes it flushes first.
    timer_.stop();
    QSpinBox::hideEvent(event);
}

void TSpinEdit::Expired() {
    if (isVisible())
        emit Settled(value());
}
