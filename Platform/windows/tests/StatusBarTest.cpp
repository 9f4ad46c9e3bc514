// The status bar: placed along its parent's bottom edge and again after the
// parent's size changes, its parts and texts, and what it shows.

#include "Platform/windows/CommonControls.h"
#include "Platform/windows/StatusBar.h"
#include "Platform/windows/Toolbar.h"

#include "Support.h"

namespace status_bar_test {

using namespace support;
using namespace win::test;

namespace
{
class AStatusBar : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        InitCommonControls();
        parent = MakeControlParent(50, 50, 400, 300);
    }
    HWND Make(DWORD style)
    {
        return CreateWindowExW(0, STATUSCLASSNAMEW, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent, nullptr,
                               nullptr, nullptr);
    }
    RECT InParent(HWND child)
    {
        RECT r{};
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    HWND parent = nullptr;
};

TEST_F(AStatusBar, sitsAlongItsParentsBottomAndFollowsItsSize)
{
    HWND bar = Make(SBARS_SIZEGRIP);
    ASSERT_NE(bar, nullptr);
    RECT client{};
    GetClientRect(parent, &client);
    RECT r = InParent(bar);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, client.right);
    EXPECT_EQ(r.bottom, client.bottom);
    EXPECT_GT(r.bottom - r.top, 10);
    const int height = r.bottom - r.top;

    // The parent grows; its WM_SIZE passed on places the bar again.
    SetWindowPos(parent, nullptr, 0, 0, 600, 450, SWP_NOMOVE | SWP_NOZORDER);
    SendMessageW(bar, WM_SIZE, 0, 0);
    GetClientRect(parent, &client);
    r = InParent(bar);
    EXPECT_EQ(r.right, client.right);
    EXPECT_EQ(r.bottom, client.bottom);
    EXPECT_EQ(r.bottom - r.top, height);

    // On top with CCS_TOP; left alone with CCS_NOPARENTALIGN.
    HWND top = Make(CCS_TOP);
    EXPECT_EQ(InParent(top).top, 0);
    HWND free = CreateWindowExW(0, STATUSCLASSNAMEW, u"", WS_CHILD | WS_VISIBLE | CCS_NOPARENTALIGN, 10, 20, 100, 22,
                                parent, nullptr, nullptr, nullptr);
    SendMessageW(free, WM_SIZE, 0, 0);
    EXPECT_EQ(InParent(free).left, 10);
    EXPECT_EQ(InParent(free).top, 20);
}

TEST_F(AStatusBar, keepsATextPerPartAndShowsIt)
{
    HWND bar = Make(0);
    int edges[] = {100, 250, -1};
    ASSERT_TRUE(SendMessageW(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges)));
    EXPECT_EQ(SendMessageW(bar, SB_GETPARTS, 0, 0), 3);
    int back[3] = {};
    SendMessageW(bar, SB_GETPARTS, 3, reinterpret_cast<LPARAM>(back));
    EXPECT_EQ(back[1], 250);
    EXPECT_EQ(back[2], -1);
    EXPECT_FALSE(SendMessageW(bar, SB_SETPARTS, 0, reinterpret_cast<LPARAM>(edges)));

    EXPECT_TRUE(SendMessageW(bar, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(u"2268x1512x24b JPG")));
    EXPECT_TRUE(SendMessageW(bar, SB_SETTEXTW, 2 | SBT_NOBORDERS, reinterpret_cast<LPARAM>(u"100%")));
    EXPECT_FALSE(SendMessageW(bar, SB_SETTEXTW, 3, reinterpret_cast<LPARAM>(u"no such part")));
    WCHAR text[64] = {};
    const LRESULT answer = SendMessageW(bar, SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(LOWORD(answer), 17);
    EXPECT_EQ(std::u16string(text), u"2268x1512x24b JPG");
    EXPECT_EQ(HIWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, 2, 0)), SBT_NOBORDERS);

    RECT part{};
    ASSERT_TRUE(SendMessageW(bar, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&part)));
    EXPECT_EQ(part.left, 100);
    EXPECT_EQ(part.right, 250);
    RECT client{};
    GetClientRect(bar, &client);
    ASSERT_TRUE(SendMessageW(bar, SB_GETRECT, 2, reinterpret_cast<LPARAM>(&part)));
    EXPECT_EQ(part.right, client.right);

    // The text is drawn inside its part: dark pixels there, none in the empty first part.
    const Image shot = RenderWindow(bar);
    auto darkIn = [&](int from, int to) {
        int dark = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = from; x < to; ++x)
                dark += GetRValue(shot.At(x, y)) < 80 && GetGValue(shot.At(x, y)) < 80;
        return dark;
    };
    EXPECT_GT(darkIn(104, 246), 20);
    EXPECT_LT(darkIn(4, 96), 5);
}

TEST_F(AStatusBar, showsAPartsIconBeforeItsText)
{
    HWND bar = Make(0);
    int edges[] = {100, -1};
    SendMessageW(bar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));
    // A 16 x 16 icon of one colour.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 16;
    info.bmiHeader.biHeight = 16;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    for (int i = 0; i < 16 * 16; ++i)
        static_cast<DWORD*>(bits)[i] = 0xFF20C040; // opaque green
    const BYTE opaque[16 * 2] = {};
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, opaque);
    ICONINFO made{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&made);
    DeleteObject(colour);
    DeleteObject(mask);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(SendMessageW(bar, SB_SETICON, 1, reinterpret_cast<LPARAM>(icon)));
    EXPECT_FALSE(SendMessageW(bar, SB_SETICON, 2, reinterpret_cast<LPARAM>(icon))); // no such part
    EXPECT_EQ(SendMessageW(bar, SB_GETICON, 1, 0), reinterpret_cast<LRESULT>(icon));
    EXPECT_EQ(SendMessageW(bar, SB_GETICON, 0, 0), 0);

    RECT part{};
    SendMessageW(bar, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&part));
    const Image shot = RenderWindow(bar);
    const int middle = (part.top + part.bottom) / 2;
    EXPECT_EQ(shot.At(part.left + 2 + 8, middle), RGB(0x20, 0xC0, 0x40));
    EXPECT_NE(shot.At(part.left + 2 + 8, middle), shot.At(40, middle)); // not in the other part
    // Taken away again: the face shows.
    SendMessageW(bar, SB_SETICON, 1, 0);
    const Image after = RenderWindow(bar);
    EXPECT_NE(after.At(part.left + 2 + 8, middle), RGB(0x20, 0xC0, 0x40));
    DestroyIcon(icon);
}
} // namespace

namespace
{
using LockedUpdates = support::WindowTest;

TEST_F(LockedUpdates, holdOneWindowAtATimeAndRepaintItWhenReleased)
{
    HWND a = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100);
    HWND b = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(LockWindowUpdate(nullptr)); // nothing locked
    ASSERT_TRUE(LockWindowUpdate(a));
    EXPECT_FALSE(LockWindowUpdate(b));
    Log().clear();
    InvalidateRect(a, nullptr, TRUE);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Count(a, WM_PAINT), 0);
    EXPECT_TRUE(LockWindowUpdate(nullptr));
    win::test::PumpUntilIdle();
    EXPECT_GT(Count(a, WM_PAINT), 0);
    EXPECT_TRUE(LockWindowUpdate(b));
    EXPECT_TRUE(LockWindowUpdate(nullptr));
}
} // namespace

} // namespace status_bar_test
