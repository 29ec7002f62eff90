// BMP (with its run-length and OS/2 variants), GIF and PBM/PGM/PPM through Qt's own image
// readers, and the writers for BMP, TIFF and the portable maps. The probes read the few
// header bytes themselves, which tells the bits exactly (Qt reports only its pixel format).

#include "platform/picturefile/internal.h"

#include "platform/i18n.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <cstdlib>

namespace picturefile::detail {

PictureInfo probeBmp(const PictureFile& file) {
    const QByteArray& h = file.head();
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
    info.format = formatName(Format::Bmp);
    return info;
}

PictureInfo probeGif(const PictureFile& file) {
    const QByteArray& h = file.head();
    if (h.size() < 13)
        return {};
    PictureInfo info;
    info.format = formatName(Format::Gif);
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
    info.format = formatName(Format::Pnm);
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

QImage loadWithQt(const PictureFile& file, const char* qtFormat, const Reduction& reduction) {
    QFile device;
    if (!device.open(file.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        fail(file.path(), device.errorString());
    device.seek(0);
    QImageReader reader(&device, qtFormat);
    reader.setAllocationLimit(int(MaxPicturePixels * 4 / (1024 * 1024)));
    const QSize size = reader.size();
    if (size.isValid())
        checkPictureSize(file.path(), size.width(), size.height());
    if (!looksComplete(file, qtFormat))
        fail(file.path(), tr_("the file is truncated"));
    // Qt's readers decode whole, 32 bits a pixel at most; the GIF reader keeps a second frame
    // for disposal. A header without a size is read as far as the allocation limit lets it.
    const QSize known = size.isValid() ? size : QSize(1, 1);
    const int factor = reduction.factorFor(known);
    const int64_t whole = int64_t(known.width()) * known.height() * 4;
    TDecodeBudget::TTicket ticket =
        reserveDecode(file.path(), (qstrcmp(qtFormat, "gif") == 0 ? 2 * whole : whole) +
                                       (factor > 1 ? RowReducer::bytesFor(known, factor) : 0));
    QImage image = reader.read();
    if (image.isNull())
        fail(file.path(), reader.errorString());
    if (factor > 1 && image.size() == known)
        image = reduceWhole(image, factor);
    return ChargedImage(std::move(image), std::move(ticket));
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
