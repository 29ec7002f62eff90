#include "shell/model/mainwindowstate.h"

#include "core/storedplace.h"
#include "platform/settingsstore.h"
#include "shell/model/mainwindowrules.h"

#include <QRect>

namespace {

using S = TMainWindowState;
constexpr const char* Restore = "Restore";

// Groups of keys: the size is read first, since the place's defaults centre the size read;
// size and place are left alone when the window closes maximized; "Monitor" is written for
// others and never read back.
constexpr TSettingGroups Plain = 1, Size = 2, Place = 4, WriteOnly = 8;

constexpr TValueRange Extent = Between(0, MaxStoredExtent);
constexpr TValueRange Edge = Between(-MaxStoredExtent, MaxStoredExtent);
constexpr TValueRange SortDirection = BetweenOrDefault(0, 2);

// In the order of writing. "ListStyle" keeps any byte: a style other than the three shows
// the details and is written back as it was. "SortColumn" too is kept as stored: the list
// sorts by no column it does not have.
constexpr TSettingKey<TMainWindowState> RestoreKeys[] = {
    {Restore, "Height", &S::Height, Extent, Size},
    {Restore, "Width", &S::Width, Extent, Size},
    {Restore, "Top", &S::Top, Edge, Place},
    {Restore, "Left", &S::Left, Edge, Place},
    {Restore, "SortColumn", &S::SortColumn},
    {Restore, "SortDir", &S::SortDir, SortDirection},
    {Restore, "Split1", &S::Split1, Extent},
    {Restore, "Split2", &S::Split2, Extent},
    {Restore, "Maximized", &S::Maximized},
    {Restore, "ListStyle", &S::ListStyle},
    {Restore, "Monitor", &S::Monitor, AnyValue, WriteOnly},
    {Restore, "LastFolder", &S::LastFolder},
};

} // namespace

TSettingsTable<TMainWindowState> MainWindowStateTable() {
    return RestoreKeys;
}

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
    ReadSettings(store, MainWindowStateTable(), state, Size);
    const QPoint centred = CentredWindowPlace(screen, QSize(state.Width, state.Height));
    state.Left = centred.x();
    state.Top = centred.y();
    ReadSettings(store, MainWindowStateTable(), state, Plain | Place);
    if (specificFolder)
        state.LastFolder.reset();
    return state;
}

void WriteMainWindowState(TSettingsStore& store, const TMainWindowState& state,
                          bool specificFolder) {
    TMainWindowState written = state;
    if (specificFolder)
        written.LastFolder.reset();
    else if (!written.LastFolder)
        written.LastFolder = QByteArray();
    WriteSettings(store, MainWindowStateTable(), written,
                  state.Maximized ? Plain | WriteOnly : AllSettingGroups);
}
