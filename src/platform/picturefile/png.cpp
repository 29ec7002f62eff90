// PNG through libpng. The probe reads the IHDR chunk alone (the first 33 bytes); decoding
// and encoding go through libpng, whose fatal errors longjmp back to the one function that
// owns the png_struct (no C++ object lives in the frames that the jump skips).

#include "platform/picturefile/internal.h"

#include "platform/i18n.h"

#include <csetjmp>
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
    int64_t offset = 0;
    QImage image;
    std::vector<png_bytep> rows;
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

bool runDecoder(PngJob* job) {
    if (setjmp(png_jmpbuf(job->png)))
        return false;
    png_set_read_fn(job->png, job, readData);
    // Ancillary chunks (text, profiles) cannot claim unbounded memory either.
    png_set_chunk_malloc_max(job->png, 64 * 1024 * 1024);
    png_read_info(job->png, job->info);
    const png_uint_32 width = png_get_image_width(job->png, job->info);
    const png_uint_32 height = png_get_image_height(job->png, job->info);
    if (int64_t(width) * height > MaxPicturePixels) {
        std::snprintf(job->message, sizeof job->message, "%s",
                      tr_("the picture is too large (%1 x %2 pixels)")
                          .arg(width)
                          .arg(height)
                          .toLocal8Bit()
                          .constData());
        return false;
    }
    const int colorType = png_get_color_type(job->png, job->info);
    png_set_expand(job->png);
    png_set_strip_16(job->png);
    png_set_gray_to_rgb(job->png);
    png_set_bgr(job->png);
    const bool alpha =
        (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(job->png, job->info, PNG_INFO_tRNS);
    if (!alpha)
        png_set_filler(job->png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(job->png);
    png_read_update_info(job->png, job->info);
    job->image =
        QImage(int(width), int(height), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (job->image.isNull())
        png_error(job->png, "not enough memory");
    job->rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        job->rows[y] = job->image.scanLine(int(y));
    png_read_image(job->png, job->rows.data());
    png_read_end(job->png, nullptr);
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
    info.format = formatName(Format::Png);
    info.width = int(be32(h, 16));
    info.height = int(be32(h, 20));
    info.bitsPerSample = depth;
    info.samplesPerPixel = samples;
    if (info.width <= 0 || info.height <= 0)
        return {};
    return info;
}

QImage loadPng(const PictureFile& file) {
    auto job = std::make_unique<PngJob>();
    job->file = &file;
    job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job.get(), onError, onWarning);
    if (job->png)
        job->info = png_create_info_struct(job->png);
    if (!job->info) {
        png_destroy_read_struct(&job->png, nullptr, nullptr);
        fail(file.path(), tr_("not enough memory"));
    }
    const bool ok = runDecoder(job.get());
    png_destroy_read_struct(&job->png, &job->info, nullptr);
    if (!ok)
        fail(file.path(), QString::fromLocal8Bit(job->message));
    return std::move(job->image);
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
