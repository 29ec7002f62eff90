#pragma once

#include <QFontMetrics>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// Where the parts of a thumbnail cell go: the picture on top, and below it a row with the
// tick box on the left and the name beside it, so that the box never covers the picture. The
// row is as high as the font's real lines need, so that no descender is cut off at any cell
// size; the picture takes what is left.
struct TThumbnailCellLayout {
    QRect picture;
    QRect check;
    QRect caption; // empty when captions are hidden
};

// captionLines is 0 when captions are hidden.
TThumbnailCellLayout ThumbnailCellLayout(const QRect& cell, const QFontMetrics& metrics,
                                         QSize checkBox, int captionLines);

// The box a thumbnail is made for in a cell of the size: the picture part of a cell with a
// one-line caption (a two-line caption shrinks the drawing a little, not the thumbnail).
QSize ThumbnailBoxFor(QSize cell, const QFontMetrics& metrics, QSize checkBox, bool captions);

// A name broken into at most maxLines lines that each fit the width: broken where the width
// is full, and shortened in the middle on the last line (so that the extension stays) only
// when it does not fit into maxLines lines at all.
QStringList CaptionLines(const QFontMetrics& metrics, const QString& name, int width, int maxLines);
