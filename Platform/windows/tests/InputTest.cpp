#include "Support.h"
#include "Platform/win32/Threads.h"

namespace input_test {

using namespace support;
using namespace win::test;

namespace
{
class Input : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        UseTestClock();
        top = Make(WS_POPUP | WS_VISIBLE, 100, 100, 300, 200);
        left = Make(WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top, 1);
        right = Make(WS_CHILD | WS_VISIBLE, 150, 0, 100, 100, top, 2);
        MouseMove(POINT{0, 0});
        PumpUntilIdle();
        Log().clear();
    }
    void TearDown() override
    {
        for (int vk : {VK_SHIFT, VK_CONTROL, VK_MENU})
            if (GetAsyncKeyState(vk) < 0)
                KeyUp(vk);
        WindowTest::TearDown();
    }
    std::vector<Logged> Of(HWND h, UINT msg)
    {
        std::vector<Logged> out;
        for (auto& l : Log())
            if (l.hwnd == h && l.msg == msg)
                out.push_back(l);
        return out;
    }
    HWND top = nullptr, left = nullptr, right = nullptr;
};
} // namespace

TEST_F(Input, mouseMessagesCarryClientPositionAndKeyStates)
{
    MouseMove(ScreenPoint(left, 10, 20));
    KeyDown(VK_SHIFT);
    MouseDown(ScreenPoint(left, 11, 21));
    PumpUntilIdle();
    auto moves = Of(left, WM_MOUSEMOVE);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(GET_X_LPARAM(moves.front().lParam), 10);
    EXPECT_EQ(GET_Y_LPARAM(moves.front().lParam), 20);
    auto downs = Of(left, WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>(MK_LBUTTON | MK_SHIFT));
    EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 11);
    MouseUp(ScreenPoint(left, 11, 21));
    KeyUp(VK_SHIFT);
    PumpUntilIdle();
    auto ups = Of(left, WM_LBUTTONUP);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].wParam, static_cast<WPARAM>(MK_SHIFT));
}

TEST_F(Input, captureTakesThePointerWhereverItGoes)
{
    MouseMove(ScreenPoint(left, 5, 5));
    EXPECT_EQ(SetCapture(left), nullptr);
    EXPECT_EQ(GetCapture(), left);
    MouseMove(ScreenPoint(right, 10, 10));
    PumpUntilIdle();
    EXPECT_TRUE(Of(right, WM_MOUSEMOVE).empty());
    auto moves = Of(left, WM_MOUSEMOVE);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(GET_X_LPARAM(moves.back().lParam), 160); // right's (10, 10) in left's client
    EXPECT_EQ(GET_Y_LPARAM(moves.back().lParam), 10);
    MouseMove(POINT{5, 5}); // outside every window: still to the capture
    PumpUntilIdle();
    EXPECT_EQ(GET_X_LPARAM(Of(left, WM_MOUSEMOVE).back().lParam), -95);

    // Capture moving to another window tells the first one.
    EXPECT_EQ(SetCapture(right), left);
    auto changed = Of(left, WM_CAPTURECHANGED);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HWND>(changed[0].lParam), right);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Of(right, WM_CAPTURECHANGED).size(), 1u);
    Log().clear();
    MouseMove(ScreenPoint(left, 1, 1));
    PumpUntilIdle();
    EXPECT_FALSE(Of(left, WM_MOUSEMOVE).empty());
    EXPECT_TRUE(Of(right, WM_MOUSEMOVE).empty());
}

