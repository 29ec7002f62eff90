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
#include <cstdlib>
#include <dlfcn.h>
#include <emf2svg.h>

namespace picturefile::detail {

namespace {

using ConvertFunction = decltype(&emf2svg);

// The converter, or null when the library is missing.
ConvertFunction converter() {
    void* library = dlopen("libemf2svg.so.1", RTLD_NOW | RTLD_LOCAL);
    return library ? reinterpret_cast<ConvertFunction>(dlsym(library, "emf2svg")) : nullptr;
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
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

} // namespace picturefile::detail
