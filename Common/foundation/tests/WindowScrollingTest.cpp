#include "Common/foundation/WindowScrolling.h"

#include "Platform/windows/Gdi.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/tests/HalvesWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace window_scrolling_test {

namespace
{
class ScrollAndInvalidate : public HalvesWindowTest
{
protected:
    void SetUp() override
    {
        HalvesWindowTest::SetUp();
        // Whatever is repainted from here on turns red.
        split = 1000;
    }
};
} // namespace

TEST_F(ScrollAndInvalidate, repaintsAtOnceTheBandsTheScrollUncovered)
{
    struct Case
    {
        int dx, dy;
        const RECT* scroll;
        RECT expectedPaint;
    };
    const RECT lowerPart{0, 10, 100, 50};
    const RECT inner{10, 10, 60, 50};
    const Case cases[] = {
        // The uncovered band is the band: just it.
        {-20, 0, nullptr, {80, 0, 100, 60}},
        {20, 0, nullptr, {0, 0, 20, 60}},
        {0, -15, nullptr, {0, 45, 100, 60}},
        // Inside a band of the whole client width: the whole band is repainted.
        {-20, 0, &lowerPart, {80, 0, 100, 60}},
        // Uncovered pixels outside the bands: the uncovered region is repainted.
        {-20, 0, &inner, {40, 10, 60, 50}},
    };
    for (const Case& c : cases)
    {
        painted.clear();
        ScrollWindowAndInvalidate(hwnd, c.dx, c.dy, c.scroll);
        // Painted before returning, without pumping.
        ASSERT_EQ(painted.size(), 1u) << c.dx << " " << c.dy;
        const RECT& p = painted[0];
        EXPECT_EQ(p.left, c.expectedPaint.left) << c.dx << " " << c.dy;
        EXPECT_EQ(p.top, c.expectedPaint.top) << c.dx << " " << c.dy;
        EXPECT_EQ(p.right, c.expectedPaint.right) << c.dx << " " << c.dy;
        EXPECT_EQ(p.bottom, c.expectedPaint.bottom) << c.dx << " " << c.dy;
        RECT due{};
        EXPECT_FALSE(GetUpdateRect(hwnd, &due, FALSE));
    }
}

TEST_F(ScrollAndInvalidate, keepsTheMovedPixelsAndPaintsTheBand)
{
    ScrollWindowAndInvalidate(hwnd, -20, 0, nullptr);
    win::test::Image image = win::test::RenderWindow(hwnd);
    EXPECT_EQ(image.At(29, 30), Red);
    EXPECT_EQ(image.At(30, 30), Blue); // the edge moved from 50 to 30
    EXPECT_EQ(image.At(79, 30), Blue);
    EXPECT_EQ(image.At(80, 30), Red);  // the band, repainted
}

TEST_F(ScrollAndInvalidate, ignoresABadWindow)
{
    HWND gone = CreateWindowExW(0, u"ScrollAndInvalidateHalves", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
    DestroyWindow(gone);
    painted.clear();
    ScrollWindowAndInvalidate(gone, 5, 5, nullptr);
    EXPECT_TRUE(painted.empty());
    win::test::Image image = win::test::RenderWindow(hwnd);
    EXPECT_EQ(image.At(49, 5), Red);
    EXPECT_EQ(image.At(50, 5), Blue);
}

} // namespace window_scrolling_test
