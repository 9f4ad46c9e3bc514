// The viewer's owner-drawn popup menus: what an item measures and how it
// is drawn in the bar palette, and the popup window's frame.

#include "GlanceTestSupport.h"

#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Theme.h"
#include "Products/Glance/PopupMenu.h"

#include <algorithm>

namespace popup_menu_test {

namespace
{
using namespace glancetest;

constexpr int kWidth = 200;
constexpr int kHeight = 20;

enum Command : UINT
{
    kOpen = 1,
    kGrey = 2,
    kChecked = 3,
    kInner = 5,
};

// Open (with an accelerator), a separator, a grayed item, a checked one and a submenu.
struct Menus
{
    HMENU popup = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    Menus()
    {
        AppendMenuW(sub, MF_STRING, kInner, u"&Inner");
        AppendMenuW(popup, MF_STRING, kOpen, u"&Open\tCtrl+O");
        AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(popup, MF_STRING | MF_GRAYED, kGrey, u"&Grey");
        AppendMenuW(popup, MF_STRING | MF_CHECKED, kChecked, u"&Checked");
        AppendMenuW(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"&More");
        MakeMenuOwnerDrawn(popup);
    }
    ~Menus() { DestroyMenu(popup); }
};

int Distance(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

SIZE TextSize(const std::u16string& text)
{
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, BarFont());
    SIZE size{};
    GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return size;
}

class APopupItem : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpProcess();
        InitCommonControls();
    }

    // Item `id` (of `menu`) drawn into a 200 x 20 rectangle.
    win::test::Image Draw(HMENU menu, UINT id, UINT extraState = 0)
    {
        if (extraState)
        {
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_STATE;
            GetMenuItemInfoW(menu, id, FALSE, &info);
            info.fState |= extraState;
            SetMenuItemInfoW(menu, id, FALSE, &info);
        }
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_MENU;
        item.itemID = id;
        item.hwndItem = reinterpret_cast<HWND>(menu);
        item.hDC = dc;
        item.rcItem = RECT{0, 0, kWidth, kHeight};
        EXPECT_EQ(DrawMenuItem(&item), 1);
        SelectObject(dc, old);
        win::test::Image pixels = win::test::ReadBitmap(bitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return pixels;
    }
    // Pixels within `most` of `colour` in columns [left, right).
    static int Near(const win::test::Image& image, int left, int right, COLORREF colour, int most = 60)
    {
        int count = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = left; x < right; ++x)
                count += Distance(image.At(x, y), colour) <= most;
        return count;
    }
    Menus menus;
};

TEST_F(APopupItem, measuresSeparatorsAndBothPartsOfATextWithItsAccelerator)
{
    MEASUREITEMSTRUCT item{};
    item.CtlType = ODT_MENU;
    item.itemID = 0; // the separator
    item.itemData = reinterpret_cast<ULONG_PTR>(menus.popup);
    EXPECT_EQ(MeasureMenuItem(&item), 1);
    EXPECT_EQ(item.itemWidth, 10u);
    EXPECT_EQ(item.itemHeight, 9u);
    item.itemID = kOpen;
    EXPECT_EQ(MeasureMenuItem(&item), 1);
    const SIZE text = TextSize(u"&Open"), accelerator = TextSize(u"Ctrl+O");
    EXPECT_EQ(item.itemWidth, static_cast<UINT>(text.cx + accelerator.cx + 44));
    EXPECT_EQ(item.itemHeight, static_cast<UINT>(std::max(text.cy, accelerator.cy) + 8));
    // An item that is not there measures nothing; other controls are not menus.
    item.itemID = 999;
    EXPECT_EQ(MeasureMenuItem(&item), 1);
    EXPECT_EQ(item.itemWidth, 0u);
    item.CtlType = ODT_BUTTON;
    EXPECT_EQ(MeasureMenuItem(&item), 0);
}

TEST_F(APopupItem, drawsASeparatorAsOneLineFrom32PixelsIn)
{
    const win::test::Image image = Draw(menus.popup, 0);
    const int middle = kHeight / 2;
    for (int x = 32; x < kWidth; ++x)
        ASSERT_EQ(image.At(x, middle), BarColor(10)) << x;
    EXPECT_EQ(image.At(31, middle), BarColor(13));
    EXPECT_EQ(image.At(100, middle - 1), BarColor(13));
    EXPECT_EQ(image.At(100, middle + 1), BarColor(13));
}

TEST_F(APopupItem, drawsTheAcceleratorRightAligned12PixelsBeforeTheEdge)
{
    const win::test::Image image = Draw(menus.popup, kOpen);
    const COLORREF text = BarColor(15);
    EXPECT_GT(Near(image, kWidth - 12 - 4, kWidth - 12, text), 0);
    EXPECT_EQ(Near(image, kWidth - 12, kWidth, text), 0);
    // The label starts at 32.
    EXPECT_GT(Near(image, 32, 40, text), 0);
    EXPECT_EQ(Near(image, 24, 32, text), 0);
    // The strip: a gradient from entry 9 at the left towards entry 8.
    EXPECT_EQ(image.At(0, 5), BarColor(9));
}

