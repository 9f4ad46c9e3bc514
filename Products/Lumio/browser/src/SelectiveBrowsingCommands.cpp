/*
 * Handles the selective browsing commands of a browser frame, both running them and setting the
 * state of their menu items. OnCmdMsg is the way in: it sorts an id by two constant tables and a
 * few direct tests, and hands what it doesn't take to the next handler. Clear commands go to
 * RunClearCommand, which changes the filter through the frame or asks the category tree to unmark
 * something. The mode switch and the scope toggles change the filter's mode directly. Filter, pane
 * trees and views are looked up again at each use, and a missing one makes the dependent step do
 * nothing.
 */
#include "Products/Lumio/browser/SelectiveBrowsingCommands.h"

#include "Common/foundation/FeatureFlags.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/app/ViewFilter.h"
#include "Common/catalog/Category.h"
#include "Common/items/BrowseParams.h"
#include "Common/items/DirEntry.h"
#include "Products/Lumio/browse/CategoryTreeBar.h"
#include "Products/Lumio/browse/CategoryTreeCtrl.h"
#include "Products/Lumio/browse/CategoryTreeItems.h"
#include "Products/Lumio/browse/FileListController.h"
#include "Products/Lumio/browse/SelectiveBrowsingPane.h"
#include "Products/Lumio/browse/SelectiveBrowsingTree.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browse/search/ViewFilter.h"
#include "Products/Lumio/browser/BrowserFrame.h"

