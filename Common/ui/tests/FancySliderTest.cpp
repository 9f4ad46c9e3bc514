#include "Common/ui/FancySlider.h"

#include "Common/foundation/tests/LanguageModule.h"
#include "Platform/mfc/WinApp.h"
#include "UiTestSupport.h"

#include <memory>

namespace fancy_slider_test {

namespace
{
// Counts the slider's reports and hovers.
class CListener : public CWnd
{
public:
    int changes = 0;
    int hovers = 0;
    LPARAM hoverParam = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kFancySliderChanged)
            ++changes;
        if (message == kFancySliderHover)
        {
            ++hovers;
            hoverParam = lParam;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class FancySliders : public uitest::UiTest
{
protected:
    static void SetUpTestSuite() { resources = std::make_unique<LanguageModule>(uitest::ControlsSource()); }
    static void TearDownTestSuite() { resources.reset(); }

    void SetUp() override
    {
        UiTest::SetUp();
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(resources->module);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 20, 20, 500, 300, nullptr, nullptr));
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        AfxSetResourceHandle(previous);
        UiTest::TearDown();
    }
    // The custom control a dialog template makes, subclassed and built.
    void Make(CFancySlider& slider, float minimum, float maximum, float value, int style = 33, int floatMode = 0,
              CRect where = CRect(20, 20, 240, 44))
    {
        HWND h = CreateWindowExW(0, u"CFancySlider", u"", WS_CHILD | WS_VISIBLE, where.left, where.top, where.Width(),
                                 where.Height(), parent.m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(900)),
                                 nullptr, nullptr);
        ASSERT_NE(h, nullptr);
        FancySliderParams params;
        params.caption = u"Amount";
        params.minimum = minimum;
        params.maximum = maximum;
        params.value = value;
        params.floatMode = floatMode;
        slider.SetParams(params);
        ASSERT_TRUE(slider.SubclassWindow(h));
        ASSERT_TRUE(slider.Create(style));
        win::test::PumpUntilIdle();
    }
    static std::u16string Text(CWnd* w)
    {
        CString t;
        w->GetWindowText(t);
        return t.GetString();
    }
    static std::unique_ptr<LanguageModule> resources;
    HINSTANCE previous = nullptr;
    CListener parent;
};
std::unique_ptr<LanguageModule> FancySliders::resources;
} // namespace

TEST_F(FancySliders, pageByATenthOfTheirRangeOrOfItsLargerSide)
{
    struct Case
    {
        float minimum, maximum;
        int page;
    } cases[] = {{-50, 100, 10}, {0, 255, 25}, {10, 20, 1}, {-200, 50, 20}};
    for (const Case& c : cases)
    {
        CFancySlider slider;
        Make(slider, c.minimum, c.maximum, c.minimum);
        EXPECT_EQ(slider.GetSlider().GetPageSize(), c.page) << c.minimum << ".." << c.maximum;
        slider.DestroyWindow();
        slider.SetRange(c.minimum, c.maximum, c.maximum);
        EXPECT_EQ(slider.GetSlider().GetPageSize(), c.page);
    }
}

TEST_F(FancySliders, buildTheirPartsByStyleAndTakeStyleZeroForUnknownNumbers)
{
    struct Case
    {
        int style;
        int width, height;
        bool edit, flat;
    } cases[] = {{0, 170, 24, true, false}, {99, 170, 24, true, false}, {33, 170, 24, true, true},
                 {1, 105, 16, false, false}, {9, 105, 35, true, false}};
    for (const Case& c : cases)
    {
        CFancySlider slider;
        Make(slider, 0, 100, 40, c.style);
        const SliderStyle& s = slider.GetStyle();
        EXPECT_EQ(s.width, c.width) << c.style;
        CRect r;
        slider.GetSlider().GetWindowRect(&r);
        EXPECT_EQ(r.Width(), c.width) << "the channel's size";
        EXPECT_EQ(r.Height(), c.height);
        EXPECT_EQ(slider.GetEdit() != nullptr, c.edit) << c.style;
        EXPECT_EQ(slider.HasFlatLook(), c.flat) << c.style;
        if (c.edit) {
            EXPECT_EQ(Text(slider.GetEdit()), u"40");
        }
        EXPECT_EQ(slider.GetSlider().GetPos(), 40);
        slider.DestroyWindow();
    }
    EXPECT_EQ(&GetSliderStyle(99), &GetSliderStyle(0));
    EXPECT_EQ(&GetSliderStyle(-1), &GetSliderStyle(0));
}

