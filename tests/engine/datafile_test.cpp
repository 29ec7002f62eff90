/*
 * Tests TDataFile, a file of records that each hold a section, a name and a payload, by comparing
 * the bytes on disk with records built by the helpers below and by reading values back. Section
 * and name match without regard to case. Writing a pair that exists drops the old record and
 * appends the new one. Setting Key scrambles every header and payload, and OpenDataFile picks
 * plain or scrambled from what the file holds. Damaged files are covered as well: bad magic raises
 * DataFileFormatError, while a short tail, a negative size or a cut payload ends the scan.
 */
#include "engine/datafile.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <bit>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

// One record as the file layout has it: magic 274, two 36-byte text fields, the payload
// size little-endian, then the payload.
QByteArray textField(const QByteArray& text) {
    // Precondition: text is at most 36 bytes, since memcpy copies all of it; the rest of the field
    // stays NUL.
    QByteArray field(36, '\0');
    std::memcpy(field.data(), text.constData(), static_cast<size_t>(text.size()));
    return field;
}

QByteArray header(const QByteArray& section, const QByteArray& name, int32_t size) {
    // Going through uint32_t writes a negative size as its two's complement bytes, so -80 becomes
    // B0 FF FF FF, the form a damaged file holds.
    const auto u = static_cast<uint32_t>(size);
    QByteArray h = QByteArray::fromHex("12010000") + textField(section) + textField(name);
    // Lowest byte first: a size of 6 is written as 06 00 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        h.append(static_cast<char>((u >> shift) & 0xFF));
    return h;
}

QByteArray record(const QByteArray& section, const QByteArray& name, const QByteArray& payload) {
    // A header is 4 + 36 + 36 + 4 = 80 bytes, so a record with a 4-byte integer payload takes 84
    // bytes.
    return header(section, name, static_cast<int32_t>(payload.size())) + payload;
}

// Byte 0 stays, byte k is XORed with key[(k - 1) mod 29].
QByteArray scrambled(QByteArray buffer) {
    // The key length is taken from DataFileScrambleKey itself, so the test and TDataFile scramble
    // with the same bytes.
    const QByteArray key(DataFileScrambleKey);
    for (qsizetype k = 1; k < buffer.size(); ++k)
        buffer[k] = static_cast<char>(buffer[k] ^ key[(k - 1) % key.size()]);
    return buffer;
}

QByteArray scrambledRecord(const QByteArray& section, const QByteArray& name,
                           const QByteArray& payload) {
    // Header and payload are scrambled as separate buffers, so each starts over at key[0] and each
    // keeps its own first byte plain.
    return scrambled(header(section, name, static_cast<int32_t>(payload.size()))) +
           scrambled(payload);
}

// Each int becomes one char, so values 0 to 255 give one byte each; 0xFF gives the byte FF.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (const int v : values)
        b.append(static_cast<char>(v));
    return b;
}

// gtest builds a new fixture for each test, so dir and path are set up anew; contents and store
// read and replace the file's bytes directly, without going through TDataFile.
class DataFileTest : public ::testing::Test {
protected:
    TempFolder dir;
    QString path = dir.file("records.dat");
    QByteArray contents() const { return dir.read("records.dat"); }
    void store(const QByteArray& data) const { dir.write("records.dat", data); }
};

} // namespace

TEST_F(DataFileTest, IntegerRecordMatchesTheLayoutByteForByte) {
    TDataFile(path).WriteInteger("Sect", "Columns", 2);
    // Each 36-byte field is its text's hex digits plus zero digits: "Sect" is 4 bytes plus 64 zero
    // digits (32 bytes), and "Columns" is 7 bytes plus 58 zero digits (29 bytes).
    const QByteArray expected =
        QByteArray::fromHex("12010000"
                            "53656374"                               // "Sect"
                            + QByteArray(64, '0') + "436f6c756d6e73" // "Columns"
                            + QByteArray(58, '0') +
                            "04000000" // payload size
                            "02000000");
    EXPECT_EQ(contents().toHex(), expected.toHex());
}

