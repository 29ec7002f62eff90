/*
 * Computes where a thumbnail cell's parts go and breaks names into caption lines. ThumbnailBoxFor
 * reuses ThumbnailCellLayout with a one-line caption, so the thumbnail size does not depend on how
 * many caption lines are drawn. CaptionLines fills the caption rectangle's width.
 */
#include "shell/thumbnailcell.h"

#include <algorithm>

namespace {

// Room between a cell's edge and what it holds, and between the parts.
constexpr int CellMargin = 4;
constexpr int Gap = 3;

} // namespace

TThumbnailCellLayout ThumbnailCellLayout(const QRect& cell, const QFontMetrics& metrics,
                                         QSize checkBox, int captionLines) {
    const int textHeight = captionLines > 0 ? captionLines * metrics.lineSpacing() : 0;
    const int rowHeight = std::max(textHeight, checkBox.height());
    const QRect inner = cell.adjusted(CellMargin, CellMargin, -CellMargin, -CellMargin);
    const int rowTop = inner.bottom() + 1 - rowHeight;
    TThumbnailCellLayout layout;
    // With captions, the box is centred on the first text line: a line spacing of 16 and a box
    // height of 13 put it 1 pixel down. A box taller than a line stays at the row's top.
    const int lineTop = captionLines > 0 ? (metrics.lineSpacing() - checkBox.height()) / 2 : 0;
    layout.check = QRect(QPoint(inner.left(), rowTop + std::max(lineTop, 0)), checkBox);
    if (captionLines > 0) {
        const int left = layout.check.right() + 1 + Gap;
        layout.caption = QRect(left, rowTop, std::max(inner.right() + 1 - left, 1), textHeight);
    }
    layout.picture =
        QRect(inner.left(), inner.top(), inner.width(), std::max(rowTop - Gap - inner.top(), 1));
    return layout;
}

QSize ThumbnailBoxFor(QSize cell, const QFontMetrics& metrics, QSize checkBox, bool captions) {
    return ThumbnailCellLayout(QRect(QPoint(0, 0), cell), metrics, checkBox, captions ? 1 : 0)
        .picture.size();
}

QStringList CaptionLines(const QFontMetrics& metrics, const QString& name, int width,
                         int maxLines) {
    QStringList lines;
    QString rest = name;
    while (!rest.isEmpty()) {
        // The last allowed line takes all the rest, elided in the middle; a maxLines of 0 or 1
        // gives a single elided line.
        if (metrics.horizontalAdvance(rest) <= width || lines.size() + 1 >= maxLines) {
            lines.append(metrics.elidedText(rest, Qt::ElideMiddle, width));
            break;
        }
        // The longest start of the rest that fits; at least one character, so that a width
        // narrower than any letter still ends.
        qsizetype fits = 1;
        while (fits < rest.size() && metrics.horizontalAdvance(rest.left(fits + 1)) <= width)
            ++fits;
        lines.append(rest.left(fits));
        rest = rest.mid(fits);
    }
    return lines;
}
