/*
 * Tests the pagination that lays pictures onto pages of a columns-by-rows grid: in list order,
 * each record takes the first spot, ordered by page, then row, then column, where a block of
 * ColSpan by RowSpan free cells fits. Placements are read back from the grid, where only a block's
 * top-left cell holds the record's index. Table cases fix exact layouts, and a seeded random test
 * replays the rule. Other tests separate PaginatePictures, which leaves spans as they are, from
 * ClampSpans and the layout window's Paginate, which lower them into the grid.
 */
#include "engine/layoutstate.h"
#include "engine/pagination.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <tuple>
#include <vector>

namespace {

TPictureRec Rec(const QString& name, int colSpan = 1, int rowSpan = 1) {
    TPictureRec rec;
    rec.FileName = name;
    rec.ColSpan = colSpan;
    rec.RowSpan = rowSpan;
    return rec;
}

// Where each record went, as (page, column, row), read back from the grid.
struct Placement {
    int page, column, row;
    bool operator==(const Placement&) const = default;
};

// Inverts the grid by scanning every cell; since covered cells read -1, each record gets its
// block's top-left cell, and a record never placed keeps (-1, -1, -1).
std::vector<Placement> Placements(const TPictureList& list, const TPageGrid& grid) {
    std::vector<Placement> result(static_cast<size_t>(list.size()), Placement{-1, -1, -1});
    for (int p = 0; p < grid.pageCount(); ++p)
        for (int c = 0; c < grid.columns(); ++c)
            for (int r = 0; r < grid.rows(); ++r)
                if (const int index = grid.at(p, c, r); index >= 0)
                    result[static_cast<size_t>(index)] = {p, c, r};
    return result;
}

struct PaginationCase {
    const char* name;
    int columns, rows;
    std::vector<std::tuple<int, int>> spans; // colSpan, rowSpan per record
    std::vector<Placement> expected;
    int lastPage;
};

// Lets gtest print a failing case by its name.
void PrintTo(const PaginationCase& c, std::ostream* os) {
    *os << c.name;
}

class PaginationCases : public testing::TestWithParam<PaginationCase> {};

TEST_P(PaginationCases, PlacesEveryRecordWhereItsBlockFirstFits) {
    const PaginationCase& tc = GetParam();
    TPictureList list;
    for (size_t i = 0; i < tc.spans.size(); ++i)
        list.append(Rec(QStringLiteral("/p/%1.jpg").arg(i), std::get<0>(tc.spans[i]),
                        std::get<1>(tc.spans[i])));
    TPageGrid grid;
    // Seeded with -1, so a result of 0, as in the Empty case, shows the routine wrote it.
    int32_t lastPage = -1;
    PaginatePictures(list, tc.columns, tc.rows, grid, lastPage);
    EXPECT_EQ(Placements(list, grid), tc.expected);
    EXPECT_EQ(lastPage, tc.lastPage);
    // The grid keeps as many pages as there are records, since no record needs more than one new
    // page.
    EXPECT_EQ(grid.pageCount(), list.size());
}

// TwoByTwoBlocks traced: on a 3 by 3 grid the first 2 by 2 block takes columns 0-1 of rows 0-1,
// the two single cells fill column 2 in rows 0 and 1, and the second 2 by 2 block finds no room
// and opens page 1. Expected triples are (page, column, row).
INSTANTIATE_TEST_SUITE_P(
    Grid, PaginationCases,
    testing::Values(
        PaginationCase{"Empty", 2, 2, {}, {}, 0},
        // C fills the gap beside A before the wide B; D opens page 2.
        PaginationCase{"WideSecond",
                       2,
                       2,
                       {{1, 1}, {2, 1}, {1, 1}, {1, 1}},
                       {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
                       1},
        PaginationCase{"TallGoesToNextPage",
                       1,
                       2,
                       {{1, 1}, {1, 2}, {1, 1}},
                       {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
                       1},
        PaginationCase{"FullWidthRowBelow",
                       3,
                       2,
                       {{1, 1}, {3, 1}, {1, 1}, {1, 1}, {1, 1}},
                       {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 2, 0}, {1, 0, 0}},
                       1},
        PaginationCase{"TwoByTwoBlocks",
                       3,
                       3,
                       {{2, 2}, {1, 1}, {1, 1}, {2, 2}},
                       {{0, 0, 0}, {0, 2, 0}, {0, 2, 1}, {1, 0, 0}},
                       1},
        PaginationCase{"WholePageRecords",
                       2,
                       3,
                       {{2, 3}, {2, 3}, {2, 3}},
                       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
                       2},
        // Too wide for the grid: lowered to the grid's width.
        PaginationCase{"TooWideIsClamped", 3, 2, {{5, 1}, {1, 1}}, {{0, 0, 0}, {0, 0, 1}}, 0},
        // Damaged values: a grid or spans of 0 count as 1.
        PaginationCase{"ZeroGridAndSpans", 0, 0, {{0, 0}, {1, 1}}, {{0, 0, 0}, {1, 0, 0}}, 1}),
    [](const testing::TestParamInfo<PaginationCase>& info) { return info.param.name; });

// The layout window's pagination lowers a span for good: it stays lowered when the grid
// grows again.
TEST(Pagination, SpansLoweredForGoodAndBlankCellsPlacedLikePictures) {
    // Paginate writes the clamped spans back, so the 5 by 4 record becomes 3 by 2 and fills page
    // 0; the record with an empty name still takes page 1 at column 0, and /b.jpg sits beside it.
    TPictureList list{Rec("/a.jpg", 5, 4), Rec(QString()), Rec("/b.jpg")};
    TLayoutState state;
    state.Settings.Columns = 3;
    state.Settings.Rows = 2;
    state.Paginate(list);
    EXPECT_EQ(list[0].ColSpan, 3);
    EXPECT_EQ(list[0].RowSpan, 2);
    EXPECT_EQ(state.PageGrid.at(1, 0, 0), 1); // the blank cell opens page 2 like a picture
    EXPECT_EQ(state.PageGrid.at(1, 1, 0), 2);

    state.Settings.Columns = 5;
    state.Settings.Rows = 4;
    // With the grid at 5 by 4 the spans stay 3 by 2, leaving columns 3-4 of page 0 free for the
    // blank record.
    state.Paginate(list);
    EXPECT_EQ(list[0].ColSpan, 3);
    EXPECT_EQ(list[0].RowSpan, 2);
    EXPECT_EQ(state.PageGrid.at(0, 3, 0), 1);
}

// The outputs and the window paginate lists that others hold too; the routine itself only
// reads them, and places a span outside the grid as if clamped.
TEST(Pagination, LeavesTheListAsItWas) {
    const TPictureList original{Rec("/wide.jpg", 5, 4), Rec("/zero.jpg", 0, -2), Rec(QString()),
                                Rec("/b.jpg", 2, 1)};
    TPictureList list = original;
    // Detaching gives list its own storage, so any write by PaginatePictures would show in the
    // comparison with original.
    list.detach();
    TPageGrid grid;
    int32_t lastPage = 0;
    PaginatePictures(list, 3, 2, grid, lastPage);
    ASSERT_EQ(list.size(), original.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].FileName, original[i].FileName);
        EXPECT_EQ(list[i].ColSpan, original[i].ColSpan);
        EXPECT_EQ(list[i].RowSpan, original[i].RowSpan);
    }
    // Traced: the 5 by 4 record, placed as 3 by 2, fills page 0; the 0 by -2 record counts as 1 by
    // 1 and opens page 1; the blank one takes column 1 there; and the 2 by 1 record, with only
    // column 2 free in row 0, drops to row 1.
    EXPECT_EQ(Placements(list, grid),
              (std::vector<Placement>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0, 1}}));
    EXPECT_EQ(lastPage, 1);
}

