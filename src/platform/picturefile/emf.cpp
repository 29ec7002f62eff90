// Enhanced metafiles in the program: the header's frame gives the size; the records are
// drawn only in the helper process (emfdraw.cpp).

#include "platform/picturefile/internal.h"

#include <cmath>

namespace picturefile::detail {

namespace {

constexpr double MetafileDpi = 96.0;

} // namespace

// The frame of the EMR_HEADER record: left, top, right, bottom in 0.01 mm.
QSize emfFrameSize(const QByteArray& h) {
    const auto left = int32_t(le32(h, 24)), top = int32_t(le32(h, 28));
    const auto right = int32_t(le32(h, 32)), bottom = int32_t(le32(h, 36));
    const double w = (double(right) - left) / 2540.0 * MetafileDpi;
    const double h2 = (double(bottom) - top) / 2540.0 * MetafileDpi;
    if (!(w >= 1 && h2 >= 1 && w < 1e6 && h2 < 1e6))
        return {};
    return {int(std::lround(w)), int(std::lround(h2))};
}

PictureInfo probeEmf(const PictureFile& file) {
    const QSize size = emfFrameSize(file.head());
    if (size.isEmpty())
        return {};
    PictureInfo info;
    info.width = size.width();
    info.height = size.height();
    info.bitsPerSample = 8;
    info.samplesPerPixel = 3;
    return info;
}

} // namespace picturefile::detail
