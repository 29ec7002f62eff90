/*
 * Reads and writes the thumbnail albums on disk. SerializeAlbum lays out a fixed header, an index
 * that may be zlib-compressed and the thumbnails placed end to end. ParseAlbum checks each of
 * these parts back before it fills a TAlbum. LoadAlbumFile and SaveAlbumFile wrap the two with a
 * size-bounded read of a regular file and an atomic write. When all albums share one cache folder,
 * a save also adds the album's line to that folder's list under a file lock, and AlbumFileName
 * names the album after the picture folder's path.
 */
#include "shell/model/thumbcache.h"

#include "platform/filelock.h"
#include "platform/regularfile.h"
#include "platform/safefile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace {

constexpr char Magic[8] = {'Q', 'L', 'A', 'L', 'B', 'U', 'M', '1'};
constexpr uint32_t Version = 1;
constexpr uint32_t FlagIndexCompressed = 1;
constexpr uint8_t EntryWhole = 1;
// The magic and the six u32 fields of the header: 8 + 6 * 4 = 32 bytes before the index begins.
constexpr qsizetype HeaderSize = 8 + 6 * 4;

// Bounds that no album we write comes near; anything beyond is damage, and checking them
// keeps a damaged file from asking for absurd allocations.
constexpr uint32_t MaxEntries = 1'000'000;
// 256 MiB, checked before inflateIndex allocates rawLength bytes, so a damaged header cannot ask
// for more.
constexpr uint32_t MaxIndexBytes = 256u << 20;
// An entry whose width or height lies outside 1..4096 marks the whole album as damaged.
constexpr int MaxThumbSide = 4096;
// Larger than any album or list the cache writes; larger files are not read.
constexpr qint64 MaxAlbumFileBytes = qint64(512) << 20;
constexpr qint64 MaxAlbumListBytes = qint64(64) << 20;

// Reads little-endian fields from a byte range and remembers whether it ever ran past the end,
// so that a truncated album is caught once at the end of parsing instead of at every field.
class Reader {
public:
    Reader(const char* data, qsizetype size) : data_(data), size_(size) {}
    // Once ensure has failed, each later read gives a zero or empty value without advancing, so a
    // caller can read all fields of an entry and test ok() once.
    template <typename T> T number() {
        if (!ensure(sizeof(T)))
            return T{};
        T value = qFromLittleEndian<T>(data_ + pos_);
        pos_ += sizeof(T);
        return value;
    }
    QString utf8(qsizetype length) {
        if (!ensure(length))
            return {};
        QString text = QString::fromUtf8(data_ + pos_, length);
        pos_ += length;
        return text;
    }
    bool ok() const { return ok_; }
    // Lets parseAlbum refuse an index that holds bytes after the last counted entry.
    bool atEnd() const { return pos_ == size_; }

private:
    bool ensure(qsizetype n) {
        // Tested as n > size_ - pos_ rather than pos_ + n > size_, so a large n cannot overflow;
        // pos_ never passes size_, and a failure stays failed.
        if (!ok_ || n > size_ - pos_) {
            ok_ = false;
            return false;
        }
        return true;
    }
    const char* data_;
    qsizetype size_;
    qsizetype pos_ = 0;
    bool ok_ = true;
};

// Writes the value's bytes little-endian whatever the host order, the layout Reader::number reads
// back.
template <typename T> void put(QByteArray& out, T value) {
    char bytes[sizeof(T)];
    qToLittleEndian<T>(value, bytes);
    out.append(bytes, sizeof(T));
}

uint32_t crc32Of(const char* data, qsizetype size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) {
        // zlib's crc32 takes a uInt length, so longer ranges go in pieces of at most 1 << 30
        // bytes, carrying the running value; 3 GiB would go as three pieces.
        const uInt chunk = static_cast<uInt>(std::min<qsizetype>(size, 1 << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), chunk);
        data += chunk;
        size -= chunk;
    }
    return static_cast<uint32_t>(crc);
}

// Inflates into exactly rawLength bytes; a zlib error or a shorter output gives an empty array.
QByteArray inflateIndex(const QByteArray& stored, uint32_t rawLength) {
    QByteArray raw(rawLength, Qt::Uninitialized);
    uLongf length = rawLength;
    if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &length,
                   reinterpret_cast<const Bytef*>(stored.constData()),
                   static_cast<uLong>(stored.size())) != Z_OK ||
        length != rawLength)
        return {};
    return raw;
}

