// What reading the EXIF orientation costs the picture browser: ours against libexif, over
// 1,000 distinct camera-like JPEG files (see bench/README.md).
//
// The files are the noisy photos (noisyphotos.h) with the EXIF block that a camera writes
// in front of them: IFD0 (make, model, orientation, resolution, dates...), an EXIF sub-IFD
// of 33 tags with a maker note of 10 KB laid out as a Canon maker note (an IFD of its
// own), a GPS IFD, and IFD1 with a 160 x 120 JPEG thumbnail made from the photo. Half of
// them in Intel byte order, half in Motorola; the orientations cycle through 1 to 8. Made
// once into $QUILLANE_BENCH_CAMERA (default /tmp/quillane-bench-camera) and kept.
//
// Every pass reads each file's header as the thumbnail loader does (open, the first 64 KB,
// libjpeg's header read keeping the APP1 segments) and then the orientation from it:
//   ours              parseExif, as the loader does;
//   libexif           exif_data_new_from_data on the same segment, the orientation entry of
//                     IFD0 read as a SHORT (libexif's defaults turn a LONG into one);
//   libexif, no fixes the same with EXIF_DATA_OPTION_FOLLOW_SPECIFICATION off (no entries
//                     added or converted), SHORT or LONG read: the fastest way a program
//                     would use it;
//   exif_loader       libexif reading the file itself (exif_loader_write_file), no libjpeg.
// Also the parse alone on the segments held in memory, and, as the scale, the browser's
// whole thumbnail of the same file (LoadThumbnail with the embedded thumbnail, ours only).
//
// Eleven rounds; in each every side runs once over all files, in an order that rotates
// from round to round; the median of the rounds' ratios and their range, with the load
// average before each round. Single-threaded. The files are in the page cache (a folder
// browsed again), or with --cold each side's pass starts with the files' pages dropped
// (posix_fadvise DONTNEED, only these files), so every header comes from the disk.
//
// Before timing, every side must give the expected orientation for all files and the same
// as ours for a table of odd blocks (both byte orders, all eight values, orientation absent,
// stored as LONG or as text, out of range, truncated); the run stops on any difference but
// one: a block cut inside IFD0's entry table, where ours reads no orientation and libexif
// reads the entries before the cut.
#include "noisyphotos.h"
#include "platform/picturefile.h"
#include "platform/picturefile/internal.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace {

constexpr int FileCount = 1000;
constexpr int Rounds = 11;
constexpr size_t FirstRead = 64 * 1024; // the thumbnail loader's first read

using Bytes = std::vector<uint8_t>;

// --- Writing an EXIF block --------------------------------------------------------------

enum Type : uint16_t { Byte = 1, Ascii = 2, Short = 3, Long = 4, Rational = 5, Undefined = 7 };

struct Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    Bytes value; // in the block's byte order
};

class TiffWriter {
public:
    explicit TiffWriter(bool little) : little_(little) {}
    Bytes u16(uint32_t v) const {
        return little_ ? Bytes{uint8_t(v), uint8_t(v >> 8)} : Bytes{uint8_t(v >> 8), uint8_t(v)};
    }
    Bytes u32(uint32_t v) const {
        Bytes lo = u16(v & 0xFFFF), hi = u16(v >> 16);
        Bytes out = little_ ? lo : hi;
        const Bytes& second = little_ ? hi : lo;
        out.insert(out.end(), second.begin(), second.end());
        return out;
    }
    Entry shorts(uint16_t tag, std::initializer_list<uint32_t> values) const {
        Bytes b;
        for (uint32_t v : values)
            append(b, u16(v));
        return {tag, Short, uint32_t(values.size()), b};
    }
    Entry longs(uint16_t tag, uint32_t v) const { return {tag, Long, 1, u32(v)}; }
    Entry rational(uint16_t tag, uint32_t num, uint32_t den) const {
        Bytes b = u32(num);
        append(b, u32(den));
        return {tag, Rational, 1, b};
    }
    static Entry ascii(uint16_t tag, const std::string& text) {
        Bytes b(text.begin(), text.end());
        b.push_back(0);
        return {tag, Ascii, uint32_t(b.size()), b};
    }
    static Entry undefined(uint16_t tag, Bytes b) {
        const auto n = uint32_t(b.size());
        return {tag, Undefined, n, std::move(b)};
    }
    static void append(Bytes& to, const Bytes& b) { to.insert(to.end(), b.begin(), b.end()); }

