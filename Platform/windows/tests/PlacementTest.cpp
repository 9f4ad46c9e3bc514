#include "Support.h"

#include "Platform/windows/Monitor.h"

namespace placement_test {

using namespace support;

namespace
{
class APlacement : public WindowTest
{
};

WINDOWPLACEMENT PlacementOf(HWND hwnd)
{
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    EXPECT_TRUE(GetWindowPlacement(hwnd, &wp));
    return wp;
}

RECT WindowRectOf(HWND hwnd)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}
} // namespace

TEST_F(APlacement, ofANormalWindowIsItsCurrentRectangle)
{
    HWND top = Make(WS_POPUP | WS_VISIBLE, 10, 20, 300, 200);
    WINDOWPLACEMENT wp = PlacementOf(top);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    EXPECT_EQ(wp.flags, 0u);
    EXPECT_EQ(wp.rcNormalPosition.left, 10);
    EXPECT_EQ(wp.rcNormalPosition.top, 20);
    EXPECT_EQ(wp.rcNormalPosition.right, 310);
    EXPECT_EQ(wp.rcNormalPosition.bottom, 220);
    MoveWindow(top, 40, 50, 100, 90, TRUE);
    wp = PlacementOf(top);
    EXPECT_EQ(wp.rcNormalPosition.left, 40);
    EXPECT_EQ(wp.rcNormalPosition.bottom, 140);
}

TEST_F(APlacement, ofAMinimisedOrMaximisedWindowKeepsTheRectangleItReturnsTo)
{
    struct Case
    {
        int cmd;
        UINT showCmd;
    };
    for (Case c : {Case{SW_SHOWMAXIMIZED, SW_SHOWMAXIMIZED}, Case{SW_MINIMIZE, SW_SHOWMINIMIZED},
                   Case{SW_SHOWMINNOACTIVE, SW_SHOWMINIMIZED}})
    {
        HWND top = Make(WS_POPUP | WS_VISIBLE, 10, 20, 300, 200);
        ShowWindow(top, c.cmd);
        // Whatever happens to the window while it is not normal ...
        MoveWindow(top, 0, 0, 800, 600, TRUE);
        WINDOWPLACEMENT wp = PlacementOf(top);
        EXPECT_EQ(wp.showCmd, c.showCmd) << c.cmd;
        EXPECT_EQ(wp.rcNormalPosition.left, 10) << c.cmd;
        EXPECT_EQ(wp.rcNormalPosition.right, 310) << c.cmd;
        // ... restoring brings it back to its normal rectangle.
        ShowWindow(top, SW_RESTORE);
        EXPECT_FALSE(IsIconic(top));
        EXPECT_FALSE(IsZoomed(top));
        RECT r = WindowRectOf(top);
        EXPECT_EQ(r.left, 10) << c.cmd;
        EXPECT_EQ(r.top, 20) << c.cmd;
        EXPECT_EQ(r.right, 310) << c.cmd;
        EXPECT_EQ(r.bottom, 220) << c.cmd;
        DestroyWindow(top);
    }
}

TEST_F(APlacement, remembersThatAMinimisedWindowWasMaximised)
{
    HWND top = Make(WS_POPUP | WS_VISIBLE, 10, 20, 300, 200);
    ShowWindow(top, SW_SHOWMAXIMIZED);
    ShowWindow(top, SW_MINIMIZE);
    WINDOWPLACEMENT wp = PlacementOf(top);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
    EXPECT_EQ(wp.flags, static_cast<UINT>(WPF_RESTORETOMAXIMIZED));
    EXPECT_EQ(wp.rcNormalPosition.left, 10);
    ShowWindow(top, SW_RESTORE);
    EXPECT_TRUE(IsZoomed(top));
    ShowWindow(top, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(top));
    EXPECT_EQ(PlacementOf(top).flags, 0u);

    // Minimised from normal: restoring gives the normal state.
    ShowWindow(top, SW_MINIMIZE);
    EXPECT_EQ(PlacementOf(top).flags, 0u);
    ShowWindow(top, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(top));
    EXPECT_FALSE(IsIconic(top));
}

// Each change of state reaches the window as WM_SIZE with the new state,
// once, whether its size changes or not (a minimised window keeps its size
// here).
TEST_F(APlacement, tellsTheWindowEachNewStateBySize)
{
    HWND top = Make(WS_POPUP | WS_VISIBLE, 10, 20, 300, 200);
    const auto sizes = [&](int cmd) {
        Log().clear();
        ShowWindow(top, cmd);
        std::vector<WPARAM> kinds;
        for (const Logged& m : Log())
            if (m.hwnd == top && m.msg == WM_SIZE)
                kinds.push_back(m.wParam);
        return kinds;
    };
    using K = std::vector<WPARAM>;
    const struct
    {
        int cmd;
        K kinds;
    } steps[] = {
        {SW_MINIMIZE, K{SIZE_MINIMIZED}},     {SW_MINIMIZE, K{}},
        {SW_RESTORE, K{SIZE_RESTORED}},       {SW_SHOWMAXIMIZED, K{SIZE_MAXIMIZED}},
        {SW_MINIMIZE, K{SIZE_MINIMIZED}},     {SW_RESTORE, K{SIZE_MAXIMIZED}},
        {SW_RESTORE, K{SIZE_RESTORED}},       {SW_SHOWNORMAL, K{}},
    };
    int step = 0;
    for (const auto& s : steps)
        EXPECT_EQ(sizes(s.cmd), s.kinds) << "step " << step++ << " (" << s.cmd << ")";
    DestroyWindow(top);
}

