#include "platform/safefile.h"

#include "platform/i18n.h"
#include "platform/regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<TSyncCall> syncCall{&::fsync};
std::atomic<TWriteCall> writeCall{&::pwrite};

int syncFile(int fd) {
    return syncCall.load()(fd) == 0 ? 0 : errno;
}

timespec now() {
    timespec time{};
    ::clock_gettime(CLOCK_REALTIME, &time);
    return time;
}

// Taken when the program is loaded: whatever was last written before it cannot be the work
// of this process.
const timespec processStart = now();

bool olderThanProcess(const timespec& modified) {
    return modified.tv_sec < processStart.tv_sec ||
           (modified.tv_sec == processStart.tv_sec && modified.tv_nsec < processStart.tv_nsec);
}

// The random part of a writer's temporary name: a 32-bit number in base 36.
bool isRandomPart(const char* text, size_t length) {
    if (length == 0 || length > 13)
        return false;
    return std::all_of(text, text + length,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

constexpr char TemporarySuffix[] = ".tmp";
constexpr qsizetype TemporarySuffixLength = sizeof TemporarySuffix - 1;

// Whether name (no folder) is what a writer names its temporary files:
// ".<target's name>.<random>.tmp".
bool isWriterTemporary(const QByteArray& name) {
    if (!name.startsWith('.') || !name.endsWith(TemporarySuffix))
        return false;
    const qsizetype end = name.size() - TemporarySuffixLength;
    const qsizetype dot = name.lastIndexOf('.', end - 1);
    return dot > 1 && isRandomPart(name.constData() + dot + 1, size_t(end - dot - 1));
}

// The folder of an absolute path.
QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// Removes the file when it is the user's own regular file, older than this process and held
// by no writer. The lock is tried on the file that was opened, and the name is removed only
// while it still names that file.
bool removeIfStale(int folder, const char* name) {
    const int fd =
        ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat opened;
    struct stat named;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
        olderThanProcess(opened.st_mtim) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        removed = ::unlinkat(folder, name, 0) == 0;
    ::close(fd);
    return removed;
}

// Removes the stale files of the folder whose names pass the test.
int removeStale(const QByteArray& folder, const std::function<bool(const QByteArray&)>& wanted) {
    DIR* listing = ::opendir(folder.constData());
    if (listing == nullptr)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (wanted(name) && removeIfStale(::dirfd(listing), entry->d_name))
            ++removed;
    }
    ::closedir(listing);
    return removed;
}

// 0 when all was written, else the errno of the write that failed.
int writeAllAt(int fd, const char* data, qint64 count, qint64 offset) {
    while (count > 0) {
        const ssize_t done = writeCall.load()(fd, data, static_cast<size_t>(count), offset);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A regular file that takes nothing without saying why has no room left.
        if (done == 0)
            return ENOSPC;
        data += done;
        count -= done;
        offset += done;
    }
    return 0;
}

// The name of the user with that number, for a message; the number when it has none.
QString userName(uid_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    std::array<char, 4096> buffer{};
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

// Why the link may not be followed for a write, or an empty text when it may. atTheName: the
// link stands at the name of the file written (or is one that such a link leads to), rather
// than on the way to its folder.
QString linkRefusal(const QByteArray& link, const struct stat& linkInfo, const struct stat& folder,
                    TLinkTrust trust, bool atTheName) {
    const uid_t user = ::geteuid();
    if (linkInfo.st_uid == user)
        return {};
    if (trust == TLinkTrust::OwnLinksOnly && atTheName)
        return tr_("\"%1\" is a link that the user %2 made. The program writes its own files "
                   "through no link but yours, so nothing was written.")
            .arg(QFile::decodeName(link), userName(linkInfo.st_uid));
    const bool everyoneWrites = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    if (!everyoneWrites || linkInfo.st_uid == folder.st_uid)
        return {};
    return tr_("\"%1\" is a link that the user %2 made in a folder that everyone may write to. "
               "It was not followed, so that no file it points to is overwritten, and nothing "
               "was written.")
        .arg(QFile::decodeName(link), userName(linkInfo.st_uid));
}

// Where the bytes for target go (see TLinkTrust), or why they may not go anywhere.
struct TResolved {
    QByteArray path;
    QString refusal; // a link that may not be followed
    int error = 0;   // the path cannot be followed (a loop of links)
};

bool onlySeparators(const std::deque<QByteArray>& parts) {
    return std::all_of(parts.begin(), parts.end(),
                       [](const QByteArray& part) { return part.isEmpty() || part == "."; });
}

// Follows the path a part at a time, as the system does, so that every link on the way is
// seen with the folder it stands in: a path resolved in one step (realpath) would tell
// nothing of the links it passed. What is not there yet is taken as it stands: a missing
// folder is reported when the temporary file cannot be made.
TResolved resolveForWrite(const QString& target, TLinkTrust trust) {
    TResolved result;
    const QByteArray absolute = QFile::encodeName(QFileInfo(target).absoluteFilePath());
    std::deque<QByteArray> pending;
    for (const QByteArray& part : absolute.split('/'))
        pending.push_back(part);
    QByteArray done; // resolved so far, without links; empty for the root
    int links = 0;
    while (!pending.empty()) {
        const QByteArray part = pending.front();
        pending.pop_front();
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            done.truncate(std::max<qsizetype>(done.lastIndexOf('/'), 0));
            continue;
        }
        const QByteArray next = done + '/' + part;
        struct stat st {};
        if (::lstat(next.constData(), &st) != 0) {
            done = next;
            for (const QByteArray& rest : pending)
                if (!rest.isEmpty() && rest != ".")
                    done += '/' + rest;
            break;
        }
        if (!S_ISLNK(st.st_mode)) {
            done = next;
            continue;
        }
        struct stat folder {};
        if (::stat(done.isEmpty() ? "/" : done.constData(), &folder) != 0) {
            result.error = errno;
            return result;
        }
        result.refusal = linkRefusal(next, st, folder, trust, onlySeparators(pending));
        if (!result.refusal.isEmpty())
            return result;
        // As many as the system follows in one path.
        if (++links > 40) {
            result.error = ELOOP;
            return result;
        }
        std::array<char, PATH_MAX> content{};
        const ssize_t length = ::readlink(next.constData(), content.data(), content.size());
        if (length < 0 || size_t(length) >= content.size()) {
            result.error = length < 0 ? errno : ENAMETOOLONG;
            return result;
        }
        const QByteArray linked(content.data(), length);
        if (linked.startsWith('/'))
            done.clear();
        const QByteArrayList parts = linked.split('/');
        for (auto part = parts.rbegin(); part != parts.rend(); ++part)
            pending.push_front(*part);
    }
    result.path = done.isEmpty() ? QByteArray("/") : done;
    return result;
}

// 0 when the folder's entries (the rename) are on disk, else the errno.
int syncFolder(const QByteArray& folder) {
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return errno;
    int result = 0;
    // Some file systems cannot sync a folder at all; there the rename is as safe as it gets.
    if (const int error = syncFile(dir); error != 0 && error != EINVAL && error != ENOTSUP)
        result = error;
    ::close(dir);
    return result;
}

QMutex journalMutex;
QByteArray journalFolder; // guarded by journalMutex

// How much of the target's name a temporary name keeps: short enough that the longest name a
// folder takes still leaves room for the rest.
constexpr qsizetype NameKept = 200;

// Whether name is the temporary file of a writer for the target named targetName, or of a
// writer that wrote into such a temporary file (".<temporary name>.<random>.tmp"), and so on.
bool isTemporaryOf(const QByteArray& name, const QByteArray& targetName) {
    QByteArray inner = name;
    while (isWriterTemporary(inner)) {
        const qsizetype randomStart =
            inner.lastIndexOf('.', inner.size() - TemporarySuffixLength - 1);
        inner = inner.mid(1, randomStart - 1);
        if (inner == targetName.left(NameKept))
            return true;
    }
    return false;
}

constexpr char NoteSuffix[] = ".writing";

} // namespace

