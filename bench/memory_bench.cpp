// Peak memory of browsing and printing a folder that holds very large pictures: eight PNGs
// of 17,000 x 17,000 (mostly flat, a few hundred kilobytes each, 1.1 GB each decoded) and
// the 1,000 noisy photos of noisyphotos.h (linked into the folder). One run, in this order:
// - browse: the picture list over the folder with "Load all thumbnails at once" (the
//   program's thumbnail manager and workers, no cache), until every thumbnail has arrived;
// - print: every picture of the folder to one PDF file, 2 x 3 on A4 at 300 dpi (the
//   program's PDF output with its page pipeline).
//
//   memory_bench make [interlaced] [pngs]   makes the folder (once; kept); "pngs": only
//                                           the big PNGs
//   memory_bench run [interlaced] [budget MB]
//   memory_bench thumbnail [interlaced]
//   memory_bench claims
//
// "interlaced" uses Adam7-interlaced PNGs, of which a reduced read takes only the first
// passes. "thumbnail" reads two of the big PNGs, one after the other, as the picture
// list's thumbnail (125 x 125) and as the preview pane loads them (for 640 x 480): the
// peak is that of one small read of one picture.
// "claims" browses a folder of small TIFFs (a few hundred bytes each) that claim one row of
// tens of millions of pixels, their thumbnails decoded side by side by the picture list's
// workers: every decode's memory is reserved before it is allocated, so the peak stays
// within the budget however many such files there are.
// The run prints the times, the budget's own peak and the process's peak resident memory;
// bench/README.md measures the peak from outside with /usr/bin/time -v.
//
// The folder: $QUILLANE_BENCH_MEMORY, else /tmp/quillane-memory-bench (and "-interlaced").

#include "benchsupport.h"
#include "browsing.h"
#include "core/picturerec.h"
#include "layout/outputs.h"
#include "layout/progress.h"
#include "noisyphotos.h"
#include "outputjob.h"
#include "platform/decodebudget.h"
#include "platform/memory.h"
#include "platform/picturefile.h"
#include "shell/model/picturelistmodel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <png.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int BigSide = 17000;
constexpr int BigCount = 8;
constexpr int PhotoCount = 1000;

QString folderFor(bool interlaced) {
    QString folder = qEnvironmentVariable("QUILLANE_BENCH_MEMORY");
    if (folder.isEmpty())
        folder = QStringLiteral("/tmp/quillane-memory-bench");
    return interlaced ? folder + QStringLiteral("-interlaced") : folder;
}

// One row of a big picture: a light ground, a dark band and a disc in a colour of its own,
// so the picture compresses well and is still not blank when reduced.
void bigRow(int index, int y, std::vector<png_byte>& row) {
    const int cx = BigSide / 2, cy = BigSide / 2, r = BigSide / 3;
    for (int x = 0; x < BigSide; ++x) {
        png_byte* px = &row[size_t(x) * 3];
        const int dx = x - cx, dy = y - cy;
        if (int64_t(dx) * dx + int64_t(dy) * dy < int64_t(r) * r) {
            px[0] = png_byte(40 + 25 * index);
            px[1] = 90;
            px[2] = png_byte(200 - 20 * index);
        } else if (y / 1000 % 4 == 0) {
            px[0] = px[1] = px[2] = 30;
        } else {
            px[0] = 235;
            px[1] = 230;
            px[2] = 220;
        }
    }
}

// Written row by row, so that making the folder does not need the memory it measures.
void writeBigPng(const QString& path, int index, bool interlaced) {
    const QString partial = path + QStringLiteral(".part");
    FILE* file = std::fopen(QFile::encodeName(partial).constData(), "wb");
    if (!file)
        qFatal("cannot write %s", qPrintable(partial));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
        qFatal("cannot write %s", qPrintable(partial));
    png_init_io(png, file);
    png_set_IHDR(png, info, BigSide, BigSide, 8, PNG_COLOR_TYPE_RGB,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int passes = png_set_interlace_handling(png);
    std::vector<png_byte> row(size_t(BigSide) * 3);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < BigSide; ++y) {
            bigRow(index, y, row);
            png_write_row(png, row.data());
        }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    QFile::rename(partial, path);
}

