#pragma once

#include <QImage>
#include <QMutex>
#include <QSize>
#include <QString>
#include <functional>
#include <list>

// Pictures decoded for the preview, kept so that moving between pages or changing labels
// does not decode them again. An entry is found by file, modification time and requested
// size; it also serves a nearby request that a decode would answer with the same picture
// (see find). Bounded in bytes, the least recently used entries go first. Any thread may
// use it.
class TPictureCache {
public:
    explicit TPictureCache(qint64 maxBytes = qint64(256) << 20);

    // The picture decoded for the file at that modification time that serves the request,
    // or a null image.
    QImage find(const QString& path, qint64 modified, QSize requested) const;
    // The same for a request that depends on the picture's shape (see
    // picturefile::LoadRequest::requestFor), asked of each held picture's own size.
    QImage find(const QString& path, qint64 modified,
                const std::function<QSize(QSize)>& requestFor) const;
    // stored: the picture's size as its header gives it (empty when unknown), which tells
    // a picture decoded whole from a reduced one. A picture that an entry already serves
    // (a decode that raced another of the same file) is not added again.
    void insert(const QString& path, qint64 modified, QSize requested, const QImage& image,
                QSize stored = QSize());
    void clear();

    qint64 bytes() const;
    int count() const;

private:
    struct Entry {
        QString path;
        qint64 modified;
        QSize requested;
        QImage image;
        bool whole;
        // A eighth of the stored size when the picture is decoded at 1/8, else empty.
        QSize eighth;
    };
    static bool serves(const Entry& entry, QSize requested);

    mutable QMutex mutex_;
    mutable std::list<Entry> entries_; // most recently used first
    qint64 bytes_ = 0;
    qint64 maxBytes_;
};
