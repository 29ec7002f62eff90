// Layout window: from a settings change to the new preview (a 4 x 5 page of 12-megapixel
// JPEG files, warm and cold picture cache), the status of a 5,000-picture print list, and
// stepping through 200 pages of photos with the preview's bounded cache. Everything runs
// through TLayoutModel, the window's own path, with a cache of the window's bound.
//
// The photos (gradients with per-pixel noise from a fixed seed) are made once per run in a
// temporary folder. The 200 pages name 4,000 cells: hard links to the 20 photos, each under
// its own name, so every cell is its own cache entry and its own decode.
#include "benchsupport.h"
#include "core/session.h"
#include "engine/picturecache.h"
#include "layout/layoutmodel.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Columns = 4, Rows = 5, PerPage = Columns * Rows;
constexpr int StepPages = 200;
// About the preview panel of the window maximized on a 1920 x 1080 screen.
const QSize Panel(1650, 900);

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

// 4000 x 3000: a gradient that differs per photo, under noise on every pixel, so that the
// file compresses and decodes about as a photo does (some 4 MB at quality 90).
void MakePhoto(const QString& path, int seed) {
    QImage image(4000, 3000, QImage::Format_RGB32);
    uint32_t noise = 2166136261u * uint32_t(seed + 1);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = int(noise >> 27) - 16;
            line[x] = qRgb(std::clamp(x / 16 + seed * 7 + n, 0, 255),
                           std::clamp(y / 12 + (x / 50) % 40 + n, 0, 255),
                           std::clamp(255 - (x + y) / 28 + seed * 3 + n, 0, 255));
        }
    }
    if (!image.save(path, "JPEG", 90))
        qFatal("cannot write %s", qPrintable(path));
}

// The 20 photos of one page, made on four threads (the machine is shared).
const QStringList& Photos() {
    static QStringList paths;
    if (!paths.isEmpty())
        return paths;
    for (int i = 0; i < PerPage; ++i)
        paths << Folder().filePath(QStringLiteral("photo%1.jpg").arg(i, 2, 10, QChar(u'0')));
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = next++; i < PerPage; i = next++)
                MakePhoto(paths[i], i);
        });
    for (std::thread& worker : workers)
        worker.join();
    return paths;
}

TPictureList PrintListOf(const QStringList& paths) {
    TPictureList list;
    for (const QString& path : paths) {
        TPictureRec rec;
        InitPictureRec(rec, path);
        list << rec;
    }
    return list;
}

// StepPages pages of photos: page 0 the photos themselves, the later ones hard links.
TPictureList StepList() {
    const QStringList& photos = Photos();
    QStringList paths = photos;
    for (int cell = PerPage; cell < StepPages * PerPage; ++cell) {
        const QString link = Folder().filePath(QStringLiteral("cell%1.jpg").arg(cell));
        if (::link(QFile::encodeName(photos[cell % PerPage]).constData(),
                   QFile::encodeName(link).constData()) != 0 &&
            !QFile::exists(link))
            qFatal("cannot link %s", qPrintable(link));
        paths << link;
    }
    return PrintListOf(paths);
}

// The process's resident memory now, in MB.
double RssMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1 << 20) : 0;
}

// The layout window's model on the PDF tab (A4) with the first-run settings on a 4 x 5 grid,
// rendering into a preview at the paint box's size with a cache of the window's bound.
class PreviewWindow {
public:
    explicit PreviewWindow(TPictureList list)
        : model_(session_, Folder().filePath(QStringLiteral("presets.dat"))),
          cache_(PreviewCacheBytes) {
        session_.ReplaceMarkedPictures(std::move(list));
        model_.SetTarget(TOutputTarget::Pdf);
        model_.SettingsForDialogs().Columns = Columns;
        model_.SettingsForDialogs().Rows = Rows;
        model_.ComputeGeometry(Panel);
        box_ = model_.Geometry().Preview.PaintBox.size();
        QObject::connect(&model_, &TLayoutModel::RenderRequested,
                         [this] { preview_ = model_.RenderPreview(box_, &cache_); });
        model_.UpdateLayoutStatus();
        model_.RequestRender();
    }

    TLayoutModel& Model() { return model_; }
    TPictureCache& Cache() { return cache_; }
    QSize Box() const { return box_; }
    int Cells() const { return static_cast<int>(model_.State().HitList.size()); }

private:
    TSession session_;
    TLayoutModel model_;
    TPictureCache cache_;
    QSize box_;
    QImage preview_;
};

void ReportPreview(benchmark::State& state, PreviewWindow& window) {
    state.counters["cells"] = window.Cells();
    state.counters["box_w"] = window.Box().width();
    state.counters["box_h"] = window.Box().height();
    state.counters["pool_threads"] = QThreadPool::globalInstance()->maxThreadCount();
}

