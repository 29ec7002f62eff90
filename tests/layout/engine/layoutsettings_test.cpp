/*
 * Pins the first-run values of the default layout settings: grid, spacing, header font, and footer
 * and header texts.
 */
#include "layout/engine/layoutsettings.h"

#include <gtest/gtest.h>

TEST(LayoutSettingsDefaults, FirstRunValues) {
    const TLayoutSettings s = DefaultLayoutSettings();
    EXPECT_EQ(s.Columns, 2);
    EXPECT_EQ(s.Rows, 3);
    EXPECT_EQ(s.Spacing, 10);
    EXPECT_EQ(s.FontPH.Name, "Arial Black");
    EXPECT_EQ(s.FontPH.Color, 255);
    EXPECT_EQ(s.TextPF2, "Printed &d");
    EXPECT_EQ(s.TextCF3, "\\F");
    EXPECT_TRUE(s.TextPH2.isEmpty());
}
