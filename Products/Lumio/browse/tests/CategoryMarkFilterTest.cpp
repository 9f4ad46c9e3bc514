// The category pane's marks over a real catalog: items that exclude each
// other kept apart (with the question and its do-not-show-again box), each
// change handed to the browser as its filter, the arrow keys filtering once
// they rest, the browser's unmark commands, a reset, a step of the view
// history, and a drag that leaves the marks alone.
#include "CategoryPaneFixture.h"

#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/CategoryInterface.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/tests/VolumeCatalog.h"
#include "Common/foundation/Observer.h"
#include "Common/items/DataManagerHost.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/DragDrop.h"
#include "Platform/windows/Menu.h"
#include "Products/Lumio/browse/CategoryTreeButton.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/CategoryTreeBar.h"
#include "Products/Lumio/browse/CategoryTreeCtrl.h"
#include "Products/Lumio/browse/CategoryTreeItems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace category_mark_filter_test
{
using namespace browsetest;
using Tree = browse::CCategoryTreeCtrl;

using TheCategoryMarks = CategoryPane;

TEST_F(TheCategoryMarks, keepApartTheItemsThatExcludeEachOtherAndEachChangeFiltersTheBrowser)
{
    Show();
    // Each step clicks an item (plain, or a toggle as Ctrl or the easy-select
    // strip gives it) and answers a question when one is asked.
    struct Step
    {
        const char* item;
        bool toggle;
        std::set<std::string> marks; // after the step
        int question;                // the kind asked about, or 0 for none
        int answer = IDOK;
    };
    const Step steps[] = {
        {"Lake", false, {"Lake"}, 0},
        {"Harbour", true, {"Lake", "Harbour"}, 0},
        {"rating 3", true, {"Lake", "Harbour", "rating 3"}, 0},
        {"rating 1", true, {"Lake", "Harbour", "rating 3", "rating 1"}, 0},
        // The unrated item takes the ratings 1 to 5 off, after the question.
        {"rating 0", true, {"Lake", "Harbour", "rating 0"}, kItemRating},
        // A rating from 1 to 5 takes the unrated item off, without one.
        {"rating 5", true, {"Lake", "Harbour", "rating 5"}, 0},
        // The image well stands alone; a category takes it off again.
        {"image well", true, {"image well"}, kItemImageWell},
        {"image well", false, {"image well"}, 0}, // marked already: no question
        {"city", true, {"city"}, 0},
        {"tagged", true, {"city", "tagged"}, 0},
        // Cancelled: the marks stay as they were.
        {"uncategorized", true, {"city", "tagged"}, kItemUncategorized, IDCANCEL},
        {"uncategorized", false, {"uncategorized"}, kItemUncategorized},
        {"rating 2", true, {"rating 2"}, 0},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::string(step.item) + (step.toggle ? " toggled" : " clicked"));
        HTREEITEM item = Item(step.item);
        ASSERT_NE(item, nullptr);
        questions.clear();
        searches.clear();
        answer = step.answer;
        if (step.toggle)
            control->ClickItem(item, /*toggle=*/TRUE);
        else
            ClickLabel(item);
        EXPECT_EQ(Marks(), step.marks);
        EXPECT_EQ(questions, step.question ? std::vector<int>{step.question} : std::vector<int>{});
        if (step.answer == IDCANCEL)
        {
            EXPECT_TRUE(searches.empty()) << "a cancelled mark runs no search";
            continue;
        }
        ASSERT_EQ(searches.size(), 1u) << "one search per change";
        std::set<std::string> expected;
        for (const std::string& m : step.marks)
            expected.insert(m == "image well"      ? "mask 1"
                            : m == "uncategorized" ? "mask 2"
                            : m == "tagged"        ? "mask 8"
                                                   : m);
        EXPECT_EQ(searches[0].marks, expected);
        EXPECT_EQ(searches[0].marksChanged, step.toggle ? 1 : 0);
    }
}

