// JPEG 2000 files (.jp2) and code streams (.j2k, .jpc, .j2c) through OpenJPEG: the probe
// reads the main header only, a reduced load decodes only the resolution levels it needs,
// and saving writes a lossless file or code stream.

#include "platform/picturefile/internal.h"
#include "platform/picturefile/ycbcr.h"

#include "platform/i18n.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <openjpeg.h>
#include <optional>

namespace picturefile::detail {

namespace {

struct StreamState {
    const PictureFile* file = nullptr;
    int64_t offset = 0;
    QByteArray* out = nullptr; // writing
    char message[512] = {};
};

OPJ_SIZE_T readStream(void* buffer, OPJ_SIZE_T length, void* user) {
    auto* s = static_cast<StreamState*>(user);
    if (s->offset >= s->file->size())
        return OPJ_SIZE_T(-1);
    try {
        const int64_t n = s->file->readAt(s->offset, buffer, int64_t(length));
        s->offset += n;
        return n > 0 ? OPJ_SIZE_T(n) : OPJ_SIZE_T(-1);
    } catch (...) {
        return OPJ_SIZE_T(-1);
    }
}

OPJ_OFF_T skipStream(OPJ_OFF_T count, void* user) {
    auto* s = static_cast<StreamState*>(user);
    s->offset += count;
    return count;
}

OPJ_BOOL seekStream(OPJ_OFF_T offset, void* user) {
    static_cast<StreamState*>(user)->offset = offset;
    return OPJ_TRUE;
}

OPJ_SIZE_T writeStream(void* buffer, OPJ_SIZE_T length, void* user) {
    auto* s = static_cast<StreamState*>(user);
    const int64_t end = s->offset + int64_t(length);
    if (end > s->out->size())
        s->out->resize(qsizetype(end));
    std::memcpy(s->out->data() + s->offset, buffer, length);
    s->offset = end;
    return length;
}

OPJ_OFF_T skipWriteStream(OPJ_OFF_T count, void* user) {
    auto* s = static_cast<StreamState*>(user);
    s->offset += count;
    return count;
}

void onError(const char* message, void* user) {
    auto* s = static_cast<StreamState*>(user);
    if (s->message[0] == 0)
        std::snprintf(s->message, sizeof s->message, "%s", message);
}

void onQuiet(const char*, void*) {}

struct Codec {
    opj_codec_t* codec = nullptr;
    opj_stream_t* stream = nullptr;
    opj_image_t* image = nullptr;
    // What OpenJPEG holds for the tiles that the header announces, reserved before the header
    // is read (destroyed after the codec, which holds them).
    int64_t tileBytes = 0;
    std::optional<TDecodeBudget::TTicket> tiles;
    ~Codec() {
        if (image)
            opj_image_destroy(image);
        if (stream)
            opj_stream_destroy(stream);
        if (codec)
            opj_destroy_codec(codec);
    }
};

// Where the code stream begins: at the start of a bare code stream, else in the file's
// contiguous code stream box; -1 when the boxes lead to none.
int64_t codeStreamStart(const PictureFile& file, Jp2Form form) {
    if (form == Jp2Form::CodeStream)
        return 0;
    int64_t at = 0;
    for (int box = 0; box < 64 && at + 8 <= file.size(); ++box) {
        char header[16] = {};
        file.readAt(at, header, sizeof header);
        const QByteArray h(header, sizeof header);
        int64_t length = be32(h, 0), contentAt = 8;
        if (length == 1) { // the length follows as 64 bits
            length = int64_t(uint64_t(be32(h, 8)) << 32 | be32(h, 12));
            contentAt = 16;
        } else if (length == 0) { // up to the end of the file
            length = file.size() - at;
        }
        if (h.mid(4, 4) == "jp2c")
            return at + contentAt;
        if (length < contentAt)
            return -1;
        at += length;
    }
    return -1;
}

constexpr int64_t SmallTileRecords = int64_t(1) << 20;

// OpenJPEG makes its record of every tile that the main header announces (about 6 KB, and
// more for each component) while it reads that header, before a decode could reserve
// anything. Every tile takes at least a tile-part header of 14 bytes in the file, so a count
// that the file cannot hold is refused, and the records of the others are reserved first.
bool reserveTiles(Codec& c, StreamState& state, Jp2Form form) {
    const int64_t start = codeStreamStart(*state.file, form);
    char marker[42] = {};
    if (start < 0 || state.file->readAt(start, marker, sizeof marker) < int64_t(sizeof marker))
        return false;
    const QByteArray siz(marker, sizeof marker);
    if (be16(siz, 0) != 0xFF4F || be16(siz, 2) != 0xFF51)
        return false;
    const int64_t width = be32(siz, 8), height = be32(siz, 12);
    const int64_t tileWidth = be32(siz, 24), tileHeight = be32(siz, 28);
    const int64_t tileLeft = be32(siz, 32), tileTop = be32(siz, 36);
    const int64_t components = be16(siz, 40);
    if (tileWidth == 0 || tileHeight == 0 || tileLeft > width || tileTop > height)
        return false;
    const int64_t across = (width - tileLeft + tileWidth - 1) / tileWidth;
    const int64_t down = (height - tileTop + tileHeight - 1) / tileHeight;
    const int64_t most = state.file->size() / 14;
    if (across == 0 || down == 0 || across > most || down > most / across)
        return false;
    const int64_t tiles = across * down;
    // The records of a picture of a few tiles are small, like the rest of the decoder's
    // own state, and wait for no reservation.
    const int64_t records = tiles * (8192 + 4096 * components);
    if (records <= SmallTileRecords)
        return true;
    QString why;
    c.tileBytes = records;
    c.tiles = tryReserveDecode(c.tileBytes, &why);
    if (!c.tiles)
        std::snprintf(state.message, sizeof state.message, "%s", why.toLocal8Bit().constData());
    return c.tiles.has_value();
}

// Opens the decoder and reads the main header; false when the header is unreadable.
bool openDecoder(Codec& c, StreamState& state, Jp2Form form) {
    if (!reserveTiles(c, state, form))
        return false;
    c.codec = opj_create_decompress(form == Jp2Form::File ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    if (!c.codec)
        return false;
    opj_set_error_handler(c.codec, onError, &state);
    opj_set_warning_handler(c.codec, onQuiet, &state);
    opj_set_info_handler(c.codec, onQuiet, &state);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(c.codec, &parameters))
        return false;
    c.stream = opj_stream_create(64 * 1024, OPJ_TRUE);
    if (!c.stream)
        return false;
    opj_stream_set_user_data(c.stream, &state, nullptr);
    opj_stream_set_user_data_length(c.stream, OPJ_UINT64(state.file->size()));
    opj_stream_set_read_function(c.stream, readStream);
    opj_stream_set_skip_function(c.stream, skipStream);
    opj_stream_set_seek_function(c.stream, seekStream);
    return opj_read_header(c.stream, c.codec, &c.image) && c.image && c.image->numcomps > 0;
}

// Scales a component sample of any precision to 8 bits.
inline int to8(OPJ_INT32 v, const opj_image_comp_t& comp) {
    if (comp.sgnd)
        v += 1 << (comp.prec - 1);
    if (comp.prec > 8)
        v >>= comp.prec - 8;
    else if (comp.prec < 8)
        v = v * 255 / ((1 << comp.prec) - 1);
    return std::clamp(v, 0, 255);
}

QImage toImage(const opj_image_t& image, const QString& path) {
    const opj_image_comp_t& c0 = image.comps[0];
    const int width = int(c0.w), height = int(c0.h);
    checkPictureSize(path, width, height);
    for (OPJ_UINT32 i = 0; i < image.numcomps; ++i)
        if (!image.comps[i].data || image.comps[i].w == 0 || image.comps[i].h == 0 ||
            image.comps[i].prec == 0 || image.comps[i].prec > 31)
            fail(path, tr_("the picture data cannot be decoded"));
    const int n = int(image.numcomps);
    const bool colour = n >= 3;
    const bool alpha = n == 2 || n >= 4;
    const bool ycc = colour && (image.color_space == OPJ_CLRSPC_SYCC ||
                                (image.color_space != OPJ_CLRSPC_SRGB && image.comps[1].dx > 1));
    QImage out(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull())
        fail(path, tr_("not enough memory"));
    // Components may be subsampled: each is sampled at its own resolution.
    auto sample = [&](int comp, int x, int y) {
        const opj_image_comp_t& c = image.comps[comp];
        const int cx = int(int64_t(x) * c.w / width), cy = int(int64_t(y) * c.h / height);
        return to8(c.data[int64_t(cy) * c.w + cx], c);
    };
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int r, g, b;
            if (colour) {
                r = sample(0, x, y);
                g = sample(1, x, y);
                b = sample(2, x, y);
                if (ycc) {
                    const Rgb8 rgb = ycbcrToRgb(r, g, b);
                    r = rgb.red;
                    g = rgb.green;
                    b = rgb.blue;
                }
            } else {
                r = g = b = sample(0, x, y);
            }
            const int a = alpha ? sample(n == 2 ? 1 : 3, x, y) : 255;
            line[x] = qRgba(r, g, b, a);
        }
    }
    return out;
}

} // namespace

