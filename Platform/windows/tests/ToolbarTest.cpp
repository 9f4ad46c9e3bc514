// The toolbar: buttons and their states by command, their rectangles, and
// what a click sends.

#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Toolbar.h"

#include "Support.h"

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
} // namespace
