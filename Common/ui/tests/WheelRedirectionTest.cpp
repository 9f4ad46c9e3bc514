#include "Common/ui/WheelRedirection.h"

#include "UiTestSupport.h"

namespace wheel_redirection_test {

using namespace win::test;

namespace
{
struct Turn
{
    HWND hwnd;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Turn> turns;

LRESULT WheelRecorder(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_MOUSEWHEEL)
    {
        turns.push_back(Turn{hwnd, wParam, lParam});
        return 0; // not passed to the parent
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class WheelRedirection : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        static ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = WheelRecorder;
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
            wc.lpszClassName = u"TestWheelRecorder";
            return RegisterClassW(&wc);
        }();
        (void)atom;
        ResetWheelRedirectionForTests();
        outer = Make(WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr);
        inner = Make(WS_CHILD | WS_VISIBLE, 20, 20, 100, 100, outer);
        focusWindow = Make(WS_POPUP | WS_VISIBLE, 500, 100, 100, 100, nullptr);
        SetFocus(focusWindow);
        MouseMove(POINT{0, 0});
        PumpUntilIdle();
        turns.clear();
    }
    void TearDown() override
    {
        if (GetAsyncKeyState(VK_CONTROL) < 0)
            KeyUp(VK_CONTROL);
        ResetWheelRedirectionForTests();
        UiTest::TearDown();
    }
    HWND Make(DWORD style, int x, int y, int w, int h, HWND parent)
    {
        HWND hwnd = CreateWindowExW(0, u"TestWheelRecorder", u"", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
        made.push_back(hwnd);
        return hwnd;
    }
    // Moves the pointer to `at`, turns the wheel there and says who got it.
    std::vector<Turn> TurnAt(POINT at, int delta = -WHEEL_DELTA)
    {
        MouseMove(at);
        PumpUntilIdle();
        turns.clear();
        Wheel(at, delta);
        PumpUntilIdle();
        return turns;
    }
    HWND outer = nullptr, inner = nullptr, focusWindow = nullptr;
};
} // namespace

TEST_F(WheelRedirection, reachesTheFocusWindowWhenSwitchedOff)
{
    auto got = TurnAt(ScreenPoint(inner, 10, 10));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, focusWindow);
    EXPECT_FALSE(WheelHooksInstalledForTests());
}

TEST_F(WheelRedirection, aTurnOverAChildOfARectangleWindowReachesThatWindow)
{
    SetWheelRedirection(1);
    EXPECT_TRUE(WheelHooksInstalledForTests());
    ASSERT_EQ(AddWheelRectWindow(outer), 1);
    POINT at = ScreenPoint(inner, 10, 12);
    auto got = TurnAt(at);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, outer);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(got[0].wParam), -WHEEL_DELTA);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(got[0].wParam), 0);
    EXPECT_EQ(static_cast<short>(LOWORD(got[0].lParam)), at.x);
    EXPECT_EQ(static_cast<short>(HIWORD(got[0].lParam)), at.y);

    // The key flags are those at the time of the turn.
    KeyDown(VK_CONTROL);
    PumpUntilIdle();
    got = TurnAt(at, WHEEL_DELTA);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(got[0].wParam), MK_CONTROL);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(got[0].wParam), WHEEL_DELTA);
    KeyUp(VK_CONTROL);
    PumpUntilIdle();

    // Outside every listed window the window under the pointer takes it.
    got = TurnAt(ScreenPoint(focusWindow, 5, 5));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, focusWindow);
    HWND third = Make(WS_POPUP | WS_VISIBLE, 700, 100, 50, 50, nullptr);
    SetFocus(focusWindow);
    got = TurnAt(ScreenPoint(third, 5, 5));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, third) << "not the focus";
}

TEST_F(WheelRedirection, ofTwoOverlappingRectangleWindowsTheEarlierWins)
{
    SetWheelRedirection(1);
    ASSERT_EQ(AddWheelRectWindow(inner), 1);
    ASSERT_EQ(AddWheelRectWindow(outer), 1);
    auto got = TurnAt(ScreenPoint(inner, 10, 10));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, inner);
    // Removing closes the gap; the other keeps its place.
    EXPECT_EQ(RemoveWheelRectWindow(inner), 1);
    EXPECT_EQ(RemoveWheelRectWindow(inner), 0);
    got = TurnAt(ScreenPoint(inner, 11, 10));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, outer);
}

