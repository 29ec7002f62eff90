#pragma once

#include <QSize>
#include <algorithm>

// The thumbnail cell of a first run: a square for the thumbnail with room for its caption below.
inline constexpr QSize DefaultThumbnailCell(125, 143);
// Its height to its width, as the thumbnail size slider keeps it.
inline constexpr double DefaultThumbnailAspect =
    double(DefaultThumbnailCell.height()) / DefaultThumbnailCell.width();

// The box a cell's thumbnail fits into: the square at the top of the cell, as wide as the cell.
constexpr QSize ThumbnailBox(QSize cell) {
    return QSize(cell.width(), std::min(cell.width(), cell.height()));
}
