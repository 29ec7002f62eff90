/*
 * Tests of the picture-record helpers: the extension lists, InitPictureRec filling a TPictureRec
 * from a file's header and file data, GetFileInfo's dates, CollectPictureFiles walking a folder
 * tree, and IndexOfPictureFile lookups. Pictures are written on the fly into TempFolder trees, so
 * each test owns its files. One test changes the process time zone through TZ and restores it at
 * its end. The tree fixture seeds its result list with a stray entry, so a test that expects an
 * exact list also shows that the list is replaced rather than appended to.
 */
#include "core/picturerec.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The image is taken by value, and filling it with zero makes the saved bytes depend only on its
// size, format and colour table. Throwing stops the test with the path, so InitPictureRec never
// reads a file that was never written.
QString makePicture(const TempFolder& dir, const QString& name, QImage image, const char* format) {
    image.fill(0);
    const QString path = dir.file(name);
    if (!image.save(path, format))
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

// Both lists must equal the same entries in this exact order, all lower case. The last check shows
// that a caller looking up an upper-case extension lowers it first.
TEST(PictureExtensions, TwentyNineLowerCaseEntriesInOrderInBothLists) {
    const QStringList expected = {".jpg", ".jpeg", ".jif",   ".bmp", ".emf", ".wmf", ".png", ".pcx",
                                  ".dcx", ".tif",  ".tiff",  ".fax", ".g3n", ".g3f", ".gif", ".dib",
                                  ".rle", ".tga",  ".targa", ".vda", ".icb", ".vst", ".pix", ".jp2",
                                  ".j2k", ".jpc",  ".j2c",   ".dcm", ".psd"};
    EXPECT_EQ(PictureExtensions(), expected);
    EXPECT_EQ(ListFilterExtensions(), expected);
    EXPECT_TRUE(PictureExtensions().contains(QStringLiteral(".TIFF").toLower()));
}

// For a 3000 by 2000 RGB32 JPEG, the record gets its size from the header, 24 bits and 2^24 =
// 16777216 colours. Its file size and time come from QFileInfo. Its cell state starts fresh: one
// row, one column, no rotation and empty labels.
TEST(InitPictureRec, JpegGivesHeaderValuesAndFreshCellState) {
    TempFolder dir;
    const QString path = makePicture(dir, QStringLiteral("photo.jpg"),
                                     QImage(3000, 2000, QImage::Format_RGB32), "JPEG");
    TPictureRec rec;
    InitPictureRec(rec, path);

    const QFileInfo info(path);
    EXPECT_EQ(rec.FileName, path);
    EXPECT_EQ(rec.RowSpan, 1);
    EXPECT_EQ(rec.ColSpan, 1);
    EXPECT_EQ(rec.Rotation, 0);
    EXPECT_TRUE(std::all_of(rec.LabelTexts.begin(), rec.LabelTexts.end(),
                            [](const QString& t) { return t.isEmpty(); }));
    EXPECT_EQ(rec.Width, 3000);
    EXPECT_EQ(rec.Height, 2000);
    EXPECT_EQ(rec.BitsPerPixel, 24);
    EXPECT_EQ(rec.Colors, 16777216);
    EXPECT_EQ(rec.FileSize, info.size());
    EXPECT_EQ(rec.FileDate, info.lastModified());
    // QDateTime equality compares instants, so a UTC time for the same moment would pass the line
    // above. Only this check requires local time.
    EXPECT_EQ(rec.FileDate.timeSpec(), Qt::LocalTime);
}

// Each case saves a 40 by 30 picture and expects colours of 2 to the power of its bits. Eight bits
// give 256 whether the pixels are grey or a palette, and one bit gives 2 in both PNG and BMP.
TEST(InitPictureRec, BitsAndColoursOfPaletteGreyAndOneBitPictures) {
    TempFolder dir;
    QImage palette(40, 30, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.append(qRgb(i, 255 - i, i / 2));
    palette.setColorTable(table);
    // Mono needs a two-entry colour table before it can be saved at one bit per pixel.
    QImage mono(40, 30, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});

    struct Case {
        QString name;
        QImage image;
        const char* format;
        int bits;
        int64_t colors;
    };
    for (const Case& c : {
             Case{QStringLiteral("grey.png"), QImage(40, 30, QImage::Format_Grayscale8), "PNG", 8,
                  256},
             Case{QStringLiteral("palette.png"), palette, "PNG", 8, 256},
             Case{QStringLiteral("mono.png"), mono, "PNG", 1, 2},
             Case{QStringLiteral("mono.bmp"), mono, "BMP", 1, 2},
         }) {
        TPictureRec rec;
        InitPictureRec(rec, makePicture(dir, c.name, c.image, c.format));
        EXPECT_EQ(rec.Width, 40) << c.name.toStdString();
        EXPECT_EQ(rec.Height, 30) << c.name.toStdString();
        EXPECT_EQ(rec.BitsPerPixel, c.bits) << c.name.toStdString();
        EXPECT_EQ(rec.Colors, c.colors) << c.name.toStdString();
    }
}

TEST(InitPictureRec, UnreadableHeaderGivesZerosNotThePreviousPicture) {
    TempFolder dir;
    TPictureRec rec;
    InitPictureRec(rec, makePicture(dir, QStringLiteral("a.png"),
                                    QImage(64, 48, QImage::Format_RGB32), "PNG"));
    ASSERT_EQ(rec.Width, 64);
    const QString broken = dir.write(QStringLiteral("broken.jpg"), QByteArray(500, 'x'));
    InitPictureRec(rec, broken);
    EXPECT_EQ(rec.FileName, broken);
    EXPECT_EQ(rec.FileSize, 500);
    EXPECT_EQ(rec.Width, 0);
    EXPECT_EQ(rec.Height, 0);
    EXPECT_EQ(rec.BitsPerPixel, 0);
    EXPECT_EQ(rec.Colors, 0);

    // For a path that does not exist, there is no valid date and the size is zero. RowSpan is
    // still 1, so the cell state is reset even without a file.
    TPictureRec vanished;
    InitPictureRec(vanished, dir.file(QStringLiteral("gone.jpg")));
    EXPECT_FALSE(vanished.FileDate.isValid());
    EXPECT_EQ(vanished.FileSize, 0);
    EXPECT_EQ(vanished.RowSpan, 1);
}

// 3000000000 bytes is more than the largest signed 32-bit value, 2147483647, so the size survives
// only if it is carried in 64 bits. The file has no picture header, so the width stays 0.
TEST(InitPictureRec, SizePastFourGigabytesIsTrue) {
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("huge.tif"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // resize extends the file without writing its contents. Where the temporary folder cannot
        // hold that length, the test is skipped rather than failed.
        if (!f.resize(3000000000LL))
            GTEST_SKIP() << "the temporary folder cannot hold a 3 GB sparse file";
    }
    TPictureRec rec;
    InitPictureRec(rec, path);
    // The record already holds every value checked below, so the large file is removed before the
    // checks.
    QFile::remove(path);
    EXPECT_EQ(rec.FileSize, 3000000000LL);
    EXPECT_TRUE(rec.FileDate.isValid());
    EXPECT_EQ(rec.Width, 0);
}

TEST(GetFileInfo, DatesUseTheOffsetInForceAtEachDate) {
    // A zone with summer time, given as a rule so that no zone database is needed.
    const QByteArray savedTz = qgetenv("TZ");
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    // This is a POSIX TZ rule: one hour east of UTC, two hours from the last Sunday of March until
    // 03:00 on the last Sunday of October. tzset makes the C library read the new value.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();

    TempFolder dir;
    const QString path = dir.write(QStringLiteral("p.jpg"), "x");
    struct Case {
        QDateTime utc;
        int offsetSeconds;
    };
    // A July noon UTC must read back as 14:00 with offset 7200, and a January noon as 13:00 with
    // offset 3600. The offset is the one in force at the file's own date, not at the time the test
    // runs.
    for (const Case& c : {Case{QDateTime(QDate(2023, 7, 1), QTime(12, 0), Qt::UTC), 7200},
                          Case{QDateTime(QDate(2023, 1, 15), QTime(12, 0), Qt::UTC), 3600}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The modification time is set on the open file, then closed before GetFileInfo reads it.
        ASSERT_TRUE(f.setFileTime(c.utc, QFileDevice::FileModificationTime));
        f.close();
        QDateTime lastWrite, creation;
        int64_t size = 0;
        GetFileInfo(path, lastWrite, creation, size);
        EXPECT_EQ(lastWrite.toUTC(), c.utc);
        EXPECT_EQ(lastWrite.offsetFromUtc(), c.offsetSeconds) << c.utc.toString().toStdString();
        EXPECT_EQ(lastWrite.time(), QTime(12, 0).addSecs(c.offsetSeconds));
    }

    // TZ is put back as it was, or unset if it was absent, so later tests in the same process see
    // the original zone.
    if (hadTz)
        qputenv("TZ", savedTz);
    else
        qunsetenv("TZ");
    tzset();
}

// The outputs start with known values, and a missing path must leave all three untouched. For
// example, size stays 42 rather than becoming 0.
TEST(GetFileInfo, MissingFileLeavesTheOutputsAlone) {
    const QDateTime before(QDate(2001, 2, 3), QTime(4, 5));
    QDateTime lastWrite = before, creation = before;
    int64_t size = 42;
    GetFileInfo(QStringLiteral("/nonexistent/folder/x.jpg"), lastWrite, creation, size);
    EXPECT_EQ(lastWrite, before);
    EXPECT_EQ(creation, before);
    EXPECT_EQ(size, 42);
}

// The tree holds extensions in mixed case, non-pictures, a name without an extension, dot folders
// at two depths, and a folder outside the sub-folder. SetUp adds sub/loop, which links back to the
// root.
class CollectPictureFilesTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a.JPG", "b.Tif", "c.txt", "noext", "sub/d.png", "sub/e.doc",
                                 ".dotted/f.jpg", "sub/.deeper/g.jpg", "outside/h.gif"})
            tree_.write(QString::fromLatin1(name), "x");
        root_ = tree_.path();
        // A link back up the tree, and a link to a folder elsewhere.
        QFile::link(root_, tree_.file(QStringLiteral("sub/loop")));
    }
    QStringList collect(const QString& folder) {
        // The stray entry must be gone from every result compared exactly below.
        QStringList result = {QStringLiteral("left over")};
        CollectPictureFiles(folder, result, PictureExtensions());
        return result;
    }

    TempFolder tree_;
    QString root_;
};

