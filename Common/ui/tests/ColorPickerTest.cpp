#include "Common/ui/ColorPicker.h"

#include "Common/imaging/HSLConversion.h"
#include "Platform/windows/CommonDialogs.h"
#include "UiTestSupport.h"

namespace color_picker_test {

namespace
{
// Keeps the colours a picker reports.
class CPickerParent : public CWnd
{
public:
    std::vector<COLORREF> reported;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kColorPickerChanged)
            reported.push_back(static_cast<COLORREF>(lParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class ColorPickers : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(RegisterColorPickerClasses(nullptr));
        ASSERT_TRUE(RegisterColorPickerClasses(nullptr)) << "again is harmless";
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 50, 50, 200, 100, nullptr, nullptr));
        picker = CreateWindowExW(0, kColorPickerClass, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 60, 22,
                                 parent.m_hWnd, nullptr, nullptr, nullptr);
        ASSERT_NE(picker, nullptr);
        win::test::PumpUntilIdle();
        parent.reported.clear();
    }
    void TearDown() override
    {
        win::SetCommonDialogAnswerer(nullptr);
        if (IsWindow(picker))
            DestroyWindow(picker);
        parent.DestroyWindow();
        UiTest::TearDown();
    }
    void ClickAt(HWND hwnd, int x, int y)
    {
        win::test::Click(win::test::ScreenPoint(hwnd, x, y));
        win::test::PumpUntilIdle();
    }
    COLORREF Colour() { return static_cast<COLORREF>(SendMessageW(picker, kColorPickerGetColor, 0, 0)); }
    static COLORREF Hsl(double h, double l)
    {
        BYTE r = 0, g = 0, b = 0;
        IP_HSLToRGB(h, 1.0, l, &r, &g, &b);
        return RGB(r, g, b);
    }
    CPickerParent parent;
    HWND picker = nullptr;
};
} // namespace

TEST_F(ColorPickers, reportAColourSetAsAChangeAtTheNextRepaintOnly)
{
    SendMessageW(picker, kColorPickerSetColor, 0, RGB(10, 20, 30));
    win::test::PumpUntilIdle();
    EXPECT_TRUE(parent.reported.empty()) << "set both: nothing to report";
    EXPECT_EQ(Colour(), RGB(10, 20, 30));

    SendMessageW(picker, kColorPickerSetColor, 1, RGB(200, 0, 0));
    EXPECT_TRUE(parent.reported.empty()) << "not before the repaint";
    win::test::PumpUntilIdle();
    ASSERT_EQ(parent.reported.size(), 1u);
    EXPECT_EQ(parent.reported[0], RGB(200, 0, 0));
    // Every repaint in that state reports it again.
    InvalidateRect(picker, nullptr, FALSE);
    win::test::PumpUntilIdle();
    EXPECT_EQ(parent.reported.size(), 2u);
}

TEST_F(ColorPickers, drawASwatchSeparatorAndArrowAndNothingOfTheColourWhenDisabled)
{
    SendMessageW(picker, kColorPickerSetColor, 0, RGB(0, 160, 0));
    win::test::PumpUntilIdle();
    const win::test::Image on = win::test::RenderWindow(picker);
    // 60 × 22: swatch (3, 3)..(47, 19), separator at 49 and 50, arrow centred on x 54 at y 10..12.
    EXPECT_EQ(on.At(20, 10), RGB(0, 160, 0));
    EXPECT_EQ(on.At(3, 10), RGB(0, 0, 0)) << "outlined in black";
    EXPECT_EQ(on.At(46, 10), RGB(0, 0, 0));
    EXPECT_EQ(on.At(49, 10), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(on.At(50, 10), GetSysColor(COLOR_BTNHIGHLIGHT));
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    struct Row
    {
        int y, from, to;
    };
    for (const Row r : {Row{10, 52, 56}, Row{11, 53, 55}, Row{12, 54, 54}})
    {
        EXPECT_NE(on.At(r.from - 1, r.y), text) << r.y;
        for (int x = r.from; x <= r.to; ++x)
            EXPECT_EQ(on.At(x, r.y), text) << x << "," << r.y;
        EXPECT_NE(on.At(r.to + 1, r.y), text) << r.y;
    }

    SendMessageW(picker, kColorPickerEnable, 0, 0);
    EXPECT_FALSE(GetWindowLongPtrW(picker, GWL_STYLE) & WS_TABSTOP) << "the tab stop follows";
    SendMessageW(picker, kColorPickerSetColor, 1, RGB(0, 0, 250));
    win::test::PumpUntilIdle();
    const win::test::Image off = win::test::RenderWindow(picker);
    EXPECT_TRUE(parent.reported.empty()) << "a disabled button never reports";
    EXPECT_NE(off.At(20, 10), RGB(0, 0, 250)) << "no swatch";
    EXPECT_NE(off.At(20, 10), RGB(0, 160, 0));
    EXPECT_EQ(off.At(54, 12), GetSysColor(COLOR_GRAYTEXT));
    ClickAt(picker, 20, 10);
    EXPECT_EQ(GetColorPickerPalette(picker), nullptr);
    SendMessageW(picker, kColorPickerEnable, 0, 1);
    EXPECT_TRUE(GetWindowLongPtrW(picker, GWL_STYLE) & WS_TABSTOP);
    win::test::SavePng(uitest::Scaled(uitest::Row({on, off}), 4), uitest::PngPath("color-picker"));
}

TEST_F(ColorPickers, takeTheColourDialogsChoiceOnASwatchClick)
{
    COLORREF offered = 1;
    DWORD flags = 0;
    win::SetCommonDialogAnswerer([&](const win::CommonDialogRequest& request, win::CommonDialogAnswer& answer) {
        offered = request.color;
        flags = request.flags;
        answer.color = RGB(1, 2, 3);
        return true;
    });
    SendMessageW(picker, kColorPickerSetColor, 0, RGB(90, 90, 90));
    ClickAt(picker, 20, 10);
    EXPECT_EQ(offered, RGB(90, 90, 90)) << "starts at the current colour";
    EXPECT_TRUE(flags & CC_FULLOPEN);
    EXPECT_EQ(Colour(), RGB(1, 2, 3));
    ASSERT_FALSE(parent.reported.empty());
    EXPECT_EQ(parent.reported.back(), RGB(1, 2, 3));

    // The space bar asks too and keeps the old colour as previous.
    win::SetCommonDialogAnswerer([&](const win::CommonDialogRequest&, win::CommonDialogAnswer& answer) {
        answer.color = RGB(7, 8, 9);
        return true;
    });
    SetFocus(picker);
    win::test::KeyDown(VK_SPACE);
    win::test::KeyUp(VK_SPACE);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Colour(), RGB(7, 8, 9));

    // Cancel keeps the colour.
    win::SetCommonDialogAnswerer([](const win::CommonDialogRequest&, win::CommonDialogAnswer&) { return false; });
    ClickAt(picker, 20, 10);
    EXPECT_EQ(Colour(), RGB(7, 8, 9));
}

