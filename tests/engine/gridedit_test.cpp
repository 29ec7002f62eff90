/*
 * Checks the grid-editing commands on a picture list: which context-menu commands
 * GridCommandsEnabled turns on for one record, and what ApplyGridEdit does to the list for each
 * command. Each test builds a list with picture() or pictures() and a layout with grid(), runs the
 * call, and reads the outcome through names() or enabledCaptions(). ApplyGridEdit edits the list
 * in place and returns the record's new index and a follow-up telling whether to repaginate and
 * render, only render, or do nothing. Some tests then run PaginatePictures and
 * PageOnViewAfterPagination to check which page is shown after an edit.
 */
#include "engine/gridedit.h"

#include "engine/layoutsettings.h"
#include "engine/pagination.h"

#include <gtest/gtest.h>

namespace {

// The file name is /pictures/<name>.jpg so that names() can recover the bare name; both spans
// default to one cell.
TPictureRec picture(const QString& name, int colSpan = 1, int rowSpan = 1) {
    TPictureRec rec;
    rec.FileName = "/pictures/" + name + ".jpg";
    rec.ColSpan = colSpan;
    rec.RowSpan = rowSpan;
    return rec;
}

TPictureList pictures(const QStringList& names) {
    TPictureList list;
    for (const QString& name : names)
        list.append(picture(name));
    return list;
}

// The list as the names of its pictures, "-" for a blank cell.
QStringList names(const TPictureList& list) {
    QStringList result;
    // section('/', -1) keeps what follows the last slash and chopped(4) drops ".jpg"; a blank
    // record shows as "-" whatever its file name holds.
    for (const TPictureRec& rec : list)
        result.append(rec.isBlank() ? QStringLiteral("-")
                                    : rec.FileName.section('/', -1).chopped(4));
    return result;
}

TLayoutSettings grid(int columns, int rows, bool rotateBestFit = false) {
    // Starting from the defaults means only the grid size and rotate-for-best-fit differ between
    // tests.
    TLayoutSettings s = DefaultLayoutSettings();
    s.Columns = columns;
    s.Rows = rows;
    s.RotateBestFit = rotateBestFit;
    return s;
}

// The enabled commands, as their menu captions, in menu order.
QStringList enabledCaptions(const TGridEnabling& enabling) {
    QStringList result;
    // GridMenuItems is walked in its own order, which the next test proves is also command order.
    for (const TGridMenuItem& item : GridMenuItems)
        if (enabling[item.Command])
            result.append(QString::fromLatin1(item.Caption));
    return result;
}

} // namespace

TEST(GridMenu, ItemsStandInCommandOrder) {
    // Position i of the menu table must hold command i, so the table can be indexed by a command's
    // value.
    for (int i = 0; i < GridCommandCount; ++i)
        EXPECT_EQ(static_cast<int>(GridMenuItems[i].Command), i) << GridMenuItems[i].Caption;
}

TEST(GridMenu, EnablingFollowsTheRecordAndTheGrid) {
    struct Case {
        const char* what;
        TPictureRec rec;
        int index; // of the record in a list of three
        int columns, rows;
        bool rotateBestFit;
        QStringList enabled;
    };
    // These three are on for every record inside the list in every case below.
    const QStringList always{"Multiply...", "Insert blank cell", "Remove"};
    TPictureRec blank = BlankCell();
    // A 3 x 3 span in a 3 x 3 grid can only shrink; a 3 x 1 span can still grow downwards, so
    // Enlarge and Enlarge vertical stay but not Enlarge horizontal, and Reduce vertical is off
    // because a row span of 1 cannot shrink; a 1 x 1 grid allows neither. Rotate for best fit
    // turns both rotations off, and a blank cell loses labeling and rotation.
    const Case cases[] = {
        {"single cell in the middle", picture("x"), 1, 3, 3, false,
         QStringList{"Picture labeling", "En&large", "Enlarge horizontal", "Enlarge vertical",
                     "Move back", "Move forth", "Rotate left", "Rotate right"} +
             always},
        {"first record cannot move back", picture("x"), 0, 3, 3, false,
         QStringList{"Picture labeling", "En&large", "Enlarge horizontal", "Enlarge vertical",
                     "Move forth", "Rotate left", "Rotate right"} +
             always},
        {"last record cannot move forth", picture("x"), 2, 3, 3, false,
         QStringList{"Picture labeling", "En&large", "Enlarge horizontal", "Enlarge vertical",
                     "Move back", "Rotate left", "Rotate right"} +
             always},
        {"whole page: only reductions", picture("x", 3, 3), 1, 3, 3, false,
         QStringList{"Picture labeling", "&Reduce", "Reduce horizontal", "Reduce vertical",
                     "Move back", "Move forth", "Rotate left", "Rotate right"} +
             always},
        {"all columns, one row: grows downwards", picture("x", 3, 1), 1, 3, 3, false,
         QStringList{"Picture labeling", "En&large", "&Reduce", "Enlarge vertical",
                     "Reduce horizontal", "Move back", "Move forth", "Rotate left",
                     "Rotate right"} +
             always},
        {"one by one grid", picture("x"), 1, 1, 1, false,
         QStringList{"Picture labeling", "Move back", "Move forth", "Rotate left", "Rotate right"} +
             always},
        {"rotate for best fit disables rotation", picture("x"), 1, 3, 3, true,
         QStringList{"Picture labeling", "En&large", "Enlarge horizontal", "Enlarge vertical",
                     "Move back", "Move forth"} +
             always},
        {"blank cell: no labeling, no rotation", blank, 1, 3, 3, false,
         QStringList{"En&large", "Enlarge horizontal", "Enlarge vertical", "Move back",
                     "Move forth"} +
             always},
    };
    for (const Case& c : cases) {
        TPictureList list = pictures({"a", "b", "c"});
        // The record under test replaces the one at its index, so indexes 0 and 2 test the two
        // ends of the list.
        list[c.index] = c.rec;
        EXPECT_EQ(enabledCaptions(
                      GridCommandsEnabled(list, c.index, grid(c.columns, c.rows, c.rotateBestFit))),
                  c.enabled)
            << c.what;
    }
}

