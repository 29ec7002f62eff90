// JPEG through libjpeg(-turbo): header probe, decode with DCT scaling, EXIF orientation and
// thumbnail, encode. libjpeg reports fatal errors through error_exit, which must not return:
// ours longjmps back into the one function that owns the decompressor. Those functions keep
// every C++ object they touch in a heap-allocated job reached through a pointer, so nothing
// with a destructor lives in a frame that a longjmp skips.

#include "platform/picturefile/internal.h"

#include "platform/i18n.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace picturefile::detail {

namespace {

// A progressive file with more scans than this is hostile: each scan costs a pass over
// the whole picture, and real encoders write about ten.
constexpr int MaxProgressiveScans = 500;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated = false;         // the data ended before the picture did
    JDIMENSION truncatedAtLine = 0; // output line being decoded when it ended
};

void errorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings (corrupt data that libjpeg works around) are not printed; the one that matters,
// the end of the data, is remembered together with where it came.
void emitMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level < 0) {
        if (err->pub.msg_code == JWRN_JPEG_EOF && !err->truncated) {
            err->truncated = true;
            if (!cinfo->is_decompressor)
                return;
            err->truncatedAtLine = reinterpret_cast<j_decompress_ptr>(cinfo)->output_scanline;
        }
        err->pub.num_warnings++;
    }
}

void failFromCode(j_common_ptr cinfo, const char* text) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::snprintf(err->message, sizeof err->message, "%s", text);
    std::longjmp(err->jump, 1);
}

void progressMonitor(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->progressive_mode && d->input_scan_number > MaxProgressiveScans)
        failFromCode(cinfo, "too many progressive scans");
    // Called for every row read: a large picture that nobody waits for any more (a folder
    // left) stops here rather than after seconds of work.
    if (!TDecodeWanted::Still())
        failFromCode(cinfo, "no longer wanted");
}

// Reads the file through pread in chunks, so a probe reads only the first few kilobytes
// and skips large markers (EXIF thumbnails, colour profiles) without reading them.
struct FileSource {
    jpeg_source_mgr pub;
    const PictureFile* file;
    int64_t offset;
    size_t chunk;
    JOCTET* buffer;
    bool failed; // a read error (not the end of the file)
};

void initSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<FileSource*>(cinfo->src);
    int64_t n = 0;
    if (src->offset < src->file->size()) {
        // readAt throws PictureError on an I/O error; never let it unwind through libjpeg.
        const int64_t want =
            std::min<int64_t>(int64_t(src->chunk), src->file->size() - src->offset);
        try {
            n = src->file->readAt(src->offset, src->buffer, want);
        } catch (...) {
            failFromCode(reinterpret_cast<j_common_ptr>(cinfo), "read error");
        }
    }
    if (n <= 0) {
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    } else {
        src->offset += n;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = size_t(n);
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count) {
    auto* src = reinterpret_cast<FileSource*>(cinfo->src);
    if (count <= 0)
        return;
    if (size_t(count) <= src->pub.bytes_in_buffer) {
        src->pub.next_input_byte += count;
        src->pub.bytes_in_buffer -= size_t(count);
        return;
    }
    src->offset += int64_t(size_t(count) - src->pub.bytes_in_buffer);
    src->pub.bytes_in_buffer = 0;
}

void termSource(j_decompress_ptr) {}

struct DecodeJob {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr progress;
    FileSource source;
    std::unique_ptr<JOCTET[]> buffer;
    // Results.
    QImage image;
    std::optional<TDecodeBudget::TTicket> ticket;
    Exif exif;
    bool headerOnly = false;
    bool readExif = true;
    QString failure; // set when the decoder refuses before allocating
};

void setUpDecoder(DecodeJob& job) {
    job.cinfo.err = jpeg_std_error(&job.err.pub);
    job.err.pub.error_exit = errorExit;
    job.err.pub.emit_message = emitMessage;
    jpeg_create_decompress(&job.cinfo);
    job.progress.progress_monitor = progressMonitor;
    job.cinfo.progress = &job.progress;
}

