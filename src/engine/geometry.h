#pragma once

#include "engine/layoutsettings.h"
#include "engine/outputsettings.h"

#include <QFont>
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>

class QImage;
class QPageLayout;

// A rectangle in target pixels: Right and Bottom lie one past the last pixel.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int width() const { return Right - Left; }
    int height() const { return Bottom - Top; }
    bool hasArea() const { return Right > Left && Bottom > Top; }
    TRect inflated(int by) const { return {Left - by, Top - by, Right + by, Bottom + by}; }
    QRect toQRect() const { return QRect(Left, Top, width(), height()); }
    static TRect fromQRect(const QRect& r) {
        return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
    }
    bool operator==(const TRect&) const = default;
};

// One sheet size of the PDF output, in points (1/72 inch).
struct TPageSize {
    const char* Name; // shown untranslated
    int32_t LongSide;
    int32_t ShortSide;
};

extern const std::array<TPageSize, 11> PageSizes;

// The row of PageSizes for a stored index; an index outside the table gives the default
// row 1 ("A4").
const TPageSize& PageSizeAt(int index);

// The output tab in front of the layout window.
enum class TOutputTarget { Printer, Pdf, Image };

// The page of an output target in its own pixels: resolution, whole sheet, and the
// printable area with its offset on the sheet.
struct TTargetPage {
    int DpiX = 0;
    int DpiY = 0;
    int PageWidth = 0;
    int PageHeight = 0;
    int OffsetX = 0;
    int OffsetY = 0;
    int PrintWidth = 0;
    int PrintHeight = 0;
    bool operator==(const TTargetPage&) const = default;
};

// Resolution, sheet and printable area of a printer's page at its device resolution (pixels
// per inch), in device pixels. The engine takes the page, not the printer, so that it needs
// no print support.
TTargetPage ReadPrinterPage(const QPageLayout& layout, int resolution);

// The page of the target. The printer's page is passed in (ReadPrinterPage); the PDF page
// comes from the page-size table, the resolution and the orientation, the image from its
// stored size. A resolution or size below 1, which only damaged settings hold, counts as 1.
TTargetPage TargetPage(TOutputTarget target, const TOutputSettings& output, bool landscape,
                       const TTargetPage& printer);

// Where the page is shown in the preview panel.
struct TPreviewPlacement {
    // False when the panel leaves no room (10 pixels or less in a direction): nothing is
    // placed or rendered then, and the other members are zero.
    bool Valid = false;
    double ScaleX = 0.0; // preview pixels per target pixel
    double ScaleY = 0.0;
    QRect PaintBox;         // the whole page, in panel pixels
    QRect PreviewPrintRect; // the printable area, relative to the paint box
    int FontDpi = 0;        // font resolution of the preview bitmap
    bool operator==(const TPreviewPlacement&) const = default;
};

TPreviewPlacement PlacePreview(const TTargetPage& page, QSize panel);

struct TPageGeometry {
    TTargetPage Page;
    TPreviewPlacement Preview;
    bool operator==(const TPageGeometry&) const = default;
};

// Everything the layout window computes when the target or its page can have changed.
TPageGeometry ComputePageGeometry(TOutputTarget target, const TOutputSettings& output,
                                  bool landscape, const TTargetPage& printer, QSize panel);

// Moves the edges of the rectangle inwards by the margins, percent of its width and height.
void ApplyMargins(TRect& rect, int marginL, int marginT, int marginR, int marginB);
void ApplyMargins(TRect& rect, const TLayoutSettings& settings);

// The label font at a font resolution: its pixel size is the point size scaled to the
// resolution and rounded (at least 1).
QFont LabelFont(const TLabelFont& font, int fontDpi);

// The line height in pixels of the font at the font resolution.
int MeasureFontHeight(int fontDpi, const TLabelFont& font);

// Sets the resolution that an image reports to painters (its font resolution).
void SetFontResolution(QImage& image, int dpi);
