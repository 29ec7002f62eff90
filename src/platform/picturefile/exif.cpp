// The EXIF block of a JPEG file: the orientation and the embedded thumbnail, the only two
// things the program takes from it.

#include "platform/picturefile/internal.h"

#include <QRegularExpression>
#include <cstring>

namespace picturefile::detail {

// A small TIFF directory reader bounded by the marker's length; anything malformed is
// ignored (the picture itself is still fine).
Exif parseExif(const uint8_t* data, size_t length) {
    Exif exif;
    if (length < 14 || std::memcmp(data, "Exif\0\0", 6) != 0)
        return exif;
    const uint8_t* tiff = data + 6;
    const size_t size = length - 6;
    bool little;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        little = true;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        little = false;
    else
        return exif;
    auto u16 = [&](size_t at) -> uint32_t {
        if (at + 2 > size)
            return 0;
        return little ? uint32_t(tiff[at]) | uint32_t(tiff[at + 1]) << 8
                      : uint32_t(tiff[at]) << 8 | uint32_t(tiff[at + 1]);
    };
    auto u32 = [&](size_t at) -> uint32_t {
        if (at + 4 > size)
            return 0;
        return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
    };
    // Value of a SHORT or LONG entry (both fit in the entry's value field).
    auto value = [&](size_t entry) -> uint32_t {
        return u16(entry + 2) == 3 ? u16(entry + 8) : u32(entry + 8);
    };
    if (u16(2) != 42)
        return exif;
    size_t ifd0 = u32(4);
    if (ifd0 < 8 || ifd0 + 2 > size)
        return exif;
    const uint32_t count0 = u16(ifd0);
    if (ifd0 + 2 + size_t(count0) * 12 + 4 > size)
        return exif;
    for (uint32_t i = 0; i < count0; ++i) {
        const size_t entry = ifd0 + 2 + size_t(i) * 12;
        if (u16(entry) == 0x0112) {
            const uint32_t o = value(entry);
            if (o >= 1 && o <= 8)
                exif.orientation = int(o);
        }
    }
    const size_t ifd1 = u32(ifd0 + 2 + size_t(count0) * 12);
    if (ifd1 < 8 || ifd1 == ifd0 || ifd1 + 2 > size)
        return exif;
    const uint32_t count1 = u16(ifd1);
    if (ifd1 + 2 + size_t(count1) * 12 > size)
        return exif;
    size_t thumbOffset = 0, thumbLength = 0;
    for (uint32_t i = 0; i < count1; ++i) {
        const size_t entry = ifd1 + 2 + size_t(i) * 12;
        if (u16(entry) == 0x0201)
            thumbOffset = value(entry);
        else if (u16(entry) == 0x0202)
            thumbLength = value(entry);
    }
    if (thumbOffset >= 8 && thumbLength > 4 && thumbOffset <= size &&
        thumbLength <= size - thumbOffset) {
        exif.thumb = tiff + thumbOffset;
        exif.thumbLength = thumbLength;
    }
    return exif;
}

} // namespace picturefile::detail

namespace picturefile::detail {

int xmpOrientation(const QByteArray& xmp) {
    // As an attribute (tiff:Orientation="6") or as an element (<tiff:Orientation>6<...).
    static const QRegularExpression pattern(
        QStringLiteral(R"(tiff:Orientation\s*(?:=\s*["']|>)\s*([1-8])\b)"));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(xmp));
    return match.hasMatch() ? match.captured(1).toInt() : 1;
}

} // namespace picturefile::detail
