/*
 * Makes the thumbnails of one folder on a thread pool and keeps that folder's album in step with
 * them. Each request becomes a prioritised task that either decodes a cached album entry or makes
 * the thumbnail anew, and its result comes back to the main thread as a queued call into finished.
 * The album is loaded on the pool first; requests made in the meantime wait in waiting_ and are
 * dispatched when it arrives. Every task carries a ticket from results_, which restart and Rebuild
 * renew, so work from an earlier state is dropped. New entries mark the album dirty, and a
 * single-shot timer writes it after changes pause.
 */
#include "shell/model/thumbnails.h"

#include "core/programoptions.h"
#include "platform/decodebudget.h"
#include "platform/i18n.h"
#include "platform/picturefile.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <climits>
#include <exception>

namespace {

// How long the album waits after the last new thumbnail before it is written, so that a
// folder being filled is written once rather than after every picture.
constexpr int SaveDelayMs = 2000;

// Only shrinks, keeping the aspect ratio: 100x80 in a 160x120 box stays 100x80, while 800x600
// becomes 160x120.
QImage fitInto(QImage image, QSize box) {
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // One pixel layout for every thumbnail, the one the screen paints fastest.
    const QImage::Format format =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format)
        image.convertTo(format);
    return image;
}

// JPEG of quality 90; PNG for a thumbnail with transparency, which JPEG would turn black.
QByteArray encodeThumbnail(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool alpha = image.hasAlphaChannel();
    QImageWriter writer(&buffer, alpha ? "png" : "jpeg");
    if (!alpha)
        writer.setQuality(90);
    // A failed encoding gives an empty array; finished then removes the file's entry from the
    // album instead of storing it.
    if (!writer.write(image))
        return {};
    return bytes;
}

// A cached thumbnail serves when the file is unchanged and it was made for a box at least as
// large as this one, or shows the whole picture anyway.
bool serves(const TAlbumEntry& entry, const TThumbFile& file, QSize box) {
    // The stored thumbnail was fitted with its aspect ratio kept, so it reaches its box on one
    // side only; one side as large as this box is enough. For example, a 160x90 entry serves a
    // 160x120 box.
    return entry.fileSize == file.size && entry.modifiedMs == file.modifiedMs &&
           (entry.whole || entry.width >= box.width() || entry.height >= box.height());
}

} // namespace

TThumbnailOptions ThumbnailOptionsFromSettings(const TOptions& settings) {
    TThumbnailOptions options;
    options.box = ThumbnailBox(QSize(settings.ThumbsWidth, settings.ThumbsHeight));
    options.cache = settings.CacheThumbs;
    options.singleFolder = settings.CacheSingleFile;
    options.cacheFolder = settings.CacheFileLocation;
    options.compress = settings.ThumbsCompress;
    options.loadAll = settings.ReadThumbsAdvance;
    options.useExif = settings.ExifThumbs;
    return options;
}

QImage MakeThumbnail(const QString& path, QSize box, bool useExif) {
    return picturefile::LoadThumbnail(path, box, useExif);
}

TThumbnailManager::TThumbnailManager(QObject* parent) : QObject(parent), maker_(MakeThumbnail) {
    saveTimer_.setSingleShot(true);
    // Each start of the single-shot timer begins the wait again, so the album is written once
    // changes have paused for SaveDelayMs.
    saveTimer_.setInterval(SaveDelayMs);
    connect(&saveTimer_, &QTimer::timeout, this, &TThumbnailManager::SaveAlbum);
}

TThumbnailManager::~TThumbnailManager() {
    // Renewing first makes queued tasks stale. clear drops the tasks not yet started and
    // waitForDone lets running ones end, so the album is written only after no worker can still be
    // running.
    results_.Renew();
    pool_.clear();
    pool_.waitForDone();
    SaveAlbum();
}

void TThumbnailManager::SetOptions(const TThumbnailOptions& options) {
    if (options == options_)
        return;
    const TThumbnailOptions old = options_;
    if (options.box != old.box || options.cache != old.cache ||
        options.singleFolder != old.singleFolder || options.cacheFolder != old.cacheFolder) {
        // The old album is written while options_ still holds the old box and place, because the
        // new settings would point the save elsewhere or make it skip.
        SaveAlbum();
        options_ = options;
        if (!folder_.isEmpty())
            restart();
        return;
    }
    options_ = options;
    // Only the way of writing has changed, so the loaded album is marked dirty and the timer
    // writes it again in the new form.
    if (options.compress != old.compress && options_.cache && !album_.isEmpty()) {
        albumDirty_ = true;
        saveTimer_.start();
    }
    // Switching loadAll on asks for every file; switching it off leaves work already queued in
    // place.
    if (options.loadAll && !old.loadAll)
        requestAll();
}

