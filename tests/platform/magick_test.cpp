// The formats that ImageMagick reads and writes in the helper process: what it shows of
// other programs' files, how large they may be, and that nothing of it is left in the
// program's own process.

#include "platform/picturefile.h"

#include "picturefixtures.h"
#include "testsupport.h"

#include <gtest/gtest.h>
#include <magick/MagickCore.h>

using namespace picturefile;
using namespace fixtures;

namespace {

std::string colourName(QRgb c) {
    return QColor(c).name().toStdString();
}

bool within(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

// ImageMagick's limits hold for its whole process, and its time limit, counted from its first
// use, ends that process when reached: a GIF saved a minute after the first would end the
// program. Saving leaves none of them set in the program's process.
TEST(ImageMagickFormats, SavingSetsNoLimitThatCouldEndTheProgram) {
    TempFolder dir;
    const QImage picture = quarters(16, 12);
    for (const char* name : {"page.gif", "page.tga", "page.pcx", "page.dcx"}) {
        SCOPED_TRACE(name);
        SavePicture(picture, dir.file(name));
        const QImage back = loadOrFail(dir.file(name));
        ASSERT_EQ(back.size(), picture.size());
        EXPECT_EQ(QColor(back.pixel(0, 0)), QColor(Qt::red));
        EXPECT_EQ(QColor(back.pixel(15, 11)), QColor(Qt::white));
    }
    EXPECT_EQ(GetMagickResourceLimit(TimeResource), MagickResourceInfinity);
}

// Photoshop keeps print work in CMYK, its inks stored inverted. Shown through the file's own
// ICC profile when it has one, else by the plain formula (each ink takes away its colour,
// black all three), never as C, M, Y taken for R, G, B.
TEST(ImageMagickFormats, CmykPhotoshopShowsItsColours) {
    struct Pixel {
        int c, m, y, k; // ink, 0 to 255
        QRgb shown;
    };
    const QByteArray profile = psdResource(0x040F, cmykProfileOfCyanAsLightness());
    const struct {
        const char* name;
        QByteArray resources;
        int tolerance;
        std::vector<Pixel> pixels; // one row
    } cases[] = {
        {"plain formula",
         {},
         1,
         {{0, 0, 0, 0, qRgb(255, 255, 255)},
          {0, 255, 255, 0, qRgb(255, 0, 0)},
          {255, 0, 0, 0, qRgb(0, 255, 255)},
          {0, 0, 0, 255, qRgb(0, 0, 0)},
          {0, 0, 0, 128, qRgb(127, 127, 127)},
          {64, 128, 192, 32, qRgb(167, 111, 55)}}},
        // The profile reads cyan alone, as lightness: L* 50 is sRGB 119 (L* 49.8 here).
        {"embedded profile",
         profile,
         2,
         {{0, 0, 0, 0, qRgb(255, 255, 255)},
          {0, 255, 255, 0, qRgb(255, 255, 255)},
          {255, 0, 0, 0, qRgb(0, 0, 0)},
          {128, 255, 0, 255, qRgb(118, 118, 118)},
          {0, 0, 0, 255, qRgb(255, 255, 255)}}},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int width = int(c.pixels.size());
        // A second row, the first reversed, shows that rows and columns keep their places.
        const auto inkAt = [&](int channel, int x, int y) {
            const Pixel& p = c.pixels[size_t(y == 0 ? x : width - 1 - x)];
            return channel == 0 ? p.c : channel == 1 ? p.m : channel == 2 ? p.y : p.k;
        };
        const QByteArray psd = psdFile(
            width, 2, 4, 4,
            [&](int channel, int y) {
                QByteArray row(width, '\0');
                for (int x = 0; x < width; ++x)
                    row[x] = char(255 - inkAt(channel, x, y));
                return row;
            },
            c.resources);
        const QImage image = loadOrFail(dir.write(QStringLiteral("cmyk.psd"), psd));
        ASSERT_EQ(image.size(), QSize(width, 2));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < width; ++x) {
                const QRgb expected = c.pixels[size_t(y == 0 ? x : width - 1 - x)].shown;
                EXPECT_TRUE(within(image.pixel(x, y), expected, c.tolerance))
                    << "(" << x << ", " << y << "): " << colourName(image.pixel(x, y)) << ", not "
                    << colourName(expected);
            }
    }
}

// A 45-megapixel camera picture saved as PSD shows, and so do Targa and PCX pictures of the
// same size: the helper's pixel cache goes to its scratch folder rather than failing at
// ImageMagick's 256 MB of memory.
TEST(ImageMagickFormats, LargePicturesShow) {
    const int width = 8256, height = 5504;
    // Quarters of different colours: red top left, green top right, blue bottom left, white.
    const auto colourOf = [&](int x, int y) {
        const bool left = x < width / 2, top = y < height / 2;
        return top ? (left ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                   : (left ? qRgb(0, 0, 255) : qRgb(255, 255, 255));
    };
    // Each kind of row made once: the top half's and the bottom half's.
    const auto rowAt = [&](int y) {
        PixelRow row(static_cast<size_t>(width));
        for (int x = 0; x < width; ++x)
            row[size_t(x)] = colourOf(x, y);
        return row;
    };
    const PixelRow top = rowAt(0), bottom = rowAt(height - 1);
    const auto rowOf = [&](int y) -> const PixelRow& { return y < height / 2 ? top : bottom; };
    const auto planeOf = [&](const PixelRow& row, int channel) {
        QByteArray plane(width, '\0');
        for (int x = 0; x < width; ++x) {
            const QRgb c = row[size_t(x)];
            plane[x] = char(channel == 0 ? qRed(c) : channel == 1 ? qGreen(c) : qBlue(c));
        }
        return plane;
    };
    QByteArray planes[2][3];
    for (int channel = 0; channel < 3; ++channel) {
        planes[0][channel] = planeOf(top, channel);
        planes[1][channel] = planeOf(bottom, channel);
    }
    const auto psdPlane = [&](int channel, int y) {
        return planes[y < height / 2 ? 0 : 1][channel];
    };
    TempFolder dir;
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"camera.psd", psdFile(width, height, 3, 3, psdPlane)},
        {"camera.tga", targaRle24(width, height, rowOf)},
        {"camera.pcx", pcx24(width, height, rowOf)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = loadOrFail(dir.write(QString::fromLatin1(c.name), c.bytes));
        ASSERT_EQ(image.size(), QSize(width, height));
        for (const QPoint p : {QPoint(0, 0), QPoint(width - 1, 0), QPoint(0, height - 1),
                               QPoint(width - 1, height - 1), QPoint(width / 2 - 1, height / 2)})
            EXPECT_EQ(image.pixel(p) | 0xFF000000u, colourOf(p.x(), p.y()))
                << p.x() << ", " << p.y() << ": " << colourName(image.pixel(p));
    }
}
