#pragma once

#include <QFrame>

// Fills a borderless window with a raised bevel frame and returns the frame, into which the
// window puts its content (the about box and the splash window are drawn this way).
QFrame* FillWithRaisedBevel(QWidget* window);
