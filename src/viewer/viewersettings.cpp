#include "viewer/viewersettings.h"

#include "core/storedplace.h"
#include "platform/settingsstore.h"
#include "viewer/slideshow.h"

namespace {

using V = TViewerSettings;
constexpr const char* Viewer = "Viewer";

// Overlay positions are kept as stored, even off the screen, since "Restore Default
// Position" brings an overlay back; only so far that its edges cannot overflow.
constexpr TValueRange Position = Between(-MaxStoredExtent, MaxStoredExtent);

// In the order of reading and writing.
constexpr TSettingKey<TViewerSettings> ViewerKeys[] = {
    {Viewer, "FilenamePosTop", &V::FilenamePosTop, Position},
    {Viewer, "FilenamePosLeft", &V::FilenamePosLeft, Position},
    {Viewer, "FiledataPosTop", &V::FiledataPosTop, Position},
    {Viewer, "FiledataPosLeft", &V::FiledataPosLeft, Position},
    {Viewer, "FilenameColor", &V::FilenameColor, AnyColour},
    {Viewer, "FiledataColor", &V::FiledataColor, AnyColour},
    {Viewer, "FilenameTransparent", &V::FilenameTransparent},
    {Viewer, "FiledataTransparent", &V::FiledataTransparent},
    {Viewer, "ShowControlPanel", &V::ShowControlPanel},
    {Viewer, "SlideshowDelay", &V::SlideshowDelay,
     Between(MinSlideshowSeconds * 1000, MaxSlideshowSeconds * 1000)},
};

} // namespace

TSettingsTable<TViewerSettings> ViewerSettingsTable() {
    return ViewerKeys;
}

TViewerSettings ReadViewerSettings(const TSettingsStore& store) {
    TViewerSettings settings;
    ReadSettings(store, ViewerSettingsTable(), settings);
    return settings;
}

void WriteViewerSettings(TSettingsStore& store, const TViewerSettings& settings) {
    WriteSettings(store, ViewerSettingsTable(), settings);
}

QColor ColorFromStored(int32_t stored) {
    return QColor(stored & 0xFF, (stored >> 8) & 0xFF, (stored >> 16) & 0xFF);
}

int32_t StoredFromColor(const QColor& color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}
