#include "Common/ui/ChoiceWindowBtn.h"

#include "Platform/mfc/Object.h"
#include "Platform/windows/Monitor.h"
#include "UiTestSupport.h"

namespace choice_window_btn_test {

using namespace win::test;

namespace
{
class ChoiceButton : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 60, 60, 400, 300, nullptr, nullptr));
        ASSERT_TRUE(button.Create(u"Kinds", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(20, 20, 120, 44), &parent, 77));
        PumpUntilIdle();
    }
    void TearDown() override
    {
        button.DestroyWindow();
        parent.DestroyWindow();
        UiTest::TearDown();
    }
    CListCtrl& List() { return *button.GetChoiceList(); }
    void Open()
    {
        button.OpenChoices();
        PumpUntilIdle();
    }
    // Clicks the tick box of a choice in the open list.
    void ClickTick(int index)
    {
        CRect row;
        List().GetItemRect(index, &row, LVIR_BOUNDS);
        Click(ScreenPoint(List().m_hWnd, row.left + 10, row.CenterPoint().y));
        PumpUntilIdle();
    }
    CWnd parent;
    CChoiceWindowBtn button;
};
} // namespace

TEST_F(ChoiceButton, isEnabledExactlyWhileItHasAChoice)
{
    EXPECT_FALSE(button.IsWindowEnabled());
    button.AddChoice(u"Pictures", TRUE);
    EXPECT_TRUE(button.IsWindowEnabled());
    button.RemoveChoice(0);
    EXPECT_FALSE(button.IsWindowEnabled());
    button.AddChoice(u"Videos", FALSE);
    EXPECT_TRUE(button.IsWindowEnabled());
    button.m_autoEnable = FALSE;
    button.RemoveAllChoices();
    EXPECT_TRUE(button.IsWindowEnabled()) << "auto-enable off";
    EXPECT_EQ(button.GetChoiceCount(), 0);
    for (int bad : {-1, 0, 5})
    {
        bool thrown = false;
        try
        {
            button.GetCheck(bad);
        }
        catch (CException* e)
        {
            thrown = true;
            delete e;
        }
        EXPECT_TRUE(thrown) << bad;
    }
}

TEST_F(ChoiceButton, escapeKeepsTheTicksMadeInTheList)
{
    button.AddChoice(u"Pictures", TRUE);
    button.AddChoice(u"Videos", FALSE);
    button.AddChoice(u"Sounds", FALSE);
    Click(ScreenPoint(button.m_hWnd, 30, 10));
    PumpUntilIdle();
    CChoiceWindow* popup = button.GetChoiceWindow();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->IsWindowVisible());
    EXPECT_TRUE(List().GetCheck(0));
    EXPECT_FALSE(List().GetCheck(1));
    ClickTick(1);
    EXPECT_TRUE(popup->IsWindowVisible()) << "a click into the list keeps it open";
    EXPECT_FALSE(button.GetCheck(1)) << "not copied back before the pop-up closes";
    KeyDown(VK_ESCAPE);
    KeyUp(VK_ESCAPE);
    PumpUntilIdle();
    EXPECT_FALSE(popup->IsWindowVisible());
    EXPECT_TRUE(button.GetCheck(0));
    EXPECT_TRUE(button.GetCheck(1)) << "Escape keeps the tick";
    EXPECT_FALSE(button.GetCheck(2));

    // The owner's changes show at the next opening; a click elsewhere closes and commits.
    button.SetCheck(0, FALSE);
    Open();
    EXPECT_FALSE(List().GetCheck(0));
    ClickTick(2);
    Click(ScreenPoint(parent.m_hWnd, 300, 250));
    PumpUntilIdle();
    EXPECT_FALSE(popup->IsWindowVisible());
    EXPECT_TRUE(button.GetCheck(2));
}

TEST_F(ChoiceButton, opensBelowOrBesideInsideTheWorkArea)
{
    button.AddChoice(u"A fairly long choice of words", FALSE);
    button.AddChoice(u"Short", TRUE);
    Open();
    CRect popup, buttonRect;
    button.GetChoiceWindow()->GetWindowRect(&popup);
    button.GetWindowRect(&buttonRect);
    EXPECT_EQ(popup.TopLeft(), CPoint(buttonRect.left, buttonRect.bottom));
    EXPECT_GT(popup.Width(), buttonRect.Width()) << "as wide as its longest text";
    CRect last;
    List().GetItemRect(1, &last, LVIR_BOUNDS);
    CRect window, client;
    button.GetChoiceWindow()->GetWindowRect(&window);
    button.GetChoiceWindow()->GetClientRect(&client);
    EXPECT_EQ(popup.Height(), last.bottom + 2 * ((window.Width() - client.Width()) / 2));
    const win::test::Image shown = RenderWindow(button.GetChoiceWindow()->m_hWnd);
    EXPECT_NE(uitest::DarkInkOf(shown).right, 0);
    SavePng(uitest::Scaled(shown, 2), uitest::PngPath("choice-popup"));
    button.GetChoiceWindow()->Close();

    // Beside a button at the right edge of the work area: shifted left to end there.
    MONITORINFO info{sizeof(MONITORINFO), {}, {}, 0};
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(button.m_hWnd, MONITOR_DEFAULTTONEAREST), &info));
    parent.MoveWindow(info.rcWork.right - 130, 60, 130, 100);
    button.MoveWindow(20, 20, 100, 24);
    button.m_beside = TRUE;
    Open();
    button.GetChoiceWindow()->GetWindowRect(&popup);
    button.GetWindowRect(&buttonRect);
    EXPECT_EQ(popup.right, info.rcWork.right);
    EXPECT_EQ(popup.top, buttonRect.top);
    EXPECT_LT(popup.left, buttonRect.right);
}

} // namespace choice_window_btn_test
