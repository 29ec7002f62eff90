#include "platform/picturefile.h"

#include "platform/decodebudget.h"

#include "picturefixtures.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using namespace picturefile;
using namespace fixtures;

namespace {

LoadRequest requestOf(QSize size) {
    LoadRequest request;
    request.requested = size;
    return request;
}

// Every pixel of the image against the expected one (by position, top down); the first
// difference is reported.
void expectPixels(const QImage& image, QSize size, const std::function<QRgb(int, int)>& expected,
                  int tolerance = 0) {
    ASSERT_EQ(image.size(), size);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QColor got = image.pixelColor(x, y), want(expected(x, y));
            ASSERT_TRUE(near(got, want, tolerance))
                << "at " << x << "," << y << ": " << got.name().toStdString() << " instead of "
                << want.name().toStdString();
        }
}

class PictureFileTest : public testing::Test {
protected:
    TempFolder dir;

    QString save(const QString& name, const QImage& image, int quality = 90) {
        const QString path = dir.file(name);
        SavePicture(image, path, quality);
        return path;
    }
    QString write(const QString& name, const QByteArray& bytes) { return dir.write(name, bytes); }
    QByteArray bytesOf(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // A copy of a file under another name.
    QString copy(const QString& from, const QString& name) { return write(name, bytesOf(from)); }
};

// A JPEG 2000 file that another encoder made of quarters(width, height), losslessly (see
// tests/data/jpeg2000/make-fixtures.sh): the program's own encoder and its decoder are the
// same library, and would agree on a mistake.
QString jpeg2000Quarters(QSize size, const char* extension = "jp2") {
    return testDataFile(QStringLiteral("jpeg2000/quarters-%1x%2.%3")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(QLatin1String(extension)));
}

struct ListedFile {
    QString extension;
    QString path;
    QSize size;
};

} // namespace

// Every extension that the program lists is probed from its header and loaded.
TEST_F(PictureFileTest, EveryListedExtensionProbesAndLoads) {
    const QImage picture = quarters(64, 48);
    const QString jpg = save("p.jpg", picture);
    const QString bmp = save("p.bmp", picture);
    const QString tga = save("p.tga", picture);
    const QSize size(64, 48);
    const std::vector<ListedFile> files = {
        {".jpg", jpg, size},
        {".jpeg", copy(jpg, "p.jpeg"), size},
        {".jif", copy(jpg, "p.jif"), size},
        {".bmp", bmp, size},
        {".emf", write("p.emf", emfRectangle(64, 48)), size},
        {".wmf", write("p.wmf", wmfRectangle(64, 48)), size},
        {".png", save("p.png", picture), size},
        {".pcx", save("p.pcx", picture), size},
        {".dcx", save("p.dcx", picture), size},
        {".tif", save("p.tif", picture), size},
        {".tiff", save("p.tiff", picture), size},
        {".fax", write("p.fax", rawFax(10, 30, false)), QSize(1728, 40)},
        {".g3n", write("p.g3n", rawFax(5, 15, true)), QSize(1728, 20)},
        {".g3f", copy(save("fax.tif", picture.convertToFormat(QImage::Format_Mono)), "p.g3f"),
         size},
        {".gif", save("p.gif", picture), size},
        {".dib", copy(bmp, "p.dib"), size},
        {".rle", write("p.rle", bmpRle8(64, 48)), size},
        {".tga", tga, size},
        {".targa", copy(tga, "p.targa"), size},
        {".vda", copy(tga, "p.vda"), size},
        {".icb", copy(tga, "p.icb"), size},
        {".vst", copy(tga, "p.vst"), size},
        {".pix", copy(tga, "p.pix"), size},
        {".jp2", copy(jpeg2000Quarters(size), "p.jp2"), size},
        {".j2k", copy(jpeg2000Quarters(size, "j2k"), "p.j2k"), size},
        {".jpc", copy(jpeg2000Quarters(size, "j2k"), "p.jpc"), size},
        {".j2c", copy(jpeg2000Quarters(size, "j2k"), "p.j2c"), size},
        {".dcm", write("p.dcm", dicomGrey(64, 48, 200)), size},
        {".psd", write("p.psd", psdRgb(64, 48, Qt::red)), size},
    };
    ASSERT_EQ(files.size(), 29u);
    for (const ListedFile& f : files) {
        SCOPED_TRACE(f.extension.toStdString());
        const PictureInfo info = ProbePicture(f.path);
        EXPECT_FALSE(info.format.isEmpty());
        EXPECT_EQ(QSize(info.width, info.height), f.size);
        EXPECT_GT(info.bitsPerPixel(), 0);
        const QImage image = loadOrFail(f.path);
        EXPECT_EQ(image.size(), f.size);
    }
}

// What the loaded pictures show, per family (a decoder that returns the right size of
// garbage would pass the test above).
TEST_F(PictureFileTest, LoadedPicturesShowTheirContent) {
    const QImage picture = quarters(64, 48);
    for (const char* name :
         {"c.jpg", "c.png", "c.bmp", "c.tif", "c.gif", "c.pcx", "c.dcx", "c.tga", "c.ppm"}) {
        SCOPED_TRACE(name);
        const QImage image = LoadPicture(save(name, picture));
        EXPECT_TRUE(near(topLeft(image), Qt::red)) << topLeft(image).name().toStdString();
        EXPECT_TRUE(near(image.pixelColor(60, 44), Qt::white));
    }
    EXPECT_TRUE(near(topLeft(LoadPicture(write("c.psd", psdRgb(8, 8, Qt::blue)))), Qt::blue));
    EXPECT_TRUE(near(topLeft(LoadPicture(write("c.rle", bmpRle8(8, 8)))), Qt::red));
    EXPECT_TRUE(
        near(topLeft(LoadPicture(write("c.dcm", dicomGrey(8, 8, 200)))), QColor(200, 200, 200)));
    EXPECT_TRUE(near(topLeft(LoadPicture(write("c.wmf", wmfRectangle(64, 48)))), Qt::red));
    const QImage emf = LoadPicture(write("c.emf", emfRectangle(64, 48)));
    EXPECT_TRUE(near(topLeft(emf), Qt::red));
    EXPECT_TRUE(near(emf.pixelColor(60, 40), Qt::white));
    const QImage fax = LoadPicture(write("c.fax", rawFax(10, 30, false)));
    EXPECT_EQ(QColor(fax.pixel(5, 5)), QColor(Qt::black));
    EXPECT_EQ(QColor(fax.pixel(5, 35)), QColor(Qt::white));
    const QImage faxLsb = LoadPicture(write("c.g3f", rawFax(10, 30, true)));
    EXPECT_EQ(QColor(faxLsb.pixel(1700, 5)), QColor(Qt::black));
}

