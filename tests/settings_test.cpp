// Every section of the settings file as the program reads and writes it: a file written by an
// earlier version reads as it did, one written now is the same file byte for byte, and no
// value typed into the file by hand comes back out of its range.

#include "core/programoptions.h"
#include "layout/outputsettingsio.h"
#include "layout/windowstate.h"
#include "platform/settingsstore.h"
#include "settingsfixture.h"
#include "shell/language.h"
#include "shell/model/mainwindowstate.h"
#include "shell/model/optionsdialog.h"
#include "viewer/viewersettings.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr QSize Screen{1280, 1024};

// Values away from their defaults in every section, and a run that writes them all in the
// order the program does: the options dialog's OK, a chosen cache folder and language, the
// layout window's close and its two output dialogs, the viewer's close, the main window's
// close, then a second run that ends with both windows maximized.
struct Written {
    TOptions options;
    TMainWindowState main;
    TMainWindowState mainMaximized;
    TViewerSettings viewer;
    TOutputSettings output;
    TLayoutWindowState layout;
    TLayoutWindowState layoutMaximized;
};

Written writtenValues() {
    Written w;
    TOptions& o = w.options;
    o.ShowPicture = false;
    o.ThumbsWidth = 200;
    o.ThumbsHeight = 229;
    o.ThumbsAspect = 1.145;
    o.ReadThumbsAdvance = o.ThumbsHideCaptions = o.ThumbsCompress = true;
    o.CacheThumbs = o.ExifThumbs = o.CacheSingleFile = false;
    o.CacheFileLocation = QStringLiteral("/tmp/"); // a folder that is there on every machine
    o.StartupFolder = QStringLiteral("2024");      // a text that reads like a number
    o.ShowFilename = o.ShowExposureData = o.ShowFileData = o.ShowPrintMark = false;
    o.Reduce = o.ResetZoom = false;
    o.ShowAdvanced = o.Magnify = o.MouseWheelZoom = true;

    TMainWindowState& m = w.main;
    m.Height = 510;
    m.Width = 620;
    m.Top = 33;
    m.Left = 44;
    m.Split1 = 211;
    m.Split2 = 122;
    m.ListStyle = 2;
    m.SortColumn = 3;
    m.SortDir = 2;
    m.LastFolder = QByteArray("/photos/");
    m.Monitor = 1;
    w.mainMaximized = m;
    w.mainMaximized.Maximized = true;
    w.mainMaximized.Height = w.mainMaximized.Width = 900;
    w.mainMaximized.Top = w.mainMaximized.Left = 0;
    w.mainMaximized.ListStyle = 4;

    TViewerSettings& v = w.viewer;
    v.FilenamePosTop = -400;
    v.FilenamePosLeft = 5005;
    v.FiledataPosTop = 95;
    v.FiledataPosLeft = 15;
    v.FilenameColor = 0x1E140A;
    v.FiledataColor = 0xFFFFFF;
    v.FilenameTransparent = v.FiledataTransparent = v.ShowControlPanel = false;
    v.SlideshowDelay = 2500;

    w.output = {0, 300, 1200, 1600, 300, 0x0099FF};
    w.layout = {900, 700, false, QStringLiteral("Passport"), 2};
    w.layoutMaximized = {1000, 800, true, QStringLiteral("<None>"), 1};
    return w;
}

void writeAll(const Written& w) {
    TSettingsStore store;
    SaveDialogOptions(store, w.options);
    WriteOptions(store, w.options, {&TOptions::CacheFileLocation});
    WriteLanguageChoice(store, {QStringLiteral("de")});
    WriteLayoutWindowState(store, w.layout);
    WritePdfOutputSettings(store, w.output);
    WriteImageOutputSettings(store, w.output);
    WriteViewerSettings(store, w.viewer);
    WriteMainWindowState(store, w.main, false);
    WriteOptions(store, w.options,
                 {&TOptions::ShowPicture, &TOptions::ShowFilename, &TOptions::ShowExposureData,
                  &TOptions::ShowFileData, &TOptions::ThumbsWidth, &TOptions::ThumbsHeight});
    WriteMainWindowState(store, w.mainMaximized, false);
    WriteLayoutWindowState(store, w.layoutMaximized);
}

