// CMultiSelectionDlg: choosing several values of one catalog lookup list
// (the allowed values of a catalog field), as the advanced search's
// criteria do. Two lists side by side, the values still available and the
// values chosen, with Add and Remove between them; OK hands back the
// identifiers of the chosen values in their order, Cancel changes nothing.
// Values come from the data manager's metadata catalog; a list that cannot
// be read gives empty lists. Dialog template 215.
//
// Everything runs on the user-interface thread.
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/ListCtrl.h"

#include <vector>

class CDataManager;

class CMultiSelectionDlg : public CDialog
{
public:
    static constexpr UINT kTemplate = 215;
    static constexpr int kAvailableList = 3806;
    static constexpr int kChosenList = 3807;
    static constexpr int kAddButton = 3808;
    static constexpr int kRemoveButton = 3738;

    // `chosen`: on entry the values shown as chosen, after OK the values chosen.
    CMultiSelectionDlg(CDataManager* dataManager, DWORD listIdLow, DWORD listIdHigh, std::vector<DWORD>* chosen,
                       CWnd* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;

    void Add();
    void Remove();
    void UpdateButtons();
    CListCtrl& GetAvailableList() { return available; }
    CListCtrl& GetChosenList() { return chosenList; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Moves the selected items of one list to the end of the other.
    static void MoveSelected(CListCtrl& from, CListCtrl& to);

private:
    CDataManager* dataManager;
    INT64 listId;
    std::vector<DWORD>* chosen;
    CListCtrl available;
    CListCtrl chosenList;
};
