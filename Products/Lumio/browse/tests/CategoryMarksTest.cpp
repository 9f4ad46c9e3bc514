// The category pane's tree over a real catalog: its state images say
// whether the current pictures carry each category (none, some, all) and
// have each rating, and a click on a state image gives the category to the
// pictures that lack it or, when all carry it, takes it from them after the
// removal question; a second connection reads what the catalog keeps.
#include "AdvancedListFixture.h"
#include "HostBrowserFake.h"
#include "TestCatalog.h"

#include "Common/items/Asset.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/TreeView.h"
#include "Products/Lumio/browse/CategoryTree.h"
#include "Products/Lumio/browse/CategoryTreeCtrl.h"

namespace category_marks_test {

using namespace browsetest;
using Tree = browse::CCategoryTreeCtrl;

namespace
{
class CategoryMarks : public AdvancedList
{
protected:
    void TearDown() override
    {
        tree.reset();
        if (pane.GetSafeHwnd())
            pane.DestroyWindow();
        current = CDirRefTable();
        model.reset();
        testCatalog.reset();
        AdvancedList::TearDown();
    }
    // Pictures a to d, a to c in the catalog, and the category "Tulips".
    void MakeCatalog()
    {
        MakeFolder({{"a", {}}, {"b", {}}, {"c", {}}, {"d", {}}});
        std::string error;
        testCatalog = MakeTestCatalog(folder.path, {"a", "b", "c"}, error);
        ASSERT_NE(testCatalog, nullptr) << error;
        catalog = GetTestCatalogManager(*testCatalog);
        tulips = MakeTestCategory(*testCatalog, u"Tulips");
        ASSERT_GT(tulips, 0);
        model = std::shared_ptr<CCategoryTree>(CCategoryTree::Build(catalog));
        ASSERT_NE(model, nullptr);
        tulipsNode = model->FindChildById(model->GetRootNode(), tulips, /*recurse=*/TRUE);
        ASSERT_NE(tulipsNode, nullptr);
    }
    // With `reflecting`, the tree's parent is a window of the program's own
    // kind, which hands the tree its notifications back (as the pane does).
    void Show(bool reflecting = false)
    {
        win::test::UseTestClock();
        CWnd* parent = CWnd::FromHandle(host);
        if (reflecting)
        {
            if (!pane.GetSafeHwnd())
                ASSERT_TRUE(pane.CreateEx(0, nullptr, u"pane", WS_CHILD | WS_VISIBLE, 0, 0, 260, 400, host, nullptr));
            parent = &pane;
        }
        tree = std::make_unique<Tree>(Tree::Options{
            .base = {.tree = model, .owner = parent, .flags = 0x04 | 0x08 | 0x02 | 0x40 | 0x400},
            .currentFiles = [this](int) { return current; },
            .confirmRemoval =
                [this](HWND) {
                    ++questions;
                    return answer;
                },
            .runWithProgress =
                [this](HWND, const std::function<void(const std::function<bool()>&)>& work) {
                    ++progressShown;
                    int polls = 0;
                    work([&] { return cancelAfter >= 0 && polls++ >= cancelAfter; });
                }});
        ASSERT_TRUE(tree->CreateTree(parent, CRect(0, 0, 260, 400), 9));
        tree->Populate();
        tree->ExpandHeadings(Tree::kExpandedCategories | Tree::kExpandedRatings);
        tree->Expand(tree->GetCategoryItem(tulipsNode->Parent()), TVE_EXPAND);
        win::test::PumpUntilIdle();
    }
    DirEntryRefCountPtr Picture(const char* name)
    {
        return catalog->GetDirEntry(W(folder.Path(std::string(name) + ".jpg")).c_str());
    }
    void Current(std::initializer_list<const char*> names)
    {
        current = CDirRefTable();
        for (const char* name : names)
            current.Add(Picture(name));
    }
    UINT StateOf(HTREEITEM item) { return (tree->GetItemState(item, TVIS_STATEIMAGEMASK) & TVIS_STATEIMAGEMASK) >> 12; }
    HTREEITEM RatingItem(int rating)
    {
        for (HTREEITEM item = tree->GetChildItem(tree->GetRatingsHeading()); item; item = tree->GetNextSiblingItem(item))
            if (auto* special = tree->GetSpecialItem(item);
                special && static_cast<CCategoryTreeRatingItem*>(special)->GetRating() == rating)
                return item;
        return nullptr;
    }
    // A click on the item's state image, as the user makes it.
    void ClickStateImage(HTREEITEM item)
    {
        RECT row{};
        ASSERT_TRUE(tree->GetItemRect(item, &row, TRUE));
        const int y = (row.top + row.bottom) / 2;
        for (int x = row.left - 1; x > 0; --x)
        {
            TVHITTESTINFO hit{};
            hit.pt = POINT{x, y};
            if (tree->HitTest(&hit) == item && (hit.flags & TVHT_ONITEMSTATEICON))
            {
                win::test::Click(win::test::ScreenPoint(tree->GetSafeHwnd(), x, y));
                win::test::PumpUntilIdle();
                // The next click is a click of its own, not a double click.
                win::test::AdvanceClock(GetDoubleClickTime() + 1);
                return;
            }
        }
        FAIL() << "no state image left of the label";
    }
    std::set<std::string> InCatalog()
    {
        std::string error;
        std::set<std::string> names = FileNamesInCategory(folder.path, tulips, error);
        EXPECT_EQ(error, "");
        return names;
    }

