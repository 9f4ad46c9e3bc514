/*
 * Lets the user pick several values of one metadata lookup list by moving them between an
 * available and a chosen list. The caller's vector of ids decides at the start which side each
 * value is on. Moves change only the two list controls, each row carrying its id as item data, and
 * OK writes the ids of the chosen side back into the vector.
 */
#include "Products/Lumio/browse/MultiSelectionDlg.h"

#include "Common/items/DataManager.h"
#include "Common/metadata/LookupList.h"
#include "Common/metadata/MetadataCatalog.h"
#include "Common/metadata/MetadataTypes.h"

#include <algorithm>

// The id is joined from its halves: high 1 and low 2 give 0x100000002. The high half is widened
// first, as a 32-bit value cannot be shifted by 32. The vector is kept by pointer and must outlive
// the dialog.
CMultiSelectionDlg::CMultiSelectionDlg(CDataManager* dataManager, DWORD listIdLow, DWORD listIdHigh,
                                       std::vector<DWORD>* chosen, CWnd* parent)
    : CDialog(kTemplate, parent), dataManager(dataManager),
      listId(static_cast<INT64>((static_cast<ULONGLONG>(listIdHigh) << 32) | listIdLow)), chosen(chosen)
{
}

BOOL CMultiSelectionDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    available.SubclassWindow(::GetDlgItem(m_hWnd, kAvailableList));
    chosenList.SubclassWindow(::GetDlgItem(m_hWnd, kChosenList));
    for (CListCtrl* list : {&available, &chosenList})
    {
        RECT client;
        list->GetClientRect(&client);
        list->InsertColumn(0, u"", LVCFMT_LEFT, client.right - client.left);
    }
    std::vector<CMetaLookupItemRec> items;
    IMetadataCatalog* catalog = dataManager ? dataManager->GetMetadataCatalog() : nullptr;
    // A failed request may have left some items behind; they are dropped, so both lists stay
    // empty.
    if (catalog && catalog->GetLookupListItemList(listId, items) != CatalogRequestDone)
        items.clear();
    for (const CMetaLookupItemRec& item : items)
    {
        const DWORD low = static_cast<DWORD>(static_cast<ULONGLONG>(item.itemId) & 0xFFFFFFFFu);
        // The vector holds 32-bit ids, so only an item whose high half is zero can match.
        // Otherwise 0x100000005 would pass for 5.
        const bool highIsZero = (static_cast<ULONGLONG>(item.itemId) >> 32) == 0;
        const bool isChosen =
            highIsZero && chosen && std::find(chosen->begin(), chosen->end(), low) != chosen->end();
        CListCtrl& list = isChosen ? chosenList : available;
        const int at = list.InsertItem(list.GetItemCount(), item.value.GetText() ? item.value.GetText() : u"");
        list.SetItemData(at, low);
    }
    UpdateButtons();
    return TRUE;
}

void CMultiSelectionDlg::UpdateButtons()
{
    ::EnableWindow(::GetDlgItem(m_hWnd, kAddButton), available.GetSelectedCount() > 0);
    ::EnableWindow(::GetDlgItem(m_hWnd, kRemoveButton), chosenList.GetSelectedCount() > 0);
}

// Moved rows go to the end of the other list in their old order. Text and id are read before the
// row is deleted.
void CMultiSelectionDlg::MoveSelected(CListCtrl& from, CListCtrl& to)
{
    // Deleting row i moves the next row into its place, so the search resumes after i - 1. With
    // rows 1 and 2 selected, the old row 2 is found at 1.
    for (int i = from.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = from.GetNextItem(i - 1, LVNI_SELECTED))
    {
        const CString text = from.GetItemText(i, 0);
        const DWORD_PTR data = from.GetItemData(i);
        from.DeleteItem(i);
        const int at = to.InsertItem(to.GetItemCount(), text.GetString());
        to.SetItemData(at, data);
    }
}

void CMultiSelectionDlg::Add()
{
    MoveSelected(available, chosenList);
    UpdateButtons();
}

void CMultiSelectionDlg::Remove()
{
    MoveSelected(chosenList, available);
    UpdateButtons();
}

void CMultiSelectionDlg::OnOK()
{
    if (chosen)
    {
        // Rewritten in the order of the chosen list, and only on OK.
        chosen->clear();
        for (int i = 0; i < chosenList.GetItemCount(); ++i)
            chosen->push_back(static_cast<DWORD>(chosenList.GetItemData(i)));
    }
    CDialog::OnOK();
}

LRESULT CMultiSelectionDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY)
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->code == LVN_ITEMCHANGED &&
            (header->idFrom == static_cast<UINT_PTR>(kAvailableList) ||
             header->idFrom == static_cast<UINT_PTR>(kChosenList)))
            UpdateButtons();
    }
    else if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
    {
        if (LOWORD(wParam) == kAddButton)
        {
            Add();
            return 0;
        }
        if (LOWORD(wParam) == kRemoveButton)
        {
            Remove();
            return 0;
        }
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
