#include "Common/ui/Label.h"

#include "Platform/windows/DesktopOpen.h"
#include "UiTestSupport.h"

#include <functional>

namespace label_test {

namespace
{
class CNotified : public CWnd
{
public:
    std::vector<UINT> codes;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        codes.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
        return CWnd::OnNotify(wParam, lParam, pResult);
    }
};

class Labels : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 20, 20, 300, 120, nullptr, nullptr));
        previous = win::SetDesktopOpener([this](const std::u16string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override
    {
        win::SetDesktopOpener(previous);
        parent.DestroyWindow();
        UiTest::TearDown();
    }
    // A label subclassed onto a static control, as a dialog's is.
    void Attach(CLabel& label, const char16_t* text, CRect rect, DWORD style = SS_LEFT)
    {
        HWND h = CreateWindowExW(0, u"Static", text, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top, rect.Width(),
                                 rect.Height(), parent.m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(77)),
                                 nullptr, nullptr);
        ASSERT_TRUE(label.SubclassWindow(h));
    }
    void Click(CLabel& label)
    {
        win::test::Click(win::test::ScreenPoint(label.m_hWnd, 3, 3));
        win::test::PumpUntilIdle();
    }
    CNotified parent;
    std::vector<std::u16string> opened;
    win::DesktopOpener previous;
};
} // namespace

TEST_F(Labels, openLinksOrOnlyTellTheirParent)
{
    struct Case
    {
        bool mail, notify;
        const char16_t* target;
        std::vector<std::u16string> opened;
        size_t notifications;
    } cases[] = {
        {false, false, u"", {u"https://example.org/pictures"}, 0},
        {false, false, u"https://lumio.example/", {u"https://lumio.example/"}, 0},
        {true, false, u"https://lumio.example/", {u"mailto:https://example.org/pictures"}, 0},
        {false, true, u"", {}, 1},
        {true, true, u"", {}, 1},
    };
    for (const auto& c : cases)
    {
        CLabel label;
        Attach(label, u"https://example.org/pictures", CRect(5, 5, 200, 25));
        if (c.mail)
            label.SetMailLink(TRUE, c.notify);
        else
            label.SetLink(TRUE, c.notify);
        label.SetLinkTarget(c.target);
        EXPECT_TRUE(label.GetStyle() & SS_NOTIFY);
        opened.clear();
        parent.codes.clear();
        Click(label);
        EXPECT_EQ(opened, c.opened) << c.mail << c.notify;
        ASSERT_EQ(parent.codes.size(), c.notifications);
        if (c.notifications) {
            EXPECT_EQ(parent.codes[0], kLabelClickedNotify);
        }
        label.DestroyWindow();
    }
}

TEST_F(Labels, paintAGradientOfOneBandPerPixelWhenNarrow)
{
    CLabel label;
    Attach(label, u"", CRect(5, 5, 55, 25));
    label.SetBackground(RGB(0, 0, 0), RGB(200, 100, 0), TRUE);
    auto img = win::test::RenderWindow(label.m_hWnd);
    for (int x : {0, 1, 10, 25, 48})
        EXPECT_EQ(img.At(x, 10), RGB(4 * x, 2 * x, 0)) << x;
    EXPECT_EQ(img.At(49, 10), RGB(196, 98, 0)) << "the last band reaches the edge";

    CLabel wide;
    Attach(wide, u"", CRect(5, 30, 255, 50));
    wide.SetBackground(RGB(0, 0, 0), RGB(200, 0, 0), TRUE);
    auto w = win::test::RenderWindow(wide.m_hWnd);
    EXPECT_EQ(w.At(0, 5), w.At(1, 5)) << "250 pixels in 100 bands of 2";
    EXPECT_EQ(w.At(2, 5), RGB(2, 0, 0));
    EXPECT_EQ(w.At(249, 5), RGB(198, 0, 0));
}

TEST_F(Labels, blinkTheirTextOnlyOverASolidBackground)
{
    win::test::UseTestClock();
    CLabel solid, gradient;
    Attach(solid, u"MMMM", CRect(5, 5, 100, 25));
    Attach(gradient, u"MMMM", CRect(5, 30, 100, 50));
    solid.SetBackground(RGB(255, 255, 255)).SetForeColor(RGB(0, 0, 0)).BlinkText(TRUE);
    gradient.SetBackground(RGB(255, 255, 255), RGB(250, 250, 250), TRUE).SetForeColor(RGB(0, 0, 0)).BlinkText(TRUE);
    auto hasText = [](CLabel& l) {
        l.Invalidate();
        return uitest::InkOf(win::test::RenderWindow(l.m_hWnd), RGB(0, 0, 0)).right > 0;
    };
    EXPECT_FALSE(solid.IsBlinkOn());
    EXPECT_FALSE(hasText(solid)) << "hidden in the first half-second";
    EXPECT_TRUE(hasText(gradient)) << "no solid brush: no blink";
    win::test::AdvanceClock(500);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(solid.IsBlinkOn());
    EXPECT_TRUE(hasText(solid));
    EXPECT_TRUE(hasText(gradient));
    win::test::AdvanceClock(500);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(hasText(solid));
    solid.BlinkText(FALSE);
    win::test::AdvanceClock(500);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(solid.IsBlinkOn()) << "stopped";
}

