// Tooltips: when a tip shows and hides on the message clock, where its text
// comes from, and the messages that manage its tools.

#include "Platform/windows/CommonControls.h"
#include "Platform/windows/SystemMetrics.h"

#include "Support.h"

namespace tool_tip_test {

using namespace support;
using namespace win::test;

namespace
{
class ToolTips : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        InitCommonControls();
        UseTestClock();
        parent = Make(WS_POPUP | WS_VISIBLE, 50, 50, 400, 300);
        button = CreateWindowExW(0, u"Button", u"Rotate", WS_CHILD | WS_VISIBLE, 10, 10, 80, 24, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(21)), nullptr, nullptr);
        tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                              parent, nullptr, nullptr, nullptr);
        made.push_back(tip);
        MouseMove(POINT{0, 0});
        PumpUntilIdle();
        OnNotify(parent, [this](NMHDR* hdr, LRESULT& result) {
            if (hdr->hwndFrom != tip)
                return false;
            told.emplace_back(hdr->code, hdr->idFrom);
            if (hdr->code == TTN_GETDISPINFOW)
            {
                auto* info = reinterpret_cast<NMTTDISPINFOW*>(hdr);
                std::copy(answer.begin(), answer.end(), info->szText);
                info->szText[answer.size()] = 0;
            }
            result = 0;
            return true;
        });
        Log().clear();
    }
    TTTOOLINFOW Tool(UINT flags, UINT_PTR id, LPCWSTR text, RECT rect = {})
    {
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.uFlags = flags;
        ti.hwnd = parent;
        ti.uId = id;
        ti.rect = rect;
        ti.lpszText = const_cast<LPWSTR>(text);
        return ti;
    }
    // A pointer move over a client point of the parent, handed to the tip.
    void RelayMove(int x, int y)
    {
        MSG m{parent, WM_MOUSEMOVE, 0, MAKELPARAM(x, y), 0, {}};
        SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
        PumpUntilIdle();
    }
    void Wait(DWORD ms)
    {
        AdvanceClock(ms);
        PumpUntilIdle();
    }
    std::u16string Text() const
    {
        WCHAR text[128] = {};
        GetWindowTextW(tip, text, 128);
        return text;
    }
    bool Told(UINT code) const
    {
        for (const auto& t : told)
            if (t.first == code)
                return true;
        return false;
    }
    HWND parent = nullptr, button = nullptr, tip = nullptr;
    std::vector<std::pair<UINT, UINT_PTR>> told;
    std::u16string answer;
};

TEST_F(ToolTips, showAfterTheInitialDelayOnASubclassedToolAndPopAfterTheAutoPopDelay)
{
    TTTOOLINFOW ti = Tool(TTF_IDISHWND | TTF_SUBCLASS, reinterpret_cast<UINT_PTR>(button), u"Rotate left");
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOMATIC, 400);
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 400);
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 4000);
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_RESHOW, 0), 80);

    MouseMove(ScreenPoint(button, 20, 10));
    PumpUntilIdle();
    Wait(399);
    EXPECT_FALSE(IsWindowVisible(tip));
    Wait(2);
    ASSERT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(Text(), u"Rotate left");
    EXPECT_TRUE(Told(TTN_SHOW));
    // Below the pointer.
    RECT r;
    GetWindowRect(tip, &r);
    POINT pointer = ScreenPoint(button, 20, 10);
    EXPECT_GT(r.top, pointer.y);
    EXPECT_GT(r.right - r.left, 0);
    EXPECT_FALSE(Told(TTN_POP));
    Wait(4001);
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_TRUE(Told(TTN_POP));
    // Resting on the same tool does not bring it back.
    Wait(2000);
    EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_F(ToolTips, askTheToolsWindowForACallbackTextAndShowNothingForAnEmptyAnswer)
{
    TTTOOLINFOW ti = Tool(0, 7, LPSTR_TEXTCALLBACKW, RECT{100, 100, 200, 150});
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
    answer = u"Zoom 50%";
    RelayMove(150, 120);
    Wait(GetDoubleClickTime() + 1);
    ASSERT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(Text(), u"Zoom 50%");
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front(), (std::pair<UINT, UINT_PTR>{TTN_GETDISPINFOW, 7}));

    // Outside every tool the tip goes; an empty answer shows nothing.
    RelayMove(10, 280);
    EXPECT_FALSE(IsWindowVisible(tip));
    answer.clear();
    RelayMove(150, 120);
    Wait(GetDoubleClickTime() * 2);
    EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_F(ToolTips, aClickHidesTheTipUntilThePointerReachesAnotherTool)
{
    TTTOOLINFOW a = Tool(0, 1, u"Crop", RECT{0, 100, 100, 150});
    TTTOOLINFOW b = Tool(0, 2, u"Straighten", RECT{100, 100, 200, 150});
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&a));
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&b));
    RelayMove(50, 120);
    Wait(GetDoubleClickTime() + 1);
    ASSERT_TRUE(IsWindowVisible(tip));
    MSG click{parent, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 120), 0, {}};
    SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&click));
    EXPECT_FALSE(IsWindowVisible(tip));
    RelayMove(60, 125);
    Wait(GetDoubleClickTime() * 2);
    EXPECT_FALSE(IsWindowVisible(tip));
    RelayMove(150, 120);
    Wait(GetDoubleClickTime() + 1);
    ASSERT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(Text(), u"Straighten");
}