TEST_F(DataFileTest, EachValueKindIsStoredAsItsPayloadPlainAndScrambled) {
    struct Case {
        const char* what;
        std::function<void(TDataFile&)> write;
        QByteArray payload;
    };
    const QByteArray raw = bytes({0, 1, 2, 0xFF});
    // Strings are stored with a closing NUL (6 bytes for "Arial"), text after an embedded NUL is
    // dropped, and characters outside Windows-1252 become '?'. A list is each line followed by CR
    // LF, so an empty list leaves an empty payload.
    const std::vector<Case> cases = {
        {"negative integer", [](TDataFile& f) { f.WriteInteger("S", "N", -2); },
         bytes({0xFE, 0xFF, 0xFF, 0xFF})},
        {"float", [](TDataFile& f) { f.WriteFloat("S", "N", 1.5); },
         QByteArray::fromHex("000000000000f83f")},
        {"true", [](TDataFile& f) { f.WriteBool("S", "N", true); }, bytes({1})},
        {"false", [](TDataFile& f) { f.WriteBool("S", "N", false); }, bytes({0})},
        {"string", [](TDataFile& f) { f.WriteString("S", "N", "Arial"); }, QByteArray("Arial", 6)},
        {"empty string", [](TDataFile& f) { f.WriteString("S", "N", ""); }, bytes({0})},
        {"string with NUL",
         [](TDataFile& f) { f.WriteString("S", "N", QString::fromLatin1("ab\0cd", 5)); },
         QByteArray("ab", 3)},
        {"code page", [](TDataFile& f) { f.WriteString("S", "N", QString::fromUtf8("€ä\u0141")); },
         bytes({0x80, 0xE4, '?', 0})},
        {"string list",
         [](TDataFile& f) {
             f.WriteStrings("S", "N", {"a", ""});
         },
         QByteArray("a\r\n\r\n")},
        {"empty list", [](TDataFile& f) { f.WriteStrings("S", "N", {}); }, QByteArray()},
        {"raw block", [&](TDataFile& f) { f.WriteData("S", "N", 4, raw.constData()); }, raw},
        {"stream", [&](TDataFile& f) { f.WriteStream("S", "N", raw); }, raw},
    };
    for (const bool scramble : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (scramble ? " scrambled" : " plain"));
            // Removing the file first leaves exactly one record in it, so the whole file can be
            // compared with a single expected record.
            QFile::remove(path);
            {
                TDataFile f(path);
                if (scramble)
                    f.Key = DataFileScrambleKey;
                c.write(f);
            }
            const QByteArray expected =
                scramble ? scrambledRecord("S", "N", c.payload) : record("S", "N", c.payload);
            EXPECT_EQ(contents().toHex(), expected.toHex());
        }
    }
}

TEST_F(DataFileTest, ScrambledFileKeepsFirstByteOfEveryBufferAndReadsBack) {
    {
        TDataFile f(path);
        f.Key = DataFileScrambleKey;
        f.WriteInteger("Layout", "Rows", 0x44332211);
        f.WriteString("Layout", "Name", "xyz");
    }
    const QByteArray data = contents();
    // Two records of 84 bytes each: an 80-byte header plus a 4-byte payload, which is the
    // integer's four bytes for the first record and "xyz" with its NUL for the second.
    ASSERT_EQ(data.size(), 84 + 84);
    EXPECT_EQ(data[0], '\x12');
    // Offset 80 is the first payload byte, 0x11, the lowest byte of 0x44332211, and offset 164 =
    // 84 + 80 is the first byte of the string payload; both stay plain, like the magic bytes at 0
    // and 84.
    EXPECT_EQ(data[80], '\x11');
    EXPECT_EQ(data[84], '\x12');
    EXPECT_EQ(data[164], 'x');

    TDataFile plain(path);
    try {
        // Without the key, the reader meets a scrambled header and raises the format error instead
        // of returning a count.
        plain.RecordCount();
        FAIL() << "a scrambled file read plain";
    } catch (const DataFileFormatError& e) {
        EXPECT_EQ(e.message(), "Invalid file format.");
    }
    // Setting Key on the same object is enough for later reads to unscramble; the lookups ignore
    // case, as "layout" and "ROWS" show.
    plain.Key = DataFileScrambleKey;
    EXPECT_EQ(plain.RecordCount(), 2);
    EXPECT_EQ(plain.ReadInteger("layout", "ROWS", 0), 0x44332211);
    EXPECT_EQ(plain.ReadString("Layout", "Name", "-"), "xyz");
}

