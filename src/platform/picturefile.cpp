// The picture file layer's entry points: each file is recognised from its content and
// handed to the library that serves its format (see src/platform/picturefile/), in the
// program or, for the libraries that cannot be trusted with a malformed file, in a helper
// process (decodeclient.cpp).

#include "platform/picturefile.h"

#include "platform/filenames.h"
#include "platform/i18n.h"
#include "platform/picturefile/formats.h"

#include <QFile>
#include <QFileInfo>

namespace picturefile {

using namespace detail;

namespace {

// Unknown content gives the all-zero info with an empty format. Otherwise the header is read
// either by the helper process or by the format's own reader. The format name is then set from the
// detected format in both cases, so it is filled in even when the header itself yielded no size.
PictureInfo probe(const PictureFile& file) {
    const PictureFormat* format = detectFormat(file);
    if (!format)
        return {};
    PictureInfo info;
    if (format->headerReadInHelper()) {
        DecodeCall call;
        call.operation = DecodeOperation::Probe;
        call.path = file.path();
        info = decodeInHelper(call).info;
    } else {
        info = format->readHeader(file);
    }
    info.format = QString::fromLatin1(format->name);
    return info;
}

} // namespace

const QStringList& PictureFileExtensions() {
    return listedExtensions();
}

// Every exception is caught here so that noexcept holds; a failure of any kind comes back as the
// all-zero info.
PictureInfo ProbePicture(const QString& path) noexcept {
    try {
        const PictureFile file(path);
        const PictureInfo info = probe(file);
        // A size that no decoder would accept is no size to lay out either.
        if (info.width <= 0 || info.height <= 0 ||
            int64_t(info.width) * info.height > MaxPicturePixels)
            return {};
        return info;
    } catch (...) {
        return {};
    }
}

namespace {

// reduction is both input and output. On the in-process path it is filled in here, and the decoder
// may record the picture's original size in it, which LoadThumbnail reads afterwards.
// Helper-decoded formats leave it untouched and get only the thumbnail box.
QImage load(const PictureFile& file, const JpegLoad& jpeg, DecodeOperation operation,
            Reduction& reduction) {
    const PictureFormat* format = detectFormat(file);
    if (!format)
        fail(file.path(), tr_("the file is not a picture in a known format"));
    if (format->decodedInHelper()) {
        DecodeCall call;
        call.operation = operation;
        call.path = file.path();
        call.box = jpeg.thumbBox;
        return decodeInHelper(call).image;
    }
    // Pictures read row by row (or decoded whole by Qt) are reduced as a JPEG would be; a
    // thumbnail, fitted into its box afterwards, by any factor.
    reduction.requested = jpeg.requested;
    reduction.requestFor = jpeg.requestFor;
    // Only a thumbnail may be reduced by an arbitrary factor, because it is fitted into its box
    // afterwards. A full load keeps to the JPEG-style factors.
    reduction.anyFactor = operation == DecodeOperation::Thumbnail;
    return format->decode(LoadJob{file, jpeg, reduction});
}

} // namespace

// The request's fields are carried over into a JpegLoad. The reduction record is not used
// afterwards, since a full load returns whatever size the decoder produced.
QImage LoadPicture(const QString& path, const LoadRequest& request) {
    const PictureFile file(path);
    JpegLoad jpeg;
    jpeg.requested = request.requested;
    jpeg.requestFor = request.requestFor;
    jpeg.applyOrientation = request.applyOrientation;
    jpeg.allocate = request.allocate;
    Reduction reduction;
    return load(file, jpeg, DecodeOperation::Load, reduction);
}

QImage LoadThumbnail(const QString& path, QSize box, bool useEmbedded) {
    const PictureFile file(path);
    JpegLoad jpeg;
    jpeg.requested = box;
    jpeg.fast = true;
    jpeg.embeddedThumb = useEmbedded;
    jpeg.thumbBox = box;
    Reduction reduction;
    const QImage image = load(file, jpeg, DecodeOperation::Thumbnail, reduction);
    // When there is no box, or the decoded image already fits inside it, the image is returned as
    // it stands, so a thumbnail is never enlarged.
    if (box.isEmpty() || (image.width() <= box.width() && image.height() <= box.height()))
        return image;
    // A picture reduced while it was read has its edges rounded: the thumbnail takes the
    // shape of the picture itself.
    const QSize shape = reduction.original.isValid() ? reduction.original : image.size();
    return image.scaled(FittedSize(shape, box), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QSize FittedSize(QSize picture, QSize box) {
    // A fax page of 1728 x 32 in a box of 16 x 16 would come out 16 x 0, which is no picture.
    return picture.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage NewPicture(QSize size, QImage::Format format) {
    // The estimate is width x height x bytes per pixel, with each factor at least 1. A 1000 x 1000
    // Format_RGB32 image gives 1000 x 1000 x 4 = 4,000,000 bytes. A 1-bit format gives 1/8 = 0,
    // which is raised to 1.
    const int64_t bytes = int64_t(std::max(size.width(), 1)) * std::max(size.height(), 1) *
                          std::max(QImage::toPixelFormat(format).bitsPerPixel() / 8, 1);
    std::optional<TDecodeBudget::TTicket> ticket = TDecodeBudget::Program().Reserve(bytes);
    if (!ticket) {
        // This rounds up to whole megabytes: 1 byte gives (1 + 1048575) >> 20 = 1, and exactly
        // 1048576 bytes also gives 1.
        const auto megabytes = [](int64_t n) { return QString::number((n + (1 << 20) - 1) >> 20); };
        throw PictureError(
            tr_("An image of %1 x %2 pixels needs %3 MB of memory, more than "
                "the %4 MB that the program sets aside for pictures.")
                .arg(size.width())
                .arg(size.height())
                .arg(megabytes(bytes), megabytes(TDecodeBudget::Program().Capacity()))
                .toStdString());
    }
    QImage image(size, format);
    if (image.isNull())
        throw PictureError(tr_("There is not enough memory for an image of %1 x %2 pixels.")
                               .arg(size.width())
                               .arg(size.height())
                               .toStdString());
    // The reservation ticket is moved into the returned picture, so the budget share lasts as long
    // as the image rather than ending with this function.
    return ChargedImage(std::move(image), std::move(*ticket));
}

JpegData EncodeJpeg(const QImage& image, int quality) {
    if (image.isNull())
        return {};
    return encodeJpegData(image, quality);
}

JpegData ReadJpegAsStored(const QString& path, qint64 maxBytes) {
    try {
        QFile file(path);
        // The file is refused before reading when it is over the limit or shorter than 4 bytes.
        // Four bytes is enough for the two bytes checked below.
        if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes || file.size() < 4)
            return {};
        const QByteArray bytes = file.readAll();
        // A short read shows up as a size mismatch. The first two bytes must be 0xFF 0xD8,
        // otherwise the data is not handed to the JPEG reader at all.
        if (bytes.size() != file.size() || uchar(bytes[0]) != 0xFF || uchar(bytes[1]) != 0xD8)
            return {};
        return jpegAsStored(bytes);
    } catch (...) {
        return {};
    }
}

QList<SaveType> PictureSaveTypes() {
    QList<SaveType> types;
    for (const SaveFormat& format : saveFormats())
        types.append({format.description, format.offeredExtension()});
    return types;
}

void SavePicture(const QImage& image, const QString& path, int jpegQuality) {
    const QString name = QFileInfo(path).fileName();
    const QString ext = LowerExtension(name);
    // The writer is chosen only from the lower-case extension. When the name has no extension, the
    // error message quotes the whole file name instead.
    const SaveFormat* type = saveFormatFor(ext);
    if (!type)
        throw PictureError(tr_("Cannot write the picture \"%1\": pictures cannot be saved as "
                               "\"%2\" files")
                               .arg(path, ext.isEmpty() ? name : ext)
                               .toStdString());
    if (image.isNull())
        throw PictureError(
            tr_("Cannot write the picture \"%1\": the picture is empty").arg(path).toStdString());
    QByteArray bytes;
    try {
        switch (type->writer) {
        case Writer::Jpeg:
            bytes = encodeJpeg(image, jpegQuality);
            break;
        case Writer::Png:
            bytes = encodePng(image);
            break;
        case Writer::Jp2:
            bytes = encodeJp2(image, Jp2Form::File);
            break;
        case Writer::J2k:
            bytes = encodeJp2(image, Jp2Form::CodeStream);
            break;
        case Writer::Qt:
            bytes = encodeWithQt(image, type->name);
            break;
        case Writer::Magick:
            bytes = encodeInHelper(image, type->name);
            break;
        }
    } catch (const PictureError& e) {
        throw PictureError(tr_("Cannot write the picture \"%1\": %2")
                               .arg(path, QString::fromStdString(e.what()))
                               .toStdString());
    }
    // The picture is encoded completely in memory before anything touches the disk, so a failed
    // encode never reaches this write.
    writeFileAtomically(path, bytes);
}

// Example: a 4000 x 3000 picture with a request of 600 x 400. Dividing by 8 gives 500, which is
// below 600. Dividing by 4 gives 1000 x 750, which covers the request, so the result is 4.
int ReductionDenominator(QSize picture, QSize requested) {
    if (requested.width() <= 0 || requested.height() <= 0)
        return 1;
    for (int denom : {8, 4, 2})
        if (picture.width() / denom >= requested.width() &&
            picture.height() / denom >= requested.height())
            return denom;
    return 1;
}

} // namespace picturefile
