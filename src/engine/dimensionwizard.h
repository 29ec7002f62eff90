#pragma once

#include "engine/layoutsettings.h"

#include <QLocale>
#include <QString>

// The dimension wizard without its window: a wanted picture size per cell, in inches or
// millimetres, becomes the columns and rows that fit into the area available to the grid and
// the spacing that leaves each cell's picture area at that size.

// Shown numbers: inches and percentages to hundredths, millimetres to tenths, each with at
// most 4 significant digits (exponent notation beyond 4 integer digits), the locale's decimal
// separator and no thousands separator. Empty for a value that is not finite.
QString FormatInches(double value, const QLocale& locale);
QString FormatMillimetres(double value, const QLocale& locale);
QString FormatPercent(double value, const QLocale& locale);

// What the wizard starts from: the output target's resolution and what the last preview pass
// measured at it (target pixels).
// Whether the grid has the whole printable area: no margin and no page header or footer text.
bool MaximumAreaAvailable(const TLayoutSettings& settings);

struct TDimensionInput {
    int DpiX = 0;
    int DpiY = 0;
    int AvailWidth = 0;
    int AvailHeight = 0;
    int CellWidth = 0;
    int CellHeight = 0;
};

enum class TCellSide { Width, Height };

class TDimensionWizard {
public:
    explicit TDimensionWizard(QLocale locale = QLocale());

    // A fresh start at a showing: the starting size is the measured cell as the boxes show it
    // (SizeText), the grid is computed for it, and OK waits until the user enters another size.
    void Start(const TDimensionInput& input, bool inches);

    // The size as the box of that side shows it in the current unit.
    QString SizeText(TCellSide side) const;

    // A box's text changed (typed, pasted or set). A number that differs from the shown size
    // becomes the wanted size and the grid is computed again; an equal one changes nothing;
    // text that is no number leaves the size and disables OK until the box holds one again.
    void SizeEntered(TCellSide side, const QString& text);

    // Switches the unit; the boxes are then to show SizeText in it. A size that the display
    // cannot hold in full becomes the shown one, and the grid follows.
    void SetInches(bool inches);
    bool Inches() const { return inches_; }

    // Computes the grid for the wanted size. A side whose cell is no whole pixel, wider than
    // the available area or beyond any count is "exceeded": no count and no new spacing.
    void RecalcGrid();

    // The available area in the shown units.
    double AvailWidthInches() const;
    double AvailHeightInches() const;

    // Whether the character may be typed into a size box (digits, both separators, backspace).
    static bool AcceptsKey(QChar c);

    // The wanted size (millimetres = inches x 25.4).
    double CellWidthInch = 0.0;
    double CellHeightInch = 0.0;
    double CellWidthMM = 0.0;
    double CellHeightMM = 0.0;

    // The result; valid while OkEnabled().
    int ColCount = 0;
    int RowCount = 0;
    double SpacingX = 0.0;
    double SpacingY = 0.0;

    bool WidthExceeded() const { return ColCount <= 0; }
    bool HeightExceeded() const { return RowCount <= 0; }
    // OK applies the grid on view: the user entered a size since the start, both boxes hold a
    // number and both sides fit.
    bool OkEnabled() const;

    const TDimensionInput& Input() const { return input_; }
    const QLocale& Locale() const { return locale_; }

private:
    // The boxes take SizeText; what they show is what counts.
    void ShowSizes();

    QLocale locale_;
    TDimensionInput input_;
    bool inches_ = true;
    bool entered_ = false;
    bool widthReadable_ = true;
    bool heightReadable_ = true;
};
