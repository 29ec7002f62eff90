#pragma once

#include "platform/translation.h"

#include <QString>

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