TEST(Pagination, ClampSpansBringsEverySpanIntoTheGrid) {
    TPictureList list{Rec("/wide.jpg", 5, 4), Rec("/zero.jpg", 0, -2), Rec("/fits.jpg", 2, 1)};
    ClampSpans(list, 3, 2);
    EXPECT_EQ(std::tuple(list[0].ColSpan, list[0].RowSpan), std::tuple(3, 2));
    EXPECT_EQ(std::tuple(list[1].ColSpan, list[1].RowSpan), std::tuple(1, 1));
    EXPECT_EQ(std::tuple(list[2].ColSpan, list[2].RowSpan), std::tuple(2, 1));
    ClampSpans(list, 0, 0); // a damaged grid size counts as 1
    EXPECT_EQ(std::tuple(list[0].ColSpan, list[0].RowSpan), std::tuple(1, 1));
}

TEST(Pagination, CoveredCellsAndLaterPagesReadEmpty) {
    TPictureList list{Rec("/a.jpg", 2, 2)};
    TPageGrid grid;
    int32_t lastPage = 0;
    PaginatePictures(list, 2, 2, grid, lastPage);
    EXPECT_EQ(grid.at(0, 0, 0), 0);
    EXPECT_EQ(grid.at(0, 1, 0), -1);
    EXPECT_EQ(grid.at(0, 1, 1), -1);
    // Page 5 lies past the grid's pages and column 2 past its width; both read -1.
    EXPECT_EQ(grid.at(5, 0, 0), -1);
    EXPECT_EQ(grid.at(0, 2, 0), -1);
}

