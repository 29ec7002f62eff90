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
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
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

PictureInfo probeOpen(TiffSource& src, const QString& path, Format format) {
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
    info.format = formatName(format);
    info.width = int(width);
    info.height = int(height);
    info.bitsPerSample = bits;
    info.samplesPerPixel = samples;
    return info;
}

// Rows are read in bands through libtiff's RGBA interface: a band spans whole strips or
// rows of tiles (a band that cut one would decode it again for the next band) and is reduced
// as it comes. A file stored bottom up is read in its own order and turned over at the end,
// since libtiff turns only within a band.
QImage loadOpen(TiffSource& src, const QString& path, const Reduction& reduction) {
    TiffPtr tif = openTiff(src, path);
    if (!tif)
        fail(path, QString::fromLocal8Bit(src.message));
    uint32_t width = 0, height = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    checkPictureSize(path, width, height);
    char why[1024] = {};
    if (!TIFFRGBAImageOK(tif.get(), why))
        fail(path, QString::fromLocal8Bit(why));
    struct RgbaReader {
        TIFFRGBAImage image{};
        bool begun = false;
        ~RgbaReader() {
            if (begun)
                TIFFRGBAImageEnd(&image);
        }
    } reader;
    if (!TIFFRGBAImageBegin(&reader.image, tif.get(), 1, why))
        fail(path, QString::fromLocal8Bit(why));
    reader.begun = true;
    const uint16_t orientation = reader.image.orientation;
    const bool bottomUp = orientation == ORIENTATION_BOTRIGHT ||
                          orientation == ORIENTATION_BOTLEFT ||
                          orientation == ORIENTATION_RIGHTBOT || orientation == ORIENTATION_LEFTBOT;
    reader.image.req_orientation = bottomUp ? ORIENTATION_BOTLEFT : ORIENTATION_TOPLEFT;

    uint32_t chunkRows = height;
    tmsize_t chunkBytes = 0;
    if (TIFFIsTiled(tif.get())) {
        TIFFGetField(tif.get(), TIFFTAG_TILELENGTH, &chunkRows);
        chunkBytes = TIFFTileSize(tif.get());
    } else {
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ROWSPERSTRIP, &chunkRows);
        chunkBytes = TIFFStripSize(tif.get());
    }
    chunkRows = std::clamp<uint32_t>(chunkRows, 1, height);
    // Strips of a few rows are read several at a time, about 256 KB of pixels a band.
    const int64_t rowBytes = int64_t(width) * 4;
    const uint32_t chunksPerBand =
        uint32_t(std::max<int64_t>(1, (int64_t(256) << 10) / rowBytes / chunkRows));
    const uint32_t bandRows =
        uint32_t(std::min<int64_t>(int64_t(chunkRows) * chunksPerBand, height));

    const QSize size{int(width), int(height)};
    const int factor = reduction.factorFor(size);
    TDecodeBudget::TTicket ticket = reserveDecode(
        path, rowBytes * bandRows + std::max<int64_t>(chunkBytes, 0) +
                  (factor == 1 ? rowBytes * height : RowReducer::bytesFor(size, factor)));
    // libtiff's RGBA raster is R, G, B, A bytes in memory, with associated alpha.
    RowReducer reducer(int(width), int(height), factor, QImage::Format_RGBA8888_Premultiplied);
    std::vector<uint32_t> band;
    if (!reducer.isNull())
        band.resize(size_t(bandRows) * width);
    if (reducer.isNull() || band.empty())
        fail(path, tr_("not enough memory"));
    for (uint32_t row = 0; row < height; row += bandRows) {
        const uint32_t rows = std::min(bandRows, height - row);
        reader.image.row_offset = int(row);
        reader.image.col_offset = 0;
        if (!TIFFRGBAImageGet(&reader.image, band.data(), width, rows))
            fail(path, src.message[0] ? QString::fromLocal8Bit(src.message)
                                      : tr_("the picture data cannot be decoded"));
        for (uint32_t y = 0; y < rows; ++y)
            reducer.addRow(reinterpret_cast<const uchar*>(band.data() + size_t(y) * width));
    }
    band = {};
    QImage image = std::move(reducer.image());
    if (bottomUp)
        image.mirror(false, true);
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
    return probeOpen(src, file.path(), Format::Tiff);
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
    info.format = formatName(Format::Fax);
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
