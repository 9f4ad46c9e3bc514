#include "Common/ui/ZoomSlider.h"

#include "Common/foundation/tests/LanguageModule.h"
#include "Platform/mfc/Controls.h"
#include "Platform/mfc/WinApp.h"
#include "UiTestSupport.h"

#include <memory>

namespace zoom_slider_test {

namespace
{
// Counts the strip's reports and keeps the scroll codes a slider posts.
class CStripParent : public CWnd
{
public:
    int changes = 0;
    std::vector<UINT> codes;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kZoomSliderChanged)
            ++changes;
        if (message == WM_HSCROLL)
            codes.push_back(LOWORD(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class ZoomSliders : public uitest::UiTest
{
protected:
    static void SetUpTestSuite() { resources = std::make_unique<LanguageModule>(uitest::ControlsSource()); }
    static void TearDownTestSuite() { resources.reset(); }
    void SetUp() override
    {
        UiTest::SetUp();
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(resources->module);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 20, 20, 300, 100, nullptr, nullptr));
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        AfxSetResourceHandle(previous);
        UiTest::TearDown();
    }
    void Make(CZoomSlider& zoom, int minimum, int maximum, int value, BOOL logarithmic, BOOL combo = TRUE)
    {
        zoom.EnableZoomCombo(combo);
        zoom.SetLogarithmic(logarithmic);
        zoom.SetRange(minimum, maximum, value);
        ASSERT_TRUE(zoom.Create(&parent, CRect(CPoint(10, 10), zoom.GetIdealSize()), 500));
        win::test::PumpUntilIdle();
    }
    static std::vector<std::u16string> List(CComboBox& combo)
    {
        std::vector<std::u16string> out;
        for (int i = 0; i < combo.GetCount(); ++i)
        {
            CString t;
            combo.GetLBText(i, t);
            out.push_back(t.GetString());
        }
        return out;
    }
    static std::unique_ptr<LanguageModule> resources;
    HINSTANCE previous = nullptr;
    CStripParent parent;
};
std::unique_ptr<LanguageModule> ZoomSliders::resources;
} // namespace

TEST_F(ZoomSliders, mapPositionsToZoomsOnTheirCurve)
{
    CZoomSlider zoom;
    Make(zoom, 2, 1600, 100, TRUE);
    EXPECT_EQ(zoom.GetZoomAt(1600), 1600) << "within 4 of the top is the top";
    EXPECT_EQ(zoom.GetZoomAt(2), 2) << "below the minimum";
    struct Case
    {
        int computed, shown;
    } rounding[] = {{1234, 1200}, {204, 200}, {199, 199}, {200, 200}, {1000, 1000}, {1044, 1000}, {1049, 1100}};
    for (const Case& c : rounding)
        EXPECT_EQ(CZoomSlider::RoundZoom(c.computed), c.shown) << c.computed;
    for (int percent : {10, 50, 100, 180})
        EXPECT_NEAR(zoom.GetZoomAt(zoom.PositionFromZoom(percent)), percent, percent / 20 + 2) << percent;
    int last = 0;
    for (int p = 2; p <= 1600; p += 50)
    {
        EXPECT_GE(zoom.GetZoomAt(p), last) << p;
        last = zoom.GetZoomAt(p);
    }
    EXPECT_EQ(zoom.PositionFromZoom(100000), 1600);
    EXPECT_EQ(zoom.PositionFromZoom(0), 2);
    EXPECT_EQ(zoom.GetIdealSize(), CSize(170, 21));
}

TEST_F(ZoomSliders, offerPresetsWithinTheRangeAndFourFavourites)
{
    struct Case
    {
        int minimum, maximum;
        std::vector<std::u16string> list;
    } cases[] = {
        {10, 400, {u"10%", u"15%", u"20%", u"25%", u"30%", u"33%", u"50%", u"66%", u"70%", u"100%", u"150%", u"200%",
                   u"300%", u"400%"}},
        {10, 200, {u"10%", u"15%", u"20%", u"25%", u"30%", u"33%", u"50%", u"66%", u"70%", u"100%", u"150%", u"200%",
                   u"400%"}},
    };
    for (const Case& c : cases)
    {
        CZoomSlider zoom;
        Make(zoom, c.minimum, c.maximum, 100, FALSE);
        EXPECT_EQ(List(*zoom.GetCombo()), c.list) << c.maximum;
        CString text;
        zoom.GetCombo()->GetWindowText(text);
        EXPECT_EQ(std::u16string(text.GetString()), u"100%");
        zoom.DestroyWindow();
    }
    CZoomSlider bare;
    Make(bare, 10, 400, 100, FALSE, FALSE);
    EXPECT_EQ(bare.GetCombo(), nullptr);
    EXPECT_EQ(bare.GetIdealSize(), CSize(101, 21));
}

TEST_F(ZoomSliders, takeTypedNumbersAndDropWhatIsNotOne)
{
    CZoomSlider zoom;
    Make(zoom, 10, 400, 100, FALSE);
    CFlatComboBox& combo = *zoom.GetCombo();
    combo.SetFocus();
    combo.SetWindowText(u"");
    win::test::PumpUntilIdle();
    parent.changes = 0;
    win::test::Type(u"150x");
    win::test::PumpUntilIdle();
    CString text;
    combo.GetWindowText(text);
    EXPECT_EQ(std::u16string(text.GetString()), u"150");
    const DWORD sel = combo.GetEditSel();
    EXPECT_EQ(LOWORD(sel), 0);
    EXPECT_EQ(HIWORD(sel), 3) << "all of it selected";
    EXPECT_EQ(zoom.GetPos(), 150);
    EXPECT_GE(parent.changes, 1);

    combo.SetWindowText(u"");
    win::test::Type(u"ab");
    win::test::PumpUntilIdle();
    combo.GetWindowText(text);
    EXPECT_EQ(std::u16string(text.GetString()), u"") << "letters only clear the text";
    EXPECT_EQ(zoom.GetPos(), 150);

    // Choosing a preset moves the slider; leaving shows the percent again.
    combo.SetCurSel(0);
    zoom.SendMessage(WM_COMMAND, MAKEWPARAM(kZoomComboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo.m_hWnd));
    EXPECT_EQ(zoom.GetPos(), 10);
    EXPECT_TRUE(zoom.HasFocus());
    parent.SetFocus();
    win::test::PumpUntilIdle();
    combo.GetWindowText(text);
    EXPECT_EQ(std::u16string(text.GetString()), u"10%");
    EXPECT_FALSE(zoom.HasFocus());
}

TEST_F(ZoomSliders, accelerateWhileAButtonIsHeld)
{
    win::test::UseTestClock();
    CZoomSlider zoom;
    Make(zoom, 0, 1000, 100, FALSE);
    const CRect in = zoom.GetZoomInRect();
    const POINT at = win::test::ScreenPoint(zoom.m_hWnd, in.left + 8, in.top + 8);
    parent.changes = 0;
    win::test::MouseDown(at);
    win::test::PumpUntilIdle();
    EXPECT_EQ(zoom.GetPos(), 101) << "one step on the press";
    int expected = 101;
    for (int tick = 1; tick <= 4; ++tick)
    {
        win::test::AdvanceClock(100);
        win::test::PumpUntilIdle();
        expected += tick;
        EXPECT_EQ(zoom.GetPos(), expected) << tick;
    }
    win::test::MouseUp(at);
    win::test::PumpUntilIdle();
    win::test::AdvanceClock(500);
    win::test::PumpUntilIdle();
    EXPECT_EQ(zoom.GetPos(), expected) << "stopped";
    EXPECT_EQ(parent.changes, 5);
    CString text;
    zoom.GetCombo()->GetWindowText(text);
    EXPECT_EQ(std::u16string(text.GetString()), u"111%");

    // The zoom-out button in logarithmic mode steps by the positions of 2 %.
    CZoomSlider curve;
    Make(curve, 2, 1600, 100, TRUE);
    curve.SetPos(curve.PositionFromZoom(100));
    const int before = curve.GetZoom();
    const CRect out = curve.GetZoomOutRect();
    const POINT outAt = win::test::ScreenPoint(curve.m_hWnd, out.left + 8, out.top + 8);
    win::test::Click(outAt);
    win::test::PumpUntilIdle();
    EXPECT_LT(curve.GetZoom(), before);
    EXPECT_GE(curve.GetZoom(), before - 4);
}

TEST_F(ZoomSliders, reportTheEndOfATrackPressWithoutMovement)
{
    CZoomSliderCtrl slider;
    ASSERT_TRUE(slider.Create(&parent, CRect(10, 10, 75, 31), kZoomSliderCtrlId));
    slider.SetRange(0, 100);
    slider.SetPos(0, FALSE);
    CRect client;
    slider.GetClientRect(&client);
    EXPECT_EQ(slider.ThumbRect(client), CRect(0, 2, 9, 18));
    EXPECT_EQ(slider.TrackRect(client), CRect(0, 8, 65, 13));
    struct Case
    {
        int x, position;
    } cases[] = {{0, 0}, {28, 50}, {56, 100}, {70, 100}, {14, 25}};
    for (const Case& c : cases)
        EXPECT_EQ(slider.PositionOfPixel(c.x, 65), c.position) << c.x;
    EXPECT_EQ(slider.PixelOfPosition(50, 65), 28);

    parent.codes.clear();
    const POINT at = win::test::ScreenPoint(slider.m_hWnd, 40, 10);
    win::test::MouseDown(at);
    win::test::MouseUp(at);
    win::test::PumpUntilIdle();
    EXPECT_EQ(slider.GetPos(), slider.PositionOfPixel(40, 65));
    EXPECT_EQ(parent.codes, (std::vector<UINT>{SB_THUMBTRACK, SB_ENDSCROLL}));

    parent.codes.clear();
    const CRect thumb = slider.ThumbRect(client);
    const POINT on = win::test::ScreenPoint(slider.m_hWnd, thumb.left + 4, 10);
    win::test::MouseDown(on);
    win::test::MouseUp(on);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(parent.codes.empty()) << "a still press on the thumb reports nothing";

    win::test::MouseDown(on);
    win::test::MouseMove(win::test::ScreenPoint(slider.m_hWnd, 10, 10));
    win::test::MouseUp(win::test::ScreenPoint(slider.m_hWnd, 10, 10));
    win::test::PumpUntilIdle();
    ASSERT_FALSE(parent.codes.empty());
    EXPECT_EQ(parent.codes.back(), static_cast<UINT>(SB_ENDSCROLL));
}

TEST_F(ZoomSliders, lookTheirParts)
{
    std::vector<win::test::Image> rows;
    for (int dark : {0, 1})
        for (BOOL enabled : {TRUE, FALSE})
        {
            CZoomSlider zoom(dark);
            Make(zoom, 2, 1600, 100, TRUE);
            if (dark)
            {
                zoom.SetBkColor(RGB(45, 45, 48));
                zoom.SetTrackFillColor(RGB(30, 30, 30));
                zoom.SetTrackFrameColor(RGB(120, 120, 130));
                zoom.GetSlider().SetBkColor(RGB(45, 45, 48));
                zoom.SetEditBkColor(RGB(30, 30, 30));
                zoom.SetEditTextColor(RGB(230, 230, 230));
            }
            zoom.SetEnabled(enabled);
            zoom.Invalidate();
            zoom.GetSlider().Invalidate();
            rows.push_back(win::test::RenderWindow(zoom.m_hWnd));
            const auto& img = rows.back();
            int marked = 0;
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < 18; ++x)
                    marked += img.At(x, y) != img.At(0, 0);
            EXPECT_GT(marked, 20) << "the zoom-out image";
            zoom.DestroyWindow();
        }
    ASSERT_TRUE(win::test::SavePng(uitest::Scaled(uitest::Column(rows), 3), uitest::PngPath("zoom-slider")));
}

} // namespace zoom_slider_test
