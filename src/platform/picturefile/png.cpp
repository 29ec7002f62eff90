// PNG through libpng. The probe reads the IHDR chunk alone (the first 33 bytes); decoding
// and encoding go through libpng, whose fatal errors longjmp back to the one function that
// owns the png_struct (no C++ object lives in the frames that the jump skips).

#include "platform/picturefile/internal.h"

#include "platform/i18n.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <png.h>
#include <vector>

namespace picturefile::detail {

namespace {

struct PngJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    char message[256] = {};
    // Reading.
    const PictureFile* file = nullptr;
    const Reduction* reduction = nullptr;
    int64_t offset = 0;
    QImage image;
    std::vector<png_bytep> rows;
    std::vector<png_byte> row;           // a reduced read's one row
    std::vector<png_byte> spread, known; // ...and an interlaced one's (see readPassesReduced)
    std::unique_ptr<RowReducer> reducer; // ...and what it is reduced into
    std::optional<TDecodeBudget::TTicket> ticket;
    QString failure; // a refusal of ours, before anything large is allocated
    // The orientation that an eXIf chunk or the XMP packet states.
    int orientation = 1;
    // Writing.
    const QImage* source = nullptr;
    QByteArray out;
};

void onError(png_structp png, png_const_charp message) {
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    std::strncpy(job->message, message, sizeof job->message - 1);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// libpng takes a text chunk's whole stated length in one piece before it reads the chunk,
// whatever the limit on chunks says, so a length that the file cannot hold would become an
// allocation of up to 2 GB. No piece that a decode needs is larger than a chunk may be (a
// row of the widest picture libpng accepts is 8 MB): a larger one is refused, and libpng
// skips the chunk or gives up with its error.
constexpr png_alloc_size_t MaxLibpngPiece = 64 * 1024 * 1024;

png_voidp boundedAlloc(png_structp, png_alloc_size_t size) {
    return size > MaxLibpngPiece ? nullptr : std::malloc(size);
}

void boundedFree(png_structp, png_voidp memory) {
    std::free(memory);
}

void readData(png_structp png, png_bytep data, size_t length) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    int64_t n = 0;
    try {
        n = job->file->readAt(job->offset, data, int64_t(length));
    } catch (...) {
        png_error(png, "read error");
    }
    if (n != int64_t(length))
        png_error(png, "the file is truncated");
    job->offset += n;
}

// libpng's word after every row it has read, whichever way the rows are asked for (whole,
// one by one, pass by pass): a decode no longer wanted ends here, a row after the answer.
void stopWhenUnwanted(png_structp png, png_uint_32, int) {
    if (TDecodeWanted::Still())
        return;
    static_cast<PngJob*>(png_get_io_ptr(png))->failure = noLongerWanted();
    png_error(png, "no longer wanted");
}

// The picture whole, as libpng gives it; rows must point into job->image.
void readWhole(PngJob* job, png_uint_32 height) {
    job->rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        job->rows[y] = job->image.scanLine(int(y));
    png_read_image(job->png, job->rows.data());
}

// Read small, an interlaced picture needs only its first Adam7 passes: after pass 1 every
// 8th pixel of every 8th row is known, after passes 1 to 3 every 4th, after 1 to 5 every
// 2nd. The fewest passes whose grid is no coarser than the reduction are read, each known
// pixel stands for the square of pixels around it, and the rest of the file is never read:
// a thumbnail of an interlaced picture costs no more than one of a plain picture.
int gridFor(int factor) {
    return factor >= 8 ? 8 : factor >= 4 ? 4 : 2;
}

int passesFor(int grid) {
    return grid == 8 ? 1 : grid == 4 ? 3 : 5;
}

// What the reduced read of an interlaced picture holds: a row as libpng fills it, the same
// row with every known pixel spread over its square, the known pixels of the grid (when
// the passes do not come top to bottom in one go) and the reducer.
int64_t interlacedBytes(QSize size, int factor) {
    const int grid = gridFor(factor);
    const int64_t rowBytes = int64_t(size.width()) * 4;
    const int64_t knownWidth = (size.width() + grid - 1) / grid;
    const int64_t knownHeight = (size.height() + grid - 1) / grid;
    const int64_t known = passesFor(grid) == 1 ? 0 : knownWidth * knownHeight * 4;
    return 2 * rowBytes + known + RowReducer::bytesFor(size, factor);
}

// Where the square of the known pixel with this index (in a row or a column of the grid)
// begins: each known pixel stands for the pixels nearer to it than to the next, the last
// for all pixels after it.
int squareBegin(int index, int grid) {
    return std::max(0, index * grid - grid / 2);
}

int squareEnd(int index, int grid, int length) {
    return index == (length - 1) / grid ? length : squareBegin(index + 1, grid);
}

// Every step-th pixel of from is known, from its first: each is spread over its square of
// the row, and the row is given to the reducer as often as the square is high.
void addSpread(PngJob* job, const uchar* from, int step, int grid, int width, int rows) {
    auto* to = reinterpret_cast<quint32*>(job->spread.data());
    const auto* known = reinterpret_cast<const quint32*>(from);
    for (int k = 0; k <= (width - 1) / grid; ++k)
        std::fill(to + squareBegin(k, grid), to + squareEnd(k, grid, width),
                  known[size_t(k) * size_t(step)]);
    for (int r = 0; r < rows; ++r)
        job->reducer->addRow(job->spread.data());
}

void readPassesReduced(PngJob* job, int width, int height, int factor) {
    const int grid = gridFor(factor);
    const int passes = passesFor(grid);
    job->row.resize(size_t(width) * 4);
    job->spread.resize(size_t(width) * 4);
    const int knownWidth = (width + grid - 1) / grid, knownHeight = (height + grid - 1) / grid;
    const auto rowsOf = [&](int j) { return squareEnd(j, grid, height) - squareBegin(j, grid); };
    if (passes == 1) { // pass 1 comes top to bottom: its rows are reduced as they come
        for (int y = 0; y < height; ++y) {
            png_read_row(job->png, job->row.data(), nullptr);
            if (y % grid == 0)
                addSpread(job, job->row.data(), grid, grid, width, rowsOf(y / grid));
        }
        return;
    }
    job->known.resize(size_t(knownWidth) * size_t(knownHeight) * 4);
    auto* known = reinterpret_cast<quint32*>(job->known.data());
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            png_read_row(job->png, job->row.data(), nullptr);
            if (!PNG_ROW_IN_INTERLACE_PASS(y, pass))
                continue;
            const auto* row = reinterpret_cast<const quint32*>(job->row.data());
            quint32* line = known + size_t(y / grid) * size_t(knownWidth);
            for (int x = PNG_PASS_START_COL(pass); x < width; x += 1 << PNG_PASS_COL_SHIFT(pass))
                line[x / grid] = row[x];
        }
    }
    for (int j = 0; j < knownHeight; ++j)
        addSpread(job, job->known.data() + size_t(j) * size_t(knownWidth) * 4, 1, grid, width,
                  rowsOf(j));
}

