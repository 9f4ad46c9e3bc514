// CMultiplePropertyPickerDialog: the fields dialog (template 225) the
// captions dialog inserts placeholders with: the metadata fields in their
// groups as a tree, each field picked by its box; OK gives the picked fields
// in the tree's order as (group, tag) pairs.
//
//     CMultiplePropertyPickerDialog picker(dataManager, parent);
//     if (picker.DoModal() == IDOK)
//         CMetadataUtility::FormatFieldList(text, handler, picker.groups, picker.tags);
//
// User-interface thread; one run on the stack.
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Products/Lumio/browse/PropertyPickerTree.h"

#include <memory>
#include <vector>

class CDataManager;
class CMetadataHandler;

class CMultiplePropertyPickerDialog : public CDialog, public IMultiplePropertyPickerController
{
public:
    enum : UINT
    {
        IDD = 225,
        kTree = 3010,
    };

    CMultiplePropertyPickerDialog(CDataManager* dataManager, CWnd* parent);
    ~CMultiplePropertyPickerDialog() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    CMultiplePropertyPickerDialogTree& GetTree() { return tree; }
    // A field's tree item; null when the tree does not offer it.
    HTREEITEM FindField(int tag);

    // The fields picked, by OK: the i-th field is tags[i] of groups[i].
    std::vector<int> groups, tags;

    // ---- IMultiplePropertyPickerController ----
    void OnPickerSelectionChanged() override {}
    // Fields only; the groups' items hold them.
    BOOL CanPickItem(HTREEITEM item) override;
    void OnPickerItemPicked(HTREEITEM) override {}
    void RemoveSelectedLines() override {}
    void ReturnLineToTree(int) override {}
    void OnPickerTreeChanged() override {}

private:
    struct Field
    {
        int group = -1, tag = -1;
    };
    void BuildTree(int group, HTREEITEM parent);

    CMultiplePropertyPickerDialogTree tree;
    CDataManager* dataManager = nullptr;
    CMetadataHandler* handler = nullptr;
    std::vector<std::unique_ptr<Field>> fields;
};
