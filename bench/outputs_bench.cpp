// Outputs: a PDF of 12-megapixel JPEG files, 2 x 3 per A4 page at 300 dpi, shadows off;
// and the same job printed through a CUPS queue (time until the job is in the server's
// hands). The photos are those of noisyphotos.h, a distinct file for every picture (the
// first 50, 200 or 1,000), shared with bench/outputs_compare.sh, which times the other tools
// on the same files.
#include "benchsupport.h"
#include "layout/outputs.h"
#include "layout/progress.h"
#include "noisyphotos.h"
#include "outputjob.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

// The longest print list; every picture of it is a file of its own, so nothing is decoded
// twice and the page cache holds what the decode floor reads too.
constexpr int PhotoCount = 1000;

QStringList Photos() {
    static const QStringList paths = NoisyPhotos(PhotoCount);
    return paths;
}

// Run one size per process for the peak memory: it is the process's peak so far.
void BM_PdfOfJpegs(benchmark::State& state) {
    const TPaginatedList list(PhotoPrintList(Photos(), int(state.range(0))), TwoByThreeLayout());
    TOutputSettings output;
    output.PDFSizeIndex = 1;
    output.PdfDpi = 300;
    // $QUILLANE_BENCH_KEEP_PDF: where to keep the PDF, for a look at what it holds.
    QTemporaryDir dir;
    const QString keep = qEnvironmentVariable("QUILLANE_BENCH_KEEP_PDF");
    const QString file = keep.isEmpty() ? dir.filePath(QStringLiteral("album.pdf")) : keep;
    SilentProgress progress;
    int pages = 0;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        const TOutputJob job(list.Source(output, NoisyPhotoFolder()));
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
BENCHMARK(BM_PdfOfJpegs)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(5000) // the 1,000 five times over: for the peak memory
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The queue named by $QUILLANE_BENCH_QUEUE on the server of $CUPS_SERVER
// (bench/outputs_compare.sh sets up a cups-pdf queue for it).
void BM_PrintToCups(benchmark::State& state) {
    const QString queue = qEnvironmentVariable("QUILLANE_BENCH_QUEUE");
    if (queue.isEmpty()) {
        state.SkipWithError("set QUILLANE_BENCH_QUEUE (bench/outputs_compare.sh does)");
        return;
    }
    const TPaginatedList list(PhotoPrintList(Photos(), int(state.range(0))), TwoByThreeLayout());
    const TOutputSettings output;
    SilentProgress progress;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(queue);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setResolution(300);
        const TOutputJob job(list.Source(output, NoisyPhotoFolder()));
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
