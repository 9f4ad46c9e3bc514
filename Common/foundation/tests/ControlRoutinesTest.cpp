// The routines on list views, tree views, toolbars and the monitor of a window.

#include "Common/foundation/WindowRoutines.h"

#include "Platform/windows/Input.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/Monitor.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Toolbar.h"
#include "Platform/windows/TreeView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace control_routines_test {

namespace
{
class ControlRoutines : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        InitCommonControls();
        parent = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 30, 30, 420, 420, nullptr, nullptr,
                                 nullptr, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(parent);
        win::test::PumpUntilIdle();
    }
    HWND Child(LPCWSTR cls, DWORD style, int w = 300, int h = 300)
    {
        return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, 10, 10, w, h, parent, nullptr, nullptr,
                               nullptr);
    }
    HWND parent = nullptr;
};

// ---- list views ---------------------------------------------------------------------------

class ListViews : public ControlRoutines
{
protected:
    HWND Report(int items, int rowsPerPage)
    {
        HWND lv = Child(WC_LISTVIEWW, LVS_REPORT);
        LVCOLUMNW col{LVCF_TEXT | LVCF_WIDTH, 0, 150, const_cast<LPWSTR>(u"Name")};
        SendMessageW(lv, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
        Fill(lv, items);
        RECT first{LVIR_BOUNDS, 0, 0, 0};
        SendMessageW(lv, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
        int h = first.bottom - first.top;
        SetWindowPos(lv, nullptr, 0, 0, 300, first.top + rowsPerPage * h + h / 2, SWP_NOMOVE | SWP_NOZORDER);
        return lv;
    }
    static void Fill(HWND lv, int items)
    {
        for (int i = 0; i < items; ++i)
        {
            std::u16string text = u"Picture";
            LVITEMW item{LVIF_TEXT, i, 0, 0, 0, text.data()};
            SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
    }
    static void Focus(HWND lv, int item)
    {
        LVITEMW st{};
        st.state = st.stateMask = LVIS_FOCUSED;
        SendMessageW(lv, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&st));
    }
    static int Top(HWND lv) { return static_cast<int>(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0)); }
    static bool Shows(HWND lv, int item)
    {
        RECT r{LVIR_BOUNDS, 0, 0, 0}, c{};
        SendMessageW(lv, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
        GetClientRect(lv, &c);
        return r.top >= 0 && r.bottom <= c.bottom && r.left >= 0 && r.right <= c.right;
    }
};

TEST_F(ListViews, bringHalfAPageBeyondTheFocusedItemIntoView)
{
    HWND lv = Report(100, 20);
    ASSERT_EQ(SendMessageW(lv, LVM_GETCOUNTPERPAGE, 0, 0), 20);
    struct Case
    {
        int focused, top;
    };
    // From the top each time: the item ten on must show, bounded by the last.
    const Case cases[] = {{95, 80}, {5, 0}, {10, 1}, {50, 41}, {99, 80}};
    for (const auto& c : cases)
    {
        SendMessageW(lv, LVM_ENSUREVISIBLE, 0, FALSE);
        Focus(lv, c.focused);
        EnsureFocusedItemVisible(lv);
        EXPECT_EQ(Top(lv), c.top) << "focused " << c.focused;
        EXPECT_TRUE(Shows(lv, c.focused));
        EXPECT_TRUE(Shows(lv, std::min(c.focused + 10, 99)));
    }
}

TEST_F(ListViews, showTheFocusedItemEvenWhenItLiesAboveThePage)
{
    HWND lv = Report(100, 20);
    SendMessageW(lv, LVM_ENSUREVISIBLE, 99, FALSE);
    ASSERT_EQ(Top(lv), 80);
    Focus(lv, 30);
    EnsureFocusedItemVisible(lv);
    EXPECT_TRUE(Shows(lv, 30));
    EXPECT_EQ(Top(lv), 30);
}

TEST_F(ListViews, stayWhereTheyAreWithoutAFocusedItem)
{
    HWND lv = Report(100, 20);
    SendMessageW(lv, LVM_ENSUREVISIBLE, 50, FALSE);
    int top = Top(lv);
    EnsureFocusedItemVisible(lv);
    EXPECT_EQ(Top(lv), top);
}

TEST_F(ListViews, scrollJustToTheFocusedItemInTheLargeIconView)
{
    HWND icons = Child(WC_LISTVIEWW, LVS_ICON, 300, 200);
    Fill(icons, 80);
    Focus(icons, 40);
    ASSERT_FALSE(Shows(icons, 40));
    EnsureFocusedItemVisible(icons);
    EXPECT_TRUE(Shows(icons, 40));
    EXPECT_FALSE(Shows(icons, 79));
    // The small-icon view counts every item as on the page, so the item half
    // the list on is brought into view, the last one at most.
    HWND small = Child(WC_LISTVIEWW, LVS_SMALLICON, 300, 100);
    Fill(small, 200);
    Focus(small, 0);
    EnsureFocusedItemVisible(small);
    EXPECT_TRUE(Shows(small, 100));
    EXPECT_FALSE(Shows(small, 0));
    Focus(small, 150);
    EnsureFocusedItemVisible(small);
    EXPECT_TRUE(Shows(small, 199));
}

TEST_F(ListViews, addExtendedStyleBitsAndKeepTheOthers)
{
    HWND lv = Child(WC_LISTVIEWW, LVS_REPORT);
    SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_INFOTIP);
    AddListViewExStyle(lv, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    EXPECT_EQ(static_cast<DWORD>(SendMessageW(lv, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)),
              static_cast<DWORD>(LVS_EX_GRIDLINES | LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER));
    AddListViewExStyle(lv, LVS_EX_GRIDLINES); // already there
    AddListViewExStyle(lv, 0); // nothing to add: nothing taken away either
    EXPECT_EQ(static_cast<DWORD>(SendMessageW(lv, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)),
              static_cast<DWORD>(LVS_EX_GRIDLINES | LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER));
}

// ---- tree views ---------------------------------------------------------------------------

class TreeViews : public ControlRoutines
{
protected:
    void SetUp() override
    {
        ControlRoutines::SetUp();
        tree = Child(WC_TREEVIEWW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
        // Pictures { 2025 { Summer, Winter }, 2026 }, Documents { Scans }, Music
        HTREEITEM pictures = Add(TVI_ROOT, u"Pictures", 1);
        HTREEITEM y2025 = Add(pictures, u"2025", 2);
        Add(y2025, u"Summer", 3);
        Add(y2025, u"Winter", 4);
        Add(pictures, u"2026", 5);
        HTREEITEM docs = Add(TVI_ROOT, u"Documents", 6);
        Add(docs, u"Scans", 7);
        Add(TVI_ROOT, u"Music", 8);
    }
    HTREEITEM Add(HTREEITEM under, const char16_t* text, LPARAM data)
    {
        TVINSERTSTRUCTW ins{};
        ins.hParent = under;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT | TVIF_PARAM;
        ins.item.pszText = const_cast<LPWSTR>(text);
        ins.item.lParam = data;
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    }
    HTREEITEM First() const
    {
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    }
    std::u16string Text(HTREEITEM item) const
    {
        WCHAR buffer[32] = {};
        TVITEMW tvi{};
        tvi.mask = TVIF_TEXT;
        tvi.hItem = item;
        tvi.pszText = buffer;
        tvi.cchTextMax = 32;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tvi));
        return buffer;
    }
    HTREEITEM FindByText(const std::u16string& text) const
    {
        for (HTREEITEM i = First(); i; i = GetNextTreeItem(tree, i))
            if (Text(i) == text)
                return i;
        return nullptr;
    }
    HWND tree = nullptr;
};

TEST_F(TreeViews, walkEveryItemDepthFirstWhetherExpandedOrNot)
{
    std::vector<std::u16string> walk;
    std::vector<LPARAM> data;
    for (HTREEITEM i = First(); i; i = GetNextTreeItem(tree, i))
    {
        walk.push_back(Text(i));
        data.push_back(GetTreeItemData(i, tree));
    }
    EXPECT_EQ(walk, (std::vector<std::u16string>{u"Pictures", u"2025", u"Summer", u"Winter", u"2026", u"Documents",
                                                 u"Scans", u"Music"}));
    EXPECT_EQ(data, (std::vector<LPARAM>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(GetNextTreeItem(tree, nullptr), nullptr);
}

TEST_F(TreeViews, endTheWalkAfterTheLastItemOfTheLastBranch)
{
    // "Winter" is the last of its branch but not of the tree: the walk climbs on.
    EXPECT_EQ(Text(GetNextTreeItem(tree, FindByText(u"Winter"))), u"2026");
    EXPECT_EQ(Text(GetNextTreeItem(tree, FindByText(u"2026"))), u"Documents");
    HTREEITEM music = FindByText(u"Music");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(GetNextTreeItem(tree, music), nullptr);
    HTREEITEM extra = Add(music, u"Live", 9);
    EXPECT_EQ(GetNextTreeItem(tree, music), extra);
    EXPECT_EQ(GetNextTreeItem(tree, extra), nullptr);
}

TEST_F(TreeViews, answerTheDropTargetBeforeTheCaret)
{
    EXPECT_EQ(GetTreeDropOrCaretItem(tree), nullptr);
    HTREEITEM winter = FindByText(u"Winter");
    ASSERT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(winter)));
    EXPECT_EQ(GetTreeDropOrCaretItem(tree), winter);
    EXPECT_EQ(GetTreeItemData(GetTreeDropOrCaretItem(tree), tree), 4);
    HTREEITEM scans = FindByText(u"Scans");
    SendMessageW(tree, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(scans));
    EXPECT_EQ(GetTreeDropOrCaretItem(tree), scans);
    SendMessageW(tree, TVM_SELECTITEM, TVGN_DROPHILITE, 0);
    EXPECT_EQ(GetTreeDropOrCaretItem(tree), winter);
}

TEST_F(TreeViews, giveNoDataForAnItemThatCannotBeRead)
{
    HTREEITEM scans = FindByText(u"Scans");
    EXPECT_EQ(GetTreeItemData(scans, tree), 7);
    SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(scans));
    EXPECT_EQ(GetTreeItemData(scans, tree), 0);
    EXPECT_EQ(GetTreeItemData(nullptr, tree), 0);
    HWND other = Child(WC_TREEVIEWW, 0);
    EXPECT_EQ(GetTreeItemData(FindByText(u"Music"), other), 0); // another tree's item
    EXPECT_EQ(GetTreeItemData(FindByText(u"Music"), nullptr), 0);
}

