// Page engine: pagination of a long list, preview renders of a page of 12-megapixel JPEG
// files (cold and warm cache), and a 300 dpi A4 page with shadows.
#include "benchsupport.h"
#include "engine/picturecache.h"
#include "engine/render.h"
#include "noisyphotos.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QThreadPool>

namespace {

// Builds `count` records with a repeating mix of spans: when i % 7 == 3 the picture takes 2 x 2
// cells, else when i % 11 == 5 it takes 3 columns by 1 row, else 1 x 1. For example, i = 3 gives 2
// x 2, i = 5 gives 3 x 1, and i = 38 matches both tests but gets 2 x 2 because the % 7 test comes
// first.
TPictureList SpanMix(int count) {
    TPictureList list;
    for (int i = 0; i < count; ++i) {
        TPictureRec rec;
        rec.FileName = QStringLiteral("/photos/%1.jpg").arg(i);
        rec.ColSpan = i % 7 == 3 ? 2 : (i % 11 == 5 ? 3 : 1);
        rec.RowSpan = i % 7 == 3 ? 2 : 1;
        list.append(rec);
    }
    return list;
}

void BM_Paginate10000On15x15(benchmark::State& state) {
    TPictureList list = SpanMix(10000);
    TPageGrid grid;
    int32_t lastPage = 0;
    for (auto _ : state) {
        // The grid and lastPage are reused across iterations, so each pass repaginates into the
        // same objects.
        PaginatePictures(list, 15, 15, grid, lastPage);
        benchmark::DoNotOptimize(lastPage);
    }
    // The page count is reported as lastPage + 1.
    state.counters["pages"] = lastPage + 1;
}
BENCHMARK(BM_Paginate10000On15x15)->Unit(benchmark::kMillisecond);

// Twenty different 4000 x 3000 photos of noisyphotos.h.
const TPictureList& Photos() {
    // Static and filled on the first call only; main's prepare step calls Photos() so the files
    // are made before any timing starts.
    static TPictureList list;
    if (!list.isEmpty())
        return list;
    for (const QString& path : NoisyPhotos(20)) {
        TPictureRec rec;
        rec.FileName = path;
        rec.ColSpan = rec.RowSpan = 1;
        // The dimensions are set directly to the photos' size rather than read from the files.
        rec.Width = 4000;
        rec.Height = 3000;
        list.append(rec);
    }
    return list;
}

TLayoutSettings BenchSettings(int columns, int rows, bool shadows) {
    TLayoutSettings s = DefaultLayoutSettings();
    s.Columns = columns;
    s.Rows = rows;
    s.DropShadow = shadows;
    s.TextCF2 = QStringLiteral("\\F");
    for (TLabelFont* font : {&s.FontPH, &s.FontPF, &s.FontCH, &s.FontCF})
        font->Name = QStringLiteral("DejaVu Sans");
    return s;
}

// The A4 page at 150 dpi shown in a 660 x 500 preview panel.
void RenderPreview(const TLayoutSettings& s, TPictureList& list, TPictureCache& cache) {
    TPageGrid grid;
    int32_t lastPage = 0;
    // Pagination runs on every call, so it is part of each timed preview.
    PaginatePictures(list, s.Columns, s.Rows, grid, lastPage);
    const TPageGeometry geometry =
        ComputePageGeometry(TOutputTarget::Pdf, TOutputSettings{}, false, {}, QSize(660, 500));
    QImage preview(geometry.Preview.PaintBox.size(), QImage::Format_RGB32);
    SetFontResolution(preview, geometry.Preview.FontDpi);
    preview.fill(Qt::white);
    // The margins are applied inside the preview's print rectangle, not the full paint box.
    TRect page = TRect::fromQRect(geometry.Preview.PreviewPrintRect);
    ApplyMargins(page, s);
    THitList hits;
    TRenderContext context(s, list, grid, lastPage);
    context.OutputDpiY = geometry.Page.DpiY;
    context.OutputPrintWidth = geometry.Page.PrintWidth;
    context.OutputPrintHeight = geometry.Page.PrintHeight;
    context.Hits = &hits;
    context.Cache = &cache;
    QPainter painter(&preview);
    RenderPage(painter, page, 0, TRenderTarget::Preview, Qt::white, context);
    // Using the hit count keeps the render's result observable to the benchmark.
    benchmark::DoNotOptimize(hits.size());
}

void BM_Preview4x5Cold(benchmark::State& state) {
    // A copy, because RenderPreview takes the list by non-const reference.
    TPictureList list = Photos();
    const TLayoutSettings s = BenchSettings(4, 5, false);
    for (auto _ : state) {
        // A new cache on each iteration, so every render decodes the photos again.
        TPictureCache cache;
        RenderPreview(s, list, cache);
    }
    state.counters["threads"] = QThreadPool::globalInstance()->maxThreadCount();
}
BENCHMARK(BM_Preview4x5Cold)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Preview4x5Warm(benchmark::State& state) {
    TPictureList list = Photos();
    const TLayoutSettings s = BenchSettings(4, 5, false);
    TPictureCache cache;
    // One render before the loop fills the cache, so the timed iterations only read from it.
    RenderPreview(s, list, cache);
    for (auto _ : state)
        RenderPreview(s, list, cache);
    state.counters["cached_MB"] = static_cast<double>(cache.bytes()) / (1 << 20);
}
BENCHMARK(BM_Preview4x5Warm)->Unit(benchmark::kMillisecond)->UseRealTime();

// The image output's page: A4 at 300 dpi, 2 x 3 cells, shadows on.
void BM_A4At300Dpi2x3Shadows(benchmark::State& state) {
    TPictureList list = Photos();
    // Six photos fill the 2 x 3 cells of a single page.
    list.resize(6);
    const TLayoutSettings s = BenchSettings(2, 3, true);
    TPageGrid grid;
    int32_t lastPage = 0;
    PaginatePictures(list, s.Columns, s.Rows, grid, lastPage);
    TOutputSettings output;
    output.PdfDpi = 300;
    const TTargetPage target = TargetPage(TOutputTarget::Pdf, output, false, {});
    for (auto _ : state) {
        // The full-resolution page is allocated and filled inside the loop, so that cost is timed
        // too.
        QImage page(target.PrintWidth, target.PrintHeight, QImage::Format_RGB32);
        SetFontResolution(page, target.DpiY);
        page.fill(Qt::white);
        // The page is drawn from the image's origin; no preview panel is involved.
        TRect rect{0, 0, target.PrintWidth, target.PrintHeight};
        ApplyMargins(rect, s);
        TRenderContext context(s, list, grid, lastPage);
        QPainter painter(&page);
        RenderPage(painter, rect, 0, TRenderTarget::Image, Qt::white, context);
    }
    // Peak resident memory of the whole process so far, including the earlier benchmarks.
    state.counters["peak_rss_MB"] = PeakRssMegabytes();
}
BENCHMARK(BM_A4At300Dpi2x3Shadows)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv, [] { Photos(); });
}
