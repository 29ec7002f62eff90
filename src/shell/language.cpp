/*
 * Binds the stored interface language to a one-entry settings table, and at start picks the
 * language the translator uses.
 */
#include "shell/language.h"

#include "platform/settingsstore.h"

namespace {

// The single entry maps "Language" of section "Options" to the optional field of TLanguageChoice.
constexpr TSettingKey<TLanguageChoice> LanguageKeys[] = {
    {"Options", "Language", &TLanguageChoice::Language},
};

} // namespace

TSettingsTable<TLanguageChoice> LanguageChoiceTable() {
    return LanguageKeys;
}

TLanguageChoice ReadLanguageChoice(const TSettingsStore& store) {
    TLanguageChoice choice;
    ReadSettings(store, LanguageChoiceTable(), choice);
    return choice;
}

void WriteLanguageChoice(TSettingsStore& store, const TLanguageChoice& choice) {
    WriteSettings(store, LanguageChoiceTable(), choice);
}

QString ChooseLanguage(const QString& startingLanguage, const QString& storedLanguage) {
    // A blank or whitespace-only value means no choice has been made.
    if (storedLanguage.trimmed().isEmpty())
        return startingLanguage;
    // A stored locale name is reduced to its code. A code outside SupportedLanguages falls back to
    // English, not to the starting language.
    const QString stored = LanguageOfLocaleName(storedLanguage);
    return SupportedLanguages().contains(stored) ? stored : QStringLiteral("en");
}

void InitLanguage(TTranslator& translator, const QStringList& catalogueFolders) {
    // The default must be set first, because ChooseLanguage is given DefaultLanguage() read back
    // from the translator. A missing stored value becomes an empty string, which counts as no
    // choice.
    translator.SetDefaultLanguage(StartingLanguage());
    const QString stored = ReadLanguageChoice(TSettingsStore()).Language.value_or(QString());
    translator.UseLanguage(ChooseLanguage(translator.DefaultLanguage(), stored), catalogueFolders);
}
