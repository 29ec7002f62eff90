#include "browsertestsupport.h"
#include "platform/fileops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(DeleteFolderRefusal, RefusesEmptyRootAndHomeAndWhatHoldsHome) {
    TemporaryUserFolders temp;
    const QString home = temp.home();
    QDir().mkpath(home + QStringLiteral("/Pictures/Trip"));
    const QString link = QFileInfo(home).absolutePath() + QStringLiteral("/link-to-home");
    ASSERT_TRUE(QFile::link(home, link));

    const struct {
        QString folder;
        bool refused;
    } cases[] = {
        {QString(), true},
        {QStringLiteral("  "), true},
        {QStringLiteral("/"), true},
        {QStringLiteral("//"), true},
        {home, true},
        {home + u'/', true},
        {home + QStringLiteral("/Pictures/.."), true},
        {link, true},
        {QFileInfo(home).absolutePath(), true}, // holds the home folder
        {home + QStringLiteral("/Pictures"), false},
        {home + QStringLiteral("/Pictures/Trip/"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!DeleteFolderRefusal(c.folder).isEmpty(), c.refused) << c.folder.toStdString();
}

TEST(MoveToTrash, MovesAFolderIntoTheUsersTrash) {
    TemporaryUserFolders temp;
    const QString folder = temp.home() + QStringLiteral("/Pictures/Old");
    QDir().mkpath(folder);
    QFile(folder + QStringLiteral("/a.jpg")).open(QIODevice::WriteOnly);

    const TOutcome moved = MoveToTrash(folder);
    ASSERT_TRUE(moved) << moved.Reason().toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(
        QFileInfo::exists(temp.file(QStringLiteral("XDG_DATA_HOME/Trash/files/Old/a.jpg"))));

    const TOutcome again = MoveToTrash(folder);
    EXPECT_FALSE(again);
    EXPECT_FALSE(again.Reason().isEmpty());
}

// A fresh account has no ~/.local/share yet: the trash is made there, and the folder really
// ends up in it with its note, not in a "files" folder under the working folder.
TEST(MoveToTrash, MakesTheTrashInAFreshAccount) {
    TemporaryUserFolders temp;
    temp.environment().unset("XDG_DATA_HOME");
    const QString folder = temp.home() + QStringLiteral("/Pictures/Old");
    QDir().mkpath(folder);
    QFile(folder + QStringLiteral("/a.jpg")).open(QIODevice::WriteOnly);
    TempFolder work;
    const QString before = QDir::currentPath();
    QDir::setCurrent(work.path());

    const TOutcome moved = MoveToTrash(folder);
    QDir::setCurrent(before);
    ASSERT_TRUE(moved) << moved.Reason().toStdString();
    const QString trash = temp.home() + QStringLiteral("/.local/share/Trash");
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("/files/Old/a.jpg")));
    EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("/info/Old.trashinfo")));
    EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// A copy is made under a name of the program's own: a file of the target's name with ".part"
// (a browser's download in progress) is left as it is, and a replaced file's copy keeps the
// source's rights without set-id.
TEST(TransferFiles, ACopyNeverTouchesAFileOfAnotherProgram) {
    TempFolder root;
    const QString source = root.write(QStringLiteral("from/photo.jpg"), "the picture");
    ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), 04640), 0);
    root.write(QStringLiteral("to/photo.jpg"), "older picture");
    root.write(QStringLiteral("to/photo.jpg.part"), "download in progress");
    for (const bool copy : {true, false}) {
        SCOPED_TRACE(copy ? "copied" : "moved");
        if (!copy)
            root.write(QStringLiteral("from/photo.jpg"), "the picture");
        EXPECT_TRUE(
            TransferFiles({source}, root.file(QStringLiteral("to")), copy, [](const QString&) {
                return true;
            }).isEmpty());
        EXPECT_EQ(root.read(QStringLiteral("to/photo.jpg")), QByteArray("the picture"));
        struct stat st {};
        ASSERT_EQ(
            ::stat(QFile::encodeName(root.file(QStringLiteral("to/photo.jpg"))).constData(), &st),
            0);
        if (copy) {
            EXPECT_EQ(st.st_mode & 07777, 0640u);
        }
        EXPECT_EQ(root.read(QStringLiteral("to/photo.jpg.part")),
                  QByteArray("download in progress"));
        EXPECT_EQ(
            QDir(root.file(QStringLiteral("to"))).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList{"photo.jpg", "photo.jpg.part"}));
    }
}

// Another user who may write into a shared folder (a sticky one that everyone writes to) puts
// a link there under the name of a picture that the user drops onto the folder; the copy must
// not land in the file the link points to, and the user is told why. Making a link of another
// user's takes root.
TEST(TransferFiles, ACopyGoesThroughNoLinkThatAnotherUserPlanted) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a link that another user owns can only be made as root";
    TempFolder root;
    const QString source = root.write(QStringLiteral("from/photo.jpg"), "the picture");
    const QString mine = root.write(QStringLiteral("mine/letter.txt"), "my letter");
    const QString shared = root.file(QStringLiteral("shared"));
    QDir().mkpath(shared);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString link = shared + QStringLiteral("/photo.jpg");
    ASSERT_TRUE(QFile::link(mine, link));
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
    const QStringList failures =
        TransferFiles({source}, shared, true, [](const QString&) { return true; });
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().contains(source) && failures.first().contains(link))
        << failures.first().toStdString();
    EXPECT_EQ(root.read(QStringLiteral("mine/letter.txt")), QByteArray("my letter"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

} // namespace
