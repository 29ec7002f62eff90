/*
 * Checks the picture list model of one folder: which files it lists, what browsing away and
 * re-reading signal, how ticks and a view's selection survive re-reads, sorting by column, and the
 * status-bar text. It also tests the collection of ticked rows into a print list through
 * CollectMarkedPictures and the putting back of ticks through ApplyMarkedTicks. The fixture gives
 * each test a temporary home, a folder of its own and a model with thumbnail caching switched off.
 * Its helpers write files, set their times, and read names and ticks back by row in the model's
 * present order.
 */
#include "browsertestsupport.h"
#include "shell/model/picturelistmodel.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Members are built in the order declared, so the temporary home exists before the model, and the
// model is destroyed before the folder it lists.
class PictureListModelTest : public testing::Test {
protected:
    void SetUp() override {
        // No test here wants thumbnails, let alone an album next to the pictures.
        TThumbnailOptions options;
        options.cache = false;
        model_.Thumbnails().SetOptions(options);
    }

    // Writes size bytes of 'x'. Calling it again on an existing name rewrites the file with the
    // new size.
    void touch(const QString& name, qint64 size = 10) {
        folder_.write(name, QByteArray(size, 'x'));
    }
    // Sets only the modification time, which gives the Modified column a known order.
    void setModified(const QString& name, const QDateTime& time) {
        QFile file(folder_.file(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }
    // Names in the model's present row order, which is what the sort tests compare.
    QStringList names() const {
        QStringList result;
        for (int row = 0; row < model_.ItemCount(); ++row)
            result.append(model_.FileName(row));
        return result;
    }
    QStringList ticked() const {
        QStringList result;
        for (int row = 0; row < model_.ItemCount(); ++row) {
            if (model_.IsTicked(row))
                result.append(model_.FileName(row));
        }
        return result;
    }
    // Finds the row by full path, so the right file is ticked whatever the sort.
    void tick(const QString& name) {
        model_.SetTicked(model_.IndexOfPath(folder_.file(name)), true);
    }

    TemporaryUserFolders home_;
    TempFolder folder_;
    TPictureListModel model_;
};

// Only a file with a picture extension, in any letter case, is listed: the whole name "g.", a
// trailing ".txt", a leading dot and a folder named folder.jpg all keep an entry out. The expected
// list is in creation order, which is also name order here.
TEST_F(PictureListModelTest, ListsOnlyFilesWithAPictureExtensionInAnyLetterCase) {
    const struct {
        const char* name;
        bool listed;
    } cases[] = {
        {"a.JPG", true},      {"b.TiFf", true}, {"e.jpeg", true},
        {"c.mov", false},     {"d.raw", false}, {"noextension", false},
        {"f.jpg.txt", false}, {"g.", false},    {".hidden.jpg", false},
    };
    QStringList expected;
    for (const auto& c : cases) {
        touch(QString::fromLatin1(c.name));
        if (c.listed)
            expected.append(QString::fromLatin1(c.name));
    }
    QDir(folder_.path()).mkdir(QStringLiteral("folder.jpg"));

    ASSERT_TRUE(model_.BrowseTo(folder_.path()));
    EXPECT_EQ(names(), expected);
    // The extension keeps its dot and its letter case as on disk.
    EXPECT_EQ(model_.Extension(0), QStringLiteral(".JPG"));
    EXPECT_EQ(model_.FullPath(1), folder_.file(QStringLiteral("b.TiFf")));
}

// Each failed BrowseTo returns false, keeps the old folder, whose path is given cleaned, and sends
// no enumFinished.
TEST_F(PictureListModelTest, BrowsingToSomethingThatIsNotAFolderChangesNothing) {
    touch(QStringLiteral("a.jpg"));
    ASSERT_TRUE(model_.BrowseTo(folder_.path()));
    int finished = 0;
    QObject::connect(&model_, &TPictureListModel::enumFinished, [&] { ++finished; });
    EXPECT_FALSE(model_.BrowseTo(folder_.file(QStringLiteral("a.jpg"))));
    EXPECT_FALSE(model_.BrowseTo(folder_.file(QStringLiteral("missing"))));
    EXPECT_FALSE(model_.BrowseTo(QString()));
    EXPECT_EQ(model_.Folder(), QDir::cleanPath(folder_.path()));
    EXPECT_EQ(finished, 0);
}

// rootChanging comes first, while the old folder's names are still listed, then rootChanged, then
// enumFinished once the new folder is listed.
TEST_F(PictureListModelTest, LeavingAFolderSignalsWhileItsItemsAreStillListed) {
    TempFolder other;
    touch(QStringLiteral("a.jpg"));
    ASSERT_TRUE(model_.BrowseTo(folder_.path()));
    QStringList seen;
    QObject::connect(&model_, &TPictureListModel::rootChanging,
                     [&] { seen.append(names().join(u',')); });
    QObject::connect(&model_, &TPictureListModel::rootChanged,
                     [&] { seen.append(QStringLiteral("new")); });
    QObject::connect(&model_, &TPictureListModel::enumFinished,
                     [&] { seen.append(QStringLiteral("done")); });
    ASSERT_TRUE(model_.BrowseTo(other.path()));
    EXPECT_EQ(seen, (QStringList{"a.jpg", "new", "done"}));
}

// "No Files" has no size and no trailing spaces; otherwise the size is in megabytes of 1048576
// bytes with one decimal, followed by two spaces, and any left-out count after them. For example,
// 1572864 bytes is 1.5 MB. 262144 bytes is 0.25 MB, shown as 0.2, and 786432 bytes is 0.75 MB,
// shown as 0.8, because ties go to the even digit. One left-out name reads "its name", more read
// "their names".
TEST(FolderStatusText, CountsAndMegabytesWithOneDecimal) {
    const struct {
        qsizetype count;
        int64_t bytes;
        const char* text;
        int leftOut = 0;
    } cases[] = {
        {0, 0, "No Files"},
        {0, 0, "No Files  1 picture left out: its name is not valid UTF-8", 1},
        {2, 1572864, "2 files (1.5 MB)  3 pictures left out: their names are not valid UTF-8", 3},
        {1, 1572864, "1 file (1.5 MB)  "},
        {3, 300, "3 files (0.0 MB)  "},
        {2, int64_t{5} << 30, "2 files (5120.0 MB)  "},            // past 4 GB
        {7, (int64_t{4} << 30) + 104858, "7 files (4096.1 MB)  "}, // would wrap in 32 bits
        {1, 262144, "1 file (0.2 MB)  "},                          // 0.25: ties go to even
        {1, 786432, "1 file (0.8 MB)  "},                          // 0.75
        {12345, int64_t{1} << 40, "12345 files (1048576.0 MB)  "}, // no thousands separator
    };
    // leftOut takes its default of 0 in the cases that give none.
    for (const auto& c : cases)
        EXPECT_EQ(FolderStatusText(c.count, c.bytes, c.leftOut), QString::fromLatin1(c.text))
            << c.text;
}

// Qt makes a string of a name that is not valid UTF-8 which names no file: such a picture is
// left out of the list and counted, the count following the folder as it changes.
TEST_F(PictureListModelTest, NamesThatAreNotUtf8AreLeftOutAndCounted) {
    touch(QStringLiteral("good.jpg"));
    // Byte paths with 0xFF, a byte UTF-8 never uses, so no QString names these files.
    const QByteArray bad = QFile::encodeName(folder_.path()) + "/bad\xff.jpg";
    const QByteArray notPicture = QFile::encodeName(folder_.path()) + "/other\xff.txt";
    // Qt cannot remove what it cannot name, so the test takes its own names away again.
    const struct RawNames {
        QList<QByteArray> names;
        ~RawNames() {
            for (const QByteArray& name : names)
                ::unlink(name.constData());
        }
    } raw{{bad, notPicture}};
    // Created through POSIX calls, because QFile cannot open a path it cannot name.
    for (const QByteArray& name : raw.names)
        ASSERT_EQ(::close(::open(name.constData(), O_CREAT | O_WRONLY, 0644)), 0);

    // Only the bad .jpg counts as left out; the bad .txt would not be listed anyway.
    ASSERT_TRUE(model_.BrowseTo(folder_.path()));
    EXPECT_EQ(names(), QStringList{"good.jpg"});
    EXPECT_EQ(model_.LeftOutCount(), 1) << "only pictures count";

    int listings = 0;
    QObject::connect(&model_, &TPictureListModel::enumFinished, [&] { ++listings; });
    // The listed names stay the same after the re-read, yet enumFinished still fires once because
    // the left-out count changed, unlike an unchanged re-read, which fires nothing.
    ASSERT_EQ(::unlink(bad.constData()), 0);
    model_.Reread();
    EXPECT_EQ(model_.LeftOutCount(), 0);
    EXPECT_EQ(listings, 1) << "the status bar must hear of it";
    EXPECT_EQ(names(), QStringList{"good.jpg"});
}

// The total is 64-bit: (5<<30) + 1572864 bytes is 5120 + 1.5 = 5121.5 MB.
TEST_F(PictureListModelTest, TotalSizeIsRightPastFourGigabytes) {
    QFile big(folder_.file(QStringLiteral("big.jpg")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Resizing an empty file makes it sparse, so 5 GiB costs no disk space.
    ASSERT_TRUE(big.resize(int64_t{5} << 30)); // sparse: takes no room on disk
    big.close();
    touch(QStringLiteral("small.png"), 1572864);
    ASSERT_TRUE(model_.BrowseTo(folder_.path()));
    EXPECT_EQ(model_.TotalSize(), (int64_t{5} << 30) + 1572864);
    EXPECT_EQ(FolderStatusText(model_.ItemCount(), model_.TotalSize()),
              QStringLiteral("2 files (5121.5 MB)  "));
}

// Ticks belong to files, not to rows: they must survive a new file that shifts rows, a rebuild, a
// deletion and a rewrite in place.
TEST_F(PictureListModelTest, TicksSurviveANewFileRefreshAndADeletion) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        touch(QString::fromLatin1(name));
    ASSERT_TRUE(model_.BrowseTo(folder_.path()));
    tick(QStringLiteral("b.jpg"));
    tick(QStringLiteral("d.jpg"));

    // A file arriving moves d.jpg down a row; the watcher's re-read must not move the tick.
    touch(QStringLiteral("c2.jpg"));
    // Nothing here calls Reread, so this waits for the model's own re-read after the folder
    // changes.
    ASSERT_TRUE(waitUntil([&] { return model_.ItemCount() == 5; }));
    EXPECT_EQ(names(), (QStringList{"a.jpg", "b.jpg", "c.jpg", "c2.jpg", "d.jpg"}));
    EXPECT_EQ(ticked(), (QStringList{"b.jpg", "d.jpg"}));

    // A rebuild must keep the ticks too.
    model_.Rebuild();
    EXPECT_EQ(ticked(), (QStringList{"b.jpg", "d.jpg"}));

    ASSERT_TRUE(QFile::remove(folder_.file(QStringLiteral("a.jpg"))));
    model_.Reread();
    EXPECT_EQ(names(), (QStringList{"b.jpg", "c.jpg", "c2.jpg", "d.jpg"}));
    EXPECT_EQ(ticked(), (QStringList{"b.jpg", "d.jpg"}));

    // A ticked file rewritten in place keeps its tick at its new place.
    touch(QStringLiteral("b.jpg"), 99);
    model_.Reread();
    EXPECT_EQ(ticked(), (QStringList{"b.jpg", "d.jpg"}));
    // The rewritten file's new size of 99 bytes is what the model reports.
    EXPECT_EQ(model_.FileSize(model_.IndexOfPath(folder_.file(QStringLiteral("b.jpg")))), 99);
}

// Files that are not pictures leave the listing as it was, so no enumFinished is sent; adding
// b.png sends exactly one.
TEST_F(PictureListModelTest, AChangeThatLeavesTheListAsItWasIsNoNewListing) {
    touch(QStringLiteral("a.jpg"));
    ASSERT_TRUE(model_.BrowseTo(folder_.path()));
    int finished = 0;
    QObject::connect(&model_, &TPictureListModel::enumFinished, [&] { ++finished; });
    touch(QStringLiteral("notes.txt"));
    touch(QStringLiteral("thumbs.album"));
    model_.Reread();
    EXPECT_EQ(finished, 0);
    touch(QStringLiteral("b.png"));
    model_.Reread();
    EXPECT_EQ(finished, 1);
}

// The persistent index must stay valid and follow c.jpg from row 1 to row 2 when b.jpg is listed
// before it.
TEST_F(PictureListModelTest, ARereadKeepsTheSelectionOfAView) {
    for (const char* name : {"a.jpg", "c.jpg"})
        touch(QString::fromLatin1(name));
    ASSERT_TRUE(model_.BrowseTo(folder_.path()));
    const QPersistentModelIndex selected = model_.index(1, 0); // c.jpg
    touch(QStringLiteral("b.jpg"));
    model_.Reread();
    ASSERT_TRUE(selected.isValid());
    EXPECT_EQ(selected.row(), 2);
    EXPECT_EQ(model_.FileName(selected.row()), QStringLiteral("c.jpg"));
}

// Names sort without regard to letter case and with numbers in numeric order, so img9 comes before
// img10. Types sort by extension, jpg, png, tif. Times are set a second apart so the Modified
// order is known.
TEST_F(PictureListModelTest, SortsByEachColumnInBothDirections) {
    const QDateTime base(QDate(2020, 5, 1), QTime(12, 0));
    touch(QStringLiteral("img10.jpg"), 300);
    touch(QStringLiteral("img9.png"), 100);
    touch(QStringLiteral("Img1.tif"), 200);
    setModified(QStringLiteral("Img1.tif"), base.addSecs(1));
    setModified(QStringLiteral("img10.jpg"), base.addSecs(2));
    setModified(QStringLiteral("img9.png"), base.addSecs(3));
    ASSERT_TRUE(model_.BrowseTo(folder_.path()));

    using D = TSortDirection;
    const struct {
        int column;
        D direction;
        QStringList order;
    } cases[] = {
        {TPictureListModel::NameColumn, D::sdAscending, {"Img1.tif", "img9.png", "img10.jpg"}},
        {TPictureListModel::NameColumn, D::sdDescending, {"img10.jpg", "img9.png", "Img1.tif"}},
        {TPictureListModel::SizeColumn, D::sdAscending, {"img9.png", "Img1.tif", "img10.jpg"}},
        {TPictureListModel::SizeColumn, D::sdDescending, {"img10.jpg", "Img1.tif", "img9.png"}},
        {TPictureListModel::TypeColumn, D::sdAscending, {"img10.jpg", "img9.png", "Img1.tif"}},
        {TPictureListModel::TypeColumn, D::sdDescending, {"Img1.tif", "img9.png", "img10.jpg"}},
        {TPictureListModel::ModifiedColumn, D::sdAscending, {"Img1.tif", "img10.jpg", "img9.png"}},
        {TPictureListModel::ModifiedColumn, D::sdDescending, {"img9.png", "img10.jpg", "Img1.tif"}},
        // No chosen sort (a first start): names in order, whatever the directory's order.
        {TPictureListModel::SizeColumn, D::sdNone, {"Img1.tif", "img9.png", "img10.jpg"}},
    };
    // After each sort a new file, img5.gif, is added with size 150 and the earliest time, and the
    // list is re-read. Sorting again must change nothing, which shows the file went straight to
    // its place. It is then removed so the next case starts from three files.
    for (const auto& c : cases) {
        model_.SetSort(c.column, c.direction);
        EXPECT_EQ(names(), c.order) << "column " << c.column;
        // A file arriving goes to its place in the order, not to the end.
        touch(QStringLiteral("img5.gif"), 150);
        setModified(QStringLiteral("img5.gif"), base.addSecs(0));
        model_.Reread();
        QStringList sorted = names();
        model_.SetSort(c.column, c.direction);
        EXPECT_EQ(sorted, names()) << "column " << c.column;
        ASSERT_TRUE(QFile::remove(folder_.file(QStringLiteral("img5.gif"))));
        model_.Reread();
    }
}

// SortByColumn keeps the present direction and starts ascending from none; column 4 leaves the
// sort as it was. Setting the direction already in force sends no sortEnded. From no direction,
// ascending matches the name order already shown and does nothing, while descending switches to
// column 0 and sorts once.
TEST_F(PictureListModelTest, ArrangeByActionsFollowTheirRules) {
    touch(QStringLiteral("a.jpg"));
    ASSERT_TRUE(model_.BrowseTo(folder_.path()));
    int sorts = 0;
    QObject::connect(&model_, &TPictureListModel::sortEnded, [&] { ++sorts; });
    using D = TSortDirection;
    const struct {
        int column;
        D direction;
        std::function<void()> action;
        int expectColumn;
        D expectDirection;
        int expectSorts;
    } cases[] = {
        {0, D::sdNone, [&] { model_.SortByColumn(1); }, 1, D::sdAscending, 1},
        {0, D::sdDescending, [&] { model_.SortByColumn(1); }, 1, D::sdDescending, 1},
        {2, D::sdAscending, [&] { model_.SortByColumn(4); }, 2, D::sdAscending, 0},
        {2, D::sdAscending, [&] { model_.SetSortDirection(D::sdAscending); }, 2, D::sdAscending, 0},
        {3, D::sdAscending, [&] { model_.SetSortDirection(D::sdDescending); }, 3, D::sdDescending,
         1},
        // Without a direction the names are in order: that is the order the two act on.
        {2, D::sdNone, [&] { model_.SetSortDirection(D::sdAscending); }, 2, D::sdNone, 0},
        {2, D::sdNone, [&] { model_.SetSortDirection(D::sdDescending); }, 0, D::sdDescending, 1},
    };
    for (const auto& c : cases) {
        model_.SetSort(c.column, c.direction);
        sorts = 0;
        c.action();
        EXPECT_EQ(model_.SortColumn(), c.expectColumn);
        EXPECT_EQ(model_.SortDir(), c.expectDirection);
        EXPECT_EQ(sorts, c.expectSorts);
    }
}

// The name column's check state is the tick: setData with CheckStateRole sets it and data reads it
// back.
TEST_F(PictureListModelTest, TicksAreUserCheckableThroughTheModel) {
    touch(QStringLiteral("a.jpg"));
    ASSERT_TRUE(model_.BrowseTo(folder_.path()));
    const QModelIndex item = model_.index(0, TPictureListModel::NameColumn);
    EXPECT_TRUE(model_.flags(item) & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(model_.setData(item, Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(model_.IsTicked(0));
    EXPECT_EQ(model_.data(item, Qt::CheckStateRole).toInt(), Qt::Checked);
}

// Records by file name, as the print list holds them.
QStringList fileNames(const TPictureList& list) {
    QStringList result;
    for (const TPictureRec& rec : list)
        result.append(QFileInfo(rec.FileName).fileName());
    return result;
}

// In multi-folder mode the marked list gathers ticks across folders: browsing to another folder
// starts with no ticks, and ApplyMarkedTicks ticks only rows whose files are in the marked list.
// Progress is reported for 0 through the count, so two ticks give three calls.
TEST_F(PictureListModelTest, MultiFolderModeMergesTicksAndPutsThemBack) {
    TempFolder a, b;
    for (const char* name : {"a1.jpg", "a2.jpg", "a3.jpg"})
        writeJpeg(a, QString::fromLatin1(name));
    writeJpeg(b, QStringLiteral("b1.jpg"));
    TPictureList marked, pool;

    ASSERT_TRUE(model_.BrowseTo(a.path()));
    model_.SetTicked(0, true);
    model_.SetTicked(1, true);
    QList<int> steps;
    CollectMarkedPictures(model_, marked, pool, true, [&](int pos, int count) {
        steps.append(pos);
        EXPECT_EQ(count, 2);
    });
    EXPECT_EQ(steps, (QList<int>{0, 1, 2}));
    EXPECT_EQ(marked[0].Width, 80); // made with InitPictureRec
    EXPECT_EQ(marked[0].RowSpan, 1);

    ASSERT_TRUE(model_.BrowseTo(b.path()));
    // The marked records all lie in folder a, so nothing in b is ticked.
    ApplyMarkedTicks(model_, marked);
    EXPECT_FALSE(model_.IsTicked(0));
    model_.SetTicked(0, true);
    CollectMarkedPictures(model_, marked, pool, true);
    EXPECT_EQ(fileNames(marked), (QStringList{"a1.jpg", "a2.jpg", "b1.jpg"}));

    // Back in A the ticks come back; a record keeps its place and its edits when the list is
    // sorted the other way, and unticking removes it.
    marked[1].Rotation = 3;
    ASSERT_TRUE(model_.BrowseTo(a.path()));
    ApplyMarkedTicks(model_, marked);
    model_.SetSort(TPictureListModel::NameColumn, sdDescending);
    // The sort order shows a2 before a1, but the marked list keeps its own order.
    EXPECT_EQ(ticked(), (QStringList{"a2.jpg", "a1.jpg"}));
    model_.SetTicked(model_.IndexOfPath(a.file(QStringLiteral("a1.jpg"))), false);
    model_.SetTicked(model_.IndexOfPath(a.file(QStringLiteral("a3.jpg"))), true);
    CollectMarkedPictures(model_, marked, pool, true);
    // a1 leaves, a3 is appended, and a2 keeps its first place and its rotation of 3; the pool
    // stays empty in this mode.
    EXPECT_EQ(fileNames(marked), (QStringList{"a2.jpg", "b1.jpg", "a3.jpg"}));
    EXPECT_EQ(marked[0].Rotation, 3);
    EXPECT_TRUE(pool.isEmpty());
}

// In single-folder mode the previous marked list is handed over as the pool. Ticked rows take
// their records back from it, in list order and with their edits, and what is not ticked stays in
// the pool.
TEST_F(PictureListModelTest, SingleFolderCollectionTakesRecordsBackFromThePool) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        writeJpeg(folder_, QString::fromLatin1(name));
    ASSERT_TRUE(model_.BrowseTo(folder_.path()));
    TPictureList marked, pool;
    for (int row : {0, 1, 2})
        model_.SetTicked(row, true);
    CollectMarkedPictures(model_, marked, pool, false);
    marked[1].ColSpan = 2;

    pool = std::exchange(marked, {});
    model_.SetTicked(2, false);
    model_.SetTicked(3, true);
    CollectMarkedPictures(model_, marked, pool, false);
    EXPECT_EQ(fileNames(marked), (QStringList{"a.jpg", "b.jpg", "d.jpg"}));
    EXPECT_EQ(marked[1].ColSpan, 2);
    EXPECT_EQ(fileNames(pool), (QStringList{"c.jpg"}));
}

// With nothing ticked the progress callback is never called, not even for step 0.
TEST_F(PictureListModelTest, NothingTickedCollectsNothingAndShowsNoProgress) {
    touch(QStringLiteral("a.jpg"));
    ASSERT_TRUE(model_.BrowseTo(folder_.path()));
    TPictureList marked, pool;
    bool progressed = false;
    CollectMarkedPictures(model_, marked, pool, false, [&](int, int) { progressed = true; });
    EXPECT_TRUE(marked.isEmpty());
    EXPECT_FALSE(progressed);
}

// The print list before a collection and the ticks of a folder of a, b, c and d, and what
// the collection makes of them: names (blank cells as "-") with their column spans.
TEST_F(PictureListModelTest, CollectionTable) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        writeJpeg(folder_, QString::fromLatin1(name));
    TempFolder elsewhere;
    const QString x = writeJpeg(elsewhere, QStringLiteral("x.jpg"));
    struct Entry {
        QString name; // in the folder; "x.jpg" elsewhere; "-" a blank cell
        int cols;
    };
    struct Case {
        const char* what;
        bool multi;
        QList<Entry> before;
        QList<int> ticks;
        QList<Entry> expected;
    };
    const QList<Case> cases = {
        {"single: pooled records keep their spans, in list order",
         false,
         {{"c.jpg", 3}, {"a.jpg", 2}},
         {0, 2, 3},
         {{"a.jpg", 2}, {"c.jpg", 3}, {"d.jpg", 1}}},
        {"single: copies and blank cells collapse, other folders leave",
         false,
         {{"b.jpg", 2}, {"-", 1}, {"b.jpg", 1}, {"x.jpg", 1}},
         {1},
         {{"b.jpg", 2}}},
        {"multi: new ticks appended, other folders and blank cells stay",
         true,
         {{"x.jpg", 2}, {"-", 1}, {"b.jpg", 2}},
         {1, 3},
         {{"x.jpg", 2}, {"-", 1}, {"b.jpg", 2}, {"d.jpg", 1}}},
        {"multi: unticking removes every copy",
         true,
         {{"b.jpg", 2}, {"x.jpg", 1}, {"b.jpg", 3}, {"-", 1}, {"b.jpg", 1}, {"c.jpg", 1}},
         {2},
         {{"x.jpg", 1}, {"-", 1}, {"c.jpg", 1}}},
    };
    // "-" maps to an empty path, a blank cell, and "x.jpg" to the file in the other folder.
    const auto path = [&](const QString& name) {
        return name == QLatin1String("-")       ? QString()
               : name == QLatin1String("x.jpg") ? x
                                                : folder_.file(name);
    };
    ASSERT_TRUE(model_.BrowseTo(folder_.path()));
    // Each case starts with fresh lists and sets every row's tick from its list of rows.
    for (const Case& c : cases) {
        TPictureList marked, pool;
        for (const Entry& e : c.before) {
            TPictureRec rec;
            rec.FileName = path(e.name);
            rec.ColSpan = e.cols;
            marked.append(rec);
        }
        model_.SetTicks([&](int row) { return c.ticks.contains(row); });
        // In single mode the prior list becomes the pool and marked starts empty, as the caller of
        // a single-folder collection would pass them.
        if (!c.multi)
            pool = std::exchange(marked, {});
        CollectMarkedPictures(model_, marked, pool, c.multi);
        QList<Entry> got;
        for (const TPictureRec& rec : marked)
            got.append({rec.isBlank() ? QStringLiteral("-") : QFileInfo(rec.FileName).fileName(),
                        rec.ColSpan});
        // The entries are compared as "name:cols" strings, which EXPECT_EQ can compare and print.
        QStringList gotText, expectedText;
        for (const Entry& e : got)
            gotText << QStringLiteral("%1:%2").arg(e.name).arg(e.cols);
        for (const Entry& e : c.expected)
            expectedText << QStringLiteral("%1:%2").arg(e.name).arg(e.cols);
        EXPECT_EQ(gotText, expectedText) << c.what;
    }
}

} // namespace
