#include "platform/safefile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class SafeFileTest : public testing::Test {
protected:
    // Every name in the folder, hidden ones included: a temporary file left behind shows.
    QStringList names() const {
        return QDir(folder_.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    TempFolder folder_;
    QString target = folder_.file(QStringLiteral("target.dat"));
};

TEST_F(SafeFileTest, CommitReplacesTheFileAndKeepsItsRights) {
    folder_.write(QStringLiteral("target.dat"), "old");
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(WriteFileSafely(target, "new content"));
    EXPECT_EQ(folder_.read(QStringLiteral("target.dat")), QByteArray("new content"));
    const QFile::Permissions forUser = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    EXPECT_EQ(QFileInfo(target).permissions() & ~forUser, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(names(), QStringList{"target.dat"});
}

TEST_F(SafeFileTest, WritingThroughALinkKeepsTheLink) {
    folder_.write(QStringLiteral("real.dat"), "old");
    ASSERT_TRUE(QFile::link(folder_.file(QStringLiteral("real.dat")), target));
    EXPECT_TRUE(WriteFileSafely(target, "new"));
    EXPECT_TRUE(QFileInfo(target).isSymLink());
    EXPECT_EQ(folder_.read(QStringLiteral("real.dat")), QByteArray("new"));
}

// A device writer that ignores what its writes return, as the PDF engine does.
TEST_F(SafeFileTest, ShortWriteFailsTheCommitWithTheSystemsReason) {
    folder_.write(QStringLiteral("target.dat"), "old");
    TSafeFileWriter writer(target);
    ASSERT_TRUE(writer.open());
    {
        FileSizeLimit limit(10000);
        writer.write(QByteArray(8000, 'a'));
        // Comes back short: 2000 bytes go, the rest is refused.
        writer.write(QByteArray(8000, 'b'));
        EXPECT_EQ(writer.write("c"), -1) << "a write after the failure was taken";
        EXPECT_FALSE(writer.Commit());
    }
    EXPECT_EQ(writer.errorString(), QStringLiteral("File too large"));
    EXPECT_EQ(folder_.read(QStringLiteral("target.dat")), QByteArray("old"));
    EXPECT_EQ(names(), QStringList{"target.dat"});
}

TEST_F(SafeFileTest, FailedRenameLeavesTheTargetAndNoTemporaryFile) {
    // A folder that holds something cannot be replaced by a file.
    folder_.write(QStringLiteral("target.dat/inside"), "kept");
    TSafeFileWriter writer(target);
    ASSERT_TRUE(writer.open());
    writer.write("new");
    EXPECT_FALSE(writer.Commit());
    EXPECT_EQ(writer.errorString(), QStringLiteral("Is a directory"));
    EXPECT_EQ(folder_.read(QStringLiteral("target.dat/inside")), QByteArray("kept"));
    EXPECT_EQ(names(), QStringList{"target.dat"});
}

TEST_F(SafeFileTest, MissingFolderIsReportedAtOpen) {
    const QString nowhere = folder_.file(QStringLiteral("missing/target.dat"));
    EXPECT_EQ(WriteFileSafely(nowhere, "new").Reason(),
              QStringLiteral("No such file or directory"));
    EXPECT_TRUE(names().isEmpty());
}

TEST_F(SafeFileTest, WriterGoneWithoutCommitChangesNothing) {
    folder_.write(QStringLiteral("target.dat"), "old");
    {
        TSafeFileWriter writer(target);
        ASSERT_TRUE(writer.open());
        writer.write("half");
    }
    {
        TSafeFileWriter writer(target);
        ASSERT_TRUE(writer.open());
        writer.write("cancelled");
        writer.Cancel();
        EXPECT_FALSE(writer.Commit());
    }
    EXPECT_EQ(folder_.read(QStringLiteral("target.dat")), QByteArray("old"));
    EXPECT_EQ(names(), QStringList{"target.dat"});
}

// The PDF engine seeks back over what it wrote; the writer is a random-access device.
TEST_F(SafeFileTest, WritesLandWhereTheDeviceIsPositioned) {
    TSafeFileWriter writer(target);
    ASSERT_TRUE(writer.open());
    writer.write("0123456789");
    ASSERT_TRUE(writer.seek(2));
    writer.write("ab");
    EXPECT_EQ(writer.size(), 10);
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(folder_.read(QStringLiteral("target.dat")), QByteArray("01ab456789"));
}

} // namespace
