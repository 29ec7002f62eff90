#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <stdexcept>

// The picture file layer: everything the program reads from or writes to picture files.
// No shared mutable state: any thread may call any function here.
//
// Memory: every picture decoded in the program's own process draws on one budget
// (TDecodeBudget::Program(), decodebudget.h). A decode reserves its estimate once the header
// has told the size, may wait there for other decodes to finish, and throws PictureError when
// the picture alone needs more than the whole budget. The picture handed out keeps its share
// until its last copy is freed; pictures made from it (scaled, converted, turned) do not.
namespace picturefile {

// The largest picture, in pixels, that any decoder is allowed to allocate. A header that
// claims more is refused before a pixel buffer exists; every library gets the same limit.
inline constexpr int64_t MaxPicturePixels = 300'000'000;

// A picture file that cannot be read or written; the message is meant for the user.
class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the header of a picture file says, found from the content, not the extension.
// All zero when the header cannot be read.
struct PictureInfo {
    QString format; // short lower-case name ("jpeg", "png", ...); empty when not recognised
    int width = 0;
    int height = 0;
    int bitsPerSample = 0;
    int samplesPerPixel = 0;
    int bitsPerPixel() const { return bitsPerSample * samplesPerPixel; }
};

// The extensions of the picture files the program lists, lower case with their dot, in the
// order it lists them: one or more for each format read, none for a few read but not listed.
const QStringList& PictureFileExtensions();

// Reads only the header; never decodes pixels, never throws.
PictureInfo ProbePicture(const QString& path) noexcept;

struct LoadRequest {
    // About the size the picture will be drawn at; a JPEG is decoded at the largest
    // reduction 1/8, 1/4 or 1/2 that still covers it, a JPEG 2000 file at the smallest
    // resolution level that still covers it. PNG, TIFF and fax pictures are reduced by the
    // same rule as their rows are read, GIF, BMP and PNM pictures after they are decoded
    // (each pixel the mean of a square). Empty or non-positive: full size.
    // Metafiles and the formats decoded in the helper process come at their own size.
    QSize requested;
    // Turn the picture upright as its stored orientation says.
    bool applyOrientation = true;
    // When set, gives the request from the picture's upright size as soon as the header has
    // told it (a picture fitted into a rectangle is drawn at a size that depends on its
    // shape); requested then serves only the formats decoded whole. Must not throw.
    std::function<QSize(QSize upright)> requestFor = nullptr;
    // When set, makes the image a JPEG is decoded into (of that size and format), so that a
    // caller can hand out buffers it recycles; an image of another size or format is not
    // used. Other formats make their own. Must not throw.
    std::function<QImage(QSize size, QImage::Format format)> allocate = nullptr;
};

// Decodes the picture, recognised from its content (the extension decides only for
// formats that have no signature); throws PictureError with a clear message on any failure.
QImage LoadPicture(const QString& path, const LoadRequest& request = {});

// The reduced-decode rule: the largest of 8, 4 and 2 by which the picture's size, divided
// with the remainder dropped, still covers the request; 1 when none does or there is no
// request.
int ReductionDenominator(QSize picture, QSize requested);

// A picture reduced to fit into the box (never enlarged), turned upright; formats read row
// by row are reduced while they are read by any factor that still covers the box. With
// useEmbedded, a JPEG's EXIF thumbnail is taken when it is large enough to fill the box
// and has the picture's shape. Throws PictureError like LoadPicture.
QImage LoadThumbnail(const QString& path, QSize box, bool useEmbedded);

// The picture's size reduced or enlarged to fit into the box with its shape kept, each side at
// least one pixel however thin the picture.
QSize FittedSize(QSize picture, QSize box);

// A picture of the given size for the program to draw into (the image output). Its memory
// comes from the same budget as a decode's, by the same rules: a picture larger than the
// whole budget is refused at once, never asked of the system. Throws PictureError with the
// reason; the content is not initialised.
QImage NewPicture(QSize size, QImage::Format format);

// A type of picture that SavePicture writes, as the image output's save dialog offers it.
struct SaveType {
    const char* description; // marked for translation, translated where it is shown
    QString extension;       // the one the dialog names, with its dot (".jpg")
};
// Every type that SavePicture writes (JPEG, GIF, TIFF, PCX, PNG, BMP, TGA, PXM/PPM, PGM,
// PBM, JPEG 2000, J2K code stream, DCX), in the order the save dialog offers them.
QList<SaveType> PictureSaveTypes();

// Writes the picture in the format that the extension of path selects (one of
// PictureSaveTypes, or another usual spelling of its extension: .jpeg, .tiff, .jpc). GIF,
// PCX, DCX and Targa are written by the helper process. jpegQuality (1..100) applies to
// JPEG. Throws PictureError for an unknown extension or a failed write; an existing file is
// replaced only once the new one is complete.
void SavePicture(const QImage& image, const QString& path, int jpegQuality = 80);

// JPEG data that a PDF can hold as it is (its DCTDecode filter): a picture file's own, or a
// picture encoded by EncodeJpeg.
struct JpegData {
    QByteArray bytes;
    int width = 0;
    int height = 0;
    int components = 0; // 1 grey, 3 colour
    bool isNull() const { return bytes.isEmpty(); }
};

// The picture as JPEG data of that quality (1..100), colour halved both ways as JPEG writers
// do by default; a Grayscale8 picture gives one component, anything else three. Null for a
// null picture; throws PictureError when the encoder fails.
JpegData EncodeJpeg(const QImage& image, int quality);

// The file's own JPEG data when every PDF reader shows it as the picture stands: a JPEG of 8
// bits a sample, Huffman-coded (baseline or progressive), grey or three-component colour, and
// no EXIF orientation that turns it. Null for anything else, and when the file cannot be read
// or is larger than maxBytes. Never throws.
JpegData ReadJpegAsStored(const QString& path, qint64 maxBytes);

} // namespace picturefile
