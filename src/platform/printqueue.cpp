/*
 * Wraps the print library, found already in the process rather than loaded, to list and cancel
 * held jobs, work out a queue's resolution and send a PDF file as a job. Library looks up every
 * function pointer once, and four checks gate the features: complete for jobs, readsDestinations
 * for the default resolution, readsDrivers for the driver description and submits for sending. The
 * constructor reads the server name and port once, and each submission opens its own connection
 * with them. Two free parsers turn a choice name or a device code into dots per inch.
 */
#include "platform/printqueue.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cups/cups.h>
#include <cups/ppd.h>
#include <dlfcn.h>
#include <unistd.h>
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
    using Server = const char* (*)();
    using Port = int (*)();
    using Encryption = http_encryption_t (*)();
    using Connect = http_t* (*)(const char*, int, http_addrlist_t*, int, http_encryption_t, int,
                                int, int*);
    using Close = void (*)(http_t*);
    using CreateJob = int (*)(http_t*, const char*, const char*, int, cups_option_t*);
    using StartDocument = http_status_t (*)(http_t*, const char*, int, const char*, const char*,
                                            int);
    using WriteRequestData = http_status_t (*)(http_t*, const char*, size_t);
    using FinishDocument = ipp_status_t (*)(http_t*, const char*);
    using CancelJob2 = ipp_status_t (*)(http_t*, const char*, int, int);
    using GetPpd = http_status_t (*)(http_t*, const char*, time_t*, char*, size_t);
    using OpenPpd = ppd_file_t* (*)(const char*);
    using MarkDefaults = void (*)(ppd_file_t*);
    using MarkOptions = int (*)(ppd_file_t*, int, cups_option_t*);
    using PpdOption = ppd_option_t* (*)(ppd_file_t*);
    using ClosePpd = void (*)(ppd_file_t*);

    // RTLD_NOLOAD makes the handle non-null only when libcups.so.2 is already mapped into the
    // process; otherwise every pointer stays null and every capability check below returns false.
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
        server = reinterpret_cast<Server>(dlsym(handle, "cupsServer"));
        port = reinterpret_cast<Port>(dlsym(handle, "ippPort"));
        encryption = reinterpret_cast<Encryption>(dlsym(handle, "cupsEncryption"));
        connect = reinterpret_cast<Connect>(dlsym(handle, "httpConnect2"));
        close = reinterpret_cast<Close>(dlsym(handle, "httpClose"));
        createJob = reinterpret_cast<CreateJob>(dlsym(handle, "cupsCreateJob"));
        startDocument = reinterpret_cast<StartDocument>(dlsym(handle, "cupsStartDocument"));
        writeRequestData =
            reinterpret_cast<WriteRequestData>(dlsym(handle, "cupsWriteRequestData"));
        finishDocument = reinterpret_cast<FinishDocument>(dlsym(handle, "cupsFinishDocument"));
        cancelJob2 = reinterpret_cast<CancelJob2>(dlsym(handle, "cupsCancelJob2"));
        getPpd = reinterpret_cast<GetPpd>(dlsym(handle, "cupsGetPPD3"));
        openPpd = reinterpret_cast<OpenPpd>(dlsym(handle, "ppdOpenFile"));
        markDefaults = reinterpret_cast<MarkDefaults>(dlsym(handle, "ppdMarkDefaults"));
        markOptions = reinterpret_cast<MarkOptions>(dlsym(handle, "cupsMarkOptions"));
        firstOption = reinterpret_cast<PpdOption>(dlsym(handle, "ppdFirstOption"));
        nextOption = reinterpret_cast<PpdOption>(dlsym(handle, "ppdNextOption"));
        closePpd = reinterpret_cast<ClosePpd>(dlsym(handle, "ppdClose"));
    }
    // A successful dlopen, even with RTLD_NOLOAD, raises the library's reference count, so this
    // dlclose only balances it.
    ~Library() {
        if (handle)
            dlclose(handle);
    }
    // A copy would call dlclose a second time on the same handle.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Covers only listing and cancelling jobs; the other features check their own groups, so a
    // library missing a driver function can still list jobs.
    bool complete() const { return getJobs && freeJobs && cancelJob; }
    bool readsDestinations() const {
        return getNamedDest && freeDests && getOption && copyDestInfo && freeDestInfo &&
               findDestDefault && getResolution;
    }
    // Includes readsDestinations because DriverResolution also fetches the destination to mark the
    // user's own options.
    bool readsDrivers() const {
        return readsDestinations() && getPpd && openPpd && markDefaults && markOptions &&
               firstOption && nextOption && closePpd;
    }
    bool submits() const {
        return server && port && encryption && connect && close && createJob && startDocument &&
               writeRequestData && finishDocument && cancelJob2;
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
    Server server = nullptr;
    Port port = nullptr;
    Encryption encryption = nullptr;
    Connect connect = nullptr;
    Close close = nullptr;
    CreateJob createJob = nullptr;
    StartDocument startDocument = nullptr;
    WriteRequestData writeRequestData = nullptr;
    FinishDocument finishDocument = nullptr;
    CancelJob2 cancelJob2 = nullptr;
    GetPpd getPpd = nullptr;
    OpenPpd openPpd = nullptr;
    MarkDefaults markDefaults = nullptr;
    MarkOptions markOptions = nullptr;
    PpdOption firstOption = nullptr;
    PpdOption nextOption = nullptr;
    ClosePpd closePpd = nullptr;
};