void TThumbnailManager::SetFolder(const QString& folder, const QList<TThumbFile>& files) {
    const bool sameFolder = folder == folder_;
    if (!sameFolder)
        SaveAlbum();
    QHash<QString, FileState> next;
    next.reserve(files.size());
    order_.clear();
    order_.reserve(files.size());
    for (const TThumbFile& file : files) {
        FileState state{file, State::None};
        if (sameFolder) {
            const auto old = files_.constFind(file.name);
            // A file keeps its earlier state only when its name, size and time all match, so a
            // changed file starts again at None. Files no longer listed drop out, and their
            // results find no entry in finished.
            if (old != files_.cend() && old->key == file)
                state = *old;
        }
        next.insert(file.name, state);
        order_.append(file.name);
    }
    files_ = std::move(next);
    if (!sameFolder) {
        folder_ = folder;
        restart();
    } else if (options_.loadAll) {
        requestAll();
    }
}

void TThumbnailManager::restart() {
    // Renewing the ticket first makes every running task and album load deliver nothing.
    // outstanding_ can therefore be set to 0, because their finished calls return before counting
    // down.
    results_.Renew();
    pool_.clear();
    saveTimer_.stop();
    outstanding_ = 0;
    waiting_.clear();
    for (FileState& file : files_)
        file.state = State::None;
    album_.clear();
    albumDirty_ = false;
    emit thumbnailsReset();
    // Without the cache or a folder no album is awaited, so requests are dispatched at once.
    if (options_.cache && !folder_.isEmpty())
        startAlbumLoad();
    else
        albumLoaded_ = true;
    if (options_.loadAll)
        requestAll();
}

void TThumbnailManager::Rebuild() {
    if (folder_.isEmpty())
        return;
    // Dropping the album before its load has arrived is safe: the load's result carries the
    // old ticket and is thrown away.
    results_.Renew();
    pool_.clear();
    outstanding_ = 0;
    waiting_.clear();
    for (FileState& file : files_)
        file.state = State::None;
    album_.clear();
    // Unlike restart, no album is loaded. With the cache on, the empty album is marked dirty, so
    // its file is removed when the timer fires unless new thumbnails arrive first.
    albumLoaded_ = true;
    albumDirty_ = options_.cache;
    if (albumDirty_)
        saveTimer_.start();
    emit thumbnailsReset();
    if (options_.loadAll)
        requestAll();
}

QString TThumbnailManager::albumPath() const {
    return AlbumPath(folder_, options_.singleFolder, options_.cacheFolder);
}

void TThumbnailManager::startAlbumLoad() {
    albumLoaded_ = false;
    const TStaleGuard::TTicket ticket = results_.Ticket();
    const QString path = albumPath();
    // The load runs at priority INT_MAX, above every request, so it starts before the thumbnail
    // tasks queued behind it.
    pool_.start(
        [this, ticket, path] {
            if (ticket.IsStale())
                return;
            TAlbum album = LoadAlbumFile(path);
            QMetaObject::invokeMethod(
                this,
                [this, ticket, album = std::move(album)]() mutable {
                    albumLoaded(ticket, std::move(album));
                },
                Qt::QueuedConnection);
        },
        INT_MAX);
}

void TThumbnailManager::albumLoaded(const TStaleGuard::TTicket& ticket, TAlbum album) {
    if (!results_.IsCurrent(ticket))
        return;
    album_ = std::move(album);
    albumLoaded_ = true;
    // Requests held during the load go out in the order they were made, each with its own
    // priority, and the pool then orders them.
    const QList<std::pair<QString, int>> waiting = std::exchange(waiting_, {});
    for (const auto& [name, priority] : waiting)
        dispatch(name, priority);
    if (IsIdle())
        emit idle();
}

void TThumbnailManager::Request(const QString& name) {
    // Later asks go first: they are the items the user is looking at now.
    lastPriority_ = lastPriority_ == INT_MAX - 1 ? 1 : lastPriority_ + 1;
    enqueue(name, lastPriority_);
}

void TThumbnailManager::requestAll() {
    // All at the lowest priority, so they are made in list order and every item the user
    // asks for meanwhile overtakes them.
    for (const QString& name : std::as_const(order_))
        enqueue(name, 0);
}

void TThumbnailManager::enqueue(const QString& name, int priority) {
    const auto it = files_.find(name);
    // Only a file at None is queued, so asking again, or requestAll over files already queued or
    // done, does nothing.
    if (it == files_.end() || it->state != State::None)
        return;
    it->state = State::Queued;
    if (!albumLoaded_)
        waiting_.append({name, priority});
    else
        dispatch(name, priority);
}