// ---- toolbars -----------------------------------------------------------------------------

TEST_F(ControlRoutines, putTheCursorOnAToolbarButtonAndTellWhetherItIsThere)
{
    HWND toolbar = Child(TOOLBARCLASSNAMEW, TBSTYLE_FLAT, 300, 30);
    TBBUTTON buttons[] = {{0, 201, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
                          {0, 0, 0, BTNS_SEP, {}, 0, 0},
                          {1, 202, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0}};
    SendMessageW(toolbar, TB_ADDBUTTONSW, 3, reinterpret_cast<LPARAM>(buttons));
    MoveCursorToToolbarButton(toolbar, 202);
    EXPECT_TRUE(IsCursorOverToolbarButton(toolbar, 202));
    EXPECT_FALSE(IsCursorOverToolbarButton(toolbar, 201));
    RECT r{};
    SendMessageW(toolbar, TB_GETRECT, 202, reinterpret_cast<LPARAM>(&r));
    POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(toolbar, &centre);
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, centre.x);
    EXPECT_EQ(cursor.y, centre.y);
    // A command the toolbar lacks neither moves the cursor nor is under it.
    MoveCursorToToolbarButton(toolbar, 999);
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, centre.x);
    EXPECT_FALSE(IsCursorOverToolbarButton(toolbar, 999));
    MoveCursorToToolbarButton(toolbar, 201);
    EXPECT_TRUE(IsCursorOverToolbarButton(toolbar, 201));
    SetCursorPos(0, 0);
    EXPECT_FALSE(IsCursorOverToolbarButton(toolbar, 201));
}