TPrintQueue::TPrintQueue() : library_(std::make_unique<Library>()) {
    // Only read when submission is possible; otherwise server_ stays empty, and SubmitFile returns
    // 0 on that.
    if (library_->submits()) {
        // A null server name leaves server_ empty.
        if (const char* server = library_->server())
            server_ = server;
        port_ = library_->port();
    }
}

TPrintQueue::~TPrintQueue() = default;

bool TPrintQueue::IsAvailable() const {
    return library_->complete();
}

// Asks for this user's active jobs on the queue (the 1 limits the list to the caller's own) and
// keeps the ids of held ones whose title matches exactly; an unavailable library gives an empty
// set.
QSet<int> TPrintQueue::HeldJobs(const QString& printer, const QString& title) const {
    QSet<int> ids;
    if (!IsAvailable())
        return ids;
    const QByteArray dest = printer.toLocal8Bit();
    cups_job_t* jobs = nullptr;
    const int count = library_->getJobs(&jobs, dest.constData(), 1, CUPS_WHICHJOBS_ACTIVE);
    // A negative count from a failed call skips the loop.
    for (int i = 0; i < count; ++i)
        if (jobs[i].state == IPP_JSTATE_HELD && jobs[i].title &&
            QString::fromLocal8Bit(jobs[i].title) == title)
            ids.insert(jobs[i].id);
    if (jobs)
        library_->freeJobs(count, jobs);
    return ids;
}

// Each id is cancelled with its own call, and no result is checked.
void TPrintQueue::Cancel(const QString& printer, const QSet<int>& jobs) const {
    if (!IsAvailable())
        return;
    const QByteArray dest = printer.toLocal8Bit();
    for (int id : jobs)
        library_->cancelJob(dest.constData(), id);
}

// Tries three sources in order, each only while the dpi is still 0: the user's saved option, the
// driver description's default, then the server's default printer-resolution; 0 means none gave an
// answer.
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
    // The driver's description next: a print server reports 300 dpi for one that sets its
    // resolution otherwise than by a choice of "Resolution".
    if (dpi == 0)
        dpi = DriverResolution(printer, {}).Default;
    if (dpi == 0) {
        if (cups_dinfo_t* info = cups.copyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
            if (ipp_attribute_t* attr =
                    cups.findDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
                int y = 0;
                ipp_res_t units = IPP_RES_PER_INCH;
                // x comes back as the result, y and units through the pointers; the larger of the
                // two is kept.
                const int x = cups.getResolution(attr, 0, &y, &units);
                const int finer = std::max(x, y);
                // A server reporting 118x118 per cm gives 118 × 2.54 = 299.72, rounded to 300.
                dpi = units == IPP_RES_PER_CM ? int(std::lround(finer * 2.54)) : finer;
            }
            cups.freeDestInfo(info);
        }
    }
    cups.freeDests(1, dest);
    // Keeps a negative value from the server out of the result.
    return std::max(0, dpi);
}

