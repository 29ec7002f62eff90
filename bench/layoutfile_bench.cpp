// Layout files: opening a layout of 2,000 pictures (the file read, each picture's header
// read, the main list showing the folder with exactly the layout's pictures ticked) and
// saving it. The pictures are 2,000 small JPEG files of noise, made once per run in a
// temporary folder from a fixed seed; only their headers are read.
#include "benchsupport.h"
#include "engine/layoutfile.h"
#include "shell/model/picturelistmodel.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>

namespace {

constexpr int PictureCount = 2000;

struct TBenchLayout {
    QTemporaryDir dir;
    QString pictureFolder;
    QString layoutFile;
    TPictureList pictures;
    qint64 pictureBytes = 0;
};

// What a saved print job holds: a few blank cells, spans, turns and own label texts.
TPictureRec StoredRecord(const QString& path, int i) {
    TPictureRec rec;
    rec.FileName = i % 250 == 249 ? QString() : path;
    rec.ColSpan = i % 9 == 4 ? 2 : 1;
    rec.RowSpan = i % 13 == 6 ? 2 : 1;
    rec.Rotation = i % 5 == 2 ? 1 : 0;
    if (i % 4 == 0)
        rec.LabelTexts[0] = QStringLiteral("Table %1, seat %2").arg(i / 8).arg(i % 8);
    if (i % 6 == 1)
        rec.LabelTexts[3] = QStringLiteral("Summer party %1").arg(2026);
    return rec;
}

TBenchLayout& Layout() {
    static TBenchLayout layout;
    if (!layout.pictures.isEmpty())
        return layout;
    if (!layout.dir.isValid())
        qFatal("cannot make a temporary folder");
    layout.pictureFolder = layout.dir.filePath(QStringLiteral("party"));
    QDir().mkpath(layout.pictureFolder);
    layout.layoutFile = layout.dir.filePath(QStringLiteral("party.qly"));
    QRandomGenerator random(20261212);
    QImage image(96, 64, QImage::Format_RGB32);
    for (int i = 0; i < PictureCount; ++i) {
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = random.generate() | 0xff000000u;
        }
        const QString path =
            layout.pictureFolder + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        if (!image.save(path, "JPEG", 85))
            qFatal("cannot write %s", qPrintable(path));
        layout.pictureBytes += QFileInfo(path).size();
        layout.pictures.append(StoredRecord(path, i));
    }
    TLayoutSettings settings = DefaultLayoutSettings();
    WriteLayoutFile(layout.layoutFile, layout.pictures, layout.pictureFolder, settings, {});
    return layout;
}

double MillisecondsSince(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The path of "Open Layout" up to the main list in step: the file read, every picture
// located and its header read (as the layout window's model does), then the list of the
// main window listing the layout's folder and ticking the layout's pictures (what the main
// window does to its list model). The list's view is not drawn.
void BM_OpenLayout2000(benchmark::State& state) {
    const TBenchLayout& layout = Layout();
    const TLayoutSettings base = DefaultLayoutSettings();
    for (auto _ : state) {
        TPictureListModel list; // the main list, showing another folder
        TThumbnailOptions options;
        options.cache = false;
        list.Thumbnails().SetOptions(options);
        list.BrowseTo(layout.dir.path());

        QElapsedTimer timer;
        timer.start();
        const TLayoutFile stored = ReadLayoutFile(layout.layoutFile, base);
        const double readMs = MillisecondsSince(timer);
        const TLocatedLayout located = LocateLayoutPictures(stored, layout.layoutFile);
        const double locatedMs = MillisecondsSince(timer);
        list.BrowseTo(located.CurrentDir);
        ApplyMarkedTicks(list, located.Pictures);
        const double totalMs = MillisecondsSince(timer);
        state.SetIterationTime(totalMs / 1e3);

        state.counters["read_ms"] = readMs;
        state.counters["headers_ms"] = locatedMs - readMs;
        state.counters["sync_ms"] = totalMs - locatedMs;
        state.counters["picture_kB"] =
            static_cast<double>(layout.pictureBytes) / PictureCount / 1024.0;
        int ticked = 0;
        for (int row = 0; row < list.ItemCount(); ++row)
            ticked += list.IsTicked(row) ? 1 : 0;
        const auto blanks = std::count_if(located.Pictures.begin(), located.Pictures.end(),
                                          [](const TPictureRec& rec) { return rec.isBlank(); });
        if (ticked != PictureCount - blanks || !located.Missing.isEmpty() ||
            located.Pictures.first().Width != 96)
            state.SkipWithError("the layout did not open whole");
    }
}

// "Save Layout" of the same 2,000 records over the file saved before, on the disk of the
// temporary folder (the new file is flushed to the disk before it replaces the old one).
void BM_SaveLayout2000(benchmark::State& state) {
    const TBenchLayout& layout = Layout();
    const QString target = layout.dir.filePath(QStringLiteral("saved.qly"));
    TLayoutSettings settings = DefaultLayoutSettings();
    WriteLayoutFile(target, layout.pictures, layout.pictureFolder, settings, {});
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        WriteLayoutFile(target, layout.pictures, layout.pictureFolder, settings, {});
        state.SetIterationTime(MillisecondsSince(timer) / 1e3);
    }
    state.counters["file_kB"] = static_cast<double>(QFileInfo(target).size()) / 1024.0;
}

double Smallest(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}
double Largest(const std::vector<double>& values) {
    return *std::max_element(values.begin(), values.end());
}

// Each repetition is one open or one save; the report gives their median and range.
void Repeated(benchmark::internal::Benchmark* bench) {
    bench->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(7)
        ->ComputeStatistics("min", Smallest)
        ->ComputeStatistics("max", Largest);
}

BENCHMARK(BM_OpenLayout2000)->Apply(Repeated);
BENCHMARK(BM_SaveLayout2000)->Apply(Repeated);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv, [] { Layout(); });
}