// ImageMagick writes its eXIf chunk after the image data, where libpng comes only once every
// row is read; the orientation is wanted before (the reduction is chosen for the upright
// picture), so the chunks after the image data are looked for by their headers alone. A
// file of countless tiny chunks is given up on rather than walked to its end.
int trailingExifOrientation(const PictureFile& file) {
    constexpr int MostChunks = 200'000;
    constexpr int64_t MostExifBytes = 1 << 20;
    int64_t at = 8; // past the signature
    bool pastImageData = false;
    try {
        for (int chunk = 0; chunk < MostChunks; ++chunk) {
            uint8_t head[8];
            if (file.readAt(at, head, 8) != 8)
                return 1;
            const int64_t length = int64_t(head[0]) << 24 | head[1] << 16 | head[2] << 8 | head[3];
            const QByteArray type(reinterpret_cast<const char*>(head + 4), 4);
            if (type == "IEND")
                return 1;
            if (type == "IDAT") {
                pastImageData = true;
            } else if (pastImageData && type == "eXIf" && length <= MostExifBytes) {
                QByteArray block(qsizetype(length), Qt::Uninitialized);
                if (file.readAt(at + 8, block.data(), length) != length)
                    return 1;
                return exifBlockOrientation(block);
            }
            at += 12 + length; // length, type, data and CRC
        }
    } catch (const PictureError&) {
    }
    return 1;
}