TEST_F(TheCategoryMarks, aTickedBoxTurnsItsQuestionOffWhicheverButtonClosedIt)
{
    Show();
    struct Case
    {
        const char* item;
        int32_t CCategoryTreeOptions::*question;
        int answer;
        std::set<std::string> marks;
    };
    const Case cases[] = {
        {"image well", &CCategoryTreeOptions::showImageWellDlg, IDCANCEL, {"Lake"}},
        {"uncategorized", &CCategoryTreeOptions::showUncategorizedDlg, IDOK, {"uncategorized"}},
        {"rating 0", &CCategoryTreeOptions::showUnratedDlg, IDOK, {"Lake", "rating 0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        control->ClearSelection();
        ClickLabel(Item("Lake"));
        EXPECT_EQ(Switch(c.question), 1);
        questions.clear();
        answer = c.answer;
        tick = true;
        control->ClickItem(Item(c.item), /*toggle=*/TRUE);
        EXPECT_EQ(questions.size(), 1u);
        EXPECT_EQ(Switch(c.question), 0) << "turned off";
        EXPECT_EQ(Marks(), c.marks);
        if (c.answer == IDCANCEL)
            EXPECT_EQ(control->GetSelectedItem(), Item("Lake")) << "the caret back on the item it was on";
        // The next time no question.
        tick = false;
        questions.clear();
        control->ClearSelection();
        control->ClickItem(Item(c.item), /*toggle=*/TRUE);
        EXPECT_TRUE(questions.empty());
        EXPECT_TRUE(control->IsItemSelected(Item(c.item)));
    }
}

// Five presses of the Down arrow move the caret over five items; one filter
// runs, for the fifth, 300 ms after the last key.
TEST_F(TheCategoryMarks, theArrowKeysFilterOnceForTheLastItemAfterTheyRest)
{
    win::test::UseTestClock();
    Show();
    ClickLabel(Item("Events"));
    ASSERT_EQ(searches.size(), 1u);
    searches.clear();
    ASSERT_EQ(::GetFocus(), control->GetSafeHwnd());
    HTREEITEM fifth = Item("Events");
    for (int i = 0; i < 5; ++i)
    {
        fifth = control->GetNextVisibleItem(fifth);
        win::test::KeyDown(VK_DOWN);
        win::test::KeyUp(VK_DOWN);
        win::test::PumpUntilIdle();
        win::test::AdvanceClock(Tree::kKeyboardDelay - 50);
        win::test::PumpUntilIdle();
    }
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(control->GetSelectedItem(), fifth);
    EXPECT_TRUE(searches.empty()) << "no search while the keys move on";
    EXPECT_EQ(Marks(), std::set<std::string>{"Events"});
    win::test::AdvanceClock(50);
    win::test::PumpUntilIdle();
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0].marksChanged, 0);
    EXPECT_TRUE(control->IsItemSelected(fifth));
    std::vector<HTREEITEM> marked;
    control->GetSelectedItems(marked);
    EXPECT_EQ(marked, std::vector<HTREEITEM>{fifth});
    win::test::AdvanceClock(1000);
    win::test::PumpUntilIdle();
    EXPECT_EQ(searches.size(), 1u) << "one filter only";
}