TEST_F(APlacement, setsTheStateAndTheNormalRectangle)
{
    HWND top = Make(WS_POPUP, 10, 20, 300, 200);
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.showCmd = SW_SHOWNORMAL;
    wp.ptMinPosition = {-1, -1};
    wp.ptMaxPosition = {-1, -1};
    wp.rcNormalPosition = {50, 60, 250, 160};
    ASSERT_TRUE(SetWindowPlacement(top, &wp));
    EXPECT_TRUE(IsWindowVisible(top));
    RECT r = WindowRectOf(top);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.bottom, 160);

    // Maximised by the placement: the window keeps the new normal rectangle.
    wp.showCmd = SW_SHOWMAXIMIZED;
    wp.rcNormalPosition = {70, 80, 170, 180};
    ASSERT_TRUE(SetWindowPlacement(top, &wp));
    EXPECT_TRUE(IsZoomed(top));
    WINDOWPLACEMENT back = PlacementOf(top);
    EXPECT_EQ(back.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    EXPECT_EQ(back.rcNormalPosition.left, 70);
    EXPECT_EQ(back.rcNormalPosition.bottom, 180);
    ShowWindow(top, SW_RESTORE);
    r = WindowRectOf(top);
    EXPECT_EQ(r.left, 70);
    EXPECT_EQ(r.top, 80);
    EXPECT_EQ(r.right, 170);

    // Minimised with the restore-to-maximised flag comes back maximised.
    wp.showCmd = SW_SHOWMINIMIZED;
    wp.flags = WPF_RESTORETOMAXIMIZED | WPF_SETMINPOSITION;
    wp.ptMinPosition = {3, 4};
    ASSERT_TRUE(SetWindowPlacement(top, &wp));
    EXPECT_TRUE(IsIconic(top));
    back = PlacementOf(top);
    EXPECT_EQ(back.flags, static_cast<UINT>(WPF_RESTORETOMAXIMIZED));
    EXPECT_EQ(back.ptMinPosition.x, 3);
    EXPECT_EQ(back.ptMinPosition.y, 4);
    ShowWindow(top, SW_RESTORE);
    EXPECT_TRUE(IsZoomed(top));

    // Hidden by the placement: the window stays hidden at its rectangle.
    wp.showCmd = SW_HIDE;
    wp.flags = 0;
    wp.rcNormalPosition = {5, 6, 105, 56};
    ASSERT_TRUE(SetWindowPlacement(top, &wp));
    EXPECT_FALSE(IsWindowVisible(top));
    EXPECT_FALSE(IsZoomed(top));
    EXPECT_EQ(WindowRectOf(top).right, 105);
}

TEST_F(APlacement, refusesAWrongLengthABadRectangleAndABadWindow)
{
    HWND top = Make(WS_POPUP, 10, 20, 300, 200);
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp - 4;
    SetLastError(0);
    EXPECT_FALSE(GetWindowPlacement(top, &wp));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(GetWindowPlacement(top, nullptr));

    wp.length = sizeof wp;
    wp.showCmd = SW_SHOWNORMAL;
    wp.rcNormalPosition = {100, 100, 50, 200};
    EXPECT_FALSE(SetWindowPlacement(top, &wp));
    EXPECT_EQ(WindowRectOf(top).left, 10);
    wp.rcNormalPosition = {0, 0, 50, 50};
    wp.length = 0;
    EXPECT_FALSE(SetWindowPlacement(top, &wp));
    EXPECT_EQ(WindowRectOf(top).right, 310);

    wp.length = sizeof wp;
    HWND gone = Make(WS_POPUP, 0, 0, 10, 10);
    DestroyWindow(gone);
    SetLastError(0);
    EXPECT_FALSE(GetWindowPlacement(gone, &wp));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(SetWindowPlacement(gone, &wp));
}