    // Where each entry's value lands when the directory starts at `at` (0 for values that
    // fit in the entry), and the directory's whole size.
    static std::vector<uint32_t> layout(const std::vector<Entry>& entries, uint32_t at,
                                        uint32_t* size) {
        std::vector<uint32_t> where;
        uint32_t data = at + 2 + 12 * uint32_t(entries.size()) + 4;
        for (const Entry& e : entries) {
            if (e.value.size() <= 4) {
                where.push_back(0);
                continue;
            }
            where.push_back(data);
            data += uint32_t(e.value.size() + (e.value.size() & 1));
        }
        *size = data - at;
        return where;
    }
    // The directory at `at` (which must be the end of out so far), then its values.
    void write(Bytes& out, const std::vector<Entry>& entries, uint32_t next) const {
        uint32_t size = 0;
        const auto where = layout(entries, uint32_t(out.size()), &size);
        append(out, u16(uint32_t(entries.size())));
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            append(out, u16(e.tag));
            append(out, u16(e.type));
            append(out, u32(e.count));
            if (where[i]) {
                append(out, u32(where[i]));
            } else {
                Bytes inline4 = e.value;
                inline4.resize(4, 0);
                append(out, inline4);
            }
        }
        append(out, u32(next));
        for (const Entry& e : entries)
            if (e.value.size() > 4) {
                append(out, e.value);
                if (e.value.size() & 1)
                    out.push_back(0);
            }
    }

private:
    bool little_;
};

struct BlockOptions {
    bool little = true;
    int orientation = 1; // 0: no orientation entry
    uint16_t orientationType = Short;
    Bytes thumbnail;        // empty: no IFD1
    bool cameraTags = true; // the sub-IFDs and tags a camera writes
    uint32_t seed = 0;      // varies the maker note and the values
};

// A maker note as Canon writes one: an IFD whose value offsets count from the TIFF header,
// with a few large arrays (camera settings, shot info, colour data): about 10 KB. Each array
// starts with its length in bytes, as Canon's do.
Bytes makerNote(const TiffWriter& w, uint32_t at, uint32_t seed) {
    auto array = [&](uint16_t tag, uint32_t count) {
        Entry e{tag, Short, count, {}};
        TiffWriter::append(e.value, w.u16(2 * count));
        for (uint32_t i = 1; i < count; ++i)
            TiffWriter::append(e.value, w.u16((seed * 31 + i * 7) & 0xFFFF));
        return e;
    };
    std::vector<Entry> entries = {
        array(0x0001, 49),
        array(0x0002, 4),
        array(0x0004, 34),
        TiffWriter::ascii(0x0006, "Canon EOS 5D Mark IV"),
        TiffWriter::ascii(0x0007, "Firmware Version 1.3.3"),
        TiffWriter::ascii(0x0009, std::string(31, ' ')),
        w.longs(0x0010, 0x80000349),
        array(0x0026, 48),
        array(0x4001, 5000), // colour data: most of a real maker note
        array(0x4008, 3),
        array(0x4009, 3),
    };
    Bytes out;
    out.resize(at); // the writer places values after what it has written
    w.write(out, entries, 0);
    return Bytes(out.begin() + at, out.end());
}

