// The picture browser over a folder of 5,000 JPEGs (1600x1200, made on first use and kept in
// $QUILLANE_BENCH_FOLDER, default /tmp/quillane-browser-bench): time until the list holds all
// items, until every thumbnail is made with an empty cache, and from a warm cache.
// bench/browser_compare.sh runs it beside vipsthumbnail over the same files.

#include "browsing.h"
#include "platform/memory.h"
#include "shell/model/picturelistmodel.h"
#include "shell/model/thumbcache.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>
#include <atomic>
#include <benchmark/benchmark.h>

namespace {

constexpr int FileCount = 5000;
constexpr int DistinctPictures = 100;

QString benchFolder() {
    const QString set = qEnvironmentVariable("QUILLANE_BENCH_FOLDER");
    return set.isEmpty() ? QDir::tempPath() + QStringLiteral("/quillane-browser-bench") : set;
}

// A photo-like picture: soft gradients, shapes and a little sensor noise, so that it
// compresses about as a real photo does.
QByteArray makePicture(int seed) {
    QRandomGenerator random(static_cast<quint32>(seed) + 1);
    QImage image(1600, 1200, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 1200);
    sky.setColorAt(0, QColor::fromHsv(random.bounded(360), 120, 230));
    sky.setColorAt(1, QColor::fromHsv(random.bounded(360), 160, 90));
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 40; ++i) {
        QRadialGradient blob(random.bounded(1600), random.bounded(1200), 50 + random.bounded(300));
        blob.setColorAt(0, QColor::fromHsv(random.bounded(360), 200, 255, 220));
        blob.setColorAt(1, QColor::fromHsv(random.bounded(360), 200, 60, 0));
        painter.setBrush(blob);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(blob.center(), blob.radius(), blob.radius() * 0.7);
    }
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = static_cast<int>(random.bounded(17)) - 8;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + n, 0, 255), std::clamp(qGreen(p) + n, 0, 255),
                           std::clamp(qBlue(p) + n, 0, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// Makes the folder once; later runs reuse it. Each file is its own copy, so every thumbnail
// means reading and decoding a file, as with real photos.
QString ensureFolder() {
    const QString folder = benchFolder();
    QDir dir(folder);
    if (dir.entryList({QStringLiteral("*.jpg")}, QDir::Files).size() == FileCount)
        return folder;
    dir.removeRecursively();
    QDir().mkpath(folder);
    QList<QByteArray> pictures(DistinctPictures);
    QThreadPool pool;
    for (int i = 0; i < DistinctPictures; ++i)
        pool.start([&pictures, i] { pictures[i] = makePicture(i); });
    pool.waitForDone();
    for (int i = 0; i < FileCount; ++i) {
        QFile file(dir.filePath(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(pictures[i % DistinctPictures]) != pictures[i % DistinctPictures].size())
            qFatal("cannot write the benchmark folder %s", qPrintable(folder));
    }
    return folder;
}

TThumbnailOptions benchOptions(const QString& cacheFolder) {
    TThumbnailOptions options; // the defaults of a fresh installation, all made at once
    options.box = QSize(125, 125);
    options.cacheFolder = cacheFolder;
    options.loadAll = true;
    return options;
}

void BM_ListFolder(benchmark::State& state) {
    const QString folder = ensureFolder();
    for (auto _ : state) {
        TPictureListModel model;
        TThumbnailOptions options;
        options.cache = false;
        model.Thumbnails().SetOptions(options);
        model.SetSort(static_cast<int>(state.range(0)), sdAscending);
        QElapsedTimer timer;
        timer.start();
        model.BrowseTo(folder);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (model.ItemCount() != FileCount)
            state.SkipWithError("not all files listed");
    }
    state.SetLabel("sorted by column " + std::to_string(state.range(0)));
}
BENCHMARK(BM_ListFolder)
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_ThumbnailsColdCache(benchmark::State& state) {
    const QString folder = ensureFolder();
    for (auto _ : state) {
        QTemporaryDir cache;
        TPictureListModel model;
        model.Thumbnails().SetOptions(benchOptions(cache.path()));
        state.SetIterationTime(browseUntilAllThumbnails(model, folder));
        QElapsedTimer save;
        save.start();
        model.Thumbnails().SaveAlbum();
        state.counters["album_save_ms"] = save.nsecsElapsed() / 1e6;
        state.counters["album_MB"] =
            QFileInfo(AlbumPath(model.Folder(), true, cache.path())).size() / 1048576.0;
    }
}
BENCHMARK(BM_ThumbnailsColdCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ThumbnailsWarmCache(benchmark::State& state) {
    const QString folder = ensureFolder();
    QTemporaryDir cache;
    {
        TPictureListModel model;
        model.Thumbnails().SetOptions(benchOptions(cache.path()));
        browseUntilAllThumbnails(model, folder);
    } // the album is written as the list goes
    for (auto _ : state) {
        TPictureListModel model;
        model.Thumbnails().SetOptions(benchOptions(cache.path()));
        std::atomic<int> made = 0;
        model.Thumbnails().SetMaker([&made](const QString& path, QSize box, bool exif) {
            ++made; // must stay 0: every thumbnail comes from the album
            return MakeThumbnail(path, box, exif);
        });
        state.SetIterationTime(browseUntilAllThumbnails(model, folder));
        if (made != 0)
            state.SkipWithError("the warm cache decoded pictures");
    }
}
BENCHMARK(BM_ThumbnailsWarmCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    LimitHeapGrowth(); // as the program does
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ensureFolder(); // made before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
