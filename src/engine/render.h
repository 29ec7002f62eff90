#pragma once

#include "engine/geometry.h"
#include "engine/layoutsettings.h"
#include "engine/macros.h"
#include "engine/pagination.h"
#include "platform/picturefile.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class TBitmapPool;
class TPdfPictureDevice;
class TPictureCache;

// Where a page is drawn. Only the preview marks blank cells, fills the hit list and
// measures; the targets differ otherwise only in how a picture is put on the canvas.
enum class TRenderTarget : uint8_t { Printer = 0, Preview = 1, Pdf = 2, Image = 3 };

// One cell drawn in the preview, in preview pixels.
struct THitRecord {
    int PictureIndex = -1; // the cell's record in the print list (a blank cell's too)
    TRect CellRect;
    TRect PictureRect; // where the bitmap went, shadow margin included; empty for no picture
    int RealWidth = 0; // the drawn picture at output resolution, shadow excluded
    int RealHeight = 0;
};

// The cells of the page on view in the order they were drawn. A deque, so that a
// reference to one entry stays valid while entries are added.
using THitList = std::deque<THitRecord>;

// Empties the hit list and forgets the entry under the mouse (an index into it, or -1).
void ClearHitList(THitList& hits, int& selected);
void AddHitRecord(THitList& hits, int pictureIndex, const TRect& cellRect, const TRect& pictureRect,
                  int realWidth, int realHeight);

// What the preview pass measures for the layout window (output pixels unless said).
struct TPageMeasure {
    int AvailWidth = 0; // the area that margins and the page bands leave for the grid
    int AvailHeight = 0;
    int CellWidth = 0; // one cell less twice the spacing
    int CellHeight = 0;
    int HeaderZoneBottom = 0; // preview pixels: limits of the page band click zones
    int FooterZoneTop = 0;
    bool operator==(const TPageMeasure&) const = default;
};

// A picture that could not be drawn; its cell was drawn without it.
struct TPictureFailure {
    int RecordIndex = -1; // in the print list; -1 for an error not tied to a picture
    QString FileName;
    QString Message;
};

// Everything needed to turn a picture file into the bitmap that a cell draws.
struct TPictureJob {
    QString FileName;
    int StoredWidth = 0;
    int StoredHeight = 0;
    int Rotation = 0;
    bool RotateBestFit = false;
    bool GrowToFit = false;
    bool Shadow = false;
    TRect Area; // what the labels and the shadow leave of the cell
    int Inset = 0;
    int Extent = 0;
    int Resolution = 0;
    QColor Background;
    // The target scales bitmaps on the page (PDF, printer): a decode that covers the picture's
    // rectangle closely is drawn as it is (CoversClosely), not resampled to the rectangle.
    bool ScaledOnPage = false;
    // The picture goes into a PDF as JPEG data, encoded where it is prepared (a worker
    // thread), or the file's own data where that fits as it is (EmbedAsStored); Grey: in
    // shades of grey (a printer set to print so).
    bool Encode = false;
    bool Grey = false;
    bool operator==(const TPictureJob&) const = default;
};

struct TPreparedPicture {
    QImage Bitmap;              // null when there is nothing to draw, or the picture is in Jpeg
    picturefile::JpegData Jpeg; // the picture as JPEG data (jobs that Encode)
    TRect Picture;              // the picture's own rectangle
    TRect DrawRect;             // where the bitmap goes (with the shadow margin)
    int Width = 0;              // picture size after turning (loaded, else as stored)
    int Height = 0;
    QString Error; // empty on success
};

// Loads, turns, fits or crops and shadows a job's picture; a failure is reported in Error,
// never thrown. With a pool, the picture is decoded into one of its buffers. Any thread may
// call it.
TPreparedPicture PreparePicture(const TPictureJob& job, TPictureCache* cache,
                                TBitmapPool* pool = nullptr);

// A picture still being prepared elsewhere: its place from the stored size, nothing to draw
// yet and no error. The preview draws its cell so until the picture has come.
TPreparedPicture PendingPicture(const TPictureJob& job);

// The size a picture of that upright size must be decoded to cover, in the same
// orientation, so that it is never enlarged where it is drawn: its rectangle fitted into the
// job's area (grown to fill: the picture scaled to cover that rectangle before the crop),
// turned back when the picture is turned.
QSize DecodeSizeFor(const TPictureJob& job, QSize picture);

// Pictures prepared before the page that draws them (the outputs decode several pages
// ahead). The renderer asks for each picture in the order it draws them; what has none
// ready is prepared by the renderer itself. Called on the rendering thread only.
class TPictureSupply {
public:
    virtual ~TPictureSupply() = default;
    virtual std::optional<TPreparedPicture> Take(const TPictureJob& job) = 0;
};

// Prepares the pictures of the pages to come on worker threads of its own, in the order they
// are drawn, so that the workers never wait for the drawing thread at a page boundary: a
// page's pictures are usually ready before it is begun. Every picture is prepared once, where
// the renderer would have prepared it (same job, same decode size), and decoded into buffers
// that the pipeline recycles. What is prepared ahead and not yet drawn is bounded: launching
// stops while the estimate of what is held ahead would pass MemoryAhead; one picture is
// always allowed, however large. A picture whose turn has come before a worker began it is
// prepared on the drawing thread.
class TPagePipeline : public TPictureSupply {
public:
    // Pictures prepared and not yet drawn (about 30 photos of 2 x 3 on A4 at 300 dpi, five
    // pages), and the buffers waiting to be used again. A deeper look-ahead, or more or fewer
    // workers than cores, did not hold a loaded machine's share any better (bench/README.md).
    static constexpr qint64 MemoryAhead = qint64(96) << 20;
    static constexpr qint64 IdleBuffers = qint64(32) << 20;

