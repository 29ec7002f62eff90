// Alias PIX pictures, read here: ImageMagick reads no picture from the 8-bit grey ones that
// GIMP writes, and the format is small enough to need no library.
//
// A header of five big-endian 16-bit numbers (width, height, the first pixel's place on a
// screen, bits a pixel: 24 or 8), then runs from the top row down: a count (1 to 255), then
// blue, green and red, or the one grey value. A run may go on into the next row.

#include "platform/picturefile/internal.h"

#include "platform/i18n.h"

#include <algorithm>

namespace picturefile::detail {

namespace {

constexpr int HeaderBytes = 10;

// The file's bytes from an offset on, read in blocks.
class ByteStream {
public:
    ByteStream(const PictureFile& file, int64_t at) : file_(file), at_(at) {}

    // False at the end of the file.
    bool next(uint8_t& byte) {
        if (pos_ == block_.size()) {
            block_.resize(BlockBytes);
            block_.resize(qsizetype(file_.readAt(at_, block_.data(), BlockBytes)));
            at_ += block_.size();
            pos_ = 0;
            if (block_.isEmpty())
                return false;
        }
        byte = uint8_t(block_[pos_++]);
        return true;
    }

private:
    static constexpr int BlockBytes = 1 << 16;
    const PictureFile& file_;
    int64_t at_;
    QByteArray block_;
    qsizetype pos_ = 0;
};

struct PixHeader {
    int64_t width = 0, height = 0;
    int bits = 0;
};

PixHeader headerOf(const QByteArray& head) {
    if (head.size() < HeaderBytes)
        return {};
    return {be16(head, 0), be16(head, 2), int(be16(head, 8))};
}

} // namespace

PictureInfo probeAliasPix(const PictureFile& file) {
    const PixHeader h = headerOf(file.head());
    if (h.width <= 0 || h.height <= 0 || (h.bits != 8 && h.bits != 24))
        return {};
    PictureInfo info;
    info.width = int(h.width);
    info.height = int(h.height);
    info.bitsPerSample = 8;
    info.samplesPerPixel = h.bits / 8;
    return info;
}

QImage loadAliasPix(const PictureFile& file, const Reduction& reduction) {
    const PixHeader h = headerOf(file.head());
    if (h.bits != 8 && h.bits != 24)
        fail(file.path(), decodeFailure({}));
    checkPictureSize(file.path(), h.width, h.height);
    // Each run covers at most 255 pixels: a file too short for the picture is refused before
    // any memory is taken for it.
    const int runBytes = h.bits == 24 ? 4 : 2;
    const int64_t pixels = h.width * h.height;
    if ((file.size() - HeaderBytes) / runBytes * 255 < pixels)
        fail(file.path(), tr_("the file is truncated"));
    const QSize size(int(h.width), int(h.height));
    const int factor = reduction.factorFor(size);
    TDecodeBudget::TTicket ticket = reserveDecode(file.path(), RowReducer::bytesFor(size, factor) +
                                                                   h.width * int64_t(sizeof(QRgb)));
    RowReducer reducer(size.width(), size.height(), factor, QImage::Format_RGB32);
    if (reducer.isNull())
        fail(file.path(), tr_("not enough memory"));
    std::vector<QRgb> row(static_cast<size_t>(h.width));
    ByteStream in(file, HeaderBytes);
    int count = 0;
    QRgb colour = 0;
    for (int64_t y = 0; y < h.height; ++y) {
        for (QRgb& pixel : row) {
            while (count == 0) { // a run of none covers nothing
                uint8_t run[4];
                for (int i = 0; i < runBytes; ++i)
                    if (!in.next(run[i]))
                        fail(file.path(), tr_("the file is truncated"));
                count = run[0];
                colour = h.bits == 24 ? qRgb(run[3], run[2], run[1]) : qRgb(run[1], run[1], run[1]);
            }
            pixel = colour;
            --count;
        }
        reducer.addRow(reinterpret_cast<const uchar*>(row.data()));
    }
    return ChargedImage(std::move(reducer.image()), std::move(ticket));
}

} // namespace picturefile::detail
