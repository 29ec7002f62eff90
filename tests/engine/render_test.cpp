#include "engine/picturecache.h"
#include "engine/render.h"
#include "engine/rounding.h"
#include "platform/pdfpictures.h"
#include "platform/picturefile.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

const QString Font = QStringLiteral("DejaVu Sans");

// Settings with every text empty, no spacing, frame or shadow, and a font every machine has.
TLayoutSettings Plain(int columns, int rows) {
    TLayoutSettings s;
    s.Columns = columns;
    s.Rows = rows;
    s.FontPH = {Font, 14, 0x0000FF, {}}; // red
    s.FontPF = {Font, 10, 0, {}};
    s.FontCH = {Font, 10, 0, {}};
    s.FontCF = {Font, 10, 0, {}};
    return s;
}

TPictureRec Picture(const QString& path, int w, int h) {
    TPictureRec rec;
    rec.FileName = path;
    rec.ColSpan = rec.RowSpan = 1;
    rec.Width = w;
    rec.Height = h;
    return rec;
}

TPictureRec Blank() {
    TPictureRec rec;
    rec.ColSpan = rec.RowSpan = 1;
    return rec;
}

// A picture of four coloured quarters: red, green on top; blue, yellow below.
QString Quarters(const TempFolder& folder, const QString& name, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    p.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
    p.fillRect(0, h / 2, w / 2, h - h / 2, Qt::blue);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::yellow);
    p.end();
    const QString path = folder.file(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

QImage Canvas(int w, int h, int dpi, QColor fill = Qt::white) {
    QImage image(w, h, QImage::Format_RGB32);
    SetFontResolution(image, dpi);
    image.fill(fill);
    return image;
}

// One page drawn from a list: the list, its grid and what the rendering handed back.
struct Rendered {
    TPictureList list;
    TPageGrid grid;
    int32_t lastPage = 0;
    QImage image;
    THitList hits;
    TPageMeasure measure;
    QList<TPictureFailure> failures;
    int steps = 0;
    int measuredCalls = 0;
};

void RenderInto(Rendered& r, const TLayoutSettings& s, const TRect& page, TRenderTarget target,
                int outputDpi = 300, QSize outputArea = QSize(2480, 3508), bool parallel = true,
                QColor background = Qt::white) {
    PaginatePictures(r.list, s.Columns, s.Rows, r.grid, r.lastPage);
    TRenderContext context(s, r.list, r.grid, r.lastPage);
    context.Macros.Clock = [] { return QDateTime(QDate(2024, 3, 9), QTime(14, 5)); };
    context.Macros.CurrentDir = QStringLiteral("/photos");
    context.OutputDpiY = outputDpi;
    context.OutputPrintWidth = outputArea.width();
    context.OutputPrintHeight = outputArea.height();
    context.Hits = &r.hits;
    context.Parallel = parallel;
    context.StepProgress = [&] { ++r.steps; };
    context.Measured = [&](const TPageMeasure&) { ++r.measuredCalls; };
    QPainter painter(&r.image);
    painter.setPen(Qt::black);
    RenderPage(painter, page, 0, target, background, context);
    r.measure = context.Measure;
    r.failures = context.Failures;
}

int LineHeight(const TLabelFont& font, int dpi) {
    return MeasureFontHeight(dpi, font);
}

bool Near(QRgb a, QColor b, int tolerance = 40) {
    return std::abs(qRed(a) - b.red()) <= tolerance &&
           std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

bool AnyPixel(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& test) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixel(x, y)))
                return true;
    return false;
}

// --- Layout rules ---

TEST(GridLayout, CellsSpacingAndBlocks) {
    TLayoutSettings s = Plain(2, 1);
    s.Spacing = 10;
    const TGridLayout grid = ComputeGridLayout(s, TRect{0, 0, 1001, 600}, 0, 0);
    EXPECT_EQ(grid.CellWidth, 500);
    EXPECT_EQ(grid.SpacingX, 50);
    EXPECT_EQ(grid.cellRect(0, 0, 1, 1), (TRect{50, 60, 450, 540}));
    EXPECT_EQ(grid.cellRect(1, 0, 1, 1), (TRect{550, 60, 950, 540}));
    EXPECT_EQ(grid.cellRect(0, 0, 2, 1).width(), 2 * 500 - 2 * 50);

    // Header and footer bands take their height from the grid.
    const TGridLayout banded = ComputeGridLayout(Plain(3, 4), TRect{10, 20, 310, 440}, 20, 15);
    EXPECT_EQ(banded.Top, 40);
    EXPECT_EQ(banded.CellWidth, 100);
    EXPECT_EQ(banded.CellHeight, (420 - 35) / 4);

    TLayoutSettings custom = Plain(1, 1);
    custom.CustomSpacing = true;
    custom.Spacing = 40;
    custom.CustomSpacingX = 2.5;
    custom.CustomSpacingY = 12.5;
    int sx = 0, sy = 0;
    CellSpacing(custom, 500, 100, sx, sy);
    EXPECT_EQ(sx, 12); // 12.5 rounds to even
    EXPECT_EQ(sy, 12);
}

// However large the spacing, a cell keeps at least a pixel for its picture: at 50 % and more
// the cell was turned inside out (the layout window showed a negative cell size and the PDF
// no picture), and rounding on small cells gets there below 50 %.
TEST(GridLayout, EveryCellKeepsRoomForItsPicture) {
    const struct {
        int cell;
        int spacing;          // percent
        double customSpacing; // percent, 0 for none
        int expected;         // spacing on each side
    } cases[] = {
        {100, 49, 0, 49},  {100, 50, 0, 49},    {100, 100, 0, 49}, {38, 49, 0, 18},
        {38, 48, 0, 18},   {3, 49, 0, 1},       {1, 49, 0, 0},     {0, 49, 0, 0},
        {100, 10, 80, 49}, {100, 10, 49.9, 49}, {101, 10, 49, 49},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cell) + " px at " + std::to_string(c.spacing) + " / " +
                     std::to_string(c.customSpacing) + " %");
        TLayoutSettings s = Plain(1, 1);
        s.Spacing = c.spacing;
        s.CustomSpacing = c.customSpacing > 0;
        s.CustomSpacingX = s.CustomSpacingY = c.customSpacing;
        int sx = -1, sy = -1;
        CellSpacing(s, c.cell, c.cell, sx, sy);
        EXPECT_EQ(sx, c.expected);
        EXPECT_EQ(sy, c.expected);
        if (c.cell > 0) {
            EXPECT_GE(c.cell - 2 * sx, 1);
        }
    }
}

