// The toolbar: buttons and their states by command, their rectangles, and
// what a click sends.

#include "Platform/windows/Dialog.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/Toolbar.h"

#include "Support.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace toolbar_test {

using namespace support;
using namespace win::test;

namespace
{
enum
{
    ID_OPEN = 101,
    ID_SAVE,
    ID_GRID,
    ID_SMALL,
    ID_LARGE,
};

class AToolbar : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        parent = MakeControlParent(40, 40, 400, 200);
        Reactions().push_back([this](HWND h, UINT msg, WPARAM w, LPARAM, LRESULT&) {
            if (h == parent && msg == WM_COMMAND)
                commands.push_back(LOWORD(w));
            return false;
        });
        toolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, u"", WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT, 0, 0, 0, 0,
                                  parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(7)), nullptr, nullptr);
        SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        TBBUTTON buttons[] = {
            {0, ID_OPEN, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
            {1, ID_SAVE, 0, BTNS_BUTTON, {}, 0, 0},
            {0, 0, 0, BTNS_SEP, {}, 0, 0},
            {2, ID_GRID, TBSTATE_ENABLED, BTNS_CHECK, {}, 0, 0},
            {3, ID_SMALL, TBSTATE_ENABLED | TBSTATE_CHECKED, BTNS_CHECKGROUP, {}, 0, 0},
            {4, ID_LARGE, TBSTATE_ENABLED, BTNS_CHECKGROUP, {}, 0, 0},
        };
        SendMessageW(toolbar, TB_ADDBUTTONSW, 6, reinterpret_cast<LPARAM>(buttons));
        SendMessageW(toolbar, TB_AUTOSIZE, 0, 0);
    }
    RECT Rect(int command)
    {
        RECT r{};
        SendMessageW(toolbar, TB_GETRECT, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    void ClickButton(int command)
    {
        RECT r = Rect(command);
        Click(ScreenPoint(toolbar, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
        PumpUntilIdle();
    }
    bool Checked(int command) { return SendMessageW(toolbar, TB_ISBUTTONCHECKED, static_cast<WPARAM>(command), 0) == TRUE; }
    HWND parent = nullptr;
    HWND toolbar = nullptr;
    std::vector<int> commands;
};

TEST_F(AToolbar, keepsEachButtonsEnabledAndCheckedStateByCommand)
{
    EXPECT_EQ(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0), 6);
    EXPECT_EQ(SendMessageW(toolbar, TB_COMMANDTOINDEX, ID_GRID, 0), 3);
    EXPECT_EQ(SendMessageW(toolbar, TB_ISBUTTONENABLED, ID_OPEN, 0), TRUE);
    EXPECT_EQ(SendMessageW(toolbar, TB_ISBUTTONENABLED, ID_SAVE, 0), FALSE);
    EXPECT_TRUE(SendMessageW(toolbar, TB_ENABLEBUTTON, ID_SAVE, MAKELPARAM(TRUE, 0)));
    EXPECT_TRUE(SendMessageW(toolbar, TB_CHECKBUTTON, ID_GRID, MAKELPARAM(TRUE, 0)));
    EXPECT_EQ(SendMessageW(toolbar, TB_GETSTATE, ID_SAVE, 0), TBSTATE_ENABLED);
    EXPECT_EQ(SendMessageW(toolbar, TB_GETSTATE, ID_GRID, 0), TBSTATE_ENABLED | TBSTATE_CHECKED);
    EXPECT_TRUE(SendMessageW(toolbar, TB_ENABLEBUTTON, ID_GRID, MAKELPARAM(FALSE, 0)));
    EXPECT_EQ(SendMessageW(toolbar, TB_GETSTATE, ID_GRID, 0), TBSTATE_CHECKED); // checked stays
    // A command the toolbar does not have.
    EXPECT_FALSE(SendMessageW(toolbar, TB_ENABLEBUTTON, 999, MAKELPARAM(TRUE, 0)));
    EXPECT_EQ(SendMessageW(toolbar, TB_ISBUTTONCHECKED, 999, 0), -1);
    EXPECT_EQ(SendMessageW(toolbar, TB_COMMANDTOINDEX, 999, 0), -1);
    RECT r{};
    EXPECT_FALSE(SendMessageW(toolbar, TB_GETRECT, 999, reinterpret_cast<LPARAM>(&r)));
}

TEST_F(AToolbar, laysButtonsSideBySideAndGivesHiddenOnesNoRoom)
{
    RECT open = Rect(ID_OPEN), save = Rect(ID_SAVE), grid = Rect(ID_GRID);
    EXPECT_EQ(open.right, save.left);
    EXPECT_GT(grid.left, save.right); // the separator between
    EXPECT_EQ(open.right - open.left, grid.right - grid.left);
    // TB_AUTOSIZE spans the parent's width.
    RECT tb{};
    GetClientRect(toolbar, &tb);
    EXPECT_EQ(tb.right, 400);
    EXPECT_GE(tb.bottom, open.bottom);
    SendMessageW(toolbar, TB_HIDEBUTTON, ID_SAVE, MAKELPARAM(TRUE, 0));
    EXPECT_EQ(Rect(ID_GRID).left, grid.left - (save.right - save.left));
    POINT onOpen{(open.left + open.right) / 2, (open.top + open.bottom) / 2};
    EXPECT_EQ(SendMessageW(toolbar, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&onOpen)), 0);
    POINT beyond{390, 5};
    EXPECT_EQ(SendMessageW(toolbar, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&beyond)), -1);
}

