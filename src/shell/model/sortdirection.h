#pragma once

// Sort directions of the picture list, numbered as "SortDir" of the stored window state.
// sdNone keeps the names in order without marking a sort.
enum TSortDirection : int { sdNone = 0, sdAscending = 1, sdDescending = 2 };

// The order a list shows for its sort column and direction. A list without a chosen direction
// shows its names in order, so that is the order in use: by name (column 0), ascending. The
// menu marks and the details' header show it, so they never claim that nothing is sorted.
struct TSortInUse {
    int Column;
    TSortDirection Direction;
    bool operator==(const TSortInUse&) const = default;
};
constexpr TSortInUse SortInUse(int column, TSortDirection direction) {
    return direction == sdNone ? TSortInUse{0, sdAscending} : TSortInUse{column, direction};
}