// The file that the same run wrote before the sections were declared as tables, byte for byte.
const QByteArray WrittenFile = QByteArrayLiteral(R"([Viewer]
ResetZoom='0
ShowFilename='0
ShowExposureData='0
ShowFileData='0
ShowAdvanced='1
ShowPrintMark='0
Reduce='0
Magnify='1
MouseWheelZoom='1
FilenamePosTop=-400
FilenamePosLeft=5005
FiledataPosTop=95
FiledataPosLeft=15
FilenameColor=1971210
FiledataColor=16777215
FilenameTransparent='0
FiledataTransparent='0
ShowControlPanel='0
SlideshowDelay=2500

[Options]
ReadThumbsAdvance='1
CacheThumbs='0
ExifThumbs='0
ThumbsHideCaptions='1
ThumbsCompress='1
CacheSingleFile='0
ThumbsAspect=@ByteArray(R\xb8\x1e\x85\xebQ\xf2?)
SpecificFolder='0
StartupFolder='2024
CacheFileLocation=/tmp/
Language=de
ShowPicture='0
ThumbsWidth=200
ThumbsHeight=229

[Restore]
LayoutMaximized='1
LayoutHeight=700
LayoutWidth=900
LayoutPreset=<None>
Height=510
Width=620
Top=33
Left=44
SortColumn=3
SortDir=2
Split1=211
Split2=122
Maximized='1
ListStyle=4
Monitor=1
LastFolder=@ByteArray(\b\0\0\0/photos/)

[Layout]
ActiveOutput=1
PDFSizeIndex=0
PdfDpi=300
OutImageWidth=1200
OutImageHeight=1600
OutImageDpi=300
OutImageColor=39423
)");

using SettingsRoundTrip = SettingsFileTest;

TEST_F(SettingsRoundTrip, WritesTheFileOfEarlierVersionsByteForByte) {
    writeAll(writtenValues());
    QFile file(TSettingsStore::StorePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), WrittenFile.toStdString());
}

TEST_F(SettingsRoundTrip, ReadsTheFileOfEarlierVersionsAsItWasWritten) {
    writeStore(WrittenFile);
    const Written w = writtenValues();
    const TSettingsStore store;
    EXPECT_EQ(ReadOptions(store), w.options);
    EXPECT_EQ(ReadLanguageChoice(store).Language, QStringLiteral("de"));
    // The geometry of the last normal close; "Monitor" is never read back.
    TMainWindowState main = w.main;
    main.Maximized = true;
    main.ListStyle = 4;
    main.Monitor = 0;
    EXPECT_EQ(ReadMainWindowState(store, Screen, false), main);
    EXPECT_EQ(ReadViewerSettings(store), w.viewer);
    EXPECT_EQ(ReadOutputSettings(store), w.output);
    const TLayoutWindowState layout = ReadLayoutWindowState(store, QRect(QPoint(0, 0), Screen));
    EXPECT_EQ(layout.Size(), QSize(900, 700));
    EXPECT_TRUE(layout.Maximized);
    EXPECT_EQ(layout.Preset, QStringLiteral("<None>"));
    EXPECT_EQ(layout.ActiveOutput, 1);
}

// -- Values typed into the file by hand ------------------------------------------------------

struct Hostile {
    const char* stored;
    bool unreadable; // no number of its kind: reads as the default
};
// Stored forms of a whole number: the ends of the 32-bit range, just beyond them (which reads
// as text), text, nothing, an empty text, a byte block, a float written as text.
const Hostile HostileIntegers[] = {
    {"-2147483648", false},
    {"2147483647", false},
    {"-1", false},
    {"2147483648", true},
    {"-99999999999", true},
    {"wide", true},
    {"", true},
    {"'", true},
    {"@ByteArray(\\0\\0\\0\\0)", true},
    {"1.5e3", true},
};
// Stored forms of a float: not a number, the infinities, the largest doubles, a block of the
// wrong size, text, nothing.
const Hostile HostileFloats[] = {
    {"@ByteArray(\\0\\0\\0\\0\\0\\0\\xf8\\x7f)", true},
    {"@ByteArray(\\0\\0\\0\\0\\0\\0\\xf0\\x7f)", true},
    {"@ByteArray(\\0\\0\\0\\0\\0\\0\\xf0\\xff)", true},
    {"@ByteArray(\\xff\\xff\\xff\\xff\\xff\\xff\\xef\\x7f)", false},
    {"@ByteArray(\\xff\\xff\\xff\\xff\\xff\\xff\\xef\\xff)", false},
    {"@ByteArray(\\0\\0\\0)", true},
    {"1.5", true},
    {"", true},
};

