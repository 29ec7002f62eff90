/*
 * Fuzzes the whole picture-file path. The first input byte picks an extension from the program's
 * list, and the rest of the bytes become a scratch file of that name. The file is probed, loaded
 * at a small request, read as stored JPEG data, and thumbnailed. Each result is checked for a
 * plausible size, and a PictureError from a load or a thumbnail counts as a valid refusal.
 */
#include "fuzztargets.h"

#include "platform/picturefile.h"

namespace fuzz {

namespace {

// Every extension that the program lists.
const char* const Extensions[] = {".jpg",   ".jpeg", ".jif", ".png", ".gif", ".bmp", ".dib", ".rle",
                                  ".tif",   ".tiff", ".fax", ".g3n", ".g3f", ".pcx", ".dcx", ".tga",
                                  ".targa", ".vda",  ".icb", ".vst", ".pix", ".psd", ".dcm", ".jp2",
                                  ".j2k",   ".jpc",  ".j2c", ".wmf", ".emf"};

} // namespace

int PictureFile(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The modulo maps any byte to one of the 29 extensions, so byte 30 picks index 1, ".jpeg".
    const char* extension = Extensions[data[0] % std::size(Extensions)];
    const QString path =
        ScratchFile(QStringLiteral("picture") + QLatin1String(extension), data + 1, size - 1);
    using namespace picturefile;
    const PictureInfo info = ProbePicture(path);
    // An empty format means the probe found nothing. Otherwise the area is computed in 64 bits, so
    // a huge claimed width times height cannot wrap before the limit check.
    Require(info.format.isEmpty() || (info.width > 0 && info.height > 0 &&
                                      int64_t(info.width) * info.height <= MaxPicturePixels),
            "a probe reports a size that a picture can have");
    try {
        LoadRequest request;
        request.requested = QSize(100, 100);
        const QImage image = LoadPicture(path, request);
        Require(!image.isNull(), "a load that succeeds gives a picture");
    } catch (const PictureError&) {
    }
    const JpegData asStored = ReadJpegAsStored(path, qint64(1) << 20);
    Require(asStored.isNull() || (asStored.width > 0 && asStored.height > 0 &&
                                  (asStored.components == 1 || asStored.components == 3)),
            "JPEG data taken as stored has a size and grey or colour samples");
    try {
        const QSize box(64, 64);
        const QImage thumbnail = LoadThumbnail(path, box, true);
        Require(!thumbnail.isNull() && thumbnail.width() <= box.width() &&
                    thumbnail.height() <= box.height(),
                "a thumbnail fits its box");
    } catch (const PictureError&) {
    }
    return 0;
}

} // namespace fuzz
