// BMP (with its run-length and OS/2 variants), GIF and PBM/PGM/PPM through Qt's own image
// readers, and the writers for BMP, TIFF and the portable maps. The probes read the few
// header bytes themselves, which tells the bits exactly (Qt reports only its pixel format).

#include "platform/picturefile/internal.h"

#include "platform/i18n.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

namespace picturefile::detail {

PictureInfo probeBmp(const PictureFile& file) {
    // A headerless device-independent bitmap (.dib) is read as if its file header were there.
    const QByteArray h =
        file.head().startsWith("BM") ? file.head() : QByteArray(14, '\0') + file.head();
    PictureInfo info;
    int bits = 0;
    if (le32(h, 14) == 12) { // OS/2 1.x header
        info.width = int(le16(h, 18));
        info.height = int(le16(h, 20));
        bits = int(le16(h, 24));
    } else if (le32(h, 14) >= 40) {
        info.width = int(int32_t(le32(h, 18)));
        // Negative: stored top-down. The most negative value has no positive counterpart.
        const int32_t height = int32_t(le32(h, 22));
        info.height = height == INT32_MIN ? 0 : std::abs(height);
        bits = int(le16(h, 28));
    }
    switch (bits) {
    case 1:
    case 4:
    case 8:
        info.bitsPerSample = bits;
        info.samplesPerPixel = 1;
        break;
    case 16:
        info.bitsPerSample = 5;
        info.samplesPerPixel = 3;
        break;
    case 24:
        info.bitsPerSample = 8;
        info.samplesPerPixel = 3;
        break;
    case 32:
        info.bitsPerSample = 8;
        info.samplesPerPixel = 4;
        break;
    default:
        return {};
    }
    if (info.width <= 0 || info.height <= 0)
        return {};
    return info;
}

PictureInfo probeGif(const PictureFile& file) {
    const QByteArray& h = file.head();
    if (h.size() < 13)
        return {};
    PictureInfo info;
    info.width = int(le16(h, 6));
    info.height = int(le16(h, 8));
    const int packed = uint8_t(h[10]);
    // The size of the global colour table gives the bits; without one, 8.
    info.bitsPerSample = (packed & 0x80) ? (packed & 7) + 1 : 8;
    info.samplesPerPixel = 1;
    if (info.width <= 0 || info.height <= 0)
        return {};
    return info;
}

PictureInfo probePnm(const PictureFile& file) {
    QFile device;
    if (!device.open(file.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    QImageReader reader(&device, "ppm");
    const QSize size = reader.size();
    if (!size.isValid())
        return {};
    PictureInfo info;
    info.width = size.width();
    info.height = size.height();
    const char kind = file.head().size() > 1 ? file.head()[1] : '0';
    info.bitsPerSample = kind == '1' || kind == '4' ? 1 : 8;
    info.samplesPerPixel = kind == '3' || kind == '6' ? 3 : 1;
    return info;
}

namespace {

// Qt's readers return what they decoded of a cut file without complaint; these formats
// tell from their own structure whether the data is complete.
bool looksComplete(const PictureFile& file, const char* qtFormat) {
    const QByteArray& h = file.head();
    if (qstrcmp(qtFormat, "gif") == 0) { // the trailer byte closes every GIF
        char tail[16] = {};
        const int64_t n = std::min<int64_t>(file.size(), sizeof tail);
        file.readAt(file.size() - n, tail, n);
        return QByteArray(tail, int(n)).contains(';');
    }
    if (qstrcmp(qtFormat, "bmp") == 0) {
        const uint32_t headerSize = le32(h, 14), compression = le32(h, 30);
        if (headerSize < 40)
            return true;
        if (compression == 1 || compression == 2) { // run-length data ends with 0, 1
            char tail[4] = {};
            const int64_t n = std::min<int64_t>(file.size(), 4);
            file.readAt(file.size() - n, tail, n);
            return QByteArray(tail, int(n)).contains(QByteArray("\0\1", 2));
        }
        if (compression == 0 || compression == 3) {
            // Every factor comes from the header: the sizes are checked for overflow, and a
            // size that no file can reach is an incomplete file.
            const int64_t width = int32_t(le32(h, 18));
            const int64_t height = std::abs(int64_t(int32_t(le32(h, 22))));
            if (width <= 0)
                return false;
            const int64_t rowBytes = (width * int64_t(le16(h, 28)) + 31) / 32 * 4;
            int64_t pixelBytes = 0;
            if (__builtin_mul_overflow(rowBytes, height, &pixelBytes))
                return false;
            return file.size() - int64_t(le32(h, 10)) >= pixelBytes;
        }
    }
    return true;
}

// Pixels that name colours the table lacks are black: Qt's conversions and pixel reads
// otherwise take them as transparent, or as whatever the missing entry is made of.
void withWholeColourTable(QImage& image) {
    if (image.format() != QImage::Format_Indexed8 || image.colorCount() >= 256)
        return;
    QList<QRgb> table = image.colorTable();
    table.resize(256, qRgb(0, 0, 0));
    image.setColorTable(table);
}

// A picture decoded whole, reduced row by row (each row brought to a layout the reducer
// takes, one row at a time).
QImage reduceWhole(const QImage& image, int factor) {
    const QImage::Format format = image.format();
    const bool direct = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                        format == QImage::Format_ARGB32_Premultiplied;
    RowReducer reducer(image.width(), image.height(), factor,
                       direct ? format : QImage::Format_ARGB32_Premultiplied);
    if (reducer.isNull())
        return image;
    for (int y = 0; y < image.height(); ++y) {
        if (direct) {
            reducer.addRow(image.constScanLine(y));
            continue;
        }
        QImage row(image.constScanLine(y), image.width(), 1, image.bytesPerLine(), format);
        row.setColorTable(image.colorTable());
        reducer.addRow(row.convertToFormat(QImage::Format_ARGB32_Premultiplied).constScanLine(0));
    }
    return std::move(reducer.image());
}

} // namespace

namespace {

// Qt's readers refuse (they never abort) an image larger than their allocation limit. The
// limit holds for every reader in the process, Qt's own included, so it is set once, to
// the largest picture the program accepts: it refuses nothing that the program would show,
// and bounds what a reader allocates beyond the size it reported, which is all the decode
// reserved.
void limitQtReaders() {
    static const bool limited = [] {
        QImageReader::setAllocationLimit(int(MaxPicturePixels * 4 / (1024 * 1024)));
        return true;
    }();
    (void)limited;
}

// Qt's reader over a device: the file itself, or BMP bytes put right in memory.
QImage decodeWithQt(QIODevice& device, const PictureFile& file, const char* qtFormat,
                    const Reduction& reduction, bool fromFile) {
    limitQtReaders();
    QImageReader reader(&device, qtFormat);
    // What the reader allocates is reserved from the size it reports: a header that tells
    // none would let it allocate up to its limit, reserved by nothing.
    QSize size = reader.size();
    if (!size.isValid())
        fail(file.path(), tr_("the picture has no size"));
    // The GIF reader reports the extent of the frames, but makes its picture as large as the
    // logical screen that the header states.
    if (qstrcmp(qtFormat, "gif") == 0)
        size = size.expandedTo(QSize(int(le16(file.head(), 6)), int(le16(file.head(), 8))));
    checkPictureSize(file.path(), size.width(), size.height());
    if (fromFile && !looksComplete(file, qtFormat))
        fail(file.path(), tr_("the file is truncated"));
    // Qt's readers decode whole, 32 bits a pixel at most; the GIF reader keeps a second frame
    // (within the first's size) for disposal.
    const int factor = reduction.factorFor(size);
    // Reduced, it is taken a row at a time, each row brought to the reducer's layout.
    const int64_t row = int64_t(size.width()) * 4, whole = row * size.height();
    TDecodeBudget::TTicket ticket =
        reserveDecode(file.path(), (qstrcmp(qtFormat, "gif") == 0 ? 2 * whole : whole) +
                                       (factor > 1 ? RowReducer::bytesFor(size, factor) + row : 0));
    QImage image = reader.read();
    if (image.isNull())
        fail(file.path(), decodeFailure(reader.errorString()));
    withWholeColourTable(image);
    if (factor > 1 && image.size() == size)
        image = reduceWhole(image, factor);
    return ChargedImage(std::move(image), std::move(ticket));
}

// The BITMAPFILEHEADER that a headerless device-independent bitmap (the clipboard's form,
// saved as .dib) lacks, put in front of it: the pixels follow the header, the bit masks and
// the colour table.
QByteArray withFileHeader(const QByteArray& dib) {
    const uint32_t headerSize = le32(dib, 0);
    const uint32_t bits = headerSize == 12 ? le16(dib, 10) : le16(dib, 14);
    const uint32_t compression = headerSize == 12 ? 0 : le32(dib, 16);
    const uint32_t used = headerSize >= 40 ? le32(dib, 32) : 0;
    int64_t entries = used ? int64_t(used) : bits <= 8 ? int64_t(1) << bits : 0;
    entries = std::min<int64_t>(entries, 256);
    const int64_t masks = headerSize == 40 ? (compression == 3   ? 12
                                              : compression == 6 ? 16
                                                                 : 0)
                                           : 0;
    const int64_t offset = 14 + int64_t(headerSize) + masks + entries * (headerSize == 12 ? 3 : 4);
    QByteArray out("BM", 2);
    const auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.append(char(v >> (8 * i)));
    };
    put32(uint32_t(dib.size() + 14));
    put32(0);
    put32(uint32_t(offset));
    return out + dib;
}

// Where the colour table of an indexed BMP (1 to 8 bits a pixel, not run-length coded)
// begins, how long an entry is, how many entries its bits and header call for, and how
// many fit before its pixels; none for other BMPs.
struct ColourTable {
    int64_t start = 0, entryBytes = 0, whole = 0, present = 0;
};

ColourTable colourTableOf(const QByteArray& bmp) {
    const uint32_t headerSize = le32(bmp, 14);
    const bool os2 = headerSize == 12;
    const int bits = int(le16(bmp, os2 ? 24 : 28));
    const uint32_t compression = os2 ? 0 : le32(bmp, 30);
    if ((!os2 && headerSize < 40) || bits < 1 || bits > 8 || compression != 0)
        return {};
    ColourTable table;
    table.start = 14 + int64_t(headerSize);
    table.entryBytes = os2 ? 3 : 4;
    // OS/2 1.x tables are always whole; a Windows header may name fewer colours.
    const uint32_t used = os2 ? 0 : le32(bmp, 46);
    table.whole = used == 0 ? int64_t(1) << bits : std::min<int64_t>(used, int64_t(1) << bits);
    table.present = std::max<int64_t>(0, int64_t(le32(bmp, 10)) - table.start) / table.entryBytes;
    return table;
}

// An indexed bitmap whose colour table is shorter than its header says (its pixels follow
// sooner): Qt reads a whole table and so takes pixels for colours. The table is filled up
// to its full length, the missing entries black, so that the pixels that name them show
// black and the others their own colours.
QByteArray withWholePalette(const QByteArray& bmp) {
    const ColourTable table = colourTableOf(bmp);
    const int64_t offset = le32(bmp, 10);
    if (table.present >= table.whole || offset < table.start || offset > bmp.size())
        return bmp;
    const int64_t present = table.present * table.entryBytes;
    const int64_t whole = table.whole * table.entryBytes;
    QByteArray out = bmp.left(qsizetype(table.start + present));
    out.append(QByteArray(qsizetype(whole - present), '\0'));
    out.append(bmp.mid(qsizetype(offset)));
    const auto set32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = char(v >> (8 * i));
    };
    set32(2, uint32_t(out.size()));
    set32(10, uint32_t(table.start + whole));
    return out;
}

// A channel's bit mask: where it starts and how many bits it has; 0 bits for a mask that is
// empty or not one run of bits.
struct MaskRun {
    int shift = 0, bits = 0;
};

MaskRun runOf(uint32_t mask) {
    if (mask == 0)
        return {};
    MaskRun run;
    while (!((mask >> run.shift) & 1))
        ++run.shift;
    while (run.shift + run.bits < 32 && ((mask >> (run.shift + run.bits)) & 1))
        ++run.bits;
    if ((uint64_t(mask) >> (run.shift + run.bits)) != 0)
        return {};
    return run;
}

// The three colour masks of a BMP with bit fields (16 or 32 bits a pixel) when any is wider
// than 8 bits (11-11-10 and the like), which Qt's reader turns black; empty otherwise.
std::optional<std::array<uint32_t, 3>> wideBitFields(const QByteArray& h) {
    const uint32_t headerSize = le32(h, 14), bits = le16(h, 28), compression = le32(h, 30);
    if (headerSize < 40 || (compression != 3 && compression != 6) || (bits != 16 && bits != 32))
        return {};
    const std::array<uint32_t, 3> masks = {le32(h, 54), le32(h, 58), le32(h, 62)};
    for (const uint32_t mask : masks)
        if (runOf(mask).bits > 8)
            return masks;
    return {};
}

QImage decodeBitFields(const QByteArray& bmp, const std::array<uint32_t, 3>& masks,
                       const PictureFile& file, const Reduction& reduction) {
    const int64_t width = int32_t(le32(bmp, 18));
    const int64_t storedHeight = int32_t(le32(bmp, 22));
    const int64_t height = std::abs(storedHeight);
    checkPictureSize(file.path(), width, height);
    const int bits = int(le16(bmp, 28));
    const int64_t rowBytes = (width * bits + 31) / 32 * 4, offset = le32(bmp, 10);
    if (offset < 54 || offset + rowBytes * height > bmp.size())
        fail(file.path(), tr_("the file is truncated"));
    const QSize size{int(width), int(height)};
    const int factor = reduction.factorFor(size);
    // The result (reduced or not) and a row of colours.
    TDecodeBudget::TTicket ticket =
        reserveDecode(file.path(), RowReducer::bytesFor(size, factor) + width * 4);
    RowReducer reducer(int(width), int(height), factor, QImage::Format_RGB32);
    if (reducer.isNull())
        fail(file.path(), tr_("not enough memory"));
    MaskRun runs[3];
    for (int c = 0; c < 3; ++c)
        runs[c] = runOf(masks[size_t(c)]);
    std::vector<QRgb> row(static_cast<size_t>(width));
    const auto* data = reinterpret_cast<const uint8_t*>(bmp.constData());
    for (int64_t y = 0; y < height; ++y) {
        // Stored bottom up unless the height is negative.
        const uint8_t* in = data + offset + rowBytes * (storedHeight < 0 ? y : height - 1 - y);
        for (int64_t x = 0; x < width; ++x) {
            const uint8_t* p = in + x * (bits / 8);
            const uint32_t v = bits == 16 ? uint32_t(p[0] | p[1] << 8)
                                          : uint32_t(p[0]) | uint32_t(p[1]) << 8 |
                                                uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
            int channel[3] = {};
            for (int c = 0; c < 3; ++c) {
                if (runs[c].bits == 0)
                    continue;
                // A mask may take all 32 bits: its largest value is figured in 64 bits.
                const uint64_t most = (uint64_t(1) << runs[c].bits) - 1;
                const uint64_t value = (v & masks[size_t(c)]) >> runs[c].shift;
                channel[c] = int((value * 255 + most / 2) / most);
            }
            row[size_t(x)] = qRgb(channel[0], channel[1], channel[2]);
        }
        reducer.addRow(reinterpret_cast<const uchar*>(row.data()));
    }
    return ChargedImage(std::move(reducer.image()), std::move(ticket));
}

// Run-length coded pixels (RLE8, or RLE4 two to a byte) as an indexed picture. Qt's reader
// lets a run past the end of a row spill into the next, follows jumps out of the picture
// and leaves the pixels that the data never reaches as the memory happened to hold; here a
// run stops at the end of its row, whatever the data says beyond the picture is left
// unread, and pixels it skips keep the table's first colour. Colours the table lacks are
// black.
QImage decodeRunLength(const QByteArray& bmp, const PictureFile& file, const Reduction& reduction) {
    const int64_t width = int32_t(le32(bmp, 18));
    const int64_t storedHeight = int32_t(le32(bmp, 22));
    const int64_t height = std::abs(storedHeight);
    checkPictureSize(file.path(), width, height);
    const bool fourBits = le32(bmp, 30) == 2;
    const QSize size{int(width), int(height)};
    const int factor = reduction.factorFor(size);
    const int64_t indexed = (width + 3) / 4 * 4 * height;
    TDecodeBudget::TTicket ticket = reserveDecode(
        file.path(), indexed + (factor > 1 ? RowReducer::bytesFor(size, factor) + width * 4 : 0));
    QImage image(size, QImage::Format_Indexed8);
    if (image.isNull())
        fail(file.path(), tr_("not enough memory"));
    image.fill(0);
    const uint32_t headerSize = le32(bmp, 14);
    const uint32_t used = le32(bmp, 46);
    const int64_t entries = std::min<int64_t>(used ? used : 1u << (fourBits ? 4 : 8), 256);
    const int64_t tableStart = 14 + int64_t(headerSize), offset = le32(bmp, 10);
    QList<QRgb> table(256, qRgb(0, 0, 0));
    for (int64_t i = 0;
         i < entries && tableStart + 4 * i + 4 <= std::min<int64_t>(offset, bmp.size()); ++i)
        table[qsizetype(i)] = 0xFF000000u | le32(bmp, int(tableStart + 4 * i));
    image.setColorTable(table);

    const auto* data = reinterpret_cast<const uint8_t*>(bmp.constData());
    const int64_t end = bmp.size();
    int64_t at = offset, x = 0, row = 0; // rows counted in the order stored, bottom first
    const auto put = [&](int64_t count, const auto& indexAt) {
        uchar* line = image.scanLine(int(storedHeight < 0 ? row : height - 1 - row));
        for (int64_t i = 0; i < count && x + i < width; ++i)
            line[x + i] = uchar(indexAt(i));
        x = std::min(width, x + count);
    };
    bool ended = false;
    while (!ended && row < height) {
        if (at + 2 > end)
            fail(file.path(), tr_("the file is truncated"));
        const int count = data[at], value = data[at + 1];
        at += 2;
        if (count > 0) { // a run of one index (of two, alternating, in RLE4)
            put(count,
                [&](int64_t i) { return fourBits ? (i % 2 ? value & 15 : value >> 4) : value; });
            continue;
        }
        switch (value) {
        case 0: // end of the row
            x = 0;
            ++row;
            break;
        case 1: // end of the picture
            ended = true;
            break;
        case 2: // a jump right and up
            if (at + 2 > end)
                fail(file.path(), tr_("the file is truncated"));
            x = std::min(width, x + data[at]);
            row += data[at + 1];
            at += 2;
            break;
        default: { // value indexes as they are, their bytes padded to an even count
            const int64_t bytes = fourBits ? (value + 1) / 2 : value;
            if (at + bytes > end)
                fail(file.path(), tr_("the file is truncated"));
            const uint8_t* literal = data + at;
            put(value, [&](int64_t i) {
                return fourBits ? (i % 2 ? literal[i / 2] & 15 : literal[i / 2] >> 4) : literal[i];
            });
            at += (bytes + 1) / 2 * 2;
            break;
        }
        }
    }
    if (factor > 1 && image.size() == size)
        image = reduceWhole(image, factor);
    return ChargedImage(std::move(image), std::move(ticket));
}

bool isRunLength(const QByteArray& bmp) {
    const uint32_t compression = le32(bmp, 30);
    return le32(bmp, 14) >= 40 &&
           ((compression == 1 && le16(bmp, 28) == 8) || (compression == 2 && le16(bmp, 28) == 4));
}

} // namespace

QImage loadWithQt(const PictureFile& file, const char* qtFormat, const Reduction& reduction) {
    QFile device;
    if (!device.open(file.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        fail(file.path(), device.errorString());
    device.seek(0);
    return decodeWithQt(device, file, qtFormat, reduction, true);
}

QImage loadBmp(const PictureFile& file, const Reduction& reduction) {
    const QByteArray& head = file.head();
    const bool headerless = !head.startsWith("BM");
    const QByteArray h = headerless ? withFileHeader(head) : head;
    const std::optional<std::array<uint32_t, 3>> masks = wideBitFields(h);
    const ColourTable table = colourTableOf(h);
    const bool shortPalette = table.present < table.whole;
    const bool runLength = isRunLength(h);
    if (!headerless && !masks && !shortPalette && !runLength)
        return loadWithQt(file, "bmp", reduction);
    QByteArray bytes = file.readAll();
    if (headerless)
        bytes = withFileHeader(bytes);
    if (masks)
        return decodeBitFields(bytes, *masks, file, reduction);
    if (runLength)
        return decodeRunLength(bytes, file, reduction);
    bytes = withWholePalette(bytes);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return decodeWithQt(buffer, file, "bmp", reduction, false);
}

QByteArray encodeWithQt(const QImage& image, const char* qtFormat) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, qtFormat);
    if (!writer.write(image))
        throw PictureError(writer.errorString().toStdString());
    return bytes;
}

} // namespace picturefile::detail