TEST_F(TheCategoryMarks, theBrowsersUnmarkCommandsTakeMarksOffAndFilterAgain)
{
    Show();
    const auto mark = [&] {
        control->ClearSelection();
        for (const char* name : {"Lake", "Harbour", "rating 2", "rating 3", "tagged"})
            control->AddToSelection(Item(name));
        searches.clear();
    };
    CCategory lake = *control->GetCategoryNode(Item("Lake"))->GetCategory();
    const CCategory gone(u"Gone", /*parentID=*/0, /*categoryID=*/987654, /*attributes=*/0);
    struct Case
    {
        const char* what;
        std::function<int()> unmark;
        int answer;
        std::set<std::string> marks;
    };
    const Case cases[] = {
        {"one category (2455)", [&] { return control->UnmarkCategory(&lake); }, 1,
         {"Harbour", "rating 2", "rating 3", "tagged"}},
        {"a category no longer shown", [&] { return control->UnmarkCategory(&gone); }, 0,
         {"Lake", "Harbour", "rating 2", "rating 3", "tagged"}},
        {"every mark (2454)", [&] { return control->UnmarkCategory(nullptr); }, 1, {}},
        {"every rating (2450)", [&] { return control->UnmarkSpecialItems(-1, true); }, 1, {"Lake", "Harbour", "tagged"}},
        {"rating 3 (2451)", [&] { return control->UnmarkSpecialItems(3, true); }, 1,
         {"Lake", "Harbour", "rating 2", "tagged"}},
        {"rating 4, not marked (2451)", [&] { return control->UnmarkSpecialItems(4, true); }, 1,
         {"Lake", "Harbour", "rating 2", "rating 3", "tagged"}},
        {"the tagged item (2457)", [&] { return control->UnmarkSpecialItems(kItemTagged, false); }, 1,
         {"Lake", "Harbour", "rating 2", "rating 3"}},
        {"clear all (2442)", [&] { return control->ClearAllMarks(); }, 1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mark();
        EXPECT_EQ(c.unmark(), c.answer);
        EXPECT_EQ(Marks(), c.marks);
        if (c.answer == 0)
        {
            EXPECT_TRUE(searches.empty());
            continue;
        }
        ASSERT_EQ(searches.size(), 1u);
        EXPECT_EQ(searches[0].marksChanged, 1);
    }
}

TEST_F(TheCategoryMarks, keepTheMatchSwitchesInTheOptions)
{
    Show();
    EXPECT_FALSE(control->GetMatchAll());
    control->SetMatchAll(true);
    control->ToggleIncludeSubcategories();
    EXPECT_TRUE(searches.empty()) << "the browser runs the search after a switch";
    EXPECT_EQ(Switch(&CCategoryTreeOptions::matchAll), 1);
    EXPECT_EQ(Switch(&CCategoryTreeOptions::includeSubCategories), 1);
    ClickLabel(Item("Lake"));
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_TRUE(searches[0].matchAll);
    EXPECT_TRUE(searches[0].includeSubcategories);
    EXPECT_TRUE(control->HasMarkedCategory());
    // The saved searches' switch, sent to the control as the saved-searches
    // heading's menu sends it, runs the search.
    searches.clear();
    control->SendMessage(WM_COMMAND, Tree::kCommandMatchAll, 0);
    EXPECT_EQ(Switch(&CCategoryTreeOptions::savedSearchesMatchAll), 1);
    EXPECT_EQ(Switch(&CCategoryTreeOptions::matchAll), 1);
    EXPECT_EQ(searches.size(), 1u);
    // A new control reads the switches back.
    control.reset();
    Show();
    EXPECT_TRUE(control->GetMatchAll());
    EXPECT_TRUE(control->GetIncludeSubcategories());
    EXPECT_TRUE(control->GetSavedSearchesMatchAll());
    EXPECT_FALSE(control->HasMarkedCategory());
}

// The browser's commands on the marks, as its frame hands them to the pane:
// each takes its marks off, or sets its switch, and runs one search (the
// filter bar's match switches only when they change); a command with nothing
// to do runs none. Their states: the unmark commands while there are marks,
// include subcategories while a category is marked (checked as its switch),
// the match commands as radio marks of the categories' switch.
TEST_F(TheCategoryMarks, theBrowsersCommandsUnmarkAndSwitchAsItsFrameHandsThemOn)
{
    Show();
    const auto mark = [&] {
        control->ClearSelection();
        for (const char* name : {"Lake", "rating 2", "rating 3", "tagged", "uncategorized"})
            control->AddToSelection(Item(name));
        searches.clear();
    };
    struct Case
    {
        UINT command;
        std::set<std::string> marks;
        int searches;
        bool matchAll;
        bool includeSubcategories;
    };
    // In this order: the switches carry on from one case to the next.
    const Case cases[] = {
        {Tree::kBrowserClearAll, {}, 1, false, false},
        {Tree::kBrowserCategoriesClear, {}, 1, false, false},
        {Tree::kBrowserRatingsClear, {"Lake", "tagged", "uncategorized"}, 1, false, false},
        {Tree::kBrowserTaggedClear, {"Lake", "rating 2", "rating 3", "uncategorized"}, 1, false, false},
        {Tree::kBrowserUncategorizedClear, {"Lake", "rating 2", "rating 3", "tagged"}, 1, false, false},
        {Tree::kBrowserImageWellClear, {"Lake", "rating 2", "rating 3", "tagged", "uncategorized"}, 1, false, false},
        {Tree::kBrowserEmbedPendingClear, {"Lake", "rating 2", "rating 3", "tagged", "uncategorized"}, 1, false,
         false},
        {Tree::kBrowserValuesClear, {"Lake", "rating 2", "rating 3", "tagged", "uncategorized"}, 1, false, false},
        {Tree::kBrowserMatchAny, {"Lake", "rating 2", "rating 3", "tagged", "uncategorized"}, 0, false, false},
        {Tree::kBrowserMatchAll, {"Lake", "rating 2", "rating 3", "tagged", "uncategorized"}, 1, true, false},
        {Tree::kBrowserMatchAll, {"Lake", "rating 2", "rating 3", "tagged", "uncategorized"}, 0, true, false},
        {Tree::kCommandMatchAny, {"Lake", "rating 2", "rating 3", "tagged", "uncategorized"}, 1, false, false},
        {Tree::kCommandMatchAll, {"Lake", "rating 2", "rating 3", "tagged", "uncategorized"}, 1, true, false},
        {Tree::kBrowserIncludeSubcategories, {"Lake", "rating 2", "rating 3", "tagged", "uncategorized"}, 1, true,
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        mark();
        EXPECT_TRUE(control->RunBrowserCommand(c.command));
        EXPECT_EQ(Marks(), c.marks);
        ASSERT_EQ(int(searches.size()), c.searches);
        EXPECT_EQ(control->GetMatchAll(), c.matchAll);
        EXPECT_EQ(Switch(&CCategoryTreeOptions::matchAll), c.matchAll ? 1 : 0);
        EXPECT_EQ(control->GetIncludeSubcategories(), c.includeSubcategories);
        if (c.searches == 1)
        {
            EXPECT_EQ(searches[0].marksChanged, 1);
            EXPECT_EQ(searches[0].matchAll, c.matchAll);
            EXPECT_EQ(searches[0].includeSubcategories, c.includeSubcategories);
        }
    }
    EXPECT_FALSE(control->GetSavedSearchesMatchAll()) << "the frame's match commands are the categories'";
    EXPECT_FALSE(control->RunBrowserCommand(Tree::kCommandRename));

    // The states, in a menu as the frame opens it.
    HMENU menu = CreatePopupMenu();
    for (UINT id : {Tree::kCommandMatchAll, Tree::kCommandMatchAny, UINT(Tree::kBrowserIncludeSubcategories),
                    UINT(Tree::kBrowserClearAll), UINT(Tree::kBrowserRatingsClear)})
        AppendMenuW(menu, MF_STRING, id, u"x");
    const auto states = [&] {
        control->UpdateBrowserCommands(menu);
        std::string out;
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
        {
            const UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
            out += std::string(out.empty() ? "" : " ") + ((state & MF_GRAYED) ? "-" : "+") +
                   ((state & MF_CHECKED) ? "*" : "");
        }
        return out;
    };
    control->ClearSelection();
    control->AddToSelection(Item("Lake"));
    EXPECT_EQ(states(), "+* + +* + +") << "match all, subcategories on, a category marked";
    control->RunBrowserCommand(Tree::kCommandMatchAny);
    control->RunBrowserCommand(Tree::kBrowserIncludeSubcategories);
    control->ClearSelection();
    control->AddToSelection(Item("rating 3"));
    EXPECT_EQ(states(), "+ +* - + +") << "no category marked: no subcategories to include";
    control->ClearSelection();
    EXPECT_EQ(states(), "+ +* - - -") << "no marks: nothing to take off";
    DestroyMenu(menu);
}

namespace
{
// The popup menus shown while it lives: each one's owner, commands (0 for a
// separator) and states, answered with `choose`.
struct MenuRecorder
{
    struct Shown
    {
        HWND owner;
        std::vector<UINT> commands;
    };
    explicit MenuRecorder(UINT choose)
    {
        previous = win::SetPopupMenuAnswerer([this, choose](const win::PopupMenuRequest& request) {
            Shown shown{request.owner, {}};
            for (int i = 0; i < GetMenuItemCount(request.menu); ++i)
                shown.commands.push_back(GetMenuItemID(request.menu, i) == UINT(-1) ? 0 : GetMenuItemID(request.menu, i));
            menus.push_back(shown);
            return int(choose);
        });
    }
    ~MenuRecorder() { win::SetPopupMenuAnswerer(previous); }
    std::vector<Shown> menus;
    win::PopupMenuAnswerer previous;
};
} // namespace

// The categories heading's drop-down button (29 wide with its arrow, 55 from
// the row's end, left of the new-category button) opens menu 400's sub-menu
// 6 for the browser's frame: what is chosen there goes to the frame, which
// hands it back (the match switch of the categories). The saved-searches
// heading's button opens the same menu with the match commands alone, for
// the control itself: the saved searches' switch.
TEST_F(TheCategoryMarks, theHeadingsDropDownButtonsOpenTheMatchMenuForTheFrameOrTheControl)
{
    Show(CCategoryTreeBar::kPaneFlags | CBaseCategoryTreeCtrl::kSavedSearchesHeading);
    const HWND tree = control->GetSafeHwnd();
    const auto press = [&](int command) {
        CCategoryTreeButton* button = control->FindHeadingButton(command);
        EXPECT_NE(button, nullptr);
        if (!button)
            return;
        const RECT r = button->GetRect();
        const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        win::test::MouseMove(win::test::ScreenPoint(tree, middle.x, middle.y));
        win::test::MouseDown(win::test::ScreenPoint(tree, middle.x, middle.y));
        win::test::MouseUp(win::test::ScreenPoint(tree, middle.x, middle.y));
        win::test::MouseMove(win::test::ScreenPoint(tree, 2, 2));
        win::test::PumpUntilIdle();
    };
    struct Place
    {
        HTREEITEM heading;
        int command;
        int offset;
        int width;
    };
    const Place places[] = {
        {control->GetCategoriesHeading(), Tree::kNewCategoryCommand, 24, 22},
        {control->GetCategoriesHeading(), Tree::kCategoriesMenuCommand, 55, 29},
        {control->GetSavedSearchesHeading(), Tree::kNewSavedSearchCommand, 24, 22},
        {control->GetSavedSearchesHeading(), Tree::kSavedSearchesMenuCommand, 55, 29},
    };
    for (const Place& p : places)
    {
        SCOPED_TRACE(p.command);
        const CCategoryTreeButton* button = control->FindHeadingButton(p.command);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetItem(), p.heading);
        RECT row{};
        ASSERT_TRUE(control->GetItemRect(p.heading, &row, FALSE));
        const RECT r = button->GetRect();
        EXPECT_EQ(row.right - r.left, p.offset);
        EXPECT_EQ(r.right - r.left, p.width);
    }
    ClickLabel(Item("Lake"));
    searches.clear();
    {
        MenuRecorder recorder(Tree::kCommandMatchAll);
        press(Tree::kCategoriesMenuCommand);
        ASSERT_EQ(recorder.menus.size(), 1u);
        EXPECT_EQ(recorder.menus[0].owner, browser->GetHostWindow());
        EXPECT_EQ(recorder.menus[0].commands,
                  (std::vector<UINT>{Tree::kCommandMatchAll, Tree::kCommandMatchAny, 0,
                                     UINT(Tree::kBrowserIncludeSubcategories), 0, UINT(Tree::kBrowserClearAll)}));
    }
    EXPECT_EQ(browser->commands, std::vector<UINT>{Tree::kCommandMatchAll}) << "the frame has the command";
    EXPECT_TRUE(searches.empty());
    // The frame hands it to the pane.
    control->RunBrowserCommand(browser->commands.back());
    EXPECT_TRUE(control->GetMatchAll());
    EXPECT_FALSE(control->GetSavedSearchesMatchAll());
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_TRUE(searches[0].matchAll);

    searches.clear();
    browser->commands.clear();
    {
        MenuRecorder recorder(Tree::kCommandMatchAll);
        press(Tree::kSavedSearchesMenuCommand);
        ASSERT_EQ(recorder.menus.size(), 1u);
        EXPECT_EQ(recorder.menus[0].owner, tree);
        EXPECT_EQ(recorder.menus[0].commands, (std::vector<UINT>{Tree::kCommandMatchAll, Tree::kCommandMatchAny}));
    }
    win::test::PumpUntilIdle();
    EXPECT_TRUE(browser->commands.empty());
    EXPECT_TRUE(control->GetSavedSearchesMatchAll());
    EXPECT_EQ(Switch(&CCategoryTreeOptions::savedSearchesMatchAll), 1);
    EXPECT_EQ(searches.size(), 1u);
}

// The browser's reset of its filter (notice 38) empties the marks and runs
// the search; a history step restores marks, opening the categories'
// parents, and runs none.
TEST_F(TheCategoryMarks, aResetEmptiesThemAndAHistoryStepRestoresThemWithoutASearch)
{
    Show();
    ClickLabel(Item("Lake"));
    control->ClickItem(Item("rating 4"), TRUE);
    searches.clear();
    UpdateType reset;
    reset.kind = Tree::kNoticeFilterReset;
    EXPECT_EQ(control->Update(nullptr, &reset), 1);
    EXPECT_EQ(Marks().size(), 2u) << "posted: the reset runs after the notice";
    win::test::PumpUntilIdle();
    EXPECT_TRUE(Marks().empty());
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_TRUE(searches[0].marks.empty());
    EXPECT_EQ(searches[0].marksChanged, 1);

    HTREEITEM places = Item("Places");
    control->Expand(places, TVE_COLLAPSE);
    ASSERT_FALSE(control->GetItemState(places, TVIS_EXPANDED) & TVIS_EXPANDED);
    searches.clear();
    Tree::HistoryMarks step;
    step.categoryIds = {control->GetCategoryNode(Item("Harbour"))->GetCategory()->GetID(), 987654};
    step.ratings = {4};
    step.uncategorized = 2;
    control->RestoreHistoryMarks(step);
    EXPECT_EQ(Marks(), (std::set<std::string>{"Harbour", "rating 4", "uncategorized"}));
    EXPECT_TRUE(control->GetItemState(places, TVIS_EXPANDED) & TVIS_EXPANDED) << "its parent opened";
    EXPECT_TRUE(searches.empty());
}

// A press on a category that becomes a drag drags it out and leaves the
// marks and the browser's filter as they were; a click released on it marks it.
TEST_F(TheCategoryMarks, aDragOfACategoryLeavesThemAsTheyWere)
{
    win::test::UseTestClock();
    Show();
    ClickLabel(Item("Lake"));
    searches.clear();
    int drags = 0;
    previousDrag = win::SetDragAnswerer([&](const win::DragOffer&) {
        ++drags;
        return static_cast<DWORD>(DROPEFFECT_LINK);
    });
    RECT label{};
    ASSERT_TRUE(control->GetItemRect(Item("Harbour"), &label, TRUE));
    const HWND tree = control->GetSafeHwnd();
    const int y = (label.top + label.bottom) / 2;
    win::test::MouseDown(win::test::ScreenPoint(tree, label.left + 4, y));
    win::test::MouseMove(win::test::ScreenPoint(tree, label.left + 30, y + 40));
    win::test::MouseUp(win::test::ScreenPoint(tree, label.left + 30, y + 40));
    win::test::PumpUntilIdle();
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(Marks(), std::set<std::string>{"Lake"});
    EXPECT_TRUE(searches.empty());
    // Later (not a double click), a click released on it marks it.
    win::test::AdvanceClock(2000);
    ClickLabel(Item("Harbour"));
    EXPECT_EQ(Marks(), std::set<std::string>{"Harbour"});
    EXPECT_EQ(searches.size(), 1u);
}

// The pointer resting on a heading button shows its tip: the new category
// button's "New Category...", the drop-down buttons' "Options", the new
// saved search button's "New Saved Search".
TEST_F(TheCategoryMarks, theHeadingButtonsShowTheirTipsUnderThePointer)
{
    win::test::UseTestClock();
    Show(CCategoryTreeBar::kPaneFlags | CBaseCategoryTreeCtrl::kSavedSearchesHeading);
    struct Case
    {
        int command;
        std::u16string tip;
    };
    const Case cases[] = {
        {CBaseCategoryTreeCtrl::kNewCategoryCommand, u"New Category..."},
        {CBaseCategoryTreeCtrl::kCategoriesMenuCommand, u"Options"},
        {CBaseCategoryTreeCtrl::kNewSavedSearchCommand, u"New Saved Search"},
        {CBaseCategoryTreeCtrl::kSavedSearchesMenuCommand, u"Options"},
    };
    const HWND tree = control->GetSafeHwnd();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        const CCategoryTreeButton* button = control->FindHeadingButton(c.command);
        ASSERT_NE(button, nullptr);
        const RECT r = button->GetRect();
        // From a label far from the buttons onto the button's middle.
        win::test::MouseMove(win::test::ScreenPoint(tree, 30, r.bottom + 40));
        win::test::PumpUntilIdle();
        win::test::MouseMove(win::test::ScreenPoint(tree, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
        win::test::PumpUntilIdle();
        win::test::AdvanceClock(1000);
        win::test::PumpUntilIdle();
        HWND tips = control->GetToolTipWindow();
        ASSERT_NE(tips, nullptr);
        EXPECT_TRUE(::IsWindowVisible(tips));
        WCHAR shown[64] = {};
        ::GetWindowTextW(tips, shown, 64);
        EXPECT_EQ(std::u16string(shown), c.tip);
    }
    // Away from the buttons no tip is asked for.
    TTTOOLINFOW tool{};
    EXPECT_EQ(control->OnToolHitTest(CPoint(30, 200), &tool), -1);
}

// The pane's delete on its target (the right-clicked item): a category with
// subcategories after question 1300 (No keeps it), one without at once; the
// catalog, as a second connection reads it, and the tree lose it, and a
// marked one leaves the browser's filter.
using TheCategoryCommands = TheCategoryMarks;
TEST_F(TheCategoryCommands, deleteTheTargetCategoryAfterTheQuestionItsOptionsAsk)
{
    std::vector<UINT> asked;
    int reply = IDNO;
    control = std::make_unique<Tree>(Tree::Options{
        .base = {.tree = model, .owner = &parent, .flags = CCategoryTreeBar::kPaneFlags},
        .host = browser.get(),
        .runMarkedSearch = [this](const Tree::MarkedSearch& s) { searches.push_back(Describe(s)); },
        .askYesNo =
            [&](HWND, UINT text) {
                asked.push_back(text);
                return reply;
            }});
    ASSERT_TRUE(control->CreateTree(&parent, CRect(0, 0, 260, 620), 5));
    control->Populate();
    control->ExpandAll(control->GetCategoriesHeading());
    win::test::PumpUntilIdle();
    const auto roots = [&] {
        std::set<std::string> names;
        CDBConnectionCore second;
        EXPECT_EQ(second.Connect(W(files.Path("catalog")).c_str(), CDBConnectionCore::ACCESS_READ_ONLY), DB_OK);
        CollectionClass<CDBCategoryRootRec> list;
        EXPECT_EQ(second.GetCategoryInterface()->GetCategoryRootList(&list), DB_OK);
        for (const CDBCategoryRootRec* r : list.Items())
            names.insert(N(r->NAME));
        return names;
    };
    ASSERT_EQ(roots().count("Places"), 1u);
    struct Case
    {
        const char* category;
        int reply;
        std::vector<UINT> asked;
        bool deleted;
    };
    const Case cases[] = {
        {"Places", IDNO, {Tree::kTextConfirmDeleteChildren}, false},
        {"Places", IDYES, {Tree::kTextConfirmDeleteChildren}, true},
        {"Other", IDNO, {}, true},
    };
    control->AddToSelection(Item("Other"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.category) + (c.reply == IDYES ? " yes" : " no"));
        HTREEITEM item = Item(c.category);
        ASSERT_NE(item, nullptr);
        control->SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(item));
        EXPECT_TRUE(control->CanRunCategoryCommand(Tree::kCommandRemoveCategory));
        asked.clear();
        searches.clear();
        reply = c.reply;
        EXPECT_EQ(control->RunCategoryCommand(Tree::kCommandRemoveCategory), c.deleted);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(control->GetDropHighlightItem(), nullptr);
        EXPECT_EQ(roots().count(c.category), c.deleted ? 0u : 1u);
        EXPECT_EQ(Item(c.category) == nullptr, c.deleted);
        if (c.deleted && std::string(c.category) == "Places")
            EXPECT_EQ(Item("Lake"), nullptr) << "its subcategories' items go with it";
        if (std::string(c.category) == "Other")
        {
            ASSERT_EQ(searches.size(), 1u) << "it was marked";
            EXPECT_TRUE(searches[0].marks.empty());
        }
    }
    // A heading is no category: nothing to delete or rename there.
    control->SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(control->GetRatingsHeading()));
    EXPECT_FALSE(control->CanRunCategoryCommand(Tree::kCommandRemoveCategory));
    EXPECT_FALSE(control->CanRunCategoryCommand(Tree::kCommandRename));
    control->SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(control->GetCategoriesHeading()));
    EXPECT_TRUE(control->CanRunCategoryCommand(Tree::kCommandNewCategory));
}

