// The browser's burn-basket commands (BurnBasketCommands.h).
#include "Products/Lumio/browser/BurnBasketCommands.h"

#include "Platform/windows/Window.h"
#include "Common/items/DirEntry.h"
#include "Products/Lumio/browser/BrowserFrame.h"

#include <algorithm>
#include <iterator>

CBrowserBurnCommands::CBrowserBurnCommands(const BrowserBurnCommandsOptions& options)
    : frame(*options.frame), next(options.next)
{
}

// Decides which commands OnCmdMsg keeps from the next target. A new basket command has to be added
// here, or neither Run nor Update will see it.
bool CBrowserBurnCommands::IsBurnCommand(UINT id)
{
    switch (id)
    {
    case kAddToBurnBasket:
    case kNewFolder:
    case kRemove:
    case kRename:
    case kChooseDetails:
    case kCustomOrder:
    case kPickSortField:
    case kSortAscending:
    case kSortDescending:
    case kLeaveCustomOrder:
    case kUserSortField:
    case kRemoveAllInFolder:
    case kRemoveFolder:
    case kEmptyBasket: return true;
    default: return (id >= kViewFirst && id <= kViewLast) || (id >= kArrangeFirst && id <= kArrangeLast);
    }
}

// True for a selection that is not empty and holds only entries that can be burnt. One library,
// computer, network or null entry rules out the whole selection; it is not filtered.
bool CBrowserBurnCommands::CanBurn(const CDirRefTable& entries)
{
    if (entries.GetCount() == 0)
        return false;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        const DirEntryRefCountPtr& entry = entries.GetAt(i);
        if (entry.IsNull() || entry->IsLibrary() || entry->IsLibrariesEntry() || entry->IsComputerEntry() ||
            entry->IsNetworkEntry())
            return false;
    }
    return true;
}

// Null both when the frame has no such pane and when the pane is not a burn basket, so callers
// need a single check.
IBurnBasketPane* CBrowserBurnCommands::GetBasket() const
{
    return dynamic_cast<IBurnBasketPane*>(frame.GetPane(CBrowserFrame::kBurnBasket));
}

// A call with handlerInfo only asks who handles the command, so it is passed on and nothing runs.
// For the two codes handled here the answer is TRUE, even if there is no basket to act on.
BOOL CBrowserBurnCommands::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    if (!IsBurnCommand(id) || handlerInfo || (code != CN_COMMAND && code != int(CN_UPDATE_COMMAND_UI)))
        return next && next->OnCmdMsg(id, code, extra, handlerInfo);
    if (code == CN_COMMAND)
        Run(id);
    else if (auto* ui = static_cast<CCmdUI*>(extra))
        Update(id, *ui);
    return TRUE;
}

void CBrowserBurnCommands::Run(UINT id)
{
    IBurnBasketPane* basket = GetBasket();
    if (!basket)
        return; // no burn basket: nothing
    switch (id)
    {
    case kAddToBurnBasket:
    {
        // The selection is read before the pane is shown, so a change of focus or active list
        // caused by showing it can't alter what is added. It is tested again here because a
        // command can arrive without its state having been asked for.
        const CDirRefTable entries = frame.ActiveListSelection();
        if (!CanBurn(entries))
            return;
        // Shown first when hidden, as its pane toggle does.
        if (!frame.IsPaneVisible(CBrowserFrame::kBurnBasket))
            ::SendMessageW(frame.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(CBrowserFrame::kBurnBasket, 0), 0);
        basket->AddEntries(entries);
        return;
    }
    case kRemove:
        if (basket->HasRemovableSelection())
            basket->RemoveSelection();
        return;
    case kSortAscending:
    case kSortDescending:
        // Ascending and descending mean nothing while the user's own order is in force; Update
        // disables both for the same reason.
        if (basket->IsCustomOrder())
            return;
        basket->SetSortReverse(id == kSortDescending);
        basket->Resort();
        return;
    case kCustomOrder: return; // the basket takes no action for it
    default: basket->OnCommand(id); return;
    }
}

// Sets the state of each item so that it matches what Run would do. Without a basket the view and
// arrange items stay enabled but unmarked, while those that depend on its content are disabled.
void CBrowserBurnCommands::Update(UINT id, CCmdUI& ui)
{
    IBurnBasketPane* basket = GetBasket();
    const bool custom = basket && basket->IsCustomOrder();
    if (id >= kViewFirst && id <= kViewLast)
    {
        ui.Enable(TRUE);
        // The ID's distance from kViewFirst indexes kViewStyles, so that table needs one entry for
        // each ID of the range, in the same order.
        ui.SetRadio(basket && basket->GetViewStyle() == kViewStyles[id - kViewFirst]);
        return;
    }
    if (id >= kArrangeFirst && id <= kArrangeLast)
    {
        ui.Enable(TRUE);
        // The distance from kArrangeFirst is the column number: kArrangeFirst + 2 is marked when
        // sorting by column 2. In custom order no column is marked.
        ui.SetRadio(basket && !custom && basket->GetSortColumn() == int(id - kArrangeFirst));
        return;
    }
    switch (id)
    {
    case kAddToBurnBasket: ui.Enable(basket && CanBurn(frame.ActiveListSelection())); return;
    case kRemove: ui.Enable(basket && basket->HasRemovableSelection()); return;
    case kCustomOrder:
        ui.Enable(custom);
        ui.SetRadio(custom);
        return;
    case kSortAscending:
    case kSortDescending:
        ui.Enable(basket && !custom);
        // The comparison binds tighter than &&, and the ?: takes the whole result. With reverse
        // sorting on, descending gives true == true and is checked, while ascending gives true ==
        // false and is not, so one of the pair is marked whenever a sort direction applies.
        ui.SetCheck(basket && !custom && basket->IsSortReverse() == (id == kSortDescending) ? 1 : 0);
        return;
    case kLeaveCustomOrder: ui.Enable(custom); return;
    case kUserSortField:
        ui.Enable(basket && basket->GetPickedSortField() != 0);
        // Checked only while the picked field is what sorts the basket; a field that is picked but
        // not in use leaves the item enabled and unchecked.
        ui.SetCheck(basket && !custom && basket->GetPickedSortField() != 0 && basket->IsPickedFieldSorting() ? 1 : 0);
        return;
    default: ui.Enable(TRUE); return; // always enabled
    }
}