TEST(FitRules, TurnsAndAspectFit) {
    EXPECT_EQ(BestFitTurns(3000, 2000, 400, 600), 1);
    EXPECT_EQ(BestFitTurns(2000, 3000, 600, 400), 1);
    EXPECT_EQ(BestFitTurns(2000, 2000, 400, 600), 0);
    EXPECT_EQ(BestFitTurns(3000, 2000, 500, 500), 0);
    EXPECT_EQ(BestFitTurns(3000, 2000, 600, 400), 0);

    const TRect area{10, 20, 412, 422};
    EXPECT_EQ(FitPictureRect(area, 1000, 500, 1), (TRect{11, 122, 411, 322}));
    EXPECT_EQ(FitPictureRect(area, 500, 1000, 0), (TRect{110, 20, 311, 422}));
    EXPECT_EQ(FitPictureRect(area, 0, 500, 1), area.inflated(-1)); // no size: the area
}

// A picture is decoded to cover the rectangle it is drawn into, not its whole area, in its
// own orientation; the reduction is what the picture layer then picks for that size.
TEST(DecodeSize, CoversTheDrawnPictureInItsOwnOrientation) {
    const struct {
        const char* what;
        TRect area;
        int rotation;
        bool bestFit;
        bool grow;
        int inset;
        QSize expected;
        int denominator;
    } cases[] = {
        {"width-bound: 1/8 covers 500 x 375", {0, 0, 500, 400}, 0, false, false, 0, {500, 375}, 8},
        {"the frame's inset is not decoded", {0, 0, 502, 402}, 0, false, false, 1, {500, 375}, 8},
        {"height-bound", {0, 0, 600, 400}, 0, false, false, 0, {533, 400}, 4},
        {"turned by the record", {0, 0, 375, 500}, 1, false, false, 0, {500, 375}, 8},
        {"turned for best fit", {0, 0, 400, 600}, 3, true, false, 0, {533, 400}, 4},
        {"grown to fill: covers before the crop",
         {0, 0, 500, 500},
         0,
         false,
         true,
         0,
         {667, 500},
         4},
        {"no room: the smallest decode", {0, 0, 0, 400}, 0, false, false, 0, {1, 1}, 8},
    };
    const QSize picture(4000, 3000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TPictureJob job;
        job.Area = c.area;
        job.Rotation = c.rotation;
        job.RotateBestFit = c.bestFit;
        job.GrowToFit = c.grow;
        job.Inset = c.inset;
        const QSize size = DecodeSizeFor(job, picture);
        EXPECT_EQ(size, c.expected);
        EXPECT_EQ(picturefile::ReductionDenominator(picture, size), c.denominator);
    }
}

TEST(LabelAnchors, HeaderAndFooterPlaces) {
    TLayoutSettings s = Plain(1, 1);
    const TRect cell{0, 0, 500, 500};
    const TRect picture{50, 100, 450, 400};
    EXPECT_EQ(HeaderAnchor(s, cell, picture, 20, 1, 0), (TLabelAnchor{50, 79, 450, true}));
    EXPECT_EQ(HeaderAnchor(s, cell, picture, 20, 0, 12), (TLabelAnchor{50, 68, 450, true}));
    EXPECT_EQ(FooterAnchor(s, cell, picture, 3, 15, 1, 0), (TLabelAnchor{50, 446, 450, true}));
    s.AlignToCellH = s.AlignToCellF = true;
    EXPECT_EQ(HeaderAnchor(s, cell, picture, 20, 1, 0), (TLabelAnchor{0, 0, 500, true}));
    EXPECT_EQ(FooterAnchor(s, cell, picture, 1, 15, 1, 0), (TLabelAnchor{0, 500, 500, true}));
    s.InsidePictureH = s.InsidePictureF = true;
    EXPECT_EQ(HeaderAnchor(s, cell, picture, 20, 1, 0), (TLabelAnchor{51, 100, 449, false}));
    EXPECT_EQ(FooterAnchor(s, cell, picture, 1, 15, 1, 0), (TLabelAnchor{51, 400, 449, false}));
}

// --- Rendering ---

TEST(RenderPage, EmptyListWritesTheBandsAndStillMeasures) {
    TLayoutSettings s = Plain(2, 3);
    s.TextPH1 = QStringLiteral("Page &p of &P");
    s.TextPF3 = QStringLiteral("&f");
    s.Spacing = 10;
    s.MarginL = 10;
    Rendered r;
    r.image = Canvas(400, 500, 40, QColor(200, 200, 200));
    const TRect page{20, 30, 380, 480};
    RenderInto(r, s, page, TRenderTarget::Preview, 300, QSize(2480, 3508), true,
               QColor(255, 255, 200));

    const int hb = LineHeight(s.FontPH, 40), fb = LineHeight(s.FontPF, 40);
    // Header band: red text on a box of the background colour, from the top-left corner
    // of the page rectangle; nothing outside it.
    const QRect band(page.Left, page.Top, 100, hb);
    EXPECT_TRUE(AnyPixel(r.image, band, [](QRgb c) { return Near(c, Qt::red, 90); }));
    EXPECT_TRUE(AnyPixel(r.image, band, [](QRgb c) { return c == qRgb(255, 255, 200); }));
    EXPECT_EQ(r.image.pixel(page.Left, page.Top + hb), qRgb(200, 200, 200));
    EXPECT_EQ(r.image.pixel(page.Left - 1, page.Top), qRgb(200, 200, 200));
    // The footer sits at the bottom right.
    EXPECT_TRUE(AnyPixel(r.image, QRect(page.Right - 60, page.Bottom - fb, 60, fb),
                         [](QRgb c) { return qGray(c) < 100; }));
    EXPECT_TRUE(r.hits.empty());
    EXPECT_EQ(r.steps, 0);

    const int hOut = LineHeight(s.FontPH, 300), fOut = LineHeight(s.FontPF, 300);
    EXPECT_EQ(r.measuredCalls, 1);
    EXPECT_EQ(r.measure.AvailWidth, 2480 - 248);
    EXPECT_EQ(r.measure.AvailHeight, 3508 - hOut - fOut);
    const int cwOut = 2232 / 2, chOut = (3508 - hOut - fOut) / 3;
    EXPECT_EQ(r.measure.CellWidth, cwOut - 2 * PercentOf(cwOut, 10));
    EXPECT_EQ(r.measure.CellHeight, chOut - 2 * PercentOf(chOut, 10));
    const int ch = (page.height() - hb - fb) / 3;
    EXPECT_EQ(r.measure.HeaderZoneBottom, page.Top + hb + PercentOf(ch, 10));
    EXPECT_EQ(r.measure.FooterZoneTop, page.Bottom - fb - PercentOf(ch, 10));
}

