#pragma once

// Colour conversion shared by the decoders whose libraries hand out luma and chroma samples
// as stored (DICOM's YBR_FULL and YBR_FULL_422, JPEG 2000 in sYCC).

#include <algorithm>
#include <cmath>

namespace picturefile::detail {

struct Rgb8 {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// Full-range YCbCr (the JFIF equations, chroma centred on 128), 8 bits a sample.
inline Rgb8 ycbcrToRgb(int luma, int cb, int cr) {
    const double b = cb - 128.0, r = cr - 128.0;
    const auto channel = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
    return {channel(luma + 1.402 * r), channel(luma - 0.344136 * b - 0.714136 * r),
            channel(luma + 1.772 * b)};
}

} // namespace picturefile::detail