TEST_F(APopupItem, highlightsEnabledItemsOnlyAndGreysDisabledText)
{
    const win::test::Image lit = Draw(menus.popup, kOpen, MFS_HILITE);
    EXPECT_EQ(lit.At(100, 2), BarColor(12));
    EXPECT_EQ(lit.At(100, 0), BarColor(11));
    // The outline runs along the item's last column and row.
    EXPECT_EQ(lit.At(kWidth - 1, 10), BarColor(11));
    EXPECT_EQ(lit.At(100, kHeight - 1), BarColor(11));
    EXPECT_EQ(lit.At(0, 10), BarColor(11));
    EXPECT_GT(Near(lit, 32, 80, BarColor(16)), 0);
    // A disabled item under the mouse: no highlight, its text in entry 17.
    const win::test::Image grey = Draw(menus.popup, kGrey, MFS_HILITE);
    EXPECT_EQ(grey.At(100, 2), BarColor(13));
    EXPECT_GT(Near(grey, 32, 80, BarColor(17), 30), 0);
}

TEST_F(APopupItem, showsACheckMarkBoxAndItsOwnSubmenuArrow)
{
    const win::test::Image checked = Draw(menus.popup, kChecked);
    // The box: 2 pixels inside the strip, framed in entry 5, the mark in entry 6.
    EXPECT_EQ(checked.At(2, 10), BarColor(5));
    EXPECT_EQ(checked.At(21, 10), BarColor(5));
    EXPECT_EQ(checked.At(10, 2), BarColor(5));
    int mark = 0;
    for (int y = 3; y < 17; ++y)
        for (int x = 3; x < 21; ++x)
            mark += checked.At(x, y) == BarColor(6);
    EXPECT_GT(mark, 5);
    // Unchecked, the strip has no box.
    const win::test::Image plain = Draw(menus.popup, kOpen);
    EXPECT_NE(plain.At(2, 10), BarColor(5));

    // The arrow (five pixels wide) ends 6 pixels before the right edge, in the text colour.
    const win::test::Image more = Draw(menus.popup, static_cast<UINT>(reinterpret_cast<UINT_PTR>(menus.sub)));
    int arrow = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = kWidth - 6 - 5; x < kWidth - 6; ++x)
            arrow += more.At(x, y) == BarColor(15);
    EXPECT_GT(arrow, 5);
    for (int y = 0; y < kHeight; ++y)
        for (int x = kWidth - 6; x < kWidth; ++x)
            ASSERT_EQ(more.At(x, y), BarColor(13)) << x << "," << y;
}

TEST_F(APopupItem, paintsThePopupsFrameOnTheScreenAndThroughWmPrint)
{
    HWND owner = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                                 nullptr);
    win::test::Image shown, printed;
    RECT client{};
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
        shown = win::test::RenderWindow(r.popup);
        GetClientRect(r.popup, &client);
        RECT w{};
        GetWindowRect(r.popup, &w);
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, w.right - w.left, w.bottom - w.top);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        SendMessageW(r.popup, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_NONCLIENT | PRF_CLIENT);
        SelectObject(dc, old);
        printed = win::test::ReadBitmap(bitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return 0;
    });
    ShowPopupMenu(menus.popup, 20, 20, owner, nullptr);
    win::SetPopupMenuAnswerer(nullptr);
    DestroyWindow(owner);
    ASSERT_GT(shown.width, 6);
    const int right = client.right + 3, bottom = client.bottom + 3; // the client area sits 3 pixels in
    for (const win::test::Image* image : {&shown, &printed})
    {
        SCOPED_TRACE(image == &shown ? "shown" : "printed");
        // The outer line in entry 14, the left band in entry 9, the right and top bands in entry 13.
        EXPECT_EQ(image->At(0, 0), BarColor(14));
        EXPECT_EQ(image->At(image->width - 1, image->height / 2), BarColor(14));
        EXPECT_EQ(image->At(1, image->height / 2), BarColor(9));
        EXPECT_EQ(image->At(right, image->height / 2), BarColor(13));
        // (Beside the strip, which runs on through the top and bottom bands.)
        EXPECT_EQ(image->At(right - 1, 1), BarColor(13));
        EXPECT_EQ(image->At(right - 1, bottom), BarColor(13));
        EXPECT_LT(Distance(image->At(3, 2), BarColor(9)), Distance(image->At(3, 2), BarColor(13)));
    }
}
} // namespace

} // namespace popup_menu_test
