#pragma once

#include "engine/layoutsettings.h"
#include "engine/pagination.h"
#include "engine/render.h"

#include <cstdint>

// What the layout window lays out and shows, in one place: the settings, the print list's
// page grid with its last page, and the cells of the preview with the one under the mouse.
// The window owns it and hands it to the engine; the print list itself stays the shell's.
struct TLayoutState {
    TLayoutState() = default;
    explicit TLayoutState(const TLayoutSettings& settings) : Settings(settings) {}

    TLayoutSettings Settings = DefaultLayoutSettings();
    TPageGrid PageGrid;
    int32_t LastPage = 0; // the last page that holds a record; 0 for an empty list
    THitList HitList;
    int SelectedHit = -1; // index into HitList of the cell under the mouse, or -1

    // Flows the print list into PageGrid and LastPage with the settings' grid size; spans
    // too large for the grid are lowered in the list for good.
    void Paginate(TPictureList& pictures) {
        ClampSpans(pictures, Settings.Columns, Settings.Rows);
        PaginatePictures(pictures, Settings.Columns, Settings.Rows, PageGrid, LastPage);
    }
    void ClearHits() { ClearHitList(HitList, SelectedHit); }
    // The hit under the mouse, or nullptr.
    const THitRecord* Selected() const {
        return SelectedHit >= 0 && SelectedHit < static_cast<int>(HitList.size())
                   ? &HitList[SelectedHit]
                   : nullptr;
    }
};
