#include "shell/foldertree.h"

#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

// The top of the tree holds Home, Pictures and the file system once each, then the mounted
// volumes; nothing that the home already holds comes a second time.
TEST(TreeRoots, HomePicturesAndFileSystemOnceEachThenOtherVolumes) {
    // A home that lives on a volume mounted below /mnt, as in many containers and shares.
    const QString home = QStringLiteral("/mnt/home/ann");
    TempFolder pictures;
    const QString usb = QStringLiteral("/media/ann/USB");
    const QList<TTreeRoot> roots =
        TreeRoots(home, pictures.path(),
                  {QStringLiteral("/"), usb, home, home + QStringLiteral("/Music"), usb,
                   QStringLiteral("/mnt/backup/")});
    const QList<TTreeRoot> expected = {{QStringLiteral("Home"), home},
                                       {QStringLiteral("Pictures"), pictures.path()},
                                       {QStringLiteral("File System"), QStringLiteral("/")},
                                       {QStringLiteral("USB"), usb},
                                       {QStringLiteral("backup"), QStringLiteral("/mnt/backup")}};
    EXPECT_EQ(roots, expected);

    // A pictures folder that is the home itself, or missing, is not shown apart.
    EXPECT_EQ(TreeRoots(pictures.path(), pictures.path(), {}).size(), 2);
    EXPECT_EQ(TreeRoots(home, home + QStringLiteral("/Missing"), {}).size(), 2);
}

} // namespace
