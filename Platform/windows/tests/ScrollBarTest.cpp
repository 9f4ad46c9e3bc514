// The scroll bar control: its values, the scroll codes its arrows, track,
// thumb and keys send, and the scroll-information calls.

#include "Platform/windows/CommonControls.h"
#include "Platform/windows/SystemMetrics.h"

#include "Support.h"

namespace scroll_bar_test {

using namespace support;
using namespace win::test;

namespace
{
class ScrollBars : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        UseTestClock();
        parent = MakeControlParent(50, 50, 400, 300);
        Log().clear();
    }
    HWND Bar(DWORD style, int id, int x, int y, int w, int h)
    {
        return CreateWindowExW(0, u"ScrollBar", u"", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    std::vector<std::pair<int, int>> Scrolls(UINT msg, HWND from)
    {
        std::vector<std::pair<int, int>> out;
        for (auto& l : Log())
            if (l.hwnd == parent && l.msg == msg && reinterpret_cast<HWND>(l.lParam) == from)
                out.emplace_back(LOWORD(l.wParam), static_cast<short>(HIWORD(l.wParam)));
        return out;
    }
    static void Set(HWND bar, int min, int max, UINT page, int pos)
    {
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, min, max, page, pos, 0};
        SetScrollInfo(bar, SB_CTL, &si, TRUE);
    }
    HWND parent = nullptr;
};

struct RangeCase
{
    int min, max;
    UINT page;
    int setPos;
    int expected;
};

TEST_F(ScrollBars, keepTheirPositionWithinTheRangeLessThePage)
{
    HWND bar = Bar(SBS_HORZ, 1, 10, 10, 200, 20);
    const RangeCase cases[] = {
        {0, 100, 0, 50, 50},   {0, 100, 0, 150, 100}, {0, 100, 0, -5, 0},   {0, 100, 20, 100, 81},
        {0, 100, 20, 81, 81},  {10, 20, 5, 0, 10},    {10, 20, 5, 19, 16},  {-50, 50, 1, 50, 50},
        {0, 9, 100, 5, 0}, // a page larger than the range leaves one position
    };
    for (const auto& c : cases)
    {
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, c.min, c.max, c.page, c.setPos, 0};
        EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &si, TRUE), c.expected) << c.min << ".." << c.max << " page " << c.page;
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), c.expected);
        EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), c.expected);
    }
    // SetScrollPos answers the old position; the range messages agree with GetScrollRange.
    Set(bar, 0, 100, 0, 30);
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 60, TRUE), 30);
    EXPECT_EQ(SendMessageW(bar, SBM_SETRANGE, 0, 40), 60);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 40);
    int lo = -1, hi = -1;
    ASSERT_TRUE(GetScrollRange(bar, SB_CTL, &lo, &hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 40);
    // Setting values by message or call tells the parent nothing.
    EXPECT_TRUE(Scrolls(WM_HSCROLL, bar).empty());
}

TEST_F(ScrollBars, sendLineAndPageCodesForArrowsAndTrackWithoutMovingThemselves)
{
    HWND bar = Bar(SBS_HORZ, 2, 10, 10, 200, 20);
    Set(bar, 0, 100, 20, 40);
    struct Case
    {
        int x;
        int code;
    };
    // Arrows are as long as the bar is thick (20); the thumb sits around x = 20 + 129 * 40 / 81.
    const Case cases[] = {{5, SB_LINELEFT}, {195, SB_LINERIGHT}, {25, SB_PAGELEFT}, {175, SB_PAGERIGHT}};
    for (const auto& c : cases)
    {
        Log().clear();
        Click(ScreenPoint(bar, c.x, 10));
        PumpUntilIdle();
        auto s = Scrolls(WM_HSCROLL, bar);
        ASSERT_EQ(s.size(), 2u) << c.x;
        EXPECT_EQ(s[0].first, c.code) << c.x;
        EXPECT_EQ(s[1].first, SB_ENDSCROLL);
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), 40);
    }
    EXPECT_TRUE(Scrolls(WM_VSCROLL, bar).empty());
}

TEST_F(ScrollBars, reportTheThumbWhileDraggedAndWhereItWasDropped)
{
    HWND bar = Bar(SBS_HORZ, 3, 10, 10, 200, 20);
    Set(bar, 0, 100, 20, 0);
    RECT c;
    GetClientRect(bar, &c);
    // Dragged past the right end, the thumb stops at the last position; past the left end at the first.
    MouseDown(ScreenPoint(bar, 30, 10));
    PumpUntilIdle();
    MouseMove(ScreenPoint(bar, 100, 10));
    PumpUntilIdle();
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &si));
    EXPECT_GT(si.nTrackPos, 0);
    EXPECT_EQ(si.nPos, 0); // only the parent moves the position
    MouseMove(ScreenPoint(bar, 400, 10));
    PumpUntilIdle();
    MouseUp(ScreenPoint(bar, 400, 10));
    PumpUntilIdle();
    auto s = Scrolls(WM_HSCROLL, bar);
    ASSERT_GE(s.size(), 4u);
    EXPECT_EQ(s[0].first, SB_THUMBTRACK);
    EXPECT_EQ(s[0].second, si.nTrackPos);
    EXPECT_EQ(s[s.size() - 3], (std::pair<int, int>{SB_THUMBTRACK, 81}));
    EXPECT_EQ(s[s.size() - 2], (std::pair<int, int>{SB_THUMBPOSITION, 81}));
    EXPECT_EQ(s.back().first, SB_ENDSCROLL);

    SetScrollPos(bar, SB_CTL, 81, TRUE);
    Log().clear();
    MouseDown(ScreenPoint(bar, 165, 10));
    PumpUntilIdle();
    MouseMove(ScreenPoint(bar, -300, 10));
    PumpUntilIdle();
    MouseUp(ScreenPoint(bar, -300, 10));
    PumpUntilIdle();
    s = Scrolls(WM_HSCROLL, bar);
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s[s.size() - 2], (std::pair<int, int>{SB_THUMBPOSITION, 0}));
}

