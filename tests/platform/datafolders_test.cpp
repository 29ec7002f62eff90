#include "platform/datafolders.h"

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
