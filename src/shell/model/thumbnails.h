#pragma once

#include "core/programoptions.h"
#include "core/thumbnailsize.h"
#include "platform/staleguard.h"
#include "shell/model/thumbcache.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <utility>

// How thumbnails are made and cached; the window fills it from the program's options.
struct TThumbnailOptions {
    // A thumbnail fits into this, never enlarged.
    QSize box = ThumbnailBox(DefaultThumbnailCell);
    bool cache = true;        // "CacheThumbs": albums are read and written
    bool singleFolder = true; // "CacheSingleFile": all albums in cacheFolder
    QString cacheFolder;      // "CacheFileLocation"
    bool compress = false;    // "ThumbsCompress": the album index is stored compressed
    bool loadAll = false;     // "ReadThumbsAdvance": all thumbnails of a folder at once
    bool useExif = true;      // "ExifThumbs": embedded thumbnails may serve
    bool operator==(const TThumbnailOptions&) const = default;
};

// The thumbnail options that the program's options call for; the box is that of the
// thumbnail cell.
TThumbnailOptions ThumbnailOptionsFromSettings(const TOptions& settings);

// The key of one file of the folder: a cached thumbnail serves while size and time match.
struct TThumbFile {
    QString name; // within the folder
    int64_t size = 0;
    int64_t modifiedMs = 0;
    bool operator==(const TThumbFile&) const = default;
};

// Makes one thumbnail from a picture file; called on worker threads, so it must not touch
// shared state. Throws picturefile::PictureError when the picture cannot be read.
using TThumbnailMaker = std::function<QImage(const QString& path, QSize box, bool useExif)>;

// The thumbnail of a picture through the picture file layer.
QImage MakeThumbnail(const QString& path, QSize box, bool useExif);

// Makes the thumbnails of one folder on worker threads and keeps its album. Lives on the main
// thread; the workers only compute and hand their results back as queued calls. A result that
// belongs to an earlier folder, box or rebuild carries a stale ticket and is dropped.
class TThumbnailManager : public QObject {
    Q_OBJECT
public:
    explicit TThumbnailManager(QObject* parent = nullptr);
    ~TThumbnailManager() override; // waits for running workers, then saves the album

    // Replaces the function that turns a picture into a thumbnail (tests count with it).
    void SetMaker(TThumbnailMaker maker) { maker_ = std::move(maker); }

    const TThumbnailOptions& Options() const { return options_; }
    // A new box, cache place or cache switch starts the folder over (thumbnailsReset);
    // compression only changes how the album is next written.
    void SetOptions(const TThumbnailOptions& options);

    // The folder and its files, in the order they should be made when all are made at once.
    // For the folder already set (a re-read), thumbnails of unchanged files stay valid.
    void SetFolder(const QString& folder, const QList<TThumbFile>& files);
    const QString& Folder() const { return folder_; }

    // Asks for a file's thumbnail (thumbnailReady follows); asking again does nothing.
    // The latest ask is served first, so the items on view come before those scrolled past.
    void Request(const QString& name);

    // "Rebuild Thumbnails": forgets the folder's cached thumbnails and makes them again.
    void Rebuild();

    // Writes the folder's album now when it has changed (otherwise a short while after the
    // last change, and when the folder changes).
    void SaveAlbum();

    // No thumbnail asked for is still being made or loaded.
    bool IsIdle() const { return albumLoaded_ && outstanding_ == 0 && waiting_.isEmpty(); }

signals:
    void thumbnailReady(const QString& name, const QImage& image);
    // The file's thumbnail could not be made; error is the picture layer's reason.
    void thumbnailFailed(const QString& name, const QString& error);
    // Every thumbnail handed out so far is void (new box, rebuild, cache place).
    void thumbnailsReset();
    // The last outstanding thumbnail has arrived.
    void idle();

private:
    enum class State : uint8_t { None, Queued, Done };
    struct FileState {
        TThumbFile key;
        State state = State::None;
    };
    struct Result {
        TStaleGuard::TTicket ticket;
        TThumbFile key;
        QImage image;
        QString error;             // why no image could be made
        bool cacheChanged = false; // entry replaces the album's entry for the file
        TAlbumEntry entry;
    };

    void restart();
    void startAlbumLoad();
    void albumLoaded(const TStaleGuard::TTicket& ticket, TAlbum album);
    void enqueue(const QString& name, int priority);
    void dispatch(const QString& name, int priority);
    void finished(Result result);
    void requestAll();
    QString albumPath() const;

    TThumbnailOptions options_;
    TThumbnailMaker maker_;
    QString folder_;
    QHash<QString, FileState> files_;
    QList<QString> order_; // file names in the order given
    TAlbum album_;
    bool albumLoaded_ = true;
    bool albumDirty_ = false;
    QList<std::pair<QString, int>> waiting_; // asked for while the album is still loading
    int outstanding_ = 0;
    int lastPriority_ = 0;
    // Renewed for another folder, box or rebuild; workers skip work gone stale before it
    // started.
    TStaleGuard results_;
    QTimer saveTimer_;
    QThreadPool pool_;
};