class HostileSettings : public SettingsFileTest {
protected:
    // Writes each hostile value in place of each number of the table, alone in a file
    // otherwise empty, and reads the section: every value comes back within its range, and
    // one that is no number of its kind as its default.
    template <class Record>
    void expectEveryNumberInRange(TSettingsTable<Record> table,
                                  const std::function<Record()>& readSection,
                                  const Record& defaults) {
        int numbers = 0;
        for (const TSettingKey<Record>& key : table) {
            const bool isFloat = std::holds_alternative<TFieldOf<Record, double>>(key.Field);
            if (!isFloat && !std::holds_alternative<TFieldOf<Record, int32_t>>(key.Field) &&
                !std::holds_alternative<TFieldOf<Record, uint8_t>>(key.Field))
                continue;
            ++numbers;
            const auto hostile = isFloat ? std::span<const Hostile>(HostileFloats)
                                         : std::span<const Hostile>(HostileIntegers);
            for (const Hostile& h : hostile) {
                SCOPED_TRACE(std::string(key.Section) + "/" + key.Name + "=" + h.stored);
                writeStore(QByteArray("[") + key.Section + "]\n" + key.Name + "=" + h.stored +
                           "\n");
                const Record read = readSection();
                EXPECT_TRUE(SettingsInRange(table, read));
                if (h.unreadable)
                    std::visit(
                        [&](const auto& field) {
                            EXPECT_TRUE(field.In(read) == field.In(defaults)) << "the default";
                        },
                        key.Field);
            }
        }
        EXPECT_GT(numbers, 0);
    }
};

TEST_F(HostileSettings, Options) {
    expectEveryNumberInRange<TOptions>(
        OptionsTable(), [] { return ReadOptions(TSettingsStore()); }, TOptions());
}

TEST_F(HostileSettings, MainWindowState) {
    expectEveryNumberInRange<TMainWindowState>(
        MainWindowStateTable(), [] { return ReadMainWindowState(TSettingsStore(), Screen, false); },
        DefaultMainWindowState(Screen));
}

TEST_F(HostileSettings, ViewerSettings) {
    expectEveryNumberInRange<TViewerSettings>(
        ViewerSettingsTable(), [] { return ReadViewerSettings(TSettingsStore()); },
        TViewerSettings());
}

TEST_F(HostileSettings, OutputSettings) {
    expectEveryNumberInRange<TOutputSettings>(
        OutputSettingsTable(), [] { return ReadOutputSettings(TSettingsStore()); },
        TOutputSettings());
}

TEST_F(HostileSettings, LayoutWindowState) {
    const QRect screen(QPoint(0, 0), Screen);
    expectEveryNumberInRange<TLayoutWindowState>(
        LayoutWindowStateTable(), [&] { return ReadLayoutWindowState(TSettingsStore(), screen); },
        DefaultLayoutWindowState(screen));
}

// The values that once overflowed where the window used them, each brought to the nearer end
// of its range rather than to the default.
TEST_F(HostileSettings, NumbersOutOfRangeGoToTheNearerEnd) {
    writeStore("[Options]\nThumbsWidth=-2147483648\nThumbsHeight=2147483647\n"
               "ThumbsAspect=@ByteArray(\\xff\\xff\\xff\\xff\\xff\\xff\\xef\\x7f)\n");
    const TOptions options = ReadOptions(TSettingsStore());
    EXPECT_EQ(options.ThumbsWidth, MinThumbWidth);
    EXPECT_EQ(options.ThumbsHeight, MaxThumbHeight);
    EXPECT_DOUBLE_EQ(options.ThumbsAspect, double(MaxThumbHeight) / MinThumbWidth);
}

} // namespace
