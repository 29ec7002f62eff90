// TIFF and raw fax files through libtiff.
//
// .fax, .g3n and .g3f files are either TIFF files (class F) or bare CCITT Group 3 data as
// fax programs store it: one-dimensional Modified Huffman lines, each begun by an end-of-line
// code, 1728 pixels wide, no header at all (.g3n normal, .g3f fine resolution). A bare file
// is given a TIFF directory in memory and decoded by libtiff's own fax decoder; its height
// is the number of coded lines, counted from the end-of-line codes without decoding.

#include "platform/picturefile/internal.h"

#include "platform/i18n.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <lcms2.h>
#include <memory>
#include <new>
#include <tiffio.h>
#include <vector>

namespace picturefile::detail {

namespace {

// The byte source that libtiff reads: the file itself, or a file in memory.
struct TiffSource {
    const PictureFile* file = nullptr;
    QByteArray memory;
    int64_t offset = 0;
    char message[512] = {};

    int64_t size() const { return file ? file->size() : memory.size(); }
};

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t length) {
    auto* src = static_cast<TiffSource*>(handle);
    if (length <= 0 || src->offset >= src->size())
        return 0;
    const int64_t n = std::min<int64_t>(length, src->size() - src->offset);
    if (src->file) {
        try {
            const int64_t got = src->file->readAt(src->offset, buffer, n);
            src->offset += got;
            return tmsize_t(got);
        } catch (...) {
            return -1;
        }
    }
    std::memcpy(buffer, src->memory.constData() + src->offset, size_t(n));
    src->offset += n;
    return tmsize_t(n);
}

tmsize_t writeProc(thandle_t, void*, tmsize_t) {
    return -1;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
    auto* src = static_cast<TiffSource*>(handle);
    int64_t base = 0;
    if (whence == SEEK_CUR)
        base = src->offset;
    else if (whence == SEEK_END)
        base = src->size();
    const int64_t target = base + int64_t(offset);
    if (target < 0)
        return toff_t(-1);
    src->offset = target;
    return toff_t(target);
}

int closeProc(thandle_t) {
    return 0;
}
toff_t sizeProc(thandle_t handle) {
    return toff_t(static_cast<TiffSource*>(handle)->size());
}
int mapProc(thandle_t, void**, toff_t*) {
    return 0;
}
void unmapProc(thandle_t, void*, toff_t) {}

int onError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    auto* src = static_cast<TiffSource*>(user);
    if (src->message[0] == 0) {
        const int n = module ? std::snprintf(src->message, sizeof src->message, "%s: ", module) : 0;
        std::vsnprintf(src->message + n, sizeof src->message - size_t(n), format, args);
    }
    return 1;
}

int onWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

TiffPtr openTiff(TiffSource& src, const QString& path) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, onError, &src);
    TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, &src);
    // libtiff's own allocations (strips, tiles, directories) stay within the picture limit.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(MaxPicturePixels * 4));
    TIFF* tif =
        TIFFClientOpenExt(QFile::encodeName(path).constData(), "rm", &src, readProc, writeProc,
                          seekProc, closeProc, sizeProc, mapProc, unmapProc, options);
    TIFFOpenOptionsFree(options);
    return TiffPtr(tif);
}

PictureInfo probeOpen(TiffSource& src, const QString& path) {
    TiffPtr tif = openTiff(src, path);
    if (!tif)
        return {};
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff)
        return {};
    PictureInfo info;
    info.width = int(width);
    info.height = int(height);
    info.bitsPerSample = bits;
    info.samplesPerPixel = samples;
    return info;
}

// How the rows of a picture become RGB pixels. libtiff's RGBA interface serves most kinds;
// it refuses grey samples of other sizes than 1, 2, 4, 8 and 16 bits, signed and
// floating-point samples and CMYK of more than 8 bits, and turns CIELab into RGB against
// the wrong white: those are read as raw samples here.
enum class RowKind { Rgba, Grey, Cmyk, Lab };

// The sample after the grey one, when the file says it is alpha.
enum class GreyAlpha { None, Associated, Unassociated };

struct Samples {
    RowKind kind = RowKind::Rgba;
    uint16_t photometric = 0, bits = 1, samples = 1, format = SAMPLEFORMAT_UINT;
    bool separate = false;    // one plane per sample
    double low = 0, high = 1; // grey: the values shown black and white
    GreyAlpha alpha = GreyAlpha::None;
};