// The APP1 payload, from "Exif\0\0" on.
Bytes exifBlock(const BlockOptions& o) {
    const TiffWriter w(o.little);
    const uint32_t s = o.seed;
    std::vector<Entry> ifd0;
    if (o.cameraTags) {
        ifd0.push_back(TiffWriter::ascii(0x010F, "Canon"));
        ifd0.push_back(TiffWriter::ascii(0x0110, "Canon EOS 5D Mark IV"));
    }
    if (o.orientation) {
        if (o.orientationType == Short)
            ifd0.push_back(w.shorts(0x0112, {uint32_t(o.orientation)}));
        else if (o.orientationType == Long)
            ifd0.push_back(w.longs(0x0112, uint32_t(o.orientation)));
        else
            ifd0.push_back(TiffWriter::ascii(0x0112, std::to_string(o.orientation)));
    }
    ifd0.push_back(w.rational(0x011A, 72, 1));
    ifd0.push_back(w.rational(0x011B, 72, 1));
    ifd0.push_back(w.shorts(0x0128, {2}));
    if (o.cameraTags) {
        ifd0.push_back(TiffWriter::ascii(0x0131, "Firmware Version 1.3.3"));
        ifd0.push_back(TiffWriter::ascii(0x0132, "2026:06:1" + std::to_string(s % 10) + " 14:0" +
                                                     std::to_string(s % 6) + ":27"));
        ifd0.push_back(TiffWriter::ascii(0x013B, ""));
        ifd0.push_back(w.shorts(0x0213, {2}));
        ifd0.push_back(w.longs(0x8769, 0)); // EXIF sub-IFD, placed below
        ifd0.push_back(w.longs(0x8825, 0)); // GPS IFD
    }
    // Each directory's entries go in tag order, as the format asks.
    auto sorted = [](std::vector<Entry> v) {
        std::stable_sort(v.begin(), v.end(),
                         [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
        return v;
    };
    ifd0 = sorted(ifd0);

    const std::string when = "2026:06:1" + std::to_string(s % 10) + " 14:02:27";
    std::vector<Entry> exif = {
        w.rational(0x829A, 1, 125 + s % 500),
        w.rational(0x829D, 28 + s % 20, 10),
        w.shorts(0x8822, {3}),
        w.shorts(0x8827, {100 + 100 * (s % 32)}),
        TiffWriter::undefined(0x9000, {'0', '2', '3', '1'}),
        TiffWriter::ascii(0x9003, when),
        TiffWriter::ascii(0x9004, when),
        TiffWriter::undefined(0x9101, {1, 2, 3, 0}),
        w.rational(0x9201, 6965784, 1000000),
        w.rational(0x9202, 3375000, 1000000),
        w.rational(0x9204, 0, 1),
        w.rational(0x9205, 3, 1),
        w.shorts(0x9207, {5}),
        w.shorts(0x9209, {16}),
        w.rational(0x920A, 24 + s % 80, 1),
        TiffWriter::undefined(0x927C, Bytes(makerNote(w, 0, s).size())), // filled in below
        TiffWriter::undefined(0x9286, Bytes(264)),                       // user comment
        TiffWriter::ascii(0x9290, "27"),
        TiffWriter::ascii(0x9291, "27"),
        TiffWriter::ascii(0x9292, "27"),
        TiffWriter::undefined(0xA000, {'0', '1', '0', '0'}),
        w.shorts(0xA001, {1}),
        w.longs(0xA002, 6720),
        w.longs(0xA003, 4480),
        w.rational(0xA20E, 6720000, 1419),
        w.rational(0xA20F, 4480000, 947),
        w.shorts(0xA210, {2}),
        w.shorts(0xA401, {0}),
        w.shorts(0xA402, {0}),
        w.shorts(0xA403, {0}),
        w.shorts(0xA406, {0}),
        TiffWriter::ascii(0xA431, "0" + std::to_string(12345678 + s)),
        TiffWriter::ascii(0xA434, "EF24-105mm f/4L IS USM"),
    };
    std::vector<Entry> gps = {
        {0x0000, Byte, 4, {2, 3, 0, 0}},
        TiffWriter::ascii(0x0001, "N"),
        {0x0002, Rational, 3, {}},
        TiffWriter::ascii(0x0003, "E"),
        {0x0004, Rational, 3, {}},
        {0x0005, Byte, 1, {0, 0, 0, 0}},
        w.rational(0x0006, 52000 + s, 100),
        {0x0007, Rational, 3, {}},
        TiffWriter::ascii(0x0012, "WGS-84"),
        TiffWriter::ascii(0x001D, "2026:06:1" + std::to_string(s % 10)),
    };
    for (Entry& e : gps)
        if (e.type == Rational)
            for (uint32_t part : {48u + s % 3, 1u, 8u, 1u, 3000u + s, 100u})
                TiffWriter::append(e.value, w.u32(part));
    std::vector<Entry> ifd1 = {
        w.shorts(0x0103, {6}),
        w.rational(0x011A, 72, 1),
        w.rational(0x011B, 72, 1),
        w.shorts(0x0128, {2}),
        w.longs(0x0201, 0), // the thumbnail's offset, below
        w.longs(0x0202, uint32_t(o.thumbnail.size())),
    };

    // Where each directory goes: IFD0 at 8, then the EXIF sub-IFD, GPS, IFD1, thumbnail.
    uint32_t size0 = 0, sizeExif = 0, sizeGps = 0, size1 = 0;
    TiffWriter::layout(ifd0, 8, &size0);
    const uint32_t atExif = 8 + size0;
    const auto exifWhere = TiffWriter::layout(exif, atExif, &sizeExif);
    const uint32_t atGps = atExif + (o.cameraTags ? sizeExif : 0);
    TiffWriter::layout(gps, atGps, &sizeGps);
    const uint32_t at1 = atGps + (o.cameraTags ? sizeGps : 0);
    TiffWriter::layout(ifd1, at1, &size1);
    for (Entry& e : ifd0)
        if (e.tag == 0x8769)
            e.value = w.u32(atExif);
        else if (e.tag == 0x8825)
            e.value = w.u32(atGps);
    for (size_t i = 0; i < exif.size(); ++i)
        if (exif[i].tag == 0x927C)
            exif[i].value = makerNote(w, exifWhere[i], s);
    ifd1[4].value = w.u32(at1 + size1);

    Bytes tiff = o.little ? Bytes{'I', 'I'} : Bytes{'M', 'M'};
    TiffWriter::append(tiff, w.u16(42));
    TiffWriter::append(tiff, w.u32(8));
    w.write(tiff, ifd0, o.thumbnail.empty() ? 0 : at1);
    if (o.cameraTags) {
        w.write(tiff, exif, 0);
        w.write(tiff, gps, 0);
    }
    if (!o.thumbnail.empty()) {
        w.write(tiff, ifd1, 0);
        TiffWriter::append(tiff, o.thumbnail);
    }
    Bytes block = {'E', 'x', 'i', 'f', 0, 0};
    TiffWriter::append(block, tiff);
    return block;
}

// --- The camera files --------------------------------------------------------------------

QString cameraFolder() {
    const QString set = qEnvironmentVariable("QUILLANE_BENCH_CAMERA");
    return set.isEmpty() ? QStringLiteral("/tmp/quillane-bench-camera") : set;
}

int expectedOrientation(int i) {
    return i % 8 + 1;
}
bool littleEndian(int i) {
    return (i / 8) % 2 == 0;
}

Bytes readWhole(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    const QByteArray b = f.readAll();
    return Bytes(b.begin(), b.end());
}

// The photo with a camera's EXIF block in place of its JFIF segment.
void makeCameraFile(const QString& photo, const QString& path, int i) {
    QImageReader reader(photo);
    reader.setScaledSize(QSize(160, 120));
    QByteArray thumbJpeg;
    QBuffer buffer(&thumbJpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!reader.read().save(&buffer, "JPEG", 90))
        throw std::runtime_error("cannot make the thumbnail of " + photo.toStdString());
    BlockOptions o;
    o.little = littleEndian(i);
    o.orientation = expectedOrientation(i);
    o.thumbnail.assign(thumbJpeg.begin(), thumbJpeg.end());
    o.seed = uint32_t(i);
    const Bytes block = exifBlock(o);
    const Bytes jpeg = readWhole(photo);
    size_t rest = 2;
    if (jpeg[2] == 0xFF && jpeg[3] == 0xE0) // JFIF: cameras write EXIF instead
        rest = 4 + (size_t(jpeg[4]) << 8 | jpeg[5]);
    Bytes out = {
        0xFF, 0xD8, 0xFF, 0xE1, uint8_t((block.size() + 2) >> 8), uint8_t(block.size() + 2)};
    TiffWriter::append(out, block);
    out.insert(out.end(), jpeg.begin() + long(rest), jpeg.end());
    const QString partial = path + QStringLiteral(".part");
    QFile f(partial);
    if (!f.open(QIODevice::WriteOnly) || f.write(reinterpret_cast<const char*>(out.data()),
                                                 qint64(out.size())) != qint64(out.size()))
        throw std::runtime_error("cannot write " + partial.toStdString());
    f.close();
    QFile::remove(path);
    QFile::rename(partial, path);
}

std::vector<std::string> cameraFiles() {
    const QStringList photos = NoisyPhotos(FileCount);
    QDir().mkpath(cameraFolder());
    std::vector<QString> paths;
    for (int i = 0; i < FileCount; ++i)
        paths.push_back(QDir(cameraFolder())
                            .filePath(QStringLiteral("camera%1.jpg").arg(i, 4, 10, QChar(u'0'))));
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
        workers.emplace_back([&] {
            for (int i = next++; i < FileCount; i = next++)
                if (!QFileInfo::exists(paths[size_t(i)]))
                    makeCameraFile(photos[i], paths[size_t(i)], i);
        });
    for (std::thread& w : workers)
        w.join();
    std::vector<std::string> native;
    for (const QString& p : paths)
        native.push_back(QFile::encodeName(p).toStdString());
    return native;
}

// --- The sides ---------------------------------------------------------------------------

// The file's header as the thumbnail loader reads it, with the EXIF segment kept; calls
// use(data, length) on that segment (with nothing when there is none).
template <typename Use>
int withExifSegment(const std::string& path, std::vector<uint8_t>& buffer, Use use) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const ssize_t n = pread(fd, buffer.data(), buffer.size(), 0);
    close(fd);
    if (n <= 0)
        return -1;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, buffer.data(), static_cast<unsigned long>(n));
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    int orientation = 1;
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 &&
            std::memcmp(m->data, "Exif\0\0", 6) == 0) {
            orientation = use(m->data, size_t(m->data_length));
            break;
        }
    jpeg_destroy_decompress(&cinfo);
    return orientation;
}

