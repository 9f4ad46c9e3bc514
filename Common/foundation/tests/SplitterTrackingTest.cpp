#include "Common/foundation/SplitterTracking.h"

#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

namespace splitter_tracking_test {

namespace
{
const COLORREF Paper = RGB(200, 200, 200);

LRESULT PaperProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT)
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH b = CreateSolidBrush(Paper);
        FillRect(dc, &ps.rcPaint, b);
        DeleteObject(b);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A 400 × 300 window at (50, 40) with a vertical splitter (6 × 300 at x 100)
// and a horizontal one (400 × 4 at y 150).
class ASplitter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        static ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = PaperProc;
            wc.lpszClassName = u"SplitterPaper";
            return RegisterClassW(&wc);
        }();
        ASSERT_NE(atom, 0);
        hwnd = CreateWindowExW(0, u"SplitterPaper", u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 50, 40, 400, 300,
                               nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        vertical = CreateWindowExW(0, u"SplitterPaper", u"", WS_CHILD | WS_VISIBLE, 100, 0, 6, 300, hwnd, nullptr,
                                   nullptr, nullptr);
        horizontal = CreateWindowExW(0, u"SplitterPaper", u"", WS_CHILD | WS_VISIBLE, 0, 150, 400, 4, hwnd, nullptr,
                                     nullptr, nullptr);
        ASSERT_NE(vertical, nullptr);
        ASSERT_NE(horizontal, nullptr);
        SetFocus(hwnd);
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        DestroyWindow(hwnd);
        win::test::PumpUntilIdle();
    }
    // Puts the pointer at a client point of the window.
    void PointAt(int x, int y)
    {
        POINT p = win::test::ScreenPoint(hwnd, x, y);
        SetCursorPos(p.x, p.y);
        win::test::PumpUntilIdle();
    }
    int CaptionTop() const { return GetSystemMetrics(SM_CYSIZE) + GetSystemMetrics(SM_CYBORDER); }

    HWND hwnd = nullptr;
    HWND vertical = nullptr;
    HWND horizontal = nullptr;
};
} // namespace

TEST_F(ASplitter, endedWithEnterWithoutMovingReturnsTheStartingCoordinate)
{
    struct Case
    {
        bool verticalBar;
        int x, y;
        int expected;
    };
    const Case cases[] = {{true, 103, 80, 103}, {false, 200, 170, 170}};
    for (const Case& c : cases)
    {
        PointAt(c.x, c.y);
        win::test::KeyDown(VK_RETURN);
        int result = TrackSplitter(hwnd, c.verticalBar ? vertical : horizontal, 0, 380, nullptr, nullptr);
        EXPECT_EQ(result, c.expected) << c.verticalBar;
        win::test::KeyUp(VK_RETURN);
        win::test::PumpUntilIdle();
    }
}

TEST_F(ASplitter, arrowKeysMoveTheBarByItsThickness)
{
    PointAt(103, 80);
    win::test::KeyDown(VK_RIGHT);
    win::test::KeyDown(VK_RIGHT);
    win::test::KeyDown(VK_LEFT);
    win::test::KeyDown(VK_RIGHT);
    win::test::KeyDown(VK_DOWN); // along a vertical bar: no change of the result
    win::test::KeyDown(VK_RETURN);
    EXPECT_EQ(TrackSplitter(hwnd, vertical, 0, 380, nullptr, nullptr), 103 + 2 * 6);

    PointAt(200, 170);
    win::test::KeyDown(VK_UP);
    win::test::KeyDown(VK_RETURN);
    EXPECT_EQ(TrackSplitter(hwnd, horizontal, 0, 280, nullptr, nullptr), 170 - 4);
}

TEST_F(ASplitter, releasingTheButtonEndsWhereTheMouseIs)
{
    PointAt(103, 80);
    win::test::MouseDown(win::test::ScreenPoint(hwnd, 103, 80));
    win::test::MouseMove(win::test::ScreenPoint(hwnd, 150, 90));
    win::test::MouseMove(win::test::ScreenPoint(hwnd, 240, 95));
    win::test::MouseUp(win::test::ScreenPoint(hwnd, 260, 95));
    EXPECT_EQ(TrackSplitter(hwnd, vertical, 0, 380, nullptr, nullptr), 260);
}

TEST_F(ASplitter, staysBetweenTheOffsets)
{
    struct Case
    {
        bool verticalBar;
        int startX, startY, moveX, moveY;
        int minOffset, maxOffset;
        int expected;
    };
    const int top = CaptionTop();
    const Case cases[] = {
        {true, 103, 80, 390, 80, 20, 300, 300},          // beyond the maximum
        {true, 103, 80, 2, 80, 20, 300, 20 + 6},         // before the minimum plus the thickness
        {false, 200, 170, 200, 290, 10, 200, top + 200}, // below the caption's height plus the maximum
        {false, 200, 170, 200, 0, 10, 200, top + 10 + 4},
    };
    for (const Case& c : cases)
    {
        PointAt(c.startX, c.startY);
        win::test::MouseMove(win::test::ScreenPoint(hwnd, c.moveX, c.moveY));
        win::test::KeyDown(VK_RETURN);
        int result =
            TrackSplitter(hwnd, c.verticalBar ? vertical : horizontal, c.minOffset, c.maxOffset, nullptr, nullptr);
        EXPECT_EQ(result, c.expected) << c.verticalBar << " " << c.moveX << " " << c.moveY;
        win::test::KeyUp(VK_RETURN);
        win::test::PumpUntilIdle();
    }
}

TEST_F(ASplitter, givesBackCaptureStyleAndPixels)
{
    win::test::Image before = win::test::RenderWindow(hwnd);
    PointAt(103, 80);
    win::test::KeyDown(VK_RIGHT);
    win::test::KeyDown(VK_RETURN);
    EXPECT_EQ(TrackSplitter(hwnd, vertical, 0, 380, nullptr, nullptr), 109);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_STYLE) & WS_CLIPCHILDREN);
    win::test::Image after = win::test::RenderWindow(hwnd);
    ASSERT_EQ(after.width, before.width);
    ASSERT_EQ(after.height, before.height);
    EXPECT_EQ(after.argb, before.argb);
    EXPECT_EQ(after.At(200, 10), Paper);
}

} // namespace splitter_tracking_test
