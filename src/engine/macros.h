#pragma once

#include "core/picturerec.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <functional>

// What the macros read besides the picture: the page count, the layout window's folder,
// the print list (for the sequential number), the clock and the regional settings.
struct TMacroEnv {
    int LastPage = 0;
    QString CurrentDir;
    const TPictureList* Pictures = nullptr;
    // Read anew for every date or time macro.
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };
    QLocale Locale;
};

// The text of a page template ("&" macros) for the page with that index (from 0).
QString ExpandPageMacros(const QString& text, int pageIndex, const TMacroEnv& env);

// The text of a cell template ("\" macros) for the picture. Its sequential number is its
// place in env.Pictures (the record itself, found by address), 0 when it is not there.
QString ExpandPictureMacros(const TPictureRec& picture, const QString& text, const TMacroEnv& env);

// Parts of a "/" separated path's file name.
QString FileExtNoDot(const QString& path);
QString FileNameNoExt(const QString& path);

// Puts the macro into the text at the caret (never between an escape and the character
// after it) and moves the caret behind it.
void InsertMacroText(QString& text, int& caret, const QString& macro);