TEST_F(DataFileTest, OpeningDecidesPlainOrScrambledFromTheFile) {
    {
        auto created = OpenDataFile(path);
        // A file that OpenDataFile has to create starts plain, with an empty Key, and stays plain
        // when opened again.
        EXPECT_TRUE(created->Key.isEmpty());
        created->WriteInteger("S", "A", 1);
    }
    EXPECT_EQ(contents(), record("S", "A", bytes({1, 0, 0, 0})));
    {
        auto plain = OpenDataFile(path);
        EXPECT_TRUE(plain->Key.isEmpty());
        plain->WriteInteger("S", "B", 2);
    }
    EXPECT_EQ(contents(),
              record("S", "A", bytes({1, 0, 0, 0})) + record("S", "B", bytes({2, 0, 0, 0})));

    // Replacing the bytes with a scrambled record makes the next OpenDataFile set Key, read
    // through it and append scrambled records.
    store(scrambledRecord("S", "A", bytes({7, 0, 0, 0})));
    {
        auto found = OpenDataFile(path);
        EXPECT_EQ(found->Key, QByteArray(DataFileScrambleKey));
        EXPECT_EQ(found->ReadInteger("S", "A", 0), 7);
        found->WriteInteger("S", "B", 8);
    }
    EXPECT_EQ(contents(), scrambledRecord("S", "A", bytes({7, 0, 0, 0})) +
                              scrambledRecord("S", "B", bytes({8, 0, 0, 0})));

    // Neither plain nor scrambled: the error shows at the first read.
    store(QByteArray(80, 'x'));
    auto damaged = OpenDataFile(path);
    EXPECT_THROW(damaged->ReadInteger("S", "A", 0), DataFileFormatError);
}

TEST_F(DataFileTest, MissingFileIsCreatedEmptyAndReadsDefaults) {
    // Opening a missing path in the default mode creates the file; every reader then finds nothing
    // and returns its default, ReadSections clears the list it is given, and ReadData returns -1.
    TDataFile f(path);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(f.RecordCount(), 0);
    EXPECT_EQ(f.ReadInteger("S", "N", 5), 5);
    EXPECT_EQ(f.ReadString("S", "N", "d"), "d");
    QStringList sections{"old"};
    f.ReadSections(sections);
    EXPECT_TRUE(sections.isEmpty());
    char buffer[4];
    EXPECT_EQ(f.ReadData("S", "N", buffer, 4), -1);
}

TEST_F(DataFileTest, RewriteReplacesAndMovesTheRecordToTheEnd) {
    TDataFile f(path);
    f.WriteInteger("S", "Columns", 1);
    f.WriteInteger("S", "Rows", 2);
    // The same pair in other case removes the first Columns record and appends this one after Rows
    // with this call's spelling, so the count stays 2.
    f.WriteInteger("S", "COLUMNS", 3);
    EXPECT_EQ(f.RecordCount(), 2);
    EXPECT_EQ(f.ReadInteger("s", "columns", 0), 3);
    EXPECT_EQ(contents(), record("S", "Rows", bytes({2, 0, 0, 0})) +
                              record("S", "COLUMNS", bytes({3, 0, 0, 0})));
}

TEST_F(DataFileTest, EmptyNameMatchesAnyNameButEmptySectionOnlyItself) {
    TDataFile f(path);
    f.WriteInteger("", "Version", 1);
    f.WriteInteger("Files", "nCols", 2);
    f.WriteInteger("Files", "nRows", 3);
    // An empty name takes the first record of the section in file order, nCols here; an empty
    // section matches only records whose section is empty, so "" with nCols gives the default 0.
    EXPECT_EQ(f.ReadInteger("Files", "", 0), 2);
    EXPECT_EQ(f.ReadInteger("", "", 0), 1);
    EXPECT_EQ(f.ReadInteger("", "nCols", 0), 0);
}

