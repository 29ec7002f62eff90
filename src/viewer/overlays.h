#pragma once

#include <QDateTime>
#include <QPoint>
#include <QString>
#include <cstdint>

// The texts of the file-data overlay for one file.
struct TFileDataTexts {
    QString date; // the locale's long date; empty when the time is not known
    QString time; // the locale's long time; empty when the time is not known
    QString size; // bytes with the locale's thousands separators; empty when not known
};
TFileDataTexts FileDataTexts(int64_t size, const QDateTime& modified);

// Dragging an overlay: the panel keeps its distance to the mouse, and its place snaps to
// multiples of 5 pixels. DragOffset is taken when the mouse goes down on the panel at
// screenPoint; DraggedPosition is the panel's new place as the mouse moves.
inline constexpr int DragSnap = 5;
QPoint DragOffset(QPoint panelPosition, QPoint screenPoint);
QPoint DraggedPosition(QPoint offset, QPoint screenPoint);
