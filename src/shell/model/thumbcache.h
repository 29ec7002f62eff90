#pragma once

#include "platform/outcome.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>

// The thumbnail cache on disk: one album per picture folder, either "thumbs.album" inside the
// folder or, with all albums in one cache folder, a file named after the picture folder there,
// listed in the cache folder's "AlbumList.txt".
//
// An album file, all numbers little-endian:
//   header   "QLALBUM1", u32 version (1), u32 flags (bit 0: index zlib-compressed),
//            u32 entry count, u32 index length as stored, u32 index length uncompressed,
//            u32 CRC-32 of the stored index
//   index    per entry: u16 name length, the name in UTF-8, i64 file size, i64 modification
//            time (ms since the epoch), u16 width, u16 height, u8 flags (bit 0: the whole
//            picture, not reduced), u32 offset into the data, u32 length, u32 CRC-32
//   data     the thumbnails one after the other, each a JPEG of quality 90 (PNG when it has
//            transparency, which JPEG would turn black)
// The thumbnails are compressed already, so compression ("ThumbsCompress") applies to the
// index, which is where the redundancy lies (file names, sizes and times).

// One cached thumbnail; valid for its file while the size and the modification time match.
struct TAlbumEntry {
    int64_t fileSize = 0;
    int64_t modifiedMs = 0;
    int width = 0;
    int height = 0;
    bool whole = false; // the picture was smaller than the box it was made for
    QByteArray encoded; // the thumbnail as a JPEG (or PNG) file
    uint32_t crc = 0;   // AlbumChecksum(encoded), checked where it is decoded
};

// Keyed by the file's name within its folder.
using TAlbum = QHash<QString, TAlbumEntry>;

// Reads an album from its bytes. A damaged album (bad magic, unknown version, truncated, a
// size or offset out of range, a checksum that does not match) gives false and an empty
// album: it is then made again, never trusted in part.
bool ParseAlbum(const QByteArray& bytes, TAlbum& album);
QByteArray SerializeAlbum(const TAlbum& album, bool compressIndex);

// The CRC-32 of an entry's encoded thumbnail, as the index keeps it.
uint32_t AlbumChecksum(const QByteArray& bytes);
// Whether an entry's thumbnail bytes still match their checksum.
inline bool AlbumEntryIntact(const TAlbumEntry& entry) {
    return AlbumChecksum(entry.encoded) == entry.crc;
}

// The file name of a folder's album inside a shared cache folder: a readable part taken from
// the folder's own name and a hash of its full path, e.g. "Holiday_2023-3fa2b9c01d2e4f56.album".
QString AlbumFileName(const QString& folder);
// Where the album of a picture folder lies: in the folder itself, or in cacheFolder.
QString AlbumPath(const QString& folder, bool singleCacheFolder, const QString& cacheFolder);

// Reads the whole album file at once; a missing or damaged file gives an empty album.
TAlbum LoadAlbumFile(const QString& path);
// Writes the album atomically (never a half-written file); an empty album removes the file.
// In a shared cache folder the album is also listed in "AlbumList.txt", under the list's lock.
// Neither is written through a link at its name that another user made (TLinkTrust). False
// when the file cannot be written, with the reason; the old album file then stays as it was.
// The cache is an aid, so callers carry on without it.
TOutcome SaveAlbumFile(const QString& path, const TAlbum& album, bool compressIndex,
                       const QString& folder, bool singleCacheFolder);

// Name of the index of a shared cache folder: one line per album, "<album file>\t<folder>".
inline constexpr const char* AlbumListName = "AlbumList.txt";
