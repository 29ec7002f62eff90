#include "shell/accesskeys.h"

#include "accesskeyclashes.h"
#include "core/session.h"
#include "platform/translation.h"
#include "shell/about.h"
#include "shell/folder.h"
#include "shell/main.h"
#include "shell/options.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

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

// Every window of the browser side gives each Alt key to one control only, in every language.
TEST(BrowserAccessKeys, EachKeyOpensOneControlInEveryWindow) {
    for (const char* language : {"en", "de", "es"}) {
        SCOPED_TRACE(language);
        TTranslator translator;
        ASSERT_TRUE(QString::fromLatin1(language) == QStringLiteral("en") ||
                    translator.UseLanguage(
                        QString::fromLatin1(language),
                        {QCoreApplication::applicationDirPath() + QStringLiteral("/../locale")}));
        const TemporaryUserFolders home;
        TSession session;
        std::vector<std::unique_ptr<QWidget>> windows;
        windows.push_back(std::make_unique<TMainForm>(session, QStringList()));
        windows.push_back(std::make_unique<TOptionsForm>(session));
        windows.push_back(std::make_unique<TFolderForm>());
        windows.push_back(std::make_unique<TAboutBox>());
        for (const auto& window : windows)
            EXPECT_EQ(AccessKeyClashes(*window).join(u'\n').toStdString(), "")
                << window->metaObject()->className();
        windows.clear();
        translator.UseLanguage(QStringLiteral("en"), {});
    }
}
