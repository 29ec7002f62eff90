#include "platform/printqueue.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cups/cups.h>
#include <dlfcn.h>
#include <vector>

// The library is looked up, never loaded: linking it would tie the program to a print server,
// and the one that counts is the one Qt's print plugin talks to.
struct TPrintQueue::Library {
    using GetJobs = int (*)(cups_job_t**, const char*, int, int);
    using FreeJobs = void (*)(int, cups_job_t*);
    using CancelJob = int (*)(const char*, int);
    using GetNamedDest = cups_dest_t* (*)(http_t*, const char*, const char*);
    using FreeDests = void (*)(int, cups_dest_t*);
    using GetOption = const char* (*)(const char*, int, cups_option_t*);
    using CopyDestInfo = cups_dinfo_t* (*)(http_t*, cups_dest_t*);
    using FreeDestInfo = void (*)(cups_dinfo_t*);
    using FindDestDefault = ipp_attribute_t* (*)(http_t*, cups_dest_t*, cups_dinfo_t*, const char*);
    using GetResolution = int (*)(ipp_attribute_t*, int, int*, ipp_res_t*);
    using PrintFile = int (*)(const char*, const char*, const char*, int, cups_option_t*);

    Library() : handle(dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD)) {
        if (!handle)
            return;
        getJobs = reinterpret_cast<GetJobs>(dlsym(handle, "cupsGetJobs"));
        freeJobs = reinterpret_cast<FreeJobs>(dlsym(handle, "cupsFreeJobs"));
        cancelJob = reinterpret_cast<CancelJob>(dlsym(handle, "cupsCancelJob"));
        getNamedDest = reinterpret_cast<GetNamedDest>(dlsym(handle, "cupsGetNamedDest"));
        freeDests = reinterpret_cast<FreeDests>(dlsym(handle, "cupsFreeDests"));
        getOption = reinterpret_cast<GetOption>(dlsym(handle, "cupsGetOption"));
        copyDestInfo = reinterpret_cast<CopyDestInfo>(dlsym(handle, "cupsCopyDestInfo"));
        freeDestInfo = reinterpret_cast<FreeDestInfo>(dlsym(handle, "cupsFreeDestInfo"));
        findDestDefault = reinterpret_cast<FindDestDefault>(dlsym(handle, "cupsFindDestDefault"));
        getResolution = reinterpret_cast<GetResolution>(dlsym(handle, "ippGetResolution"));
        printFile = reinterpret_cast<PrintFile>(dlsym(handle, "cupsPrintFile"));
    }
    ~Library() {
        if (handle)
            dlclose(handle);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool complete() const { return getJobs && freeJobs && cancelJob; }
    bool readsDestinations() const {
        return getNamedDest && freeDests && getOption && copyDestInfo && freeDestInfo &&
               findDestDefault && getResolution;
    }

    void* handle;
    GetJobs getJobs = nullptr;
    FreeJobs freeJobs = nullptr;
    CancelJob cancelJob = nullptr;
    GetNamedDest getNamedDest = nullptr;
    FreeDests freeDests = nullptr;
    GetOption getOption = nullptr;
    CopyDestInfo copyDestInfo = nullptr;
    FreeDestInfo freeDestInfo = nullptr;
    FindDestDefault findDestDefault = nullptr;
    GetResolution getResolution = nullptr;
    PrintFile printFile = nullptr;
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

int TPrintQueue::DefaultResolution(const QString& printer) const {
    if (!library_->readsDestinations() || printer.isEmpty())
        return 0;
    const Library& cups = *library_;
    // "queue/instance" names an instance with options of its own.
    const QByteArray name = printer.section(u'/', 0, 0).toLocal8Bit();
    const QByteArray instance = printer.section(u'/', 1).toLocal8Bit();
    cups_dest_t* dest = cups.getNamedDest(CUPS_HTTP_DEFAULT, name.constData(),
                                          instance.isEmpty() ? nullptr : instance.constData());
    if (!dest)
        return 0;
    int dpi = 0;
    // The user's own default (lpoptions) comes with the destination's options.
    if (const char* own = cups.getOption("Resolution", dest->num_options, dest->options))
        dpi = ResolutionFromChoice(QString::fromLatin1(own));
    if (dpi == 0) {
        if (cups_dinfo_t* info = cups.copyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
            if (ipp_attribute_t* attr =
                    cups.findDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
                int y = 0;
                ipp_res_t units = IPP_RES_PER_INCH;
                const int x = cups.getResolution(attr, 0, &y, &units);
                const int finer = std::max(x, y);
                dpi = units == IPP_RES_PER_CM ? int(std::lround(finer * 2.54)) : finer;
            }
            cups.freeDestInfo(info);
        }
    }
    cups.freeDests(1, dest);
    return std::max(0, dpi);
}

int TPrintQueue::PrintFile(const QString& printer, const QString& file, const QString& title,
                           const QList<QPair<QByteArray, QByteArray>>& options) const {
    if (!library_->printFile || printer.isEmpty())
        return 0;
    std::vector<cups_option_t> list;
    list.reserve(size_t(options.size()));
    for (const QPair<QByteArray, QByteArray>& option : options)
        list.push_back({const_cast<char*>(option.first.constData()),
                        const_cast<char*>(option.second.constData())});
    const QByteArray queue = printer.section(u'/', 0, 0).toLocal8Bit();
    const QByteArray path = QFile::encodeName(file);
    const QByteArray name = title.toLocal8Bit();
    return std::max(0, library_->printFile(queue.constData(), path.constData(), name.constData(),
                                           int(list.size()), list.empty() ? nullptr : list.data()));
}

int ResolutionFromChoice(const QString& choice) {
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\d{1,6})(?:x(\\d{1,6}))?(dpi|dpcm)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(choice);
    if (!match.hasMatch())
        return 0;
    int finer = match.captured(1).toInt();
    if (match.hasCaptured(2))
        finer = std::max(finer, match.captured(2).toInt());
    if (match.captured(3).compare(QLatin1String("dpcm"), Qt::CaseInsensitive) == 0)
        finer = int(std::lround(finer * 2.54));
    return finer;
}
