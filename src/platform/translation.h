#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

class QTranslator;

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

// The owner of the interface language: the catalogues it installed into Qt, the language they
// speak and the language in effect at start. The program makes one in main(), before any
// window, and hands it to what needs the language; its catalogues go when it goes.
class TTranslator {
public:
    TTranslator() = default;
    ~TTranslator();
    TTranslator(const TTranslator&) = delete;
    TTranslator& operator=(const TTranslator&) = delete;

    // Switches the interface texts to a language. Any catalogues installed before are removed
    // first. A language without a catalogue, or whose catalogue cannot be read, leaves the
    // built-in English texts in force; returns whether a catalogue of ours was installed.
    bool UseLanguage(const QString& code, const QStringList& catalogueFolders = CatalogueFolders());
    // The code that UseLanguage was last asked for ("en" before any call).
    const QString& CurrentLanguage() const { return currentLanguage_; }

    // The language in effect at start, before a stored choice is applied; set once by the
    // start-up (InitLanguage), empty before.
    const QString& DefaultLanguage() const { return defaultLanguage_; }
    void SetDefaultLanguage(const QString& code) { defaultLanguage_ = code; }

private:
    void RemoveTranslators();

    QString currentLanguage_ = QStringLiteral("en");
    QString defaultLanguage_;
    QPointer<QTranslator> ownTranslator_;
    QPointer<QTranslator> qtTranslator_;
};

// The language of the catalogue installed into Qt ("en" when there is none), asked of Qt's own
// translation, so any thread may call it: for the picture layer, whose helper processes word
// their messages in the interface's language and which no window hands a translator.
QString CurrentLanguage();
