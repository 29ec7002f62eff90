#pragma once

#include "platform/outcome.h"

#include <QByteArray>
#include <QString>
#include <chrono>

// Two copies of the program may change one file at the same time (the settings, the presets):
// each change reads the whole file, edits it and writes it back, so that without a lock the
// later write drops what the earlier one added. Every such change holds a TFileLock on the
// file from before it reads the file until the new content is in its place.
//
// The lock is the system's advisory lock (flock) on "<file>.lock" beside the file, not a lock
// file whose being there is the lock: the system lets the lock go when its holder ends,
// however it ends (a crash, a kill), so no lock outlives its copy of the program and nothing
// has to guess whether one that was left behind is stale. The holder removes the lock file
// before it lets go, and a lock is held only once the name still names the file that was
// locked, so that two copies never hold locks on two different files of one name; a lock
// file that a crash left goes with the next change. A holder that does not let go (a copy
// hung on a file server, stopped in a debugger) is waited for a few seconds; then the lock
// fails with a message that names the lock file, and the change is not made. (A copy that is
// busy changing the file lets go after each change and starts the wait anew.) Two locks of one
// file exclude each other within one process too, on any threads.
class TFileLock {
public:
    // Takes the lock of file, waiting at most LockPatience for another holder.
    explicit TFileLock(const QString& file);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    // Success while the lock is held; else why it could not be taken (the lock file cannot be
    // made or opened, is a link or no regular file, or another holder kept it).
    const TOutcome& Taken() const { return taken_; }

private:
    QByteArray path_;
    int fd_ = -1;
    TOutcome taken_ = TOutcome::Success();
};

// How long a lock is waited for, a few seconds unless replaced; a test shortens it. Returns
// what was in force.
std::chrono::milliseconds SetLockPatience(std::chrono::milliseconds patience);