TEST(RenderPage, WithoutBandsTheGridStartsAtTheTop) {
    TLayoutSettings s = Plain(1, 2);
    s.Spacing = 5;
    Rendered r;
    r.list = {Blank()};
    r.image = Canvas(200, 400, 96);
    RenderInto(r, s, TRect{0, 0, 200, 400}, TRenderTarget::Preview);
    EXPECT_EQ(r.measure.HeaderZoneBottom, 10);
    EXPECT_EQ(r.measure.FooterZoneTop, 390);
    ASSERT_EQ(r.hits.size(), 1u);
    EXPECT_EQ(r.hits[0].CellRect, (TRect{10, 10, 190, 190}));
}

TEST(RenderPage, BlankCellIsHatchedOnlyInThePreview) {
    const TLayoutSettings s = Plain(2, 1);
    for (const TRenderTarget target : {TRenderTarget::Preview, TRenderTarget::Image}) {
        Rendered r;
        r.list = {Blank()};
        r.image = Canvas(400, 200, 96);
        RenderInto(r, s, TRect{0, 0, 400, 200}, target);
        const bool preview = target == TRenderTarget::Preview;
        const QRect inside(10, 10, 180, 180);
        EXPECT_EQ(AnyPixel(r.image, inside, [](QRgb c) { return c == qRgb(192, 192, 192); }),
                  preview);
        EXPECT_EQ(r.steps, 0);
        if (!preview) {
            EXPECT_TRUE(r.hits.empty());
            EXPECT_FALSE(AnyPixel(r.image, QRect(0, 0, 400, 200),
                                  [](QRgb c) { return c != qRgb(255, 255, 255); }));
            continue;
        }
        // Drawn with the caller's pen around the cell, the hatch lines rising to the right.
        EXPECT_EQ(r.image.pixel(0, 0), qRgb(0, 0, 0));
        EXPECT_EQ(r.image.pixel(199, 199), qRgb(0, 0, 0));
        EXPECT_EQ(r.image.pixel(200, 100), qRgb(255, 255, 255));
        int hatchX = -1;
        for (int x = 1; x < 199 && hatchX < 0; ++x)
            if (r.image.pixel(x, 100) == qRgb(192, 192, 192))
                hatchX = x;
        ASSERT_GE(hatchX, 1);
        if (hatchX < 190) {
            EXPECT_EQ(r.image.pixel(hatchX + 1, 99), qRgb(192, 192, 192));
        }
        ASSERT_EQ(r.hits.size(), 1u);
        EXPECT_EQ(r.hits[0].PictureIndex, 0);
        EXPECT_EQ(r.hits[0].PictureRect, TRect{});
        EXPECT_EQ(r.hits[0].RealWidth, 0);
    }
}

TEST(RenderPage, PictureWithFrameIsFittedAndFramed) {
    TempFolder folder;
    TLayoutSettings s = Plain(1, 1);
    s.PictureBorder = 1;
    Rendered r;
    r.list = {Picture(Quarters(folder, "q.png", 200, 100), 200, 100)};
    r.image = Canvas(402, 402, 96);
    RenderInto(r, s, TRect{0, 0, 402, 402}, TRenderTarget::Preview, 300, QSize(1000, 1000));
    ASSERT_EQ(r.hits.size(), 1u);
    const TRect d = r.hits[0].PictureRect;
    EXPECT_EQ(d, (TRect{1, 102, 401, 302}));         // (402 - 200) div 2 + 1: a pixel below centre
    EXPECT_EQ(r.image.pixel(0, 150), qRgb(0, 0, 0)); // frame just outside the picture
    EXPECT_EQ(r.image.pixel(401, 150), qRgb(0, 0, 0));
    EXPECT_EQ(r.image.pixel(200, 101), qRgb(0, 0, 0));
    EXPECT_EQ(r.image.pixel(200, 302), qRgb(0, 0, 0));
    EXPECT_EQ(r.image.pixel(200, 100), qRgb(255, 255, 255));
    EXPECT_TRUE(Near(r.image.pixel(50, 130), Qt::red));
    EXPECT_TRUE(Near(r.image.pixel(350, 270), Qt::yellow));
    EXPECT_EQ(r.hits[0].RealWidth, 998);
    EXPECT_EQ(r.hits[0].RealHeight, 499);
    EXPECT_EQ(r.steps, 1);
    EXPECT_TRUE(r.failures.isEmpty());
}

