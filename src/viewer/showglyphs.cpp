/*
 * Draws the slide-show glyphs through a QIconEngine, so every requested size and pixel ratio is
 * painted fresh from vector shapes. pixmap and scaledPixmap render through paint onto a
 * transparent pixmap, and clone copies glyph and colour for copied icons.
 */
#include "viewer/showglyphs.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

// Draws the shape at whatever size and pixel ratio the button asks for.
class TShowGlyphEngine : public QIconEngine {
public:
    TShowGlyphEngine(TShowGlyph glyph, const QColor& colour) : glyph_(glyph), colour_(colour) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QColor colour = colour_;
        // Disabled buttons get the colour at 40% opacity.
        if (mode == QIcon::Disabled)
            colour.setAlphaF(0.4);
        // A square in the middle, with a little room around the shape.
        const qreal side = std::min(rect.width(), rect.height()) * 0.75;
        // QRect::center rounds down (10 for 0..21), so half a pixel recentres the box: a 22×22
        // rect gives a side of 16.5 and a box from 2.25 to 18.75.
        const QRectF box(QPointF(rect.center()) - QPointF(side / 2, side / 2) + QPointF(0.5, 0.5),
                         QSizeF(side, side));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        switch (glyph_) {
        case TShowGlyph::Play: {
            QPainterPath triangle;
            // The left edge sits 15% of the side inside the box; the point meets the right edge at
            // mid-height.
            triangle.moveTo(box.left() + side * 0.15, box.top());
            triangle.lineTo(box.right(), box.center().y());
            triangle.lineTo(box.left() + side * 0.15, box.bottom());
            triangle.closeSubpath();
            painter->drawPath(triangle);
            break;
        }
        case TShowGlyph::Pause: {
            // Bars of 32% of the side, each 8% in from an edge, leave a 20% gap between them.
            const qreal bar = side * 0.32;
            painter->drawRect(QRectF(box.left() + side * 0.08, box.top(), bar, side));
            painter->drawRect(QRectF(box.right() - side * 0.08 - bar, box.top(), bar, side));
            break;
        }
        case TShowGlyph::Stop:
            painter->drawRect(box.adjusted(side * 0.08, side * 0.08, -side * 0.08, -side * 0.08));
            break;
        }
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // A ratio of 2 gives a 44-pixel pixmap for a 22-point glyph, painted in logical
        // coordinates.
        QPixmap drawn(size * scale);
        drawn.setDevicePixelRatio(scale);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return drawn;
    }

    QIconEngine* clone() const override { return new TShowGlyphEngine(glyph_, colour_); }

private:
    TShowGlyph glyph_;
    QColor colour_;
};

} // namespace

QIcon ShowGlyphIcon(TShowGlyph glyph, const QColor& colour) {
    return QIcon(new TShowGlyphEngine(glyph, colour));
}