// Behind the pane's back (another tree over the catalog, as another
// connection or frame changes it) Lake is renamed Loch, city deleted and
// Forest made below Places and a root Trips: the host's notice 44 has the
// pane reload; the items follow, the marks on what stays stay, and the mark
// on the deleted city goes with one search.
TEST_F(TheCategoryCommands, reloadFromTheCatalogAfterAnotherConnectionChangedIt)
{
    Show();
    control->Expand(Item("Places"), TVE_EXPAND);
    control->AddToSelection(Item("Harbour"));
    control->AddToSelection(Item("city"));
    std::unique_ptr<CCategoryTree> other = CCategoryTree::Build(dm.get());
    ASSERT_NE(other, nullptr);
    CCategoryTree::CCategoryTreeNode* places = other->FindChild(nullptr, u"Places");
    ASSERT_NE(places, nullptr);
    ASSERT_EQ(other->RenameNode(other->FindChild(places, u"Lake"), u"Loch"), 1);
    ASSERT_EQ(other->DeleteNode(other->FindChild(places, u"city"), /*store=*/TRUE), 1);
    ASSERT_NE(other->AddCategory(places, u"Forest", 0), nullptr);
    ASSERT_NE(other->AddCategory(nullptr, u"Trips", 17220), nullptr);
    const INT64 harbourId = control->GetCategoryNode(Item("Harbour"))->GetCategory()->GetID();
    searches.clear();

    CategoriesRefreshUT refreshed;
    refreshed.kind = Tree::kNoticeCategoriesRefreshed;
    EXPECT_EQ(control->Update(nullptr, &refreshed), 1);
    win::test::PumpUntilIdle();

    std::vector<std::string> below;
    for (HTREEITEM i = control->GetChildItem(Item("Places")); i; i = control->GetNextSiblingItem(i))
        below.push_back(N(control->GetItemLabel(i)));
    EXPECT_EQ(below, (std::vector<std::string>{"Forest", "Harbour", "Loch"}));
    std::vector<std::string> top;
    for (HTREEITEM i = control->GetChildItem(control->GetCategoriesHeading()); i; i = control->GetNextSiblingItem(i))
        top.push_back(N(control->GetItemLabel(i)));
    EXPECT_NE(std::find(top.begin(), top.end(), "Trips"), top.end());
    EXPECT_TRUE(std::is_sorted(top.begin(), top.end(), [](const std::string& a, const std::string& b) {
        return CString(W(a).c_str()).CompareNoCase(W(b).c_str()) < 0;
    }));
    EXPECT_TRUE(control->GetItemState(Item("Places"), TVIS_EXPANDED) & TVIS_EXPANDED) << "its expansion kept";
    EXPECT_EQ(Marks(), std::set<std::string>{"Harbour"});
    ASSERT_EQ(searches.size(), 1u) << "the deleted mark left the filter";
    EXPECT_EQ(searches[0].marks, std::set<std::string>{"Harbour"});
    // The pane's own tree follows too.
    std::lock_guard<std::mutex> held(model->GetLock());
    EXPECT_EQ(model->FindByName(model->GetRootNode(), u"city", /*recurse=*/TRUE), nullptr);
    ASSERT_NE(model->FindByName(model->GetRootNode(), u"Loch", /*recurse=*/TRUE), nullptr);
    EXPECT_NE(model->FindChildById(model->GetRootNode(), harbourId, /*recurse=*/TRUE), nullptr);
}

