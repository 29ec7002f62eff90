/*
 * Tests that LoadOptions fills the global option variables with their defaults on a first run, and
 * that a stored cache folder is used only while it still exists. The fixture's home_ is built
 * before SetUp runs, and SetUp then checks that the settings store lies under it. The helpers
 * reach the INI file directly through QSettings, beneath TSettingsStore. Each test sets the
 * globals it checks before calling LoadOptions, because the globals keep their values from one
 * test to the next.
 */
#include "core/options.h"
#include "platform/settingsstore.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Points the user's configuration, cache and data folders at a temporary home, so that no
// test ever reads or writes the real user's settings.
class OptionsTest : public testing::Test {
protected:
    // This holds only because home_ is a member constructed before SetUp runs. If the store path
    // falls outside it, the test stops before anything touches the file.
    void SetUp() override { ASSERT_TRUE(TSettingsStore::StorePath().startsWith(home_.root())); }

    // Writes the settings file by hand, as another tool or the user would.
    void writeStore(const QByteArray& ini) {
        // In a fresh home the store's folder does not exist yet, and QFile::open makes no parent
        // folders, so they are created first.
        QDir().mkpath(QFileInfo(TSettingsStore::StorePath()).absolutePath());
        QFile f(TSettingsStore::StorePath());
        // Truncate drops any older, longer content, so the file afterwards holds exactly ini.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ini);
    }
    // The raw text of one value in the file, as QSettings hands it over.
    QVariant rawValue(const QString& key) const {
        return QSettings(TSettingsStore::StorePath(), QSettings::IniFormat).value(key);
    }
    void setRaw(const QString& key, const QVariant& value) {
        // QSettings writes pending changes when it is destroyed, so the value reaches the file as
        // s goes out of scope at the end of this method.
        QSettings s(TSettingsStore::StorePath(), QSettings::IniFormat);
        s.setValue(key, value);
    }

    TemporaryUserFolders home_;
};

// There is no store file here, so every value must come from LoadOptions' own defaults. For
// example, ThumbsWidth 1 must become 125.
TEST_F(OptionsTest, FirstRunGivesEveryDefault) {
    // Start from the opposite of every default, so that a value left unassigned shows.
    ShowPicture = ShowFilename = ShowExposureData = ShowFileData = ShowPrintMark = false;
    Reduce = ResetZoom = CacheThumbs = ExifThumbs = CacheSingleFile = false;
    ShowAdvanced = Magnify = MouseWheelZoom = ReadThumbsAdvance = true;
    ThumbsHideCaptions = ThumbsCompress = SpecificFolder = true;
    ThumbsWidth = ThumbsHeight = 1;
    ThumbsAspect = 0;
    CacheFileLocation = StartupFolder = QStringLiteral("x");

    LoadOptions();

    EXPECT_TRUE(ShowPicture);
    EXPECT_TRUE(ShowFilename);
    EXPECT_TRUE(ShowExposureData);
    EXPECT_TRUE(ShowFileData);
    EXPECT_FALSE(ShowAdvanced);
    EXPECT_TRUE(ShowPrintMark);
    EXPECT_TRUE(Reduce);
    EXPECT_FALSE(Magnify);
    EXPECT_TRUE(ResetZoom);
    EXPECT_FALSE(MouseWheelZoom);
    EXPECT_EQ(ThumbsWidth, 125);
    EXPECT_EQ(ThumbsHeight, 143);
    EXPECT_DOUBLE_EQ(ThumbsAspect, 1.144);
    EXPECT_FALSE(ReadThumbsAdvance);
    EXPECT_FALSE(ThumbsHideCaptions);
    EXPECT_FALSE(ThumbsCompress);
    EXPECT_TRUE(CacheThumbs);
    EXPECT_TRUE(ExifThumbs);
    EXPECT_TRUE(CacheSingleFile);
    // The default cache folder lies under the temporary cache home and ends in /thumbs/. The next
    // two checks pin this down independently of DefaultThumbsFolder.
    EXPECT_EQ(CacheFileLocation, DefaultThumbsFolder());
    EXPECT_TRUE(CacheFileLocation.startsWith(home_.file(QStringLiteral("XDG_CACHE_HOME/"))));
    EXPECT_TRUE(CacheFileLocation.endsWith(QStringLiteral("/thumbs/")));
    EXPECT_FALSE(SpecificFolder);
    EXPECT_EQ(StartupFolder, QString());

    // Loading must have written nothing: no Restore block, no Language value, and no store file at
    // all.
    const TSettingsStore store;
    EXPECT_FALSE(store.ReadBlock(QStringLiteral("Restore"), QStringLiteral("LastFolder")));
    EXPECT_FALSE(store.ValueExists(QStringLiteral("Options"), QStringLiteral("Language")));
    EXPECT_FALSE(QFile::exists(TSettingsStore::StorePath())) << "reading created the store";
}

// The cases run in order against one store. An empty stored path falls back to
// DefaultThumbsFolder, and so does a folder that is deleted before loading. An existing folder is
// kept exactly as stored.
TEST_F(OptionsTest, CacheFolderFallsBackWhenEmptyOrGone) {
    const QString kept = home_.file(QStringLiteral("cache-here/"));
    const QString gone = home_.file(QStringLiteral("gone/"));
    QDir().mkpath(kept);
    QDir().mkpath(gone);
    struct Case {
        QString stored;
        QString expected;
    };
    for (const Case& c : {Case{QString(), DefaultThumbsFolder()}, Case{kept, kept},
                          Case{gone, DefaultThumbsFolder()}}) {
        TSettingsStore().WriteString(QStringLiteral("Options"), QStringLiteral("CacheFileLocation"),
                                     c.stored);
        // The folder exists when its path is written and is removed only before loading, so the
        // fallback must come from a check made at load time.
        if (c.stored == gone)
            QDir(gone).removeRecursively();
        LoadOptions();
        EXPECT_EQ(CacheFileLocation, c.expected) << c.stored.toStdString();
    }
    // The fallback gives the default path without creating that folder.
    EXPECT_FALSE(QFileInfo::exists(DefaultThumbsFolder())) << "the fallback is not created";
    EXPECT_TRUE(UserDataFolder().startsWith(home_.file(QStringLiteral("XDG_DATA_HOME/"))))
        << UserDataFolder().toStdString();
}

} // namespace
