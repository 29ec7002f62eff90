// PCX, DCX, Targa, PSD, Windows metafiles and Utah RLE through ImageMagick (Magick++), for
// which neither Qt nor a smaller library has a reader. Runs only in the helper process
// quillane-decode.
//
// ImageMagick is used defensively: the file's bytes are handed over as a blob with the coder
// named explicitly, so no file-name syntax ("x[0]", "@list", "ps:") is ever interpreted and
// no format is guessed from the content (which could reach a delegate program); resource
// limits are set before the first decode.

#include "platform/picturefile/internal.h"

#include "platform/i18n.h"

#include <Magick++.h>
#include <QFile>
#include <QPainter>
#include <algorithm>
#include <lcms2.h>
#include <memory>
#include <mutex>

namespace picturefile::detail {

void initialiseMagick(const QString& scratchFolder) {
    static std::once_flag once;
    std::call_once(once, [&] {
        Magick::InitializeMagick(nullptr);
        using MagickCore::MagickSizeType;
        using MagickCore::SetMagickResourceLimit;
        // The system's policy may lower these further; it can never raise them.
        SetMagickResourceLimit(MagickCore::AreaResource, MagickSizeType(MaxPicturePixels));
        SetMagickResourceLimit(MagickCore::WidthResource, MagickSizeType(MaxPicturePixels));
        SetMagickResourceLimit(MagickCore::HeightResource, MagickSizeType(MaxPicturePixels));
        // A pixel cache larger than a quarter of the address space goes to the scratch
        // folder, read and written there rather than mapped (a mapping would count against
        // the address space as memory does); with no scratch folder, it cannot be had.
        SetMagickResourceLimit(MagickCore::MemoryResource, MagickSizeType(HelperAddressSpace / 4));
        SetMagickResourceLimit(MagickCore::MapResource, 0);
        SetMagickResourceLimit(MagickCore::DiskResource,
                               scratchFolder.isEmpty() ? 0 : MagickSizeType(HelperScratchBytes));
        if (!scratchFolder.isEmpty()) {
            MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
            MagickCore::SetImageRegistry(MagickCore::StringRegistryType, "temporary-path",
                                         QFile::encodeName(scratchFolder).constData(), exception);
            MagickCore::DestroyExceptionInfo(exception);
        }
        // No threads of its own: the program runs helpers side by side. No time limit: this
        // process is ended from outside when it takes too long.
        SetMagickResourceLimit(MagickCore::ThreadResource, 1);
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

bool is(const char* coder, const char* name) {
    return qstrcmp(coder, name) == 0;
}

// The first page of a DCX file follows its table of page offsets; a PCX file is one page.
int64_t pcxPageOffset(const PictureFile& file, const char* coder) {
    return is(coder, "DCX") ? le32(file.head(), 4) : 0;
}

// Metafiles are drawn at the screen resolution that their own size refers to.
constexpr int MetafileDpi = 96;

void prepare(Magick::Image& image, const char* coder) {
    image.quiet(true); // warnings are not errors
    image.magick(coder);
    // Multi-page files (DCX) and layered ones (PSD: the composite comes first): one page.
    image.subImage(0);
    image.subRange(1);
    if (is(coder, "WMF"))
        image.density(Magick::Geometry(MetafileDpi, MetafileDpi));
}

// ImageMagick reads a Targa file's grey and alpha pixels (16 bits, 8 of each) as 5-bit
// colours. The same pixels as 32-bit colour (grey in blue, green and red), raw or run-length
// coded as the file is, which it reads right; other files are handed over as they are.
QByteArray targaGreyAlphaAsColour(const QByteArray& in, const QString& path) {
    const QByteArray& h = in;
    if (in.size() < 18)
        return in;
    const int type = uint8_t(h[2]), depth = uint8_t(h[16]), attributes = uint8_t(h[17]);
    if ((type != 3 && type != 11) || depth != 16)
        return in;
    const int64_t width = le16(h, 12), height = le16(h, 14);
    checkPictureSize(path, width, height);
    const int64_t pixels = width * height;
    if (pixels * 4 > MaxWholeFileBytes / 2)
        fail(path, tr_("the picture is too large (%1 x %2 pixels)").arg(width).arg(height));
    const bool alpha = (attributes & 0x0F) != 0;
    // The colour map (none belongs to grey pictures, but its length counts) is left out.
    int64_t at = 18 + int64_t(uint8_t(h[0])) +
                 (uint8_t(h[1]) == 1 ? int64_t(le16(h, 5)) * ((uint8_t(h[7]) + 7) / 8) : 0);
    QByteArray out = in.left(18);
    out[0] = 0; // no identification field
    out[1] = 0; // no colour map
    for (int i = 3; i < 8; ++i)
        out[i] = 0;
    out[2] = char(type == 3 ? 2 : 10);
    out[16] = 32;
    out[17] = char((attributes & 0x30) | 8);
    out.reserve(18 + pixels * 4);
    const auto put = [&](int64_t from) {
        const char grey = h[qsizetype(from)];
        out.append(grey).append(grey).append(grey).append(alpha ? h[qsizetype(from + 1)]
                                                                : char(0xFF));
    };
    int64_t done = 0;
    if (type == 3) {
        for (; done < pixels && at + 2 <= in.size(); ++done, at += 2)
            put(at);
    } else {
        while (done < pixels && at < in.size()) {
            const int packet = uint8_t(h[qsizetype(at++)]);
            const int count = (packet & 0x7F) + 1;
            if (packet & 0x80) { // one pixel, repeated
                if (at + 2 > in.size())
                    break;
                out.append(char(packet));
                put(at);
                at += 2;
            } else {
                if (at + 2 * count > in.size())
                    break;
                out.append(char(packet));
                for (int i = 0; i < count; ++i, at += 2)
                    put(at);
            }
            done += count;
        }
    }
    return out;
}

// The PCX header of the picture in the file (the first page of a DCX file); empty when there
// is none.
QByteArray pcxHeaderOf(const PictureFile& file, const char* coder) {
    const int64_t offset = pcxPageOffset(file, coder);
    QByteArray h(128, '\0');
    if ((is(coder, "DCX") && offset < 8) || file.readAt(offset, h.data(), 128) != 128)
        return {};
    return h;
}

// One-bit PCX pictures: ImageMagick shows a set bit black whatever the palette says. The
// palette's first two entries give the colours of 0 and 1, and a palette that does not tell
// them apart (often left empty) means 0 black, 1 white. Read here: one plane of run-length
// coded bytes (or plain ones).
QImage loadPcxOneBit(const PictureFile& file, const char* coder, const QByteArray& h) {
    const int64_t width = int64_t(le16(h, 8)) - le16(h, 4) + 1;
    const int64_t height = int64_t(le16(h, 10)) - le16(h, 6) + 1;
    checkPictureSize(file.path(), width, height);
    const int64_t lineBytes = le16(h, 66);
    if (lineBytes * 8 < width)
        fail(file.path(), decodeFailure({}));
    QRgb colours[2] = {qRgb(uint8_t(h[16]), uint8_t(h[17]), uint8_t(h[18])),
                       qRgb(uint8_t(h[19]), uint8_t(h[20]), uint8_t(h[21]))};
    if (colours[0] == colours[1]) {
        colours[0] = qRgb(0, 0, 0);
        colours[1] = qRgb(255, 255, 255);
    }
    const int64_t offset = pcxPageOffset(file, coder);
    const int64_t available = file.size() - offset - 128;
    // Each run-length pair codes at most 63 bytes.
    if (available <= 0 || available * 63 < lineBytes * height)
        fail(file.path(), tr_("the file is truncated"));
    // Run-length coding at worst doubles the bytes; more than that is never read.
    QByteArray data(
        qsizetype(std::min({available, lineBytes * height * 2 + 1024, MaxWholeFileBytes})),
        Qt::Uninitialized);
    data.resize(qsizetype(file.readAt(offset + 128, data.data(), data.size())));
    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        fail(file.path(), tr_("not enough memory"));
    std::vector<uint8_t> line(static_cast<size_t>(lineBytes));
    const bool runLength = uint8_t(h[2]) == 1; // else the bytes as they are
    qsizetype at = 0;
    for (int y = 0; y < int(height); ++y) {
        for (int64_t filled = 0; filled < lineBytes;) {
            if (at >= data.size())
                fail(file.path(), tr_("the file is truncated"));
            int value = uint8_t(data[at++]), count = 1;
            if (runLength && (value & 0xC0) == 0xC0) {
                count = value & 0x3F;
                if (at >= data.size())
                    fail(file.path(), tr_("the file is truncated"));
                value = uint8_t(data[at++]);
            }
            // A run may reach past the end of the line; the rest of it is padding.
            for (; count > 0 && filled < lineBytes; --count)
                line[size_t(filled++)] = uint8_t(value);
        }
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < int(width); ++x)
            row[x] = colours[(line[size_t(x / 8)] >> (7 - x % 8)) & 1];
    }
    return image;
}

// The picture's own ICC profile to sRGB, for its CMYK pixels as ink amounts (with alpha
// after them when it has one); null when it has none that is a CMYK profile lcms2 can use.
cmsHTRANSFORM iccToSrgb(const Magick::Blob& profile, bool alpha) {
    if (profile.length() == 0 || profile.length() > UINT32_MAX)
        return nullptr;
    cmsHPROFILE cmyk = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.length()));
    if (!cmyk)
        return nullptr;
    cmsHTRANSFORM transform = nullptr;
    if (cmsGetColorSpace(cmyk) == cmsSigCmykData) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        if (srgb) {
            transform = cmsCreateTransform(cmyk, alpha ? TYPE_CMYKA_8 : TYPE_CMYK_8, srgb,
                                           TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
            cmsCloseProfile(srgb);
        }
    }
    cmsCloseProfile(cmyk);
    return transform;
}

// A CMYK picture (PSD keeps print work so) comes out of ImageMagick as ink amounts: shown
// through its own ICC profile when it has one, else by the plain formula in which each ink
// takes away its colour and black all three.
QImage cmykToRgb(Magick::Image& image, bool alpha, const QString& path) {
    const int width = int(image.columns()), height = int(image.rows());
    QImage out(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull())
        fail(path, tr_("not enough memory"));
    const std::unique_ptr<void, decltype(&cmsDeleteTransform)> transform(
        iccToSrgb(image.iccColorProfile(), alpha), &cmsDeleteTransform);
    const size_t channels = alpha ? 5 : 4;
    std::vector<uint8_t> inks(size_t(width) * channels), rgb(size_t(width) * 3);
    const auto without = [](int ink, int black) {
        return ((255 - ink) * (255 - black) + 127) / 255;
    };
    for (int y = 0; y < height; ++y) {
        image.write(0, y, size_t(width), 1, alpha ? "CMYKA" : "CMYK", Magick::CharPixel,
                    inks.data());
        if (transform)
            cmsDoTransform(transform.get(), inks.data(), rgb.data(), cmsUInt32Number(width));
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (size_t x = 0; x < size_t(width); ++x) {
            const uint8_t* p = &inks[x * channels];
            const int opacity = alpha ? p[4] : 255;
            row[x] = transform ? qRgba(rgb[x * 3], rgb[x * 3 + 1], rgb[x * 3 + 2], opacity)
                               : qRgba(without(p[0], p[3]), without(p[1], p[3]),
                                       without(p[2], p[3]), opacity);
        }
    }
    return out;
}

} // namespace

