/*
 * Shared helpers for the picture readers: failures become PictureError messages, a picture file is
 * opened once and read by offset, fixed-width numbers are read from headers, DIB and Targa headers
 * are sniffed, and images are turned upright by an orientation number. Decode memory is reserved
 * from TDecodeBudget, and RowReducer shrinks a picture by averaging square blocks of pixels. A
 * reader builds a PictureFile, checks the size with checkPictureSize, reserves memory, picks a
 * factor with Reduction::factorFor, then feeds every row from the top down to one RowReducer.
 */
#include "platform/picturefile/internal.h"

#include "platform/filenames.h"
#include "platform/i18n.h"
#include "platform/safefile.h"

#include <QFile>
#include <QFileInfo>
#include <QTransform>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace picturefile::detail {

// Never returns, since it always throws, so code after a call to fail runs only when the check
// before it passed.
void fail(const QString& path, const QString& reason) {
    throw PictureError(tr_("Cannot read the picture \"%1\": %2").arg(path, reason).toStdString());
}

// A detail of only whitespace leaves the reason unchanged; reason "x" with detail " y " gives "x
// (y)".
QString withDetail(const QString& reason, const QString& detail) {
    const QString trimmed = detail.trimmed();
    if (trimmed.isEmpty())
        return reason;
    return reason + QLatin1String(" (") + trimmed + QLatin1Char(')');
}

QString decodeFailure(const QString& detail) {
    return withDetail(tr_("the picture data cannot be decoded"), detail);
}

void checkPictureSize(const QString& path, int64_t width, int64_t height) {
    if (width <= 0 || height <= 0)
        fail(path, tr_("the picture has no size"));
    // A row of 32-bit pixels must fit a QImage's row (its bits counted in an int): a wider
    // picture could never be shown, and is refused before anything is allocated for it.
    constexpr int64_t MaxRowPixels = (std::numeric_limits<int>::max() - 31) / 32;
    // Width and height are each bounded before the product is taken, so width * height cannot
    // overflow int64_t; MaxRowPixels works out to 67108863.
    if (width > MaxRowPixels || height > MaxPicturePixels || width * height > MaxPicturePixels)
        fail(path, tr_("the picture is too large (%1 x %2 pixels)").arg(width).arg(height));
}

PictureFile::PictureFile(const QString& path) : path_(path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // The stat of the name comes first, so a folder or device gets its own message before anything
    // is opened.
    if (::stat(native.constData(), &st) != 0)
        fail(path, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(st.st_mode))
        fail(path, S_ISDIR(st.st_mode) ? tr_("it is a folder") : tr_("it is not a regular file"));
    // O_NONBLOCK: should the name have been replaced by a FIFO since the stat, the open
    // still returns at once and the check below refuses it.
    fd_ = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0)
        fail(path, QString::fromLocal8Bit(std::strerror(errno)));
    // The fstat checks the file actually opened, which may differ from the one stat saw; the
    // descriptor is closed here because a destructor does not run when a constructor throws.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        fail(path, tr_("it is not a regular file"));
    }
    size_ = st.st_size;
    // head_ holds the first min(size, HeadBytes) bytes and is cut back to what was read if the
    // file shrank meanwhile.
    head_.resize(int(std::min<int64_t>(size_, HeadBytes)));
    head_.resize(int(readAt(0, head_.data(), head_.size())));
}

PictureFile::~PictureFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

QString PictureFile::extension() const {
    return LowerExtension(path_);
}