TEST_F(DataFileTest, TextsOfThirtyFiveAndThirtySixCharacters) {
    const QString longest(35, 'k');
    {
        TDataFile f(path);
        // 35 characters leave room for the NUL within the 36-byte field; 36 are refused with
        // DataFileError before anything is written, as the unchanged file size shows.
        f.WriteInteger(longest, longest, 9);
        EXPECT_EQ(f.ReadInteger(longest.toUpper(), longest, 0), 9);
        const qint64 before = QFile(path).size();
        EXPECT_THROW(f.WriteInteger(longest + "x", "N", 1), DataFileError);
        EXPECT_THROW(f.WriteInteger("S", longest + "x", 1), DataFileError);
        EXPECT_EQ(QFile(path).size(), before);
    }
    // Bytes 4 to 39 are the section field: 35 'k' and one NUL.
    EXPECT_EQ(contents().mid(4, 36), QByteArray(35, 'k') + '\0');

    // A foreign writer filled a whole field: all 36 characters are the text.
    QByteArray full = record("S", "N", bytes({4, 0, 0, 0}));
    // Filling the section field with 36 's' leaves no NUL in it.
    full.replace(4, 36, QByteArray(36, 's'));
    store(full);
    TDataFile f(path);
    QStringList sections;
    f.ReadSections(sections);
    EXPECT_EQ(sections, QStringList{QString(36, 's')});
    // The upper-case lookup matches the full 36 characters, so a full field is read whole.
    EXPECT_EQ(f.ReadInteger(QString(36, 'S'), "N", 0), 4);
}

TEST_F(DataFileTest, TextsUseTheWindows1252CodePage) {
    const QString name = QString::fromUtf8("Größe €");
    TDataFile f(path);
    f.WriteString(name, name, name);
    // Each character of "Größe €" is one Windows-1252 byte, 7 in all; the 8th compared byte is the
    // NUL after them.
    EXPECT_EQ(contents().mid(4, 8), QByteArray("Gr\xF6\xDF"
                                               "e \x80",
                                               8));
    // The upper-case form keeps ß, so only Ö against ö differs in case, and the lookup still finds
    // the record.
    EXPECT_EQ(f.ReadString(QString::fromUtf8("GRÖSSE €").replace("SS", "ß"), name, "-"), name);
    // What the code page cannot hold comes back as '?', and the same text finds it again.
    const QString polish = QString::fromUtf8("Łódź");
    f.WriteString("S", polish, polish);
    EXPECT_EQ(f.ReadString("S", polish, "-"), QString::fromUtf8("?ód?"));
}

TEST_F(DataFileTest, EraseSectionRemovesAllItsRecordsAndNoOther) {
    TDataFile f(path);
    f.WriteInteger("One", "a", 1);
    f.WriteInteger("Two", "a", 2);
    f.WriteInteger("one", "b", 3);
    f.WriteInteger("Two", "b", 4);
    f.WriteInteger("ONE", "c", 5);
    // Section match ignores case, so the One, one and ONE records all go, while the two Two
    // records keep their order.
    f.EraseSection("One");
    EXPECT_EQ(contents(),
              record("Two", "a", bytes({2, 0, 0, 0})) + record("Two", "b", bytes({4, 0, 0, 0})));
    // Deleting an absent key changes nothing; the name match ignores case, so "A" removes the
    // record named "a".
    f.DeleteKey("Two", "missing");
    f.DeleteKey("Two", "A");
    EXPECT_EQ(contents(), record("Two", "b", bytes({4, 0, 0, 0})));
}

TEST_F(DataFileTest, EraseSectionTriesPlainThenTheKey) {
    const QByteArray keep = record("Keep", "x", bytes({1}));
    for (const bool scramble : {false, true}) {
        SCOPED_TRACE(scramble ? "scrambled" : "plain");
        // The same three records are stored plain in one pass and scrambled in the other, and the
        // file is opened without setting Key; Gone and gone must both go in either form.
        const auto rec = scramble ? scrambledRecord : record;
        store(rec("Gone", "x", bytes({1})) + rec("Keep", "x", bytes({1})) +
              rec("gone", "y", bytes({2})));
        TDataFile f(path);
        EraseSectionPlainOrScrambled(f, "Gone");
        EXPECT_EQ(contents(), rec("Keep", "x", bytes({1})));
    }
}

