#pragma once

// Shared pieces of the picture file layer's decoders and encoders. Not for use outside
// src/platform/picturefile*.

#include "platform/decodebudget.h"
#include "platform/picturefile.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace picturefile::detail {

// JPEG 2000 comes as a file of boxes around the code stream, or as the bare code stream.
enum class Jp2Form { File, CodeStream };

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

// Message helpers: every failure names the file.
[[noreturn]] void fail(const QString& path, const QString& reason);
// A reason of the program's own (translated) with a library's message after it, which is
// kept as the library wrote it for whoever looks into the file; the reason alone when the
// library said nothing.
QString withDetail(const QString& reason, const QString& detail);
// "the picture data cannot be decoded", with the library's detail.
QString decodeFailure(const QString& detail);
// Refuses a size that is empty or larger than MaxPicturePixels.
void checkPictureSize(const QString& path, int64_t width, int64_t height);

// The memory for a decode, from the program's budget (see decodebudget.h): waits its turn;
// throws PictureError naming the file when the picture alone needs more than the budget.
TDecodeBudget::TTicket reserveDecode(const QString& path, int64_t bytes);
// The same without throwing, for code that a C library may longjmp through: empty, with
// the reason in why, when refused.
std::optional<TDecodeBudget::TTicket> tryReserveDecode(int64_t bytes, QString* why);

// The row loops ask between rows (or bands of rows) whether the decode is still wanted
// (TDecodeWanted), so that a large picture nobody waits for any more stops within a band
// instead of running to its end. The reason given once it is not:
QString noLongerWanted();
// ...and the same as a PictureError naming the file, for code that may throw.
void stopUnlessWanted(const QString& path);

// How far a decoder that reads the picture row by row (PNG, TIFF) or whole (GIF, BMP, PNM)
// may reduce it: by an integer factor, every pixel the mean of a square of pixels.
struct Reduction {
    QSize requested;                        // empty or non-positive: full size
    std::function<QSize(QSize)> requestFor; // the request from the picture's size, when set
    // Any factor that still covers the request (a thumbnail, fitted into its box after);
    // otherwise the reduced-decode rule's 8, 4 or 2, as a JPEG is decoded.
    bool anyFactor = false;
    // Set by factorFor: the size of the picture before it is reduced.
    mutable QSize original;

    int factorFor(QSize picture) const;
};

// Reduces a picture by a factor as its rows arrive, top to bottom, so that only one row of
// sums is held besides the result; the blocks at the right and bottom edges are averaged
// over the pixels they have. Rows come as RGB32, ARGB32 (averaged premultiplied),
// ARGB32_Premultiplied or RGBA8888_Premultiplied; the result is the premultiplied form.
class RowReducer {
public:
    RowReducer(int width, int height, int factor, QImage::Format rowFormat);
    static QSize reducedSize(QSize picture, int factor);
    // What the reducer allocates: the result and, when it reduces, its row of sums.
    static int64_t bytesFor(QSize picture, int factor);

    // Null when the result could not be allocated.
    bool isNull() const { return image_.isNull(); }
    void addRow(const uchar* row);
    // Rows given so far (all of them once height rows have come).
    int rows() const { return rowsIn_; }
    // The result: whole once every row has come.
    QImage& image() { return image_; }

private:
    void writeRow();

    int width_, height_, factor_;
    bool premultiply_;
    int rowsIn_ = 0;
    int groupRows_ = 0;
    int outRow_ = 0;
    std::vector<uint64_t> sums_;
    QImage image_;
};