void makeFolder(bool interlaced, bool photosToo) {
    const QDir folder(folderFor(interlaced));
    QDir().mkpath(folder.path());
    std::vector<std::thread> writers;
    for (int i = 0; i < BigCount; ++i) {
        const QString path = folder.filePath(QStringLiteral("big%1.png").arg(i));
        if (!QFileInfo::exists(path))
            writers.emplace_back(writeBigPng, path, i, interlaced);
    }
    for (std::thread& w : writers)
        w.join();
    if (!photosToo)
        return;
    const QStringList photos = NoisyPhotos(PhotoCount);
    for (const QString& photo : photos) {
        const QString link = folder.filePath(QFileInfo(photo).fileName());
        if (!QFileInfo::exists(link) &&
            ::link(QFile::encodeName(photo).constData(), QFile::encodeName(link).constData()) != 0)
            QFile::link(photo, link);
    }
}

// The picture list's thumbnails as a run measures them: "Load all thumbnails at once", box
// 125 x 125, no cache.
void loadAllThumbnails(TPictureListModel& model) {
    TThumbnailOptions options;
    options.box = QSize(125, 125);
    options.cache = false;
    options.loadAll = true;
    model.Thumbnails().SetOptions(options);
}

// Seconds until every thumbnail of the folder has arrived.
double browse(const QString& folder) {
    TPictureListModel model;
    loadAllThumbnails(model);
    const double seconds = browseUntilAllThumbnails(model, folder);
    if (model.ItemCount() != BigCount + PhotoCount)
        qFatal("%d pictures listed of %d", model.ItemCount(), BigCount + PhotoCount);
    return seconds;
}

// Seconds to write the PDF of every picture of the folder.
double print(const QString& folder) {
    QStringList files;
    CollectPictureFiles(folder, files, PictureExtensions());
    files.sort();
    TPictureList list;
    for (const QString& file : files) {
        TPictureRec rec;
        InitPictureRec(rec, file);
        list << rec;
    }
    TLayoutSettings layout = DefaultLayoutSettings();
    layout.Columns = 2;
    layout.Rows = 3;
    layout.DropShadow = false;
    TOutputSettings output;
    output.PDFSizeIndex = 1;
    output.PdfDpi = 300;
    QTemporaryDir dir;
    SilentProgress progress;
    QElapsedTimer timer;
    timer.start();
    const TPaginatedList paged(list, layout);
    const TOutputJob job(paged.Source(output, folder));
    const TOutputResult result = WritePdf(job, dir.filePath(QStringLiteral("all.pdf")), progress);
    if (result.Status != TOutputStatus::Done)
        qFatal("the PDF failed: %s", qPrintable(result.Message));
    return timer.nsecsElapsed() / 1e9;
}

// Seconds for the thumbnail and the preview-sized read of the first big PNGs, one at a time.
constexpr int SmallReads = 2;
double readSmall(const QString& folder) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < SmallReads; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("big%1.png").arg(i));
        const QImage thumbnail = picturefile::LoadThumbnail(path, QSize(125, 125), false);
        const QImage preview = picturefile::LoadPicture(path, {QSize(640, 480), true});
        if (thumbnail.width() != 125 || preview.width() != BigSide / 8)
            qFatal("%s: thumbnail %d wide, preview %d", qPrintable(path), thumbnail.width(),
                   preview.width());
    }
    return timer.nsecsElapsed() / 1e9;
}

