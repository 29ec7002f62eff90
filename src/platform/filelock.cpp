#include "platform/filelock.h"

#include "platform/i18n.h"
#include "platform/regularfile.h"
#include "platform/safefile.h"

#include <QFile>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

std::atomic<std::chrono::milliseconds> patience{5s};

// Opens the lock file without following a link at its name, which someone else may have put
// there, and without waiting on a FIFO; a file of another user's is locked for reading.
int openLockFile(const QByteArray& path, QString& why) {
    constexpr int Common = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | Common, 0666);
    if (fd < 0 && errno == EACCES)
        fd = ::open(path.constData(), O_RDONLY | Common);
    if (fd < 0) {
        why = tr_("The lock file \"%1\" cannot be opened: %2")
                  .arg(QFile::decodeName(path), SystemErrorText(errno));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = NotRegularFileMessage(QFile::decodeName(path));
        return -1;
    }
    return fd;
}

// Whether the name still names the open file: a holder that was done removed it meanwhile.
bool stillNamed(int fd, const QByteArray& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

TFileLock::TFileLock(const QString& file) : path_(QFile::encodeName(file) + ".lock") {
    const std::chrono::milliseconds wait = patience.load();
    auto deadline = std::chrono::steady_clock::now() + wait;
    // Tried again and again rather than waited for in the system, so that the wait has an end.
    // The end is for a holder that does not let go: one that is busy lets go after each
    // change, and takes a new lock file for the next, so a new lock file starts the wait anew.
    struct stat waitedOn {};
    while (true) {
        QString why;
        fd_ = openLockFile(path_, why);
        if (fd_ < 0) {
            taken_ = TOutcome::Failure(why);
            return;
        }
        struct stat opened {};
        if (::fstat(fd_, &opened) == 0 &&
            (opened.st_dev != waitedOn.st_dev || opened.st_ino != waitedOn.st_ino)) {
            waitedOn = opened;
            deadline = std::chrono::steady_clock::now() + wait;
        }
        int error = 0;
        do
            error = ::flock(fd_, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
        while (error == EINTR);
        if (error == 0 && stillNamed(fd_, path_))
            return;
        ::close(fd_);
        fd_ = -1;
        if (error != 0 && error != EWOULDBLOCK) {
            taken_ = TOutcome::Failure(tr_("The lock file \"%1\" cannot be locked: %2")
                                           .arg(QFile::decodeName(path_), SystemErrorText(error)));
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            taken_ = TOutcome::Failure(
                tr_("Another program, perhaps a second copy of this one, has held the lock "
                    "\"%1\" for %2 seconds and is still changing the file. Try again once it is "
                    "done.")
                    .arg(QFile::decodeName(path_))
                    .arg(std::chrono::duration<double>(wait).count()));
            return;
        }
        if (error != 0)
            std::this_thread::sleep_for(10ms);
    }
}

TFileLock::~TFileLock() {
    if (fd_ < 0)
        return;
    // Removed while still held, so that no one takes the lock of a file that is no longer
    // there; closing the file lets the lock go.
    ::unlink(path_.constData());
    ::close(fd_);
}

std::chrono::milliseconds SetLockPatience(std::chrono::milliseconds wait) {
    return patience.exchange(wait);
}
