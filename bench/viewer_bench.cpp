// The viewer's step to the next picture, over three 12-megapixel JPEGs in a 1920 x 1080 view:
// with the read ahead done, from the step to the picture painted; without it, the same from
// the file; and, as the yardstick, one decode of the same file at screen size.
//
// Over a 36-megapixel picture whose read takes seconds (PNG, TIFF in strips and in tiles):
// the time from the main window's hand-over until the viewer answers the user, and the time
// a read that the viewer has left takes to stop.

#include "benchsupport.h"
#include "core/picturesource.h"
#include "core/session.h"
#include "platform/decodebudget.h"
#include "platform/picturefile.h"
#include "platform/translation.h"
#include "platform/widgets/imageview.h"
#include "viewer/fullscreen.h"
#include "viewer/loader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <memory>
#include <tiffio.h>

namespace {

const QSize Screen(1920, 1080);
QTemporaryDir* folder = nullptr;
QStringList files;

// A photo-like 4000 x 3000 picture with a little noise, so that it compresses as a photo does.
void MakePictures() {
    folder = new QTemporaryDir;
    QRandomGenerator random(7);
    for (int i = 0; i < 3; ++i) {
        QImage image(4000, 3000, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 4000, 3000);
        sky.setColorAt(0, QColor::fromHsv(i * 100, 120, 230));
        sky.setColorAt(1, QColor::fromHsv(i * 100 + 50, 160, 90));
        painter.fillRect(image.rect(), sky);
        painter.end();
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int n = int(random.bounded(17)) - 8;
                const QRgb p = line[x];
                line[x] = qRgb(std::clamp(qRed(p) + n, 0, 255), std::clamp(qGreen(p) + n, 0, 255),
                               std::clamp(qBlue(p) + n, 0, 255));
            }
        }
        const QString path = folder->filePath(QStringLiteral("photo%1.jpg").arg(i));
        image.save(path, "JPEG", 90);
        files.append(path);
    }
}

// Pictures whose read takes seconds: 6000 x 6000 with noise in every pixel, as PNG (our
// writer), and as TIFF compressed with deflate in strips of 16 rows and in tiles of 256 x 256
// (libtiff's writer).
QStringList largeFiles;

void WriteTiff(const QImage& rgb, const QString& path, bool tiled) {
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(rgb.width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(rgb.height()));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    const int side = 256;
    if (!tiled) {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
        for (int y = 0; y < rgb.height(); ++y)
            TIFFWriteScanline(tif, const_cast<uchar*>(rgb.constScanLine(y)), uint32_t(y));
        TIFFClose(tif);
        return;
    }
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, side);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, side);
    std::vector<uchar> tile(size_t(side * side * 3));
    for (int top = 0; top < rgb.height(); top += side)
        for (int left = 0; left < rgb.width(); left += side) {
            std::fill(tile.begin(), tile.end(), uchar(0));
            for (int y = 0; y < side && top + y < rgb.height(); ++y) {
                const int width = std::min(side, rgb.width() - left);
                std::memcpy(&tile[size_t(y * side * 3)], rgb.constScanLine(top + y) + left * 3,
                            size_t(width * 3));
            }
            TIFFWriteTile(tif, tile.data(), uint32_t(left), uint32_t(top), 0, 0);
        }
    TIFFClose(tif);
}

void MakeLargePictures() {
    QImage rgb(6000, 6000, QImage::Format_RGB888);
    QRandomGenerator random(11);
    for (int y = 0; y < rgb.height(); ++y) {
        uchar* line = rgb.scanLine(y);
        for (int x = 0; x < rgb.width() * 3; ++x)
            line[x] = uchar((x / 3 + y) / 48 + int(random.bounded(32)));
    }
    largeFiles = {folder->filePath(QStringLiteral("large.png")),
                  folder->filePath(QStringLiteral("large-strips.tif")),
                  folder->filePath(QStringLiteral("large-tiles.tif"))};
    picturefile::SavePicture(rgb, largeFiles[0]);
    WriteTiff(rgb, largeFiles[1], false);
    WriteTiff(rgb, largeFiles[2], true);
}

class Files : public TPictureSource {
public:
    explicit Files(QStringList paths = files) : paths_(std::move(paths)) {}
    int Count() const override { return int(paths_.size()); }
    QString FullPath(int item) const override { return paths_[item]; }
    QString FileName(int item) const override { return QFileInfo(paths_[item]).fileName(); }
    int64_t FileSize(int item) const override { return QFileInfo(paths_[item]).size(); }
    QDateTime Modified(int item) const override { return QFileInfo(paths_[item]).lastModified(); }
    int SelectedCount() const override { return 0; }
    bool IsSelected(int) const override { return false; }
    bool IsTicked(int) const override { return false; }
    void SetTicked(int, bool) override {}
    int IndexOfPath(const QString& path) const override { return int(paths_.indexOf(path)); }
    void FileDeleted(const QString&) override {}

private:
    QStringList paths_;
};

