#include "engine/picturecache.h"
#include "engine/picturedraw.h"
#include "platform/picturefile.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

namespace {

// A picture whose four corner pixels have their own colours.
QImage Corners(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(w - 1, 0, qRgb(0, 255, 0));
    image.setPixel(0, h - 1, qRgb(0, 0, 255));
    image.setPixel(w - 1, h - 1, qRgb(255, 255, 0));
    return image;
}

const QRgb Red = qRgb(255, 0, 0), Green = qRgb(0, 255, 0), Blue = qRgb(0, 0, 255),
           Yellow = qRgb(255, 255, 0);

TEST(RotateBitmap, QuarterTurnsClockwise) {
    const struct {
        int angle, width, height;
        QRgb topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {0, 300, 200, Red, Green, Blue, Yellow},   {90, 200, 300, Blue, Red, Yellow, Green},
        {180, 300, 200, Yellow, Blue, Green, Red}, {270, 200, 300, Green, Yellow, Red, Blue},
        {-90, 200, 300, Green, Yellow, Red, Blue}, {450, 200, 300, Blue, Red, Yellow, Green},
    };
    for (const auto& c : cases) {
        QImage image = Corners(300, 200);
        RotateBitmap(image, c.angle);
        ASSERT_EQ(image.size(), QSize(c.width, c.height)) << c.angle;
        EXPECT_EQ(image.pixel(0, 0), c.topLeft) << c.angle;
        EXPECT_EQ(image.pixel(c.width - 1, 0), c.topRight) << c.angle;
        EXPECT_EQ(image.pixel(0, c.height - 1), c.bottomLeft) << c.angle;
        EXPECT_EQ(image.pixel(c.width - 1, c.height - 1), c.bottomRight) << c.angle;
    }
}

TEST(CropBitmapToRect, KeepsTheCentredBlockOfTheRectanglesShape) {
    // Columns 100 to 199 of a 300 x 100 picture for a square.
    QImage wide(300, 100, QImage::Format_RGB32);
    wide.fill(Qt::white);
    for (int y = 0; y < 100; ++y) {
        wide.setPixel(99, y, Red);
        wide.setPixel(100, y, Green);
        wide.setPixel(199, y, Blue);
        wide.setPixel(200, y, Red);
    }
    CropBitmapToRect(wide, TRect{10, 10, 60, 60});
    ASSERT_EQ(wide.size(), QSize(100, 100));
    EXPECT_EQ(wide.pixel(0, 50), Green);
    EXPECT_EQ(wide.pixel(99, 50), Blue);

    // Rows 125 to 174 of a 100 x 300 picture for a 2 : 1 rectangle.
    QImage tall(100, 300, QImage::Format_RGB32);
    tall.fill(Qt::white);
    for (int x = 0; x < 100; ++x) {
        tall.setPixel(x, 124, Red);
        tall.setPixel(x, 125, Green);
        tall.setPixel(x, 174, Blue);
        tall.setPixel(x, 175, Red);
    }
    CropBitmapToRect(tall, TRect{0, 0, 200, 100});
    ASSERT_EQ(tall.size(), QSize(100, 50));
    EXPECT_EQ(tall.pixel(50, 0), Green);
    EXPECT_EQ(tall.pixel(50, 49), Blue);

    QImage same = Corners(40, 20);
    CropBitmapToRect(same, TRect{0, 0, 0, 10}); // no rectangle: unchanged
    EXPECT_EQ(same.size(), QSize(40, 20));
}

TEST(ShadowExtent, Table) {
    const std::pair<int, int> cases[] = {{72, 9},   {96, 12},  {120, 14},   {150, 18}, {200, 24},
                                         {300, 37}, {600, 74}, {1200, 150}, {0, 0}};
    for (const auto& [resolution, extent] : cases)
        EXPECT_EQ(ShadowExtent(resolution), extent) << resolution;
}

int Grey(QRgb c) {
    return qGray(c);
}

TEST(AddSoftShadow, BorderOfTheExtentWithShadowDownAndRight) {
    QImage image(100, 80, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    TRect rect{50, 60, 150, 140};
    const QColor background(255, 255, 255);
    EXPECT_EQ(AddSoftShadow(image, rect, 96, 12, background), 12);
    EXPECT_EQ(rect, (TRect{38, 48, 162, 152}));
    ASSERT_EQ(image.size(), QSize(124, 104));
    EXPECT_EQ(image.pixel(12, 12), qRgb(10, 200, 30)); // the picture sits in the middle
    EXPECT_EQ(image.pixel(111, 91), qRgb(10, 200, 30));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255)); // far from the shadow: background
    EXPECT_GE(Grey(image.pixel(123, 103)), 250);       // faded out inside the border
    // Offset 2 to the right and down: darker right of and below the picture than left
    // of and above it.
    EXPECT_LT(Grey(image.pixel(113, 50)), 128);
    EXPECT_GT(Grey(image.pixel(10, 50)), Grey(image.pixel(113, 50)) + 60);
    EXPECT_LT(Grey(image.pixel(60, 93)), 128);
    EXPECT_GT(Grey(image.pixel(60, 10)), Grey(image.pixel(60, 93)) + 60);
    // The shadow fades outwards.
    EXPECT_LT(Grey(image.pixel(113, 50)), Grey(image.pixel(116, 50)));
    EXPECT_LT(Grey(image.pixel(116, 50)), Grey(image.pixel(119, 50)));
}

