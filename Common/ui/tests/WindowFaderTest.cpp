#include "Common/ui/WindowFader.h"

#include "Platform/windows/Monitor.h"

#include "UiTestSupport.h"

#include <memory>

namespace window_fader_test {

using namespace win::test;

namespace
{
constexpr UINT WM_FADE_DONE = WM_USER + 1;
const COLORREF Leaf = RGB(40, 160, 60), Night = RGB(0, 0, 0), Rose = RGB(220, 60, 90);

std::vector<WPARAM> notices;
COLORREF targetColor = Leaf;

LRESULT TargetProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_FADE_DONE)
    {
        notices.push_back(wParam);
        return 0;
    }
    if (msg == WM_ERASEBKGND)
    {
        RECT r;
        GetClientRect(hwnd, &r);
        HBRUSH b = CreateSolidBrush(targetColor);
        FillRect(reinterpret_cast<HDC>(wParam), &r, b);
        DeleteObject(b);
        return 1;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LONGLONG counter = 0;
LONGLONG Counter() { return counter; }

class Faders : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        static ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = TargetProc;
            wc.lpszClassName = u"TestFadeTarget";
            return RegisterClassW(&wc);
        }();
        (void)atom;
        notices.clear();
        targetColor = Leaf;
        counter = 1000000;
        CAnimationTimer::SetCounterSourceForTests(&Counter);
        UseTestClock();
        target = CreateWindowExW(0, u"TestFadeTarget", u"", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr,
                                 nullptr, nullptr, nullptr);
        made.push_back(target);
        edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, target, nullptr, nullptr,
                               nullptr);
        SetFocus(edit);
        PumpUntilIdle();
    }
    void TearDown() override
    {
        CAnimationTimer::SetCounterSourceForTests(nullptr);
        UiTest::TearDown();
    }
    // Moves the animation's stopwatch and the message clock by one step.
    void Step(int ms = 17)
    {
        counter += static_cast<LONGLONG>(ms) * 10000;
        AdvanceClock(static_cast<std::uint64_t>(ms));
        PumpUntilIdle();
    }
    static int Alpha(HWND hwnd)
    {
        BYTE a = 0;
        DWORD flags = 0;
        return GetLayeredWindowAttributes(hwnd, nullptr, &a, &flags) && (flags & LWA_ALPHA) ? a : -1;
    }
    static COLORREF OnScreen(int x, int y)
    {
        HDC screen = GetDC(nullptr);
        COLORREF c = GetPixel(screen, x, y);
        ReleaseDC(nullptr, screen);
        return c;
    }
    HWND target = nullptr, edit = nullptr;
};
} // namespace

TEST_F(Faders, fadingAwayNotifiesTransparentAfterAboutThirtySteps)
{
    CWindowFader fader(target, FALSE, Night, TRUE, 0.5, WM_FADE_DONE);
    ASSERT_TRUE(::IsWindow(fader.m_hWnd));
    EXPECT_EQ(Alpha(fader.m_hWnd), 254);
    EXPECT_TRUE(fader.GetExStyle() & WS_EX_LAYERED);
    CRect cover;
    fader.GetWindowRect(&cover);
    EXPECT_EQ(cover, CRect(100, 100, 300, 250));
    EXPECT_EQ(::GetWindow(fader.m_hWnd, GW_OWNER), target);
    EXPECT_EQ(GetFocus(), edit) << "the focus stays where it was";
    const COLORREF atStart = OnScreen(150, 150);
    EXPECT_LE(GetGValue(atStart), 2) << "almost all the cover colour";

    int steps = 0;
    std::vector<int> alphas;
    while (!fader.IsDone() && steps < 100)
    {
        Step();
        ++steps;
        alphas.push_back(Alpha(fader.m_hWnd));
    }
    EXPECT_GE(steps, 29);
    EXPECT_LE(steps, 31);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], 1u);
    EXPECT_EQ(Alpha(fader.m_hWnd), 0);
    EXPECT_TRUE(std::is_sorted(alphas.rbegin(), alphas.rend())) << "the cover only grows clearer";
    EXPECT_EQ(OnScreen(150, 150), Leaf) << "the window has emerged";
    Step();
    EXPECT_EQ(notices.size(), 1u) << "one notification";
    fader.WaitUntilDone(); // returns: done
}

