#include "shell/model/mainwindowstate.h"

#include "core/storedplace.h"
#include "platform/settingsstore.h"
#include "shell/model/mainwindowrules.h"

#include <QRect>
#include <variant>

namespace {

const QString Restore = QStringLiteral("Restore");
const QString LastFolderKey = QStringLiteral("LastFolder");

enum class KeyUse {
    Plain,
    Size,     // read first: the place's defaults centre the size read
    Place,    // like the size, left alone when the window closes maximized
    WriteOnly // written for others, never read back
};

using Field = std::variant<int32_t TMainWindowState::*, uint8_t TMainWindowState::*,
                           bool TMainWindowState::*>;

// The keys besides "LastFolder".
struct RestoreKey {
    const char* name;
    Field field;
    KeyUse use = KeyUse::Plain;
};
using S = TMainWindowState;
const RestoreKey RestoreKeys[] = {
    {"Height", &S::Height, KeyUse::Size},
    {"Width", &S::Width, KeyUse::Size},
    {"Top", &S::Top, KeyUse::Place},
    {"Left", &S::Left, KeyUse::Place},
    {"SortColumn", &S::SortColumn},
    {"SortDir", &S::SortDir},
    {"Split1", &S::Split1},
    {"Split2", &S::Split2},
    {"Maximized", &S::Maximized},
    {"ListStyle", &S::ListStyle},
    {"Monitor", &S::Monitor, KeyUse::WriteOnly},
};

struct Reader {
    const TSettingsStore& store;
    QString name;
    TMainWindowState& state;

    void operator()(int32_t S::*f) const { state.*f = store.ReadInteger(Restore, name, state.*f); }
    // An 8-bit field keeps the low byte of the stored integer.
    void operator()(uint8_t S::*f) const {
        state.*f = static_cast<uint8_t>(store.ReadInteger(Restore, name, state.*f));
    }
    void operator()(bool S::*f) const { state.*f = store.ReadBool(Restore, name, state.*f); }
};

struct Writer {
    TSettingsStore& store;
    QString name;
    const TMainWindowState& state;

    void operator()(int32_t S::*f) const { store.WriteInteger(Restore, name, state.*f); }
    void operator()(uint8_t S::*f) const { store.WriteInteger(Restore, name, state.*f); }
    void operator()(bool S::*f) const { store.WriteBool(Restore, name, state.*f); }
};

// Reads the size keys, or all other keys that are read back.
void ReadKeys(const TSettingsStore& store, TMainWindowState& state, bool size) {
    for (const RestoreKey& key : RestoreKeys) {
        if (key.use != KeyUse::WriteOnly && (key.use == KeyUse::Size) == size)
            std::visit(Reader{store, QLatin1String(key.name), state}, key.field);
    }
}

} // namespace

TMainWindowState DefaultMainWindowState(QSize screen) {
    const QRect geometry = DefaultWindowGeometry(screen.width(), screen.height());
    TMainWindowState state;
    state.Height = geometry.height();
    state.Width = geometry.width();
    state.Top = geometry.top();
    state.Left = geometry.left();
    return state;
}

TMainWindowState ReadMainWindowState(const TSettingsStore& store, QSize screen,
                                     bool specificFolder) {
    TMainWindowState state = DefaultMainWindowState(screen);
    ReadKeys(store, state, true);
    const QSize size = StoredWindowRect(0, 0, state.Width, state.Height).size();
    const QPoint centred = CentredWindowPlace(screen, size);
    state.Left = centred.x();
    state.Top = centred.y();
    ReadKeys(store, state, false);
    const QRect place = StoredWindowRect(state.Left, state.Top, size.width(), size.height());
    state.Left = place.left();
    state.Top = place.top();
    state.Width = place.width();
    state.Height = place.height();
    const QSize splits = StoredWindowRect(0, 0, state.Split1, state.Split2).size();
    state.Split1 = splits.width();
    state.Split2 = splits.height();
    if (!specificFolder)
        state.LastFolder = store.ReadBlock(Restore, LastFolderKey);
    return state;
}

void WriteMainWindowState(TSettingsStore& store, const TMainWindowState& state,
                          bool specificFolder) {
    for (const RestoreKey& key : RestoreKeys) {
        if (state.Maximized && (key.use == KeyUse::Size || key.use == KeyUse::Place))
            continue;
        std::visit(Writer{store, QLatin1String(key.name), state}, key.field);
    }
    if (specificFolder)
        store.DeleteValue(Restore, LastFolderKey);
    else
        store.WriteBinary(Restore, LastFolderKey, state.LastFolder.value_or(QByteArray()));
}
