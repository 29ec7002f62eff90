#pragma once

#include "platform/settingstable.h"
#include "platform/translation.h"

#include <QString>
#include <optional>

class TSettingsStore;

// The interface language chosen by the user, "Language" of section "Options": a language code,
// or nothing when the language in effect at start is to be used.
struct TLanguageChoice {
    std::optional<QString> Language;
};
TSettingsTable<TLanguageChoice> LanguageChoiceTable();

TLanguageChoice ReadLanguageChoice(const TSettingsStore& store);
// Writes the choice, or removes it when there is none. Throws SettingsWriteError.
void WriteLanguageChoice(TSettingsStore& store, const TLanguageChoice& choice);

// The language the interface speaks for a starting language and the stored "Language" value:
// the starting language when nothing is stored; else the stored language (its code, as from a
// locale name) when it is one of ours ("en", "de", "es"), and the built-in English for any
// other, whatever the starting language. A value written by hand or by another version is
// never used to build a path.
QString ChooseLanguage(const QString& startingLanguage, const QString& storedLanguage);

// Runs once at start, before any window exists: records the translator's DefaultLanguage (the
// code of "LANG", country and charset dropped, else of the system's locale), reads "Language"
// of section "Options" and switches the interface texts to the chosen language.
void InitLanguage(TTranslator& translator,
                  const QStringList& catalogueFolders = CatalogueFolders());