// A control that holds the pointer from its press to its release, clicked,
// then another window clicked before either click was handled: each click
// goes where it was made, as the capture is when its messages are read, not
// when they were queued (the second press used to follow the first one's
// capture, and the second window never saw its click).
TEST_F(Input, aClickQueuedBehindAPressThatTakesTheCaptureGoesWhereItWasMade)
{
    Reactions().push_back([this](HWND h, UINT msg, WPARAM, LPARAM, LRESULT& result) {
        if (h != left || (msg != WM_LBUTTONDOWN && msg != WM_LBUTTONUP))
            return false;
        if (msg == WM_LBUTTONDOWN)
            SetCapture(left);
        else
            ReleaseCapture();
        result = 0;
        return true;
    });
    Click(ScreenPoint(left, 10, 10));
    // The press handled, its release still queued: the second click comes now.
    MSG msg{};
    while (Of(left, WM_LBUTTONDOWN).empty() && GetMessageW(&msg, nullptr, 0, 0))
        DispatchMessageW(&msg);
    ASSERT_EQ(GetCapture(), left);
    Click(ScreenPoint(right, 20, 30));
    PumpUntilIdle();
    EXPECT_EQ(Of(left, WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(Of(left, WM_LBUTTONUP).size(), 1u);
    const auto downs = Of(right, WM_LBUTTONDOWN), ups = Of(right, WM_LBUTTONUP);
    ASSERT_EQ(downs.size(), 1u);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 20);
    EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 30);
    EXPECT_EQ(GetCapture(), nullptr);

    // And the other way: a press that takes the capture, the pointer dragged
    // onto the other window and released there before the press was handled:
    // the moves and the release go to the window that holds the pointer.
    Log().clear();
    MouseDown(ScreenPoint(left, 10, 10));
    MouseMove(ScreenPoint(right, 5, 5));
    MouseUp(ScreenPoint(right, 5, 5));
    PumpUntilIdle();
    EXPECT_TRUE(Of(right, WM_MOUSEMOVE).empty());
    EXPECT_TRUE(Of(right, WM_LBUTTONUP).empty());
    const auto released = Of(left, WM_LBUTTONUP);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(released[0].lParam), 155); // right's (5, 5) in left's client
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Input, leaveIsPostedOnceWhenThePointerLeavesTheTrackedWindow)
{
    MouseMove(ScreenPoint(left, 5, 5));
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, left, 0};
    ASSERT_TRUE(TrackMouseEvent(&tme));
    TRACKMOUSEEVENT query{sizeof query, TME_QUERY, nullptr, 0};
    TrackMouseEvent(&query);
    EXPECT_EQ(query.hwndTrack, left);
    EXPECT_EQ(query.dwFlags, static_cast<DWORD>(TME_LEAVE));
    MouseMove(ScreenPoint(left, 50, 50));
    PumpUntilIdle();
    EXPECT_TRUE(Of(left, WM_MOUSELEAVE).empty());
    MouseMove(ScreenPoint(right, 5, 5));
    MouseMove(ScreenPoint(right, 6, 6));
    PumpUntilIdle();
    EXPECT_EQ(Of(left, WM_MOUSELEAVE).size(), 1u);
    // Asked while the pointer is elsewhere, the leave comes at once.
    ASSERT_TRUE(TrackMouseEvent(&tme));
    PumpUntilIdle();
    EXPECT_EQ(Of(left, WM_MOUSELEAVE).size(), 2u);
}

TEST_F(Input, hoverIsPostedAfterThePointerRests)
{
    MouseMove(ScreenPoint(left, 30, 30));
    TRACKMOUSEEVENT tme{sizeof tme, TME_HOVER, left, 100};
    ASSERT_TRUE(TrackMouseEvent(&tme));
    AdvanceClock(60);
    MouseMove(ScreenPoint(left, 50, 50)); // moved out of the hover rectangle: the wait starts again
    AdvanceClock(60);
    PumpUntilIdle();
    EXPECT_TRUE(Of(left, WM_MOUSEHOVER).empty());
    AdvanceClock(40);
    PumpUntilIdle();
    auto hovers = Of(left, WM_MOUSEHOVER);
    ASSERT_EQ(hovers.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(hovers[0].lParam), 50);
    AdvanceClock(500);
    PumpUntilIdle();
    EXPECT_EQ(Of(left, WM_MOUSEHOVER).size(), 1u);
}

TEST_F(Input, secondClickSoonAndCloseIsADoubleClick)
{
    struct Case
    {
        std::uint64_t gap;
        int dx;
        bool doubleClick;
    };
    for (Case c : {Case{100, 0, true}, Case{600, 0, false}, Case{100, 5, false}})
    {
        AdvanceClock(1000);
        Log().clear();
        Click(ScreenPoint(left, 20, 20));
        AdvanceClock(c.gap);
        Click(ScreenPoint(left, 20 + c.dx, 20));
        PumpUntilIdle();
        EXPECT_EQ(Of(left, WM_LBUTTONDBLCLK).size(), c.doubleClick ? 1u : 0u) << c.gap << " " << c.dx;
        EXPECT_EQ(Of(left, WM_LBUTTONDOWN).size(), c.doubleClick ? 1u : 2u) << c.gap << " " << c.dx;
    }
}

