#include "engine/render.h"

#include "engine/colorvalue.h"
#include "engine/picturedraw.h"
#include "engine/rounding.h"
#include "platform/i18n.h"
#include "platform/pdfpictures.h"
#include "platform/picturefile.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

void ClearHitList(THitList& hits, int& selected) {
    hits.clear();
    selected = -1;
}

void AddHitRecord(THitList& hits, int pictureIndex, const TRect& cellRect, const TRect& pictureRect,
                  int realWidth, int realHeight) {
    hits.push_back({pictureIndex, cellRect, pictureRect, realWidth, realHeight});
}

TRenderContext::TRenderContext(const TLayoutSettings& settings, const TPictureList& pictures,
                               const TPageGrid& grid, int lastPage)
    : Settings(settings), Pictures(pictures), Grid(grid) {
    Macros.LastPage = lastPage;
    Macros.Pictures = &pictures;
}

void DrawAlignedText(QPainter& painter, int x, int y, const QString& text, TTextAlign alignment) {
    const QFontMetrics metrics = painter.fontMetrics();
    const int width = metrics.horizontalAdvance(text);
    int left = x;
    switch (alignment) {
    case TTextAlign::Left:
        break;
    case TTextAlign::Right:
        left = x - width;
        break;
    case TTextAlign::Centre:
        left = x - width / 2;
        break;
    }
    if (painter.brush().style() == Qt::SolidPattern)
        painter.fillRect(QRect(left, y, width, metrics.height()), painter.brush().color());
    painter.drawText(QPoint(left, y + metrics.ascent()), text);
}

void CellSpacing(const TLayoutSettings& settings, int cellWidth, int cellHeight, int& spacingX,
                 int& spacingY) {
    if (settings.CustomSpacing) {
        spacingX = RoundHalfEven(cellWidth * settings.CustomSpacingX / 100.0);
        spacingY = RoundHalfEven(cellHeight * settings.CustomSpacingY / 100.0);
    } else {
        spacingX = PercentOf(cellWidth, settings.Spacing);
        spacingY = PercentOf(cellHeight, settings.Spacing);
    }
    // Half the cell or more would turn the cell inside out: on a cell of a few pixels the
    // rounding gets there below 50 %, and a damaged file's custom spacing anywhere.
    spacingX = std::min(spacingX, std::max(0, (cellWidth - 1) / 2));
    spacingY = std::min(spacingY, std::max(0, (cellHeight - 1) / 2));
}

TRect TGridLayout::cellRect(int column, int row, int colSpan, int rowSpan) const {
    return {Left + column * CellWidth + SpacingX, Top + row * CellHeight + SpacingY,
            Left + column * CellWidth + colSpan * CellWidth - SpacingX,
            Top + row * CellHeight + rowSpan * CellHeight - SpacingY};
}

TGridLayout ComputeGridLayout(const TLayoutSettings& settings, const TRect& page, int headerBand,
                              int footerBand) {
    TGridLayout grid;
    grid.Left = page.Left;
    grid.Top = page.Top + headerBand;
    grid.CellWidth = page.width() / std::max(1, settings.Columns);
    grid.CellHeight = (page.height() - headerBand - footerBand) / std::max(1, settings.Rows);
    CellSpacing(settings, grid.CellWidth, grid.CellHeight, grid.SpacingX, grid.SpacingY);
    return grid;
}

int BestFitTurns(int pw, int ph, int aw, int ah) {
    return (pw > ph && aw < ah) || (pw < ph && aw > ah) ? 1 : 0;
}

namespace {

// The picture is bound by the area's width (else by its height, also for equal ratios).
bool WidthBound(int pw, int ph, int aw, int ah) {
    return static_cast<double>(pw) / ph > static_cast<double>(aw) / ah;
}

} // namespace