TEST(RenderPage, RotationsAndGrowToFill) {
    TempFolder folder;
    const QString path = Quarters(folder, "q.png", 200, 100);
    const struct {
        const char* name;
        bool bestFit, grow;
        int rotation;
        QColor topLeft, bottomRight;
        TRect picture;
    } cases[] = {
        // Landscape picture in a portrait area: turned clockwise once, its record's
        // rotation ignored.
        {"best fit", true, false, 2, Qt::blue, Qt::green, TRect{0, 0, 200, 400}},
        {"rotation 3", false, false, 3, Qt::green, Qt::blue, TRect{0, 0, 200, 400}},
        {"rotation 0", false, false, 0, Qt::red, Qt::yellow, TRect{0, 150, 200, 250}},
        {"grow to fill", false, true, 0, Qt::red, Qt::yellow, TRect{0, 0, 200, 400}},
    };
    for (const auto& c : cases) {
        TLayoutSettings s = Plain(1, 1);
        s.RotateBestFit = c.bestFit;
        s.GrowToFit = c.grow;
        Rendered r;
        r.list = {Picture(path, 200, 100)};
        r.list[0].Rotation = c.rotation;
        r.image = Canvas(200, 400, 96);
        RenderInto(r, s, TRect{0, 0, 200, 400}, TRenderTarget::Image);
        const TRect d = c.picture;
        EXPECT_TRUE(Near(r.image.pixel(d.Left + 5, d.Top + 5), c.topLeft)) << c.name;
        EXPECT_TRUE(Near(r.image.pixel(d.Right - 6, d.Bottom - 6), c.bottomRight)) << c.name;
        if (c.grow) { // the middle of the picture, stretched: red left, green right
            EXPECT_TRUE(Near(r.image.pixel(195, 5), Qt::green)) << c.name;
        }
    }
}

TEST(RenderPage, ShadowsWidenThePictureRectAndKeepTheFrameOnThePicture) {
    TempFolder folder;
    TLayoutSettings s = Plain(1, 1);
    s.DropShadow = true;
    s.PictureBorder = 1;
    Rendered r;
    r.list = {Picture(Quarters(folder, "q.png", 200, 100), 200, 100)};
    r.image = Canvas(424, 424, 96);
    RenderInto(r, s, TRect{0, 0, 424, 424}, TRenderTarget::Preview, 96, QSize(424, 424));
    ASSERT_EQ(r.hits.size(), 1u);
    // Area 400 x 400 inside a margin of 12; no inset with shadows.
    EXPECT_EQ(r.hits[0].PictureRect, (TRect{0, 100, 424, 324}));
    EXPECT_EQ(r.hits[0].RealWidth, 400);
    EXPECT_EQ(r.hits[0].RealHeight, 200);
    EXPECT_EQ(r.image.pixel(11, 150), qRgb(0, 0, 0)); // frame right around the picture
    EXPECT_TRUE(Near(r.image.pixel(13, 120), Qt::red));
    EXPECT_LT(qGray(r.image.pixel(414, 200)), 200); // shadow right of the picture
    EXPECT_GT(qGray(r.image.pixel(8, 200)), qGray(r.image.pixel(414, 200)));
}

TEST(RenderPage, LabelLinesTakeTheirRoomFromTheArea) {
    TempFolder folder;
    const QString path = Quarters(folder, "q.png", 200, 100);
    TLayoutSettings s = Plain(1, 1);
    s.GrowToFit = true;
    s.PictureBorder = 1;
    s.TextCH1 = QStringLiteral("\\="); // reserves a line, writes nothing
    s.MultilineCF = true;
    s.TextCF1 = QStringLiteral("\\F");
    s.TextCF3 = QStringLiteral("\\w");
    Rendered r;
    r.list = {Picture(path, 200, 100)};
    r.image = Canvas(300, 400, 96);
    RenderInto(r, s, TRect{0, 0, 300, 400}, TRenderTarget::Preview, 96, QSize(300, 400));
    const int hh = LineHeight(s.FontCH, 96), fh = LineHeight(s.FontCF, 96);
    ASSERT_EQ(r.hits.size(), 1u);
    EXPECT_EQ(r.hits[0].PictureRect, (TRect{1, hh + 1, 299, 400 - 3 * fh - 1}));
    EXPECT_EQ(r.hits[0].RealHeight, 400 - hh - 3 * fh - 2);
    // The header line stays empty; footer lines one and three are written, two is not.
    EXPECT_FALSE(AnyPixel(r.image, QRect(0, 0, 300, hh - 1),
                          [](QRgb c) { return c != qRgb(255, 255, 255); }));
    const int footTop = 400 - 3 * fh;
    auto written = [&](int line) {
        return AnyPixel(r.image, QRect(0, footTop + line * fh + 1, 300, fh - 2),
                        [](QRgb c) { return qGray(c) < 128; });
    };
    EXPECT_TRUE(written(0));
    EXPECT_FALSE(written(1));
    EXPECT_TRUE(written(2));
}

TEST(RenderPage, OwnLabelTextIsWrittenLiterally) {
    TempFolder folder;
    const QString path = Quarters(folder, "q.png", 200, 100);
    auto render = [&](const QString& own, const QString& templ) {
        TLayoutSettings s = Plain(1, 1);
        s.TextCH1 = templ;
        Rendered r;
        r.list = {Picture(path, 200, 100)};
        r.list[0].LabelTexts[0] = own;
        r.image = Canvas(300, 300, 96);
        RenderInto(r, s, TRect{0, 0, 300, 300}, TRenderTarget::Image);
        return r.image;
    };
    EXPECT_EQ(render(QStringLiteral("\\F"), QStringLiteral("x")),
              render(QString(), QStringLiteral("\\\\F")));
    EXPECT_NE(render(QString(), QStringLiteral("\\F")), render(QString(), QStringLiteral("\\\\F")));
}