// From the root, .JPG and .Tif match despite their case. c.txt, noext and e.doc are left out, and
// .dotted and sub/.deeper are not entered. sub/loop leads back to the root already being walked,
// so nothing is listed under it.
TEST_F(CollectPictureFilesTest, ListsPicturesDepthFirstAndSkipsDotFolders) {
    const QStringList found = collect(root_);
    EXPECT_EQ(found, QStringList({root_ + "/a.JPG", root_ + "/b.Tif", root_ + "/outside/h.gif",
                                  root_ + "/sub/d.png"}));
    // With a trailing slash, the paths must still carry a single slash, for example root_/a.JPG.
    EXPECT_EQ(collect(root_ + "/"), found) << "a trailing slash changes nothing";
}

// The file system's own order is arbitrary on Linux; a folder filled in reverse name order
// still prints by name, letter case ignored, each sub-folder walked where its name falls
// among the files.
TEST(CollectPictureFiles, ListsEachFolderByNameIgnoringCaseWithSubFoldersAmongTheFiles) {
    TempFolder tree;
    // The names are written in the reverse of the expected order, so a listing that followed
    // creation order would fail.
    for (const char* name :
         {"zsub/b.jpg", "zsub/A.jpg", "Msub/x.png", "z.jpg", "Y.jpg", "m.png", "B.jpg", "a.jpg"})
        tree.write(QString::fromLatin1(name), "x");
    QStringList found;
    CollectPictureFiles(tree.path(), found, PictureExtensions());
    // Ignoring case, a, B and m.png come first. Msub comes next, because '.' sorts before 's', so
    // its x.png follows m.png. Then come Y and z.jpg, and zsub last with A before b.
    QStringList expected;
    for (const char* name :
         {"a.jpg", "B.jpg", "m.png", "Msub/x.png", "Y.jpg", "z.jpg", "zsub/A.jpg", "zsub/b.jpg"})
        expected.append(tree.path() + u'/' + QString::fromLatin1(name));
    EXPECT_EQ(found, expected);
}

