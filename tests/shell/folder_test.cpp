/*
 * Tests folder creation and the new-folder form: CreateNewFolder is run on a table of names below
 * a temporary folder, then with an empty base path, and TFolderForm is checked for what a second
 * showing looks like. The cases show that only one level is made, that names are taken exactly as
 * typed, and that an empty base path creates nothing, not even in the working directory.
 */
#include "shell/folder.h"
#include "testsupport.h"
#include "windowparts.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

TEST(FolderForm, CreatesOneLevelOnly) {
    TempFolder folder;
    // Makes "existing" already present with a child, so that the "existing/nested" case has a
    // parent while "missing/nested" has none.
    QDir().mkpath(folder.file(QStringLiteral("existing/inner")));
    // The trailing slash lets each name be appended directly; with the empty name the path is the
    // base folder itself.
    const QString base = folder.path() + u'/';
    const struct {
        const char* name;
        bool created;
        const char* why;
    } cases[] = {
        {"new", true, "a new name"},
        {"", false, "an empty name means the folder itself, which exists"},
        {"existing", false, "the folder exists already"},
        {"existing/nested", true, "a nested name below an existing folder"},
        {"missing/nested", false, "the parent is missing and is not made on the way"},
        {" spaced ", true, "blanks are kept, not trimmed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CreateNewFolder(base, QString::fromLatin1(c.name)), c.created) << c.why;
        if (c.created) {
            EXPECT_TRUE(QFileInfo(base + QString::fromLatin1(c.name)).isDir()) << c.why;
        }
    }
    // Checks that the failed "missing/nested" case did not create its parent.
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("missing")))) << "no parent made";
}

TEST(FolderForm, NeedsAFolderToCreateIn) {
    const QString cwd = QDir::currentPath();
    TempFolder folder;
    // With the temporary folder as working directory, a "stray" folder made relative to an empty
    // base would land there and be caught by the check below, which runs after the real working
    // directory is back.
    QDir::setCurrent(folder.path());
    EXPECT_FALSE(CreateNewFolder(QString(), QStringLiteral("stray")));
    QDir::setCurrent(cwd);
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("stray"))));
}

TEST(FolderForm, EachShowingStartsEmptyWithTheFolderShown) {
    TFolderForm form;
    form.SetFolderPath(QStringLiteral("/tmp/pictures/"));
    form.show();
    Part<QLineEdit>(form, "nameEdit").setText(QStringLiteral("typed before"));
    form.hide();
    form.show();
    EXPECT_TRUE(Part<QLineEdit>(form, "nameEdit").text().isEmpty());
    EXPECT_EQ(Part<QLabel>(form, "currentFolderLabel").text(), QStringLiteral("/tmp/pictures/"));
    EXPECT_EQ(form.focusWidget(), &Part<QLineEdit>(form, "nameEdit"));
    form.hide();
}

} // namespace
