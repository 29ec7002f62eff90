#pragma once

#include <QColor>
#include <cstdint>

// A colour as the settings and layout files store it: red in the low byte, then green, then
// blue. Alpha is not stored.
QColor ColorFromValue(int32_t value);
int32_t ValueFromColor(const QColor& color);