TEST_F(DataFileTest, ReadSectionsListsEachSectionOnceInFileOrder) {
    TDataFile f(path);
    f.WriteBool("<None>", "a", true);
    f.WriteBool("Beta", "a", true);
    f.WriteBool("<none>", "b", true);
    f.WriteBool("", "a", true);
    QStringList sections;
    f.ReadSections(sections);
    EXPECT_EQ(sections, (QStringList{"<None>", "Beta", ""}));
}

TEST_F(DataFileTest, TypedReadersFallBackWhenThePayloadIsTooShort) {
    struct Case {
        QByteArray payload;
        int32_t integer;
        double real;
        bool flag;
    };
    const QByteArray oneAndAQuarter = QByteArray::fromHex("000000000000f43f");
    // The integer reader needs 4 payload bytes, the float reader 8 and the bool reader 1, each
    // taking the leading bytes little-endian; shorter payloads give the default. Bool is true for
    // any non-zero first byte, so oneAndAQuarter, starting with 0, reads false. The 8-byte case
    // reads 10 as the integer and all 8 bytes as the double.
    const std::vector<Case> cases = {
        {QByteArray(), -7, -7.5, true},
        {bytes({0}), -7, -7.5, false},
        {bytes({2}), -7, -7.5, true},
        {bytes({1, 2, 3}), -7, -7.5, true},
        {bytes({5, 0, 0, 0}), 5, -7.5, true},
        {oneAndAQuarter, 0, 1.25, false},
        {bytes({10, 0, 0, 0, 0, 0, 0xF0, 0x3F}), 10, std::bit_cast<double>(0x3FF000000000000Aull),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload.toHex().toStdString());
        store(record("S", "N", c.payload));
        TDataFile f(path);
        EXPECT_EQ(f.ReadInteger("S", "N", -7), c.integer);
        EXPECT_EQ(f.ReadFloat("S", "N", -7.5), c.real);
        EXPECT_EQ(f.ReadBool("S", "N", true), c.flag);
        // A name that is not present gives each default, whatever the stored payload.
        EXPECT_EQ(f.ReadInteger("S", "Other", -7), -7);
        EXPECT_EQ(f.ReadFloat("S", "Other", -7.5), -7.5);
        EXPECT_TRUE(f.ReadBool("S", "Other", true));
    }
}

TEST_F(DataFileTest, ReadStringTakesTheTextUpToTheFirstNul) {
    // The text ends at the first NUL or at the payload's end, whichever comes first; a found
    // record with an empty payload gives "" rather than the default.
    const std::vector<std::pair<QByteArray, QString>> cases = {
        {QByteArray("abc", 4), "abc"},
        {QByteArray("abc"), "abc"},
        {QByteArray(), ""},
        {bytes({0}), ""},
        {QByteArray("ab\0cd\0", 6), "ab"},
    };
    for (const auto& [payload, text] : cases) {
        SCOPED_TRACE(payload.toHex().toStdString());
        store(record("S", "N", payload));
        TDataFile f(path);
        EXPECT_EQ(f.ReadString("S", "N", "default"), text);
        EXPECT_EQ(f.ReadString("S", "missing", "default"), "default");
    }
}

TEST_F(DataFileTest, ReadStringsSplitsAtEveryKindOfLineBreak) {
    // CR LF counts as one break and a lone CR or LF as one each; a break at the very end adds no
    // empty line, so "\r\r\n" gives two empty lines, and a NUL ends the text.
    const std::vector<std::pair<QByteArray, QStringList>> cases = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"\n", {""}},
        {"\r\r\n", {"", ""}},
        {"", {}},
        {QByteArray("a\r\nb\0c\r\n", 8), {"a", "b"}},
    };
    for (const auto& [payload, lines] : cases) {
        SCOPED_TRACE(payload.toHex().toStdString());
        store(record("S", "N", payload));
        TDataFile f(path);
        // Starting from a stale list shows that ReadStrings replaces the list rather than
        // appending to it.
        QStringList read{"stale"};
        f.ReadStrings("S", "N", read);
        EXPECT_EQ(read, lines);
    }
    TDataFile f(path);
    const QStringList written{"x", "", "y", ""};
    // Each written line gets CR LF, so the empty lines, the last one included, come back as
    // written.
    f.WriteStrings("S", "L", written);
    QStringList read{"stale"};
    f.ReadStrings("S", "L", read);
    EXPECT_EQ(read, written);
    // A missing name empties the list instead of leaving the last result.
    f.ReadStrings("S", "missing", read);
    EXPECT_TRUE(read.isEmpty());
}

