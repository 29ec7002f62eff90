#pragma once

#include <QDateTime>
#include <QLocale>
#include <QPoint>
#include <QString>
#include <cstdint>

// The locale whose formats the overlays show: the system's own when it speaks the interface's
// language (an Austrian keeps Austrian dates in a German interface), else the main region of
// the interface's language, so that month and day names never mix two languages. A language
// without a catalogue of ours counts as English, as the interface then speaks English.
QLocale InterfaceLocale(const QString& language, const QLocale& system);

// The texts of the file-data overlay for one file, in the locale's formats.
struct TFileDataTexts {
    QString date; // the long date of the local time; empty when the time is not known
    QString time; // the long time of the local time, without a zone; empty when not known
    QString size; // bytes with the locale's thousands separators; empty when not known
};
TFileDataTexts FileDataTexts(int64_t size, const QDateTime& modified, const QLocale& locale);

// Dragging an overlay: the panel keeps its distance to the mouse, and its place snaps to
// multiples of 5 pixels. DragOffset is taken when the mouse goes down on the panel at
// screenPoint; DraggedPosition is the panel's new place as the mouse moves.
inline constexpr int DragSnap = 5;
QPoint DragOffset(QPoint panelPosition, QPoint screenPoint);
QPoint DraggedPosition(QPoint offset, QPoint screenPoint);
