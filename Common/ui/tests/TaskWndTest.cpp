#include "Common/ui/TaskWnd.h"

#include "Common/foundation/tests/LanguageModule.h"
#include "Platform/mfc/WinApp.h"
#include "UiTestSupport.h"

namespace task_wnd_test {

using namespace win::test;

namespace
{
// Keeps the commands its task window posts.
class CCommandParent : public CWnd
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

// An owner-drawn item of a fixed height that fills its row.
class CSwatch : public ITaskItemDrawer
{
public:
    int GetItemHeight() override { return 24; }
    void DrawItem(CDC* dc, int left, int top, int right, int bottom) override
    {
        RECT r{left, top, right, bottom};
        dc->FillSolidRect(&r, RGB(250, 200, 40));
    }
};

class TaskWindow : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(texts.module);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 50, 50, 300, 400, nullptr, nullptr));
        tasks = std::make_unique<CTaskWnd>();
        ASSERT_TRUE(tasks->Create(&parent));
        tasks->MoveWindow(0, 0, 220, 300);
        PumpUntilIdle();
    }
    void TearDown() override
    {
        tasks.reset();
        parent.DestroyWindow();
        AfxSetResourceHandle(previous);
        UiTest::TearDown();
    }
    win::test::Image Render()
    {
        tasks->RedrawWindow();
        PumpUntilIdle();
        return RenderWindow(tasks->m_hWnd);
    }
    // The screen point in the middle of an item as last drawn.
    POINT Middle(int id)
    {
        Render();
        const RECT r = tasks->GetItem(id)->rect;
        return ScreenPoint(tasks->m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2 - tasks->GetScrollPosition());
    }
    SCROLLINFO Scroll()
    {
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        ::GetScrollInfo(tasks->m_hWnd, SB_VERT, &info);
        return info;
    }
    void ClickAt(POINT p)
    {
        MouseMove(p);
        Click(p);
        PumpUntilIdle();
    }
    int ButtonHeight() const { return MulDiv(GetSystemMetrics(SM_CYMENU), 9, 8); }

    LanguageModule texts{uitest::ControlsSource()};
    HINSTANCE previous = nullptr;
    CCommandParent parent;
    std::unique_ptr<CTaskWnd> tasks;
};
} // namespace

TEST_F(TaskWindow, anEmptyWindowPaintsItsBackgroundAndScrollsOverTheSpacing)
{
    EXPECT_EQ(tasks->GetTotalHeight(), 7);
    const SCROLLINFO info = Scroll();
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, 6);
    TaskWndStyle style{};
    tasks->GetStyle(&style);
    const win::test::Image img = Render();
    EXPECT_EQ(img.At(100, 0), style.background1);
    const COLORREF bottom = img.At(100, 299);
    EXPECT_NEAR(GetBValue(bottom), GetBValue(style.background2), 2);
    EXPECT_NEAR(GetGValue(bottom), GetGValue(style.background2), 2);
}

TEST_F(TaskWindow, groupsAreAsTallAsTheirCaptionAndVisibleItems)
{
    const int caption = tasks->GetCaptionHeight();
    const int full = tasks->AddGroup(u"Find", FALSE, nullptr, 0);
    tasks->AddButton(full, 501, u"By name", FALSE, nullptr, -1);
    tasks->AddButton(full, 502, u"By date", FALSE, nullptr, -1);
    CSwatch swatch;
    tasks->AddOwnerDraw(full, &swatch);
    const int empty = tasks->AddGroup(u"Hidden items", FALSE, nullptr, 0);
    const int hidden = tasks->AddButton(empty, 503, u"Nothing", FALSE, nullptr, -1);
    tasks->SetItemVisible(hidden, FALSE, FALSE);
    // A bitmap two pixels wider than the caption is high moves the caption down by three.
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), caption + 2, caption + 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    const int pictured = tasks->AddGroup(u"Pictured", TRUE, picture, 0);
    tasks->SetGroupExpanded(pictured, FALSE);

    RECT r;
    tasks->GetItem(full)->CalcRect(&r);
    EXPECT_EQ(r.bottom, caption + 2 * ButtonHeight() + 24 + 1);
    tasks->GetItem(empty)->CalcRect(&r);
    EXPECT_EQ(r.bottom, caption + 1) << "expanded with only invisible items";
    tasks->GetItem(pictured)->CalcRect(&r);
    EXPECT_EQ(r.bottom, caption + 3) << "collapsed, with the bitmap's excess";
    const int total = 7 + (caption + 2 * ButtonHeight() + 25 + 7) + (caption + 1 + 7) + (caption + 3 + 7);
    EXPECT_EQ(tasks->GetTotalHeight(), total);
    EXPECT_EQ(Scroll().nMax, total - 1);
    EXPECT_EQ(Scroll().nPage, static_cast<UINT>(std::min(300, total))) << "a page is at most the range";

    tasks->SetGroupExpanded(full, FALSE);
    tasks->GetItem(full)->CalcRect(&r);
    EXPECT_EQ(r.bottom, caption);
    EXPECT_FALSE(tasks->IsItemVisible(tasks->GetFirstChild(full)));
    EXPECT_EQ(tasks->IsGroupExpanded(hidden), FALSE) << "not a group";
    EXPECT_EQ(tasks->GetGroupCaption(hidden), CString());
    EXPECT_EQ(tasks->GetItemCommand(hidden), 503u);
}