PictureInfo probeJp2(const PictureFile& file, Jp2Form form) {
    StreamState state;
    state.file = &file;
    Codec c;
    if (!openDecoder(c, state, form))
        return {};
    PictureInfo info;
    info.width = int(c.image->x1 - c.image->x0);
    info.height = int(c.image->y1 - c.image->y0);
    info.bitsPerSample = int(c.image->comps[0].prec);
    info.samplesPerPixel = int(c.image->numcomps);
    if (info.width <= 0 || info.height <= 0)
        return {};
    return info;
}

QImage loadJp2(const PictureFile& file, Jp2Form form, QSize requested) {
    StreamState state;
    state.file = &file;
    Codec c;
    if (!openDecoder(c, state, form))
        fail(file.path(),
             withDetail(tr_("the header cannot be read"), QString::fromLocal8Bit(state.message)));
    const int64_t width = int64_t(c.image->x1) - c.image->x0;
    const int64_t height = int64_t(c.image->y1) - c.image->y0;
    // OpenJPEG keeps 32 bits per sample of every component while decoding.
    checkPictureSize(file.path(), width, height);
    if (width * height * c.image->numcomps > MaxPicturePixels * 4)
        fail(file.path(), tr_("the picture is too large (%1 x %2 pixels)").arg(width).arg(height));
    int reduce = 0;
    if (requested.width() > 0 && requested.height() > 0) {
        // The smallest resolution level that still covers the request.
        opj_codestream_info_v2_t* cs = opj_get_cstr_info(c.codec);
        const int levels = cs ? int(cs->m_default_tile_info.tccp_info
                                        ? cs->m_default_tile_info.tccp_info[0].numresolutions
                                        : 1)
                              : 1;
        if (cs)
            opj_destroy_cstr_info(&cs);
        while (reduce + 1 < levels &&
               ((width + (int64_t(1) << (reduce + 1)) - 1) >> (reduce + 1)) >= requested.width() &&
               ((height + (int64_t(1) << (reduce + 1)) - 1) >> (reduce + 1)) >= requested.height())
            ++reduce;
        if (reduce > 0)
            opj_set_decoded_resolution_factor(c.codec, OPJ_UINT32(reduce));
    }
    // OpenJPEG's samples of every component, the same again while tiles are put together,
    // and the picture made from them.
    const int64_t levelPixels = ((width + (int64_t(1) << reduce) - 1) >> reduce) *
                                ((height + (int64_t(1) << reduce) - 1) >> reduce);
    // One reservation for the whole decode, the tile records included: a second one made
    // while the first is held could wait for ever for room that only this decode would free.
    c.tiles.reset();
    TDecodeBudget::TTicket ticket = reserveDecode(
        file.path(), c.tileBytes + levelPixels * 4 * (2 * int64_t(c.image->numcomps) + 1));
    if (!opj_decode(c.codec, c.stream, c.image) || !opj_end_decompress(c.codec, c.stream))
        fail(file.path(), decodeFailure(QString::fromLocal8Bit(state.message)));
    QImage image = toImage(*c.image, file.path());
    opj_image_destroy(c.image);
    c.image = nullptr;
    return ChargedImage(std::move(image), std::move(ticket));
}

