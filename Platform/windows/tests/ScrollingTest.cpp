#include "Platform/windows/Scrolling.h"

#include "Platform/windows/TestHarness.h"
#include "Platform/windows/tests/HalvesWindow.h"
#include "Platform/windows/Window.h"

#include <gtest/gtest.h>

#include <vector>

namespace scrolling_test {

namespace
{
using AScroll = HalvesWindowTest;

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
} // namespace

TEST_F(AScroll, movesThePixelsAndReportsTheUncoveredBandWithoutInvalidating)
{
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    RECT bounds{};
    EXPECT_EQ(ScrollWindowEx(hwnd, -20, 0, nullptr, nullptr, update, &bounds, 0), SIMPLEREGION);
    EXPECT_TRUE(SameRect(bounds, RECT{80, 0, 100, 60}));
    RECT box{};
    EXPECT_EQ(GetRgnBox(update, &box), SIMPLEREGION);
    EXPECT_TRUE(SameRect(box, RECT{80, 0, 100, 60}));
    RECT due{};
    EXPECT_FALSE(GetUpdateRect(hwnd, &due, FALSE));

    win::test::Image image = win::test::RenderWindow(hwnd);
    EXPECT_TRUE(painted.empty());
    EXPECT_EQ(image.At(29, 30), Red);
    EXPECT_EQ(image.At(30, 30), Blue);
    DeleteObject(update);
}

TEST_F(AScroll, invalidatesOnlyTheUncoveredPartWhenAsked)
{
    // A repaint of more than the uncovered band would show red over the moved blue.
    split = 1000;
    RECT bounds{};
    EXPECT_EQ(ScrollWindowEx(hwnd, -20, 0, nullptr, nullptr, nullptr, &bounds, SW_INVALIDATE), SIMPLEREGION);
    win::test::Image image = win::test::RenderWindow(hwnd);
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_TRUE(SameRect(painted[0], RECT{80, 0, 100, 60}));
    EXPECT_EQ(image.At(10, 10), Red);
    EXPECT_EQ(image.At(30, 10), Blue);
    EXPECT_EQ(image.At(79, 10), Blue);
    EXPECT_EQ(image.At(80, 10), Red);
    EXPECT_EQ(image.At(99, 59), Red);
}

TEST_F(AScroll, reportsTheKindOfTheUncoveredRegion)
{
    struct Case
    {
        int dx, dy;
        int kind;
        RECT bounds;
    };
    const Case cases[] = {
        {0, 0, NULLREGION, {0, 0, 0, 0}},
        {0, 15, SIMPLEREGION, {0, 0, 100, 15}},
        {-20, -10, COMPLEXREGION, {0, 0, 100, 60}},
        {300, 0, SIMPLEREGION, {0, 0, 100, 60}},
    };
    for (const Case& c : cases)
    {
        RECT bounds{-5, -5, -5, -5};
        EXPECT_EQ(ScrollWindowEx(hwnd, c.dx, c.dy, nullptr, nullptr, nullptr, &bounds, 0), c.kind) << c.dx << c.dy;
        EXPECT_TRUE(SameRect(bounds, c.bounds)) << c.dx << " " << c.dy;
    }
}

TEST_F(AScroll, keepsToTheScrollRectangleAndMovesPendingInvalidParts)
{
    RECT pending{0, 0, 10, 10};
    InvalidateRect(hwnd, &pending, FALSE);
    RECT area{0, 0, 60, 60};
    RECT bounds{};
    EXPECT_EQ(ScrollWindowEx(hwnd, 5, 5, &area, nullptr, nullptr, &bounds, 0), COMPLEXREGION);
    RECT due{};
    ASSERT_TRUE(GetUpdateRect(hwnd, &due, FALSE));
    EXPECT_TRUE(SameRect(due, RECT{5, 5, 15, 15}));
    split = 1000; // what repaints turns red
    win::test::Image image = win::test::RenderWindow(hwnd);
    EXPECT_EQ(image.At(55, 30), Blue);  // moved in from 50
    EXPECT_EQ(image.At(54, 30), Red);   // moved in from 49
    EXPECT_EQ(image.At(70, 30), Blue);  // outside the area, untouched
}

TEST_F(AScroll, movesChildrenOnlyWhenAskedAndRefusesABadWindow)
{
    HWND child = CreateWindowExW(0, u"LumioTestHalves", u"", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, hwnd, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    ScrollWindowEx(hwnd, 0, 5, nullptr, nullptr, nullptr, nullptr, 0);
    RECT r{};
    GetWindowRect(child, &r);
    EXPECT_EQ(r.top, 10);
    ScrollWindowEx(hwnd, 0, 5, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN);
    GetWindowRect(child, &r);
    EXPECT_EQ(r.top, 15);

    HWND gone = CreateWindowExW(0, u"LumioTestHalves", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    EXPECT_EQ(ScrollWindowEx(gone, 1, 1, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE), ERROR);
}

} // namespace scrolling_test
