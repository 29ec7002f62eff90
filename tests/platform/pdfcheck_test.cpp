/*
 * Checks IsCompletePdf against a PDF that Qt writes, whole and with bytes cut or taken out, and
 * IsCompletePdfFile against files on disk. A complete file must pass. Any file cut short, with a
 * gap, without its header or with only its trailer must fail.
 */
#include "platform/pdfcheck.h"
#include "testsupport.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

namespace {

// A PDF as Qt's engine writes one: three pages with text and a picture each.
QByteArray QtPdf() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch, the coordinates below are in points.
    writer.setResolution(72);
    QPainter painter(&writer);
    QImage picture(40, 30, QImage::Format_RGB32);
    for (int page = 0; page < 3; ++page) {
        if (page > 0)
            writer.newPage();
        picture.fill(QColor::fromHsv(page * 100, 200, 200));
        painter.drawImage(QRect(50, 50, 200, 150), picture);
        painter.drawText(50, 300, QStringLiteral("Page %1").arg(page + 1));
    }
    painter.end();
    return buffer.data();
}

TEST(IsCompletePdf, AFileWrittenWholeIsCompleteAndOneWithAWriteLostIsNot) {
    const QByteArray whole = QtPdf();
    ASSERT_TRUE(IsCompletePdf(whole));
    // The cut cases take pieces around this byte, so they fall inside the page content rather than
    // at either end.
    const qsizetype middle = whole.size() / 2;
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"cut in the middle", whole.left(middle)},
        {"cut inside the trailer", whole.left(whole.size() - 12)},
        // A failed write in the middle, the later ones written: everything after the gap is
        // where the table does not expect it.
        {"a piece missing", whole.left(middle) + whole.mid(middle + 4096)},
        {"a piece missing near the start", whole.left(200) + whole.mid(200 + 512)},
        {"no header", whole.mid(5)},
        {"the trailer alone", whole.mid(whole.lastIndexOf("trailer"))},
    };
    // Each case alone has to be refused, whatever the others give.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(IsCompletePdf(c.bytes));
    }
}

TEST(IsCompletePdf, ReadsTheFileByName) {
    TempFolder folder;
    const QByteArray whole = QtPdf();
    folder.write(QStringLiteral("whole.pdf"), whole);
    folder.write(QStringLiteral("cut.pdf"), whole.left(whole.size() - 100));
    EXPECT_TRUE(IsCompletePdfFile(folder.file(QStringLiteral("whole.pdf"))));
    EXPECT_FALSE(IsCompletePdfFile(folder.file(QStringLiteral("cut.pdf"))));
    // A missing file counts as incomplete rather than as an error.
    EXPECT_FALSE(IsCompletePdfFile(folder.file(QStringLiteral("missing.pdf"))));
}

} // namespace
