// Enhanced metafiles: libemf2svg turns the records into SVG, which Qt SVG draws at the
// metafile's own size (its frame, in hundredths of a millimetre, at the screen resolution).
// The SVG renderer reads nothing from outside the document. Runs only in the helper process.
//
// libemf2svg is opened at run time, into its own symbol scope: its libuemf exports a
// wmf_free that would take the place of libwmf's (ImageMagick's WMF reader) were both in the
// global scope. The helper decodes one file per process, so the two never meet there.

#include "platform/picturefile/internal.h"

#include "platform/i18n.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QTransform>
#include <cstdlib>
#include <dlfcn.h>
#include <emf2svg.h>
#include <optional>

namespace picturefile::detail {

namespace {

using ConvertFunction = decltype(&emf2svg);

// The converter, or null when the library is missing.
ConvertFunction converter() {
    void* library = dlopen("libemf2svg.so.1", RTLD_NOW | RTLD_LOCAL);
    return library ? reinterpret_cast<ConvertFunction>(dlsym(library, "emf2svg")) : nullptr;
}

// libemf2svg fits the header's bounds (the device pixels that the records touch, as the
// writer computed them) to the drawing, ignoring the frame. The frame is the picture: a
// metafile whose bounds reach beyond it (below zero, say) came out smaller and off-centre.
// The transform from the drawing's coordinates to the picture's places each device pixel by
// the frame instead, through the reference device's size in pixels and in millimetres (or
// micrometres, more exactly, when the header has them). Empty when the header does not
// allow it (the drawing is then fitted as it comes).
std::optional<QTransform> frameTransform(const QByteArray& h, QSize drawing, QSize picture) {
    const double boundsLeft = int32_t(le32(h, 8)), boundsTop = int32_t(le32(h, 12));
    const double boundsRight = int32_t(le32(h, 16)), boundsBottom = int32_t(le32(h, 20));
    const double frameLeft = int32_t(le32(h, 24)), frameTop = int32_t(le32(h, 28));
    const double frameRight = int32_t(le32(h, 32)), frameBottom = int32_t(le32(h, 36));
    const double devX = le32(h, 72), devY = le32(h, 76);
    double unitX = double(le32(h, 80)) * 100, unitY = double(le32(h, 84)) * 100; // 0.01 mm
    if (le32(h, 4) >= 108 && le32(h, 100) > 0 && le32(h, 104) > 0) {
        unitX = double(le32(h, 100)) / 10;
        unitY = double(le32(h, 104)) / 10;
    }
    if (boundsRight <= boundsLeft || boundsBottom <= boundsTop || frameRight <= frameLeft ||
        frameBottom <= frameTop || devX <= 0 || devY <= 0 || unitX <= 0 || unitY <= 0 ||
        drawing.isEmpty())
        return {};
    // libemf2svg's one scale: drawing width over the bounds' width, for both axes.
    const double scale = drawing.width() / (boundsRight - boundsLeft);
    // Hundredths of a millimetre per device pixel, and picture pixels per hundredth.
    const double perPixelX = unitX / devX, perPixelY = unitY / devY;
    const double toPictureX = picture.width() / (frameRight - frameLeft);
    const double toPictureY = picture.height() / (frameBottom - frameTop);
    return QTransform(perPixelX / scale * toPictureX, 0, 0, perPixelY / scale * toPictureY,
                      (boundsLeft * perPixelX - frameLeft) * toPictureX,
                      (boundsTop * perPixelY - frameTop) * toPictureY);
}

} // namespace

QImage loadEmf(const PictureFile& file) {
    const QSize size = emfFrameSize(file.head());
    if (size.isEmpty())
        fail(file.path(), tr_("the metafile has no size"));
    checkPictureSize(file.path(), size.width(), size.height());
    QByteArray bytes = file.readAll();
    generatorOptions options{};
    options.nameSpace = const_cast<char*>("svg");
    options.verbose = false;
    options.emfplus = true;
    options.svgDelimiter = true;
    options.imgWidth = size.width();
    options.imgHeight = size.height();
    char* svg = nullptr;
    size_t svgLength = 0;
    const ConvertFunction convert = converter();
    if (!convert)
        fail(file.path(), tr_("no reader for enhanced metafiles is installed (libemf2svg)"));
    const int ok = convert(bytes.data(), size_t(bytes.size()), &svg, &svgLength, &options);
    const QByteArray document = svg ? QByteArray(svg, qsizetype(svgLength)) : QByteArray();
    std::free(svg);
    if (!ok || document.isEmpty())
        fail(file.path(), tr_("the metafile cannot be read"));
    QSvgRenderer renderer(document);
    if (!renderer.isValid())
        fail(file.path(), tr_("the metafile cannot be read"));
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        fail(file.path(), tr_("not enough memory"));
    image.fill(Qt::white);
    QPainter painter(&image);
    const std::optional<QTransform> placed =
        frameTransform(file.head(), renderer.defaultSize(), size);
    if (!placed) {
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
        return image;
    }
    painter.setTransform(*placed);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(renderer.defaultSize())));
    return image;
}

} // namespace picturefile::detail