namespace {

struct ImageDestroyer {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
using ImagePtr = std::unique_ptr<opj_image_t, ImageDestroyer>;

// The picture (RGB32) as OpenJPEG's three 8-bit sRGB components; null when out of memory.
ImagePtr rgbComponents(const QImage& image) {
    const int width = image.width(), height = image.height();
    opj_image_cmptparm_t parms[3];
    std::memset(parms, 0, sizeof parms);
    for (auto& p : parms) {
        p.dx = p.dy = 1;
        p.w = OPJ_UINT32(width);
        p.h = OPJ_UINT32(height);
        p.prec = 8;
        p.sgnd = 0;
    }
    ImagePtr components(opj_image_create(3, parms, OPJ_CLRSPC_SRGB));
    if (!components)
        return components;
    opj_image_t* img = components.get();
    img->x0 = img->y0 = 0;
    img->x1 = OPJ_UINT32(width);
    img->y1 = OPJ_UINT32(height);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            img->comps[0].data[i] = qRed(line[x]);
            img->comps[1].data[i] = qGreen(line[x]);
            img->comps[2].data[i] = qBlue(line[x]);
        }
    }
    return components;
}

opj_cparameters_t losslessParameters(int width, int height) {
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = 0; // lossless
    parameters.cp_disto_alloc = 1;
    parameters.tcp_mct = 1;
    // Every resolution level must keep at least one pixel.
    int levels = 1;
    while (levels < 6 && (std::min(width, height) >> levels) > 0)
        ++levels;
    parameters.numresolution = levels;
    return parameters;
}

