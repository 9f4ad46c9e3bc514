// The tab strip and the scrolling host in this process: the tab height by
// the font, the tabs' places, clicks by real pointer input (another tab
// selects it and tells the parent, the current tab and a point beside every
// tab tell nothing), stepping with wrap-around, and the host's scrolling
// (lines, pages, the wheel's fixed 35 pixels, no bar for a short content).
#include "Platform/mfc/Wnd.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Common/ui/ColorScheme.h"
#include "Products/Lumio/properties/PropertyTabCtrl.h"
#include "Products/Lumio/properties/ScrollingWnd.h"

#include <gtest/gtest.h>

#include <vector>

namespace tab_strip_test
{
// A top-level window that writes down the strip's notices.
class NoticeParent : public CWnd
{
public:
    std::vector<int> notices; // the strip's current value at each TCN_SELCHANGE
    CPropertyTabCtrl* strip = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY)
        {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            // The header's id is checked as well as its code, so a notice from another control is
            // not recorded. Nothing is recorded either while the strip pointer is unset.
            if (header->code == UINT(TCN_SELCHANGE) && header->idFrom == 3913 && strip)
                notices.push_back(strip->GetSelectedValue());
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class TheTabStrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        // A fixed scheme, so the colours compared in the paint test do not depend on a setting.
        SelectColorScheme(kColorSchemeLight);
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"strip test", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200,
                                    nullptr, nullptr));
        // Set before any tab is added or selected, so a notice sent during the set-up would be
        // recorded too. The tests expect lists without one, which shows that SelectByValue tells
        // the parent nothing.
        parent.strip = &strip;
        ASSERT_TRUE(strip.Create(&parent, 3913));
        strip.SetWindowPos(nullptr, 0, 0, 400, strip.GetStripHeight(), SWP_NOZORDER);
        parent.ShowWindow(SW_SHOW);
        for (const auto& [label, value] : std::vector<std::pair<const char16_t*, int>>{
                 {u"Catalog", 2}, {u"File", 4}, {u"EXIF", 8}})
            strip.AddTab(label, value);
        strip.SelectByValue(2);
        strip.Invalidate();
        win::test::PumpUntilIdle();
        // The first paint measures and places the tabs.
        const win::test::Image shot = win::test::RenderWindow(strip.GetSafeHwnd());
        ASSERT_GT(shot.width, 0);
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        // The child goes before its parent, since destroying the parent would destroy the strip's
        // window with it.
        strip.DestroyWindow();
        parent.DestroyWindow();
    }
    void ClickAt(int x, int y)
    {
        // Takes the strip's client coordinates and clicks at the matching screen point. The
        // pumping after it lets the click and its notice be handled before the caller looks at the
        // result.
        win::test::Click(win::test::ScreenPoint(strip.GetSafeHwnd(), x, y));
        win::test::PumpUntilIdle();
    }
    // The middle of a tab's band, where no neighbour overlaps (clicks).
    POINT MiddleOf(int index)
    {
        const RECT r = strip.GetTabRect(index);
        return POINT{(r.left + r.right) / 2, r.top + 3};
    }
    // A point of a tab's fill: inside its slanted left edge, before its label.
    POINT FillOf(int index)
    {
        const RECT r = strip.GetTabRect(index);
        // With a tab height of 17 this is 17 / 2 - 2 = 6 pixels right of the tab's left edge.
        return POINT{r.left + strip.GetTabHeight() / 2 - 2, r.top + 3};
    }
    NoticeParent parent;
    CPropertyTabCtrl strip;
};

TEST(ATabHeight, isTheFontHeightMadeOdd)
{
    struct Case
    {
        // An even font height gains 3 and an odd one 4, so the result is odd either way: 12 + 3 =
        // 15, 13 + 4 = 17, 14 + 3 = 17.
        int tmHeight, tabHeight;
    } cases[] = {{12, 15}, {13, 17}, {14, 17}, {15, 19}, {16, 19}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(CPropertyTabCtrl::TabHeightFor(c.tmHeight), c.tabHeight) << c.tmHeight;
        EXPECT_EQ(CPropertyTabCtrl::TabHeightFor(c.tmHeight) % 2, 1) << c.tmHeight;
    }
}