// The first extra sample is alpha when the file says so (as libtiff's RGBA interface takes it).
GreyAlpha greyAlphaOf(uint16_t samples, uint16_t extraCount, const uint16_t* extraKinds) {
    if (samples < 2 || extraCount == 0 || !extraKinds)
        return GreyAlpha::None;
    switch (extraKinds[0]) {
    case EXTRASAMPLE_ASSOCALPHA:
        return GreyAlpha::Associated;
    case EXTRASAMPLE_UNASSALPHA:
        return GreyAlpha::Unassociated;
    default:
        return GreyAlpha::None;
    }
}

Samples samplesOf(TIFF* tif) {
    Samples s;
    uint16_t planar = PLANARCONFIG_CONTIG, inkSet = INKSET_CMYK, extraCount = 0;
    uint16_t* extraKinds = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &s.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &s.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &s.format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkSet);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
    s.separate = planar == PLANARCONFIG_SEPARATE && s.samples > 1;
    // Without the tag, one colour sample is min-is-black, as libtiff's readers take it (its
    // RGBA interface also takes three for RGB, and reads those itself).
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &s.photometric)) {
        if (int(s.samples) - int(extraCount) != 1)
            return s;
        s.photometric = PHOTOMETRIC_MINISBLACK;
    }
    const bool integer = s.format == SAMPLEFORMAT_UINT || s.format == SAMPLEFORMAT_INT;
    const bool wholeBytes = s.bits == 8 || s.bits == 16 || s.bits == 32;
    const bool readable =
        (s.format == SAMPLEFORMAT_UINT && s.bits >= 1 && s.bits <= 32) ||
        (s.format == SAMPLEFORMAT_INT && wholeBytes) ||
        (s.format == SAMPLEFORMAT_IEEEFP && (s.bits == 16 || s.bits == 32 || s.bits == 64));
    switch (s.photometric) {
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
        if (s.samples >= 3 && (s.bits == 8 || s.bits == 16) && integer)
            s.kind = RowKind::Lab;
        break;
    case PHOTOMETRIC_SEPARATED:
        if (inkSet == INKSET_CMYK && s.samples >= 4 && s.bits > 8 && readable && integer)
            s.kind = RowKind::Cmyk;
        break;
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE: {
        double low = 0, high = 0;
        const bool range = s.bits > 1 && TIFFGetField(tif, TIFFTAG_SMINSAMPLEVALUE, &low) &&
                           TIFFGetField(tif, TIFFTAG_SMAXSAMPLEVALUE, &high) && high > low;
        // libtiff's RGBA interface takes grey with unassociated alpha for associated, and
        // drops the alpha of 16-bit grey: grey with alpha is read here.
        const GreyAlpha alpha = greyAlphaOf(s.samples, extraCount, extraKinds);
        const bool rgbaReads =
            s.format == SAMPLEFORMAT_UINT &&
            (s.bits == 1 || s.bits == 2 || s.bits == 4 || s.bits == 8 || s.bits == 16);
        if (!readable || (rgbaReads && !range && alpha == GreyAlpha::None))
            break;
        s.kind = RowKind::Grey;
        s.alpha = alpha;
        if (range) {
            s.low = low;
            s.high = high;
        } else if (s.format == SAMPLEFORMAT_UINT) {
            s.high = std::ldexp(1.0, s.bits) - 1;
        } else if (s.format == SAMPLEFORMAT_INT) {
            s.low = -std::ldexp(1.0, s.bits - 1);
            s.high = std::ldexp(1.0, s.bits - 1) - 1;
        } // floating point: 0 to 1
        break;
    }
    default:
        break;
    }
    return s;
}

// One sample of a row as libtiff decodes it: 8, 16, 32 and 64-bit samples in the machine's
// order, other sizes packed from the most significant bit.
double sampleAt(const Samples& s, const uint8_t* row, size_t index) {
    switch (s.bits) {
    case 8:
        return s.format == SAMPLEFORMAT_INT ? double(int8_t(row[index])) : double(row[index]);
    case 16: {
        uint16_t v;
        std::memcpy(&v, row + index * 2, 2);
        if (s.format == SAMPLEFORMAT_IEEEFP) { // half precision
            const int exponent = (v >> 10) & 0x1F, mantissa = v & 0x3FF;
            const double sign = (v & 0x8000) ? -1 : 1;
            if (exponent == 0x1F)
                return mantissa ? std::nan("") : sign * HUGE_VAL;
            return exponent == 0 ? sign * std::ldexp(mantissa, -24)
                                 : sign * std::ldexp(mantissa + 1024, exponent - 25);
        }
        return s.format == SAMPLEFORMAT_INT ? double(int16_t(v)) : double(v);
    }
    case 32: {
        uint32_t v;
        std::memcpy(&v, row + index * 4, 4);
        if (s.format == SAMPLEFORMAT_IEEEFP) {
            float f;
            std::memcpy(&f, &v, 4);
            return double(f);
        }
        return s.format == SAMPLEFORMAT_INT ? double(int32_t(v)) : double(v);
    }
    case 64: {
        double d;
        std::memcpy(&d, row + index * 8, 8);
        return d;
    }
    default: {
        uint64_t v = 0;
        const size_t first = index * s.bits;
        for (size_t bit = first; bit < first + s.bits; ++bit)
            v = v << 1 | ((row[bit / 8] >> (7 - bit % 8)) & 1);
        return double(v);
    }
    }
}

