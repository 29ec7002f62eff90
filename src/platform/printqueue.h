#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <memory>

// The print server's queue (CUPS), as far as the outputs need it: finding this user's held
// jobs and withdrawing them. The client library is used only when the process has loaded it
// already, as Qt's print plugin does when it prints through the print server; without it
// there is no print server job to find, and every call finds or does nothing. Main thread only.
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
    // prints on the queue. The job id, 0 when the server refused the job or is not there.
    int PrintFile(const QString& printer, const QString& file, const QString& title,
                  const QList<QPair<QByteArray, QByteArray>>& options) const;
    // The resolution the printer prints at unless a job asks otherwise, in pixels per inch:
    // this user's own default for the queue, else the queue's; 0 when it cannot be learnt.
    int DefaultResolution(const QString& printer) const;

private:
    struct Library;
    std::unique_ptr<Library> library_;
};

// A printer's resolution as the print server's options write it ("600dpi", "300x600dpi",
// "118dpcm"), in pixels per inch; the finer direction counts. 0 for anything else.
int ResolutionFromChoice(const QString& choice);
