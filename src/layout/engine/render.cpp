/*
 * Draws one page of the print list through a QPainter: page header and footer texts first, then a
 * grid of cells whose size follows from the settings and those text heights. DrawPage plans every
 * cell on the calling thread (label texts, heights, the area left for the picture), then TPreparer
 * hands out prepared bitmaps in plan order, loading them on pool threads a few cells ahead where
 * allowed. Each picture is then drawn with its labels and an optional frame. In preview the page
 * also reports output-resolution measures and fills the hit list. Errors go to context.Failures
 * instead of propagating.
 */
#include "layout/engine/render.h"

#include "layout/engine/colorvalue.h"
#include "layout/engine/picturedraw.h"
#include "layout/engine/rounding.h"
#include "platform/i18n.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QRunnable>
#include <QThreadPool>
#include <algorithm>
#include <array>
#include <exception>
#include <future>
#include <memory>
#include <utility>
#include <vector>

void ClearHitList(THitList& hits, int& selected) {
    // -1 marks no selection, so no stale index points into the emptied list.
    hits.clear();
    selected = -1;
}

// Blank cells and cells without room pass an empty picture rectangle and a real size of 0 x 0.
void AddHitRecord(THitList& hits, int pictureIndex, const TRect& cellRect,
                  const TRect& pictureRect, int realWidth, int realHeight) {
    hits.push_back({pictureIndex, cellRect, pictureRect, realWidth, realHeight});
}

TRenderContext::TRenderContext(const TLayoutSettings& settings, const TPictureList& pictures,
                               const TPageGrid& grid, int lastPage)
    : Settings(settings), Pictures(pictures), Grid(grid) {
    // Macros keeps the address of the list passed in, so that list must outlive any macro
    // expansion through this context.
    Macros.LastPage = lastPage;
    Macros.Pictures = &pictures;
}

// Alignment 0 puts the text's left edge at x, 1 its right edge, 2 its middle; any other value
// draws nothing. y is the top of the text, so the baseline is y plus the ascent. Example: width
// 80, x 200, alignment 2 gives left 160.
void DrawAlignedText(QPainter& painter, int x, int y, const QString& text, int alignment) {
    const QFontMetrics metrics = painter.fontMetrics();
    const int w = metrics.horizontalAdvance(text);
    int left;
    switch (alignment) {
    case 0:
        left = x;
        break;
    case 1:
        left = x - w;
        break;
    case 2:
        left = x - w / 2;
        break;
    default:
        return;
    }
    // A solid brush (set by UseTextBox for opaque labels) paints a box of advance width by line
    // height behind the text.
    if (painter.brush().style() == Qt::SolidPattern)
        painter.fillRect(QRect(left, y, w, metrics.height()), painter.brush().color());
    painter.drawText(QPoint(left, y + metrics.ascent()), text);
}

// Custom spacing takes separate percentages per axis, rounded half to even; otherwise the one
// Spacing percentage applies to both. Example: custom, cw 1000, CustomSpacingX 3 gives sx 30.
void CellSpacing(const TLayoutSettings& settings, int cw, int ch, int& sx, int& sy) {
    if (settings.CustomSpacing) {
        sx = RoundHalfEven(cw * settings.CustomSpacingX / 100.0);
        sy = RoundHalfEven(ch * settings.CustomSpacingY / 100.0);
    } else {
        sx = PercentOf(cw, settings.Spacing);
        sy = PercentOf(ch, settings.Spacing);
    }
}

// A block spanning colSpan x rowSpan cells, inset by the spacing on every side. Example: Left 0,
// CellWidth 300, SpacingX 10, column 1, colSpan 2 gives left 310 and right 890.
TRect TGridLayout::cellRect(int column, int row, int colSpan, int rowSpan) const {
    return {Left + column * CellWidth + SpacingX, Top + row * CellHeight + SpacingY,
            Left + column * CellWidth + colSpan * CellWidth - SpacingX,
            Top + row * CellHeight + rowSpan * CellHeight - SpacingY};
}

// The grid starts below the header band hb and shares the height left after hb and fb. Counts
// below 1 count as 1. Integer division leaves any remainder unused at the right and bottom.
TGridLayout ComputeGridLayout(const TLayoutSettings& settings, const TRect& page, int hb, int fb) {
    TGridLayout grid;
    grid.Left = page.Left;
    grid.Top = page.Top + hb;
    grid.CellWidth = page.width() / std::max(1, settings.Columns);
    grid.CellHeight = (page.height() - hb - fb) / std::max(1, settings.Rows);
    CellSpacing(settings, grid.CellWidth, grid.CellHeight, grid.SpacingX, grid.SpacingY);
    return grid;
}

