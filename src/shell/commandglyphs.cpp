/*
 * Supplies command icons. Glyph tries the theme names listed for a glyph, best first, and returns
 * the first one the icon theme resolves; otherwise it falls back to DrawnGlyph. DrawnGlyph paints
 * the glyph, drawn on a 32 by 32 unit canvas, into pixmaps at four sizes. Draw dispatches on the
 * glyph and uses the Box helper (a check box with an optional tick and highlight) and the Folder
 * helper.
 */
#include "shell/commandglyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStringList>

namespace {

// These are the colours the drawings share; all coordinates below are in the 32 unit square.
const QColor Ink(60, 60, 60);
const QColor Highlight(48, 140, 198);
const QColor Tick(30, 130, 50);

// The names a theme may know the glyph by, best first.
QStringList ThemeNames(TGlyph glyph) {
    switch (glyph) {
    case TGlyph::List:
        return {QStringLiteral("view-list-text"), QStringLiteral("view-list-symbolic")};
    case TGlyph::FileDetails:
        return {QStringLiteral("view-list-details")};
    case TGlyph::Thumbnails:
        return {QStringLiteral("view-list-icons"), QStringLiteral("view-grid-symbolic")};
    case TGlyph::PrintLayout:
        return {QStringLiteral("document-print"), QStringLiteral("document-print-symbolic")};
    case TGlyph::Options:
        return {QStringLiteral("preferences-system"),
                QStringLiteral("preferences-system-symbolic")};
    case TGlyph::SelectAll:
        return {QStringLiteral("edit-select-all"), QStringLiteral("edit-select-all-symbolic")};
    case TGlyph::Viewer:
        return {QStringLiteral("view-fullscreen"), QStringLiteral("view-fullscreen-symbolic")};
    // SelectNone, SelectMarked, MultipleFolders and the four marking glyphs get an empty list
    // here, so Glyph always draws them itself.
    default:
        return {};
    }
}

void Box(QPainter& p, const QRectF& box, bool ticked, bool highlighted) {
    // The highlight reaches 2 units past each side and is painted first, so the box sits on it.
    if (highlighted)
        p.fillRect(box.adjusted(-2, -2, 2, 2), Highlight.lighter(150));
    p.setPen(QPen(Ink, 1.5));
    p.setBrush(Qt::white);
    p.drawRect(box);
    if (!ticked)
        return;
    p.setPen(QPen(Tick, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick;
    // The tick points are fractions of the box, so the tick scales with any box: for the 12 unit
    // box at (3,3) it starts at (5.4, 9.6).
    tick.moveTo(box.left() + box.width() * 0.2, box.top() + box.height() * 0.55);
    tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.78);
    tick.lineTo(box.left() + box.width() * 0.82, box.top() + box.height() * 0.25);
    // The brush is cleared so the open tick path is only stroked, not filled as a closed shape.
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

void Folder(QPainter& p, const QRectF& r) {
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(QColor(240, 200, 90));
    QPainterPath path;
    // The tab spans the left 40% and rises 3 units above the body, whose top lies 6 units below
    // the rectangle's top.
    path.moveTo(r.left(), r.top() + 3);
    path.lineTo(r.left() + r.width() * 0.4, r.top() + 3);
    path.lineTo(r.left() + r.width() * 0.5, r.top() + 6);
    path.lineTo(r.right(), r.top() + 6);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.drawPath(path);
}

void Draw(QPainter& p, TGlyph glyph) {
    // Each pixmap gets a fresh painter, so antialiasing is set on every call.
    p.setRenderHint(QPainter::Antialiasing);
    switch (glyph) {
    case TGlyph::List: // two columns of small items, each a square and a name
        p.setPen(Qt::NoPen);
        for (int column = 0; column < 2; ++column) {
            for (int row = 0; row < 4; ++row) {
                // Rows are 6.5 units apart: squares at y 5, 11.5, 18 and 24.5, the last ending at
                // 28.5.
                const qreal x = 3 + column * 15, y = 5 + row * 6.5;
                p.setBrush(Highlight);
                p.drawRect(QRectF(x, y, 4, 4));
                p.setBrush(Ink);
                p.drawRect(QRectF(x + 6, y + 1, 7, 2));
            }
        }
        break;
    case TGlyph::FileDetails: // a table: header row and lines with columns
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 4, 26, 24));
        p.fillRect(QRectF(3, 4, 26, 5), Ink);
        for (int row = 0; row < 4; ++row)
            p.drawLine(QPointF(5, 12 + row * 4.5), QPointF(27, 12 + row * 4.5));
        p.drawLine(QPointF(17, 9), QPointF(17, 28));
        p.drawLine(QPointF(23, 9), QPointF(23, 28));
        break;
    case TGlyph::Thumbnails: // a grid of pictures
        p.setPen(QPen(Ink, 1));
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 2; ++column) {
                // Pictures of 12 units placed 14 apart leave a 2 unit gap: columns run 3 to 15 and
                // 17 to 29.
                const QRectF picture(3 + column * 14, 3 + row * 14, 12, 12);
                p.setBrush(QColor(120, 180, 230));
                p.drawRect(picture);
                p.setBrush(QColor(90, 160, 80));
                p.drawEllipse(picture.center() + QPointF(0, 2), 4, 2.5);
            }
        }
        break;
    case TGlyph::PrintLayout: // a printer with a page
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 3, 14, 10));
        p.setBrush(QColor(170, 170, 170));
        p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 19, 14, 10));
        break;
    case TGlyph::Options: { // a gear
        // Flat caps end each spoke exactly at radius 9 and 13, and the disk of radius 9 drawn
        // afterwards meets their inner ends.
        p.setPen(QPen(Ink, 4, Qt::SolidLine, Qt::FlatCap));
        for (int spoke = 0; spoke < 8; ++spoke) {
            // Saving and restoring around translate and rotate makes each spoke turn from the
            // centre, instead of the rotations adding up.
            p.save();
            p.translate(16, 16);
            p.rotate(spoke * 45);
            p.drawLine(QPointF(0, -9), QPointF(0, -13));
            p.restore();
        }
        p.setPen(QPen(Ink, 1.5));
        p.setBrush(QColor(170, 170, 170));
        p.drawEllipse(QPointF(16, 16), 9, 9);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(16, 16), 3.5, 3.5);
        break;
    }
    case TGlyph::SelectAll:
    case TGlyph::SelectNone:
    case TGlyph::SelectMarked:
        for (int row = 0; row < 3; ++row) {
            const QRectF line(4, 4 + row * 9, 24, 6);
            // SelectMarked highlights and ticks rows 0 and 2 and leaves row 1 grey and unticked,
            // so the highlight follows the ticks.
            const bool highlighted =
                glyph == TGlyph::SelectAll || (glyph == TGlyph::SelectMarked && row != 1);
            p.fillRect(line, highlighted ? Highlight : QColor(220, 220, 220));
            if (glyph == TGlyph::SelectMarked)
                Box(p, QRectF(5, line.top() + 0.5, 5, 5), row != 1, false);
        }
        if (glyph == TGlyph::SelectNone) {
            p.setPen(QPen(QColor(200, 30, 30), 2.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, 8), QPointF(24, 24));
            p.drawLine(QPointF(24, 8), QPointF(8, 24));
        }
        break;
    case TGlyph::Viewer: // a screen with arrows to its corners
        p.setPen(QPen(Ink, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(3, 5, 26, 20));
        p.setPen(QPen(Ink, 2));
        p.drawLine(QPointF(7, 9), QPointF(12, 14));
        p.drawLine(QPointF(25, 21), QPointF(20, 16));
        p.drawLine(QPointF(7, 9), QPointF(11, 9));
        p.drawLine(QPointF(7, 9), QPointF(7, 13));
        p.drawLine(QPointF(25, 21), QPointF(21, 21));
        p.drawLine(QPointF(25, 21), QPointF(25, 17));
        break;
    case TGlyph::MultipleFolders:
        Folder(p, QRectF(2, 3, 20, 15));
        Folder(p, QRectF(10, 13, 20, 15));
        break;
    case TGlyph::MarkAll:
    case TGlyph::MarkNone:
        // MarkAll and MarkNone differ only in whether the two boxes are ticked.
        Box(p, QRectF(3, 3, 12, 12), glyph == TGlyph::MarkAll, false);
        Box(p, QRectF(17, 17, 12, 12), glyph == TGlyph::MarkAll, false);
        break;
    case TGlyph::MarkSelected:
    case TGlyph::UnmarkSelected:
        // Both variants use the highlighted box; only the tick tells them apart.
        Box(p, QRectF(9, 9, 14, 14), glyph == TGlyph::MarkSelected, true);
        break;
    }
}

} // namespace

QIcon DrawnGlyph(TGlyph glyph) {
    QIcon icon;
    // Four sizes let QIcon choose a close pixmap instead of scaling a single one.
    for (const int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        // The scale maps the 32 unit drawing onto each size; at 16 pixels every coordinate is
        // halved.
        painter.scale(size / 32.0, size / 32.0);
        Draw(painter, glyph);
        // Painting is finished before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon Glyph(TGlyph glyph) {
    for (const QString& name : ThemeNames(glyph)) {
        const QIcon themed = QIcon::fromTheme(name);
        if (!themed.isNull())
            return themed;
    }
    return DrawnGlyph(glyph);
}