QString SystemErrorText(int errorNumber) {
    char buffer[256];
    return QString::fromLocal8Bit(strerror_r(errorNumber, buffer, sizeof buffer));
}

TOutcome WriteAllAt(int fd, const char* data, qint64 count, qint64 offset) {
    const int error = writeAllAt(fd, data, count, offset);
    return error == 0 ? TOutcome::Success() : TOutcome::Failure(SystemErrorText(error));
}

TSafeFileWriter::TSafeFileWriter(const QString& target, TLinkTrust trust)
    : target_(target), trust_(trust) {}

TSafeFileWriter::~TSafeFileWriter() {
    discard();
}

bool TSafeFileWriter::open(OpenMode mode) {
    if (fd_ >= 0 || (mode & ~Unbuffered) != WriteOnly) {
        fail(EINVAL);
        return false;
    }
    const TResolved resolved = resolveForWrite(target_, trust_);
    if (!resolved.refusal.isEmpty()) {
        failWith(resolved.refusal);
        return false;
    }
    if (resolved.error != 0) {
        fail(resolved.error);
        return false;
    }
    resolved_ = resolved.path;
    // A FIFO, a device or a folder in the target's place is no file of ours to replace.
    struct stat old;
    const bool haveOld = ::stat(resolved_.constData(), &old) == 0;
    if (haveOld && !S_ISREG(old.st_mode)) {
        failWith(NotRegularFileMessage(QFile::decodeName(resolved_)));
        return false;
    }
    const QByteArray folder = folderOf(resolved_);
    const QByteArray name = resolved_.mid(resolved_.lastIndexOf('/') + 1);
    const QByteArray prefix = '.' + name.left(NameKept) + '.';
    removeStale(folder, [&name](const QByteArray& entry) { return isTemporaryOf(entry, name); });
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        tempPath_ = (folder == "/" ? QByteArray() : folder) + '/' + prefix +
                    QByteArray::number(QRandomGenerator::global()->generate(), 36) +
                    TemporarySuffix;
        // The system's usual rights for a new file (umask applied); an existing file's own
        // rights are carried over below.
        fd_ = ::open(tempPath_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        const int error = errno;
        tempPath_.clear();
        fail(error);
        return false;
    }
    // Held until the file is renamed or removed, so that no clean-up takes it meanwhile;
    // the system lets it go with the process, however that ends.
    ::flock(fd_, LOCK_EX | LOCK_NB);
    // The old file's rights go over, but never set-user-ID or set-group-ID: a file that this
    // program wrote is no program of anyone's.
    if (haveOld)
        ::fchmod(fd_, old.st_mode & 07777 & ~mode_t(S_ISUID | S_ISGID));
    noteWriteUnderWay();
    failed_ = false;
    end_ = 0;
    setErrorString(QString());
    return QIODevice::open(WriteOnly | Unbuffered);
}

