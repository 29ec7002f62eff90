#include "engine/layoutsettings.h"

#include "engine/datafile.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTranslator>
#include <QtEndian>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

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

// The names of the records in a plain file, in file order.
QStringList recordNames(const QByteArray& file) {
    QStringList names;
    for (qsizetype pos = 0; pos + 80 <= file.size();) {
        names.append(QString::fromLatin1(file.constData() + pos + 40));
        pos += 80 + qFromLittleEndian<qint32>(file.constData() + pos + 76);
    }
    return names;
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

TEST_F(LayoutSettingsRecord, WritesTheSixtyOneKeysInTableOrder) {
    TLayoutSettings s = DefaultLayoutSettings();
    {
        TDataFile f(path);
        f.WriteInteger("Preset", "Other", 1);
        f.WriteInteger("Preset", "Columns", 9);
        WriteLayoutSettings(f, "Preset", 0, s, std::nullopt);
        EXPECT_EQ(f.RecordCount(), 62);
    }
    const QStringList expected = {"Other",
                                  "Inches",
                                  "Columns",
                                  "Rows",
                                  "PictureBorder",
                                  "DropShadow",
                                  "Spacing",
                                  "CustomSpacing",
                                  "CustomSpacingX",
                                  "CustomSpacingY",
                                  "Landscape",
                                  "RotateBestFit",
                                  "GrowToFit",
                                  "MarginL",
                                  "MarginT",
                                  "MarginR",
                                  "MarginB",
                                  "FontNamePH",
                                  "FontNamePF",
                                  "FontNameCH",
                                  "FontNameCF",
                                  "FontSizePH",
                                  "FontSizePF",
                                  "FontSizeCH",
                                  "FontSizeCF",
                                  "FontColorPH",
                                  "FontColorPF",
                                  "FontColorCH",
                                  "FontColorCF",
                                  "FontStylePHBold",
                                  "FontStylePHItalic",
                                  "FontStylePHUnderline",
                                  "FontStylePHStrikeOut",
                                  "FontStylePFBold",
                                  "FontStylePFItalic",
                                  "FontStylePFUnderline",
                                  "FontStylePFStrikeOut",
                                  "FontStyleCHBold",
                                  "FontStyleCHItalic",
                                  "FontStyleCHUnderline",
                                  "FontStyleCHStrikeOut",
                                  "FontStyleCFBold",
                                  "FontStyleCFItalic",
                                  "FontStyleCFUnderline",
                                  "FontStyleCFStrikeOut",
                                  "TextPH1",
                                  "TextPH3",
                                  "TextPF1",
                                  "TextPF2",
                                  "TextPF3",
                                  "TextCH1",
                                  "TextCH2",
                                  "TextCH3",
                                  "TextCF1",
                                  "TextCF2",
                                  "TextCF3",
                                  "AlignToCellH",
                                  "AlignToCellF",
                                  "InsidePictureH",
                                  "InsidePictureF",
                                  "MultilineCF",
                                  "AlignCF"};
    EXPECT_EQ(recordNames(dir.read("presets.dat")), expected);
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

TEST_F(LayoutSettingsRecord, FontStylesAreFourFlagsEach) {
    TDataFile f(path);
    TLayoutSettings s = DefaultLayoutSettings();
    s.FontPH.Style = {true, false, true, false};
    WriteLayoutSettings(f, "P", 3, s, std::nullopt);
    EXPECT_TRUE(f.ReadBool("P", "FontStylePHBold", false));
    EXPECT_FALSE(f.ReadBool("P", "FontStylePHItalic", true));
    EXPECT_TRUE(f.ReadBool("P", "FontStylePHUnderline", false));
    EXPECT_FALSE(f.ReadBool("P", "FontStylePHStrikeOut", true));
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

TEST_F(LayoutSettingsRecord, ValuesOutOfRangeAreBroughtIntoRange) {
    struct IntCase {
        const char* key;
        int32_t stored;
        int32_t TLayoutSettings::*field;
        int32_t expected;
    };
    const std::vector<IntCase> ints = {
        {"Columns", 0, &TLayoutSettings::Columns, 1},
        {"Columns", -5, &TLayoutSettings::Columns, 1},
        {"Columns", 99, &TLayoutSettings::Columns, 15},
        {"Rows", 16, &TLayoutSettings::Rows, 15},
        {"Rows", 15, &TLayoutSettings::Rows, 15},
        {"Spacing", -1, &TLayoutSettings::Spacing, 0},
        {"Spacing", 101, &TLayoutSettings::Spacing, 49},
        {"Spacing", 50, &TLayoutSettings::Spacing, 49},
        {"Spacing", 49, &TLayoutSettings::Spacing, 49},
        {"MarginL", 30, &TLayoutSettings::MarginL, 25},
        {"MarginT", -2, &TLayoutSettings::MarginT, 0},
        {"MarginR", 26, &TLayoutSettings::MarginR, 25},
        {"MarginB", std::numeric_limits<int32_t>::min(), &TLayoutSettings::MarginB, 0},
        // A flag, but the renderer also insets the picture by it.
        {"PictureBorder", std::numeric_limits<int32_t>::max(), &TLayoutSettings::PictureBorder, 1},
        {"PictureBorder", std::numeric_limits<int32_t>::min(), &TLayoutSettings::PictureBorder, 0},
        {"PictureBorder", 0, &TLayoutSettings::PictureBorder, 0},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        QFile::remove(path);
        TDataFile f(path);
        f.WriteInteger("P", c.key, c.stored);
        TLayoutSettings s;
        ReadLayoutSettings(f, "P", s);
        EXPECT_EQ(s.*c.field, c.expected);
    }

    // A size of 0 or less takes the default size of that font.
    const std::vector<std::tuple<const char*, TLabelFont TLayoutSettings::*, int32_t, int32_t>>
        sizes = {{"FontSizePH", &TLayoutSettings::FontPH, 0, 24},
                 {"FontSizePF", &TLayoutSettings::FontPF, -3, 12},
                 {"FontSizeCF", &TLayoutSettings::FontCF, 1, 1}};
    for (const auto& [key, font, stored, expected] : sizes) {
        SCOPED_TRACE(key);
        QFile::remove(path);
        TDataFile f(path);
        f.WriteInteger("P", key, stored);
        TLayoutSettings s;
        ReadLayoutSettings(f, "P", s);
        EXPECT_EQ((s.*font).Size, expected);
    }

    const std::vector<std::pair<double, double>> spacings = {
        {std::nan(""), 0.0},
        {std::numeric_limits<double>::infinity(), 0.0},
        {-std::numeric_limits<double>::infinity(), 0.0},
        {-5.0, 0.0},
        {150.0, 100.0},
        {33.5, 33.5}};
    for (const auto& [stored, expected] : spacings) {
        SCOPED_TRACE(stored);
        QFile::remove(path);
        TDataFile f(path);
        f.WriteFloat("P", "CustomSpacingX", stored);
        f.WriteFloat("P", "CustomSpacingY", stored);
        TLayoutSettings s;
        ReadLayoutSettings(f, "P", s);
        EXPECT_EQ(s.CustomSpacingX, expected);
        EXPECT_EQ(s.CustomSpacingY, expected);
    }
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

// A record file from elsewhere: every number of the record, stored as no control would give
// it (the ends of the 32-bit range, a float that is no number, a value of another kind, an
// empty record), reads back within its range.
TEST_F(LayoutSettingsRecord, HostileNumbersComeBackInRange) {
    const TLayoutSettings defaults = DefaultLayoutSettings();
    const double inf = std::numeric_limits<double>::infinity();
    const std::function<void(TDataFile&, const char*)> hostile[] = {
        [](TDataFile& f, const char* k) { f.WriteInteger("P", k, INT32_MIN); },
        [](TDataFile& f, const char* k) { f.WriteInteger("P", k, INT32_MAX); },
        [](TDataFile& f, const char* k) { f.WriteFloat("P", k, std::nan("")); },
        [&](TDataFile& f, const char* k) { f.WriteFloat("P", k, -inf); },
        [](TDataFile& f, const char* k) { f.WriteFloat("P", k, 1e308); },
        [](TDataFile& f, const char* k) { f.WriteString("P", k, "wide"); },
        [](TDataFile& f, const char* k) { f.WriteData("P", k, 0, nullptr); },
    };
    int numbers = 0;
    for (const TSettingKey<TLayoutSettings>& key : LayoutSettingsTable()) {
        if (std::holds_alternative<TFieldOf<TLayoutSettings, QString>>(key.Field) ||
            std::holds_alternative<TFieldOf<TLayoutSettings, bool>>(key.Field))
            continue;
        ++numbers;
        for (size_t i = 0; i < std::size(hostile); ++i) {
            SCOPED_TRACE(std::string(key.Name) + " case " + std::to_string(i));
            QFile::remove(path);
            TDataFile f(path);
            hostile[i](f, key.Name);
            TLayoutSettings s;
            ReadLayoutSettings(f, "P", s);
            EXPECT_TRUE(SettingsInRange(LayoutSettingsTable(), s));
        }
    }
    EXPECT_EQ(numbers, 19); // grid, border, spacings, margins, font sizes and colours, AlignCF
    EXPECT_TRUE(SettingsInRange(LayoutSettingsTable(), defaults));
}
