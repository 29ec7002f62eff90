#pragma once

#include <QColor>
#include <QIcon>

// The glyphs of the slide show's buttons.
enum class TShowGlyph { Play, Pause, Stop };

// A glyph drawn as a solid shape in one colour, sharp on any screen. The style's own media
// icons are light grey and all but vanish on the grey control panel, up or down; a shape in the
// panel's text colour reads on both.
QIcon ShowGlyphIcon(TShowGlyph glyph, const QColor& colour);
