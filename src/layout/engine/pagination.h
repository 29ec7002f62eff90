#pragma once

#include "layout/engine/layoutsettings.h"
#include "core/picturerec.h"

#include <cstdint>
#include <vector>

// The print list flowed into pages of Columns x Rows cells, indexed [page][column][row].
// A record sits at the top-left cell of its block; every other cell holds nullptr. The
// grid refers to the records of the list it was built from and owns none of them: it is
// valid until that list, a record's spans, or the grid size change (or the list is copied
// and then written to, which moves its records).
class TPageGrid {
public:
    // The number of records at the last pagination: an upper bound of the page count.
    int pageCount() const { return pages_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }

    // The record whose block starts at the cell, or nullptr (also outside the grid).
    TPictureRec* at(int page, int column, int row) const;

    void reset(int pages, int columns, int rows);
    void set(int page, int column, int row, TPictureRec* record);

private:
    // Pages are stored only up to the last one written; later pages read as empty.
    int pages_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<TPictureRec*> cells_;
};

// The page grid of the print list and the index of its last page that holds a record
// (0 for an empty list). Owned by the page engine; rebuilt by every pagination.
extern TPageGrid PageGrid;
extern int32_t LastPage;

// Flows the records, in list order, into the first place (page by page, row by row, column
// by column) where the whole block of each is free. Spans wider or taller than the grid are
// lowered in place for good. A grid size or a span below 1, which only a damaged file can
// hold, counts as 1 (the span is raised in place).
void PaginatePictures(TPictureList& pictures, int columns, int rows, TPageGrid& grid,
                      int32_t& lastPage);

// Paginates the print list with the layout settings into PageGrid and LastPage.
inline void PaginatePictures() {
    PaginatePictures(MarkedPictures, LayoutSettings.Columns, LayoutSettings.Rows, PageGrid,
                     LastPage);
}