// DICOM files as scanners and their software write them (tests/data/dicom, made by the
// script there with GDCM's and DCMTK's tools), each loaded through the helper: grey ramps
// along x and a red left half beside a blue right half.
TEST_F(PictureFileTest, DicomFilesAsScannersWriteThemShowTheirPixels) {
    struct Pixel {
        int x;
        QColor colour;
    };
    const QColor black(0, 0, 0), white(255, 255, 255);
    const auto grey = [](int v) { return QColor(v, v, v); };
    const struct {
        const char* name;
        int bitsPerPixel;
        std::vector<Pixel> pixels; // along row 4
    } cases[] = {
        // A TIFF header in the preamble: the DICOM marker after it decides.
        {"dual-personality-tiff-preamble.dcm", 8, {{0, black}, {8, grey(136)}, {15, white}}},
        // The data set deflated is smaller than its pixels.
        {"deflated.dcm", 16, {{0, black}, {6, grey(102)}, {15, white}}},
        // Two samples a pixel, stored; and decoded from JPEG, where GDCM leaves YCbCr.
        {"ybr-full-422.dcm", 24, {{2, Qt::red}, {12, Qt::blue}}},
        {"jpeg-ybr-full-422.dcm", 24, {{2, Qt::red}, {12, Qt::blue}}},
        // The header still counts three frames; the first is all there is.
        {"one-frame-of-multiframe.dcm", 16, {{0, black}, {6, grey(102)}, {15, white}}},
        // Three frames of RLE, the first a ramp and the others reversed: only the first is
        // decoded and shown.
        {"rle-three-frames.dcm", 8, {{0, black}, {8, grey(136)}, {15, white}}},
        // 32-bit samples through the file's window (centre 0, width 1000000), which puts
        // the ramp's fifth step at 102 where its own range would give 68.
        {"int32-with-window.dcm", 32, {{0, black}, {4, grey(102)}, {12, white}}},
        {"int32-window-in-functional-groups.dcm", 32, {{0, black}, {4, grey(102)}, {12, white}}},
        // The 8-bit ramp through a palette of blue to red.
        {"palette-colour.dcm", 8, {{0, Qt::blue}, {8, QColor(136, 0, 119)}, {15, Qt::red}}},
        // A bare data set: no preamble, no marker, no file meta information.
        {"no-preamble-implicit-vr.dcm", 16, {{0, black}, {6, grey(102)}, {15, white}}},
        // 32 bits without a window: their own range. GDCM's image reader asserts on this
        // file's single grid frame offset.
        {"rtdose.dcm", 32, {{0, black}, {6, grey(102)}, {15, white}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = testDataFile(QStringLiteral("dicom/") + c.name);
        const PictureInfo info = ProbePicture(path);
        EXPECT_EQ(info.format.toStdString(), "dicom");
        EXPECT_EQ(QSize(info.width, info.height), QSize(16, 8));
        EXPECT_EQ(info.bitsPerPixel(), c.bitsPerPixel);
        const QImage image = loadOrFail(path);
        if (image.isNull())
            continue;
        ASSERT_EQ(image.size(), QSize(16, 8));
        for (const Pixel& p : c.pixels)
            EXPECT_TRUE(near(image.pixelColor(p.x, 4), p.colour, 2))
                << "x " << p.x << ": " << image.pixelColor(p.x, 4).name().toStdString();
    }
}

// Samples wider than a byte, every pixel its own value (tests/data/dicom, made by DCMTK's
// tools from values the script writes): RLE keeps each byte of each sample in a segment of
// its own, the most significant first, so a segment taken for another shows wrong or
// rotated colours; a 32-bit dose grid in big endian is written as 16-bit words swapped or
// as whole samples swapped, and either read the other way scrambles the values.
TEST_F(PictureFileTest, DicomSamplesWiderThanAByteShowEveryPixel) {
    const auto rgb = [](int x, int y) { return QColor(x * 16, y * 32, 255 - x * 16); };
    // The dose (y * 16 + x) * 1000 through its own range, 0 to 127000.
    const auto dose = [](int x, int y) {
        const int v = int(std::lround((y * 16 + x) * 255.0 / 127));
        return QColor(v, v, v);
    };
    const struct {
        const char* name;
        int bitsPerPixel;
        std::function<QColor(int, int)> pixel;
    } cases[] = {
        {"rle-rgb-16-bits.dcm", 48, rgb},
        {"rle-rgb-32-bits.dcm", 96, rgb},
        // The later frames differ: only the first is shown.
        {"rle-rgb-32-bits-three-frames.dcm", 96, rgb},
        {"rtdose-big-endian.dcm", 32, dose},
        // Each sample swapped whole, as some writers do: told apart by the picture.
        {"rtdose-big-endian-whole-samples.dcm", 32, dose},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = testDataFile(QStringLiteral("dicom/") + c.name);
        EXPECT_EQ(ProbePicture(path).bitsPerPixel(), c.bitsPerPixel);
        const QImage image = loadOrFail(path);
        if (image.isNull())
            continue;
        ASSERT_EQ(image.size(), QSize(16, 8));
        int wrong = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                if (image.pixelColor(x, y) != c.pixel(x, y) && ++wrong <= 3)
                    ADD_FAILURE() << "(" << x << ", " << y
                                  << "): " << image.pixelColor(x, y).name().toStdString()
                                  << ", not " << c.pixel(x, y).name().toStdString();
        EXPECT_EQ(wrong, 0);
    }
}

// Grey samples become grey levels as viewers show them: the rescale first, then the file's
// window (the standard's linear function), else the samples' own range; MONOCHROME1 is
// inverted; bits above the stored ones are no part of the value.
TEST_F(PictureFileTest, DicomGreyLevelsFollowRescaleAndWindow) {
    using Elements = std::vector<DicomElement>;
    const auto ds = [](const char* text) { return QByteArray(text); };
    const auto samples16 = [](std::initializer_list<int> values) {
        Bytes b;
        for (int v : values)
            b.le16(v);
        return b.data;
    };
    const struct {
        const char* name;
        int bitsAllocated, bitsStored, pixelRepresentation;
        const char* photometric;
        Elements more;     // after pixel representation, in tag order
        QByteArray pixels; // four samples
        std::vector<int> grey;
    } cases[] = {
        {"own range",
         16,
         16,
         0,
         "MONOCHROME2",
         {},
         samples16({0, 100, 200, 300}),
         {0, 85, 170, 255}},
        {"MONOCHROME1 is inverted",
         16,
         16,
         0,
         "MONOCHROME1",
         {},
         samples16({0, 100, 200, 300}),
         {255, 170, 85, 0}},
        {"rescaled to CT numbers, then windowed",
         16,
         16,
         0,
         "MONOCHROME2",
         Elements{{0x0028, 0x1050, "DS", ds("40")},
                  {0x0028, 0x1051, "DS", ds("400")},
                  {0x0028, 0x1052, "DS", ds("-1024")},
                  {0x0028, 0x1053, "DS", ds("1")}},
         samples16({0, 1024, 1064, 2048}),
         {0, 102, 128, 255}},
        {"the first of several windows",
         16,
         16,
         0,
         "MONOCHROME2",
         Elements{{0x0028, 0x1050, "DS", ds("100\\500")}, {0x0028, 0x1051, "DS", ds("1\\20")}},
         samples16({0, 99, 100, 300}),
         {0, 0, 255, 255}},
        {"a window narrower than 1 is none",
         16,
         16,
         0,
         "MONOCHROME2",
         Elements{{0x0028, 0x1050, "DS", ds("0")}, {0x0028, 0x1051, "DS", ds("0.5")}},
         samples16({0, 100, 200, 300}),
         {0, 85, 170, 255}},
        {"8 bits through a window",
         8,
         8,
         0,
         "MONOCHROME2",
         Elements{{0x0028, 0x1050, "DS", ds("128")}, {0x0028, 0x1051, "DS", ds("100")}},
         QByteArray("\x00\x64\x96\xFF", 4),
         {0, 57, 185, 255}},
        {"overlay bits above 12 signed bits",
         16,
         12,
         1,
         "MONOCHROME2",
         {},
         samples16({0xA800, 0xAFFF, 0xA000, 0xA7FF}),
         {0, 127, 128, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Elements elements = dicomGreyElements(4, 1, c.bitsAllocated, c.photometric);
        elements.push_back({0x0028, 0x0101, "US", dicomUs(c.bitsStored)});
        elements.push_back({0x0028, 0x0102, "US", dicomUs(c.bitsStored - 1)});
        elements.push_back({0x0028, 0x0103, "US", dicomUs(c.pixelRepresentation)});
        elements.insert(elements.end(), c.more.begin(), c.more.end());
        const QString path =
            write("grey.dcm", dicomFile(elements, c.pixels, c.bitsAllocated > 8 ? "OW" : "OB"));
        const QImage image = loadOrFail(path);
        if (image.isNull())
            continue;
        ASSERT_EQ(image.size(), QSize(4, 1));
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(qGray(image.pixel(x, 0)), c.grey[size_t(x)]) << "sample " << x;
    }
}

// Bits per sample times samples per pixel for the pictures whose records are tested with
// them: 24-bit colour, 8-bit grey, 8-bit palette, 1-bit.
TEST_F(PictureFileTest, ProbeReportsBitsOfTheStoredPicture) {
    const QImage colour = quarters(30, 20);
    QImage many(64, 64, QImage::Format_RGB32); // more colours than a 4-bit palette holds
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            many.setPixel(x, y, qRgb(x * 4, y * 4, 128));
    const struct {
        QString path;
        int bitsPerPixel;
    } cases[] = {
        {save("colour.jpg", colour), 24},
        {save("colour.png", colour), 24},
        {save("colour.bmp", colour), 24},
        {save("colour.pcx", colour), 24},
        {save("grey.jpg", colour.convertToFormat(QImage::Format_Grayscale8)), 8},
        {save("grey.png", colour.convertToFormat(QImage::Format_Grayscale8)), 8},
        {save("palette.bmp", many.convertToFormat(QImage::Format_Indexed8)), 8},
        {save("palette.gif", many), 8},
        {save("mono.bmp", colour.convertToFormat(QImage::Format_Mono)), 1},
        {save("mono.tif", colour.convertToFormat(QImage::Format_Mono)), 1},
        {write("mono.fax", rawFax(3, 3, false)), 1},
        {write("mono.pbm", QByteArray("P4\n8 2\n\xF0\x0F", 10)), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(ProbePicture(c.path).bitsPerPixel(), c.bitsPerPixel);
    }
    const PictureInfo jpeg = ProbePicture(cases[0].path);
    EXPECT_EQ(jpeg.bitsPerSample, 8);
    EXPECT_EQ(jpeg.samplesPerPixel, 3);
}

// The probe needs the header alone: a file cut right after it still gives its size.
TEST_F(PictureFileTest, ProbeReadsOnlyTheHeader) {
    const PictureInfo png = ProbePicture(write("header.png", pngClaiming(640, 480)));
    EXPECT_EQ(QSize(png.width, png.height), QSize(640, 480));
    const PictureInfo jpeg = ProbePicture(write("header.jpg", jpegClaiming(3000, 2000)));
    EXPECT_EQ(QSize(jpeg.width, jpeg.height), QSize(3000, 2000));
    EXPECT_EQ(jpeg.format, "jpeg");
}

// A JPEG is decoded at the largest reduction 1/8, 1/4, 1/2 whose truncated size still
// covers the request.
TEST_F(PictureFileTest, JpegScaleRule) {
    QImage big(4000, 3000, QImage::Format_RGB32);
    big.fill(Qt::darkCyan);
    const QString path = save("big.jpg", big, 50);
    const struct {
        QSize requested;
        QSize expected;
    } cases[] = {
        {{500, 400}, {1000, 750}},    {{500, 375}, {500, 375}},     {{500, 500}, {1000, 750}},
        {{2000, 1500}, {2000, 1500}}, {{2001, 1500}, {4000, 3000}}, {{1, 1}, {500, 375}},
        {{0, 0}, {4000, 3000}},       {{-1, 400}, {4000, 3000}},    {{}, {4000, 3000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.requested.width() << "x" << c.requested.height());
        LoadRequest request;
        request.requested = c.requested;
        EXPECT_EQ(LoadPicture(path, request).size(), c.expected);
    }
}

namespace {

// The stored form of an upright picture for each EXIF orientation value: the
// transformation that the orientation undoes.
QImage storedFor(const QImage& upright, int orientation) {
    const QTransform right = QTransform().rotate(90), left = QTransform().rotate(270);
    switch (orientation) {
    case 2:
        return upright.mirrored(true, false);
    case 3:
        return upright.transformed(QTransform().rotate(180));
    case 4:
        return upright.mirrored(false, true);
    case 5:
        return upright.transformed(right).mirrored(true, false);
    case 6:
        return upright.transformed(left);
    case 7:
        return upright.transformed(right).mirrored(false, true);
    case 8:
        return upright.transformed(right);
    default:
        return upright;
    }
}

} // namespace

// Each of the eight orientations comes back upright: the size swaps where it must, and
// the red quarter is at the top left.
TEST_F(PictureFileTest, JpegOrientationIsApplied) {
    const QImage upright = quarters(64, 48);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const QImage stored = storedFor(upright, orientation);
        const QString plain = save(QString("o%1-plain.jpg").arg(orientation), stored);
        const QString path =
            write(QString("o%1.jpg").arg(orientation), jpegWithExif(bytesOf(plain), orientation));
        const QImage image = LoadPicture(path);
        EXPECT_EQ(image.size(), QSize(64, 48));
        EXPECT_TRUE(near(topLeft(image), Qt::red)) << topLeft(image).name().toStdString();
        const PictureInfo info = ProbePicture(path); // the header's own size
        EXPECT_EQ(QSize(info.width, info.height), stored.size());
        LoadRequest asStored;
        asStored.applyOrientation = false;
        EXPECT_EQ(LoadPicture(path, asStored).size(), stored.size());
    }
}

// A request that depends on the picture's shape is asked of the upright picture and turned
// back for one stored on its side, so that the reduction fits the picture as it is drawn.
TEST_F(PictureFileTest, ShapeDependentRequestIsAskedOfTheUprightPicture) {
    const QImage upright = quarters(300, 400);
    for (int orientation : {1, 6}) {
        SCOPED_TRACE(orientation);
        const QImage stored = storedFor(upright, orientation);
        const QString plain = save(QString("r%1-plain.jpg").arg(orientation), stored);
        const QString path =
            write(QString("r%1.jpg").arg(orientation), jpegWithExif(bytesOf(plain), orientation));
        QSize asked;
        LoadRequest request;
        request.requestFor = [&asked](QSize picture) {
            asked = picture;
            return picture / 2;
        };
        const QImage image = LoadPicture(path, request);
        EXPECT_EQ(asked, orientation == 1 ? QSize(300, 400) : QSize(400, 300).transposed());
        EXPECT_EQ(image.size(), QSize(150, 200));
        EXPECT_TRUE(near(topLeft(image), Qt::red)) << topLeft(image).name().toStdString();
    }
}

// Thumbnails: reduced into the box; the EXIF thumbnail only when allowed, large enough
// and of the picture's shape.
TEST_F(PictureFileTest, ThumbnailsFitTheBox) {
    QImage main(3000, 2000, QImage::Format_RGB32);
    main.fill(Qt::red);
    const QByteArray mainJpeg = bytesOf(save("main.jpg", main, 50));
    auto thumbJpeg = [&](int w, int h) {
        QImage t(w, h, QImage::Format_RGB32);
        t.fill(Qt::green);
        return bytesOf(save(QString("t%1x%2.jpg").arg(w).arg(h), t));
    };
    const QSize box(125, 143);
    const QString withThumb = write("a.jpg", jpegWithExif(mainJpeg, 1, thumbJpeg(160, 107)));
    const QString smallThumb = write("b.jpg", jpegWithExif(mainJpeg, 1, thumbJpeg(80, 53)));
    const QString barredThumb = write("c.jpg", jpegWithExif(mainJpeg, 1, thumbJpeg(160, 120)));
    const QString turned = write("d.jpg", jpegWithExif(mainJpeg, 6, thumbJpeg(160, 107)));
    const struct {
        QString path;
        bool useEmbedded;
        QSize size;
        QColor colour;
    } cases[] = {
        {withThumb, true, {125, 83}, Qt::green}, {withThumb, false, {125, 83}, Qt::red},
        {smallThumb, true, {125, 83}, Qt::red},  {barredThumb, true, {125, 83}, Qt::red},
        {turned, true, {95, 143}, Qt::green},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QImage thumb = LoadThumbnail(c.path, box, c.useEmbedded);
        EXPECT_EQ(thumb.size(), c.size);
        EXPECT_TRUE(near(topLeft(thumb), c.colour));
    }
    // A small picture is not enlarged.
    EXPECT_EQ(LoadThumbnail(save("small.png", quarters(40, 30)), box, true).size(), QSize(40, 30));
    EXPECT_EQ(LoadThumbnail(write("s.psd", psdRgb(600, 300, Qt::blue)), box, true).size(),
              QSize(125, 62));
}

// A metafile is drawn at its own size whatever size is requested.
TEST_F(PictureFileTest, MetafilesKeepTheirOwnSize) {
    LoadRequest request;
    request.requested = QSize(10, 10);
    EXPECT_EQ(LoadPicture(write("m.wmf", wmfRectangle(200, 100)), request).size(), QSize(200, 100));
    EXPECT_EQ(LoadPicture(write("m.emf", emfRectangle(200, 100)), request).size(), QSize(200, 100));
}

// Files and bare code streams of another encoder, in one tile and in several, show every
// pixel as it was encoded, the right way up and in their colours.
TEST_F(PictureFileTest, Jpeg2000OfAnotherEncoderShowsEveryPixel) {
    const struct {
        QSize size;
        const char* extension;
        const char* listedAs;
    } cases[] = {
        {{64, 48}, "jp2", "q.jp2"},
        {{64, 48}, "j2k", "q.j2k"},
        {{64, 48}, "j2k", "q.jpc"},
        {{400, 300}, "jp2", "q.jp2"}, // four tiles
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.listedAs) + " " + std::to_string(c.size.width()));
        const QString path = copy(jpeg2000Quarters(c.size, c.extension), c.listedAs);
        const PictureInfo info = ProbePicture(path);
        EXPECT_EQ(QSize(info.width, info.height), c.size);
        EXPECT_EQ(info.samplesPerPixel, 3);
        EXPECT_EQ(info.bitsPerSample, 8);
        const QImage expected = quarters(c.size.width(), c.size.height());
        expectPixels(loadOrFail(path), c.size, [&](int x, int y) { return expected.pixel(x, y); });
    }
}

// A JPEG 2000 file is decoded at the smallest resolution level that covers the request.
TEST_F(PictureFileTest, Jpeg2000ReducedLoad) {
    const QString path = jpeg2000Quarters({400, 300});
    const struct {
        QSize requested;
        QSize decoded;
    } cases[] = {{{100, 75}, {100, 75}},
                 {{101, 75}, {200, 150}},
                 {{50, 38}, {50, 38}},
                 {{400, 300}, {400, 300}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested.width());
        const QImage image = LoadPicture(path, requestOf(c.requested));
        ASSERT_EQ(image.size(), c.decoded);
        // Each quarter in its place and colour, away from the edges the levels blur.
        const int w = image.width(), h = image.height();
        EXPECT_EQ(image.pixelColor(w / 4, h / 4), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(w * 3 / 4, h / 4), QColor(Qt::green));
        EXPECT_EQ(image.pixelColor(w / 4, h * 3 / 4), QColor(Qt::blue));
        EXPECT_EQ(image.pixelColor(w * 3 / 4, h * 3 / 4), QColor(Qt::white));
    }
}

// Every type of the image output's save dialog writes a picture that reads back.
TEST_F(PictureFileTest, SaveRoundTrip) {
    const QImage picture = quarters(64, 48);
    for (const char* ext : {".jpg", ".gif", ".tif", ".pcx", ".png", ".bmp", ".tga", ".pxm", ".ppm",
                            ".pgm", ".pbm", ".jp2", ".j2k", ".dcx"}) {
        SCOPED_TRACE(ext);
        const QString path = save(QString("out") + ext, picture);
        const PictureInfo info = ProbePicture(path);
        EXPECT_EQ(QSize(info.width, info.height), picture.size());
        const QImage back = LoadPicture(path);
        EXPECT_EQ(back.size(), picture.size());
        const bool colour = QByteArray(ext) != ".pgm" && QByteArray(ext) != ".pbm";
        if (colour) {
            EXPECT_TRUE(near(topLeft(back), Qt::red)) << topLeft(back).name().toStdString();
        }
        EXPECT_TRUE(near(back.pixelColor(60, 44), Qt::white));
    }
    // JPEG quality reaches the encoder.
    QImage noisy(200, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            noisy.setPixel(x, y, QRandomGenerator::global()->generate());
    EXPECT_LT(QFileInfo(save("q10.jpg", noisy, 10)).size(),
              QFileInfo(save("q95.jpg", noisy, 95)).size());
}

// The JPEG 2000 that the image output writes is lossless, and says what it is in its header,
// read here byte by byte (the decoder is the encoder's own library, which would agree with
// it on a mistake): 8-bit samples of three components of the picture's size, the reversible
// wavelet. Read back, every pixel is as it was.
TEST_F(PictureFileTest, SavedJpeg2000IsLosslessAsItsHeaderSays) {
    QImage picture(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 7, y * 11, (x * y) & 0xFF));
    const auto big16 = [](const QByteArray& b, qsizetype at) {
        return int(uchar(b[at])) << 8 | uchar(b[at + 1]);
    };
    const auto big32 = [&](const QByteArray& b, qsizetype at) {
        return big16(b, at) << 16 | big16(b, at + 2);
    };
    const struct {
        const char* name;
        QByteArray start;
    } cases[] = {
        {"w.jp2", QByteArray::fromHex("0000000c6a5020200d0a870a")}, // the signature box
        {"w.j2k", QByteArray::fromHex("ff4fff51")},                 // start of code stream, SIZ
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = bytesOf(save(c.name, picture));
        EXPECT_TRUE(bytes.startsWith(c.start));
        const qsizetype stream = bytes.indexOf(QByteArray::fromHex("ff4fff51"));
        ASSERT_GE(stream, 0);
        const QByteArray siz = bytes.mid(stream + 2);
        EXPECT_EQ(big32(siz, 6), 37) << "width";
        EXPECT_EQ(big32(siz, 10), 23) << "height";
        ASSERT_EQ(big16(siz, 38), 3) << "components";
        for (int component = 0; component < 3; ++component)
            EXPECT_EQ(int(siz[40 + 3 * component]), 7) << "8 bits, unsigned";
        const qsizetype cod = bytes.indexOf(QByteArray::fromHex("ff52"), stream);
        ASSERT_GE(cod, 0);
        EXPECT_EQ(int(bytes[cod + 13]), 1) << "the reversible 5/3 wavelet";
        expectPixels(loadOrFail(dir.file(c.name)), picture.size(),
                     [&](int x, int y) { return picture.pixel(x, y); });
    }
}

TEST_F(PictureFileTest, SaveRefusesUnknownTypes) {
    const QImage picture = quarters(8, 8);
    for (const char* name : {"x.xyz", "noextension", "x.emf", "x.psd"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(SavePicture(picture, dir.file(name), 80), PictureError);
        EXPECT_FALSE(QFile::exists(dir.file(name)));
    }
    EXPECT_THROW(SavePicture(picture, dir.file("missing/folder/x.png"), 80), PictureError);
}

// Truncated files of every family give a PictureError; so do files of garbage.
TEST_F(PictureFileTest, TruncatedAndGarbageFilesAreRefused) {
    const QImage picture = quarters(64, 48);
    std::vector<QString> valid;
    for (const char* name :
         {"v.jpg", "v.png", "v.gif", "v.bmp", "v.tif", "v.pcx", "v.dcx", "v.tga", "v.ppm"})
        valid.push_back(save(name, picture));
    valid.push_back(copy(jpeg2000Quarters({64, 48}), "v.jp2"));
    valid.push_back(copy(jpeg2000Quarters({64, 48}, "j2k"), "v.j2k"));
    valid.push_back(write("v.psd", psdRgb(64, 48, Qt::red)));
    valid.push_back(write("v.dcm", dicomGrey(64, 48, 10)));
    valid.push_back(write("v.wmf", wmfRectangle(64, 48)));
    valid.push_back(write("v.emf", emfRectangle(64, 48)));
    valid.push_back(write("v.rle", bmpRle8(64, 48)));
    valid.push_back(write("v.fax", rawFax(20, 20, false)));
    QRandomGenerator random(20240601); // the same garbage on every run
    for (const QString& path : valid) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray bytes = bytesOf(path);
        const QString ext = path.mid(path.lastIndexOf('.'));
        // Raw fax data has neither header nor length: a cut file is a shorter page.
        const bool hasLength = ext != ".fax";
        for (int keep : {0, 8, 40, int(bytes.size() / 2)}) {
            if (keep > 0 && !hasLength)
                continue;
            const QString cut = write(QString("cut%1%2").arg(keep).arg(ext), bytes.left(keep));
            EXPECT_THROW(LoadPicture(cut), PictureError) << "kept " << keep << " bytes";
            ProbePicture(cut); // never crashes
        }
        // The header kept, the rest random: an error or some picture, never a crash.
        QByteArray garbage = bytes;
        for (qsizetype i = std::min<qsizetype>(64, bytes.size() / 4); i < garbage.size(); ++i)
            garbage[i] = char(random.generate());
        const QString noisy = write(QString("noise") + ext, garbage);
        ProbePicture(noisy);
        try {
            LoadPicture(noisy);
        } catch (const PictureError&) {
        }
    }
    // Random bytes are no picture (raw fax data, which has no signature, aside).
    QByteArray noise(5000, '\0');
    for (char& c : noise)
        c = char(random.generate());
    for (const char* ext : {".jpg", ".png", ".tga", ".pix", ".bmp", ".emf", ".psd", ".dcm"}) {
        const QString path = write(QString("random") + ext, noise);
        EXPECT_THROW(LoadPicture(path), PictureError) << ext;
    }
    EXPECT_THROW(LoadPicture(write("empty.jpg", {})), PictureError);
    EXPECT_TRUE(ProbePicture(write("empty.png", {})).format.isEmpty());
}

// ImageMagick's messages for files that the helper reads name the helper, a file name left
// empty and the line of ImageMagick's source: none of it helps the user.
TEST_F(PictureFileTest, HelperMessagesGiveTheReasonWithoutImageMagicksSourceLocation) {
    const QImage picture = quarters(64, 48);
    std::vector<QString> cut;
    for (const char* name : {"v.pcx", "v.dcx", "v.tga"})
        cut.push_back(save(name, picture));
    cut.push_back(write("v.psd", psdRgb(64, 48, Qt::red)));
    cut.push_back(write("v.wmf", wmfRectangle(64, 48)));
    for (const QString& path : cut) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray bytes = bytesOf(path);
        const QString half =
            write("half-" + QFileInfo(path).fileName(), bytes.left(bytes.size() / 2));
        QString message;
        try {
            LoadPicture(half);
        } catch (const PictureError& e) {
            message = QString::fromStdString(e.what());
        }
        const QString prefix = QString("Cannot read the picture \"%1\": ").arg(half);
        ASSERT_TRUE(message.startsWith(prefix)) << message.toStdString();
        const QString reason = message.mid(prefix.size());
        EXPECT_FALSE(reason.isEmpty());
        for (const char* noise : {"quillane-decode", "`", " @ ", "error/"})
            EXPECT_FALSE(reason.contains(QLatin1String(noise))) << reason.toStdString();
    }
}

// A header that claims a huge picture is refused before any pixels are allocated; the
// probe reports nothing for it.
TEST_F(PictureFileTest, HugeHeadersAreRefused) {
    Bytes bmp;
    bmp.text("BM").le32(1000).le32(0).le32(54).le32(40).le32(100000).le32(100000);
    bmp.le16(1).le16(24).le32(0).le32(0).le32(0).le32(0).le32(0).le32(0).zeros(64);
    Bytes pcx;
    pcx.u8(0x0A).u8(5).u8(1).u8(8).le16(0).le16(0).le16(65000).le16(65000).zeros(53).u8(3);
    pcx.le16(65001).zeros(60 + 64);
    Bytes tga;
    tga.u8(0).u8(0).u8(2).zeros(9).le16(65535).le16(65535).u8(24).u8(0).zeros(64);
    Bytes psd;
    psd.text("8BPS").be16(1).zeros(6).be16(3).be32(100000).be32(100000).be16(8).be16(3);
    psd.zeros(64);
    Bytes tiff;
    tiff.text("II").le16(42).le32(8).le16(3);
    tiff.le16(256).le16(4).le32(1).le32(100000);
    tiff.le16(257).le16(4).le32(1).le32(100000);
    tiff.le16(258).le16(3).le32(1).le32(8);
    tiff.le32(0);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"huge.png", pngClaiming(100000, 100000)},
        {"huge.jpg", jpegClaiming(65000, 65000)},
        {"huge.bmp", bmp.data},
        {"huge.pcx", pcx.data},
        {"huge.tga", tga.data},
        {"huge.psd", psd.data},
        {"huge.tif", tiff.data},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(c.name, c.bytes);
        EXPECT_THROW(LoadPicture(path), PictureError);
        EXPECT_EQ(ProbePicture(path).width, 0);
    }
}