QByteArray deflateIndex(const QByteArray& raw) {
    // compressBound is the most compress2 can produce for this input, so the buffer is large
    // enough; it is then cut to the length actually written.
    uLongf length = compressBound(static_cast<uLong>(raw.size()));
    QByteArray stored(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(stored.data()), &length,
                  reinterpret_cast<const Bytef*>(raw.constData()), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return {};
    stored.truncate(static_cast<qsizetype>(length));
    return stored;
}

// Inserts entries as it goes, so a failure can leave some behind; ParseAlbum clears them.
bool parseAlbum(const QByteArray& bytes, TAlbum& album) {
    if (bytes.size() < HeaderSize || std::memcmp(bytes.constData(), Magic, sizeof Magic) != 0)
        return false;
    // This reader covers only the 24 bytes after the magic, which the size check above guarantees,
    // so none of its six reads can fail.
    Reader header(bytes.constData() + sizeof Magic, HeaderSize - sizeof Magic);
    const auto version = header.number<uint32_t>();
    const auto flags = header.number<uint32_t>();
    const auto count = header.number<uint32_t>();
    const auto storedLength = header.number<uint32_t>();
    const auto rawLength = header.number<uint32_t>();
    const auto indexCrc = header.number<uint32_t>();
    // bytes.size() - HeaderSize cannot be negative here, so a stored length larger than the file
    // holds is refused before mid copies it.
    if (version != Version || count > MaxEntries || rawLength > MaxIndexBytes ||
        storedLength > bytes.size() - HeaderSize)
        return false;

    const QByteArray stored = bytes.mid(HeaderSize, storedLength);
    // The checksum covers the index as stored, so damage is caught before zlib reads it.
    if (crc32Of(stored.constData(), stored.size()) != indexCrc)
        return false;
    QByteArray index = stored;
    if (flags & FlagIndexCompressed) {
        index = inflateIndex(stored, rawLength);
        // An empty result means failure unless the header declares an empty raw index.
        if (index.isEmpty() && rawLength != 0)
            return false;
    } else if (storedLength != rawLength) {
        return false;
    }

    // Offsets in the index count from the first byte after the stored index; with a 100-byte
    // stored index, offset 0 is byte 132 of the file.
    const qsizetype dataStart = HeaderSize + storedLength;
    const qsizetype dataSize = bytes.size() - dataStart;
    Reader in(index.constData(), index.size());
    // count is at most MaxEntries here, so the reservation is bounded.
    album.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // A name length of 0 reads an empty name, which the check below refuses.
        const QString name = in.utf8(in.number<uint16_t>());
        TAlbumEntry entry;
        entry.fileSize = in.number<int64_t>();
        entry.modifiedMs = in.number<int64_t>();
        entry.width = in.number<uint16_t>();
        entry.height = in.number<uint16_t>();
        entry.whole = (in.number<uint8_t>() & EntryWhole) != 0;
        const auto offset = in.number<uint32_t>();
        const auto length = in.number<uint32_t>();
        entry.crc = in.number<uint32_t>();
        // Testing length against dataSize - offset after offset <= dataSize avoids the overflow of
        // offset + length; a thumbnail of length 0 is refused.
        if (!in.ok() || name.isEmpty() || entry.fileSize < 0 || entry.width < 1 ||
            entry.height < 1 || entry.width > MaxThumbSide || entry.height > MaxThumbSide ||
            length == 0 || offset > dataSize || length > dataSize - offset)
            return false;
        entry.encoded = bytes.mid(dataStart + offset, length);
        // A name that appears twice replaces its earlier entry, so the album can hold fewer than
        // count entries.
        album.insert(name, std::move(entry));
    }
    // Bytes left in the index after the last entry also mark the album as damaged.
    return in.atEnd();
}

// Keeps letters, digits and a few safe marks of the folder's own name, so that a person looking
// into the cache folder can tell the albums apart; the hash makes the name unique.
QString readablePart(const QString& folder) {
    // A path such as "/" has an empty file name, so such a folder is named "root".
    QString name = QFileInfo(folder).fileName();
    if (name.isEmpty())
        name = QStringLiteral("root");
    QString result;
    // At most 32 characters are kept, and every other character becomes '_': "My Pictures" gives
    // "My_Pictures".
    for (const QChar c : name.left(32)) {
        const bool safe = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                          (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u'.';
        result.append(safe ? c : QChar(u'_'));
    }
    return result;
}

// Adds the album to the cache folder's index unless it is listed already.
TOutcome registerAlbum(const QString& albumPath, const QString& folder) {
    // A folder that cannot be listed on one line: its album is still found by its name.
    if (folder.contains(u'\n'))
        return TOutcome::Success();
    // The list lies beside the album in the cache folder; each of its lines holds the album's file
    // name, a tab and the folder.
    const QFileInfo album(albumPath);
    const QString listPath = album.dir().filePath(QString::fromLatin1(AlbumListName));
    const QString line = album.fileName() + u'\t' + folder;
    // Another copy of the program may be adding its own line meanwhile.
    const TFileLock lock(listPath);
    // When the lock is not taken, that result is returned and the list is left untouched.
    if (!lock.Taken())
        return lock.Taken();
    QByteArray text;
    if (QFileInfo::exists(listPath)) {
        // A list that cannot be read is not overwritten, so lines that other albums added are not
        // lost.
        if (const TOutcome read = ReadRegularFile(listPath, MaxAlbumListBytes, text); !read)
            return read;
        // Only a whole-line match counts, so the same folder under a different album name gets a
        // line of its own.
        for (const QByteArray& l : text.split('\n')) {
            if (QString::fromUtf8(l) == line)
                return TOutcome::Success();
        }
        // A last line without its newline gets one first, so the new line does not join it.
        if (!text.isEmpty() && !text.endsWith('\n'))
            text.append('\n');
    }
    text.append(line.toUtf8()).append('\n');
    // The whole list is written again through the atomic writer, not appended to in place.
    return WriteFileSafely(listPath, text, TLinkTrust::OwnLinksOnly);
}

} // namespace

