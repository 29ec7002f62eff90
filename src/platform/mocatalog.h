#pragma once

#include "platform/outcome.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTranslator>

// One GNU gettext catalogue (a compiled .mo file) held in memory: original text to translated
// text. Catalogues come from files on disk that anyone may have damaged, so the reader checks
// every offset against the file's size and rejects the whole file rather than guessing.
class TMoCatalog {
public:
    // Parses the bytes of a .mo file in either byte order. On failure the catalogue stays
    // empty.
    TOutcome Parse(const QByteArray& bytes);
    // Reads and parses a file; a missing or unreadable file counts as a failure.
    TOutcome Load(const QString& fileName);

    // The translation of a text, or a null string when the catalogue has none (or only an
    // empty one, which gettext also treats as untranslated).
    QString Translate(const QByteArray& original) const;
    bool IsEmpty() const { return entries_.isEmpty(); }
    qsizetype Count() const { return entries_.size(); }

private:
    QHash<QByteArray, QString> entries_;
};

// Presents a catalogue to Qt. The catalogues carry no contexts, so a text is translated the
// same way wherever it is used: the context that Qt passes in is ignored, but for
// LanguageQueryContext, in which any text is answered with the catalogue's language code.
class TMoTranslator : public QTranslator {
public:
    explicit TMoTranslator(TMoCatalog catalog, QString language = {}, QObject* parent = nullptr);

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override;

private:
    TMoCatalog catalog_;
    QString language_;
};

// Asked in this context, the catalogue in force names its language:
// QCoreApplication::translate(LanguageQueryContext, "en") is the code of the language the
// interface speaks, from any thread, and "en" when no catalogue of ours is installed.
inline constexpr const char* LanguageQueryContext = "quillane-language";
