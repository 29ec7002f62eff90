#include "platform/datafolders.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

// Catalogues and help are found beside the program (a build folder) and in the data folder of
// the installation the program lies in, wherever that was installed.
TEST(DataFolders, BesideTheProgramThenInTheInstallationsDataFolder) {
    const struct {
        const char* program;
        QStringList folders;
    } cases[] = {
        {"/usr/bin", {"/usr/bin/locale", "/usr/share/quillane/locale"}},
        {"/home/ann/.local/bin",
         {"/home/ann/.local/bin/locale", "/home/ann/.local/share/quillane/locale"}},
        {"/opt/q/bin/", {"/opt/q/bin/locale", "/opt/q/share/quillane/locale"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataFolders(QString::fromLatin1(c.program), QStringLiteral("locale")), c.folders)
            << c.program;
}

// What crashes of earlier runs left in the program's own folders goes at start: the checked
// writer's temporary files, and those of earlier versions (a presets copy, a layout being
// made in the temporary folder). Other files, and anything written since this run began,
// stay.
TEST(DataFolders, LeftoversOfEarlierRunsAreRemovedAtStart) {
    TempFolder root;
    ScopedEnvironment environment;
    environment.set("TMPDIR", QFile::encodeName(root.file(QStringLiteral("tmp"))));
    const auto leftover = [&root](const QString& name, bool old = true) {
        const QString path = root.write(name, "left over");
        QFile file(path);
        if (old) {
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                         QFileDevice::FileModificationTime));
        }
    };
    for (const char* name :
         {"config/.quillane.ini.a1b2.tmp", "data/.presets.dat.c3d4.tmp", "data/presets.dat.Xy12Zw",
          "cache/.photos-0123.album.e5f6.tmp", "tmp/quillane-layout-Ab3dEf"})
        leftover(QString::fromLatin1(name));
    for (const char* name :
         {"config/quillane.ini", "data/presets.dat", "tmp/other-Ab3dEf",
          "tmp/.quillane.ini.a1b2.tmp", "elsewhere/.a.dat.a1b2.tmp", "cache/.notes.txt.a1b2.tmp"})
        leftover(QString::fromLatin1(name));
    leftover(QStringLiteral("data/.presets.dat.fresh.tmp"), false);
    // A PDF whose writer was killed, in a folder of the user's: the journal in the data folder
    // names its temporary file, and only that goes from the folder.
    leftover(QStringLiteral("elsewhere/.album.pdf.k3x9.tmp"));
    root.write(QStringLiteral("data/writes-under-way/n1.writing"),
               QFile::encodeName(root.file(QStringLiteral("elsewhere/.album.pdf.k3x9.tmp"))));
    {
        QFile note(root.file(QStringLiteral("data/writes-under-way/n1.writing")));
        ASSERT_TRUE(note.open(QIODevice::ReadWrite));
        ASSERT_TRUE(note.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                     QFileDevice::FileModificationTime));
    }

    EXPECT_EQ(RemoveLeftoversOfEarlierRuns({root.file(QStringLiteral("config")),
                                            root.file(QStringLiteral("data")),
                                            root.file(QStringLiteral("cache"))}),
              6);
    QStringList left;
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        left.append(QDir(root.path()).relativeFilePath(it.next()));
    left.sort();
    EXPECT_EQ(left.join(u' '), QStringLiteral("cache/.notes.txt.a1b2.tmp config/quillane.ini "
                                              "data/.presets.dat.fresh.tmp "
                                              "data/presets.dat elsewhere/.a.dat.a1b2.tmp "
                                              "tmp/.quillane.ini.a1b2.tmp tmp/other-Ab3dEf"));
}
