// CPropertyPickerDialog: the column picker of a file list's details view
// (template 102). It works as the ordered tag picker (GenericPropertyPicker
// Dialog.h) over the column set of a file-list option group: the list shows
// the current columns the tree offers in their display order; OK writes the
// table (always starting with the anchor column, tag 4 of group 1, which can
// never be removed), the display order following the list and the widths of
// the surviving columns (100 for a new one). Reset shows the fields with
// usage bit 0x01 in field order. Cancel writes nothing.
//
//     CPropertyPickerDialog picker(dataManager, options.GetFileListOptions(), this);
//     if (picker.DoModal() == IDOK)
//         TakeTheNewColumns();
//
// Each access to the option group holds its lock for that one call.
#pragma once

#include "Common/foundation/RefCountPtr.h"
#include "Products/Lumio/properties/GenericPropertyPickerDialog.h"

class CFileListOptions;

class CPropertyPickerDialog : public CGenericPropertyPickerDialog
{
public:
    static constexpr int kAnchorGroup = 1;
    static constexpr int kAnchorTag = 4;
    static constexpr DWORD kColumnUsage = 0x01;
    static constexpr int kNewColumnWidth = 100;
    static constexpr UINT kColumnTitleText = 252;

    CPropertyPickerDialog(CDataManager* dataManager, LockedRefCountPtr<CFileListOptions> options, CWnd* parent);
    ~CPropertyPickerDialog() override;

    void OnOK() override;
    void Reset() override;
    // The anchor column stays.
    BOOL RemoveListItem(int row) override;

    static bool IsAnchor(const ItemDataStruct* record);

protected:
    bool OffersTag(int tag) const override;
    void PlaceOfferedField(ItemDataStruct* record, HTREEITEM groupNode) override;
    bool CanRemoveSelection() const override;
    CString ColumnTitle() const override;
    void LoadList() override;

private:
    bool IsCurrentColumn(int group, int tag) const;

    LockedRefCountPtr<CFileListOptions> options;
    // Records of current columns, borrowed from `records` while the dialog opens.
    std::vector<ItemDataStruct*> staging;
};
