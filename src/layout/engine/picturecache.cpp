#include "layout/engine/picturecache.h"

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

} // namespace

// A decode is never smaller than its request unless it is the whole picture, and the
// picture layer reduces by halves; so a picture that covers the request, while its half
// would not, is what a new decode would give, and a whole picture serves every request.
bool TPictureCache::serves(const Entry& entry, QSize requested) {
    const QSize image = entry.image.size();
    if (entry.requested == requested)
        return true;
    if (entry.whole)
        return true;
    if (!Positive(requested))
        return false;
    return Covers(image, requested) && !Covers(image / 2, requested);
}

QImage TPictureCache::find(const QString& path, qint64 modified, QSize requested) const {
    QMutexLocker lock(&mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->modified == modified && it->path == path && serves(*it, requested)) {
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
    entries_.push_front({path, modified, requested, image, whole});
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
