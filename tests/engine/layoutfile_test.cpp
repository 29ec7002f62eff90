/*
 * Checks the layout file: WriteLayoutFile saves a picture list, the current folder and the layout
 * settings into a TDataFile, ReadLayoutFile reads them back over a base settings value, and
 * LocateLayoutPictures finds the stored pictures on disk, fills in their sizes, lists those that
 * are missing or are no files, and settles the current folder. The LayoutFile fixture makes a
 * temporary folder with two JPEGs and a three-record list holding a blank cell; each test saves or
 * hand-writes a file and then reads it. The tests cover an exact round trip, the byte layout of
 * the list records, scrambled files, repair of short or bad arrays, errors for unreadable files,
 * refusal of names and texts the file cannot hold while the older file stays, and moved or missing
 * pictures.
 */
#include "engine/layoutfile.h"

#include "browsertestsupport.h"
#include "engine/datafile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Fields not passed in, such as Width and Height, keep their TPictureRec defaults.
TPictureRec Record(const QString& path, int32_t cols, int32_t rows, int32_t rotation,
                   std::array<QString, 6> texts = {}) {
    TPictureRec rec;
    rec.FileName = path;
    rec.ColSpan = cols;
    rec.RowSpan = rows;
    rec.Rotation = rotation;
    rec.LabelTexts = texts;
    return rec;
}

// What a layout file stores of a record.
struct Stored {
    QString FileName;
    int32_t ColSpan, RowSpan, Rotation;
    std::array<QString, 6> LabelTexts;
    // The defaulted comparison covers only these five fields, so lists compare by what the file
    // holds and not by what the reader fills in later.
    bool operator==(const Stored&) const = default;
};
QList<Stored> StoredOf(const TPictureList& list) {
    QList<Stored> result;
    for (const TPictureRec& r : list)
        result.append({r.FileName, r.ColSpan, r.RowSpan, r.Rotation, r.LabelTexts});
    return result;
}

QStringList Names(const TPictureList& list) {
    QStringList names;
    for (const TPictureRec& rec : list)
        names.append(rec.FileName);
    return names;
}

// A layout of two pictures and a blank cell between them, in a folder of its own.
class LayoutFile : public testing::Test {
protected:
    void SetUp() override {
        folder = root.file(QStringLiteral("trip"));
        QDir().mkpath(folder);
        a = writeJpeg(root, QStringLiteral("trip/a.jpg"), 80, 60);
        b = writeJpeg(root, QStringLiteral("trip/b.jpg"), 40, 30);
        layoutPath = folder + QStringLiteral("/layout.qly");
        // a spans 2 x 1 with rotation 3 and own texts, the blank cell has an empty file name and
        // only its last text, and b spans 1 x 2 with rotation 1; four settings differ from the
        // defaults so the round trip shows they are written.
        pictures = {Record(a, 2, 1, 3, {"h1", "", "h3", "f1", "f2", ""}),
                    Record(QString(), 1, 1, 0, {"", "", "", "", "", "blank"}), Record(b, 1, 2, 1)};
        settings.Columns = 4;
        settings.Rows = 5;
        settings.TextCH2 = QStringLiteral("\\n");
        settings.FontPF.Style.Italic = true;
        settings.MarginB = 7;
    }
    // Reading over base, whose TextPH2 is "kept", shows that a key absent from the file leaves the
    // base value in place.
    TLayoutFile Read(const QString& path) { return ReadLayoutFile(path, base); }
    void Save() { WriteLayoutFile(layoutPath, pictures, folder, settings, true); }

    TempFolder root;
    QString folder, a, b, layoutPath;
    TPictureList pictures;
    TLayoutSettings settings = DefaultLayoutSettings();
    // base is built once for each fixture by a lambda that is called at once.
    TLayoutSettings base = [] {
        TLayoutSettings s = DefaultLayoutSettings();
        s.TextPH2 = QStringLiteral("kept");
        return s;
    }();
};

