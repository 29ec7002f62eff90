#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <memory>
#include <optional>

// The resolutions a queue's driver renders at: with its defaults (and this user's), and with
// choices made on top of those.
struct TDriverResolution {
    int Default = 0;
    int Chosen = 0;
};

// The print server's queue (CUPS), as far as the outputs need it: handing a finished job over,
// finding this user's held jobs and withdrawing them. The client library is used only when the
// process has loaded it already, as Qt's print plugin does when it prints through the print
// server; without it there is no print server job to find, and every call finds or does
// nothing. Main thread only, but for SubmitFile, which its own thread may run.
class TPrintQueue {
public:
    TPrintQueue();
    ~TPrintQueue();
    TPrintQueue(const TPrintQueue&) = delete;
    TPrintQueue& operator=(const TPrintQueue&) = delete;

    // Whether the client library is there to ask.
    bool IsAvailable() const;
    // This user's jobs on hold on the printer that carry the title; empty when unavailable.
    QSet<int> HeldJobs(const QString& printer, const QString& title) const;
    // Withdraws the jobs from the printer's queue.
    void Cancel(const QString& printer, const QSet<int>& jobs) const;
    // Hands a finished file to the printer's queue as one job with the title and the
    // options (name, value), as Qt's print engine hands over what it wrote; "queue/instance"
    // prints on the queue. The file goes in pieces: once stop is set, no further piece goes,
    // and a job that stop found before the server said it has the whole of it is withdrawn,
    // so that nothing of it prints.
    // Any thread may call it (it opens its own connection to the server that the calling
    // thread of this object's making talks to). The job id; 0 when the server refused the
    // job or is not there, or the job was withdrawn.
    int SubmitFile(const QString& printer, const QString& file, const QString& title,
                   const QList<QPair<QByteArray, QByteArray>>& options,
                   const std::atomic<bool>& stop) const;
    // The resolution the printer prints at unless a job asks otherwise, in pixels per inch:
    // this user's own default for the queue, else its driver's, else the print server's; 0
    // when it cannot be learnt.
    int DefaultResolution(const QString& printer) const;

    // The resolution the queue's driver renders at, as its description sets it: with its
    // defaults and this user's own, and with the choices (name, value pairs) made on top. 0
    // where the description sets none, and for a queue without one.
    TDriverResolution DriverResolution(const QString& printer, const QStringList& choices) const;

private:
    struct Library;
    // The server this object's making thread talks to: the client library keeps one a thread.
    QByteArray server_;
    int port_ = 0;
    std::unique_ptr<Library> library_;
};

// The device resolution that a driver description's code for a choice asks for
// ("/HWResolution[600 600]"), in pixels per inch, the finer direction; 0 for none.
int ResolutionFromDriverCode(const QByteArray& code);

// A printer's resolution as the print server's options write it ("600dpi", "300x600dpi",
// "118dpcm"), in pixels per inch; the finer direction counts. 0 for anything else.
int ResolutionFromChoice(const QString& choice);

// An option of a driver description as Qt's print dialog attaches it to the list that offers
// its choices (the list's property "_q_ppd_option"): its keyword, and the choices in the
// order of the driver description, which the list's items name by index. Nothing when the
// property holds no option.
struct TDriverOption {
    QByteArray Keyword;
    QList<QByteArray> Choices;
};
std::optional<TDriverOption> DriverOptionOf(const QVariant& property);