// Turns an image as an EXIF/TIFF orientation value (1..8) says (others leave it).
QImage applyOrientation(const QImage& image, int orientation);
// The same in place: a flip needs no second picture, only a swap of rows and columns does.
void turnUpright(QImage& image, int orientation);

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
    QSize requested;                        // the scale rule's target; empty: full size
    std::function<QSize(QSize)> requestFor; // the target from the upright size, when set
    bool applyOrientation = true;
    bool fast = false;          // thumbnails: no fancy upsampling
    bool embeddedThumb = false; // try the EXIF thumbnail first
    QSize thumbBox;             // ...which must fill this box
    // Makes the image the picture is decoded into, when set (LoadRequest::allocate).
    std::function<QImage(QSize, QImage::Format)> allocate;
};
QImage loadJpeg(const PictureFile& file, const JpegLoad& load);
// What a JPEG's EXIF block (an APP1 segment, from its "Exif\0\0" on) says about the
// orientation and the embedded thumbnail; orientation 1 and no thumbnail for whatever is
// missing or malformed, since the picture itself is still fine.
struct Exif {
    int orientation = 1;
    const uint8_t* thumb = nullptr; // JPEG data inside the segment; valid as long as it is
    size_t thumbLength = 0;
};
Exif parseExif(const uint8_t* data, size_t length);
// The orientation of an EXIF block with or without the "Exif\0\0" before its TIFF header
// (a PNG's eXIf chunk has none); 1 for whatever is missing or malformed.
int exifBlockOrientation(const QByteArray& block);
// The bytes of a profile that ImageMagick (or ExifTool) keeps in a PNG text chunk named
// "Raw profile type NAME": a line with the name, one with the length, then hexadecimal
// digits. Empty when the text is malformed or holds fewer bytes than it says.
QByteArray rawProfileBytes(const QByteArray& text);
// The tiff:Orientation that an XMP packet states, 1 when none.
int xmpOrientation(const QByteArray& xmp);
QByteArray encodeJpeg(const QImage& image, int quality);
JpegData encodeJpegData(const QImage& image, int quality);
// The data itself when it can be placed into a PDF as it is (ReadJpegAsStored); null otherwise.
JpegData jpegAsStored(const QByteArray& bytes);

// --- PNG (libpng) ---
PictureInfo probePng(const PictureFile& file);
QImage loadPng(const PictureFile& file, const Reduction& reduction);
QByteArray encodePng(const QImage& image);

// --- JPEG 2000 (OpenJPEG) ---
PictureInfo probeJp2(const PictureFile& file, Jp2Form form);
QImage loadJp2(const PictureFile& file, Jp2Form form, QSize requested);
QByteArray encodeJp2(const QImage& image, Jp2Form form);

// --- TIFF and raw fax (libtiff) ---
PictureInfo probeTiff(const PictureFile& file);
QImage loadTiff(const PictureFile& file, const Reduction& reduction);
PictureInfo probeFax(const PictureFile& file);
QImage loadFax(const PictureFile& file, const Reduction& reduction);

// --- BMP, GIF, PNM (Qt's own readers); BMP, TIFF, PNM writers ---
PictureInfo probeBmp(const PictureFile& file);
PictureInfo probeGif(const PictureFile& file);
PictureInfo probePnm(const PictureFile& file);
QImage loadWithQt(const PictureFile& file, const char* qtFormat, const Reduction& reduction);
// BMP, also without its file header (.dib), through Qt's reader where it reads it right.
QImage loadBmp(const PictureFile& file, const Reduction& reduction);
// True when the first bytes are a BITMAPINFOHEADER (or one of its later or OS/2 forms) of
// a plausible picture: a .dib file without the BMP file header.
bool looksLikeHeaderlessDib(const QByteArray& head);
QByteArray encodeWithQt(const QImage& image, const char* qtFormat);

// --- Header probes of our own and ImageMagick's writers (in the program) ---
PictureInfo probePcx(const PictureFile& file);
// A DCX file: a table of page offsets, its first page a PCX picture.
PictureInfo probeDcx(const PictureFile& file);
PictureInfo probeTarga(const PictureFile& file);
PictureInfo probePsd(const PictureFile& file);
PictureInfo probeEmf(const PictureFile& file);
// True when the first bytes look like a Targa header.
bool looksLikeTarga(const QByteArray& head);
// The frame of an EMF header at the screen resolution; empty when it makes no sense.
QSize emfFrameSize(const QByteArray& head);
// --- Alias PIX, 24-bit colour or 8-bit grey, read in the program ---
PictureInfo probeAliasPix(const PictureFile& file);
QImage loadAliasPix(const PictureFile& file, const Reduction& reduction);

// --- Decoders that run only inside the helper process quillane-decode ---
// GDCM asserts and runs away on malformed files, and ImageMagick's and libemf2svg's
// readers are not known to be safe on hostile input: a failure there must cost only the
// file, never the program.
PictureInfo probeDicom(const PictureFile& file);
QImage loadDicom(const PictureFile& file);
// Sets ImageMagick's resource limits once, before its first use. Pixel caches too large
// for memory go to scratchFolder, a private folder that the caller removes afterwards;
// empty: none may go to disk.
void initialiseMagick(const QString& scratchFolder);
// The reason in one of ImageMagick's messages, without the program's name, the file and the
// source location.
QString magickReason(const char* message);
// PCX, DCX, Targa, PSD, WMF, Utah RLE, named by ImageMagick's coder ("PCX").
PictureInfo probeWithMagick(const PictureFile& file, const char* coder);
QImage loadWithMagick(const PictureFile& file, const char* coder);
QImage loadEmf(const PictureFile& file);
// The picture in the format of one of ImageMagick's coders ("GIF", "PCX", "DCX", "TGA");
// throws PictureError with the reason alone.
QByteArray encodeWithMagick(const QImage& image, const char* coder);