// Random lists on random grids against the rule itself: replaying the records in order,
// each block lies inside the grid on free cells, and no earlier place (page, row, column)
// would have fitted it.
TEST(Pagination, RandomListsTakeTheFirstFreePlace) {
    // A fixed seed makes rounds repeatable; spans drawn up to one more than the grid size exercise
    // clamping, and n may be 0.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 200; ++round) {
        const int C = random.bounded(1, 7), R = random.bounded(1, 7);
        TPictureList list;
        const int n = random.bounded(0, 60);
        for (int i = 0; i < n; ++i)
            list.append(Rec(QStringLiteral("/r/%1").arg(i), random.bounded(1, C + 2),
                            random.bounded(1, R + 2)));
        TPageGrid grid;
        int32_t lastPage = 0;
        PaginatePictures(list, C, R, grid, lastPage);
        const std::vector<Placement> placed = Placements(list, grid);
        // The rule applies to the spans as the window keeps them: within the grid.
        ClampSpans(list, C, R);

        std::vector<std::vector<bool>> covered;
        // covered holds one row-major flag vector per page; a page not yet reached counts as all
        // free.
        auto isCovered = [&](int p, int c, int r) {
            return p < static_cast<int>(covered.size()) &&
                   covered[static_cast<size_t>(p)][static_cast<size_t>(r * C + c)];
        };
        auto fits = [&](int p, int c, int r, const TPictureRec& rec) {
            if (c + rec.ColSpan > C || r + rec.RowSpan > R)
                return false;
            for (int y = r; y < r + rec.RowSpan; ++y)
                for (int x = c; x < c + rec.ColSpan; ++x)
                    if (isCovered(p, x, y))
                        return false;
            return true;
        };
        int maxPage = 0;
        for (int k = 0; k < n; ++k) {
            const TPictureRec& rec = list[k];
            const Placement at = placed[static_cast<size_t>(k)];
            ASSERT_GE(at.page, 0) << "record " << k << " missing from the grid";
            ASSERT_TRUE(rec.ColSpan >= 1 && rec.ColSpan <= C && rec.RowSpan >= 1 &&
                        rec.RowSpan <= R);
            ASSERT_TRUE(fits(at.page, at.column, at.row, rec))
                << "round " << round << " record " << k << " overlaps or leaves the grid";
            // Tries every spot that comes before the actual one in (page, row, column) order,
            // compared through std::tie; the break ends only the column loop, and on the actual
            // page every later row breaks at its first column.
            for (int p = 0; p <= at.page; ++p)
                for (int r = 0; r < R; ++r)
                    for (int c = 0; c < C; ++c) {
                        if (std::tie(p, r, c) >= std::tie(at.page, at.row, at.column))
                            break;
                        ASSERT_FALSE(fits(p, c, r, rec))
                            << "round " << round << " record " << k << " had an earlier place";
                    }
            // Marking comes after the checks, so fits saw the grid as it stood before this record;
            // pages are added only as they are reached.
            while (static_cast<int>(covered.size()) <= at.page)
                covered.emplace_back(static_cast<size_t>(C * R), false);
            for (int y = at.row; y < at.row + rec.RowSpan; ++y)
                for (int x = at.column; x < at.column + rec.ColSpan; ++x)
                    covered[static_cast<size_t>(at.page)][static_cast<size_t>(y * C + x)] = true;
            maxPage = std::max(maxPage, at.page);
        }
        EXPECT_EQ(lastPage, maxPage);
    }
}

} // namespace