// Default comes from the description's defaults plus the user's saved options; Chosen adds the
// choices list, read as alternating keyword and value. Empty results when the library lacks the
// driver functions, the name is empty, or no description can be fetched or opened.
TDriverResolution TPrintQueue::DriverResolution(const QString& printer,
                                                const QStringList& choices) const {
    const Library& cups = *library_;
    if (!cups.readsDrivers() || printer.isEmpty())
        return {};
    const QByteArray name = printer.section(u'/', 0, 0).toLocal8Bit();
    const QByteArray instance = printer.section(u'/', 1).toLocal8Bit();
    // A copy of the description (or a link to it) in a temporary file of the library's making,
    // removed once read; a queue without one (a driverless printer) has none to read.
    char path[1024] = "";
    time_t modified = 0;
    if (cups.getPpd(CUPS_HTTP_DEFAULT, name.constData(), &modified, path, sizeof path) !=
        HTTP_STATUS_OK)
        return {};
    ppd_file_t* ppd = cups.openPpd(path);
    ::unlink(path);
    if (!ppd)
        return {};
    // The finer resolution that the marked choices set: a choice of "Resolution" by its name,
    // any other by the device resolution its code asks for.
    const auto marked = [&] {
        int finer = 0;
        for (ppd_option_t* option = cups.firstOption(ppd); option; option = cups.nextOption(ppd))
            for (int i = 0; i < option->num_choices; ++i) {
                const ppd_choice_t& choice = option->choices[i];
                if (!choice.marked)
                    continue;
                int dpi = qstrcmp(option->keyword, "Resolution") == 0
                              ? ResolutionFromChoice(QString::fromLatin1(choice.choice))
                              : 0;
                if (dpi == 0 && choice.code)
                    dpi = ResolutionFromDriverCode(QByteArray(choice.code));
                finer = std::max(finer, dpi);
            }
        return finer;
    };
    TDriverResolution resolution;
    // Defaults first, then the user's options, so a saved option replaces the default mark of the
    // same option.
    cups.markDefaults(ppd);
    // This user's own defaults (lpoptions) come with the destination's options.
    if (cups_dest_t* dest =
            cups.getNamedDest(CUPS_HTTP_DEFAULT, name.constData(),
                              instance.isEmpty() ? nullptr : instance.constData())) {
        cups.markOptions(ppd, dest->num_options, dest->options);
        cups.freeDests(1, dest);
    }
    resolution.Default = marked();
    // list is only filled after texts is complete, so the pointers it takes into those byte arrays
    // stay put.
    std::vector<QByteArray> texts;
    std::vector<cups_option_t> list;
    texts.reserve(size_t(choices.size()));
    // An odd trailing entry has no partner and is dropped: {"Resolution","600dpi","MediaType"}
    // yields one pair.
    for (qsizetype i = 0; i + 1 < choices.size(); i += 2) {
        texts.push_back(choices[i].toLocal8Bit());
        texts.push_back(choices[i + 1].toLocal8Bit());
    }
    for (size_t i = 0; i + 1 < texts.size(); i += 2)
        list.push_back({texts[i].data(), texts[i + 1].data()});
    if (!list.empty())
        cups.markOptions(ppd, int(list.size()), list.data());
    resolution.Chosen = marked();
    cups.closePpd(ppd);
    return resolution;
}