TEST_F(AToolbar, sendsTheCommandOfAnEnabledButtonAndTogglesCheckButtons)
{
    ClickButton(ID_OPEN);
    ClickButton(ID_SAVE); // disabled: nothing
    EXPECT_EQ(commands, std::vector<int>{ID_OPEN});
    ClickButton(ID_GRID);
    EXPECT_TRUE(Checked(ID_GRID));
    ClickButton(ID_GRID);
    EXPECT_FALSE(Checked(ID_GRID));
    // A check group keeps one button checked.
    ClickButton(ID_LARGE);
    EXPECT_TRUE(Checked(ID_LARGE));
    EXPECT_FALSE(Checked(ID_SMALL));
    ClickButton(ID_LARGE);
    EXPECT_TRUE(Checked(ID_LARGE));
    EXPECT_EQ(commands, (std::vector<int>{ID_OPEN, ID_GRID, ID_GRID, ID_LARGE, ID_LARGE}));
    // Released away from the button: no command.
    RECT r = Rect(ID_OPEN);
    MouseDown(ScreenPoint(toolbar, r.left + 3, r.top + 3));
    PumpUntilIdle();
    EXPECT_EQ(SendMessageW(toolbar, TB_ISBUTTONPRESSED, ID_OPEN, 0), TRUE);
    MouseMove(ScreenPoint(toolbar, 390, 5));
    MouseUp(ScreenPoint(toolbar, 390, 5));
    PumpUntilIdle();
    EXPECT_EQ(commands.size(), 5u);
    EXPECT_EQ(SendMessageW(toolbar, TB_ISBUTTONPRESSED, ID_OPEN, 0), FALSE);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(AToolbar, drawsACheckedButtonSunken)
{
    Image before = RenderWindow(toolbar);
    SendMessageW(toolbar, TB_CHECKBUTTON, ID_GRID, MAKELPARAM(TRUE, 0));
    Image after = RenderWindow(toolbar);
    RECT r = Rect(ID_GRID);
    EXPECT_EQ(before.At((r.left + r.right) / 2, (r.top + r.bottom) / 2), GetSysColor(COLOR_3DFACE));
    EXPECT_EQ(after.At((r.left + r.right) / 2, (r.top + r.bottom) / 2), GetSysColor(COLOR_3DHIGHLIGHT));
    EXPECT_EQ(after.At(r.left, (r.top + r.bottom) / 2), GetSysColor(COLOR_3DSHADOW));
}

// A list-style flat bar with texts from the string pool, a drop-down button,
// the parent answering its notifications as each test sets.
class ATextToolbar : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        UseTestClock();
        parent = MakeControlParent(40, 40, 500, 200);
        OnNotify(parent, [this](NMHDR* hdr, LRESULT& result) {
            if (hdr->hwndFrom == toolbar && hdr->code == TBN_HOTITEMCHANGE)
            {
                const auto* hot = reinterpret_cast<NMTBHOTITEM*>(hdr);
                hotChanges.push_back(*hot);
                result = refuseHotChanges ? 1 : 0;
                return true;
            }
            if (hdr->hwndFrom == toolbar && hdr->code == TBN_DROPDOWN)
            {
                dropDowns.push_back(reinterpret_cast<NMTOOLBARW*>(hdr)->iItem);
                pressedDuringDropDown = SendMessageW(toolbar, TB_ISBUTTONPRESSED, ID_MENU, 0) == TRUE;
                result = TBDDRET_DEFAULT;
                return true;
            }
            if (hdr->hwndFrom == toolbar && hdr->code == NM_CUSTOMDRAW)
            {
                result = customDraw ? customDraw(reinterpret_cast<NMTBCUSTOMDRAW*>(hdr)) : CDRF_DODEFAULT;
                return true;
            }
            if (hdr->code == TTN_GETDISPINFOW)
            {
                tipsAskedFor.push_back(static_cast<int>(hdr->idFrom));
                auto* info = reinterpret_cast<NMTTDISPINFOW*>(hdr);
                std::copy_n(u"Tip", 4, info->szText);
                result = 0;
                return true;
            }
            return false;
        });
        Reactions().push_back([this](HWND h, UINT msg, WPARAM w, LPARAM, LRESULT&) {
            if (h == parent && msg == WM_COMMAND)
                commands.push_back(LOWORD(w));
            return false;
        });
        toolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, u"",
                                  WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS | CCS_NODIVIDER,
                                  0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(8)), nullptr,
                                  nullptr);
        ASSERT_NE(toolbar, nullptr);
        images = ImageList_Create(16, 16, ILC_COLOR24, 2, 2);
        HDC screen = GetDC(nullptr);
        HBITMAP strip = CreateCompatibleBitmap(screen, 32, 16);
        ReleaseDC(nullptr, screen);
        ImageList_Add(images, strip, nullptr);
        DeleteObject(strip);
        SendMessageW(toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
        EXPECT_EQ(SendMessageW(toolbar, TB_ADDSTRINGW, 0, reinterpret_cast<LPARAM>(u"&File\0&View\0")), 0);
        EXPECT_EQ(SendMessageW(toolbar, TB_ADDSTRINGW, 0, reinterpret_cast<LPARAM>(u"Rotate\0")), 2);
        TBBUTTON buttons[] = {
            {I_IMAGENONE, ID_MENU, TBSTATE_ENABLED, BTNS_DROPDOWN | BTNS_AUTOSIZE, {}, 0, 0},
            {I_IMAGENONE, ID_VIEW, TBSTATE_ENABLED, BTNS_AUTOSIZE, {}, 0x1234, 1},
            {0, ID_TURN, TBSTATE_ENABLED, BTNS_AUTOSIZE | BTNS_SHOWTEXT, {}, 0, 2},
            {1, ID_OFF, 0, BTNS_AUTOSIZE, {}, 0, 2},
        };
        SendMessageW(toolbar, TB_ADDBUTTONSW, 4, reinterpret_cast<LPARAM>(buttons));
        SendMessageW(toolbar, TB_AUTOSIZE, 0, 0);
        PumpUntilIdle();
    }
    void TearDown() override
    {
        ImageList_Destroy(images);
        WindowTest::TearDown();
    }
    RECT Rect(int command)
    {
        RECT r{};
        SendMessageW(toolbar, TB_GETRECT, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    POINT Centre(int command)
    {
        RECT r = Rect(command);
        return ScreenPoint(toolbar, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    int Width(int command)
    {
        RECT r = Rect(command);
        return r.right - r.left;
    }
    std::u16string Text(int command)
    {
        WCHAR text[64] = {};
        const LRESULT n = SendMessageW(toolbar, TB_GETBUTTONTEXTW, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(n, static_cast<LRESULT>(std::char_traits<char16_t>::length(text)));
        return text;
    }
    enum
    {
        ID_MENU = 201,
        ID_VIEW,
        ID_TURN,
        ID_OFF,
    };
    HWND parent = nullptr;
    HWND toolbar = nullptr;
    HIMAGELIST images = nullptr;
    std::vector<NMTBHOTITEM> hotChanges;
    bool refuseHotChanges = false;
    std::vector<int> dropDowns;
    bool pressedDuringDropDown = false;
    std::vector<int> commands;
    std::vector<int> tipsAskedFor;
    std::function<LRESULT(NMTBCUSTOMDRAW*)> customDraw;
};

TEST_F(ATextToolbar, takesButtonTextsFromItsStringPool)
{
    EXPECT_EQ(Text(ID_MENU), u"&File");
    EXPECT_EQ(Text(ID_VIEW), u"&View");
    EXPECT_EQ(Text(ID_TURN), u"Rotate");
    EXPECT_EQ(SendMessageW(toolbar, TB_GETBUTTONTEXTW, ID_MENU, 0), 5);
    EXPECT_EQ(SendMessageW(toolbar, TB_GETBUTTONTEXTW, 999, 0), -1);
    // A list that starts empty still adds one (empty) text.
    const WCHAR empty[2] = {0, 0};
    EXPECT_EQ(SendMessageW(toolbar, TB_ADDSTRINGW, 0, reinterpret_cast<LPARAM>(empty)), 3);
    TBBUTTON blank{0, 300, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 3};
    SendMessageW(toolbar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&blank));
    EXPECT_EQ(SendMessageW(toolbar, TB_GETBUTTONTEXTW, 300, 0), 0);
}

TEST_F(ATextToolbar, mapsMnemonicsToCommands)
{
    UINT command = 0;
    EXPECT_TRUE(SendMessageW(toolbar, TB_MAPACCELERATORW, u'v', reinterpret_cast<LPARAM>(&command)));
    EXPECT_EQ(command, static_cast<UINT>(ID_VIEW));
    EXPECT_TRUE(SendMessageW(toolbar, TB_MAPACCELERATORW, u'F', reinterpret_cast<LPARAM>(&command)));
    EXPECT_EQ(command, static_cast<UINT>(ID_MENU));
    EXPECT_FALSE(SendMessageW(toolbar, TB_MAPACCELERATORW, u'R', reinterpret_cast<LPARAM>(&command)));
}

TEST_F(ATextToolbar, sizesAutoSizeButtonsByTheirImageTextAndPadding)
{
    // Each as wide as its own content: two buttons with the same image and text alike.
    const int file = Width(ID_MENU), turn = Width(ID_TURN), off = Width(ID_OFF);
    EXPECT_GT(file, 0);
    EXPECT_LT(Width(ID_MENU), Width(ID_VIEW) + 16); // no room for an image
    EXPECT_EQ(turn, off);
    // Mixed buttons: only BTNS_SHOWTEXT buttons show their texts.
    SendMessageW(toolbar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
    EXPECT_EQ(SendMessageW(toolbar, TB_GETEXTENDEDSTYLE, 0, 0), TBSTYLE_EX_MIXEDBUTTONS);
    EXPECT_EQ(Width(ID_TURN), turn);
    EXPECT_LT(Width(ID_OFF), off);
    EXPECT_EQ(Width(ID_OFF), 16 + LOWORD(SendMessageW(toolbar, TB_GETPADDING, 0, 0)));
    // The padding: the old value answered, every button wider by the difference.
    const LRESULT old = SendMessageW(toolbar, TB_GETPADDING, 0, 0);
    EXPECT_EQ(SendMessageW(toolbar, TB_SETPADDING, 0, MAKELPARAM(LOWORD(old) + 8, HIWORD(old))), old);
    EXPECT_EQ(SendMessageW(toolbar, TB_GETPADDING, 0, 0), MAKELONG(LOWORD(old) + 8, HIWORD(old)));
    EXPECT_EQ(Width(ID_TURN), turn + 8);
    // The largest size: from the left edge to the last button's right edge.
    SIZE most{};
    EXPECT_TRUE(SendMessageW(toolbar, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&most)));
    EXPECT_EQ(most.cx, Rect(ID_OFF).right);
    EXPECT_EQ(most.cy, Rect(ID_OFF).bottom - Rect(ID_OFF).top);
}

TEST_F(ATextToolbar, aDropDownButtonTellsTheParentInsteadOfClicking)
{
    Click(Centre(ID_MENU));
    PumpUntilIdle();
    EXPECT_EQ(dropDowns, std::vector<int>{ID_MENU});
    EXPECT_TRUE(pressedDuringDropDown);
    EXPECT_EQ(SendMessageW(toolbar, TB_ISBUTTONPRESSED, ID_MENU, 0), FALSE);
    Click(Centre(ID_VIEW));
    PumpUntilIdle();
    EXPECT_EQ(commands, std::vector<int>{ID_VIEW});
    EXPECT_EQ(dropDowns.size(), 1u);
}

TEST_F(ATextToolbar, theHotButtonFollowsThePointerAndTheParentMayRefuseAChange)
{
    EXPECT_EQ(SendMessageW(toolbar, TB_GETHOTITEM, 0, 0), -1);
    MouseMove(Centre(ID_MENU));
    PumpUntilIdle();
    ASSERT_EQ(hotChanges.size(), 1u);
    EXPECT_EQ(hotChanges[0].idOld, 0);
    EXPECT_EQ(hotChanges[0].idNew, ID_MENU);
    EXPECT_EQ(hotChanges[0].dwFlags, static_cast<DWORD>(HICF_MOUSE | HICF_ENTERING));
    EXPECT_EQ(SendMessageW(toolbar, TB_GETHOTITEM, 0, 0), 0);
    MouseMove(Centre(ID_VIEW));
    PumpUntilIdle();
    ASSERT_EQ(hotChanges.size(), 2u);
    EXPECT_EQ(hotChanges[1].idOld, ID_MENU);
    EXPECT_EQ(hotChanges[1].dwFlags, static_cast<DWORD>(HICF_MOUSE));
    EXPECT_EQ(SendMessageW(toolbar, TB_GETHOTITEM, 0, 0), 1);
    // A disabled button does not become hot.
    MouseMove(Centre(ID_OFF));
    PumpUntilIdle();
    EXPECT_EQ(SendMessageW(toolbar, TB_GETHOTITEM, 0, 0), 1);
    // Refused: the hot button stays.
    refuseHotChanges = true;
    MouseMove(Centre(ID_TURN));
    PumpUntilIdle();
    EXPECT_EQ(hotChanges.back().idNew, ID_TURN);
    EXPECT_EQ(SendMessageW(toolbar, TB_GETHOTITEM, 0, 0), 1);
    refuseHotChanges = false;
    // Leaving the bar clears it.
    MouseMove(ScreenPoint(parent, 250, 150));
    PumpUntilIdle();
    EXPECT_EQ(hotChanges.back().dwFlags, static_cast<DWORD>(HICF_MOUSE | HICF_LEAVING));
    EXPECT_EQ(SendMessageW(toolbar, TB_GETHOTITEM, 0, 0), -1);
    // TB_SETHOTITEM answers the previous one and tells the parent too.
    EXPECT_EQ(SendMessageW(toolbar, TB_SETHOTITEM, 2, 0), -1);
    EXPECT_EQ(hotChanges.back().idNew, ID_TURN);
    EXPECT_EQ(hotChanges.back().dwFlags, static_cast<DWORD>(HICF_OTHER | HICF_ENTERING));
    EXPECT_EQ(SendMessageW(toolbar, TB_SETHOTITEM, static_cast<WPARAM>(-1), 0), 2);
    EXPECT_EQ(SendMessageW(toolbar, TB_GETHOTITEM, 0, 0), -1);
}

TEST_F(ATextToolbar, letsTheParentDrawTheBarAndEachButton)
{
    std::vector<std::pair<DWORD, DWORD_PTR>> stages;
    std::vector<UINT> states;
    std::vector<LPARAM> data;
    const COLORREF ground = RGB(10, 200, 30), face = RGB(220, 20, 90);
    customDraw = [&](NMTBCUSTOMDRAW* cd) -> LRESULT {
        stages.emplace_back(cd->nmcd.dwDrawStage, cd->nmcd.dwItemSpec);
        HBRUSH brush = CreateSolidBrush(cd->nmcd.dwDrawStage == CDDS_PREPAINT ? ground : face);
        FillRect(cd->nmcd.hdc, &cd->nmcd.rc, brush);
        DeleteObject(brush);
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
            return CDRF_NOTIFYITEMDRAW;
        states.push_back(cd->nmcd.uItemState);
        data.push_back(cd->nmcd.lItemlParam);
        return CDRF_SKIPDEFAULT;
    };
    SendMessageW(toolbar, TB_SETHOTITEM, 1, 0);
    MoveWindow(toolbar, 0, 0, 500, 40, TRUE);
    Image shown = RenderWindow(toolbar);
    ASSERT_EQ(stages.size(), 5u);
    EXPECT_EQ(stages[0].first, static_cast<DWORD>(CDDS_PREPAINT));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(stages[static_cast<std::size_t>(i) + 1].first, static_cast<DWORD>(CDDS_ITEMPREPAINT));
        EXPECT_EQ(stages[static_cast<std::size_t>(i) + 1].second, static_cast<DWORD_PTR>(ID_MENU + i));
    }
    EXPECT_EQ(states[1], static_cast<UINT>(CDIS_HOT));
    EXPECT_EQ(states[3], static_cast<UINT>(CDIS_DISABLED));
    EXPECT_EQ(data[1], 0x1234);
    RECT r = Rect(ID_TURN);
    EXPECT_EQ(shown.At((r.left + r.right) / 2, (r.top + r.bottom) / 2), face);
    EXPECT_EQ(shown.At(490, 35), ground);
}

TEST_F(ATextToolbar, asksTheParentForTheTipOfTheButtonUnderThePointer)
{
    ASSERT_NE(reinterpret_cast<HWND>(SendMessageW(toolbar, TB_GETTOOLTIPS, 0, 0)), nullptr);
    MouseMove(Centre(ID_TURN));
    PumpUntilIdle();
    AdvanceClock(2000);
    PumpUntilIdle();
    ASSERT_FALSE(tipsAskedFor.empty());
    EXPECT_EQ(tipsAskedFor.back(), ID_TURN);
}

TEST_F(ATextToolbar, letsTheParentDrawOverEachFinishedButton)
{
    std::vector<std::pair<DWORD, DWORD_PTR>> stages;
    const COLORREF mark = RGB(250, 0, 250);
    customDraw = [&](NMTBCUSTOMDRAW* cd) -> LRESULT
    {
        stages.emplace_back(cd->nmcd.dwDrawStage, cd->nmcd.dwItemSpec);
        switch (cd->nmcd.dwDrawStage)
        {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            return cd->nmcd.dwItemSpec == ID_TURN ? CDRF_NOTIFYPOSTPAINT : CDRF_DODEFAULT;
        case CDDS_ITEMPOSTPAINT:
        {
            RECT corner{cd->nmcd.rc.left, cd->nmcd.rc.top, cd->nmcd.rc.left + 4, cd->nmcd.rc.top + 4};
            HBRUSH brush = CreateSolidBrush(mark);
            FillRect(cd->nmcd.hdc, &corner, brush);
            DeleteObject(brush);
            return CDRF_DODEFAULT;
        }
        default:
            return CDRF_DODEFAULT;
        }
    };
    MoveWindow(toolbar, 0, 0, 500, 40, TRUE);
    Image shown = RenderWindow(toolbar);
    // Only the button that asked is called again, right after its own pre-paint.
    const std::vector<std::pair<DWORD, DWORD_PTR>> expected = {
        {CDDS_PREPAINT, 0},           {CDDS_ITEMPREPAINT, ID_MENU},  {CDDS_ITEMPREPAINT, ID_VIEW},
        {CDDS_ITEMPREPAINT, ID_TURN}, {CDDS_ITEMPOSTPAINT, ID_TURN}, {CDDS_ITEMPREPAINT, ID_OFF},
    };
    EXPECT_EQ(stages, expected);
    RECT turn = Rect(ID_TURN), view = Rect(ID_VIEW);
    EXPECT_EQ(shown.At(turn.left + 1, turn.top + 1), mark);
    EXPECT_NE(shown.At(view.left + 1, view.top + 1), mark);
}

TEST_F(ATextToolbar, givesAButtonItsOwnWidthAndTextByCommandOrIndex)
{
    WCHAR renamed[] = u"Turn it";
    TBBUTTONINFOW set{};
    set.cbSize = sizeof set;
    set.dwMask = TBIF_SIZE | TBIF_TEXT;
    set.cx = 77;
    set.pszText = renamed;
    EXPECT_TRUE(SendMessageW(toolbar, TB_SETBUTTONINFOW, ID_TURN, reinterpret_cast<LPARAM>(&set)));
    EXPECT_EQ(Width(ID_TURN), 77);
    EXPECT_EQ(Text(ID_TURN), u"Turn it");
    // By index: the style and the state.
    TBBUTTONINFOW byIndex{};
    byIndex.cbSize = sizeof byIndex;
    byIndex.dwMask = TBIF_BYINDEX | TBIF_STATE | TBIF_STYLE;
    byIndex.fsState = TBSTATE_ENABLED | TBSTATE_CHECKED;
    byIndex.fsStyle = BTNS_CHECK;
    EXPECT_TRUE(SendMessageW(toolbar, TB_SETBUTTONINFOW, 1, reinterpret_cast<LPARAM>(&byIndex)));
    EXPECT_EQ(SendMessageW(toolbar, TB_ISBUTTONCHECKED, ID_VIEW, 0), TRUE);

    WCHAR text[16] = {};
    TBBUTTONINFOW get{};
    get.cbSize = sizeof get;
    get.dwMask = TBIF_SIZE | TBIF_TEXT | TBIF_COMMAND | TBIF_LPARAM | TBIF_STYLE;
    get.pszText = text;
    get.cchText = 5; // cut to fit
    EXPECT_EQ(SendMessageW(toolbar, TB_GETBUTTONINFOW, ID_TURN, reinterpret_cast<LPARAM>(&get)), 2);
    EXPECT_EQ(get.cx, 77);
    EXPECT_EQ(get.idCommand, ID_TURN);
    EXPECT_EQ(std::u16string(text), u"Turn");
    get.dwMask = TBIF_BYINDEX | TBIF_LPARAM;
    EXPECT_EQ(SendMessageW(toolbar, TB_GETBUTTONINFOW, 1, reinterpret_cast<LPARAM>(&get)), 1);
    EXPECT_EQ(get.lParam, 0x1234u);
    // No such button.
    get.dwMask = TBIF_SIZE;
    EXPECT_EQ(SendMessageW(toolbar, TB_GETBUTTONINFOW, 999, reinterpret_cast<LPARAM>(&get)), -1);
    EXPECT_FALSE(SendMessageW(toolbar, TB_SETBUTTONINFOW, 999, reinterpret_cast<LPARAM>(&set)));
}

// The Customize dialog, answered by a CBT hook once it is shown.
class ACustomizedToolbar : public AToolbar
{
protected:
    void SetUp() override
    {
        AToolbar::SetUp();
        Reactions().push_back(
            [this](HWND h, UINT msg, WPARAM, LPARAM l, LRESULT& result)
            {
                if (h != parent || msg != WM_NOTIFY)
                    return false;
                auto* nm = reinterpret_cast<NMTOOLBARW*>(l);
                if (nm->hdr.hwndFrom != toolbar)
                    return false;
                notes.push_back(nm->hdr.code);
                switch (nm->hdr.code)
                {
                case TBN_INITCUSTOMIZE:
                    result = TBNRF_HIDEHELP;
                    return true;
                case TBN_GETBUTTONINFOW:
                    if (nm->iItem >= 2)
                    {
                        result = FALSE;
                        return true;
                    }
                    nm->tbButton = TBBUTTON{
                        nm->iItem, nm->iItem == 0 ? ID_OPEN : kExtra, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0};
                {
                    // The name with its terminator: "Open" is one shorter than "Extra".
                    const std::u16string_view name = nm->iItem == 0 ? u"Open" : u"Extra";
                    std::copy_n(name.data(), name.size(), nm->pszText);
                    nm->pszText[name.size()] = 0;
                }
                    result = TRUE;
                    return true;
                case TBN_QUERYINSERT:
                    result = TRUE;
                    return true;
                case TBN_QUERYDELETE:
                    result = nm->tbButton.idCommand != ID_OPEN;
                    return true;
                case TBN_RESET:
                    while (SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0) > 1)
                        SendMessageW(toolbar, TB_DELETEBUTTON, 1, 0);
                    result = TRUE;
                    return true;
                default:
                    return false;
                }
            });
    }
    static LRESULT Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_ACTIVATE && act)
        {
            auto run = std::exchange(act, nullptr);
            run(reinterpret_cast<HWND>(wParam));
        }
        return CallNextHookEx(hook, code, wParam, lParam);
    }
    void Customize(std::function<void(HWND)> answer)
    {
        act = std::move(answer);
        hook = SetWindowsHookExW(WH_CBT, &Hook, nullptr, 0);
        SendMessageW(toolbar, TB_CUSTOMIZE, 0, 0);
        UnhookWindowsHookEx(hook);
        act = nullptr;
    }
    static void Press(HWND dialog, int id)
    {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }
    static void Select(HWND dialog, int list, int index)
    {
        SendDlgItemMessageW(dialog, list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), 0);
    }
    static std::vector<std::u16string> Items(HWND dialog, int list)
    {
        std::vector<std::u16string> out;
        const int n = static_cast<int>(SendDlgItemMessageW(dialog, list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i)
        {
            WCHAR text[64] = {};
            SendDlgItemMessageW(dialog, list, LB_GETTEXT, static_cast<WPARAM>(i),
                                reinterpret_cast<LPARAM>(text));
            out.emplace_back(text);
        }
        return out;
    }
    std::vector<int> Commands()
    {
        std::vector<int> out;
        const int n = static_cast<int>(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
        for (int i = 0; i < n; ++i)
        {
            TBBUTTON b{};
            SendMessageW(toolbar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b));
            out.push_back(b.idCommand);
        }
        return out;
    }
    static constexpr int kExtra = 150;
    static inline HHOOK hook = nullptr;
    static inline std::function<void(HWND)> act;
    std::vector<UINT> notes;
};