TEST_F(ColorPickers, followTheMouseOverThePaletteAndRestoreOnLeavingOrEscape)
{
    SendMessageW(picker, kColorPickerSetColor, 0, RGB(40, 40, 40));
    ClickAt(picker, 55, 10);
    HWND palette = GetColorPickerPalette(picker);
    ASSERT_NE(palette, nullptr) << "the arrow part opens the palette";
    RECT button{}, area{};
    GetWindowRect(picker, &button);
    GetWindowRect(palette, &area);
    EXPECT_EQ(area.left, button.left);
    EXPECT_EQ(area.top, button.bottom);
    EXPECT_EQ(GetFocus(), palette);

    // Hues down, dark to light across.
    RECT client{};
    GetClientRect(palette, &client);
    const win::test::Image img = win::test::RenderWindow(palette);
    POINT origin{0, 0}; // the client area within the framed picture
    ClientToScreen(palette, &origin);
    const int dx = origin.x - area.left, dy = origin.y - area.top;
    for (POINT p : {POINT{0, 0}, POINT{client.right / 2, client.bottom / 3}, POINT{client.right - 1, client.bottom - 1}})
        EXPECT_EQ(img.At(dx + p.x, dy + p.y), Hsl(static_cast<double>(p.y) / client.bottom, static_cast<double>(p.x) / client.right))
            << p.x << "," << p.y;
    win::test::SavePng(img, uitest::PngPath("color-palette"));

    parent.reported.clear();
    const POINT spots[] = {{client.right / 2, 5}, {client.right / 2, client.bottom / 2}};
    for (POINT p : spots)
    {
        win::test::MouseMove(win::test::ScreenPoint(palette, p.x, p.y));
        win::test::PumpUntilIdle();
        const COLORREF expected = Hsl(static_cast<double>(p.y) / client.bottom, static_cast<double>(p.x) / client.right);
        EXPECT_EQ(Colour(), expected);
        ASSERT_FALSE(parent.reported.empty());
        EXPECT_EQ(parent.reported.back(), expected) << "a live preview the parent hears of";
    }
    // Escape: back to the colour the palette opened with, and closed.
    win::test::KeyDown(VK_ESCAPE);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Colour(), RGB(40, 40, 40));
    EXPECT_FALSE(IsWindow(palette));
    EXPECT_EQ(GetColorPickerPalette(picker), nullptr);

    // A click in the palette keeps the colour shown.
    ClickAt(picker, 55, 10);
    palette = GetColorPickerPalette(picker);
    ASSERT_NE(palette, nullptr);
    ClickAt(palette, 200, 20);
    EXPECT_FALSE(IsWindow(palette));
    EXPECT_EQ(Colour(), Hsl(20.0 / client.bottom, 200.0 / client.right));

    // A press on the button while the palette is open only closes it.
    const COLORREF kept = Colour();
    ClickAt(picker, 55, 10);
    palette = GetColorPickerPalette(picker);
    ASSERT_NE(palette, nullptr);
    win::test::MouseMove(win::test::ScreenPoint(palette, 10, 10));
    win::test::PumpUntilIdle();
    ASSERT_NE(Colour(), kept);
    SendMessageW(picker, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(55, 10));
    SendMessageW(picker, WM_LBUTTONUP, 0, MAKELPARAM(55, 10));
    win::test::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(palette));
    EXPECT_EQ(GetColorPickerPalette(picker), nullptr) << "and does not open it again";

    // A right click restores.
    ClickAt(picker, 55, 10);
    palette = GetColorPickerPalette(picker);
    ASSERT_NE(palette, nullptr);
    const COLORREF before = Colour();
    win::test::MouseMove(win::test::ScreenPoint(palette, 100, 40));
    win::test::PumpUntilIdle();
    ASSERT_NE(Colour(), before);
    win::test::Click(win::test::ScreenPoint(palette, 100, 40), win::test::Button::Right);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(palette));
    EXPECT_EQ(Colour(), before);
}

} // namespace color_picker_test