// A folder, a FIFO and a missing file are refused at once, without blocking.
TEST_F(PictureFileTest, NonRegularFilesAreRefusedWithoutBlocking) {
    const QString fifo = dir.file("pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir().mkpath(dir.file("folder.jpg"));
    for (const QString& path : {fifo, dir.file("folder.jpg"), dir.file("missing.jpg")}) {
        SCOPED_TRACE(path.toStdString());
        const auto probed = std::make_shared<PictureInfo>();
        probed->format = "not probed";
        const auto refused = std::make_shared<bool>(false);
        ASSERT_TRUE(EndsWithoutWaitingOnFifo(
            fifo, [path, probed] { *probed = ProbePicture(path); }, std::chrono::seconds(5)))
            << "the probe waits";
        ASSERT_TRUE(EndsWithoutWaitingOnFifo(
            fifo,
            [path, refused] {
                try {
                    LoadPicture(path);
                } catch (const PictureError&) {
                    *refused = true;
                }
            },
            std::chrono::seconds(5)))
            << "the load waits";
        EXPECT_TRUE(probed->format.isEmpty());
        EXPECT_TRUE(*refused);
    }
}

// Loads run on worker threads: every family at once, many times, gives the same pictures.
// A JPEG goes into a PDF as it is stored only where every reader shows it as the picture
// stands: 8-bit Huffman data in grey or colour, not turned by its EXIF orientation.
TEST_F(PictureFileTest, JpegDataIsTakenAsStoredOnlyWhereItShowsAsItStands) {
    const QImage colour = quarters(64, 48);
    const auto qtJpeg = [&](const QString& name, const QImage& image, bool progressive) {
        const QString path = dir.file(name);
        QImageWriter writer(path, "jpeg");
        writer.setProgressiveScanWrite(progressive);
        EXPECT_TRUE(writer.write(image));
        return path;
    };
    const QString plain = qtJpeg("plain.jpg", colour, false);
    struct Case {
        const char* name;
        QString path;
        qint64 limit;
        int components; // 0: refused
    } cases[] = {
        {"baseline colour", plain, 1 << 20, 3},
        {"progressive", qtJpeg("progressive.jpg", colour, true), 1 << 20, 3},
        {"grey", qtJpeg("grey.jpg", colour.convertToFormat(QImage::Format_Grayscale8), false),
         1 << 20, 1},
        {"EXIF upright", write("o1.jpg", jpegWithExif(bytesOf(plain), 1)), 1 << 20, 3},
        {"EXIF turned", write("o6.jpg", jpegWithExif(bytesOf(plain), 6)), 1 << 20, 0},
        {"larger than the limit", plain, 100, 0},
        {"PNG", save("p.png", colour), 1 << 20, 0},
        {"cut after its start", write("cut.jpg", bytesOf(plain).left(40)), 1 << 20, 0},
        {"missing", dir.file("none.jpg"), 1 << 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JpegData data = ReadJpegAsStored(c.path, c.limit);
        EXPECT_EQ(data.components, c.components);
        if (c.components == 0) {
            EXPECT_TRUE(data.isNull());
            continue;
        }
        EXPECT_EQ(data.bytes, bytesOf(c.path));
        EXPECT_EQ(QSize(data.width, data.height), QSize(64, 48));
    }
}

TEST_F(PictureFileTest, ConcurrentLoadsAgree) {
    const QImage picture = quarters(64, 48);
    const std::vector<QString> paths = {
        save("t.jpg", picture),
        save("t.png", picture),
        save("t.tif", picture),
        save("t.pcx", picture),
        copy(jpeg2000Quarters({64, 48}), "t.jp2"),
        save("t.gif", picture),
        write("t.emf", emfRectangle(64, 48)),
        write("t.dcm", dicomGrey(64, 48, 90)),
        write("t.wmf", wmfRectangle(64, 48)),
        write("t.fax", rawFax(4, 4, false)),
    };
    std::vector<QSize> expected;
    for (const QString& p : paths)
        expected.push_back(LoadPicture(p).size());
    const auto wrong = std::make_shared<std::atomic<int>>(0);
    ASSERT_TRUE(RunOnThreadsWithin(8, std::chrono::minutes(2), [paths, expected, wrong](int t) {
        for (int round = 0; round < 10; ++round)
            for (size_t i = 0; i < paths.size(); ++i) {
                const size_t k = (i + size_t(t)) % paths.size();
                try {
                    if (LoadPicture(paths[k]).size() != expected[k])
                        ++*wrong;
                } catch (const PictureError&) {
                    ++*wrong;
                }
            }
    })) << "loads still run after two minutes";
    EXPECT_EQ(*wrong, 0);
}

// Files that once took the whole process down, or made it allocate gigabytes: each is now
// an error for that file alone. The fuzzer's inputs begin with the byte that chose the
// extension.
TEST_F(PictureFileTest, FilesThatBrokeALibraryCostOnlyThatFile) {
    const struct {
        const char* input;
        const char* extension;
    } cases[] = {
        {"dicom-file-meta-asserts", ".dcm"},    // GDCM asserts reading the file meta information
        {"dicom-data-element-asserts", ".dcm"}, // ... and reading a data element
        {"dicom-allocates-gigabytes", ".dcm"},  // GDCM asks for about 3 GB
        {"bmp-rows-times-height-overflows", ".bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const QByteArray input =
            bytesOf(QStringLiteral(QUILLANE_FUZZ_DATA "/crashes/picturefile/") + c.input);
        ASSERT_FALSE(input.isEmpty());
        const QString path = write(QString(c.input) + c.extension, input.mid(1));
        EXPECT_EQ(ProbePicture(path).width, 0);
        EXPECT_THROW(LoadPicture(path), PictureError);
        EXPECT_THROW(LoadThumbnail(path, QSize(64, 64), true), PictureError);
    }
}

// The BMP completeness check multiplies sizes from the header: 2^31 - 1 pixels a side at
// 65535 bits a pixel overflows 64 bits, in a file of 30 bytes.
TEST_F(PictureFileTest, BmpSizesThatOverflowAreRefused) {
    Bytes bmp;
    bmp.text("BM").le32(30).le32(0).le32(54).le32(40);
    bmp.le32(0x7FFFFFFF).le32(0x7FFFFFFF).le16(1).le16(0xFFFF);
    ASSERT_EQ(bmp.data.size(), 30);
    Bytes lowest = bmp; // the most negative height has no positive counterpart
    lowest.data.replace(22, 4, QByteArray("\0\0\0\x80", 4));
    lowest.data.replace(28, 2, QByteArray("\x18\0", 2));
    for (const QByteArray& bytes : {bmp.data, lowest.data}) {
        const QString path = write("overflow.bmp", bytes);
        EXPECT_EQ(ProbePicture(path).width, 0);
        EXPECT_THROW(LoadPicture(path), PictureError);
    }
}

// The picture layer under a memory budget: each decode reserves its estimate from the
// program's budget, made small here.
namespace {

class PictureFileBudgetTest : public PictureFileTest {
protected:
    TDecodeBudget& budget = TDecodeBudget::Program();
    const int64_t capacity = budget.Capacity();

    void SetUp() override { ASSERT_EQ(budget.InUse(), 0) << "a picture of another test lives"; }
    void TearDown() override { budget.SetCapacity(capacity); }
    void limit(int64_t bytes) {
        budget.SetCapacity(bytes);
        budget.ResetPeak();
    }
};

// Mostly flat, as scans and screenshots are, with edges and a gradient to average: the
// file is small, the decoded picture is not.
QImage mostlyFlat(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(240, 235, 220));
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.fillRect(width / 10, height / 8, width / 3, height / 3, QColor(200, 30, 40));
    p.setBrush(QColor(20, 90, 200));
    p.drawEllipse(QPoint(width * 2 / 3, height / 2), width / 5, height / 4);
    QLinearGradient gradient(0, 0, width, 0);
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(1, Qt::white);
    p.fillRect(0, height * 7 / 8, width, height / 8, gradient);
    return image;
}

// The mean difference of two pictures of one size, over every colour channel, in levels.
double meanDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        ADD_FAILURE() << "sizes differ";
        return std::numeric_limits<double>::infinity();
    }
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double total = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            total += std::abs(qRed(p[col]) - qRed(q[col])) +
                     std::abs(qGreen(p[col]) - qGreen(q[col])) +
                     std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    return total / (3.0 * x.width() * x.height());
}

// An Adam7-interlaced PNG (Qt writes none), its bytes put together by the test.
void writeInterlacedPng(const QString& path, const QImage& picture) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.write(fixtures::pngInterlaced(picture)) > 0);
}

} // namespace