TEST(RenderPage, UnreadablePictureLeavesItsCellAndIsReported) {
    TempFolder folder;
    TLayoutSettings s = Plain(3, 1);
    s.PictureBorder = 1;
    Rendered r;
    r.list = {Picture(folder.write("bad.jpg", "garbage"), 300, 200), Blank(),
              Picture(Quarters(folder, "q.png", 200, 100), 200, 100),
              Picture(folder.file("gone.png"), 0, 0)};
    r.image = Canvas(600, 200, 96);
    RenderInto(r, s, TRect{0, 0, 600, 200}, TRenderTarget::Preview);
    ASSERT_EQ(r.failures.size(), 1);
    EXPECT_EQ(r.failures[0].RecordIndex, 0);
    EXPECT_EQ(r.failures[0].FileName, r.list[0].FileName);
    EXPECT_FALSE(r.failures[0].Message.isEmpty());
    // The rest of the page is drawn; the failed cell keeps its frame around the place the
    // picture would have taken, and the preview marks that place with a red cross, from
    // corner to corner of its middle half.
    EXPECT_TRUE(Near(r.image.pixel(450, 80), Qt::red));
    ASSERT_EQ(r.hits.size(), 3u);
    EXPECT_EQ(r.hits[0].PictureRect, (TRect{1, 35, 199, 167}));
    EXPECT_EQ(r.image.pixel(0, 100), qRgb(0, 0, 0));
    EXPECT_TRUE(Near(r.image.pixel(100, 101), QColor(0xD0, 0x20, 0x20)));
    EXPECT_EQ(r.image.pixel(20, 101), qRgb(255, 255, 255));
    EXPECT_EQ(r.steps, 2);

    // An output draws no mark: it reports the picture and stops.
    Rendered out;
    out.list = {r.list[0]};
    out.image = Canvas(200, 200, 96);
    RenderInto(out, Plain(1, 1), TRect{0, 0, 200, 200}, TRenderTarget::Image);
    ASSERT_EQ(out.failures.size(), 1);
    EXPECT_FALSE(AnyPixel(out.image, QRect(0, 0, 200, 200),
                          [](QRgb c) { return qRed(c) > 150 && qGreen(c) < 100; }));
}

TEST(RenderPage, CellsWithoutRoomAreSkippedSafely) {
    TempFolder folder;
    const QString path = Quarters(folder, "q.png", 200, 100);
    // More columns and rows than the page has pixels: cells of no size at all.
    TLayoutSettings s = Plain(15, 15);
    s.Spacing = 49;
    s.DropShadow = true;
    Rendered r;
    r.list = {Picture(path, 200, 100), Blank()};
    r.image = Canvas(100, 100, 96);
    RenderInto(r, s, TRect{0, 0, 10, 10}, TRenderTarget::Preview, 0, QSize(0, 0));
    EXPECT_EQ(r.hits.size(), 2u);
    EXPECT_EQ(r.steps, 1);
    EXPECT_TRUE(r.failures.isEmpty());
    EXPECT_FALSE(
        AnyPixel(r.image, QRect(0, 0, 100, 100), [](QRgb c) { return c != qRgb(255, 255, 255); }));

    // A page rectangle of nothing, and a grid whose settings say 0 columns and rows.
    TLayoutSettings broken = Plain(0, 0);
    Rendered empty;
    empty.list = {Picture(path, 200, 100)};
    empty.image = Canvas(10, 10, 96);
    RenderInto(empty, broken, TRect{5, 5, 5, 5}, TRenderTarget::Printer);
    EXPECT_EQ(empty.steps, 1);
}

// The page is drawn from the pagination it is given, cell by cell over the grid's own
// columns and rows: a record that the grid places is never left out because the settings
// name a smaller grid.
TEST(RenderPage, EveryRecordTheGridPlacesIsDrawn) {
    TempFolder folder;
    const QString path = Quarters(folder, "q.png", 200, 100);
    const TPictureList list = {Picture(path, 200, 100), Blank(), Picture(path, 200, 100),
                               Picture(path, 200, 100)};
    TPageGrid grid;
    int32_t lastPage = 0;
    PaginatePictures(list, 2, 2, grid, lastPage);
    ASSERT_EQ(lastPage, 0);
    const TLayoutSettings s = Plain(1, 1);
    TRenderContext context(s, list, grid, lastPage);
    THitList hits;
    context.Hits = &hits;
    QImage image = Canvas(400, 400, 96);
    QPainter painter(&image);
    RenderPage(painter, TRect{0, 0, 400, 400}, 0, TRenderTarget::Preview, Qt::white, context);
    std::vector<int> drawn;
    for (const THitRecord& hit : hits)
        drawn.push_back(hit.PictureIndex);
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(context.Failures.isEmpty());
}

// Hands over each picture it is asked for, prepared as the renderer would, and notes the jobs.
class RecordingSupply : public TPictureSupply {
public:
    std::optional<TPreparedPicture> Take(const TPictureJob& job) override {
        asked.push_back(job);
        return PreparePicture(job, nullptr);
    }
    std::vector<TPictureJob> asked;
};

// The outputs prepare pictures ahead from the planned jobs, which serve only when they are
// what the renderer then asks for, cell by cell; what the supply hands over is drawn as the
// renderer's own would be.
TEST(RenderPage, PlannedPicturesAreTheOnesTheRendererAsksForInOrder) {
    TempFolder folder;
    TLayoutSettings s = Plain(3, 2);
    s.Spacing = 5;
    s.PictureBorder = 1;
    s.TextPH1 = QStringLiteral("Header");
    s.TextCH1 = QStringLiteral("\\f");
    s.TextCF2 = QStringLiteral("\\f");
    TPictureList list;
    for (int i = 0; i < 5; ++i)
        list.append(
            Picture(Quarters(folder, QStringLiteral("p%1.png").arg(i), 120 + 30 * i, 160 - 10 * i),
                    120 + 30 * i, 160 - 10 * i));
    list.insert(2, Blank());
    TPageGrid grid;
    int32_t lastPage = 0;
    PaginatePictures(list, s.Columns, s.Rows, grid, lastPage);
    const TRect page{0, 0, 600, 400};
    QImage drawn[2];
    std::vector<TPictureJob> planned;
    RecordingSupply supply;
    for (int withSupply = 0; withSupply < 2; ++withSupply) {
        TRenderContext context(s, list, grid, lastPage);
        drawn[withSupply] = Canvas(600, 400, 96);
        QPainter painter(&drawn[withSupply]);
        if (withSupply) {
            planned = PlanPagePictures(painter, page, 0, TRenderTarget::Pdf, Qt::white, context);
            context.Supply = &supply;
        }
        RenderPage(painter, page, 0, TRenderTarget::Pdf, Qt::white, context);
    }
    EXPECT_EQ(planned.size(), 5u);
    EXPECT_TRUE(supply.asked == planned);
    EXPECT_EQ(drawn[1], drawn[0]);
}

