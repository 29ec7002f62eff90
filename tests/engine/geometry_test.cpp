/*
 * Checks the page-geometry helpers: picking a target page from output settings (a PDF size and
 * resolution, an image size, or a printer page read from a QPageLayout), fitting that page into a
 * preview panel, applying percentage margins to a rectangle, and sizing label fonts by resolution.
 * The tests chain them: TargetPage or ReadPrinterPage gives a TTargetPage, PlacePreview turns it
 * into a paint box with scales, and ComputePageGeometry does both in one call. The font tests
 * check that LabelFont, MeasureFontHeight and SetFontResolution agree with what a QPainter on an
 * image measures.
 */
#include "engine/geometry.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPageLayout>
#include <QPainter>

namespace {

// Only the page-size index and resolution are set; every other field keeps its TOutputSettings
// default.
TOutputSettings Pdf(int sizeIndex, int dpi) {
    TOutputSettings out;
    out.PDFSizeIndex = sizeIndex;
    out.PdfDpi = dpi;
    return out;
}

// Each page size of the PDF dialog, by the name it shows, makes a portrait page of its size in
// points (at 72 dpi a pixel is a point); an index that is no row gives A4.
TEST(PageSizes, EachPdfPageSizeMakesItsPage) {
    const struct {
        int index;
        const char* name;
        int width, height;
    } cases[] = {
        {0, "Letter", 612, 792}, {1, "A4", 595, 842},         {2, "A3", 842, 1190},
        {3, "Legal", 612, 1008}, {4, "B5", 516, 728},         {5, "C5", 459, 649},
        {6, "8x11", 595, 792},   {7, "B4", 728, 1031},        {8, "A5", 419, 595},
        {9, "Folio", 612, 936},  {10, "Executive", 522, 756}, {11, "A4", 595, 842},
        {-1, "A4", 595, 842},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_STREQ(PageSizeAt(c.index).Name, c.name);
        // The printer page passed last is empty; for a PDF target the size comes from the index
        // alone.
        const TTargetPage page = TargetPage(TOutputTarget::Pdf, Pdf(c.index, 72), false, {});
        EXPECT_EQ(QSize(page.PageWidth, page.PageHeight), QSize(c.width, c.height));
    }
}

// Expected sizes follow whole-point page sizes times dpi / 72, rounded: A4 at 300 dpi is 595 * 300
// / 72 = 2479.17, so 2479, not the 2480 of an exact 210 mm; A3 at 600 dpi is 1190 * 600 / 72 =
// 9916.7, so 9917. At the clamped 1 dpi, 595 / 72 = 8.26 gives 8 and 842 / 72 = 11.7 gives 12, so
// values round rather than truncate.
TEST(TargetPage, PdfAndImagePagesByResolutionAndOrientation) {
    const struct {
        const char* name;
        TOutputTarget target;
        TOutputSettings output;
        bool landscape;
        int dpi, width, height;
    } cases[] = {
        {"A4 150 portrait", TOutputTarget::Pdf, Pdf(1, 150), false, 150, 1240, 1754},
        {"A4 150 landscape", TOutputTarget::Pdf, Pdf(1, 150), true, 150, 1754, 1240},
        {"A4 300 portrait", TOutputTarget::Pdf, Pdf(1, 300), false, 300, 2479, 3508},
        {"Letter 72", TOutputTarget::Pdf, Pdf(0, 72), false, 72, 612, 792},
        {"A3 600", TOutputTarget::Pdf, Pdf(2, 600), true, 600, 9917, 7017},
        {"bad index is A4", TOutputTarget::Pdf, Pdf(42, 72), false, 72, 595, 842},
        {"zero dpi clamped", TOutputTarget::Pdf, Pdf(1, 0), false, 1, 8, 12},
        {"image defaults", TOutputTarget::Image, TOutputSettings{}, false, 96, 768, 1024},
        {"image ignores landscape", TOutputTarget::Image, TOutputSettings{}, true, 96, 768, 1024},
    };
    // For PDF and image targets the printable area is the whole page, with no offsets.
    for (const auto& c : cases) {
        const TTargetPage page = TargetPage(c.target, c.output, c.landscape, TTargetPage{});
        EXPECT_EQ(page.DpiX, c.dpi) << c.name;
        EXPECT_EQ(page.DpiY, c.dpi) << c.name;
        EXPECT_EQ(page.PageWidth, c.width) << c.name;
        EXPECT_EQ(page.PageHeight, c.height) << c.name;
        EXPECT_EQ(page.PrintWidth, c.width) << c.name;
        EXPECT_EQ(page.PrintHeight, c.height) << c.name;
        EXPECT_EQ(page.OffsetX, 0) << c.name;
        EXPECT_EQ(page.OffsetY, 0) << c.name;
    }
}

// Zero and negative image sizes and a zero dpi each come out as 1, and such a 1 x 1 page still
// gets a valid preview placement.
TEST(TargetPage, DamagedImageSizeIsClamped) {
    TOutputSettings out;
    out.OutImageWidth = 0;
    out.OutImageHeight = -5;
    out.OutImageDpi = 0;
    const TTargetPage page = TargetPage(TOutputTarget::Image, out, false, {});
    EXPECT_EQ(page.PrintWidth, 1);
    EXPECT_EQ(page.PrintHeight, 1);
    EXPECT_EQ(page.DpiX, 1);
    EXPECT_TRUE(PlacePreview(page, QSize(660, 500)).Valid);
}

TEST(TargetPage, PrinterPageIsTakenFromThePrinter) {
    // Fields in order: DpiX, DpiY, page width and height, offsets X and Y, printable width and
    // height. For a printer target the settings and the landscape flag do not matter; the given
    // page comes back as it is.
    const TTargetPage printer{600, 600, 4960, 7016, 100, 120, 4760, 6776};
    EXPECT_EQ(TargetPage(TOutputTarget::Printer, Pdf(1, 150), true, printer), printer);

    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 20, 10, 20),
                         QPageLayout::Millimeter);
    // At 300 dpi, 210 mm is 210 * 300 / 25.4 = 2480 pixels and 297 mm is 3507.9, so about 3508.
    const TTargetPage read = ReadPrinterPage(a4, 300);
    EXPECT_EQ(read.DpiX, 300);
    EXPECT_EQ(read.DpiY, 300);
    EXPECT_NEAR(read.PageWidth, 2480, 1);
    EXPECT_NEAR(read.PageHeight, 3508, 1);
    // 10 and 20 mm; Qt converts pixel rectangles through whole points.
    EXPECT_NEAR(read.OffsetX, 118, 3);
    EXPECT_NEAR(read.OffsetY, 236, 3);
    // Only the width is checked against the margins: 2480 - 2 * 118 = 2244.
    EXPECT_NEAR(read.PrintWidth, read.PageWidth - 2 * read.OffsetX, 1);
}

