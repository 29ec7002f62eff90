/*
 * Tests of TSession's option loading and of WriteOptions and ReadOptions against the settings
 * file: defaults on a first run, the cache-folder fallback, a full round trip and a partial write.
 * The fixture SettingsFileTest, used here as OptionsTest, supplies home_ and rawValue.
 * WriteOptions stores only the TOptions members named in its list of member pointers, so each test
 * names every field it wants written. Reading back through a fresh TSettingsStore shows what
 * actually reached the file.
 */
#include "core/programoptions.h"
#include "core/session.h"
#include "platform/settingsstore.h"
#include "settingsfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

using OptionsTest = SettingsFileTest;

// The opposite values are given to the session through SetOptions before LoadOptions. Each check
// below therefore shows that loading replaced the value rather than kept what the session already
// held.
TEST_F(OptionsTest, FirstRunGivesEveryDefault) {
    // Start from the opposite of every default, so that a value left unassigned shows.
    TOptions opposite;
    opposite.ShowPicture = opposite.ShowFilename = opposite.ShowExposureData = false;
    opposite.ShowFileData = opposite.ShowPrintMark = opposite.Reduce = opposite.ResetZoom = false;
    opposite.CacheThumbs = opposite.ExifThumbs = opposite.CacheSingleFile = false;
    opposite.ShowAdvanced = opposite.Magnify = opposite.MouseWheelZoom = true;
    opposite.ReadThumbsAdvance = opposite.ThumbsHideCaptions = opposite.ThumbsCompress = true;
    opposite.SpecificFolder = true;
    opposite.ThumbsWidth = opposite.ThumbsHeight = 1;
    opposite.ThumbsAspect = 0;
    opposite.CacheFileLocation = opposite.StartupFolder = QStringLiteral("x");

    TSession session;
    session.SetOptions(opposite);
    session.LoadOptions();

    const TOptions& o = session.Options();
    EXPECT_TRUE(o.ShowPicture);
    EXPECT_TRUE(o.ShowFilename);
    EXPECT_TRUE(o.ShowExposureData);
    EXPECT_TRUE(o.ShowFileData);
    EXPECT_FALSE(o.ShowAdvanced);
    EXPECT_TRUE(o.ShowPrintMark);
    EXPECT_TRUE(o.Reduce);
    EXPECT_FALSE(o.Magnify);
    EXPECT_TRUE(o.ResetZoom);
    EXPECT_FALSE(o.MouseWheelZoom);
    EXPECT_EQ(o.ThumbsWidth, 125);
    EXPECT_EQ(o.ThumbsHeight, 143);
    EXPECT_DOUBLE_EQ(o.ThumbsAspect, 1.144);
    EXPECT_FALSE(o.ReadThumbsAdvance);
    EXPECT_FALSE(o.ThumbsHideCaptions);
    EXPECT_FALSE(o.ThumbsCompress);
    EXPECT_TRUE(o.CacheThumbs);
    EXPECT_TRUE(o.ExifThumbs);
    EXPECT_TRUE(o.CacheSingleFile);
    // The default cache folder lies under the temporary cache home and ends in /thumbs/. This is
    // checked both through DefaultThumbsFolder and independently of it.
    EXPECT_EQ(o.CacheFileLocation, DefaultThumbsFolder());
    EXPECT_TRUE(o.CacheFileLocation.startsWith(home_.file(QStringLiteral("XDG_CACHE_HOME/"))));
    EXPECT_TRUE(o.CacheFileLocation.endsWith(QStringLiteral("/thumbs/")));
    EXPECT_FALSE(o.SpecificFolder);
    EXPECT_EQ(o.StartupFolder, QString());

    // Loading with no store must write nothing back: no Restore block, no Language value, and no
    // file.
    const TSettingsStore store;
    EXPECT_FALSE(store.ReadBlock(QStringLiteral("Restore"), QStringLiteral("LastFolder")));
    EXPECT_FALSE(store.ValueExists(QStringLiteral("Options"), QStringLiteral("Language")));
    EXPECT_FALSE(QFile::exists(TSettingsStore::StorePath())) << "reading created the store";
}