TEST_F(DataFileTest, ReadDataAndReadStreamDeliverThePayload) {
    store(record("S", "N", "abcdef"));
    TDataFile f(path);
    char buffer[8] = {};
    // ReadData copies at most the buffer's size and returns how many bytes it copied: 4 of 6, then
    // all 6 into the 8-byte buffer.
    EXPECT_EQ(f.ReadData("S", "N", buffer, 4), 4);
    EXPECT_EQ(QByteArray(buffer, 4), "abcd");
    EXPECT_EQ(f.ReadData("S", "N", buffer, 8), 6);
    QByteArray stream = "old";
    // A missing record returns -1 and leaves the stream as it was; a found one replaces it with
    // the whole payload.
    EXPECT_EQ(f.ReadStream("S", "missing", stream), -1);
    EXPECT_EQ(stream, "old");
    EXPECT_EQ(f.ReadStream("S", "N", stream), 6);
    EXPECT_EQ(stream, "abcdef");
}

TEST_F(DataFileTest, BadMagicRaisesTheFormatErrorAfterTheRecordsBeforeIt) {
    QByteArray bad = record("Bad", "x", bytes({1}));
    // Changing the second magic byte makes the second record invalid while the first stays intact.
    bad[1] = '\x02';
    store(record("Good", "x", bytes({1})) + bad);
    TDataFile f(path);
    EXPECT_THROW(f.RecordCount(), DataFileFormatError);
    // Good/x is found before the bad header is reached; Good/y and the write need records past it,
    // so they raise.
    EXPECT_TRUE(f.ReadBool("Good", "x", false));
    EXPECT_THROW(f.ReadBool("Good", "y", false), DataFileFormatError);
    EXPECT_THROW(f.WriteBool("Good", "y", true), DataFileFormatError);
    QStringList sections;
    EXPECT_THROW(f.ReadSections(sections), DataFileFormatError);
    // ReadSections raises only after listing the sections it found before the bad record.
    EXPECT_EQ(sections, QStringList{"Good"});
}

TEST_F(DataFileTest, ShortTailEndsTheFileQuietly) {
    // 79 bytes are one short of an 80-byte header, so they count as the end of the file, not as a
    // record, and no error is raised.
    store(record("S", "a", bytes({1})) + QByteArray(79, 'z'));
    TDataFile f(path);
    EXPECT_EQ(f.RecordCount(), 1);
    EXPECT_TRUE(f.ReadBool("S", "a", false));
    EXPECT_FALSE(f.ReadBool("S", "b", false));
}

TEST_F(DataFileTest, NegativePayloadSizeEndsTheScan) {
    // -80 would lead a naive scan back onto the same header for ever.
    const QByteArray first = record("S", "a", bytes({1}));
    const QByteArray damaged = header("S", "b", -80) + record("S", "c", bytes({1}));
    store(first + damaged);
    TDataFile f(path);
    // The scan ends at the damaged header, so only the first record counts and record c after it
    // is out of reach.
    EXPECT_EQ(f.RecordCount(), 1);
    EXPECT_FALSE(f.ReadBool("S", "c", false));
    // Rewriting a drops the old a and everything from the damaged header on, then appends the new
    // a, so the file holds one record.
    f.WriteBool("S", "a", false);
    EXPECT_EQ(contents(), record("S", "a", bytes({0})));
}

