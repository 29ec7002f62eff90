#include "engine/picturecache.h"

#include <QMutexLocker>
#include <algorithm>

TPictureCache::TPictureCache(qint64 maxBytes) : maxBytes_(maxBytes) {}

namespace {

bool Covers(QSize image, QSize requested) {
    return image.width() >= requested.width() && image.height() >= requested.height();
}

bool Positive(QSize size) {
    return size.width() > 0 && size.height() > 0;
}

// The stored size divided by 8 (remainder dropped) when the picture has that reduction's
// size in either orientation (a JPEG decode rounds up, a scaled whole picture down), else
// an empty size.
QSize EighthOf(QSize image, QSize stored) {
    if (!Positive(stored))
        return QSize();
    const QSize floor(stored.width() / 8, stored.height() / 8);
    const QSize ceil((stored.width() + 7) / 8, (stored.height() + 7) / 8);
    const auto reduced = [&](QSize low, QSize high) {
        return image.width() >= low.width() && image.width() <= high.width() &&
               image.height() >= low.height() && image.height() <= high.height();
    };
    if (reduced(floor, ceil))
        return floor;
    if (reduced(floor.transposed(), ceil.transposed()))
        return floor.transposed();
    return QSize();
}

} // namespace

// A decode is never smaller than its request unless it is the whole picture, and the
// picture layer reduces by halves down to 1/8; so a picture that covers the request, while
// its half would not, is what a new decode would give, and so is a picture at 1/8 for every
// request that the eighth covers whichever way the decoder holds the picture. A whole
// picture serves every request.
bool TPictureCache::serves(const Entry& entry, QSize requested) {
    const QSize image = entry.image.size();
    if (entry.requested == requested)
        return true;
    if (entry.whole)
        return true;
    if (!Positive(requested))
        return false;
    if (Positive(entry.eighth) && Covers(entry.eighth, requested) &&
        Covers(entry.eighth.transposed(), requested))
        return true;
    return Covers(image, requested) && !Covers(image / 2, requested);
}

QImage TPictureCache::find(const QString& path, qint64 modified, QSize requested) const {
    return find(path, modified, [requested](QSize) { return requested; });
}

// The picture is placed by the size it was loaded at, so a held picture serves a
// shape-dependent request when it serves what its own size asks for.
QImage TPictureCache::find(const QString& path, qint64 modified,
                           const std::function<QSize(QSize)>& requestFor) const {
    QMutexLocker lock(&mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->modified == modified && it->path == path &&
            serves(*it, requestFor(it->image.size()))) {
            entries_.splice(entries_.begin(), entries_, it);
            return entries_.front().image;
        }
    }
    return QImage();
}

void TPictureCache::insert(const QString& path, qint64 modified, QSize requested,
                           const QImage& image, QSize stored) {
    const qint64 size = image.sizeInBytes();
    if (image.isNull() || size > maxBytes_)
        return;
    const bool whole =
        !Positive(requested) || !Covers(image.size(), requested) ||
        (Positive(stored) && (image.size() == stored || image.size() == stored.transposed()));
    QMutexLocker lock(&mutex_);
    // Two renderings that missed the same picture at once both decode it; the second decode
    // is not kept beside the first.
    const auto held = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.modified == modified && entry.path == path && serves(entry, requested);
    });
    if (held != entries_.end()) {
        entries_.splice(entries_.begin(), entries_, held);
        return;
    }
    entries_.push_front({path, modified, requested, image, whole, EighthOf(image.size(), stored)});
    bytes_ += size;
    while (bytes_ > maxBytes_ && !entries_.empty()) {
        bytes_ -= entries_.back().image.sizeInBytes();
        entries_.pop_back();
    }
}

void TPictureCache::clear() {
    QMutexLocker lock(&mutex_);
    entries_.clear();
    bytes_ = 0;
}

qint64 TPictureCache::bytes() const {
    QMutexLocker lock(&mutex_);
    return bytes_;
}

int TPictureCache::count() const {
    QMutexLocker lock(&mutex_);
    return static_cast<int>(entries_.size());
}
