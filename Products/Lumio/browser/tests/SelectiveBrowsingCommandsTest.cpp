// The selective browsing commands in a frame made offscreen over a folder
// of three flower JPEGs with the program's view filter: their states as a
// table, selective browsing on and off, the folders scope out of effect and
// in again giving back the list before, and a pane shown by its command;
// the clear commands over the program's catalog and its category pane, each
// only for an item of its kind right-clicked in the pane: the rating 0
// cleared alone, a date range, every range, a folder and every folder (the
// list then empty), match-all once set doing nothing.
#include "FrameTestSupport.h"

#include "Common/items/BrowseParams.h"
#include "Platform/win32/Time.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/items/DataManagerHolder.h"
#include "Products/Lumio/app/HostCallbacks.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/browse/CategoryTreeBar.h"
#include "Products/Lumio/browse/CategoryTreeCtrl.h"
#include "Products/Lumio/browse/CategoryTreeItems.h"
#include "Products/Lumio/app/ViewFilter.h"
#include "Products/Lumio/browse/FileListController.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browse/SelectiveBrowsingPane.h"
#include "Products/Lumio/browse/search/ViewFilter.h"
#include "Products/Lumio/browser/SelectiveBrowsingCommands.h"

namespace selective_browsing_commands_test
{
using namespace shelltest;
using C = CSelectiveBrowsingCommands;

const std::string kFlower = "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg";

class SelectiveBrowsingCommands : public browsertest::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        InstallViewFilter();
        fs::create_directories(Path("pics"));
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            fs::copy_file(kFlower, Path(std::string("pics/") + name));
    }
    struct State
    {
        bool enabled;
        int check;
        bool operator==(const State&) const = default;
    };
    static State StateOf(CBrowserFrame& frame, UINT id)
    {
        CCmdUI ui;
        ui.m_nID = id;
        ui.m_bEnabled = FALSE;
        frame.GetCommandStates()->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr);
        return {ui.m_bEnabled != FALSE, ui.m_nCheck};
    }
    static void Run(CBrowserFrame& frame, UINT id)
    {
        SendMessageW(frame.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
        win::test::PumpUntilIdle();
    }
    static CViewFilter* Filter(CBrowserFrame& frame) { return frame.GetViewFilterScope()->GetFilter(); }
    static CSelectiveBrowsingPane* Pane(CBrowserFrame& frame)
    {
        auto* view = dynamic_cast<CFolderListView*>(frame.GetFolderView());
        return view ? view->GetController().GetSelectiveBrowsingPane() : nullptr;
    }
    static int Shown(CBrowserFrame& frame) { return frame.GetFolderView()->GetShownEntries().GetCount(); }
};

