#pragma once

#include "viewer/loadsequence.h"

#include <QObject>
#include <QSize>
#include <QThreadPool>
#include <array>
#include <atomic>
#include <functional>

// Reads pictures through the picture file layer on worker threads, at about the size they are
// shown (a JPEG is decoded reduced), turned upright. The workers only compute; results come
// back as queued calls on the main thread. Main thread only, apart from the workers.
class TThreadedPictureLoader : public QObject, public TPictureLoader {
    Q_OBJECT
public:
    // How a worker reads one picture: Read unless told otherwise. While it runs on the worker,
    // TDecodeWanted::Still() says whether its result is still wanted.
    using TReadFunction = std::function<TLoadedPicture(const QString& path, QSize requested)>;

    explicit TThreadedPictureLoader(TReadFunction read = Read, QObject* parent = nullptr);
    ~TThreadedPictureLoader() override; // drops every read and waits for running workers

    // About the size pictures are shown at: the screen's.
    void SetRequestedSize(QSize size) { requested_ = size; }

    void Start(TLoadSlot slot, uint64_t ticket, const QString& path) override;
    void Cancel(TLoadSlot slot) override;

    // Reads one picture as the workers do; never throws.
    static TLoadedPicture Read(const QString& path, QSize requested);

private:
    const TReadFunction read_;
    QSize requested_;
    // The ticket each slot wants; a worker whose ticket is no longer wanted skips its work, or
    // stops it where it is.
    std::array<std::atomic<uint64_t>, 3> live_{};
    QThreadPool pool_;
};
