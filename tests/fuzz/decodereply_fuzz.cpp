/*
 * Reads the input as the helper process's reply three times, once each for probe, load and encode,
 * and each pass starts from the first byte. A PictureError is a refusal, and a load reply that is
 * accepted must carry an image.
 */
#include "fuzztargets.h"

#include "platform/picturefile/internal.h"

#include <cstring>

namespace fuzz {

int DecodeReply(const uint8_t* data, size_t size) {
    using namespace picturefile;
    using namespace picturefile::detail;
    for (const DecodeOperation operation :
         {DecodeOperation::Probe, DecodeOperation::Load, DecodeOperation::Encode}) {
        size_t at = 0;
        const auto read = [&](void* buffer, size_t count) {
            // Since at never passes size, size - at cannot wrap; asking for more than remains
            // returns false without copying, so the reader meets a short reply.
            if (count > size - at)
                return false;
            std::memcpy(buffer, data + at, count);
            at += count;
            return true;
        };
        try {
            const DecodeResult result = readReply(read, operation, QStringLiteral("fuzz"));
            if (operation == DecodeOperation::Load)
                Require(!result.image.isNull(), "an image answer gives a picture");
        } catch (const PictureError&) {
        }
    }
    return 0;
}

} // namespace fuzz