TEST_F(Input, keysGoToTheFocusAndTranslateToCharacters)
{
    SetFocus(left);
    SHORT stateInHandler = 0;
    Reactions() = {[&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT&) {
        if (m == WM_KEYDOWN && wp == 'A')
            stateInHandler = GetKeyState('A');
        return false;
    }};
    Log().clear();
    KeyDown('A');
    KeyUp('A');
    KeyDown(VK_SHIFT);
    KeyDown('B');
    KeyUp('B');
    KeyUp(VK_SHIFT);
    PumpUntilIdle();
    std::u16string typed;
    for (auto& l : Of(left, WM_CHAR))
        typed += static_cast<char16_t>(l.wParam);
    EXPECT_EQ(typed, u"aB");
    EXPECT_LT(stateInHandler, 0); // down while its WM_KEYDOWN is handled
    EXPECT_GE(GetKeyState('A'), 0);
    auto downs = Of(left, WM_KEYDOWN);
    ASSERT_FALSE(downs.empty());
    EXPECT_EQ(downs[0].lParam & 0xFFFF, 1);         // repeat count
    EXPECT_EQ((downs[0].lParam >> 31) & 1, 0);      // transition: pressed
    EXPECT_EQ((Of(left, WM_KEYUP)[0].lParam >> 31) & 1, 1);
    EXPECT_TRUE(Of(right, WM_KEYDOWN).empty());
}

TEST_F(Input, altMakesSystemKeys)
{
    SetFocus(left);
    Log().clear();
    KeyDown(VK_MENU);
    KeyDown('F');
    KeyUp('F');
    KeyUp(VK_MENU);
    PumpUntilIdle();
    EXPECT_EQ(Of(left, WM_SYSKEYDOWN).size(), 2u);
    EXPECT_EQ(Of(left, WM_SYSCHAR).size(), 1u);
    EXPECT_TRUE(Of(left, WM_CHAR).empty());
}

TEST_F(Input, focusMovesWithKillAndSetFocus)
{
    SetFocus(left);
    Log().clear();
    EXPECT_EQ(SetFocus(right), left);
    EXPECT_EQ(GetFocus(), right);
    std::vector<std::pair<HWND, UINT>> order;
    for (auto& l : Log())
        if (l.msg == WM_KILLFOCUS || l.msg == WM_SETFOCUS)
            order.emplace_back(l.hwnd, l.msg);
    std::vector<std::pair<HWND, UINT>> expected{{left, WM_KILLFOCUS}, {right, WM_SETFOCUS}};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(reinterpret_cast<HWND>(Of(left, WM_KILLFOCUS)[0].wParam), right);
    EXPECT_EQ(reinterpret_cast<HWND>(Of(right, WM_SETFOCUS)[0].wParam), left);
    DestroyWindow(right); // a focused child going away leaves the focus with its parent
    EXPECT_EQ(GetFocus(), top);
}

TEST_F(Input, activationMovesBetweenTopLevelWindows)
{
    HWND other = Make(WS_POPUP | WS_VISIBLE, 500, 100, 100, 100);
    SetActiveWindow(top);
    Log().clear();
    EXPECT_EQ(SetActiveWindow(other), top);
    auto off = Of(top, WM_ACTIVATE);
    auto on = Of(other, WM_ACTIVATE);
    ASSERT_EQ(off.size(), 1u);
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(LOWORD(off[0].wParam), WA_INACTIVE);
    EXPECT_EQ(reinterpret_cast<HWND>(off[0].lParam), other);
    EXPECT_EQ(LOWORD(on[0].wParam), WA_ACTIVE);
    EXPECT_EQ(GetFocus(), other); // the default WM_ACTIVATE gives it the focus
    // A click in an inactive window activates it.
    Log().clear();
    Click(ScreenPoint(left, 5, 5));
    PumpUntilIdle();
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(Of(left, WM_MOUSEACTIVATE).size(), 1u);
    EXPECT_EQ(Of(left, WM_LBUTTONDOWN).size(), 1u);
}

TEST_F(Input, disabledWindowGetsNoPointerInput)
{
    EnableWindow(top, FALSE);
    Click(ScreenPoint(left, 5, 5));
    PumpUntilIdle();
    EXPECT_TRUE(Of(left, WM_LBUTTONDOWN).empty());
    EnableWindow(top, TRUE);
}