TEST(AddSoftShadow, MarginFollowsTheDrawingScaleAndShadowTakesTheBackground) {
    QImage image(50, 40, QImage::Format_RGB32);
    image.fill(Qt::black);
    TRect rect{0, 0, 100, 80}; // drawn at twice its size
    AddSoftShadow(image, rect, 96, 12, QColor(0, 0, 255));
    EXPECT_EQ(image.size(), QSize(62, 52));
    EXPECT_EQ(rect, (TRect{-12, -12, 112, 92}));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255));
    const QRgb shade = image.pixel(57, 30);
    EXPECT_EQ(qRed(shade), 0);
    EXPECT_LT(qBlue(shade), 200);
}

TEST(ReduceBitmapToRect, ShrinksToTheRectangleButNeverEnlarges) {
    QImage big(2000, 1500, QImage::Format_RGB32);
    big.fill(Qt::red);
    ReduceBitmapToRect(big, TRect{0, 0, 600, 450});
    EXPECT_EQ(big.size(), QSize(600, 450));
    QImage small(400, 300, QImage::Format_RGB32);
    small.fill(Qt::red);
    ReduceBitmapToRect(small, TRect{0, 0, 600, 450});
    EXPECT_EQ(small.size(), QSize(400, 300));
    QImage oneWay(700, 100, QImage::Format_RGB32);
    oneWay.fill(Qt::red);
    ReduceBitmapToRect(oneWay, TRect{0, 0, 600, 450});
    EXPECT_EQ(oneWay.size(), QSize(600, 450)); // larger in one direction: exactly the rect
}

// The dictionary of the one image in a PDF written with the bitmap drawn at the rectangle.
QByteArray PdfWithBitmap(const QImage& bitmap, const TRect& rect) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(150);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        DrawBitmapToPdf(painter, bitmap, rect);
    }
    return buffer.data();
}

// A bitmap decoded for its rectangle is embedded as it is when it covers the rectangle and
// lies within the slack (the PDF scales it on the page); otherwise it is brought to the
// rectangle's size, and a smaller one is never enlarged.
// The size of the one image in the PDF, from its dictionary.
QSize EmbeddedSize(const QByteArray& pdf) {
    const QString text = QString::fromLatin1(pdf);
    const QRegularExpressionMatch w =
        QRegularExpression(QStringLiteral("/Width (\\d+)")).match(text);
    const QRegularExpressionMatch h =
        QRegularExpression(QStringLiteral("/Height (\\d+)")).match(text);
    return w.hasMatch() && h.hasMatch() ? QSize(w.captured(1).toInt(), h.captured(1).toInt())
                                        : QSize();
}

