/*
 * Tests the helpers that open and read only regular files. NonRegularFileKind names what a path is
 * when it is no regular file, and gives an empty string for a regular or missing file.
 * OpenRegularFile returns -1 with a message for such paths, and ReadRegularFile fails on them,
 * empties its buffer and refuses files over its limit.
 */
#include "platform/regularfile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Each kind of thing that is no regular file is named for what it is, without a wait.
TEST(RegularFile, WhatIsNoRegularFileIsRefusedAtOnceAndNamed) {
    TempFolder folder;
    const QString fifo = folder.file(QStringLiteral("pipe"));
    ASSERT_TRUE(MakeFifo(fifo));
    const QString zero = folder.file(QStringLiteral("zero"));
    // The link is followed, so the kind reported is that of /dev/zero, a device.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString sub = folder.file(QStringLiteral("sub"));
    QDir().mkpath(sub);
    struct Case {
        QString path;
        const char* kind;
    };
    for (const Case& c :
         {Case{fifo, "a FIFO (named pipe)"}, Case{zero, "a device"}, Case{sub, "a folder"}}) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(NonRegularFileKind(c.path), QLatin1String(c.kind));
        QString why;
        // Starting at 0, not -1, shows the open really ran and failed.
        int fd = 0;
        EXPECT_TRUE(
            EndsWithoutWaitingOnFifo(fifo, [&] { fd = OpenRegularFile(c.path, O_RDONLY, &why); }));
        EXPECT_EQ(fd, -1);
        EXPECT_EQ(why, NotRegularFileMessage(c.path));
        EXPECT_TRUE(why.contains(c.path) && why.contains(QLatin1String(c.kind)))
            << why.toStdString();
        // Non-empty at first, so the test shows that a failed read clears the buffer.
        QByteArray bytes("left");
        const TOutcome read = ReadRegularFile(c.path, 100, bytes);
        EXPECT_FALSE(read);
        EXPECT_TRUE(bytes.isEmpty());
    }
}

TEST(RegularFile, ReadsAWholeFileUpToTheLimit) {
    TempFolder folder;
    const QString path = folder.write(QStringLiteral("f"), "0123456789");
    EXPECT_TRUE(NonRegularFileKind(path).isEmpty());
    EXPECT_TRUE(NonRegularFileKind(folder.file(QStringLiteral("missing"))).isEmpty());
    QByteArray bytes;
    EXPECT_TRUE(ReadRegularFile(path, 10, bytes));
    EXPECT_EQ(bytes, QByteArray("0123456789"));
    // Ten bytes against a limit of 9 fails, while a limit of exactly 10 succeeds.
    const TOutcome tooLarge = ReadRegularFile(path, 9, bytes);
    EXPECT_FALSE(tooLarge);
    EXPECT_TRUE(tooLarge.Reason().contains(path)) << tooLarge.Reason().toStdString();
    int error = 0;
    QString why;
    EXPECT_EQ(OpenRegularFile(folder.file(QStringLiteral("missing")), O_RDONLY, &why, &error), -1);
    EXPECT_EQ(error, ENOENT);
    const int fd = OpenRegularFile(path, O_RDWR, &why);
    ASSERT_GE(fd, 0);
    // An opened descriptor must come back in blocking mode.
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "left in blocking mode";
    ::close(fd);
}

} // namespace
