#pragma once

// Picture files made in memory for the picture file layer's tests: the formats that the
// layer cannot write itself are put together byte by byte here, small and readable.

#include "platform/picturefile.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace fixtures {

// The picture at path, or a null picture and a failure of the test that names the reason.
inline QImage loadOrFail(const QString& path) {
    try {
        return picturefile::LoadPicture(path);
    } catch (const picturefile::PictureError& e) {
        ADD_FAILURE() << e.what();
        return {};
    }
}

// Little-endian and big-endian byte writers.
struct Bytes {
    QByteArray data;
    Bytes& u8(int v) {
        data.append(char(v & 0xFF));
        return *this;
    }
    Bytes& le16(int v) { return u8(v).u8(v >> 8); }
    Bytes& le32(quint32 v) { return le16(int(v & 0xFFFF)).le16(int(v >> 16)); }
    Bytes& be16(int v) { return u8(v >> 8).u8(v); }
    Bytes& be32(quint32 v) { return be16(int(v >> 16)).be16(int(v & 0xFFFF)); }
    Bytes& text(const QByteArray& t) {
        data.append(t);
        return *this;
    }
    Bytes& zeros(int n) {
        data.append(QByteArray(n, '\0'));
        return *this;
    }
};

// A picture whose four quarters have different colours (red top left, green top right,
// blue bottom left, white bottom right), so turns and flips can be told apart.
inline QImage quarters(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    const int w2 = width / 2, h2 = height / 2;
    p.fillRect(0, 0, w2, h2, Qt::red);
    p.fillRect(w2, 0, width - w2, h2, Qt::green);
    p.fillRect(0, h2, w2, height - h2, Qt::blue);
    p.fillRect(w2, h2, width - w2, height - h2, Qt::white);
    return image;
}

// The colour near the top-left corner (inside the quarter, away from JPEG's block edges).
inline QColor topLeft(const QImage& image) {
    return image.pixelColor(image.width() / 8, image.height() / 8);
}

// Roughly equal colours (lossy formats move them a little).
inline bool near(QColor a, QColor b, int tolerance = 40) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// A JPEG with an EXIF block (orientation tag, and an embedded thumbnail when given)
// inserted right after its start marker.
inline QByteArray jpegWithExif(const QByteArray& jpeg, int orientation,
                               const QByteArray& thumbnail = {}) {
    Bytes tiff;
    const bool thumb = !thumbnail.isEmpty();
    const quint32 ifd1 = 8 + 2 + 12 + 4;
    tiff.text("II").le16(42).le32(8);
    tiff.le16(1).le16(0x0112).le16(3).le32(1).le16(orientation).le16(0);
    tiff.le32(thumb ? ifd1 : 0);
    if (thumb) {
        const quint32 data = ifd1 + 2 + 2 * 12 + 4;
        tiff.le16(2);
        tiff.le16(0x0201).le16(4).le32(1).le32(data);
        tiff.le16(0x0202).le16(4).le32(1).le32(quint32(thumbnail.size()));
        tiff.le32(0);
        tiff.text(thumbnail);
    }
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff.data;
    Bytes app1;
    app1.u8(0xFF).u8(0xE1).be16(int(payload.size()) + 2).text(payload);
    return jpeg.left(2) + app1.data + jpeg.mid(2);
}

// Raw CCITT Group 3 (1-D) data, 1728 pixels wide: `blackLines` black lines, then
// `whiteLines` white ones, each begun by an end-of-line code, the page closed by six.
inline QByteArray rawFax(int blackLines, int whiteLines, bool lsbFirst) {
    std::vector<bool> bits;
    auto put = [&](const char* code) {
        for (const char* c = code; *c; ++c)
            bits.push_back(*c == '1');
    };
    const char* eol = "000000000001";
    for (int i = 0; i < blackLines; ++i) {
        put(eol);
        put("00110101");      // white run 0
        put("0000001100101"); // black make-up 1728
        put("0000110111");    // black run 0
    }
    for (int i = 0; i < whiteLines; ++i) {
        put(eol);
        put("010011011"); // white make-up 1728
        put("00110101");  // white run 0
    }
    for (int i = 0; i < 6; ++i)
        put(eol);
    QByteArray out((int(bits.size()) + 7) / 8, '\0');
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i])
            out[int(i / 8)] =
                char(uint8_t(out[int(i / 8)]) | (lsbFirst ? 1 << (i % 8) : 0x80 >> (i % 8)));
    return out;
}

