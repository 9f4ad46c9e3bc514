// CListCtrl, CTreeCtrl and CToolBarCtrl drive their controls, and the
// controls' notifications and commands reach a window's message map.

#include "Platform/mfc/ListCtrl.h"
#include "Platform/mfc/ToolBarCtrl.h"
#include "Platform/mfc/TreeCtrl.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace view_controls_test {

namespace
{
const UINT IDC_FILES = 400, IDC_FOLDERS = 401, IDC_TOOLS = 402, ID_ROTATE = 500, ID_GRID = 501;

class CBrowserPane : public CWnd
{
public:
    std::vector<int> changedItems;
    std::vector<HTREEITEM> chosenFolders;
    int rotations = 0;

protected:
    void OnFileChanged(NMHDR* hdr, LRESULT* result)
    {
        changedItems.push_back(reinterpret_cast<NMLISTVIEW*>(hdr)->iItem);
        *result = 0;
    }
    void OnFolderChanged(NMHDR* hdr, LRESULT* result)
    {
        chosenFolders.push_back(reinterpret_cast<NMTREEVIEWW*>(hdr)->itemNew.hItem);
        *result = 0;
    }
    void OnRotate() { ++rotations; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBrowserPane, CWnd)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_FILES, OnFileChanged)
ON_NOTIFY(TVN_SELCHANGEDW, IDC_FOLDERS, OnFolderChanged)
ON_COMMAND(ID_ROTATE, OnRotate)
END_MESSAGE_MAP()

class ViewControls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        ASSERT_TRUE(pane.CreateEx(0, nullptr, u"", WS_POPUP | WS_VISIBLE, 20, 20, 500, 400, nullptr, nullptr));
    }
    void TearDown() override
    {
        pane.DestroyWindow();
        win::test::PumpUntilIdle();
    }
    CBrowserPane pane;
};

TEST_F(ViewControls, aListCtrlKeepsTextsDataAndStatesAndTellsItsParent)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &pane, IDC_FILES));
    EXPECT_EQ(list.InsertColumn(0, u"Name", LVCFMT_LEFT, 140), 0);
    EXPECT_EQ(list.InsertColumn(1, u"Size", LVCFMT_RIGHT, 60), 1);
    EXPECT_EQ(list.GetColumnWidth(1), 60);
    EXPECT_EQ(list.InsertItem(0, u"beach.jpg"), 0);
    EXPECT_EQ(list.InsertItem(1, u"harbour.png", 2), 1);
    // A text longer than the first buffer the class asks with.
    CString longName;
    for (int i = 0; i < 40; ++i)
        longName += u"holiday-";
    EXPECT_TRUE(list.SetItemText(1, 1, longName));
    EXPECT_EQ(list.GetItemText(1, 1), longName);
    EXPECT_EQ(list.GetItemText(0, 0), CString(u"beach.jpg"));
    EXPECT_EQ(list.GetItemText(5, 0), CString());
    EXPECT_TRUE(list.SetItemData(1, 0xBEEF));
    EXPECT_EQ(list.GetItemData(1), 0xBEEFu);
    EXPECT_EQ(list.GetItemData(9), 0u);
    EXPECT_TRUE(list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 1);
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    EXPECT_EQ(pane.changedItems, std::vector<int>{1});
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    EXPECT_EQ(list.GetExtendedStyle(), static_cast<DWORD>(LVS_EX_FULLROWSELECT));
    CRect r;
    ASSERT_TRUE(list.GetItemRect(1, &r, LVIR_BOUNDS));
    UINT flags = 0;
    EXPECT_EQ(list.HitTest(CPoint(r.left + 5, r.top + 2), &flags), 1);
    EXPECT_TRUE(flags & LVHT_ONITEM);
    EXPECT_EQ(list.HitTest(CPoint(5, 190), &flags), -1);
    EXPECT_EQ(flags, static_cast<UINT>(LVHT_NOWHERE));
    EXPECT_EQ(list.GetView(), static_cast<DWORD>(LV_VIEW_DETAILS));
}

