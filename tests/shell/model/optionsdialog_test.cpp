/*
 * Checks the options dialog's rules apart from its widgets. It covers which cache controls are
 * enabled, how the dialog's options are made from the current ones and taken back on OK, which
 * options OK saves, and how a chosen cache folder is checked and offered. The first two tests need
 * no store; the others write settings or folders, so they run in a temporary home.
 */
#include "shell/model/optionsdialog.h"

#include "platform/settingsstore.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The first two controls follow the cache switch alone; the third needs the single-folder switch
// as well.
TEST(OptionsDialogRules, CacheControlsFollowTheCacheAndTheSingleFolder) {
    const struct {
        bool cache;
        bool single;
        TCacheControls enabled;
    } cases[] = {
        {false, false, {false, false, false}},
        {false, true, {false, false, false}},
        {true, false, {true, true, false}},
        {true, true, {true, true, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CacheControlsEnabled(c.cache, c.single), c.enabled) << c.cache << c.single;
}

// OptionsForDialog takes the thumbnail width from the list's present size. OptionsFromDialog takes
// the edited sizes and switches and derives the aspect as height over width, 229/200=1.145. It
// keeps the current cache folder and exposure switch, and clamps the sizes to the boxes' ranges:
// at least 80 wide, at most 572 high.
TEST(OptionsDialogRules, OkTakesTheEditsAndTheAspectFollowsTheSize) {
    TOptions current;
    current.CacheFileLocation = QStringLiteral("/cache/now/");
    current.ShowExposureData = false;
    TOptions edited = OptionsForDialog(current, QSize(150, 170));
    EXPECT_EQ(edited.ThumbsWidth, 150) << "the list's size, not the stored one";
    edited.ThumbsWidth = 200;
    edited.ThumbsHeight = 229;
    edited.Reduce = false;
    edited.CacheThumbs = false;
    edited.SpecificFolder = true;
    edited.StartupFolder = QStringLiteral("/photos");
    edited.CacheFileLocation = QStringLiteral("/elsewhere/");
    edited.ShowExposureData = true;

    const TOptions result = OptionsFromDialog(current, edited);
    EXPECT_EQ(result.ThumbsWidth, 200);
    EXPECT_EQ(result.ThumbsHeight, 229);
    EXPECT_DOUBLE_EQ(result.ThumbsAspect, 1.145);
    EXPECT_FALSE(result.Reduce);
    EXPECT_FALSE(result.CacheThumbs);
    EXPECT_TRUE(result.SpecificFolder);
    EXPECT_EQ(result.StartupFolder, QStringLiteral("/photos"));
    EXPECT_EQ(result.CacheFileLocation, QStringLiteral("/cache/now/"))
        << "the cache folder takes effect only when chosen";
    EXPECT_FALSE(result.ShowExposureData) << "no control: kept";

    edited.ThumbsWidth = 10;
    edited.ThumbsHeight = 9999;
    const TOptions clamped = OptionsFromDialog(current, edited);
    EXPECT_EQ(clamped.ThumbsWidth, 80) << "the width box's least";
    EXPECT_EQ(clamped.ThumbsHeight, 572) << "the height box's most";
}

class OptionsDialogStore : public testing::Test {
protected:
    TemporaryUserFolders home_;
};

// The switches, the aspect and the startup folder are saved and read back; the thumbnail width and
// the cache folder are not written to the Options section.
TEST_F(OptionsDialogStore, OkSavesTheSwitchesButNeitherTheSizeNorTheCacheFolder) {
    TOptions options;
    options.Reduce = false;
    options.ShowExposureData = false;
    options.ThumbsAspect = 1.145;
    options.ThumbsWidth = 200;
    options.CacheFileLocation = home_.file(QStringLiteral("cache/"));
    options.StartupFolder = QStringLiteral("/photos");
    {
        TSettingsStore store;
        SaveDialogOptions(store, options);
    }
    const TOptions read = ReadOptions(TSettingsStore());
    EXPECT_FALSE(read.Reduce);
    EXPECT_FALSE(read.ShowExposureData);
    EXPECT_DOUBLE_EQ(read.ThumbsAspect, 1.145);
    EXPECT_EQ(read.StartupFolder, QStringLiteral("/photos"));
    const TSettingsStore store;
    EXPECT_FALSE(store.ValueExists(QStringLiteral("Options"), QStringLiteral("ThumbsWidth")));
    EXPECT_FALSE(store.ValueExists(QStringLiteral("Options"), QStringLiteral("CacheFileLocation")));
}

// CheckCacheFolder creates a missing folder with its parents and leaves no file behind from its
// write probe. It fails on a plain file, with the reason naming the path, and on a path below a
// file.
TEST_F(OptionsDialogStore, ACacheFolderIsCheckedBeforeItIsTaken) {
    const QString nested = home_.file(QStringLiteral("a/b/thumbs"));
    EXPECT_TRUE(CheckCacheFolder(nested));
    EXPECT_TRUE(QFileInfo(nested).isDir());
    EXPECT_TRUE(QDir(nested).entryList(QDir::Files).isEmpty()) << "the probe is removed";

    QFile file(home_.file(QStringLiteral("plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const TOutcome onFile = CheckCacheFolder(file.fileName());
    EXPECT_FALSE(onFile);
    EXPECT_TRUE(onFile.Reason().contains(file.fileName()));
    EXPECT_FALSE(CheckCacheFolder(file.fileName() + QStringLiteral("/below")));
}

TEST_F(OptionsDialogStore, AFolderWithoutWriteAccessIsRefused) {
    // The superuser can write whatever the permission bits say, so the refusals below could not
    // happen.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    const QString locked = home_.file(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    // Read and enter only, so nothing can be created in the folder or below it.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(CheckCacheFolder(locked));
    EXPECT_FALSE(CheckCacheFolder(locked + QStringLiteral("/new")));
    // Gives write access back so the folder can be removed again.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A stored folder that exists is where the choice starts; one that is gone gives the default
// thumbs folder. CacheFolderPath adds a trailing slash only where there is none.
TEST_F(OptionsDialogStore, TheChoiceStartsAtTheStoredFolderOrTheDefaultOne) {
    const QString stored = home_.file(QStringLiteral("mine/"));
    ASSERT_TRUE(QDir().mkpath(stored));
    EXPECT_EQ(CacheFolderChoiceStart(stored), stored);
    const QString start = CacheFolderChoiceStart(home_.file(QStringLiteral("gone/")));
    EXPECT_EQ(start, DefaultThumbsFolder());
    EXPECT_EQ(CacheFolderPath(QStringLiteral("/x")), QStringLiteral("/x/"));
    EXPECT_EQ(CacheFolderPath(QStringLiteral("/x/")), QStringLiteral("/x/"));
}

} // namespace
