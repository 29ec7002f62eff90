/*
 * Flows the print list into pages. PaginatePictures takes the records in order, and for each one
 * searches forward from a cursor for the first place where its whole block fits. It records the
 * record's index at the block's top-left cell in TPageGrid and marks every covered cell in a
 * TOccupancy bitmap. The cursor then advances to the next uncovered cell. The grid stores cells
 * column-major within a page, while TOccupancy stores them row-major; each is used only through
 * its own index function.
 */
#include "engine/pagination.h"

#include <algorithm>

int TPageGrid::at(int page, int column, int row) const {
    if (page < 0 || column < 0 || row < 0 || column >= columns_ || row >= rows_)
        return -1;
    // With 2 columns and 3 rows, page 1, column 1, row 2 is index (1*2+1)*3+2 = 11. Cells past the
    // stored pages read as -1.
    const size_t index = (static_cast<size_t>(page) * columns_ + column) * rows_ + row;
    return index < cells_.size() ? cells_[index] : -1;
}

void TPageGrid::reset(int pages, int columns, int rows) {
    pages_ = std::max(0, pages);
    columns_ = std::max(0, columns);
    rows_ = std::max(0, rows);
    // Cells are only dropped here; set grows the vector again page by page.
    cells_.clear();
}

// Expects column and row inside the grid. The vector is then grown to whole pages up to this one,
// with new cells set to -1.
void TPageGrid::set(int page, int column, int row, int recordIndex) {
    const size_t perPage = static_cast<size_t>(columns_) * rows_;
    const size_t index = (static_cast<size_t>(page) * columns_ + column) * rows_ + row;
    if (index >= cells_.size())
        cells_.resize((static_cast<size_t>(page) + 1) * perPage, -1);
    cells_[index] = recordIndex;
}

namespace {

// Which cells are covered, page by page; grows as pages are reached.
class TOccupancy {
public:
    TOccupancy(int columns, int rows) : columns_(columns), rows_(rows) {}

    // Cells on pages not yet covered lie beyond the vector and count as free.
    bool covered(int page, int column, int row) const {
        const size_t index = cellIndex(page, column, row);
        return index < flags_.size() && flags_[index] != 0;
    }

    bool blockFree(int page, int column, int row, int colSpan, int rowSpan) const {
        for (int r = row; r < row + rowSpan; ++r)
            for (int c = column; c < column + colSpan; ++c)
                if (covered(page, c, r))
                    return false;
        return true;
    }

    void cover(int page, int column, int row, int colSpan, int rowSpan) {
        // Grows the bitmap to include all of this page before marking, so cellIndex stays inside
        // it.
        const size_t needed = static_cast<size_t>(page + 1) * columns_ * rows_;
        if (flags_.size() < needed)
            flags_.resize(needed, 0);
        for (int r = row; r < row + rowSpan; ++r)
            for (int c = column; c < column + colSpan; ++c)
                flags_[cellIndex(page, c, r)] = 1;
    }

private:
    size_t cellIndex(int page, int column, int row) const {
        return (static_cast<size_t>(page) * rows_ + row) * columns_ + column;
    }
    int columns_;
    int rows_;
    std::vector<uint8_t> flags_;
};

} // namespace

void ClampSpans(TPictureList& pictures, int columns, int rows) {
    const int C = std::max(1, columns);
    const int R = std::max(1, rows);
    for (TPictureRec& rec : pictures) {
        rec.ColSpan = std::clamp(rec.ColSpan, 1, C);
        rec.RowSpan = std::clamp(rec.RowSpan, 1, R);
    }
}

void PaginatePictures(const TPictureList& pictures, int columns, int rows, TPageGrid& grid,
                      int32_t& lastPage) {
    const int C = std::max(1, columns);
    const int R = std::max(1, rows);
    const int N = static_cast<int>(pictures.size());
    grid.reset(N, C, R);
    lastPage = 0;
    TOccupancy occupied(C, R);
    int curPage = 0, curCol = 0, curRow = 0;

    for (int k = 0; k < N; ++k) {
        // The list is const here, so spans are clamped in local copies only.
        const int colSpan = std::clamp(pictures[k].ColSpan, 1, C);
        const int rowSpan = std::clamp(pictures[k].RowSpan, 1, R);

        int page = curPage, col = curCol, row = curRow;
        for (;;) {
            // A block wider than the space left in the row moves to the start of the next row, and
            // one taller than the rows left moves to the next page. Because spans are clamped, a
            // block always fits on a fresh page, so the loop ends.
            if (col + colSpan > C) {
                col = 0;
                ++row;
            }
            if (row + rowSpan > R) {
                row = 0;
                col = 0;
                ++page;
            }
            if (occupied.blockFree(page, col, row, colSpan, rowSpan))
                break;
            ++col;
        }
        grid.set(page, col, row, k);
        occupied.cover(page, col, row, colSpan, rowSpan);
        lastPage = std::max(lastPage, page);

        // The last record needs no cursor advance.
        if (k == N - 1)
            break;
        // Moves the cursor to the first uncovered cell in reading order. A cell skipped by a wide
        // block stays free and keeps the cursor: with 2 columns and spans 1, 2, 1, the second
        // record wraps to row 1, and the third fills page 0, column 1, row 0.
        while (occupied.covered(curPage, curCol, curRow)) {
            if (++curCol == C) {
                curCol = 0;
                if (++curRow == R) {
                    curRow = 0;
                    ++curPage;
                }
            }
        }
    }
}
