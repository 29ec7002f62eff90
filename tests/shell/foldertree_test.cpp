#include "shell/foldertree.h"

#include "browsertestsupport.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <fcntl.h>
#include <functional>
#include <iterator>
#include <unistd.h>
#include <utility>
#include <vector>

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
    EXPECT_TRUE(chosen_.isEmpty()) << chosen_.join(u' ').toStdString();
}

// The selected folder goes behind the program's back: the tree selects the folder above it
// and chooses it, so that the list goes there too. (Left to the view, the selection went to
// a sibling, and the list stayed on the folder that was gone.)
TEST_F(FolderTreeFollowsTheDisk, WhenTheSelectedFolderGoesTheFolderAboveIsSelectedAndChosen) {
    const struct {
        const char* how;
        std::function<void()> remove;
    } cases[] = {
        {"deleted", [&] { ASSERT_TRUE(QDir(Path("a/b")).removeRecursively()); }},
        {"moved away", [&] { ASSERT_TRUE(QDir().rename(Path("a/b"), Path("moved"))); }},
        // Nothing watches the selected folder's parent while it is closed, and a folder's own
        // watch does not tell that it moved: the parent is read when it opens again.
        {"moved away below a closed node",
         [&] {
             tree_.collapse(a_);
             ASSERT_TRUE(QDir().rename(Path("a/b"), Path("moved below closed")));
             tree_.expand(a_);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ASSERT_TRUE(QDir().mkpath(Path("a/b")));
        ASSERT_TRUE(waitUntil([&] { return Children(a_).contains("b"); }));
        tree_.ShowFolder(Path("a/b"));
        ASSERT_EQ(tree_.FocusedFolder(), Path("a/b"));
        chosen_.clear();

        c.remove();
        EXPECT_TRUE(waitUntil([&] { return !chosen_.isEmpty(); }));
        EXPECT_EQ(chosen_, QStringList{Path("a")});
        EXPECT_EQ(tree_.FocusedFolder(), Path("a"));
        EXPECT_EQ(Children(a_), QStringList{"c"});
    }
}

// A click on the selected folder shows it, whatever the list shows (a hidden folder, say,
// whose node the tree has not, or a folder the list left).
TEST_F(FolderTreeFollowsTheDisk, AClickOnTheSelectedFolderChoosesIt) {
    const QPoint at = tree_.visualRect(b_).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, tree_.viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(tree_.viewport(), &click);
    }
    EXPECT_EQ(chosen_, QStringList{Path("a/b")});
}

// A node of the tree whose folder went unseen (moved from below a closed node) is taken away
// when it is chosen, and the folder above it is chosen in its place.
TEST_F(FolderTreeFollowsTheDisk, ChoosingAFolderThatWentChoosesTheOneAbove) {
    ASSERT_TRUE(QDir().rename(Path("a/c"), Path("moved")));
    tree_.setCurrentIndex(c_);
    EXPECT_EQ(chosen_, QStringList{Path("a")});
    EXPECT_EQ(tree_.FocusedFolder(), Path("a"));
    EXPECT_EQ(Children(a_), QStringList{"b"});
}

// The reads of the folders below a root, counted.
class CountingReader : public TFolderReader {
public:
    explicit CountingReader(QString root) : root_(std::move(root)) {}
    QStringList SubFolders(const QString& path) const override {
        Count(path);
        return TFolderReader::SubFolders(path);
    }
    bool HasSubFolder(const QString& path) const override {
        Count(path);
        return TFolderReader::HasSubFolder(path);
    }
    mutable int reads = 0;

private:
    void Count(const QString& path) const {
        if (path.startsWith(root_))
            ++reads;
    }
    QString root_;
};

// A chain of folders "d" inside each other below top, made and removed one level at a time
// through the level above: with whole paths, each step would walk the whole depth again.
class FolderChain {
public:
    FolderChain(const QString& top, int depth) : top_(top), depth_(depth) {
        QDir().mkpath(top);
        int fd = open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY);
        for (int level = 1; level < depth && fd >= 0; ++level) {
            mkdirat(fd, "d", 0700);
            const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
            close(fd);
            fd = next;
        }
        if (fd >= 0)
            close(fd);
    }
    ~FolderChain() {
        std::vector<int> fds{open(QFile::encodeName(top_).constData(), O_RDONLY | O_DIRECTORY)};
        while (fds.back() >= 0 && int(fds.size()) < depth_)
            fds.push_back(openat(fds.back(), "d", O_RDONLY | O_DIRECTORY));
        for (auto fd = fds.rbegin(); fd != fds.rend(); ++fd) {
            if (*fd < 0)
                continue;
            if (std::next(fd) != fds.rend())
                unlinkat(*std::next(fd), "d", AT_REMOVEDIR);
            close(*fd);
        }
    }
    FolderChain(const FolderChain&) = delete;
    FolderChain& operator=(const FolderChain&) = delete;
    QString Deepest() const {
        QString path = top_;
        for (int level = 1; level < depth_; ++level)
            path += QStringLiteral("/d");
        return path;
    }

private:
    QString top_;
    int depth_;
};

// Showing a folder deep down reads each folder on the way a few times, whatever the depth:
// opening each node on the way read again all that was open below it, so a path 1,800
// folders deep kept the window busy for minutes.
TEST(FolderTree, ShowingADeepFolderReadsEachFolderOnTheWayAFewTimes) {
    for (const int depth : {400, 1800}) {
        SCOPED_TRACE(depth);
        TemporaryUserFolders home;
        const QString top = home.home() + QStringLiteral("/deep");
        const FolderChain chain(top, depth);
        const QString deepest = chain.Deepest();
        ASSERT_TRUE(QFileInfo(deepest).isDir());
        CountingReader reader(top);
        TFolderTree tree(nullptr, TFolderTree::AskUserToReplace, reader);
        tree.Activate();
        tree.resize(300, 600);
        tree.show();
        tree.ShowFolder(deepest);
        EXPECT_EQ(tree.FocusedFolder(), deepest);
        EXPECT_LE(reader.reads, 4 * depth);
    }
}

} // namespace
