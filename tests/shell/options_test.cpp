#include "shell/options.h"

#include "platform/settingsstore.h"
#include "shell/model/optionsdialog.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// The options dialog over a record of its own, in a temporary home; folder choices and error
// reports are answered by the test.
class OptionsFormTest : public testing::Test {
protected:
    OptionsFormTest() {
        form.BrowseFolder = [this](const QString&, const QString& start) {
            browsedFrom = start;
            return chosenFolder;
        };
        form.ShowError = [this](const QString& message) { errors.append(message); };
        form.OptionsApplied = [this] { ++applied; };
        form.CacheFolderApplied = [this] { ++cacheApplied; };
    }
    void Show(QSize cell = QSize(150, 172)) {
        form.Prepare(cell);
        form.FormShow();
    }

    TemporaryUserFolders home_;
    TOptions options;
    TOptionsForm form{options};
    QString chosenFolder;
    QString browsedFrom;
    QStringList errors;
    int applied = 0;
    int cacheApplied = 0;
};

TEST_F(OptionsFormTest, ShowingLoadsTheOptionsAndTheListsCellSize) {
    options.Magnify = true;
    options.CacheSingleFile = false;
    options.SpecificFolder = true;
    options.StartupFolder = QStringLiteral("/photos");
    Show();
    EXPECT_TRUE(form.CB_Magnify->isChecked());
    EXPECT_EQ(form.seWidth->value(), 150);
    EXPECT_EQ(form.seHeight->value(), 172);
    EXPECT_TRUE(form.cbThumbsCompression->isEnabled());
    EXPECT_FALSE(form.bbCacheFileLocation->isEnabled());
    EXPECT_TRUE(form.RB_SpecificFolder->isChecked());
    EXPECT_TRUE(form.ED_Startupfolder->isEnabled());
    EXPECT_EQ(form.ED_Startupfolder->text(), QStringLiteral("/photos"));
}

TEST_F(OptionsFormTest, TheCacheControlsFollowTheirBoxes) {
    Show();
    ASSERT_TRUE(form.cbThumbsCache->isChecked());
    form.cbThumbsCache->click();
    EXPECT_FALSE(form.cbThumbsCompression->isEnabled());
    EXPECT_FALSE(form.cbThumbsSingleFile->isEnabled());
    EXPECT_FALSE(form.bbCacheFileLocation->isEnabled());
    form.cbThumbsCache->click();
    EXPECT_TRUE(form.bbCacheFileLocation->isEnabled());
    form.cbThumbsSingleFile->click();
    EXPECT_TRUE(form.cbThumbsCompression->isEnabled());
    EXPECT_FALSE(form.bbCacheFileLocation->isEnabled());
}

TEST_F(OptionsFormTest, OkPutsTheEditsInForceAndSavesThem) {
    Show();
    form.CB_Reduce->click();
    form.seWidth->setValue(200);
    form.seHeight->setValue(229);
    form.cbThumbsHideCaption->click();
    form.BitBtn1Click();
    EXPECT_TRUE(form.Modified);
    EXPECT_EQ(applied, 1);
    EXPECT_FALSE(options.Reduce);
    EXPECT_TRUE(options.ThumbsHideCaptions);
    EXPECT_EQ(QSize(options.ThumbsWidth, options.ThumbsHeight), QSize(200, 229));
    EXPECT_DOUBLE_EQ(options.ThumbsAspect, 1.145);
    const TOptions saved = ReadOptions(TSettingsStore());
    EXPECT_FALSE(saved.Reduce);
    EXPECT_DOUBLE_EQ(saved.ThumbsAspect, 1.145);

    Show(QSize(200, 229));
    form.BitBtn1Click();
    EXPECT_FALSE(form.Modified) << "OK without a change";
}

TEST_F(OptionsFormTest, CancelKeepsEverythingButAChosenCacheFolder) {
    options.CacheFileLocation = DefaultThumbsFolder();
    const QString chosen = home_.file(QStringLiteral("newcache"));
    chosenFolder = chosen;
    Show();
    form.CB_Magnify->click();
    form.btDefaultSizeClick();
    EXPECT_EQ(form.seWidth->value(), 125);
    EXPECT_EQ(form.seHeight->value(), 143);
    form.bbCacheFileLocationClick();
    EXPECT_EQ(browsedFrom, DefaultThumbsFolder());
    EXPECT_TRUE(errors.isEmpty());
    form.reject();

    EXPECT_FALSE(options.Magnify);
    EXPECT_EQ(options.ThumbsWidth, TOptions().ThumbsWidth);
    EXPECT_EQ(options.CacheFileLocation, chosen + u'/');
    EXPECT_EQ(cacheApplied, 1);
    EXPECT_EQ(ReadOptions(TSettingsStore()).CacheFileLocation, chosen + u'/');
}

TEST_F(OptionsFormTest, ACacheFolderThatCannotHoldTheCacheIsReportedAndNotTaken) {
    const QString before = DefaultThumbsFolder();
    options.CacheFileLocation = before;
    QFile file(home_.file(QStringLiteral("plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    chosenFolder = file.fileName();
    Show();
    form.bbCacheFileLocationClick();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(file.fileName()));
    EXPECT_EQ(options.CacheFileLocation, before);
    EXPECT_EQ(cacheApplied, 0);
    EXPECT_FALSE(TSettingsStore().ValueExists(QStringLiteral("Options"),
                                              QStringLiteral("CacheFileLocation")));

    chosenFolder.clear(); // cancelled
    form.bbCacheFileLocationClick();
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(OptionsFormTest, BrowsingForTheStartFolderChoosesASpecificFolder) {
    Show();
    ASSERT_TRUE(form.RB_LastFolder->isChecked());
    EXPECT_FALSE(form.ED_Startupfolder->isEnabled());
    chosenFolder = QStringLiteral("/photos/2024");
    form.BB_StartupfolderClick();
    EXPECT_TRUE(form.RB_SpecificFolder->isChecked());
    EXPECT_TRUE(form.ED_Startupfolder->isEnabled());
    EXPECT_EQ(form.ED_Startupfolder->text(), QStringLiteral("/photos/2024"));
    form.reject();
    EXPECT_FALSE(options.SpecificFolder);
}

} // namespace
