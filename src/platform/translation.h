#pragma once

#include <QString>
#include <QStringList>

// The interface language of the running program: which catalogues are installed into Qt and
// which language code they speak. The program's own texts come from our gettext catalogues
// ("<folder>/<code>/LC_MESSAGES/default.mo"); the texts of Qt's own dialogs and buttons from
// Qt's catalogues ("qtbase_<code>.qm").

// The languages that have catalogues of ours; English is built in.
const QStringList& SupportedLanguages();

// The language code of a locale name such as "de_DE.UTF-8" or "es_ES@euro": the part before
// any country, charset or modifier, in lower case.
QString LanguageOfLocaleName(const QString& localeName);

// The language in effect at start: from the environment variable "LANG" when it is set (and not
// empty), else from the system's locale name.
QString StartingLanguage(const QString& langVariable, const QString& systemLocaleName);
QString StartingLanguage();

// Where the program's catalogues are looked for, first match wins: beside the program (a build
// folder) and in the installed data folder.
QStringList CatalogueFolders();

// Switches the interface texts to a language. Any catalogues installed before are removed
// first. A language without a catalogue, or whose catalogue cannot be read, leaves the built-in
// English texts in force; returns whether a catalogue of ours was installed.
bool UseLanguage(const QString& code, const QStringList& catalogueFolders = CatalogueFolders());

// The code that UseLanguage was last asked for ("en" before any call).
QString CurrentLanguage();