// Returns the job id once the server has accepted the whole file, else 0. stop is checked before
// connecting, before the document, between pieces and after closing; a job created but not fully
// sent is cancelled.
int TPrintQueue::SubmitFile(const QString& printer, const QString& file, const QString& title,
                            const QList<QPair<QByteArray, QByteArray>>& options,
                            const std::atomic<bool>& stop) const {
    const Library& cups = *library_;
    if (!cups.submits() || printer.isEmpty() || server_.isEmpty() || stop)
        return 0;
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        return 0;
    std::vector<cups_option_t> list;
    list.reserve(size_t(options.size()));
    for (const QPair<QByteArray, QByteArray>& option : options)
        list.push_back({const_cast<char*>(option.first.constData()),
                        const_cast<char*>(option.second.constData())});
    const QByteArray queue = printer.section(u'/', 0, 0).toLocal8Bit();
    const QByteArray name = title.toLocal8Bit();
    // A connection of this call's own: the library's default one belongs to a thread, and
    // closing it is what takes back a document under way.
    const auto connect = [&] {
        // AF_UNSPEC allows any address family; the 1 makes the connection blocking and 30000 is
        // the timeout in milliseconds.
        return cups.connect(server_.constData(), port_, nullptr, AF_UNSPEC, cups.encryption(), 1,
                            30000, nullptr);
    };
    http_t* http = connect();
    if (!http)
        return 0;
    const int job = cups.createJob(http, queue.constData(), name.constData(), int(list.size()),
                                   list.empty() ? nullptr : list.data());
    bool sent = false;
    if (job > 0 && !stop &&
        cups.startDocument(http, queue.constData(), job, name.constData(), CUPS_FORMAT_PDF, 1) ==
            HTTP_STATUS_CONTINUE) {
        // The file goes out in 256 KiB pieces; the loop ends on a failed write, on stop, at end of
        // file (read 0) or on a read error (read -1).
        QByteArray piece(256 * 1024, Qt::Uninitialized);
        bool written = true;
        qint64 read = 0;
        while (written && !stop && (read = source.read(piece.data(), piece.size())) > 0)
            written = cups.writeRequestData(http, piece.constData(), size_t(read)) ==
                      HTTP_STATUS_CONTINUE;
        // Requiring read == 0 means a read error or an early stop never counts as sent.
        sent = written && read == 0 && !stop &&
               cups.finishDocument(http, queue.constData()) == IPP_STATUS_OK;
    }
    // Closed before any cancel, which uses a fresh connection.
    cups.close(http);
    // Stopped while the server had not yet said that it has the whole job, the job is
    // withdrawn all the same.
    sent = sent && !stop;
    if (job > 0 && !sent) {
        // The server holds a job that is not to print: withdrawn, over a connection of its
        // own, since the first may have been cut in the middle of the document.
        if (http_t* again = connect()) {
            cups.cancelJob2(again, queue.constData(), job, 0);
            cups.close(again);
        }
    }
    // A created job that was withdrawn still returns 0.
    return sent ? job : 0;
}

// Copies the keyword and choice names out of a driver option pointer carried in the QVariant; a
// variant holding no such pointer gives nullopt.
std::optional<TDriverOption> DriverOptionOf(const QVariant& property) {
    const auto* option = property.value<const ppd_option_t*>();
    if (!option)
        return std::nullopt;
    TDriverOption result;
    result.Keyword = option->keyword;
    for (int i = 0; i < option->num_choices; ++i)
        result.Choices << QByteArray(option->choices[i].choice);
    return result;
}

// "<</HWResolution [600 1200]>>setpagedevice" gives 1200; fractional parts are ignored, so "600.5"
// counts as 600, and numbers over six digits do not match.
int ResolutionFromDriverCode(const QByteArray& code) {
    static const QRegularExpression form(QStringLiteral(
        "/HWResolution\\s*\\[\\s*(\\d{1,6})(?:\\.\\d*)?\\s+(\\d{1,6})(?:\\.\\d*)?\\s*\\]"));
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(code));
    if (!match.hasMatch())
        return 0;
    return std::max(match.captured(1).toInt(), match.captured(2).toInt());
}

// "300dpi" gives 300, "600x1200DPI" gives 1200, "118dpcm" gives 300 after rounding 299.72, and a
// bare "300" without units gives 0.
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
