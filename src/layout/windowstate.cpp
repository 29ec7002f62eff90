#include "layout/windowstate.h"

#include "core/storedplace.h"
#include "layout/engine/presets.h"
#include "platform/settingsstore.h"

#include <algorithm>

namespace {

const QString Restore = QStringLiteral("Restore");
const QString Layout = QStringLiteral("Layout");

} // namespace

TLayoutWindowState ReadLayoutWindowState(const TSettingsStore& store, const QRect& screen) {
    TLayoutWindowState state;
    state.Size = StoredWindowRect(0, 0,
                                  store.ReadInteger(Restore, QStringLiteral("LayoutWidth"),
                                                    std::min(screen.width(), 880)),
                                  store.ReadInteger(Restore, QStringLiteral("LayoutHeight"),
                                                    std::min(screen.height(), 660)))
                     .size()
                     .boundedTo(screen.size());
    state.Maximized = store.ReadBool(Restore, QStringLiteral("LayoutMaximized"), true);
    state.Preset = store.ReadString(Restore, QStringLiteral("LayoutPreset"), NonePreset);
    state.ActiveOutput = store.ReadInteger(Layout, QStringLiteral("ActiveOutput"), 0);
    return state;
}

void WriteLayoutWindowState(TSettingsStore& store, const TLayoutWindowState& state) {
    store.WriteBool(Restore, QStringLiteral("LayoutMaximized"), state.Maximized);
    if (!state.Maximized) {
        store.WriteInteger(Restore, QStringLiteral("LayoutHeight"), state.Size.height());
        store.WriteInteger(Restore, QStringLiteral("LayoutWidth"), state.Size.width());
    }
    store.WriteString(Restore, QStringLiteral("LayoutPreset"), state.Preset);
    store.WriteInteger(Layout, QStringLiteral("ActiveOutput"), state.ActiveOutput);
}
