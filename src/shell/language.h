#pragma once

#include "platform/translation.h"

#include <QString>

// The interface language in effect at start, before a stored choice is applied: the code of
// "LANG" (country and charset dropped), else of the system's locale. Set once by InitLanguage.
extern QString DefaultLanguage;

// The language the interface speaks for a starting language and the stored "Language" value:
// the stored value when it is one of ours ("en", "de", "es"), else the starting language. A
// value written by hand or by another version is not trusted beyond that.
QString ChooseLanguage(const QString& startingLanguage, const QString& storedLanguage);

// Runs once at start, before any window exists: records DefaultLanguage, reads "Language" of
// section "Options" and switches the interface texts to the chosen language.
void InitLanguage(const QStringList& catalogueFolders = CatalogueFolders());
