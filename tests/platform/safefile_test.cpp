#include "platform/safefile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

class SafeFileTest : public testing::Test {
protected:
    // Every name in the folder, hidden ones included: a temporary file left behind shows.
    QStringList names() const {
        return QDir(folder_.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // A file as a writer killed in an earlier run left it: written an hour ago.
    QString leftover(const QString& name) {
        const QString path = folder_.write(name, "left over");
        makeOld(path);
        return path;
    }
    static void makeOld(const QString& path) {
        const struct timespec anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), anHourAgo,
                              AT_SYMLINK_NOFOLLOW),
                  0);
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
    // A folder that holds something cannot be replaced by a file; it comes while the writer
    // is at work (one that is there from the start is refused at open).
    TSafeFileWriter writer(target);
    ASSERT_TRUE(writer.open());
    folder_.write(QStringLiteral("target.dat/inside"), "kept");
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

// A crash during a write leaves the temporary file; the next write of the same target
// takes it away, and nothing else.
TEST_F(SafeFileTest, WritingATargetRemovesItsStaleTemporaryFilesOnly) {
    leftover(QStringLiteral(".target.dat.1x2y3z.tmp"));
    leftover(QStringLiteral(".target.dat.0.tmp"));
    // Another target's, even one whose name starts with this one's.
    leftover(QStringLiteral(".other.dat.1x2y3z.tmp"));
    leftover(QStringLiteral(".target.dat.bak.1x2y3z.tmp"));
    // Not a writer's name.
    leftover(QStringLiteral(".target.dat.NOTOURS.tmp"));
    // A writer's for one of the target's temporary files (the record file rewrites the copy
    // it works on), and one more level down: they go too, those of another target's stay.
    leftover(QStringLiteral("..target.dat.1x2y3z.tmp.9q.tmp"));
    leftover(QStringLiteral("...target.dat.a1.tmp.b2.tmp.c3.tmp"));
    leftover(QStringLiteral("..other.dat.1x2y3z.tmp.9q.tmp"));
    // Written since this process started: it may be a live writer's.
    folder_.write(QStringLiteral(".target.dat.fresh1.tmp"), "in use");
    // Old, but held by a writer that is still at work.
    TSafeFileWriter busy(target);
    ASSERT_TRUE(busy.open());
    makeOld(busy.TemporaryPath());
    const QString busyName = QFileInfo(busy.TemporaryPath()).fileName();

    ASSERT_TRUE(WriteFileSafely(target, "new"));
    QStringList expected{"..other.dat.1x2y3z.tmp.9q.tmp",
                         ".other.dat.1x2y3z.tmp",
                         ".target.dat.NOTOURS.tmp",
                         ".target.dat.bak.1x2y3z.tmp",
                         ".target.dat.fresh1.tmp",
                         busyName,
                         "target.dat"};
    expected.sort();
    EXPECT_EQ(names(), expected);
}

// At start the program clears its own folders of every writer's leftovers.
TEST_F(SafeFileTest, FolderSweepTakesStaleLeftoversOfEveryTargetAndNothingElse) {
    leftover(QStringLiteral(".quillane.ini.k3j4.tmp"));
    leftover(QStringLiteral(".presets.dat.zz9.tmp"));
    leftover(QStringLiteral(".a.b.c.12.tmp"));
    for (const char* kept : {".hidden.tmp", "visible.1x2.tmp", ".name.tmp.bak", "presets.dat"})
        leftover(QString::fromLatin1(kept));
    folder_.write(QStringLiteral(".fresh.dat.abc.tmp"), "in use");
    // Only the user's regular files: not a folder, not a link (nor what it points at).
    ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral(".folder.dat.abc.tmp")));
    makeOld(folder_.file(QStringLiteral(".folder.dat.abc.tmp")));
    const QString pointedAt = leftover(QStringLiteral("pointed-at"));
    ASSERT_TRUE(QFile::link(pointedAt, folder_.file(QStringLiteral(".link.dat.abc.tmp"))));
    makeOld(folder_.file(QStringLiteral(".link.dat.abc.tmp")));

    EXPECT_EQ(RemoveStaleTemporaryFiles(folder_.path()), 3);
    QStringList expected{".fresh.dat.abc.tmp", ".folder.dat.abc.tmp", ".hidden.tmp",
                         ".link.dat.abc.tmp",  ".name.tmp.bak",       "pointed-at",
                         "presets.dat",        "visible.1x2.tmp"};
    expected.sort();
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(RemoveStaleTemporaryFiles(folder_.file(QStringLiteral("missing"))), 0);
}

