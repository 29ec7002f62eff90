/*
 * Test helpers built from RAII objects that put back what they change: temporary folders,
 * environment variables, redirected user folders, a file size limit and a small tmpfs for
 * full-disk cases. Further helpers make files that are not regular files, and TakenAs gives the
 * expected reading of a stored number. BoundedThread shares a heap block with its thread through a
 * shared pointer, so a thread left running after the object is gone can still mark itself done.
 */
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

TempFolder::TempFolder() {
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TempFolder::write(const QString& name, const QByteArray& bytes) const {
    const QString full = file(name);
    // Makes the parent folders first, so nested names such as "a/b.txt" can be written.
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file " + full.toStdString());
    return full;
}

QByteArray TempFolder::read(const QString& name) const {
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read test file " + name.toStdString());
    return f.readAll();
}

QString testDataFile(const QString& name) {
    return QStringLiteral(QUILLANE_TEST_DATA) + QLatin1Char('/') + name;
}

ScopedEnvironment::~ScopedEnvironment() {
    // Restores in reverse order, so a variable set twice ends at its value from before the first
    // set. For example, with X set to 1 and then 2, the restore puts back 1 and then the original
    // value.
    for (auto it = saved_.crbegin(); it != saved_.crend(); ++it) {
        if (it->wasSet)
            qputenv(it->name, it->value);
        else
            qunsetenv(it->name);
    }
}

void ScopedEnvironment::remember(const char* name) {
    // wasSet tells an unset variable from an empty one, since qgetenv gives an empty array for
    // both. The name pointer is kept as given, so it must outlive the object.
    saved_.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
}

void ScopedEnvironment::set(const char* name, const QByteArray& value) {
    remember(name);
    qputenv(name, value);
}

void ScopedEnvironment::unset(const char* name) {
    remember(name);
    qunsetenv(name);
}

TemporaryUserFolders::TemporaryUserFolders() {
    // Each variable points at a folder under the root that carries the variable's own name.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
        const QString folder = root_.file(QString::fromLatin1(name));
        QDir().mkpath(folder);
        env_.set(name, folder.toUtf8());
    }
    env_.unset("XDG_PICTURES_DIR");
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    // The limit raises SIGXFSZ, which would end the process; the write is to fail instead.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes; the hard limit stays as it was.
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
}

SmallDisk::SmallDisk(const char* size) {
    const QByteArray where = QFile::encodeName(folder_.path());
    const QByteArray options = QByteArray("size=") + size;
    // When the mount fails, mounted_ stays false and the errno text explains the skip.
    if (::mount("tmpfs", where.constData(), "tmpfs", 0, options.constData()) == 0)
        mounted_ = true;
    else
        skipReason_ = QStringLiteral("cannot mount a small tmpfs for a full disk (%1); this "
                                     "test needs root")
                          .arg(QString::fromLocal8Bit(std::strerror(errno)));
}

SmallDisk::~SmallDisk() {
    // A lazy detach does not fail when a file under the mount is still open, and the folder is
    // then removed as folder_ ends.
    if (mounted_)
        ::umount2(QFile::encodeName(folder_.path()).constData(), MNT_DETACH);
}

void SmallDisk::Fill(qint64 freeBytes) {
    const QByteArray filler = QFile::encodeName(file(QStringLiteral("filler")));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create the filler file");
    const QByteArray block(4096, 'f');
    qint64 size = 0;
    // Writes 4096-byte blocks until a write returns zero or fails, which means the disk is full.
    for (;;) {
        const ssize_t done = ::write(fd, block.constData(), size_t(block.size()));
        if (done <= 0)
            break;
        size += done;
    }
    // Cuts the filler back by freeBytes. With 1,040,384 bytes written and freeBytes 4096, the file
    // becomes 1,036,288 bytes. The max with 0 keeps the length from going negative when freeBytes
    // is more than was written.
    const int result = ::ftruncate(fd, std::max<qint64>(0, size - freeBytes));
    ::close(fd);
    if (result != 0)
        throw std::runtime_error("cannot make room on the small disk");
}

