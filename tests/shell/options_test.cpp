/*
 * Tests the options dialog against a session of its own. Each test may first put options in force
 * with Given, then calls Show, which prepares the form for a list cell size and shows it. It then
 * drives widgets found by object name and checks three things: the session's options, what
 * ReadOptions finds in a fresh settings store, and the counts of the two applied signals. Given
 * has to run before Show, because preparing the form is what loads the options into its widgets.
 * Prompts stands in for the folder browser and the error box, so no real dialog opens.
 */
#include "shell/options.h"

#include "core/session.h"
#include "platform/settingsstore.h"
#include "shell/model/optionsdialog.h"
#include "testsupport.h"
#include "windowparts.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// The options dialog over a session of its own, in a temporary home; folder choices and error
// reports are answered by the test.
class OptionsFormTest : public testing::Test {
protected:
    // The counters start at zero for each test. OptionsApplied is expected once after OK.
    // CacheFolderApplied counts cache folders taken, which can happen even when the dialog is
    // later cancelled.
    OptionsFormTest() {
        QObject::connect(&form, &TOptionsForm::OptionsApplied, [this] { ++applied; });
        QObject::connect(&form, &TOptionsForm::CacheFolderApplied, [this] { ++cacheApplied; });
    }
    // Answers every folder browse with chosenFolder, so an empty chosenFolder plays a cancelled
    // browse. It keeps each error message so tests can count and read them.
    class Prompts : public TOptionsPrompts {
    public:
        explicit Prompts(OptionsFormTest& test) : test_(test) {}
        // Records the start folder so a test can check where browsing begins, such as the cache
        // folder in force.
        QString BrowseFolder(QWidget&, const QString&, const QString& start) override {
            test_.browsedFrom = start;
            return test_.chosenFolder;
        }
        void ShowError(QWidget&, const QString& message) override { test_.errors.append(message); }

    private:
        OptionsFormTest& test_;
    };
    // The default cell of 150 by 172 is what the first test expects to find in the width and
    // height spins.
    void Show(QSize cell = QSize(150, 172)) {
        form.Prepare(cell);
        form.show();
    }

    // Members are built in declaration order, so the temporary home exists before the session and
    // form read settings, and it outlives them.
    TemporaryUserFolders home_;
    // The options in force, as the dialog finds and leaves them.
    const TOptions& options() const { return session.Options(); }
    // Puts options in force before the dialog is shown.
    void Given(const std::function<void(TOptions&)>& change) {
        TOptions changed = session.Options();
        change(changed);
        session.SetOptions(changed);
    }

    TSession session;
    // The form owns the Prompts, which write into this test's fields whenever the form asks them
    // something.
    TOptionsForm form{session, nullptr, std::make_unique<Prompts>(*this)};
    QString chosenFolder;
    QString browsedFrom;
    QStringList errors;
    int applied = 0;
    int cacheApplied = 0;
};

TEST_F(OptionsFormTest, ShowingLoadsTheOptionsAndTheListsCellSize) {
    Given([](TOptions& o) {
        o.Magnify = true;
        o.CacheSingleFile = false;
        o.SpecificFolder = true;
        o.StartupFolder = QStringLiteral("/photos");
    });
    Show();
    EXPECT_TRUE(Part<QCheckBox>(form, "magnifyBox").isChecked());
    EXPECT_EQ(Part<QSpinBox>(form, "widthSpin").value(), 150);
    EXPECT_EQ(Part<QSpinBox>(form, "heightSpin").value(), 172);
    EXPECT_TRUE(Part<QCheckBox>(form, "compressionBox").isEnabled());
    EXPECT_FALSE(Part<QPushButton>(form, "cacheFolderButton").isEnabled());
    EXPECT_TRUE(Part<QRadioButton>(form, "specificFolderRadio").isChecked());
    EXPECT_TRUE(Part<QLineEdit>(form, "startupFolderEdit").isEnabled());
    EXPECT_EQ(Part<QLineEdit>(form, "startupFolderEdit").text(), QStringLiteral("/photos"));
}

TEST_F(OptionsFormTest, TheCacheControlsFollowTheirBoxes) {
    Show();
    ASSERT_TRUE(Part<QCheckBox>(form, "cacheBox").isChecked());
    Part<QCheckBox>(form, "cacheBox").click();
    EXPECT_FALSE(Part<QCheckBox>(form, "compressionBox").isEnabled());
    EXPECT_FALSE(Part<QCheckBox>(form, "singleFolderBox").isEnabled());
    EXPECT_FALSE(Part<QPushButton>(form, "cacheFolderButton").isEnabled());
    Part<QCheckBox>(form, "cacheBox").click();
    EXPECT_TRUE(Part<QPushButton>(form, "cacheFolderButton").isEnabled());
    Part<QCheckBox>(form, "singleFolderBox").click();
    EXPECT_TRUE(Part<QCheckBox>(form, "compressionBox").isEnabled());
    EXPECT_FALSE(Part<QPushButton>(form, "cacheFolderButton").isEnabled());
}

