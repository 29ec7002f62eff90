/*
 * Checks the macro lists offered for cell text and page text: each mode gives its own macros in a
 * fixed order under its own caption, and every offered macro expands to non-empty text, so adding
 * an entry to MacroEntries needs a matching case in the expansion.
 */
#include "engine/macrolist.h"

#include "engine/macros.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Gathers one mode's macro strings in list order, so a whole menu compares against one expected
// list.
QStringList Macros(bool cellMode) {
    QStringList macros;
    for (const TMacroEntry& entry : MacroEntries(cellMode))
        macros.append(QString::fromLatin1(entry.Macro));
    return macros;
}

TEST(MacroList, EachModeOffersItsFamilyInOrder) {
    EXPECT_EQ(Macros(false), QStringList({"&P", "&p", "&D", "&d", "&t", "&f", "&&"}));
    EXPECT_EQ(Macros(true),
              QStringList({"\\F", "\\f", "\\e", "\\R", "\\w", "\\h", "\\c", "\\b", "\\D", "\\d",
                           "\\t", "\\X", "\\x", "\\y", "\\S", "\\#", "\\=", "\\\\"}));
    EXPECT_EQ(MacroCaption(true), QStringLiteral("Insert Text Macro <Cell>"));
    EXPECT_EQ(MacroCaption(false), QStringLiteral("Insert Text Macro <Page>"));
}

TEST(MacroList, EveryOfferedMacroExpandsToSomething) {
    // An offered macro that the expansion did not know would vanish from the printed text.
    TPictureRec picture;
    picture.FileName = QStringLiteral("/p/a.jpg");
    picture.FileSize = 4096;
    picture.FileDate = picture.CreationDate = QDateTime(QDate(2024, 3, 9), QTime(14, 5));
    TPictureList list{picture};
    TMacroEnv env;
    // The list lets the sequential number find its record; CurrentDir below gives the page folder
    // macro its text.
    env.Pictures = &list;
    for (const TMacroEntry& entry : MacroEntries(true))
        EXPECT_FALSE(ExpandPictureMacros(list[0], QString::fromLatin1(entry.Macro), env).isEmpty())
            << entry.Macro;
    env.CurrentDir = QStringLiteral("/p/");
    for (const TMacroEntry& entry : MacroEntries(false))
        EXPECT_FALSE(ExpandPageMacros(QString::fromLatin1(entry.Macro), 0, env).isEmpty())
            << entry.Macro;
}

} // namespace