TEST_F(Labels, centreTwoLinesOfACentreImageLabelOnlyAcross)
{
    CLabel label;
    Attach(label, u"MM\r\nMM", CRect(5, 5, 205, 105), SS_CENTERIMAGE);
    label.SetBackground(RGB(255, 255, 255)).SetForeColor(RGB(0, 0, 0));
    auto img = win::test::RenderWindow(label.m_hWnd);
    RECT ink = uitest::DarkInkOf(img);
    ASSERT_GT(ink.right, 0);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 3) << "centred across";
    EXPECT_LT(ink.top, 10) << "not centred down";

    CLabel one;
    Attach(one, u"MM", CRect(5, 5, 205, 105), SS_CENTERIMAGE);
    one.SetBackground(RGB(255, 255, 255)).SetForeColor(RGB(0, 0, 0));
    auto oneImg = win::test::RenderWindow(one.m_hWnd);
    win::test::SavePng(oneImg, uitest::PngPath("label-centred-one-line"));
    ink = uitest::DarkInkOf(oneImg);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 50, 4) << "one line is centred down too";
}

TEST_F(Labels, liftTheTextColourWhenDisabledAndChangeTheirFont)
{
    CLabel label;
    Attach(label, u"MMMM", CRect(5, 5, 150, 35));
    label.SetBackground(RGB(255, 255, 255)).SetForeColor(RGB(20, 40, 60));
    label.EnableWindow(FALSE);
    label.Invalidate();
    EXPECT_GT(uitest::InkOf(win::test::RenderWindow(label.m_hWnd), RGB(120, 140, 160)).right, 0);
    label.SetBold(TRUE).SetItalic(TRUE).SetUnderline(TRUE).SetFaceName(u"DejaVu Serif").SetPointSize(12);
    const LOGFONTW& lf = label.GetLogFont();
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"DejaVu Serif");
    EXPECT_EQ(lf.lfHeight, -16) << "12 points at 96 dots per inch";
    label.SetToolTip(u"A tip");
    label.SetToolTip(u"Another tip");
}

TEST_F(Labels, drawShadowsRotationsAndEdgesAsAsked)
{
    struct Case
    {
        const char* name;
        std::function<void(CLabel&)> set;
        std::function<void(const win::test::Image&)> check;
    } cases[] = {
        {"shadow",
         [](CLabel& l) { l.SetShadow(TRUE, TRUE).SetShadowColor(RGB(255, 0, 0)); },
         [](const win::test::Image& img) {
             const RECT text = uitest::DarkInkOf(img, 60);
             const RECT shadow = uitest::InkOf(img, RGB(255, 0, 0));
             ASSERT_GT(shadow.right, 0);
             EXPECT_GT(shadow.right, text.right - 1) << "down and right of the text";
         }},
        {"rotated",
         [](CLabel& l) { l.SetAngle(90, TRUE); },
         [](const win::test::Image& img) {
             const RECT ink = uitest::DarkInkOf(img);
             ASSERT_GT(ink.right, 0);
             EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left) << "upright text";
         }},
        {"sunken",
         [](CLabel& l) { l.SetSunken(TRUE); },
         [](const win::test::Image& img) { EXPECT_NE(img.At(0, 0), RGB(240, 240, 200)); }},
        {"plain",
         [](CLabel&) {},
         [](const win::test::Image& img) { EXPECT_EQ(img.At(0, 0), RGB(240, 240, 200)); }},
    };
    std::vector<win::test::Image> shots;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLabel label;
        Attach(label, u"Lumio", CRect(5, 5, 85, 85), SS_CENTER);
        label.SetBackground(RGB(240, 240, 200)).SetForeColor(RGB(0, 0, 0)).SetPointSize(14);
        c.set(label);
        label.Invalidate();
        shots.push_back(win::test::RenderWindow(label.m_hWnd));
        c.check(shots.back());
        label.DestroyWindow();
    }
    ASSERT_TRUE(win::test::SavePng(uitest::Row(shots), uitest::PngPath("labels")));
}

} // namespace label_test