TEST(GridMenu, OnlyRecordInTheListMovesNowhere) {
    // With one record there is nowhere to move, yet Remove stays enabled.
    const TGridEnabling e = GridCommandsEnabled(pictures({"a"}), 0, grid(2, 2));
    EXPECT_FALSE(e[TGridCommand::MoveBack]);
    EXPECT_FALSE(e[TGridCommand::MoveForth]);
    EXPECT_TRUE(e[TGridCommand::Remove]);
}

TEST(GridMenu, IndexOutsideTheListEnablesNothing) {
    // Index -1 and index 3 both lie outside the three-record list, and both enable nothing at all.
    for (int index : {-1, 3})
        EXPECT_TRUE(
            enabledCaptions(GridCommandsEnabled(pictures({"a", "b", "c"}), index, grid(3, 3)))
                .isEmpty())
            << index;
}

// Enlarge grows both spans by one and Reduce shrinks both, each held within 1 and the grid's 3;
// the horizontal and vertical forms change only the column or row span. So 3 x 1 enlarged gives 3
// x 2, since only the rows can still grow, and 1 x 1 reduced stays 1 x 1. Every span edit asks for
// repagination.
TEST(GridEdit, SpansStayWithinTheGrid) {
    struct Case {
        int colSpan, rowSpan;
        TGridCommand command;
        int wantCol, wantRow;
    };
    // A 3 x 3 grid throughout.
    const Case cases[] = {
        {1, 1, TGridCommand::Enlarge, 2, 2},
        {2, 2, TGridCommand::Enlarge, 3, 3},
        {3, 3, TGridCommand::Enlarge, 3, 3},
        {3, 1, TGridCommand::Enlarge, 3, 2},
        {1, 3, TGridCommand::Enlarge, 2, 3},
        {3, 3, TGridCommand::Reduce, 2, 2},
        {3, 1, TGridCommand::Reduce, 2, 1},
        {1, 1, TGridCommand::Reduce, 1, 1},
        {1, 1, TGridCommand::EnlargeHorizontal, 2, 1},
        {1, 1, TGridCommand::EnlargeVertical, 1, 2},
        {3, 2, TGridCommand::ReduceHorizontal, 2, 2},
        {3, 2, TGridCommand::ReduceVertical, 3, 1},
    };
    for (const Case& c : cases) {
        TPictureList list{picture("a", c.colSpan, c.rowSpan)};
        // In a one-record list the index stays 0 after any span edit.
        const TGridEditResult result = ApplyGridEdit(list, 0, c.command, grid(3, 3));
        EXPECT_EQ(result.FollowUp, TGridFollowUp::PaginateAndRender);
        EXPECT_EQ(result.Index, 0);
        EXPECT_EQ(list[0].ColSpan, c.wantCol)
            << "from " << c.colSpan << "x" << c.rowSpan << " command " << int(c.command);
        EXPECT_EQ(list[0].RowSpan, c.wantRow)
            << "from " << c.colSpan << "x" << c.rowSpan << " command " << int(c.command);
    }
}

