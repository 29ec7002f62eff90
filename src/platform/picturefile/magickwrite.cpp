// ImageMagick's writers for GIF, PCX, DCX and Targa, in the helper process quillane-decode:
// the picture is the program's own page, handed over on the helper's standard input.

#include "platform/picturefile/internal.h"

#include <Magick++.h>

namespace picturefile::detail {

QByteArray encodeWithMagick(const QImage& source, const char* coder) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    try {
        Magick::Image out(size_t(image.width()), size_t(image.height()), "BGRA", Magick::CharPixel,
                          image.constBits());
        out.matte(false);
        out.quiet(true);
        // Rows are handed over top first. A Targa file says so (origin top left) only when
        // the picture is told so: otherwise it claims the bottom-left origin for them.
        out.orientation(Magick::TopLeftOrientation);
        Magick::Blob blob;
        out.write(&blob, coder);
        return QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
    } catch (const Magick::Exception& e) {
        throw PictureError(magickReason(e.what()).toStdString());
    }
}

} // namespace picturefile::detail
