/*
 * Keeps a snapshot of a file list's selection and of two panes beside it: Capture fills it from a
 * controller, and Restore applies it to one.
 */
#include "Products/Lumio/browse/FolderBrowseState.h"

#include "Common/ui/BasePane.h"
#include "Products/Lumio/browse/TocPane.h"
#include "Products/Lumio/browse/WrapperWnd.h"

#include <vector>

void FolderBrowseState::Reset(BOOL restore)
{
    selection = CFileListController::SelectionRecord{};
    selectiveBrowsingPaneState = 0;
    tocPaneState = 0;
    empty = TRUE;
    restoreSelection = restore;
}

void FolderBrowseState::Capture(CFileListController& controller)
{
    controller.SaveSelection(&selection);
    // Zeroed first, so a missing wrapper or pane leaves 0 here and not the value of an earlier
    // capture.
    selectiveBrowsingPaneState = 0;
    tocPaneState = 0;
    if (CWrapperWnd* wrapper = controller.GetWrapper())
    {
        const WrapperParts& parts = wrapper->GetParts();
        if (parts.selectiveBrowsingPane)
            selectiveBrowsingPaneState = parts.selectiveBrowsingPane->IsAutoHide() ? 1 : 0;
        if (parts.tocPane)
            tocPaneState = parts.tocPane->GetPaneState();
    }
    empty = FALSE;
    restoreSelection = TRUE;
}

// Neither empty nor restoreSelection is tested here, so that is left to the caller: after Reset,
// both panes would be put to state 0.
void FolderBrowseState::Restore(CFileListController& controller, BOOL merge)
{
    // Merging hands the whole record to the controller; otherwise its ids are selected directly,
    // after any pending selection is dropped.
    if (merge)
        controller.SetSavedSelection(selection);
    else
    {
        controller.ClearPendingSelection();
        const std::vector<LONG> ids(selection.ids.begin(), selection.ids.end());
        controller.SelectEntriesById(ids, selection.focusId);
    }
    CWrapperWnd* wrapper = controller.GetWrapper();
    if (!wrapper)
        return;
    const WrapperParts& parts = wrapper->GetParts();
    if (parts.selectiveBrowsingPane && parts.selectiveBrowsingPane->IsAutoHide() != (selectiveBrowsingPaneState != 0))
        parts.selectiveBrowsingPane->SetAutoHide(selectiveBrowsingPaneState != 0);
    if (parts.tocPane)
    {
        if (parts.tocPane->GetPaneState() != tocPaneState)
            parts.tocPane->SetPaneState(tocPaneState);
        // Runs even when the pane state already matched.
        parts.tocPane->UpdateInfoPane();
    }
}
