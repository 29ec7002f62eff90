#pragma once

// Sort directions of the picture list, numbered as "SortDir" of the stored window state.
// sdNone keeps the names in order without marking a sort.
enum TSortDirection : int { sdNone = 0, sdAscending = 1, sdDescending = 2 };