TEST_F(ACustomizedToolbar, offersTheParentsButtonsAndAsksBeforeEachChange)
{
    std::vector<std::u16string> available, current;
    bool helpShown = true, removeOpen = true, removeSave = false;
    Customize(
        [&](HWND dialog)
        {
            helpShown = IsWindowVisible(GetDlgItem(dialog, kToolbarCustomizeHelp)) != FALSE;
            available = Items(dialog, kToolbarCustomizeAvailable);
            current = Items(dialog, kToolbarCustomizeCurrent);
            Select(dialog, kToolbarCustomizeCurrent, 0);
            removeOpen = IsWindowEnabled(GetDlgItem(dialog, kToolbarCustomizeRemove)) != FALSE;
            Select(dialog, kToolbarCustomizeCurrent, 1);
            removeSave = IsWindowEnabled(GetDlgItem(dialog, kToolbarCustomizeRemove)) != FALSE;
            Press(dialog, kToolbarCustomizeRemove); // Save goes
            Select(dialog, kToolbarCustomizeAvailable, 1);
            Select(dialog, kToolbarCustomizeCurrent, 0);
            Press(dialog, kToolbarCustomizeAdd); // Extra before Open
            Select(dialog, kToolbarCustomizeCurrent, 1);
            Press(dialog, kToolbarCustomizeMoveDown); // Open after the separator
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kToolbarCustomizeClose, BN_CLICKED), 0);
        });
    EXPECT_FALSE(helpShown);
    // Offered and not on the bar: the separator and Extra.
    EXPECT_EQ(available, (std::vector<std::u16string>{u"Separator", u"Extra"}));
    ASSERT_EQ(current.size(), 7u); // six buttons and the place at the end
    EXPECT_EQ(current[0], u"Open");
    EXPECT_EQ(current[2], u"Separator");
    EXPECT_FALSE(removeOpen);
    EXPECT_TRUE(removeSave);
    EXPECT_EQ(Commands(), (std::vector<int>{kExtra, 0, ID_OPEN, ID_GRID, ID_SMALL, ID_LARGE}));
    ASSERT_GE(notes.size(), 4u);
    EXPECT_EQ(notes[0], static_cast<UINT>(TBN_BEGINADJUST));
    EXPECT_EQ(notes[1], static_cast<UINT>(TBN_INITCUSTOMIZE));
    EXPECT_EQ(notes.back(), static_cast<UINT>(TBN_ENDADJUST));
    EXPECT_EQ(std::count(notes.begin(), notes.end(), static_cast<UINT>(TBN_TOOLBARCHANGE)), 3);
    EXPECT_EQ(std::count(notes.begin(), notes.end(), static_cast<UINT>(TBN_QUERYINSERT)), 1);
}