// A picture that needs more than the whole budget is refused with a message before anything
// is allocated; read small, the formats read row by row (and JPEG) still fit.
TEST_F(PictureFileBudgetTest, APictureLargerThanTheBudgetIsRefusedBeforeItIsAllocated) {
    const QImage picture = mostlyFlat(1000, 1000); // 4 MB decoded
    const struct {
        const char* name;
        bool fitsReduced;
    } cases[] = {{"big.png", true},  {"big.tif", true},  {"big.jpg", true}, {"big.bmp", false},
                 {"big.gif", false}, {"big.ppm", false}, {"big.jp2", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QByteArray(c.name).endsWith(".jp2")
                                 ? copy(jpeg2000Quarters({1000, 1000}), c.name)
                                 : save(c.name, picture);
        limit(1 << 20);
        try {
            LoadPicture(path);
            ADD_FAILURE() << "loaded whole within 1 MB";
        } catch (const PictureError& e) {
            EXPECT_TRUE(QString(e.what()).contains("MB that the program sets aside")) << e.what();
        }
        EXPECT_EQ(budget.Peak(), 0);
        if (c.fitsReduced) {
            EXPECT_EQ(LoadPicture(path, requestOf({125, 125})).size(), QSize(125, 125));
            EXPECT_EQ(LoadThumbnail(path, {100, 100}, false).size(), QSize(100, 100));
        } else {
            EXPECT_THROW(LoadPicture(path, requestOf({125, 125})), PictureError);
        }
        EXPECT_EQ(budget.InUse(), 0);
    }
}

// Room for one decode at a time: decodes started together on several threads all succeed,
// one after the other, and the budget is never passed.
TEST_F(PictureFileBudgetTest, DecodesThatTogetherExceedTheBudgetRunOneAfterTheOther) {
    const QImage picture = mostlyFlat(800, 600); // 1.9 MB decoded
    const std::vector<QString> paths = {save("a.png", picture), save("b.tif", picture),
                                        save("c.jpg", picture), save("d.bmp", picture)};
    limit(3 << 20);
    const auto failures = std::make_shared<std::atomic<int>>(0);
    const QSize size = picture.size();
    ASSERT_TRUE(RunOnThreadsWithin(8, std::chrono::minutes(1), [paths, size, failures](int t) {
        for (int round = 0; round < 3; ++round) {
            try {
                if (LoadPicture(paths[size_t(t + round) % paths.size()]).size() != size)
                    ++*failures;
            } catch (const PictureError&) {
                ++*failures;
            }
        }
    })) << "decodes still wait for their turn after a minute";
    EXPECT_EQ(*failures, 0);
    EXPECT_GT(budget.Peak(), 0);
    EXPECT_LE(budget.Peak(), 3 << 20);
    EXPECT_EQ(budget.InUse(), 0);
}

// Every in-process format charges what it hands out while the picture lives, whole, reduced
// or as a thumbnail, and gives it back when the picture is freed.
TEST_F(PictureFileBudgetTest, TheBudgetIsWholeAgainOnceThePicturesAreFreed) {
    const QImage picture = quarters(400, 300);
    std::vector<QString> paths;
    for (const char* name : {"f.jpg", "f.png", "f.tif", "f.bmp", "f.gif", "f.ppm"})
        paths.push_back(save(name, picture));
    paths.push_back(jpeg2000Quarters(picture.size()));
    paths.push_back(write("f.fax", rawFax(10, 30, false)));
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        std::vector<QImage> held = {LoadPicture(path), LoadPicture(path, requestOf({100, 75})),
                                    LoadThumbnail(path, {50, 50}, true)};
        int64_t bytes = 0;
        for (const QImage& image : held)
            bytes += image.sizeInBytes();
        EXPECT_GE(budget.InUse(), held[0].sizeInBytes());
        EXPECT_LE(budget.InUse(), bytes);
        held.clear();
        EXPECT_EQ(budget.InUse(), 0);
    }
}

