// Alias PIX pictures, read by the program itself: 24-bit colour and the 8-bit grey ones
// that GIMP writes, which ImageMagick shows as nothing.

#include "platform/picturefile.h"

#include "picturefixtures.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace picturefile;
using namespace fixtures;

TEST(AliasPix, RunsGiveThePixelsRowByRow) {
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    const auto grey = [](int v) { return qRgb(v, v, v); };
    const struct {
        const char* name;
        QByteArray file;
        int bitsPerPixel;
        std::vector<std::vector<QRgb>> rows; // empty: refused
        const char* reason;
    } cases[] = {
        // As GIMP writes it: runs of a count and a grey value, none across rows.
        {"grey as GIMP writes it",
         aliasPix(3, 2, 8, {2, 0x10, 1, 0xF0, 1, 0x80, 2, 0x40}),
         8,
         {{grey(0x10), grey(0x10), grey(0xF0)}, {grey(0x80), grey(0x40), grey(0x40)}},
         nullptr},
        // Blue, green, red after the count; a run goes on into the next row.
        {"colour with a run across rows",
         aliasPix(2, 2, 24, {3, 0, 0, 255, 1, 255, 0, 0}),
         24,
         {{red, red}, {red, blue}},
         nullptr},
        {"a run of none covers nothing",
         aliasPix(1, 2, 8, {0, 0x99, 1, 0x20, 1, 0x30}),
         8,
         {{grey(0x20)}, {grey(0x30)}},
         nullptr},
        {"truncated", aliasPix(4, 4, 8, {5, 0x20, 1}), 8, {}, "truncated"},
        {"runs that end early", aliasPix(2, 2, 24, {3, 1, 2, 3}), 24, {}, "truncated"},
        {"neither 8 nor 24 bits", aliasPix(2, 2, 16, {4, 1, 2}), 0, {}, "not a picture"},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.write(QStringLiteral("picture.pix"), c.file);
        // A file that no decoder would read right has no size to lay out either.
        const PictureInfo info = ProbePicture(path);
        EXPECT_EQ(info.bitsPerPixel(), c.bitsPerPixel);
        if (c.rows.empty()) {
            try {
                LoadPicture(path);
                ADD_FAILURE() << "loaded";
            } catch (const PictureError& e) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.reason)) << e.what();
            }
            continue;
        }
        EXPECT_EQ(info.format, QStringLiteral("pix"));
        const QImage image = LoadPicture(path);
        ASSERT_EQ(image.size(), QSize(int(c.rows[0].size()), int(c.rows.size())));
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                EXPECT_EQ(QColor(image.pixel(x, y)).name(),
                          QColor(c.rows[size_t(y)][size_t(x)]).name())
                    << x << ", " << y;
    }
}
