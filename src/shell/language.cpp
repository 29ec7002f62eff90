#include "shell/language.h"

#include "platform/settingsstore.h"

QString ChooseLanguage(const QString& startingLanguage, const QString& storedLanguage) {
    if (storedLanguage.trimmed().isEmpty())
        return startingLanguage;
    const QString stored = LanguageOfLocaleName(storedLanguage);
    return SupportedLanguages().contains(stored) ? stored : QStringLiteral("en");
}

void InitLanguage(TTranslator& translator, const QStringList& catalogueFolders) {
    translator.SetDefaultLanguage(StartingLanguage());
    QString stored;
    {
        const TSettingsStore store;
        stored = store.ReadString(QStringLiteral("Options"), QStringLiteral("Language"), QString());
    }
    translator.UseLanguage(ChooseLanguage(translator.DefaultLanguage(), stored), catalogueFolders);
}