uint8_t toByte(double unit) {
    // NaN and infinities of floating-point samples land on an end, never outside.
    if (!(unit > 0))
        return 0;
    if (unit >= 1)
        return 255;
    return uint8_t(std::lround(unit * 255));
}

// CIELab as TIFF stores it is relative to D50; lcms2 adapts it to sRGB's white.
struct LabToSrgb {
    cmsHTRANSFORM transform = nullptr;
    LabToSrgb() {
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        if (lab && srgb)
            transform = cmsCreateTransform(lab, TYPE_Lab_DBL, srgb, TYPE_RGB_8,
                                           INTENT_RELATIVE_COLORIMETRIC, 0);
        if (lab)
            cmsCloseProfile(lab);
        if (srgb)
            cmsCloseProfile(srgb);
    }
    ~LabToSrgb() {
        if (transform)
            cmsDeleteTransform(transform);
    }
    LabToSrgb(const LabToSrgb&) = delete;
    LabToSrgb& operator=(const LabToSrgb&) = delete;
};

// The whole of an alpha sample: its largest value (1 for floating point).
double alphaFull(const Samples& s) {
    switch (s.format) {
    case SAMPLEFORMAT_IEEEFP:
        return 1;
    case SAMPLEFORMAT_INT:
        return std::ldexp(1.0, s.bits - 1) - 1;
    default:
        return std::ldexp(1.0, s.bits) - 1;
    }
}

// Grey (0 black, 1 white as stored) and alpha (0 to 1) as one premultiplied pixel.
// Associated grey is stored multiplied by its alpha: it is taken back out before
// min-is-white turns it over.
QRgb greyWithAlpha(double grey, double alpha, const Samples& s) {
    if (!(alpha > 0))
        return qRgba(0, 0, 0, 0);
    alpha = std::min(alpha, 1.0);
    if (s.alpha == GreyAlpha::Associated)
        grey /= alpha;
    if (s.photometric == PHOTOMETRIC_MINISWHITE)
        grey = 1 - grey;
    grey = grey > 0 ? std::min(grey, 1.0) : 0; // NaN too
    const uint8_t g = toByte(grey * alpha);
    return qRgba(g, g, g, toByte(alpha));
}

// Turns rows of raw samples (one pointer a plane) into RGB32 pixels, or premultiplied
// ARGB32 ones for grey with alpha.
class RowConverter {
public:
    RowConverter(const Samples& s, uint32_t width)
        : s_(s), width_(width), alphaFull_(alphaFull(s)) {
        if (s.kind == RowKind::Lab) {
            lab_.resize(size_t(width) * 3);
            rgb_.resize(size_t(width) * 3);
            labToSrgb_ = std::make_unique<LabToSrgb>();
        }
    }
    bool ready() const { return s_.kind != RowKind::Lab || labToSrgb_->transform; }

