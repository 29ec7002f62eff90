/*
 * Clamps stored edges to ±MaxStoredExtent and sizes to 0..MaxStoredExtent; for example, left
 * 2147483647 becomes 16777215 and width -5 becomes 0.
 */
#include "core/storedplace.h"

#include <algorithm>

QRect StoredWindowRect(int32_t left, int32_t top, int32_t width, int32_t height) {
    const auto edge = [](int32_t value) {
        return std::clamp(value, -MaxStoredExtent, MaxStoredExtent);
    };
    const auto extent = [](int32_t value) { return std::clamp(value, 0, MaxStoredExtent); };
    return QRect(edge(left), edge(top), extent(width), extent(height));
}
