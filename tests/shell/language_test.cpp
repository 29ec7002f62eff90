#include "shell/language.h"

#include <gtest/gtest.h>

namespace {

TEST(Language, CodeOfALocaleName) {
    const struct {
        const char* name;
        const char* code;
    } cases[] = {
        {"de_DE.UTF-8", "de"},
        {"es_ES@euro", "es"},
        {"de_AT.ISO-8859-1@euro", "de"},
        {"en", "en"},
        {"DE", "de"},
        {"pt-BR", "pt"},
        {"C", "c"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageOfLocaleName(QString::fromLatin1(c.name)), QLatin1String(c.code))
            << c.name;
}

TEST(Language, StartingLanguageIsLangElseTheSystem) {
    EXPECT_EQ(StartingLanguage(QStringLiteral("de_DE.UTF-8"), QStringLiteral("es_ES")),
              QStringLiteral("de"));
    EXPECT_EQ(StartingLanguage(QString(), QStringLiteral("es_ES")), QStringLiteral("es"));
}

// A stored choice always wins over the starting language; one we have no catalogue for gives
// the built-in English, as the user would expect from a choice the program cannot honour.
TEST(Language, StoredChoiceWinsAndAnUnknownOneGivesEnglish) {
    const struct {
        const char* starting;
        const char* stored;
        const char* chosen;
    } cases[] = {
        {"de", "", "de"},   // nothing stored: the starting language
        {"de", "es", "es"}, // a stored choice overrides it
        {"de", "en", "en"}, // also back to the built-in English
        {"es", "fr", "en"}, // a language we have no catalogue for: English
        {"de", "DE", "de"}, // written by hand
        {"es", "de_AT.UTF-8", "de"},
        {"de", "../../etc", "en"},
        {"de", " ", "de"}, // blank is nothing stored
        {"fr", "", "fr"},  // shown in English, but still the language in force
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseLanguage(QString::fromLatin1(c.starting), QString::fromLatin1(c.stored)),
                  QLatin1String(c.chosen))
            << c.starting << " / " << c.stored;
}

} // namespace
