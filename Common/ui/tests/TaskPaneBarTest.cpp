// The browser's task pane over its states file: what a state shows, folded
// groups kept across states and restarts, commands to the frame.
#include "Common/ui/TaskPaneBar.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/tests/LanguageModule.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/WinApp.h"
#include "UiTestSupport.h"

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
using namespace win::test;

namespace
{
// The browser frame: keeps the commands it receives.
class CCommandFrame : public CWnd
{
public:
    std::vector<WPARAM> commands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            commands.push_back(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class TaskPane : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        home = fs::temp_directory_path() / ("lumio-taskpanebar-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home);
        fs::create_directories(home);
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            savedHome = old;
        ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(texts.module);
        ResetFeatures();
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 40, 40, 260, 520, nullptr, nullptr));
    }
    void TearDown() override
    {
        pane.reset();
        frame.DestroyWindow();
        AfxSetResourceHandle(previous);
        if (savedHome.empty())
            ::unsetenv("XDG_CONFIG_HOME");
        else
            ::setenv("XDG_CONFIG_HOME", savedHome.c_str(), 1);
        ResetFeatures();
        fs::remove_all(home);
        UiTest::TearDown();
    }
    // Makes the pane as the browser does: constructed (reading the file),
    // then created in the frame.
    void MakePane()
    {
        pane = std::make_unique<CTaskPaneBar>();
        ASSERT_TRUE(pane->Create(u"Tasks", &frame, CRect(0, 0, 240, 500), /*id=*/2200));
        PumpUntilIdle();
    }
    Image Render()
    {
        pane->RedrawWindow();
        PumpUntilIdle();
        return RenderWindow(pane->m_hWnd);
    }
    // Captions and task texts now shown by the kit pane.
    std::vector<std::u16string> Shown() const
    {
        std::vector<std::u16string> out;
        for (int g = 0; g < pane->GetGroupCount(); ++g)
        {
            out.push_back(u"[" + pane->GetGroupCaption(g).str() + u"]");
            for (int t = 0; t < pane->GetTaskCount(g); ++t)
                out.push_back(pane->GetTaskName(g, t).str());
        }
        return out;
    }
    void ClickCaption(int group)
    {
        const CRect r = pane->GetGroupCaptionRect(group);
        Click(ScreenPoint(pane->m_hWnd, r.left + 20, r.CenterPoint().y));
        PumpUntilIdle();
    }

    LanguageModule texts{uitest::ControlsSource()};
    HINSTANCE previous = nullptr;
    fs::path home;
    std::string savedHome;
    CCommandFrame frame;
    std::unique_ptr<CTaskPaneBar> pane;
};
} // namespace

TEST_F(TaskPane, showsTheGroupsAndTasksOfTheStateItIsGiven)
{
    MakePane();
    EXPECT_EQ(pane->GetCurrentState(), kTaskPaneNoState);
    EXPECT_EQ(pane->GetGroupCount(), 0);
    EXPECT_FALSE(pane->AreScrollButtonsEnabled());
    EXPECT_EQ(pane->GetTasksIconSize(), CSize(16, 16));
    CSize minimum;
    pane->GetMinSize(minimum);
    EXPECT_EQ(minimum, CSize(130, 130));

    pane->SetState(kTaskPaneFileListSingleImage);
    const CTaskPaneState* state = pane->GetStates().GetState(kTaskPaneFileListSingleImage);
    ASSERT_NE(state, nullptr);
    std::vector<std::u16string> expected;
    for (int g = 0; g < state->GetGroupCount(); ++g)
    {
        expected.push_back(u"[" + state->GetGroup(g)->caption.str() + u"]");
        for (int c = 0; c < state->GetGroup(g)->GetCommandCount(); ++c)
            expected.push_back(state->GetGroup(g)->GetCommand(c)->text.str());
    }
    EXPECT_EQ(Shown(), expected);
    EXPECT_EQ(pane->GetTaskName(0, 0).str(), u"View the picture"); // the tip of string 2137
    EXPECT_EQ(pane->GetTaskCommand(0, 0), 2137u);

    // The scheme's caption and task colours are drawn.
    const Image picture = Render();
    SavePng(picture, uitest::PngPath("taskpane-file-single"));
    EXPECT_LT(uitest::InkOf(picture, GetSchemeColor<102>()).left, pane->GetGroupCaptionRect(0).right);
    const RECT taskInk = uitest::DarkInkOf(picture, 200);
    EXPECT_LT(taskInk.top, pane->GetTaskRect(0, 0).bottom);

    // A state the file does not define shows nothing.
    pane->SetState(30);
    EXPECT_EQ(pane->GetGroupCount(), 0);
    EXPECT_EQ(pane->GetCurrentState(), 30);
}

