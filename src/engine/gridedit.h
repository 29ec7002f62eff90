#pragma once

#include "core/picturerec.h"

#include <array>
#include <cstdint>

struct TLayoutSettings;

// The commands of the preview's pop-up menu, in menu order. Each acts on one record of the
// print list, the one in the cell under the mouse when the menu opened.
enum class TGridCommand {
    PictureLabeling,
    Enlarge,
    Reduce,
    EnlargeHorizontal,
    EnlargeVertical,
    ReduceHorizontal,
    ReduceVertical,
    MoveBack,
    MoveForth,
    RotateLeft,
    RotateRight,
    Multiply,
    InsertBlankCell,
    Remove,
};
inline constexpr int GridCommandCount = static_cast<int>(TGridCommand::Remove) + 1;

// One item of the pop-up menu: its command, its caption (a catalogue text, translated where
// it is shown) and whether a separator stands before it.
struct TGridMenuItem {
    TGridCommand Command;
    const char* Caption;
    bool SeparatorBefore;
};
// The menu, in order; "Picture labeling" is its default item.
extern const std::array<TGridMenuItem, GridCommandCount> GridMenuItems;

// Which commands the menu offers for one record.
class TGridEnabling {
public:
    bool operator[](TGridCommand command) const { return enabled_[static_cast<int>(command)]; }
    void set(TGridCommand command, bool on) { enabled_[static_cast<int>(command)] = on; }

private:
    std::array<bool, GridCommandCount> enabled_{};
};

// The enabling of every item for the record at index in the list, from the settings'
// "Columns", "Rows" and "RotateBestFit". An index outside the list enables nothing.
TGridEnabling GridCommandsEnabled(const TPictureList& pictures, int index,
                                  const TLayoutSettings& settings);

// What the window must run after an edit.
enum class TGridFollowUp {
    Nothing,           // the list is as it was (an index outside the list, labeling)
    Render,            // only the picture's rotation changed: pagination does not read it
    PaginateAndRender, // the list or a record's spans changed: paginate, clamp the page, render
};

struct TGridEditResult {
    TGridFollowUp FollowUp = TGridFollowUp::Nothing;
    // Where the edited record now stands in the list; -1 when it was removed or nothing ran.
    int Index = -1;
};

// Applies one command to the record at index. The span commands other than "Enlarge" and
// "Reduce" rely on the menu's enabling, as the menu never offers them past the grid; an
// index outside the list changes nothing. Multiply inserts count - 1 full copies of the
// record just before it (count is brought within 1 to 100); "PictureLabeling" is the
// window's own dialog and changes nothing here.
// Every edit that asks for pagination may leave the page on view past the new last page
// (removing the only picture of the last page): the window brings it back with
// PageOnViewAfterPagination.
TGridEditResult ApplyGridEdit(TPictureList& pictures, int index, TGridCommand command,
                              const TLayoutSettings& settings, int count = 1);

// The bounds of the number of pictures in "Multiply Picture".
inline constexpr int MultiplyMin = 1;
inline constexpr int MultiplyMax = 100;

// A new blank cell: one cell, no picture, every number zero and no label texts.
TPictureRec BlankCell();

// The page to show after a pagination whose last page is lastPage (pages counted from 0, as
// the page grid counts them): the page on view brought within 0 to lastPage, so an empty
// list shows its first page.
int PageOnViewAfterPagination(int pageOnView, int32_t lastPage);
