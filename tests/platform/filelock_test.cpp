#include "platform/filelock.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <chrono>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Shortens the wait for a lock that another holder keeps, for the length of a test.
class ShortPatience {
public:
    ShortPatience() : before_(SetLockPatience(50ms)) {}
    ~ShortPatience() { SetLockPatience(before_); }
    ShortPatience(const ShortPatience&) = delete;
    ShortPatience& operator=(const ShortPatience&) = delete;

private:
    std::chrono::milliseconds before_;
};

QStringList namesIn(const TempFolder& folder) {
    return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A copy of the program that keeps the lock (hung, stopped) must not hold the other one for
// ever: it waits a while, then says which lock file stands in its way.
TEST(FileLock, AHeldLockIsWaitedForThenRefusedNamingTheLockFile) {
    const ShortPatience patience;
    TempFolder folder;
    const QString file = folder.write(QStringLiteral("presets.dat"), "x");
    {
        const TFileLock holder(file);
        ASSERT_TRUE(holder.Taken()) << holder.Taken().Reason().toStdString();
        const TFileLock second(file);
        EXPECT_FALSE(second.Taken());
        EXPECT_TRUE(second.Taken().Reason().contains(file + QStringLiteral(".lock")))
            << second.Taken().Reason().toStdString();
    }
    const TFileLock afterwards(file);
    EXPECT_TRUE(afterwards.Taken()) << afterwards.Taken().Reason().toStdString();
}

// The system drops the lock of a copy that crashed, but its lock file stays behind: it holds
// no one up, and it goes with the next change.
TEST(FileLock, ALockFileThatACrashLeftIsTakenAndGoes) {
    const ShortPatience patience;
    TempFolder folder;
    const QString file = folder.write(QStringLiteral("quillane.ini"), "x");
    folder.write(QStringLiteral("quillane.ini.lock"), QByteArray());
    {
        const TFileLock lock(file);
        EXPECT_TRUE(lock.Taken()) << lock.Taken().Reason().toStdString();
    }
    EXPECT_EQ(namesIn(folder), QStringList{"quillane.ini"});
}

// A link at the lock file's name is someone else's doing; it is never followed.
TEST(FileLock, ALinkInTheLockFilesPlaceIsRefused) {
    TempFolder folder;
    const QString file = folder.write(QStringLiteral("presets.dat"), "x");
    const QString elsewhere = folder.write(QStringLiteral("elsewhere"), "kept");
    ASSERT_TRUE(QFile::link(elsewhere, file + QStringLiteral(".lock")));
    const TFileLock lock(file);
    EXPECT_FALSE(lock.Taken());
    EXPECT_TRUE(lock.Taken().Reason().contains(file + QStringLiteral(".lock")))
        << lock.Taken().Reason().toStdString();
    EXPECT_EQ(folder.read(QStringLiteral("elsewhere")), "kept");
}

} // namespace
