// The themed combo box: the flat look in the scheme's colours without the
// focus and the standard look with it, the frame lit while the pointer is
// over the box, the icon, and the colour provider's ownership.
#include "BrowseTestSupport.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/browse/ThemedComboBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace themed_combo_box_test {

using namespace browsetest;

namespace
{
// A provider of fixed colours that counts its destructions.
class FixedColors : public CCustomColors
{
public:
    explicit FixedColors(int* destroyed) : destroyed(destroyed) {}
    ~FixedColors() override { ++*destroyed; }
    COLORREF GetBackgroundColor() override { return RGB(240, 220, 200); }
    COLORREF GetTextColor() override { return RGB(20, 20, 90); }
    COLORREF GetHotFrameColor() override { return RGB(250, 120, 0); }
    COLORREF GetFrameColor() override { return RGB(90, 90, 90); }

private:
    int* destroyed;
};

class AThemedComboBox : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
        EnsureColorSchemeTable();
    }
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"bar", WS_POPUP | WS_VISIBLE, 100, 100, 300, 60, nullptr, nullptr));
        ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_AUTOHSCROLL, RECT{0, 0, 200, 300}, &parent,
                                 100));
        combo.AddString(u"/home");
        combo.SetCurSel(0);
        combo.SetCustomColors(new FixedColors(&destroyed));
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        combo.DestroyWindow();
        parent.DestroyWindow();
        win::test::UseRealClock();
    }
    win::test::Image Shot(const char* name)
    {
        combo.Invalidate();
        win::test::Image shot = win::test::RenderWindow(combo.GetSafeHwnd());
        if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
            win::test::SavePng(shot, std::string(keep) + "/" + name + ".png");
        return shot;
    }

    // Before the box: its providers count into them until it goes.
    int destroyed = 0;
    int destroyedSecond = 0;
    CWnd parent;
    CMyComboBoxEx combo;
};
} // namespace

TEST_F(AThemedComboBox, looksFlatWithoutTheFocusAndStandardWithIt)
{
    parent.SetFocus();
    win::test::Image flat = Shot("themed-combo-flat");
    EXPECT_EQ(flat.At(0, 0), RGB(90, 90, 90));
    EXPECT_EQ(flat.At(flat.width - 1, flat.height - 1), RGB(90, 90, 90));
    EXPECT_EQ(flat.At(1, 1), RGB(240, 220, 200));
    // The edit field's text on the provider's background.
    combo.SetFocus();
    win::test::PumpUntilIdle();
    ASSERT_TRUE(CMyComboBoxEx::IsFocusWithin(combo.GetSafeHwnd()));
    win::test::Image standard = Shot("themed-combo-focused");
    EXPECT_NE(standard.At(0, 0), RGB(90, 90, 90));
    EXPECT_NE(standard.At(1, 1), RGB(240, 220, 200));
    parent.SetFocus();
    win::test::PumpUntilIdle();
    EXPECT_FALSE(CMyComboBoxEx::IsFocusWithin(combo.GetSafeHwnd()));
    EXPECT_EQ(Shot("themed-combo-flat-again").At(0, 0), RGB(90, 90, 90));
}

TEST_F(AThemedComboBox, lightsItsFrameUnderThePointerUntilThePointerLeaves)
{
    win::test::UseTestClock();
    parent.SetFocus();
    const POINT inside = win::test::ScreenPoint(combo.GetSafeHwnd(), 5, 5);
    win::test::MouseMove(inside);
    combo.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    ASSERT_TRUE(combo.IsHot());
    EXPECT_EQ(Shot("themed-combo-hot").At(0, 0), RGB(250, 120, 0));
    // Still inside at the timer's tick: still lit.
    win::test::AdvanceClock(CMyComboBoxEx::kHotTimerMs + 1);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(combo.IsHot());
    // Out: cleared at the next tick.
    win::test::MouseMove(POINT{10, 10});
    win::test::AdvanceClock(CMyComboBoxEx::kHotTimerMs + 1);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(combo.IsHot());
    EXPECT_EQ(Shot("themed-combo-cold").At(0, 0), RGB(90, 90, 90));
}

TEST_F(AThemedComboBox, drawsTheIconOnlyForAnIndexOfZeroOrMore)
{
    parent.SetFocus();
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bmi{};
    bmi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 16, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP red = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    for (int i = 0; i < 256; ++i)
        static_cast<DWORD*>(bits)[i] = 0xFFD01010u;
    ImageList_Add(list, red, nullptr);
    DeleteObject(red);
    DeleteDC(dc);

    combo.SetCurSel(-1);
    combo.SetWindowText(u"");
    combo.SetIcon(list, -1);
    const win::test::Image without = Shot("themed-combo-no-icon");
    combo.SetIcon(list, 0);
    const win::test::Image with = Shot("themed-combo-icon");
    const int y = with.height / 2;
    EXPECT_EQ(without.At(CMyComboBoxEx::kIconLeft + 8, y), RGB(240, 220, 200));
    EXPECT_EQ(with.At(CMyComboBoxEx::kIconLeft + 8, y), RGB(0xD0, 0x10, 0x10));
    ImageList_Destroy(list);
}

TEST_F(AThemedComboBox, keepsAProviderGivenAgainAndFreesAReplacedOne)
{
    CCustomColors* current = combo.GetCustomColors();
    combo.SetCustomColors(current);
    combo.SetCustomColors(nullptr);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(combo.GetCustomColors(), current);
    combo.SetCustomColors(new FixedColors(&destroyedSecond));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(destroyedSecond, 0);
}

} // namespace themed_combo_box_test
