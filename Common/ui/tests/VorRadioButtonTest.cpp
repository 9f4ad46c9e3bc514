#include "Common/ui/VorRadioButton.h"

#include "Common/ui/ColorScheme.h"
#include "Common/ui/DpiHelper.h"
#include "UiTestSupport.h"

namespace vor_radio_button_test {

using namespace win::test;

namespace
{
const COLORREF Panel = RGB(200, 230, 200);

// A panel that colours its dialog background and counts its button's paints.
class CPanel : public CWnd
{
public:
    CPanel() : brush(CreateSolidBrush(Panel)) {}
    ~CPanel() override { DeleteObject(brush); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CTLCOLORDLG)
            return reinterpret_cast<LRESULT>(brush);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    HBRUSH brush;
};

class CCountingRadio : public CVorRadioButton
{
public:
    int paints = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT)
            ++paints;
        return CVorRadioButton::WindowProc(message, wParam, lParam);
    }
};

class RadioButtons : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(panel.CreateEx(0, nullptr, u"panel", WS_POPUP | WS_VISIBLE, 40, 40, 300, 200, nullptr, nullptr));
    }
    void TearDown() override
    {
        panel.DestroyWindow();
        SetLogicalDpi(0);
        CDpiHelper::Reset();
        UiTest::TearDown();
    }
    // Rows and columns holding text pixels (darker than the panel) right of `left`.
    static RECT TextInk(const Image& img, int left)
    {
        RECT r{img.width, img.height, 0, 0};
        for (int y = 0; y < img.height; ++y)
            for (int x = left; x < img.width; ++x)
                if (GetGValue(img.At(x, y)) < 150)
                {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }
    CPanel panel;
};
} // namespace

TEST_F(RadioButtons, wrapALongLabelAndCentreItsBlockOverTheParentsBackground)
{
    CVorRadioButton radio;
    ASSERT_TRUE(radio.Create(u"Only pictures taken with a flash in the last month", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON,
                             CRect(10, 10, 130, 90), &panel, 501));
    Image img = RenderWindow(radio.m_hWnd);
    EXPECT_EQ(img.At(60, 1), Panel) << "the text area shows the panel's brush";
    EXPECT_EQ(img.At(118, 78), Panel);
    RECT ink = TextInk(img, 16);
    ASSERT_GT(ink.right, ink.left);
    EXPECT_GE(ink.left, 16) << "right of the circle's column";
    EXPECT_GT(ink.bottom - ink.top, 30) << "several lines";
    const int above = ink.top, below = img.height - ink.bottom;
    EXPECT_LE(std::abs(above - below), 6) << above << " above, " << below << " below";
    SavePng(uitest::Scaled(img, 2), uitest::PngPath("radio-wrapped"));
}

TEST_F(RadioButtons, startTheirTextTwentyFourPixelsInAt144Dpi)
{
    SetLogicalDpi(144);
    CDpiHelper::Reset();
    ASSERT_EQ(CDpiHelper::ScaleX(16), 24);
    CVorRadioButton radio;
    ASSERT_TRUE(radio.Create(u"Wide", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(10, 10, 150, 40), &panel, 502));
    Image img = RenderWindow(radio.m_hWnd);
    EXPECT_EQ(img.At(24, 1), Panel);
    EXPECT_NE(img.At(23, img.height / 2), Panel) << "the circle's column is the standard painting's";
    EXPECT_GE(TextInk(img, 24).left, 24);
}

TEST_F(RadioButtons, showDisabledTextInTheBlendOfTextAndBackground)
{
    CVorRadioButton radio;
    ASSERT_TRUE(radio.Create(u"MMMM", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(10, 10, 150, 40), &panel, 503));
    radio.EnableWithRepaint(FALSE);
    Image img = RenderWindow(radio.m_hWnd);
    // The DC's own colours: black text on white, blended half and half.
    const COLORREF blended = BlendColor(RGB(0, 0, 0), RGB(255, 255, 255), 0.5);
    int darkest = 255;
    for (int y = 0; y < img.height; ++y)
        for (int x = 16; x < img.width; ++x)
            darkest = std::min(darkest, static_cast<int>(GetRValue(img.At(x, y))));
    EXPECT_EQ(darkest, GetRValue(blended)) << "not black, not the system's grey";
    EXPECT_FALSE(radio.IsWindowEnabled());
    radio.EnableWithRepaint(TRUE);
    EXPECT_TRUE(radio.IsWindowEnabled());
}

TEST_F(RadioButtons, changeTheirTextWithOnePaintOverTheParentsBackground)
{
    CCountingRadio radio;
    ASSERT_TRUE(radio.Create(u"Before", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(10, 10, 150, 40), &panel, 504));
    PumpUntilIdle();
    radio.paints = 0;
    radio.SetTextWithRepaint(u"After the change");
    PumpUntilIdle();
    EXPECT_EQ(radio.paints, 1);
    CString text;
    radio.GetWindowText(text);
    EXPECT_EQ(text, CString(u"After the change"));
    Image img = RenderWindow(radio.m_hWnd);
    EXPECT_EQ(img.At(135, 2), Panel);
    // Keyboard cues change nothing.
    radio.paints = 0;
    radio.SendMessage(WM_UPDATEUISTATE, MAKEWPARAM(2, 1), 0);
    PumpUntilIdle();
    EXPECT_EQ(radio.paints, 0);
}

} // namespace vor_radio_button_test
