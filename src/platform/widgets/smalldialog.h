#pragma once

#include <QWidget>

// Small fixed-size dialogs: a caption and a close box, and nothing to minimise or maximise,
// whatever the window manager would add by default.
inline constexpr Qt::WindowFlags SmallDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint |
                                                    Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                    Qt::WindowCloseButtonHint;

// The width at which the window's caption shows whole in its title bar: the caption in a
// bold face of the window's font (as title bars commonly draw it), with room beside it for
// the window icon and three title-bar buttons.
int CaptionWidth(const QWidget& window);
