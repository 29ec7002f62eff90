// Enhanced metafiles: libemf2svg turns the records into SVG, which Qt SVG draws at the
// metafile's own size (its frame, in hundredths of a millimetre, at the screen resolution).
// The SVG renderer reads nothing from outside the document.
//
// libemf2svg is opened at run time with its own symbol scope: its libuemf exports a
// wmf_free that would otherwise take the place of libwmf's (ImageMagick's WMF reader) in
// the same process and crash it.

#include "platform/picturefile/internal.h"

#include "platform/i18n.h"

#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <emf2svg.h>
#include <mutex>

namespace picturefile::detail {

namespace {

constexpr double MetafileDpi = 96.0;

using ConvertFunction = decltype(&emf2svg);

// The converter, or null when the library is missing.
ConvertFunction converter() {
    static ConvertFunction function = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        if (void* library = dlopen("libemf2svg.so.1", RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND))
            function = reinterpret_cast<ConvertFunction>(dlsym(library, "emf2svg"));
    });
    return function;
}

// The converter is not known to be re-entrant; one metafile at a time.
std::mutex converterMutex;

// The frame of the EMR_HEADER record: left, top, right, bottom in 0.01 mm.
QSize frameSize(const QByteArray& h) {
    const auto left = int32_t(le32(h, 24)), top = int32_t(le32(h, 28));
    const auto right = int32_t(le32(h, 32)), bottom = int32_t(le32(h, 36));
    const double w = (double(right) - left) / 2540.0 * MetafileDpi;
    const double h2 = (double(bottom) - top) / 2540.0 * MetafileDpi;
    if (!(w >= 1 && h2 >= 1 && w < 1e6 && h2 < 1e6))
        return {};
    return {int(std::lround(w)), int(std::lround(h2))};
}

} // namespace

PictureInfo probeEmf(const PictureFile& file) {
    const QSize size = frameSize(file.head());
    if (size.isEmpty())
        return {};
    PictureInfo info;
    info.format = formatName(Format::Emf);
    info.width = size.width();
    info.height = size.height();
    info.bitsPerSample = 8;
    info.samplesPerPixel = 3;
    return info;
}

QImage loadEmf(const PictureFile& file) {
    const QSize size = frameSize(file.head());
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
    int ok = 0;
    {
        const std::lock_guard<std::mutex> lock(converterMutex);
        ok = convert(bytes.data(), size_t(bytes.size()), &svg, &svgLength, &options);
    }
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
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

} // namespace picturefile::detail
