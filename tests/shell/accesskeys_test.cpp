#include "shell/accesskeys.h"

#include <gtest/gtest.h>

// Every menu title gets an Alt key of its own in every language: the first letter that is
// still free, so that "Ayuda" does not take the "A" of "Archivo".
TEST(WithAccessKeys, EachTitleGetsAFreeLetterInEveryLanguage) {
    const struct {
        QStringList titles;
        QStringList keyed;
    } cases[] = {
        {{"File", "Edit", "View", "Help"}, {"&File", "&Edit", "&View", "&Help"}},
        {{"Datei", "Bearbeiten", "Ansicht", "Hilfe"},
         {"&Datei", "&Bearbeiten", "&Ansicht", "&Hilfe"}},
        {{"Archivo", "Edición", "Ver", "Ayuda"}, {"&Archivo", "&Edición", "&Ver", "A&yuda"}},
        // A key given already is kept and taken from the others.
        {{"Fi&le", "Lines", "&& more"}, {"Fi&le", "L&ines", "&& &more"}},
        {{"A", "a", "1"}, {"&A", "a", "&1"}}, // no free letter left: the title stays as it is
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithAccessKeys(c.titles), c.keyed) << c.titles.join(u',').toStdString();
}