TEST_F(TaskPane, sendsAClickedTasksCommandToTheFrame)
{
    MakePane();
    pane->SetState(kTaskPaneFileListSingleImage);
    const CRect task = pane->GetTaskRect(0, 2);
    Click(ScreenPoint(pane->m_hWnd, task.left + 30, task.CenterPoint().y));
    PumpUntilIdle();
    ASSERT_EQ(frame.commands.size(), 1u);
    EXPECT_EQ(LOWORD(frame.commands[0]), pane->GetTaskCommand(0, 2));
    EXPECT_EQ(HIWORD(frame.commands[0]), 0);

    // Pressed on one task, released over another: nothing.
    const CRect other = pane->GetTaskRect(0, 3);
    MouseDown(ScreenPoint(pane->m_hWnd, task.left + 30, task.CenterPoint().y));
    MouseMove(ScreenPoint(pane->m_hWnd, other.left + 30, other.CenterPoint().y));
    MouseUp(ScreenPoint(pane->m_hWnd, other.left + 30, other.CenterPoint().y));
    PumpUntilIdle();
    EXPECT_EQ(frame.commands.size(), 1u);
}

TEST_F(TaskPane, keepsAFoldedGroupAcrossStatesAndRestarts)
{
    MakePane();
    pane->SetState(kTaskPaneFileListSingleImage);
    ASSERT_GE(pane->GetGroupCount(), 2);
    ClickCaption(1);
    ASSERT_TRUE(pane->IsGroupCollapsed(1));
    EXPECT_TRUE(pane->GetTaskRect(1, 0).IsRectEmpty());

    // The same index again does nothing; the fold is not yet in the store.
    pane->SetState(kTaskPaneFileListSingleImage);
    EXPECT_TRUE(pane->IsGroupCollapsed(1));
    EXPECT_FALSE(pane->GetStates().GetState(kTaskPaneFileListSingleImage)->GetGroup(1)->collapsed);

    // Another state takes it into the store; coming back shows it folded.
    pane->SetState(kTaskPaneFileListMultipleImages);
    EXPECT_TRUE(pane->GetStates().GetState(kTaskPaneFileListSingleImage)->GetGroup(1)->collapsed);
    EXPECT_FALSE(pane->IsGroupCollapsed(1));
    pane->SetState(kTaskPaneFileListSingleImage);
    EXPECT_TRUE(pane->IsGroupCollapsed(1));
    EXPECT_FALSE(pane->IsGroupCollapsed(0));

    // Fold group 0 as well, then restart: the destroyed pane wrote both.
    ClickCaption(0);
    ASSERT_TRUE(pane->IsGroupCollapsed(0));
    SavePng(Render(), uitest::PngPath("taskpane-folded"));
    pane.reset();
    MakePane();
    pane->SetState(kTaskPaneFileListSingleImage);
    EXPECT_TRUE(pane->IsGroupCollapsed(0));
    EXPECT_TRUE(pane->IsGroupCollapsed(1));
    EXPECT_FALSE(pane->IsGroupCollapsed(2));
}

TEST_F(TaskPane, changesNothingWhileHidden)
{
    MakePane();
    pane->ShowWindow(SW_HIDE);
    pane->SetState(kTaskPaneFileListSingleImage);
    EXPECT_EQ(pane->GetCurrentState(), kTaskPaneNoState);
    EXPECT_EQ(pane->GetGroupCount(), 0);
    pane->ShowWindow(SW_SHOW);
    pane->SetState(kTaskPaneFileListSingleImage);
    EXPECT_EQ(pane->GetCurrentState(), kTaskPaneFileListSingleImage);
    EXPECT_GT(pane->GetGroupCount(), 0);
}

TEST_F(TaskPane, leavesOutTheTasksOfAFeatureThatIsOff)
{
    auto hasBasketTask = [&] {
        for (int g = 0; g < pane->GetGroupCount(); ++g)
            for (int t = 0; t < pane->GetTaskCount(g); ++t)
                if (pane->GetTaskCommand(g, t) == 2144)
                    return true;
        return false;
    };
    MakePane();
    pane->SetState(kTaskPaneFileListSingleImage);
    EXPECT_TRUE(hasBasketTask());
    pane.reset();

    SetFeatureAvailable(34, 0); // the image basket
    MakePane();
    pane->SetState(kTaskPaneFileListSingleImage);
    EXPECT_FALSE(hasBasketTask());
}

TEST_F(TaskPane, showsItsStateAgainInTheNewColoursAfterAColourChange)
{
    MakePane();
    pane->SetState(kTaskPaneFileListSingleImage);
    ClickCaption(0);
    pane->SendMessage(WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(pane->GetCurrentState(), kTaskPaneFileListSingleImage);
    // Shown again from the store, which took the fold first.
    EXPECT_TRUE(pane->IsGroupCollapsed(0));
    EXPECT_GT(pane->GetGroupCount(), 0);
}
