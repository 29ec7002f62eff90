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
#include <algorithm>
#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <span>
#include <vector>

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

// A number of the settings file with what the user is offered for it, written out here from
// the dialogs and windows rather than taken from the program's own tables, so that a wrong
// range or default there fails.
struct StoredNumber {
    const char* section;
    const char* key;
    Offered offered;
    std::function<double()> read;
};

constexpr int32_t Far = 16777215; // how far a stored place or size may reach

const std::vector<StoredNumber>& StoredNumbers() {
    static const std::vector<StoredNumber> numbers = [] {
        const auto options = [] { return ReadOptions(TSettingsStore()); };
        const auto main = [] { return ReadMainWindowState(TSettingsStore(), Screen, false); };
        const auto viewer = [] { return ReadViewerSettings(TSettingsStore()); };
        const auto output = [] { return ReadOutputSettings(TSettingsStore()); };
        const auto layout = [] {
            return ReadLayoutWindowState(TSettingsStore(), QRect(QPoint(0, 0), Screen));
        };
        using O = Outside;
        return std::vector<StoredNumber>{
            // The options dialog's thumbnail size boxes, and the aspect they make.
            {"Options",
             "ThumbsWidth",
             {80, 500, O::NearerEnd, 125},
             [=] { return options().ThumbsWidth; }},
            {"Options",
             "ThumbsHeight",
             {92, 572, O::NearerEnd, 143},
             [=] { return options().ThumbsHeight; }},
            {"Options",
             "ThumbsAspect",
             {92.0 / 500, 572.0 / 80, O::NearerEnd, 143.0 / 125},
             [=] { return options().ThumbsAspect; }},
            // The main window: 1024 x 768 centred a little above the middle of a 1280 x 1024
            // screen at first; its places may lie off the screen (a monitor since removed).
            {"Restore", "Height", {0, Far, O::NearerEnd, 768}, [=] { return main().Height; }},
            {"Restore", "Width", {0, Far, O::NearerEnd, 1024}, [=] { return main().Width; }},
            {"Restore", "Top", {-Far, Far, O::NearerEnd, 113}, [=] { return main().Top; }},
            {"Restore", "Left", {-Far, Far, O::NearerEnd, 128}, [=] { return main().Left; }},
            {"Restore",
             "SortColumn",
             {INT32_MIN, INT32_MAX, O::Kept, 0},
             [=] { return main().SortColumn; }},
            // None, ascending, descending.
            {"Restore", "SortDir", {0, 2, O::Default, 0}, [=] { return main().SortDir; }},
            {"Restore", "Split1", {0, Far, O::NearerEnd, 300}, [=] { return main().Split1; }},
            {"Restore", "Split2", {0, Far, O::NearerEnd, 300}, [=] { return main().Split2; }},
            {"Restore", "ListStyle", {0, 255, O::LowByte, 4}, [=] { return main().ListStyle; }},
            // The viewer's overlays may be dragged off the screen; the slide show's delay box
            // offers 1 to 60 seconds.
            {"Viewer",
             "FilenamePosTop",
             {-Far, Far, O::NearerEnd, 5},
             [=] { return viewer().FilenamePosTop; }},
            {"Viewer",
             "FilenamePosLeft",
             {-Far, Far, O::NearerEnd, 10},
             [=] { return viewer().FilenamePosLeft; }},
            {"Viewer",
             "FiledataPosTop",
             {-Far, Far, O::NearerEnd, 30},
             [=] { return viewer().FiledataPosTop; }},
            {"Viewer",
             "FiledataPosLeft",
             {-Far, Far, O::NearerEnd, 10},
             [=] { return viewer().FiledataPosLeft; }},
            {"Viewer",
             "FilenameColor",
             {0, 0xFFFFFF, O::Default, 64},
             [=] { return viewer().FilenameColor; }},
            {"Viewer",
             "FiledataColor",
             {0, 0xFFFFFF, O::Default, 64},
             [=] { return viewer().FiledataColor; }},
            {"Viewer",
             "SlideshowDelay",
             {1000, 60000, O::NearerEnd, 3000},
             [=] { return viewer().SlideshowDelay; }},
            // The PDF dialog: eleven page sizes (A4 at first) and five resolutions; the
            // image dialog's boxes.
            {"Layout",
             "PDFSizeIndex",
             {0, 10, O::Default, 1},
             [=] { return output().PDFSizeIndex; }},
            {"Layout",
             "PdfDpi",
             {72, 1200, O::Default, 150, {72, 150, 300, 600, 1200}},
             [=] { return output().PdfDpi; }},
            {"Layout",
             "OutImageWidth",
             {500, 99999, O::NearerEnd, 768},
             [=] { return output().OutImageWidth; }},
            {"Layout",
             "OutImageHeight",
             {500, 99999, O::NearerEnd, 1024},
             [=] { return output().OutImageHeight; }},
            {"Layout",
             "OutImageDpi",
             {50, 1200, O::NearerEnd, 96},
             [=] { return output().OutImageDpi; }},
            {"Layout",
             "OutImageColor",
             {0, 0xFFFFFF, O::Default, 0xFFFFFF},
             [=] { return output().OutImageColor; }},
            // The layout window: 880 x 660 at first, never larger than the screen; its
            // three output tabs.
            {"Restore",
             "LayoutHeight",
             {0, Screen.height(), O::NearerEnd, 660},
             [=] { return layout().Height; }},
            {"Restore",
             "LayoutWidth",
             {0, Screen.width(), O::NearerEnd, 880},
             [=] { return layout().Width; }},
            {"Layout",
             "ActiveOutput",
             {0, 2, O::Default, 0},
             [=] { return layout().ActiveOutput; }},
        };
    }();
    return numbers;
}

