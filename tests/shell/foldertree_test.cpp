#include "shell/foldertree.h"

#include "browsertestsupport.h"

#include <QAbstractItemModel>
#include <QApplication>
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
    QStringList asked;
    std::function<bool(const QString& name)> answer = [&](const QString& name) {
        asked.append(name);
        return name == QLatin1String("c.jpg");
    };
    TFolderTree tree(nullptr, [&](QWidget&, const QString& name) { return answer(name); });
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
    answer = [](const QString&) { return true; };
    tree.DropFiles({b}, to.path(), true);
    EXPECT_EQ(from.read(QStringLiteral("b.jpg")), "new b");
    EXPECT_EQ(to.read(QStringLiteral("b.jpg")), "new b");
    EXPECT_EQ(
        QDir(to.path()).entryList(QDir::Files),
        QStringList({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}))
        << "no partial copy is left behind";
}

// The tree on a home of a few folders, showing home/a/b, with home/a/c open beside it.
class FolderTreeFollowsTheDisk : public testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"a/b", "a/c/deep"})
            ASSERT_TRUE(QDir().mkpath(Path(folder)));
        tree_.Activate();
        tree_.resize(300, 600);
        tree_.show();
        QObject::connect(&tree_, &TFolderTree::FolderChosen,
                         [this](const QString& path) { chosen_.append(path); });
        tree_.ShowFolder(Path("a/b"));
        b_ = tree_.currentIndex();
        a_ = b_.parent();
        c_ = tree_.model()->index(1, 0, a_);
        tree_.expand(c_);
        ASSERT_EQ(Children(a_), QStringList({"b", "c"}));
        ASSERT_EQ(Children(c_), QStringList{"deep"});
    }
    QString Path(const char* name) const { return home_.home() + u'/' + QLatin1String(name); }
    QStringList Children(const QModelIndex& node) const {
        QStringList names;
        for (int row = 0; row < tree_.model()->rowCount(node); ++row)
            names.append(tree_.model()->index(row, 0, node).data().toString());
        return names;
    }

    TemporaryUserFolders home_;
    TFolderTree tree_;
    QStringList chosen_;
    QPersistentModelIndex a_, b_, c_;
};

// Folders made or removed by another program show at once in the open nodes; what was open
// stays open, the selection stays, and the list is not sent anywhere.
TEST_F(FolderTreeFollowsTheDisk, FoldersMadeOrRemovedElsewhereShowAtOnce) {
    ASSERT_TRUE(QDir().mkdir(Path("a/new")));
    EXPECT_TRUE(waitUntil([&] { return Children(a_).contains("new"); }));
    EXPECT_EQ(Children(a_), QStringList({"b", "c", "new"}));
    EXPECT_TRUE(tree_.isExpanded(c_));
    EXPECT_EQ(tree_.FocusedFolder(), Path("a/b"));

    ASSERT_TRUE(QDir().mkdir(Path("a/b/inner")));
    EXPECT_TRUE(waitUntil([&] { return tree_.model()->hasChildren(b_); }))
        << "the selected folder gains its expander";

    ASSERT_TRUE(QDir().rmdir(Path("a/c/deep")));
    EXPECT_TRUE(waitUntil([&] { return Children(c_).isEmpty(); }));

    ASSERT_TRUE(QDir(Path("a/b")).removeRecursively());
    EXPECT_TRUE(waitUntil([&] { return !Children(a_).contains("b"); }));
    EXPECT_EQ(Children(a_), QStringList({"c", "new"}));
    EXPECT_TRUE(chosen_.isEmpty()) << chosen_.join(u' ').toStdString();
}

// Without the event loop no change can arrive: "Refresh", and closing and opening a node,
// read the folders themselves.
TEST_F(FolderTreeFollowsTheDisk, RefreshAndReopeningReadTheFoldersAgain) {
    ASSERT_TRUE(QDir().mkdir(Path("a/refreshed")));
    ASSERT_TRUE(QDir().mkdir(Path("a/c/refreshed")));
    tree_.Refresh();
    EXPECT_EQ(Children(a_), QStringList({"b", "c", "refreshed"}));
    EXPECT_EQ(Children(c_), QStringList({"deep", "refreshed"}));
    EXPECT_TRUE(tree_.isExpanded(c_));
    EXPECT_EQ(tree_.FocusedFolder(), Path("a/b"));

    ASSERT_TRUE(QDir().mkdir(Path("a/reopened")));
    tree_.collapse(a_);
    tree_.expand(a_);
    EXPECT_EQ(Children(a_), QStringList({"b", "c", "refreshed", "reopened"}));
    EXPECT_TRUE(chosen_.isEmpty());
}

} // namespace