TEST_F(SelectiveBrowsingCommands, switchSelectiveBrowsingAndItsScopesAndShowTheirPanes)
{
    auto frame = Make();
    frame->Navigate(W(Path("pics")));
    ASSERT_TRUE(win::test::PumpUntil([&] { return Shown(*frame) == 3; }));
    ASSERT_NE(Filter(*frame), nullptr);
    ASSERT_NE(Pane(*frame), nullptr);
    EXPECT_FALSE(Pane(*frame)->IsWindowVisible());

    const struct
    {
        UINT id;
        State off, on;
    } states[] = {
        {C::ID_SELECTIVE_BROWSING, {true, 0}, {true, 1}},
        {C::ID_SBPANE_FOLDER_INSCOPE, {true, 1}, {true, 1}},
        {C::ID_SBPANE_ORGANIZE_INSCOPE, {true, 0}, {true, 0}},
        {C::ID_SBPANE_CALENDAR_INSCOPE, {true, 0}, {true, 0}},
        {C::ID_SBPANE_SHOWFOLDERSPANE, {true, 0}, {true, 0}},
        {C::ID_SBPANE_SHOWCALENDARPANE, {true, 0}, {true, 0}},
    };
    for (const auto& s : states)
        EXPECT_EQ(StateOf(*frame, s.id), s.off) << s.id;

    Run(*frame, C::ID_SELECTIVE_BROWSING);
    EXPECT_TRUE(Filter(*frame)->IsCombinedBrowsing());
    EXPECT_TRUE(Pane(*frame)->IsWindowVisible());
    CSelectiveBrowsingTree* tree = Pane(*frame)->GetTree();
    ASSERT_NE(tree, nullptr);
    const std::vector<HTREEITEM> folders = tree->Children(tree->GetGroup(CSelectiveBrowsingTree::kFoldersGroup));
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(N(tree->GetItemText(folders[0]).GetString()), "pics");
    for (const auto& s : states)
        EXPECT_EQ(StateOf(*frame, s.id), s.on) << s.id;
    ASSERT_TRUE(win::test::PumpUntil([&] { return Shown(*frame) == 3; }));

    // The folders out of effect and in again: the mode as it was, each
    // change a step of the history, the pane told to draw its titles again.
    const DWORD before = Filter(*frame)->GetMode();
    const size_t steps = Filter(*frame)->GetBackStack().size();
    Run(*frame, C::ID_SBPANE_FOLDER_INSCOPE);
    EXPECT_FALSE(Filter(*frame)->HasModeBits(CViewFilter::kModeFolders));
    EXPECT_TRUE(Filter(*frame)->IsCombinedBrowsing());
    EXPECT_EQ(StateOf(*frame, C::ID_SBPANE_FOLDER_INSCOPE), (State{true, 0}));
    EXPECT_FALSE(tree->InEffect(CSelectiveBrowsingTree::kScopeFolders));
    Run(*frame, C::ID_SBPANE_FOLDER_INSCOPE);
    EXPECT_EQ(Filter(*frame)->GetMode(), before);
    EXPECT_TRUE(tree->InEffect(CSelectiveBrowsingTree::kScopeFolders));
    EXPECT_EQ(Filter(*frame)->GetBackStack().size(), steps + 2);

    // The categories pane shown by its command.
    if (CLumioDockingControlBar* categories = frame->GetPane(CBrowserFrame::kCategories))
        categories->ShowControlBar(FALSE, /*delay=*/FALSE, /*activate=*/FALSE);
    win::test::PumpUntilIdle();
    ASSERT_FALSE(frame->IsPaneVisible(CBrowserFrame::kCategories));
    Run(*frame, C::ID_SBPANE_SHOWORGANIZEPANE);
    EXPECT_TRUE(frame->IsPaneVisible(CBrowserFrame::kCategories));

    // Off: the folder pane shows first, so back to the folders.
    Run(*frame, C::ID_SELECTIVE_BROWSING);
    EXPECT_FALSE(Filter(*frame)->IsCombinedBrowsing());
    EXPECT_EQ(Filter(*frame)->GetMode(), CViewFilter::kModeFolders);
    EXPECT_FALSE(Pane(*frame)->IsWindowVisible());
    DestroyWindow(frame->GetSafeHwnd());
}

namespace
{
CCalendarDateRange Day(int year, int month, int day)
{
    SYSTEMTIME from{}, to{};
    from.wYear = to.wYear = WORD(year), from.wMonth = to.wMonth = WORD(month), from.wDay = to.wDay = WORD(day);
    to.wHour = 23, to.wMinute = 59;
    FILETIME a{}, b{};
    SystemTimeToFileTime(&from, &a);
    SystemTimeToFileTime(&to, &b);
    CCalendarDateRange range;
    range.SetStart(a);
    range.SetEnd(b);
    return range;
}
} // namespace

