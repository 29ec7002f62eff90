#pragma once

#include "core/picturerec.h"

#include <cstdint>
#include <vector>

// The print list flowed into pages of Columns x Rows cells, indexed [page][column][row].
// A record's index in the list sits at the top-left cell of its block; every other cell
// holds -1. Indexes rather than pointers, so that a grid that outlives a change of its list
// can at worst name a wrong cell, never memory that is gone: it is valid until that list,
// a record's spans or the grid size change.
class TPageGrid {
public:
    // The number of records at the last pagination: an upper bound of the page count.
    int pageCount() const { return pages_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }

    // The index of the record whose block starts at the cell, or -1 (also outside the grid).
    int at(int page, int column, int row) const;

    void reset(int pages, int columns, int rows);
    void set(int page, int column, int row, int recordIndex);

private:
    // Pages are stored only up to the last one written; later pages read as empty.
    int pages_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<int> cells_;
};

// Brings every record's spans into the grid for good: spans wider or taller than the grid
// are lowered, so that they stay lowered when the grid grows again (and are saved so), and
// spans below 1, which only a damaged file can hold, become 1. A grid size below 1 counts
// as 1. The layout window runs it before every pagination of its print list.
void ClampSpans(TPictureList& pictures, int columns, int rows);

// Flows the records, in list order, into the first place (page by page, row by row, column
// by column) where the whole block of each is free. The list is left as it is: a span
// outside the grid is placed as if clamped (see ClampSpans), and a grid size below 1
// counts as 1.
void PaginatePictures(const TPictureList& pictures, int columns, int rows, TPageGrid& grid,
                      int32_t& lastPage);