// The spacing spin edit settled on a new value: the setting is written, the preset choice
// reset, the page rendered again (no pagination). The value walks through 5 to 20 %, so the
// cells take sizes that no rendering asked for before. Warm: every picture in the cache.
void BM_SpacingChangeToPreviewWarm(benchmark::State& state) {
    TPictureList list = PrintListOf(Photos());
    PreviewWindow window(list);
    int spacing = 10;
    const int decoded = window.Cache().count();
    for (auto _ : state) {
        spacing = spacing == 20 ? 5 : spacing + 1;
        window.Model().SetSpacing(spacing);
    }
    if (window.Cache().count() != decoded)
        state.SkipWithError("a picture was decoded again");
    ReportPreview(state, window);
    state.counters["cached_MB"] = double(window.Cache().bytes()) / (1 << 20);
}
BENCHMARK(BM_SpacingChangeToPreviewWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the picture cache emptied first: every photo decoded again (from the
// operating system's file cache, not from the disk).
void BM_SpacingChangeToPreviewCold(benchmark::State& state) {
    TPictureList list = PrintListOf(Photos());
    PreviewWindow window(list);
    int spacing = 10;
    for (auto _ : state) {
        state.PauseTiming();
        window.Cache().clear();
        spacing = spacing == 20 ? 5 : spacing + 1;
        state.ResumeTiming();
        window.Model().SetSpacing(spacing);
    }
    ReportPreview(state, window);
}
BENCHMARK(BM_SpacingChangeToPreviewCold)->Unit(benchmark::kMillisecond)->UseRealTime();

// 5,000 records with 2 x 2 and 3 x 1 blocks and blank cells among single cells: pagination
// on the 4 x 5 grid, the page on view kept within the pages, the status line and the tip.
void BM_StatusOf5000(benchmark::State& state) {
    TPictureList list;
    for (int i = 0; i < 5000; ++i) {
        TPictureRec rec;
        if (i % 13 != 6)
            rec.FileName = QStringLiteral("/photos/%1.jpg").arg(i);
        rec.ColSpan = i % 7 == 3 ? 2 : (i % 11 == 5 ? 3 : 1);
        rec.RowSpan = i % 7 == 3 ? 2 : 1;
        rec.Width = 4000;
        rec.Height = 3000;
        list << rec;
    }
    TSession session;
    session.ReplaceMarkedPictures(std::move(list));
    TLayoutModel model(session, Folder().filePath(QStringLiteral("presets.dat")));
    model.SettingsForDialogs().Columns = Columns;
    model.SettingsForDialogs().Rows = Rows;
    for (auto _ : state) {
        model.UpdateLayoutStatus();
        benchmark::DoNotOptimize(model.Status().StatusText.size());
    }
    state.counters["pages"] = model.State().LastPage + 1;
}
BENCHMARK(BM_StatusOf5000)->Unit(benchmark::kMillisecond);

// "&Next" from the first page to the last of 200 pages of photos (4,000 cells), each page
// decoded afresh. Peak memory is the process's peak, so run this one alone.
void BM_Step200Pages(benchmark::State& state) {
    TPictureList list = StepList();
    PreviewWindow window(list);
    double peakAt20 = 0, peakAt100 = 0, rssAt20 = 0, rssAt100 = 0;
    double slowest = 0;
    double total = 0;
    for (auto _ : state) {
        for (int page = 1; page < StepPages; ++page) {
            QElapsedTimer clock;
            clock.start();
            window.Model().GoNext();
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            slowest = std::max(slowest, ms);
            total += ms;
            if (page == 20) {
                peakAt20 = PeakRssMegabytes();
                rssAt20 = RssMegabytes();
            } else if (page == 100) {
                peakAt100 = PeakRssMegabytes();
                rssAt100 = RssMegabytes();
            }
        }
    }
    if (window.Model().CurrentPage() != StepPages - 1)
        state.SkipWithError("did not reach the last page");
    state.counters["pages"] = window.Model().State().LastPage + 1;
    state.counters["ms_per_page"] = total / (StepPages - 1);
    state.counters["slowest_page_ms"] = slowest;
    state.counters["peak_MB_at_page_20"] = peakAt20;
    state.counters["peak_MB_at_page_100"] = peakAt100;
    state.counters["peak_MB_at_page_200"] = PeakRssMegabytes();
    state.counters["rss_MB_at_page_20"] = rssAt20;
    state.counters["rss_MB_at_page_100"] = rssAt100;
    state.counters["rss_MB_at_page_200"] = RssMegabytes();
    state.counters["cache_MB"] = double(window.Cache().bytes()) / (1 << 20);
    state.counters["cache_bound_MB"] = double(PreviewCacheBytes) / (1 << 20);
    state.counters["cache_entries"] = window.Cache().count();
}
BENCHMARK(BM_Step200Pages)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv, [] { Photos(); });
}