int BestFitTurns(int pw, int ph, int aw, int ah) {
    // One quarter turn when the picture and the area differ in orientation; a side of equal length
    // on either never turns. Example: 4000 x 3000 in a 500 x 800 area gives 1.
    return (pw > ph && aw < ah) || (pw < ph && aw > ah) ? 1 : 0;
}

namespace {

// The picture is bound by the area's width (else by its height, also for equal ratios).
bool WidthBound(int pw, int ph, int aw, int ah) {
    // Aspect ratios are compared in double; callers make sure ph and ah are nonzero.
    return static_cast<double>(pw) / ph > static_cast<double>(aw) / ah;
}

} // namespace

// Scales the picture to the bound side of the area less the inset on both ends, keeps its ratio
// for the other side, and centres it there. Example: area 600 x 400, picture 3000 x 1000, inset 5:
// width-bound, dw 590, dh round(196.67) = 197, ox 5, oy (400 - 197) / 2 + 5 = 106.
TRect FitPictureRect(const TRect& area, int pw, int ph, int inset) {
    const int aw = area.width(), ah = area.height();
    // Any degenerate size falls back to the whole area less the inset, so no division by zero
    // happens.
    if (pw <= 0 || ph <= 0 || aw <= 0 || ah <= 0)
        return area.inflated(-inset);
    int dw, dh, ox, oy;
    if (WidthBound(pw, ph, aw, ah)) {
        dw = aw - 2 * inset;
        dh = RoundHalfEven(static_cast<double>(dw) / pw * ph);
        ox = inset;
        oy = (ah - dh) / 2 + inset;
    } else {
        dh = ah - 2 * inset;
        dw = RoundHalfEven(static_cast<double>(dh) / ph * pw);
        oy = inset;
        ox = (aw - dw) / 2 + inset;
    }
    return {area.Left + ox, area.Top + oy, area.Left + ox + dw, area.Top + oy + dh};
}

// Y is the top of the header text. Inside the picture the labels stand on no box, 1 pixel in from
// each side. Otherwise they sit on a box, either at the cell top or above the picture by the
// header height, the inset and the shadow.
TLabelAnchor HeaderAnchor(const TLayoutSettings& settings, const TRect& cell, const TRect& picture,
                          int hh, int inset, int shadow) {
    if (settings.InsidePictureH)
        return {picture.Left + 1, picture.Top, picture.Right - 1, false};
    if (settings.AlignToCellH)
        return {cell.Left, cell.Top, cell.Right, true};
    return {picture.Left, picture.Top - hh - inset - shadow, picture.Right, true};
}

// Y is the line below the footer texts; DrawCellLabels draws the lines upward from it. Outside the
// picture, Y is pushed down by all footer lines so that the first line starts just below the
// picture's inset and shadow.
TLabelAnchor FooterAnchor(const TLayoutSettings& settings, const TRect& cell, const TRect& picture,
                          int lines, int fh, int inset, int shadow) {
    if (settings.InsidePictureF)
        return {picture.Left + 1, picture.Bottom, picture.Right - 1, false};
    if (settings.AlignToCellF)
        return {cell.Left, cell.Bottom, cell.Right, true};
    return {picture.Left, picture.Bottom + inset + lines * fh + shadow, picture.Right, true};
}