// ---- the monitor of a window --------------------------------------------------------------

TEST_F(ControlRoutines, nameTheMonitorAndDisplayOfAWindowOrOfTheDesktop)
{
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    ASSERT_TRUE(EnumDisplayDevicesW(u"\\\\.\\DISPLAY1", 0, &device, 0));
    std::u16string description(device.DeviceString);
    ASSERT_GT(description.size(), 3u);
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    HWND away = CreateWindowExW(0, u"Static", u"", WS_POPUP, desktop.right + 300, 0, 40, 40, nullptr, nullptr,
                                nullptr, nullptr);
    for (HWND hwnd : {parent, static_cast<HWND>(nullptr), away})
    {
        int number = -1;
        WCHAR name[64] = u"stale";
        ASSERT_TRUE(GetMonitorDeviceInfo(hwnd, &number, name, 64));
        EXPECT_EQ(number, 1);
        EXPECT_EQ(std::u16string(name), description);
    }
    DestroyWindow(away);
    // The name is cut to the room given, terminator included.
    WCHAR shortName[4] = u"xyz";
    ASSERT_TRUE(GetMonitorDeviceInfo(parent, nullptr, shortName, 4));
    EXPECT_EQ(std::u16string(shortName), description.substr(0, 3));
    WCHAR untouched[2] = u"q";
    EXPECT_TRUE(GetMonitorDeviceInfo(parent, nullptr, untouched, 0));
    EXPECT_EQ(untouched[0], u'q');
}
} // namespace

} // namespace control_routines_test
