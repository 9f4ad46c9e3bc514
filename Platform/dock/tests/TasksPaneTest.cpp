// The kit's tasks pane: layout of groups and tasks, folding, colours, the
// scroll range and commands to the frame.
#include "Platform/dock/TasksPane.h"

#include "DockTestSupport.h"

#include "Platform/mfc/Dc.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace tasks_pane_test {

using namespace win::test;

namespace
{
using docktest::CFrame;
using docktest::PicturePath;

constexpr COLORREF kCaption = RGB(200, 0, 0);
constexpr COLORREF kCaptionHot = RGB(0, 0, 220);
constexpr COLORREF kTask = RGB(0, 140, 0);
constexpr COLORREF kTaskHot = RGB(230, 120, 0);


bool HasColor(const Image& image, const CRect& r, COLORREF color)
{
    for (int y = std::max<LONG>(0, r.top); y < std::min<LONG>(image.height, r.bottom); ++y)
        for (int x = std::max<LONG>(0, r.left); x < std::min<LONG>(image.width, r.right); ++x)
            if (image.At(x, y) == color)
                return true;
    return false;
}

// The frame holds a container (as a docking site) that holds the pane.
class TasksPane : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGui();
        MouseMove(POINT{0, 0});
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 30, 30, 300, 400, nullptr, nullptr));
        ASSERT_TRUE(site.Create(nullptr, u"site", WS_CHILD | WS_VISIBLE, CRect(0, 0, 260, 300), &frame, 1));
        ASSERT_TRUE(pane.Create(u"Tasks", &site, CRect(0, 0, 220, 300), 2));
        PumpUntilIdle();
    }
    void TearDown() override
    {
        pane.DestroyWindow();
        site.DestroyWindow();
        frame.DestroyWindow();
        PumpUntilIdle();
        if (GetCapture())
            ReleaseCapture();
    }
    void Fill(int groups, int tasks)
    {
        for (int g = 0; g < groups; ++g)
        {
            const int group = pane.AddGroup(0, (u"Group " + std::u16string(1, char16_t(u'A' + g))).c_str());
            pane.SetGroupCaptionTextColor(group, kCaption, kCaptionHot);
            for (int t = 0; t < tasks; ++t)
            {
                const int task = pane.AddTask(group, u"Task", 0, 5000 + 10 * g + t);
                pane.SetTaskTextColor(group, task, kTask, kTaskHot);
            }
        }
        pane.RecalcLayout();
        PumpUntilIdle();
    }
    Image Render()
    {
        pane.RedrawWindow();
        PumpUntilIdle();
        return RenderWindow(pane.m_hWnd);
    }
    POINT At(const CRect& r) { return ScreenPoint(pane.m_hWnd, r.left + 30, r.CenterPoint().y); }

    CFrame frame;
    CWnd site;
    CBCGPTasksPane pane;
};
} // namespace

TEST_F(TasksPane, laysGroupsOutAsCaptionsOverTheirTasks)
{
    Fill(2, 3);
    const int line = CBCGPTasksPane::kTaskHeight;
    const int caption = CBCGPTasksPane::kCaptionHeight;
    const int m = CBCGPTasksPane::kMargin;
    CRect client;
    pane.GetClientRect(&client);
    const int right = client.Width() - m;
    EXPECT_TRUE(pane.GetGroupCaptionRect(0) == CRect(m, m, right, m + caption));
    EXPECT_TRUE(pane.GetTaskRect(0, 0) == CRect(m, m + caption, right, m + caption + line));
    EXPECT_EQ(pane.GetTaskRect(0, 2).bottom, m + caption + 3 * line);
    const int second = m + caption + 3 * line + m / 2 + CBCGPTasksPane::kGroupGap;
    EXPECT_EQ(pane.GetGroupCaptionRect(1).top, second);

    // Folding takes the tasks out and moves the next group up.
    EXPECT_TRUE(pane.CollapseGroup(0));
    EXPECT_TRUE(pane.GetTaskRect(0, 1).IsRectEmpty());
    EXPECT_EQ(pane.GetGroupCaptionRect(1).top, m + caption + CBCGPTasksPane::kGroupGap);

    // Only page 0 exists; other indexes are refused.
    EXPECT_EQ(pane.AddGroup(1, u"Elsewhere"), -1);
    EXPECT_EQ(pane.AddTask(7, u"Nowhere"), -1);
    EXPECT_FALSE(pane.CollapseGroup(7));
    pane.RemoveAllGroups(0);
    EXPECT_EQ(pane.GetGroupCount(), 0);
    EXPECT_EQ(pane.GetContentHeight(), 0);
}