TEST_F(LayoutFile, RoundTripKeepsEveryStoredField) {
    ASSERT_FALSE(settings.Landscape);
    const TLayoutSettings given = settings;
    Save();
    EXPECT_EQ(settings, given) << "saving changed the settings it was given";
    const TLayoutFile read = Read(layoutPath);
    EXPECT_EQ(StoredOf(read.Pictures), StoredOf(pictures));
    EXPECT_EQ(read.CurrentDir, folder);
    TLayoutSettings expected = settings;
    expected.Landscape = true;                 // the printer's orientation is stored
    expected.TextPH2 = QStringLiteral("kept"); // no key: the reader's own stays
    EXPECT_EQ(read.Settings, expected);

    // The saved file is opened directly to check raw keys: the version in the unnamed section, and
    // an nCols stream of 12 bytes, one 4-byte value for each of the three records.
    TDataFile file(layoutPath, TDataFile::OpenMode::ReadOnly);
    EXPECT_EQ(file.ReadInteger(QString(), QStringLiteral("Version"), 0), 263000);
    QByteArray cols;
    EXPECT_EQ(file.ReadStream(QStringLiteral("Files"), QStringLiteral("nCols"), cols), 12);
    QDir dir(folder);
    // Hidden files are listed too, so a leftover dot-file from the save would show.
    EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden),
              QStringList({"a.jpg", "b.jpg", "layout.qly"}))
        << "no temporary file is left behind";
}

// The same bytes on every machine: every number little-endian. The list's records close the
// file; here they are written out byte by byte.
TEST_F(LayoutFile, ListRecordsAreStoredByteForByte) {
    // A row span of 258 needs more than one byte, so its byte order shows in the file.
    pictures = {Record(QStringLiteral("/p/a.jpg"), 2, 1, 3), Record(QString(), 1, 258, 0)};
    Save();
    // Magic 274, section and name each in 36 bytes with NUL padding, payload size.
    const auto header = [](const char* name, const char* size) {
        QByteArray bytes = QByteArray::fromHex("12010000");
        bytes += QByteArray("Files").leftJustified(36, '\0');
        bytes += QByteArray(name).leftJustified(36, '\0');
        return bytes + QByteArray::fromHex(size);
    };
    // The blank cell is stored as an empty line in Filenames, Texts holds 12 empty lines, six per
    // record, and each number array holds one 4-byte value per record.
    const QByteArray expected =
        header("Filenames", "0c000000") + QByteArray("/p/a.jpg\r\n\r\n") +
        header("Texts", "18000000") + QByteArray("\r\n").repeated(12) +
        header("nCols", "08000000") + QByteArray::fromHex("0200000001000000") +
        header("nRows", "08000000") + QByteArray::fromHex("0100000002010000") +
        header("Rotateset", "08000000") + QByteArray::fromHex("0300000000000000");
    const QByteArray file = root.read(QStringLiteral("trip/layout.qly"));
    ASSERT_GT(file.size(), expected.size());
    // Only the tail is compared, and the hex form shows any difference byte by byte.
    EXPECT_EQ(file.right(expected.size()).toHex(' '), expected.toHex(' '));
    EXPECT_EQ(StoredOf(Read(layoutPath).Pictures), StoredOf(pictures));
}

// The file is made beside its target, so a save does not depend on the temporary folder.
TEST_F(LayoutFile, SavingNeedsNoTemporaryFolder) {
    ScopedEnvironment environment;
    // TMPDIR names a folder that does not exist, yet the save still succeeds.
    environment.set("TMPDIR", QFile::encodeName(root.file(QStringLiteral("no-such-folder"))));
    Save();
    EXPECT_EQ(StoredOf(Read(layoutPath).Pictures), StoredOf(pictures));
}

TEST_F(LayoutFile, ScrambledFileReadsLikeAPlainOne) {
    {
        TDataFile file(layoutPath);
        // The file is written with the scramble key, while Read is given no key and must still see
        // plain values.
        file.Key = DataFileScrambleKey;
        file.WriteString(QString(), QStringLiteral("CurrentDir"), folder);
        file.WriteStrings(QStringLiteral("Files"), QStringLiteral("Filenames"), {a});
    }
    const TLayoutFile read = Read(layoutPath);
    EXPECT_EQ(Names(read.Pictures), QStringList{a});
    EXPECT_EQ(read.CurrentDir, folder);
}