TEST_F(WheelRedirection, listsHoldAtMost256Windows)
{
    // The rectangle list keeps one entry per window; the parent list keeps repeats.
    EXPECT_EQ(AddWheelRectWindow(outer), 1);
    EXPECT_EQ(AddWheelRectWindow(outer), 1);
    EXPECT_EQ(RemoveWheelRectWindow(outer), 1);
    EXPECT_EQ(RemoveWheelRectWindow(outer), 0);
    // Handles no window has, as the lists never look at them.
    for (std::uintptr_t i = 1; i <= 256; ++i)
    {
        ASSERT_EQ(AddWheelRectWindow(reinterpret_cast<HWND>(0x7E000000 + i)), 1) << i;
        ASSERT_EQ(RegisterWheelWindow(reinterpret_cast<HWND>(0x7E000000 + i)), 1) << i;
    }
    EXPECT_EQ(AddWheelRectWindow(outer), 0);
    EXPECT_EQ(RegisterWheelWindow(outer), 0);
    // A window already listed is still answered 1 by a full rectangle list.
    EXPECT_EQ(AddWheelRectWindow(reinterpret_cast<HWND>(0x7E000001)), 1);
}

TEST_F(WheelRedirection, withoutMovementTheCachedReceiverIsReused)
{
    SetWheelRedirection(1);
    POINT at = ScreenPoint(focusWindow, 30, 30);
    auto got = TurnAt(at);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, focusWindow);
    // A window appears under the pointer; the pointer has not moved.
    HWND cover = Make(WS_POPUP | WS_VISIBLE, 500, 100, 100, 100, nullptr);
    ASSERT_EQ(WindowFromPoint(at), cover);
    turns.clear();
    Wheel(at, -WHEEL_DELTA);
    PumpUntilIdle();
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_EQ(turns[0].hwnd, focusWindow);
    // Moving looks the receiver up again.
    got = TurnAt(POINT{at.x + 1, at.y});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, cover);
    // A receiver destroyed since it was cached is looked up again.
    DestroyWindow(cover);
    PumpUntilIdle();
    turns.clear();
    Wheel(POINT{at.x + 1, at.y}, -WHEEL_DELTA);
    PumpUntilIdle();
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_EQ(turns[0].hwnd, focusWindow);
}

TEST_F(WheelRedirection, parentMatchModeSendsToTheFirstRegisteredAncestor)
{
    ASSERT_EQ(RegisterWheelWindow(outer), 1);
    EXPECT_TRUE(WheelHooksInstalledForTests()) << "registering installs the hooks";
    auto got = TurnAt(ScreenPoint(inner, 10, 10));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, outer);

    // A window without registered ancestors: the focus, as usual.
    HWND lone = Make(WS_POPUP | WS_VISIBLE, 700, 300, 50, 50, nullptr);
    SetFocus(focusWindow);
    got = TurnAt(ScreenPoint(lone, 5, 5));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, focusWindow);

    // Registered twice, one unregistration leaves the second.
    ASSERT_EQ(RegisterWheelWindow(outer), 1);
    EXPECT_EQ(UnregisterWheelWindow(outer), 1);
    got = TurnAt(ScreenPoint(inner, 12, 10));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, outer);
    EXPECT_EQ(UnregisterWheelWindow(outer), 1);
    EXPECT_FALSE(WheelHooksInstalledForTests()) << "an empty list in parent-match mode removes the hooks";
    EXPECT_EQ(UnregisterWheelWindow(outer), 0);
    got = TurnAt(ScreenPoint(inner, 10, 10));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, focusWindow);
}

TEST_F(WheelRedirection, switchingOffRemovesTheHooksUnlessWindowsAreRegistered)
{
    SetWheelRedirection(1);
    EXPECT_TRUE(WheelHooksInstalledForTests());
    SetWheelRedirection(0);
    EXPECT_FALSE(WheelHooksInstalledForTests());
    SetWheelRedirection(0);
    EXPECT_FALSE(WheelHooksInstalledForTests()) << "off with an empty list installs nothing";
    ASSERT_EQ(RegisterWheelWindow(outer), 1);
    SetWheelRedirection(1);
    EXPECT_TRUE(WheelHooksInstalledForTests());
    UnregisterWheelWindow(outer);
    EXPECT_TRUE(WheelHooksInstalledForTests()) << "rectangle mode keeps them";
}

} // namespace wheel_redirection_test