TEST_F(ScrollBars, answerKeysWhenFocusedAndIgnoreDisabledArrows)
{
    HWND bar = Bar(SBS_VERT | WS_TABSTOP, 4, 10, 10, 20, 200);
    Set(bar, 0, 100, 10, 50);
    SetFocus(bar);
    PumpUntilIdle();
    struct Case
    {
        int vk;
        int code;
    };
    const Case cases[] = {{VK_UP, SB_LINEUP},     {VK_DOWN, SB_LINEDOWN}, {VK_PRIOR, SB_PAGEUP},
                          {VK_NEXT, SB_PAGEDOWN}, {VK_HOME, SB_TOP},      {VK_END, SB_BOTTOM}};
    for (const auto& c : cases)
    {
        Log().clear();
        KeyDown(c.vk);
        KeyUp(c.vk);
        PumpUntilIdle();
        auto s = Scrolls(WM_VSCROLL, bar);
        ASSERT_EQ(s.size(), 2u) << c.vk;
        EXPECT_EQ(s[0].first, c.code);
        EXPECT_EQ(s[1].first, SB_ENDSCROLL);
    }
    // A horizontal key means nothing to a vertical bar.
    Log().clear();
    KeyDown(VK_LEFT);
    KeyUp(VK_LEFT);
    PumpUntilIdle();
    ASSERT_EQ(Scrolls(WM_VSCROLL, bar).size(), 1u);
    EXPECT_EQ(Scrolls(WM_VSCROLL, bar)[0].first, SB_ENDSCROLL);

    ASSERT_TRUE(EnableScrollBar(bar, SB_CTL, ESB_DISABLE_UP));
    Log().clear();
    Click(ScreenPoint(bar, 10, 5));
    PumpUntilIdle();
    EXPECT_TRUE(Scrolls(WM_VSCROLL, bar).empty());
    Click(ScreenPoint(bar, 10, 195));
    PumpUntilIdle();
    ASSERT_FALSE(Scrolls(WM_VSCROLL, bar).empty());
    EXPECT_EQ(Scrolls(WM_VSCROLL, bar)[0].first, SB_LINEDOWN);
}

TEST_F(ScrollBars, drawTheThumbWhereThePositionIs)
{
    HWND bar = Bar(SBS_HORZ, 5, 10, 10, 200, 20);
    Set(bar, 0, 100, 20, 0);
    Image start = RenderWindow(bar);
    SetScrollPos(bar, SB_CTL, 81, TRUE);
    Image end = RenderWindow(bar);
    const COLORREF face = GetSysColor(COLOR_3DFACE);
    const COLORREF track = RGB(0xE8, 0xE8, 0xE8);
    // The middle of the thumb's first place and of its last place.
    EXPECT_EQ(start.At(35, 10), face);
    EXPECT_EQ(start.At(165, 10), track);
    EXPECT_EQ(end.At(35, 10), track);
    EXPECT_EQ(end.At(165, 10), face);
}

TEST_F(ScrollBars, scrollInformationOfOtherWindowsIsKeptPerBarAndRefusedForControlsThatAreNoBar)
{
    HWND plain = Make(WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 50, 50, parent, 9);
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 500, 50, 300, 0};
    EXPECT_EQ(SetScrollInfo(plain, SB_VERT, &si, TRUE), 300);
    EXPECT_EQ(GetScrollPos(plain, SB_VERT), 300);
    EXPECT_EQ(GetScrollPos(plain, SB_HORZ), 0);
    EXPECT_EQ(SetScrollPos(plain, SB_VERT, 1000, TRUE), 300);
    EXPECT_EQ(GetScrollPos(plain, SB_VERT), 451);
    // SB_CTL on a window that is no scroll bar, and unknown bars, fail.
    EXPECT_EQ(SetScrollInfo(plain, SB_CTL, &si, TRUE), 0);
    EXPECT_FALSE(GetScrollInfo(plain, SB_CTL, &si));
    EXPECT_FALSE(GetScrollInfo(plain, 7, &si));
    EXPECT_FALSE(GetScrollInfo(nullptr, SB_VERT, &si));
    EXPECT_FALSE(EnableScrollBar(plain, SB_CTL, ESB_DISABLE_BOTH));
}
} // namespace

} // namespace scroll_bar_test