// A Windows BMP with 8-bit run-length coding (BI_RLE8): a two-colour palette, every row
// one run of colour 1 (red).
inline QByteArray bmpRle8(int width, int height) {
    Bytes rle;
    for (int y = 0; y < height; ++y) {
        for (int left = width; left > 0; left -= 255)
            rle.u8(std::min(left, 255)).u8(1);
        rle.u8(0).u8(0);
    }
    rle.u8(0).u8(1);
    const int offset = 14 + 40 + 2 * 4;
    Bytes b;
    b.text("BM").le32(quint32(offset + rle.data.size())).le32(0).le32(offset);
    b.le32(40).le32(quint32(width)).le32(quint32(height)).le16(1).le16(8).le32(1);
    b.le32(quint32(rle.data.size())).le32(2835).le32(2835).le32(2).le32(0);
    b.le32(0x00000000).le32(0x00FF0000); // palette entries as B, G, R, 0
    b.text(rle.data);
    return b.data;
}

// Rows of bytes run-length coded as PackBits (Photoshop's and TIFF's): a run of 2 to 128
// equal bytes as 1 - count and the byte, other bytes as count - 1 and the bytes.
inline QByteArray packBits(const QByteArray& row) {
    QByteArray out;
    const qsizetype n = row.size();
    for (qsizetype i = 0; i < n;) {
        qsizetype run = 1;
        while (i + run < n && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 2) {
            out.append(char(1 - run)).append(row[i]);
            i += run;
            continue;
        }
        qsizetype end = i + 1;
        while (end < n && end - i < 128 && !(end + 1 < n && row[end] == row[end + 1]))
            ++end;
        out.append(char(end - i - 1)).append(row.mid(i, end - i));
        i = end;
    }
    return out;
}

// A Photoshop file of 8-bit planes in a colour mode (3 RGB, 4 CMYK) with the content of its
// image resources section; plane(c, y) gives row y of channel c as stored (CMYK inverted, as
// Photoshop keeps it). Rows are run-length coded, or raw when packed is false.
inline QByteArray psdFile(int width, int height, int mode, int channels,
                          const std::function<QByteArray(int, int)>& plane,
                          const QByteArray& resources = {}, bool packed = true) {
    Bytes b;
    b.text("8BPS").be16(1).zeros(6).be16(channels).be32(quint32(height)).be32(quint32(width));
    b.be16(8).be16(mode).be32(0).be32(quint32(resources.size())).text(resources).be32(0);
    b.be16(packed ? 1 : 0);
    std::vector<QByteArray> rows;
    QByteArray previous;
    for (int c = 0; c < channels; ++c)
        for (int y = 0; y < height; ++y) {
            // A row equal to the one before takes the same bytes again.
            const QByteArray row = plane(c, y);
            rows.push_back(!packed                            ? row
                           : !rows.empty() && row == previous ? rows.back()
                                                              : packBits(row));
            previous = row;
        }
    if (packed)
        for (const QByteArray& row : rows)
            b.be16(int(row.size()));
    for (const QByteArray& row : rows)
        b.text(row);
    return b.data;
}

// A Photoshop file: 8-bit RGB, raw planes of one colour.
inline QByteArray psdRgb(int width, int height, QColor colour) {
    const int values[] = {colour.red(), colour.green(), colour.blue()};
    return psdFile(
        width, height, 3, 3, [&](int c, int) { return QByteArray(width, char(values[c])); }, {},
        false);
}