// Every viewer here reads the options of a first run.
TSession& FirstRunSession() {
    static TSession session;
    return session;
}

// The built-in English texts.
const TTranslator& EnglishTranslator() {
    static const TTranslator translator;
    return translator;
}

std::unique_ptr<TFullScreenForm> MakeViewer(Files& list) {
    auto loader = std::make_unique<TThreadedPictureLoader>();
    loader->SetRequestedSize(Screen);
    auto viewer = std::make_unique<TFullScreenForm>(FirstRunSession(), EnglishTranslator(), list,
                                                    std::move(loader));
    viewer->resize(Screen);
    viewer->show();
    viewer->ShowItem(0);
    viewer->WaitForShown();
    return viewer;
}

void WaitForReadAhead(TFullScreenForm& viewer) {
    while (viewer.Loads().PrefetchRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_NextWithReadAheadDone(benchmark::State& state) {
    Files list;
    auto viewer = MakeViewer(list);
    for (auto _ : state) {
        WaitForReadAhead(*viewer);
        QElapsedTimer timer;
        timer.start();
        viewer->ShowNext();
        viewer->findChild<TImageView*>(QStringLiteral("imageView"))->repaint();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    state.counters["peak_rss_MB"] = PeakRssMegabytes();
}
BENCHMARK(BM_NextWithReadAheadDone)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_NextFromTheFile(benchmark::State& state) {
    Files list;
    auto viewer = MakeViewer(list);
    for (auto _ : state) {
        WaitForReadAhead(*viewer);
        QElapsedTimer timer;
        timer.start();
        // A step against the read ahead's direction reads the file.
        viewer->ShowPrevious();
        viewer->WaitForShown();
        viewer->findChild<TImageView*>(QStringLiteral("imageView"))->repaint();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        viewer->ShowNext(); // back to where the read ahead runs forward again
        viewer->WaitForShown();
    }
}
BENCHMARK(BM_NextFromTheFile)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DecodeAtScreenSize(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(picturefile::LoadPicture(files[1], {Screen, true}));
}
BENCHMARK(BM_DecodeAtScreenSize)->Unit(benchmark::kMillisecond);

void BM_ReadAsTheWorkerDoes(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(TThreadedPictureLoader::Read(files[1], Screen));
}
BENCHMARK(BM_ReadAsTheWorkerDoes)->Unit(benchmark::kMillisecond);

// The main window's hand-over (Open) until the viewer's own event loop answers, on the
// large PNG: the read goes on in the open viewer.
void BM_OpenUntilTheViewerAnswers(benchmark::State& state) {
    Files list({largeFiles[0]});
    auto loader = std::make_unique<TThreadedPictureLoader>();
    loader->SetRequestedSize(Screen);
    TFullScreenForm viewer(FirstRunSession(), EnglishTranslator(), list, std::move(loader));
    for (auto _ : state) {
        QElapsedTimer timer;
        bool stillReading = false;
        // Runs in the main window's wait as in the viewer's own event loop: acts on the first
        // turn of the loop that finds the viewer shown.
        QTimer answer;
        answer.setInterval(1);
        QObject::connect(&answer, &QTimer::timeout, &viewer, [&] {
            if (!viewer.isVisible())
                return;
            state.SetIterationTime(timer.nsecsElapsed() / 1e9);
            answer.stop();
            stillReading = viewer.Loads().Pending() != TLoadSequence::TPending::None;
            viewer.CloseViewer();
        });
        answer.start();
        timer.start();
        viewer.Open(0, false);
        if (!stillReading)
            state.SkipWithError("the picture was read before the viewer showed");
    }
}
BENCHMARK(BM_OpenUntilTheViewerAnswers)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A read of a large picture for the screen, left (the viewer closed) 300 ms after it began:
// the time until its worker has stopped.
void BM_StopOfAReadLeftBehind(benchmark::State& state) {
    const QString path = largeFiles[int(state.range(0))];
    state.SetLabel(QFileInfo(path).fileName().toStdString());
    for (auto _ : state) {
        std::atomic<bool> stoppedEarly{false};
        auto loader = std::make_unique<TThreadedPictureLoader>(
            [&stoppedEarly](const QString& file, QSize requested) {
                TLoadedPicture result = TThreadedPictureLoader::Read(file, requested);
                stoppedEarly = result.error.contains(QStringLiteral("no longer wanted"));
                return result;
            });
        loader->SetRequestedSize(Screen);
        loader->Start(TLoadSlot::Shown, 1, path);
        QThread::msleep(300);
        QElapsedTimer timer;
        timer.start();
        loader.reset(); // drops the read and waits for its worker
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (!stoppedEarly)
            state.SkipWithError("the read ended before it was left");
    }
}
BENCHMARK(BM_StopOfAReadLeftBehind)
    ->DenseRange(0, 2)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The viewer writes its settings when it goes; never into the user's own.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MakePictures();
    MakeLargePictures();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete folder;
    return 0;
}