// Read small, a large PNG or TIFF holds a few rows and the reduced picture, never the whole
// one, and the result is the picture decoded whole and then scaled.
TEST_F(PictureFileBudgetTest, AReducedReadMatchesDecodeThenScale) {
    const QImage picture = mostlyFlat(3000, 2000);
    const int64_t whole = picture.sizeInBytes();
    // A TIFF stored bottom up is turned over by the reader.
    const QString bottomUp = dir.file("bottomup.tif");
    QImageWriter writer(bottomUp, "tiff");
    writer.setTransformation(QImageIOHandler::TransformationFlip);
    ASSERT_TRUE(writer.write(picture));
    const QString interlaced = dir.file("interlaced.png");
    writeInterlacedPng(interlaced, picture);
    // Beside the reduced picture, a PNG holds a row; a TIFF a band of whole strips (Qt's
    // writer makes strips of some hundred rows), never the whole picture; an interlaced PNG
    // the pixels of its first passes, a quarter of the picture when it is halved.
    const struct {
        QString path;
        int64_t beside;
        QImage shown;
    } cases[] = {{save("flat.png", picture), 1 << 20, picture},
                 {interlaced, whole / 4 + (1 << 20), picture},
                 {save("flat.tif", picture), whole / 2, picture},
                 {bottomUp, whole / 2, picture.mirrored(false, true)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QImage full = LoadPicture(c.path);
        ASSERT_EQ(full.size(), picture.size());
        EXPECT_EQ(meanDifference(full, c.shown), 0.0);
        for (const QSize request : {QSize(375, 250), QSize(1000, 700)}) {
            budget.ResetPeak();
            const QImage reduced = LoadPicture(c.path, requestOf(request));
            EXPECT_LT(budget.Peak() - full.sizeInBytes() - reduced.sizeInBytes(), c.beside);
            const QSize expected = request.width() == 375 ? QSize(375, 250) : QSize(1500, 1000);
            ASSERT_EQ(reduced.size(), expected);
            const QImage scaled =
                full.scaled(expected, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            EXPECT_LT(meanDifference(reduced, scaled), 1.0);
            // On an edge, the interlaced picture's known pixels say less than all pixels.
            if (c.path != interlaced) {
                EXPECT_TRUE(near(topLeft(reduced), topLeft(scaled), 2));
            }
        }
        budget.ResetPeak();
        const QImage thumbnail = LoadThumbnail(c.path, {160, 160}, false);
        EXPECT_LT(budget.Peak() - full.sizeInBytes(), c.beside + (1 << 20));
        ASSERT_EQ(thumbnail.size(), picture.size().scaled(160, 160, Qt::KeepAspectRatio));
        const QImage scaled =
            full.scaled(thumbnail.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LT(meanDifference(thumbnail, scaled), 2.0);
    }
}

// Read small, an interlaced PNG reads only the passes that the reduction needs (pass 1
// alone from 1/8 down, which it reduces as its rows come) and gives what the same picture
// not interlaced gives: every reduction, sizes that are no multiple of 8, transparency.
TEST_F(PictureFileBudgetTest, AnInterlacedPngReadSmallMatchesThePlainOne) {
    QImage clear = mostlyFlat(1003, 601).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < clear.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(clear.scanLine(y));
        for (int x = 0; x < clear.width(); ++x)
            line[x] = (line[x] & 0xFFFFFF) | uint32_t(255 - x * 200 / clear.width()) << 24;
    }
    const struct {
        QSize request;
        bool thumbnail; // any factor, fitted into the box after
        bool onePass;   // a reduction of 1/8 or more
    } reads[] = {
        {{500, 300}, false, false}, // 1/2: passes 1 to 5
        {{250, 150}, false, false}, // 1/4: passes 1 to 3
        {{125, 75}, false, true},   // 1/8
        {{200, 200}, true, false},  // 1/3
        {{120, 120}, true, false},  // 1/5
        {{85, 85}, true, false},    // 1/7
        {{54, 54}, true, true},     // 1/11
        {{24, 24}, true, true},     // 1/25
    };
    for (const QImage& picture : {mostlyFlat(1003, 601), clear}) {
        SCOPED_TRACE(picture.hasAlphaChannel() ? "transparent" : "opaque");
        const QString plain = save("plain.png", picture);
        const QString interlaced = dir.file("interlaced.png");
        writeInterlacedPng(interlaced, picture);
        for (const auto& r : reads) {
            SCOPED_TRACE(r.request.width());
            const auto read = [&r](const QString& path) {
                return r.thumbnail ? LoadThumbnail(path, r.request, false)
                                   : LoadPicture(path, requestOf(r.request));
            };
            budget.ResetPeak();
            const QImage expected = read(plain);
            const int64_t plainPeak = budget.Peak();
            budget.ResetPeak();
            const QImage reduced = read(interlaced);
            // No more than the plain picture's read; a halved or quartered one holds the
            // pixels of its passes besides, a quarter or a sixteenth of the picture.
            EXPECT_LE(budget.Peak() - expected.sizeInBytes(),
                      plainPeak + (r.onePass ? 16 << 10 : picture.sizeInBytes() / 4 + (16 << 10)));
            ASSERT_EQ(reduced.size(), expected.size());
            // One known pixel of 64 (or 16, or 4) stands for its square: along edges the
            // blocks differ a little.
            EXPECT_LT(meanDifference(reduced, expected), 2.5);
            const QImage a = reduced.convertToFormat(QImage::Format_ARGB32);
            const QImage b = expected.convertToFormat(QImage::Format_ARGB32);
            const QPoint at(a.width() * 3 / 4, a.height() / 2); // in the blue disc
            EXPECT_TRUE(near(a.pixelColor(at), b.pixelColor(at), 3));
            EXPECT_NEAR(qAlpha(a.pixel(at)), qAlpha(b.pixel(at)), 3);
        }
    }
    // Pictures of a few pixels, where passes are empty and the grid's last squares are cut
    // short: every pixel of the result is the picture's one colour.
    for (const QSize size : {QSize(2, 2), QSize(5, 3), QSize(3, 9), QSize(17, 10)}) {
        SCOPED_TRACE(size.width() * 100 + size.height());
        QImage flat(size, QImage::Format_RGB32);
        flat.fill(QColor(30, 160, 90));
        const QString plain = save("small-plain.png", flat);
        const QString path = dir.file("small.png");
        writeInterlacedPng(path, flat);
        for (const QSize box : {QSize(1, 1), QSize(2, 2), QSize(3, 3)}) {
            const QImage thumbnail =
                LoadThumbnail(path, box, false).convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(thumbnail.size(), LoadThumbnail(plain, box, false).size());
            for (int y = 0; y < thumbnail.height(); ++y)
                for (int x = 0; x < thumbnail.width(); ++x)
                    EXPECT_EQ(thumbnail.pixelColor(x, y), QColor(30, 160, 90)) << x << ", " << y;
        }
    }
}

// The page pipeline's case: a picture handed out is freed only after the next decode has
// finished, and that decode does not fit beside it. It must end all the same.
TEST_F(PictureFileBudgetTest, ADecodeWaitingForAPictureFreedOnlyAfterItStillEnds) {
    const QImage picture = mostlyFlat(1000, 1000);
    const QString first = save("first.png", picture);
    const QString second = save("second.tif", picture);
    limit(6 << 20);
    QImage held = LoadPicture(first);
    const auto decoded = std::make_shared<QSize>();
    BoundedThread next([second, decoded] {
        try {
            *decoded = LoadPicture(second).size();
        } catch (const PictureError&) {
        }
    });
    ASSERT_TRUE(next.EndsWithin(std::chrono::seconds(20))) << "the next decode still waits";
    EXPECT_EQ(*decoded, picture.size());
    held = QImage();
    EXPECT_EQ(budget.InUse(), 0);
}

namespace {

// How often one reservation asks whether its work is still wanted, on this thread.
int asksOfAReservation() {
    int asks = 0;
    const TDecodeWanted counting([&asks] {
        ++asks;
        return true;
    });
    EXPECT_TRUE(TDecodeBudget::Program().Reserve(1));
    return asks;
}

// An uncompressed grey TIFF, 8-bit RGB (read through libtiff's RGBA interface) or 32-bit grey
// (read as raw samples), in strips of one row or in tiles of 32 x 32.
QByteArray tiffInPieces(int width, int height, bool rgb, bool tiled) {
    const int pixelBytes = rgb ? 3 : 4, tile = 32;
    std::vector<TiffEntry> entries = {rgb ? tiffShort(258, {8, 8, 8}) : tiffShort(258, {32}),
                                      tiffShort(262, {rgb ? 2 : 1}), tiffShort(277, {rgb ? 3 : 1})};
    if (!tiled)
        entries.push_back(tiffLong(278, 1));
    const int pieceBytes = tiled ? tile * tile * pixelBytes : width * pixelBytes;
    const int pieces = tiled ? (width / tile) * (height / tile) : height;
    return tiffFile(width, height, entries,
                    std::vector<QByteArray>(size_t(pieces), QByteArray(pieceBytes, '\x60')),
                    tiled ? QSize(tile, tile) : QSize());
}

} // namespace

// A large picture that nobody waits for any more (its folder left, the viewer stepped past
// it) stops at the next row or band of rows, not at its end: told so right after it has
// begun on its pixels, the decode ends there with the reason, whichever way it reads them.
TEST_F(PictureFileTest, ADecodeNoLongerWantedStopsAtTheNextRow) {
    QImage flat(64, 64, QImage::Format_RGB32);
    flat.fill(QColor(96, 96, 96));
    const QString plainPng =
        write("plain.png", pngRgb(64, 64, std::vector<QRgb>(64 * 64, flat.pixel(0, 0)), {}));
    const QString interlacedPng = write("interlaced.png", pngInterlaced(flat));
    // RGBA bands of 64 rows: four of them.
    const QString rgbStrips = write("strips.tif", tiffInPieces(1024, 256, true, false));
    const QString rgbTiles = write("tiles.tif", tiffInPieces(1024, 256, true, true));
    const QString greyStrips = write("greystrips.tif", tiffInPieces(64, 64, false, false));
    const QString greyTiles = write("greytiles.tif", tiffInPieces(64, 64, false, true));
    const struct {
        const char* name;
        QString path;
        QSize requested; // empty: whole
    } cases[] = {
        {"PNG whole", plainPng, {}},
        {"PNG read small", plainPng, {16, 16}},
        {"interlaced PNG whole", interlacedPng, {}},
        {"interlaced PNG read small", interlacedPng, {16, 16}},
        {"TIFF in strips", rgbStrips, {}},
        {"TIFF in tiles", rgbTiles, {}},
        {"32-bit grey TIFF in strips", greyStrips, {}},
        {"32-bit grey TIFF in tiles", greyTiles, {16, 16}},
    };
    // The first question after the reservation is answered yes, the next one no.
    const int stopAt = asksOfAReservation() + 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int asks = 0;
        const TDecodeWanted wanted([&asks, stopAt] { return ++asks < stopAt; });
        try {
            LoadPicture(c.path, requestOf(c.requested));
            ADD_FAILURE() << "decoded to its end";
        } catch (const PictureError& e) {
            EXPECT_TRUE(QString(e.what()).contains("no longer wanted")) << e.what();
        }
        EXPECT_EQ(asks, stopAt) << "went on after it was told";
        EXPECT_EQ(TDecodeBudget::Program().InUse(), 0);
    }
}

// A fax page is long and thin: in a small box it is still at least a pixel high.
TEST_F(PictureFileTest, AThinPictureInASmallBoxKeepsAPixelASide) {
    // A PBM of 1728 x 32 black and white pixels, stripes across.
    QByteArray pbm("P4\n1728 32\n");
    for (int row = 0; row < 32; ++row)
        pbm += QByteArray(1728 / 8, row % 2 ? '\xff' : '\0');
    const QString path = write("fax.pbm", pbm);
    for (const QSize box : {QSize(16, 16), QSize(1, 1)}) {
        const QImage thumb = LoadThumbnail(path, box, false);
        ASSERT_FALSE(thumb.isNull());
        EXPECT_EQ(thumb.size(), QSize(box.width(), 1));
    }
    EXPECT_EQ(FittedSize({32, 1728}, {16, 16}), QSize(1, 16));
}

// The image output's picture comes from the budget: one larger than all of it is refused
// with the budget's reason before the system is asked for it.
TEST(NewPicture, TakesItsMemoryByTheBudgetsRules) {
    try {
        NewPicture(QSize(99999, 99999), QImage::Format_RGB888);
        ADD_FAILURE() << "some 30 GB were asked for";
    } catch (const PictureError& e) {
        EXPECT_NE(std::string(e.what()).find("99999 x 99999"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("sets aside"), std::string::npos) << e.what();
    }
    const int64_t before = TDecodeBudget::Program().InUse();
    {
        const QImage image = NewPicture(QSize(300, 200), QImage::Format_RGB888);
        EXPECT_EQ(image.size(), QSize(300, 200));
        EXPECT_GE(TDecodeBudget::Program().InUse() - before, 300 * 200 * 3);
    }
    EXPECT_EQ(TDecodeBudget::Program().InUse(), before);
}

namespace {

// Six different colours, so every turn and flip of a 3 x 2 picture can be told apart.
const QRgb Six[] = {qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(0, 0, 255),
                    qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(255, 0, 255)};

} // namespace

// A Targa file's origin (bottom left for most writers) decides where its first stored row
// and column go, in the full picture and in the thumbnail.
TEST_F(PictureFileTest, TargaOriginsAreShownUpright) {
    // Stored rows: first (R G B), then (Y C M).
    QByteArray stored;
    for (QRgb c : Six)
        stored.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
    const struct {
        const char* name;
        int attributes;
        bool flipRows, flipColumns;
    } cases[] = {
        {"bottom-left", 0x00, true, false},
        {"bottom-right", 0x10, true, true},
        {"top-left", 0x20, false, false},
        {"top-right", 0x30, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            write(QString(c.name) + ".tga", targa(2, 24, c.attributes, 3, 2, stored));
        const auto expected = [&](int x, int y) {
            const int row = c.flipRows ? 1 - y : y, column = c.flipColumns ? 2 - x : x;
            return Six[row * 3 + column];
        };
        expectPixels(LoadPicture(path), QSize(3, 2), expected);
        expectPixels(LoadThumbnail(path, QSize(64, 64), true), QSize(3, 2), expected);
    }
    // The Targa files the program writes say where their first stored row goes (ImageMagick's
    // writer claimed the bottom-left origin for rows stored top first).
    const QByteArray saved = bytesOf(save("saved.tga", quarters(8, 8)));
    ASSERT_GT(saved.size(), 18 + 4);
    const int type = uint8_t(saved[2]);
    const qsizetype first = 18 + uint8_t(saved[0]) + (type == 10 ? 1 : 0);
    ASSERT_TRUE(type == 2 || type == 10);
    const QRgb firstPixel =
        qRgb(uint8_t(saved[first + 2]), uint8_t(saved[first + 1]), uint8_t(saved[first]));
    // Top left is red, bottom left blue.
    EXPECT_EQ(QColor(firstPixel), QColor((uint8_t(saved[17]) & 0x20) ? Qt::red : Qt::blue));
}

// 16-bit grey Targa pixels are 8 bits of grey and 8 of alpha, raw or run-length coded.
TEST_F(PictureFileTest, GreyAndAlphaTargaKeepsGreyAndAlpha) {
    // Top down (attribute bit 5), alpha bits 8: grey 50 opaque, 200 half transparent.
    const QByteArray raw("\x32\xFF\xC8\x80\x32\xFF\xC8\x80", 8);
    // The same as run-length packets: a repeat of two pixels, then two literal pixels.
    const QByteArray rle("\x81\x32\xFF\x01\xC8\x80\x32\xFF", 8);
    for (const auto& [type, pixels] : {std::pair{3, raw}, std::pair{11, rle}}) {
        SCOPED_TRACE(type);
        const QImage image = LoadPicture(write("ga.tga", targa(type, 16, 0x28, 2, 2, pixels)));
        ASSERT_EQ(image.size(), QSize(2, 2));
        const QRgb expected[2][2] = {
            {qRgba(50, 50, 50, 255),
             type == 3 ? qRgba(200, 200, 200, 128) : qRgba(50, 50, 50, 255)},
            {type == 3 ? qRgba(50, 50, 50, 255) : qRgba(200, 200, 200, 128),
             type == 3 ? qRgba(200, 200, 200, 128) : qRgba(50, 50, 50, 255)}};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                const QRgb got = image.convertToFormat(QImage::Format_ARGB32).pixel(x, y);
                EXPECT_EQ(qAlpha(got), qAlpha(expected[y][x])) << x << "," << y;
                EXPECT_NEAR(qRed(got), qRed(expected[y][x]), 1) << x << "," << y;
                EXPECT_EQ(qRed(got), qBlue(got)) << x << "," << y;
            }
    }
}

// A 1-bit PCX picture takes the colours of 0 and 1 from its palette; a palette that does
// not tell them apart means 0 black and 1 white.
TEST_F(PictureFileTest, OneBitPcxTakesItsColoursFromThePalette) {
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255), navy = qRgb(0, 0, 128);
    const struct {
        const char* name;
        QRgb palette0, palette1, shown0, shown1;
        bool runLength = true;
    } cases[] = {
        {"black-white", black, white, black, white},
        {"empty", black, black, black, white},
        {"white-black", white, black, white, black},
        {"navy-white", navy, white, navy, white},
        {"plain-bytes", black, white, black, white, false},
    };
    // Ten pixels a row: 1111000011, then 0000111100.
    const std::vector<QByteArray> rows = {QByteArray("\xF0\xC0", 2), QByteArray("\x0F\x00", 2)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QString(c.name) + ".pcx",
                                   pcxOneBit(10, rows, c.palette0, c.palette1, c.runLength));
        expectPixels(LoadPicture(path), QSize(10, 2), [&](int x, int y) {
            const bool set = (uint8_t(rows[size_t(y)][x / 8]) >> (7 - x % 8)) & 1;
            return set ? c.shown1 : c.shown0;
        });
    }
}