namespace {

// Everything a worker needs to turn a picture file into the bitmap that is drawn.
struct TPictureJob {
    QString FileName;
    // The size recorded in the record; used when the file yields no size.
    int StoredWidth = 0;
    int StoredHeight = 0;
    // In quarter turns; Turns normalises negative values.
    int Rotation = 0;
    bool RotateBestFit = false;
    bool GrowToFit = false;
    bool Shadow = false;
    TRect Area;
    int Inset = 0;
    // Shadow extent in device pixels at Resolution dots per inch.
    int Extent = 0;
    int Resolution = 0;
    QColor Background;
};

// Travels by value from a worker to the drawing thread, through the plan's promise.
struct TPreparedPicture {
    QImage Bitmap;  // null when there is nothing to draw
    TRect Picture;  // the picture's own rectangle
    TRect DrawRect; // where the bitmap goes (with the shadow margin)
    int Width = 0;  // picture size after turning (loaded, else as stored)
    int Height = 0;
    QString Error; // empty on success
};

// Best fit ignores the record's own rotation. Otherwise the value is brought into 0..3, so -1
// gives 3.
int Turns(const TPictureJob& job, int pw, int ph) {
    if (job.RotateBestFit)
        return BestFitTurns(pw, ph, job.Area.width(), job.Area.height());
    return ((job.Rotation % 4) + 4) % 4;
}

// Where the picture goes for a size (the loaded one, or the stored one when loading failed).
void PlacePicture(const TPictureJob& job, TPreparedPicture& out, int pw, int ph) {
    // Turns are decided on the unturned size; odd turns swap the sides, so fitting uses the turned
    // shape.
    const int q = Turns(job, pw, ph);
    if (q % 2)
        std::swap(pw, ph);
    out.Width = pw;
    out.Height = ph;
    // Grow-to-fit fills the inset area whatever the ratio; PreparePicture later crops the bitmap
    // to it.
    out.Picture =
        job.GrowToFit ? job.Area.inflated(-job.Inset) : FitPictureRect(job.Area, pw, ph, job.Inset);
}

// Pictures are drawn opaque, as a bitmap without transparency would be: what is
// transparent shows white.
QImage Opaque(const QImage& image) {
    // Already opaque 32-bit images are returned untouched. Images without alpha are only
    // converted. Images with alpha are composited over white.
    if (image.format() == QImage::Format_RGB32)
        return image;
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

TPreparedPicture PreparePicture(const TPictureJob& job, TPictureCache* cache) {
    TPreparedPicture out;
    try {
        QImage bitmap;
        // The stored size is passed in for LoadPictureSized to replace with the loaded one, so
        // placement works even if decoding yields nothing.
        int pw = job.StoredWidth, ph = job.StoredHeight;
        LoadPictureSized(job.FileName, bitmap, job.Area.width(), job.Area.height(), pw, ph,
                         job.RotateBestFit || job.GrowToFit, cache);
        // No usable size: no bitmap, no picture rectangle and no error, so DrawPage draws neither
        // picture nor labels.
        if (pw <= 0 || ph <= 0)
            return out;
        PlacePicture(job, out, pw, ph);
        if (!out.Picture.hasArea())
            return out;
        // Flattening comes before turning, and turning before crop and reduction, because
        // out.Picture is already in the turned orientation.
        bitmap = Opaque(bitmap);
        RotateBitmap(bitmap, 90 * Turns(job, pw, ph));
        if (job.GrowToFit)
            CropBitmapToRect(bitmap, out.Picture);
        ReduceBitmapToRect(bitmap, out.Picture);
        // AddSoftShadow may grow DrawRect by the shadow margin around Picture.
        out.DrawRect = out.Picture;
        if (job.Shadow)
            AddSoftShadow(bitmap, out.DrawRect, job.Resolution, job.Extent, job.Background);
        out.Bitmap = std::move(bitmap);
    } catch (const std::exception& e) {
        out.Error = QString::fromStdString(e.what());
    } catch (...) {
        out.Error = tr_("Unknown error");
    }
    // After a failure the bitmap is dropped and the picture is placed by its stored size, so
    // labels, frame and hit record still get a rectangle.
    if (!out.Error.isEmpty()) {
        out.Bitmap = QImage();
        PlacePicture(job, out, job.StoredWidth, job.StoredHeight);
    }
    return out;
}

// The text height of a text in the painter's font: its line height, 0 when empty.
int TextHeight(const QPainter& painter, const QString& text) {
    return text.isEmpty() ? 0 : painter.fontMetrics().height();
}

// The pen also becomes the text colour; DrawFrame resets it before drawing.
void UseFont(QPainter& painter, const TLabelFont& font, int dpi) {
    painter.setFont(LabelFont(font, dpi));
    painter.setPen(ColorFromValue(font.Color));
}

// Opaque text stands on a box of the background colour; transparent text on nothing.
void UseTextBox(QPainter& painter, bool opaque, QColor background) {
    // DrawAlignedText reads this brush's style to decide whether to paint the box.
    if (opaque)
        painter.setBrush(QBrush(background, Qt::SolidPattern));
    else
        painter.setBrush(Qt::NoBrush);
}

// One cell of the page, as far as it is known before its picture is loaded.
struct TCellPlan {
    int RecordIndex = -1;
    TRect Cell;
    std::array<QString, 3> Header;
    std::array<QString, 3> Footer;
    int HeaderHeight = 0; // hh
    int FooterHeight = 0; // fh
    int FooterLines = 1;  // n
    // The cell less the header and footer bands (unless labels go inside the picture), shrunk by
    // the shadow extent on every side.
    TRect Area;
    int RealWidth = 0; // preview: the real size before the picture is fitted
    int RealHeight = 0;
    // False when no area is left; such a cell gets no preparation and no picture.
    bool HasRoom = false;
    TPictureJob Job;
    // Work handed to the pool; owned here, so that it can be withdrawn while queued.
    std::unique_ptr<QRunnable> Task;
    // Shared with the queued task, so the worker's result reaches the future wherever the plan
    // lives.
    std::shared_ptr<std::promise<TPreparedPicture>> Promise;
    std::future<TPreparedPicture> Prepared;
};

// The label lines of a picture: its own texts taken literally, else the templates expanded.
std::array<QString, 3> LabelLines(const TPictureRec& rec, int first,
                                  const std::array<const QString*, 3>& templates,
                                  const TMacroEnv& env) {
    // first is 0 for the header texts and 3 for the footer texts, so LabelTexts must hold at least
    // first + 3 entries. A record's own non-empty text wins over the expanded template.
    std::array<QString, 3> lines;
    for (int k = 0; k < 3; ++k) {
        const QString& own = rec.LabelTexts[static_cast<size_t>(first + k)];
        lines[static_cast<size_t>(k)] =
            own.isEmpty() ? ExpandPictureMacros(rec, *templates[static_cast<size_t>(k)], env) : own;
    }
    return lines;
}

// The tallest line in the current font; 0 when all three are empty.
int LinesHeight(const QPainter& painter, const std::array<QString, 3>& lines) {
    int height = 0;
    for (const QString& line : lines)
        height = std::max(height, TextHeight(painter, line));
    return height;
}

// A line of exactly one blank keeps its height but prints nothing.
void DropBlankLines(std::array<QString, 3>& lines) {
    for (QString& line : lines)
        if (line == QStringLiteral(" "))
            line.clear();
}

// Runs the preparation of pictures on worker threads, at most a few ahead of the one
// being drawn, so that the bitmaps waiting to be drawn stay few. A picture whose turn has
// come before a worker took it up is prepared on the caller's thread, so a rendering never
// waits on a busy pool (also when it runs on one of the pool's own threads).
class TPreparer {
public:
    // The window is one more than the pool's thread count, and at least 2. Example: 4 threads give
    // 5, so take(0) launches plans 0 to 5. When parallel is false nothing is launched and every
    // picture is prepared on the caller's thread.
    TPreparer(std::vector<TCellPlan>& plans, TPictureCache* cache, bool parallel)
        : plans_(plans), cache_(cache), parallel_(parallel), pool_(QThreadPool::globalInstance()),
          window_(static_cast<size_t>(std::max(2, pool_->maxThreadCount() + 1))) {}

    // Nothing launched outlives the rendering: queued work is withdrawn, running work
    // is waited for.
    ~TPreparer() {
        // Waiting is needed because each plan owns its runnable, and DrawPage declares the
        // preparer after the plans, so this runs before they are destroyed.
        for (TCellPlan& plan : plans_)
            if (plan.Prepared.valid()) {
                withdraw(plan);
                if (plan.Prepared.valid())
                    plan.Prepared.wait();
            }
    }

    TPreparedPicture take(size_t index) {
        // Launches ahead before withdrawing this plan, so workers keep busy while the caller
        // prepares its own picture.
        while (parallel_ && next_ < plans_.size() && next_ <= index + window_)
            launch(next_++);
        TCellPlan& plan = plans_[index];
        withdraw(plan);
        // Still valid means a worker started or finished it; get blocks until it is done and
        // leaves the future invalid, so the destructor skips it.
        if (plan.Prepared.valid())
            return plan.Prepared.get();
        return PreparePicture(plan.Job, cache_);
    }

private:
    void launch(size_t index) {
        TCellPlan& plan = plans_[index];
        // Nothing is launched for these; if taken they are prepared on the caller's thread.
        if (!plan.HasRoom || plan.Job.FileName.isEmpty())
            return;
        plan.Promise = std::make_shared<std::promise<TPreparedPicture>>();
        plan.Prepared = plan.Promise->get_future();
        // The job is copied into the task, so a worker never reads the plan vector.
        plan.Task.reset(QRunnable::create([promise = plan.Promise, job = plan.Job, cache = cache_] {
            promise->set_value(PreparePicture(job, cache));
        }));
        // With auto-deletion off, the pool never frees the runnable, and the pointer stays valid
        // for tryTake until the plan releases it.
        plan.Task->setAutoDelete(false);
        pool_->start(plan.Task.get());
    }

    // Takes a picture that no worker has started back from the pool; it is then
    // prepared where it is needed.
    void withdraw(TCellPlan& plan) {
        // tryTake succeeds only for work not yet started. The future must then be reset: its
        // promise will never be set, and waiting on it would block forever.
        if (plan.Task && pool_->tryTake(plan.Task.get()))
            plan.Prepared = {};
    }

    std::vector<TCellPlan>& plans_;
    TPictureCache* cache_;
    bool parallel_;
    QThreadPool* pool_;
    size_t window_;
    size_t next_ = 0;
};

// The real size of a picture at output resolution (preview), finished from the size
// before fitting by the same rule that fitted the picture.
void FinishRealSize(const TLayoutSettings& s, const TCellPlan& plan, int pw, int ph, int fi,
                    int& rw, int& rh) {
    // pw and ph are the turned size. The bound side is decided on the screen area, as in
    // FitPictureRect, but the real sizes are scaled. Example: real 1200 wide, picture 3000 x 1000
    // width-bound, fi 0 gives real height 400.
    rw = plan.RealWidth;
    rh = plan.RealHeight;
    if (s.GrowToFit) {
        rw -= 2 * fi;
        rh -= 2 * fi;
    } else if (pw <= 0 || ph <= 0) {
        rw = rh = 0;
    } else if (WidthBound(pw, ph, plan.Area.width(), plan.Area.height())) {
        rw -= 2 * fi;
        rh = RoundHalfEven(static_cast<double>(rw) / pw * ph);
    } else {
        rh -= 2 * fi;
        rw = RoundHalfEven(static_cast<double>(rh) / ph * pw);
    }
}

void DrawPicture(QPainter& painter, TRenderTarget target, const TPreparedPicture& prepared) {
    if (prepared.Bitmap.isNull())
        return;
    // PDF output gets the bitmap through DrawBitmapToPdf; other targets stretch it onto the
    // canvas.
    if (target == TRenderTarget::Pdf)
        DrawBitmapToPdf(painter, prepared.Bitmap, prepared.DrawRect);
    else
        StretchBitmapToCanvas(painter, prepared.DrawRect, prepared.Bitmap);
}

void DrawCellLabels(QPainter& painter, const TLayoutSettings& s, const TCellPlan& plan,
                    const TRect& picture, int fi, int shadow, int dpi, QColor background) {
    const TRect& cell = plan.Cell;
    UseFont(painter, s.FontCH, dpi);
    const TLabelAnchor head = HeaderAnchor(s, cell, picture, plan.HeaderHeight, fi, shadow);
    UseTextBox(painter, head.Opaque, background);
    // Headers 1, 2 and 3 are left-, centre- and right-aligned on the anchor's left, middle and
    // right.
    const std::array<int, 3> headX{head.Left, (head.Left + head.Right) / 2, head.Right};
    for (int k = 0; k < 3; ++k)
        if (!plan.Header[static_cast<size_t>(k)].isEmpty())
            DrawAlignedText(painter, headX[static_cast<size_t>(k)], head.Y,
                            plan.Header[static_cast<size_t>(k)], k == 0 ? 0 : (k == 1 ? 2 : 1));

    UseFont(painter, s.FontCF, dpi);
    const int n = plan.FooterLines, fh = plan.FooterHeight;
    const TLabelAnchor foot = FooterAnchor(s, cell, picture, n, fh, fi, shadow);
    UseTextBox(painter, foot.Opaque, background);
    const int middle = (foot.Left + foot.Right) / 2;
    for (int k = 0; k < 3; ++k) {
        const QString& line = plan.Footer[static_cast<size_t>(k)];
        if (line.isEmpty())
            continue;
        if (s.MultilineCF) {
            // Multiline stacks line k at n - k line heights above Y. Example: n 3, fh 20: lines at
            // Y - 60, Y - 40, Y - 20. An AlignCF other than 0, 1 or 2 draws nothing.
            const int y = foot.Y - (n - k) * fh;
            if (s.AlignCF == 0)
                DrawAlignedText(painter, foot.Left, y, line, 0);
            else if (s.AlignCF == 1)
                DrawAlignedText(painter, foot.Right, y, line, 1);
            else if (s.AlignCF == 2)
                DrawAlignedText(painter, middle, y, line, 2);
        } else {
            // Single-line footers share one row, placed like the headers.
            const std::array<int, 3> x{foot.Left, middle, foot.Right};
            DrawAlignedText(painter, x[static_cast<size_t>(k)], foot.Y - fh, line,
                            k == 0 ? 0 : (k == 1 ? 2 : 1));
        }
    }
}

void DrawFrame(QPainter& painter, const TRect& picture) {
    // A zero-width pen is cosmetic, one device pixel on any target. The brush is cleared so the
    // picture is not painted over.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(
        QRect(picture.Left - 1, picture.Top - 1, picture.width() + 1, picture.height() + 1));
}

void DrawBlankCell(QPainter& painter, const QPen& pen, const TRect& cell) {
    if (!cell.hasArea())
        return;
    // Blank cells use the caller's pen, a grey diagonal hatch and a transparent background mode,
    // so what lies under the hatch gaps stays visible.
    painter.setPen(pen);
    painter.setBrush(QBrush(QColor(0xC0, 0xC0, 0xC0), Qt::BDiagPattern));
    painter.setBackgroundMode(Qt::TransparentMode);
    // Width and height less 1 keep the outline inside the cell.
    painter.drawRect(QRect(cell.Left, cell.Top, cell.width() - 1, cell.height() - 1));
}

} // namespace