TEST(RenderPage, ParallelAndSequentialDrawingsAreTheSameAndTheCacheIsReused) {
    TempFolder folder;
    TLayoutSettings s = Plain(3, 2);
    s.Spacing = 5;
    s.DropShadow = true;
    s.TextCF2 = QStringLiteral("\\f");
    TPictureList list;
    for (int i = 0; i < 6; ++i)
        list.append(
            Picture(Quarters(folder, QStringLiteral("p%1.png").arg(i), 120 + 20 * i, 90 + 10 * i),
                    120 + 20 * i, 90 + 10 * i));
    QImage drawn[2];
    for (int parallel = 0; parallel < 2; ++parallel) {
        Rendered r;
        r.list = list;
        r.image = Canvas(600, 400, 96);
        RenderInto(r, s, TRect{0, 0, 600, 400}, TRenderTarget::Image, 300, QSize(2480, 3508),
                   parallel == 1);
        drawn[parallel] = r.image;
    }
    EXPECT_EQ(drawn[0], drawn[1]);

    TPictureCache cache;
    TPageGrid grid;
    int32_t lastPage = 0;
    PaginatePictures(list, s.Columns, s.Rows, grid, lastPage);
    for (int pass = 0; pass < 2; ++pass) {
        TRenderContext context(s, list, grid, lastPage);
        context.Cache = &cache;
        QImage image = Canvas(600, 400, 96);
        QPainter painter(&image);
        RenderPage(painter, TRect{0, 0, 600, 400}, 0, TRenderTarget::Preview, Qt::white, context);
        painter.end();
        EXPECT_EQ(image, drawn[0]) << "pass " << pass;
        EXPECT_EQ(cache.count(), 6);
    }
}

// A photo-like picture: smooth gradients under a gentle pattern, as JPEG.
QString Photo(const TempFolder& folder, const QString& name, int w, int h, int seed = 0) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double wave = 10.0 * std::sin((x + 3 * y + 40 * seed) / 60.0);
            line[x] =
                qRgb(std::clamp(int(40 + 170.0 * x / w + wave), 0, 255),
                     std::clamp(int(60 + 150.0 * y / h + wave), 0, 255),
                     std::clamp(int(200 - 120.0 * (x + y) / (w + h) + seed * 7 + wave), 0, 255));
        }
    }
    const QString path = folder.file(name);
    EXPECT_TRUE(image.save(path, "JPEG", 95));
    return path;
}

// On a target that scales bitmaps on the page, a decode within the slack of the picture's
// rectangle is kept as decoded; one far from it, and every decode for a pixel target, is
// brought to the rectangle.
TEST(PreparePicture, AVectorTargetKeepsADecodeThatCoversItsRectangleClosely) {
    TempFolder folder;
    const QString path = Photo(folder, QStringLiteral("photo.jpg"), 1600, 1200);
    const struct {
        const char* what;
        TRect area;
        bool scaledOnPage;
        QSize bitmap;
        QSize picture;
    } cases[] = {
        {"1/4 is 1.3 % over", {0, 0, 395, 300}, true, {400, 300}, {395, 296}},
        {"the same for pixels", {0, 0, 395, 300}, false, {395, 296}, {395, 296}},
        {"1/4 is 5.3 % over", {0, 0, 380, 290}, true, {400, 300}, {380, 285}},
        {"1/4 is 9 % over", {0, 0, 367, 280}, true, {367, 275}, {367, 275}},
        {"1/4 is a third over", {0, 0, 300, 230}, true, {300, 225}, {300, 225}},
        {"1/2 exactly", {0, 0, 800, 700}, true, {800, 600}, {800, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TPictureJob job;
        job.FileName = path;
        job.StoredWidth = 1600;
        job.StoredHeight = 1200;
        job.Area = c.area;
        job.ScaledOnPage = c.scaledOnPage;
        const TPreparedPicture prepared = PreparePicture(job, nullptr);
        EXPECT_TRUE(prepared.Error.isEmpty()) << qPrintable(prepared.Error);
        EXPECT_EQ(prepared.Bitmap.size(), c.bitmap);
        EXPECT_EQ(prepared.Picture.width(), c.picture.width());
        EXPECT_EQ(prepared.Picture.height(), c.picture.height());
        EXPECT_EQ(prepared.DrawRect, prepared.Picture);
    }

    // The plan says which targets scale on the page.
    TLayoutSettings s = Plain(1, 1);
    TPictureList list{Picture(path, 1600, 1200)};
    TPageGrid grid;
    int32_t lastPage = 0;
    PaginatePictures(list, s.Columns, s.Rows, grid, lastPage);
    const TRenderContext context(s, list, grid, lastPage);
    for (const auto& [target, scaled] :
         {std::pair{TRenderTarget::Pdf, true}, std::pair{TRenderTarget::Printer, true},
          std::pair{TRenderTarget::Image, false}, std::pair{TRenderTarget::Preview, false}}) {
        QImage canvas = Canvas(400, 300, 96);
        QPainter painter(&canvas);
        const std::vector<TPictureJob> jobs =
            PlanPagePictures(painter, TRect{0, 0, 400, 300}, 0, target, Qt::white, context);
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].ScaledOnPage, scaled) << int(target);
    }
}