TEST_F(ToolTips, manageTheirToolsByMessage)
{
    TTTOOLINFOW a = Tool(0, 1, u"Crop", RECT{0, 0, 50, 50});
    EXPECT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&a)));
    EXPECT_FALSE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&a))); // the same tool twice
    EXPECT_FALSE(SendMessageW(tip, TTM_ADDTOOLW, 0, 0));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);

    WCHAR buffer[32] = {};
    TTTOOLINFOW query = Tool(0, 1, buffer);
    SendMessageW(tip, TTM_GETTEXTW, 32, reinterpret_cast<LPARAM>(&query));
    EXPECT_EQ(std::u16string(buffer), u"Crop");
    TTTOOLINFOW update = Tool(0, 1, u"Crop to 4:3");
    SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&update));
    SendMessageW(tip, TTM_GETTEXTW, 32, reinterpret_cast<LPARAM>(&query));
    EXPECT_EQ(std::u16string(buffer), u"Crop to 4:3");
    // A short buffer gets what fits.
    SendMessageW(tip, TTM_GETTEXTW, 5, reinterpret_cast<LPARAM>(&query));
    EXPECT_EQ(std::u16string(buffer), u"Crop");

    TTHITTESTINFOW hit{};
    hit.hwnd = parent;
    hit.pt = POINT{10, 10};
    EXPECT_TRUE(SendMessageW(tip, TTM_HITTESTW, 0, reinterpret_cast<LPARAM>(&hit)));
    EXPECT_EQ(hit.ti.uId, 1u);
    hit.pt = POINT{60, 10};
    EXPECT_FALSE(SendMessageW(tip, TTM_HITTESTW, 0, reinterpret_cast<LPARAM>(&hit)));
    TTTOOLINFOW moved = Tool(0, 1, nullptr, RECT{50, 0, 100, 50});
    SendMessageW(tip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&moved));
    EXPECT_TRUE(SendMessageW(tip, TTM_HITTESTW, 0, reinterpret_cast<LPARAM>(&hit)));

    EXPECT_EQ(SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 200), -1);
    EXPECT_EQ(SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0), 200);

    SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&a));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
    EXPECT_FALSE(SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&a)));
}

TEST_F(ToolTips, aTrackingTipShowsAtOnceWhereItIsPutAndAnInactiveOneNever)
{
    TTTOOLINFOW track = Tool(TTF_TRACK | TTF_ABSOLUTE, 9, u"128 x 96");
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&track));
    SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(200, 220));
    SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&track));
    ASSERT_TRUE(IsWindowVisible(tip));
    RECT r;
    GetWindowRect(tip, &r);
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 220);
    SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(240, 230));
    GetWindowRect(tip, &r);
    EXPECT_EQ(r.left, 240);
    // It does not pop by itself.
    Wait(60000);
    EXPECT_TRUE(IsWindowVisible(tip));
    SendMessageW(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&track));
    EXPECT_FALSE(IsWindowVisible(tip));

    TTTOOLINFOW a = Tool(0, 1, u"Crop", RECT{0, 100, 100, 150});
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&a));
    SendMessageW(tip, TTM_ACTIVATE, FALSE, 0);
    RelayMove(50, 120);
    Wait(GetDoubleClickTime() * 2);
    EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_F(ToolTips, drawTheirTextOnTheInfoColour)
{
    TTTOOLINFOW a = Tool(0, 1, u"Crop the picture", RECT{0, 100, 100, 150});
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&a));
    RelayMove(50, 120);
    Wait(GetDoubleClickTime() + 1);
    ASSERT_TRUE(IsWindowVisible(tip));
    Image img = RenderWindow(tip);
    ASSERT_GT(img.width, 20);
    int info = 0, text = 0;
    for (int y = 2; y < img.height - 2; ++y)
        for (int x = 2; x < img.width - 2; ++x)
        {
            info += img.At(x, y) == GetSysColor(COLOR_INFOBK);
            text += img.At(x, y) == GetSysColor(COLOR_INFOTEXT);
        }
    EXPECT_GT(info, text);
    EXPECT_GT(text, 10);
}
} // namespace

} // namespace tool_tip_test