qint64 TSafeFileWriter::readData(char*, qint64) {
    return -1;
}

qint64 TSafeFileWriter::writeData(const char* data, qint64 maxSize) {
    if (failed_ || fd_ < 0)
        return -1;
    const qint64 at = pos();
    const int error = writeAllAt(fd_, data, maxSize, at);
    if (error != 0) {
        fail(error);
        return -1;
    }
    end_ = std::max(end_, at + maxSize);
    return maxSize;
}

void TSafeFileWriter::fail(int errorNumber) {
    failWith(SystemErrorText(errorNumber));
}

void TSafeFileWriter::failWith(const QString& reason) {
    // The first reason is the one that matters; later ones follow from it.
    if (!failed_)
        setErrorString(reason);
    failed_ = true;
}

bool TSafeFileWriter::Commit() {
    if (fd_ < 0 || failed_) {
        if (!failed_)
            fail(EBADF);
        discard();
        return false;
    }
    if (const int error = syncTemporaryFile(); error != 0) {
        fail(error);
        discard();
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    // Some file systems report a failed write only when the file is closed.
    if (::close(fd) != 0) {
        fail(errno);
        discard();
        return false;
    }
    // The name itself is replaced, never followed: a link put there since open is gone
    // with the rename, and what it points to stays as it was.
    if (::rename(tempPath_.constData(), resolved_.constData()) != 0) {
        fail(errno);
        discard();
        return false;
    }
    tempPath_.clear();
    dropNote();
    QIODevice::close();
    const int error = syncFolder(folderOf(resolved_));
    if (error != 0) {
        fail(error);
        return false;
    }
    return true;
}

int TSafeFileWriter::syncTemporaryFile() {
    struct stat own;
    struct stat named;
    if (::fstat(fd_, &own) != 0 || ::lstat(tempPath_.constData(), &named) != 0)
        return errno;
    if (own.st_dev == named.st_dev && own.st_ino == named.st_ino)
        return syncFile(fd_);
    // A library that writes by name has put a new file in the place of this writer's own.
    const int other = ::open(tempPath_.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (other < 0)
        return errno;
    const int error = syncFile(other);
    ::close(other);
    return error;
}

void TSafeFileWriter::Cancel() {
    discard();
}

void TSafeFileWriter::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.isEmpty()) {
        ::unlink(tempPath_.constData());
        tempPath_.clear();
    }
    dropNote();
    if (isOpen())
        QIODevice::close();
}

