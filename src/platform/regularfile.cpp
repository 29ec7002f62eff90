/*
 * Gives the program's own files a way in that refuses anything but a regular file. OpenRegularFile
 * checks the type by name, opens without waiting, checks the open descriptor again and only then
 * clears the non-blocking flag. ReadRegularFile reads through it and keeps the result within
 * maxBytes even when the file changes size during the read. NotRegularFileMessage words each
 * refusal, using NonRegularFileKind, which maps the file type through kindOf.
 */
#include "platform/regularfile.h"

#include "platform/i18n.h"
#include "platform/safefile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An empty text stands for a regular file. Any type not named here falls to the generic words at
// the end.
QString kindOf(mode_t mode) {
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return tr_("a folder");
    if (S_ISFIFO(mode))
        return tr_("a FIFO (named pipe)");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return tr_("a device");
    if (S_ISSOCK(mode))
        return tr_("a socket");
    return tr_("no regular file");
}

} // namespace

QString NonRegularFileKind(const QString& path) {
    struct stat st {};
    // A path that stat cannot reach gives the same empty text as a regular file does.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return kindOf(st.st_mode);
}

QString NotRegularFileMessage(const QString& path) {
    QString kind = NonRegularFileKind(path);
    // Covers a path that vanished or turned regular between the caller's check and this call, so
    // the message never has a blank where the kind belongs.
    if (kind.isEmpty())
        kind = tr_("no regular file");
    return tr_("\"%1\" is %2, not a regular file.").arg(path, kind);
}

int OpenRegularFile(const QString& path, int flags, QString* why, int* error) {
    const QByteArray native = QFile::encodeName(path);
    const auto refuse = [&](int number, const QString& reason) {
        if (why)
            *why = reason;
        if (error)
            *error = number;
        return -1;
    };
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        const int number = errno;
        return refuse(number, SystemErrorText(number));
    }
    if (!S_ISREG(st.st_mode))
        return refuse(EINVAL, NotRegularFileMessage(path));
    // O_NONBLOCK keeps the open from waiting on a FIFO swapped in after the stat. O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int fd = ::open(native.constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int number = errno;
        return refuse(number, SystemErrorText(number));
    }
    // This checks the object actually opened, not whatever the name points to now.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(EINVAL, NotRegularFileMessage(path));
    }
    // Reads and writes of a regular file never wait anyway; the flag goes so that nothing
    // downstream mistakes it for a pipe's.
    const int status = ::fcntl(fd, F_GETFL);
    // If F_GETFL fails, the flag stays set, yet the descriptor is still returned.
    if (status >= 0)
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

TOutcome ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes) {
    bytes.clear();
    QString why;
    const int fd = OpenRegularFile(path, O_RDONLY, &why);
    if (fd < 0)
        return TOutcome::Failure(why);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size > maxBytes) {
        ::close(fd);
        return TOutcome::Failure(tr_("\"%1\" is larger than %2 bytes.").arg(path).arg(maxBytes));
    }
    QByteArray content;
    content.resize(qsizetype(st.st_size));
    qint64 done = 0;
    // A file that grows while it is read is read up to the size it had, and one step more to
    // notice that it went on: what is past maxBytes is refused as above.
    while (true) {
        if (done == content.size()) {
            if (content.size() > maxBytes)
                break;
            // For example, with maxBytes 100 and a 100-byte file, the buffer grows to 101 and the
            // next read returns 0, so the read ends at 100. If the file grew by a byte, done
            // reaches 101 and is refused below.
            content.resize(std::min<qint64>(maxBytes + 1, content.size() + 4096));
        }
        const ssize_t n = ::read(fd, content.data() + done, size_t(content.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int number = errno;
            ::close(fd);
            return TOutcome::Failure(SystemErrorText(number));
        }
        if (n == 0)
            break;
        done += n;
    }
    ::close(fd);
    if (done > maxBytes)
        return TOutcome::Failure(tr_("\"%1\" is larger than %2 bytes.").arg(path).arg(maxBytes));
    // Trims the buffer to what was actually read, in case the file shrank since fstat.
    content.resize(qsizetype(done));
    bytes = std::move(content);
    return TOutcome::Success();
}