TEST_F(TasksPane, drawsCaptionsAndTasksInTheirColoursAndHotOnesInTheHotColours)
{
    Fill(2, 2);
    Image picture = Render();
    SavePng(picture, PicturePath("taskspane-plain"));
    EXPECT_TRUE(HasColor(picture, pane.GetGroupCaptionRect(0), kCaption));
    EXPECT_FALSE(HasColor(picture, pane.GetGroupCaptionRect(0), kCaptionHot));
    EXPECT_TRUE(HasColor(picture, pane.GetTaskRect(0, 1), kTask));
    EXPECT_FALSE(HasColor(picture, pane.GetTaskRect(0, 1), kTaskHot));

    MouseMove(At(pane.GetTaskRect(0, 1)));
    PumpUntilIdle();
    picture = Render();
    SavePng(picture, PicturePath("taskspane-hot-task"));
    EXPECT_TRUE(HasColor(picture, pane.GetTaskRect(0, 1), kTaskHot));
    EXPECT_FALSE(HasColor(picture, pane.GetTaskRect(0, 1), kTask));
    EXPECT_TRUE(HasColor(picture, pane.GetTaskRect(0, 0), kTask));

    MouseMove(At(pane.GetGroupCaptionRect(1)));
    PumpUntilIdle();
    picture = Render();
    EXPECT_TRUE(HasColor(picture, pane.GetGroupCaptionRect(1), kCaptionHot));
    EXPECT_TRUE(HasColor(picture, pane.GetGroupCaptionRect(0), kCaption));
}

TEST_F(TasksPane, sendsATasksCommandToTheTopLevelFrameAndFoldsOnACaptionClick)
{
    Fill(2, 2);
    Click(At(pane.GetTaskRect(1, 1)));
    PumpUntilIdle();
    ASSERT_EQ(frame.commands.size(), 1u);
    EXPECT_EQ(frame.commands[0], WPARAM(5011));

    Click(At(pane.GetGroupCaptionRect(0)));
    PumpUntilIdle();
    EXPECT_TRUE(pane.IsGroupCollapsed(0));
    Click(At(pane.GetGroupCaptionRect(0)));
    PumpUntilIdle();
    EXPECT_FALSE(pane.IsGroupCollapsed(0));
    EXPECT_EQ(frame.commands.size(), 1u);

    // Pressed on a caption and released on a task: neither folds nor sends.
    MouseDown(At(pane.GetGroupCaptionRect(0)));
    MouseMove(At(pane.GetTaskRect(0, 0)));
    MouseUp(At(pane.GetTaskRect(0, 0)));
    PumpUntilIdle();
    EXPECT_FALSE(pane.IsGroupCollapsed(0));
    EXPECT_EQ(frame.commands.size(), 1u);
}

TEST_F(TasksPane, scrollsOverContentTallerThanItself)
{
    Fill(1, 2);
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ::GetScrollInfo(pane.m_hWnd, SB_VERT, &info);
    EXPECT_LT(info.nMax, static_cast<int>(info.nPage)); // all of it fits

    pane.RemoveAllGroups();
    Fill(4, 6);
    const int content = pane.GetContentHeight();
    ASSERT_GT(content, 300);
    ::GetScrollInfo(pane.m_hWnd, SB_VERT, &info);
    EXPECT_EQ(info.nMax, content - 1);
    CRect client;
    pane.GetClientRect(&client);
    EXPECT_EQ(static_cast<int>(info.nPage), client.Height());

    const CRect before = pane.GetGroupCaptionRect(1);
    pane.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(pane.GetScrollPosition(), CBCGPTasksPane::kTaskHeight);
    EXPECT_EQ(pane.GetGroupCaptionRect(1).top, before.top - CBCGPTasksPane::kTaskHeight);
    pane.SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(pane.GetScrollPosition(), content - client.Height());
    pane.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(pane.GetScrollPosition(), content - client.Height());
    pane.SendMessage(WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(pane.GetScrollPosition(), 0);
}

} // namespace tasks_pane_test
