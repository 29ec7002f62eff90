#pragma once

#include <QCoreApplication>
#include <QString>

// Looks up the translation of an interface text in the current catalogue. The catalogues
// are gettext files without contexts, so every caller shares one context; windows may also
// use QObject::tr(), which reaches the same catalogue.
inline QString tr_(const char* text) {
    return QCoreApplication::translate("quillane", text);
}

// Marks a text for the catalogue without translating it here (for tables of texts that
// are translated where they are shown).
#define N_(text) text
