// The in-place label editors: the end-of-editing message and its unchanged
// flag, the editing keys, growing with the text up to the parent's edge,
// and the list view's editor kept on its rectangle.
#include "BrowseTestSupport.h"

#include "Platform/windows/Input.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/browse/LabelEdit.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace label_edit_test {

using namespace browsetest;

namespace
{
class RecordingParent : public CWnd
{
public:
    struct Ended
    {
        WPARAM item;
        LPARAM unchanged;
        CString text;
    };
    std::vector<Ended> ended;
    CLabelEdit* editor = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CLabelEdit::kEditEndedMessage)
        {
            CString text;
            if (editor)
                editor->GetWindowText(text);
            ended.push_back(Ended{wParam, lParam, text});
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class ALabelEditor : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
    }
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"list", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    }
    void TearDown() override
    {
        editor.reset();
        parent.DestroyWindow();
    }
    void Open(BOOL selectAll, const char16_t* text, int left = 20, int width = 60)
    {
        editor = std::make_unique<CLabelEdit>(selectAll);
        editor->m_item = 7;
        parent.editor = editor.get();
        ASSERT_TRUE(editor->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, RECT{left, 20, left + width, 40},
                                   &parent, 500));
        editor->SetTextAndSelect(text);
        editor->SetUnchanged(TRUE);
        editor->SetFocus();
        win::test::PumpUntilIdle();
    }
    BOOL Key(WPARAM vk)
    {
        MSG msg{};
        msg.hwnd = editor->GetSafeHwnd();
        msg.message = WM_KEYDOWN;
        msg.wParam = vk;
        return editor->PreTranslateMessage(&msg);
    }
    void Type(const char16_t* text)
    {
        for (const char16_t* c = text; *c; ++c)
            editor->SendMessage(WM_CHAR, *c);
    }
    CString Text()
    {
        CString text;
        editor->GetWindowText(text);
        return text;
    }
    int Width()
    {
        RECT r;
        editor->GetWindowRect(&r);
        return r.right - r.left;
    }

    RecordingParent parent;
    std::unique_ptr<CLabelEdit> editor;
};
} // namespace

TEST_F(ALabelEditor, tellsItsParentTheItemAndWhetherTheTextChangedWhenEditingEnds)
{
    struct Case
    {
        const char* what;
        const char16_t* typed;
        WPARAM endKey;
        LPARAM unchanged;
    };
    const Case cases[] = {
        {"typed, then Enter", u"b", VK_RETURN, 0},
        {"typed, then Escape: unchanged all the same", u"b", VK_ESCAPE, 1},
        {"nothing typed, Enter", u"", VK_RETURN, 1},
    };
    for (const Case& c : cases)
    {
        parent.ended.clear();
        Open(TRUE, u"a");
        Type(c.typed);
        EXPECT_TRUE(Key(c.endKey)) << c.what;
        win::test::PumpUntilIdle();
        ASSERT_EQ(parent.ended.size(), 1u) << c.what;
        EXPECT_EQ(parent.ended[0].item, 7u) << c.what;
        EXPECT_EQ(parent.ended[0].unchanged, c.unchanged) << c.what;
        EXPECT_EQ(::GetFocus(), parent.GetSafeHwnd()) << c.what;
        EXPECT_EQ(editor->GetEditedText(), Text()) << c.what;
    }
    EXPECT_EQ(Text(), CString(u"a"));
}

TEST_F(ALabelEditor, deletesOneCharacterWithBackspaceOrDeleteAndNothingAtTheEnds)
{
    Open(TRUE, u"abc");
    editor->SetSel(0, 0);
    Key(VK_BACK); // at the start: nothing
    EXPECT_EQ(Text(), CString(u"abc"));
    editor->SetSel(3, 3);
    Key(VK_DELETE); // at the end: nothing
    EXPECT_EQ(Text(), CString(u"abc"));
    Key(VK_BACK);
    EXPECT_EQ(Text(), CString(u"ab"));
    editor->SetSel(0, 0);
    Key(VK_DELETE);
    EXPECT_EQ(Text(), CString(u"b"));
    EXPECT_FALSE(editor->IsUnchanged());
}

TEST_F(ALabelEditor, selectsAllWithControlAOnlyWhenAskedTo)
{
    for (BOOL selectAll : {TRUE, FALSE})
    {
        Open(selectAll, u"picture");
        editor->SetSel(2, 2);
        win::test::KeyDown(VK_CONTROL);
        win::test::PumpUntilIdle(); // the key state follows the messages taken
        Key(0x41);
        win::test::KeyUp(VK_CONTROL);
        win::test::PumpUntilIdle();
        int start = -1, end = -1;
        editor->GetSel(start, end);
        EXPECT_EQ(start, selectAll ? 0 : 2) << selectAll;
        EXPECT_EQ(end, selectAll ? 7 : 2) << selectAll;
    }
}

TEST_F(ALabelEditor, growsWithItsTextButStopsAtItsParentsRightEdge)
{
    Open(TRUE, u"a", 20, 30);
    const int narrow = Width();
    Type(u"bcdefgh");
    const int wider = Width();
    EXPECT_GT(wider, narrow);
    // Far more text than the parent's 300 pixels hold: the editor stays inside.
    for (int i = 0; i < 8; ++i)
        Type(u"MMMMMMMMMM");
    RECT r;
    editor->GetWindowRect(&r);
    ::MapWindowPoints(nullptr, parent.GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_LE(r.right, 300);
    EXPECT_GE(Width(), wider);
}

TEST(AListViewEditor, staysOnItsTargetRectangleWhereverTheListPutsIt)
{
    InitProcess();
    win::test::InitGui();
    CWnd list;
    ASSERT_TRUE(list.CreateEx(0, nullptr, u"list", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    CListViewEdit edit;
    edit.SetRect(RECT{40, 100, 140, 116});
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, &list, 1));
    edit.MoveWindow(5, 5, 300, 40);
    RECT r;
    edit.GetWindowRect(&r);
    ::MapWindowPoints(nullptr, list.GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 41);
    EXPECT_EQ(r.top, 102);
    EXPECT_EQ(r.right - r.left, 100);
    EXPECT_EQ(r.bottom - r.top, 18);
    edit.DestroyWindow();
    list.DestroyWindow();
}

} // namespace label_edit_test
