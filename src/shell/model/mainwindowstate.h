#pragma once

#include "platform/settingstable.h"

#include <QByteArray>
#include <QSize>
#include <cstdint>
#include <optional>

class TSettingsStore;

// The main window's values of section "Restore": read when the window is created, written
// when it closes.
struct TMainWindowState {
    int32_t Height = 0;
    int32_t Width = 0;
    int32_t Top = 0;
    int32_t Left = 0;
    bool Maximized = false;
    int32_t Split1 = 300;  // width of the folder tree's pane
    int32_t Split2 = 300;  // height of the preview pane
    uint8_t ListStyle = 4; // 2 list, 3 details, 4 thumbnails
    int32_t SortColumn = 0;
    uint8_t SortDir = 0; // 0 none, 1 ascending, 2 descending
    // The folder the list showed last; nothing when absent or unreadable. An empty block
    // stands for the top of the tree.
    std::optional<QByteArray> LastFolder;
    int32_t Monitor = 0; // the screen that shows the window; written, never read
    bool operator==(const TMainWindowState&) const = default;
};

// The state of a first start on a primary screen of the given size: the default geometry,
// nothing else stored.
TMainWindowState DefaultMainWindowState(QSize screen);

// Where each value of section "Restore" is kept, with its range.
TSettingsTable<TMainWindowState> MainWindowStateTable();

// Every value with its default when missing or unreadable, brought into its range (places
// and sizes as StoredWindowRect brings them) before anything works with them. The defaults of
// Top and Left centre the size as read; the last folder is read only when no specific start
// folder is chosen.
TMainWindowState ReadMainWindowState(const TSettingsStore& store, QSize screen,
                                     bool specificFolder);

// Writes every value. A maximized window leaves the stored geometry of the last normal
// closing as it is, so that the next start restores it before maximizing; with a specific
// start folder the last folder is deleted instead. Throws SettingsWriteError when the store
// cannot be written.
void WriteMainWindowState(TSettingsStore& store, const TMainWindowState& state,
                          bool specificFolder);
