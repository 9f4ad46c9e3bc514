// The category pane's snapshot over a real catalog: taken from one pane and
// given to a pane built again (its tree made afresh from the catalog), it
// brings back the open items, the caret, the marks and the selected states;
// items renamed meanwhile (also in letter case only) stay closed and
// unmarked; a snapshot of the expansion alone leaves the caret and marks.
#include "CategoryPaneFixture.h"

#include "Products/Lumio/browse/CategoryTreeState.h"

#include <functional>

namespace category_tree_state_test
{
using namespace browsetest;

class ACategoryTreeSnapshot : public CategoryPane
{
protected:
    void SetUp() override
    {
        CategoryPane::SetUp();
        // Subcategories, so that Lake and Harbour can be opened.
        std::lock_guard<std::mutex> held(model->GetLock());
        for (const char16_t* below : {u"Lake", u"Harbour"})
            ASSERT_NE(model->AddCategory(model->FindByName(model->GetRootNode(), below, TRUE), u"Shore", 0), nullptr);
    }
    // A pane of the browser with its contents made from the catalog.
    void WithPane(const std::function<void(CCategoryTreeBar&, browse::CCategoryTreeCtrl&)>& use,
                  const std::function<void(CCategoryTreeBar&)>& beforeContents = nullptr)
    {
        CCategoryTreeBar bar(browser.get());
        ASSERT_TRUE(bar.Create(u"Categories", &parent, CRect(0, 0, 240, 600), CCategoryTreeBar::kPaneId,
                               WS_CHILD | WS_VISIBLE));
        if (beforeContents)
            beforeContents(bar);
        ASSERT_TRUE(bar.CreateContents() || bar.GetTree());
        ASSERT_NE(bar.GetTree(), nullptr);
        win::test::PumpUntilIdle();
        use(bar, *bar.GetTree());
        bar.DestroyWindow();
        win::test::PumpUntilIdle();
    }
    // A category's item by its path of names below the categories heading.
    static HTREEITEM At(browse::CCategoryTreeCtrl& tree, const std::vector<std::string>& path)
    {
        HTREEITEM item = tree.GetCategoriesHeading();
        for (const std::string& label : path)
        {
            item = tree.GetChildItem(item);
            while (item && N(tree.GetItemLabel(item)) != label)
                item = tree.GetNextSiblingItem(item);
            if (!item)
                return nullptr;
        }
        return item;
    }
    static bool Open(browse::CCategoryTreeCtrl& tree, HTREEITEM item)
    {
        return item && (tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED);
    }
    // Every item's label path that is open, marked, or carries TVIS_SELECTED.
    struct Looks
    {
        std::set<std::string> open;
        std::set<std::string> marked;
        std::set<std::string> selected;
        std::string caret;
        bool operator==(const Looks&) const = default;
    };
    static std::string PathOf(browse::CCategoryTreeCtrl& tree, HTREEITEM item)
    {
        std::string path;
        for (HTREEITEM at = item; at; at = tree.GetParentItem(at))
            path = N(tree.GetItemLabel(at)) + (path.empty() ? "" : "/" + path);
        return path;
    }
    static Looks LooksOf(browse::CCategoryTreeCtrl& tree)
    {
        Looks looks;
        std::vector<HTREEITEM> pending;
        for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i))
            pending.push_back(i);
        while (!pending.empty())
        {
            HTREEITEM item = pending.back();
            pending.pop_back();
            if (Open(tree, item))
                looks.open.insert(PathOf(tree, item));
            if (tree.IsItemSelected(item))
                looks.marked.insert(PathOf(tree, item));
            if (tree.GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED)
                looks.selected.insert(PathOf(tree, item));
            for (HTREEITEM c = tree.GetChildItem(item); c; c = tree.GetNextSiblingItem(c))
                pending.push_back(c);
        }
        if (HTREEITEM caret = tree.GetSelectedItem())
            looks.caret = PathOf(tree, caret);
        return looks;
    }
    // The user's view: Places and Harbour open, ratings closed, Lake and
    // rating 3 marked, the caret on Places/Harbour/Shore.
    void ArrangeTheView(browse::CCategoryTreeCtrl& tree)
    {
        head = N(tree.GetItemLabel(tree.GetCategoriesHeading()));
        ratingsHead = N(tree.GetItemLabel(tree.GetRatingsHeading()));
        tree.Expand(At(tree, {"Places"}), TVE_EXPAND);
        tree.Expand(At(tree, {"Places", "Harbour"}), TVE_EXPAND);
        tree.Expand(tree.GetRatingsHeading(), TVE_COLLAPSE);
        tree.ClearSelection();
        tree.AddToSelection(At(tree, {"Places", "Lake"}));
        tree.AddToSelection(RatingItem(tree, 3));
        tree.SelectItem(At(tree, {"Places", "Harbour", "Shore"}));
        win::test::PumpUntilIdle();
    }
    // Something else: every heading and category open, other marks and caret.
    static void DisarrangeTheView(browse::CCategoryTreeCtrl& tree)
    {
        tree.ExpandAll(tree.GetCategoriesHeading());
        tree.Expand(tree.GetRatingsHeading(), TVE_EXPAND);
        tree.ClearSelection();
        tree.AddToSelection(At(tree, {"Places", "Lake", "Shore"}));
        tree.SelectItem(At(tree, {"Places", "city"}));
        win::test::PumpUntilIdle();
    }
    static HTREEITEM RatingItem(browse::CCategoryTreeCtrl& tree, int rating)
    {
        for (const auto& [special, item] : tree.GetSpecialItems())
            if (special->GetKind() == kItemRating && static_cast<CCategoryTreeRatingItem*>(special)->GetRating() == rating)
                return item;
        return nullptr;
    }
    // The headings' labels (as the paths begin).
    std::string head;
    std::string ratingsHead;
};