// An image resource block of a Photoshop file: its id, no name, the data (padded even).
inline QByteArray psdResource(int id, const QByteArray& data) {
    Bytes b;
    b.text("8BIM").be16(id).zeros(2).be32(quint32(data.size())).text(data);
    if (data.size() % 2)
        b.zeros(1);
    return b.data;
}

// An ICC profile (version 2, output class) for CMYK that reads cyan alone, as lightness:
// no cyan is white (L* 100), full cyan black, neutral grey between; magenta, yellow and
// black change nothing. A table of 2 x 2 x 2 x 2 points to CIELab (8-bit lut, identity
// curves), so lcms2 interpolates linearly.
inline QByteArray cmykProfileOfCyanAsLightness() {
    Bytes lut;
    lut.text("mft1").zeros(4).u8(4).u8(3).u8(2).u8(0);
    for (int i = 0; i < 9; ++i) // identity matrix (s15Fixed16)
        lut.be32(i % 4 == 0 ? 0x10000 : 0);
    for (int channel = 0; channel < 4; ++channel)
        for (int v = 0; v < 256; ++v)
            lut.u8(v);
    for (int point = 0; point < 16; ++point) { // cyan varies slowest
        const bool cyan = point >= 8;
        lut.u8(cyan ? 0 : 255).u8(128).u8(128);
    }
    for (int channel = 0; channel < 3; ++channel)
        for (int v = 0; v < 256; ++v)
            lut.u8(v);
    const int tagAt = 128 + 4 + 12;
    Bytes b;
    b.be32(quint32(tagAt + lut.data.size())).zeros(4).be32(0x02100000).text("prtrCMYKLab ");
    b.zeros(12).text("acsp").zeros(24).be32(0);           // date, signature, platform to attributes
    b.be32(0x0000F6D6).be32(0x00010000).be32(0x0000D32D); // D50
    b.zeros(4 + 16 + 28);                                 // creator, id, reserved
    b.be32(1).text("A2B0").be32(tagAt).be32(quint32(lut.data.size()));
    return b.data + lut.data;
}

// One row of a picture, left to right.
using PixelRow = std::vector<QRgb>;

// Each row coded by encode, a row equal to the one before taking the same bytes again, so
// that large pictures of few kinds of rows are made quickly.
inline QByteArray codedRows(int height, const std::function<const PixelRow&(int)>& rowOf,
                            const std::function<QByteArray(const PixelRow&)>& encode) {
    QByteArray out, coded;
    const PixelRow* previous = nullptr;
    for (int y = 0; y < height; ++y) {
        const PixelRow& row = rowOf(y);
        if (!previous || row.size() != previous->size() ||
            std::memcmp(row.data(), previous->data(), row.size() * sizeof(QRgb)) != 0)
            coded = encode(row);
        out.append(coded);
        previous = &row;
    }
    return out;
}

// A Targa file of 24-bit colour, run-length coded, top row first.
inline QByteArray targaRle24(int width, int height,
                             const std::function<const PixelRow&(int)>& rowOf) {
    Bytes b;
    b.u8(0).u8(0).u8(10).zeros(9).le16(width).le16(height).u8(24).u8(0x20);
    return b.data + codedRows(height, rowOf, [&](const PixelRow& row) {
               Bytes packets;
               for (int x = 0; x < width;) {
                   const QRgb c = row[size_t(x)];
                   int count = 1;
                   while (count < 128 && x + count < width && row[size_t(x + count)] == c)
                       ++count;
                   packets.u8(0x80 | (count - 1)).u8(qBlue(c)).u8(qGreen(c)).u8(qRed(c));
                   x += count;
               }
               return packets.data;
           });
}

