// The kit's tool bar: its button list as the control shows it, the default
// buttons and the reset hook, menu buttons, and clicks to the frame.
#include "Platform/dock/ToolBar.h"

#include "DockTestSupport.h"

#include "Platform/mfc/CmdTarget.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/ResourceSource.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tool_bar_test {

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
// A tool-bar resource of three buttons and a separator, with a strip of two
// 2 x 2 pictures (red and blue, the top-left pixel of each magenta).
class LoadedToolBar : public ToolBar
{
protected:
    void SetUp() override
    {
        ToolBar::SetUp();
        dir = std::filesystem::temp_directory_path() / ("lumio-dock-tb-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        Image strip;
        strip.width = 6;
        strip.height = 2;
        strip.argb = {0xFFFF00FFu, 0xFFC80000u, 0xFFFF00FFu, 0xFF0000C8u, 0xFFFF00FFu, 0xFF00C800u,
                      0xFFC80000u, 0xFFC80000u, 0xFF0000C8u, 0xFF0000C8u, 0xFF00C800u, 0xFF00C800u};
        ASSERT_TRUE(SavePng(strip, (dir / "strip.png").string()));
        std::ofstream((dir / "tb.lrc").string()) << "bitmap 700 \"strip.png\"\n"
                                                    "toolbar 700 2 2\n  button 11\n  separator\n  button 12\n"
                                                    "  button 13\nend\n"
                                                    "toolbar 701 2 2\n  button 21\nend\n"
                                                    "string 12 \"Open the picture\\nOpen\\nT\"\n"
                                                    "string 13 \"Rotate\"\n";
        std::string error;
        const auto data = win::CompileResourceFile((dir / "tb.lrc").string(), error);
        ASSERT_EQ(error, "");
        {
            std::ofstream out((dir / "tb.lrs").string(), std::ios::binary);
            out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        }
        module = win::LoadResourceModule((dir / "tb.lrs").string());
        ASSERT_NE(module, nullptr);
        before = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
    }
    void TearDown() override
    {
        AfxSetResourceHandle(before);
        ToolBar::TearDown();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    HINSTANCE module = nullptr;
    HINSTANCE before = nullptr;
};

TEST_F(LoadedToolBar, takesTheResourcesButtonsWithTheirImagesInOrder)
{
    ASSERT_TRUE(bar.LoadToolBar(700));
    EXPECT_EQ(ControlCommands(), (std::vector<int>{11, -2, 12, 13}));
    EXPECT_EQ(bar.GetButton(0)->m_iImage, 0);
    EXPECT_TRUE(bar.GetButton(1)->IsSeparator());
    EXPECT_EQ(bar.GetButton(2)->m_iImage, 1);
    EXPECT_EQ(bar.GetButton(3)->m_iImage, 2);
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(bar.SendMessage(TB_GETIMAGELIST));
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(images), 3);

    // The second picture (blue) on the third button, its magenta corner see-through.
    PumpUntilIdle();
    const Image image = RenderWindow(bar.m_hWnd);
    RECT r{};
    bar.GetItemRect(2, &r);
    int blue = 0, magenta = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
        {
            blue += image.At(x, y) == RGB(0, 0, 200);
            magenta += image.At(x, y) == RGB(255, 0, 255);
        }
    EXPECT_EQ(blue, 3);
    EXPECT_EQ(magenta, 0);

    // Another resource's images default to its own bitmap: there is none.
    EXPECT_FALSE(bar.LoadToolBar(701));
    EXPECT_FALSE(bar.LoadToolBar(799)) << "no such resource";
    EXPECT_EQ(ControlCommands(), (std::vector<int>{11, -2, 12, 13})) << "unchanged by a failed load";
    ASSERT_TRUE(bar.LoadToolBar(701, 700));
    EXPECT_EQ(ControlCommands(), (std::vector<int>{21}));
}

// A button without its text switch shows no text and takes no room for it.
TEST_F(ToolBar, aButtonsTextTakesRoomOnlyWhenItShows)
{
    CBCGPToolbarButton quiet(1, 0, u"A rather long text");
    CBCGPToolbarButton spoken(2, 0, u"A rather long text");
    spoken.m_bText = TRUE;
    bar.InsertButton(quiet);
    bar.InsertButton(spoken);
    RECT first{}, second{};
    bar.GetItemRect(0, &first);
    bar.GetItemRect(1, &second);
    EXPECT_LT(first.right - first.left, (second.right - second.left) / 2);
}

class MenuAskingFrame : public docktest::CFrame
{
public:
    std::vector<std::pair<WPARAM, LPARAM>> asked;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == RegisterWindowMessageW(BCGM_TOOLBARMENU_NAME))
        {
            asked.emplace_back(wParam, lParam);
            return 0;
        }
        return CFrame::WindowProc(message, wParam, lParam);
    }
};

