// PCX, DCX, Targa, PSD, Windows metafiles, Utah RLE and Alias PIX through
// ImageMagick (Magick++), for which neither Qt nor a smaller library has a reader; and the
// GIF, PCX, DCX and Targa writers.
//
// ImageMagick is used defensively: the file's bytes are handed over as a blob with the coder
// named explicitly, so no file-name syntax ("x[0]", "@list", "ps:") is ever interpreted and
// no format is guessed from the content (which could reach a delegate program); resource
// limits are set once before the first decode; headers of PCX, DCX, Targa and PSD are read
// here without ImageMagick at all.

#include "platform/picturefile/internal.h"

#include "platform/i18n.h"

#include <Magick++.h>
#include <QPainter>
#include <mutex>

namespace picturefile::detail {

namespace {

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

const char* coderFor(Format format) {
    switch (format) {
    case Format::Pcx:
        return "PCX";
    case Format::Dcx:
        return "DCX";
    case Format::Targa:
        return "TGA";
    case Format::Psd:
        return "PSD";
    case Format::Wmf:
        return "WMF";
    case Format::UtahRle:
        return "RLE";
    case Format::AliasPix:
        return "PIX";
    default:
        return nullptr;
    }
}

// Metafiles are drawn at the screen resolution that their own size refers to.
constexpr int MetafileDpi = 96;

void prepare(Magick::Image& image, Format format) {
    image.quiet(true); // warnings are not errors
    image.magick(coderFor(format));
    // Multi-page files (DCX) and layered ones (PSD: the composite comes first): one page.
    image.subImage(0);
    image.subRange(1);
    if (format == Format::Wmf)
        image.density(Magick::Geometry(MetafileDpi, MetafileDpi));
}

QString magickMessage(const Magick::Exception& e) {
    QString what = QString::fromLocal8Bit(e.what());
    // "magick/Image.cpp: ..." style prefixes say nothing to a user; keep the reason.
    const int colon = what.indexOf(QLatin1String("` @"));
    return colon > 0 ? what.left(colon + 1) : what;
}

// The PCX header of a page at the given offset.
PictureInfo pcxHeader(const PictureFile& file, int64_t offset, Format format) {
    QByteArray h(128, '\0');
    if (file.readAt(offset, h.data(), 128) != 128 || uint8_t(h[0]) != 0x0A)
        return {};
    PictureInfo info;
    info.format = formatName(format);
    info.width = int(le16(h, 8)) - int(le16(h, 4)) + 1;
    info.height = int(le16(h, 10)) - int(le16(h, 6)) + 1;
    info.bitsPerSample = uint8_t(h[3]);
    info.samplesPerPixel = uint8_t(h[65]);
    if (info.width <= 0 || info.height <= 0 || info.bitsPerSample == 0 || info.samplesPerPixel == 0)
        return {};
    return info;
}

} // namespace

PictureInfo probePcx(const PictureFile& file, Format format) {
    // A DCX file starts with a table of page offsets; its first page is a PCX picture.
    const int64_t offset = format == Format::Dcx ? le32(file.head(), 4) : 0;
    if (format == Format::Dcx && offset < 8)
        return {};
    return pcxHeader(file, offset, format);
}

PictureInfo probeTarga(const PictureFile& file) {
    const QByteArray& h = file.head();
    if (!looksLikeTarga(h))
        return {};
    const int type = uint8_t(h[2]), depth = uint8_t(h[16]);
    PictureInfo info;
    info.format = formatName(Format::Targa);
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
    info.format = formatName(Format::Psd);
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

PictureInfo probeWithMagick(const PictureFile& file, Format format) {
    // Metafile sizes come from drawing records, Utah RLE and Alias PIX are rare: ImageMagick
    // reads their headers ("ping" stops before the pixels).
    initialiseMagick();
    try {
        const QByteArray bytes = file.readAll();
        Magick::Image image;
        prepare(image, format);
        image.ping(Magick::Blob(bytes.constData(), size_t(bytes.size())));
        const MagickCore::Image* core = image.constImage();
        PictureInfo info;
        info.format = formatName(format);
        info.width = int(core->columns);
        info.height = int(core->rows);
        info.bitsPerSample = int(core->depth);
        if (core->storage_class == MagickCore::PseudoClass ||
            core->colorspace == MagickCore::GRAYColorspace)
            info.samplesPerPixel = 1;
        else
            info.samplesPerPixel = core->matte ? 4 : 3;
        if (format == Format::Wmf) { // drawn as 24-bit pictures
            info.bitsPerSample = 8;
            info.samplesPerPixel = 3;
        }
        if (info.width <= 0 || info.height <= 0)
            return {};
        return info;
    } catch (const Magick::Exception&) {
        return {};
    } catch (const PictureError&) {
        return {};
    }
}

QImage loadWithMagick(const PictureFile& file, Format format) {
    initialiseMagick();
    const QByteArray bytes = file.readAll();
    try {
        Magick::Image image;
        prepare(image, format);
        // Read the header first, so a size beyond the limit is refused before any pixels.
        const Magick::Blob blob(bytes.constData(), size_t(bytes.size()));
        image.ping(blob);
        checkPictureSize(file.path(), int64_t(image.columns()), int64_t(image.rows()));
        Magick::Image full;
        prepare(full, format);
        full.read(blob);
        const int width = int(full.columns()), height = int(full.rows());
        checkPictureSize(file.path(), width, height);
        const bool alpha = full.matte();
        QImage out(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (out.isNull())
            fail(file.path(), tr_("not enough memory"));
        // "BGRA" bytes are QImage's 32-bit formats in memory; opaque pictures get alpha 255.
        full.write(0, 0, size_t(width), size_t(height), "BGRA", Magick::CharPixel, out.bits());
        if (format == Format::Wmf && alpha) { // a drawing on paper, like the other pictures
            QImage paper(out.size(), QImage::Format_RGB32);
            paper.fill(Qt::white);
            QPainter(&paper).drawImage(0, 0, out);
            return paper;
        }
        return out;
    } catch (const Magick::Exception& e) {
        fail(file.path(), magickMessage(e));
    }
}

QByteArray encodeWithMagick(const QImage& source, const char* coder) {
    initialiseMagick();
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    try {
        Magick::Image out(size_t(image.width()), size_t(image.height()), "BGRA", Magick::CharPixel,
                          image.constBits());
        out.matte(false);
        out.quiet(true);
        Magick::Blob blob;
        out.write(&blob, coder);
        return QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
    } catch (const Magick::Exception& e) {
        throw PictureError(magickMessage(e).toStdString());
    }
}

} // namespace picturefile::detail