    void convert(const std::vector<const uint8_t*>& planes, uint32_t* out) {
        const auto sample = [&](uint32_t x, int c) {
            return s_.separate ? sampleAt(s_, planes[size_t(c)], x)
                               : sampleAt(s_, planes[0], size_t(x) * s_.samples + size_t(c));
        };
        switch (s_.kind) {
        case RowKind::Grey: {
            const bool inverted = s_.photometric == PHOTOMETRIC_MINISWHITE;
            for (uint32_t x = 0; x < width_; ++x) {
                const double unit = (sample(x, 0) - s_.low) / (s_.high - s_.low);
                if (s_.alpha != GreyAlpha::None) {
                    out[x] = greyWithAlpha(unit, sample(x, 1) / alphaFull_, s_);
                    continue;
                }
                const uint8_t g = toByte(inverted ? 1 - unit : unit);
                out[x] = qRgb(g, g, g);
            }
            break;
        }
        case RowKind::Cmyk: {
            const double full = std::ldexp(1.0, s_.bits) - 1;
            for (uint32_t x = 0; x < width_; ++x) {
                const double k = 1 - sample(x, 3) / full;
                out[x] = qRgb(toByte((1 - sample(x, 0) / full) * k),
                              toByte((1 - sample(x, 1) / full) * k),
                              toByte((1 - sample(x, 2) / full) * k));
            }
            break;
        }
        case RowKind::Lab: {
            // CIELab: L from 0 to the largest value, a and b signed; ICCLab: a and b
            // offset by half the range.
            const bool icc = s_.photometric == PHOTOMETRIC_ICCLAB;
            const double full = s_.bits == 8 ? 255.0 : 65535.0;
            const double step = s_.bits == 8 ? 1.0 : 256.0;
            for (uint32_t x = 0; x < width_; ++x) {
                double* lab = &lab_[size_t(x) * 3];
                lab[0] = sample(x, 0) * 100.0 / full;
                for (int c = 1; c <= 2; ++c) {
                    double v = sample(x, c);
                    if (icc)
                        v -= (full + 1) / 2;
                    else if (v > full / 2)
                        v -= full + 1;
                    lab[c] = v / step;
                }
            }
            cmsDoTransform(labToSrgb_->transform, lab_.data(), rgb_.data(), width_);
            for (uint32_t x = 0; x < width_; ++x) {
                const uint8_t* p = &rgb_[size_t(x) * 3];
                out[x] = qRgb(p[0], p[1], p[2]);
            }
            break;
        }
        case RowKind::Rgba:
            break;
        }
    }

private:
    const Samples& s_;
    uint32_t width_;
    double alphaFull_;
    std::vector<double> lab_;
    std::vector<uint8_t> rgb_;
    std::unique_ptr<LabToSrgb> labToSrgb_;
};

// Reads the raw samples strip by strip (or by rows of tiles), every plane, and hands each
// row on converted, in the order the file stores them.
void readRawRows(TIFF* tif, const Samples& s, uint32_t width, uint32_t height, const QString& path,
                 const TiffSource& src, const std::function<void(const uint32_t*)>& rowOut) {
    const bool tiled = TIFFIsTiled(tif);
    uint32_t chunkWidth = width, chunkRows = height;
    if (tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &chunkWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &chunkRows);
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &chunkRows);
    }
    chunkRows = std::clamp<uint32_t>(chunkRows, 1, height);
    const int planes = s.separate ? s.samples : 1;
    const int64_t pixelBits = int64_t(s.bits) * (s.separate ? 1 : s.samples);
    const int64_t rowBytes = (int64_t(width) * pixelBits + 7) / 8;
    const int64_t chunkRowBytes = tiled ? (int64_t(chunkWidth) * pixelBits + 7) / 8 : rowBytes;
    const tmsize_t chunkBytes = tiled ? TIFFTileSize(tif) : TIFFStripSize(tif);
    if (chunkWidth == 0 || chunkBytes <= 0 || (tiled && (int64_t(chunkWidth) * pixelBits) % 8) ||
        chunkRowBytes * chunkRows > chunkBytes)
        fail(path, decodeFailure(QString::fromLocal8Bit(src.message)));
    std::vector<uint8_t> chunk(static_cast<size_t>(chunkBytes));
    std::vector<uint8_t> band(size_t(rowBytes * chunkRows * planes));
    std::vector<uint32_t> out(width);
    std::vector<const uint8_t*> rowPlanes(static_cast<size_t>(planes));
    RowConverter converter(s, width);
    if (!converter.ready())
        fail(path, tr_("the colours of this picture cannot be converted"));
    for (uint32_t top = 0; top < height; top += chunkRows) {
        stopUnlessWanted(path);
        const uint32_t rows = std::min(chunkRows, height - top);
        for (int plane = 0; plane < planes; ++plane) {
            uint8_t* planeBand = band.data() + size_t(rowBytes * chunkRows * plane);
            for (uint32_t left = 0; left < width; left += chunkWidth) {
                const tmsize_t got =
                    tiled ? TIFFReadEncodedTile(tif,
                                                TIFFComputeTile(tif, left, top, 0, uint16_t(plane)),
                                                chunk.data(), chunkBytes)
                          : TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, top, uint16_t(plane)),
                                                 chunk.data(), chunkBytes);
                // A tile is always whole; a strip holds only the rows left at the bottom.
                const int64_t needed = tiled ? chunkRowBytes * chunkRows : chunkRowBytes * rows;
                if (got < needed)
                    fail(path, decodeFailure(QString::fromLocal8Bit(src.message)));
                const int64_t at = int64_t(left) * pixelBits / 8;
                const int64_t length = std::min(chunkRowBytes, rowBytes - at);
                for (uint32_t y = 0; y < rows; ++y)
                    std::memcpy(planeBand + size_t(rowBytes * y + at),
                                chunk.data() + size_t(chunkRowBytes * y), size_t(length));
            }
        }
        for (uint32_t y = 0; y < rows; ++y) {
            for (int plane = 0; plane < planes; ++plane)
                rowPlanes[size_t(plane)] =
                    band.data() + size_t(rowBytes * chunkRows * plane + rowBytes * y);
            converter.convert(rowPlanes, out.data());
            rowOut(out.data());
        }
    }
}

