#include "browsertestsupport.h"
#include "platform/fileops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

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

} // namespace