// The pipeline hands over, in drawing order, what its workers prepared for the planned jobs,
// the same as the renderer would have prepared; a job it skipped past or never planned is
// left to the renderer.
// A job for a PDF writer that takes finished data hands over JPEG data instead of a bitmap:
// encoded from the prepared bitmap (in grey when asked), or the file's own data where the
// file covers the rectangle closely and needs no turn, shadow or colour change.
TEST(PreparePicture, EncodedJobsHandOverJpegData) {
    TempFolder folder;
    const QString large = Photo(folder, QStringLiteral("large.jpg"), 1600, 1200);
    const QString small = Photo(folder, QStringLiteral("small.jpg"), 400, 300);
    const struct {
        const char* what;
        QString file;
        bool grey;
        bool shadow;
        int rotation;
        QSize size;
        int components;
        bool asStored;
    } cases[] = {
        {"decoded at 1/4, kept", large, false, false, 0, {400, 300}, 3, false},
        {"in grey", large, true, false, 0, {400, 300}, 1, false},
        {"the file fits", small, false, false, 0, {400, 300}, 3, true},
        {"the file fits, but grey is asked", small, true, false, 0, {400, 300}, 1, false},
        {"the file fits, but turned", small, false, false, 2, {400, 300}, 3, false},
        {"the file fits, but shadowed", small, false, true, 0, {414, 314}, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TPictureJob job;
        job.FileName = c.file;
        job.Area = {0, 0, 395, 300};
        job.ScaledOnPage = true;
        job.Encode = true;
        job.Grey = c.grey;
        job.Rotation = c.rotation;
        job.Shadow = c.shadow;
        job.Extent = c.shadow ? 7 : 0;
        job.Resolution = 72;
        job.Background = Qt::white;
        const TPreparedPicture prepared = PreparePicture(job, nullptr);
        EXPECT_TRUE(prepared.Error.isEmpty()) << qPrintable(prepared.Error);
        EXPECT_TRUE(prepared.Bitmap.isNull());
        EXPECT_EQ(QSize(prepared.Jpeg.width, prepared.Jpeg.height), c.size);
        EXPECT_EQ(prepared.Jpeg.components, c.components);
        QFile file(c.file);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(prepared.Jpeg.bytes == file.readAll(), c.asStored);
        const QImage decoded = QImage::fromData(prepared.Jpeg.bytes, "JPEG");
        EXPECT_EQ(decoded.size(), c.size);
    }
}

TEST(PagePipeline, HandsOverThePlannedPicturesAndLeavesTheRestToTheRenderer) {
    TempFolder folder;
    std::vector<TPictureJob> jobs;
    for (int i = 0; i < 12; ++i) {
        TPictureJob job;
        job.FileName = Photo(folder, QStringLiteral("p%1.jpg").arg(i), 320, 240, i);
        job.StoredWidth = 320;
        job.StoredHeight = 240;
        job.Area = TRect{0, 0, 78 + i, 60};
        job.ScaledOnPage = true;
        jobs.push_back(job);
    }
    TPictureJob missing = jobs[5];
    missing.FileName = folder.file(QStringLiteral("gone.jpg"));
    jobs[5] = missing;
    TPictureJob unplanned = jobs[0];
    unplanned.Area = TRect{0, 0, 50, 50};

    TPagePipeline pipeline(jobs, nullptr);
    for (const int i : {0, 1, 3, 5, 6}) {
        SCOPED_TRACE(i);
        const std::optional<TPreparedPicture> taken = pipeline.Take(jobs[size_t(i)]);
        ASSERT_TRUE(taken.has_value());
        const TPreparedPicture own = PreparePicture(jobs[size_t(i)], nullptr);
        EXPECT_EQ(taken->Bitmap, own.Bitmap);
        EXPECT_EQ(taken->DrawRect, own.DrawRect);
        EXPECT_EQ(taken->Error, own.Error);
    }
    EXPECT_FALSE(pipeline.Take(jobs[5]).has_value()) << "taken once only";
    EXPECT_FALSE(pipeline.Take(jobs[2]).has_value()) << "skipped past";
    EXPECT_FALSE(pipeline.Take(unplanned).has_value());
    EXPECT_TRUE(pipeline.Take(jobs[7]).has_value());
    // The rest is still queued or running when the pipeline goes.
}

// Runs a command-line tool and hands back its standard output; empty when it failed.
QByteArray RunTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// Every picture brought to its rectangle's size, as the pixel targets draw them: the PDF as
// it was before decodes within the slack were kept.
class ExactSupply : public TPictureSupply {
public:
    std::optional<TPreparedPicture> Take(const TPictureJob& job) override {
        TPictureJob exact = job;
        exact.ScaledOnPage = false;
        return PreparePicture(exact, nullptr);
    }
};

// The page of a PDF read back at a resolution, as pdftoppm draws it.
QImage ReadPdfPage(const QString& pdf, int dpi) {
    const QString base = pdf + QStringLiteral(".page");
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), pdf, base});
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// Mean absolute difference of two pictures of the same size, as a fraction of full scale.
double MeanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height() * 255.0);
}

// The PDF keeps each picture as decoded when that is within the slack of its rectangle, where
// the pixel targets resample it to the rectangle. Read back at the output's resolution, the
// page must be the page as it was (every picture resampled) and the image output's page, and
// no picture may be embedded with fewer pixels than its rectangle has.
TEST(RenderPage, ThePdfPageStaysThePageItWasAndNoPictureIsEmbeddedSmaller) {
    TempFolder folder;
    // 2 x 2 cells of 395 x 300 at 144 dpi: photos of 1600 x 1200 fit at 395 x 296, which a
    // 1/4 decode (400 x 300) covers 1.3 % over; a 1,200 x 900 photo fits the same rectangle
    // only from 600 x 450 (1/2), which is resampled on every target.
    constexpr int Dpi = 144, Width = 790, Height = 600;
    TLayoutSettings s = Plain(2, 2);
    TPictureList list;
    for (int i = 0; i < 3; ++i)
        list.append(
            Picture(Photo(folder, QStringLiteral("p%1.jpg").arg(i), 1600, 1200, i), 1600, 1200));
    list.append(Picture(Photo(folder, QStringLiteral("p3.jpg"), 1200, 900, 3), 1200, 900));
    TPageGrid grid;
    int32_t lastPage = 0;
    PaginatePictures(list, s.Columns, s.Rows, grid, lastPage);
    const TRect page{0, 0, Width, Height};

    Rendered pixels;
    pixels.list = list;
    pixels.image = Canvas(Width, Height, Dpi);
    RenderInto(pixels, s, page, TRenderTarget::Image, Dpi, QSize(Width, Height));
    ASSERT_TRUE(pixels.failures.isEmpty());

    const auto writePdf = [&](const QString& name, TPictureSupply* supply) {
        const QString pdf = folder.file(name);
        QPdfWriter writer(pdf);
        writer.setResolution(Dpi);
        writer.setPageLayout(
            QPageLayout(QPageSize(QSizeF(Width * 72.0 / Dpi, Height * 72.0 / Dpi), QPageSize::Point,
                                  QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        TRenderContext context(s, list, grid, lastPage);
        context.Supply = supply;
        RenderPage(painter, page, 0, TRenderTarget::Pdf, Qt::white, context);
        EXPECT_TRUE(context.Failures.isEmpty());
        return pdf;
    };
    ExactSupply exact;
    const QString before = writePdf(QStringLiteral("before.pdf"), &exact);
    const QString after = writePdf(QStringLiteral("after.pdf"), nullptr);

    const QList<QByteArray> images =
        RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), after}).split('\n');
    int embedded = 0, asDecoded = 0;
    for (const QByteArray& line : images.mid(2)) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 14)
            continue;
        ++embedded;
        asDecoded += fields[3] == "400";
        // x-ppi and y-ppi: the picture's pixels per inch as placed on the page.
        EXPECT_GE(fields[12].toInt(), Dpi) << line.constData();
        EXPECT_GE(fields[13].toInt(), Dpi) << line.constData();
    }
    EXPECT_EQ(embedded, 4);
    EXPECT_EQ(asDecoded, 3);

    const QImage was = ReadPdfPage(before, Dpi), is = ReadPdfPage(after, Dpi);
    ASSERT_EQ(was.size(), QSize(Width, Height));
    ASSERT_EQ(is.size(), QSize(Width, Height));
    EXPECT_LT(MeanDifference(is, was), 0.01);
    EXPECT_LT(MeanDifference(is, pixels.image), 0.01);
}

