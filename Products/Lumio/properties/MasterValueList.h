// CMasterMultiValuePickerDialog (template 105): the master list of one
// multi-value tag, the lookup-list items that can be given to files, opened
// by the keyword picker's "Edit List..." (3026). The user adds values (3019
// and 3023), gives them a new text in place (3022, or F2 on the list) and
// deletes them (3018); a value a catalogued file still carries can neither
// get a new text (156) nor be deleted (157); a text holding "," or ";" is
// refused on adding and on renaming alike (1536). Nothing reaches the catalog
// before OK: each change is queued in the order the user made it and OK
// carries the queue out through the tag's CMultiValueOwner, which then holds
// the catalog's values again. Cancel writes nothing.
//
// Every list item's data points to a block holding its value's whole 64-bit
// id (0 for a value added here, until OK adds it); the queued operations
// share those blocks, so an added value renamed or deleted before OK is
// renamed or deleted by the id its addition gets. The dialog owns the blocks.
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/ListCtrl.h"
#include "Platform/mfc/RichEditCtrl.h"
#include "Platform/mfc/String.h"

#include <memory>
#include <string>
#include <vector>

class CDataManager;
class CMultiValueOwner;

class CMasterMultiValuePickerDialog : public CDialog
{
public:
    static constexpr UINT kTemplate = 105;
    // Controls.
    static constexpr int kDelete = 3018;
    static constexpr int kText = 3019;
    static constexpr int kRename = 3022;
    static constexpr int kAdd = 3023;
    static constexpr int kList = 3024;
    static constexpr int kHelp = 9;
    // Posted to itself when a value in use was to get a new text: the box
    // shows once the list's notification has returned.
    static constexpr UINT kShowInUse = WM_USER + 1;
    // Texts (all boxes: caption 1034, MB_OK).
    static constexpr UINT kTextRenameInUse = 156;
    static constexpr UINT kTextDeleteInUse = 157; // %s: the value
    static constexpr UINT kTextNameTaken = 642;
    static constexpr UINT kTextNameEmpty = 643;
    static constexpr UINT kTextCaption = 1034;
    static constexpr UINT kTextAlreadyListed = 1086;
    static constexpr UINT kTextSeparator = 1536;
    static constexpr DWORD kHelpContext = 150;

    struct Options
    {
        CDataManager* dataManager = nullptr;
        CWnd* parent = nullptr;
        int group = 0;
        int tag = 0;
        bool allowEdit = false; // new texts and deletions offered
        CMultiValueOwner* owner = nullptr;
        CString title; // put into the caption
    };
    explicit CMasterMultiValuePickerDialog(Options options);
    ~CMasterMultiValuePickerDialog() override;

    // One queued change.
    struct CUpdateOperation
    {
        enum Kind
        {
            kAddValue = 0,
            kDeleteValue = 1,
            kRenameValue = 2,
        };
        int kind = kAddValue;
        INT64* idBlock = nullptr; // the value's id, shared with its list item
        std::u16string text;      // add and rename
    };

    // What tests read: the list's texts in order, and the queue.
    std::vector<std::u16string> ListTexts() const;
    const std::vector<CUpdateOperation>& Operations() const { return operations; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    INT64* NewBlock(INT64 id);
    INT64* BlockOf(int item) const;
    void AppendItem(const std::u16string& text, INT64* block);
    bool ContainsText(const std::u16string& text, int except) const;
    bool IsFree(INT64 id);
    void AddValue();
    void RenameValue();
    void DeleteValues();
    void UpdateButtons();
    void Tell(UINT text, const std::u16string& value = {});
    // LVN_BEGINLABELEDITW and LVN_ENDLABELEDITW: TRUE refuses the beginning
    // and accepts the end.
    LRESULT OnBeginLabelEdit(int item);
    LRESULT OnEndLabelEdit(int item, const WCHAR* typed);

    CListCtrl list;
    CRichEditCtrl text;
    CDataManager* dataManager;
    std::vector<CUpdateOperation> operations;
    std::vector<std::unique_ptr<INT64>> blocks; // every id block, freed with the dialog
    int group;
    int tag;
    int allowEdit;
    CMultiValueOwner* owner;
    CString title;
};
