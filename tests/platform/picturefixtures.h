#pragma once

// Picture files made in memory for the picture file layer's tests: the formats that the
// layer cannot write itself are put together byte by byte here, small and readable.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <vector>

namespace fixtures {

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

// A Photoshop file: 8-bit RGB, raw planes of one colour.
inline QByteArray psdRgb(int width, int height, QColor colour) {
    Bytes b;
    b.text("8BPS").be16(1).zeros(6).be16(3).be32(quint32(height)).be32(quint32(width));
    b.be16(8).be16(3).be32(0).be32(0).be32(0).be16(0);
    for (int value : {colour.red(), colour.green(), colour.blue()})
        b.text(QByteArray(width * height, char(value)));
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
// filling its left half.
inline QByteArray emfRectangle(int width, int height) {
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
    h.le32(0).le32(0).le32(quint32(width - 1)).le32(quint32(height - 1)); // bounds, pixels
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

} // namespace fixtures