TEST_F(TaskWindow, aClickPostsTheCommandButAPressReleasedElsewhereIssuesNothing)
{
    const int group = tasks->AddGroup(u"Tasks", FALSE, nullptr, 0);
    const int rotate = tasks->AddButton(group, 601, u"Rotate", FALSE, nullptr, -1);
    const int print = tasks->AddButton(group, 602, u"Print", FALSE, nullptr, -1);
    const int off = tasks->AddButton(group, 603, u"Disabled task", FALSE, nullptr, -1);
    tasks->SetItemEnabled(off, FALSE);
    const POINT a = Middle(rotate), b = Middle(print), c = Middle(off);
    MouseMove(a);
    MouseDown(a);
    MouseMove(b);
    MouseUp(b);
    PumpUntilIdle();
    EXPECT_TRUE(parent.commands.empty());
    ClickAt(b);
    EXPECT_EQ(parent.commands, std::vector<WPARAM>({602}));
    ClickAt(c);
    EXPECT_EQ(parent.commands.size(), 1u) << "a disabled task ignores clicks";
    EXPECT_FALSE(tasks->SetFocusItem(off)) << "and cannot take the focus";
    // The caption folds its group.
    ClickAt(Middle(group));
    EXPECT_FALSE(tasks->IsGroupExpanded(group));
    tasks->SetGroupCollapsible(group, FALSE);
    ClickAt(Middle(group));
    EXPECT_FALSE(tasks->IsGroupExpanded(group)) << "not collapsible: nothing";
}

TEST_F(TaskWindow, theKeyboardMovesTheFocusByItsTable)
{
    const int g1 = tasks->AddGroup(u"One", FALSE, nullptr, 0);
    const int b1 = tasks->AddButton(g1, 1, u"First", FALSE, nullptr, -1);
    const int b2 = tasks->AddButton(g1, 2, u"Second", FALSE, nullptr, -1);
    const int g2 = tasks->AddGroup(u"Two", FALSE, nullptr, 0);
    tasks->AddButton(g2, 3, u"Folded away", FALSE, nullptr, -1);
    tasks->SetGroupExpanded(g2, FALSE);
    const int g3 = tasks->AddGroup(u"Three", FALSE, nullptr, 0);
    const int b4 = tasks->AddButton(g3, 4, u"Last", FALSE, nullptr, -1);

    tasks->SetFocus();
    PumpUntilIdle();
    KeyDown(VK_DOWN);
    PumpUntilIdle();
    EXPECT_EQ(tasks->GetFocusItem(), CTaskWnd::kNoItem) << "nothing until an item is clicked";

    ClickAt(Middle(b1));
    ASSERT_EQ(tasks->GetFocusItem(), b1);
    struct Step
    {
        int key;
        bool shift;
        int focus;
    } steps[] = {
        {VK_DOWN, false, b2}, {VK_DOWN, false, g2}, {VK_DOWN, false, g3}, {VK_DOWN, false, b4},
        {VK_UP, false, g3},   {VK_UP, false, g2},   {VK_UP, false, b2},   {VK_UP, false, b1},
        {VK_UP, false, g1},   {VK_TAB, false, b1},  {VK_TAB, false, g2},  {VK_TAB, false, g3},
        {VK_TAB, false, b4},  {VK_TAB, false, g1},  {VK_TAB, true, g1},   {VK_TAB, false, b1},
        {VK_TAB, true, g1},   {VK_DOWN, false, b1}, {VK_TAB, false, g2},  {VK_TAB, true, b2},
    };
    for (const auto& s : steps)
    {
        if (s.shift)
            KeyDown(VK_SHIFT);
        KeyDown(s.key);
        KeyUp(s.key);
        if (s.shift)
            KeyUp(VK_SHIFT);
        PumpUntilIdle();
        EXPECT_EQ(tasks->GetFocusItem(), s.focus) << "key " << s.key << (s.shift ? " with Shift" : "");
    }
    tasks->SetFocusItem(g2);
    KeyDown(VK_RETURN);
    PumpUntilIdle();
    EXPECT_TRUE(tasks->IsGroupExpanded(g2)) << "Enter clicks the focus item";
    parent.SetFocus();
    PumpUntilIdle();
    EXPECT_EQ(tasks->GetFocusItem(), CTaskWnd::kNoItem) << "lost with the focus";
}