// A bitmap decoded for its rectangle is embedded as it is when it covers the rectangle and
// lies within the slack (the PDF scales it on the page); otherwise it is brought to the
// rectangle's size, and a smaller one is never enlarged.
TEST(DrawBitmapToPdf, EmbedsAtMostTheRectanglesPixelsOrACloseCover) {
    const struct {
        QSize bitmap;
        TRect rect;
        bool closely;
        QSize embedded;
    } cases[] = {
        {{2000, 1500}, {100, 100, 700, 550}, false, {600, 450}},
        {{400, 300}, {100, 100, 700, 550}, false, {400, 300}}, // drawn at 600 x 450
        {{1000, 750}, {0, 0, 989, 742}, true, {1000, 750}},    // 12 MP at 1/4 for 2 x 3 on A4
        {{1080, 750}, {0, 0, 1000, 750}, true, {1080, 750}},   // exactly 8 % over
        {{1081, 750}, {0, 0, 1000, 750}, false, {1000, 750}},  // beyond it
        {{1000, 811}, {0, 0, 1000, 750}, false, {1000, 750}},
        {{2000, 1500}, {0, 0, 1862, 1396}, true, {2000, 1500}}, // 7.4 % over: kept
        {{1100, 825}, {0, 0, 989, 742}, false, {989, 742}},     // 11 % over each way
        {{1000, 700}, {0, 0, 989, 742}, false, {989, 742}},     // does not cover the height
    };
    for (const auto& c : cases) {
        const QString where = QStringLiteral("%1 x %2 into %3 x %4")
                                  .arg(c.bitmap.width())
                                  .arg(c.bitmap.height())
                                  .arg(c.rect.width())
                                  .arg(c.rect.height());
        EXPECT_EQ(CoversClosely(c.bitmap, c.rect), c.closely) << qPrintable(where);
        QImage bitmap(c.bitmap, QImage::Format_RGB32);
        bitmap.fill(qRgb(120, 80, 40));
        const QByteArray pdf = PdfWithBitmap(bitmap, c.rect);
        EXPECT_EQ(EmbeddedSize(pdf), c.embedded) << qPrintable(where);
        EXPECT_TRUE(pdf.contains("/DCTDecode")) << qPrintable(where);
    }
}

QString WriteJpeg(const TempFolder& folder, const QString& name, int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = folder.file(name);
    EXPECT_TRUE(image.save(path, "JPEG", 90));
    return path;
}

// A picture comes back at the largest of 1/8, 1/4, 1/2 that still covers the request,
// reduced once, whether the picture layer reduced it while decoding (JPEG) or returned it
// whole (PNG).
TEST(LoadPictureSized, ScaleRule) {
    TempFolder folder;
    for (const char* format : {"JPEG", "PNG"}) {
        QImage source(800, 600, QImage::Format_RGB32);
        source.fill(qRgb(0, 128, 255));
        const QString path = folder.file(QStringLiteral("photo.") + format);
        ASSERT_TRUE(source.save(path, format));
        const struct {
            int w, h;
            bool square;
            QSize loaded;
        } cases[] = {
            {100, 80, false, QSize(200, 150)}, // 1/8 would give 100 x 75, too low
            {100, 75, false, QSize(100, 75)},
            // 1/8 covers the request twice over: reduced once, never halved again after
            {50, 37, false, QSize(100, 75)},
            {100, 80, true, QSize(200, 150)}, // asked at 100 x 100
            {401, 300, false, QSize(800, 600)},
            {0, 300, false, QSize(800, 600)},
        };
        for (const auto& c : cases) {
            QImage bitmap;
            int pw = 800, ph = 600;
            EXPECT_TRUE(LoadPictureSized(path, bitmap, c.w, c.h, pw, ph, c.square));
            EXPECT_EQ(bitmap.size(), c.loaded) << format << " " << c.w << " x " << c.h;
            EXPECT_EQ(QSize(pw, ph), c.loaded);
        }
    }
}