// The orientation that a PNG file states (1 when it states none): its eXIf chunk (a TIFF
// block as in a JPEG's EXIF segment) first, before the image data or after it, then an EXIF
// block that ImageMagick or ExifTool kept as a text profile, else the tiff:Orientation of
// its XMP packet.
int statedOrientation(png_structp png, png_infop info, const PictureFile& file) {
    png_bytep exif = nullptr;
    png_uint_32 exifLength = 0;
    if (png_get_eXIf_1(png, info, &exifLength, &exif) && exif && exifLength > 0) {
        const int orientation = exifBlockOrientation(
            QByteArray(reinterpret_cast<const char*>(exif), qsizetype(exifLength)));
        if (orientation != 1)
            return orientation;
    } else if (const int orientation = trailingExifOrientation(file); orientation != 1) {
        return orientation;
    }
    png_textp texts = nullptr;
    int count = 0;
    png_get_text(png, info, &texts, &count);
    const auto textOf = [](const png_text& t) {
        return QByteArray(t.text, qsizetype(t.itxt_length ? t.itxt_length : t.text_length));
    };
    const png_text* xmp = nullptr;
    for (int i = 0; i < count; ++i) {
        const png_text& t = texts[i];
        if (!t.key || !t.text)
            continue;
        if (std::strcmp(t.key, "Raw profile type exif") == 0 ||
            std::strcmp(t.key, "Raw profile type APP1") == 0) {
            const int orientation = exifBlockOrientation(rawProfileBytes(textOf(t)));
            if (orientation != 1)
                return orientation;
        } else if (std::strcmp(t.key, "XML:com.adobe.xmp") == 0 && !xmp) {
            xmp = &t;
        }
    }
    return xmp ? xmpOrientation(textOf(*xmp)) : 1;
}

// How libpng is told to deliver the rows: 8-bit BGRA, opaque unless the picture has alpha.
struct RowLayout {
    QImage::Format format;
    bool interlaced;
};

// libpng reports its errors by a long jump back to runDecoder, past the functions below:
// none of them may hold a local that needs destroying while it calls libpng.
RowLayout askForBgra(PngJob* job) {
    const int colorType = png_get_color_type(job->png, job->info);
    png_set_expand(job->png);
    png_set_strip_16(job->png);
    png_set_gray_to_rgb(job->png);
    png_set_bgr(job->png);
    const bool alpha =
        (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(job->png, job->info, PNG_INFO_tRNS);
    if (!alpha)
        png_set_filler(job->png, 0xFF, PNG_FILLER_AFTER);
    const bool interlaced = png_set_interlace_handling(job->png) > 1;
    png_read_update_info(job->png, job->info);
    return {alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32, interlaced};
}

// What a read holds: libpng's own rows (the current and the previous one, at up to 8 bytes
// a pixel), and the whole picture with a pointer to each row, or a row or two and the
// reducer.
int64_t readBytes(QSize size, int factor, bool interlaced) {
    const int64_t rowBytes = int64_t(size.width()) * 4;
    const int64_t libpngRows = 2 * int64_t(size.width()) * 8;
    if (factor == 1)
        return libpngRows + (rowBytes + int64_t(sizeof(png_bytep))) * size.height();
    return libpngRows + (interlaced ? interlacedBytes(size, factor)
                                    : rowBytes + RowReducer::bytesFor(size, factor));
}

void readRowsReduced(PngJob* job, int width, int height) {
    job->row.resize(size_t(width) * 4);
    for (int y = 0; y < height; ++y) {
        png_read_row(job->png, job->row.data(), nullptr);
        job->reducer->addRow(job->row.data());
    }
}

// Reads the pixels into job->image, reduced by the factor.
void readPixels(PngJob* job, QSize size, int factor, const RowLayout& layout) {
    const int width = size.width(), height = size.height();
    if (factor > 1 || layout.interlaced)
        if (png_get_rowbytes(job->png, job->info) != size_t(width) * 4)
            png_error(job->png, "unexpected row layout");
    if (factor == 1) {
        job->image = QImage(width, height, layout.format);
        if (job->image.isNull())
            png_error(job->png, "not enough memory");
        readWhole(job, png_uint_32(height));
        png_read_end(job->png, nullptr);
        return;
    }
    job->reducer = std::make_unique<RowReducer>(width, height, factor, layout.format);
    if (job->reducer->isNull())
        png_error(job->png, "not enough memory");
    if (layout.interlaced) {
        readPassesReduced(job, width, height, factor);
        // The passes not needed, and whatever follows them, stay unread.
        job->image = std::move(job->reducer->image());
        return;
    }
    readRowsReduced(job, width, height);
    job->image = std::move(job->reducer->image());
    png_read_end(job->png, nullptr);
}

bool runDecoder(PngJob* job) {
    if (setjmp(png_jmpbuf(job->png)))
        return false;
    png_set_read_fn(job->png, job, readData);
    png_set_read_status_fn(job->png, stopWhenUnwanted);
    // Ancillary chunks (text, profiles) cannot claim unbounded memory either.
    png_set_chunk_malloc_max(job->png, MaxLibpngPiece);
    png_read_info(job->png, job->info);
    const png_uint_32 width = png_get_image_width(job->png, job->info);
    const png_uint_32 height = png_get_image_height(job->png, job->info);
    if (int64_t(width) * height > MaxPicturePixels) {
        job->failure = tr_("the picture is too large (%1 x %2 pixels)").arg(width).arg(height);
        return false;
    }
    job->orientation = statedOrientation(job->png, job->info, *job->file);
    const RowLayout layout = askForBgra(job);
    const QSize size{int(width), int(height)};
    // The request is made for the upright picture.
    const int factor = job->reduction->factorFor(job->orientation >= 5 ? size.transposed() : size);
    job->ticket = tryReserveDecode(readBytes(size, factor, layout.interlaced), &job->failure);
    if (!job->ticket)
        return false;
    readPixels(job, size, factor, layout);
    return true;
}

void writeData(png_structp png, png_bytep data, size_t length) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    job->out.append(reinterpret_cast<const char*>(data), qsizetype(length));
}

