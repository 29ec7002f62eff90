// The EXIF block of a JPEG file: the orientation and the embedded thumbnail, the only two
// things the program takes from it. The same block comes in PNG files, bare or as
// ImageMagick's text profile.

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

int exifBlockOrientation(const QByteArray& block) {
    static const QByteArray header("Exif\0\0", 6);
    const QByteArray whole = block.startsWith(header) ? block : header + block;
    return parseExif(reinterpret_cast<const uint8_t*>(whole.constData()), size_t(whole.size()))
        .orientation;
}

// "\nexif\n    1234\n4578696600004d4d002a...\n": the name, the length in bytes, then the
// bytes in hexadecimal, broken into lines. Anything else, or fewer bytes than the length
// says, is no profile.
QByteArray rawProfileBytes(const QByteArray& text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    qsizetype at = 0;
    const qsizetype size = text.size();
    while (at < size && isBlank(text[at]))
        ++at;
    at = text.indexOf('\n', at); // past the name
    if (at < 0)
        return {};
    while (at < size && isBlank(text[at]))
        ++at;
    // Two hexadecimal digits a byte: a length beyond what the text can hold is refused
    // before anything is allocated for it.
    const qsizetype most = (size - at) / 2;
    qsizetype length = 0;
    const qsizetype digitsFrom = at;
    for (; at < size && text[at] >= '0' && text[at] <= '9'; ++at) {
        length = length * 10 + (text[at] - '0');
        if (length > most)
            return {};
    }
    if (at == digitsFrom || length == 0)
        return {};
    QByteArray bytes(length, Qt::Uninitialized);
    qsizetype filled = 0;
    int high = -1; // the first digit of a byte, while its second is awaited
    for (; at < size && filled < length; ++at) {
        const char c = text[at];
        if (isBlank(c))
            continue;
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return {};
        if (high < 0) {
            high = digit;
            continue;
        }
        bytes[filled++] = char(high << 4 | digit);
        high = -1;
    }
    return filled == length ? bytes : QByteArray();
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