bool MakeFifo(const QString& path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

const std::vector<TNoRegularFile>& NoRegularFiles() {
    static const std::vector<TNoRegularFile> kinds{
        {"FIFO", "FIFO", [](const QString& p) { return MakeFifo(p); }},
        {"folder", "folder", [](const QString& p) { return QDir().mkpath(p); }},
        {"link to /dev/zero", "device",
         [](const QString& p) { return QFile::link(QStringLiteral("/dev/zero"), p); }},
    };
    return kinds;
}

double TakenAs(const Offered& offered, std::optional<double> stored) {
    if (!stored)
        return offered.firstRun;
    const double value = *stored;
    // A list of choices decides on its own and leaves outside unused. With choices {1,2,4}, a
    // stored 3 gives firstRun.
    if (!offered.choices.empty())
        return std::ranges::count(offered.choices, value) > 0 ? value : offered.firstRun;
    switch (offered.outside) {
    case Outside::Kept:
        return value;
    case Outside::LowByte:
        // Truncates toward zero before masking, so 300.7 gives 300 & 0xFF = 44.
        return double(uint8_t(int64_t(value) & 0xFF));
    case Outside::Default:
        return value >= offered.min && value <= offered.max ? value : offered.firstRun;
    case Outside::NearerEnd:
        break;
    }
    // Reached only for NearerEnd. With a range of 1..10, a stored 15 gives 10.
    return std::clamp(value, offered.min, offered.max);
}

struct BoundedThread::Shared {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

BoundedThread::BoundedThread(std::function<void()> work) : shared_(std::make_shared<Shared>()) {
    // The thread holds its own copy of the shared pointer, so the block outlives a detached
    // thread.
    thread_ = std::thread([shared = shared_, work = std::move(work)] {
        work();
        const std::lock_guard lock(shared->mutex);
        shared->done = true;
        shared->ended.notify_all();
    });
}

bool BoundedThread::EndsWithin(std::chrono::milliseconds bound) {
    std::unique_lock lock(shared_->mutex);
    // The predicate covers a done flag set before the wait starts, and it also covers spurious
    // wakeups.
    if (!shared_->ended.wait_for(lock, bound, [this] { return shared_->done; }))
        return false;
    lock.unlock();
    // Done: what is left of the thread is its return.
    if (thread_.joinable())
        thread_.join();
    return true;
}

BoundedThread::~BoundedThread() {
    if (!thread_.joinable())
        return;
    if (!EndsWithin(std::chrono::milliseconds(0))) {
        ADD_FAILURE() << "a thread of the test still runs; it is left running";
        // Detached because destroying a joinable std::thread calls std::terminate.
        thread_.detach();
    }
}

bool RunOnThreadsWithin(int threads, std::chrono::milliseconds bound,
                        const std::function<void(int)>& work) {
    // A single deadline covers all threads, so each wait gets only what is left of it. With a
    // bound of 100 ms and a first thread that takes 80 ms, the second gets at most 20 ms.
    const auto end = std::chrono::steady_clock::now() + bound;
    std::vector<std::unique_ptr<BoundedThread>> started;
    for (int i = 0; i < threads; ++i)
        started.push_back(std::make_unique<BoundedThread>([work, i] { work(i); }));
    bool inTime = true;
    for (const auto& thread : started) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        // EndsWithin runs before the &&, so every thread is still checked after one has been late.
        inTime = thread->EndsWithin(std::max(left, std::chrono::milliseconds(0))) && inTime;
    }
    return inTime;
}

bool EndsWithoutWaitingOnFifo(const QString& fifo, const std::function<void()>& action,
                              std::chrono::milliseconds bound) {
    BoundedThread runner([action] {
        // An exception escaping the thread function would call std::terminate, so it is dropped
        // here.
        try {
            action();
        } catch (...) {
        }
    });
    const bool inTime = runner.EndsWithin(bound);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!runner.EndsWithin(std::chrono::milliseconds(50)) &&
           std::chrono::steady_clock::now() < giveUp) {
        // A writer that comes and goes lets a blocked open return; its reads then end.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    // Only the first wait counts, so a run freed by the writer afterwards still reports being
    // late.
    return inTime;
}
