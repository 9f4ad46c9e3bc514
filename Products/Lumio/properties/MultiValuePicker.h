// CMultiValuePickerDialog (template 104): assigns the values of one
// multi-value tag (the catalog keywords, tag 22) to the selected files. The
// assigned list (3021) shows the values the files carry now, those only some
// of them carry with image 1 (partial, icon 358), the others with image 0
// (icon 359); the available list (3020) the owner's other values. Values
// move between the lists by the buttons 3025 and 3027, a double click, or
// Delete in the assigned list; "Assign to all" (3453, or the context menu
// 415's 2433 on one partial value) makes a partial value one for every file.
// OK writes the assigned list to every file through the owner: a value still
// partial stays only on the files that had it. "Edit List..." (3026) opens
// the master list of the tag's values (MasterValueList.h).
//
// Each list item keeps its value's whole 64-bit id as its item data.
//
// User-interface thread only.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/ImageList.h"
#include "Platform/mfc/ListCtrl.h"
#include "Platform/mfc/String.h"
#include "Products/Lumio/properties/MultiValueOwner.h"

#include <vector>

class CDataManager;
class IBrowser;

class CMultiValuePickerDialog : public CDialog
{
public:
    static constexpr UINT kTemplate = 104;
    // Controls.
    static constexpr int kAvailable = 3020;
    static constexpr int kAssigned = 3021;
    static constexpr int kAssign = 3025;
    static constexpr int kRemove = 3027;
    static constexpr int kAssignToAll = 3453;
    static constexpr int kMasterList = 3026;
    static constexpr int kHelp = 9;
    static constexpr DWORD kHelpContext = 150;
    static constexpr int kNameText = 10546;
    static constexpr int kFirstHint = 10402;
    static constexpr int kLastHint = 10406;
    // Images of the assigned list.
    static constexpr int kImageAll = 0;     // icon 359
    static constexpr int kImagePartial = 1; // icon 358
    static constexpr UINT kIconAll = 359;
    static constexpr UINT kIconPartial = 358;
    static constexpr UINT kAssignMenu = 415;
    static constexpr UINT kAssignToAllCommand = 2433;

    struct Options
    {
        IBrowser* host = nullptr;
        CDirRefTable entries;
        int group = 0;
        int tag = 0;
        CWnd* parent = nullptr;
        CMultiValueOwner* owner = nullptr;
        bool allowMasterEdit = false;
        CString title;
        CDataManager* dataManager = nullptr; // null: the host's
    };
    explicit CMultiValuePickerDialog(Options options);

    // What tests read: the values of a list in order, "text" or "text*" (partial).
    std::vector<std::u16string> ListTexts(int list) const;
    bool HasPartialValues() const { return partialPresent != 0; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void FillLists();

private:
    void AddItem(CListCtrl& list, int at, const std::u16string& text, INT64 id, int image);
    void MoveSelected(CListCtrl& from, CListCtrl& to);
    void AssignToAll();
    // The master list (template 105); after its OK both lists again from the owner.
    void EditMasterList();
    void UpdateButtons();
    void OnContextMenu(POINT screen);
    int ImageOf(int item) const;

    IBrowser* host;
    CDataManager* dataManager;
    CDirRefTable entries;
    int group;
    int tag;
    CListCtrl availableList;
    CListCtrl assignedList;
    int partialPresent = 0;
    CMultiValueOwner* owner;
    int allowMasterEdit;
    CString title;
    CImageList images;
};
