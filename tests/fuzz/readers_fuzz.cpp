// Each reader that runs in the program's own process, called directly: no format detection
// in front of it, no helper process, and a small request, so that the fuzzer reaches every
// decoder's own code thousands of times a second.

#include "fuzztargets.h"

#include "platform/picturefile/formats.h"
#include "platform/picturefile/internal.h"

namespace fuzz {

namespace {

using namespace picturefile::detail;
// The fuzz entry PictureFile (fuzztargets.h) hides the reader's class of that name.
using OpenFile = picturefile::detail::PictureFile;
using picturefile::PictureError;
using picturefile::PictureInfo;

// Decodes that claim more than this are refused by the budget at once, as a larger claim
// is in the program: the fuzzer spends its time on the decoders' paths, not on filling
// large pictures.
constexpr int64_t FuzzBudget = int64_t(256) << 10;

// The reduced reads decode into this box (a thumbnail's kind of request): pictures up to
// twice its size are read whole, larger ones reduced as their rows come.
const QSize Box(32, 32);

void setUp() {
    static const bool done = [] {
        TDecodeBudget::Program().SetCapacity(FuzzBudget);
        return true;
    }();
    (void)done;
}

void requireSaneInfo(const PictureInfo& info) {
    Require(info.width >= 0 && info.height >= 0, "a probe never reports a negative size");
}

Reduction smallRequest() {
    Reduction reduction;
    reduction.requested = Box;
    reduction.anyFactor = true;
    return reduction;
}

// Runs a decode; a refusal is an answer, anything else that escapes is a fault.
template <typename Decode> void decode(Decode&& run) {
    try {
        const QImage image = run();
        Require(!image.isNull(), "a decode that succeeds gives a picture");
    } catch (const PictureError&) {
    }
}

// The bytes as a file of that name, opened as the readers open it.
template <typename Use>
int withFile(const char* name, const uint8_t* data, size_t size, Use&& use) {
    setUp();
    const QString path = ScratchFile(QLatin1String(name), data, size);
    try {
        const OpenFile file(path);
        use(file);
    } catch (const PictureError&) {
    }
    return 0;
}

// A read reduced as its rows come holds little however large the picture is, so the budget
// does not bound its time: a few kilobytes of compressed data can make millions of pixels.
// The fuzzer leaves it out for pictures said to be larger than this (the whole read, which
// the budget refuses at once, still runs).
constexpr int64_t MostReducedPixels = 256 * 256;

// The probe, then a read reduced into the box and a read of the whole picture.
void readSmallAndWhole(const OpenFile& file, PictureInfo (*probe)(const OpenFile&),
                       QImage (*load)(const OpenFile&, const Reduction&)) {
    const PictureInfo info = probe(file);
    requireSaneInfo(info);
    if (int64_t(info.width) * info.height <= MostReducedPixels)
        decode([&] { return load(file, smallRequest()); });
    decode([&] { return load(file, Reduction{}); });
}

} // namespace

int BmpReader(const uint8_t* data, size_t size) {
    // A .dib name: files without the BMP file header are read as well as those with one.
    return withFile("picture.dib", data, size,
                    [](const OpenFile& file) { readSmallAndWhole(file, probeBmp, loadBmp); });
}

int GifReader(const uint8_t* data, size_t size) {
    return withFile("picture.gif", data, size, [](const OpenFile& file) {
        requireSaneInfo(probeGif(file));
        decode([&] { return loadWithQt(file, "gif", smallRequest()); });
    });
}

int JpegReader(const uint8_t* data, size_t size) {
    return withFile("picture.jpg", data, size, [](const OpenFile& file) {
        requireSaneInfo(probeJpeg(file));
        JpegLoad thumbnail;
        thumbnail.requested = Box;
        thumbnail.fast = true;
        thumbnail.embeddedThumb = true;
        thumbnail.thumbBox = Box;
        decode([&] { return loadJpeg(file, thumbnail); });
        JpegLoad preview;
        preview.requested = Box;
        decode([&] { return loadJpeg(file, preview); });
        const picturefile::JpegData stored = jpegAsStored(file.readAll());
        Require(stored.isNull() || (stored.width > 0 && stored.height > 0),
                "JPEG data taken as stored has a size");
    });
}

int PngReader(const uint8_t* data, size_t size) {
    return withFile("picture.png", data, size,
                    [](const OpenFile& file) { readSmallAndWhole(file, probePng, loadPng); });
}

int TiffReader(const uint8_t* data, size_t size) {
    return withFile("picture.tif", data, size,
                    [](const OpenFile& file) { readSmallAndWhole(file, probeTiff, loadTiff); });
}

int Jp2Reader(const uint8_t* data, size_t size) {
    return withFile("picture.jp2", data, size, [](const OpenFile& file) {
        // The file form begins with its signature box; anything else is read as a bare
        // code stream.
        const Jp2Form form = file.head().startsWith(QByteArray("\0\0\0\x0CjP", 6))
                                 ? Jp2Form::File
                                 : Jp2Form::CodeStream;
        requireSaneInfo(probeJp2(file, form));
        decode([&] { return loadJp2(file, form, Box); });
    });
}

int FaxReader(const uint8_t* data, size_t size) {
    return withFile("picture.fax", data, size, [](const OpenFile& file) {
        requireSaneInfo(probeFax(file));
        decode([&] { return loadFax(file, smallRequest()); });
    });
}

int HeaderProbes(const uint8_t* data, size_t size) {
    // The extension decides only among the formats that have no signature of their own.
    for (const char* name : {"picture.tga", "picture.dib", "picture.pix", "picture.dcm"})
        withFile(name, data, size, [](const OpenFile& file) { detectFormat(file); });
    return withFile("picture.dat", data, size, [](const OpenFile& file) {
        const QByteArray& head = file.head();
        for (const auto probe : {probePcx, probeDcx, probeTarga, probePsd, probeEmf})
            requireSaneInfo(probe(file));
        looksLikeHeaderlessDib(head);
        looksLikeTarga(head);
        const QSize frame = emfFrameSize(head);
        Require(frame.isEmpty() || (frame.width() > 0 && frame.height() > 0),
                "a metafile's frame is empty or has a size");
    });
}

} // namespace fuzz