// Qt makes a string of a name that is not valid UTF-8 which names no file: such a picture
// could be listed but never read, so it is left out, and so is a folder of such a name.
TEST(CollectPictureFiles, NamesThatAreNotUtf8AreLeftOut) {
    TempFolder tree;
    tree.write(QStringLiteral("good.jpg"), "x");
    // encodeName gives the root as raw bytes, so the names below can be made with system calls
    // that Qt's strings cannot express.
    const QByteArray root = QFile::encodeName(tree.path());
    // Qt cannot remove what it cannot name, so the test takes its own names away again.
    const struct RawNames {
        QByteArray root;
        // The destructor runs when the test leaves scope, even after an ASSERT returns early. The
        // file inside dir\xff is unlinked first, because rmdir removes only an empty folder.
        ~RawNames() {
            ::unlink((root + "/dir\xff/inside.jpg").constData());
            ::rmdir((root + "/dir\xff").constData());
            ::unlink((root + "/bad\xff.jpg").constData());
        }
    } raw{root};
    // Byte 0xff never occurs in valid UTF-8. open with O_CREAT makes the empty file, and close
    // returning 0 confirms it.
    ASSERT_EQ(::close(::open((root + "/bad\xff.jpg").constData(), O_CREAT | O_WRONLY, 0644)), 0);
    ASSERT_EQ(::mkdir((root + "/dir\xff").constData(), 0755), 0);
    ASSERT_EQ(::close(::open((root + "/dir\xff/inside.jpg").constData(), O_CREAT | O_WRONLY, 0644)),
              0);
    // The name with 0xff does not survive a round trip, while a name with a valid two-byte UTF-8
    // sequence does.
    EXPECT_FALSE(FileNameRoundTrips("bad\xff.jpg"));
    EXPECT_TRUE(FileNameRoundTrips("caf\xc3\xa9.jpg"));

    QStringList found;
    CollectPictureFiles(tree.path(), found, PictureExtensions());
    // Neither bad\xff.jpg nor inside.jpg, which lies in the folder with the 0xff name, may appear.
    // Only good.jpg is listed.
    EXPECT_EQ(found, QStringList{tree.file(QStringLiteral("good.jpg"))});
}