// The page's ratio 1240 / 1754 = 0.71 is narrower than the panel's 660 / 500 = 1.32, so the height
// binds: 500 less 5 pixels on each side gives 490, the width is 490 * 1240 / 1754 = 346.4, so 346,
// and the box is centred across as (660 - 346) / 2 + 5 = 162.
TEST(PlacePreview, A4PortraitInAWidePanelIsHeightBound) {
    const TTargetPage page = TargetPage(TOutputTarget::Pdf, Pdf(1, 150), false, {});
    const TPreviewPlacement place = PlacePreview(page, QSize(660, 500));
    ASSERT_TRUE(place.Valid);
    EXPECT_EQ(place.PaintBox, QRect(162, 5, 346, 490));
    EXPECT_DOUBLE_EQ(place.ScaleX, 346.0 / 1240);
    EXPECT_DOUBLE_EQ(place.ScaleY, 490.0 / 1754);
    EXPECT_EQ(place.PreviewPrintRect, QRect(0, 0, 346, 490));
    EXPECT_EQ(place.FontDpi, 42); // 150 * 346 / 1240 = 41.85

    // At 300 dpi the paint box keeps its bounds; the scale follows the page.
    const TPageGeometry at300 =
        ComputePageGeometry(TOutputTarget::Pdf, Pdf(1, 300), false, {}, QSize(660, 500));
    EXPECT_EQ(at300.Page.PageWidth, 2479);
    EXPECT_EQ(at300.Page.PageHeight, 3508);
    // 2479 / 3508 differs from 1240 / 1754 only in the fourth decimal, so 490 * 2479 / 3508 =
    // 346.3 still gives a width of 346.
    EXPECT_EQ(at300.Preview.PaintBox, place.PaintBox);
}