TEST_F(Faders, fadingInStartsAlmostTransparentAndNotifiesOpaque)
{
    CWindowFader fader(target, FALSE, Rose, FALSE, 0.25, WM_FADE_DONE);
    EXPECT_EQ(Alpha(fader.m_hWnd), 1);
    EXPECT_EQ(GetFocus(), edit);
    const COLORREF seen = OnScreen(250, 200);
    EXPECT_LE(std::abs(GetRValue(seen) - GetRValue(Leaf)), 1) << "alpha 1 of 255 leaves the window's colour";
    EXPECT_LE(std::abs(GetGValue(seen) - GetGValue(Leaf)), 1);
    EXPECT_LE(std::abs(GetBValue(seen) - GetBValue(Leaf)), 1);
    for (int i = 0; i < 40 && !fader.IsDone(); ++i)
        Step();
    ASSERT_TRUE(fader.IsDone());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], 0u);
    EXPECT_EQ(Alpha(fader.m_hWnd), 255);
    EXPECT_EQ(OnScreen(250, 200), Rose);
}

TEST_F(Faders, coverTheWholeMonitorWhenAsked)
{
    CWindowFader fader(target, TRUE, Night, TRUE, 0.5, WM_FADE_DONE);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromWindow(target, MONITOR_DEFAULTTOPRIMARY), &mi);
    CRect cover;
    fader.GetWindowRect(&cover);
    EXPECT_EQ(cover, CRect(mi.rcMonitor));
}

TEST_F(Faders, aZeroSecondFaderKeepsItsOpacityAndItsWaitReturns)
{
    CWindowFader fader(target, FALSE, Night, TRUE, 0.0, WM_FADE_DONE);
    fader.WaitUntilDone();
    EXPECT_FALSE(fader.IsDone());
    EXPECT_EQ(Alpha(fader.m_hWnd), 254);
    Step();
    EXPECT_TRUE(notices.empty());
}

TEST_F(Faders, waitingDispatchesUntilTheEndOnTheRealClock)
{
    UseRealClock();
    CAnimationTimer::SetCounterSourceForTests(nullptr);
    CWindowFader fader(target, FALSE, Night, TRUE, 0.1, WM_FADE_DONE);
    fader.WaitUntilDone();
    EXPECT_TRUE(fader.IsDone());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], 1u);

    CWindowFader2 picture(target, FALSE);
    ASSERT_TRUE(picture.FadeOut(0.1));
    picture.WaitUntilDone();
    EXPECT_TRUE(picture.IsDone());
    EXPECT_EQ(Alpha(picture.m_hWnd), 0);
}

TEST_F(Faders, pictureFaderCrossFadesFromTheOldLook)
{
    auto fader = std::make_unique<CWindowFader2>(target, FALSE);
    ASSERT_TRUE(::IsWindow(fader->m_hWnd));
    EXPECT_FALSE(fader->GetExStyle() & WS_EX_LAYERED) << "plain until it fades";
    EXPECT_TRUE(fader->IsWindowVisible());
    EXPECT_EQ(GetFocus(), edit) << "shown without activation";
    // The window changes under the picture: the screen still shows the old look.
    targetColor = Rose;
    InvalidateRect(target, nullptr, TRUE);
    PumpUntilIdle();
    EXPECT_EQ(OnScreen(250, 200), Leaf);
    Image before = RenderWindow(fader->m_hWnd);
    EXPECT_EQ(before.At(150, 100), Leaf);

    ASSERT_TRUE(fader->FadeOut(0.5));
    EXPECT_TRUE(fader->GetExStyle() & WS_EX_LAYERED);
    EXPECT_EQ(Alpha(fader->m_hWnd), 255);
    int steps = 0;
    for (; steps < 100 && !fader->IsDone(); ++steps)
    {
        Step();
        if (steps == 14)
        {
            // Half way the screen shows a mix of the two looks.
            COLORREF mid = OnScreen(250, 200);
            EXPECT_GT(GetRValue(mid), GetRValue(Leaf) + 40);
            EXPECT_LT(GetRValue(mid), GetRValue(Rose) - 40);
        }
    }
    EXPECT_GE(steps, 29);
    EXPECT_LE(steps, 31);
    EXPECT_TRUE(notices.empty()) << "the picture fader sends nothing";
    EXPECT_EQ(OnScreen(250, 200), Rose);
    fader.reset();
    EXPECT_EQ(OnScreen(250, 200), Rose);
}

TEST_F(Faders, aQuitDuringThePictureWaitStaysQueued)
{
    CWindowFader2 fader(target, FALSE);
    ASSERT_TRUE(fader.FadeOut(0.5));
    PostQuitMessage(7);
    fader.WaitUntilDone();
    EXPECT_FALSE(fader.IsDone());
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
    // A zero-second fade does not start, and its wait returns.
    CWindowFader2 still(target, FALSE);
    EXPECT_FALSE(still.FadeOut(0.0));
    still.WaitUntilDone();
}

TEST_F(Faders, aQuitDuringTheColourWaitStaysQueued)
{
    CWindowFader fader(target, FALSE, Night, TRUE, 0.5, WM_FADE_DONE);
    PostQuitMessage(3);
    fader.WaitUntilDone();
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
}

} // namespace window_fader_test
