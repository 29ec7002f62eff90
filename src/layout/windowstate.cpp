#include "layout/windowstate.h"

#include "core/storedplace.h"
#include "engine/presets.h"
#include "platform/settingsstore.h"

#include <algorithm>

namespace {

using W = TLayoutWindowState;
constexpr const char* Restore = "Restore";
constexpr const char* Layout = "Layout";

// The size is left alone when the window closes maximized.
constexpr TSettingGroups Plain = 1, Size = 2;

constexpr TValueRange Extent = Between(0, MaxStoredExtent);

// In the order of writing. A tab that does not exist (only a changed settings file holds one)
// gives the printer's.
constexpr TSettingKey<TLayoutWindowState> LayoutWindowKeys[] = {
    {Restore, "LayoutMaximized", &W::Maximized},
    {Restore, "LayoutHeight", &W::Height, Extent, Size},
    {Restore, "LayoutWidth", &W::Width, Extent, Size},
    {Restore, "LayoutPreset", &W::Preset},
    {Layout, "ActiveOutput", &W::ActiveOutput, BetweenOrDefault(0, 2)},
};

} // namespace

TSettingsTable<TLayoutWindowState> LayoutWindowStateTable() {
    return LayoutWindowKeys;
}

TLayoutWindowState DefaultLayoutWindowState(const QRect& screen) {
    TLayoutWindowState state;
    state.Width = std::min(screen.width(), 880);
    state.Height = std::min(screen.height(), 660);
    state.Preset = NonePreset;
    return state;
}

TLayoutWindowState ReadLayoutWindowState(const TSettingsStore& store, const QRect& screen) {
    TLayoutWindowState state = DefaultLayoutWindowState(screen);
    ReadSettings(store, LayoutWindowStateTable(), state);
    state.Width = std::min(state.Width, screen.width());
    state.Height = std::min(state.Height, screen.height());
    return state;
}

void WriteLayoutWindowState(TSettingsStore& store, const TLayoutWindowState& state) {
    WriteSettings(store, LayoutWindowStateTable(), state, state.Maximized ? Plain : Plain | Size);
}
