// Trackbar, up-down control and progress bar: ranges, positions,
// notifications and what they show.

#include "Platform/windows/CommonControls.h"
#include "Platform/windows/SystemMetrics.h"

#include "Support.h"

namespace common_control_test {

using namespace support;
using namespace win::test;

namespace
{
class CommonControls : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        UseTestClock();
        parent = MakeControlParent(50, 50, 400, 300);
        Log().clear();
    }
    HWND Child(LPCWSTR cls, DWORD style, int id, int x, int y, int w, int h, LPCWSTR text = u"")
    {
        return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    // (code, position) of the scroll messages the parent got from `from`.
    std::vector<std::pair<int, int>> Scrolls(UINT msg, HWND from)
    {
        std::vector<std::pair<int, int>> out;
        for (auto& l : Log())
            if (l.hwnd == parent && l.msg == msg && reinterpret_cast<HWND>(l.lParam) == from)
                out.emplace_back(LOWORD(l.wParam), static_cast<short>(HIWORD(l.wParam)));
        return out;
    }
    void Key(int vk)
    {
        KeyDown(vk);
        KeyUp(vk);
        PumpUntilIdle();
    }
    HWND parent = nullptr;
};

// ---- trackbar ---------------------------------------------------------------------------

struct PosCase
{
    int set;
    int expected;
};

TEST_F(CommonControls, aTrackbarKeepsItsPositionInsideItsRange)
{
    HWND t = Child(TRACKBAR_CLASSW, TBS_HORZ, 1, 10, 10, 200, 30);
    EXPECT_EQ(SendMessageW(t, TBM_GETRANGEMIN, 0, 0), 0);
    EXPECT_EQ(SendMessageW(t, TBM_GETRANGEMAX, 0, 0), 100);
    SendMessageW(t, TBM_SETRANGE, TRUE, MAKELPARAM(10, 50));
    const PosCase cases[] = {{30, 30}, {5, 10}, {-100, 10}, {51, 50}, {1000, 50}, {10, 10}, {50, 50}};
    for (const auto& c : cases)
    {
        SendMessageW(t, TBM_SETPOS, TRUE, c.set);
        EXPECT_EQ(SendMessageW(t, TBM_GETPOS, 0, 0), c.expected) << c.set;
    }
    // Narrowing the range pulls the position in.
    SendMessageW(t, TBM_SETRANGEMAX, TRUE, 20);
    EXPECT_EQ(SendMessageW(t, TBM_GETPOS, 0, 0), 20);
    // Setting the position by message tells nobody.
    EXPECT_TRUE(Scrolls(WM_HSCROLL, t).empty());
}

TEST_F(CommonControls, aTrackbarMovesByLinesAndPagesFromTheKeyboardAndReportsEachMove)
{
    HWND t = Child(TRACKBAR_CLASSW, TBS_HORZ, 2, 10, 10, 200, 30);
    SendMessageW(t, TBM_SETPAGESIZE, 0, 10);
    SendMessageW(t, TBM_SETPOS, TRUE, 50);
    SetFocus(t);
    struct Step
    {
        int vk;
        int pos;
        int code;
    };
    const Step steps[] = {{VK_RIGHT, 51, TB_LINEDOWN}, {VK_LEFT, 50, TB_LINEUP}, {VK_NEXT, 60, TB_PAGEDOWN},
                          {VK_PRIOR, 50, TB_PAGEUP},   {VK_END, 100, TB_BOTTOM}, {VK_RIGHT, 100, TB_LINEDOWN},
                          {VK_HOME, 0, TB_TOP}};
    for (const auto& s : steps)
    {
        Log().clear();
        Key(s.vk);
        EXPECT_EQ(SendMessageW(t, TBM_GETPOS, 0, 0), s.pos);
        std::vector<std::pair<int, int>> expected = {{s.code, 0}, {TB_ENDTRACK, 0}};
        EXPECT_EQ(Scrolls(WM_HSCROLL, t), expected) << s.vk;
    }
}

TEST_F(CommonControls, aVerticalTrackbarReportsThumbDragsThroughVScroll)
{
    HWND t = Child(TRACKBAR_CLASSW, TBS_VERT, 3, 10, 10, 30, 220);
    RECT thumb;
    SendMessageW(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    RECT channel;
    SendMessageW(t, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    int x = (thumb.left + thumb.right) / 2;
    MouseDown(ScreenPoint(t, x, (thumb.top + thumb.bottom) / 2));
    MouseMove(ScreenPoint(t, x, channel.bottom));
    MouseUp(ScreenPoint(t, x, channel.bottom));
    PumpUntilIdle();
    EXPECT_EQ(SendMessageW(t, TBM_GETPOS, 0, 0), 100);
    auto scrolls = Scrolls(WM_VSCROLL, t);
    ASSERT_GE(scrolls.size(), 3u);
    EXPECT_EQ(scrolls[scrolls.size() - 3], (std::pair<int, int>{TB_THUMBTRACK, 100}));
    EXPECT_EQ(scrolls[scrolls.size() - 2], (std::pair<int, int>{TB_THUMBPOSITION, 100}));
    EXPECT_EQ(scrolls.back().first, TB_ENDTRACK);
}

// ---- up-down ----------------------------------------------------------------------------

class UpDown : public CommonControls
{
protected:
    void SetUp() override
    {
        CommonControls::SetUp();
        OnNotify(parent, [this](NMHDR* hdr, LRESULT& result) {
            auto* nm = reinterpret_cast<NMUPDOWN*>(hdr);
            if (nm->hdr.code != UDN_DELTAPOS)
                return false;
            asked.push_back({nm->iPos, nm->iDelta});
            result = veto ? 1 : 0;
            return true;
        });
    }
    void ClickUp(HWND u)
    {
        Click(ScreenPoint(u, 3, 2));
        PumpUntilIdle();
    }
    void ClickDown(HWND u)
    {
        RECT r;
        GetClientRect(u, &r);
        Click(ScreenPoint(u, 3, r.bottom - 2));
        PumpUntilIdle();
    }
    std::u16string BuddyText(HWND b)
    {
        WCHAR text[32] = {};
        GetWindowTextW(b, text, 32);
        return text;
    }
    std::vector<std::pair<int, int>> asked;
    bool veto = false;
};

TEST_F(UpDown, asksItsParentBeforeEachChangeAndKeepsThePositionWhenRefused)
{
    HWND buddy = Child(u"Edit", 0, 10, 10, 10, 80, 22);
    HWND u = Child(UPDOWN_CLASSW, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 11, 0, 0, 16, 22);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(u, UDM_GETBUDDY, 0, 0)), buddy);
    SendMessageW(u, UDM_SETRANGE32, 0, 10);
    SendMessageW(u, UDM_SETPOS32, 0, 4);
    EXPECT_EQ(BuddyText(buddy), u"4");

    veto = true;
    ClickUp(u);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (std::pair<int, int>{4, 1}));
    EXPECT_EQ(SendMessageW(u, UDM_GETPOS32, 0, 0), 4);
    EXPECT_EQ(BuddyText(buddy), u"4");
    EXPECT_TRUE(Scrolls(WM_VSCROLL, u).size() <= 1); // only the end of the press