// What the file says of its picture.
struct TiffPicture {
    uint32_t width = 0, height = 0;
    uint16_t orientation = ORIENTATION_TOPLEFT; // the file's, never outside 1..8
    Samples samples;
};

TiffPicture readPicture(TIFF* tif, const QString& path) {
    TiffPicture picture;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &picture.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &picture.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &picture.orientation);
    if (picture.orientation < ORIENTATION_TOPLEFT || picture.orientation > ORIENTATION_LEFTBOT)
        picture.orientation = ORIENTATION_TOPLEFT;
    checkPictureSize(path, picture.width, picture.height);
    picture.samples = samplesOf(tif);
    return picture;
}

// Debian's libtiff 4.5 refuses an uncompressed tile whose size is no multiple of 1 KB
// ("Invalid tile byte count") when it fills its own tile buffer from a file that is not
// mapped, and the program maps no file (one that shrank meanwhile would end the program).
// Read into a buffer of a whole tile, the same tile comes through libtiff's direct path; so
// for uncompressed tiles the RGBA interface's get routine is replaced by one that reads
// them so and hands them to its own put routine, as its get routine does.
class UncompressedTiles {
public:
    UncompressedTiles() = default;
    // Used for an uncompressed tiled picture only, and one whose tiles libtiff's get routine
    // would take (else it gives its own reason).
    explicit UncompressedTiles(const TIFFRGBAImage& image) {
        TIFF* tif = image.tif;
        uint16_t compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
        if (!TIFFIsTiled(tif) || compression != COMPRESSION_NONE)
            return;
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth_);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileHeight_);
        tileBytes_ = TIFFTileSize(tif);
        tileRowBytes_ = TIFFTileRowSize(tif);
        // The planes that libtiff reads for a pixel: the samples stored together; else the
        // colour planes (one for grey and palette, three otherwise) and the alpha plane (or
        // CMYK's black, which it reads in alpha's place).
        if (!image.isContig) {
            const bool oneColour = image.photometric == PHOTOMETRIC_MINISWHITE ||
                                   image.photometric == PHOTOMETRIC_MINISBLACK ||
                                   image.photometric == PHOTOMETRIC_PALETTE;
            colourPlanes_ = oneColour ? 1 : 3;
            alphaPlane_ = image.alpha != 0;
        }
        // The skews that the put routine takes are 32-bit signed.
        used_ = tileWidth_ > 0 && tileWidth_ <= uint32_t(INT32_MAX) && tileHeight_ > 0 &&
                tileBytes_ > 0 && tileRowBytes_ > 0;
    }
    bool used() const { return used_; }

    // False when the tiles' buffer cannot be had.
    bool allocate() {
        if (used_ && !buffer_)
            buffer_.reset(new (std::nothrow) uint8_t[size_t(tileBytes_) * size_t(planes())]);
        return !used_ || buffer_;
    }

    // Rows top to top + rows - 1 into the band, width pixels a row, in the order the file
    // stores them (the reader is asked for the file's own orientation: nothing is flipped).
    bool get(TIFFRGBAImage& image, uint32_t* band, uint32_t width, uint32_t top, uint32_t rows) {
        for (uint32_t row = 0; row < rows;) {
            const uint32_t y = top + row, inTile = y % tileHeight_;
            const uint32_t tileRows = std::min(tileHeight_ - inTile, rows - row);
            for (uint32_t left = 0; left < width; left += tileWidth_) {
                for (int plane = 0; plane < planes(); ++plane) {
                    const uint32_t tile = TIFFComputeTile(image.tif, left, y, 0, uint16_t(plane));
                    if (TIFFReadEncodedTile(image.tif, tile, planeAt(plane, 0), tileBytes_) <
                        tileBytes_)
                        return false;
                }
                // The tile's columns past the picture's right edge are skipped.
                const uint32_t columns = std::min(tileWidth_, width - left);
                const auto fromSkew = int32_t(tileWidth_ - columns);
                const auto toSkew = int32_t(width - columns);
                uint32_t* out = band + size_t(row) * width + left;
                if (image.isContig) {
                    image.put.contig(&image, out, left, row, columns, tileRows, fromSkew, toSkew,
                                     planeAt(0, inTile));
                    continue;
                }
                const int last = colourPlanes_ - 1;
                image.put.separate(&image, out, left, row, columns, tileRows, fromSkew, toSkew,
                                   planeAt(0, inTile), planeAt(std::min(1, last), inTile),
                                   planeAt(last, inTile),
                                   alphaPlane_ ? planeAt(colourPlanes_, inTile) : nullptr);
            }
            row += tileRows;
        }
        return true;
    }