void useFile(DecodeJob& job, const PictureFile& file, size_t chunk) {
    job.buffer.reset(new JOCTET[chunk]);
    job.source.pub.init_source = initSource;
    job.source.pub.fill_input_buffer = fillInputBuffer;
    job.source.pub.skip_input_data = skipInputData;
    job.source.pub.resync_to_restart = jpeg_resync_to_restart;
    job.source.pub.term_source = termSource;
    job.source.pub.bytes_in_buffer = 0;
    job.source.pub.next_input_byte = nullptr;
    job.source.file = &file;
    job.source.offset = 0;
    job.source.chunk = chunk;
    job.source.buffer = job.buffer.get();
    job.source.failed = false;
    job.cinfo.src = &job.source.pub;
}

// CMYK from Adobe files is stored inverted; either way, a plain conversion to RGB.
void cmykRowToRgb32(const JSAMPLE* in, QRgb* out, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x, in += 4) {
        int c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

bool runDecoder(DecodeJob* job, const JpegLoad* load);

bool isCmyk(j_decompress_ptr cinfo) {
    return cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
}

// What a decode holds at its peak: the picture; a picture in several scans keeps every
// coefficient of the whole picture, whatever the scale; turning it upright makes a copy
// (two for a transpose or transverse); and a few rows of working buffers.
int64_t decodeBytes(j_decompress_ptr cinfo, QImage::Format format, int orientation) {
    const int64_t pixelBytes = format == QImage::Format_Grayscale8 ? 1 : 4;
    const int64_t picture = int64_t(cinfo->output_width) * cinfo->output_height * pixelBytes;
    int64_t coefficients = 0;
    if (jpeg_has_multiple_scans(cinfo))
        for (int c = 0; c < cinfo->num_components; ++c)
            coefficients += int64_t(cinfo->comp_info[c].width_in_blocks) *
                            cinfo->comp_info[c].height_in_blocks * DCTSIZE2 *
                            int64_t(sizeof(JCOEF));
    const int copies = orientation == 5 || orientation == 7 ? 2 : orientation > 1 ? 1 : 0;
    const int64_t working = int64_t(cinfo->image_width) * cinfo->num_components * 32;
    return picture * (1 + copies) + coefficients + working;
}

// The scale rule's target in the orientation the picture is stored in: a request made for
// the upright picture is turned back for a picture stored on its side.
QSize storedRequest(const JpegLoad& load, QSize stored, int orientation) {
    if (!load.requestFor)
        return load.requested;
    const bool onSide = load.applyOrientation && orientation >= 5;
    const QSize request = load.requestFor(onSide ? stored.transposed() : stored);
    return onSide ? request.transposed() : request;
}

// An embedded thumbnail serves when fitting it into the box needs no enlargement and it has
// the picture's shape (cameras letterbox thumbnails of another shape, with black bars).
bool fillsBox(QSize picture, QSize thumb, QSize box) {
    if (thumb.isEmpty() || picture.isEmpty() || box.isEmpty())
        return false;
    const double shapePicture = double(picture.width()) / picture.height();
    const double shapeThumb = double(thumb.width()) / thumb.height();
    if (std::abs(shapePicture - shapeThumb) > 0.03 * shapePicture)
        return false;
    return thumb.scaled(box, Qt::KeepAspectRatio).width() <= thumb.width();
}

// Decodes an EXIF thumbnail; a null image when it cannot be read.
QImage decodeEmbedded(const uint8_t* data, size_t length) {
    auto job = std::make_unique<DecodeJob>();
    setUpDecoder(*job);
    jpeg_mem_src(&job->cinfo, data, static_cast<unsigned long>(length));
    job->readExif = false;
    JpegLoad load;
    load.fast = true;
    if (!runDecoder(job.get(), &load))
        return {};
    return ChargedImage(std::move(job->image), std::move(*job->ticket));
}

// The steps of a decode. libjpeg reports its errors by a long jump back to runDecoder,
// past these steps: none of them may hold a local that needs destroying while it calls
// libjpeg. Each tells whether the decode goes on or has ended, well or not.
enum class Next { GoOn, Finished, Failed };

// Reads the header and, when asked for, the EXIF block.
Next readHeader(DecodeJob* job) {
    j_decompress_ptr cinfo = &job->cinfo;
    if (job->readExif && !job->headerOnly)
        jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(cinfo, TRUE);
    if (job->headerOnly)
        return Next::Finished;
    for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 &&
            std::memcmp(m->data, "Exif\0\0", 6) == 0) {
            job->exif = parseExif(m->data, m->data_length);
            break;
        }
    return Next::GoOn;
}

