/*
 * Fuzzes the album-cache parser. A parsed album is serialised both uncompressed and compressed,
 * and each copy must parse back with the same keys and encoded thumbnails. A failed parse must
 * leave the album empty. Afterwards, the same bytes are loaded as an album file.
 */
#include "fuzztargets.h"

#include "shell/model/thumbcache.h"

namespace fuzz {

int AlbumCache(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TAlbum album;
    if (ParseAlbum(bytes, album)) {
        // What was read is written back and reads the same.
        for (const bool compress : {false, true}) {
            TAlbum again;
            Require(ParseAlbum(SerializeAlbum(album, compress), again) &&
                        again.size() == album.size(),
                    "an album read back from its own bytes is the same album");
            // Looking each key up in the copy catches a lost or renamed entry that matching sizes
            // alone would miss.
            for (auto it = album.cbegin(); it != album.cend(); ++it)
                Require(again.value(it.key()).encoded == it.value().encoded,
                        "every thumbnail survives a round trip");
        }
    } else {
        Require(album.isEmpty(), "a damaged album reads as an empty one");
    }
    LoadAlbumFile(ScratchFile(QStringLiteral("fuzz.album"), data, size));
    return 0;
}

} // namespace fuzz
