#pragma once

#include "platform/settingstable.h"

#include <QColor>
#include <cstdint>

class TSettingsStore;

// The viewer's own values of section "Viewer": where its two overlays lie, their colours and
// transparency, whether the slide show's control panel shows, and the slide-show delay.
struct TViewerSettings {
    int32_t FilenamePosTop = 5;
    int32_t FilenamePosLeft = 10;
    int32_t FiledataPosTop = 30;
    int32_t FiledataPosLeft = 10;
    int32_t FilenameColor = 64; // red in the low byte, then green, then blue
    int32_t FiledataColor = 64;
    bool FilenameTransparent = true;
    bool FiledataTransparent = true;
    bool ShowControlPanel = true;
    int32_t SlideshowDelay = 3000; // milliseconds
    bool operator==(const TViewerSettings&) const = default;
};

// Where each value is kept, with its range; the defaults are those of a record made by hand.
TSettingsTable<TViewerSettings> ViewerSettingsTable();

// Reads the values, each with its default when missing or unreadable; a value out of its
// range is brought into it (a colour outside reads as the default).
TViewerSettings ReadViewerSettings(const TSettingsStore& store);
// Writes the values in the same order. Throws SettingsWriteError when the store cannot be
// written.
void WriteViewerSettings(TSettingsStore& store, const TViewerSettings& settings);

// A stored colour and back.
QColor ColorFromStored(int32_t stored);
int32_t StoredFromColor(const QColor& color);
