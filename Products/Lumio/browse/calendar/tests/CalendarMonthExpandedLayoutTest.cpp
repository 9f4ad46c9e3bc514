// The month page's grid for its drawing area: the large 4:3 page above
// 360 × 270 (bound by the height or the width), the square one below.
#include "Products/Lumio/browse/calendar/CalendarMonthExpandedCtrl.h"

#include <gtest/gtest.h>

namespace calendar_month_expanded_layout_test
{
TEST(CalendarMonthPageLayout, fitsTheGridToTheDrawingArea)
{
    struct Case
    {
        int width, height;
        bool large;
        int gridWidth, gridHeight, left, top, rows, firstWeekRow, inset;
    };
    // A least side of 100 (the month view's cell width).
    const Case cases[] = {
        {361, 271, true, 7 * (347 / 7), 7 * (261 / 7), (361 - 347) / 2, (271 - 261) / 2, 7, 1, 2},
        {360, 400, false, 7 * (350 / 7), 8 * (350 / 8), 5, 25, 8, 2, 1},
        {400, 270, false, 7 * (260 / 7), 8 * (260 / 8), 70, 5, 8, 2, 1},
        // Height-bound: 390 high, 518 wide; width-bound: 490 wide, 367 high.
        {800, 400, true, 7 * (518 / 7), 7 * (390 / 7), (800 - 518) / 2, 5, 7, 1, 2},
        {500, 600, true, 7 * (490 / 7), 7 * (367 / 7), 5, (600 - 367) / 2, 7, 1, 2},
        // Below the least side the square keeps it.
        {60, 50, false, 7 * (100 / 7), 8 * (100 / 8), -20, -25, 8, 2, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const ExpandedMonthLayout l = LayOutExpandedMonth(c.width, c.height, /*leastSide=*/100);
        EXPECT_EQ(l.large, c.large);
        EXPECT_EQ(l.GridWidth(), c.gridWidth);
        EXPECT_EQ(l.rows * l.rowHeight, c.gridHeight);
        EXPECT_EQ(l.left, c.left);
        EXPECT_EQ(l.top, c.top);
        EXPECT_EQ(l.rows, c.rows);
        EXPECT_EQ(l.firstWeekRow, c.firstWeekRow);
        EXPECT_EQ(l.inset, c.inset);
        EXPECT_EQ(l.firstWeekTop, l.top + l.firstWeekRow * l.rowHeight);
    }
}
} // namespace calendar_month_expanded_layout_test