// The pictures go into the PDF as JPEG data that the workers encoded (or as the file's own
// data where that fits the picture's rectangle closely); Qt's writer only draws stand-ins,
// and the device puts each picture's object in place of its stand-in. The file must stay a
// valid PDF, every picture must be there at the size it was prepared at, and the page read
// back must be the page Qt's own embedding makes (labels, frames and shadows included),
// within what JPEG encoding changes.
TEST(RenderPage, PicturesPlacedAsFinishedDataKeepThePage) {
    TempFolder folder;
    constexpr int Dpi = 144, Width = 790, Height = 620;
    struct Case {
        const char* name;
        bool shadow;
        int border;
    };
    for (const Case& c : {Case{"frames", false, 1}, Case{"shadows", true, 1}}) {
        SCOPED_TRACE(c.name);
        TLayoutSettings s = Plain(2, 2);
        s.TextCH1 = QStringLiteral("\\F");
        s.TextCF2 = QStringLiteral("footer");
        s.TextPH1 = QStringLiteral("page header");
        s.PictureBorder = c.border;
        s.DropShadow = c.shadow;
        TPictureList list;
        // Each picture's rectangle is 324 x 243 without shadows. Decoded at 1/4 (330 x 248),
        // within the slack: kept as decoded.
        for (int i = 0; i < 2; ++i)
            list.append(
                Picture(Photo(folder, QStringLiteral("p%1.jpg").arg(i), 1320, 990, i), 1320, 990));
        // Decoded at 1/2 (600 x 450) and resampled to its rectangle.
        list.append(Picture(Photo(folder, QStringLiteral("p2.jpg"), 1200, 900, 2), 1200, 900));
        // The file itself covers its rectangle closely: without a shadow it goes in as stored.
        const QString asStored = Photo(folder, QStringLiteral("p3.jpg"), 330, 247, 3);
        list.append(Picture(asStored, 330, 247));
        TPageGrid grid;
        int32_t lastPage = 0;
        PaginatePictures(list, s.Columns, s.Rows, grid, lastPage);
        const TRect page{0, 0, Width, Height};

        const auto writePdf = [&](const QString& name, bool finished) {
            const QString pdf = folder.file(name);
            QFile file(pdf);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            TPdfPictureDevice device(&file);
            device.open(QIODevice::WriteOnly);
            {
                QPdfWriter writer(finished ? static_cast<QIODevice*>(&device) : &file);
                writer.setResolution(Dpi);
                writer.setPageLayout(
                    QPageLayout(QPageSize(QSizeF(Width * 72.0 / Dpi, Height * 72.0 / Dpi),
                                          QPageSize::Point, QString(), QPageSize::ExactMatch),
                                QPageLayout::Portrait, QMarginsF()));
                QPainter painter(&writer);
                TRenderContext context(s, list, grid, lastPage);
                context.PdfPictures = finished ? &device : nullptr;
                RenderPage(painter, page, 0, TRenderTarget::Pdf, Qt::white, context);
                EXPECT_TRUE(context.Failures.isEmpty());
                device.BeginEnd();
                painter.end();
                EXPECT_TRUE(device.FinishEnd());
            }
            EXPECT_EQ(device.Placed(), finished ? 4 : 0);
            return pdf;
        };
        const QString before = writePdf(QStringLiteral("before-%1.pdf").arg(c.name), false);
        const QString after = writePdf(QStringLiteral("after-%1.pdf").arg(c.name), true);

        EXPECT_EQ(QProcess::execute(QStringLiteral("qpdf"), {QStringLiteral("--check"), after}), 0);
        QStringList sizes;
        for (const QByteArray& line :
             RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), after})
                 .split('\n')
                 .mid(2)) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() >= 14)
                sizes << QString::fromLatin1(fields[3] + 'x' + fields[4] + ' ' + fields[8]);
        }
        // Shadows widen each bitmap by the shadow's margin; without them the decodes stay
        // as decoded (p0, p1), are resampled (p2), or are the file (p3).
        if (c.shadow)
            EXPECT_EQ(sizes.size(), 4) << sizes.join(QLatin1Char(',')).toStdString();
        else
            EXPECT_EQ(sizes.join(QLatin1Char(',')).toStdString(),
                      "330x248 jpeg,330x248 jpeg,324x243 jpeg,330x247 jpeg");
        QFile written(after), stored(asStored);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly) && stored.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll().contains(stored.readAll()), !c.shadow);

        const QImage was = ReadPdfPage(before, Dpi), is = ReadPdfPage(after, Dpi);
        ASSERT_EQ(was.size(), QSize(Width, Height));
        ASSERT_EQ(is.size(), QSize(Width, Height));
        EXPECT_LT(MeanDifference(is, was), 0.01);
    }
}

} // namespace