// A TIFF of 8-bit grey, uncompressed, that claims one row of width pixels and holds 8 bytes
// of them.
QByteArray claimingTiff(quint32 width) {
    QByteArray b("II*\0", 4);
    const auto u16 = [&b](quint32 v) { b.append(char(v & 0xFF)).append(char(v >> 8 & 0xFF)); };
    const auto u32 = [&](quint32 v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    const quint32 entries[][3] = {{256, 4, width}, {257, 4, 1}, {258, 3, 8},
                                  {259, 3, 1},     {262, 3, 1}, {273, 4, 0},
                                  {277, 3, 1},     {278, 4, 1}, {279, 4, 8}};
    const quint32 dataAt = 8 + 2 + quint32(std::size(entries)) * 12 + 4;
    u32(8);
    u16(quint32(std::size(entries)));
    for (const auto& e : entries) {
        u16(e[0]);
        u16(e[1]);
        u32(1);
        const quint32 value = e[0] == 273 ? dataAt : e[2];
        if (e[1] == 3) {
            u16(value);
            u16(0);
        } else {
            u32(value);
        }
    }
    u32(0);
    return b + QByteArray(8, '\0');
}

// Seconds until the thumbnail workers are done with a folder of claiming TIFFs: half claim rows
// of 60 million pixels (which a picture can have), half the 134,217,731 of the report
// (which none can).
constexpr int ClaimCount = 16;
double browseClaims() {
    QTemporaryDir dir;
    for (int i = 0; i < ClaimCount; ++i) {
        QFile file(dir.filePath(QStringLiteral("claim%1.tif").arg(i, 2, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(claimingTiff(i % 2 ? 134'217'731u : 60'000'000u)) < 0)
            qFatal("cannot write %s", qPrintable(file.fileName()));
    }
    TPictureListModel model;
    loadAllThumbnails(model);
    // Every one of them is refused, so no thumbnail arrives: the workers' end is awaited.
    QElapsedTimer timer;
    timer.start();
    model.BrowseTo(dir.path());
    QEventLoop loop;
    QObject::connect(&model.Thumbnails(), &TThumbnailManager::idle, &loop, &QEventLoop::quit);
    if (!model.Thumbnails().IsIdle())
        loop.exec();
    if (model.ItemCount() != ClaimCount)
        qFatal("%d pictures listed of %d", model.ItemCount(), ClaimCount);
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    LimitHeapGrowth(); // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool interlaced = args.contains(QStringLiteral("interlaced"));
    if (args.value(0) == QStringLiteral("make")) {
        makeFolder(interlaced, !args.contains(QStringLiteral("pngs")));
        return 0;
    }
    if (args.value(0) == QStringLiteral("thumbnail")) {
        const double seconds = readSmall(folderFor(interlaced));
        std::printf("%d thumbnails and previews in %.1f s; budget peak %lld MB; peak resident "
                    "%.0f MB\n",
                    SmallReads, seconds, (long long)(TDecodeBudget::Program().Peak() >> 20),
                    PeakRssMegabytes());
        return 0;
    }
    if (args.value(0) == QStringLiteral("claims")) {
        const double seconds = browseClaims();
        std::printf("%d claiming TIFFs browsed in %.1f s; budget %lld MB, budget peak %lld MB; "
                    "peak resident %.0f MB\n",
                    ClaimCount, seconds, (long long)(TDecodeBudget::Program().Capacity() >> 20),
                    (long long)(TDecodeBudget::Program().Peak() >> 20), PeakRssMegabytes());
        return 0;
    }
    if (args.value(0) != QStringLiteral("run")) {
        std::fprintf(stderr,
                     "usage: memory_bench make|run|thumbnail|claims [interlaced] [budget MB]\n");
        return 2;
    }
    TDecodeBudget& budget = TDecodeBudget::Program();
    bool numeric = false;
    const int megabytes = args.value(args.size() - 1).toInt(&numeric);
    if (numeric)
        budget.SetCapacity(int64_t(megabytes) << 20);
    const QString folder = folderFor(interlaced);
    const double browsed = browse(folder);
    const double afterBrowse = PeakRssMegabytes();
    const double printed = print(folder);
    std::printf("budget %lld MB, budget peak %lld MB; browse %.1f s (peak %.0f MB), print %.1f s; "
                "peak resident %.0f MB\n",
                (long long)(budget.Capacity() >> 20), (long long)(budget.Peak() >> 20), browsed,
                afterBrowse, printed, PeakRssMegabytes());
    return 0;
}
