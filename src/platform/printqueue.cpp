#include "platform/printqueue.h"

#include <cups/cups.h>
#include <dlfcn.h>

// The library is looked up, never loaded: linking it would tie the program to a print server,
// and the one that counts is the one Qt's print plugin talks to.
struct TPrintQueue::Library {
    using GetJobs = int (*)(cups_job_t**, const char*, int, int);
    using FreeJobs = void (*)(int, cups_job_t*);
    using CancelJob = int (*)(const char*, int);

    Library() : handle(dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD)) {
        if (!handle)
            return;
        getJobs = reinterpret_cast<GetJobs>(dlsym(handle, "cupsGetJobs"));
        freeJobs = reinterpret_cast<FreeJobs>(dlsym(handle, "cupsFreeJobs"));
        cancelJob = reinterpret_cast<CancelJob>(dlsym(handle, "cupsCancelJob"));
    }
    ~Library() {
        if (handle)
            dlclose(handle);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool complete() const { return getJobs && freeJobs && cancelJob; }

    void* handle;
    GetJobs getJobs = nullptr;
    FreeJobs freeJobs = nullptr;
    CancelJob cancelJob = nullptr;
};

TPrintQueue::TPrintQueue() : library_(std::make_unique<Library>()) {}

TPrintQueue::~TPrintQueue() = default;

bool TPrintQueue::IsAvailable() const {
    return library_->complete();
}

QSet<int> TPrintQueue::HeldJobs(const QString& printer, const QString& title) const {
    QSet<int> ids;
    if (!IsAvailable())
        return ids;
    const QByteArray dest = printer.toLocal8Bit();
    cups_job_t* jobs = nullptr;
    const int count = library_->getJobs(&jobs, dest.constData(), 1, CUPS_WHICHJOBS_ACTIVE);
    for (int i = 0; i < count; ++i)
        if (jobs[i].state == IPP_JSTATE_HELD && jobs[i].title &&
            QString::fromLocal8Bit(jobs[i].title) == title)
            ids.insert(jobs[i].id);
    if (jobs)
        library_->freeJobs(count, jobs);
    return ids;
}

void TPrintQueue::Cancel(const QString& printer, const QSet<int>& jobs) const {
    if (!IsAvailable())
        return;
    const QByteArray dest = printer.toLocal8Bit();
    for (int id : jobs)
        library_->cancelJob(dest.constData(), id);
}