TEST(AToolBar, aRightClickAsksItsParentForTheBarsMenuAtThePoint)
{
    InitGui();
    MenuAskingFrame parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 30, 30, 400, 120, nullptr, nullptr));
    CBCGPToolBar bar;
    ASSERT_TRUE(bar.Create(&parent, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0xE800));
    bar.MoveWindow(0, 0, 400, 30);
    bar.InsertButton(CBCGPToolbarButton(1, -1, u"One"));
    PumpUntilIdle();
    const POINT at = ScreenPoint(bar.m_hWnd, 200, 10);
    Click(at, Button::Right);
    PumpUntilIdle();
    ASSERT_EQ(parent.asked.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HWND>(parent.asked[0].first), bar.m_hWnd);
    EXPECT_EQ(GET_X_LPARAM(parent.asked[0].second), at.x);
    EXPECT_EQ(GET_Y_LPARAM(parent.asked[0].second), at.y);
    bar.DestroyWindow();
    parent.DestroyWindow();
}
} // namespace

namespace
{
// Commands 1 to 4: 1 checked by its update handler, 2 disabled by it, 3 with a
// command but no update handler, 4 with neither.
class ButtonStates : public CCmdTarget
{
public:
    BOOL checkOne = TRUE;
    void OnCommandOne() {}
    void OnCommandThree() {}
    void OnUpdateOne(CCmdUI* ui) { ui->SetCheck(checkOne); }
    void OnUpdateTwo(CCmdUI* ui) { ui->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ButtonStates, CCmdTarget)
ON_COMMAND(1, OnCommandOne)
ON_COMMAND(3, OnCommandThree)
ON_UPDATE_COMMAND_UI(1, OnUpdateOne)
ON_UPDATE_COMMAND_UI(2, OnUpdateTwo)
END_MESSAGE_MAP()
} // namespace

TEST_F(ToolBar, theUpdateHandlersEnableAndCheckTheButtonsAndACommandWithoutAHandlerGoesOff)
{
    for (const UINT command : {1u, 2u, 3u, 4u})
        bar.InsertButton(CBCGPToolbarButton(command, -1, u"x"));
    ButtonStates states;
    bar.UpdateButtons(&states);
    EXPECT_TRUE(bar.IsButtonChecked(1));
    EXPECT_TRUE(bar.IsButtonEnabled(1));
    EXPECT_FALSE(bar.IsButtonEnabled(2));
    EXPECT_TRUE(bar.IsButtonEnabled(3)) << "handled without an update handler";
    EXPECT_FALSE(bar.IsButtonEnabled(4)) << "no handler at all";
    states.checkOne = FALSE;
    bar.UpdateButtons(&states);
    EXPECT_FALSE(bar.IsButtonChecked(1));
    // Without the switch an undecided button is left as it is.
    bar.EnableButton(4, TRUE);
    bar.UpdateButtons(&states, /*disableIfNoHandler=*/FALSE);
    EXPECT_TRUE(bar.IsButtonEnabled(4));
    EXPECT_FALSE(bar.IsButtonChecked(3)) << "a handler that sets no check leaves it";
}

// Hovering a button shows its tip: the bar's owner is asked first; without
// its answer the tip is the command string's tip part, or the whole string.
TEST_F(LoadedToolBar, aButtonsTipIsTheOwnersAnswerElseItsCommandsTipText)
{
    ASSERT_TRUE(bar.LoadToolBar(700));
    UseTestClock();
    HWND tips = reinterpret_cast<HWND>(bar.SendMessage(TB_GETTOOLTIPS));
    ASSERT_NE(tips, nullptr);
    struct Case
    {
        int index;
        const char16_t* expected;
    };
    for (const Case& c : {Case{2, u"Open"}, Case{3, u"Rotate"}})
    {
        RECT r{};
        bar.GetItemRect(c.index, &r);
        MouseMove(ScreenPoint(bar.m_hWnd, 2, 2));
        PumpUntilIdle();
        MouseMove(ScreenPoint(bar.m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
        PumpUntilIdle();
        AdvanceClock(1000);
        PumpUntilIdle();
        EXPECT_TRUE(IsWindowVisible(tips)) << c.index;
        WCHAR text[80] = {};
        GetWindowTextW(tips, text, 80);
        EXPECT_EQ(std::u16string(text), c.expected);
        MouseMove(POINT{0, 0});
        PumpUntilIdle();
    }
    UseRealClock();
}

} // namespace tool_bar_test