    veto = false;
    Log().clear();
    ClickUp(u);
    EXPECT_EQ(SendMessageW(u, UDM_GETPOS32, 0, 0), 5);
    EXPECT_EQ(BuddyText(buddy), u"5");
    auto scrolls = Scrolls(WM_VSCROLL, u);
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_EQ(scrolls[0], (std::pair<int, int>{SB_THUMBPOSITION, 5}));
    EXPECT_EQ(scrolls[1].first, SB_ENDSCROLL);
    ClickDown(u);
    EXPECT_EQ(SendMessageW(u, UDM_GETPOS32, 0, 0), 4);
    EXPECT_EQ(asked.back(), (std::pair<int, int>{5, -1}));
}

TEST_F(UpDown, runsItsDefaultRangeBackwardsAndStopsOrWrapsAtTheEnds)
{
    HWND u = Child(UPDOWN_CLASSW, 0, 12, 10, 10, 16, 30);
    EXPECT_EQ(SendMessageW(u, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));
    SendMessageW(u, UDM_SETPOS, 0, MAKELPARAM(50, 0));
    ClickUp(u); // towards the upper end, 0
    EXPECT_EQ(LOWORD(SendMessageW(u, UDM_GETPOS, 0, 0)), 49);
    SendMessageW(u, UDM_SETRANGE, 0, MAKELPARAM(3, 1)); // upper 3, lower 1
    SendMessageW(u, UDM_SETPOS, 0, MAKELPARAM(3, 0));
    ClickUp(u);
    EXPECT_EQ(LOWORD(SendMessageW(u, UDM_GETPOS, 0, 0)), 3);
    HWND w = Child(UPDOWN_CLASSW, UDS_WRAP, 13, 40, 10, 16, 30);
    SendMessageW(w, UDM_SETRANGE, 0, MAKELPARAM(3, 1));
    SendMessageW(w, UDM_SETPOS, 0, MAKELPARAM(3, 0));
    ClickUp(w);
    EXPECT_EQ(LOWORD(SendMessageW(w, UDM_GETPOS, 0, 0)), 1);
}