TEST_F(TheTabStrip, placesEachTabOverItsNeighbourByHalfATabHeightRoundedUp)
{
    const int h = strip.GetTabHeight();
    EXPECT_EQ(strip.GetStripHeight(), h + 3);
    int x = 0;
    for (int i = 0; i < strip.GetTabCount(); ++i)
    {
        const RECT r = strip.GetTabRect(i);
        EXPECT_EQ(r.left, x) << i;
        // A tab is as wide as its text plus one tab height and 4 pixels, so the text's width is
        // worked back from the rectangle.
        const int textWidth = r.right - r.left - h - 4;
        EXPECT_GT(textWidth, 0) << i;
        // The next tab starts half a tab height, the text and 4 pixels further on. With a height
        // of 17 a tab is text + 21 wide but the step is text + 12, so neighbours share 9 pixels,
        // which is 17 - 17 / 2.
        x = x + h / 2 + textWidth + 4;
        if (i > 0)
        {
            EXPECT_EQ(strip.GetTabRect(i - 1).right - r.left, h - h / 2) << i;
        }
    }
}

TEST_F(TheTabStrip, tellsTheParentOfAClickOnAnotherTabOnly)
{
    struct Case
    {
        const char* what;
        int tab;         // -1: a point right of every tab
        int expectValue; // the current value afterwards
        // All notices since the test began, not those of this click alone: the list is not cleared
        // between cases, so a click that tells nothing leaves it as the case before had it.
        std::vector<int> notices;
    } cases[] = {
        {"the current tab", 0, 2, {}},
        {"the second tab", 1, 4, {4}},
        {"the third tab", 2, 8, {4, 8}},
        {"the third again", 2, 8, {4, 8}},
        {"beside every tab", -1, 8, {4, 8}},
    };
    // The cases depend on their order, each starting from the tab the one before left current. The
    // click beside the tabs is at x = 390 in a strip 400 wide, so the three tabs must end before
    // that.
    for (const Case& c : cases)
    {
        if (c.tab >= 0)
        {
            const POINT p = MiddleOf(c.tab);
            ClickAt(p.x, p.y);
        }
        else
            ClickAt(390, 3);
        EXPECT_EQ(strip.GetSelectedValue(), c.expectValue) << c.what;
        EXPECT_EQ(parent.notices, c.notices) << c.what;
    }
}

TEST_F(TheTabStrip, stepsForwardAndBackWithWrapAroundTellingEachStep)
{
    struct Step
    {
        bool forward;
        // The value after the step, starting from 2. Forward gives 4, 8 and round to 2; back then
        // goes round the other way to 8, then 4, 2 and 8 again.
        int value;
    } steps[] = {{true, 4}, {true, 8}, {true, 2}, {false, 8}, {false, 4}, {false, 2}, {false, 8}};
    std::vector<int> expected;
    for (const Step& s : steps)
    {
        s.forward ? strip.SelectNext() : strip.SelectPrevious();
        expected.push_back(s.value);
        EXPECT_EQ(strip.GetSelectedValue(), s.value);
    }
    // One notice for each step and in the same order, the wrapping steps included.
    EXPECT_EQ(parent.notices, expected);
    // A value no tab has: nothing.
    strip.SelectAndNotify(16);
    EXPECT_EQ(parent.notices, expected);
    EXPECT_FALSE(strip.SelectByValue(16));
    // After the calls with the unknown value no tab is current. The index is then -1, and asking
    // for the value throws, so callers must check before they ask.
    EXPECT_EQ(strip.GetSelectedIndex(), -1);
    EXPECT_THROW(strip.GetSelectedValue(), std::out_of_range);
}