TEST_F(DataFileTest, PayloadRunningPastTheEndDeliversWhatExists) {
    const QByteArray first = record("S", "a", bytes({1}));
    // A moderate size and the largest int32 size must give the same result: the three bytes that
    // exist.
    for (const int32_t claimed : {1000, std::numeric_limits<int32_t>::max()}) {
        SCOPED_TRACE(claimed);
        store(first + header("Cut", "v", claimed) + bytes({9, 8, 7}));
        TDataFile f(path);
        // A header whose payload runs past the end still counts as a record. Readers get the 3
        // bytes that exist, and ReadInteger falls back because 3 is fewer than 4. ReadString gives
        // bytes 9, 8, 7 as tab, backspace and bell.
        EXPECT_EQ(f.RecordCount(), 2);
        char buffer[16];
        EXPECT_EQ(f.ReadData("Cut", "v", buffer, 16), 3);
        QByteArray stream;
        EXPECT_EQ(f.ReadStream("Cut", "v", stream), 3);
        EXPECT_EQ(f.ReadInteger("Cut", "v", -1), -1);
        EXPECT_EQ(f.ReadString("Cut", "v", "-"), "\t\b\a");
        // The rewrite drops the cut record and appends a whole one, so none of the cut bytes are
        // left.
        f.WriteInteger("Cut", "v", 5);
        EXPECT_EQ(contents(), first + record("Cut", "v", bytes({5, 0, 0, 0})));
    }
    store(first + header("Cut", "v", 1000) + bytes({9}));
    TDataFile f(path);
    // EraseSection also removes a cut record, leaving only the first.
    f.EraseSection("Cut");
    EXPECT_EQ(contents(), first);
}

TEST_F(DataFileTest, ReadOnlyOpenNeverCreatesNorWrites) {
    try {
        // ReadOnly never creates: a missing file raises DataFileError naming the path, and the
        // path still does not exist afterwards.
        TDataFile missing(path, TDataFile::OpenMode::ReadOnly);
        FAIL() << "opened a missing file";
    } catch (const DataFileError& e) {
        EXPECT_TRUE(e.message().contains(path)) << e.what();
    }
    EXPECT_FALSE(QFile::exists(path));

    const QByteArray data = record("S", "a", bytes({1}));
    store(data);
    // The file is made read-only on disk too; reads work, and every change raises DataFileError
    // with the bytes unchanged.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    TDataFile f(path, TDataFile::OpenMode::ReadOnly);
    EXPECT_TRUE(f.ReadBool("S", "a", false));
    EXPECT_THROW(f.WriteBool("S", "b", true), DataFileError);
    EXPECT_THROW(f.DeleteKey("S", "a"), DataFileError);
    EXPECT_THROW(f.EraseSection("S"), DataFileError);
    EXPECT_EQ(contents(), data);
}

TEST_F(DataFileTest, UnopenableFileNamesItAndTheReason) {
    // The folder does not exist, so the default mode cannot create the file; the message carries
    // the path and the system's reason text.
    const QString nowhere = dir.file("no-such-folder/presets.dat");
    try {
        TDataFile f(nowhere);
        FAIL() << "created a file in a missing folder";
    } catch (const DataFileError& e) {
        EXPECT_TRUE(e.message().contains(nowhere)) << e.what();
        EXPECT_TRUE(e.message().contains("No such file or directory")) << e.what();
    }
}

TEST_F(DataFileTest, FailedWriteRaisesAndLeavesNoPartialRecord) {
    TDataFile f(path);
    f.WriteString("S", "a", "kept");
    const QByteArray before = contents();
    {
        // Appending the new record (80 + 301 bytes) to the 85-byte file would reach 466, past the
        // limit of 200, so the write fails.
        FileSizeLimit limit(200);
        try {
            f.WriteString("S", "b", QString(300, 'w'));
            FAIL() << "a write past the limit reported success";
        } catch (const DataFileError& e) {
            EXPECT_TRUE(e.message().startsWith("Cannot write file")) << e.what();
            EXPECT_TRUE(e.message().contains("File too large")) << e.what();
        }
    }
    // The file is byte for byte as it was before the failed write, and the earlier record still
    // reads back.
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(f.ReadString("S", "a", "-"), "kept");
}