TEST_F(LayoutFile, ShortArraysAndBadValuesAreBroughtIntoRange) {
    {
        TDataFile file(layoutPath);
        // Four names, one of them empty, set the list's length; the other arrays are short, long
        // or out of range.
        file.WriteStrings(QStringLiteral("Files"), QStringLiteral("Filenames"), {a, "", b, a});
        file.WriteStrings(QStringLiteral("Files"), QStringLiteral("Texts"), {"1", "2", "3"});
        const int32_t cols[] = {0, -5, 3};
        const int32_t rotations[] = {7, -1, 4, 2};
        file.WriteData(QStringLiteral("Files"), QStringLiteral("nCols"), sizeof cols, cols);
        file.WriteData(QStringLiteral("Files"), QStringLiteral("Rotateset"), sizeof rotations,
                       rotations);
        // A block longer than the list: the reader stops at the list's end.
        const int32_t rows[] = {2, 2, 2, 2, 9, 9, 9};
        file.WriteData(QStringLiteral("Files"), QStringLiteral("nRows"), sizeof rows, rows);
    }
    // Texts fill six per record in order, so "1", "2" and "3" go to the first record and the rest
    // stay empty. Column spans 0 and -5 become 1, 3 is kept and the missing fourth is 1; rotations
    // 7, -1, 4 and 2 become 3, 3, 0 and 2; only the first four row spans are used.
    const TLayoutFile read = Read(layoutPath);
    EXPECT_EQ(StoredOf(read.Pictures), (QList<Stored>{{a, 1, 2, 3, {"1", "2", "3", "", "", ""}},
                                                      {"", 1, 2, 3, {}},
                                                      {b, 3, 2, 0, {}},
                                                      {a, 1, 2, 2, {}}}));
}