void flushData(png_structp) {}

bool runEncoder(PngJob* job) {
    if (setjmp(png_jmpbuf(job->png)))
        return false;
    const QImage& image = *job->source;
    png_set_write_fn(job->png, job, writeData, flushData);
    const bool grey = image.format() == QImage::Format_Grayscale8;
    const bool alpha = image.hasAlphaChannel();
    png_set_IHDR(job->png, job->info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
                 grey    ? PNG_COLOR_TYPE_GRAY
                 : alpha ? PNG_COLOR_TYPE_RGB_ALPHA
                         : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(job->png, job->info);
    if (!grey) {
        png_set_bgr(job->png);
        if (!alpha)
            png_set_filler(job->png, 0, PNG_FILLER_AFTER);
    }
    for (int y = 0; y < image.height(); ++y)
        png_write_row(job->png, image.constScanLine(y));
    png_write_end(job->png, job->info);
    return true;
}

} // namespace

PictureInfo probePng(const PictureFile& file) {
    const QByteArray& h = file.head();
    if (h.size() < 33 || std::memcmp(h.constData() + 12, "IHDR", 4) != 0)
        return {};
    const int depth = uint8_t(h[24]), colorType = uint8_t(h[25]);
    int samples = 0;
    switch (colorType) {
    case 0: // grey
    case 3: // palette
        samples = 1;
        break;
    case 2:
        samples = 3;
        break;
    case 4:
        samples = 2;
        break;
    case 6:
        samples = 4;
        break;
    default:
        return {};
    }
    PictureInfo info;
    info.width = int(be32(h, 16));
    info.height = int(be32(h, 20));
    info.bitsPerSample = depth;
    info.samplesPerPixel = samples;
    if (info.width <= 0 || info.height <= 0)
        return {};
    return info;
}

QImage loadPng(const PictureFile& file, const Reduction& reduction) {
    auto job = std::make_unique<PngJob>();
    job->file = &file;
    job->reduction = &reduction;
    job->png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, job.get(), onError, onWarning,
                                        nullptr, boundedAlloc, boundedFree);
    if (job->png)
        job->info = png_create_info_struct(job->png);
    if (!job->info) {
        png_destroy_read_struct(&job->png, nullptr, nullptr);
        fail(file.path(), tr_("not enough memory"));
    }
    const bool ok = runDecoder(job.get());
    png_destroy_read_struct(&job->png, &job->info, nullptr);
    if (!ok)
        fail(file.path(), job->failure.isEmpty()
                              ? decodeFailure(QString::fromLocal8Bit(job->message))
                              : job->failure);
    job->reducer.reset();
    job->row = {};
    job->spread = {};
    job->known = {};
    turnUpright(job->image, job->orientation);
    return ChargedImage(std::move(job->image), std::move(*job->ticket));
}

QByteArray encodePng(const QImage& source) {
    auto job = std::make_unique<PngJob>();
    const QImage image =
        source.format() == QImage::Format_Grayscale8
            ? source
            : source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32
                                                              : QImage::Format_RGB32);
    job->source = &image;
    job->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, job.get(), onError, onWarning);
    if (job->png)
        job->info = png_create_info_struct(job->png);
    bool ok = job->info != nullptr;
    if (ok)
        ok = runEncoder(job.get());
    png_destroy_write_struct(&job->png, &job->info);
    if (!ok)
        throw PictureError(job->message);
    return std::move(job->out);
}

} // namespace picturefile::detail