TEST_F(TaskWindow, scrollsByLinesOfFiftyAndByPages)
{
    for (int g = 0; g < 6; ++g)
    {
        const int group = tasks->AddGroup(u"Group", FALSE, nullptr, 0);
        for (int b = 0; b < 4; ++b)
            tasks->AddButton(group, 100 + b, u"Task", FALSE, nullptr, -1);
    }
    const int limit = tasks->GetTotalHeight() - 300;
    ASSERT_GT(limit, 350);
    tasks->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-30)), 0);
    EXPECT_EQ(tasks->GetScrollPosition(), 50) << "a notch, whatever its size, is a line";
    tasks->SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(tasks->GetScrollPosition(), 350);
    tasks->SendMessage(WM_VSCROLL, SB_PAGEUP);
    EXPECT_EQ(tasks->GetScrollPosition(), 50);
    for (int i = 0; i < 100; ++i)
        tasks->SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(tasks->GetScrollPosition(), limit);
    EXPECT_EQ(Scroll().nPos, limit);
}

TEST_F(TaskWindow, drawsCaptionsBitmapsAndHotAndDisabledButtons)
{
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 16, 16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    for (int i = 0; i < 16 * 16; ++i)
        static_cast<DWORD*>(bits)[i] = 0xFF20A040; // opaque green
    const int pictures = tasks->AddGroup(u"Pictures", FALSE, picture, 0);
    const int hot = tasks->AddButton(pictures, 1, u"Hot task", FALSE, nullptr, -1);
    const int off = tasks->AddButton(pictures, 2, u"Disabled task", FALSE, nullptr, -1);
    tasks->SetItemEnabled(off, FALSE);
    const int other = tasks->AddGroup(u"Other colours", TRUE, nullptr, 0);
    tasks->AddButton(other, 3, u"Plain task", FALSE, nullptr, -1);
    tasks->SetGroupExpanded(other, FALSE);

    MouseMove(Middle(hot));
    PumpUntilIdle();
    ASSERT_EQ(tasks->GetHoverItem(), hot);
    const win::test::Image img = Render();
    TaskColorSet a{};
    tasks->GetColorSet(0, &a);
    const RECT hotRect = tasks->GetItem(hot)->rect;
    const RECT underline = uitest::InkOf(img, a.buttonHotText);
    EXPECT_EQ(underline.left, hotRect.left);
    EXPECT_GE(underline.right, hotRect.right) << "the underline spans the text";
    EXPECT_EQ(img.At(hotRect.left + 2, hotRect.bottom), a.buttonHotText);
    EXPECT_EQ(img.At(hotRect.right + 3, hotRect.bottom), a.bodyColor) << "and no further";
    const RECT offRect = tasks->GetItem(off)->rect;
    bool grey = false;
    for (int x = offRect.left; x < offRect.right && !grey; ++x)
        for (int y = offRect.top; y < offRect.bottom && !grey; ++y)
            grey = img.At(x, y) == a.buttonDisabledText;
    EXPECT_TRUE(grey) << "disabled text in its own colour";
    // The bitmap at the caption's left edge, the glyph of the collapsible caption beside the text.
    const RECT caption = tasks->GetItem(pictures)->rect;
    EXPECT_EQ(img.At(caption.left - 5 + 8, (caption.top + caption.bottom) / 2), RGB(0x20, 0xA0, 0x40));
    SavePng(uitest::Scaled(img, 2), uitest::PngPath("task-window"));
}

TEST_F(TaskWindow, hostsWindowsInsideItsGroupsAndHidesThemWhenFolded)
{
    const int group = tasks->AddGroup(u"Search", FALSE, nullptr, 0);
    CWnd panel;
    ASSERT_TRUE(panel.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 0, 0, 150, 80, parent.m_hWnd, nullptr));
    const int hosted = tasks->AddWindow(group, &panel);
    EXPECT_EQ(tasks->GetItemWindow(hosted), &panel);
    EXPECT_EQ(::GetParent(panel.m_hWnd), tasks->m_hWnd);
    Render();
    CRect placed;
    panel.GetWindowRect(&placed);
    tasks->ScreenToClient(&placed);
    EXPECT_EQ(placed.top, 7 + tasks->GetCaptionHeight());
    EXPECT_EQ(placed.left, 7 + 1);
    EXPECT_TRUE(panel.IsWindowVisible());
    tasks->SetGroupExpanded(group, FALSE);
    Render();
    EXPECT_FALSE(panel.IsWindowVisible());
    EXPECT_TRUE(tasks->RemoveItem(group));
    EXPECT_EQ(tasks->GetFirstItem(), 0);
    EXPECT_FALSE(tasks->RemoveItem(group));
    panel.DestroyWindow();
}

} // namespace task_wnd_test