// The frame's notice of a changed catalog (36, the catalog's change bits):
// changed categories bring the tree in line and ask the browser for its
// deferred refresh; changed assignments only repaint; neither while the
// browser assigns (its assignment refreshes when it ends).
TEST_F(TheCategoryCommands, followTheCatalogsChangeNoticeUnlessTheBrowserAssigns)
{
    struct Case
    {
        const char* what;
        int bits;
        int busy;
        bool reloaded;
    };
    const Case cases[] = {
        {"categories", Tree::kCatalogCategoriesChanged, 0, true},
        {"categories while assigning", Tree::kCatalogCategoriesChanged, 1, false},
        {"assignments", Tree::kCatalogAssignmentsChanged, 0, false},
        {"both", Tree::kCatalogCategoriesChanged | Tree::kCatalogAssignmentsChanged, 0, false},
    };
    int made = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        control.reset();
        Show();
        std::unique_ptr<CCategoryTree> other = CCategoryTree::Build(dm.get());
        ASSERT_NE(other, nullptr);
        const std::string name = "Made elsewhere " + std::to_string(++made);
        ASSERT_NE(other->AddCategory(nullptr, CString(W(name).c_str()), 17220), nullptr);
        browser->hostValue = c.busy;
        browser->idleUpdates = 0;
        DatabaseAssetUpdatedUT changed;
        changed.kind = Tree::kNoticeCatalogChanged;
        changed.value = c.bits;
        EXPECT_EQ(control->Update(nullptr, &changed), 1);
        win::test::PumpUntilIdle();
        bool shown = false;
        for (HTREEITEM i = control->GetChildItem(control->GetCategoriesHeading()); i; i = control->GetNextSiblingItem(i))
            shown = shown || N(control->GetItemLabel(i)) == name;
        EXPECT_EQ(shown, c.reloaded);
        EXPECT_EQ(browser->idleUpdates, c.reloaded ? 1 : 0);
    }
    browser->hostValue = 0;

    // A category this pane made itself stays, at the top level or below another.
    for (const bool below : {false, true})
    {
        SCOPED_TRACE(below ? "a subcategory made here" : "a root made here");
        control.reset();
        Show();
        CCategoryTree::CCategoryTreeNode* parent = nullptr;
        if (below)
        {
            std::lock_guard<std::mutex> held(model->GetLock());
            parent = model->FindChild(nullptr, u"Places");
        }
        const CString name = below ? u"Quay" : u"Harbour walks";
        CCategoryTree::CCategoryTreeNode* made = model->AddCategory(parent, name, 0);
        ASSERT_NE(made, nullptr);
        ASSERT_TRUE(control->InsertCategoryItem(made, parent));
        DatabaseAssetUpdatedUT changed;
        changed.kind = Tree::kNoticeCatalogChanged;
        changed.value = Tree::kCatalogCategoriesChanged;
        control->Update(nullptr, &changed);
        win::test::PumpUntilIdle();
        EXPECT_NE(Item(N(name)), nullptr);
    }
}

} // namespace category_mark_filter_test