TEST_F(LayoutFile, UnreadableFilesRaiseAndCreateNothing) {
    Save();
    const QByteArray whole = root.read(QStringLiteral("trip/layout.qly"));
    // The cut file loses its last 5 bytes; garbage is 300 bytes of 'x' with no valid record.
    const QString cut = root.write(QStringLiteral("cut.qly"), whole.left(whole.size() - 5));
    const QString garbage = root.write(QStringLiteral("garbage.qly"), QByteArray(300, 'x'));
    // A whole layout followed by a thousand filler records, each of which every lookup walks.
    TDataFile(root.file(QStringLiteral("filler.dat")))
        .WriteInteger(QStringLiteral("Filler"), QStringLiteral("N"), 0);
    const QByteArray filler = root.read(QStringLiteral("filler.dat"));
    // The padded file is a whole layout followed by 1000 copies of a one-record file, more records
    // than the reader accepts.
    const QString padded = root.write(QStringLiteral("padded.qly"), whole + filler.repeated(1000));
    const QString fifo = root.file(QStringLiteral("fifo.qly"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString missing = root.file(QStringLiteral("missing.qly"));
    const QString empty = root.write(QStringLiteral("empty.qly"), QByteArray());
    struct Case {
        QString path;
        const char* shows;
    };
    // Each unreadable path must raise DataFileError with the expected text in its message; the
    // FIFO and the folder appear twice to check two phrases for each.
    for (const Case& c : {Case{cut, "cut.qly"}, Case{garbage, "garbage.qly"},
                          Case{padded, "at most 1000"}, Case{fifo, "not a regular file"},
                          Case{folder, "not a regular file"}, Case{missing, "does not exist"},
                          Case{fifo, "FIFO"}, Case{folder, "a folder"}, Case{empty, "is empty"}}) {
        try {
            Read(c.path);
            ADD_FAILURE() << c.path.toStdString() << " was read";
        } catch (const DataFileError& error) {
            EXPECT_TRUE(error.message().contains(QString::fromLatin1(c.shows)))
                << error.message().toStdString();
        }
    }
    // Reading a missing file must not create it.
    EXPECT_FALSE(QFileInfo::exists(missing)) << "reading creates no file";
}

// A full disk is in the full-disk test with every other writer.
TEST_F(LayoutFile, APathTheFileCannotKeepIsRefusedAndTheOlderFileStays) {
    Save();
    const QByteArray before = root.read(QStringLiteral("trip/layout.qly"));
    const TLayoutSettings settingsBefore = settings;
    // The first name has a character outside the file's code page; the second holds a newline,
    // which would break a list stored one name per line.
    for (const QString& name : {QStringLiteral("\u65c5.jpg"), QStringLiteral("two\nlines.jpg")}) {
        pictures.append(Record(folder + u'/' + name, 1, 1, 0));
        try {
            WriteLayoutFile(layoutPath, pictures, folder, settings, false);
            ADD_FAILURE() << "saved";
        } catch (const DataFileError& error) {
            EXPECT_TRUE(error.message().contains(name)) << error.message().toStdString();
        }
        // A refused save leaves the older file byte for byte as it was.
        EXPECT_EQ(root.read(QStringLiteral("trip/layout.qly")), before);
        EXPECT_EQ(settings, settingsBefore) << "not even the orientation changed";
        // Removing the added record restores the list for the next name.
        pictures.removeLast();
    }
}

// Label texts and fonts hold what the user typed; those with characters beyond the file's code
// page (Windows-1252) would come back as "?". They are refused, each named, before anything is
// written, and the caller's settings and pictures keep them.
TEST_F(LayoutFile, TextsTheFileCannotKeepAreRefusedAndTheOlderFileStays) {
    Save();
    const QByteArray before = root.read(QStringLiteral("trip/layout.qly"));
    struct Case {
        const char* what;
        std::function<void(TLayoutSettings&, TPictureList&)> type;
        QString shown;
    };
    // Each case changes one value on a copy; the error must name both the value and the layout
    // path, and the caller's copy must come back unchanged.
    for (const Case& c : std::initializer_list<Case>{
             {"Polish in a cell header",
              [](TLayoutSettings&s, TPictureList&) { s.TextCH1 = QStringLiteral("12 zł"); },
              QStringLiteral("12 zł")},
             {"Japanese in a page footer",
              [](TLayoutSettings&s, TPictureList&) { s.TextPF3 = QStringLiteral("写真"); },
              QStringLiteral("写真")},
             {"a font named in Japanese",
              [](TLayoutSettings&s, TPictureList&) {
                  s.FontCF.Name = QStringLiteral("ＭＳ ゴシック");
              },
              QStringLiteral("ＭＳ ゴシック")},
             {"a picture's own label",
              [](TLayoutSettings&, TPictureList&p) {
                  p[2].LabelTexts[4] = QStringLiteral("Kraków\nzłoty");
              },
              QStringLiteral("Kraków złoty")},
         }) {
        SCOPED_TRACE(c.what);
        TLayoutSettings typed = settings;
        TPictureList typedPictures = pictures;
        c.type(typed, typedPictures);
        const TLayoutSettings settingsTyped = typed;
        try {
            WriteLayoutFile(layoutPath, typedPictures, folder, typed, false);
            ADD_FAILURE() << "saved";
        } catch (const DataFileError& error) {
            EXPECT_TRUE(error.message().contains(c.shown)) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(layoutPath)) << error.message().toStdString();
        }
        EXPECT_EQ(root.read(QStringLiteral("trip/layout.qly")), before);
        EXPECT_EQ(typed, settingsTyped);
    }
    // What the code page holds is kept as typed.
    settings.TextCF1 = QStringLiteral("Grüße, 5 € – «œuvre»");
    pictures[0].LabelTexts[0] = QStringLiteral("Señor Müller");
    Save();
    const TLayoutFile read = Read(layoutPath);
    EXPECT_EQ(read.Settings.TextCF1, settings.TextCF1);
    EXPECT_EQ(read.Pictures[0].LabelTexts[0], pictures[0].LabelTexts[0]);
}

TEST_F(LayoutFile, PicturesMovedWithTheLayoutFileAreFoundBesideIt) {
    Save();
    const QString moved = root.file(QStringLiteral("moved"));
    // The renamed folder leaves every stored path pointing at a place that no longer exists.
    ASSERT_TRUE(QDir().rename(folder, moved));
    const TLocatedLayout located =
        LocateLayoutPictures(Read(moved + QStringLiteral("/layout.qly")), moved + "/layout.qly");
    EXPECT_TRUE(located.Missing.isEmpty());
    EXPECT_EQ(Names(located.Pictures), QStringList({moved + "/a.jpg", "", moved + "/b.jpg"}));
    EXPECT_EQ(located.Pictures[0].Width, 80) << "filled from the picture";
    EXPECT_EQ(located.Pictures[0].Rotation, 3) << "keeps what the file stored";
    EXPECT_EQ(located.Pictures[1].LabelTexts[5], QStringLiteral("blank"));
    // With the stored folder gone, the layout file's own folder, with a trailing slash, becomes
    // the current folder.
    EXPECT_EQ(located.CurrentDir, moved + u'/') << "the stored folder is gone";
    EXPECT_FALSE(located.MultiFolder);
}

TEST_F(LayoutFile, MissingPicturesAreLeftOutAndListedAsStored) {
    const QString c = writeJpeg(root, QStringLiteral("c.jpg"));
    pictures.append(Record(c, 1, 1, 0));
    Save();
    struct Case {
        QStringList removed;
        QStringList expectMissing;
        int expectLoaded;
    };
    // The first case removes c, which lies outside the trip folder, so three records load. The
    // second also removes a and b while c stays removed from the first case, so all three are
    // missing in stored order and only the blank cell loads.
    for (const Case& t : {Case{{c}, {c}, 3}, Case{{a, b}, {a, b, c}, 1}}) {
        for (const QString& path : t.removed)
            QFile::remove(path);
        const TLocatedLayout located = LocateLayoutPictures(Read(layoutPath), layoutPath);
        EXPECT_EQ(located.Missing, t.expectMissing);
        EXPECT_EQ(located.Pictures.size(), t.expectLoaded);
    }
}

// A picture whose place holds a folder or a FIFO is not "not found": it is named for what it is.
TEST_F(LayoutFile, PicturesThatAreNoFilesAreToldApartFromMissingOnes) {
    Save();
    QFile::remove(a);
    // a becomes a folder and b a FIFO, so both go to NotFiles, each named for what it is, and not
    // to Missing.
    QDir().mkpath(a);
    QFile::remove(b);
    ASSERT_TRUE(MakeFifo(b));
    const TLocatedLayout located = LocateLayoutPictures(Read(layoutPath), layoutPath);
    EXPECT_TRUE(located.Missing.isEmpty());
    ASSERT_EQ(located.NotFiles.size(), 2);
    EXPECT_TRUE(located.NotFiles[0].contains(a) && located.NotFiles[0].contains("a folder"))
        << located.NotFiles[0].toStdString();
    EXPECT_TRUE(located.NotFiles[1].contains(b) && located.NotFiles[1].contains("FIFO"))
        << located.NotFiles[1].toStdString();
    EXPECT_EQ(located.Pictures.size(), 1) << "the blank cell";
}

TEST(LayoutFolders, MultiFolderTestComparesOneFormAndLeavesBlankCellsOut) {
    TempFolder root;
    for (const char* sub : {"one", "two"})
        QDir(root.path()).mkpath(QString::fromLatin1(sub));
    const QString one = writeJpeg(root, QStringLiteral("one/p.jpg"));
    const QString one2 = writeJpeg(root, QStringLiteral("one/q.jpg"));
    const QString two = writeJpeg(root, QStringLiteral("two/r.jpg"));
    const QString dirOne = root.file(QStringLiteral("one"));
    struct Case {
        QString currentDir;
        QStringList files;
        bool expectMulti;
        QString expectDir;
    };
    for (const Case& c : {
             // Blank cells never count as a folder. dirOne, dirOne with a slash and dirOne/../one
             // all count as the folder of one/p.jpg, and the current folder is kept as given. With
             // no current folder and pictures in two folders the layout is multi-folder and takes
             // the first picture's folder; a gone folder with pictures in one place takes that
             // place.
             Case{dirOne, {one, "", one2}, false, dirOne},
             Case{dirOne + u'/', {one, one2}, false, dirOne + u'/'},
             Case{dirOne + QStringLiteral("/../one"), {one}, false, dirOne + "/../one"},
             Case{QString(), {"", one, two}, true, dirOne + u'/'},
             Case{dirOne, {one, two}, true, dirOne},
             Case{root.file(QStringLiteral("gone")), {two, ""}, false, root.file("two/")},
         }) {
        TLayoutFile layout;
        layout.CurrentDir = c.currentDir;
        for (const QString& file : c.files)
            layout.Pictures.append(Record(file, 1, 1, 0));
        // Every picture exists, so Missing stays empty whatever the folder outcome.
        const TLocatedLayout located = LocateLayoutPictures(layout, root.file("x.qly"));
        EXPECT_EQ(located.MultiFolder, c.expectMulti) << c.files.join(u',').toStdString();
        EXPECT_EQ(located.CurrentDir, c.expectDir);
        EXPECT_TRUE(located.Missing.isEmpty());
    }
}

} // namespace
