#include "Support.h"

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
