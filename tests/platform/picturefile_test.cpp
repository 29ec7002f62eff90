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
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <limits>
#include <png.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace picturefile;
using namespace fixtures;

namespace {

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
        {".jp2", save("p.jp2", picture), size},
        {".j2k", save("p.j2k", picture), size},
        {".jpc", save("p.jpc", picture), size},
        {".j2c", save("p.j2c", picture), size},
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
        QImage image;
        try {
            image = LoadPicture(f.path);
        } catch (const PictureError& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_EQ(image.size(), f.size);
    }
}

// What the loaded pictures show, per family (a decoder that returns the right size of
// garbage would pass the test above).
TEST_F(PictureFileTest, LoadedPicturesShowTheirContent) {
    const QImage picture = quarters(64, 48);
    for (const char* name : {"c.jpg", "c.png", "c.bmp", "c.tif", "c.gif", "c.pcx", "c.dcx", "c.tga",
                             "c.jp2", "c.j2k", "c.ppm"}) {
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
        QImage image;
        try {
            image = LoadPicture(path);
        } catch (const PictureError& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        ASSERT_EQ(image.size(), QSize(16, 8));
        for (const Pixel& p : c.pixels)
            EXPECT_TRUE(near(image.pixelColor(p.x, 4), p.colour, 2))
                << "x " << p.x << ": " << image.pixelColor(p.x, 4).name().toStdString();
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
        QImage image;
        try {
            image = LoadPicture(path);
        } catch (const PictureError& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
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

// A JPEG 2000 file is decoded at the smallest resolution level that covers the request.
TEST_F(PictureFileTest, Jpeg2000ReducedLoad) {
    const QString path = save("r.jp2", quarters(400, 300));
    LoadRequest request;
    request.requested = QSize(100, 75);
    EXPECT_EQ(LoadPicture(path, request).size(), QSize(100, 75));
    request.requested = QSize(101, 75);
    EXPECT_EQ(LoadPicture(path, request).size(), QSize(200, 150));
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
    for (const char* name : {"v.jpg", "v.png", "v.gif", "v.bmp", "v.tif", "v.pcx", "v.dcx", "v.tga",
                             "v.jp2", "v.j2k", "v.ppm"})
        valid.push_back(save(name, picture));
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
        auto probe = std::async(std::launch::async, [path] { return ProbePicture(path); });
        auto load = std::async(std::launch::async, [path] {
            try {
                LoadPicture(path);
                return false;
            } catch (const PictureError&) {
                return true;
            }
        });
        const bool done = probe.wait_for(std::chrono::seconds(5)) == std::future_status::ready &&
                          load.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        if (!done) { // release a reader stuck on the FIFO, so the test can end
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        ASSERT_TRUE(done);
        EXPECT_TRUE(probe.get().format.isEmpty());
        EXPECT_TRUE(load.get());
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
        save("t.jp2", picture),
        save("t.gif", picture),
        write("t.emf", emfRectangle(64, 48)),
        write("t.dcm", dicomGrey(64, 48, 90)),
        write("t.wmf", wmfRectangle(64, 48)),
        write("t.fax", rawFax(4, 4, false)),
    };
    std::vector<QSize> expected;
    for (const QString& p : paths)
        expected.push_back(LoadPicture(p).size());
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 10; ++round)
                for (size_t i = 0; i < paths.size(); ++i) {
                    const size_t k = (i + size_t(t)) % paths.size();
                    try {
                        if (LoadPicture(paths[k]).size() != expected[k])
                            ++wrong;
                    } catch (const PictureError&) {
                        ++wrong;
                    }
                }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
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

// An Adam7-interlaced PNG, which cannot be reduced as its rows come: Qt writes none.
void writeInterlacedPng(const QString& path, const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(rgb.width()), png_uint_32(rgb.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < rgb.height(); ++y)
            png_write_row(png, rgb.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

LoadRequest requestOf(QSize size) {
    LoadRequest request;
    request.requested = size;
    return request;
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
        const QString path = save(c.name, picture);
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
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                try {
                    if (LoadPicture(paths[size_t(t + round) % paths.size()]).size() !=
                        picture.size())
                        ++failures;
                } catch (const PictureError&) {
                    ++failures;
                }
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_GT(budget.Peak(), 0);
    EXPECT_LE(budget.Peak(), 3 << 20);
    EXPECT_EQ(budget.InUse(), 0);
}

// Every in-process format charges what it hands out while the picture lives, whole, reduced
// or as a thumbnail, and gives it back when the picture is freed.
TEST_F(PictureFileBudgetTest, TheBudgetIsWholeAgainOnceThePicturesAreFreed) {
    const QImage picture = quarters(400, 300);
    std::vector<QString> paths;
    for (const char* name : {"f.jpg", "f.png", "f.tif", "f.bmp", "f.gif", "f.ppm", "f.jp2"})
        paths.push_back(save(name, picture));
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
    // An interlaced PNG is read whole first, then reduced.
    const QString interlaced = dir.file("interlaced.png");
    writeInterlacedPng(interlaced, picture);
    // Beside the reduced picture, a PNG holds a row; a TIFF a band of whole strips (Qt's
    // writer makes strips of some hundred rows), never the whole picture; an interlaced PNG
    // the whole picture, for as long as the read lasts.
    const struct {
        QString path;
        int64_t beside;
        QImage shown;
    } cases[] = {{save("flat.png", picture), 1 << 20, picture},
                 {interlaced, whole + (1 << 20), picture},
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
            EXPECT_TRUE(near(topLeft(reduced), topLeft(scaled), 2));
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

// The page pipeline's case: a picture handed out is freed only after the next decode has
// finished, and that decode does not fit beside it. It must end all the same.
TEST_F(PictureFileBudgetTest, ADecodeWaitingForAPictureFreedOnlyAfterItStillEnds) {
    const QImage picture = mostlyFlat(1000, 1000);
    const QString first = save("first.png", picture);
    const QString second = save("second.tif", picture);
    limit(6 << 20);
    QImage held = LoadPicture(first);
    auto next = std::async(std::launch::async, [&] { return LoadPicture(second).size(); });
    ASSERT_EQ(next.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(next.get(), picture.size());
    held = QImage();
    EXPECT_EQ(budget.InUse(), 0);
}