TEST_F(Input, wheelGoesToTheFocusWindow)
{
    SetFocus(right);
    Log().clear();
    Wheel(ScreenPoint(left, 5, 5), -WHEEL_DELTA);
    PumpUntilIdle();
    auto wheels = Of(right, WM_MOUSEWHEEL);
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), -WHEEL_DELTA);
}

TEST_F(Input, classCursorIsSetOverTheClientArea)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_HAND);
    wc.lpszClassName = u"TestHandCursor";
    RegisterClassW(&wc);
    HWND hand = CreateWindowExW(0, u"TestHandCursor", u"", WS_CHILD | WS_VISIBLE, 0, 120, 50, 50, top, nullptr, nullptr,
                                nullptr);
    made.push_back(hand);
    MouseMove(ScreenPoint(hand, 5, 5));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
    EXPECT_EQ(win::StandardCursorId(GetCursor()), 32649);
    EXPECT_EQ(Of(hand, WM_SETCURSOR).size(), 1u);
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
}

namespace
{
HHOOK mouseHook = nullptr;
std::vector<std::pair<UINT, MOUSEHOOKSTRUCTEX>> hooked;
bool swallowWheel = false;
std::vector<bool> controlInHook; // GetKeyState(VK_CONTROL) as each hook call saw it
LRESULT MouseHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION)
    {
        hooked.emplace_back(static_cast<UINT>(wParam), *reinterpret_cast<MOUSEHOOKSTRUCTEX*>(lParam));
        controlInHook.push_back((GetKeyState(VK_CONTROL) & 0x8000) != 0);
        if (swallowWheel && wParam == WM_MOUSEWHEEL)
            return 1;
    }
    return CallNextHookEx(mouseHook, code, wParam, lParam);
}
} // namespace

TEST_F(Input, mouseHookSeesPointerMessagesAndMaySwallowThem)
{
    // Only the thread's own hooks: another thread's id is refused.
    EXPECT_EQ(SetWindowsHookExW(WH_MOUSE, MouseHookProc, nullptr, GetCurrentThreadId() + 1), nullptr);
    mouseHook = SetWindowsHookExW(WH_MOUSE, MouseHookProc, nullptr, 0);
    ASSERT_NE(mouseHook, nullptr);
    hooked.clear();
    SetFocus(right);
    Log().clear();
    MouseMove(ScreenPoint(left, 7, 8));
    Wheel(ScreenPoint(left, 7, 8), -WHEEL_DELTA);
    PumpUntilIdle();
    ASSERT_EQ(hooked.size(), 2u);
    EXPECT_EQ(hooked[0].first, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(hooked[0].second.hwnd, left);
    EXPECT_EQ(hooked[1].first, static_cast<UINT>(WM_MOUSEWHEEL));
    EXPECT_EQ(hooked[1].second.hwnd, right) << "the wheel is for the focus";
    EXPECT_EQ(static_cast<short>(HIWORD(hooked[1].second.mouseData)), -WHEEL_DELTA);
    EXPECT_EQ(hooked[1].second.pt.x, ScreenPoint(left, 7, 8).x);
    EXPECT_EQ(Of(right, WM_MOUSEWHEEL).size(), 1u);

    swallowWheel = true;
    Log().clear();
    Wheel(ScreenPoint(left, 7, 8), WHEEL_DELTA);
    PumpUntilIdle();
    EXPECT_TRUE(Of(right, WM_MOUSEWHEEL).empty()) << "a nonzero answer swallows it";
    swallowWheel = false;

    // Ctrl pressed just before the turn, its key message not taken from the
    // queue yet: the hook sees it down all the same (a wheel redirected by a
    // hook keeps Ctrl), and afterwards the thread's key state follows the queue.
    hooked.clear();
    controlInHook.clear();
    KeyDown(VK_CONTROL);
    Wheel(ScreenPoint(left, 7, 8), WHEEL_DELTA);
    ASSERT_EQ(controlInHook.size(), 1u);
    EXPECT_TRUE(controlInHook[0]);
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0) << "not yet taken from the queue";
    PumpUntilIdle();
    EXPECT_NE(GetKeyState(VK_CONTROL) & 0x8000, 0);
    KeyUp(VK_CONTROL);
    PumpUntilIdle();

    EXPECT_TRUE(UnhookWindowsHookEx(mouseHook));
    hooked.clear();
    Wheel(ScreenPoint(left, 7, 8), WHEEL_DELTA);
    PumpUntilIdle();
    EXPECT_TRUE(hooked.empty());
    mouseHook = nullptr;
}