TEST_F(UpDown, readsItsPositionFromTheBuddyAndReportsTextThatIsNoNumber)
{
    HWND buddy = Child(u"Edit", 0, 14, 10, 10, 80, 22);
    HWND u = Child(UPDOWN_CLASSW, UDS_SETBUDDYINT, 15, 100, 10, 16, 22);
    SendMessageW(u, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
    SendMessageW(u, UDM_SETRANGE32, 0, 5000);
    SendMessageW(u, UDM_SETPOS32, 0, 1234);
    EXPECT_EQ(BuddyText(buddy), u"1,234");
    SetWindowTextW(buddy, u"2,500");
    BOOL error = TRUE;
    EXPECT_EQ(SendMessageW(u, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 2500);
    EXPECT_FALSE(error);
    SetWindowTextW(buddy, u"many");
    EXPECT_NE(HIWORD(SendMessageW(u, UDM_GETPOS, 0, 0)), 0);
    SendMessageW(u, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error));
    EXPECT_TRUE(error);
}

TEST_F(UpDown, speedsUpWhileAnArrowIsHeld)
{
    HWND u = Child(UPDOWN_CLASSW, 0, 16, 10, 10, 16, 30);
    SendMessageW(u, UDM_SETRANGE32, 0, 1000);
    UDACCEL accel[] = {{0, 1}, {1, 10}};
    EXPECT_TRUE(SendMessageW(u, UDM_SETACCEL, 2, reinterpret_cast<LPARAM>(accel)));
    MouseDown(ScreenPoint(u, 3, 2));
    PumpUntilIdle();
    EXPECT_EQ(asked.back().second, 1);
    for (int i = 0; i < 12; ++i)
    {
        AdvanceClock(100);
        PumpUntilIdle();
    }
    MouseUp(ScreenPoint(u, 3, 2));
    PumpUntilIdle();
    ASSERT_GE(asked.size(), 4u);
    EXPECT_EQ(asked[1].second, 1);     // the first repeat, after half a second
    EXPECT_EQ(asked.back().second, 10); // after a second held
    int pos = static_cast<int>(SendMessageW(u, UDM_GETPOS32, 0, 0));
    int sum = 0;
    for (auto& a : asked)
        sum += a.second;
    EXPECT_EQ(pos, sum);
}

// ---- progress bar -------------------------------------------------------------------------

TEST_F(CommonControls, aProgressBarClampsItsPositionAndStartsOverPastTheEnd)
{
    HWND p = Child(PROGRESS_CLASSW, 0, 20, 10, 10, 200, 20);
    EXPECT_EQ(SendMessageW(p, PBM_SETRANGE32, 0, 500), MAKELONG(0, 100));
    PBRANGE range{};
    EXPECT_EQ(SendMessageW(p, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 0);
    EXPECT_EQ(range.iHigh, 500);
    const PosCase cases[] = {{250, 250}, {-5, 0}, {900, 500}, {499, 499}};
    for (const auto& c : cases)
    {
        SendMessageW(p, PBM_SETPOS, static_cast<WPARAM>(c.set), 0);
        EXPECT_EQ(SendMessageW(p, PBM_GETPOS, 0, 0), c.expected);
    }
    EXPECT_EQ(SendMessageW(p, PBM_SETSTEP, 20, 0), 10);
    SendMessageW(p, PBM_SETPOS, 490, 0);
    EXPECT_EQ(SendMessageW(p, PBM_STEPIT, 0, 0), 490);
    EXPECT_EQ(SendMessageW(p, PBM_GETPOS, 0, 0), 10);
    EXPECT_EQ(SendMessageW(p, PBM_DELTAPOS, 5, 0), 10);
    EXPECT_EQ(SendMessageW(p, PBM_GETPOS, 0, 0), 15);
}

TEST_F(CommonControls, aProgressBarFillsTheShareOfItsRangeThatIsDone)
{
    HWND p = Child(PROGRESS_CLASSW, PBS_SMOOTH, 21, 10, 10, 202, 20);
    SendMessageW(p, PBM_SETRANGE32, 0, 500);
    SendMessageW(p, PBM_SETPOS, 250, 0);
    SendMessageW(p, PBM_SETBARCOLOR, 0, RGB(0, 160, 0));
    Image image = RenderWindow(parent);
    EXPECT_EQ(image.At(10 + 50, 20), RGB(0, 160, 0));
    EXPECT_EQ(image.At(10 + 99, 20), RGB(0, 160, 0));
    EXPECT_EQ(image.At(10 + 102, 20), GetSysColor(COLOR_3DFACE));
    EXPECT_EQ(image.At(10 + 150, 20), GetSysColor(COLOR_3DFACE));
}
} // namespace

} // namespace common_control_test
