/*
 * Computes the page of each output target in its own pixels and where that page appears in the
 * preview panel. TargetPage builds the page from the PDF size table and resolution, from the image
 * settings, or from a printer page read by ReadPrinterPage, and lifts sizes below 1 to 1.
 * PlacePreview fits the page into the panel with a 5-pixel border and scales the printable area
 * and the font resolution to it. ComputePageGeometry chains the two. The remaining helpers turn
 * margin percents and label point sizes into pixels and set the resolution an image reports.
 */
#include "engine/geometry.h"

#include "engine/rounding.h"

#include <QFontMetrics>
#include <QImage>
#include <QPageLayout>
#include <algorithm>

// Each row holds a name, the long side and the short side in points; orientation is applied later
// by TargetPage.
const std::array<TPageSize, 11> PageSizes{{
    {"Letter", 792, 612},
    {"A4", 842, 595},
    {"A3", 1190, 842},
    {"Legal", 1008, 612},
    {"B5", 728, 516},
    {"C5", 649, 459},
    {"8x11", 792, 595},
    {"B4", 1031, 728},
    {"A5", 595, 419},
    {"Folio", 936, 612},
    {"Executive", 756, 522},
}};

const TPageSize& PageSizeAt(int index) {
    if (index < 0 || index >= static_cast<int>(PageSizes.size()))
        index = TOutputSettings{}.PDFSizeIndex;
    return PageSizes[static_cast<size_t>(index)];
}

TTargetPage ReadPrinterPage(const QPageLayout& layout, int resolution) {
    const QRect full = layout.fullRectPixels(resolution);
    const QRect paint = layout.paintRectPixels(resolution);
    TTargetPage page;
    page.DpiX = resolution;
    page.DpiY = resolution;
    page.PageWidth = full.width();
    page.PageHeight = full.height();
    // The paint rectangle's left and top are taken as the printable area's offset on the sheet.
    page.OffsetX = paint.left();
    page.OffsetY = paint.top();
    page.PrintWidth = paint.width();
    page.PrintHeight = paint.height();
    return page;
}

namespace {

int AtLeastOne(int value) {
    return std::max(1, value);
}

// Points at a resolution in pixels; the product is an integer before the division.
int PointsToPixels(int points, int dpi) {
    // The 64-bit product keeps large sizes at high resolutions from overflowing. For example, A4's
    // 842 points at 300 dpi give 252600 / 72 = 3508.3, so 3508 pixels; the 595-point side gives
    // 2479.
    return RoundHalfEven(static_cast<double>(static_cast<int64_t>(points) * dpi) / 72.0);
}

} // namespace

TTargetPage TargetPage(TOutputTarget target, const TOutputSettings& output, bool landscape,
                       const TTargetPage& printer) {
    TTargetPage page;
    switch (target) {
    case TOutputTarget::Pdf: {
        const int dpi = AtLeastOne(output.PdfDpi);
        const TPageSize& size = PageSizeAt(output.PDFSizeIndex);
        const int longSide = PointsToPixels(size.LongSide, dpi);
        const int shortSide = PointsToPixels(size.ShortSide, dpi);
        page.DpiX = page.DpiY = dpi;
        // Landscape puts the long side across. A PDF page has no unprintable border: the offset
        // stays 0 and the print area is the whole sheet.
        page.PageWidth = landscape ? longSide : shortSide;
        page.PageHeight = landscape ? shortSide : longSide;
        page.PrintWidth = page.PageWidth;
        page.PrintHeight = page.PageHeight;
        return page;
    }
    case TOutputTarget::Image:
        page.DpiX = page.DpiY = AtLeastOne(output.OutImageDpi);
        page.PageWidth = page.PrintWidth = AtLeastOne(output.OutImageWidth);
        page.PageHeight = page.PrintHeight = AtLeastOne(output.OutImageHeight);
        return page;
    case TOutputTarget::Printer:
        break;
    }
    // Only the resolution and the sizes are lifted to 1; the printer's offsets are taken as they
    // are.
    page = printer;
    page.DpiX = AtLeastOne(page.DpiX);
    page.DpiY = AtLeastOne(page.DpiY);
    page.PageWidth = AtLeastOne(page.PageWidth);
    page.PageHeight = AtLeastOne(page.PageHeight);
    page.PrintWidth = AtLeastOne(page.PrintWidth);
    page.PrintHeight = AtLeastOne(page.PrintHeight);
    return page;
}