TEST_F(ACustomizedToolbar, resetIsTheParentsAndEndCustomizeShowsNothing)
{
    Customize(
        [&](HWND dialog)
        {
            Press(dialog, kToolbarCustomizeReset);
            EXPECT_EQ(Items(dialog, kToolbarCustomizeCurrent), (std::vector<std::u16string>{u"Open", u""}));
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kToolbarCustomizeClose, BN_CLICKED), 0);
        });
    EXPECT_EQ(Commands(), std::vector<int>{ID_OPEN});
    EXPECT_EQ(std::count(notes.begin(), notes.end(), static_cast<UINT>(TBN_RESET)), 1);

    // A parent that ends customising at once: no dialog, still the end.
    Reactions().insert(Reactions().begin(),
                       [this](HWND h, UINT msg, WPARAM, LPARAM l, LRESULT& result)
                       {
                           if (h == parent && msg == WM_NOTIFY &&
                               reinterpret_cast<NMHDR*>(l)->code == TBN_INITCUSTOMIZE)
                           {
                               result = TBNRF_ENDCUSTOMIZE;
                               return true;
                           }
                           return false;
                       });
    notes.clear();
    bool shown = false;
    Customize(
        [&](HWND dialog)
        {
            shown = true;
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kToolbarCustomizeClose, BN_CLICKED), 0);
        });
    EXPECT_FALSE(shown);
    EXPECT_EQ(notes, (std::vector<UINT>{TBN_BEGINADJUST, TBN_ENDADJUST}));
}