TEST_F(OptionsTest, CacheFolderFallsBackWhenEmptyOrGone) {
    const QString kept = home_.file(QStringLiteral("cache-here/"));
    const QString gone = home_.file(QStringLiteral("gone/"));
    QDir().mkpath(kept);
    QDir().mkpath(gone);
    struct Case {
        QString stored;
        QString expected;
    };
    // One session serves all three cases, so each LoadOptions must read the store again rather
    // than keep the previous case's value.
    TSession session;
    for (const Case& c : {Case{QString(), DefaultThumbsFolder()}, Case{kept, kept},
                          Case{gone, DefaultThumbsFolder()}}) {
        TSettingsStore().WriteString(QStringLiteral("Options"), QStringLiteral("CacheFileLocation"),
                                     c.stored);
        // The gone folder is stored while it exists and removed just before loading, so only a
        // check made at load time can catch it.
        if (c.stored == gone)
            QDir(gone).removeRecursively();
        session.LoadOptions();
        EXPECT_EQ(session.Options().CacheFileLocation, c.expected) << c.stored.toStdString();
    }
    // Falling back returns the default path without creating that folder.
    EXPECT_FALSE(QFileInfo::exists(DefaultThumbsFolder())) << "the fallback is not created";
    EXPECT_TRUE(UserDataFolder().startsWith(home_.file(QStringLiteral("XDG_DATA_HOME/"))))
        << UserDataFolder().toStdString();
}

// Every field that a writer names is stored under its own section and key and read back from
// there: a field whose key were spelled differently for reading, or missing, would fail here.
TEST_F(OptionsTest, EveryOptionWrittenIsReadBack) {
    // The cache folder must exist, or reading back would fall back to the default and no longer
    // equal changed.
    QDir().mkpath(home_.file(QStringLiteral("cache-here/")));
    TOptions changed;
    changed.ShowPicture = changed.ShowFilename = changed.ShowExposureData = false;
    changed.ShowFileData = changed.ShowPrintMark = changed.Reduce = changed.ResetZoom = false;
    changed.CacheThumbs = changed.ExifThumbs = changed.CacheSingleFile = false;
    changed.ShowAdvanced = changed.Magnify = changed.MouseWheelZoom = true;
    changed.ReadThumbsAdvance = changed.ThumbsHideCaptions = changed.ThumbsCompress = true;
    changed.SpecificFolder = true;
    changed.ThumbsWidth = 200;
    changed.ThumbsHeight = 150;
    changed.ThumbsAspect = 0.75;
    changed.CacheFileLocation = home_.file(QStringLiteral("cache-here/"));
    changed.StartupFolder = QStringLiteral("/photos");
    // If changed equalled the defaults, a read that ignored the file would still pass the
    // comparison below.
    ASSERT_NE(changed, TOptions());
    {
        // The store is scoped so that its lifetime ends before ReadOptions opens a store of its
        // own.
        TSettingsStore store;
        // Each field changed above appears here once. A field missing from this list would keep
        // its default, and the comparison below would fail.
        WriteOptions(store, changed, {&TOptions::ShowPicture,
                                      &TOptions::ThumbsWidth,
                                      &TOptions::ThumbsHeight,
                                      &TOptions::ThumbsAspect,
                                      &TOptions::ReadThumbsAdvance,
                                      &TOptions::ThumbsHideCaptions,
                                      &TOptions::ThumbsCompress,
                                      &TOptions::CacheThumbs,
                                      &TOptions::ExifThumbs,
                                      &TOptions::CacheSingleFile,
                                      &TOptions::CacheFileLocation,
                                      &TOptions::SpecificFolder,
                                      &TOptions::StartupFolder,
                                      &TOptions::ShowFilename,
                                      &TOptions::ShowExposureData,
                                      &TOptions::ShowFileData,
                                      &TOptions::ShowAdvanced,
                                      &TOptions::ShowPrintMark,
                                      &TOptions::Reduce,
                                      &TOptions::Magnify,
                                      &TOptions::ResetZoom,
                                      &TOptions::MouseWheelZoom});
    }
    EXPECT_EQ(ReadOptions(TSettingsStore()), changed);

    // The display switches live with the viewer's values, the rest under "Options".
    EXPECT_EQ(rawValue(QStringLiteral("Viewer/ShowFilename")), QStringLiteral("'0"));
    EXPECT_EQ(rawValue(QStringLiteral("Options/ShowPicture")), QStringLiteral("'0"));
    EXPECT_EQ(rawValue(QStringLiteral("Options/ThumbsWidth")), QStringLiteral("200"));
}

// Only ShowPicture is named, so the 300 in ThumbsWidth never reaches the file. Reading gives the
// default 125, and no ThumbsWidth key exists.
TEST_F(OptionsTest, WritingSomeOptionsLeavesTheOthersAlone) {
    TOptions changed;
    changed.ShowPicture = false;
    changed.ThumbsWidth = 300;
    {
        TSettingsStore store;
        WriteOptions(store, changed, {&TOptions::ShowPicture});
    }
    const TOptions read = ReadOptions(TSettingsStore());
    EXPECT_FALSE(read.ShowPicture);
    EXPECT_EQ(read.ThumbsWidth, 125);
    EXPECT_FALSE(
        TSettingsStore().ValueExists(QStringLiteral("Options"), QStringLiteral("ThumbsWidth")));
}

} // namespace
