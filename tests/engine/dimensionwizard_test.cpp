/*
 * Tests TDimensionWizard, which turns a cell size typed in inches or millimetres into column and
 * row counts and a spacing over the available pixels. Start takes a TDimensionInput and the unit
 * and shows the measured cell. Each SizeEntered parses text with the wizard's locale and
 * recalculates one side, and SetInches shows the sizes again in the other unit. OK is enabled only
 * after an entry that changes the shown value and fits at least one cell. Number formatting, the
 * key filter and the maximum-area rule are checked too.
 */
#include "engine/dimensionwizard.h"

#include <gtest/gtest.h>

namespace {

// A 300 dpi target with 2000 x 3000 pixels for the grid and cells of 600 x 900.
TDimensionInput Page300() {
    return {300, 300, 2000, 3000, 600, 900};
}

TDimensionWizard Started(const TDimensionInput& input, bool inches = true,
                         const QLocale& locale = QLocale::c()) {
    // The wizard is returned by value, so each call to Started gives a fresh state.
    TDimensionWizard wizard(locale);
    wizard.Start(input, inches);
    return wizard;
}

TEST(DimensionWizard, OpensOnTheMeasuredCellWithOkDisabled) {
    const TDimensionWizard w = Started(Page300());
    // Opened on Page300 the wizard shows 600 / 300 = 2 and 900 / 300 = 3 inches, and 2000 / 600
    // and 3000 / 900 both round down to 3.
    EXPECT_EQ(w.SizeText(TCellSide::Width), QStringLiteral("2"));
    EXPECT_EQ(w.SizeText(TCellSide::Height), QStringLiteral("3"));
    EXPECT_EQ(w.ColCount, 3);
    EXPECT_EQ(w.RowCount, 3);
    EXPECT_FALSE(w.OkEnabled()) << "the layout fits, but nothing was entered yet";
    EXPECT_DOUBLE_EQ(w.AvailWidthInches(), 2000.0 / 300.0);
}

// RecalcGrid: wanted size in inches (at 300 dpi) -> columns and spacing over 2000 pixels.
struct GridCase {
    const char* width;
    int columns;
    const char* spacing; // as shown; "-" when exceeded
};

TEST(DimensionWizard, RecalcGridTable) {
    const GridCase cases[] = {
        {"2.0001", 3, "4.95"}, // 600 px in slots of 666: (1 - 600/666) x 50
        {"2.5", 2, "12.5"},    // 750 px in slots of 1000
        {"1.6", 4, "2"},       // 480 px in slots of 500
        {"3.3333", 2, "0"},    // 1000 px exactly: 2 columns and no spacing
        {"6.6667", 1, "0"},    // 2000 px: exactly one
        {"6.67", 0, "-"},      // 2001 px: wider than the area
        {"0.001", 0, "-"},     // rounds to 0 px: no cell
        {"0", 0, "-"},         {"99999999999999", 0, "-"}, // far beyond any count, no overflow
    };
    for (const GridCase& c : cases) {
        TDimensionWizard w = Started(Page300());
        w.SizeEntered(TCellSide::Width, QString::fromLatin1(c.width));
        // A negative column count is folded into 0, so each case only pins whether cells fit; the
        // spacing is compared only when the width is not exceeded.
        EXPECT_EQ(w.ColCount < 0 ? 0 : w.ColCount, c.columns) << c.width;
        EXPECT_EQ(w.WidthExceeded() ? QStringLiteral("-") : FormatPercent(w.SpacingX, QLocale::c()),
                  QString::fromLatin1(c.spacing))
            << c.width;
        // OK follows the column count alone because the height keeps its shown 3 inches and 3
        // rows.
        EXPECT_EQ(w.OkEnabled(), c.columns > 0) << c.width;
        EXPECT_EQ(w.RowCount, 3) << "the height is judged apart";
    }
}

TEST(DimensionWizard, ExactlyFittingCellsHaveNoSpacing) {
    // At 100 dpi, 2.5 inches are 250 pixels, four of which fill 1000 exactly, and 5 inches are
    // 500, two of which fill it; cells that fill the area leave zero spacing and still enable OK.
    TDimensionWizard w = Started({100, 100, 1000, 1000, 10, 10});
    w.SizeEntered(TCellSide::Width, QStringLiteral("2.5"));
    w.SizeEntered(TCellSide::Height, QStringLiteral("5"));
    EXPECT_EQ(w.ColCount, 4);
    EXPECT_EQ(w.RowCount, 2);
    EXPECT_DOUBLE_EQ(w.SpacingX, 0.0);
    EXPECT_DOUBLE_EQ(w.SpacingY, 0.0);
    EXPECT_TRUE(w.OkEnabled());
}

// What typing into a box does: text -> whether OK is enabled and the width in inches kept.
TEST(DimensionWizard, EntryTable) {
    const struct {
        const char* text;
        bool ok;
        double widthInch;
    } cases[] = {
        {"2.5", true, 2.5},    {"2.50", true, 2.5},
        {"2", false, 2.0},                          // the shown value: nothing happens
        {"2.00", false, 2.0},  {"", false, 2.0},    // no number: ignored
        {"1.2.3", false, 2.0}, {"2,5", false, 2.0}, // the other separator
        {"inf", false, 2.0},
    };
    // Each case starts from a new wizard showing 2 inches; text that does not parse as a number in
    // the C locale leaves CellWidthInch at 2.
    for (const auto& c : cases) {
        TDimensionWizard w = Started(Page300());
        w.SizeEntered(TCellSide::Width, QString::fromLatin1(c.text));
        EXPECT_EQ(w.OkEnabled(), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(w.CellWidthInch, c.widthInch) << c.text;
    }
}

TEST(DimensionWizard, OkAppliesOnlyTheGridForTheSizeOnView) {
    TDimensionWizard w = Started(Page300());
    w.SizeEntered(TCellSide::Width, QStringLiteral("2.5"));
    ASSERT_TRUE(w.OkEnabled());
    w.SizeEntered(TCellSide::Width, QString()); // the box emptied: the grid is not the box's
    EXPECT_FALSE(w.OkEnabled());
    w.SizeEntered(TCellSide::Width, QStringLiteral("2.5"));
    // Entering the same number again enables OK and gives the 2 columns that 750 pixels allow in
    // 2000.
    EXPECT_TRUE(w.OkEnabled());
    EXPECT_EQ(w.ColCount, 2);
}

TEST(DimensionWizard, CommaLocaleReadsCommaAndIgnoresPoint) {
    TDimensionWizard w = Started(Page300(), true, QLocale(QLocale::German, QLocale::Germany));
    // In the German locale the point is a group separator, so "1.6" is not taken and the width
    // stays at the opened 2 inches.
    w.SizeEntered(TCellSide::Width, QStringLiteral("1.6"));
    EXPECT_DOUBLE_EQ(w.CellWidthInch, 2.0) << "not 16 inches";
    w.SizeEntered(TCellSide::Width, QStringLiteral("1,6"));
    EXPECT_DOUBLE_EQ(w.CellWidthInch, 1.6);
    EXPECT_EQ(w.SizeText(TCellSide::Width), QStringLiteral("1,6"));
}

// Unit switches: the same size in the other unit; counts and OK stay for sizes the display
// holds in full.
TEST(DimensionWizard, UnitSwitchTable) {
    const struct {
        bool startInches;
        const char* typed;
        const char* shownAfterSwitch;
        bool okAfter;
    } cases[] = {
        {true, "3.5", "88.9", true},
        {true, "2", "50.8", false}, // only switched: still nothing entered
        {false, "88.9", "3.5", true},
        {false, "50", "1.97", true},
    };
    for (const auto& c : cases) {
        // Counts and spacing are saved before the unit flips. A millimetre size is the inch size
        // times 25.4, so 3.5 inches show as 88.9 and 50 mm as 1.97 inches, with the grid
        // unchanged.
        TDimensionWizard w = Started(Page300(), c.startInches);
        w.SizeEntered(TCellSide::Width, QString::fromLatin1(c.typed));
        const int columns = w.ColCount;
        const double spacing = w.SpacingX;
        w.SetInches(!c.startInches);
        EXPECT_EQ(w.SizeText(TCellSide::Width), QString::fromLatin1(c.shownAfterSwitch)) << c.typed;
        EXPECT_EQ(w.ColCount, columns) << c.typed;
        EXPECT_DOUBLE_EQ(w.SpacingX, spacing) << c.typed;
        EXPECT_EQ(w.OkEnabled(), c.okAfter) << c.typed;
    }
}

TEST(DimensionWizard, ASizeBeyondFourDigitsBecomesTheShownOne) {
    TDimensionWizard w = Started({300, 300, 4000000, 3000, 600, 900});
    w.SizeEntered(TCellSide::Width, QStringLiteral("123.46"));
    // Shown text keeps four significant digits, so 123.46 becomes 123.5 while the entered value
    // keeps all its digits.
    EXPECT_EQ(w.SizeText(TCellSide::Width), QStringLiteral("123.5"));
    EXPECT_DOUBLE_EQ(w.CellWidthInch, 123.46) << "typed text is taken as it is";
    // Millimetres show 123.46 × 25.4 = 3135.88 as 3136, and that text is entered as the new size.
    // 3136 / 25.4 inches at 300 dpi round to 37039 pixels, which gives the column count.
    w.SetInches(false);
    EXPECT_EQ(w.SizeText(TCellSide::Width), QStringLiteral("3136"));
    EXPECT_DOUBLE_EQ(w.CellWidthMM, 3136.0) << "the box's new text ran its change";
    EXPECT_EQ(w.ColCount, 4000000 / 37039);
    // Past four digits before the point the format turns to exponent form, still with four
    // significant digits; 7.996 rounds to 8 with no trailing zeros.
    EXPECT_EQ(FormatMillimetres(12345.6, QLocale::c()), QStringLiteral("1.235e+04"));
    EXPECT_EQ(FormatInches(7.996, QLocale::c()), QStringLiteral("8"));
}

TEST(DimensionWizard, NoResolutionOrNoMeasuredCellShowsExceededWithoutDividingByZero) {
    for (const TDimensionInput& input :
         {TDimensionInput{0, 0, 2000, 3000, 600, 900}, TDimensionInput{300, 300, 2000, 3000, 0, 0},
          TDimensionInput{300, 300, 0, 0, 0, 0}}) {
        TDimensionWizard w = Started(input);
        EXPECT_TRUE(w.WidthExceeded());
        EXPECT_TRUE(w.HeightExceeded());
        w.SizeEntered(TCellSide::Width, QStringLiteral("1"));
        w.SizeEntered(TCellSide::Height, QStringLiteral("1"));
        // Entering 1 inch fits a cell only where a dpi turns it into pixels and a width holds
        // them. In the second input, 300 pixels go 6 times into 2000, so only that input enables
        // OK.
        EXPECT_EQ(w.OkEnabled(), input.DpiX > 0 && input.AvailWidth > 0);
    }
}

TEST(DimensionWizard, MaximumAreaNeedsNoMarginAndNoPageText) {
    TLayoutSettings s = DefaultLayoutSettings();
    // With the three footer texts cleared the defaults qualify; any one header or footer text, or
    // a bottom margin, then rules the maximum area out.
    s.TextPF1 = s.TextPF2 = s.TextPF3 = QString();
    EXPECT_TRUE(MaximumAreaAvailable(s));
    for (QString TLayoutSettings::*text :
         {&TLayoutSettings::TextPH1, &TLayoutSettings::TextPH2, &TLayoutSettings::TextPF3}) {
        TLayoutSettings t = s;
        t.*text = QStringLiteral("x");
        EXPECT_FALSE(MaximumAreaAvailable(t));
    }
    s.MarginB = 1;
    EXPECT_FALSE(MaximumAreaAvailable(s));
}

TEST(DimensionWizard, KeyFilter) {
    // AcceptsKey is static and takes no locale, so both decimal separators are accepted along with
    // digits and backspace; letters, space, minus, 'e', tab and delete are not.
    for (const QChar c : QStringLiteral("0123456789.,\b"))
        EXPECT_TRUE(TDimensionWizard::AcceptsKey(c)) << int(c.unicode());
    for (const QChar c : QStringLiteral("a -e\t\x7f"))
        EXPECT_FALSE(TDimensionWizard::AcceptsKey(c)) << int(c.unicode());
}

} // namespace