private:
    int planes() const { return colourPlanes_ + (alphaPlane_ ? 1 : 0); }
    uint8_t* planeAt(int plane, uint32_t tileRow) const {
        return buffer_.get() + size_t(tileBytes_) * size_t(plane) +
               size_t(tileRow) * size_t(tileRowBytes_);
    }

    bool used_ = false;
    uint32_t tileWidth_ = 0, tileHeight_ = 0;
    tmsize_t tileBytes_ = 0, tileRowBytes_ = 0;
    int colourPlanes_ = 1;
    bool alphaPlane_ = false;
    std::unique_ptr<uint8_t[]> buffer_;
};

struct RgbaReader {
    TIFFRGBAImage image{};
    bool begun = false;
    UncompressedTiles uncompressedTiles;
    RgbaReader() = default;
    RgbaReader(const RgbaReader&) = delete;
    RgbaReader& operator=(const RgbaReader&) = delete;
    ~RgbaReader() {
        if (begun)
            TIFFRGBAImageEnd(&image);
    }

    // A band of rows from top, width pixels a row.
    bool get(uint32_t* band, uint32_t width, uint32_t top, uint32_t rows) {
        if (uncompressedTiles.used())
            return uncompressedTiles.get(image, band, width, top, rows);
        image.row_offset = int(top);
        image.col_offset = 0;
        return TIFFRGBAImageGet(&image, band, width, rows);
    }
};

// libtiff's RGBA interface, asked for the rows in the order the file stores them.
void beginRgba(RgbaReader& reader, TIFF* tif, uint16_t orientation, const QString& path) {
    char why[1024] = {};
    if (!TIFFRGBAImageOK(tif, why) || !TIFFRGBAImageBegin(&reader.image, tif, 1, why))
        fail(path, withDetail(tr_("this kind of TIFF picture is not supported"),
                              QString::fromLocal8Bit(why)));
    reader.begun = true;
    reader.image.req_orientation = orientation;
    reader.uncompressedTiles = UncompressedTiles(reader.image);
}

// How the file's rows come: in strips or rows of tiles of chunkRows rows, chunkBytes each;
// strips of a few rows are read several at a time, about 256 KB of pixels a band.
struct Bands {
    uint32_t chunkRows = 0;
    tmsize_t chunkBytes = 0;
    uint32_t bandRows = 0;
};

Bands bandsOf(TIFF* tif, uint32_t width, uint32_t height) {
    Bands bands;
    bands.chunkRows = height;
    if (TIFFIsTiled(tif)) {
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &bands.chunkRows);
        bands.chunkBytes = TIFFTileSize(tif);
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &bands.chunkRows);
        bands.chunkBytes = TIFFStripSize(tif);
    }
    bands.chunkRows = std::clamp<uint32_t>(bands.chunkRows, 1, height);
    const int64_t rowBytes = int64_t(width) * 4;
    const uint32_t chunksPerBand =
        uint32_t(std::max<int64_t>(1, (int64_t(256) << 10) / rowBytes / bands.chunkRows));
    bands.bandRows = uint32_t(std::min<int64_t>(int64_t(bands.chunkRows) * chunksPerBand, height));
    return bands;
}

// What a decode holds at its peak: a band of RGBA rows, a chunk, the codec's rows, for raw
// rows the band of every plane that the chunks are gathered into and a row's working
// buffers, the result, and its copy when it is turned on its side.
int64_t decodeBytes(const TiffPicture& picture, const Bands& bands, int factor) {
    const uint32_t width = picture.width, height = picture.height;
    const Samples& samples = picture.samples;
    const int64_t rowBytes = int64_t(width) * 4;
    const QSize size{int(width), int(height)};
    const int64_t result = factor == 1 ? rowBytes * height : RowReducer::bytesFor(size, factor);
    const int64_t chunkBytes = std::max<int64_t>(bands.chunkBytes, 0);
    const int64_t rawRowBytes =
        (int64_t(width) * samples.bits * (samples.separate ? 1 : samples.samples) + 7) / 8;
    const int64_t rawBytes =
        samples.kind == RowKind::Rgba
            ? 0
            : chunkBytes +
                  rawRowBytes * bands.chunkRows * (samples.separate ? samples.samples : 1) +
                  int64_t(width) * 64;
    // libtiff's decoders keep a row or two of their own (the fax decoder its runs, the
    // predictor its samples).
    const int64_t codecRows = int64_t(width) * 12;
    const bool onSide = picture.orientation >= ORIENTATION_LEFTTOP;
    return rowBytes * bands.bandRows + chunkBytes + codecRows + rawBytes + result +
           (onSide ? result : 0);
}