TEST(LoadPictureSized, ReportsTheLoadedSizeAndThrowsForAnUnreadableFile) {
    TempFolder folder;
    const QString path = WriteJpeg(folder, "photo.jpg", 300, 200, qRgb(0, 128, 255));
    QImage bitmap;
    int pw = 0, ph = 0;
    EXPECT_TRUE(LoadPictureSized(path, bitmap, 0, 0, pw, ph, false));
    EXPECT_EQ(QSize(pw, ph), QSize(300, 200));

    const QString broken = folder.write("broken.jpg", "not a picture");
    EXPECT_THROW(LoadPictureSized(broken, bitmap, 100, 100, pw, ph, false),
                 picturefile::PictureError);
    EXPECT_THROW(LoadPictureSized(folder.file("missing.jpg"), bitmap, 100, 100, pw, ph, false),
                 picturefile::PictureError);
}

TEST(BitmapPool, ABufferComesBackWithItsLastImageAndServesAPictureOfAboutItsSize) {
    TBitmapPool pool(qint64(64) << 20);
    const uchar* buffer = nullptr;
    {
        QImage image = pool.Make(QSize(1000, 750), QImage::Format_RGB32);
        ASSERT_FALSE(image.isNull());
        image.fill(Qt::red); // written in place, not detached
        buffer = image.constBits();
        const QImage copy = image;
        image = QImage();
        EXPECT_EQ(pool.IdleCount(), 0) << "a copy still holds it";
        EXPECT_EQ(copy.constBits(), buffer);
        EXPECT_EQ(copy.pixel(999, 749), qRgb(255, 0, 0));
    }
    EXPECT_EQ(pool.IdleCount(), 1);
    EXPECT_EQ(pool.IdleBytes(), 1000 * 750 * 4);

    const struct {
        QSize size;
        QImage::Format format;
        bool recycled;
    } cases[] = {
        {{989, 742}, QImage::Format_RGB32, true},        {{1000, 750}, QImage::Format_RGB32, true},
        {{1001, 750}, QImage::Format_RGB32, false},      // larger than the buffer
        {{500, 375}, QImage::Format_RGB32, false},       // would leave three quarters unused
        {{1000, 750}, QImage::Format_Grayscale8, false}, // a quarter of its bytes
        {{1750, 1400}, QImage::Format_Grayscale8, true}, // 2,450,000 bytes of 3,000,000
    };
    for (const auto& c : cases) {
        const QImage image = pool.Make(c.size, c.format);
        ASSERT_EQ(image.size(), c.size);
        EXPECT_EQ(image.format(), c.format);
        EXPECT_EQ(image.constBits() == buffer, c.recycled)
            << c.size.width() << " x " << c.size.height();
    }
    EXPECT_TRUE(pool.Make(QSize(0, 10), QImage::Format_RGB32).isNull());
}

TEST(BitmapPool, KeepsNoMoreThanItsBoundAndLetsImagesOutliveIt) {
    QImage kept;
    {
        TBitmapPool pool(qint64(5) << 20); // one of two 4 MB buffers
        {
            QImage a = pool.Make(QSize(1024, 1024), QImage::Format_RGB32);
            QImage b = pool.Make(QSize(1024, 1024), QImage::Format_RGB32);
            EXPECT_NE(a.constBits(), b.constBits());
            // Given back on another thread, as the drawing thread gives back the workers'.
            BoundedThread freeing([moved = std::move(a)]() mutable { moved = QImage(); });
            ASSERT_TRUE(freeing.EndsWithin(std::chrono::seconds(10)))
                << "giving the image back still runs";
        }
        EXPECT_EQ(pool.IdleCount(), 1);
        EXPECT_EQ(pool.IdleBytes(), 4 << 20);
        kept = pool.Make(QSize(600, 400), QImage::Format_RGB32);
        kept.fill(Qt::blue);
    }
    EXPECT_EQ(kept.pixel(599, 399), qRgb(0, 0, 255));
    kept = QImage(); // freed: the pool is gone
}