namespace
{
using F = CBrowserFrame;
using C = CSelectiveBrowsingCommands;

// Each scope's command, its bit and the pane that edits it.
struct ScopeCommands
{
    // The first id flips the scope's bit in the filter's mode, the second only brings up its pane.
    UINT inScope, showPane;
    DWORD bit;
    // The frame's pane id, good for both IsPaneVisible and GetPane.
    UINT pane;
};
// The order counts: leaving selective browsing takes the first row whose pane is visible.
constexpr ScopeCommands kScopes[] = {
    {C::ID_SBPANE_FOLDER_INSCOPE, C::ID_SBPANE_SHOWFOLDERSPANE, CViewFilter::kModeFolders, F::kFolders},
    {C::ID_SBPANE_ORGANIZE_INSCOPE, C::ID_SBPANE_SHOWORGANIZEPANE, CViewFilter::kModeOrganize, F::kCategories},
    {C::ID_SBPANE_CALENDAR_INSCOPE, C::ID_SBPANE_SHOWCALENDARPANE, CViewFilter::kModeCalendar, F::kCalendar},
};

// The clear commands of one tree item, with the kind the tree's current item
// must have (-1: the command acts on a whole scope).
struct ClearCommand
{
    UINT id;
    // Compared with the kind that GetCurrentItem reports. The test for an item command is kind >=
    // 0, so a tree kind listed here must not be negative.
    int kind;
};
using T = CSelectiveBrowsingTree;
// A command listed here is run and enabled by this class. ID_SBPANE_ORGANIZE_CLEARALL is left out
// because only its enabling is done here; its execution passes to the next handler.
constexpr ClearCommand kClearCommands[] = {
    {C::ID_SBPANE_FOLDER_CLEARALL, -1},
    {C::ID_SBPANE_CALENDAR_CLEARALL, -1},
    {C::ID_SBPANE_FOLDER_CLEAR, T::kFolder},
    {C::ID_SBPANE_IMAGEWELL_CLEAR, T::kImageWell},
    {C::ID_SBPANE_UNCATEGORIZED_CLEAR, T::kUncategorised},
    {C::ID_SBPANE_GROUP_RATING_CLEAR, T::kRatingsGroup},
    {C::ID_SBPANE_RATING_CLEAR, T::kRating},
    {C::ID_SBPANE_GROUP_CATEGORY_CLEAR, T::kCategoriesGroup},
    {C::ID_SBPANE_CATEGORY_CLEAR, T::kCategory},
    {C::ID_SBPANE_CALENDAR_CLEAR, T::kDateRange},
    {C::ID_SBPANE_TAGGED_CLEAR, T::kTagged},
    {C::ID_SBPANE_EMBEDPENDING_CLEAR, T::kEmbedPending},
    {C::ID_SBPANE_GROUP_VALUES_CLEAR, T::kMetadataGroup},
    {C::ID_SBPANE_VALUE_CLEAR, T::kMetadataValue},
};
// The result points into the constant table, so it stays valid; null means the id is no clear
// command.
const ClearCommand* FindClearCommand(UINT id)
{
    for (const ClearCommand& c : kClearCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}
} // namespace

// The frame is dereferenced here and so must not be null, while next may be null, which OnCmdMsg
// checks.
CSelectiveBrowsingCommands::CSelectiveBrowsingCommands(const SelectiveBrowsingCommandsOptions& options)
    : frame(*options.frame), next(options.next)
{
}

// Null when the frame has no filter scope, so callers test the result before using it.
CViewFilter* CSelectiveBrowsingCommands::Filter() const
{
    IViewFilterScope* scope = frame.GetViewFilterScope();
    return scope ? scope->GetFilter() : nullptr;
}

// Switches between combined browsing and a single mode. Both ways end in LayOutList, which must
// come after the filter's change because the layout follows the filter's mode.
void CSelectiveBrowsingCommands::ToggleSelectiveBrowsing()
{
    CViewFilter* filter = Filter();
    if (!filter)
        return;
    if (!filter->IsCombinedBrowsing())
    {
        filter->SetSelectiveBrowsing(true, 0);
        LayOutList();
        NoteFrameJournal(u"browser selective browsing on");
        return;
    }
    // Back to the mode of the first pane that shows.
    DWORD mode = CViewFilter::kModeFolders;
    // With the folders pane hidden and the organize and calendar panes both showing, the mode
    // becomes kModeOrganize. With none showing it stays kModeFolders.
    for (const ScopeCommands& s : kScopes)
        if (frame.IsPaneVisible(s.pane))
        {
            mode = s.bit;
            break;
        }
    filter->SetSelectiveBrowsing(false, mode);
    LayOutList();
    NoteFrameJournal(u"browser selective browsing off");
}

// Null unless the frame's folder view is a CFolderListView whose controller has a selective
// browsing pane.
CSelectiveBrowsingTree* CSelectiveBrowsingCommands::Tree() const
{
    auto* view = dynamic_cast<CFolderListView*>(frame.GetFolderView());
    CSelectiveBrowsingPane* pane = view ? view->GetController().GetSelectiveBrowsingPane() : nullptr;
    return pane ? pane->GetTree() : nullptr;
}

browse::CCategoryTreeCtrl* CSelectiveBrowsingCommands::CategoryTree() const
{
    auto* bar = dynamic_cast<CCategoryTreeBar*>(frame.GetPane(F::kCategories));
    return bar ? bar->GetTree() : nullptr;
}

bool CSelectiveBrowsingCommands::IsClearCommand(UINT id) { return FindClearCommand(id) != nullptr; }

// Clears one tree item or a whole scope. The kind check comes first because the item cases below
// read the field that belongs to their kind, such as folder or range, without testing the item
// again.
void CSelectiveBrowsingCommands::RunClearCommand(UINT id)
{
    const ClearCommand* command = FindClearCommand(id);
    if (!command)
        return;
    // Stays null for the two whole-scope commands, so their cases must not touch it.
    const CSelectiveBrowsingTree::Item* item = nullptr;
    if (command->kind >= 0)
    {
        // Only for an item of the command's kind (the one right-clicked).
        int kind = CSelectiveBrowsingTree::kNoKind;
        // GetCurrentItem also reports the item's kind through its argument. If the current item is
        // of another kind, the command ends without changing anything.
        const CSelectiveBrowsingTree* tree = Tree();
        item = tree ? tree->GetCurrentItem(kind) : nullptr;
        if (!item || kind != command->kind)
            return;
    }
    NoteFrameJournal(u"browser selective clear " + win32::Utf8ToUtf16(std::to_string(id)));
    browse::CCategoryTreeCtrl* categories = CategoryTree();
    switch (id)
    {
    case ID_SBPANE_FOLDER_CLEARALL:
        // No folders: the list shows none.
        frame.BrowseFolders(CDirRefTable(), 1, 0);
        break;
    case ID_SBPANE_FOLDER_CLEAR:
        if (CViewFilter* filter = Filter())
        {
            // The remaining folders are gathered in a second table and browsed as a new selection.
            // Null entries are left behind too.
            CDirRefTable kept;
            filter->CopyEntryTable(kept, /*force=*/TRUE);
            CDirRefTable rest;
            for (int i = 0; i < kept.GetCount(); ++i)
                if (!kept.GetAt(i).IsNull() && !kept.GetAt(i)->IsSameEntry(item->folder))
                    rest.Add(kept.GetAt(i));
            // Browses again only if something dropped out: three folders with one match leave two,
            // so the counts differ. Equal counts mean the folder wasn't there and the list is left
            // alone.
            if (rest.GetCount() != kept.GetCount())
                frame.BrowseFolders(rest, 1, 0);
        }
        break;
    case ID_SBPANE_CALENDAR_CLEARALL:
    {
        // The calendar clears its selection; the filter keeps no range.
        UpdateType cleared;
        cleared.kind = kUpdateKind39;
        frame.Notify(&cleared);
        if (CViewFilter* filter = Filter())
            filter->SelectDateRanges({});
        break;
    }
    case ID_SBPANE_CALENDAR_CLEAR:
    {
        // The calendar drops the range from its selection, and so does the
        // filter, the others kept.
        CalendarSelDateRangesUpdatedUT dropped;
        dropped.kind = kUpdateCalendarSelectionCleared;
        dropped.range = *item->range;
        frame.Notify(&dropped);
        if (CViewFilter* filter = Filter())
        {
            FILETIME start{}, end{};
            item->range->GetStart(start);
            item->range->GetEnd(end);
            std::vector<CCalendarDateRange> ranges;
            filter->CopyDateRanges(ranges);
            // A range goes only if both its start and its end match. One that shares just the
            // start day stays, and an exact duplicate goes as well.
            std::erase_if(ranges, [&](const CCalendarDateRange& r) {
                FILETIME s{}, e{};
                r.GetStart(s);
                r.GetEnd(e);
                return CompareFileTime(&s, &start) == 0 && CompareFileTime(&e, &end) == 0;
            });
            filter->SelectDateRanges(ranges);
        }
        break;
    }
    case ID_SBPANE_RATING_CLEAR:
        if (categories)
            categories->UnmarkSpecialItems(item->rating, /*isRating=*/true);
        break;
    case ID_SBPANE_CATEGORY_CLEAR:
        if (categories)
            categories->UnmarkCategory(item->category.get());
        break;
    case ID_SBPANE_VALUE_CLEAR:
        if (categories)
            categories->UnmarkMetadataValue(*item->value);
        break;
    default:
        // The scope's special items, its ratings, categories or values: the
        // category pane's own commands.
        if (categories)
            categories->RunBrowserCommand(id);
        break;
    }
}

void CSelectiveBrowsingCommands::LayOutList()
{
    // The list's wrapper shows or hides the pane by the filter's mode.
    if (auto* view = dynamic_cast<CFolderListView*>(frame.GetFolderView()))
        view->GetController().LayoutWrapper();
}

// The panes are laid out again even when the frame has no such pane.
void CSelectiveBrowsingCommands::ShowPane(UINT pane)
{
    if (CLumioDockingControlBar* bar = frame.GetPane(pane))
    {
        bar->ShowControlBar(TRUE, /*delay=*/FALSE, /*activate=*/TRUE);
        ::BringWindowToTop(bar->GetSafeHwnd());
    }
    frame.RelayoutPanes();
}

// Returns TRUE once a command is dealt with, even if it had nothing to act on. A call with
// handlerInfo set asks who handles the command instead of running it, so none of the branches here
// take it and it goes to the next handler.
BOOL CSelectiveBrowsingCommands::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    const ScopeCommands* scope = nullptr;
    // Stays null for an id outside the table; the code further down relies on that to tell scope
    // commands apart.
    for (const ScopeCommands& s : kScopes)
        if (s.inScope == id || s.showPane == id)
            scope = &s;
    if (FindClearCommand(id) && !handlerInfo && (code == CN_COMMAND || code == int(CN_UPDATE_COMMAND_UI)))
    {
        // Item commands are always enabled, since RunClearCommand itself checks the current item
        // when the command runs.
        if (code == CN_COMMAND)
            RunClearCommand(id);
        else if (auto* ui = static_cast<CCmdUI*>(extra))
        {
            // The scopes' clear-all commands while the scope holds something.
            CViewFilter* filter = Filter();
            if (id == ID_SBPANE_FOLDER_CLEARALL)
                ui->Enable(filter && filter->GetFolderCount() > 0);
            else if (id == ID_SBPANE_CALENDAR_CLEARALL)
                ui->Enable(filter && filter->GetDateRangeCount() > 0);
            else
                ui->Enable(TRUE);
        }
        return TRUE;
    }
    // Only the state is set here; the command itself falls through to the next handler.
    if ((id == ID_SBPANE_CATEGORY_MATCHALL || id == ID_SBPANE_CATEGORY_MATCHANY) &&
        code == int(CN_UPDATE_COMMAND_UI) && !handlerInfo)
    {
        // Always there; the category pane's switch checks one of them.
        if (auto* ui = static_cast<CCmdUI*>(extra))
        {
            const browse::CCategoryTreeCtrl* categories = CategoryTree();
            const bool all = categories && categories->GetMatchAll();
            ui->Enable(TRUE);
            // With match-all on, the MATCHALL id gives true == true and is checked, while MATCHANY
            // gives false == true and isn't. Without a category tree, all is false and MATCHANY
            // gets the check.
            ui->SetCheck((id == ID_SBPANE_CATEGORY_MATCHALL) == all ? 1 : 0);
        }
        return TRUE;
    }
    if (id == ID_SBPANE_ORGANIZE_CLEARALL && code == int(CN_UPDATE_COMMAND_UI) && !handlerInfo)
    {
        if (auto* ui = static_cast<CCmdUI*>(extra))
        {
            CViewFilter* filter = Filter();
            ui->Enable(filter && filter->CountOrganizeCriteria() > 0);
        }
        return TRUE;
    }
    const bool mine = id == ID_SELECTIVE_BROWSING || scope;
    // Without a next handler the result is FALSE, meaning not handled.
    if (!mine || handlerInfo || (code != CN_COMMAND && code != int(CN_UPDATE_COMMAND_UI)))
        return next && next->OnCmdMsg(id, code, extra, handlerInfo);
    CViewFilter* filter = Filter();
    if (code == int(CN_UPDATE_COMMAND_UI))
    {
        auto* ui = static_cast<CCmdUI*>(extra);
        if (!ui)
            return TRUE;
        if (id == ID_SELECTIVE_BROWSING)
        {
            // Needs both the feature and a filter, whereas the scope commands below are enabled
            // even without a filter.
            ui->Enable(IsFeatureAvailable(kFeature) && filter);
            ui->SetCheck(filter && filter->IsCombinedBrowsing() ? 1 : 0);
        }
        else
        {
            ui->Enable(TRUE);
            if (id == scope->inScope)
                ui->SetCheck(filter && filter->HasModeBits(scope->bit) ? 1 : 0);
        }
        return TRUE;
    }
    if (id == ID_SELECTIVE_BROWSING)
    {
        // Tested again because a command can arrive without its menu state having been updated
        // first.
        if (IsFeatureAvailable(kFeature))
            ToggleSelectiveBrowsing();
    }
    else if (id == scope->inScope)
    {
        if (filter)
        {
            // Flips this scope's bit only. The journal line below reads the bit back after the
            // change, so "in" or "out" tells the new state.
            filter->SetModeBit(scope->bit, !filter->HasModeBits(scope->bit));
            // The pane draws the scope's title again (bold while in effect).
            UpdateType reset;
            reset.kind = kUpdateFilterCleared;
            frame.Notify(&reset);
            NoteFrameJournal(u"browser selective scope " + std::u16string(filter->HasModeBits(scope->bit) ? u"in " : u"out ") +
                             win32::Utf8ToUtf16(std::to_string(scope->bit)));
        }
    }
    else
        ShowPane(scope->pane);
    return TRUE;
}