// Encodes the components into state.out; false, with OpenJPEG's message in state, on failure.
bool compress(Codec& c, StreamState& state, opj_cparameters_t& parameters, opj_image_t* img,
              Jp2Form form) {
    c.codec = opj_create_compress(form == Jp2Form::File ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    if (!c.codec)
        return false;
    opj_set_error_handler(c.codec, onError, &state);
    opj_set_warning_handler(c.codec, onQuiet, &state);
    opj_set_info_handler(c.codec, onQuiet, &state);
    if (!opj_setup_encoder(c.codec, &parameters, img))
        return false;
    c.stream = opj_stream_create(64 * 1024, OPJ_FALSE);
    if (!c.stream)
        return false;
    opj_stream_set_user_data(c.stream, &state, nullptr);
    opj_stream_set_write_function(c.stream, writeStream);
    opj_stream_set_skip_function(c.stream, skipWriteStream);
    opj_stream_set_seek_function(c.stream, seekStream);
    return opj_start_compress(c.codec, img, c.stream) && opj_encode(c.codec, c.stream) &&
           opj_end_compress(c.codec, c.stream);
}

} // namespace

QByteArray encodeJp2(const QImage& source, Jp2Form form) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const ImagePtr components = rgbComponents(image);
    if (!components)
        throw PictureError(tr_("not enough memory").toStdString());
    opj_cparameters_t parameters = losslessParameters(image.width(), image.height());
    StreamState state;
    QByteArray out;
    state.out = &out;
    Codec c;
    if (!compress(c, state, parameters, components.get(), form))
        throw PictureError(state.message[0] ? state.message : "encoder failure");
    return out;
}

} // namespace picturefile::detail
