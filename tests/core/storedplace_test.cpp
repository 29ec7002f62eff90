/*
 * Checks StoredWindowRect, which turns four stored 32-bit values into a QRect. It clamps each edge
 * into -M..M and each size into 0..M. A rectangle with every value at its largest therefore still
 * has right and bottom edges that fit in an int. The table covers values kept as stored, each
 * extreme, and negative sizes, which become zero.
 */
#include "core/storedplace.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

TEST(StoredWindowRect, BringsEveryStoredValueIntoRange) {
    constexpr int32_t M = 16777215; // the farthest a stored place or size may reach
    const struct {
        const char* what;
        int32_t left, top, width, height;
        QRect expected;
    } cases[] = {
        {"in range: as stored", 40, 30, 700, 500, QRect(40, 30, 700, 500)},
        {"off every screen, still in range", -3000, 20000, 400, 300, QRect(-3000, 20000, 400, 300)},
        {"the largest left edge with a width", INT_MAX, 0, 100, 100, QRect(M, 0, 100, 100)},
        {"the largest top edge with a height", 0, INT_MAX, 100, 100, QRect(0, M, 100, 100)},
        {"the smallest edges", INT_MIN, INT_MIN, 100, 100, QRect(-M, -M, 100, 100)},
        {"the largest sizes", 0, 0, INT_MAX, INT_MAX, QRect(0, 0, M, M)},
        {"negative sizes", 10, 10, -5, INT_MIN, QRect(10, 10, 0, 0)},
        {"everything at its largest", INT_MAX, INT_MAX, INT_MAX, INT_MAX, QRect(M, M, M, M)},
    };
    for (const auto& c : cases) {
        const QRect rect = StoredWindowRect(c.left, c.top, c.width, c.height);
        EXPECT_EQ(rect, c.expected) << c.what;
        // The edges that QRect works out are those of the exact sums: nothing wrapped round.
        EXPECT_EQ(rect.right(), int64_t{rect.left()} + rect.width() - 1) << c.what;
        EXPECT_EQ(rect.bottom(), int64_t{rect.top()} + rect.height() - 1) << c.what;
    }
}

} // namespace