// A PCX file of 24-bit colour (three planes of 8 bits), run-length coded.
inline QByteArray pcx24(int width, int height, const std::function<const PixelRow&(int)>& rowOf) {
    const int lineBytes = (width + 1) / 2 * 2;
    Bytes b;
    b.u8(0x0A).u8(5).u8(1).u8(8).le16(0).le16(0).le16(width - 1).le16(height - 1);
    b.le16(72).le16(72).zeros(48).u8(0).u8(3).le16(lineBytes).le16(1).zeros(58);
    return b.data + codedRows(height, rowOf, [&](const PixelRow& row) {
               Bytes runs;
               std::vector<uint8_t> line(size_t(lineBytes), 0);
               for (int plane = 0; plane < 3; ++plane) {
                   for (size_t x = 0; x < size_t(width); ++x)
                       line[x] = uint8_t(plane == 0   ? qRed(row[x])
                                         : plane == 1 ? qGreen(row[x])
                                                      : qBlue(row[x]));
                   for (size_t x = 0; x < line.size();) {
                       size_t count = 1;
                       while (count < 63 && x + count < line.size() && line[x + count] == line[x])
                           ++count;
                       runs.u8(0xC0 | int(count)).u8(line[x]);
                       x += count;
                   }
               }
               return runs.data;
           });
}

// An Alias PIX file: width, height, no offset, bits a pixel (24 or 8), then the runs as
// given: a count, then blue, green and red or one grey value.
inline QByteArray aliasPix(int width, int height, int bits, const std::vector<int>& runs) {
    Bytes b;
    b.be16(width).be16(height).be16(0).be16(0).be16(bits);
    for (const int v : runs)
        b.u8(v);
    return b.data;
}

// One element of a DICOM data set: tag, value representation and value (padded to an even
// length here).
struct DicomElement {
    int group;
    int element;
    const char* vr;
    QByteArray value;
};

// A 16-bit unsigned value of a DICOM element.
inline QByteArray dicomUs(int v) {
    return Bytes().le16(v).data;
}

// A DICOM file, explicit VR little endian, secondary capture: the preamble, the file meta
// information, the elements given (in tag order) and the pixel data.
inline QByteArray dicomFile(const std::vector<DicomElement>& elements, const QByteArray& pixels,
                            const char* pixelVr = "OB") {
    auto put = [](Bytes& b, const DicomElement& e) {
        const QByteArray vr(e.vr);
        QByteArray v = e.value;
        if (v.size() % 2)
            v.append(vr == "UI" || vr == "OB" || vr == "OW" ? '\0' : ' ');
        b.le16(e.group).le16(e.element).text(vr);
        if (vr == "OB" || vr == "OW")
            b.le16(0).le32(quint32(v.size()));
        else
            b.le16(int(v.size()));
        b.text(v);
    };
    Bytes meta;
    put(meta, {0x0002, 0x0001, "OB", QByteArray("\0\1", 2)});
    put(meta, {0x0002, 0x0002, "UI", "1.2.840.10008.5.1.4.1.1.7"});
    put(meta, {0x0002, 0x0003, "UI", "1.2.3.4"});
    put(meta, {0x0002, 0x0010, "UI", "1.2.840.10008.1.2.1"});
    Bytes b;
    b.zeros(128).text("DICM");
    put(b, {0x0002, 0x0000, "UL", Bytes().le32(quint32(meta.data.size())).data});
    b.text(meta.data);
    for (const DicomElement& e : elements)
        put(b, e);
    put(b, {0x7FE0, 0x0010, pixelVr, pixels});
    return b.data;
}

// The picture elements of a grey DICOM picture (tag order, up to bits stored).
inline std::vector<DicomElement> dicomGreyElements(int width, int height, int bitsAllocated,
                                                   const char* photometric = "MONOCHROME2") {
    return {{0x0028, 0x0002, "US", dicomUs(1)},
            {0x0028, 0x0004, "CS", photometric},
            {0x0028, 0x0010, "US", dicomUs(height)},
            {0x0028, 0x0011, "US", dicomUs(width)},
            {0x0028, 0x0100, "US", dicomUs(bitsAllocated)}};
}

