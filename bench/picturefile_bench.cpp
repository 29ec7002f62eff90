// The picture file layer against the tools people would otherwise use, over the same files
// in one run: header probes (ImageMagick's identify -ping, libvips' vipsheader, and the
// floor of opening each file and reading its first 64 KB), thumbnails with every core
// (vipsthumbnail in 8 processes), and the reduced load of a 12-megapixel photo for a
// 6 x 4 inch cell at 300 dpi. The ratios are printed after the benchmark table.
//
// Needs the tools: imagemagick, libvips-tools (see bench/README.md).

#include "platform/picturefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int FileCount = 1000;
constexpr int Workers = 8;

// A photo-like 3000 x 2000 picture: smooth gradients with detail, about 1 MB as JPEG.
QByteArray photoJpeg(QTemporaryDir& dir, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, width, height);
    g.setColorAt(0, QColor(30, 90, 160));
    g.setColorAt(0.5, QColor(220, 200, 120));
    g.setColorAt(1, QColor(40, 120, 40));
    p.fillRect(image.rect(), g);
    for (int i = 0; i < 400; ++i) {
        p.setPen(QColor::fromHsv((i * 37) % 360, 200, 200));
        p.drawEllipse(QPoint((i * 7919) % width, (i * 104729) % height), 20 + i % 90, 10 + i % 60);
    }
    p.end();
    const QString path = dir.filePath("source.jpg");
    picturefile::SavePicture(image, path, 85);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

struct Corpus {
    QTemporaryDir dir;
    std::vector<QString> files;
    std::vector<std::string> nativeFiles;
    QString big; // 4000 x 3000
    Corpus() {
        const QByteArray jpeg = photoJpeg(dir, 3000, 2000);
        for (int i = 0; i < FileCount; ++i) {
            const QString path = dir.filePath(QString("photo%1.jpg").arg(i, 4, 10, QChar('0')));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(jpeg);
            files.push_back(path);
            nativeFiles.push_back(QFile::encodeName(path).toStdString());
        }
        QFile bigFile(dir.filePath("big.jpg"));
        bigFile.open(QIODevice::WriteOnly);
        bigFile.write(photoJpeg(dir, 4000, 3000));
        big = bigFile.fileName();
        QDir().mkpath(dir.filePath("thumbs"));
    }
};

Corpus& corpus() {
    static Corpus c;
    return c;
}

// Milliseconds per file of each benchmark, for the ratios at the end.
std::map<std::string, double>& perFile() {
    static std::map<std::string, double> m;
    return m;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Runs one benchmark body per iteration and records milliseconds per file.
template <typename Body>
void timed(benchmark::State& state, const char* name, int files, Body body) {
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        const double s = seconds(start);
        state.SetIterationTime(s);
        total += s;
    }
    perFile()[name] = total / double(state.iterations()) / files * 1000.0;
    state.counters["ms_per_file"] = perFile()[name];
}

