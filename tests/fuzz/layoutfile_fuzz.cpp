#include "fuzztargets.h"

#include "engine/datafile.h"
#include "engine/geometry.h"
#include "engine/layoutfile.h"
#include "engine/render.h"

#include <QImage>
#include <QPainter>

namespace fuzz {

int LayoutFile(const uint8_t* data, size_t size) {
    const QString path = ScratchFile(QStringLiteral("layout.qly"), data, size);
    TLayoutFile layout;
    try {
        layout = ReadLayoutFile(path, DefaultLayoutSettings());
    } catch (const DataFileError&) {
        return 0;
    }
    Require(layout.Pictures.size() <= MaxLayoutRecords, "a layout holds at most the limit");
    for (const TPictureRec& rec : layout.Pictures)
        Require(rec.ColSpan >= 1 && rec.RowSpan >= 1 && rec.Rotation >= 0 && rec.Rotation <= 3,
                "spans and turns come back in range");
    const TLayoutSettings& settings = layout.Settings;
    Require(settings.Columns >= 1 && settings.Columns <= 15 && settings.Rows >= 1 &&
                settings.Rows <= 15,
            "the grid comes back in range");

    // The first page as the window then lays it out and draws it, with the values from the
    // file. The pictures' own paths are not followed (they could name any file): each
    // picture stands for one that is not there.
    const QString absent = ScratchFolder() + QStringLiteral("/absent.jpg");
    for (TPictureRec& rec : layout.Pictures)
        if (!rec.isBlank())
            rec.FileName = absent;
    TPageGrid grid;
    int32_t lastPage = 0;
    ClampSpans(layout.Pictures, settings.Columns, settings.Rows);
    PaginatePictures(layout.Pictures, settings.Columns, settings.Rows, grid, lastPage);
    QImage page(300, 400, QImage::Format_RGB32);
    page.fill(Qt::white);
    TRenderContext context(settings, layout.Pictures, grid, lastPage);
    context.Parallel = false;
    QPainter painter(&page);
    TRect rect{0, 0, page.width(), page.height()};
    ApplyMargins(rect, settings);
    RenderPage(painter, rect, 0, TRenderTarget::Image, Qt::white, context);
    return 0;
}

} // namespace fuzz