TEST_F(ACategoryTreeSnapshot, takenFromThePaneComesBackOnAPaneBuiltAgain)
{
    CategoryTreeState state;
    Looks taken;
    WithPane([&](CCategoryTreeBar& bar, browse::CCategoryTreeCtrl& tree) {
        ArrangeTheView(tree);
        taken = LooksOf(tree);
        ASSERT_TRUE(bar.SaveTreeState(state));
    });
    ASSERT_TRUE(state.IsValid());
    EXPECT_EQ(state.GetParts(), CategoryTreeState::kBoth);
    EXPECT_EQ(taken.caret, head + "/Places/Harbour/Shore");
    EXPECT_TRUE(taken.open.count(head + "/Places/Harbour"));
    EXPECT_FALSE(taken.open.count(ratingsHead));
    EXPECT_EQ(taken.marked.size(), 2u);
    EXPECT_TRUE(taken.marked.count(head + "/Places/Lake"));
    EXPECT_TRUE(taken.selected.count(head + "/Places/Harbour/Shore")) << "the caret carries the selected state";
    ASSERT_NE(state.GetCaret(), nullptr);
    EXPECT_EQ(state.GetCaret()->GetPath().size(), 4u) << "the path from the top level down";

    // Given to a pane whose tree was built again, once after it showed
    // something else and once before its contents existed.
    WithPane([&](CCategoryTreeBar& bar, browse::CCategoryTreeCtrl& tree) {
        DisarrangeTheView(tree);
        ASSERT_NE(LooksOf(tree), taken);
        bar.RestoreTreeState(state);
        win::test::PumpUntilIdle();
        EXPECT_EQ(LooksOf(tree), taken);
        // Restoring changes nothing of the snapshot: it comes back again.
        DisarrangeTheView(tree);
        bar.RestoreTreeState(state);
        EXPECT_EQ(LooksOf(tree), taken);
    });
    WithPane([&](CCategoryTreeBar&, browse::CCategoryTreeCtrl& tree) { EXPECT_EQ(LooksOf(tree), taken); },
             [&](CCategoryTreeBar& bar) { bar.RestoreTreeState(state); });
}

