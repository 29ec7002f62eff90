#include "viewer/loader.h"

#include "platform/decodebudget.h"
#include "platform/i18n.h"
#include "platform/picturefile.h"

#include <cmath>
#include <exception>
#include <new>
#include <utility>

TThreadedPictureLoader::TThreadedPictureLoader(TReadFunction read, QObject* parent)
    : QObject(parent), read_(std::move(read)) {
    // One worker for the shown picture and one reading ahead; a full-size read waits its turn.
    pool_.setMaxThreadCount(2);
}

TThreadedPictureLoader::~TThreadedPictureLoader() {
    for (auto& live : live_)
        live = 0;
    pool_.clear();
    pool_.waitForDone();
}

void TThreadedPictureLoader::Start(TLoadSlot slot, uint64_t ticket, const QString& path) {
    const auto index = static_cast<size_t>(slot);
    live_[index] = ticket;
    const QSize requested = slot == TLoadSlot::FullSize ? QSize() : requested_;
    pool_.start([this, slot, index, ticket, path, requested] {
        // A read that a step or closing made stale stops where it is: waiting for memory, or
        // at the next rows it decodes.
        const TDecodeWanted wanted([this, index, ticket] { return live_[index] == ticket; });
        if (live_[index] != ticket)
            return;
        const TLoadedPicture result = read_(path, requested);
        if (live_[index] != ticket)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, slot, ticket, result] {
                if (Finished)
                    Finished(slot, ticket, result);
            },
            Qt::QueuedConnection);
    });
}

void TThreadedPictureLoader::Cancel(TLoadSlot slot) {
    live_[static_cast<size_t>(slot)] = 0;
}

TLoadedPicture TThreadedPictureLoader::Read(const QString& path, QSize requested) {
    TLoadedPicture result;
    result.path = path;
    try {
        result.picture = picturefile::LoadPicture(path, {requested, true});
        const picturefile::PictureInfo info = picturefile::ProbePicture(path);
        QSize source(info.width, info.height);
        if (source.isEmpty()) {
            source = result.picture.size();
        } else {
            // Turned upright by a quarter turn, the picture has the shape of the stored size
            // transposed; the header gives the size as stored.
            const double shape = double(result.picture.width()) / result.picture.height();
            const double stored = double(source.width()) / source.height();
            if (std::abs(shape - 1.0 / stored) < std::abs(shape - stored))
                source.transpose();
        }
        result.sourceSize = source;
    } catch (const std::bad_alloc&) {
        result.picture = QImage();
        result.error = tr_("Not enough memory to show \"%1\".").arg(path);
    } catch (const std::exception& error) {
        result.picture = QImage();
        result.error = QString::fromUtf8(error.what());
    }
    if (result.picture.isNull() && result.error.isEmpty())
        result.error = tr_("\"%1\" could not be read.").arg(path);
    return result;
}