// Takes the EXIF thumbnail in place of the picture when it is asked for and fills the box.
Next takeEmbeddedThumbnail(DecodeJob* job, const JpegLoad& load) {
    if (!load.embeddedThumb || !job->exif.thumb)
        return Next::GoOn;
    QImage thumb = decodeEmbedded(job->exif.thumb, job->exif.thumbLength);
    // The box is upright; the thumbnail is stored like the picture.
    const QSize box = job->exif.orientation >= 5 ? load.thumbBox.transposed() : load.thumbBox;
    const QSize picture(int(job->cinfo.image_width), int(job->cinfo.image_height));
    if (!fillsBox(picture, thumb.size(), box))
        return Next::GoOn;
    job->image = std::move(thumb);
    return Next::Finished;
}

// Sets the scale and the colours to decode to; the image format they come in.
QImage::Format chooseOutput(DecodeJob* job, const JpegLoad& load) {
    j_decompress_ptr cinfo = &job->cinfo;
    const QSize stored(int(cinfo->image_width), int(cinfo->image_height));
    const int denom =
        ReductionDenominator(stored, storedRequest(load, stored, job->exif.orientation));
    cinfo->scale_num = 1;
    cinfo->scale_denom = unsigned(denom);
    // The accurate integer transform: the fast one is off by up to 20 levels near sharp
    // edges (and overflows at quality 100), and with SIMD the accurate one costs about 5 %
    // more at full size (bench/README.md). Reduced decodes use libjpeg's own reduced
    // transforms, which ignore the choice: measured, they take the same time either way.
    cinfo->dct_method = JDCT_ISLOW;
    if (load.fast)
        cinfo->do_fancy_upsampling = FALSE;
    QImage::Format format = QImage::Format_RGB32;
    if (isCmyk(cinfo)) {
        cinfo->out_color_space = JCS_CMYK;
    } else if (cinfo->num_components == 1) {
        cinfo->out_color_space = JCS_GRAYSCALE;
        format = QImage::Format_Grayscale8;
    } else {
        cinfo->out_color_space = JCS_EXT_BGRA; // = QImage::Format_RGB32 in memory, alpha 255
    }
    jpeg_calc_output_dimensions(cinfo);
    return format;
}

// Refuses a picture that is too large, then takes its memory from the budget and makes the
// image it is decoded into.
Next reserveImage(DecodeJob* job, const JpegLoad& load) {
    j_decompress_ptr cinfo = &job->cinfo;
    if (int64_t(cinfo->image_width) * cinfo->image_height > MaxPicturePixels) {
        job->failure = tr_("the picture is too large (%1 x %2 pixels)")
                           .arg(cinfo->image_width)
                           .arg(cinfo->image_height);
        return Next::Failed;
    }
    const QImage::Format format = chooseOutput(job, load);
    job->ticket = tryReserveDecode(
        decodeBytes(cinfo, format, load.applyOrientation ? job->exif.orientation : 1),
        &job->failure);
    if (!job->ticket)
        return Next::Failed;
    const QSize size(int(cinfo->output_width), int(cinfo->output_height));
    if (load.allocate)
        job->image = load.allocate(size, format);
    if (job->image.size() != size || job->image.format() != format)
        job->image = QImage(size, format);
    if (job->image.isNull()) {
        job->failure = tr_("not enough memory");
        return Next::Failed;
    }
    return Next::GoOn;
}