// An empty path, the file-system root and a missing folder each give an empty list, and the seeded
// stray entry is cleared as well.
TEST_F(CollectPictureFilesTest, EmptyRootOrMissingFolderGiveNothing) {
    for (const QString& folder : {QString(), QStringLiteral("/"), root_ + "/missing"})
        EXPECT_EQ(collect(folder), QStringList()) << folder.toStdString();
}

// The walk starts at sub, where elsewhere leads to outside and loop leads to the root. The four
// entries are sub/d.png, a.JPG and b.Tif through loop, and h.gif once by whichever route comes
// first. Reaching sub again through loop adds nothing.
TEST_F(CollectPictureFilesTest, FolderLinksAreFollowedOnceEach) {
    const QString elsewhere = tree_.file(QStringLiteral("sub/elsewhere"));
    ASSERT_TRUE(QFile::link(tree_.file(QStringLiteral("outside")), elsewhere));
    const QStringList found = collect(tree_.file(QStringLiteral("sub")));
    // The loop back to the root walks the root once, not forever; the folder reached twice
    // (by the link and by the loop) is listed once.
    EXPECT_EQ(found.size(), 4) << found.join(u' ').toStdString();
    EXPECT_EQ(found.count(elsewhere + "/h.gif") + found.count(root_ + "/sub/loop/outside/h.gif"),
              1);
    EXPECT_TRUE(found.contains(tree_.file(QStringLiteral("sub/d.png"))));
}

// TPictureList(4) holds four default records, and only indexes 1 and 3 are named. The match is
// exact and the first one wins, so B.JPG finds nothing and an empty path matches the unnamed
// record at 0. An empty list gives -1.
TEST(IndexOfPictureFile, ExactCaseSensitiveFirstMatch) {
    TPictureList list(4);
    list[1].FileName = QStringLiteral("/p/B.jpg");
    list[3].FileName = QStringLiteral("/p/b.jpg");
    struct Case {
        QString path;
        int expected;
    };
    for (const Case& c : {Case{QStringLiteral("/p/b.jpg"), 3}, Case{QStringLiteral("/p/B.jpg"), 1},
                          Case{QStringLiteral("/p/B.JPG"), -1}, Case{QString(), 0}})
        EXPECT_EQ(IndexOfPictureFile(list, c.path), c.expected) << c.path.toStdString();
    EXPECT_EQ(IndexOfPictureFile({}, QString()), -1);
}

} // namespace