TEST_F(ACustomizedToolbar, aDoubleClickBesideTheButtonsOfAnAdjustableBarOpensIt)
{
    auto doubleClickBeside = [&]
    {
        const POINT at = ScreenPoint(toolbar, 390, 5);
        Click(at);
        Click(at);
        PumpUntilIdle();
    };
    bool shown = false;
    auto answer = [&](HWND dialog)
    {
        shown = true;
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kToolbarCustomizeClose, BN_CLICKED), 0);
    };
    // The message clock decides what is a double click: it stands still
    // within a pair and moves far between the pairs.
    UseTestClock();
    act = answer;
    hook = SetWindowsHookExW(WH_CBT, &Hook, nullptr, 0);
    doubleClickBeside(); // not adjustable: nothing
    EXPECT_FALSE(shown);
    SetWindowLongW(toolbar, GWL_STYLE, GetWindowLongW(toolbar, GWL_STYLE) | CCS_ADJUSTABLE);
    AdvanceClock(10000);
    doubleClickBeside();
    UnhookWindowsHookEx(hook);
    act = nullptr;
    UseRealClock();
    EXPECT_TRUE(shown);
    EXPECT_EQ(notes.back(), static_cast<UINT>(TBN_ENDADJUST));
}
} // namespace

} // namespace toolbar_test
