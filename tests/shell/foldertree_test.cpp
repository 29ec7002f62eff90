#include "shell/foldertree.h"

#include "testsupport.h"

#include <QDir>
#include <QFileInfo>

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

// Files dropped on a folder of the tree move there, or are copied with Ctrl; a name the
// folder holds already is asked about first, and a "no" leaves both files as they were.
TEST(FolderTree, DroppedFilesMoveOrCopyAndExistingNamesAreAsked) {
    TempFolder from, to;
    const QString a = from.write(QStringLiteral("a.jpg"), "new a");
    const QString b = from.write(QStringLiteral("b.jpg"), "new b");
    const QString c = from.write(QStringLiteral("c.jpg"), "new c");
    to.write(QStringLiteral("b.jpg"), "old b");
    to.write(QStringLiteral("c.jpg"), "old c");
    TFolderTree tree;
    QStringList asked;
    tree.AskReplace = [&](const QString& name) {
        asked.append(name);
        return name == QLatin1String("c.jpg");
    };
    tree.DropFiles({a, b, c}, to.path(), false);
    EXPECT_EQ(asked, QStringList({QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_EQ(to.read(QStringLiteral("a.jpg")), "new a");
    EXPECT_EQ(from.read(QStringLiteral("b.jpg")), "new b") << "not replaced: stays where it was";
    EXPECT_EQ(to.read(QStringLiteral("b.jpg")), "old b");
    EXPECT_FALSE(QFileInfo::exists(c));
    EXPECT_EQ(to.read(QStringLiteral("c.jpg")), "new c");

    asked.clear();
    tree.DropFiles({b}, to.path(), true); // Ctrl: a copy, and "b.jpg" is asked about
    EXPECT_EQ(asked, QStringList{QStringLiteral("b.jpg")});
    tree.AskReplace = [](const QString&) { return true; };
    tree.DropFiles({b}, to.path(), true);
    EXPECT_EQ(from.read(QStringLiteral("b.jpg")), "new b");
    EXPECT_EQ(to.read(QStringLiteral("b.jpg")), "new b");
    EXPECT_EQ(
        QDir(to.path()).entryList(QDir::Files),
        QStringList({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}))
        << "no partial copy is left behind";
}

} // namespace