TEST_F(SelectiveBrowsingCommands, clearOnlyTheKindOfItemRightClickedAndAWholeScopeWhileItHoldsSomething)
{
    InstallCategoryTreePane();
    // The program's catalog, as the program opens it.
    InstallHostCallbacks();
    struct Uninstall
    {
        ~Uninstall()
        {
            SetDataManagerFactory(nullptr);
            CCatalogDataManager::SetCatalogFailureReporter(nullptr);
            CCatalogDataManager::SetFileOperationNotice(nullptr);
        }
    } uninstall;
    ASSERT_NE(dynamic_cast<CCatalogDataManager*>(App().OpenDataManager(W(Path("catalog")), 0)), nullptr);
    auto frame = Make();
    frame->Navigate(W(Path("pics")));
    ASSERT_TRUE(win::test::PumpUntil([&] { return Shown(*frame) == 3; }));
    Run(*frame, C::ID_SELECTIVE_BROWSING);
    ASSERT_TRUE(Filter(*frame)->IsCombinedBrowsing());
    CSelectiveBrowsingTree* tree = Pane(*frame)->GetTree();
    ASSERT_NE(tree, nullptr);
    using T = CSelectiveBrowsingTree;
    const auto itemOf = [&](int kind, const std::function<bool(const T::Item&)>& which) -> HTREEITEM {
        std::vector<HTREEITEM> open{tree->GetGroup(T::kFoldersGroup), tree->GetGroup(T::kOrganiseGroup),
                                    tree->GetGroup(T::kCalendarGroup)};
        while (!open.empty())
        {
            HTREEITEM item = open.back();
            open.pop_back();
            if (const T::Item* record = tree->GetRecord(item); record && record->kind == kind && which(*record))
                return item;
            for (HTREEITEM child : tree->Children(item))
                open.push_back(child);
        }
        return nullptr;
    };
    const auto any = [](const T::Item&) { return true; };

    // Ratings 0 and 3 marked in the category pane, as the user ticks them.
    auto* bar = dynamic_cast<CCategoryTreeBar*>(frame->GetPane(CBrowserFrame::kCategories));
    ASSERT_NE(bar, nullptr);
    Run(*frame, C::ID_SBPANE_SHOWORGANIZEPANE);
    browse::CCategoryTreeCtrl* categories = bar->GetTree();
    ASSERT_NE(categories, nullptr);
    ASSERT_TRUE(win::test::PumpUntil([&] { return categories->GetRatingsHeading() != nullptr; }));
    categories->RestoreHistoryMarks({.ratings = {0, 3}});
    const auto markedRatings = [&] {
        std::set<int> out;
        std::vector<HTREEITEM> marked;
        categories->GetSelectedItems(marked);
        for (HTREEITEM item : marked)
            if (auto* special = categories->GetSpecialItem(item); special && special->GetKind() == kItemRating)
                out.insert(static_cast<CCategoryTreeRatingItem*>(special)->GetRating());
        return out;
    };
    ASSERT_EQ(markedRatings(), (std::set<int>{0, 3}));
    // The pane lists them as the view filter tells it.
    tree->FillOrganise(T::kFlagRatings, {}, {0, 3}, {});
    const HTREEITEM unrated = itemOf(T::kRating, [](const T::Item& i) { return i.rating == 0; });
    const HTREEITEM three = itemOf(T::kRating, [](const T::Item& i) { return i.rating == 3; });
    ASSERT_NE(unrated, nullptr);
    ASSERT_NE(three, nullptr);

    // Nothing current, or another kind current: nothing happens.
    tree->SetCurrentItem(nullptr);
    Run(*frame, C::ID_SBPANE_RATING_CLEAR);
    tree->SetCurrentItem(three);
    Run(*frame, C::ID_SBPANE_CATEGORY_CLEAR);
    Run(*frame, C::ID_SBPANE_FOLDER_CLEAR);
    EXPECT_EQ(markedRatings(), (std::set<int>{0, 3}));
    EXPECT_EQ(Shown(*frame), 3);
    // The rating 0 right-clicked: that rating alone leaves the marks.
    tree->SetCurrentItem(unrated);
    Run(*frame, C::ID_SBPANE_RATING_CLEAR);
    EXPECT_EQ(markedRatings(), std::set<int>{3});
    tree->FillOrganise(T::kFlagRatings, {}, {3}, {});
    tree->SetCurrentItem(itemOf(T::kRating, [](const T::Item& i) { return i.rating == 3; }));
    Run(*frame, C::ID_SBPANE_RATING_CLEAR);
    EXPECT_EQ(markedRatings(), std::set<int>{});

    // Match all, once set, asks nothing more of the category pane.
    const auto matchAll = [&] { return store.GetCategoryTreeOptions().Lock()->matchAll; };
    EXPECT_EQ(StateOf(*frame, C::ID_SBPANE_CATEGORY_MATCHALL), (State{true, 0}));
    EXPECT_EQ(StateOf(*frame, C::ID_SBPANE_CATEGORY_MATCHANY), (State{true, 1}));
    Run(*frame, C::ID_SBPANE_CATEGORY_MATCHALL);
    EXPECT_EQ(matchAll(), 1);
    EXPECT_EQ(StateOf(*frame, C::ID_SBPANE_CATEGORY_MATCHALL), (State{true, 1}));
    EXPECT_TRUE(categories->GetMatchAll());
    store.GetCategoryTreeOptions().Lock()->matchAll = 0; // a change it would write again
    Run(*frame, C::ID_SBPANE_CATEGORY_MATCHALL);
    EXPECT_EQ(matchAll(), 0) << "the switch was set already: nothing done";
    Run(*frame, C::ID_SBPANE_CATEGORY_MATCHANY);
    EXPECT_FALSE(categories->GetMatchAll());

    // Two days: one right-clicked leaves, the other stays; then all of them.
    Filter(*frame)->SelectDateRanges({Day(2023, 7, 14), Day(2024, 5, 2)});
    win::test::PumpUntilIdle();
    ASSERT_EQ(tree->Children(tree->GetGroup(T::kCalendarGroup)).size(), 2u);
    EXPECT_EQ(StateOf(*frame, C::ID_SBPANE_CALENDAR_CLEARALL), (State{true, 0}));
    tree->SetCurrentItem(tree->Children(tree->GetGroup(T::kCalendarGroup)).front());
    Run(*frame, C::ID_SBPANE_CALENDAR_CLEAR);
    ASSERT_EQ(Filter(*frame)->GetDateRangeCount(), 1);
    std::vector<CCalendarDateRange> left;
    Filter(*frame)->CopyDateRanges(left);
    FILETIME start{}, expected{};
    left.front().GetStart(start);
    Day(2024, 5, 2).GetStart(expected);
    EXPECT_EQ(CompareFileTime(&start, &expected), 0) << "the other day stays";
    EXPECT_EQ(tree->Children(tree->GetGroup(T::kCalendarGroup)).size(), 1u);
    Run(*frame, C::ID_SBPANE_CALENDAR_CLEARALL);
    EXPECT_EQ(Filter(*frame)->GetDateRangeCount(), 0);
    EXPECT_TRUE(tree->Children(tree->GetGroup(T::kCalendarGroup)).empty());
    EXPECT_EQ(StateOf(*frame, C::ID_SBPANE_CALENDAR_CLEARALL), (State{false, 0}));

    // The folder right-clicked: the scope holds no folder, the list nothing.
    EXPECT_EQ(StateOf(*frame, C::ID_SBPANE_FOLDER_CLEARALL), (State{true, 0}));
    const HTREEITEM pics = itemOf(T::kFolder, any);
    ASSERT_NE(pics, nullptr);
    tree->SetCurrentItem(pics);
    Run(*frame, C::ID_SBPANE_FOLDER_CLEAR);
    ASSERT_TRUE(win::test::PumpUntil([&] { return Shown(*frame) == 0; }));
    EXPECT_EQ(Filter(*frame)->GetFolderCount(), 0);
    EXPECT_TRUE(tree->Children(tree->GetGroup(T::kFoldersGroup)).empty());
    EXPECT_EQ(StateOf(*frame, C::ID_SBPANE_FOLDER_CLEARALL), (State{false, 0}));
    DestroyWindow(frame->GetSafeHwnd());
}

// Every folder cleared at once (2439): the list shows none, a step of the
// history that Back undoes.
TEST_F(SelectiveBrowsingCommands, clearingEveryFolderEmptiesTheListAndBackGivesItBack)
{
    auto frame = Make();
    frame->Navigate(W(Path("pics")));
    ASSERT_TRUE(win::test::PumpUntil([&] { return Shown(*frame) == 3; }));
    Run(*frame, C::ID_SELECTIVE_BROWSING);
    Run(*frame, C::ID_SBPANE_FOLDER_CLEARALL);
    ASSERT_TRUE(win::test::PumpUntil([&] { return Shown(*frame) == 0; }));
    EXPECT_EQ(Filter(*frame)->GetFolderCount(), 0);
    frame->GoBack();
    ASSERT_TRUE(win::test::PumpUntil([&] { return Shown(*frame) == 3; }));
    EXPECT_EQ(Filter(*frame)->GetFolderCount(), 1);
    DestroyWindow(frame->GetSafeHwnd());
}
} // namespace selective_browsing_commands_test
