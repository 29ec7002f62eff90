// The picture file layer over the photos of noisyphotos.h (the first 1,000):
// - probes: our header probe against ImageMagick's identify -ping, libvips' vipsheader
//   (one process each over all files) and the floor of opening each file and reading the
//   4 KB that our probe's first read takes, run alternately for five rounds, the median
//   ratio and its range printed (`picturefile_bench probes`);
// - BM_ThumbnailFiles: thumbnails into a 125 x 125 box on 8 threads, each encoded as JPEG
//   quality 90 and written as a file, as vipsthumbnail does (bench/thumbnails_compare.sh
//   times it against vipsthumbnail and the decode floor, alternately);
// - BM_ReducedLoad: the reduced load of a 12-megapixel photo for a 6 x 4 inch cell at
//   300 dpi, with the peak memory of one load;
// - the cost of the accurate inverse DCT (`picturefile_bench idct`): eight photos decoded
//   by libjpeg as our decoder sets it up, with the accurate and with the fast transform,
//   at full size and at 1/2, alternately for five rounds, the median ratio and its range
//   printed.
//
// Needs the tools: imagemagick, libvips-tools (see bench/README.md).
#include "noisyphotos.h"
#include "platform/memory.h"
#include "platform/picturefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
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
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace {

constexpr int FileCount = 1000;
constexpr int Workers = 8;

struct Corpus {
    std::vector<QString> files;
    std::vector<std::string> nativeFiles;
    QString big; // 4000 x 3000
    Corpus() {
        for (const QString& path : NoisyPhotos(FileCount)) {
            files.push_back(path);
            nativeFiles.push_back(QFile::encodeName(path).toStdString());
        }
        big = files.front();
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

// Seconds that the body takes.
template <typename Body> double timeOf(Body body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return seconds(start);
}

// The probes and their yardsticks, alternately, five rounds; per yardstick the median of
// the rounds' ratios ours / yardstick and their range.
int compareProbes() {
    const auto& files = corpus().files;
    const auto& native = corpus().nativeFiles;
    const auto identify = withFiles({"identify", "-ping", "-format", "%w %h\n"});
    const auto vipsheader = withFiles({"vipsheader"});
    std::vector<char> buffer(4096);
    const char* names[] = {"floor (open + read 4 KB)", "identify -ping", "vipsheader"};
    std::vector<double> ours, ratios[3];
    for (int round = 0; round < 5; ++round) {
        const double mine = timeOf([&] {
            for (const QString& f : files)
                benchmark::DoNotOptimize(picturefile::ProbePicture(f));
        });
        const double other[3] = {timeOf([&] {
                                     for (const std::string& f : native) {
                                         const int fd = open(f.c_str(), O_RDONLY);
                                         benchmark::DoNotOptimize(
                                             read(fd, buffer.data(), buffer.size()));
                                         close(fd);
                                     }
                                 }),
                                 timeOf([&] { waitAll({spawn(identify)}); }),
                                 timeOf([&] { waitAll({spawn(vipsheader)}); })};
        ours.push_back(mine);
        for (int k = 0; k < 3; ++k)
            ratios[k].push_back(mine / other[k]);
        std::printf("round %d: ours %.3f ms/file; floor %.3f, identify %.3f, vipsheader %.3f\n",
                    round + 1, mine * 1000 / FileCount, other[0] * 1000 / FileCount,
                    other[1] * 1000 / FileCount, other[2] * 1000 / FileCount);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("ours: median %.3f ms per file\n", median(ours) * 1000 / FileCount);
    for (int k = 0; k < 3; ++k)
        std::printf("ours / %-26s median %.3f, range %.3f-%.3f\n", names[k], median(ratios[k]),
                    *std::min_element(ratios[k].begin(), ratios[k].end()),
                    *std::max_element(ratios[k].begin(), ratios[k].end()));
    return 0;
}

// Thumbnails written as files, as vipsthumbnail writes them: decoded at 1/8, scaled into
// the box, encoded as JPEG quality 90, written to $QUILLANE_BENCH_THUMBS (a fresh
// temporary folder when unset). One iteration: bench/thumbnails_compare.sh times the
// whole process against the other tools.
void BM_ThumbnailFiles(benchmark::State& state) {
    const auto& files = corpus().files;
    QTemporaryDir scratch;
    const QString set = qEnvironmentVariable("QUILLANE_BENCH_THUMBS");
    const QDir out(set.isEmpty() ? scratch.path() : set);
    timed(state, "thumbs ours", FileCount, [&] {
        std::atomic<int> next{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < Workers; ++t)
            threads.emplace_back([&] {
                for (int i = next++; i < FileCount; i = next++) {
                    const QString& file = files[size_t(i)];
                    picturefile::SavePicture(
                        picturefile::LoadThumbnail(file, QSize(125, 125), false),
                        out.filePath(QFileInfo(file).fileName()), 90);
                }
            });
        for (auto& t : threads)
            t.join();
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

BENCHMARK(BM_ThumbnailFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReducedLoad_12MP_For_1800x1200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace

namespace {

// Decodes the file as picturefile's JPEG decoder does (BGRA out, fancy upsampling) with the
// given transform and scale; returns the seconds taken.
double decodeWith(const std::string& path, J_DCT_METHOD method, unsigned denom) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    const auto start = std::chrono::steady_clock::now();
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.scale_num = 1;
    cinfo.scale_denom = denom;
    cinfo.dct_method = method;
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    std::vector<unsigned char> image(size_t(cinfo.output_width) * cinfo.output_height * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.data() + size_t(cinfo.output_scanline) * cinfo.output_width * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    benchmark::DoNotOptimize(image.data());
    return seconds(start);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int compareIdct() {
    std::vector<std::string> files;
    for (const QString& path : NoisyPhotos(8))
        files.push_back(QFile::encodeName(path).toStdString());
    const int rounds = 5;
    for (const unsigned denom : {1u, 2u}) {
        std::vector<double> accurate, fast, ratios;
        for (int round = 0; round < rounds; ++round) {
            double load[3] = {};
            if (FILE* f = std::fopen("/proc/loadavg", "r")) {
                if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3)
                    load[0] = -1;
                std::fclose(f);
            }
            double a = 0, b = 0;
            // Alternate which goes first, so neither always meets a warm cache.
            for (int side = 0; side < 2; ++side) {
                const bool accurateNow = (side == 0) == (round % 2 == 0);
                double total = 0;
                for (const std::string& file : files)
                    total += decodeWith(file, accurateNow ? JDCT_ISLOW : JDCT_IFAST, denom);
                (accurateNow ? a : b) = total / double(files.size()) * 1000.0;
            }
            accurate.push_back(a);
            fast.push_back(b);
            ratios.push_back(a / b);
            std::printf("scale 1/%u round %d: accurate %.1f ms, fast %.1f ms a photo (load %.1f)\n",
                        denom, round + 1, a, b, load[0]);
        }
        std::printf("scale 1/%u: accurate %.1f ms (%.1f-%.1f), fast %.1f ms (%.1f-%.1f), "
                    "ratio %.3f (%.3f-%.3f)\n",
                    denom, median(accurate), *std::min_element(accurate.begin(), accurate.end()),
                    *std::max_element(accurate.begin(), accurate.end()), median(fast),
                    *std::min_element(fast.begin(), fast.end()),
                    *std::max_element(fast.begin(), fast.end()), median(ratios),
                    *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    LimitHeapGrowth(); // as the program does
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "idct") == 0)
        return compareIdct();
    corpus(); // the files are made before any timing
    if (argc > 1 && std::strcmp(argv[1], "probes") == 0)
        return compareProbes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
