#include "engine/layoutsettings.h"

#include "engine/datafile.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTranslator>
#include <QtEndian>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

TEST(LayoutSettingsDefaults, FirstRunValues) {
    const TLayoutSettings s = DefaultLayoutSettings();
    EXPECT_EQ(s.Columns, 2);
    EXPECT_EQ(s.Rows, 3);
    EXPECT_EQ(s.Spacing, 10);
    EXPECT_EQ(s.FontPH.Name, "Arial Black");
    EXPECT_EQ(s.FontPH.Color, 255);
    EXPECT_EQ(s.TextPF2, "Printed &d");
    EXPECT_EQ(s.TextCF3, "\\F");
    EXPECT_TRUE(s.TextPH2.isEmpty());
}

TEST(LayoutSettingsRanges, EachWholeNumberSettingHasTheRangeItsControlOffers) {
    const struct {
        const char* key;
        int32_t TLayoutSettings::*setting;
        TSettingRange range;
    } cases[] = {
        {"Columns", &TLayoutSettings::Columns, {1, 15}},
        {"Rows", &TLayoutSettings::Rows, {1, 15}},
        // Taken off both sides of a cell: half of it would leave the picture no room.
        {"Spacing", &TLayoutSettings::Spacing, {0, 49}},
        {"PictureBorder", &TLayoutSettings::PictureBorder, {0, 1}},
        {"MarginL", &TLayoutSettings::MarginL, {0, 25}},
        {"MarginT", &TLayoutSettings::MarginT, {0, 25}},
        {"MarginR", &TLayoutSettings::MarginR, {0, 25}},
        {"MarginB", &TLayoutSettings::MarginB, {0, 25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(SettingRange(c.setting), c.range);
        TLayoutSettings s = DefaultLayoutSettings();
        s.*c.setting = c.range.Max + 1;
        KeepLayoutSettingsInRange(s);
        EXPECT_EQ(s.*c.setting, c.range.Max);
        s.*c.setting = c.range.Min - 1;
        KeepLayoutSettingsInRange(s);
        EXPECT_EQ(s.*c.setting, c.range.Min);
    }
}

namespace {

// Every keyed setting away from its default, TextPH2 included.
TLayoutSettings unusualSettings() {
    TLayoutSettings s;
    s.Inches = false;
    s.Columns = 7;
    s.Rows = 11;
    s.PictureBorder = 0;
    s.DropShadow = true;
    s.Spacing = 33;
    s.CustomSpacing = true;
    s.CustomSpacingX = 12.25;
    s.CustomSpacingY = 0.5;
    s.Landscape = true;
    s.RotateBestFit = true;
    s.GrowToFit = true;
    s.MarginL = 1;
    s.MarginT = 2;
    s.MarginR = 3;
    s.MarginB = 25;
    s.FontPH = {"Times", 30, 0x112233, {true, false, true, false}};
    s.FontPF = {"Courier", 8, 0x0000FF, {false, true, false, true}};
    s.FontCH = {QString::fromUtf8("Frütiger"), 9, 0xFF0000, {true, true, true, true}};
    s.FontCF = {"Verdana", 11, 0x00FF00, {false, false, false, true}};
    s.TextPH1 = "left &d";
    s.TextPH3 = "right";
    s.TextPF1 = "";
    s.TextPF2 = "centre";
    s.TextPF3 = "&p";
    s.TextCH1 = "\\f";
    s.TextCH2 = "ch2";
    s.TextCH3 = "ch3";
    s.TextCF1 = "cf1";
    s.TextCF2 = "cf2";
    s.TextCF3 = "";
    s.AlignToCellH = false;
    s.AlignToCellF = true;
    s.InsidePictureH = true;
    s.InsidePictureF = true;
    s.MultilineCF = true;
    s.AlignCF = 2;
    s.TextPH2 = "header centre";
    return s;
}

class LayoutSettingsRecord : public ::testing::Test {
protected:
    TempFolder dir;
    QString path = dir.file("presets.dat");
};

// Translates "Printed &d" only, as a German catalogue would.
class GermanFooter : public QTranslator {
public:
    QString translate(const char*, const char* source, const char*, int) const override {
        return QByteArray(source) == "Printed &d" ? QStringLiteral("Gedruckt &d") : QString();
    }
    bool isEmpty() const override { return false; }
};

} // namespace

namespace {

// One record of a layout section as the file stores it, put together byte by byte: the
// 80-byte header (magic 274, section and name padded with NULs, payload size) and the payload.
QByteArray record(const char* name, const QByteArray& payload) {
    QByteArray bytes(80, '\0');
    qToLittleEndian<qint32>(274, bytes.data());
    std::memcpy(bytes.data() + 4, "P", 1);
    std::memcpy(bytes.data() + 40, name, std::strlen(name));
    qToLittleEndian<qint32>(qint32(payload.size()), bytes.data() + 76);
    return bytes + payload;
}
QByteArray flag(bool on) {
    return QByteArray(1, on ? '\1' : '\0');
}
QByteArray whole(qint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian<qint32>(value, bytes.data());
    return bytes;
}
QByteArray real(double value) {
    QByteArray bytes(8, '\0');
    qToLittleEndian<double>(value, bytes.data());
    return bytes;
}
QByteArray text(const char* latin1) {
    return QByteArray(latin1) + '\0';
}

using S = TLayoutSettings;

// Every key of a layout section with a value away from the first run's, and the setting the
// user sees it as, in the order a section is written. Written out by hand from the layout
// window's controls, so that a key bound to the wrong setting, of the wrong kind or under
// another name fails.
const struct KeyCase {
    const char* key;
    QByteArray stored;
    void (*set)(S&);
} KeyCases[] = {
    {"Inches", flag(false), [](S& s) { s.Inches = false; }},
    {"Columns", whole(7), [](S& s) { s.Columns = 7; }},
    {"Rows", whole(11), [](S& s) { s.Rows = 11; }},
    {"PictureBorder", whole(0), [](S& s) { s.PictureBorder = 0; }},
    {"DropShadow", flag(true), [](S& s) { s.DropShadow = true; }},
    {"Spacing", whole(33), [](S& s) { s.Spacing = 33; }},
    {"CustomSpacing", flag(true), [](S& s) { s.CustomSpacing = true; }},
    {"CustomSpacingX", real(12.25), [](S& s) { s.CustomSpacingX = 12.25; }},
    {"CustomSpacingY", real(0.5), [](S& s) { s.CustomSpacingY = 0.5; }},
    {"Landscape", flag(true), [](S& s) { s.Landscape = true; }},
    {"RotateBestFit", flag(true), [](S& s) { s.RotateBestFit = true; }},
    {"GrowToFit", flag(true), [](S& s) { s.GrowToFit = true; }},
    {"MarginL", whole(1), [](S& s) { s.MarginL = 1; }},
    {"MarginT", whole(2), [](S& s) { s.MarginT = 2; }},
    {"MarginR", whole(3), [](S& s) { s.MarginR = 3; }},
    {"MarginB", whole(25), [](S& s) { s.MarginB = 25; }},
    {"FontNamePH", text("Times"), [](S& s) { s.FontPH.Name = "Times"; }},
    {"FontNamePF", text("Courier"), [](S& s) { s.FontPF.Name = "Courier"; }},
    {"FontNameCH", text("Fr\xFCtiger"),
     [](S& s) { s.FontCH.Name = QString::fromUtf8("Frütiger"); }},
    {"FontNameCF", text("Verdana"), [](S& s) { s.FontCF.Name = "Verdana"; }},
    {"FontSizePH", whole(30), [](S& s) { s.FontPH.Size = 30; }},
    {"FontSizePF", whole(8), [](S& s) { s.FontPF.Size = 8; }},
    {"FontSizeCH", whole(9), [](S& s) { s.FontCH.Size = 9; }},
    {"FontSizeCF", whole(11), [](S& s) { s.FontCF.Size = 11; }},
    {"FontColorPH", whole(0x112233), [](S& s) { s.FontPH.Color = 0x112233; }},
    {"FontColorPF", whole(0x0000FF), [](S& s) { s.FontPF.Color = 0x0000FF; }},
    {"FontColorCH", whole(0xFF0000), [](S& s) { s.FontCH.Color = 0xFF0000; }},
    {"FontColorCF", whole(0x00FF00), [](S& s) { s.FontCF.Color = 0x00FF00; }},
    {"FontStylePHBold", flag(true), [](S& s) { s.FontPH.Style.Bold = true; }},
    {"FontStylePHItalic", flag(true), [](S& s) { s.FontPH.Style.Italic = true; }},
    {"FontStylePHUnderline", flag(true), [](S& s) { s.FontPH.Style.Underline = true; }},
    {"FontStylePHStrikeOut", flag(true), [](S& s) { s.FontPH.Style.StrikeOut = true; }},
    {"FontStylePFBold", flag(true), [](S& s) { s.FontPF.Style.Bold = true; }},
    {"FontStylePFItalic", flag(true), [](S& s) { s.FontPF.Style.Italic = true; }},
    {"FontStylePFUnderline", flag(true), [](S& s) { s.FontPF.Style.Underline = true; }},
    {"FontStylePFStrikeOut", flag(true), [](S& s) { s.FontPF.Style.StrikeOut = true; }},
    {"FontStyleCHBold", flag(true), [](S& s) { s.FontCH.Style.Bold = true; }},
    {"FontStyleCHItalic", flag(true), [](S& s) { s.FontCH.Style.Italic = true; }},
    {"FontStyleCHUnderline", flag(true), [](S& s) { s.FontCH.Style.Underline = true; }},
    {"FontStyleCHStrikeOut", flag(true), [](S& s) { s.FontCH.Style.StrikeOut = true; }},
    {"FontStyleCFBold", flag(true), [](S& s) { s.FontCF.Style.Bold = true; }},
    {"FontStyleCFItalic", flag(true), [](S& s) { s.FontCF.Style.Italic = true; }},
    {"FontStyleCFUnderline", flag(true), [](S& s) { s.FontCF.Style.Underline = true; }},
    {"FontStyleCFStrikeOut", flag(true), [](S& s) { s.FontCF.Style.StrikeOut = true; }},
    {"TextPH1", text("left &d"), [](S& s) { s.TextPH1 = "left &d"; }},
    {"TextPH3", text("right"), [](S& s) { s.TextPH3 = "right"; }},
    {"TextPF1", text(""), [](S& s) { s.TextPF1 = ""; }},
    {"TextPF2", text("centre"), [](S& s) { s.TextPF2 = "centre"; }},
    {"TextPF3", text("&p"), [](S& s) { s.TextPF3 = "&p"; }},
    {"TextCH1", text("\\f"), [](S& s) { s.TextCH1 = "\\f"; }},
    {"TextCH2", text("ch2"), [](S& s) { s.TextCH2 = "ch2"; }},
    {"TextCH3", text("ch3"), [](S& s) { s.TextCH3 = "ch3"; }},
    {"TextCF1", text("cf1"), [](S& s) { s.TextCF1 = "cf1"; }},
    {"TextCF2", text("cf2"), [](S& s) { s.TextCF2 = "cf2"; }},
    {"TextCF3", text(""), [](S& s) { s.TextCF3 = ""; }},
    {"AlignToCellH", flag(false), [](S& s) { s.AlignToCellH = false; }},
    {"AlignToCellF", flag(true), [](S& s) { s.AlignToCellF = true; }},
    {"InsidePictureH", flag(true), [](S& s) { s.InsidePictureH = true; }},
    {"InsidePictureF", flag(true), [](S& s) { s.InsidePictureF = true; }},
    {"MultilineCF", flag(true), [](S& s) { s.MultilineCF = true; }},
    {"AlignCF", whole(2), [](S& s) { s.AlignCF = 2; }}, // centred
};

} // namespace

// Each key read alone changes its own setting and no other.
TEST_F(LayoutSettingsRecord, EachKeyIsReadIntoItsOwnSetting) {
    for (const KeyCase& c : KeyCases) {
        SCOPED_TRACE(c.key);
        dir.write("presets.dat", record(c.key, c.stored));
        TDataFile f(path);
        TLayoutSettings read;
        ReadLayoutSettings(f, "p", read);
        TLayoutSettings expected = DefaultLayoutSettings();
        c.set(expected);
        EXPECT_EQ(read, expected);
    }
}

// A section is written as the file format has it: every key once, in its place, each holding
// its setting in its own kind; the records of other keys stay as they were.
TEST_F(LayoutSettingsRecord, AWrittenSectionHoldsEveryKeyInItsPlace) {
    TLayoutSettings settings = DefaultLayoutSettings();
    QByteArray expected = record("Other", whole(1));
    for (const KeyCase& c : KeyCases) {
        c.set(settings);
        expected += record(c.key, c.stored);
    }
    {
        TDataFile f(path);
        f.WriteInteger("P", "Other", 1);
        f.WriteInteger("P", "Columns", 9); // rewritten in its place among the others
        WriteLayoutSettings(f, "P", 0, settings, std::nullopt);
    }
    EXPECT_EQ(dir.read("presets.dat").toHex().toStdString(), expected.toHex().toStdString());
}

TEST_F(LayoutSettingsRecord, WritesOnlyTheChosenGroup) {
    const std::vector<std::pair<uint8_t, int>> cases = {{1, 12}, {2, 4}, {3, 45}, {4, 0}};
    for (const auto& [group, count] : cases) {
        SCOPED_TRACE(group);
        QFile::remove(path);
        TLayoutSettings s = DefaultLayoutSettings();
        TDataFile f(path);
        WriteLayoutSettings(f, "P", group, s, true);
        EXPECT_EQ(f.RecordCount(), count);
    }
}

TEST_F(LayoutSettingsRecord, RoundTripRestoresEverySettingPlainAndScrambled) {
    for (const bool scramble : {false, true}) {
        SCOPED_TRACE(scramble ? "scrambled" : "plain");
        QFile::remove(path);
        TLayoutSettings written = unusualSettings();
        {
            TDataFile f(path);
            if (scramble)
                f.Key = DataFileScrambleKey;
            WriteLayoutSettings(f, "Mine", 0, written, std::nullopt);
        }
        auto f = OpenDataFile(path);
        EXPECT_EQ(f->Key.isEmpty(), !scramble);
        TLayoutSettings read;
        read.TextPH2 = "untouched";
        ReadLayoutSettings(*f, "MINE", read);
        TLayoutSettings expected = written;
        expected.TextPH2 = "untouched";
        EXPECT_EQ(read, expected);
    }
}

TEST_F(LayoutSettingsRecord, LandscapeFollowsThePrinterWhenThereIsOne) {
    TDataFile f(path);
    TLayoutSettings s = DefaultLayoutSettings();
    s.Landscape = true;
    WriteLayoutSettings(f, "P", 0, s, false);
    EXPECT_FALSE(s.Landscape);
    EXPECT_FALSE(f.ReadBool("P", "Landscape", true));
    WriteLayoutSettings(f, "P", 1, s, true);
    EXPECT_TRUE(f.ReadBool("P", "Landscape", false));
    s.Landscape = false;
    WriteLayoutSettings(f, "P", 0, s, std::nullopt);
    EXPECT_FALSE(f.ReadBool("P", "Landscape", true));
}

TEST_F(LayoutSettingsRecord, SectionWithoutKeysGivesTheDefaults) {
    TDataFile f(path);
    f.WriteInteger("Other", "Columns", 5);
    TLayoutSettings s = unusualSettings();
    ReadLayoutSettings(f, "Never saved", s);
    TLayoutSettings expected = DefaultLayoutSettings();
    expected.TextPH2 = "header centre";
    EXPECT_EQ(s, expected);
}

TEST_F(LayoutSettingsRecord, FooterDefaultIsTranslatedWhenRead) {
    TDataFile f(path);
    TLayoutSettings s;
    ReadLayoutSettings(f, "P", s);
    EXPECT_EQ(s.TextPF2, "Printed &d");
    GermanFooter german;
    QCoreApplication::installTranslator(&german);
    ReadLayoutSettings(f, "P", s);
    QCoreApplication::removeTranslator(&german);
    EXPECT_EQ(s.TextPF2, "Gedruckt &d");
}

TEST_F(LayoutSettingsRecord, StoredValuesAreReadAsTheirTypesSay) {
    TDataFile f(path);
    const char landscape = 2;
    f.WriteData("P", "Landscape", 1, &landscape);
    f.WriteInteger("P", "AlignCF", 0x0301);
    TLayoutSettings s;
    ReadLayoutSettings(f, "P", s);
    EXPECT_TRUE(s.Landscape);
    EXPECT_EQ(s.AlignCF, 1);
}

TEST_F(LayoutSettingsRecord, FailedReadLeavesTheSettingsAsTheyWere) {
    // "Inches" is found before the damage; "Columns" is not, and its scan hits the bad header.
    QByteArray damaged(80, '\0');
    damaged[0] = 0x13;
    {
        TDataFile f(path);
        f.WriteBool("P", "Inches", false);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(damaged);
    file.close();

    TDataFile f(path);
    TLayoutSettings s = DefaultLayoutSettings();
    EXPECT_THROW(ReadLayoutSettings(f, "P", s), DataFileFormatError);
    EXPECT_EQ(s, DefaultLayoutSettings());
}

namespace {

// Each number of a layout section with what the layout window offers for it and its first
// run's value, written out by hand from the window's controls.
const struct LayoutNumber {
    const char* key;
    Offered offered;
    double (*read)(const S&);
    bool isFloat = false;
} LayoutNumbers[] = {
    {"Columns", {1, 15, Outside::NearerEnd, 2}, [](const S& s) { return double(s.Columns); }},
    {"Rows", {1, 15, Outside::NearerEnd, 3}, [](const S& s) { return double(s.Rows); }},
    // A flag, but also the picture's inset in pixels.
    {"PictureBorder",
     {0, 1, Outside::NearerEnd, 1},
     [](const S& s) { return double(s.PictureBorder); }},
    {"Spacing", {0, 49, Outside::NearerEnd, 10}, [](const S& s) { return double(s.Spacing); }},
    // The dimension wizard's percentages.
    {"CustomSpacingX",
     {0, 100, Outside::NearerEnd, 0},
     [](const S& s) { return s.CustomSpacingX; },
     true},
    {"CustomSpacingY",
     {0, 100, Outside::NearerEnd, 0},
     [](const S& s) { return s.CustomSpacingY; },
     true},
    {"MarginL", {0, 25, Outside::NearerEnd, 0}, [](const S& s) { return double(s.MarginL); }},
    {"MarginT", {0, 25, Outside::NearerEnd, 0}, [](const S& s) { return double(s.MarginT); }},
    {"MarginR", {0, 25, Outside::NearerEnd, 0}, [](const S& s) { return double(s.MarginR); }},
    {"MarginB", {0, 25, Outside::NearerEnd, 0}, [](const S& s) { return double(s.MarginB); }},
    {"FontSizePH",
     {1, INT32_MAX, Outside::Default, 24},
     [](const S& s) { return double(s.FontPH.Size); }},
    {"FontSizePF",
     {1, INT32_MAX, Outside::Default, 12},
     [](const S& s) { return double(s.FontPF.Size); }},
    {"FontSizeCH",
     {1, INT32_MAX, Outside::Default, 10},
     [](const S& s) { return double(s.FontCH.Size); }},
    {"FontSizeCF",
     {1, INT32_MAX, Outside::Default, 10},
     [](const S& s) { return double(s.FontCF.Size); }},
    {"FontColorPH",
     {0, 0xFFFFFF, Outside::Default, 255},
     [](const S& s) { return double(s.FontPH.Color); }},
    {"FontColorPF",
     {0, 0xFFFFFF, Outside::Default, 0},
     [](const S& s) { return double(s.FontPF.Color); }},
    {"FontColorCH",
     {0, 0xFFFFFF, Outside::Default, 0},
     [](const S& s) { return double(s.FontCH.Color); }},
    {"FontColorCF",
     {0, 0xFFFFFF, Outside::Default, 0},
     [](const S& s) { return double(s.FontCF.Color); }},
    {"AlignCF", {0, 255, Outside::LowByte, 0}, [](const S& s) { return double(s.AlignCF); }},
};

// Stored forms of a number, as a record file from elsewhere may hold them: whole numbers and
// floats up to the ends of their ranges and beyond what any control gives, and values of
// another kind (text, an empty record). What a form of another kind reads as is only known to
// lie within the range.
enum class Kind { Whole, Real, Other };
const struct StoredForm {
    const char* what;
    QByteArray stored;
    Kind kind;
    std::optional<double> holds; // none: no number of its kind (not finite)
} StoredForms[] = {
    {"the smallest whole number", whole(INT32_MIN), Kind::Whole, INT32_MIN},
    {"the largest whole number", whole(INT32_MAX), Kind::Whole, INT32_MAX},
    {"-1", whole(-1), Kind::Whole, -1},
    {"0", whole(0), Kind::Whole, 0},
    {"15", whole(15), Kind::Whole, 15},
    {"300", whole(300), Kind::Whole, 300},
    {"not a number", real(std::nan("")), Kind::Real, std::nullopt},
    {"infinity", real(std::numeric_limits<double>::infinity()), Kind::Real, std::nullopt},
    {"minus infinity", real(-std::numeric_limits<double>::infinity()), Kind::Real, std::nullopt},
    {"1e308", real(1e308), Kind::Real, 1e308},
    {"-5", real(-5), Kind::Real, -5},
    {"150", real(150), Kind::Real, 150},
    {"33.5", real(33.5), Kind::Real, 33.5},
    {"a text", text("wide"), Kind::Other, std::nullopt},
    {"an empty record", QByteArray(), Kind::Other, std::nullopt},
};

} // namespace

// Every number of a section, in every stored form, reads as the layout window would take it:
// brought to the nearer end of what its control offers, or to its first run's value where a
// value between the choices means nothing; a form of another kind reads as something within
// the range.
TEST_F(LayoutSettingsRecord, EveryStoredNumberReadsAsTheWindowWouldTakeIt) {
    for (const LayoutNumber& number : LayoutNumbers)
        for (const StoredForm& form : StoredForms) {
            SCOPED_TRACE(std::string(number.key) + " = " + form.what);
            dir.write("presets.dat", record(number.key, form.stored));
            TDataFile f(path);
            TLayoutSettings s;
            ReadLayoutSettings(f, "P", s);
            const double read = number.read(s);
            const Kind kind = number.isFloat ? Kind::Real : Kind::Whole;
            if (form.kind == kind) {
                EXPECT_DOUBLE_EQ(read, TakenAs(number.offered, form.holds));
            } else {
                EXPECT_GE(read, number.offered.min);
                EXPECT_LE(read, number.offered.max);
            }
        }
}