    // jobs: every picture of the output in drawing order (PlanPagePictures of each page).
    TPagePipeline(std::vector<TPictureJob> jobs, TPictureCache* cache);
    // Nothing launched outlives the pipeline: queued work is withdrawn, running work waited
    // for.
    ~TPagePipeline() override;
    TPagePipeline(const TPagePipeline&) = delete;
    TPagePipeline& operator=(const TPagePipeline&) = delete;

    std::optional<TPreparedPicture> Take(const TPictureJob& job) override;

    // What the estimate counts for one picture: its bitmap at the size it is drawn.
    static qint64 Estimate(const TPictureJob& job);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// What a page is drawn from, and what drawing it hands back to the caller.
struct TRenderContext {
    TRenderContext(const TLayoutSettings& settings, const TPictureList& pictures,
                   const TPageGrid& grid, int lastPage);

    const TLayoutSettings& Settings;
    const TPictureList& Pictures; // the list the grid was built from
    // The pages as paginated, which the page is drawn from cell by cell (its own columns and
    // rows); the settings give the cells' size and place.
    const TPageGrid& Grid;
    TMacroEnv Macros; // LastPage and Pictures are set from the above

    // Preview pass only: the output target's vertical resolution and printable area.
    int OutputDpiY = 0;
    int OutputPrintWidth = 0;
    int OutputPrintHeight = 0;
    THitList* Hits = nullptr; // filled by the preview pass when given
    // Decoded pictures kept between renderings (the preview's), or none.
    TPictureCache* Cache = nullptr;
    // Pictures are decoded and prepared on worker threads, drawn in order on the caller's.
    bool Parallel = true;
    // Pictures prepared ahead of the page, or none.
    TPictureSupply* Supply = nullptr;
    // PDF and printer: the device between the painter's PDF writer and the file, which takes
    // pictures as finished JPEG data; none: the writer is given bitmaps.
    TPdfPictureDevice* PdfPictures = nullptr;
    // With PdfPictures: pictures in shades of grey.
    bool GreyPictures = false;
    // Called once per picture cell (the progress bar's step), on the caller's thread.
    std::function<void()> StepProgress;
    // Called by the preview pass once the measurements are stored.
    std::function<void(const TPageMeasure&)> Measured;

    // Results
    TPageMeasure Measure;
    QList<TPictureFailure> Failures;
};

// Where a text stands against its x.
enum class TTextAlign : uint8_t { Left, Right, Centre };

// Writes the text with its top-left corner at (x, y), its top-right corner, or centred on x.
// With a solid brush the text stands on a box of the brush colour; the pen gives its colour.
void DrawAlignedText(QPainter& painter, int x, int y, const QString& text, TTextAlign alignment);

// Draws the page's header and footer and its cells into the page rectangle (the printable
// area less the margins). The canvas's font resolution is its device's logical resolution.
// It neither fills the background nor starts or ends pages. A picture that fails leaves
// its cell without the picture and is listed in context.Failures; nothing is thrown.
void RenderPage(QPainter& painter, const TRect& page, int pageIndex, TRenderTarget target,
                QColor background, TRenderContext& context);

// The jobs of the page's pictures, in the order RenderPage asks for them, planned as it
// plans them (the painter's font and pen are left changed; nothing is drawn).
std::vector<TPictureJob> PlanPagePictures(QPainter& painter, const TRect& page, int pageIndex,
                                          TRenderTarget target, QColor background,
                                          const TRenderContext& context);

// The layout rules the renderer follows, for callers and tests that need them alone.

// Spacing taken off each side of a cell of cellWidth x cellHeight pixels; never so much that
// the cell keeps no pixel for its picture.
void CellSpacing(const TLayoutSettings& settings, int cellWidth, int cellHeight, int& spacingX,
                 int& spacingY);

struct TGridLayout {
    int Left = 0; // top-left corner of the grid
    int Top = 0;
    int CellWidth = 0; // one column / row, spacing included
    int CellHeight = 0;
    int SpacingX = 0;
    int SpacingY = 0;
    // The rectangle of a block starting at that column and row.
    TRect cellRect(int column, int row, int colSpan, int rowSpan) const;
};

// The grid in the page rectangle between the page header and footer bands (their heights).
TGridLayout ComputeGridLayout(const TLayoutSettings& settings, const TRect& page, int headerBand,
                              int footerBand);

// Quarter turns that make a picture match the orientation of its area (0 or 1).
int BestFitTurns(int pw, int ph, int aw, int ah);

// The picture's rectangle in the area, aspect kept, inset by the frame; without a picture
// size (0) the area less the inset.
TRect FitPictureRect(const TRect& area, int pw, int ph, int inset);

// Where a cell's label lines go: from Left to Right, at the top (header) or the bottom
// (footer) given by Y; Opaque when written on a box of the background colour.
struct TLabelAnchor {
    int Left = 0;
    int Y = 0;
    int Right = 0;
    bool Opaque = true;
    bool operator==(const TLabelAnchor&) const = default;
};

// lineHeight: one line of the cell header's or footer's font; frameInset: the room kept for
// the frame; shadow: the shadow's extent.
TLabelAnchor HeaderAnchor(const TLayoutSettings& settings, const TRect& cell, const TRect& picture,
                          int lineHeight, int frameInset, int shadow);
TLabelAnchor FooterAnchor(const TLayoutSettings& settings, const TRect& cell, const TRect& picture,
                          int lines, int lineHeight, int frameInset, int shadow);