int ours(const uint8_t* data, size_t length) {
    return picturefile::detail::parseExif(data, length).orientation;
}

// IFD0's orientation as a program reads it from libexif: a SHORT (or, when libexif was told
// not to fix entries, a LONG) from 1 to 8, else 1.
int orientationOf(ExifData* ed) {
    int orientation = 1;
    if (!ed)
        return orientation;
    if (ExifEntry* e = exif_content_get_entry(ed->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
        e && e->components >= 1) {
        const ExifByteOrder order = exif_data_get_byte_order(ed);
        int value = 0;
        if (e->format == EXIF_FORMAT_SHORT && e->size >= 2)
            value = exif_get_short(e->data, order);
        else if (e->format == EXIF_FORMAT_LONG && e->size >= 4)
            value = int(exif_get_long(e->data, order));
        if (value >= 1 && value <= 8)
            orientation = value;
    }
    exif_data_unref(ed);
    return orientation;
}

int libexif(const uint8_t* data, size_t length) {
    return orientationOf(exif_data_new_from_data(data, unsigned(length)));
}

int libexifNoFixes(const uint8_t* data, size_t length) {
    ExifData* ed = exif_data_new();
    exif_data_unset_option(ed, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(ed, data, unsigned(length));
    return orientationOf(ed);
}

int exifLoader(const std::string& path) {
    ExifLoader* loader = exif_loader_new();
    exif_loader_write_file(loader, path.c_str());
    ExifData* ed = exif_loader_get_data(loader);
    exif_loader_unref(loader);
    return orientationOf(ed);
}

using Side = std::function<int(const std::string&)>;

struct Named {
    const char* name;
    Side run;
};

std::vector<Named> sides(std::vector<uint8_t>& buffer) {
    return {
        {"ours", [&](const std::string& p) { return withExifSegment(p, buffer, ours); }},
        {"libexif", [&](const std::string& p) { return withExifSegment(p, buffer, libexif); }},
        {"libexif, no fixes",
         [&](const std::string& p) { return withExifSegment(p, buffer, libexifNoFixes); }},
        {"exif_loader", exifLoader},
    };
}

// --- Checks ------------------------------------------------------------------------------

struct OddCase {
    const char* what;
    BlockOptions options;
    size_t keep = SIZE_MAX; // the block cut after this many bytes
    // Ours ignores a directory whose entry table is cut short; libexif keeps the entries
    // before the cut. Shown, but no reason to stop.
    bool known = false;
};

bool checkOddCases() {
    std::vector<OddCase> cases;
    for (bool little : {true, false}) {
        for (int o = 1; o <= 8; ++o) {
            BlockOptions b;
            b.little = little;
            b.orientation = o;
            cases.push_back({"orientation", b});
        }
        BlockOptions b;
        b.little = little;
        b.orientation = 0;
        cases.push_back({"no orientation entry", b});
        b.orientation = 6;
        b.orientationType = Long;
        cases.push_back({"6 stored as LONG", b});
        b.orientationType = Ascii;
        cases.push_back({"6 stored as text", b});
        b.orientationType = Short;
        b.orientation = 9;
        cases.push_back({"9 (out of range)", b});
        b.orientation = 6;
        b.cameraTags = false;
        cases.push_back({"6, IFD0 alone", b});
        b.cameraTags = true;
        cases.push_back({"6, cut after IFD0", b, 400});
        cases.push_back({"6, cut inside IFD0", b, 100, true});
    }
    bool same = true;
    std::printf("%-22s %-9s %5s %8s %10s\n", "odd block", "order", "ours", "libexif", "no fixes");
    for (const OddCase& c : cases) {
        Bytes block = exifBlock(c.options);
        block.resize(std::min(c.keep, block.size()));
        const int a = ours(block.data(), block.size());
        const int b = libexif(block.data(), block.size());
        const int d = libexifNoFixes(block.data(), block.size());
        const bool agree = a == b && a == d;
        std::printf("%-22s %-9s %5d %8d %10d%s\n", c.what, c.options.little ? "Intel" : "Motorola",
                    a, b, d,
                    agree     ? ""
                    : c.known ? "  (known difference)"
                              : "  DIFFERENT");
        same = same && (agree || c.known);
    }
    return same;
}

bool checkFiles(const std::vector<std::string>& files, std::vector<Named>& all) {
    for (size_t i = 0; i < files.size(); ++i)
        for (const Named& side : all)
            if (side.run(files[i]) != expectedOrientation(int(i))) {
                std::printf("%s reads %d from %s, not %d\n", side.name, side.run(files[i]),
                            files[i].c_str(), expectedOrientation(int(i)));
                return false;
            }
    return true;
}

// --- Timing ------------------------------------------------------------------------------

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double loadAverage() {
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = 0;
        std::fclose(f);
    }
    return load;
}

void dropFromPageCache(const std::vector<std::string>& files) {
    for (const std::string& path : files) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            close(fd);
        }
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void report(const char* what, const std::vector<double>& ratios) {
    std::printf("  %-44s median %.3f, range %.3f-%.3f\n", what, median(ratios),
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool cold = app.arguments().contains(QStringLiteral("--cold"));
    if (!checkOddCases()) {
        std::printf("the sides disagree on an odd block\n");
        return 1;
    }
    const std::vector<std::string> files = cameraFiles();
    std::vector<uint8_t> buffer(FirstRead);
    std::vector<Named> all = sides(buffer);
    if (!checkFiles(files, all))
        return 1;
    std::printf("all %d files: every side reads the orientation that was written\n", FileCount);

    // The segments in memory, for the parse alone.
    std::vector<Bytes> segments;
    for (const std::string& path : files)
        withExifSegment(path, buffer, [&](const uint8_t* data, size_t length) {
            segments.emplace_back(data, data + length);
            return 1;
        });
    const size_t segmentBytes = segments.front().size();

    const size_t n = all.size();
    std::vector<std::vector<double>> perFile(n);
    std::vector<double> parseOurs, parseLibexif, parseNoFixes, thumbnails, loads;
    for (int round = 0; round < Rounds; ++round) {
        loads.push_back(loadAverage());
        std::vector<double> t(n);
        for (size_t k = 0; k < n; ++k) {
            const Named& side = all[(k + size_t(round)) % n];
            if (cold)
                dropFromPageCache(files);
            const auto start = std::chrono::steady_clock::now();
            int sum = 0;
            for (const std::string& f : files)
                sum += side.run(f);
            benchmark::DoNotOptimize(sum);
            t[(k + size_t(round)) % n] = seconds(start) / FileCount * 1e6;
        }
        auto parse = [&](int (*parser)(const uint8_t*, size_t)) {
            const auto start = std::chrono::steady_clock::now();
            int sum = 0;
            for (const Bytes& s : segments)
                sum += parser(s.data(), s.size());
            benchmark::DoNotOptimize(sum);
            return seconds(start) / FileCount * 1e6;
        };
        const double po = parse(ours), pl = parse(libexif), pn = parse(libexifNoFixes);
        if (cold)
            dropFromPageCache(files);
        const auto start = std::chrono::steady_clock::now();
        for (const std::string& f : files)
            benchmark::DoNotOptimize(
                picturefile::LoadThumbnail(QString::fromStdString(f), QSize(125, 125), true));
        const double thumb = seconds(start) / FileCount * 1e6;
        std::printf("round %d (load %.1f), us per file: ", round + 1, loads.back());
        for (size_t k = 0; k < n; ++k) {
            perFile[k].push_back(t[k]);
            std::printf("%s %.1f; ", all[k].name, t[k]);
        }
        std::printf("parse alone: ours %.2f, libexif %.2f, no fixes %.2f; thumbnail %.0f\n", po, pl,
                    pn, thumb);
        parseOurs.push_back(po);
        parseLibexif.push_back(pl);
        parseNoFixes.push_back(pn);
        thumbnails.push_back(thumb);
    }
    loads.push_back(loadAverage());

    std::printf("\n%d files, %zu-byte EXIF blocks, %s page cache, %d rounds, load average "
                "%.1f to %.1f\n",
                FileCount, segmentBytes, cold ? "cold (dropped before each pass)" : "warm", Rounds,
                *std::min_element(loads.begin(), loads.end()),
                *std::max_element(loads.begin(), loads.end()));
    std::printf("median us per file (range):\n");
    auto line = [](const char* what, const std::vector<double>& v) {
        std::printf("  %-44s %.2f (%.2f-%.2f)\n", what, median(v),
                    *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
    };
    for (size_t k = 0; k < n; ++k)
        line((std::string("header + orientation, ") + all[k].name).c_str(), perFile[k]);
    line("parse alone, ours", parseOurs);
    line("parse alone, libexif", parseLibexif);
    line("parse alone, libexif no fixes", parseNoFixes);
    line("whole thumbnail (LoadThumbnail, ours)", thumbnails);
    std::printf("ratios, median of the rounds (range):\n");
    for (size_t k = 1; k < n; ++k) {
        std::vector<double> r;
        for (int i = 0; i < Rounds; ++i)
            r.push_back(perFile[0][size_t(i)] / perFile[k][size_t(i)]);
        report((std::string("ours / ") + all[k].name).c_str(), r);
    }
    std::vector<double> r1, r2, extra;
    for (int i = 0; i < Rounds; ++i) {
        r1.push_back(parseOurs[size_t(i)] / parseLibexif[size_t(i)]);
        r2.push_back(parseOurs[size_t(i)] / parseNoFixes[size_t(i)]);
        extra.push_back((parseNoFixes[size_t(i)] - parseOurs[size_t(i)]) / thumbnails[size_t(i)]);
    }
    report("parse alone, ours / libexif", r1);
    report("parse alone, ours / libexif no fixes", r2);
    report("libexif no fixes' extra parse / thumbnail", extra);
    return 0;
}
