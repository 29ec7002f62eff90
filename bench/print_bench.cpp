// Printing at the printer's resolution: the 200 photos of noisyphotos.h, 2 x 3 per A4 page,
// printed on a 600 dpi queue until the print server holds the job, against the same pages
// written as a PDF at 600 dpi. bench/print_compare.sh sets up the queue and alternates the
// two, one run a process.
#include "benchsupport.h"
#include "layout/outputs.h"
#include "layout/printerpage.h"
#include "layout/progress.h"
#include "noisyphotos.h"
#include "outputjob.h"

#include <benchmark/benchmark.h>

#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

constexpr int PhotoCount = 200;
constexpr int Dpi = 600;

QStringList Photos() {
    static const QStringList paths = NoisyPhotos(PhotoCount);
    return paths;
}

// The 2 x 3 layout; $QUILLANE_BENCH_MARGINS ("L,T,R,B", per cent) adds margins, which shrink
// the cells below what the decode at 1/2 covers closely, as a queue with wider margins does.
TLayoutSettings Layout() {
    TLayoutSettings layout = TwoByThreeLayout();
    const QStringList margins = qEnvironmentVariable("QUILLANE_BENCH_MARGINS").split(u',');
    if (margins.size() == 4) {
        layout.MarginL = margins[0].toInt();
        layout.MarginT = margins[1].toInt();
        layout.MarginR = margins[2].toInt();
        layout.MarginB = margins[3].toInt();
    }
    return layout;
}

// The queue named by $QUILLANE_BENCH_QUEUE on the server of $CUPS_SERVER, at the resolution
// it reports, as the layout window takes it; it must print at 600 dpi.
void BM_PrintAt600(benchmark::State& state) {
    const QString queue = qEnvironmentVariable("QUILLANE_BENCH_QUEUE");
    if (queue.isEmpty()) {
        state.SkipWithError("set QUILLANE_BENCH_QUEUE (bench/print_compare.sh does)");
        return;
    }
    const TPaginatedList list(PhotoPrintList(Photos(), int(state.range(0))), Layout());
    SilentProgress progress;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(queue);
        QueuePage(printer, false);
        printer.setPageSize(QPageSize(QPageSize::A4));
        if (printer.resolution() != Dpi) {
            state.SkipWithError("the queue does not print at 600 dpi");
            return;
        }
        const TOutputJob job(list.Source(TOutputSettings{}, NoisyPhotoFolder()));
        const TOutputResult result = PrintPages(job, printer, job.AllPages(), progress);
        if (result.Status != TOutputStatus::Done)
            state.SkipWithError(result.Message.toLocal8Bit().constData());
        state.counters["pages"] = result.PagesDone;
    }
    state.counters["peak_MB"] = PeakRssMegabytes();
}
BENCHMARK(BM_PrintAt600)->Arg(200)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

// $QUILLANE_BENCH_KEEP_PDF: where to keep the PDF, for a look at what it holds.
void BM_PdfAt600(benchmark::State& state) {
    const TPaginatedList list(PhotoPrintList(Photos(), int(state.range(0))), Layout());
    TOutputSettings output;
    output.PDFSizeIndex = 1;
    output.PdfDpi = Dpi;
    QTemporaryDir dir;
    const QString keep = qEnvironmentVariable("QUILLANE_BENCH_KEEP_PDF");
    const QString file = keep.isEmpty() ? dir.filePath(QStringLiteral("album.pdf")) : keep;
    SilentProgress progress;
    for (auto _ : state) {
        const TOutputJob job(list.Source(output, NoisyPhotoFolder()));
        const TOutputResult result = WritePdf(job, file, progress);
        if (result.Status != TOutputStatus::Done)
            state.SkipWithError(result.Message.toLocal8Bit().constData());
        state.counters["pages"] = result.PagesDone;
    }
    state.counters["peak_MB"] = PeakRssMegabytes();
}
BENCHMARK(BM_PdfAt600)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(5000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv, [] { Photos(); });
}