// A JPEG decoded through a pool lands in a recycled buffer, with the same pixels as without.
TEST(BitmapPool, AJpegIsDecodedIntoARecycledBuffer) {
    TempFolder folder;
    QImage source(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            source.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    const QString path = folder.file(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(source.save(path, "JPEG", 90));
    const auto request = [](QSize) { return QSize(190, 140); }; // decoded at 1/4: 200 x 150

    TBitmapPool pool(qint64(16) << 20);
    const uchar* buffer = pool.Make(QSize(200, 150), QImage::Format_RGB32).constBits();
    ASSERT_EQ(pool.IdleCount(), 1);
    const QImage pooled = LoadPictureFor(path, request, QSize(800, 600), nullptr, &pool);
    const QImage plain = LoadPictureFor(path, request, QSize(800, 600));
    EXPECT_EQ(pooled.constBits(), buffer);
    EXPECT_EQ(pool.IdleCount(), 0);
    EXPECT_EQ(pooled, plain);
    EXPECT_EQ(pooled.size(), QSize(200, 150));
}

TEST(PictureCache, ServesTheSameFileTimeAndSizeWithoutDecoding) {
    TempFolder folder;
    const QString path = WriteJpeg(folder, "photo.jpg", 800, 600, qRgb(255, 0, 0));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime stamp = QDateTime(QDate(2020, 5, 5), QTime(12, 0));
    ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    file.close();

    TPictureCache cache;
    QImage first;
    int pw = 800, ph = 600;
    LoadPictureSized(path, first, 100, 80, pw, ph, false, &cache);
    EXPECT_EQ(cache.count(), 1);

    // Same time stamp, other content: what comes back is the cached decode, also for a
    // slightly smaller area (a label line more).
    WriteJpeg(folder, "photo.jpg", 800, 600, qRgb(0, 0, 255));
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadWrite));
    ASSERT_TRUE(again.setFileTime(stamp, QFileDevice::FileModificationTime));
    again.close();
    for (const QSize request : {QSize(100, 80), QSize(98, 76)}) {
        QImage bitmap;
        pw = 800, ph = 600;
        LoadPictureSized(path, bitmap, request.width(), request.height(), pw, ph, false, &cache);
        EXPECT_GT(qRed(bitmap.pixel(5, 5)), 200) << request.width();
    }
    EXPECT_EQ(cache.count(), 1);

    // A new modification time decodes the file again.
    QFile touched(path);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    ASSERT_TRUE(touched.setFileTime(stamp.addSecs(60), QFileDevice::FileModificationTime));
    touched.close();
    QImage fresh;
    pw = 800, ph = 600;
    LoadPictureSized(path, fresh, 100, 80, pw, ph, false, &cache);
    EXPECT_GT(qBlue(fresh.pixel(5, 5)), 200);
    EXPECT_EQ(cache.count(), 2);
}

TEST(PictureCache, StaysWithinItsBytes) {
    QImage tile(100, 100, QImage::Format_RGB32); // 40,000 bytes
    tile.fill(Qt::red);
    TPictureCache cache(100000);
    for (int i = 0; i < 5; ++i)
        cache.insert(QStringLiteral("/p/%1.jpg").arg(i), 1, QSize(100, 100), tile);
    EXPECT_EQ(cache.count(), 2);
    EXPECT_LE(cache.bytes(), 100000);
    EXPECT_TRUE(cache.find("/p/0.jpg", 1, QSize(100, 100)).isNull());
    EXPECT_FALSE(cache.find("/p/4.jpg", 1, QSize(100, 100)).isNull());
    EXPECT_TRUE(cache.find("/p/4.jpg", 2, QSize(100, 100)).isNull());
    // A decode that covers the request while its half would not serves a nearby size;
    // one that its half would still cover does not.
    EXPECT_FALSE(cache.find("/p/4.jpg", 1, QSize(90, 60)).isNull());
    EXPECT_TRUE(cache.find("/p/4.jpg", 1, QSize(40, 40)).isNull());
    EXPECT_TRUE(cache.find("/p/4.jpg", 1, QSize(120, 100)).isNull());
}

