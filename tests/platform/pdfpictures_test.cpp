#include "platform/pdfpictures.h"

#include "platform/pdfcheck.h"
#include "platform/picturefile.h"
#include "testsupport.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Noise, so that the JPEG data is large and shifts every object after it far.
QImage Noise(int width, int height, QImage::Format format, quint32 seed) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = random.generate() | 0xFF000000u;
    }
    return image.convertToFormat(format);
}

struct Written {
    QByteArray pdf;
    int placed = 0;
    bool indexed = false;
};

// Pages of text with the pictures placed between, as the outputs do: one picture a page.
Written WritePages(const QList<picturefile::JpegData>& pictures) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TPdfPictureDevice device(&buffer);
    device.open(QIODevice::WriteOnly);
    Written result;
    {
        QPdfWriter writer(&device);
        writer.setResolution(72);
        QPainter painter(&writer);
        for (qsizetype i = 0; i < pictures.size(); ++i) {
            if (i > 0)
                writer.newPage();
            painter.drawText(50, 40, QStringLiteral("Page %1").arg(i + 1));
            EXPECT_TRUE(device.Place(painter, QRectF(50, 50, 300, 200), pictures[i]));
            painter.drawRect(49, 49, 301, 201);
        }
        device.BeginEnd();
        painter.end();
        result.indexed = device.FinishEnd();
        result.placed = device.Placed();
    }
    result.pdf = buffer.data();
    return result;
}

// Every picture's data stands in the file under an image object of its size and colours,
// and the file's index still points at every object (our own check and qpdf's).
TEST(PdfPictureDevice, PicturesTakeTheirStandInsPlacesAndTheIndexFollows) {
    TempFolder folder;
    const picturefile::JpegData colour =
        picturefile::EncodeJpeg(Noise(320, 240, QImage::Format_RGB32, 1), 80);
    const picturefile::JpegData grey =
        picturefile::EncodeJpeg(Noise(200, 100, QImage::Format_Grayscale8, 2), 80);
    ASSERT_EQ(colour.components, 3);
    ASSERT_EQ(grey.components, 1);
    const Written written = WritePages({colour, grey, colour});
    EXPECT_TRUE(written.indexed);
    EXPECT_EQ(written.placed, 3);
    EXPECT_TRUE(IsCompletePdf(written.pdf));
    EXPECT_EQ(written.pdf.count(colour.bytes), 2);
    EXPECT_EQ(written.pdf.count(grey.bytes), 1);
    EXPECT_EQ(written.pdf.count("/Width 320\n/Height 240\n/BitsPerComponent 8\n/ColorSpace "
                                "/DeviceRGB\n"),
              2);
    EXPECT_EQ(written.pdf.count("/Width 200\n/Height 100\n/BitsPerComponent 8\n/ColorSpace "
                                "/DeviceGray\n"),
              1);
    EXPECT_FALSE(written.pdf.contains("/Width 1\n/Height 1\n"));

    const QString path = folder.write(QStringLiteral("placed.pdf"), written.pdf);
    QProcess check;
    check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
}

// Without pictures the device passes the writer's file on unchanged.
TEST(PdfPictureDevice, AFileWithoutPicturesPassesThrough) {
    const Written written = WritePages({});
    EXPECT_TRUE(written.indexed);
    EXPECT_EQ(written.placed, 0);
    EXPECT_TRUE(IsCompletePdf(written.pdf));
}

// A painter that does not write into the device, or no data, places nothing, and the file
// stays whole.
TEST(PdfPictureDevice, NothingIsPlacedWhereNoStandInComesThrough) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TPdfPictureDevice device(&buffer);
    device.open(QIODevice::WriteOnly);
    const picturefile::JpegData jpeg =
        picturefile::EncodeJpeg(Noise(16, 16, QImage::Format_RGB32, 3), 80);
    QImage elsewhere(100, 100, QImage::Format_RGB32);
    QPainter other(&elsewhere);
    EXPECT_FALSE(device.Place(other, QRectF(0, 0, 50, 50), jpeg));
    other.end();
    {
        QPdfWriter writer(&device);
        QPainter painter(&writer);
        EXPECT_FALSE(device.Place(painter, QRectF(0, 0, 50, 50), picturefile::JpegData()));
        painter.drawText(20, 20, QStringLiteral("text"));
        device.BeginEnd();
        painter.end();
        EXPECT_TRUE(device.FinishEnd());
    }
    EXPECT_EQ(device.Placed(), 0);
    EXPECT_TRUE(IsCompletePdf(buffer.data()));
}

} // namespace