TEST_F(ACategoryTreeSnapshot, leavesItemsRenamedMeanwhileClosedAndUnmarked)
{
    struct Case
    {
        const char16_t* newName;
        const char* why;
    };
    const Case cases[] = {
        {u"Port", "another name"},
        {u"harbour", "the letter case alone: paths match case-sensitively"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        CategoryTreeState state;
        WithPane([&](CCategoryTreeBar& bar, browse::CCategoryTreeCtrl& tree) {
            ArrangeTheView(tree);
            tree.AddToSelection(At(tree, {"Places", "Harbour"}));
            ASSERT_TRUE(bar.SaveTreeState(state));
        });
        CCategoryTree::CCategoryTreeNode* harbour = nullptr;
        {
            std::lock_guard<std::mutex> held(model->GetLock());
            harbour = model->FindByName(model->GetRootNode(), u"Harbour", TRUE);
        }
        ASSERT_NE(harbour, nullptr);
        ASSERT_TRUE(model->RenameNode(harbour, c.newName));
        WithPane([&](CCategoryTreeBar& bar, browse::CCategoryTreeCtrl& tree) {
            DisarrangeTheView(tree);
            bar.RestoreTreeState(state);
            const Looks now = LooksOf(tree);
            const std::string renamed = head + "/Places/" + browsetest::N(CString(c.newName));
            EXPECT_FALSE(now.open.count(renamed)) << "closed";
            EXPECT_FALSE(now.marked.count(renamed)) << "unmarked";
            EXPECT_EQ(now.caret, "") << "the caret's path went with the name";
            // What did not change comes back.
            EXPECT_TRUE(now.open.count(head + "/Places"));
            EXPECT_TRUE(now.marked.count(head + "/Places/Lake"));
            EXPECT_FALSE(now.open.count(ratingsHead));
        });
        ASSERT_TRUE(model->RenameNode(harbour, u"Harbour"));
    }
}

TEST_F(ACategoryTreeSnapshot, ofOnePartLeavesTheOtherAsTheTreeHasIt)
{
    struct Case
    {
        int parts;
        bool expansionBack;
        bool selectionBack;
    };
    const Case cases[] = {
        {CategoryTreeState::kExpansion, true, false},
        {CategoryTreeState::kSelection, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.parts);
        WithPane([&](CCategoryTreeBar&, browse::CCategoryTreeCtrl& tree) {
            ArrangeTheView(tree);
            const Looks taken = LooksOf(tree);
            CategoryTreeState state;
            state.Capture(tree, c.parts);
            DisarrangeTheView(tree);
            const Looks other = LooksOf(tree);
            state.Restore(tree);
            const Looks now = LooksOf(tree);
            EXPECT_EQ(now.open, c.expansionBack ? taken.open : other.open);
            EXPECT_EQ(now.marked, c.selectionBack ? taken.marked : other.marked);
            EXPECT_EQ(now.caret, c.selectionBack ? taken.caret : other.caret);
        });
    }
}

TEST(CategoryTreeStateNodes, resolveTheFirstSiblingOfTheTextAndReportWhatIsLeft)
{
    InitProcess();
    win::test::InitGui();
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"pane", WS_POPUP | WS_VISIBLE, 0, 0, 200, 300, nullptr, nullptr));
    // A tree of items the control shows by their names.
    struct Items : CBaseCategoryTreeCtrl
    {
        using CBaseCategoryTreeCtrl::CBaseCategoryTreeCtrl;
        HTREEITEM Add(const char16_t* name, HTREEITEM below)
        {
            return InsertSpecial(std::make_unique<CCategoryTreeHeadItem>(CString(name)), below, TVI_LAST);
        }
    };
    Items tree(CBaseCategoryTreeCtrl::Options{.owner = &parent});
    ASSERT_TRUE(tree.CreateTree(&parent, CRect(0, 0, 200, 300), 3));
    // Two top-level items of one text and a child below the second one.
    HTREEITEM one = tree.Add(u"Twin", TVI_ROOT);
    HTREEITEM two = tree.Add(u"Twin", TVI_ROOT);
    ASSERT_NE(tree.Add(u"Leaf", two), nullptr);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(N(tree.GetItemLabel(two)), "Twin");

    PersistentCategoryNode twin;
    twin.GetPath() = {CString(u"Twin")};
    PersistentCategoryNode leaf;
    leaf.GetPath() = {CString(u"Twin"), CString(u"Leaf")};
    PersistentCategoryNode none;
    struct Case
    {
        const PersistentCategoryTreeNode* node;
        HTREEITEM item;
        HTREEITEM last;
        size_t left;
    };
    const Case cases[] = {
        {&twin, one, one, 0},    // the first of two siblings of that text
        {&leaf, nullptr, one, 1}, // looked for below the first only: one segment left
        {&none, nullptr, nullptr, 0},
        {nullptr, nullptr, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        const CategoryTreeState::Resolved found = CategoryTreeState::ResolvePath(c.node, tree);
        EXPECT_EQ(found.item, c.item);
        EXPECT_EQ(found.lastMatched, c.last);
        EXPECT_EQ(found.unmatched.size(), c.left);
    }
    EXPECT_FALSE(none.IsValid());
    twin.Invalidate();
    EXPECT_FALSE(twin.IsValid());
    tree.DestroyWindow();
    parent.DestroyWindow();
}
} // namespace category_tree_state_test
