#include "Common/foundation/CurveInterpolator.h"

#include "Platform/windows/Gdi.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

namespace curve_draw_test {

namespace
{
// A 40 x 40 black top-down DIB section selected into a memory DC.
class CurveHandles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        BITMAPINFO bi{};
        bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 40, -40, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        dc = CreateCompatibleDC(nullptr);
        ASSERT_NE(dc, nullptr);
        oldBitmap = SelectObject(dc, bitmap);
    }
    void TearDown() override
    {
        SelectObject(dc, oldBitmap);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }

    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ oldBitmap = nullptr;
};

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
} // namespace

TEST_F(CurveHandles, drawEachHandleAsAnOutlineInTheColourOfItsState)
{
    CCurvePointList list;
    list.Insert(8, 8);
    list.Insert(20, 20);
    list.Insert(32, 32);
    list.At(0).endPoint = 1;
    list.At(2).endPoint = 1;
    list.At(2).selected = 1; // selected wins over end point
    list.Draw(dc);

    struct Case
    {
        int cx, cy;
        COLORREF colour;
    };
    const Case cases[] = {{8, 8, kYellow}, {20, 20, kWhite}, {32, 32, kBlue}};
    for (const auto& c : cases)
    {
        // The four corners and the middle of each side of the 7 x 7 square.
        const POINT outline[] = {{c.cx - 3, c.cy - 3}, {c.cx + 3, c.cy - 3}, {c.cx + 3, c.cy + 3},
                                 {c.cx - 3, c.cy + 3}, {c.cx, c.cy - 3},     {c.cx + 3, c.cy},
                                 {c.cx, c.cy + 3},     {c.cx - 3, c.cy}};
        for (const POINT& p : outline)
            EXPECT_EQ(GetPixel(dc, p.x, p.y), c.colour) << c.cx << " at " << p.x << "," << p.y;
        // Inside and just outside stay untouched.
        const POINT untouched[] = {{c.cx, c.cy}, {c.cx - 2, c.cy - 2}, {c.cx + 2, c.cy + 2},
                                   {c.cx - 4, c.cy}, {c.cx + 4, c.cy},  {c.cx, c.cy + 4}};
        for (const POINT& p : untouched)
            EXPECT_EQ(GetPixel(dc, p.x, p.y), kBlack) << c.cx << " at " << p.x << "," << p.y;
    }
}

TEST_F(CurveHandles, drawFollowsAMovedHandleAndKeepsTheContextsPen)
{
    CCurvePointList list;
    list.Insert(10, 10);
    list.At(0).MoveTo(25, 15);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ before = SelectObject(dc, red);
    MoveToEx(dc, 1, 1, nullptr);
    list.Draw(dc);

    EXPECT_EQ(GetPixel(dc, 22, 12), kWhite);
    EXPECT_EQ(GetPixel(dc, 28, 18), kWhite);
    EXPECT_EQ(GetPixel(dc, 7, 7), kBlack); // where it was before the move

    // The caller's pen and position still draw as before.
    LineTo(dc, 1, 5);
    EXPECT_EQ(GetPixel(dc, 1, 3), RGB(255, 0, 0));
    SelectObject(dc, before);
    DeleteObject(red);
}

TEST_F(CurveHandles, anEmptyListOrNoContextDrawsNothing)
{
    CCurvePointList list;
    list.Draw(dc);
    list.Insert(5, 5);
    list.Draw(nullptr);
    for (int y = 0; y < 40; y += 3)
        for (int x = 0; x < 40; x += 3)
            ASSERT_EQ(GetPixel(dc, x, y), kBlack) << x << "," << y;
}

} // namespace curve_draw_test
