// ImageMagick in the program: its writers for GIF, PCX, DCX and Targa (the input is a
// picture of ours), and the headers of PCX, DCX, Targa and PSD, read here without
// ImageMagick at all. Its readers run only in the helper process (magickread.cpp).

#include "platform/picturefile/internal.h"

#include "platform/i18n.h"

#include <Magick++.h>
#include <mutex>

namespace picturefile::detail {

void initialiseMagick() {
    static std::once_flag once;
    std::call_once(once, [] {
        Magick::InitializeMagick(nullptr);
        using MagickCore::SetMagickResourceLimit;
        // The system's policy may lower these further; it can never raise them.
        SetMagickResourceLimit(MagickCore::AreaResource,
                               MagickCore::MagickSizeType(MaxPicturePixels));
        SetMagickResourceLimit(MagickCore::WidthResource,
                               MagickCore::MagickSizeType(MaxPicturePixels));
        SetMagickResourceLimit(MagickCore::HeightResource,
                               MagickCore::MagickSizeType(MaxPicturePixels));
        SetMagickResourceLimit(MagickCore::MemoryResource,
                               MagickCore::MagickSizeType(MaxPicturePixels) * 8);
        // No pixel cache on disk, no threads of its own (callers run loads in parallel),
        // and a bound on the time one file may take.
        SetMagickResourceLimit(MagickCore::DiskResource, 0);
        SetMagickResourceLimit(MagickCore::ThreadResource, 1);
        SetMagickResourceLimit(MagickCore::TimeResource, 60);
    });
}

QString magickReason(const char* message) {
    // Magick++ writes "client: reason `file' @ error/coder.c/Function/line", a file error
    // "`file': system reason @ ..." with a system reason that is often stale. The client is
    // our own program and the file is a nameless blob: only the reason tells the user anything.
    QString what = QString::fromLocal8Bit(message);
    const QString client =
        QString::fromLocal8Bit(MagickCore::GetClientName()) + QLatin1String(": ");
    if (what.startsWith(client))
        what.remove(0, client.size());
    const qsizetype where = what.indexOf(QLatin1String(" `"));
    return where > 0 ? what.left(where) : what;
}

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

QByteArray encodeWithMagick(const QImage& source, const char* coder) {
    initialiseMagick();
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    try {
        Magick::Image out(size_t(image.width()), size_t(image.height()), "BGRA", Magick::CharPixel,
                          image.constBits());
        out.matte(false);
        out.quiet(true);
        // Rows are handed over top first. A Targa file says so (origin top left) only when
        // the picture is told so: otherwise it claims the bottom-left origin for them.
        out.orientation(Magick::TopLeftOrientation);
        Magick::Blob blob;
        out.write(&blob, coder);
        return QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
    } catch (const Magick::Exception& e) {
        throw PictureError(magickReason(e.what()).toStdString());
    }
}

} // namespace picturefile::detail
