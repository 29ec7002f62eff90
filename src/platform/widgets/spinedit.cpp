#include "platform/widgets/spinedit.h"

#include <QLineEdit>
#include <algorithm>
#include <optional>

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {
    timer_.setSingleShot(true);
    timer_.setInterval(SettleTime);
    // A number typed beyond the range goes to the nearest bound when the focus leaves.
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    connect(&timer_, &QTimer::timeout, this, &TSpinEdit::Expired);
    const auto changed = [this] {
        if (!silent_)
            timer_.start();
    };
    // The edit reports what is typed, also a number out of range; the box reports arrows and
    // values set by code, which it writes into the edit without a signal.
    connect(lineEdit(), &QLineEdit::textChanged, this, changed);
    connect(this, &QSpinBox::valueChanged, this, changed);
}

std::optional<int> TSpinEdit::TypedNumber(const QString& input) const {
    QStringView digits(input);
    if (digits.startsWith(prefix()))
        digits = digits.mid(prefix().size());
    if (digits.endsWith(suffix()))
        digits.chop(suffix().size());
    digits = digits.trimmed();
    // No more digits than the maximum has, so that the number always fits an int.
    if (digits.isEmpty() || minimum() < 0 || digits.size() > QString::number(maximum()).size() ||
        !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    return digits.toInt();
}

QValidator::State TSpinEdit::validate(QString& input, int& pos) const {
    const QValidator::State state = QSpinBox::validate(input, pos);
    // Too large for the range, but perhaps only on the way: "30" typed over "3" in a box that
    // ends at 25 stays in the box until the focus leaves, and then becomes 25.
    if (state == QValidator::Invalid && TypedNumber(input))
        return QValidator::Intermediate;
    return state;
}

void TSpinEdit::fixup(QString& input) const {
    QSpinBox::fixup(input);
    if (const std::optional<int> typed = TypedNumber(input))
        input = prefix() + textFromValue(std::clamp(*typed, minimum(), maximum())) + suffix();
}

void TSpinEdit::SetValueSilently(int value) {
    timer_.stop();
    silent_ = true;
    setValue(value);
    silent_ = false;
}

void TSpinEdit::Flush() {
    // A number still out of range goes to its bound first, which is a change of its own.
    if (!hasAcceptableInput())
        interpretText();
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
    // A number outside the range waits for the focus to leave, which brings it within.
    if (isVisible() && hasAcceptableInput())
        emit Settled(value());
}