// In a folder shared with other programs, only the leftovers of the program's own targets.
TEST_F(SafeFileTest, FolderSweepForSomeTargetsTakesOnlyTheirs) {
    leftover(QStringLiteral(".pics-0a1b.album.k3j4.tmp"));
    leftover(QStringLiteral(".AlbumList.txt.zz9.tmp"));
    leftover(QStringLiteral(".notes.txt.k3j4.tmp"));
    leftover(QStringLiteral(".my.album.bak.k3j4.tmp"));
    EXPECT_EQ(RemoveStaleTemporaryFiles(folder_.path(), QRegularExpression(QStringLiteral(
                                                            R"(.+\.album|AlbumList\.txt)"))),
              2);
    EXPECT_EQ(names(), QStringList({".my.album.bak.k3j4.tmp", ".notes.txt.k3j4.tmp"}));
}

TEST_F(SafeFileTest, SweepByPatternTakesOnlyWholeNamesThatMatch) {
    leftover(QStringLiteral("presets.dat.Ab12Cd"));
    leftover(QStringLiteral("presets.dat.Ab12Cd.keep"));
    leftover(QStringLiteral("my-presets.dat.Ab12Cd"));
    folder_.write(QStringLiteral("presets.dat.Fresh1"), "in use");
    EXPECT_EQ(RemoveStaleFiles(folder_.path(), QRegularExpression(QStringLiteral(
                                                   R"(presets\.dat\.[A-Za-z0-9]{6})"))),
              1);
    EXPECT_EQ(names(), QStringList({"my-presets.dat.Ab12Cd", "presets.dat.Ab12Cd.keep",
                                    "presets.dat.Fresh1"}));
}

// What the writer syncs, in order: the file or folder synced, and what the target held then.
struct SyncSeen {
    bool folder;
    ino_t inode;
    QByteArray targetHeld;
};
std::vector<SyncSeen> syncsSeen;
QString syncedTarget;

int countingSync(int fd) {
    struct stat info {};
    ::fstat(fd, &info);
    QFile target(syncedTarget);
    syncsSeen.push_back({S_ISDIR(info.st_mode), info.st_ino,
                         target.open(QIODevice::ReadOnly) ? target.readAll() : QByteArray()});
    return ::fsync(fd);
}

int failingSync(int) {
    errno = EIO;
    return -1;
}

ino_t inodeOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_ino;
}

// Without the sync before the rename, a crash soon after a save can leave the new name on a
// file whose content never reached the disk; without the one after, the rename itself.
TEST_F(SafeFileTest, FileIsSyncedBeforeTheRenameAndTheFolderAfter) {
    folder_.write(QStringLiteral("target.dat"), "old");
    syncsSeen.clear();
    syncedTarget = target;
    const TSyncCall before = SetSyncCall(&countingSync);
    const TOutcome written = WriteFileSafely(target, "new");
    SetSyncCall(before);
    ASSERT_TRUE(written);
    ASSERT_EQ(syncsSeen.size(), 2u);
    EXPECT_FALSE(syncsSeen[0].folder);
    EXPECT_EQ(syncsSeen[0].inode, inodeOf(target)) << "the new file was not the one synced";
    EXPECT_EQ(syncsSeen[0].targetHeld, "old") << "synced only after the rename";
    EXPECT_TRUE(syncsSeen[1].folder);
    EXPECT_EQ(syncsSeen[1].inode, inodeOf(folder_.path()));
    EXPECT_EQ(syncsSeen[1].targetHeld, "new") << "the folder synced before the rename";

    SetSyncCall(&failingSync);
    const TOutcome failed = WriteFileSafely(target, "newer");
    SetSyncCall(before);
    EXPECT_EQ(failed.Reason(), SystemErrorText(EIO));
    EXPECT_EQ(folder_.read(QStringLiteral("target.dat")), QByteArray("new"));
    EXPECT_EQ(names(), QStringList{"target.dat"});
}

// A library that writes by name may put a new file where the writer's was (the record file
// does when it removes a record); that file is the one synced and put in place.
TEST_F(SafeFileTest, FileReplacedUnderTheTemporaryNameIsTheOneSyncedAndCommitted) {
    TSafeFileWriter writer(target);
    ASSERT_TRUE(writer.open());
    writer.write("first");
    const QString replacement = folder_.write(QStringLiteral("replacement"), "second");
    const ino_t replacementInode = inodeOf(replacement);
    ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(),
                       QFile::encodeName(writer.TemporaryPath()).constData()),
              0);
    syncsSeen.clear();
    syncedTarget = target;
    const TSyncCall before = SetSyncCall(&countingSync);
    const bool committed = writer.Commit();
    SetSyncCall(before);
    ASSERT_TRUE(committed);
    ASSERT_FALSE(syncsSeen.empty());
    EXPECT_EQ(syncsSeen.front().inode, replacementInode);
    EXPECT_EQ(folder_.read(QStringLiteral("target.dat")), QByteArray("second"));
    EXPECT_EQ(names(), QStringList{"target.dat"});
}

} // namespace