// A placement stored while another monitor was attached (or the screen was
// larger) would open the window where nobody sees it: a top-level window
// comes back on the nearest monitor's work area, as small as it must be.
TEST_F(APlacement, onNoMonitorMovesOntoTheNearestMonitorsWorkArea)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info));
    // A panel along the top: the work area is not the whole screen.
    RECT work = info.rcMonitor;
    work.top += 30;
    win::test::SetMonitorWorkArea(0, &work);
    const LONG w = work.right - work.left, h = work.bottom - work.top;
    struct Case
    {
        const char* what;
        RECT stored;
        RECT expected;
    };
    const Case cases[] = {
        {"on the monitor: kept", {40, 50, 340, 250}, {40, 50, 340, 250}},
        {"partly on it: kept", {work.right - 100, 50, work.right + 200, 250}, {work.right - 100, 50, work.right + 200, 250}},
        {"right of it", {work.right + 500, 100, work.right + 800, 300}, {work.right - 300, 100, work.right, 300}},
        {"left of and above it", {-2000, -900, -1700, -700}, {work.left, work.top, work.left + 300, work.top + 200}},
        {"below it", {20, work.bottom + 400, 220, work.bottom + 500}, {20, work.bottom - 100, 220, work.bottom}},
        {"larger than it", {work.right + 10, 0, work.right + 10 + 2 * w, 2 * h},
         {work.left, work.top, work.right, work.bottom}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HWND top = Make(WS_POPUP, 10, 20, 300, 200);
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        wp.showCmd = SW_SHOWNORMAL;
        wp.rcNormalPosition = c.stored;
        ASSERT_TRUE(SetWindowPlacement(top, &wp));
        const RECT r = WindowRectOf(top);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
        // Maximised, the rectangle it returns to is on the monitor too.
        wp.showCmd = SW_SHOWMAXIMIZED;
        ASSERT_TRUE(SetWindowPlacement(top, &wp));
        EXPECT_EQ(PlacementOf(top).rcNormalPosition.left, c.expected.left);
        EXPECT_EQ(PlacementOf(top).rcNormalPosition.bottom, c.expected.bottom);
        DestroyWindow(top);
    }
    win::test::SetMonitorWorkArea(0, nullptr);
}

// Maximised, a window fills what holds it and comes back to its own size.
TEST_F(APlacement, aMaximisedWindowFillsTheWorkAreaOrItsParentAndRestoresToItsSize)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info));
    RECT work = info.rcMonitor;
    work.bottom -= 40; // a panel at the bottom
    win::test::SetMonitorWorkArea(0, &work);
    struct Case
    {
        const char* what;
        DWORD style;
        RECT fills;
    };
    const Case cases[] = {
        {"with a caption: the work area", WS_OVERLAPPEDWINDOW, work},
        {"without one: the whole monitor", WS_POPUP, info.rcMonitor},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HWND top = Make(c.style | WS_VISIBLE, 30, 40, 300, 200);
        ShowWindow(top, SW_SHOWMAXIMIZED);
        EXPECT_TRUE(IsZoomed(top));
        const RECT r = WindowRectOf(top);
        EXPECT_TRUE(EqualRect(&r, &c.fills));
        ShowWindow(top, SW_RESTORE);
        const RECT back = WindowRectOf(top);
        EXPECT_EQ(back.left, 30);
        EXPECT_EQ(back.right, 330);
        DestroyWindow(top);
    }
    win::test::SetMonitorWorkArea(0, nullptr);
    // A child fills its parent's client area.
    HWND parent = Make(WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
    HWND child = Make(WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, parent);
    ASSERT_NE(child, nullptr);
    ShowWindow(child, SW_SHOWMAXIMIZED);
    RECT r{};
    GetWindowRect(child, &r);
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(r.bottom - r.top, 300);
    DestroyWindow(parent);
}

// A sizable top-level window answers WM_GETMINMAXINFO: sized by the program
// or dragged smaller by the user, it keeps its smallest tracking size; a
// window that does not answer, a child and a popup without a sizing border
// take any size.
TEST_F(APlacement, keepsTheSmallestTrackingSizeTheWindowAsksFor)
{
    HWND framed = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 700);
    HWND plain = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 700);
    HWND popup = Make(WS_POPUP | WS_VISIBLE, 0, 0, 900, 700);
    HWND child = Make(WS_CHILD | WS_VISIBLE | WS_THICKFRAME, 0, 0, 300, 300, framed);
    Reactions().push_back([&](HWND h, UINT msg, WPARAM, LPARAM l, LRESULT& result) {
        if (msg != WM_GETMINMAXINFO || (h != framed && h != popup && h != child))
            return false;
        reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{700, 500};
        result = 0;
        return true;
    });
    struct Case
    {
        HWND window;
        const char* name;
        SIZE asked, kept;
    };
    const Case cases[] = {
        {framed, "answers", {300, 200}, {700, 500}}, {framed, "answers, wide", {1000, 100}, {1000, 500}},
        {plain, "does not answer", {300, 200}, {300, 200}}, {popup, "no sizing border", {300, 200}, {300, 200}},
        {child, "child", {100, 80}, {100, 80}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MoveWindow(c.window, 0, 0, c.asked.cx, c.asked.cy, TRUE);
        RECT r = WindowRectOf(c.window);
        EXPECT_EQ(r.right - r.left, c.kept.cx);
        EXPECT_EQ(r.bottom - r.top, c.kept.cy);
    }
    // Dragged by its border through the window manager.
    MoveWindow(framed, 0, 0, 900, 700, TRUE);
    ASSERT_TRUE(win::test::SizeAsUser(framed, 400, 300));
    win::test::PumpUntilIdle();
    const RECT r = WindowRectOf(framed);
    EXPECT_EQ(r.right - r.left, 700);
    EXPECT_EQ(r.bottom - r.top, 500);
    EXPECT_GE(Count(framed, WM_GETMINMAXINFO), 2);
}
} // namespace placement_test
