#pragma once

#include "platform/settingstable.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>

class TSettingsStore;

// What the layout window keeps between runs in the settings store: its size and whether it
// is maximized ("Restore"), the preset in use ("Restore"/"LayoutPreset") and the output tab in
// front ("Layout"/"ActiveOutput").
struct TLayoutWindowState {
    int32_t Width = 0; // outer size (frame included) in normal state
    int32_t Height = 0;
    bool Maximized = true;
    QString Preset;           // "<None>" for the working settings
    int32_t ActiveOutput = 0; // 0 printer, 1 PDF, 2 image

    QSize Size() const { return QSize(Width, Height); }
};

// Where each value is kept, with its range.
TSettingsTable<TLayoutWindowState> LayoutWindowStateTable();

// The state of a first run: the smaller of the screen and 880 x 660, maximized, "<None>", the
// printer's tab.
TLayoutWindowState DefaultLayoutWindowState(const QRect& screen);

// The stored state, with the defaults of a first run, brought into range. A stored size never
// exceeds the screen.
TLayoutWindowState ReadLayoutWindowState(const TSettingsStore& store, const QRect& screen);

// Writes the state; the size only when the window is not maximized, so that the size of the
// normal state survives a maximized close. Throws SettingsWriteError.
void WriteLayoutWindowState(TSettingsStore& store, const TLayoutWindowState& state);