// --- The program's side of the helper process (decodeclient.cpp) ---
// Encode writes a picture of the program's in one of ImageMagick's formats: its library
// sets limits for its whole process, some of which end that process when reached, so it
// runs only in the helper.
enum class DecodeOperation { Probe, Load, Thumbnail, Encode };
struct DecodeCall {
    DecodeOperation operation = DecodeOperation::Load;
    QString path;   // the file to decode; for Encode, ImageMagick's coder ("GIF")
    QSize box;      // the thumbnail's box
    QImage picture; // what Encode writes
};
struct DecodeResult {
    PictureInfo info; // a probe's answer (format left empty: the caller knows it)
    QImage image;     // a load's or thumbnail's answer
    QByteArray bytes; // an encode's answer: the file's content
};
// Moves exactly count bytes through step(bytes, n), a read or a write that answers as the
// system's calls do, going on after interruptions; ready() is asked before each step (a
// wait for the descriptor) and ends the move when false. False as well when a step fails
// or meets the end.
template <typename Byte, typename Step, typename Ready>
bool moveWhole(Byte* bytes, size_t count, Step step, Ready ready) {
    while (count > 0) {
        if (!ready())
            return false;
        const ssize_t n = step(bytes, count);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        count -= size_t(n);
    }
    return true;
}
// The helper's name beside the program (or one or two folders above it, for test programs);
// empty when none is found.
QString decoderProgram();
inline constexpr int DecodeTimeoutMs = 10'000;
// A whole page at the image output's size may take longer to write than a picture to read.
inline constexpr int EncodeTimeoutMs = 60'000;
int helperTimeoutMs(DecodeOperation operation);
// The helper's address space; no picture it answers with can be larger.
inline constexpr int64_t HelperAddressSpace = int64_t(1) << 30;
// What the helper may write into its scratch folder, all files together.
inline constexpr int64_t HelperScratchBytes = int64_t(1) << 30;
// Runs one call in a new helper process, with a private scratch folder that is removed when
// it has ended. Throws PictureError when the helper cannot start, crashes, exits with a
// failure, takes longer than timeoutMs or answers anything malformed, naming the file (an
// encode's error gives the reason alone, as encoders do); its own error answers arrive as
// they are.
DecodeResult decodeInHelper(const DecodeCall& call, const QString& program = decoderProgram(),
                            int timeoutMs = -1);
// The picture in the format of an ImageMagick coder, written by the helper process; throws
// PictureError with the reason alone.
QByteArray encodeInHelper(const QImage& picture, const char* coder);

// The helper's answer on its standard output, all numbers 32-bit in the machine's order:
//   "QDA1", kind
//   kind Info:  width, height, bitsPerSample, samplesPerPixel
//   kind Image: pixel format (ReplyPixels), width, height, then the rows packed tightly
//   kind Bytes: byte count (at most HelperAddressSpace), the bytes
//   kind Error: byte count (at most MaxReplyMessage), the message in UTF-8
// The picture that Encode writes reaches the helper on its standard input as an Image answer.
enum class ReplyKind : uint32_t { Info = 1, Image = 2, Error = 3, Bytes = 4 };
enum class ReplyPixels : uint32_t { Grey8 = 1, Rgb32 = 2, Argb32 = 3 };
inline constexpr uint32_t MaxReplyMessage = 8192;
// Writers hand the answer to write(bytes, count), which returns false when it cannot go on.
using ReplyWriter = std::function<bool(const void*, size_t)>;
bool writeReply(const ReplyWriter& write, const DecodeResult& result, DecodeOperation operation);
bool writeErrorReply(const ReplyWriter& write, const QString& message);
// Reads an answer through read(buffer, count), which returns false when the bytes cannot be
// had; every size is checked before anything is allocated. Throws PictureError naming path.
// A probe expects Info, a load or thumbnail Image, an encode Bytes; Error is always allowed.
DecodeResult readReply(const std::function<bool(void*, size_t)>& read, DecodeOperation operation,
                       const QString& path);

} // namespace picturefile::detail
