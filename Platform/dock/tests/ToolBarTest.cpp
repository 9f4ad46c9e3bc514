// The kit's tool bar: its button list as the control shows it, the default
// buttons and the reset hook, menu buttons, and clicks to the frame.
#include "Platform/dock/ToolBar.h"

#include "DockTestSupport.h"

#include "Platform/windows/Menu.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace win::test;

namespace
{
using docktest::CFrame;
using docktest::PicturePath;

// A bar whose reset drops the button of command 3.
class ResettingBar : public CBCGPToolBar
{
public:
    int resets = 0;
    void OnReset() override
    {
        ++resets;
        if (const int index = CommandToIndex(3); index >= 0)
            RemoveButton(index);
    }
};

class ToolBar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGui();
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 30, 30, 400, 120, nullptr, nullptr));
        ASSERT_TRUE(bar.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER, 0xE800));
        bar.MoveWindow(0, 0, 400, 30);
    }
    void TearDown() override
    {
        bar.DestroyWindow();
        frame.DestroyWindow();
        PumpUntilIdle();
    }
    // The control's commands, -2 for separators.
    std::vector<int> ControlCommands()
    {
        std::vector<int> out;
        for (int i = 0; i < bar.GetButtonCount(); ++i)
        {
            TBBUTTON b{};
            bar.CToolBarCtrl::GetButton(i, &b);
            out.push_back(b.fsStyle & BTNS_SEP ? -2 : b.idCommand);
        }
        return out;
    }
    CFrame frame;
    ResettingBar bar;
};

TEST_F(ToolBar, theControlShowsTheListAsItChanges)
{
    EXPECT_EQ(bar.InsertButton(CBCGPToolbarButton(1, -1, u"One")), 0);
    EXPECT_EQ(bar.InsertButton(CBCGPToolbarButton(3, -1, u"Three")), 1);
    EXPECT_EQ(bar.InsertSeparator(1), 1);
    EXPECT_EQ(bar.InsertButton(CBCGPToolbarButton(2, -1, u"Two"), 1), 1);
    EXPECT_EQ(bar.InsertButton(CBCGPToolbarButton(9, -1, u"Nine"), 99), 4) << "beyond the end appends";
    EXPECT_EQ(ControlCommands(), (std::vector<int>{1, 2, -2, 3, 9}));
    EXPECT_EQ(bar.CommandToIndex(3), 3);
    EXPECT_EQ(bar.CommandToIndex(0), -1) << "separators have no command";
    EXPECT_EQ(bar.CommandToIndex(7), -1);
    EXPECT_TRUE(bar.RemoveButton(0));
    EXPECT_FALSE(bar.RemoveButton(4));
    EXPECT_EQ(ControlCommands(), (std::vector<int>{2, -2, 3, 9}));
    WCHAR text[32] = {};
    bar.SendMessage(TB_GETBUTTONTEXTW, 3, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::u16string(text), u"Three");
    EXPECT_TRUE(CBCGPToolBar::IsToolBar(bar.m_hWnd));
    EXPECT_FALSE(CBCGPToolBar::IsToolBar(frame.m_hWnd));
}

TEST_F(ToolBar, aResetGoesBackToTheDefaultsAndRunsTheHook)
{
    bar.InsertButton(CBCGPToolbarButton(1, -1, u"One"));
    bar.InsertButton(CBCGPToolbarButton(3, -1, u"Three"));
    bar.InsertButton(CBCGPToolbarButton(4, -1, u"Four"));
    bar.SetDefaultButtons();
    bar.RemoveAllButtons();
    bar.InsertButton(CBCGPToolbarButton(7, -1, u"Seven"));
    bar.SetChanged(TRUE);
    bar.RestoreOriginalState();
    EXPECT_EQ(bar.resets, 1);
    EXPECT_FALSE(bar.IsChanged());
    EXPECT_EQ(ControlCommands(), (std::vector<int>{1, 4})) << "the hook took command 3 out";
    // The defaults themselves are untouched by the hook.
    bar.RestoreOriginalState();
    EXPECT_EQ(bar.resets, 2);
    EXPECT_EQ(ControlCommands(), (std::vector<int>{1, 4}));
}

TEST_F(ToolBar, aClickSendsTheCommandAndAMenuOnlyButtonHasNone)
{
    CBCGPToolbarButton menuButton(5, -1, u"Menu");
    menuButton.m_hMenu = CreatePopupMenu();
    AppendMenuW(menuButton.m_hMenu, MF_STRING, 51, u"Inside");
    menuButton.m_bMenuOnly = TRUE;
    bar.InsertButton(CBCGPToolbarButton(1, -1, u"Press me"));
    bar.InsertButton(menuButton);
    DestroyMenu(menuButton.m_hMenu);
    menuButton.m_hMenu = nullptr;
    EXPECT_EQ(ControlCommands(), (std::vector<int>{1, -1}));
    ASSERT_NE(bar.GetButton(1)->m_hMenu, nullptr) << "the bar keeps its own copy of the menu";
    EXPECT_EQ(GetMenuItemID(bar.GetButton(1)->m_hMenu, 0), 51u);

    PumpUntilIdle();
    RECT r{};
    bar.GetItemRect(0, &r);
    Click(ScreenPoint(bar.m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
    PumpUntilIdle();
    ASSERT_FALSE(frame.commands.empty());
    EXPECT_EQ(LOWORD(frame.commands.back()), 1);
    const Image image = RenderWindow(bar.m_hWnd);
    EXPECT_GT(image.width, 0);
    SavePng(image, PicturePath("dock-toolbar"));
}
} // namespace