// Move back swaps the record with the one before it and Move forth with the one after, and the
// returned index follows the moved record. At either end the list and index stay as they were, yet
// the follow-up still asks for repagination.
TEST(GridEdit, MoveKeepsTheOthersInOrder) {
    struct Case {
        int index;
        TGridCommand command;
        QStringList want;
        int wantIndex;
    };
    const Case cases[] = {
        {2, TGridCommand::MoveBack, {"a", "c", "b", "d"}, 1},
        {1, TGridCommand::MoveForth, {"a", "c", "b", "d"}, 2},
        {0, TGridCommand::MoveBack, {"a", "b", "c", "d"}, 0},
        {3, TGridCommand::MoveForth, {"a", "b", "c", "d"}, 3},
    };
    for (const Case& c : cases) {
        TPictureList list = pictures({"a", "b", "c", "d"});
        const TGridEditResult result = ApplyGridEdit(list, c.index, c.command, grid(2, 2));
        EXPECT_EQ(names(list), c.want) << c.index << " " << int(c.command);
        EXPECT_EQ(result.Index, c.wantIndex);
        EXPECT_EQ(result.FollowUp, TGridFollowUp::PaginateAndRender);
    }
}

TEST(GridEdit, MultiplyPutsFullCopiesBeforeThePicture) {
    TPictureList list = pictures({"a", "b", "c"});
    list[1].ColSpan = 2;
    list[1].Rotation = 1;
    list[1].LabelTexts[5] = "own footer";
    const TPictureRec original = list[1];

    // With a count of 4, three copies go in before the picture, so the list holds four equal
    // records and the selected one ends at index 1 + 3 = 4; spans, rotation and own label texts
    // are all copied, as operator== shows.
    const TGridEditResult result = ApplyGridEdit(list, 1, TGridCommand::Multiply, grid(3, 3), 4);

    EXPECT_EQ(names(list), (QStringList{"a", "b", "b", "b", "b", "c"}));
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(list[i], original) << i;
    EXPECT_EQ(result.Index, 4);
    EXPECT_EQ(result.FollowUp, TGridFollowUp::PaginateAndRender);
}

TEST(GridEdit, MultiplyCountsOutsideTheRangeAreBroughtIntoIt) {
    struct Case {
        int count;
        int wantRecords;
    };
    // The count is held within 1 to 100: 1, 0 and -7 add nothing, 2 adds one record, and 100 and
    // 5000 both add 99, making 102. Even when nothing is added the follow-up is PaginateAndRender.
    const Case cases[] = {{1, 3}, {0, 3}, {-7, 3}, {2, 4}, {100, 102}, {5000, 102}};
    for (const Case& c : cases) {
        TPictureList list = pictures({"a", "b", "c"});
        const TGridEditResult result =
            ApplyGridEdit(list, 2, TGridCommand::Multiply, grid(2, 2), c.count);
        EXPECT_EQ(list.size(), c.wantRecords) << c.count;
        EXPECT_EQ(result.FollowUp, TGridFollowUp::PaginateAndRender) << c.count;
        // Copies are inserted at index 2, so records before it stay where they were.
        EXPECT_EQ(list.first().FileName, "/pictures/a.jpg");
    }
}

TEST(GridEdit, MultiplyOnABlankCellCopiesTheBlankCell) {
    TPictureList list{BlankCell(), picture("a")};
    // A blank cell at index 0 with a count of 3 gives three blanks ahead of "a".
    ApplyGridEdit(list, 0, TGridCommand::Multiply, grid(2, 2), 3);
    EXPECT_EQ(names(list), (QStringList{"-", "-", "-", "a"}));
}

// Four pictures fill a 2 x 2 page exactly, so the only page is page 0.
TEST(GridEdit, BlankCellGoesBeforeTheRecordAndPushesTheLastPictureOn) {
    TPictureList list = pictures({"a", "b", "c", "d"});
    TPageGrid pageGrid;
    int32_t lastPage = -1;
    PaginatePictures(list, 2, 2, pageGrid, lastPage);
    ASSERT_EQ(lastPage, 0);

    const TGridEditResult result =
        ApplyGridEdit(list, 0, TGridCommand::InsertBlankCell, grid(2, 2));

    EXPECT_EQ(names(list), (QStringList{"-", "a", "b", "c", "d"}));
    EXPECT_EQ(result.Index, 1);
    // The blank cell equals a default record whose spans are both set to 1.
    TPictureRec expected;
    expected.ColSpan = 1;
    expected.RowSpan = 1;
    EXPECT_EQ(list[0], expected);
    PaginatePictures(list, 2, 2, pageGrid, lastPage);
    EXPECT_EQ(lastPage, 1);
    // Five records on 2 x 2 pages push "d", now at list index 4, alone onto page 1, and the grid's
    // entry for page 1 at position 0, 0 holds that index.
    EXPECT_EQ(pageGrid.at(1, 0, 0), 4);
}

