#include "shell/language.h"

#include "platform/settingsstore.h"

QString DefaultLanguage;

QString ChooseLanguage(const QString& startingLanguage, const QString& storedLanguage) {
    if (storedLanguage.trimmed().isEmpty())
        return startingLanguage;
    const QString stored = LanguageOfLocaleName(storedLanguage);
    return SupportedLanguages().contains(stored) ? stored : QStringLiteral("en");
}

void InitLanguage(const QStringList& catalogueFolders) {
    DefaultLanguage = StartingLanguage();
    QString stored;
    {
        const TSettingsStore store;
        stored = store.ReadString(QStringLiteral("Options"), QStringLiteral("Language"), QString());
    }
    UseLanguage(ChooseLanguage(DefaultLanguage, stored), catalogueFolders);
}