TOutcome WriteFileSafely(const QString& path, const QByteArray& bytes, TLinkTrust trust) {
    TSafeFileWriter writer(path, trust);
    if (!writer.open() || writer.write(bytes) != bytes.size() || !writer.Commit())
        return TOutcome::Failure(writer.errorString());
    return TOutcome::Success();
}

int RemoveStaleTemporaryFiles(const QString& folder, const QRegularExpression& targetNames) {
    const QRegularExpression whole(QRegularExpression::anchoredPattern(targetNames.pattern()),
                                   targetNames.patternOptions());
    const bool anyTarget = targetNames.pattern().isEmpty();
    return removeStale(QFile::encodeName(folder), [&](const QByteArray& name) {
        if (!isWriterTemporary(name))
            return false;
        if (anyTarget)
            return true;
        // ".<target>.<random>.tmp"
        const qsizetype randomStart =
            name.lastIndexOf('.', name.size() - TemporarySuffixLength - 1);
        return whole.match(QFile::decodeName(name.mid(1, randomStart - 1))).hasMatch();
    });
}

int RemoveStaleFiles(const QString& folder, const QRegularExpression& names) {
    const QRegularExpression whole(QRegularExpression::anchoredPattern(names.pattern()),
                                   names.patternOptions());
    return removeStale(QFile::encodeName(folder), [&whole](const QByteArray& name) {
        return whole.match(QFile::decodeName(name)).hasMatch();
    });
}

TSyncCall SetSyncCall(TSyncCall call) {
    return syncCall.exchange(call);
}

void SetWriteJournal(const QString& folder) {
    const QMutexLocker lock(&journalMutex);
    journalFolder = folder.isEmpty() ? QByteArray() : QFile::encodeName(folder);
}

void TSafeFileWriter::noteWriteUnderWay() {
    QByteArray folder;
    {
        const QMutexLocker lock(&journalMutex);
        folder = journalFolder;
    }
    if (folder.isEmpty())
        return;
    ::mkdir(folder.constData(), 0700);
    // A note that cannot be made costs only the clean-up after a crash; the write goes on.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QByteArray note = folder + '/' +
                                QByteArray::number(QRandomGenerator::global()->generate64(), 36) +
                                NoteSuffix;
        const int fd = ::open(note.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return;
        }
        const int error = writeAllAt(fd, tempPath_.constData(), tempPath_.size(), 0);
        ::close(fd);
        if (error != 0) {
            ::unlink(note.constData());
            return;
        }
        notePath_ = note;
        return;
    }
}

void TSafeFileWriter::dropNote() {
    if (notePath_.isEmpty())
        return;
    ::unlink(notePath_.constData());
    notePath_.clear();
}

int RemoveJournalledLeftovers(const QString& journal) {
    const QByteArray folder = QFile::encodeName(journal);
    DIR* listing = ::opendir(folder.constData());
    if (listing == nullptr)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray noteName(entry->d_name);
        if (!noteName.endsWith(NoteSuffix))
            continue;
        const QString notePath = QFile::decodeName(folder + '/' + noteName);
        struct stat note;
        if (::fstatat(::dirfd(listing), entry->d_name, &note, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(note.st_mode) || note.st_uid != ::geteuid() || !olderThanProcess(note.st_mtim))
            continue;
        QByteArray named;
        if (!ReadRegularFile(notePath, 4096, named))
            continue;
        const QByteArray name = named.mid(named.lastIndexOf('/') + 1);
        const QByteArray place = named.left(named.lastIndexOf('/'));
        if (named.startsWith('/') && isWriterTemporary(name)) {
            const int dir = ::open(place.isEmpty() ? "/" : place.constData(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir >= 0) {
                if (removeIfStale(dir, name.constData()))
                    ++removed;
                struct stat left;
                // Kept while its file is still there: a writer of another running copy of
                // the program may be at work on it.
                if (::fstatat(dir, name.constData(), &left, AT_SYMLINK_NOFOLLOW) != 0 &&
                    errno == ENOENT)
                    ::unlinkat(::dirfd(listing), entry->d_name, 0);
                ::close(dir);
                continue;
            }
        }
        // A note that names nothing of a writer's, or a folder that is gone, has done its work.
        ::unlinkat(::dirfd(listing), entry->d_name, 0);
    }
    ::closedir(listing);
    return removed;
}

TWriteCall SetWriteCall(TWriteCall call) {
    return writeCall.exchange(call);
}