// A DICOM file: 8-bit grey, explicit VR little endian, secondary capture.
inline QByteArray dicomGrey(int width, int height, int value) {
    std::vector<DicomElement> elements = dicomGreyElements(width, height, 8);
    elements.push_back({0x0028, 0x0101, "US", dicomUs(8)});
    elements.push_back({0x0028, 0x0102, "US", dicomUs(7)});
    elements.push_back({0x0028, 0x0103, "US", dicomUs(0)});
    return dicomFile(elements, QByteArray(width * height, char(value)));
}

// A placeable Windows metafile, width x height at 96 units per inch, one red rectangle
// filling its left half.
inline QByteArray wmfRectangle(int width, int height) {
    Bytes records;
    auto record = [&](int function, std::initializer_list<int> params) {
        records.le32(quint32(3 + params.size())).le16(function);
        for (int p : params)
            records.le16(p);
    };
    record(0x020B, {0, 0});            // SetWindowOrg(y, x)
    record(0x020C, {height, width});   // SetWindowExt(y, x)
    record(0x02FC, {0, 0x00FF, 0, 0}); // CreateBrushIndirect: solid, red (COLORREF 0x0000FF)
    record(0x012D, {0});               // SelectObject
    record(0x041B, {height, width / 2, 0, 0}); // Rectangle(bottom, right, top, left)
    record(0x0000, {});                        // EOF
    Bytes header;
    header.le16(1).le16(9).le16(0x0300).le32(quint32(9 + records.data.size() / 2)).le16(1);
    header.le32(7).le16(0);
    Bytes placeable;
    placeable.le32(0x9AC6CDD7).le16(0).le16(0).le16(0).le16(width).le16(height).le16(96).le32(0);
    quint16 checksum = 0;
    for (int i = 0; i < 10; ++i)
        checksum ^=
            quint16(uint8_t(placeable.data[2 * i]) | uint8_t(placeable.data[2 * i + 1]) << 8);
    placeable.le16(checksum);
    return placeable.data + header.data + records.data;
}

// An enhanced metafile whose frame is width x height pixels at 96 dpi, one red rectangle
// filling its left half. The bounds (the device pixels the records touch, as the writer
// computed them) start at boundsFrom in both directions.
inline QByteArray emfRectangle(int width, int height, int boundsFrom = 0) {
    Bytes records;
    records.le32(39).le32(24).le32(1).le32(0).le32(0x000000FF).le32(0); // CreateBrushIndirect
    records.le32(37).le32(12).le32(1);                                  // SelectObject
    records.le32(43)
        .le32(24)
        .le32(0)
        .le32(0)
        .le32(quint32(width / 2))
        .le32(quint32(height));                          // Rectangle
    records.le32(14).le32(20).le32(0).le32(16).le32(20); // EOF
    const int headerSize = 88;
    Bytes h;
    h.le32(1).le32(headerSize);
    h.le32(quint32(boundsFrom)).le32(quint32(boundsFrom)); // bounds, pixels
    h.le32(quint32(width - 1)).le32(quint32(height - 1));
    h.le32(0).le32(0).le32(quint32(width * 2540 / 96)).le32(quint32(height * 2540 / 96)); // frame
    h.le32(0x464D4520).le32(0x10000).le32(quint32(headerSize + records.data.size())).le32(5);
    h.le16(2).le16(0).le32(0).le32(0).le32(0);
    h.le32(960).le32(960).le32(254).le32(254); // 96 dpi reference device
    return h.data + records.data;
}

// A PNG signature and header claiming width x height (nothing after it).
inline QByteArray pngClaiming(quint32 width, quint32 height) {
    Bytes b;
    b.text("\x89PNG\r\n\x1A\n").be32(13).text("IHDR").be32(width).be32(height);
    b.u8(8).u8(2).u8(0).u8(0).u8(0).be32(0);
    return b.data;
}

