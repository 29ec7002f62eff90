/*
 * Turns a wanted picture size per cell into the columns, rows and spacing of the grid. Start
 * derives the first size from the measured cell pixels and the resolution, then feeds each side's
 * shown text back through SizeEntered, so that the stored size is exactly what the boxes display.
 * Every accepted size change runs RecalcGrid, which fits whole-pixel cells into the available
 * area. entered_ is set by RecalcGrid and cleared again at the end of Start, so OK waits for the
 * user; a per-side readable flag joins it and both counts in OkEnabled.
 */
#include "engine/dimensionwizard.h"

#include "engine/rounding.h"

#include <cmath>
#include <limits>

namespace {

constexpr double MillimetresPerInch = 25.4;

QString FormatRounded(double value, double scale, const QLocale& locale) {
    const double shown = RoundHalfEvenReal(value * scale) / scale;
    // A non-finite value gives empty text, which SizeEntered then reads as no number.
    if (!std::isfinite(shown))
        return {};
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(shown, 'g', 4);
}

// The inch value as the box shows it, to hundredths; SizeEntered compares typed numbers with this,
// not with the full value.
double ShownInches(double value) {
    return RoundHalfEvenReal(value * 100.0) / 100.0;
}

double ShownMillimetres(double value) {
    return RoundHalfEvenReal(value * 10.0) / 10.0;
}

// The wanted cell in whole target pixels, or 0 when it is none (not positive, not finite,
// no resolution) or wider than any count could hold.
int CellPixels(int dpi, double inches, int available) {
    const double pixels = RoundHalfEvenReal(static_cast<double>(dpi) * inches);
    // The negated test also rejects NaN. The upper bound keeps the cast to int in range, since a
    // larger cell could never fit anyway; with dpi 0 the product is 0 and the side counts as
    // exceeded.
    if (!(pixels >= 1.0) || pixels > static_cast<double>(available))
        return 0;
    return static_cast<int>(pixels);
}

// Columns (or rows) of the cell in the available pixels and the spacing that leaves the cell
// at its size; count 0 when none fits.
void FitCells(int available, int cell, int& count, double& spacing) {
    // With 0 cells the spacing is left as it was. Worked example: available 2400, cell 450 gives
    // count 5, slot 480, spacing (1 - 450/480) * 50 = 3.125.
    count = cell > 0 ? available / cell : 0;
    if (count <= 0)
        return;
    const int slot = available / count;
    spacing = (1.0 - static_cast<double>(cell) / static_cast<double>(slot)) * 50.0;
}

} // namespace

bool MaximumAreaAvailable(const TLayoutSettings& s) {
    const bool noMargin = s.MarginL <= 0 && s.MarginR <= 0 && s.MarginT <= 0 && s.MarginB <= 0;
    return noMargin && s.TextPH1.isEmpty() && s.TextPH2.isEmpty() && s.TextPH3.isEmpty() &&
           s.TextPF1.isEmpty() && s.TextPF2.isEmpty() && s.TextPF3.isEmpty();
}

QString FormatInches(double value, const QLocale& locale) {
    return FormatRounded(value, 100.0, locale);
}

QString FormatMillimetres(double value, const QLocale& locale) {
    return FormatRounded(value, 10.0, locale);
}

QString FormatPercent(double value, const QLocale& locale) {
    return FormatRounded(value, 100.0, locale);
}

TDimensionWizard::TDimensionWizard(QLocale locale) : locale_(std::move(locale)) {
    // "8.5" is no number where the separator is a comma, rather than 85.
    locale_.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
}