// Decodes every row into the image.
Next readRows(DecodeJob* job) {
    j_decompress_ptr cinfo = &job->cinfo;
    jpeg_start_decompress(cinfo);
    const bool cmyk = isCmyk(cinfo);
    JSAMPARRAY cmykRow = cmyk ? (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo),
                                                            JPOOL_IMAGE, cinfo->output_width * 4, 1)
                              : nullptr;
    const bool inverted = cinfo->saw_Adobe_marker;
    while (cinfo->output_scanline < cinfo->output_height) {
        const int y = int(cinfo->output_scanline);
        if (cmyk) {
            jpeg_read_scanlines(cinfo, cmykRow, 1);
            cmykRowToRgb32(cmykRow[0], reinterpret_cast<QRgb*>(job->image.scanLine(y)),
                           cinfo->output_width, inverted);
        } else {
            JSAMPROW row = job->image.scanLine(y);
            jpeg_read_scanlines(cinfo, &row, 1);
        }
    }
    // The last row of blocks may lack its final bytes (a missing end marker); anything
    // shorter is a truncated file.
    const JDIMENSION lastBand = JDIMENSION(cinfo->max_v_samp_factor * cinfo->min_DCT_scaled_size);
    const bool truncated =
        job->err.truncated && job->err.truncatedAtLine + lastBand < cinfo->output_height;
    jpeg_abort_decompress(cinfo);
    if (truncated) {
        job->failure = tr_("the file is truncated");
        return Next::Failed;
    }
    return Next::Finished;
}

// Runs the decoder described by job.cinfo (source set, markers chosen); false when
// libjpeg failed or the request was refused, with the reason in job.err.message or
// job.failure.
bool runDecoder(DecodeJob* job, const JpegLoad* load) {
    j_decompress_ptr cinfo = &job->cinfo;
    if (setjmp(job->err.jump)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    Next next = readHeader(job);
    if (next == Next::GoOn)
        next = takeEmbeddedThumbnail(job, *load);
    if (next == Next::GoOn)
        next = reserveImage(job, *load);
    if (next == Next::GoOn)
        next = readRows(job);
    jpeg_destroy_decompress(cinfo);
    return next == Next::Finished;
}

[[noreturn]] void failJob(const QString& path, const DecodeJob& job) {
    fail(path, job.failure.isEmpty() ? decodeFailure(QString::fromLocal8Bit(job.err.message))
                                     : job.failure);
}

} // namespace

PictureInfo probeJpeg(const PictureFile& file) {
    auto job = std::make_unique<DecodeJob>();
    job->headerOnly = true;
    setUpDecoder(*job);
    useFile(*job, file, 4096);
    if (!runDecoder(job.get(), nullptr))
        return {};
    PictureInfo info;
    info.width = int(job->cinfo.image_width);
    info.height = int(job->cinfo.image_height);
    info.bitsPerSample = job->cinfo.data_precision;
    info.samplesPerPixel = job->cinfo.num_components;
    return info;
}

QImage loadJpeg(const PictureFile& file, const JpegLoad& load) {
    auto job = std::make_unique<DecodeJob>();
    setUpDecoder(*job);
    useFile(*job, file, 64 * 1024);
    job->readExif = load.applyOrientation || load.embeddedThumb;
    if (!runDecoder(job.get(), &load))
        failJob(file.path(), *job);
    // An embedded thumbnail comes charged already, without a ticket here.
    QImage image = std::move(job->image);
    if (load.applyOrientation)
        image = applyOrientation(image, job->exif.orientation);
    if (!job->ticket)
        return image;
    return ChargedImage(std::move(image), std::move(*job->ticket));
}

