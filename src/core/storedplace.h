#pragma once

#include <QRect>
#include <cstdint>

// Window places and sizes come from the settings file, which anyone can edit: a left edge of
// 2147483647 with a width of 100 would overflow the rectangle's right edge. Every window that
// restores a stored place or size (the main window, the layout window, the viewer's overlays)
// first brings it into range here.

// Largest stored size, and largest distance of a stored edge from the origin: Qt's own limit
// for a widget's size, so the right and bottom edges stay far from overflowing.
inline constexpr int32_t MaxStoredExtent = 16777215;

// The rectangle of a stored place and size: the size within 0 to MaxStoredExtent, the left
// and top edges within -MaxStoredExtent to MaxStoredExtent. Values already in range are kept
// as they are; whether the place lies on a screen is the caller's matter.
QRect StoredWindowRect(int32_t left, int32_t top, int32_t width, int32_t height);