// Retries on EINTR and loops over short reads, so fewer than len bytes come back only at the end
// of the file; a read error throws.
int64_t PictureFile::readAt(int64_t offset, void* buffer, int64_t len) const {
    auto* out = static_cast<char*>(buffer);
    int64_t done = 0;
    while (done < len) {
        const ssize_t n = ::pread(fd_, out + done, size_t(len - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(path_, QString::fromLocal8Bit(std::strerror(errno)));
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

QByteArray PictureFile::readAll() const {
    // Refused before the buffer is allocated, so an oversized file costs no memory.
    if (size_ > MaxWholeFileBytes)
        fail(path_, tr_("the file is too large"));
    QByteArray bytes(qsizetype(size_), Qt::Uninitialized);
    bytes.resize(qsizetype(readAt(0, bytes.data(), bytes.size())));
    return bytes;
}

// Each reader returns 0 when the bytes lie outside the array, so a short header reads as zeros and
// fails the callers' checks instead of overrunning.
uint32_t le16(const QByteArray& b, int at) {
    if (at < 0 || at + 2 > b.size())
        return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(b.constData()) + at;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t le32(const QByteArray& b, int at) {
    if (at < 0 || at + 4 > b.size())
        return 0;
    return le16(b, at) | le16(b, at + 2) << 16;
}

uint32_t be16(const QByteArray& b, int at) {
    if (at < 0 || at + 2 > b.size())
        return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(b.constData()) + at;
    // Bytes 0x01 0x02 give 258 here and 513 from le16.
    return uint32_t(p[0]) << 8 | uint32_t(p[1]);
}

uint32_t be32(const QByteArray& b, int at) {
    if (at < 0 || at + 4 > b.size())
        return 0;
    return be16(b, at) << 16 | be16(b, at + 2);
}

// The first 32-bit value is the header size. Size 12 has 16-bit fields; the other sizes need a
// positive signed width at 4, a non-zero height at 8 (so negative heights pass), 1 at 12, a listed
// bit count at 14 and at most 6 at 16.
bool looksLikeHeaderlessDib(const QByteArray& h) {
    const uint32_t size = le32(h, 0);
    if (size == 12) // OS/2 1.x: 16-bit sizes, planes, bits
        return le16(h, 4) > 0 && le16(h, 6) > 0 && le16(h, 8) == 1 &&
               QList<uint32_t>{1, 4, 8, 24}.contains(le16(h, 10));
    if (size != 40 && size != 52 && size != 56 && size != 64 && size != 108 && size != 124)
        return false;
    return int32_t(le32(h, 4)) > 0 && le32(h, 8) != 0 && le16(h, 12) == 1 &&
           QList<uint32_t>{1, 4, 8, 16, 24, 32}.contains(le16(h, 14)) && le32(h, 16) <= 6;
}

// Needs the 18-byte header; types 1–3 and the same plus 8 are accepted, and the 16-bit width at 12
// and height at 14 must be non-zero.
bool looksLikeTarga(const QByteArray& h) {
    if (h.size() < 18)
        return false;
    const int mapType = uint8_t(h[1]), type = uint8_t(h[2]), depth = uint8_t(h[16]);
    const int mapEntryBits = uint8_t(h[7]);
    const bool mapped = type == 1 || type == 9;
    const bool trueColour = type == 2 || type == 10;
    const bool grey = type == 3 || type == 11;
    if (mapType > 1 || !(mapped || trueColour || grey) || le16(h, 12) == 0 || le16(h, 14) == 0)
        return false;
    if (mapped)
        return mapType == 1 && (depth == 8 || depth == 16) &&
               (mapEntryBits == 15 || mapEntryBits == 16 || mapEntryBits == 24 ||
                mapEntryBits == 32);
    if (trueColour)
        return depth == 15 || depth == 16 || depth == 24 || depth == 32;
    return depth == 8 || depth == 16;
}

// Orientation numbers 2 to 8 each map to a mirror, rotation or both; any other value returns the
// image unchanged. The input is left alone and a transformed copy is returned.
QImage applyOrientation(const QImage& image, int orientation) {
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.transformed(QTransform().rotate(180));
    case 4:
        return image.mirrored(false, true);
    case 5: // transpose
        // Rotating 90 degrees and then mirroring left to right flips the picture about its main
        // diagonal.
        return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6:
        return image.transformed(QTransform().rotate(90));
    case 7: // transverse
        return image.transformed(QTransform().rotate(90)).mirrored(false, true);
    case 8:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

// Orientations 2 to 4 are done in place with mirror; the rest go through applyOrientation and
// replace the image.
void turnUpright(QImage& image, int orientation) {
    switch (orientation) {
    case 2:
        image.mirror(true, false);
        break;
    case 3:
        // Mirroring both axes equals the 180-degree turn of applyOrientation's case 3.
        image.mirror(true, true);
        break;
    case 4:
        image.mirror(false, true);
        break;
    default:
        image = applyOrientation(image, orientation);
        break;
    }
}

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    if (const TOutcome written = WriteFileSafely(path, bytes); !written)
        throw PictureError(
            tr_("Cannot write the picture \"%1\": %2").arg(path, written.Reason()).toStdString());
}

QString budgetRefusal(int64_t bytes) {
    // Rounds up to whole megabytes: 1 byte gives 1, 1048576 gives 1, 1048577 gives 2.
    const auto megabytes = [](int64_t n) { return QString::number((n + (1 << 20) - 1) >> 20); };
    return tr_("decoding it needs %1 MB of memory, more than the %2 MB that the program sets "
               "aside for pictures")
        .arg(megabytes(bytes), megabytes(TDecodeBudget::Program().Capacity()));
}

std::optional<TDecodeBudget::TTicket> tryReserveDecode(int64_t bytes, QString* why) {
    std::optional<TDecodeBudget::TTicket> ticket = TDecodeBudget::Program().Reserve(bytes);
    // why is written only on refusal, so it must point somewhere whenever a refusal can happen; a
    // refusal while the decode is no longer wanted is told as that, not as a memory shortage.
    if (!ticket)
        *why = TDecodeWanted::Still() ? budgetRefusal(bytes) : noLongerWanted();
    return ticket;
}

QString noLongerWanted() {
    return tr_("the picture is no longer wanted");
}

void stopUnlessWanted(const QString& path) {
    if (!TDecodeWanted::Still())
        fail(path, noLongerWanted());
}

// The throwing form of tryReserveDecode, for readers that cannot go on without the memory.
TDecodeBudget::TTicket reserveDecode(const QString& path, int64_t bytes) {
    QString why;
    std::optional<TDecodeBudget::TTicket> ticket = tryReserveDecode(bytes, &why);
    if (!ticket)
        fail(path, why);
    return std::move(*ticket);
}

int Reduction::factorFor(QSize picture) const {
    // Records the picture's size as a side effect of a const call, so the last picture asked about
    // is remembered.
    original = picture;
    const QSize request = requestFor ? requestFor(picture) : requested;
    // A missing or non-positive request means no reduction.
    if (request.width() <= 0 || request.height() <= 0)
        return 1;
    if (!anyFactor)
        return ReductionDenominator(picture, request);
    // Any integer factor: the smaller of the two side ratios, at least 1; 1000x600 asked for
    // 300x300 gives min(3, 2) = 2.
    return std::max(
        1, std::min(picture.width() / request.width(), picture.height() / request.height()));
}

namespace {

// Where ARGB32 keeps its alpha among a pixel's four bytes.
constexpr int Argb32AlphaByte = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 3 : 0;

QImage::Format reducedFormat(QImage::Format rowFormat) {
    // ARGB32 rows are averaged after premultiplying, so their result is stored premultiplied;
    // other formats keep theirs.
    return rowFormat == QImage::Format_ARGB32 ? QImage::Format_ARGB32_Premultiplied : rowFormat;
}

int reducedLength(int length, int factor) {
    // Rounds up, so a partial block still yields a pixel: length 10 with factor 3 gives 4.
    return int((int64_t(length) + factor - 1) / factor);
}

} // namespace

// Rows taken whole need no sums: a row as wide as the picture claims would otherwise cost
// eight times the row of the result (a row of 134 million pixels, 4 GB), reserved or not.
RowReducer::RowReducer(int width, int height, int factor, QImage::Format rowFormat)
    : width_(width), height_(height), factor_(std::max(1, factor)),
      premultiply_(rowFormat == QImage::Format_ARGB32),
      sums_(factor_ > 1 ? size_t(reducedLength(width, factor_)) * 4 : 0),
      image_(reducedSize(QSize(width, height), factor_), reducedFormat(rowFormat)) {}

QSize RowReducer::reducedSize(QSize picture, int factor) {
    return {reducedLength(picture.width(), factor), reducedLength(picture.height(), factor)};
}

int64_t RowReducer::bytesFor(QSize picture, int factor) {
    const QSize size = reducedSize(picture, factor);
    // Image bytes plus four 64-bit sums per output column; 1000x600 at factor 2 gives 600000 +
    // 16000 bytes.
    const int64_t sums = factor > 1 ? int64_t(size.width()) * 4 * int64_t(sizeof(uint64_t)) : 0;
    return int64_t(size.width()) * size.height() * 4 + sums;
}

void RowReducer::addRow(const uchar* row) {
    // Rows past the picture's height, or any row once the image could not be allocated, are
    // dropped.
    if (rowsIn_ >= height_ || image_.isNull())
        return;
    // At factor 1 rows go straight into the image, premultiplied if needed, with no sums.
    if (factor_ == 1) {
        uchar* out = image_.scanLine(rowsIn_++);
        if (!premultiply_) {
            std::memcpy(out, row, size_t(width_) * 4);
            return;
        }
        const auto* in = reinterpret_cast<const QRgb*>(row);
        auto* premultiplied = reinterpret_cast<QRgb*>(out);
        for (int x = 0; x < width_; ++x)
            premultiplied[x] = qPremultiply(in[x]);
        return;
    }
    // One group of four sums per output column, as sized in the constructor.
    const int outWidth = int(sums_.size() / 4);
    for (int ox = 0; ox < outWidth; ++ox) {
        uint64_t* sum = &sums_[size_t(ox) * 4];
        const int first = ox * factor_, last = std::min(width_, first + factor_);
        for (int x = first; x < last; ++x) {
            const uchar* px = row + size_t(x) * 4;
            if (premultiply_) {
                const uint32_t alpha = px[Argb32AlphaByte];
                for (int c = 0; c < 4; ++c)
                    sum[c] += c == Argb32AlphaByte ? alpha : uint32_t(px[c]) * alpha;
            } else {
                sum[0] += px[0];
                sum[1] += px[1];
                sum[2] += px[2];
                sum[3] += px[3];
            }
        }
    }
    ++rowsIn_;
    // The output row is written after factor rows, or at the last row, so a short bottom group is
    // averaged over only the rows it got.
    if (++groupRows_ == factor_ || rowsIn_ == height_)
        writeRow();
}

void RowReducer::writeRow() {
    uchar* out = image_.scanLine(outRow_++);
    const int outWidth = int(sums_.size() / 4);
    for (int ox = 0; ox < outWidth; ++ox) {
        uint64_t* sum = &sums_[size_t(ox) * 4];
        // The last column may cover fewer source columns: width 10, factor 3, column 3 covers 10 -
        // 9 = 1.
        const int columns = std::min(width_, (ox + 1) * factor_) - ox * factor_;
        const uint64_t count = uint64_t(columns) * uint64_t(groupRows_);
        for (int c = 0; c < 4; ++c) {
            // Premultiplied on the way in: the colours are sums of colour times alpha.
            const uint64_t divisor = premultiply_ && c != Argb32AlphaByte ? count * 255 : count;
            // Adding half the divisor rounds to the nearest value; each sum is cleared for the
            // next group.
            out[size_t(ox) * 4 + size_t(c)] = uchar((sum[c] + divisor / 2) / divisor);
            sum[c] = 0;
        }
    }
    groupRows_ = 0;
}

} // namespace picturefile::detail
