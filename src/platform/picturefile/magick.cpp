// The headers of the formats that ImageMagick decodes (PCX, DCX, Targa, PSD),
// read in the program without ImageMagick at all. ImageMagick itself runs only in the helper
// process (magickread.cpp, magickwrite.cpp): some of the limits it sets for its whole
// process end that process when reached.

#include "platform/picturefile/internal.h"

#include <algorithm>

namespace picturefile::detail {

namespace {

// The PCX header of a page at the given offset.
PictureInfo pcxHeader(const PictureFile& file, int64_t offset) {
    QByteArray h(128, '\0');
    if (file.readAt(offset, h.data(), 128) != 128 || uint8_t(h[0]) != 0x0A)
        return {};
    PictureInfo info;
    info.width = int(le16(h, 8)) - int(le16(h, 4)) + 1;
    info.height = int(le16(h, 10)) - int(le16(h, 6)) + 1;
    info.bitsPerSample = uint8_t(h[3]);
    info.samplesPerPixel = uint8_t(h[65]);
    if (info.width <= 0 || info.height <= 0 || info.bitsPerSample == 0 || info.samplesPerPixel == 0)
        return {};
    return info;
}

} // namespace

PictureInfo probePcx(const PictureFile& file) {
    return pcxHeader(file, 0);
}

PictureInfo probeDcx(const PictureFile& file) {
    const int64_t offset = le32(file.head(), 4);
    if (offset < 8)
        return {};
    return pcxHeader(file, offset);
}

PictureInfo probeTarga(const PictureFile& file) {
    const QByteArray& h = file.head();
    if (!looksLikeTarga(h))
        return {};
    const int type = uint8_t(h[2]), depth = uint8_t(h[16]);
    PictureInfo info;
    info.width = int(le16(h, 12));
    info.height = int(le16(h, 14));
    if (type == 1 || type == 9 || type == 3 || type == 11) {
        info.bitsPerSample = depth;
        info.samplesPerPixel = 1;
    } else if (depth == 15 || depth == 16) {
        info.bitsPerSample = 5;
        info.samplesPerPixel = 3;
    } else {
        info.bitsPerSample = 8;
        info.samplesPerPixel = depth / 8;
    }
    return info;
}

PictureInfo probePsd(const PictureFile& file) {
    const QByteArray& h = file.head();
    if (h.size() < 26)
        return {};
    const int channels = int(be16(h, 12)), depth = int(be16(h, 22)), mode = int(be16(h, 24));
    PictureInfo info;
    info.height = int(be32(h, 14));
    info.width = int(be32(h, 18));
    info.bitsPerSample = depth;
    switch (mode) {
    case 0: // bitmap
    case 1: // grey
    case 2: // indexed
    case 8: // duotone
        info.samplesPerPixel = 1;
        break;
    case 3: // RGB, perhaps with alpha
    case 9: // Lab
        info.samplesPerPixel = std::min(channels, 4);
        break;
    case 4: // CMYK
        info.samplesPerPixel = std::min(channels, 5);
        break;
    default:
        info.samplesPerPixel = channels;
        break;
    }
    if (info.width <= 0 || info.height <= 0 || depth <= 0 || channels <= 0)
        return {};
    return info;
}

} // namespace picturefile::detail