// Five pictures on 2 x 2 pages leave "e" alone on page 1; removing it returns index -1, and after
// repagination the last page is 0, so the view moves from page 1 to page 0.
TEST(GridEdit, RemovingTheOnlyPictureOfTheLastPageShowsTheNewLastPage) {
    TPictureList list = pictures({"a", "b", "c", "d", "e"});
    TPageGrid pageGrid;
    int32_t lastPage = 0;
    PaginatePictures(list, 2, 2, pageGrid, lastPage);
    ASSERT_EQ(lastPage, 1);
    const int pageOnView = 1;

    const TGridEditResult result = ApplyGridEdit(list, 4, TGridCommand::Remove, grid(2, 2));

    EXPECT_EQ(result.FollowUp, TGridFollowUp::PaginateAndRender);
    EXPECT_EQ(result.Index, -1);
    EXPECT_EQ(names(list), (QStringList{"a", "b", "c", "d"}));
    PaginatePictures(list, 2, 2, pageGrid, lastPage);
    EXPECT_EQ(PageOnViewAfterPagination(pageOnView, lastPage), 0);
}

TEST(GridEdit, RemovingTheLastRecordLeavesAnEmptyListOnItsFirstPage) {
    TPictureList list = pictures({"a"});
    ApplyGridEdit(list, 0, TGridCommand::Remove, grid(2, 2));
    TPageGrid pageGrid;
    int32_t lastPage = 0;
    PaginatePictures(list, 2, 2, pageGrid, lastPage);
    EXPECT_TRUE(list.isEmpty());
    // An empty list paginates to last page 0, and a view of page 3 comes back to 0.
    EXPECT_EQ(PageOnViewAfterPagination(3, lastPage), 0);
}

TEST(GridEdit, PageOnViewStaysWhereThePagesStillReach) {
    struct Case {
        int page;
        int32_t lastPage;
        int want;
    };
    // The page on view is held within 0 and the last page: 6 of 5 gives 5, and -1 gives 0.
    const Case cases[] = {{0, 0, 0}, {2, 5, 2}, {5, 5, 5}, {6, 5, 5}, {-1, 5, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(PageOnViewAfterPagination(c.page, c.lastPage), c.want)
            << c.page << " of " << c.lastPage;
}

TEST(GridEdit, RotationWrapsAndOnlyRenders) {
    struct Case {
        int32_t from;
        TGridCommand command;
        int32_t want;
    };
    // Rotation values wrap into 0 to 3: 7 turned right is 8, which wraps to 0, and -2 turned left
    // is -3, which wraps to 1. A rotation needs only a render, not repagination.
    const Case cases[] = {
        {0, TGridCommand::RotateRight, 1}, {3, TGridCommand::RotateRight, 0},
        {0, TGridCommand::RotateLeft, 3},  {1, TGridCommand::RotateLeft, 0},
        {7, TGridCommand::RotateRight, 0}, {-2, TGridCommand::RotateLeft, 1},
    };
    for (const Case& c : cases) {
        TPictureList list = pictures({"a"});
        list[0].Rotation = c.from;
        const TGridEditResult result = ApplyGridEdit(list, 0, c.command, grid(2, 2));
        EXPECT_EQ(list[0].Rotation, c.want) << c.from << " " << int(c.command);
        EXPECT_EQ(result.FollowUp, TGridFollowUp::Render);
    }
}

TEST(GridEdit, FourRightTurnsComeBackToTheStart) {
    TPictureList list = pictures({"a"});
    // Starting from 2 shows that four right turns return to any start value, not just to zero.
    list[0].Rotation = 2;
    for (int i = 0; i < 4; ++i)
        ApplyGridEdit(list, 0, TGridCommand::RotateRight, grid(2, 2));
    EXPECT_EQ(list[0].Rotation, 2);
}

TEST(GridEdit, IndexOutsideTheListChangesNothing) {
    for (TGridCommand command : {TGridCommand::Remove, TGridCommand::Multiply,
                                 TGridCommand::InsertBlankCell, TGridCommand::Enlarge}) {
        // Index -1 and index 2 both lie outside the two-record list; each command, even with a
        // count of 3, leaves it untouched and asks for nothing.
        for (int index : {-1, 2}) {
            TPictureList list = pictures({"a", "b"});
            const TGridEditResult result = ApplyGridEdit(list, index, command, grid(2, 2), 3);
            EXPECT_EQ(result.FollowUp, TGridFollowUp::Nothing);
            EXPECT_EQ(names(list), (QStringList{"a", "b"}));
        }
    }
}
