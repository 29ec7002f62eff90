// Outputs: a PDF of 12-megapixel JPEG files, 2 x 3 per A4 page at 300 dpi, shadows off;
// and the same job printed through a CUPS queue (time until the job is in the server's
// hands). The photos are made once into $QUILLANE_BENCH_DATA (default
// /tmp/quillane-outputs-bench) and kept for later runs and for bench/outputs_compare.sh,
// which runs the other tools on the same files.
#include "benchsupport.h"
#include "layout/outputs.h"
#include "layout/progress.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int PhotoCount = 200;

QString DataFolder() {
    const QString set = qEnvironmentVariable("QUILLANE_BENCH_DATA");
    return set.isEmpty() ? QStringLiteral("/tmp/quillane-outputs-bench") : set;
}

// A 4000 x 3000 picture with smooth shading and fine detail, different for every seed, so
// that it compresses about as a photo does.
void MakePhoto(const QString& path, int seed) {
    QImage image(4000, 3000, QImage::Format_RGB32);
    uint32_t noise = 2166136261u * uint32_t(seed + 1);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = int(noise >> 28);
            line[x] = qRgb(std::clamp(x / 16 + seed + n, 0, 255),
                           std::clamp(y / 12 + (x / 50) % 40 + n, 0, 255),
                           std::clamp(((x + seed * 40) ^ y) / 32 + n, 0, 255));
        }
    }
    image.save(path, "JPEG", 90);
}

// The photos, made on all cores when missing.
QStringList Photos() {
    static QStringList paths;
    if (!paths.isEmpty())
        return paths;
    QDir().mkpath(DataFolder());
    for (int i = 0; i < PhotoCount; ++i)
        paths << QDir(DataFolder())
                     .filePath(QStringLiteral("photo%1.jpg").arg(i, 3, 10, QChar(u'0')));
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
        workers.emplace_back([&] {
            for (int i = next++; i < PhotoCount; i = next++)
                if (!QFileInfo::exists(paths[i]))
                    MakePhoto(paths[i], i);
        });
    for (std::thread& w : workers)
        w.join();
    return paths;
}

TPictureList PrintList(int count) {
    TPictureList list;
    const QStringList photos = Photos();
    for (int i = 0; i < count; ++i) {
        TPictureRec rec;
        InitPictureRec(rec, photos[i % photos.size()]);
        list << rec;
    }
    return list;
}

TLayoutSettings Layout() {
    TLayoutSettings layout = DefaultLayoutSettings();
    layout.Columns = 2;
    layout.Rows = 3;
    layout.DropShadow = false;
    return layout;
}

class SilentProgress : public TOutputProgress {
public:
    void Start(int) override {}
    void SetText(const QString&) override {}
    void Step() override {}
    bool IsAborted() const override { return false; }
    void Finish() override {}
};

// Run one size per process for the peak memory: it is the process's peak so far.
void BM_PdfOfJpegs(benchmark::State& state) {
    const TPictureList list = PrintList(int(state.range(0)));
    const TLayoutSettings layout = Layout();
    TOutputSettings output;
    output.PDFSizeIndex = 1;
    output.PdfDpi = 300;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("album.pdf"));
    SilentProgress progress;
    int pages = 0;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        const TOutputJob job(TOutputSource{list, layout, output, DataFolder(), 0});
        const TOutputResult result = WritePdf(job, file, progress);
        if (result.Status != TOutputStatus::Done)
            state.SkipWithError(result.Message.toLocal8Bit().constData());
        pages = result.PagesDone;
    }
    state.counters["pages"] = pages;
    state.counters["ms_per_photo"] =
        double(clock.elapsed()) / double(state.iterations() * state.range(0));
    state.counters["peak_MB"] = PeakRssMegabytes();
    state.counters["pdf_MB"] = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_PdfOfJpegs)->Arg(50)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

// The queue named by $QUILLANE_BENCH_QUEUE on the server of $CUPS_SERVER
// (bench/outputs_compare.sh sets up a cups-pdf queue for it).
void BM_PrintToCups(benchmark::State& state) {
    const QString queue = qEnvironmentVariable("QUILLANE_BENCH_QUEUE");
    if (queue.isEmpty()) {
        state.SkipWithError("set QUILLANE_BENCH_QUEUE (bench/outputs_compare.sh does)");
        return;
    }
    const TPictureList list = PrintList(int(state.range(0)));
    const TLayoutSettings layout = Layout();
    const TOutputSettings output;
    SilentProgress progress;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(queue);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setResolution(300);
        const TOutputJob job(TOutputSource{list, layout, output, DataFolder(), 0});
        const TOutputResult result = PrintPages(job, printer, job.AllPages(), progress);
        if (result.Status != TOutputStatus::Done)
            state.SkipWithError(result.Message.toLocal8Bit().constData());
    }
    state.counters["peak_MB"] = PeakRssMegabytes();
}
BENCHMARK(BM_PrintToCups)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv, [] { Photos(); });
}