QImage readRawReduced(TIFF* tif, const TiffPicture& picture, int factor, const QString& path,
                      const TiffSource& src) {
    const bool alpha = picture.samples.alpha != GreyAlpha::None;
    RowReducer reducer(int(picture.width), int(picture.height), factor,
                       alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (reducer.isNull())
        fail(path, tr_("not enough memory"));
    readRawRows(tif, picture.samples, picture.width, picture.height, path, src,
                [&](const uint32_t* row) { reducer.addRow(reinterpret_cast<const uchar*>(row)); });
    return std::move(reducer.image());
}

QImage readRgbaReduced(RgbaReader& reader, const TiffPicture& picture, uint32_t bandRows,
                       int factor, const QString& path, const TiffSource& src) {
    const uint32_t width = picture.width, height = picture.height;
    // libtiff's RGBA raster is R, G, B, A bytes in memory, with associated alpha.
    RowReducer reducer(int(width), int(height), factor, QImage::Format_RGBA8888_Premultiplied);
    std::vector<uint32_t> band;
    if (!reducer.isNull())
        band.resize(size_t(bandRows) * width);
    if (reducer.isNull() || band.empty() || !reader.uncompressedTiles.allocate())
        fail(path, tr_("not enough memory"));
    for (uint32_t row = 0; row < height; row += bandRows) {
        stopUnlessWanted(path);
        const uint32_t rows = std::min(bandRows, height - row);
        if (!reader.get(band.data(), width, row, rows))
            fail(path, decodeFailure(QString::fromLocal8Bit(src.message)));
        for (uint32_t y = 0; y < rows; ++y)
            reducer.addRow(reinterpret_cast<const uchar*>(band.data() + size_t(y) * width));
    }
    band = {};
    return std::move(reducer.image());
}

// Rows are read in bands through libtiff's RGBA interface: a band spans whole strips or
// rows of tiles (a band that cut one would decode it again for the next band) and is reduced
// as it comes. Rows come in the order the file stores them (libtiff is asked for the file's
// own orientation, so it turns nothing); the picture is turned upright at the end, which
// for orientations 5 to 8 also swaps rows and columns.
QImage loadOpen(TiffSource& src, const QString& path, const Reduction& reduction) {
    TiffPtr tif = openTiff(src, path);
    if (!tif)
        fail(path, withDetail(tr_("the file is not a readable TIFF file"),
                              QString::fromLocal8Bit(src.message)));
    const TiffPicture picture = readPicture(tif.get(), path);
    const bool rgba = picture.samples.kind == RowKind::Rgba;
    RgbaReader reader;
    if (rgba)
        beginRgba(reader, tif.get(), picture.orientation, path);
    const Bands bands = bandsOf(tif.get(), picture.width, picture.height);
    const QSize size{int(picture.width), int(picture.height)};
    // The request is made for the upright picture; the factor is the same either way round.
    const bool onSide = picture.orientation >= ORIENTATION_LEFTTOP;
    const int factor = reduction.factorFor(onSide ? size.transposed() : size);
    TDecodeBudget::TTicket ticket = reserveDecode(path, decodeBytes(picture, bands, factor));
    QImage image = rgba ? readRgbaReduced(reader, picture, bands.bandRows, factor, path, src)
                        : readRawReduced(tif.get(), picture, factor, path, src);
    turnUpright(image, picture.orientation);
    return ChargedImage(std::move(image), std::move(ticket));
}

// Raw Group 3 data: 1-D codes, so a run of at least 11 zero bits ended by a one is an
// end-of-line code, and no code inside a line holds such a run. A line is counted where
// coded data follows an end-of-line code (or starts the file), so the six end-of-line codes
// that close a page count nothing.
int countFaxLines(const QByteArray& data, bool lsbFirst, int* endOfLineCodes) {
    int lines = 0, zeros = 0, eols = 0;
    bool atLineStart = true;
    for (const char c : data) {
        const auto byte = uint8_t(c);
        for (int i = 0; i < 8; ++i) {
            const bool one = lsbFirst ? (byte >> i) & 1 : (byte >> (7 - i)) & 1;
            if (!one) {
                ++zeros;
                continue;
            }
            if (zeros >= 11) {
                ++eols;
                atLineStart = true;
            } else if (atLineStart) {
                ++lines;
                atLineStart = false;
            }
            zeros = 0;
        }
    }
    *endOfLineCodes = eols;
    return lines;
}

constexpr uint32_t FaxWidth = 1728;

struct FaxLayout {
    int lines = 0;
    bool lsbFirst = false;
};

// Fax programs write the bits in either order; the wrong order finds (almost) no
// end-of-line codes.
FaxLayout measureFax(const QByteArray& data) {
    int eolsMsb = 0, eolsLsb = 0;
    const int linesMsb = countFaxLines(data, false, &eolsMsb);
    const int linesLsb = countFaxLines(data, true, &eolsLsb);
    FaxLayout layout;
    layout.lsbFirst = eolsLsb > eolsMsb;
    layout.lines = layout.lsbFirst ? linesLsb : linesMsb;
    if ((layout.lsbFirst ? eolsLsb : eolsMsb) == 0)
        layout.lines = 0;
    return layout;
}

// A little-endian TIFF file with one directory that points at the fax data behind it.
QByteArray wrapFax(const QByteArray& data, const FaxLayout& layout) {
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    const Entry entries[] = {
        {256, 4, 1, FaxWidth},                  // ImageWidth
        {257, 4, 1, uint32_t(layout.lines)},    // ImageLength
        {258, 3, 1, 1},                         // BitsPerSample
        {259, 3, 1, 3},                         // Compression: CCITT Group 3
        {262, 3, 1, 0},                         // Photometric: white is zero
        {266, 3, 1, layout.lsbFirst ? 2u : 1u}, // FillOrder
        {273, 4, 1, 0},                         // StripOffsets (set below)
        {277, 3, 1, 1},                         // SamplesPerPixel
        {278, 4, 1, uint32_t(layout.lines)},    // RowsPerStrip
        {279, 4, 1, uint32_t(data.size())},     // StripByteCounts
        {292, 4, 1, 0},                         // T4Options: 1-D coding
    };
    const int count = int(std::size(entries));
    const uint32_t dataOffset = 8 + 2 + uint32_t(count) * 12 + 4;
    QByteArray tiff;
    auto put16 = [&](uint16_t v) { tiff.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto put32 = [&](uint32_t v) {
        put16(uint16_t(v & 0xFFFF));
        put16(uint16_t(v >> 16));
    };
    tiff.append("II*\0", 4);
    put32(8);
    put16(uint16_t(count));
    for (const Entry& e : entries) {
        put16(e.tag);
        put16(e.type);
        put32(e.count);
        const uint32_t value = e.tag == 273 ? dataOffset : e.value;
        if (e.type == 3) {
            put16(uint16_t(value));
            put16(0);
        } else {
            put32(value);
        }
    }
    put32(0);
    tiff.append(data);
    return tiff;
}

// Raw fax files are small (a page is some tens of kilobytes); a larger one is no fax.
constexpr int64_t MaxFaxBytes = 64 * 1024 * 1024;

} // namespace

PictureInfo probeTiff(const PictureFile& file) {
    TiffSource src;
    src.file = &file;
    return probeOpen(src, file.path());
}

QImage loadTiff(const PictureFile& file, const Reduction& reduction) {
    TiffSource src;
    src.file = &file;
    return loadOpen(src, file.path(), reduction);
}

PictureInfo probeFax(const PictureFile& file) {
    if (file.size() > MaxFaxBytes)
        return {};
    const FaxLayout layout = measureFax(file.readAll());
    if (layout.lines == 0)
        return {};
    PictureInfo info;
    info.width = int(FaxWidth);
    info.height = layout.lines;
    info.bitsPerSample = 1;
    info.samplesPerPixel = 1;
    return info;
}

QImage loadFax(const PictureFile& file, const Reduction& reduction) {
    if (file.size() > MaxFaxBytes)
        fail(file.path(), tr_("the file is too large for a fax picture"));
    const QByteArray data = file.readAll();
    const FaxLayout layout = measureFax(data);
    if (layout.lines == 0)
        fail(file.path(), tr_("the file holds no fax lines"));
    TiffSource src;
    src.memory = wrapFax(data, layout);
    return loadOpen(src, file.path(), reduction);
}

} // namespace picturefile::detail
