/*
 * Draws a band of fixed height: a left-to-right gradient, an optional icon at the left, and the
 * caption as one line cut off with an ellipsis. The setters store the value and schedule a
 * repaint. Enabling or disabling the band also repaints it, which switches the gradient and the
 * icon mode to their greyed forms.
 */
#include "platform/widgets/captionband.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

namespace {
constexpr int BandHeight = 38;
constexpr int GlyphSize = 32;
} // namespace

TCaptionBand::TCaptionBand(QWidget* parent) : QWidget(parent) {
    setFixedHeight(BandHeight);
    QFont bandFont(QStringLiteral("Arial"));
    bandFont.setPixelSize(13);
    bandFont.setBold(true);
    setFont(bandFont);
}

void TCaptionBand::SetCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void TCaptionBand::SetGlyph(const QIcon& glyph) {
    glyph_ = glyph;
    update();
}

QSize TCaptionBand::sizeHint() const {
    return {200, BandHeight};
}

void TCaptionBand::changeEvent(QEvent* event) {
    // The look depends on isEnabled(), so an enable change needs a repaint of its own.
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

void TCaptionBand::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().topRight());
    if (isEnabled()) {
        gradient.setColorAt(0, QColor(0x2f, 0x3e, 0x5c));
        gradient.setColorAt(1, QColor(0x99, 0x99, 0x99));
    } else {
        gradient.setColorAt(0, QColor(0x80, 0x80, 0x80));
        gradient.setColorAt(1, QColor(0xc0, 0xc0, 0xc0));
    }
    painter.fillRect(rect(), gradient);

    int textLeft = 6;
    if (!glyph_.isNull()) {
        // The band is fixed at 38 and the glyph is 32, so the glyph's top is (38 - 32) / 2 = 3.
        const QRect glyphRect(4, (height() - GlyphSize) / 2, GlyphSize, GlyphSize);
        glyph_.paint(&painter, glyphRect, Qt::AlignCenter,
                     isEnabled() ? QIcon::Normal : QIcon::Disabled);
        // QRect::right() is left + width - 1, so the text starts at 4 + 32 - 1 + 6 = 41.
        textLeft = glyphRect.right() + 6;
    }
    painter.setPen(Qt::white);
    const QRect textRect(textLeft, 0, width() - textLeft - 4, height());
    // Eliding to the text rectangle's width keeps a long caption on one line, ending in an
    // ellipsis.
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(caption_, Qt::ElideRight, textRect.width()));
}
