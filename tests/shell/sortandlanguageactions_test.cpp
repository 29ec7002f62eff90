/*
 * Drives the language actions of TSortAndLanguageActions with the user folders moved to a
 * temporary place, and checks three results of each choice: the Options/Language entry of the
 * settings store, the texts of the message boxes shown, and which action ends up checked.
 */
#include "messageboxes.h"
#include "platform/settingsstore.h"
#include "shell/language.h"
#include "shell/sortandlanguageactions.h"
#include "testsupport.h"
#include "windowparts.h"

#include <QAction>
#include <QDir>
#include <gtest/gtest.h>

namespace {

class SortAndLanguageActionsTest : public testing::Test {
protected:
    void TearDown() override { translator_.UseLanguage(QStringLiteral("en"), {}); }
    static QString Stored() {
        return TSettingsStore().ReadString(QStringLiteral("Options"), QStringLiteral("Language"),
                                           QStringLiteral("<none>"));
    }
    // Declared before translator_ and module_, so the user folders are redirected before either is
    // built and stay redirected until both are gone.
    TemporaryUserFolders home_;
    TTranslator translator_;
    TSortAndLanguageActions module_{translator_};
};

TEST_F(SortAndLanguageActionsTest, LanguageChoiceIsStoredForTheNextStart) {
    const QString notice =
        QStringLiteral("Change will take effect the next time\nthe application starts");
    // The entry is deleted when the chosen language is the default one, and otherwise holds the
    // chosen language's code. With "fr" as the default, which has no catalogue, choosing English
    // still stores "en".
    const struct {
        const char* defaultLanguage;
        QAction* action;
        const char* stored; // "<none>": the value is deleted
    } cases[] = {
        {"de", &Part<QAction>(module_, "germanAction"), "<none>"}, // the starting language anyway
        {"de", &Part<QAction>(module_, "englishAction"), "en"},
        {"de", &Part<QAction>(module_, "spanishAction"), "es"},
        {"en", &Part<QAction>(module_, "englishAction"), "<none>"},
        {"es", &Part<QAction>(module_, "spanishAction"), "<none>"},
        {"fr", &Part<QAction>(module_, "englishAction"), "en"}, // a language without a catalogue
    };
    for (const auto& c : cases) {
        translator_.SetDefaultLanguage(QString::fromLatin1(c.defaultLanguage));
        {
            // Each case starts from a value that no case expects, so every check shows a write or
            // a deletion made by the action itself.
            TSettingsStore store;
            store.WriteString(QStringLiteral("Options"), QStringLiteral("Language"),
                              QStringLiteral("xx"));
        }
        // Set up before the trigger, because the notice box appears while the action runs.
        MessageBoxAnswers answers({QMessageBox::Ok});
        c.action->trigger();
        EXPECT_EQ(Stored(), QString::fromLatin1(c.stored))
            << c.defaultLanguage << " -> " << c.action->text().toStdString();
        EXPECT_EQ(answers.texts(), QStringList{notice});
        EXPECT_TRUE(c.action->isChecked());
    }
}

TEST_F(SortAndLanguageActionsTest, UnwritableSettingsAreReportedInsteadOfTheNotice) {
    translator_.SetDefaultLanguage(QStringLiteral("en"));
    // A folder at the file's own path makes the write fail, and the single box must then name that
    // path.
    QDir().mkpath(TSettingsStore::StorePath()); // a folder where the file should be
    MessageBoxAnswers answers({QMessageBox::Ok});
    Part<QAction>(module_, "germanAction").trigger();
    ASSERT_EQ(answers.texts().size(), 1);
    EXPECT_TRUE(answers.texts()[0].contains(TSettingsStore::StorePath()))
        << answers.texts()[0].toStdString();
}

TEST_F(SortAndLanguageActionsTest, CheckLanguageActionShowsTheRunningLanguage) {
    // An empty catalogue folder lets every language run, so the action is chosen only by the
    // running code. "fr" has no action of its own and checks English.
    const TempFolder noCatalogues;
    const struct {
        const char* running;
        QAction* checked;
    } cases[] = {
        {"de", &Part<QAction>(module_, "germanAction")},
        {"es", &Part<QAction>(module_, "spanishAction")},
        {"en", &Part<QAction>(module_, "englishAction")},
        {"fr", &Part<QAction>(module_, "englishAction")},
    };
    for (const auto& c : cases) {
        translator_.UseLanguage(QString::fromLatin1(c.running), {noCatalogues.path()});
        module_.CheckLanguageAction();
        EXPECT_TRUE(c.checked->isChecked()) << c.running;
    }
}

} // namespace
