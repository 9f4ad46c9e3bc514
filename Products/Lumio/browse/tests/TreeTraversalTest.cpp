// Walks over a tree control's items in both orders, and the base tree
// control's own multiple selection, busy count and cut marks.
#include "BrowseTestSupport.h"

#include "Platform/windows/Input.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/browse/BaseTreeCtrl.h"
#include "Products/Lumio/browse/TreeTraversal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TreeTraversalTest_test
{
using namespace browsetest;

class Recording : public INodeConsumer
{
public:
    explicit Recording(CTreeCtrl& tree, bool collapse = false) : tree(tree), collapse(collapse) {}
    void Consume(HTREEITEM item) override
    {
        seen.push_back(N(CWideString(tree.GetItemText(item).GetString())));
        if (collapse)
            tree.Expand(item, TVE_COLLAPSE);
    }
    CTreeCtrl& tree;
    bool collapse;
    std::vector<std::string> seen;
};

// The parent hears the tree's selection notices.
class NoticeParent : public CWnd
{
public:
    std::vector<UINT> actions;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TVN_SELCHANGEDW)
            actions.push_back(reinterpret_cast<NMTREEVIEWW*>(lParam)->action);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class TreeControls : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { win::test::InitGui(); }
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"trees", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
    }
    void TearDown() override
    {
        withOwner.reset();
        plain.reset();
        parent.DestroyWindow();
        win::test::PumpUntilIdle();
    }
    // The key goes to the focused tree; the key state follows once it is read.
    static void KeyDown(int vk)
    {
        win::test::KeyDown(vk);
        win::test::PumpUntilIdle();
    }
    static void KeyUp(int vk)
    {
        win::test::KeyUp(vk);
        win::test::PumpUntilIdle();
    }
    CBaseTreeCtrl& Make(bool owner)
    {
        auto& slot = owner ? withOwner : plain;
        slot = std::make_unique<CBaseTreeCtrl>(owner ? &parent : nullptr);
        EXPECT_TRUE(slot->Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_SHOWSELALWAYS, CRect(0, 0, 300, 300),
                                 &parent, 5));
        slot->SetFocus();
        win::test::PumpUntilIdle();
        return *slot;
    }

    NoticeParent parent;
    std::unique_ptr<CBaseTreeCtrl> withOwner, plain;
};

TEST_F(TreeControls, walkDepthFirstInPreOrderAndBreadthFirstByDepth)
{
    CBaseTreeCtrl& tree = Make(false);
    {
        Recording none(tree);
        DepthFirstTreeTraversal(&tree, &none).Run();
        EXPECT_TRUE(none.seen.empty());
    }
    HTREEITEM a = tree.InsertItem(u"A");
    tree.InsertItem(u"A1", a);
    HTREEITEM a2 = tree.InsertItem(u"A2", a);
    tree.InsertItem(u"A2x", a2);
    HTREEITEM b = tree.InsertItem(u"B");
    tree.InsertItem(u"B1", b);
    tree.Expand(a, TVE_EXPAND);
    tree.Expand(b, TVE_EXPAND);
    struct Case
    {
        bool depthFirst;
        bool collapse;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {true, false, {"A", "A1", "A2", "A2x", "B", "B1"}},
        {false, false, {"A", "B", "A1", "A2", "B1", "A2x"}},
        // A consumer that collapses each item does not cut the walk short.
        {true, true, {"A", "A1", "A2", "A2x", "B", "B1"}},
    };
    for (const Case& c : cases)
    {
        Recording r(tree, c.collapse);
        if (c.depthFirst)
            DepthFirstTreeTraversal(&tree, &r).Run();
        else
            BreadthFirstTreeTraversal(&tree, &r).Run();
        EXPECT_EQ(r.seen, c.order);
    }
    EXPECT_FALSE(tree.GetItemState(a, TVIS_EXPANDED) & TVIS_EXPANDED);
}

TEST_F(TreeControls, ctrlClicksToggleTheMultipleSelectionAndShiftSelectsARange)
{
    CBaseTreeCtrl& tree = Make(true);
    std::vector<HTREEITEM> items;
    for (const char16_t* t : {u"one", u"two", u"three", u"four"})
        items.push_back(tree.InsertItem(t));
    EXPECT_EQ(tree.ClickItem(items[0], FALSE), 1);
    KeyDown(VK_CONTROL);
    tree.ClickItem(items[2], FALSE);
    std::vector<HTREEITEM> selected;
    tree.GetSelectedItems(selected);
    EXPECT_EQ(selected.size(), 2u);
    tree.ClickItem(items[2], FALSE); // off again
    KeyUp(VK_CONTROL);
    EXPECT_FALSE(tree.IsItemSelected(items[2]));
    EXPECT_TRUE(tree.IsItemSelected(items[0]));
    tree.SetCaretItem(items[0]);
    KeyDown(VK_SHIFT);
    tree.ClickItem(items[3], FALSE);
    KeyUp(VK_SHIFT);
    for (HTREEITEM i : items)
        EXPECT_TRUE(tree.IsItemSelected(i));
    EXPECT_EQ(tree.GetCaretItem(), items[3]);
    // The toggle mode (the selector strip) keeps the others.
    tree.ClickItem(items[1], TRUE);
    EXPECT_FALSE(tree.IsItemSelected(items[1]));
    EXPECT_TRUE(tree.IsItemSelected(items[0]));
    EXPECT_EQ(parent.actions, (std::vector<UINT>{TVC_BYMOUSE, CBaseTreeCtrl::kActionCtrlOrShift,
                                                 CBaseTreeCtrl::kActionCtrlOrShift, CBaseTreeCtrl::kActionCtrlOrShift,
                                                 CBaseTreeCtrl::kActionToggle}));
}

TEST_F(TreeControls, aTreeWithoutOwnerIgnoresModifiersAndTheBusyCountNeverGoesBelowZero)
{
    CBaseTreeCtrl& tree = Make(false);
    HTREEITEM one = tree.InsertItem(u"one");
    HTREEITEM two = tree.InsertItem(u"two", one);
    tree.ClickItem(one, FALSE);
    KeyDown(VK_CONTROL);
    tree.ClickItem(two, FALSE);
    KeyUp(VK_CONTROL);
    EXPECT_FALSE(tree.IsItemSelected(one));
    EXPECT_TRUE(tree.IsItemSelected(two));

    tree.BeginBusy();
    tree.BeginBusy();
    tree.EndBusy();
    EXPECT_EQ(tree.GetBusyCount(), 1);
    tree.EndBusy();
    tree.EndBusy();
    EXPECT_EQ(tree.GetBusyCount(), 0);

    tree.SetItemState(one, TVIS_CUT, TVIS_CUT);
    tree.SetItemState(two, TVIS_CUT, TVIS_CUT);
    tree.ClearCutMarks(nullptr);
    EXPECT_EQ(tree.GetItemState(one, TVIS_CUT) | tree.GetItemState(two, TVIS_CUT), 0u);
}
} // namespace TreeTraversalTest_test
