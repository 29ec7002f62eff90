#include "platform/safefile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// 0 when all was written, else the errno of the write that failed.
int writeAllAt(int fd, const char* data, qint64 count, qint64 offset) {
    while (count > 0) {
        const ssize_t done = ::pwrite(fd, data, static_cast<size_t>(count), offset);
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

// Where the bytes finally go: through a link to the file it names, as an editor would, so
// that the link stays a link.
QString resolvedTarget(const QString& target) {
    const QFileInfo info(target);
    if (info.isSymLink()) {
        const QString linked = info.canonicalFilePath();
        if (!linked.isEmpty())
            return linked;
    }
    return info.absoluteFilePath();
}

// 0 when the folder's entries (the rename) are on disk, else the errno.
int syncFolder(const QByteArray& folder) {
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return errno;
    int result = 0;
    // Some file systems cannot sync a folder at all; there the rename is as safe as it gets.
    if (::fsync(dir) != 0 && errno != EINVAL && errno != ENOTSUP)
        result = errno;
    ::close(dir);
    return result;
}

} // namespace

QString SystemErrorText(int errorNumber) {
    char buffer[256];
    return QString::fromLocal8Bit(strerror_r(errorNumber, buffer, sizeof buffer));
}

QString UnreportedWriteFailure(const QString& path) {
    struct statvfs room;
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (::statvfs(folder.constData(), &room) == 0 && room.f_bavail == 0)
        return SystemErrorText(ENOSPC);
    return SystemErrorText(EIO);
}

TOutcome WriteAllAt(int fd, const char* data, qint64 count, qint64 offset) {
    const int error = writeAllAt(fd, data, count, offset);
    return error == 0 ? TOutcome::Success() : TOutcome::Failure(SystemErrorText(error));
}

TSafeFileWriter::TSafeFileWriter(const QString& target) : target_(target) {}

TSafeFileWriter::~TSafeFileWriter() {
    discard();
}

bool TSafeFileWriter::open(OpenMode mode) {
    if (fd_ >= 0 || (mode & ~Unbuffered) != WriteOnly) {
        fail(EINVAL);
        return false;
    }
    const QFileInfo target(resolvedTarget(target_));
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    // Short enough that the longest name a folder takes still leaves room for the suffix.
    const QByteArray base = QFile::encodeName(target.fileName()).left(200);
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        tempPath_ = folder + "/." + base + '.' +
                    QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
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
    struct stat old;
    if (::stat(QFile::encodeName(target.absoluteFilePath()).constData(), &old) == 0 &&
        S_ISREG(old.st_mode))
        ::fchmod(fd_, old.st_mode & 07777);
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
    // The first reason is the one that matters; later ones follow from it.
    if (!failed_)
        setErrorString(SystemErrorText(errorNumber));
    failed_ = true;
}

bool TSafeFileWriter::Commit() {
    if (fd_ < 0 || failed_) {
        if (!failed_)
            fail(EBADF);
        discard();
        return false;
    }
    if (::fsync(fd_) != 0) {
        fail(errno);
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
    const QString target = resolvedTarget(target_);
    if (::rename(tempPath_.constData(), QFile::encodeName(target).constData()) != 0) {
        fail(errno);
        discard();
        return false;
    }
    tempPath_.clear();
    QIODevice::close();
    const int error = syncFolder(QFile::encodeName(QFileInfo(target).absolutePath()));
    if (error != 0) {
        fail(error);
        return false;
    }
    return true;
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
    if (isOpen())
        QIODevice::close();
}

TOutcome WriteFileSafely(const QString& path, const QByteArray& bytes) {
    TSafeFileWriter writer(path);
    if (!writer.open() || writer.write(bytes) != bytes.size() || !writer.Commit())
        return TOutcome::Failure(writer.errorString());
    return TOutcome::Success();
}