TRect FitPictureRect(const TRect& area, int pw, int ph, int inset) {
    const int aw = area.width(), ah = area.height();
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

TLabelAnchor HeaderAnchor(const TLayoutSettings& settings, const TRect& cell, const TRect& picture,
                          int lineHeight, int frameInset, int shadow) {
    if (settings.InsidePictureH)
        return {picture.Left + 1, picture.Top, picture.Right - 1, false};
    if (settings.AlignToCellH)
        return {cell.Left, cell.Top, cell.Right, true};
    return {picture.Left, picture.Top - lineHeight - frameInset - shadow, picture.Right, true};
}

TLabelAnchor FooterAnchor(const TLayoutSettings& settings, const TRect& cell, const TRect& picture,
                          int lines, int lineHeight, int frameInset, int shadow) {
    if (settings.InsidePictureF)
        return {picture.Left + 1, picture.Bottom, picture.Right - 1, false};
    if (settings.AlignToCellF)
        return {cell.Left, cell.Bottom, cell.Right, true};
    return {picture.Left, picture.Bottom + frameInset + lines * lineHeight + shadow, picture.Right,
            true};
}

namespace {

int Turns(const TPictureJob& job, int pw, int ph) {
    if (job.RotateBestFit)
        return BestFitTurns(pw, ph, job.Area.width(), job.Area.height());
    return ((job.Rotation % 4) + 4) % 4;
}

// Where the picture goes for a size (the loaded one, or the stored one when loading failed).
void PlacePicture(const TPictureJob& job, TPreparedPicture& out, int pw, int ph) {
    const int q = Turns(job, pw, ph);
    if (q % 2)
        std::swap(pw, ph);
    out.Width = pw;
    out.Height = ph;
    out.Picture =
        job.GrowToFit ? job.Area.inflated(-job.Inset) : FitPictureRect(job.Area, pw, ph, job.Inset);
}

// Pictures are drawn opaque, as a bitmap without transparency would be: what is
// transparent shows white.
QImage Opaque(const QImage& image) {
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

} // namespace

QSize DecodeSizeFor(const TPictureJob& job, QSize picture) {
    const int pw = picture.width(), ph = picture.height();
    if (pw <= 0 || ph <= 0)
        return {};
    TPreparedPicture placed;
    PlacePicture(job, placed, pw, ph);
    int w = placed.Picture.width(), h = placed.Picture.height();
    // A picture without room is not drawn: the smallest decode will do.
    if (w <= 0 || h <= 0)
        return {1, 1};
    if (job.GrowToFit) {
        // Cropped to the rectangle's shape afterwards: the picture must cover it whole.
        const double scale =
            std::max(static_cast<double>(w) / placed.Width, static_cast<double>(h) / placed.Height);
        w = std::max(w, static_cast<int>(std::ceil(placed.Width * scale - 1e-9)));
        h = std::max(h, static_cast<int>(std::ceil(placed.Height * scale - 1e-9)));
    }
    return Turns(job, pw, ph) % 2 ? QSize(h, w) : QSize(w, h);
}

TPreparedPicture PendingPicture(const TPictureJob& job) {
    TPreparedPicture out;
    PlacePicture(job, out, job.StoredWidth, job.StoredHeight);
    return out;
}

namespace {

// A picture file read whole to be embedded as it is stays below this; anything larger is no
// photo that fits a cell closely.
constexpr qint64 AsStoredLimit = qint64(64) << 20;

// A JPEG file that needs no turn, crop or shadow and whose own size covers the picture's
// rectangle closely goes into the PDF as it is stored: nothing is decoded or encoded.
bool EmbedAsStored(const TPictureJob& job, TPreparedPicture& out) {
    if (job.Shadow || job.GrowToFit)
        return false;
    const picturefile::PictureInfo header = picturefile::ProbePicture(job.FileName);
    if (header.format != QLatin1String("jpeg") || header.width <= 0 || header.height <= 0)
        return false;
    if (Turns(job, header.width, header.height) != 0)
        return false;
    TPreparedPicture placed;
    PlacePicture(job, placed, header.width, header.height);
    if (!CoversClosely(QSize(header.width, header.height), placed.Picture))
        return false;
    picturefile::JpegData data = picturefile::ReadJpegAsStored(job.FileName, AsStoredLimit);
    if (data.isNull() || data.width != header.width || data.height != header.height ||
        (job.Grey && data.components != 1))
        return false;
    out = std::move(placed);
    out.DrawRect = out.Picture;
    out.Jpeg = std::move(data);
    return true;
}

} // namespace

TPreparedPicture PreparePicture(const TPictureJob& job, TPictureCache* cache, TBitmapPool* pool) {
    TPreparedPicture out;
    try {
        if (job.Encode && EmbedAsStored(job, out))
            return out;
        QImage bitmap = LoadPictureFor(
            job.FileName, [&job](QSize picture) { return DecodeSizeFor(job, picture); },
            QSize(job.StoredWidth, job.StoredHeight), cache, pool);
        const int pw = bitmap.width(), ph = bitmap.height();
        if (pw <= 0 || ph <= 0)
            return out;
        PlacePicture(job, out, pw, ph);
        if (!out.Picture.hasArea())
            return out;
        bitmap = Opaque(bitmap);
        RotateBitmap(bitmap, 90 * Turns(job, pw, ph));
        if (job.GrowToFit)
            CropBitmapToRect(bitmap, out.Picture);
        if (job.ScaledOnPage)
            ReduceBitmapForPage(bitmap, out.Picture);
        else
            ReduceBitmapToRect(bitmap, out.Picture);
        out.DrawRect = out.Picture;
        if (job.Shadow)
            AddSoftShadow(bitmap, out.DrawRect, job.Resolution, job.Extent, job.Background);
        if (job.Encode) {
            if (job.Grey)
                bitmap = bitmap.convertToFormat(QImage::Format_Grayscale8);
            out.Jpeg = picturefile::EncodeJpeg(bitmap, PdfJpegQuality);
        } else {
            out.Bitmap = std::move(bitmap);
        }
    } catch (const std::exception& e) {
        out.Error = QString::fromStdString(e.what());
    } catch (...) {
        out.Error = tr_("Unknown error");
    }
    if (!out.Error.isEmpty()) {
        out.Bitmap = QImage();
        out.Jpeg = {};
        PlacePicture(job, out, job.StoredWidth, job.StoredHeight);
    }
    return out;
}

struct TPagePipeline::Impl {
    struct Ahead {
        TPictureJob Job;
        qint64 Bytes = 0;
        std::unique_ptr<QRunnable> Task;
        std::future<TPreparedPicture> Prepared;
    };

    Impl(std::vector<TPictureJob> jobs, TPictureCache* cache)
        : Jobs(std::move(jobs)), Cache(cache), Buffers(IdleBuffers) {
        // The pipeline's own threads, kept for the whole output: they do not queue behind
        // (or hold up) the preview's and the browser's work on the shared pool.
        Workers.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        Workers.setExpiryTimeout(-1);
    }

    void TopUp() {
        while (Next < Jobs.size() &&
               (Queue.empty() || Bytes + Estimate(Jobs[Next]) <= MemoryAhead)) {
            Ahead ahead;
            ahead.Job = Jobs[Next++];
            ahead.Bytes = Estimate(ahead.Job);
            auto promise = std::make_shared<std::promise<TPreparedPicture>>();
            ahead.Prepared = promise->get_future();
            ahead.Task.reset(
                QRunnable::create([promise, job = ahead.Job, cache = Cache, buffers = &Buffers] {
                    promise->set_value(PreparePicture(job, cache, buffers));
                }));
            ahead.Task->setAutoDelete(false);
            Workers.start(ahead.Task.get());
            Bytes += ahead.Bytes;
            Queue.push_back(std::move(ahead));
        }
    }

    void Drop(Ahead& ahead) {
        if (!Workers.tryTake(ahead.Task.get()))
            ahead.Prepared.wait();
    }

    void Pop() {
        Drop(Queue.front());
        Bytes -= Queue.front().Bytes;
        Queue.pop_front();
    }

    std::vector<TPictureJob> Jobs;
    size_t Next = 0;
    TPictureCache* Cache;
    // Declared before the workers, so that it outlives every task they run.
    TBitmapPool Buffers;
    QThreadPool Workers;
    std::deque<Ahead> Queue;
    qint64 Bytes = 0;
};

TPagePipeline::TPagePipeline(std::vector<TPictureJob> jobs, TPictureCache* cache)
    : impl_(std::make_unique<Impl>(std::move(jobs), cache)) {
    impl_->TopUp();
}

TPagePipeline::~TPagePipeline() {
    for (Impl::Ahead& ahead : impl_->Queue)
        impl_->Drop(ahead);
}

qint64 TPagePipeline::Estimate(const TPictureJob& job) {
    // The prepared bitmap that waits to be drawn: 32 bits a pixel of the area with the shadow's
    // margin, more by the slack where a decode within it is kept as it is. The decode it is
    // made from is gone by then (or is that bitmap); decodes under way are one per worker.
    const TRect drawn = job.Area.inflated(job.Extent);
    const qint64 bytes = 4 * qint64(std::max(1, drawn.width())) * std::max(1, drawn.height());
    // Encoded, it waits as JPEG data: at most a byte a pixel at the quality used, far less
    // for photos.
    if (job.Encode)
        return bytes / 4;
    return job.ScaledOnPage ? bytes + bytes * (2 * EmbedSlackPercent + 1) / 100 : bytes;
}

std::optional<TPreparedPicture> TPagePipeline::Take(const TPictureJob& job) {
    Impl& d = *impl_;
    const auto found = std::find_if(d.Queue.begin(), d.Queue.end(),
                                    [&job](const Impl::Ahead& ahead) { return ahead.Job == job; });
    if (found == d.Queue.end()) {
        // Not launched yet (or not planned as drawn): the renderer prepares it.
        if (d.Next < d.Jobs.size() && d.Jobs[d.Next] == job)
            ++d.Next;
        d.TopUp();
        return std::nullopt;
    }
    // Pictures planned before it that the renderer skipped are not waited for later.
    while (d.Queue.begin() != found)
        d.Pop();
    Impl::Ahead& ahead = d.Queue.front();
    std::optional<TPreparedPicture> ready;
    // Not yet begun by a worker: all of them are busy, so it is prepared here.
    if (d.Workers.tryTake(ahead.Task.get()))
        ready = PreparePicture(ahead.Job, d.Cache, &d.Buffers);
    else
        ready = ahead.Prepared.get();
    d.Bytes -= ahead.Bytes;
    d.Queue.pop_front();
    d.TopUp();
    return ready;
}

namespace {

// The text height of a text in the painter's font: its line height, 0 when empty.
int TextHeight(const QPainter& painter, const QString& text) {
    return text.isEmpty() ? 0 : painter.fontMetrics().height();
}

void UseFont(QPainter& painter, const TLabelFont& font, int dpi) {
    painter.setFont(LabelFont(font, dpi));
    painter.setPen(ColorFromValue(font.Color));
}

// Opaque text stands on a box of the background colour; transparent text on nothing.
void UseTextBox(QPainter& painter, bool opaque, QColor background) {
    if (opaque)
        painter.setBrush(QBrush(background, Qt::SolidPattern));
    else
        painter.setBrush(Qt::NoBrush);
}

// Three texts in a row (a page band, a cell header, a one-line cell footer): the first at the
// left, the second centred, the third at the right.
using TTextRow = std::array<QString, 3>;
constexpr std::array<TTextAlign, 3> RowAlignments{TTextAlign::Left, TTextAlign::Centre,
                                                  TTextAlign::Right};

// The row's texts at their places: left, centre and right, all from the same top y.
void DrawTextRow(QPainter& painter, const std::array<int, 3>& x, int y, const TTextRow& texts) {
    for (size_t k = 0; k < texts.size(); ++k)
        if (!texts[k].isEmpty())
            DrawAlignedText(painter, x[k], y, texts[k], RowAlignments[k]);
}

// The height of a row of texts in the painter's font: its tallest line, 0 when all are empty.
int TextRowHeight(const QPainter& painter, const TTextRow& texts) {
    int height = 0;
    for (const QString& text : texts)
        height = std::max(height, TextHeight(painter, text));
    return height;
}

// What every cell of a page shares while the page is drawn.
struct TPageStyle {
    const TLayoutSettings& Settings;
    const TMacroEnv& Macros;
    TRenderTarget Target;
    bool Preview = false;
    int Dpi = 0;
    QColor Background;
    // Room between the cell area and the picture, kept for the frame (none with shadows).
    int FrameInset = 0;
    // The shadow's extent at the canvas's resolution; 0 without shadows.
    int Shadow = 0;
    // Pictures go into the PDF as JPEG data (TRenderContext::PdfPictures), in grey.
    bool Encode = false;
    bool Grey = false;
};

// The heights of the page header and footer bands (0 for a band without text).
struct TPageBands {
    int Header = 0;
    int Footer = 0;
};

// A page band's three texts expanded for the page, in the band's font (left set on the
// painter), and the band's height.
struct TPageBand {
    TTextRow Texts;
    int Height = 0;
};

TPageBand MeasurePageBand(QPainter& painter, int pageIndex, const TPageStyle& style,
                          const TLabelFont& font, const std::array<const QString*, 3>& templates) {
    TPageBand band;
    for (size_t k = 0; k < band.Texts.size(); ++k)
        band.Texts[k] = ExpandPageMacros(*templates[k], pageIndex, style.Macros);
    UseFont(painter, font, style.Dpi);
    band.Height = TextRowHeight(painter, band.Texts);
    return band;
}

// One page band, header or footer: its texts each on a box of the background colour, at the
// page's top (header) or its bottom (footer). Returns the band's height.
int DrawPageBand(QPainter& painter, const TRect& page, int pageIndex, const TPageStyle& style,
                 const TLabelFont& font, const std::array<const QString*, 3>& templates,
                 bool atBottom) {
    const TPageBand band = MeasurePageBand(painter, pageIndex, style, font, templates);
    UseTextBox(painter, true, style.Background);
    const int y = atBottom ? page.Bottom - band.Height : page.Top;
    DrawTextRow(painter, {page.Left, page.Left + page.width() / 2, page.Right}, y, band.Texts);
    return band.Height;
}

TPageBands DrawPageBands(QPainter& painter, const TRect& page, int pageIndex,
                         const TPageStyle& style) {
    const TLayoutSettings& s = style.Settings;
    TPageBands bands;
    bands.Header = DrawPageBand(painter, page, pageIndex, style, s.FontPH,
                                {&s.TextPH1, &s.TextPH2, &s.TextPH3}, false);
    bands.Footer = DrawPageBand(painter, page, pageIndex, style, s.FontPF,
                                {&s.TextPF1, &s.TextPF2, &s.TextPF3}, true);
    return bands;
}

TPageBands MeasurePageBands(QPainter& painter, int pageIndex, const TPageStyle& style) {
    const TLayoutSettings& s = style.Settings;
    return {
        MeasurePageBand(painter, pageIndex, style, s.FontPH, {&s.TextPH1, &s.TextPH2, &s.TextPH3})
            .Height,
        MeasurePageBand(painter, pageIndex, style, s.FontPF, {&s.TextPF1, &s.TextPF2, &s.TextPF3})
            .Height};
}

// A cell measured at the output target's resolution, for the real picture sizes the
// preview reports.
struct TOutputCells {
    int ColumnWidth = 0; // one column / row, spacing included
    int RowHeight = 0;
    int SpacingX = 0;
    int SpacingY = 0;
    int HeaderLine = 0; // a line of the cell header's / footer's font
    int FooterLine = 0;
    int Shadow = 0;
};

// The preview measures the grid at output resolution from font heights alone, hands the
// page measure to the caller and returns the output cell for the real picture sizes.
TOutputCells MeasurePreview(TRenderContext& context, const TRect& page, const TPageBands& bands,
                            const TGridLayout& grid) {
    const TLayoutSettings& s = context.Settings;
    const int outputDpi = std::max(1, context.OutputDpiY);
    const int headerBand = bands.Header != 0 ? MeasureFontHeight(outputDpi, s.FontPH) : 0;
    const int footerBand = bands.Footer != 0 ? MeasureFontHeight(outputDpi, s.FontPF) : 0;
    const int printWidth = context.OutputPrintWidth, printHeight = context.OutputPrintHeight;
    TPageMeasure& m = context.Measure;
    m.AvailWidth = printWidth - PercentOf(printWidth, s.MarginL) - PercentOf(printWidth, s.MarginR);
    m.AvailHeight = printHeight - PercentOf(printHeight, s.MarginT) -
                    PercentOf(printHeight, s.MarginB) - headerBand - footerBand;
    TOutputCells cells;
    cells.ColumnWidth = m.AvailWidth / std::max(1, s.Columns);
    cells.RowHeight = m.AvailHeight / std::max(1, s.Rows);
    CellSpacing(s, cells.ColumnWidth, cells.RowHeight, cells.SpacingX, cells.SpacingY);
    m.CellWidth = cells.ColumnWidth - 2 * cells.SpacingX;
    m.CellHeight = cells.RowHeight - 2 * cells.SpacingY;
    m.HeaderZoneBottom = page.Top + bands.Header + grid.SpacingY;
    m.FooterZoneTop = page.Bottom - bands.Footer - grid.SpacingY;
    if (context.Measured)
        context.Measured(m);
    cells.HeaderLine = MeasureFontHeight(outputDpi, s.FontCH);
    cells.FooterLine = MeasureFontHeight(outputDpi, s.FontCF);
    cells.Shadow = s.DropShadow ? ShadowExtent(outputDpi) : 0;
    return cells;
}

// One cell of the page, as far as it is known before its picture is loaded.
struct TCellPlan {
    int RecordIndex = -1;
    TRect Cell;
    TTextRow Header;
    TTextRow Footer;
    int HeaderHeight = 0; // one line of the header
    int FooterHeight = 0; // one line of the footer
    int FooterLines = 1;
    TRect Area;        // what the labels and the shadow leave of the cell for the picture
    int RealWidth = 0; // preview: the real size before the picture is fitted
    int RealHeight = 0;
    bool HasRoom = false;
    TPictureJob Job;
    // Work handed to the pool; owned here, so that it can be withdrawn while queued.
    std::unique_ptr<QRunnable> Task;
    std::shared_ptr<std::promise<TPreparedPicture>> Promise;
    std::future<TPreparedPicture> Prepared;
};

// The label lines of a picture: its own texts taken literally, else the templates expanded.
TTextRow LabelLines(const TPictureRec& rec, int first,
                    const std::array<const QString*, 3>& templates, const TMacroEnv& env) {
    TTextRow lines;
    for (size_t k = 0; k < lines.size(); ++k) {
        const QString& own = rec.LabelTexts[static_cast<size_t>(first) + k];
        lines[k] = own.isEmpty() ? ExpandPictureMacros(rec, *templates[k], env) : own;
    }
    return lines;
}

// A line of exactly one blank keeps its height but prints nothing.
void DropBlankLines(TTextRow& lines) {
    for (QString& line : lines)
        if (line == QStringLiteral(" "))
            line.clear();
}

// A multi-line footer has as many lines as its last non-empty text reaches.
int FooterLineCount(const TLayoutSettings& s, const TTextRow& footer) {
    if (!s.MultilineCF)
        return 1;
    if (!footer[2].isEmpty())
        return 3;
    return !footer[1].isEmpty() ? 2 : 1;
}

// The cell's labels (texts and heights, in their fonts), the area left for the picture and
// the job that prepares it. A blank cell or a cell without room has no job to run.
TCellPlan PlanCell(QPainter& painter, const TPageStyle& style, const TPictureRec& rec,
                   int recordIndex, const TRect& cell, const TOutputCells* output) {
    const TLayoutSettings& s = style.Settings;
    TCellPlan plan;
    plan.RecordIndex = recordIndex;
    plan.Cell = cell;
    if (rec.isBlank())
        return plan;

    UseFont(painter, s.FontCH, style.Dpi);
    plan.Header = LabelLines(rec, 0, {&s.TextCH1, &s.TextCH2, &s.TextCH3}, style.Macros);
    plan.HeaderHeight = TextRowHeight(painter, plan.Header);
    DropBlankLines(plan.Header);
    UseFont(painter, s.FontCF, style.Dpi);
    plan.Footer = LabelLines(rec, 3, {&s.TextCF1, &s.TextCF2, &s.TextCF3}, style.Macros);
    plan.FooterHeight = TextRowHeight(painter, plan.Footer);
    plan.FooterLines = FooterLineCount(s, plan.Footer);
    DropBlankLines(plan.Footer);

    plan.Area = cell;
    if (!s.InsidePictureH)
        plan.Area.Top = cell.Top + plan.HeaderHeight;
    if (!s.InsidePictureF)
        plan.Area.Bottom = cell.Bottom - plan.FooterLines * plan.FooterHeight;
    plan.Area = plan.Area.inflated(-style.Shadow);
    plan.HasRoom = plan.Area.hasArea();

    if (output) {
        plan.RealWidth = output->ColumnWidth * rec.ColSpan - 2 * output->SpacingX;
        plan.RealHeight = output->RowHeight * rec.RowSpan - 2 * output->SpacingY;
        if (!s.InsidePictureH)
            plan.RealHeight -= plan.HeaderHeight != 0 ? output->HeaderLine : 0;
        if (!s.InsidePictureF)
            plan.RealHeight -= plan.FooterLines * (plan.FooterHeight != 0 ? output->FooterLine : 0);
        plan.RealWidth -= 2 * output->Shadow;
        plan.RealHeight -= 2 * output->Shadow;
    }

    TPictureJob& job = plan.Job;
    job.FileName = rec.FileName;
    job.StoredWidth = rec.Width;
    job.StoredHeight = rec.Height;
    job.Rotation = rec.Rotation;
    job.RotateBestFit = s.RotateBestFit;
    job.GrowToFit = s.GrowToFit;
    job.Shadow = s.DropShadow;
    job.Area = plan.Area;
    job.Inset = style.FrameInset;
    job.Extent = style.Shadow;
    job.Resolution = style.Dpi;
    job.Background = style.Background;
    job.ScaledOnPage = style.Target == TRenderTarget::Pdf || style.Target == TRenderTarget::Printer;
    job.Encode = job.ScaledOnPage && style.Encode;
    job.Grey = job.Encode && style.Grey;
    return plan;
}

// Runs the preparation of pictures on worker threads, at most a few ahead of the one
// being drawn, so that the bitmaps waiting to be drawn stay few. A picture whose turn has
// come before a worker took it up is prepared on the caller's thread, so a rendering never
// waits on a busy pool (also when it runs on one of the pool's own threads).
class TPreparer {
public:
    TPreparer(std::vector<TCellPlan>& plans, TPictureCache* cache, bool parallel,
              TPictureSupply* supply)
        : plans_(plans), cache_(cache), parallel_(parallel && !supply), supply_(supply),
          pool_(QThreadPool::globalInstance()),
          window_(static_cast<size_t>(std::max(2, pool_->maxThreadCount() + 1))) {}

    // Nothing launched outlives the rendering: queued work is withdrawn, running work
    // is waited for.
    ~TPreparer() {
        for (TCellPlan& plan : plans_)
            if (plan.Prepared.valid()) {
                withdraw(plan);
                if (plan.Prepared.valid())
                    plan.Prepared.wait();
            }
    }

    TPreparedPicture take(size_t index) {
        while (parallel_ && next_ < plans_.size() && next_ <= index + window_)
            launch(next_++);
        TCellPlan& plan = plans_[index];
        withdraw(plan);
        if (plan.Prepared.valid())
            return plan.Prepared.get();
        if (supply_)
            if (std::optional<TPreparedPicture> ready = supply_->Take(plan.Job))
                return std::move(*ready);
        return PreparePicture(plan.Job, cache_);
    }

private:
    void launch(size_t index) {
        TCellPlan& plan = plans_[index];
        if (!plan.HasRoom || plan.Job.FileName.isEmpty())
            return;
        plan.Promise = std::make_shared<std::promise<TPreparedPicture>>();
        plan.Prepared = plan.Promise->get_future();
        plan.Task.reset(QRunnable::create([promise = plan.Promise, job = plan.Job, cache = cache_] {
            promise->set_value(PreparePicture(job, cache));
        }));
        plan.Task->setAutoDelete(false);
        pool_->start(plan.Task.get());
    }

    // Takes a picture that no worker has started back from the pool; it is then
    // prepared where it is needed.
    void withdraw(TCellPlan& plan) {
        if (plan.Task && pool_->tryTake(plan.Task.get()))
            plan.Prepared = {};
    }

    std::vector<TCellPlan>& plans_;
    TPictureCache* cache_;
    bool parallel_;
    TPictureSupply* supply_;
    QThreadPool* pool_;
    size_t window_;
    size_t next_ = 0;
};

// The real size of a picture at output resolution (preview), finished from the size
// before fitting by the same rule that fitted the picture.
void FinishRealSize(const TLayoutSettings& s, const TCellPlan& plan, int pictureWidth,
                    int pictureHeight, int frameInset, int& realWidth, int& realHeight) {
    realWidth = plan.RealWidth;
    realHeight = plan.RealHeight;
    if (s.GrowToFit) {
        realWidth -= 2 * frameInset;
        realHeight -= 2 * frameInset;
    } else if (pictureWidth <= 0 || pictureHeight <= 0) {
        realWidth = realHeight = 0;
    } else if (WidthBound(pictureWidth, pictureHeight, plan.Area.width(), plan.Area.height())) {
        realWidth -= 2 * frameInset;
        realHeight = RoundHalfEven(static_cast<double>(realWidth) / pictureWidth * pictureHeight);
    } else {
        realHeight -= 2 * frameInset;
        realWidth = RoundHalfEven(static_cast<double>(realHeight) / pictureHeight * pictureWidth);
    }
}

// False when the PDF writer did not take the picture's data.
bool DrawPicture(QPainter& painter, TRenderTarget target, const TPreparedPicture& prepared,
                 TPdfPictureDevice* pdfPictures) {
    if (!prepared.Jpeg.isNull())
        return pdfPictures &&
               pdfPictures->Place(painter, prepared.DrawRect.toQRect(), prepared.Jpeg);
    if (prepared.Bitmap.isNull())
        return true;
    if (target == TRenderTarget::Pdf)
        DrawBitmapToPdf(painter, prepared.Bitmap, prepared.DrawRect);
    else
        StretchBitmapToCanvas(painter, prepared.DrawRect, prepared.Bitmap);
    return true;
}

// The stored alignment of a multi-line footer (0 left, 1 right, 2 centre); none for a value
// outside these, whose lines are not written.
std::optional<TTextAlign> FooterAlignment(uint8_t stored) {
    switch (stored) {
    case 0:
        return TTextAlign::Left;
    case 1:
        return TTextAlign::Right;
    case 2:
        return TTextAlign::Centre;
    default:
        return std::nullopt;
    }
}

void DrawCellLabels(QPainter& painter, const TPageStyle& style, const TCellPlan& plan,
                    const TRect& picture) {
    const TLayoutSettings& s = style.Settings;
    const TRect& cell = plan.Cell;
    UseFont(painter, s.FontCH, style.Dpi);
    const TLabelAnchor head =
        HeaderAnchor(s, cell, picture, plan.HeaderHeight, style.FrameInset, style.Shadow);
    UseTextBox(painter, head.Opaque, style.Background);
    DrawTextRow(painter, {head.Left, (head.Left + head.Right) / 2, head.Right}, head.Y,
                plan.Header);

    UseFont(painter, s.FontCF, style.Dpi);
    const int lines = plan.FooterLines, lineHeight = plan.FooterHeight;
    const TLabelAnchor foot =
        FooterAnchor(s, cell, picture, lines, lineHeight, style.FrameInset, style.Shadow);
    UseTextBox(painter, foot.Opaque, style.Background);
    const int middle = (foot.Left + foot.Right) / 2;
    if (!s.MultilineCF) {
        DrawTextRow(painter, {foot.Left, middle, foot.Right}, foot.Y - lineHeight, plan.Footer);
        return;
    }
    const std::optional<TTextAlign> alignment = FooterAlignment(s.AlignCF);
    if (!alignment)
        return;
    const int x = *alignment == TTextAlign::Left    ? foot.Left
                  : *alignment == TTextAlign::Right ? foot.Right
                                                    : middle;
    for (int k = 0; k < 3; ++k) {
        const QString& line = plan.Footer[static_cast<size_t>(k)];
        if (!line.isEmpty())
            DrawAlignedText(painter, x, foot.Y - (lines - k) * lineHeight, line, *alignment);
    }
}

void DrawFrame(QPainter& painter, const TRect& picture) {
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(
        QRect(picture.Left - 1, picture.Top - 1, picture.width() + 1, picture.height() + 1));
}

void DrawBlankCell(QPainter& painter, const QPen& pen, const TRect& cell) {
    if (!cell.hasArea())
        return;
    painter.setPen(pen);
    painter.setBrush(QBrush(QColor(0xC0, 0xC0, 0xC0), Qt::BDiagPattern));
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawRect(QRect(cell.Left, cell.Top, cell.width() - 1, cell.height() - 1));
}

// The preview's mark on a picture that could not be read, the red cross that the browser's
// thumbnails show too: without it the place would be as empty as a white picture's. The
// outputs report such a picture and stop instead.
void DrawUnreadableMark(QPainter& painter, const TRect& place) {
    if (!place.hasArea())
        return;
    const int inset = std::min(place.width(), place.height()) / 4;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(
        QPen(QColor(0xD0, 0x20, 0x20), std::max(2, inset / 8), Qt::SolidLine, Qt::RoundCap));
    const QRect cross(place.Left + inset, place.Top + inset, place.width() - 2 * inset,
                      place.height() - 2 * inset);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
    painter.restore();
}

// Draws one planned cell: a blank cell's hatching (preview), else its picture, labels and
// frame; the preview also records where the cell and its picture went.
void DrawCell(QPainter& painter, const TPageStyle& style, TRenderContext& context,
              const TCellPlan& plan, TPreparer& preparer, size_t planIndex, const QPen& callerPen) {
    const bool preview = style.Preview;
    const TPictureRec& rec = context.Pictures[plan.RecordIndex];
    if (rec.isBlank()) {
        if (preview) {
            DrawBlankCell(painter, callerPen, plan.Cell);
            if (context.Hits)
                AddHitRecord(*context.Hits, plan.RecordIndex, plan.Cell, TRect{}, 0, 0);
        }
        return;
    }
    if (!plan.HasRoom) {
        if (preview && context.Hits)
            AddHitRecord(*context.Hits, plan.RecordIndex, plan.Cell, TRect{}, 0, 0);
        if (context.StepProgress)
            context.StepProgress();
        return;
    }

    const TPreparedPicture prepared = preparer.take(planIndex);
    if (!prepared.Error.isEmpty())
        context.Failures.append({plan.RecordIndex, rec.FileName, prepared.Error});
    if (preview && context.Hits) {
        int realWidth = 0, realHeight = 0;
        FinishRealSize(style.Settings, plan, prepared.Width, prepared.Height, style.FrameInset,
                       realWidth, realHeight);
        const TRect shown = prepared.Bitmap.isNull() ? prepared.Picture : prepared.DrawRect;
        AddHitRecord(*context.Hits, plan.RecordIndex, plan.Cell, shown, realWidth, realHeight);
    }
    if (!DrawPicture(painter, style.Target, prepared, context.PdfPictures))
        context.Failures.append(
            {plan.RecordIndex, rec.FileName, tr_("The picture could not be placed in the PDF.")});
    if (preview && !prepared.Error.isEmpty())
        DrawUnreadableMark(painter, prepared.Picture);
    if (context.StepProgress)
        context.StepProgress();
    if (!prepared.Picture.hasArea())
        return;
    DrawCellLabels(painter, style, plan, prepared.Picture);
    if (style.Settings.PictureBorder == 1)
        DrawFrame(painter, prepared.Picture);
}

TPageStyle MakePageStyle(const QPainter& painter, TRenderTarget target, QColor background,
                         const TRenderContext& context) {
    const TLayoutSettings& s = context.Settings;
    const int dpi = std::max(1, painter.device()->logicalDpiY());
    return {s,
            context.Macros,
            target,
            target == TRenderTarget::Preview,
            dpi,
            background,
            s.DropShadow ? 0 : s.PictureBorder,
            s.DropShadow ? ShadowExtent(dpi) : 0,
            context.PdfPictures != nullptr,
            context.PdfPictures != nullptr && context.GreyPictures};
}

// Every cell of the page, planned on this thread (texts and fonts) before any picture is
// prepared.
std::vector<TCellPlan> PlanCells(QPainter& painter, const TPageStyle& style,
                                 const TRenderContext& context, int pageIndex,
                                 const TGridLayout& grid, const TOutputCells* output) {
    std::vector<TCellPlan> plans;
    for (int row = 0; row < context.Grid.rows(); ++row) {
        for (int column = 0; column < context.Grid.columns(); ++column) {
            const int index = context.Grid.at(pageIndex, column, row);
            if (index < 0 || index >= context.Pictures.size())
                continue;
            const TPictureRec& rec = context.Pictures[index];
            const TRect cell = grid.cellRect(column, row, rec.ColSpan, rec.RowSpan);
            plans.push_back(PlanCell(painter, style, rec, index, cell, output));
        }
    }
    return plans;
}

void DrawPage(QPainter& painter, const TRect& page, int pageIndex, TRenderTarget target,
              QColor background, TRenderContext& context) {
    const TLayoutSettings& s = context.Settings;
    const TPageStyle style = MakePageStyle(painter, target, background, context);
    const QPen callerPen = painter.pen();

    const TPageBands bands = DrawPageBands(painter, page, pageIndex, style);
    const TGridLayout grid = ComputeGridLayout(s, page, bands.Header, bands.Footer);
    std::optional<TOutputCells> output;
    if (style.Preview)
        output = MeasurePreview(context, page, bands, grid);
    if (context.Pictures.isEmpty())
        return;

    std::vector<TCellPlan> plans =
        PlanCells(painter, style, context, pageIndex, grid, output ? &*output : nullptr);
    TPreparer preparer(plans, context.Cache, context.Parallel, context.Supply);
    for (size_t i = 0; i < plans.size(); ++i)
        DrawCell(painter, style, context, plans[i], preparer, i, callerPen);
}

} // namespace

std::vector<TPictureJob> PlanPagePictures(QPainter& painter, const TRect& page, int pageIndex,
                                          TRenderTarget target, QColor background,
                                          const TRenderContext& context) {
    std::vector<TPictureJob> jobs;
    if (context.Pictures.isEmpty())
        return jobs;
    const TPageStyle style = MakePageStyle(painter, target, background, context);
    const TPageBands bands = MeasurePageBands(painter, pageIndex, style);
    const TGridLayout grid = ComputeGridLayout(context.Settings, page, bands.Header, bands.Footer);
    for (const TCellPlan& plan : PlanCells(painter, style, context, pageIndex, grid, nullptr))
        if (plan.HasRoom && !plan.Job.FileName.isEmpty())
            jobs.push_back(plan.Job);
    return jobs;
}

void RenderPage(QPainter& painter, const TRect& page, int pageIndex, TRenderTarget target,
                QColor background, TRenderContext& context) {
    // Each picture's errors are caught where it is prepared; this is the last guard for
    // anything else (memory running out), so that no error reaches a paint handler.
    try {
        DrawPage(painter, page, pageIndex, target, background, context);
    } catch (const std::exception& e) {
        context.Failures.append({-1, QString(), QString::fromStdString(e.what())});
    } catch (...) {
        context.Failures.append({-1, QString(), tr_("Unknown error")});
    }
}