namespace {

void DrawPage(QPainter& painter, const TRect& page, int pageIndex, TRenderTarget target,
              QColor background, TRenderContext& context) {
    const TLayoutSettings& s = context.Settings;
    const bool preview = target == TRenderTarget::Preview;
    const int dpi = std::max(1, painter.device()->logicalDpiY());
    // Saved before UseFont changes the pen; blank cells are drawn with it.
    const QPen callerPen = painter.pen();
    const int columns = std::max(1, s.Columns);
    const int rows = std::max(1, s.Rows);
    const TMacroEnv& env = context.Macros;

    // Page header and footer, each text on a box of the background colour.
    const QString p1 = ExpandPageMacros(s.TextPH1, pageIndex, env);
    const QString p2 = ExpandPageMacros(s.TextPH2, pageIndex, env);
    const QString p3 = ExpandPageMacros(s.TextPH3, pageIndex, env);
    UseFont(painter, s.FontPH, dpi);
    UseTextBox(painter, true, background);
    // 0 when all three headers are empty, so the grid then starts at the page top.
    const int hb =
        std::max({TextHeight(painter, p1), TextHeight(painter, p2), TextHeight(painter, p3)});
    if (!p1.isEmpty())
        DrawAlignedText(painter, page.Left, page.Top, p1, 0);
    if (!p2.isEmpty())
        DrawAlignedText(painter, page.Left + page.width() / 2, page.Top, p2, 2);
    if (!p3.isEmpty())
        DrawAlignedText(painter, page.Right, page.Top, p3, 1);

    const QString f1 = ExpandPageMacros(s.TextPF1, pageIndex, env);
    const QString f2 = ExpandPageMacros(s.TextPF2, pageIndex, env);
    const QString f3 = ExpandPageMacros(s.TextPF3, pageIndex, env);
    UseFont(painter, s.FontPF, dpi);
    // Footers are drawn from page.Bottom - fb, the top of the footer band.
    const int fb =
        std::max({TextHeight(painter, f1), TextHeight(painter, f2), TextHeight(painter, f3)});
    if (!f1.isEmpty())
        DrawAlignedText(painter, page.Left, page.Bottom - fb, f1, 0);
    if (!f2.isEmpty())
        DrawAlignedText(painter, page.Left + page.width() / 2, page.Bottom - fb, f2, 2);
    if (!f3.isEmpty())
        DrawAlignedText(painter, page.Right, page.Bottom - fb, f3, 1);

    const TGridLayout grid = ComputeGridLayout(s, page, hb, fb);

    // The preview measures the grid at output resolution from font heights alone.
    const int outDpi = std::max(1, context.OutputDpiY);
    int cwOut = 0, chOut = 0, sxOut = 0, syOut = 0;
    if (preview) {
        // Output header and footer heights count only when the on-screen text is non-empty,
        // matching hb and fb.
        const int hOut = hb != 0 ? MeasureFontHeight(outDpi, s.FontPH) : 0;
        const int fOut = fb != 0 ? MeasureFontHeight(outDpi, s.FontPF) : 0;
        const int pw = context.OutputPrintWidth, ph = context.OutputPrintHeight;
        TPageMeasure& m = context.Measure;
        m.AvailWidth = pw - PercentOf(pw, s.MarginL) - PercentOf(pw, s.MarginR);
        m.AvailHeight = ph - PercentOf(ph, s.MarginT) - PercentOf(ph, s.MarginB) - hOut - fOut;
        cwOut = m.AvailWidth / columns;
        chOut = m.AvailHeight / rows;
        CellSpacing(s, cwOut, chOut, sxOut, syOut);
        m.CellWidth = cwOut - 2 * sxOut;
        m.CellHeight = chOut - 2 * syOut;
        m.HeaderZoneBottom = page.Top + hb + grid.SpacingY;
        m.FooterZoneTop = page.Bottom - fb - grid.SpacingY;
        // Measured is optional; the measures also stay in context.Measure.
        if (context.Measured)
            context.Measured(m);
    }
    // An empty list still gets page texts and preview measures.
    if (context.Pictures.isEmpty())
        return;

    // A drop shadow replaces the border inset: with shadow, fi is 0; without, the shadow extent is
    // 0.
    const int fi = s.DropShadow ? 0 : s.PictureBorder;
    const int shadow = s.DropShadow ? ShadowExtent(dpi) : 0;
    const int shadowOut = s.DropShadow ? ShadowExtent(outDpi) : 0;
    const int chOut2Full = preview ? MeasureFontHeight(outDpi, s.FontCH) : 0;
    const int cfOut2Full = preview ? MeasureFontHeight(outDpi, s.FontCF) : 0;

    // Plan every cell on this thread (texts and fonts), then prepare the pictures.
    std::vector<TCellPlan> plans;
    // Row-major order, so pictures are prepared and drawn row by row. Blank records get a plan
    // too.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // A negative or out-of-range index leaves the cell without a plan.
            const int index = context.Grid.at(pageIndex, c, r);
            if (index < 0 || index >= context.Pictures.size())
                continue;
            const TPictureRec* rec = &context.Pictures[index];
            TCellPlan plan;
            plan.RecordIndex = index;
            plan.Cell = grid.cellRect(c, r, rec->ColSpan, rec->RowSpan);
            if (!rec->isBlank()) {
                // The header font must be current before LinesHeight measures the header lines.
                UseFont(painter, s.FontCH, dpi);
                plan.Header = LabelLines(*rec, 0, {&s.TextCH1, &s.TextCH2, &s.TextCH3}, env);
                plan.HeaderHeight = LinesHeight(painter, plan.Header);
                DropBlankLines(plan.Header);
                UseFont(painter, s.FontCF, dpi);
                plan.Footer = LabelLines(*rec, 3, {&s.TextCF1, &s.TextCF2, &s.TextCF3}, env);
                plan.FooterHeight = LinesHeight(painter, plan.Footer);
                // Counted before blank lines are dropped, so a third footer of one blank still
                // makes three lines.
                plan.FooterLines = !s.MultilineCF              ? 1
                                   : !plan.Footer[2].isEmpty() ? 3
                                   : !plan.Footer[1].isEmpty() ? 2
                                                               : 1;
                DropBlankLines(plan.Footer);

                plan.Area = plan.Cell;
                if (!s.InsidePictureH)
                    plan.Area.Top = plan.Cell.Top + plan.HeaderHeight;
                if (!s.InsidePictureF)
                    plan.Area.Bottom = plan.Cell.Bottom - plan.FooterLines * plan.FooterHeight;
                plan.Area = plan.Area.inflated(-shadow);
                plan.HasRoom = plan.Area.hasArea();

                if (preview) {
                    // The same area at output resolution: the cell block less spacing, less label
                    // bands from output font heights (only where the screen band has height), less
                    // the shadow on both sides. Example: cwOut 1000, ColSpan 2, sxOut 20 gives
                    // 1960 before the other deductions.
                    plan.RealWidth = cwOut * rec->ColSpan - 2 * sxOut;
                    plan.RealHeight = chOut * rec->RowSpan - 2 * syOut;
                    if (!s.InsidePictureH)
                        plan.RealHeight -= plan.HeaderHeight != 0 ? chOut2Full : 0;
                    if (!s.InsidePictureF)
                        plan.RealHeight -=
                            plan.FooterLines * (plan.FooterHeight != 0 ? cfOut2Full : 0);
                    plan.RealWidth -= 2 * shadowOut;
                    plan.RealHeight -= 2 * shadowOut;
                }

                TPictureJob& job = plan.Job;
                job.FileName = rec->FileName;
                job.StoredWidth = rec->Width;
                job.StoredHeight = rec->Height;
                job.Rotation = rec->Rotation;
                job.RotateBestFit = s.RotateBestFit;
                job.GrowToFit = s.GrowToFit;
                job.Shadow = s.DropShadow;
                job.Area = plan.Area;
                job.Inset = fi;
                job.Extent = shadow;
                job.Resolution = dpi;
                job.Background = background;
            }
            plans.push_back(std::move(plan));
        }
    }

    TPreparer preparer(plans, context.Cache, context.Parallel);
    for (size_t i = 0; i < plans.size(); ++i) {
        const TCellPlan& plan = plans[i];
        const TPictureRec* rec = &context.Pictures[plan.RecordIndex];
        // Blank cells are hatched only in preview; print and PDF leave them empty. Blank cells do
        // not step progress, but cells without room do.
        if (rec->isBlank()) {
            if (preview) {
                DrawBlankCell(painter, callerPen, plan.Cell);
                if (context.Hits)
                    AddHitRecord(*context.Hits, plan.RecordIndex, plan.Cell, TRect{}, 0, 0);
            }
            continue;
        }
        if (!plan.HasRoom) {
            if (preview && context.Hits)
                AddHitRecord(*context.Hits, plan.RecordIndex, plan.Cell, TRect{}, 0, 0);
            if (context.StepProgress)
                context.StepProgress();
            continue;
        }

        // Taken in plan order; a failure is recorded, and the page goes on with the stored-size
        // placement.
        const TPreparedPicture prepared = preparer.take(i);
        if (!prepared.Error.isEmpty()) {
            context.Failures.append({plan.RecordIndex, rec->FileName, prepared.Error});
        }
        if (preview && context.Hits) {
            int rw = 0, rh = 0;
            FinishRealSize(s, plan, prepared.Width, prepared.Height, fi, rw, rh);
            // With a bitmap, the hit area includes the shadow margin; without one, it is the bare
            // picture rectangle.
            const TRect shown = prepared.Bitmap.isNull() ? prepared.Picture : prepared.DrawRect;
            AddHitRecord(*context.Hits, plan.RecordIndex, plan.Cell, shown, rw, rh);
        }
        DrawPicture(painter, target, prepared);
        if (context.StepProgress)
            context.StepProgress();
        // After a failed load the rectangle comes from the stored size, so labels and frame still
        // mark where the picture belongs.
        if (!prepared.Picture.hasArea())
            continue;
        DrawCellLabels(painter, s, plan, prepared.Picture, fi, shadow, dpi, background);
        // The frame is drawn only when PictureBorder is exactly 1.
        if (s.PictureBorder == 1)
            DrawFrame(painter, prepared.Picture);
    }
}

} // namespace

void RenderPage(QPainter& painter, const TRect& page, int pageIndex, TRenderTarget target,
                QColor background, TRenderContext& context) {
    // Each picture's errors are caught where it is prepared; this is the last guard for
    // anything else (memory running out), so that no error reaches a paint handler.
    try {
        DrawPage(painter, page, pageIndex, target, background, context);
    } catch (const std::exception& e) {
        // Index -1 and an empty file name mark an error of the page, not of one picture. Whatever
        // was drawn before the error stays on the page.
        context.Failures.append({-1, QString(), QString::fromStdString(e.what())});
    } catch (...) {
        context.Failures.append({-1, QString(), tr_("Unknown error")});
    }
}