// TIFF orientations, 1 to 8, of a picture stored 3 x 2: 5 to 8 swap rows and columns. The
// expected pixels follow the TIFF definitions: where the stored first row and first column
// lie in the picture shown.
TEST_F(PictureFileTest, TiffOrientationsTurnAndTransposeThePicture) {
    QByteArray rgb;
    for (QRgb c : Six)
        rgb.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    // Stored pixel (column, row) for a shown pixel (x, y).
    const struct {
        int orientation;
        QSize shown;
        std::function<QPoint(int, int)> stored;
    } cases[] = {
        {1, {3, 2}, [](int x, int y) { return QPoint(x, y); }},
        {2, {3, 2}, [](int x, int y) { return QPoint(2 - x, y); }},
        {3, {3, 2}, [](int x, int y) { return QPoint(2 - x, 1 - y); }},
        {4, {3, 2}, [](int x, int y) { return QPoint(x, 1 - y); }},
        {5, {2, 3}, [](int x, int y) { return QPoint(y, x); }},
        {6, {2, 3}, [](int x, int y) { return QPoint(y, 1 - x); }},
        {7, {2, 3}, [](int x, int y) { return QPoint(2 - y, 1 - x); }},
        {8, {2, 3}, [](int x, int y) { return QPoint(2 - y, x); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        const QString path = write(QString("o%1.tif").arg(c.orientation),
                                   tiffFile(3, 2,
                                            {tiffShort(258, {8, 8, 8}), tiffShort(262, {2}),
                                             tiffShort(277, {3}), tiffShort(274, {c.orientation})},
                                            {rgb}));
        const auto expected = [&](int x, int y) {
            const QPoint p = c.stored(x, y);
            return Six[p.y() * 3 + p.x()];
        };
        expectPixels(LoadPicture(path), c.shown, expected);
        expectPixels(LoadThumbnail(path, QSize(64, 64), true), c.shown, expected);
    }
    // A kind read from its raw samples is turned the same way (12-bit grey, orientation 6).
    Bytes grey12; // 0, 4095, 2048 | 1024, 3072, 4095, packed big end first
    grey12.u8(0x00).u8(0x0F).u8(0xFF).u8(0x80).u8(0x00);
    grey12.zeros(0);
    QByteArray row0 = QByteArray("\x00\x0F\xFF\x80\x00", 5), row1("\x40\x0C\x00\xFF\xF0", 5);
    const QImage turned =
        LoadPicture(write("g12-6.tif", tiffFile(3, 2,
                                                {tiffShort(258, {12}), tiffShort(262, {1}),
                                                 tiffShort(277, {1}), tiffShort(274, {6})},
                                                {row0 + row1})));
    const int levels[2][3] = {{0, 255, 128}, {64, 191, 255}};
    expectPixels(
        turned, QSize(2, 3),
        [&](int x, int y) {
            const int v = levels[1 - x][y];
            return qRgb(v, v, v);
        },
        1);
}

// TIFF kinds beyond libtiff's RGBA reader: every sample scaled from its own range (the
// range of its bits, 0 to 1 for floating point) or from SMinSampleValue and
// SMaxSampleValue, CMYK of 16 bits, and CIELab relative to D50 with the white adapted to
// sRGB's.
TEST_F(PictureFileTest, TiffKindsBeyondEightBitsShowTheirLevels) {
    const auto le16s = [](std::initializer_list<int> values) {
        Bytes b;
        for (int v : values)
            b.le16(v);
        return b.data;
    };
    const auto le32s = [](std::initializer_list<quint32> values) {
        Bytes b;
        for (quint32 v : values)
            b.le32(v);
        return b.data;
    };
    const auto floats = [](std::initializer_list<float> values) {
        QByteArray b;
        for (float v : values)
            b.append(reinterpret_cast<const char*>(&v), 4);
        return b;
    };
    const auto grey = [](int v) { return qRgb(v, v, v); };
    const TiffEntry minIsBlack = tiffShort(262, {1}), oneSample = tiffShort(277, {1});
    const struct {
        const char* name;
        std::vector<TiffEntry> entries;
        std::vector<QByteArray> strips;
        std::vector<QRgb> expected; // three pixels, one row
        int tolerance;
    } cases[] = {
        {"12-bit grey",
         {tiffShort(258, {12}), minIsBlack, oneSample},
         {QByteArray("\x00\x0F\xFF\x80\x00", 5)},
         {grey(0), grey(255), grey(128)},
         1},
        {"12-bit grey, white is zero",
         {tiffShort(258, {12}), tiffShort(262, {0}), oneSample},
         {QByteArray("\x00\x0F\xFF\x80\x00", 5)},
         {grey(255), grey(0), grey(127)},
         1},
        {"32-bit unsigned grey",
         {tiffShort(258, {32}), minIsBlack, oneSample},
         {le32s({0, 0xFFFFFFFFu, 0x80000000u})},
         {grey(0), grey(255), grey(128)},
         1},
        {"32-bit signed grey with its sample range",
         {tiffShort(258, {32}), minIsBlack, oneSample, tiffShort(339, {2}), tiffDouble(340, -100),
          tiffDouble(341, 100)},
         {le32s({quint32(-100), 100, 0})},
         {grey(0), grey(255), grey(128)},
         1},
        {"32-bit floating-point grey",
         {tiffShort(258, {32}), minIsBlack, oneSample, tiffShort(339, {3})},
         {floats({0.0f, 0.5f, 2.0f})},
         {grey(0), grey(128), grey(255)},
         1},
        {"32-bit floating-point grey without a photometric tag",
         {tiffShort(258, {32}), oneSample, tiffShort(339, {3})},
         {floats({0.0f, 0.5f, 2.0f})},
         {grey(0), grey(128), grey(255)},
         1},
        {"16-bit floating-point grey",
         {tiffShort(258, {16}), minIsBlack, oneSample, tiffShort(339, {3})},
         {le16s({0x0000, 0x3800, 0x3C00})}, // 0, 0.5, 1
         {grey(0), grey(128), grey(255)},
         1},
        {"32-bit floating-point grey with its sample range",
         {tiffShort(258, {32}), minIsBlack, oneSample, tiffShort(339, {3}), tiffDouble(340, 0),
          tiffDouble(341, 1000)},
         {floats({0.0f, 250.0f, 1000.0f})},
         {grey(0), grey(64), grey(255)},
         1},
        {"16-bit grey with its sample range",
         {tiffShort(258, {16}), minIsBlack, oneSample, tiffDouble(340, 1000),
          tiffDouble(341, 3000)},
         {le16s({1000, 2000, 3000})},
         {grey(0), grey(128), grey(255)},
         1},
        {"16-bit CMYK",
         {tiffShort(258, {16, 16, 16, 16}), tiffShort(262, {5}), tiffShort(277, {4})},
         {le16s({65535, 0, 0, 0, 0, 0, 0, 65535, 0, 32768, 0, 0})},
         {qRgb(0, 255, 255), qRgb(0, 0, 0), qRgb(255, 127, 255)},
         1},
        {"16-bit CMYK in planes",
         {tiffShort(258, {16, 16, 16, 16}), tiffShort(262, {5}), tiffShort(277, {4}),
          tiffShort(284, {2})},
         {le16s({65535, 0, 0}), le16s({0, 0, 32768}), le16s({0, 0, 0}), le16s({0, 65535, 0})},
         {qRgb(0, 255, 255), qRgb(0, 0, 0), qRgb(255, 127, 255)},
         1},
        // L 100 is white, L 50 the middle grey of sRGB, and D50's sRGB red: a = 81, b = 70.
        {"8-bit CIELab",
         {tiffShort(258, {8, 8, 8}), tiffShort(262, {8}), tiffShort(277, {3})},
         {QByteArray("\xFF\x00\x00\x80\x00\x00\x8A\x51\x46", 9)},
         {qRgb(255, 255, 255), qRgb(119, 119, 119), qRgb(255, 0, 0)},
         4},
        {"16-bit CIELab",
         {tiffShort(258, {16, 16, 16}), tiffShort(262, {8}), tiffShort(277, {3})},
         {le16s({65535, 0, 0, 32768, 0, 0, 35476, 81 * 256, 70 * 256})},
         {qRgb(255, 255, 255), qRgb(119, 119, 119), qRgb(255, 0, 0)},
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write("kind.tif", tiffFile(3, 1, c.entries, c.strips));
        const QImage image = loadOrFail(path);
        if (image.isNull())
            continue;
        expectPixels(
            image, QSize(3, 1), [&](int x, int) { return c.expected[size_t(x)]; }, c.tolerance);
    }
}

// BMP kinds that Qt's reader alone gets wrong: a .dib without the file header (the
// clipboard's form), an OS/2 bitmap whose colour table is shorter than its bits could index,
// and bit fields wider than 8 bits (11-11-10).
TEST_F(PictureFileTest, BmpKindsShowTheirPixels) {
    const std::vector<QRgb> six(std::begin(Six), std::end(Six));
    // OS/2 1.x, 8 bits a pixel, two colours in the table (yellow, navy), 3 x 2 pixels.
    Bytes os2;
    const int os2Offset = 14 + 12 + 2 * 3;
    os2.text("BM").le32(quint32(os2Offset + 8)).le32(0).le32(os2Offset);
    os2.le32(12).le16(3).le16(2).le16(1).le16(8);
    os2.u8(0).u8(255).u8(255).u8(128).u8(0).u8(0); // B, G, R: yellow, navy
    os2.u8(1).u8(0).u8(1).u8(0);                   // bottom row: navy yellow navy
    os2.u8(0).u8(1).u8(0).u8(0);                   // top row: yellow navy yellow
    const QRgb yellow = qRgb(255, 255, 0), navy = qRgb(0, 0, 128);
    // 32 bits a pixel, bit fields red 11, green 11, blue 10 bits; top down (height -1).
    Bytes fields;
    fields.text("BM").le32(14 + 40 + 12 + 12).le32(0).le32(14 + 40 + 12);
    fields.le32(40).le32(3).le32(quint32(-1)).le16(1).le16(32).le32(3).le32(12).zeros(16);
    fields.le32(0xFFE00000u).le32(0x001FFC00u).le32(0x000003FFu);
    fields.le32(0xFFE00000u).le32(0x001FFC00u).le32(0x00000200u); // red, green, blue at 512/1023
    // 32 bits a pixel, a red mask that takes every bit (green and blue none), 2 x 1.
    Bytes allRed;
    allRed.text("BM").le32(14 + 40 + 12 + 8).le32(0).le32(14 + 40 + 12);
    allRed.le32(40).le32(2).le32(1).le16(1).le16(32).le32(3).le32(8).zeros(16);
    allRed.le32(0xFFFFFFFFu).le32(0).le32(0);
    allRed.le32(0xFFFFFFFFu).le32(0x80000000u);
    const struct {
        const char* name;
        QByteArray bytes;
        QSize size;
        std::function<QRgb(int, int)> expected;
    } cases[] = {
        {"clipboard.dib", dib24(3, 2, six), {3, 2}, [](int x, int y) { return Six[y * 3 + x]; }},
        {"os2-short-palette.bmp",
         os2.data,
         {3, 2},
         [&](int x, int y) { return (x + y) % 2 ? navy : yellow; }},
        {"bitfields-11-11-10.bmp",
         fields.data,
         {3, 1},
         [](int x, int) {
             return x == 0 ? qRgb(255, 0, 0) : x == 1 ? qRgb(0, 255, 0) : qRgb(0, 0, 128);
         }},
        {"bitfields-red-mask-all-ones.bmp",
         allRed.data,
         {2, 1},
         [](int x, int) { return x == 0 ? qRgb(255, 0, 0) : qRgb(128, 0, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(c.name, c.bytes);
        const PictureInfo info = ProbePicture(path);
        EXPECT_EQ(info.format.toStdString(), "bmp");
        EXPECT_EQ(QSize(info.width, info.height), c.size);
        const QImage image = loadOrFail(path);
        if (image.isNull())
            continue;
        expectPixels(image, c.size, c.expected, 1);
    }
}

namespace {

// An indexed BMP (8 or 4 bits a pixel) with a Windows header: its colour table as given
// (colours used as stated, 0 for a whole table) and its pixel data as stored.
QByteArray indexedBmp(int width, int height, int bits, int compression, int coloursUsed,
                      const std::vector<QRgb>& table, const QByteArray& pixels) {
    const int offset = 14 + 40 + int(table.size()) * 4;
    Bytes b;
    b.text("BM").le32(quint32(offset + pixels.size())).le32(0).le32(quint32(offset));
    b.le32(40).le32(quint32(width)).le32(quint32(height)).le16(1).le16(bits);
    b.le32(quint32(compression)).le32(quint32(pixels.size())).le32(2835).le32(2835);
    b.le32(quint32(coloursUsed)).le32(0);
    for (const QRgb c : table)
        b.u8(qBlue(c)).u8(qGreen(c)).u8(qRed(c)).u8(0);
    return b.text(pixels).data;
}

} // namespace

// Broken BMPs show what is valid: a run that goes past the end of its row stops there (it
// does not spill into the next row), data that jumps out of the picture ends it, pixels the
// data never reaches take the table's first colour, and pixels that name colours the table
// lacks are black.
TEST_F(PictureFileTest, BrokenBmpsShowWhatIsValid) {
    const QRgb black = qRgb(0, 0, 0), red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    const QRgb green = qRgb(0, 255, 0);
    const std::vector<QRgb> table = {green, red, blue};
    const auto codes = [](std::initializer_list<int> values) {
        Bytes b;
        for (const int v : values)
            b.u8(v);
        return b.data;
    };
    // Rows are stored bottom first: the expected pixels are given top first.
    const struct {
        const char* name;
        QByteArray bytes;
        QSize size;
        std::vector<QRgb> expected;
    } cases[] = {
        {"rle8-run-past-its-row.bmp",
         // bottom: 6 blue in a row of 4; top: jump 2 right, 2 red, end
         indexedBmp(
             4, 2, 8, 1, 3, table,
             codes({0x06, 0x02, 0x00, 0x00, 0x00, 0x02, 0x02, 0x00, 0x02, 0x01, 0x00, 0x01})),
         {4, 2},
         {green, green, red, red, blue, blue, blue, blue}},
        {"rle8-jump-out-of-the-picture.bmp",
         // bottom: 2 red, then a jump 9 up past the top, then runs that are never shown
         indexedBmp(
             3, 2, 8, 1, 3, table,
             codes({0x02, 0x01, 0x00, 0x02, 0x00, 0x09, 0x03, 0x02, 0x03, 0x02, 0x00, 0x01})),
         {3, 2},
         {green, green, green, red, red, green}},
        {"rle8-ends-early.bmp",
         indexedBmp(2, 2, 8, 1, 3, table, codes({0x01, 0x02, 0x00, 0x01})),
         {2, 2},
         {green, green, blue, green}},
        {"rle4-run-past-its-row-and-an-odd-literal.bmp",
         // bottom: 5 alternating blue and red in a row of 3; top: 3 literal indexes 1, 2, 0
         indexedBmp(3, 2, 4, 2, 3, table,
                    codes({0x05, 0x21, 0x00, 0x00, 0x00, 0x03, 0x12, 0x00, 0x00, 0x01})),
         {3, 2},
         {red, blue, green, blue, red, blue}},
        {"rle8-names-a-missing-colour.bmp",
         indexedBmp(2, 1, 8, 1, 3, table, codes({0x01, 0x01, 0x01, 0xC8, 0x00, 0x01})),
         {2, 1},
         {red, black}},
        {"8-bit-table-shorter-than-its-bits.bmp",
         // colours used 0 (a whole table of 256), only three present; rows padded to 4
         indexedBmp(3, 2, 8, 0, 0, table, codes({0x01, 0x07, 0x02, 0x00, 0x02, 0x00, 0x01, 0x00})),
         {3, 2},
         {blue, green, red, red, black, blue}},
        {"4-bit-table-shorter-than-its-bits.bmp",
         indexedBmp(3, 1, 4, 0, 0, table, codes({0x2F, 0x10, 0x00, 0x00})),
         {3, 1},
         {blue, black, red}},
        {"8-bit-names-colours-past-its-table.bmp",
         indexedBmp(3, 1, 8, 0, 3, table, codes({0x02, 0x03, 0xFF, 0x00})),
         {3, 1},
         {blue, black, black}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(c.name, c.bytes);
        const QImage image = loadOrFail(path);
        if (image.isNull())
            continue;
        expectPixels(image, c.size,
                     [&](int x, int y) { return c.expected[size_t(y * c.size.width() + x)]; });
    }
}

// A PNG states its orientation in an eXIf chunk (before the image data, or after it as
// ImageMagick writes it), in an EXIF block that ImageMagick or ExifTool wrote as a text
// profile (compressed or not), or in its XMP packet (as an attribute or as an element); the
// picture, stored 3 x 2, is shown turned.
TEST_F(PictureFileTest, PngOrientationFromExifOrXmpIsApplied) {
    const std::vector<QRgb> six(std::begin(Six), std::end(Six));
    const auto exif = [](int orientation) {
        Bytes tiff;
        tiff.text("MM").be16(42).be32(8).be16(1).be16(0x0112).be16(3).be32(1).be16(orientation);
        tiff.be16(0).be32(0);
        return tiff.data;
    };
    const auto xmp = [](const QByteArray& packet) {
        return QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + packet;
    };
    // ImageMagick's text profile: the name, the length right-aligned in eight places, then
    // the bytes in hexadecimal, 36 a line.
    const auto rawProfile = [](const char* name, const QByteArray& bytes) {
        QByteArray text = "\n" + QByteArray(name) + "\n" +
                          QByteArray::number(bytes.size()).rightJustified(8, ' ');
        for (qsizetype at = 0; at < bytes.size(); at += 36)
            text += "\n" + bytes.mid(at, 36).toHex();
        return text + "\n";
    };
    const QByteArray exifHeader("Exif\0\0", 6);
    // A zTXt chunk: the keyword, compression method 0, the zlib stream.
    const auto zTxt = [](const QByteArray& key, const QByteArray& text) {
        return key + QByteArray("\0\0", 2) + qCompress(text).mid(4);
    };
    Bytes littleEndian; // the same block in Intel's byte order
    littleEndian.text("II").le16(42).le32(8).le16(1).le16(0x0112).le16(3).le32(1).le16(8);
    littleEndian.le16(0).le32(0);
    const struct {
        const char* name;
        std::pair<QByteArray, QByteArray> chunk;
        QSize size;
        std::function<QRgb(int, int)> expected;
        bool afterImageData = false;
    } cases[] = {
        {"exif-6", {"eXIf", exif(6)}, {2, 3}, [](int x, int y) { return Six[(1 - x) * 3 + y]; }},
        {"exif-3",
         {"eXIf", exif(3)},
         {3, 2},
         [](int x, int y) { return Six[(1 - y) * 3 + 2 - x]; }},
        {"exif-6-after-the-image-data",
         {"eXIf", exif(6)},
         {2, 3},
         [](int x, int y) { return Six[(1 - x) * 3 + y]; },
         true},
        {"xmp-attribute-8",
         {"iTXt", xmp("<x:xmpmeta><rdf:Description tiff:Orientation=\"8\"/></x:xmpmeta>")},
         {2, 3},
         [](int x, int y) { return Six[x * 3 + 2 - y]; }},
        {"xmp-element-6",
         {"iTXt", xmp("<rdf:Description><tiff:Orientation>6</tiff:Orientation></rdf:Description>")},
         {2, 3},
         [](int x, int y) { return Six[(1 - x) * 3 + y]; }},
        {"imagemagick-ztxt-exif-6",
         {"zTXt", zTxt("Raw profile type exif", rawProfile("exif", exifHeader + exif(6)))},
         {2, 3},
         [](int x, int y) { return Six[(1 - x) * 3 + y]; }},
        {"text-app1-8",
         {"tEXt", QByteArray("Raw profile type APP1\0", 22) +
                      rawProfile("APP1", exifHeader + littleEndian.data)},
         {2, 3},
         [](int x, int y) { return Six[x * 3 + 2 - y]; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            write(QString(c.name) + ".png", c.afterImageData ? pngRgb(3, 2, six, {}, {c.chunk})
                                                             : pngRgb(3, 2, six, {c.chunk}));
        expectPixels(LoadPicture(path), c.size, c.expected);
        expectPixels(LoadThumbnail(path, QSize(64, 64), true), c.size, c.expected);
    }
}

// A JPEG at full size is decoded with the accurate transform: at quality 100 the grey
// levels of sharp-edged stripes come back within a few levels of the picture written (the
// fast transform overflows there and turns some pixels from black to white). Reduced
// decodes are not concerned (libjpeg reduces with transforms of its own).
TEST_F(PictureFileTest, FullSizeJpegIsDecodedAccurately) {
    QImage picture(64, 64, QImage::Format_Grayscale8);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            picture.scanLine(y)[x] = ((x / 3 + y / 5) % 2) ? 255 : (x * 7 + y * 13) % 11 ? 0 : 128;
    const QImage back = LoadPicture(save("stripes.jpg", picture, 100));
    ASSERT_EQ(back.size(), picture.size());
    int worst = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            worst = std::max(worst, std::abs(qGray(back.pixel(x, y)) - picture.scanLine(y)[x]));
    EXPECT_LE(worst, 4);
}

// A refusal gives the program's own reason, then the library's words in brackets for
// whoever looks into the file: never the library's words alone.
TEST_F(PictureFileTest, RefusalsGiveOurReasonBeforeTheLibrarysDetail) {
    const TiffEntry grey8[] = {tiffShort(258, {8}), tiffShort(262, {1}), tiffShort(277, {1})};
    // The strip points past the end of the file.
    QByteArray cutStrip = tiffFile(4, 4, {grey8[0], grey8[1], grey8[2]}, {QByteArray(16, 'x')});
    cutStrip.chop(16);
    QByteArray png = pngRgb(3, 2, std::vector<QRgb>(std::begin(Six), std::end(Six)), {});
    png = png.left(png.indexOf("IDAT") + 12); // the image data cut short
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"cut-strip.tif", cutStrip, "the picture data cannot be decoded ("},
        {"24-bit-float.tif",
         tiffFile(2, 1, {tiffShort(258, {24}), grey8[1], grey8[2], tiffShort(339, {3})},
                  {QByteArray(6, '\0')}),
         "this kind of TIFF picture is not supported ("},
        {"cut.png", png, "the picture data cannot be decoded ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(c.name, c.bytes);
        QString message;
        try {
            LoadPicture(path);
        } catch (const PictureError& e) {
            message = QString::fromStdString(e.what());
        }
        const QString prefix = QString("Cannot read the picture \"%1\": ").arg(path);
        ASSERT_TRUE(message.startsWith(prefix + c.reason)) << message.toStdString();
        EXPECT_TRUE(message.endsWith(')')) << message.toStdString();
        EXPECT_GT(message.size(), prefix.size() + int(strlen(c.reason)) + 1);
    }
}

// A metafile is drawn in its frame (the picture's own rectangle); bounds that reach below
// zero, as some writers compute them, do not shrink or shift the drawing.
TEST_F(PictureFileTest, EmfIsDrawnInItsFrameWhateverItsBounds) {
    for (const int boundsFrom : {0, -64, -256}) {
        SCOPED_TRACE(boundsFrom);
        const QImage image = LoadPicture(
            write(QString("bounds%1.emf").arg(boundsFrom), emfRectangle(128, 96, boundsFrom)));
        ASSERT_EQ(image.size(), QSize(128, 96));
        for (const QPoint p : {QPoint(3, 3), QPoint(60, 48), QPoint(3, 92), QPoint(60, 92)})
            EXPECT_TRUE(near(image.pixelColor(p), Qt::red)) << p.x() << "," << p.y();
        for (const QPoint p : {QPoint(68, 3), QPoint(124, 48), QPoint(124, 92)})
            EXPECT_TRUE(near(image.pixelColor(p), Qt::white)) << p.x() << "," << p.y();
    }
}

// Raw TIFF samples in tiles, the tiles at the right and bottom edges reaching past the
// picture: 12-bit grey packed in tiles of 16 x 16, and 16-bit CMYK, one plane a sample.
TEST_F(PictureFileTest, TiledTiffKindsAreReadTileByTile) {
    const int width = 20, height = 18;
    const auto level = [](int x, int y) { return (x * 200 + y * 13) % 4096; };
    // Tiles in order, each 16 x 16 samples: packed from the most significant bit (12 bits) or
    // little-endian (16 bits); samples outside the picture are some other value.
    const auto tiles = [&](int bits, const std::function<int(int, int)>& sample) {
        std::vector<QByteArray> out;
        for (int top = 0; top < height; top += 16)
            for (int left = 0; left < width; left += 16) {
                QByteArray tile;
                uint32_t acc = 0;
                int held = 0;
                for (int y = top; y < top + 16; ++y)
                    for (int x = left; x < left + 16; ++x) {
                        const int v = x < width && y < height ? sample(x, y) : 0xABC;
                        if (bits == 16) {
                            tile.append(char(v & 0xFF)).append(char(v >> 8));
                            continue;
                        }
                        acc = acc << 12 | uint32_t(v & 0xFFF);
                        held += 12;
                        while (held >= 8) {
                            tile.append(char(acc >> (held - 8)));
                            held -= 8;
                        }
                    }
                out.push_back(tile);
            }
        return out;
    };
    const QImage grey = LoadPicture(write(
        "tiled12.tif",
        tiffFile(width, height, {tiffShort(258, {12}), tiffShort(262, {1}), tiffShort(277, {1})},
                 tiles(12, level), QSize(16, 16))));
    expectPixels(
        grey, QSize(width, height),
        [&](int x, int y) {
            const int v = int(std::lround(level(x, y) * 255.0 / 4095));
            return qRgb(v, v, v);
        },
        1);
    // Cyan rising along x, black along y; magenta and yellow none.
    std::vector<QByteArray> planes;
    for (int plane = 0; plane < 4; ++plane) {
        const auto v = tiles(16, [&](int x, int y) {
            return plane == 0 ? x * 3000 : plane == 3 ? y * 3000 : 0;
        });
        planes.insert(planes.end(), v.begin(), v.end());
    }
    const QImage cmyk = LoadPicture(
        write("tiled-cmyk.tif", tiffFile(width, height,
                                         {tiffShort(258, {16, 16, 16, 16}), tiffShort(262, {5}),
                                          tiffShort(277, {4}), tiffShort(284, {2})},
                                         planes, QSize(16, 16))));
    expectPixels(
        cmyk, QSize(width, height),
        [&](int x, int y) {
            const double k = 1 - y * 3000 / 65535.0, c = x * 3000 / 65535.0;
            return qRgb(int(std::lround((1 - c) * k * 255)), int(std::lround(k * 255)),
                        int(std::lround(k * 255)));
        },
        1);
}

// Uncompressed tiles of every size are read, also those whose size is no multiple of 1 KB
// (8-bit RGB in tiles of 16 x 16 or 48 x 48, as vips, ImageMagick and tiffcp write them);
// the tiles at the right and bottom edges reach past the picture.
TEST_F(PictureFileTest, UncompressedTilesOfEverySizeAreRead) {
    const QSize size(50, 37);
    const auto colour = [](int x, int y) {
        return qRgb(x * 9 % 256, y * 13 % 256, (x + y) * 5 % 256);
    };
    const auto greyLevel = [](int x, int y) { return (x * 5 + y * 3) % 256; };
    const auto rgb8 = [&](int x, int y) {
        const QRgb c = colour(x, y);
        return Bytes().u8(qRed(c)).u8(qGreen(c)).u8(qBlue(c)).data;
    };
    const auto rgb16 = [&](int x, int y) {
        const QRgb c = colour(x, y);
        return Bytes().le16(qRed(c) * 257).le16(qGreen(c) * 257).le16(qBlue(c) * 257).data;
    };
    // The tiles of red, green, blue and (opaque) alpha, one plane after the other.
    const auto planes = [&](int count) {
        std::vector<QByteArray> tiles;
        for (int shift : {16, 8, 0, 24}) {
            if (count-- == 0)
                break;
            const std::vector<QByteArray> plane = tiffTiles(size, {16, 16}, [&](int x, int y) {
                return Bytes().u8(int(colour(x, y) >> shift)).data;
            });
            tiles.insert(tiles.end(), plane.begin(), plane.end());
        }
        return tiles;
    };
    const std::vector<TiffEntry> rgb = {tiffShort(258, {8, 8, 8}), tiffShort(262, {2}),
                                        tiffShort(277, {3})};
    const std::function<QRgb(int, int)> colourAt = colour;
    const struct {
        const char* name;
        std::vector<TiffEntry> entries;
        std::vector<QByteArray> tiles;
        QSize tile;
        std::function<QRgb(int, int)> expected;
    } cases[] = {
        {"8-bit RGB, 16 x 16", rgb, tiffTiles(size, {16, 16}, rgb8), {16, 16}, colourAt},
        {"8-bit RGB, 48 x 48", rgb, tiffTiles(size, {48, 48}, rgb8), {48, 48}, colourAt},
        {"16-bit RGB, 16 x 16",
         {tiffShort(258, {16, 16, 16}), tiffShort(262, {2}), tiffShort(277, {3})},
         tiffTiles(size, {16, 16}, rgb16),
         {16, 16},
         colourAt},
        {"8-bit RGB in planes, 16 x 16",
         {tiffShort(258, {8, 8, 8}), tiffShort(262, {2}), tiffShort(277, {3}), tiffShort(284, {2})},
         planes(3),
         {16, 16},
         colourAt},
        {"8-bit RGBA in planes, 16 x 16",
         {tiffShort(258, {8, 8, 8, 8}), tiffShort(262, {2}), tiffShort(277, {4}),
          tiffShort(284, {2}), tiffShort(338, {2})},
         planes(4),
         {16, 16},
         colourAt},
        {"8-bit grey, 16 x 16",
         {tiffShort(258, {8}), tiffShort(262, {1}), tiffShort(277, {1})},
         tiffTiles(size, {16, 16}, [&](int x, int y) { return Bytes().u8(greyLevel(x, y)).data; }),
         {16, 16},
         [&](int x, int y) { return qRgb(greyLevel(x, y), greyLevel(x, y), greyLevel(x, y)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            write("tiles.tif", tiffFile(size.width(), size.height(), c.entries, c.tiles, c.tile));
        const QImage image = loadOrFail(path);
        if (!image.isNull())
            expectPixels(image, size, c.expected);
    }
}

// Grey with alpha of either kind and size: unassociated grey is the grey itself, associated
// grey is stored multiplied by its alpha; white is zero where the file says so.
TEST_F(PictureFileTest, TiffGreyWithAlphaShowsItsGreyAndItsAlpha) {
    // Shown: grey 200 half transparent, grey 60 opaque, nothing at all.
    const int greys[] = {200, 60, 0}, alphas[] = {128, 255, 0};
    const struct {
        const char* name;
        int bits;
        bool associated, separate, whiteIsZero;
    } cases[] = {
        {"8-bit, unassociated", 8, false, false, false},
        {"8-bit, associated", 8, true, false, false},
        {"16-bit, unassociated", 16, false, false, false},
        {"16-bit, associated", 16, true, false, false},
        {"8-bit, unassociated, in planes", 8, false, true, false},
        {"8-bit, unassociated, white is zero", 8, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double full = c.bits == 8 ? 255 : 65535;
        // Grey and alpha one after the other, or each in its own plane.
        Bytes greyPlane, alphaPlane;
        const auto put = [&](Bytes& plane, double value) {
            const int stored = int(std::lround(value * full));
            c.bits == 8 ? plane.u8(stored) : plane.le16(stored);
        };
        for (int i = 0; i < 3; ++i) {
            const double alpha = alphas[i] / 255.0;
            double grey = greys[i] / 255.0;
            if (c.whiteIsZero)
                grey = 1 - grey;
            if (c.associated)
                grey *= alpha;
            put(greyPlane, grey);
            put(c.separate ? alphaPlane : greyPlane, alpha);
        }
        std::vector<TiffEntry> entries = {
            tiffShort(258, {c.bits, c.bits}), tiffShort(262, {c.whiteIsZero ? 0 : 1}),
            tiffShort(277, {2}), tiffShort(338, {c.associated ? 1 : 2})};
        if (c.separate)
            entries.push_back(tiffShort(284, {2}));
        const std::vector<QByteArray> strips =
            c.separate ? std::vector{greyPlane.data, alphaPlane.data} : std::vector{greyPlane.data};
        const QImage image = loadOrFail(write("grey-alpha.tif", tiffFile(3, 1, entries, strips)));
        if (image.isNull())
            continue;
        ASSERT_EQ(image.size(), QSize(3, 1));
        const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
        for (int x = 0; x < 3; ++x) {
            const QRgb got = straight.pixel(x, 0);
            EXPECT_NEAR(qAlpha(got), alphas[x], 1) << "at " << x;
            if (alphas[x] == 0)
                continue;
            EXPECT_NEAR(qRed(got), greys[x], 2) << "at " << x;
            EXPECT_EQ(qRed(got), qGreen(got)) << "at " << x;
            EXPECT_EQ(qRed(got), qBlue(got)) << "at " << x;
        }
    }
}