TEST_F(OptionsFormTest, OkPutsTheEditsInForceAndSavesThem) {
    Show();
    Part<QCheckBox>(form, "reduceBox").click();
    Part<QSpinBox>(form, "widthSpin").setValue(200);
    Part<QSpinBox>(form, "heightSpin").setValue(229);
    Part<QCheckBox>(form, "hideCaptionBox").click();
    Part<QPushButton>(form, "okButton").click();
    EXPECT_TRUE(form.Modified());
    EXPECT_EQ(applied, 1);
    EXPECT_FALSE(options().Reduce);
    EXPECT_TRUE(options().ThumbsHideCaptions);
    EXPECT_EQ(QSize(options().ThumbsWidth, options().ThumbsHeight), QSize(200, 229));
    // The aspect is height over width: 229 / 200 = 1.145.
    EXPECT_DOUBLE_EQ(options().ThumbsAspect, 1.145);
    const TOptions saved = ReadOptions(TSettingsStore());
    EXPECT_FALSE(saved.Reduce);
    EXPECT_DOUBLE_EQ(saved.ThumbsAspect, 1.145);

    // Shown again at the size now in force, the form loads values equal to the options, so OK
    // finds nothing to change.
    Show(QSize(200, 229));
    Part<QPushButton>(form, "okButton").click();
    EXPECT_FALSE(form.Modified()) << "OK without a change";
}

TEST_F(OptionsFormTest, CancelKeepsEverythingButAChosenCacheFolder) {
    Given([](TOptions& o) { o.CacheFileLocation = DefaultThumbsFolder(); });
    const QString chosen = home_.file(QStringLiteral("newcache"));
    chosenFolder = chosen;
    Show();
    Part<QCheckBox>(form, "magnifyBox").click();
    Part<QPushButton>(form, "defaultSizeButton").click();
    EXPECT_EQ(Part<QSpinBox>(form, "widthSpin").value(), 125);
    EXPECT_EQ(Part<QSpinBox>(form, "heightSpin").value(), 143);
    // Choosing a cache folder takes effect at once, apart from OK or Cancel.
    Part<QPushButton>(form, "cacheFolderButton").click();
    EXPECT_EQ(browsedFrom, DefaultThumbsFolder());
    EXPECT_TRUE(errors.isEmpty());
    form.reject();

    EXPECT_FALSE(options().Magnify);
    EXPECT_EQ(options().ThumbsWidth, TOptions().ThumbsWidth);
    // The chosen folder is kept with a trailing slash and survives the reject below, both in the
    // session and in the saved settings.
    EXPECT_EQ(options().CacheFileLocation, chosen + u'/');
    EXPECT_EQ(cacheApplied, 1);
    EXPECT_EQ(ReadOptions(TSettingsStore()).CacheFileLocation, chosen + u'/');
}

TEST_F(OptionsFormTest, ACacheFolderThatCannotHoldTheCacheIsReportedAndNotTaken) {
    const QString before = DefaultThumbsFolder();
    Given([&before](TOptions& o) { o.CacheFileLocation = before; });
    // A plain file stands where a folder is chosen, so it cannot hold the cache.
    QFile file(home_.file(QStringLiteral("plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    chosenFolder = file.fileName();
    Show();
    Part<QPushButton>(form, "cacheFolderButton").click();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(file.fileName()));
    EXPECT_EQ(options().CacheFileLocation, before);
    EXPECT_EQ(cacheApplied, 0);
    // A rejected folder leaves no CacheFileLocation key in the settings store.
    EXPECT_FALSE(TSettingsStore().ValueExists(QStringLiteral("Options"),
                                              QStringLiteral("CacheFileLocation")));

    // An empty answer is a cancelled browse, which reports nothing, so the error count stays at
    // one.
    chosenFolder.clear(); // cancelled
    Part<QPushButton>(form, "cacheFolderButton").click();
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(OptionsFormTest, BrowsingForTheStartFolderChoosesASpecificFolder) {
    Show();
    ASSERT_TRUE(Part<QRadioButton>(form, "lastFolderRadio").isChecked());
    EXPECT_FALSE(Part<QLineEdit>(form, "startupFolderEdit").isEnabled());
    chosenFolder = QStringLiteral("/photos/2024");
    // Browsing switches the radio to a specific folder and fills the edit, yet only in the form.
    Part<QPushButton>(form, "browseStartupFolderButton").click();
    EXPECT_TRUE(Part<QRadioButton>(form, "specificFolderRadio").isChecked());
    EXPECT_TRUE(Part<QLineEdit>(form, "startupFolderEdit").isEnabled());
    EXPECT_EQ(Part<QLineEdit>(form, "startupFolderEdit").text(), QStringLiteral("/photos/2024"));
    form.reject();
    // Rejecting discards that switch along with the other edits.
    EXPECT_FALSE(options().SpecificFolder);
}

} // namespace