TEST_F(ViewControls, aTreeCtrlBuildsWalksAndSelectsItsItems)
{
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(0, 0, 200, 300), &pane,
                            IDC_FOLDERS));
    HTREEITEM pictures = tree.InsertItem(u"Pictures");
    HTREEITEM trips = tree.InsertItem(u"Trips", pictures);
    HTREEITEM family = tree.InsertItem(u"Family", pictures, TVI_FIRST);
    ASSERT_NE(trips, nullptr);
    EXPECT_EQ(tree.GetCount(), 3u);
    EXPECT_EQ(tree.GetRootItem(), pictures);
    EXPECT_EQ(tree.GetChildItem(pictures), family);
    EXPECT_EQ(tree.GetNextSiblingItem(family), trips);
    EXPECT_EQ(tree.GetParentItem(trips), pictures);
    EXPECT_TRUE(tree.ItemHasChildren(pictures));
    EXPECT_FALSE(tree.ItemHasChildren(trips));
    EXPECT_EQ(tree.GetItemText(trips), CString(u"Trips"));
    EXPECT_TRUE(tree.SetItemData(trips, 42));
    EXPECT_EQ(tree.GetItemData(trips), 42u);
    CRect r;
    EXPECT_FALSE(tree.GetItemRect(trips, &r, TRUE)); // hidden below a closed item
    EXPECT_TRUE(tree.SelectItem(trips));
    EXPECT_EQ(tree.GetSelectedItem(), trips);
    EXPECT_EQ(pane.chosenFolders, std::vector<HTREEITEM>{trips});
    EXPECT_TRUE(tree.GetItemState(pictures, TVIS_EXPANDED) & TVIS_EXPANDED);
    ASSERT_TRUE(tree.GetItemRect(trips, &r, TRUE));
    UINT flags = 0;
    EXPECT_EQ(tree.HitTest(CPoint(r.left + 2, r.top + 2), &flags), trips);
    EXPECT_TRUE(flags & TVHT_ONITEMLABEL);
    EXPECT_TRUE(tree.SelectDropTarget(family));
    EXPECT_EQ(tree.GetDropHilightItem(), family);
    EXPECT_TRUE(tree.DeleteItem(pictures));
    EXPECT_EQ(tree.GetCount(), 0u);
    EXPECT_EQ(tree.GetItemText(trips), CString());
    EXPECT_EQ(tree.GetItemData(trips), 0u);
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
}

TEST_F(ViewControls, aToolBarCtrlKeepsButtonStatesAndItsClicksReachTheCommandMap)
{
    CToolBarCtrl bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT, CRect(0, 0, 0, 0), &pane, IDC_TOOLS));
    bar.SetButtonStructSize(sizeof(TBBUTTON));
    TBBUTTON buttons[] = {{0, static_cast<int>(ID_ROTATE), TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
                          {1, static_cast<int>(ID_GRID), TBSTATE_ENABLED, BTNS_CHECK, {}, 0, 0}};
    ASSERT_TRUE(bar.AddButtons(2, buttons));
    bar.AutoSize();
    EXPECT_EQ(bar.GetButtonCount(), 2);
    EXPECT_EQ(bar.CommandToIndex(ID_GRID), 1u);
    EXPECT_TRUE(bar.CheckButton(ID_GRID));
    EXPECT_EQ(bar.IsButtonChecked(ID_GRID), TRUE);
    EXPECT_TRUE(bar.EnableButton(ID_GRID, FALSE));
    EXPECT_EQ(bar.IsButtonEnabled(ID_GRID), FALSE);
    EXPECT_EQ(bar.GetState(ID_GRID), TBSTATE_CHECKED);
    EXPECT_EQ(bar.IsButtonChecked(999), -1);
    EXPECT_FALSE(bar.CheckButton(999));
    CSize size = bar.GetButtonSize();
    EXPECT_GT(size.cx, 16);
    CRect r;
    ASSERT_TRUE(bar.GetRect(ID_ROTATE, &r));
    EXPECT_EQ(r.Width(), size.cx);
    win::test::Click(win::test::ScreenPoint(bar.GetSafeHwnd(), r.CenterPoint().x, r.CenterPoint().y));
    win::test::PumpUntilIdle();
    EXPECT_EQ(pane.rotations, 1);
    TBBUTTON read{};
    ASSERT_TRUE(bar.GetButton(1, &read));
    EXPECT_EQ(read.idCommand, static_cast<int>(ID_GRID));
}

TEST_F(ViewControls, takeAnImageListAndGiveItBackWhenGivenNone)
{
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 1, 1));
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 100, 100), &pane, IDC_FILES));
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD, CRect(0, 0, 100, 100), &pane, IDC_FOLDERS));
    CToolBarCtrl bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | TBSTYLE_FLAT, CRect(0, 0, 0, 0), &pane, IDC_TOOLS));

    EXPECT_EQ(list.SetImageList(&images, LVSIL_SMALL), nullptr);
    EXPECT_EQ(tree.SetImageList(&images, TVSIL_NORMAL), nullptr);
    EXPECT_EQ(bar.SetImageList(&images), nullptr);
    EXPECT_EQ(list.GetImageList(LVSIL_SMALL), images.GetSafeHandle());
    EXPECT_EQ(tree.GetImageList(TVSIL_NORMAL), images.GetSafeHandle());
    EXPECT_EQ(bar.GetImageList(), images.GetSafeHandle());
    // No list: each control answers the one it held and then holds none.
    EXPECT_EQ(list.SetImageList(nullptr, LVSIL_SMALL), images.GetSafeHandle());
    EXPECT_EQ(tree.SetImageList(nullptr, TVSIL_NORMAL), images.GetSafeHandle());
    EXPECT_EQ(bar.SetImageList(nullptr), images.GetSafeHandle());
    EXPECT_EQ(list.GetImageList(LVSIL_SMALL), nullptr);
    EXPECT_EQ(tree.GetImageList(TVSIL_NORMAL), nullptr);
    EXPECT_EQ(bar.GetImageList(), nullptr);
}
} // namespace

} // namespace view_controls_test