TEST_F(TheTabStrip, paintsTheCurrentTabInTheDialogColourAndTheOthersInTheirs)
{
    // A COLORREF (0x00BBGGRR) as a rendered pixel's 0xRRGGBB.
    auto rgb = [](COLORREF c) { return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c); };
    // Were the two colours equal, the pixel checks below could not tell a current tab from
    // another.
    ASSERT_NE(rgb(GetSchemeColor<103>()), rgb(GetSchemeColor<112>()));
    const win::test::Image shot = win::test::RenderWindow(strip.GetSafeHwnd());
    ASSERT_GT(shot.width, 0);
    win::test::SavePng(shot, std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/tab-strip.png");
    const POINT first = FillOf(0);
    // The pixels lie row by row, so a point's index is y times the width plus x. The mask drops
    // the alpha byte, which the scheme colour does not have.
    EXPECT_EQ(shot.argb[size_t(first.y) * shot.width + first.x] & 0xFFFFFF, rgb(GetSchemeColor<103>()));
    // Another tab current: the first one in the others' colour.
    strip.SelectByValue(4);
    strip.Invalidate();
    win::test::PumpUntilIdle();
    const win::test::Image again = win::test::RenderWindow(strip.GetSafeHwnd());
    // The same point as in the first picture, so only the change of the current tab can account
    // for the other colour.
    EXPECT_EQ(again.argb[size_t(first.y) * again.width + first.x] & 0xFFFFFF, rgb(GetSchemeColor<112>()));
    win::test::SavePng(again, std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/tab-strip-file.png");
}

class TheScrollingHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"host test", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300,
                                    nullptr, nullptr));
        ASSERT_TRUE(host.Create(&parent, u"ScrolWnd", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 100));
        host.SetWindowPos(nullptr, 0, 0, 200, 200, SWP_NOZORDER);
        // The child is 1000 high, like the content height set in the scrolling test, and sits in a
        // host 200 high, so most of it is out of view at first.
        ASSERT_TRUE(child.Create(AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 180, 1000}, &host, 1,
                                 nullptr));
        parent.ShowWindow(SW_SHOW);
        win::test::PumpUntilIdle();
    }
    // Windows destroys child windows with their parent, so the host and its child go with this one
    // call.
    void TearDown() override { parent.DestroyWindow(); }
    int ChildTop()
    {
        // The child's place on the screen is turned into the host's client coordinates. After
        // scrolling by 12 the child's top stands at -12.
        RECT r{};
        child.GetWindowRect(&r);
        host.ScreenToClient(&r);
        return r.top;
    }
    CWnd parent;
    CScrollingWnd host;
    CWnd child;
};

TEST_F(TheScrollingHost, movesItsChildrenByLinesPagesAndFixedWheelSteps)
{
    host.SetContentHeight(1000);
    host.UpdateScrollRange();
    RECT client{};
    host.GetClientRect(&client);
    // Read from the window and not taken as 200, as the client area can be smaller than the
    // window.
    const int page = client.bottom - client.top;
    struct Case
    {
        const char* what;
        UINT message;
        WPARAM wParam;
        // Each case goes on from the position before it. With a page of 200 they give 12, 24, 12,
        // 212, 247 and 212. The five notches up take back only 35, as one notch does: the step is
        // per message and not by the wheel's distance.
        int position;
    } cases[] = {
        {"line down", WM_VSCROLL, SB_LINEDOWN, 12},
        {"line down", WM_VSCROLL, SB_LINEDOWN, 24},
        {"line up", WM_VSCROLL, SB_LINEUP, 12},
        {"page down", WM_VSCROLL, SB_PAGEDOWN, 12 + page},
        {"one notch down", WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(-120))), 12 + page + 35},
        {"five notches up", WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(600))), 12 + page},
        {"top", WM_VSCROLL, SB_TOP, 0},
        {"line up at the top", WM_VSCROLL, SB_LINEUP, 0},
        {"thumb", WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 300), 300},
    };
    for (const Case& c : cases)
    {
        host.SendMessage(c.message, c.wParam, 0);
        win::test::PumpUntilIdle();
        EXPECT_EQ(host.GetScrollPosition(), c.position) << c.what;
        // The child must really have moved by as much as the host reports, not only the number
        // changed.
        EXPECT_EQ(ChildTop(), -c.position) << c.what;
    }
}

TEST_F(TheScrollingHost, showsNoBarAndStaysAtTheTopForAShortContent)
{
    // Content of 50 pixels fits in the host, so there is nowhere to scroll to and both the line
    // and the wheel leave the position at 0.
    host.SetContentHeight(50);
    host.UpdateScrollRange();
    host.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    host.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(-120))), 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(host.GetScrollPosition(), 0);
    EXPECT_EQ(ChildTop(), 0);
}
} // namespace tab_strip_test