namespace {

// Writes half of what is asked (at least a byte) the first time, all of it afterwards, as a
// file system under pressure may.
ssize_t halfThenTheRest(int fd, const void* data, size_t count, off_t offset) {
    static bool first = true;
    const size_t now = std::exchange(first, false) ? std::max<size_t>(count / 2, 1) : count;
    return ::pwrite(fd, data, now, offset);
}

} // namespace

TEST_F(SafeFileTest, AShortWriteIsCarriedOnWhereItStopped) {
    const QString path = folder_.write(QStringLiteral("data.bin"), QByteArray(4, '.'));
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const TWriteCall before = SetWriteCall(&halfThenTheRest);
    const TOutcome written = WriteAllAt(fd, "0123456789", 10, 4);
    SetWriteCall(before);
    ::close(fd);
    EXPECT_TRUE(written) << written.Reason().toStdString();
    EXPECT_EQ(folder_.read(QStringLiteral("data.bin")), QByteArray("....0123456789"));
}

TEST_F(SafeFileTest, ARewrittenFileKeepsItsRightsButNoSetId) {
    folder_.write(QStringLiteral("target.dat"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 06751), 0);
    ASSERT_TRUE(WriteFileSafely(target, "new"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0751u);
}

TEST_F(SafeFileTest, ADanglingLinkIsWrittenThroughToWhereItPoints) {
    const QString real = folder_.file(QStringLiteral("sub/real.dat"));
    QDir().mkpath(folder_.file(QStringLiteral("sub")));
    ASSERT_TRUE(QFile::link(QStringLiteral("sub/real.dat"), target)); // relative, as ln -s makes
    ASSERT_TRUE(WriteFileSafely(target, "through"));
    EXPECT_TRUE(QFileInfo(target).isSymLink());
    EXPECT_EQ(folder_.read(QStringLiteral("sub/real.dat")), QByteArray("through"));
    EXPECT_TRUE(QFileInfo(real).isFile());
}

// What is no file of ours (a FIFO, a folder) is never replaced by one.
TEST_F(SafeFileTest, WhatIsNoRegularFileIsRefusedWithWhatItIs) {
    const QString fifo = folder_.file(QStringLiteral("pipe"));
    ASSERT_TRUE(MakeFifo(fifo));
    const QString folder = folder_.file(QStringLiteral("folder"));
    QDir().mkpath(folder);
    const QString devZero = folder_.file(QStringLiteral("zero"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), devZero));
    for (const auto& [path, shows] :
         {std::pair{fifo, "FIFO"}, std::pair{folder, "folder"}, std::pair{devZero, "device"}}) {
        SCOPED_TRACE(shows);
        const TOutcome written = WriteFileSafely(path, "x");
        EXPECT_FALSE(written);
        EXPECT_TRUE(written.Reason().contains(QLatin1String(shows)))
            << written.Reason().toStdString();
    }
    EXPECT_TRUE(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFileInfo(devZero).isSymLink());
    EXPECT_EQ(QDir(folder_.path())
                  .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDir::Name),
              (QStringList{"folder", "pipe", "zero"}));
}

// A write into a folder of the user's (a PDF beside the user's files) is noted in the
// journal while it is at work; what a killed writer left there goes at the next start, and
// nothing else of that folder does.
TEST_F(SafeFileTest, TheJournalLeadsTheCleanUpToWhatKilledWritersLeft) {
    const QString journal = folder_.file(QStringLiteral("journal"));
    const QString documents = folder_.file(QStringLiteral("documents"));
    QDir().mkpath(documents);
    SetWriteJournal(journal);
    {
        TSafeFileWriter writer(documents + QStringLiteral("/album.pdf"));
        ASSERT_TRUE(writer.open());
        const QStringList notes = QDir(journal).entryList(QDir::Files);
        ASSERT_EQ(notes.size(), 1);
        QFile note(QDir(journal).filePath(notes.first()));
        ASSERT_TRUE(note.open(QIODevice::ReadOnly));
        EXPECT_EQ(QFile::decodeName(note.readAll()), writer.TemporaryPath());
        writer.write("%PDF");
        ASSERT_TRUE(writer.Commit());
    }
    EXPECT_TRUE(QDir(journal).entryList(QDir::Files).isEmpty()) << "the note goes with the write";
    SetWriteJournal(QString());

    // As a run killed in the middle of a write left things: the note and the temporary file.
    const QString left = leftover(QStringLiteral("documents/.album.pdf.k3x9.tmp"));
    const QString someoneElses = leftover(QStringLiteral("documents/.notes.txt.a1b2.tmp"));
    const QString note =
        folder_.write(QStringLiteral("journal/abc.writing"), QFile::encodeName(left));
    makeOld(note);
    EXPECT_EQ(RemoveJournalledLeftovers(journal), 1);
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo::exists(someoneElses));
    EXPECT_FALSE(QFileInfo::exists(note));
}

