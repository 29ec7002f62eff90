#include "platform/picturefile.h"

#include <QFileInfo>
#include <QImageReader>

namespace picturefile {

PictureInfo ProbePicture(const QString& path) noexcept {
    PictureInfo info;
    try {
        if (!QFileInfo(path).isFile())
            return info;
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        const QSize size = reader.size();
        if (!size.isValid())
            return info;
        info.format = QString::fromLatin1(reader.format()).toLower();
        info.width = size.width();
        info.height = size.height();
        switch (reader.imageFormat()) {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
            info.bitsPerSample = 1;
            info.samplesPerPixel = 1;
            break;
        case QImage::Format_Indexed8:
        case QImage::Format_Grayscale8:
            info.bitsPerSample = 8;
            info.samplesPerPixel = 1;
            break;
        case QImage::Format_ARGB32:
        case QImage::Format_RGBA8888:
            info.bitsPerSample = 8;
            info.samplesPerPixel = 4;
            break;
        default:
            info.bitsPerSample = 8;
            info.samplesPerPixel = 3;
            break;
        }
    } catch (...) {
        return PictureInfo{};
    }
    return info;
}

QImage LoadPicture(const QString& path, const LoadRequest& request) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(request.applyOrientation);
    QImage image = reader.read();
    if (image.isNull())
        throw PictureError(QStringLiteral("Cannot read the picture \"%1\": %2")
                               .arg(path, reader.errorString())
                               .toStdString());
    return image;
}

} // namespace picturefile