TEST_F(FancySliders, keepToTheirPlaceWithANarrowerChannelWhereTheyWouldStickOutOfTheirParent)
{
    // A panel 190 pixels wide, the slider's place 12..137: style 33 (170 + edit + spin) cannot be centred there.
    parent.SetWindowPos(nullptr, 0, 0, 190, 300, SWP_NOMOVE | SWP_NOZORDER);
    CFancySlider narrow;
    Make(narrow, 0, 100, 15, 33, 0, CRect(12, 20, 137, 44));
    CRect whole, channel, edit;
    narrow.GetWindowRect(&whole);
    parent.ScreenToClient(&whole);
    narrow.GetSlider().GetWindowRect(&channel);
    narrow.GetEdit()->GetWindowRect(&edit);
    EXPECT_EQ(whole.left, 12) << "the caption's start in view";
    EXPECT_EQ(whole.right, 137) << "the value and spin within the place, clear of what lies beside it";
    EXPECT_LT(channel.Width(), 170);
    EXPECT_EQ(narrow.GetSlider().GetChannelWidth(), channel.Width());
    EXPECT_EQ(edit.left, channel.right);
    EXPECT_EQ(Text(narrow.GetEdit()), u"15");
    // Its ends and thumb still map the whole range onto the narrower track.
    narrow.SetPos(100);
    EXPECT_EQ(narrow.GetSlider().GetPos(), 100);
    const win::test::Image look = win::test::RenderWindow(narrow.m_hWnd);
    EXPECT_EQ(look.width, whole.Width());
    narrow.DestroyWindow();

    // Where it fits, it is centred on its place as before.
    parent.SetWindowPos(nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
    CFancySlider wide;
    Make(wide, 0, 100, 15, 33, 0, CRect(100, 20, 340, 44));
    wide.GetSlider().GetWindowRect(&channel);
    EXPECT_EQ(channel.Width(), 170);
    wide.GetWindowRect(&whole);
    parent.ScreenToClient(&whole);
    EXPECT_EQ(whole.CenterPoint().x, 220);
}

TEST_F(FancySliders, readTypedValuesUpToTheDecimalSeparatorWithoutGroups)
{
    uitest::InLocale locale("en_US.UTF-8");
    CFancySlider slider;
    Make(slider, 10, 5000, 100, 0);
    struct Case
    {
        const char16_t* text;
        int position;
        int reports;
    } cases[] = {{u"1,234.5", 1234, 1}, {u"7", 1234, 0}, {u"9999", 5000, 1}, {u"-3", 5000, 0}, {u"250", 250, 1}};
    for (const Case& c : cases)
    {
        parent.changes = 0;
        slider.GetEdit()->SetWindowText(c.text);
        win::test::PumpUntilIdle();
        EXPECT_EQ(slider.GetSlider().GetPos(), c.position) << std::string(c.text, c.text + 1);
        EXPECT_EQ(parent.changes, c.reports);
    }
}

TEST_F(FancySliders, resetOnARightClickAndReportEvenWithoutAChange)
{
    CFancySlider slider;
    Make(slider, 0, 100, 30);
    slider.SetPos(70);
    parent.changes = 0;
    win::test::Click(win::test::ScreenPoint(slider.GetEdit()->m_hWnd, 5, 5), win::test::Button::Right);
    uitest::PumpAsProgram();
    EXPECT_EQ(slider.GetSlider().GetPos(), 30);
    EXPECT_EQ(Text(slider.GetEdit()), u"30");
    EXPECT_GE(parent.changes, 1);
    parent.changes = 0;
    win::test::Click(win::test::ScreenPoint(slider.GetSlider().m_hWnd, 50, 10), win::test::Button::Right);
    uitest::PumpAsProgram();
    EXPECT_GE(parent.changes, 1) << "already at the default, reported all the same";

    slider.SetResetOnRightClick(FALSE);
    slider.SetPos(70);
    parent.changes = 0;
    win::test::Click(win::test::ScreenPoint(slider.GetSlider().m_hWnd, 50, 10), win::test::Button::Right);
    uitest::PumpAsProgram();
    EXPECT_EQ(slider.GetSlider().GetPos(), 70);
    EXPECT_EQ(parent.changes, 0);
}

TEST_F(FancySliders, moveByWheelNotchesAndByPagesWithShift)
{
    CFancySlider slider;
    Make(slider, 0, 100, 50);
    struct Case
    {
        int delta;
        bool shift;
        int position;
    } cases[] = {{-120, true, 40}, {120, false, 41}, {240, false, 43}, {360, true, 73}, {-120, false, 72}};
    // The wheel goes to the focus: the fancy slider hands it on to its edit.
    slider.SetFocus();
    win::test::PumpUntilIdle();
    ASSERT_EQ(GetFocus(), slider.GetEdit()->m_hWnd);
    const POINT at = win::test::ScreenPoint(slider.GetSlider().m_hWnd, 60, 10);
    for (const Case& c : cases)
    {
        if (c.shift)
            win::test::KeyDown(VK_SHIFT);
        win::test::Wheel(at, c.delta);
        if (c.shift)
            win::test::KeyUp(VK_SHIFT);
        win::test::PumpUntilIdle();
        EXPECT_EQ(slider.GetSlider().GetPos(), c.position) << c.delta << " " << c.shift;
        const std::string digits = std::to_string(c.position);
        EXPECT_EQ(Text(slider.GetEdit()), std::u16string(digits.begin(), digits.end()));
    }
}

TEST_F(FancySliders, keepTheSpinEditAndSliderInStepAndReportEachNewValueOnce)
{
    CFancySlider slider;
    Make(slider, 0, 100, 10);
    parent.changes = 0;
    // Dragging the thumb along: the edit follows, each new value reported once.
    CBitmapSlider& inner = slider.GetSlider();
    win::test::MouseDown(win::test::ScreenPoint(inner.m_hWnd, inner.PixelOfPosition(10), 10));
    win::test::PumpUntilIdle();
    win::test::MouseMove(win::test::ScreenPoint(inner.m_hWnd, inner.PixelOfPosition(50), 10));
    win::test::PumpUntilIdle();
    win::test::MouseUp(win::test::ScreenPoint(inner.m_hWnd, inner.PixelOfPosition(50), 10));
    win::test::PumpUntilIdle();
    EXPECT_EQ(inner.GetPos(), 50);
    EXPECT_EQ(Text(slider.GetEdit()), u"50");
    EXPECT_EQ(parent.changes, 1) << "the release repeats the value";
    // The spin's up arrow: one more.
    CRect spin;
    slider.GetSpin()->GetClientRect(&spin);
    win::test::Click(win::test::ScreenPoint(slider.GetSpin()->m_hWnd, spin.Width() / 2, 3));
    win::test::PumpUntilIdle();
    EXPECT_EQ(inner.GetPos(), 51);
    EXPECT_EQ(Text(slider.GetEdit()), u"51");
    EXPECT_EQ(parent.changes, 2);
    EXPECT_EQ(slider.GetPos(), 51);
}

TEST_F(FancySliders, giveTheSpinTheWholeRangeAboveSixteenBits)
{
    CFancySlider slider;
    Make(slider, 0, 100, 10);
    EXPECT_EQ(slider.SetRange(0, 100000, 65000, u"Pixels"), 65000);
    int lower = -1, upper = -1;
    slider.GetSpin()->GetRange32(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 100000) << "not wrapped into 16 bits";
    EXPECT_EQ(std::u16string(slider.GetCaption().GetString()), u"Pixels");
    EXPECT_EQ(slider.GetSlider().GetPageSize(), 10000);
}

TEST_F(FancySliders, followTheirEnablingAndTellHovers)
{
    CFancySlider slider;
    Make(slider, 0, 100, 10);
    slider.SetHoverNotify(TRUE, 77);
    win::test::MouseMove(win::test::ScreenPoint(slider.m_hWnd, 200, 2));
    win::test::PumpUntilIdle();
    EXPECT_GE(parent.hovers, 1);
    EXPECT_EQ(parent.hoverParam, 77);
    slider.EnableWindow(FALSE);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(slider.GetSlider().IsSliderEnabled());
    EXPECT_FALSE(slider.GetEdit()->IsWindowEnabled());
    EXPECT_FALSE(slider.GetSpin()->IsWindowEnabled());
}

TEST_F(FancySliders, lookTheirStyles)
{
    std::vector<win::test::Image> rows;
    for (int style = 0; style < 40; ++style)
    {
        CFancySlider slider;
        Make(slider, 0, 100, 35, style, 0, CRect(20, 20, 260, 60));
        slider.GetSlider().SetCaption(u"Amount");
        slider.Invalidate();
        rows.push_back(win::test::RenderWindow(slider.m_hWnd));
        slider.DestroyWindow();
    }
    ASSERT_TRUE(win::test::SavePng(uitest::Column(rows), uitest::PngPath("fancy-slider-styles")));
    // Style 33: the flat spin's chevrons on 0xF6F6F6, the edit on the same face.
    CFancySlider flat;
    Make(flat, 0, 100, 35, 33);
    auto img = win::test::RenderWindow(flat.GetSpin()->m_hWnd);
    EXPECT_EQ(img.At(1, 1), RGB(246, 246, 246));
    EXPECT_GT(uitest::InkOf(img, RGB(0, 0, 0)).right, 0) << "chevrons";
}

} // namespace fancy_slider_test