void TDimensionWizard::Start(const TDimensionInput& input, bool inches) {
    // Clearing the flags and the result first means that a failed parse or an exceeded side from
    // the previous showing cannot leak into this one.
    input_ = input;
    inches_ = inches;
    entered_ = false;
    widthReadable_ = heightReadable_ = true;
    ColCount = RowCount = 0;
    SpacingX = SpacingY = 0.0;
    // A resolution of 0 makes the size 0, so CellPixels later gives no cell and OK stays off.
    CellWidthInch = input.DpiX > 0 ? static_cast<double>(input.CellWidth) / input.DpiX : 0.0;
    CellHeightInch = input.DpiY > 0 ? static_cast<double>(input.CellHeight) / input.DpiY : 0.0;
    CellWidthMM = CellWidthInch * MillimetresPerInch;
    CellHeightMM = CellHeightInch * MillimetresPerInch;
    // ShowSizes may already recalculate when the shown text rounds away part of the measured size;
    // RecalcGrid runs afterwards anyway, so the grid always matches the start size.
    ShowSizes();
    RecalcGrid();
    // RecalcGrid set this to true; clearing it keeps OK disabled until the user enters a size.
    entered_ = false;
}

void TDimensionWizard::SetInches(bool inches) {
    if (inches == inches_)
        return;
    inches_ = inches;
    // No direct RecalcGrid here: the grid changes only when the text in the new unit reads back as
    // a different number.
    ShowSizes();
}

void TDimensionWizard::ShowSizes() {
    for (const TCellSide side : {TCellSide::Width, TCellSide::Height})
        SizeEntered(side, SizeText(side));
}

QString TDimensionWizard::SizeText(TCellSide side) const {
    const bool width = side == TCellSide::Width;
    if (inches_)
        return FormatInches(width ? CellWidthInch : CellHeightInch, locale_);
    return FormatMillimetres(width ? CellWidthMM : CellHeightMM, locale_);
}

void TDimensionWizard::SizeEntered(TCellSide side, const QString& text) {
    const bool width = side == TCellSide::Width;
    bool ok = false;
    const double number = locale_.toDouble(text, &ok);
    (width ? widthReadable_ : heightReadable_) = ok && std::isfinite(number);
    if (!(width ? widthReadable_ : heightReadable_))
        return;
    double& inch = width ? CellWidthInch : CellHeightInch;
    double& mm = width ? CellWidthMM : CellHeightMM;
    if (inches_) {
        // Re-entering the text the box already shows, as ShowSizes does, changes nothing and
        // starts no recalculation.
        if (number == ShownInches(inch))
            return;
        inch = number;
        // The other unit always follows from the number entered, so the inch and millimetre fields
        // stay in step.
        mm = number * MillimetresPerInch;
    } else {
        if (number == ShownMillimetres(mm))
            return;
        mm = number;
        inch = number / MillimetresPerInch;
    }
    RecalcGrid();
}

void TDimensionWizard::RecalcGrid() {
    entered_ = true;
    int columns = 0;
    int rows = 0;
    // Spacing is written straight into the members, so a side that no longer fits keeps its
    // previous spacing; only the counts drop to 0.
    FitCells(input_.AvailWidth, CellPixels(input_.DpiX, CellWidthInch, input_.AvailWidth), columns,
             SpacingX);
    FitCells(input_.AvailHeight, CellPixels(input_.DpiY, CellHeightInch, input_.AvailHeight), rows,
             SpacingY);
    ColCount = columns;
    RowCount = rows;
}

bool TDimensionWizard::OkEnabled() const {
    return entered_ && widthReadable_ && heightReadable_ && ColCount > 0 && RowCount > 0;
}

double TDimensionWizard::AvailWidthInches() const {
    return input_.DpiX > 0 ? static_cast<double>(input_.AvailWidth) / input_.DpiX : 0.0;
}

double TDimensionWizard::AvailHeightInches() const {
    return input_.DpiY > 0 ? static_cast<double>(input_.AvailHeight) / input_.DpiY : 0.0;
}

bool TDimensionWizard::AcceptsKey(QChar c) {
    // Both separators are let through because the locale decides which one reads as decimal; the
    // text is checked in SizeEntered.
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u'\b';
}
