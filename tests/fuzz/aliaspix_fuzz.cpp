/*
 * Writes the input to a scratch .pix file, probes its header, then loads it twice, once at full
 * size and once with a 16×16 request. A load that returns must give a non-null picture no larger
 * than the probed size. A PictureError at any step is an accepted refusal and ends the input
 * quietly.
 */
#include "fuzztargets.h"

#include "platform/picturefile/internal.h"

namespace fuzz {

int AliasPix(const uint8_t* data, size_t size) {
    using namespace picturefile;
    using namespace picturefile::detail;
    const QString path = ScratchFile(QStringLiteral("picture.pix"), data, size);
    try {
        const detail::PictureFile file(path);
        const PictureInfo info = probeAliasPix(file);
        Require(info.width >= 0 && info.height >= 0, "a probe reports no negative size");
        for (const QSize requested : {QSize(), QSize(16, 16)}) {
            Reduction reduction;
            reduction.requested = requested;
            const QImage image = loadAliasPix(file, reduction);
            Require(!image.isNull(), "a load that succeeds gives a picture");
            // Widening to 64 bits keeps the comparison with the header's size free of int
            // overflow.
            Require(int64_t(image.width()) <= info.width && int64_t(image.height()) <= info.height,
                    "a picture is never larger than its header says");
        }
    } catch (const PictureError&) {
    }
    return 0;
}

} // namespace fuzz
