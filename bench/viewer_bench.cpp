// The viewer's step to the next picture, over three 12-megapixel JPEGs in a 1920 x 1080 view:
// with the read ahead done, from the step to the picture painted; without it, the same from
// the file; and, as the yardstick, one decode of the same file at screen size.

#include "benchsupport.h"
#include "core/picturesource.h"
#include "core/session.h"
#include "platform/picturefile.h"
#include "platform/translation.h"
#include "platform/widgets/imageview.h"
#include "viewer/fullscreen.h"
#include "viewer/loader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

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

class Files : public TPictureSource {
public:
    int Count() const override { return int(files.size()); }
    QString FullPath(int item) const override { return files[item]; }
    QString FileName(int item) const override { return QFileInfo(files[item]).fileName(); }
    int64_t FileSize(int item) const override { return QFileInfo(files[item]).size(); }
    QDateTime Modified(int item) const override { return QFileInfo(files[item]).lastModified(); }
    int SelectedCount() const override { return 0; }
    bool IsSelected(int) const override { return false; }
    bool IsTicked(int) const override { return false; }
    void SetTicked(int, bool) override {}
    int IndexOfPath(const QString& path) const override { return int(files.indexOf(path)); }
    void FileDeleted(const QString&) override {}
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
    viewer->CurrentIndex = 0;
    viewer->ShowCurrent();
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete folder;
    return 0;
}