namespace
{
HHOOK keyboardHook = nullptr;
std::vector<std::pair<WPARAM, LPARAM>> keysHooked;
LRESULT KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION)
    {
        keysHooked.emplace_back(wParam, lParam);
        if (wParam == 'Z')
            return 1;
    }
    return CallNextHookEx(keyboardHook, code, wParam, lParam);
}
} // namespace

// A thread's keyboard hook sees each key before it is posted, with the key
// message's flags, and a nonzero answer keeps the key (and its character)
// from the focus window.
TEST_F(Input, keyboardHookSeesKeysBeforeTheFocusAndMaySwallowThem)
{
    EXPECT_EQ(SetWindowsHookExW(WH_KEYBOARD, KeyboardHookProc, nullptr, GetCurrentThreadId() + 1), nullptr);
    keyboardHook = SetWindowsHookExW(WH_KEYBOARD, KeyboardHookProc, nullptr, 0);
    ASSERT_NE(keyboardHook, nullptr);
    keysHooked.clear();
    SetFocus(right);
    Log().clear();
    KeyDown('A');
    KeyUp('A');
    KeyDown('Z');
    KeyUp('Z');
    PumpUntilIdle();
    ASSERT_EQ(keysHooked.size(), 4u);
    EXPECT_EQ(keysHooked[0].first, WPARAM('A'));
    EXPECT_EQ(keysHooked[0].second & (1 << 30), 0) << "a first press: the key was up";
    EXPECT_EQ(keysHooked[0].second & LPARAM(1u << 31), 0);
    EXPECT_NE(keysHooked[1].second & LPARAM(1u << 31), 0) << "the release";
    EXPECT_EQ(Of(right, WM_KEYDOWN).size(), 1u) << "A reaches the focus, Z does not";
    EXPECT_EQ(Of(right, WM_KEYDOWN)[0].wParam, WPARAM('A'));
    EXPECT_EQ(Of(right, WM_KEYUP).size(), 1u);
    for (const auto& m : Of(right, WM_CHAR))
        EXPECT_NE(m.wParam, WPARAM(u'z')) << "a swallowed key leaves no character";
    EXPECT_TRUE(UnhookWindowsHookEx(keyboardHook));
    keysHooked.clear();
    KeyDown('Z');
    KeyUp('Z');
    PumpUntilIdle();
    EXPECT_TRUE(keysHooked.empty());
    keyboardHook = nullptr;
}

// The mouse's side buttons and the keyboard's browser keys reach the top
// window as WM_APPCOMMAND back and forward, passed up from the window under
// them.
TEST_F(Input, browserKeysAndSideButtonsBecomeBackAndForward)
{
    HWND top = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND child = Make(WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top);
    struct Case
    {
        const char* what;
        UINT message;
        WPARAM wParam;
        int command; // 0: none
        int device;
    };
    const Case cases[] = {
        {"first side button", WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON1), APPCOMMAND_BROWSER_BACKWARD, FAPPCOMMAND_MOUSE},
        {"second side button", WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON2), APPCOMMAND_BROWSER_FORWARD, FAPPCOMMAND_MOUSE},
        {"back key", WM_KEYDOWN, VK_BROWSER_BACK, APPCOMMAND_BROWSER_BACKWARD, FAPPCOMMAND_KEY},
        {"forward key", WM_KEYDOWN, VK_BROWSER_FORWARD, APPCOMMAND_BROWSER_FORWARD, FAPPCOMMAND_KEY},
        {"another key", WM_KEYDOWN, VK_BACK, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Log().clear();
        SendMessageW(child, c.message, c.wParam, 0);
        std::vector<LPARAM> commands;
        for (const Logged& l : Log())
            if (l.hwnd == top && l.msg == WM_APPCOMMAND)
                commands.push_back(l.lParam);
        if (!c.command)
        {
            EXPECT_TRUE(commands.empty());
            continue;
        }
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(GET_APPCOMMAND_LPARAM(commands[0]), c.command);
        EXPECT_EQ(HIWORD(commands[0]) & 0xF000, c.device);
    }
}

} // namespace input_test