// A JPEG header (start of frame and start of scan) claiming width x height, with a few
// bytes of scan data.
inline QByteArray jpegClaiming(int width, int height) {
    Bytes b;
    b.u8(0xFF).u8(0xD8);
    b.u8(0xFF).u8(0xC0).be16(17).u8(8).be16(height).be16(width).u8(3);
    for (int id = 1; id <= 3; ++id)
        b.u8(id).u8(0x11).u8(0);
    b.u8(0xFF).u8(0xDA).be16(12).u8(3);
    for (int id = 1; id <= 3; ++id)
        b.u8(id).u8(0);
    b.u8(0).u8(63).u8(0).zeros(64).u8(0xFF).u8(0xD9);
    return b.data;
}

// A Targa file: the 18-byte header, then the pixel bytes as given (raw or run-length coded,
// as the type says). Attributes: bits 0-3 alpha bits, bit 4 right to left, bit 5 top down.
inline QByteArray targa(int type, int depth, int attributes, int width, int height,
                        const QByteArray& pixels) {
    Bytes b;
    b.u8(0).u8(0).u8(type).le16(0).le16(0).u8(0).le16(0).le16(0);
    b.le16(width).le16(height).u8(depth).u8(attributes);
    return b.data + pixels;
}

// A 1-bit PCX file (version 5): palette entries 0 and 1 as given (the rest of the header
// palette zero), rows of packed bits, each byte coded as one run (or, without run-length
// coding, as it is).
inline QByteArray pcxOneBit(int width, const std::vector<QByteArray>& rows, QRgb colour0,
                            QRgb colour1, bool runLength = true) {
    const int lineBytes = (width + 15) / 16 * 2;
    Bytes b;
    b.u8(0x0A).u8(5).u8(runLength ? 1 : 0).u8(1).le16(0).le16(0).le16(width - 1);
    b.le16(int(rows.size()) - 1);
    b.le16(72).le16(72);
    for (QRgb c : {colour0, colour1})
        b.u8(qRed(c)).u8(qGreen(c)).u8(qBlue(c));
    b.zeros(42).u8(0).u8(1).le16(lineBytes).le16(1).zeros(58);
    for (const QByteArray& row : rows)
        for (int i = 0; i < lineBytes; ++i) {
            if (runLength)
                b.u8(0xC1);
            b.u8(i < row.size() ? uint8_t(row[i]) : 0);
        }
    return b.data;
}

// One entry of a TIFF directory: tag, type (3 SHORT, 4 LONG, 11 FLOAT, 12 DOUBLE, ...) and
// its values as little-endian bytes.
struct TiffEntry {
    int tag;
    int type;
    int count;
    QByteArray value;
};

inline TiffEntry tiffShort(int tag, std::initializer_list<int> values) {
    Bytes b;
    for (int v : values)
        b.le16(v);
    return {tag, 3, int(values.size()), b.data};
}

inline TiffEntry tiffLong(int tag, quint32 value) {
    return {tag, 4, 1, Bytes().le32(value).data};
}

inline TiffEntry tiffDouble(int tag, double value) {
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    return {tag, 12, 1, Bytes().le32(quint32(bits)).le32(quint32(bits >> 32)).data};
}

