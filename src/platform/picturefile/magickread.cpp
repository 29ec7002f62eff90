// PCX, DCX, Targa, PSD, Windows metafiles, Utah RLE and Alias PIX through ImageMagick
// (Magick++), for which neither Qt nor a smaller library has a reader. Runs only in the
// helper process quillane-decode.
//
// ImageMagick is used defensively: the file's bytes are handed over as a blob with the coder
// named explicitly, so no file-name syntax ("x[0]", "@list", "ps:") is ever interpreted and
// no format is guessed from the content (which could reach a delegate program); resource
// limits are set before the first decode.

#include "platform/picturefile/internal.h"

#include "platform/i18n.h"

#include <Magick++.h>
#include <QPainter>

namespace picturefile::detail {

namespace {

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

} // namespace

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
        fail(file.path(), magickReason(e.what()));
    }
}

} // namespace picturefile::detail