TEST(PlacePreview, PlacementRules) {
    // A landscape page in a tall panel is width-bound and centred vertically.
    const TTargetPage wide{96, 96, 800, 400, 0, 0, 800, 400};
    // 800 / 400 = 2 is wider than 410 / 600, so the width binds at 410 - 10 = 400, the height is
    // 200, and the top is (600 - 200) / 2 + 5 = 205.
    EXPECT_EQ(PlacePreview(wide, QSize(410, 600)).PaintBox, QRect(5, 205, 400, 200));
    // Equal ratios take the height-bound placement.
    const TTargetPage same{96, 96, 400, 300, 0, 0, 400, 300};
    // At 400 x 300 the height 290 gives a width of 290 * 4 / 3 = 386.7, so 387, with the left at
    // (400 - 387) / 2 + 5 = 11.
    EXPECT_EQ(PlacePreview(same, QSize(400, 300)).PaintBox, QRect(11, 5, 387, 290));
    // A printer page with an unprintable border shows it scaled.
    const TTargetPage printer{600, 600, 1000, 2000, 50, 100, 900, 1800};
    // The page ratio 0.5 is below 510 / 1010, so the height binds at 1000, giving a scale of 0.5:
    // offsets 50 and 100 become 25 and 50, the print area 900 x 1800 becomes 450 x 900, and the
    // font dpi is 600 * 0.5 = 300.
    const TPreviewPlacement place = PlacePreview(printer, QSize(510, 1010));
    EXPECT_EQ(place.PaintBox, QRect(10, 5, 500, 1000));
    EXPECT_EQ(place.PreviewPrintRect, QRect(25, 50, 450, 900));
    // TRect holds right and bottom as left + width and top + height (25 + 450 = 475, 50 + 900 =
    // 950), and converting it back gives the same QRect.
    EXPECT_EQ(TRect::fromQRect(place.PreviewPrintRect), (TRect{25, 50, 475, 950}));
    EXPECT_EQ(TRect::fromQRect(place.PreviewPrintRect).toQRect(), place.PreviewPrintRect);
    EXPECT_EQ(place.FontDpi, 300);
    // A panel of 10 pixels or less places nothing.
    EXPECT_FALSE(PlacePreview(printer, QSize(10, 500)).Valid);
    EXPECT_FALSE(PlacePreview(printer, QSize(500, 3)).Valid);
}

TEST(ApplyMargins, PercentagesRoundHalfToEven) {
    TRect r{0, 0, 1000, 500};
    // The arguments are left, top, right and bottom percentages of the rectangle's own width and
    // height.
    ApplyMargins(r, 10, 0, 10, 0);
    EXPECT_EQ(r, (TRect{100, 0, 900, 500}));
    TRect odd{0, 0, 1005, 1015};
    ApplyMargins(odd, 10, 10, 0, 0); // 100.5 -> 100, 101.5 -> 102
    EXPECT_EQ(odd, (TRect{100, 102, 1005, 1015}));
    TRect offset{20, 40, 220, 140};
    ApplyMargins(offset, 25, 25, 25, 25);
    // The rectangle is 200 x 100, so 25 % is 50 across and 25 down: left 20 + 50 = 70, right 220 -
    // 50 = 170, top 40 + 25 = 65, bottom 140 - 25 = 115.
    EXPECT_EQ(offset, (TRect{70, 65, 170, 115}));
}

TEST(MeasureFontHeight, FollowsTheFontResolution) {
    const TLabelFont font{QStringLiteral("DejaVu Sans"), 12, 0, {}};
    // The pixel size is points * dpi / 72: 12 * 96 / 72 = 16 and 12 * 300 / 72 = 50; a zero point
    // size still gives at least 1 pixel.
    EXPECT_EQ(LabelFont(font, 96).pixelSize(), 16);
    EXPECT_EQ(LabelFont(font, 300).pixelSize(), 50);
    EXPECT_EQ(LabelFont(font, 30).pixelSize(), 5); // 5.0
    EXPECT_EQ(LabelFont(TLabelFont{font.Name, 0, 0, {}}, 96).pixelSize(), 1);
    const int h96 = MeasureFontHeight(96, font);
    const int h300 = MeasureFontHeight(300, font);
    EXPECT_GT(h96, 16);
    // The line height exceeds the pixel size and scales with the resolution, here within 2 pixels
    // of h96 * 300 / 96.
    EXPECT_NEAR(h300, h96 * 300 / 96, 2);

    // The height matches what a painter on an image of that resolution measures.
    QImage image(10, 10, QImage::Format_RGB32);
    // Setting the image's logical resolution is what makes the painter's font metrics below use
    // 300 dpi.
    SetFontResolution(image, 300);
    EXPECT_EQ(image.logicalDpiY(), 300);
    QPainter painter(&image);
    painter.setFont(LabelFont(font, image.logicalDpiY()));
    EXPECT_EQ(painter.fontMetrics().height(), h300);
}

} // namespace