// The decoder reduces no further than 1/8, so a picture decoded at 1/8 is what every smaller
// request would decode again: a change of spacing or grid that shrinks the cells must not
// decode the page afresh.
TEST(PictureCache, APictureAtOneEighthServesEverySmallerRequest) {
    TempFolder folder;
    const QString path = WriteJpeg(folder, "photo.jpg", 1600, 1200, qRgb(255, 0, 0));
    TPictureCache cache;
    const auto load = [&](int w, int h) {
        QImage bitmap;
        int pw = 1600, ph = 1200;
        LoadPictureSized(path, bitmap, w, h, pw, ph, false, &cache);
        return bitmap.size();
    };
    EXPECT_EQ(load(150, 110), QSize(200, 150));
    for (const QSize smaller : {QSize(140, 100), QSize(90, 60), QSize(10, 10)})
        EXPECT_EQ(load(smaller.width(), smaller.height()), QSize(200, 150)) << smaller.width();
    EXPECT_EQ(cache.count(), 1) << "served from the cache";

    // Entries without a stored size, or at another reduction, or a request that the eighth
    // covers in one orientation only: each decode keeps its own entry.
    QImage tile(500, 375, QImage::Format_RGB32);
    tile.fill(Qt::red);
    const struct {
        QSize stored, image, requested;
        bool served;
    } cases[] = {
        {{4000, 3000}, {500, 375}, {120, 130}, true},
        {{3000, 4000}, {500, 375}, {120, 130}, true},  // stored as the decoder holds it
        {{4001, 3001}, {501, 376}, {500, 375}, true},  // a JPEG decode rounds up
        {{4000, 3000}, {500, 375}, {376, 376}, false}, // 375 x 500 would not cover it
        {{}, {500, 375}, {120, 130}, false},
        {{4000, 3000}, {1000, 750}, {120, 130}, false}, // a decode would be at 1/8
    };
    for (const auto& c : cases) {
        TPictureCache one;
        one.insert(QStringLiteral("/p/a.jpg"), 1, QSize(300, 200), tile.scaled(c.image), c.stored);
        EXPECT_EQ(!one.find(QStringLiteral("/p/a.jpg"), 1, c.requested).isNull(), c.served)
            << c.stored.width() << "x" << c.stored.height() << " for " << c.requested.width() << "x"
            << c.requested.height();
    }
}

// Two renderings that miss the same picture at once both decode and insert it.
TEST(PictureCache, ARacingSecondDecodeOfTheSameFileIsNotCountedTwice) {
    QImage tile(100, 100, QImage::Format_RGB32);
    tile.fill(Qt::red);
    TPictureCache cache;
    cache.insert(QStringLiteral("/p/a.jpg"), 1, QSize(100, 100), tile);
    cache.insert(QStringLiteral("/p/a.jpg"), 1, QSize(100, 100), tile.copy());
    EXPECT_EQ(cache.count(), 1);
    EXPECT_EQ(cache.bytes(), tile.sizeInBytes());
    // Another time stamp or a request the entry does not serve is another picture.
    cache.insert(QStringLiteral("/p/a.jpg"), 2, QSize(100, 100), tile);
    cache.insert(QStringLiteral("/p/a.jpg"), 1, QSize(40, 40), tile.scaled(40, 40));
    EXPECT_EQ(cache.count(), 3);
}

} // namespace