// Runs a program with arguments (no shell), its output thrown away; returns its pid.
pid_t spawn(const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void waitAll(const std::vector<pid_t>& pids) {
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
}

std::vector<std::string> withFiles(std::vector<std::string> args) {
    const auto& files = corpus().nativeFiles;
    args.insert(args.end(), files.begin(), files.end());
    return args;
}

void BM_Probe_Ours(benchmark::State& state) {
    const auto& files = corpus().files;
    timed(state, "probe ours", FileCount, [&] {
        for (const QString& f : files)
            benchmark::DoNotOptimize(picturefile::ProbePicture(f));
    });
}

void BM_Probe_Floor_Read64K(benchmark::State& state) {
    const auto& files = corpus().nativeFiles;
    std::vector<char> buffer(64 * 1024);
    timed(state, "probe floor", FileCount, [&] {
        for (const std::string& f : files) {
            const int fd = open(f.c_str(), O_RDONLY);
            benchmark::DoNotOptimize(read(fd, buffer.data(), buffer.size()));
            close(fd);
        }
    });
}

void BM_Probe_IdentifyPing(benchmark::State& state) {
    const auto args = withFiles({"identify", "-ping", "-format", "%w %h\n"});
    timed(state, "probe identify", FileCount, [&] { waitAll({spawn(args)}); });
}

void BM_Probe_Vipsheader(benchmark::State& state) {
    const auto args = withFiles({"vipsheader"});
    timed(state, "probe vipsheader", FileCount, [&] { waitAll({spawn(args)}); });
}

void BM_Thumbnails_Ours(benchmark::State& state) {
    const auto& files = corpus().files;
    timed(state, "thumbs ours", FileCount, [&] {
        std::atomic<int> next{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < Workers; ++t)
            threads.emplace_back([&] {
                for (int i = next++; i < FileCount; i = next++)
                    benchmark::DoNotOptimize(
                        picturefile::LoadThumbnail(files[size_t(i)], QSize(125, 143), false));
            });
        for (auto& t : threads)
            t.join();
    });
}

void BM_Thumbnails_Vipsthumbnail8(benchmark::State& state) {
    const auto& files = corpus().nativeFiles;
    const std::string out = QFile::encodeName(corpus().dir.filePath("thumbs/%s.jpg")).toStdString();
    timed(state, "thumbs vipsthumbnail", FileCount, [&] {
        std::vector<pid_t> pids;
        for (int w = 0; w < Workers; ++w) {
            std::vector<std::string> args = {"vipsthumbnail", "--size", "125x143", "-o", out};
            for (size_t i = size_t(w); i < files.size(); i += Workers)
                args.push_back(files[i]);
            pids.push_back(spawn(args));
        }
        waitAll(pids);
    });
}

// A value in KiB from /proc/self/status ("VmHWM:", "VmRSS:").
long statusKiB(const char* key) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long value = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, std::strlen(key)) == 0)
            value = std::atol(line + std::strlen(key));
    std::fclose(f);
    return value;
}

// 12 megapixels for a 6 x 4 inch cell at 300 dpi: decoded at 1/2, 2000 x 1500.
void BM_ReducedLoad_12MP_For_1800x1200(benchmark::State& state) {
    picturefile::LoadRequest request;
    request.requested = QSize(1800, 1200);
    const QString big = corpus().big;
    timed(state, "reduced load", 1,
          [&] { benchmark::DoNotOptimize(picturefile::LoadPicture(big, request)); });
    // Peak memory of one such load: in a child process whose peak is reset first.
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return;
    const pid_t pid = fork();
    if (pid == 0) {
        malloc_trim(0); // memory freed by the timed loads must not be reused unseen
        if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f); // resets the peak resident size
            std::fclose(f);
        }
        const long before = statusKiB("VmHWM:");
        const QImage image = picturefile::LoadPicture(big, request);
        const long result[3] = {statusKiB("VmHWM:") - before, image.width(), image.height()};
        (void)!write(pipeFds[1], result, sizeof result);
        _exit(0);
    }
    long result[3] = {};
    (void)!read(pipeFds[0], result, sizeof result);
    waitAll({pid});
    close(pipeFds[0]);
    close(pipeFds[1]);
    state.counters["peak_memory_MiB"] = double(result[0]) / 1024.0;
    state.counters["width"] = double(result[1]);
    state.counters["height"] = double(result[2]);
}

BENCHMARK(BM_Probe_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Probe_Floor_Read64K)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Probe_IdentifyPing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Probe_Vipsheader)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Thumbnails_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Thumbnails_Vipsthumbnail8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ReducedLoad_12MP_For_1800x1200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void printRatios() {
    auto& m = perFile();
    auto ratio = [&](const char* a, const char* b) {
        if (m.count(a) && m.count(b) && m[b] > 0)
            std::printf("  %-22s / %-22s = %.2f\n", a, b, m[a] / m[b]);
    };
    std::printf("\nRatios of time per file (below 1: ours is faster):\n");
    ratio("probe ours", "probe identify");
    ratio("probe ours", "probe vipsheader");
    ratio("probe ours", "probe floor");
    ratio("thumbs ours", "thumbs vipsthumbnail");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    corpus(); // the files are made before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();
    return 0;
}
