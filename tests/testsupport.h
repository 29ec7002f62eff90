#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <thread>
#include <vector>

// A temporary folder for one test; removed with everything in it when the test ends.
class TempFolder {
public:
    TempFolder();
    QString path() const { return dir_.path(); }
    // Full path of a name inside the folder.
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Writes bytes to a file in the folder (creating sub-folders) and returns its full path.
    QString write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir dir_;
};

// Full path of a file under tests/data.
QString testDataFile(const QString& name);

// Sets environment variables for the lifetime of the object and puts back what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    void set(const char* name, const QByteArray& value);
    void unset(const char* name);

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    void remember(const char* name);
    QList<Saved> saved_;
};

// Points HOME and the user's configuration, cache and data folders at a temporary folder
// (HOME, XDG_CONFIG_HOME, ... below it), so that no test reads or writes the real user's
// settings, thumbnails or data.
class TemporaryUserFolders {
public:
    TemporaryUserFolders();
    QString home() const { return root_.file(QStringLiteral("HOME")); }
    // Full path of a name below the temporary root (e.g. "XDG_CACHE_HOME/...").
    QString file(const QString& name) const { return root_.file(name); }
    QString root() const { return root_.path(); }
    ScopedEnvironment& environment() { return env_; }

private:
    TempFolder root_;
    ScopedEnvironment env_;
};

// Limits the size any file of this process may grow to while the object lives, as a full
// disk would: a write past it comes back short, the next one fails ("File too large").
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// A small disk of its own for full-disk tests: a tmpfs mounted on a temporary folder while
// the object lives. Mounting needs root; where it is refused, Mounted() is false and
// SkipReason() says why, for GTEST_SKIP.
class SmallDisk {
public:
    explicit SmallDisk(const char* size = "1m");
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    const QString& SkipReason() const { return skipReason_; }
    QString file(const QString& name) const { return folder_.file(name); }
    // Fills the disk with a file of its own until no more than freeBytes stay free, so that
    // the next write of more starts and then runs out of room.
    void Fill(qint64 freeBytes);

private:
    TempFolder folder_;
    bool mounted_ = false;
    QString skipReason_;
};

// Whether this test program is built with AddressSanitizer, whose shadow memory needs far
// more address space than any limit a test could set with setrlimit.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool UnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool UnderAddressSanitizer = true;
#else
inline constexpr bool UnderAddressSanitizer = false;
#endif
#else
inline constexpr bool UnderAddressSanitizer = false;
#endif

// Makes a FIFO (named pipe) at path; false when the system refuses.
bool MakeFifo(const QString& path);

// The kinds of file that are no regular file, as a user may leave one where the program keeps
// a file of its own: what it is, the word a message names it by, and how to make one at a path.
struct TNoRegularFile {
    const char* what;
    const char* shows;
    bool (*make)(const QString& path);
};
// The FIFO comes first: a reader that still waits on it fails the test there, before the
// link to /dev/zero could feed it for ever.
const std::vector<TNoRegularFile>& NoRegularFiles();

// A thread that the test waits for with a deadline, never for ever: a fault that keeps the
// work waiting (for a turn that never comes, on a lock) fails the test with its message
// instead of hanging it. A thread still at work when the wait ends is left to it, so the work
// must own what it uses (captured by value or through shared pointers): the test's own locals
// end with it.
class BoundedThread {
public:
    explicit BoundedThread(std::function<void()> work);
    // Waits up to the bound for the work to end; false while it still runs.
    bool EndsWithin(std::chrono::milliseconds bound);
    // A thread whose work still runs is reported as a failure of the test and left running.
    ~BoundedThread();
    BoundedThread(const BoundedThread&) = delete;
    BoundedThread& operator=(const BoundedThread&) = delete;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

// Runs work(0) .. work(threads - 1) each on a thread of its own, all at once, and tells
// whether all of them ended within the bound (the work must own what it uses, as above).
bool RunOnThreadsWithin(int threads, std::chrono::milliseconds bound,
                        const std::function<void(int)>& work);

// What a window makes of a number stored in a file that it would not offer, stated here apart
// from the program's own tables, so that a wrong range or default in them fails a test.
enum class Outside {
    NearerEnd, // a size, a count, a delay: what a spin box does
    Default,   // a choice from a list, a colour: a value between two choices means nothing
    Kept,      // anything goes
    LowByte,   // the byte it is kept in
};
// What the window offers for a number: its range, what becomes of a value outside, and the
// first run's value, which is also what a stored form that holds no number reads as.
struct Offered {
    double min, max;
    Outside outside;
    double firstRun;
    std::vector<int> choices = {}; // when given, the only values taken
};
// The value a stored number is taken as; none: the stored form holds no number of its kind.
double TakenAs(const Offered& offered, std::optional<double> stored);

// Runs action on a thread of its own and tells whether it ended within the bound. A reader
// that opens the FIFO at fifo the blocking way would wait there for ever; once the bound has
// passed, the FIFO is opened for writing and closed again, which lets such a reader go on (to
// an empty file), so that the test fails instead of hanging until ctest's timeout.
bool EndsWithoutWaitingOnFifo(const QString& fifo, const std::function<void()>& action,
                              std::chrono::milliseconds bound = std::chrono::seconds(10));
