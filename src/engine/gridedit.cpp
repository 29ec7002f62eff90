/*
 * Decides which cell commands of the grid's context menu apply to the selected picture, and
 * carries them out on the picture list. GridMenuItems gives the commands in menu order with their
 * texts; EnableRules holds one rule per command, which GridCommandsEnabled evaluates against the
 * selected record, its position and the grid settings. ApplyGridEdit changes the list and returns
 * what the caller must redo (nothing, rendering, or pagination and rendering) together with the
 * index to select afterwards. PageOnViewAfterPagination keeps the page on view within the pages
 * that exist after a pagination.
 */
#include "engine/gridedit.h"

#include "engine/layoutsettings.h"
#include "platform/i18n.h"

#include <algorithm>

const std::array<TGridMenuItem, GridCommandCount> GridMenuItems{{
    {TGridCommand::PictureLabeling, N_("Picture labeling"), false},
    {TGridCommand::Enlarge, N_("En&large"), true},
    {TGridCommand::Reduce, N_("&Reduce"), false},
    {TGridCommand::EnlargeHorizontal, N_("Enlarge horizontal"), true},
    {TGridCommand::EnlargeVertical, N_("Enlarge vertical"), false},
    {TGridCommand::ReduceHorizontal, N_("Reduce horizontal"), false},
    {TGridCommand::ReduceVertical, N_("Reduce vertical"), false},
    {TGridCommand::MoveBack, N_("Move back"), true},
    {TGridCommand::MoveForth, N_("Move forth"), false},
    {TGridCommand::RotateLeft, N_("Rotate left"), true},
    {TGridCommand::RotateRight, N_("Rotate right"), false},
    {TGridCommand::Multiply, N_("Multiply..."), true},
    {TGridCommand::InsertBlankCell, N_("Insert blank cell"), false},
    {TGridCommand::Remove, N_("Remove"), true},
}};

namespace {

// What the enabling rules look at.
struct TCellFacts {
    // These are references, so a TCellFacts is only valid while the list and settings it was made
    // from are unchanged, which is for one GridCommandsEnabled call.
    const TPictureRec& rec;
    int index;
    int count;
    const TLayoutSettings& settings;
};

using TEnableRule = bool (*)(const TCellFacts&);

struct TEnableEntry {
    TGridCommand command;
    TEnableRule rule;
};

// The array has GridCommandCount slots and GridCommandsEnabled calls every entry's rule, so a new
// command needs its own entry here. The captureless lambdas convert to plain function pointers,
// which keeps the table constexpr.
constexpr std::array<TEnableEntry, GridCommandCount> EnableRules{{
    {TGridCommand::PictureLabeling, [](const TCellFacts& f) { return !f.rec.isBlank(); }},
    {TGridCommand::Enlarge,
     [](const TCellFacts& f) {
         // Enabled while either side can still grow, which matches Enlarge growing each side only
         // up to the grid.
         return f.rec.ColSpan < f.settings.Columns || f.rec.RowSpan < f.settings.Rows;
     }},
    {TGridCommand::Reduce,
     [](const TCellFacts& f) { return f.rec.ColSpan > 1 || f.rec.RowSpan > 1; }},
    {TGridCommand::EnlargeHorizontal,
     [](const TCellFacts& f) { return f.rec.ColSpan < f.settings.Columns; }},
    {TGridCommand::EnlargeVertical,
     [](const TCellFacts& f) { return f.rec.RowSpan < f.settings.Rows; }},
    {TGridCommand::ReduceHorizontal, [](const TCellFacts& f) { return f.rec.ColSpan > 1; }},
    {TGridCommand::ReduceVertical, [](const TCellFacts& f) { return f.rec.RowSpan > 1; }},
    {TGridCommand::MoveBack, [](const TCellFacts& f) { return f.index > 0; }},
    {TGridCommand::MoveForth, [](const TCellFacts& f) { return f.index < f.count - 1; }},
    {TGridCommand::RotateLeft,
     [](const TCellFacts& f) { return !f.settings.RotateBestFit && !f.rec.isBlank(); }},
    {TGridCommand::RotateRight,
     [](const TCellFacts& f) { return !f.settings.RotateBestFit && !f.rec.isBlank(); }},
    {TGridCommand::Multiply, [](const TCellFacts&) { return true; }},
    {TGridCommand::InsertBlankCell, [](const TCellFacts&) { return true; }},
    {TGridCommand::Remove, [](const TCellFacts&) { return true; }},
}};

// A turn within 0 to 3; a value from outside that range (a damaged layout file) comes back
// into it instead of growing on.
int32_t QuarterTurns(int32_t turns) {
    // The outer step makes negative turns wrap around: -1 gives ((-1 % 4) + 4) % 4 = 3, and 7
    // gives 3.
    return ((turns % 4) + 4) % 4;
}

// The six span commands. Only "Enlarge" and "Reduce" look at the grid and the bounds; the
// others rely on the menu's enabling.
void ChangeSpans(TPictureRec& rec, TGridCommand command, const TLayoutSettings& settings) {
    switch (command) {
    case TGridCommand::Enlarge:
        // Each side is clamped on its own: a 2x3 span in a 3x3 grid becomes 3x3.
        if (rec.ColSpan < settings.Columns)
            ++rec.ColSpan;
        if (rec.RowSpan < settings.Rows)
            ++rec.RowSpan;
        break;
    case TGridCommand::Reduce:
        if (rec.ColSpan > 1)
            --rec.ColSpan;
        if (rec.RowSpan > 1)
            --rec.RowSpan;
        break;
    case TGridCommand::EnlargeHorizontal:
        // No bound here; the span can pass the grid size or drop below 1 if called while the menu
        // item would be disabled.
        ++rec.ColSpan;
        break;
    case TGridCommand::EnlargeVertical:
        ++rec.RowSpan;
        break;
    case TGridCommand::ReduceHorizontal:
        --rec.ColSpan;
        break;
    case TGridCommand::ReduceVertical:
        --rec.RowSpan;
        break;
    default:
        break;
    }
}

TGridEditResult MoveRecord(TPictureList& pictures, int from, int to) {
    // At either end of the list the target equals the source, and the list is left as it is.
    if (from != to)
        pictures.move(from, to);
    return {TGridFollowUp::PaginateAndRender, to};
}

// A rotation does not move pictures between pages: rendering is enough.
TGridEditResult Rotate(TPictureRec& rec, int index, int quarterTurns) {
    // Rotating left from 0 gives 3, so Rotation stays within 0 to 3.
    rec.Rotation = QuarterTurns(rec.Rotation + quarterTurns);
    return {TGridFollowUp::Render, index};
}

// count - 1 full copies go just before the record, which ends up after them.
TGridEditResult MultiplyRecord(TPictureList& pictures, int index, int count) {
    // The count is clamped to MultiplyMin..MultiplyMax first. For example, count 3 on the record
    // at 4 gives 2 copies at 4 and 5, and the original, now at 6, is selected.
    const int copies = std::clamp(count, MultiplyMin, MultiplyMax) - 1;
    // Copied before inserting: inserting may move the list's storage under the record.
    const TPictureRec copy = pictures[index];
    pictures.insert(index, copies, copy);
    return {TGridFollowUp::PaginateAndRender, index + copies};
}

} // namespace

