/*
 * Packs red, green and blue into an integer's three low bytes and back; the top byte is ignored.
 */
#include "engine/colorvalue.h"

QColor ColorFromValue(int32_t value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int32_t ValueFromColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16);
}