// Another user who may write into a shared folder (a sticky one that everyone writes to, as
// /tmp) can put a link there under the name that the user is about to write; followed, it
// would have the user's own file overwritten. Making a link of another user's takes root.
TEST_F(SafeFileTest, ALinkThatAnotherUserPlantedIsNotWrittenThrough) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a link that another user owns can only be made as root";
    const uid_t me = ::geteuid();
    constexpr uid_t other = 65534;
    constexpr auto shared = TLinkTrust::SharedFolders;
    constexpr auto own = TLinkTrust::OwnLinksOnly;
    // The link points at a file of the user's, at a name where nothing is yet, or at a folder
    // of the user's through which the file is written.
    enum class Points { AtFile, AtNothing, AtFolder };
    struct Case {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        Points points;
        TLinkTrust trust;
        bool followed;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"another's link in a sticky folder that everyone writes to", 01777, me, other,
              Points::AtFile, shared, false},
             {"another's dangling link there", 01777, me, other, Points::AtNothing, shared, false},
             {"another's link to a folder there, on the way to the file", 01777, me, other,
              Points::AtFolder, shared, false},
             {"the folder owner's link there", 01777, other, other, Points::AtFile, shared, true},
             {"the user's own link there", 01777, other, me, Points::AtFile, shared, true},
             {"another's link in a folder that everyone writes to, not sticky", 0777, me, other,
              Points::AtFile, shared, true},
             {"another's link in a sticky folder that only its owner writes to", 01755, me, other,
              Points::AtFile, shared, true},
             {"another's link at the name of a file of the program's own", 0755, me, other,
              Points::AtFile, own, false},
             {"the folder owner's link at such a name in a shared folder", 01777, other, other,
              Points::AtFile, own, false},
             {"the user's own link at such a name", 01777, other, me, Points::AtFile, own, true},
             {"another's link to a folder on the way to such a file, not shared", 0755, me, other,
              Points::AtFolder, own, true},
         }) {
        SCOPED_TRACE(c.what);
        TempFolder place;
        const QString folder = place.file(QStringLiteral("shared"));
        const QString victims = place.file(QStringLiteral("mine"));
        const QString victim = place.write(QStringLiteral("mine/photo.jpg"), "mine");
        QDir().mkpath(folder);
        const QByteArray nativeFolder = QFile::encodeName(folder);
        ASSERT_EQ(::chown(nativeFolder.constData(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(::chmod(nativeFolder.constData(), c.folderMode), 0);
        const bool toFolder = c.points == Points::AtFolder;
        const QString link = folder + (toFolder ? QStringLiteral("/pics") : QStringLiteral("/out"));
        const QString pointedAt = c.points == Points::AtFile ? victim
                                  : toFolder                 ? victims
                                                             : victims + QStringLiteral("/new.pdf");
        ASSERT_TRUE(QFile::link(pointedAt, link));
        ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), c.linkOwner, c.linkOwner), 0);
        const QString written = toFolder ? link + QStringLiteral("/out") : link;
        const QString landed = c.points == Points::AtFile ? victim
                               : toFolder                 ? victims + QStringLiteral("/out")
                                                          : pointedAt;

        const TOutcome outcome = WriteFileSafely(written, "new", c.trust);

        EXPECT_EQ(bool(outcome), c.followed) << outcome.Reason().toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        if (c.followed) {
            EXPECT_EQ(place.read(QDir(place.path()).relativeFilePath(landed)), "new");
            continue;
        }
        EXPECT_TRUE(outcome.Reason().contains(link)) << outcome.Reason().toStdString();
        EXPECT_TRUE(outcome.Reason().contains(QLatin1String("nobody")))
            << outcome.Reason().toStdString();
        EXPECT_EQ(place.read(QStringLiteral("mine/photo.jpg")), "mine");
        EXPECT_EQ(QDir(victims).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"photo.jpg"});
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                         QDir::NoDotAndDotDot),
                  QStringList{QFileInfo(link).fileName()});
    }
}
