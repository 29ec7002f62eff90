#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>

// The places a picture is read into: the one on screen (at screen size), the one read ahead
// (at screen size), and the shown one again at its full size, for a zoom past the screen's.
enum class TLoadSlot { Shown, Prefetch, FullSize };

// A picture as read for the viewer: decoded at about screen size, with the size of the
// picture it stands for (turned upright), or the reason it could not be read.
struct TLoadedPicture {
    QString path;
    QImage picture;
    QSize sourceSize;
    QString error;
};

// Reads pictures in the background. A result comes back through Finished on the main thread,
// carrying the ticket it was started with. Cancel tells the loader that the slot's running
// read is no longer wanted, so it may skip the work; a result that still comes is dropped by
// its ticket.
class TPictureLoader {
public:
    virtual ~TPictureLoader() = default;
    virtual void Start(TLoadSlot slot, uint64_t ticket, const QString& path) = 0;
    virtual void Cancel(TLoadSlot slot) = 0;

    std::function<void(TLoadSlot slot, uint64_t ticket, const TLoadedPicture& result)> Finished;
};

// What the load sequence tells the viewer, and asks of it.
class TLoadClient {
public:
    virtual ~TLoadClient() = default;
    // Puts a picture, or the reason it could not be read, on screen.
    virtual void Display(const TLoadedPicture& picture) = 0;
    // The picture being read for the screen was dropped: the screen shows its background.
    virtual void Blank() = 0;
    // The file to read ahead once the shown picture is there; empty for none.
    virtual QString NextPath() = 0;
    // TLoadSequence::Pending() has changed (the cursor shows it).
    virtual void PendingChanged() = 0;
    // The picture on screen at its full size, after TLoadSequence::RequestFullSize.
    virtual void FullSize(const TLoadedPicture& picture) = 0;
};

// The order of reading for the viewer: the picture wanted on screen is read, then the one after
// it is read ahead. A step to the picture read ahead takes it without reading its file; a step
// elsewhere drops what no longer serves. Every read carries a ticket, and a result whose ticket
// is no longer the slot's is dropped, so nothing stale ever reaches the screen. Main thread only.
class TLoadSequence {
public:
    TLoadSequence(TPictureLoader& loader, TLoadClient& client);
    ~TLoadSequence();
    TLoadSequence(const TLoadSequence&) = delete;
    TLoadSequence& operator=(const TLoadSequence&) = delete;

    // Wants path on screen.
    void Show(const QString& path);
    // The picture on screen is wanted at its full size (it is zoomed past what was read for
    // the screen); the client's FullSize receives it unless a step has come first.
    void RequestFullSize();
    // Drops every read and every picture held: nothing arrives after this.
    void AbandonAll();

    enum class TPending {
        None,             // the wanted picture is on screen
        Loading,          // the wanted picture is read from its file
        AwaitingPrefetch, // the wanted picture comes from the read ahead, which is still busy
    };
    TPending Pending() const;
    // The file whose read ahead has completed; empty when none.
    const QString& PrefetchedPath() const { return prefetched_.path; }
    bool PrefetchRunning() const { return prefetchTicket_ != 0; }

private:
    void Finished(TLoadSlot slot, uint64_t ticket, const TLoadedPicture& result);
    void StartShown();
    void PrefetchNext();
    void DropPrefetch();
    void DropFullSize();
    void NotifyPending();

    TPictureLoader& loader_;
    TLoadClient& client_;
    QString wanted_;
    uint64_t lastTicket_ = 0;
    uint64_t shownTicket_ = 0;    // the read for the screen, 0 when none runs
    uint64_t prefetchTicket_ = 0; // the read ahead, 0 when none runs
    uint64_t fullSizeTicket_ = 0; // the full-size read, 0 when none runs
    bool fullSizeShown_ = false;  // the picture on screen is already at its full size
    TLoadedPicture prefetched_;   // the last completed read ahead
    bool prefetchAfterLoad_ = false;
    bool awaitingPrefetch_ = false;
};