// A file whose end is damaged hid every record written after the damage. The first change
// keeps the damaged file beside it, cuts the damage off, and says so.
TEST_F(DataFileTest, WriteAfterADamagedEndReadsBackAndKeepsTheDamagedFile) {
    const QByteArray intact = record("S", "a", bytes({1})) + record("T", "b", bytes({2}));
    struct Case {
        const char* what;
        QByteArray damage;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"cut payload", header("S", "cut", 1000) + bytes({9, 9})},
             {"negative size", header("S", "neg", -80) + record("S", "after", bytes({3}))},
             {"tail shorter than a header", QByteArray(79, 'z')},
         }) {
        SCOPED_TRACE(c.what);
        // Removing any copy left by the last case makes the name chosen .damaged again rather than
        // a numbered one.
        QFile::remove(path + ".damaged");
        store(intact + c.damage);
        {
            TDataFile f(path);
            // The first change copies the file to path.damaged, cuts the damage off, appends the
            // record and records one warning naming the copy.
            f.WriteString("New", "v", "written");
            EXPECT_EQ(f.ReadString("New", "v", "-"), "written");
            ASSERT_EQ(f.Warnings().size(), 1);
            EXPECT_TRUE(f.Warnings()[0].contains(path + ".damaged"))
                << f.Warnings()[0].toStdString();
        }
        TDataFile again(path);
        EXPECT_EQ(again.ReadString("New", "v", "-"), "written");
        EXPECT_TRUE(again.ReadBool("T", "b", false));
        // The file is now the intact records plus the new one; the damaged bytes survive only in
        // the copy, which holds the file as it was before the change.
        EXPECT_EQ(contents(), intact + record("New", "v", QByteArray("written", 8)));
        EXPECT_EQ(dir.read("records.dat.damaged"), intact + c.damage);
        // Repaired once: later writes find nothing to repair.
        again.WriteString("New", "w", "x");
        EXPECT_TRUE(again.Warnings().isEmpty());
    }
}

TEST_F(DataFileTest, ADamagedCopyNeverReplacesAnEarlierOne) {
    dir.write("records.dat.damaged", "earlier");
    // Ten stray bytes make the end damaged; since .damaged already exists, the copy goes to
    // .damaged-2 and the earlier file stays.
    store(record("S", "a", bytes({1})) + QByteArray(10, 'z'));
    TDataFile f(path);
    f.DeleteKey("S", "a");
    EXPECT_EQ(dir.read("records.dat.damaged"), QByteArray("earlier"));
    EXPECT_EQ(dir.read("records.dat.damaged-2"),
              record("S", "a", bytes({1})) + QByteArray(10, 'z'));
    // Deleting the only intact record and dropping the damage leaves an empty file.
    EXPECT_EQ(contents(), QByteArray());
}

// A rewrite that cannot be written leaves the old value readable, and nothing else behind.
TEST_F(DataFileTest, FailedRewriteKeepsTheOldValue) {
    TDataFile f(path);
    f.WriteString("S", "a", "old");
    f.WriteString("Other", "filler", QString(300, 'f'));
    const QByteArray before = contents();
    // Whatever the change, the new file holds the filler and cannot be written whole.
    const rlim_t room = 300;
    for (const auto& change : std::initializer_list<std::function<void(TDataFile&)>>{
             [](TDataFile& file) { file.WriteString("S", "a", "new"); },
             [](TDataFile& file) { file.DeleteKey("S", "a"); },
             [](TDataFile& file) { file.EraseSection("S"); },
         }) {
        FileSizeLimit limit(room);
        try {
            change(f);
            ADD_FAILURE() << "a rewrite past the limit reported success";
        } catch (const DataFileError& e) {
            EXPECT_TRUE(e.message().contains("File too large")) << e.what();
        }
    }
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(f.ReadString("S", "a", "-"), "old");
    // Only records.dat remains, hidden files included, so no failed rewrite left another file
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"records.dat"});
}

// A FIFO in the file's place is refused at once, whatever the mode, with what it is; the
// FIFO stays.
TEST_F(DataFileTest, AFifoIsRefusedWithoutWaitingOnIt) {
    ASSERT_TRUE(MakeFifo(path));
    for (const auto mode : {TDataFile::OpenMode::ReadOnly, TDataFile::OpenMode::ReadWrite}) {
        QString message;
        EXPECT_TRUE(EndsWithoutWaitingOnFifo(path, [&] {
            try {
                TDataFile file(path, mode);
                file.RecordCount();
            } catch (const DataFileError& e) {
                message = e.message();
            }
        }));
        EXPECT_TRUE(message.contains(path) && message.contains(QLatin1String("FIFO")))
            << message.toStdString();
    }
    // The path is still not a regular file, so the default mode did not put a new file in the
    // FIFO's place.
    EXPECT_FALSE(QFileInfo(path).isFile());
}