TPreviewPlacement PlacePreview(const TTargetPage& page, QSize panel) {
    TPreviewPlacement place;
    const int cw = panel.width();
    const int ch = panel.height();
    if (cw <= 10 || ch <= 10 || page.PageWidth <= 0 || page.PageHeight <= 0)
        return place;
    const double pageRatio = static_cast<double>(page.PageWidth) / page.PageHeight;
    const double panelRatio = static_cast<double>(cw) / ch;
    int w, h, left, top;
    // A page relatively wider than the panel is fitted to the panel's width, otherwise to its
    // height. For example, page 3508x2479 in panel 400x300: 1.415 > 1.333, so w = 390, h = 2479 *
    // 390 / 3508 = 275.6, which rounds to 276, left = 5 and top = (300 - 276) / 2 + 5 = 17.
    if (pageRatio > panelRatio) {
        w = cw - 10;
        h = RoundHalfEven(page.PageHeight * (static_cast<double>(w) / page.PageWidth));
        left = 5;
        top = (ch - h) / 2 + 5;
    } else {
        h = ch - 10;
        w = RoundHalfEven(page.PageWidth * (static_cast<double>(h) / page.PageHeight));
        top = 5;
        left = (cw - w) / 2 + 5;
    }
    // A very thin page can round to 0 pixels on its short side; it is then not placed at all.
    if (w <= 0 || h <= 0)
        return place;
    place.Valid = true;
    // The scales come from the rounded preview size, so X and Y may differ slightly even for
    // square pixels.
    place.ScaleX = static_cast<double>(w) / page.PageWidth;
    place.ScaleY = static_cast<double>(h) / page.PageHeight;
    place.PreviewPrintRect = QRect(RoundHalfEven(page.OffsetX * place.ScaleX),
                                   RoundHalfEven(page.OffsetY * place.ScaleY),
                                   RoundHalfEven(page.PrintWidth * place.ScaleX),
                                   RoundHalfEven(page.PrintHeight * place.ScaleY));
    // With the example above, 300 dpi * 390 / 3508 = 33.4, so the preview draws text at 33 dpi and
    // its labels shrink with the page.
    place.FontDpi = AtLeastOne(RoundHalfEven(page.DpiX * place.ScaleX));
    place.PaintBox = QRect(left, top, w, h);
    return place;
}

TPageGeometry ComputePageGeometry(TOutputTarget target, const TOutputSettings& output,
                                  bool landscape, const TTargetPage& printer, QSize panel) {
    TPageGeometry geometry;
    geometry.Page = TargetPage(target, output, landscape, printer);
    geometry.Preview = PlacePreview(geometry.Page, panel);
    return geometry;
}

void ApplyMargins(TRect& rect, int marginL, int marginT, int marginR, int marginB) {
    // Width and height are taken before any edge moves, so the right and bottom margins are
    // percents of the original size, not of what the left and top margins leave.
    const int w = rect.width();
    const int h = rect.height();
    rect.Left += PercentOf(w, marginL);
    rect.Top += PercentOf(h, marginT);
    rect.Right -= PercentOf(w, marginR);
    rect.Bottom -= PercentOf(h, marginB);
}

void ApplyMargins(TRect& rect, const TLayoutSettings& settings) {
    ApplyMargins(rect, settings.MarginL, settings.MarginT, settings.MarginR, settings.MarginB);
}

QFont LabelFont(const TLabelFont& font, int fontDpi) {
    QFont qfont(font.Name);
    // For example, 10 points at 96 dpi give 13.3, so a 13-pixel font; a size that would round to 0
    // becomes 1.
    qfont.setPixelSize(std::max(1, RoundHalfEven(static_cast<double>(font.Size) * fontDpi / 72.0)));
    qfont.setBold(font.Style.Bold);
    qfont.setItalic(font.Style.Italic);
    qfont.setUnderline(font.Style.Underline);
    qfont.setStrikeOut(font.Style.StrikeOut);
    return qfont;
}

int MeasureFontHeight(int fontDpi, const TLabelFont& font) {
    return QFontMetrics(LabelFont(font, fontDpi)).height();
}

void SetFontResolution(QImage& image, int dpi) {
    // Dots per metre are dpi / 0.0254; for example, 300 dpi gives 11811. A resolution below 1
    // counts as 1.
    const int dotsPerMeter = RoundHalfEven(std::max(1, dpi) / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
}