void TThumbnailManager::dispatch(const QString& name, int priority) {
    const FileState& file = files_[name];
    ++outstanding_;
    const auto cached = album_.constFind(name);
    const bool useCached =
        cached != album_.cend() && serves(cached.value(), file.key, options_.box);
    const TAlbumEntry entry = useCached ? cached.value() : TAlbumEntry{};
    const TStaleGuard::TTicket ticket = results_.Ticket();
    const TThumbFile key = file.key;
    const QString path = QDir(folder_).filePath(name);
    // The task gets copies of everything it uses, since options_, album_ and maker_ may change on
    // the main thread while it runs.
    const TThumbnailOptions options = options_;
    const TThumbnailMaker maker = maker_;
    pool_.start(
        [this, ticket, key, path, options, maker, useCached, entry] {
            if (ticket.IsStale())
                return;
            Result result;
            result.ticket = ticket;
            result.key = key;
            // The checksum and the decoding of a cached entry run on the worker thread, not on the
            // main thread.
            if (useCached && AlbumEntryIntact(entry))
                result.image = QImage::fromData(entry.encoded);
            if (!result.image.isNull()) {
                result.image = fitInto(std::move(result.image), options.box);
            } else {
                // A cached thumbnail that fails its checksum or will not decode is replaced.
                result.cacheChanged = useCached;
                QImage made;
                try {
                    // Another folder, box or rebuild: the decode gives way to the work wanted
                    // now, also while it waits for memory or is under way.
                    const TDecodeWanted wanted([&ticket] { return !ticket.IsStale(); });
                    made = maker(path, options.box, options.useExif);
                } catch (const std::exception& e) {
                    result.error = QString::fromStdString(e.what());
                } catch (...) {
                    result.error = tr_("The picture could not be read.");
                }
                // A maker that returns a null image without throwing is reported like an
                // unreadable picture.
                if (made.isNull() && result.error.isEmpty())
                    result.error = tr_("The picture could not be read.");
                if (!made.isNull()) {
                    result.image = fitInto(made, options.box);
                    if (options.cache) {
                        TAlbumEntry& e = result.entry;
                        e.fileSize = key.size;
                        e.modifiedMs = key.modifiedMs;
                        e.width = result.image.width();
                        e.height = result.image.height();
                        // whole is set only when the picture is smaller than the box on both
                        // sides, so the entry can later serve a box of any size.
                        e.whole = made.width() < options.box.width() &&
                                  made.height() < options.box.height();
                        // The entry keeps the fitted image's size, not the picture's, and serves
                        // uses that size to judge later boxes.
                        e.encoded = encodeThumbnail(result.image);
                        e.crc = AlbumChecksum(e.encoded);
                        result.cacheChanged = true;
                    }
                }
            }
            QMetaObject::invokeMethod(
                this, [this, result = std::move(result)]() mutable { finished(std::move(result)); },
                Qt::QueuedConnection);
        },
        priority);
}

void TThumbnailManager::finished(Result result) {
    if (!results_.IsCurrent(result.ticket))
        return;
    // Stale results return before this count goes down, matching restart and Rebuild, which set it
    // to 0.
    --outstanding_;
    const auto it = files_.find(result.key.name);
    // A file that is gone or has changed since dispatch gets no signal, but its task still counts
    // as finished.
    if (it != files_.end() && it->key == result.key) {
        it->state = State::Done;
        if (result.cacheChanged && options_.cache) {
            // An empty encoding stands for a cached entry that failed its check or decode, or for
            // a failed encoding, and removes the file's entry.
            if (result.entry.encoded.isEmpty())
                album_.remove(result.key.name);
            else
                album_.insert(result.key.name, std::move(result.entry));
            albumDirty_ = true;
            saveTimer_.start();
        }
        if (!result.image.isNull())
            emit thumbnailReady(result.key.name, result.image);
        else if (!result.error.isEmpty())
            emit thumbnailFailed(result.key.name, result.error);
    }
    // Fires after each result that leaves nothing outstanding, waiting or loading.
    if (IsIdle())
        emit idle();
}

void TThumbnailManager::SaveAlbum() {
    saveTimer_.stop();
    // Until the load arrives, album_ holds nothing from disk, so writing it would replace the
    // file, or remove it when empty; the save waits instead.
    if (!albumDirty_ || !options_.cache || folder_.isEmpty() || !albumLoaded_)
        return;
    // The flag is cleared before the write, so a failed save is tried again only after another
    // change.
    albumDirty_ = false;
    // Only entries of files still there, unchanged, go back to disk.
    TAlbum kept;
    for (auto it = album_.cbegin(); it != album_.cend(); ++it) {
        const auto file = files_.constFind(it.key());
        // Entries of files that are gone or have changed are left out, so the album shrinks to the
        // folder's current files.
        if (file != files_.cend() && file->key.size == it->fileSize &&
            file->key.modifiedMs == it->modifiedMs)
            kept.insert(it.key(), it.value());
    }
    // The cache is an aid: an album that cannot be saved is made again next time.
    static_cast<void>(
        SaveAlbumFile(albumPath(), kept, options_.compress, folder_, options_.singleFolder));
}