PictureInfo probeWithMagick(const PictureFile& file, const char* coder) {
    // Metafile sizes come from drawing records, Utah RLE is rare: ImageMagick reads their
    // headers ("ping" stops before the pixels).
    try {
        const QByteArray bytes = file.readAll();
        Magick::Image image;
        prepare(image, coder);
        image.ping(Magick::Blob(bytes.constData(), size_t(bytes.size())));
        const MagickCore::Image* core = image.constImage();
        PictureInfo info;
        info.width = int(core->columns);
        info.height = int(core->rows);
        info.bitsPerSample = int(core->depth);
        if (core->storage_class == MagickCore::PseudoClass ||
            core->colorspace == MagickCore::GRAYColorspace)
            info.samplesPerPixel = 1;
        else
            info.samplesPerPixel = core->matte ? 4 : 3;
        if (is(coder, "WMF")) { // drawn as 24-bit pictures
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

QImage loadWithMagick(const PictureFile& file, const char* coder) {
    if (is(coder, "PCX") || is(coder, "DCX")) {
        const QByteArray h = pcxHeaderOf(file, coder);
        if (h.size() == 128 && uint8_t(h[3]) == 1 && uint8_t(h[65]) == 1)
            return loadPcxOneBit(file, coder, h);
    }
    QByteArray bytes = file.readAll();
    if (is(coder, "TGA"))
        bytes = targaGreyAlphaAsColour(bytes, file.path());
    try {
        Magick::Image image;
        prepare(image, coder);
        // Read the header first, so a size beyond the limit is refused before any pixels.
        const Magick::Blob blob(bytes.constData(), size_t(bytes.size()));
        image.ping(blob);
        checkPictureSize(file.path(), int64_t(image.columns()), int64_t(image.rows()));
        Magick::Image full;
        prepare(full, coder);
        full.read(blob);
        const int width = int(full.columns()), height = int(full.rows());
        checkPictureSize(file.path(), width, height);
        const bool alpha = full.matte();
        if (full.colorSpace() == Magick::CMYKColorspace)
            return cmykToRgb(full, alpha, file.path());
        QImage out(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (out.isNull())
            fail(file.path(), tr_("not enough memory"));
        // "BGRA" bytes are QImage's 32-bit formats in memory; opaque pictures get alpha 255.
        full.write(0, 0, size_t(width), size_t(height), "BGRA", Magick::CharPixel, out.bits());
        if (is(coder, "WMF") && alpha) { // a drawing on paper, like the other pictures
            QImage paper(out.size(), QImage::Format_RGB32);
            paper.fill(Qt::white);
            QPainter(&paper).drawImage(0, 0, out);
            return paper;
        }
        // A Targa file's rows and columns come as stored; the origin it names (bottom left
        // for most writers) comes back as the orientation.
        if (is(coder, "TGA"))
            return applyOrientation(out, int(full.orientation()));
        return out;
    } catch (const Magick::Exception& e) {
        fail(file.path(), decodeFailure(magickReason(e.what())));
    }
}

} // namespace picturefile::detail