namespace {

// The encoder writes straight into the byte array that is handed out, grown by doubling.
struct ArrayDestination {
    jpeg_destination_mgr pub;
    QByteArray* bytes;
};

void initArray(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<ArrayDestination*>(cinfo->dest);
    dest->pub.next_output_byte = reinterpret_cast<JOCTET*>(dest->bytes->data());
    dest->pub.free_in_buffer = size_t(dest->bytes->size());
}

boolean growArray(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<ArrayDestination*>(cinfo->dest);
    const qsizetype used = dest->bytes->size();
    try {
        dest->bytes->resize(used * 2);
    } catch (...) {
        failFromCode(reinterpret_cast<j_common_ptr>(cinfo), "out of memory");
    }
    dest->pub.next_output_byte = reinterpret_cast<JOCTET*>(dest->bytes->data() + used);
    dest->pub.free_in_buffer = size_t(dest->bytes->size() - used);
    return TRUE;
}

void termArray(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<ArrayDestination*>(cinfo->dest);
    dest->bytes->truncate(dest->bytes->size() - qsizetype(dest->pub.free_in_buffer));
}

struct DataEncodeJob {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    ArrayDestination dest;
    QByteArray bytes;
};

bool runDataEncoder(DataEncodeJob* job, const QImage* image, int quality) {
    j_compress_ptr cinfo = &job->cinfo;
    if (setjmp(job->err.jump)) {
        jpeg_destroy_compress(cinfo);
        return false;
    }
    cinfo->dest = &job->dest.pub;
    cinfo->image_width = JDIMENSION(image->width());
    cinfo->image_height = JDIMENSION(image->height());
    const bool grey = image->format() == QImage::Format_Grayscale8;
    cinfo->input_components = grey ? 1 : 4;
    cinfo->in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        auto row = const_cast<JSAMPROW>(image->constScanLine(int(cinfo->next_scanline)));
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return true;
}

struct FactsJob {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    Exif exif;
};

// Reads the header of JPEG data in memory; false when libjpeg refuses it.
bool readFacts(FactsJob* job, const QByteArray* bytes) {
    j_decompress_ptr cinfo = &job->cinfo;
    if (setjmp(job->err.jump)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(bytes->constData()),
                 static_cast<unsigned long>(bytes->size()));
    jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(cinfo, TRUE);
    for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 &&
            std::memcmp(m->data, "Exif\0\0", 6) == 0) {
            job->exif = parseExif(m->data, m->data_length);
            break;
        }
    return true;
}

} // namespace

JpegData encodeJpegData(const QImage& source, int quality) {
    const QImage image = source.format() == QImage::Format_Grayscale8
                             ? source
                             : source.convertToFormat(QImage::Format_RGB32);
    auto job = std::make_unique<DataEncodeJob>();
    job->cinfo.err = jpeg_std_error(&job->err.pub);
    job->err.pub.error_exit = errorExit;
    job->err.pub.emit_message = emitMessage;
    // About what a photo takes at ordinary qualities, so that most need no second buffer.
    job->bytes.resize(std::max<qsizetype>(4096, qsizetype(image.width()) * image.height() / 2));
    job->dest.pub.init_destination = initArray;
    job->dest.pub.empty_output_buffer = growArray;
    job->dest.pub.term_destination = termArray;
    job->dest.bytes = &job->bytes;
    jpeg_create_compress(&job->cinfo);
    if (!runDataEncoder(job.get(), &image, quality))
        throw PictureError(job->err.message);
    JpegData data;
    data.bytes = std::move(job->bytes);
    data.width = image.width();
    data.height = image.height();
    data.components = image.format() == QImage::Format_Grayscale8 ? 1 : 3;
    return data;
}

QByteArray encodeJpeg(const QImage& source, int quality) {
    return encodeJpegData(source, quality).bytes;
}

JpegData jpegAsStored(const QByteArray& bytes) {
    auto job = std::make_unique<FactsJob>();
    job->cinfo.err = jpeg_std_error(&job->err.pub);
    job->err.pub.error_exit = errorExit;
    job->err.pub.emit_message = emitMessage;
    jpeg_create_decompress(&job->cinfo);
    if (!readFacts(job.get(), &bytes))
        return {};
    const jpeg_decompress_struct& c = job->cinfo;
    const bool colour =
        c.num_components == 3 && (c.jpeg_color_space == JCS_YCbCr || c.jpeg_color_space == JCS_RGB);
    const bool grey = c.num_components == 1 && c.jpeg_color_space == JCS_GRAYSCALE;
    const bool usable = (colour || grey) && c.data_precision == 8 && !c.arith_code &&
                        job->exif.orientation == 1 && c.image_width > 0 && c.image_height > 0;
    JpegData data;
    if (usable) {
        data.bytes = bytes;
        data.width = int(c.image_width);
        data.height = int(c.image_height);
        data.components = c.num_components;
    }
    jpeg_destroy_decompress(&job->cinfo);
    return data;
}

} // namespace picturefile::detail