// A stored form of a number and the number it holds; none when it holds no number of its
// kind.
struct Hostile {
    const char* stored;
    std::optional<double> holds;
};
// Whole numbers: the ends of the 32-bit range, just beyond them (which reads as text), text,
// nothing, an empty text, a byte block, a float written as text, and two plain ones.
const Hostile HostileIntegers[] = {
    {"-2147483648", INT32_MIN},
    {"2147483647", INT32_MAX},
    {"-1", -1},
    {"300", 300},
    {"2147483648", std::nullopt},
    {"-99999999999", std::nullopt},
    {"wide", std::nullopt},
    {"", std::nullopt},
    {"'", std::nullopt},
    {"@ByteArray(\\0\\0\\0\\0)", std::nullopt},
    {"1.5e3", std::nullopt},
};
// Floats (eight bytes, little-endian): not a number, the infinities, the largest doubles, a
// plain 2, a block of the wrong size, text, nothing.
const Hostile HostileFloats[] = {
    {"@ByteArray(\\0\\0\\0\\0\\0\\0\\xf8\\x7f)", std::nullopt},
    {"@ByteArray(\\0\\0\\0\\0\\0\\0\\xf0\\x7f)", std::nullopt},
    {"@ByteArray(\\0\\0\\0\\0\\0\\0\\xf0\\xff)", std::nullopt},
    {"@ByteArray(\\xff\\xff\\xff\\xff\\xff\\xff\\xef\\x7f)", std::numeric_limits<double>::max()},
    {"@ByteArray(\\xff\\xff\\xff\\xff\\xff\\xff\\xef\\xff)", -std::numeric_limits<double>::max()},
    {"@ByteArray(\\0\\0\\0\\0\\0\\0\\0@)", 2.0},
    {"@ByteArray(\\0\\0\\0)", std::nullopt},
    {"1.5", std::nullopt},
    {"", std::nullopt},
};

using HostileSettings = SettingsFileTest;

// Each number written by hand in each hostile form, alone in a file otherwise empty, reads as
// the window would take it: within what it offers, and as the first run's value when the
// form holds no number of its kind.
TEST_F(HostileSettings, EveryNumberReadsAsTheWindowWouldTakeIt) {
    for (const StoredNumber& number : StoredNumbers()) {
        const bool isFloat = QByteArray(number.key) == "ThumbsAspect";
        for (const Hostile& hostile : isFloat ? std::span<const Hostile>(HostileFloats)
                                              : std::span<const Hostile>(HostileIntegers)) {
            SCOPED_TRACE(std::string(number.section) + "/" + number.key + "=" + hostile.stored);
            writeStore(QByteArray("[") + number.section + "]\n" + number.key + "=" +
                       hostile.stored + "\n");
            EXPECT_DOUBLE_EQ(number.read(), TakenAs(number.offered, hostile.holds));
        }
    }
}

// The values that once overflowed where the window used them, each brought to the nearer end
// of its range rather than to the default.
TEST_F(HostileSettings, NumbersOutOfRangeGoToTheNearerEnd) {
    writeStore("[Options]\nThumbsWidth=-2147483648\nThumbsHeight=2147483647\n"
               "ThumbsAspect=@ByteArray(\\xff\\xff\\xff\\xff\\xff\\xff\\xef\\x7f)\n");
    const TOptions options = ReadOptions(TSettingsStore());
    EXPECT_EQ(options.ThumbsWidth, 80);
    EXPECT_EQ(options.ThumbsHeight, 572);
    EXPECT_DOUBLE_EQ(options.ThumbsAspect, 572.0 / 80);
}

} // namespace
