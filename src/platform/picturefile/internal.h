#pragma once

// Shared pieces of the picture file layer's decoders and encoders. Not for use outside
// src/platform/picturefile*.

#include "platform/picturefile.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>

namespace picturefile::detail {

enum class Format {
    Unknown,
    Jpeg,
    Png,
    Gif,
    Bmp,
    Tiff,
    Jp2, // JPEG 2000 file (boxes)
    J2k, // JPEG 2000 code stream
    Pcx,
    Dcx,   // several PCX pages behind a table of offsets
    Targa, // no signature: recognised by a plausible header
    Psd,
    Dicom,
    Wmf,
    Emf,
    Fax,      // raw CCITT Group 3 data without any header
    Pnm,      // PBM, PGM, PPM
    UtahRle,  // .rle files that are not run-length BMPs
    AliasPix, // .pix files that are not Targa files
};

QString formatName(Format format);

// The largest file that a decoder reads into memory as a whole.
inline constexpr int64_t MaxWholeFileBytes = int64_t(1) << 30;

// A regular file opened for reading, without ever blocking on a FIFO or device:
// the type is checked with stat before opening, and again on the open descriptor.
class PictureFile {
public:
    explicit PictureFile(const QString& path);
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    const QString& path() const { return path_; }
    int fd() const { return fd_; }
    int64_t size() const { return size_; }
    // The lower-case extension with its dot ("" when the name has none).
    QString extension() const;
    // The first bytes of the file (up to HeadBytes), read once.
    static constexpr int HeadBytes = 4096;
    const QByteArray& head() const { return head_; }
    // Reads up to len bytes at offset; returns the count read (less only at the end).
    int64_t readAt(int64_t offset, void* buffer, int64_t len) const;
    // The whole file (refused when larger than MaxWholeFileBytes).
    QByteArray readAll() const;

private:
    QString path_;
    int fd_ = -1;
    int64_t size_ = 0;
    QByteArray head_;
};

Format detectFormat(const PictureFile& file);

// Message helpers: every failure names the file.
[[noreturn]] void fail(const QString& path, const QString& reason);
// Refuses a size that is empty or larger than MaxPicturePixels.
void checkPictureSize(const QString& path, int64_t width, int64_t height);

// Turns an image as an EXIF/TIFF orientation value (1..8) says.
QImage applyOrientation(const QImage& image, int orientation);

// Little- and big-endian reads from a byte array, 0 beyond its end.
uint32_t le16(const QByteArray& b, int at);
uint32_t le32(const QByteArray& b, int at);
uint32_t be16(const QByteArray& b, int at);
uint32_t be32(const QByteArray& b, int at);

// Encoders throw PictureError with the reason alone; SavePicture names the file.
// Whole-file bytes written to path through a temporary file, so a failed save never
// leaves a half-written picture in place of an old one.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

// --- JPEG (libjpeg) ---
PictureInfo probeJpeg(const PictureFile& file);
struct JpegLoad {
    QSize requested; // the scale rule's target; empty: full size
    std::function<QSize(QSize)> requestFor; // the target from the upright size, when set
    bool applyOrientation = true;
    bool fast = false;          // thumbnails: no fancy upsampling
    bool embeddedThumb = false; // try the EXIF thumbnail first
    QSize thumbBox;             // ...which must fill this box
};
QImage loadJpeg(const PictureFile& file, const JpegLoad& load);
QByteArray encodeJpeg(const QImage& image, int quality);

// --- PNG (libpng) ---
PictureInfo probePng(const PictureFile& file);
QImage loadPng(const PictureFile& file);
QByteArray encodePng(const QImage& image);

// --- JPEG 2000 (OpenJPEG) ---
PictureInfo probeJp2(const PictureFile& file, Format format);
QImage loadJp2(const PictureFile& file, Format format, QSize requested);
QByteArray encodeJp2(const QImage& image, Format format);

// --- TIFF and raw fax (libtiff) ---
PictureInfo probeTiff(const PictureFile& file);
QImage loadTiff(const PictureFile& file);
PictureInfo probeFax(const PictureFile& file);
QImage loadFax(const PictureFile& file);

// --- BMP, GIF, PNM (Qt's own readers); BMP, TIFF, PNM writers ---
PictureInfo probeBmp(const PictureFile& file);
PictureInfo probeGif(const PictureFile& file);
PictureInfo probePnm(const PictureFile& file);
QImage loadWithQt(const PictureFile& file, const char* qtFormat);
QByteArray encodeWithQt(const QImage& image, const char* qtFormat);

// --- DICOM (GDCM) ---
PictureInfo probeDicom(const PictureFile& file);
QImage loadDicom(const PictureFile& file);

// --- PCX, DCX, Targa, PSD, WMF, Utah RLE, Alias PIX (ImageMagick) ---
PictureInfo probePcx(const PictureFile& file, Format format);
PictureInfo probeTarga(const PictureFile& file);
PictureInfo probePsd(const PictureFile& file);
PictureInfo probeWithMagick(const PictureFile& file, Format format);
QImage loadWithMagick(const PictureFile& file, Format format);
// coder: "GIF", "PCX", "DCX", "TGA".
QByteArray encodeWithMagick(const QImage& image, const char* coder);
// True when the first bytes look like a Targa header.
bool looksLikeTarga(const QByteArray& head);

// --- EMF (libemf2svg, drawn with Qt SVG) ---
PictureInfo probeEmf(const PictureFile& file);
QImage loadEmf(const PictureFile& file);

} // namespace picturefile::detail