    CWnd pane;
    TestCatalogPtr testCatalog;
    CDataManager* catalog = nullptr;
    INT64 tulips = 0;
    std::shared_ptr<CCategoryTree> model;
    CCategoryTree::CCategoryTreeNode* tulipsNode = nullptr;
    std::unique_ptr<Tree> tree;
    CDirRefTable current;
    int questions = 0;
    bool answer = true;
    int progressShown = 0;
    int cancelAfter = -1; // the polls of the cancel answered no, then yes
};
} // namespace

// A collapsed category whose first descendant with a status is carried by
// some or all current pictures is drawn bold; open, or with pictures that
// carry none of its subcategories, it is not.
TEST_F(CategoryMarks, aCollapsedCategoryIsBoldWhileItsSubcategoriesAreCarried)
{
    MakeCatalog();
    Show(/*reflecting=*/true);
    HTREEITEM parent = tree->GetCategoryItem(tulipsNode->Parent());
    ASSERT_NE(parent, nullptr);
    const auto bold = [&] { return (tree->GetItemState(parent, TVIS_BOLD) & TVIS_BOLD) != 0; };
    Current({"a", "b"});
    ClickStateImage(tree->GetCategoryItem(tulipsNode));
    ASSERT_EQ(InCatalog(), (std::set<std::string>{"a.jpg", "b.jpg"}));
    struct Step
    {
        const char* what;
        std::initializer_list<const char*> pictures;
        UINT expand; // 0: as it is
        bool bold;
    };
    const Step steps[] = {
        {"open", {"a", "b"}, 0, false},
        {"collapsed, both carry it", {"a", "b"}, TVE_COLLAPSE, true},
        {"one of two carries it", {"a", "c"}, 0, true},
        {"none carries it", {"c"}, 0, false},
        {"no pictures", {}, 0, false},
        {"carried again", {"b"}, 0, true},
        {"opened", {"b"}, TVE_EXPAND, false},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        Current(step.pictures);
        if (step.expand)
            tree->Expand(parent, step.expand);
        tree->SendMessage(Tree::kRefreshMarksMessage, 1, 0);
        win::test::PumpUntilIdle();
        EXPECT_EQ(bold(), step.bold);
    }
    // The user's click on its button closes it: bold at once, and open again not.
    const auto clickButton = [&] {
        RECT label{};
        ASSERT_TRUE(tree->GetItemRect(parent, &label, TRUE));
        const int y = (label.top + label.bottom) / 2;
        for (int x = label.left - 1; x > 0; --x)
        {
            TVHITTESTINFO hit{};
            hit.pt = POINT{x, y};
            if (tree->HitTest(&hit) == parent && (hit.flags & TVHT_ONITEMBUTTON))
            {
                win::test::Click(win::test::ScreenPoint(tree->GetSafeHwnd(), x, y));
                win::test::PumpUntilIdle();
                win::test::AdvanceClock(GetDoubleClickTime() + 1);
                return;
            }
        }
        FAIL() << "no button left of the label";
    };
    clickButton();
    EXPECT_FALSE(tree->GetItemState(parent, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_TRUE(bold());
    clickButton();
    EXPECT_TRUE(tree->GetItemState(parent, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_FALSE(bold());
}

// Three pictures, two in the category: some (3); a click gives it to the
// third: all (2); a click again asks, Cancel keeps it, OK takes it from all
// three: none (1).
TEST_F(CategoryMarks, aClickOnTheStateImageAssignsToTheOthersThenRemovesFromAll)
{
    MakeCatalog();
    CDirRefTable two;
    two.Add(Picture("a"));
    two.Add(Picture("b"));
    ASSERT_TRUE(model->AssignFiles(tulipsNode, two, nullptr));
    Current({"a", "b", "c"});
    Show();
    HTREEITEM item = tree->GetCategoryItem(tulipsNode);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(StateOf(item), Tree::kStateCategorySome);
    EXPECT_EQ(tree->GetItemValue(tulipsNode), Tree::kSome);

    ClickStateImage(item);
    EXPECT_EQ(InCatalog(), (std::set<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(StateOf(item), Tree::kStateCategoryAll);
    EXPECT_EQ(questions, 0) << "giving asks nothing";

    answer = false;
    ClickStateImage(item);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(InCatalog(), (std::set<std::string>{"a.jpg", "b.jpg", "c.jpg"})) << "cancelled: kept";
    answer = true;
    ClickStateImage(item);
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(InCatalog(), std::set<std::string>{});
    EXPECT_EQ(StateOf(item), Tree::kStateCategoryNone);
}

// A picture the catalog does not hold yet (d) gets its record when the
// category is given; before that, a catalogued picture's category shows
// "some" beside it, never "all".
TEST_F(CategoryMarks, aPictureTheCatalogDoesNotHoldMakesAllIntoSomeUntilItIsGiven)
{
    MakeCatalog();
    CDirRefTable one;
    one.Add(Picture("a"));
    ASSERT_TRUE(model->AssignFiles(tulipsNode, one, nullptr));
    Current({"a", "d"});
    Show();
    HTREEITEM item = tree->GetCategoryItem(tulipsNode);
    EXPECT_EQ(StateOf(item), Tree::kStateCategorySome);
    ClickStateImage(item);
    EXPECT_EQ(InCatalog(), (std::set<std::string>{"a.jpg", "d.jpg"}));
    EXPECT_EQ(StateOf(item), Tree::kStateCategoryAll);
}

// A rating shows "all" only when every current picture, catalogued or not,
// has it; with no current pictures every item shows none.
TEST_F(CategoryMarks, aRatingIsAllOnlyWhenEveryCurrentPictureHasIt)
{
    MakeCatalog();
    Current({"a", "b"});
    for (int i = 0; i < current.GetCount(); ++i)
        ASSERT_TRUE(current.GetAt(i)->GetAsset()->SetRating(3, AccessDefault, /*noMark=*/false));
    const CDirRefTable rated = current; // held: the ratings live with the entries
    const struct
    {
        std::vector<const char*> pictures;
        UINT three, four;
    } cases[] = {
        {{"a", "b"}, Tree::kStateRatingAll, Tree::kStateRatingNone},
        {{"a", "c"}, Tree::kStateRatingSome, Tree::kStateRatingNone},
        {{"a", "b", "d"}, Tree::kStateRatingSome, Tree::kStateRatingNone},
        {{}, Tree::kStateRatingNone, Tree::kStateRatingNone},
    };
    Show();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pictures.size());
        current = CDirRefTable();
        for (const char* name : c.pictures)
            current.Add(Picture(name));
        tree->RefreshAssignmentMarks(/*focusedFiles=*/false);
        EXPECT_EQ(StateOf(RatingItem(3)), c.three);
        EXPECT_EQ(StateOf(RatingItem(4)), c.four);
        EXPECT_EQ(StateOf(tree->GetCategoryItem(tulipsNode)), Tree::kStateCategoryNone);
    }
}
// Remove from the selected pictures (2547) on a rating item takes that
// rating only from the pictures that have it: a and b rated 3 lose it, c
// rated 4 keeps its 4.
TEST_F(CategoryMarks, removingRatingThreeTakesItOnlyFromThePicturesRatedThree)
{
    MakeCatalog();
    Current({"a", "b", "c"});
    const int given[] = {3, 3, 4};
    for (int i = 0; i < current.GetCount(); ++i)
        ASSERT_TRUE(current.GetAt(i)->GetAsset()->SetRating(given[i], AccessDefault, /*noMark=*/false));
    const CDirRefTable rated = current; // held: the ratings live with the entries
    Show();
    tree->SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(RatingItem(3)));
    ASSERT_TRUE(tree->RunCategoryCommand(browse::CCategoryTreeCtrl::kCommandRemoveFromFiles));
    const int left[] = {0, 0, 4};
    for (int i = 0; i < rated.GetCount(); ++i)
    {
        int now = -1;
        ASSERT_TRUE(rated.GetAt(i)->GetAsset()->GetRating(now, AccessDefault));
        EXPECT_EQ(now, left[i]) << i;
    }
}

// The marks as the list's filter, over the catalog's answers: pictures a to
// e, a, b, c and e catalogued; Tulips holds a and b, its subcategory Red
// holds c and b, Roses (a root of its own) holds b; a is rated 3. The
// uncatalogued d passes no filter.
TEST_F(CategoryMarks, theMarksFilterTheListToThePicturesThatPassThem)
{
    MakeFolder({{"a", {}}, {"b", {}}, {"c", {}}, {"d", {}}, {"e", {}}});
    std::string error;
    testCatalog = MakeTestCatalog(folder.path, {"a", "b", "c", "e"}, error);
    ASSERT_NE(testCatalog, nullptr) << error;
    catalog = GetTestCatalogManager(*testCatalog);
    tulips = MakeTestCategory(*testCatalog, u"Tulips");
    const INT64 roses = MakeTestCategory(*testCatalog, u"Roses");
    ASSERT_GT(tulips, 0);
    ASSERT_GT(roses, 0);
    model = std::shared_ptr<CCategoryTree>(CCategoryTree::Build(catalog));
    ASSERT_NE(model, nullptr);
    auto* tulipsAt = model->FindChildById(model->GetRootNode(), tulips, /*recurse=*/TRUE);
    auto* rosesAt = model->FindChildById(model->GetRootNode(), roses, /*recurse=*/TRUE);
    ASSERT_NE(tulipsAt, nullptr);
    ASSERT_NE(rosesAt, nullptr);
    auto* red = model->AddCategory(tulipsAt, u"Red", 0);
    ASSERT_NE(red, nullptr);
    const auto give = [&](CCategoryTree::CCategoryTreeNode* node, std::initializer_list<const char*> names) {
        CDirRefTable files;
        for (const char* name : names)
            files.Add(Picture(name));
        ASSERT_TRUE(model->AssignFiles(node, files, nullptr));
    };
    give(tulipsAt, {"a", "b"});
    give(red, {"c", "b"});
    give(rosesAt, {"b"});
    const DirEntryRefCountPtr rated = Picture("a"); // held: the rating lives with the entry
    ASSERT_TRUE(rated->GetAsset()->SetRating(3, AccessDefault, /*noMark=*/false));

    HostBrowserFake browser(store.get());
    browser.dataManager = catalog;
    hostBrowser = &browser;
    Open(/*style=*/0, /*groupField=*/-1);
    ASSERT_EQ(entries.GetCount(), 5);
    const INT64 redId = red->GetCategory()->GetID();
    struct Case
    {
        const char* what;
        CategoryListFilter filter;
        std::set<std::string> kept;
    };
    const Case cases[] = {
        {"a category", {.categories = {tulips}}, {"a.jpg", "b.jpg"}},
        {"with its subcategories", {.categories = {tulips}, .includeSubcategories = true}, {"a.jpg", "b.jpg", "c.jpg"}},
        {"any of two", {.categories = {roses, redId}}, {"b.jpg", "c.jpg"}},
        {"all of two", {.categories = {roses, redId}, .matchAll = true}, {"b.jpg"}},
        {"rated 3", {.ratings = {3}}, {"a.jpg"}},
        {"not rated", {.ratings = {0}}, {"b.jpg", "c.jpg", "e.jpg"}},
        {"a category and not rated", {.categories = {tulips}, .ratings = {0}}, {"b.jpg"}},
        {"without categories", {.uncategorized = true}, {"e.jpg"}},
        {"the image well: every catalogued picture", {.imageWell = true}, {"a.jpg", "b.jpg", "c.jpg", "e.jpg"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CDirRefTable kept;
        ASSERT_TRUE(controller->FilterByCategories(entries, c.filter, kept));
        std::set<std::string> names;
        for (int i = 0; i < kept.GetCount(); ++i)
        {
            const std::string path = N(kept.GetAt(i)->GetPath(FALSE));
            names.insert(path.substr(path.find_last_of('/') + 1));
            bool own = false;
            for (int j = 0; j < entries.GetCount() && !own; ++j)
                own = entries.GetAt(j).Get() == kept.GetAt(i).Get();
            EXPECT_TRUE(own) << "the list's own entries";
        }
        EXPECT_EQ(names, c.kept);
    }
    controller.reset();
    hostBrowser = nullptr;
}

// Fifty pictures are given a category at once; fifty-one behind the
// progress dialog, whose Cancel after the first run of files leaves those
// given and the rest without; the uncategorised item takes every category
// from the current pictures. A second connection reads the catalog.
TEST_F(CategoryMarks, manyPicturesGoBehindTheProgressDialogAndItsCancelStopsBetweenFiles)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> pictures;
    std::vector<std::string> names;
    for (int i = 0; i < 51; ++i)
    {
        names.push_back("p" + std::to_string(100 + i));
        pictures.push_back({names.back(), {}});
    }
    MakeFolder(pictures);
    std::string error;
    testCatalog = MakeTestCatalog(folder.path, names, error);
    ASSERT_NE(testCatalog, nullptr) << error;
    catalog = GetTestCatalogManager(*testCatalog);
    tulips = MakeTestCategory(*testCatalog, u"Tulips");
    model = std::shared_ptr<CCategoryTree>(CCategoryTree::Build(catalog));
    tulipsNode = model->FindChildById(model->GetRootNode(), tulips, /*recurse=*/TRUE);
    ASSERT_NE(tulipsNode, nullptr);
    Show();
    HTREEITEM item = tree->GetCategoryItem(tulipsNode);
    ASSERT_NE(item, nullptr);
    struct Case
    {
        int files;
        int cancelAfter;
        int progress;
        size_t given; // in the catalog afterwards
    };
    const Case cases[] = {
        {50, -1, 0, 50},
        {51, -1, 1, 51},
        {51, 1, 1, 25}, // cancelled after the first run of 25
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.files) + " files, cancel after " + std::to_string(c.cancelAfter));
        // None carries it at the start.
        CDirRefTable all;
        for (const std::string& name : names)
            all.Add(Picture(name.c_str()));
        ASSERT_TRUE(model->RemoveFiles(tulipsNode, all));
        ASSERT_EQ(InCatalog().size(), 0u);
        current = CDirRefTable();
        for (int i = 0; i < c.files; ++i)
            current.Add(all.GetAt(i));
        progressShown = 0;
        cancelAfter = c.cancelAfter;
        tree->ApplyItemToFiles(item, nullptr);
        EXPECT_EQ(progressShown, c.progress);
        EXPECT_EQ(InCatalog().size(), c.given);
    }

    // The uncategorised item, Space on it: the current pictures lose every category.
    current = CDirRefTable();
    for (int i = 0; i < 10; ++i)
        current.Add(Picture(names[size_t(i)].c_str()));
    cancelAfter = -1;
    ASSERT_EQ(InCatalog().size(), 25u);
    HTREEITEM uncategorized = nullptr;
    for (const auto& [special, shown] : tree->GetSpecialItems())
        if (special->GetKind() == kItemUncategorized)
            uncategorized = shown;
    ASSERT_NE(uncategorized, nullptr);
    EXPECT_TRUE(tree->ApplyItemToFiles(uncategorized, nullptr));
    EXPECT_EQ(InCatalog().size(), 15u) << "ten of the 25 lost it";
}

} // namespace category_marks_test