TGridEnabling GridCommandsEnabled(const TPictureList& pictures, int index,
                                  const TLayoutSettings& settings) {
    TGridEnabling enabling;
    const int count = static_cast<int>(pictures.size());
    // An index outside the list, including the empty list, gives the default-constructed enabling.
    if (index < 0 || index >= count)
        return enabling;
    const TCellFacts facts{pictures[index], index, count, settings};
    for (const TEnableEntry& entry : EnableRules)
        enabling.set(entry.command, entry.rule(facts));
    return enabling;
}

TPictureRec BlankCell() {
    TPictureRec blank;
    // A blank cell covers exactly one grid cell; every other field keeps its default.
    blank.RowSpan = 1;
    blank.ColSpan = 1;
    return blank;
}

TGridEditResult ApplyGridEdit(TPictureList& pictures, int index, TGridCommand command,
                              const TLayoutSettings& settings, int count) {
    const int n = static_cast<int>(pictures.size());
    // An index outside the list changes nothing and returns the default-constructed result.
    if (index < 0 || index >= n)
        return {};
    switch (command) {
    case TGridCommand::PictureLabeling:
        // The list is not touched, so the caller has nothing to redo.
        return {TGridFollowUp::Nothing, index};
    case TGridCommand::Enlarge:
    case TGridCommand::Reduce:
    case TGridCommand::EnlargeHorizontal:
    case TGridCommand::EnlargeVertical:
    case TGridCommand::ReduceHorizontal:
    case TGridCommand::ReduceVertical:
        ChangeSpans(pictures[index], command, settings);
        // A span change can move pictures to other pages, so pagination is redone, not only
        // rendering.
        return {TGridFollowUp::PaginateAndRender, index};
    case TGridCommand::MoveBack:
        return MoveRecord(pictures, index, std::max(index - 1, 0));
    case TGridCommand::MoveForth:
        return MoveRecord(pictures, index, std::min(index + 1, n - 1));
    case TGridCommand::RotateLeft:
        return Rotate(pictures[index], index, -1);
    case TGridCommand::RotateRight:
        return Rotate(pictures[index], index, 1);
    case TGridCommand::Multiply:
        return MultiplyRecord(pictures, index, count);
    case TGridCommand::InsertBlankCell:
        pictures.insert(index, BlankCell());
        // The blank cell goes before the record, and index + 1 keeps the same record selected.
        return {TGridFollowUp::PaginateAndRender, index + 1};
    case TGridCommand::Remove:
        pictures.removeAt(index);
        // The selection index is -1 because the removed record no longer exists.
        return {TGridFollowUp::PaginateAndRender, -1};
    }
    // Reached only for a value outside the enumeration; the list is unchanged.
    return {TGridFollowUp::PaginateAndRender, index};
}

int PageOnViewAfterPagination(int pageOnView, int32_t lastPage) {
    // A negative last page, as for no pages at all, gives page 0. For example, page 7 with last
    // page 4 gives 4.
    return std::clamp(pageOnView, 0, std::max(0, static_cast<int>(lastPage)));
}