// A little-endian TIFF file, uncompressed, one strip a plane (each element of strips), the
// size and strips filled in; the other entries as given. With a tile size, the elements are
// its tiles instead, row by row (and plane by plane); with RowsPerStrip (278) among the
// entries, they are strips of that many rows.
inline QByteArray tiffFile(int width, int height, std::vector<TiffEntry> entries,
                           const std::vector<QByteArray>& strips, QSize tile = {}) {
    const bool tiled = !tile.isEmpty();
    const int offsetsTag = tiled ? 324 : 273, countsTag = tiled ? 325 : 279;
    entries.push_back(tiffLong(256, quint32(width)));
    entries.push_back(tiffLong(257, quint32(height)));
    entries.push_back(tiffShort(259, {1}));
    if (tiled) {
        entries.push_back(tiffLong(322, quint32(tile.width())));
        entries.push_back(tiffLong(323, quint32(tile.height())));
    } else if (std::none_of(entries.begin(), entries.end(),
                            [](const TiffEntry& e) { return e.tag == 278; })) {
        entries.push_back(tiffLong(278, quint32(height)));
    }
    Bytes offsets, counts;
    entries.push_back({offsetsTag, 4, int(strips.size()), {}});
    entries.push_back({countsTag, 4, int(strips.size()), {}});
    std::sort(entries.begin(), entries.end(),
              [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
    const int directorySize = 2 + int(entries.size()) * 12 + 4;
    // Behind the directory: values longer than four bytes, then the strips.
    int at = 8 + directorySize;
    for (const TiffEntry& e : entries)
        if (e.tag != offsetsTag && e.tag != countsTag && e.value.size() > 4)
            at += int(e.value.size());
    const int offsetsAt = at;
    at += strips.size() > 1 ? 8 * int(strips.size()) : 0;
    for (const QByteArray& strip : strips) {
        offsets.le32(quint32(at));
        counts.le32(quint32(strip.size()));
        at += int(strip.size());
    }
    Bytes b, extra;
    b.text("II").le16(42).le32(8).le16(int(entries.size()));
    int extraAt = 8 + directorySize;
    for (TiffEntry& e : entries) {
        if (e.tag == offsetsTag || e.tag == countsTag) {
            const QByteArray& v = e.tag == offsetsTag ? offsets.data : counts.data;
            b.le16(e.tag).le16(4).le32(quint32(e.count));
            if (strips.size() > 1)
                b.le32(quint32(offsetsAt + (e.tag == offsetsTag ? 0 : 4 * int(strips.size()))));
            else
                b.text(v);
            continue;
        }
        b.le16(e.tag).le16(e.type).le32(quint32(e.count));
        if (e.value.size() > 4) {
            b.le32(quint32(extraAt));
            extra.text(e.value);
            extraAt += int(e.value.size());
        } else {
            b.text(e.value).zeros(4 - int(e.value.size()));
        }
    }
    b.le32(0).text(extra.data);
    if (strips.size() > 1)
        b.text(offsets.data).text(counts.data);
    for (const QByteArray& strip : strips)
        b.text(strip);
    return b.data;
}

// The tiles of a picture, row by row, each tile.width() x tile.height() pixels: the bytes of
// pixel(x, y), and as many bytes 0xAB a pixel past the picture's right and bottom edges.
inline std::vector<QByteArray> tiffTiles(QSize picture, QSize tile,
                                         const std::function<QByteArray(int, int)>& pixel) {
    const qsizetype pixelBytes = pixel(0, 0).size();
    std::vector<QByteArray> tiles;
    for (int top = 0; top < picture.height(); top += tile.height())
        for (int left = 0; left < picture.width(); left += tile.width()) {
            QByteArray bytes;
            for (int y = top; y < top + tile.height(); ++y)
                for (int x = left; x < left + tile.width(); ++x)
                    bytes.append(x < picture.width() && y < picture.height()
                                     ? pixel(x, y)
                                     : QByteArray(pixelBytes, char(0xAB)));
            tiles.push_back(bytes);
        }
    return tiles;
}

// A device-independent bitmap as the clipboard holds it (no BMP file header): a
// BITMAPINFOHEADER, 24 bits a pixel, rows bottom up, each padded to four bytes.
inline QByteArray dib24(int width, int height, const std::vector<QRgb>& topDownPixels) {
    Bytes b;
    b.le32(40).le32(quint32(width)).le32(quint32(height)).le16(1).le16(24).le32(0);
    b.le32(0).le32(2835).le32(2835).le32(0).le32(0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const QRgb c = topDownPixels[size_t(y * width + x)];
            b.u8(qBlue(c)).u8(qGreen(c)).u8(qRed(c));
        }
        b.zeros((4 - width * 3 % 4) % 4);
    }
    return b.data;
}

// The CRC of a PNG chunk (type and data): CRC-32, over the chunk's type and its data.
inline quint32 pngCrc(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        crc ^= uint8_t(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// A PNG file, 8-bit RGB, rows unfiltered, with extra chunks (type, data) before the image
// data, and after it.
inline QByteArray pngRgb(int width, int height, const std::vector<QRgb>& pixels,
                         const std::vector<std::pair<QByteArray, QByteArray>>& chunks,
                         const std::vector<std::pair<QByteArray, QByteArray>>& chunksAfter = {}) {
    const auto chunk = [](Bytes& b, const QByteArray& type, const QByteArray& data) {
        b.be32(quint32(data.size())).text(type).text(data).be32(pngCrc(type + data));
    };
    Bytes raw;
    for (int y = 0; y < height; ++y) {
        raw.u8(0);
        for (int x = 0; x < width; ++x) {
            const QRgb c = pixels[size_t(y * width + x)];
            raw.u8(qRed(c)).u8(qGreen(c)).u8(qBlue(c));
        }
    }
    Bytes b;
    b.text("\x89PNG\r\n\x1A\n");
    chunk(b, "IHDR", Bytes().be32(quint32(width)).be32(quint32(height)).u8(8).u8(2).zeros(3).data);
    for (const auto& [type, data] : chunks)
        chunk(b, type, data);
    // A zlib stream of one stored (uncompressed) block.
    Bytes zlib;
    zlib.u8(0x78).u8(0x01).u8(1).le16(int(raw.data.size())).le16(~int(raw.data.size()));
    zlib.text(raw.data);
    quint32 a = 1, bsum = 0;
    for (const char ch : raw.data) {
        a = (a + uint8_t(ch)) % 65521;
        bsum = (bsum + a) % 65521;
    }
    zlib.be32(bsum << 16 | a);
    chunk(b, "IDAT", zlib.data);
    for (const auto& [type, data] : chunksAfter)
        chunk(b, type, data);
    chunk(b, "IEND", {});
    return b.data;
}

// An Adam7-interlaced PNG of the picture, 8 bits a sample, RGB or (with alpha) RGBA: the seven
// passes' pixels in turn, each row unfiltered, deflated by zlib. Written here rather than by
// libpng, which reads it.
inline QByteArray pngInterlaced(const QImage& picture) {
    const bool alpha = picture.hasAlphaChannel();
    const QImage rgb =
        picture.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int channels = alpha ? 4 : 3, width = rgb.width(), height = rgb.height();
    static const int startX[] = {0, 4, 0, 2, 0, 1, 0}, startY[] = {0, 0, 4, 0, 2, 0, 1};
    static const int stepX[] = {8, 8, 4, 4, 2, 2, 1}, stepY[] = {8, 8, 8, 4, 4, 2, 2};
    QByteArray raw;
    for (int pass = 0; pass < 7; ++pass) {
        if (startX[pass] >= width) // a pass without columns has no rows either
            continue;
        for (int y = startY[pass]; y < height; y += stepY[pass]) {
            raw.append('\0');
            const auto* line = reinterpret_cast<const char*>(rgb.constScanLine(y));
            for (int x = startX[pass]; x < width; x += stepX[pass])
                raw.append(line + x * channels, channels);
        }
    }
    const auto chunk = [](Bytes& b, const QByteArray& type, const QByteArray& data) {
        b.be32(quint32(data.size())).text(type).text(data).be32(pngCrc(type + data));
    };
    Bytes b;
    b.text("\x89PNG\r\n\x1A\n");
    chunk(b, "IHDR",
          Bytes()
              .be32(quint32(width))
              .be32(quint32(height))
              .u8(8)
              .u8(alpha ? 6 : 2)
              .zeros(2)
              .u8(1)
              .data);
    // qCompress puts the length before the zlib stream.
    chunk(b, "IDAT", qCompress(raw).mid(4));
    chunk(b, "IEND", {});
    return b.data;
}

} // namespace fixtures