uint32_t AlbumChecksum(const QByteArray& bytes) {
    return crc32Of(bytes.constData(), bytes.size());
}

bool ParseAlbum(const QByteArray& bytes, TAlbum& album) {
    // Clearing before parsing drops whatever the caller's album held; clearing again on failure
    // drops the entries parsed before the damage was found.
    album.clear();
    if (!parseAlbum(bytes, album)) {
        album.clear();
        return false;
    }
    return true;
}

QByteArray SerializeAlbum(const TAlbum& album, bool compressIndex) {
    QByteArray index;
    QByteArray data;
    uint32_t count = 0;
    for (auto it = album.cbegin(); it != album.cend(); ++it) {
        const TAlbumEntry& e = it.value();
        if (data.size() + e.encoded.size() > qsizetype{UINT32_MAX})
            continue; // offsets are 32-bit; what does not fit is made again next time
        // Only the entries actually written are counted, so the header's count matches the index
        // even when some are skipped.
        ++count;
        const QByteArray name = it.key().toUtf8();
        put<uint16_t>(index, static_cast<uint16_t>(name.size()));
        index.append(name);
        put<int64_t>(index, e.fileSize);
        put<int64_t>(index, e.modifiedMs);
        put<uint16_t>(index, static_cast<uint16_t>(e.width));
        put<uint16_t>(index, static_cast<uint16_t>(e.height));
        put<uint8_t>(index, e.whole ? EntryWhole : 0);
        put<uint32_t>(index, static_cast<uint32_t>(data.size()));
        put<uint32_t>(index, static_cast<uint32_t>(e.encoded.size()));
        put<uint32_t>(index, e.crc);
        data.append(e.encoded);
    }
    // The header keeps both lengths: the stored one says how much follows the header, and the raw
    // one says what inflateIndex must give back; uncompressed they are equal, as parseAlbum
    // requires.
    const QByteArray stored = compressIndex ? deflateIndex(index) : index;
    QByteArray out;
    out.reserve(HeaderSize + stored.size() + data.size());
    out.append(Magic, sizeof Magic);
    put<uint32_t>(out, Version);
    put<uint32_t>(out, compressIndex ? FlagIndexCompressed : 0);
    put<uint32_t>(out, count);
    put<uint32_t>(out, static_cast<uint32_t>(stored.size()));
    put<uint32_t>(out, static_cast<uint32_t>(index.size()));
    // The CRC is taken over the stored bytes, which is what parseAlbum checks before inflating.
    put<uint32_t>(out, AlbumChecksum(stored));
    out.append(stored);
    out.append(data);
    return out;
}

QString AlbumFileName(const QString& folder) {
    // The first 16 hex digits of the SHA-1 of the full UTF-8 path tell apart folders whose
    // readable parts are the same.
    const QByteArray hash =
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return readablePart(folder) + u'-' + QString::fromLatin1(hash) + QStringLiteral(".album");
}

QString AlbumPath(const QString& folder, bool singleCacheFolder, const QString& cacheFolder) {
    if (singleCacheFolder)
        return QDir(cacheFolder).filePath(AlbumFileName(folder));
    // Without a shared cache folder, every album has the same name inside its own picture folder.
    return QDir(folder).filePath(QStringLiteral("thumbs.album"));
}

TAlbum LoadAlbumFile(const QString& path) {
    TAlbum album;
    // A missing file gives an empty album without a warning.
    if (!QFileInfo::exists(path))
        return album;
    // A FIFO or a device in the album's place would hold the worker for ever; it is passed
    // over (and, being no file of ours, never written either).
    QByteArray bytes;
    // A file that is too large, not a regular file or not readable is only warned about, and the
    // album is made again.
    if (const TOutcome read = ReadRegularFile(path, MaxAlbumFileBytes, bytes); !read) {
        qWarning("%s", qUtf8Printable(read.Reason()));
        return album;
    }
    // The result is not needed, because a failed parse leaves the album empty.
    ParseAlbum(bytes, album);
    return album;
}

TOutcome SaveAlbumFile(const QString& path, const TAlbum& album, bool compressIndex,
                       const QString& folder, bool singleCacheFolder) {
    // With nothing to keep, the old file is removed instead of written; the list's line in a
    // shared folder stays as it was.
    if (album.isEmpty()) {
        QFile file(path);
        if (file.exists() && !file.remove())
            return TOutcome::Failure(file.errorString());
        return TOutcome::Success();
    }
    // When the folder cannot be made, the writer says why.
    if (singleCacheFolder)
        QDir().mkpath(QFileInfo(path).absolutePath());
    if (const TOutcome written =
            WriteFileSafely(path, SerializeAlbum(album, compressIndex), TLinkTrust::OwnLinksOnly);
        !written)
        return written;
    // The list gains its line only after the album itself has been written, so a failed write adds
    // no line.
    return singleCacheFolder ? registerAlbum(path, folder) : TOutcome::Success();
}
