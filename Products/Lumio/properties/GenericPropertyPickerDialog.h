// The two-pane property pickers: a check tree of the metadata groups with
// the properties still available at the left, an ordered list of the chosen
// ones at the right (control 52, made over the placeholder 3015), with Add
// (3005: the ticked properties after the selected row, or at the end),
// Remove (3006, the list's Delete key, a double-click on a row: back under
// the property's group, which is made again when it went, groups 6 to 20
// under group 4), Up (3016), Down (3017) and Reset (3004).
//
// CGenericPropertyPickerDialog (template 102) is the plainest of them, the
// ordered tag picker: a list of tags in, the chosen tags out.
//
//     CGenericPropertyPickerDialog picker(dataManager, {.chosen = current, .defaults = &defaults,
//                                                       .showReset = TRUE, .parent = this});
//     if (picker.DoModal() == IDOK)
//         picker.GetSelectedTags(current);
//
// The column picker (PropertyPickerDialog.h) and the custom-properties
// picker (CustomPropsPickerDlg.h) derive from it and change what their
// parts do through the virtual steps below. Every record (`ItemDataStruct`)
// behind a tree node or list row belongs to the dialog; the node or row
// holds a plain pointer to it, and the property's record travels with it
// between tree and list. All are freed when the dialog's windows go.
// User-interface thread only.
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/ListCtrl.h"
#include "Platform/mfc/String.h"
#include "Products/Lumio/browse/PropertyPickerTree.h"

#include <memory>
#include <utility>
#include <vector>

class CDataManager;
class CMetadataHandler;
class MetadataField;

// The record behind a tree node or list row: a group node has no field.
struct ItemDataStruct
{
    virtual ~ItemDataStruct() = default;
    // Both by field order (MetadataField::GetOrder); false when either has
    // no field.
    virtual bool IsLess(const ItemDataStruct& other) const;
    virtual bool IsEqual(const ItemDataStruct& other) const;

    int group = 0;
    MetadataField* field = nullptr;
    CString text;
};

// The chosen properties: a report list without heading whose Delete key and
// double-click go to the controller.
class CPropertyPickerListCtrl : public CListCtrl
{
public:
    explicit CPropertyPickerListCtrl(IMultiplePropertyPickerController* controller) : controller(controller) {}
    ItemDataStruct* GetRecord(int row) const { return reinterpret_cast<ItemDataStruct*>(GetItemData(row)); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    IMultiplePropertyPickerController* controller;
};

// Whether a list's item-changed notice is one the pickers care for: a row
// whose selected or focused state changed.
bool IsRowSelectionChange(const NMHDR* header);

struct GenericPropertyPickerOptions
{
    // The tags shown now, in order (copied).
    std::vector<int> chosen;
    // What Reset restores; null: Reset only empties the list. Not owned; it
    // must outlive the dialog.
    const std::vector<int>* defaults = nullptr;
    BOOL showReset = TRUE;
    CWnd* parent = nullptr;
};

class CGenericPropertyPickerDialog : public CDialog, public IMultiplePropertyPickerController
{
public:
    enum : UINT
    {
        IDD = 102,
        kTree = 3010,
        kList = 52,
        kPlaceholder = 3015,
        kTreeLabel = 3011,
        kListLabel = 3012,
        kAddButton = 3005,
        kRemoveButton = 3006,
        kResetButton = 3004,
        kUpButton = 3016,
        kDownButton = 3017,
        kTitleText = 1383,
        kTreeLabelText = 1384,
        kListLabelText = 1385,
    };
    // Group 4 and its family (6 to 20), where a returned property of the
    // family finds its group again.
    static constexpr int kPictureGroup = 4;

    CGenericPropertyPickerDialog(CDataManager* dataManager, const GenericPropertyPickerOptions& options);
    ~CGenericPropertyPickerDialog() override;

    // The chosen tags after IDOK, in row order.
    void GetSelectedTags(std::vector<int>& out) const { out = chosen; }

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The buttons' actions, as their clicks run them.
    void Add();
    void Remove();
    void MoveUp() { MoveSelected(-1); }
    void MoveDown() { MoveSelected(+1); }
    virtual void Reset();
    virtual void UpdateButtons();

    // Moves a leaf into the list at an index (-1: the end), selected; the
    // groups it leaves empty go from the tree.
    void AddTreeItemToList(HTREEITEM leaf, int index);

    CMultiplePropertyPickerDialogTree& GetTree() { return tree; }
    CListCtrl& GetList() { return *list; }
    ItemDataStruct* RecordOf(HTREEITEM item) const;
    ItemDataStruct* RowRecord(int row) const;
    // The tree node of a group (depth first; group 0 never matches) and the
    // first leaf carrying a tag; null when none.
    HTREEITEM FindGroupNode(int group) const;
    HTREEITEM FindLeaf(int tag) const;
    // The selected rows, ascending.
    std::vector<int> SelectedRows() const;

    // ---- IMultiplePropertyPickerController ----
    void OnCheckedCountChanged(BOOL) override { UpdateButtons(); }
    BOOL CanCheckItem(HTREEITEM item) override { return item && !tree.GetChildItem(item); }
    void OnTreeSelectionChanged(HTREEITEM) override { UpdateButtons(); }
    void RemoveSelectedFromList() override { Remove(); }
    // Moves a row back into the tree; FALSE for a row out of range.
    BOOL RemoveListItem(int row) override;
    void OnListSelectionChanged() override { UpdateButtons(); }

protected:
    // For the pickers built on this one: their own template and list.
    CGenericPropertyPickerDialog(UINT templateId, CDataManager* dataManager, CWnd* parent, CListCtrl* ownList);

    // ---- the steps the other pickers change ----
    // Whether the tree offers a tag at all (16, 25, 29, 30, 32-38 never;
    // 28 only with feature 3).
    virtual bool OffersTag(int tag) const;
    virtual ItemDataStruct* MakeRecord(int group, MetadataField* field);
    // An offered property of a group node: here an unticked leaf, and its
    // place among the chosen tags noted.
    virtual void PlaceOfferedField(ItemDataStruct* record, HTREEITEM groupNode);
    // The row text of a leaf moved into the list: the group path, then the
    // property's name.
    virtual CString RowTextOf(HTREEITEM leaf, const ItemDataStruct& record) const;
    // Whether the selection may go back into the tree (Remove, Delete).
    virtual bool CanRemoveSelection() const;
    // Makes the list window over the placeholder's rectangle, with one
    // column of that title.
    virtual void CreateList(const CRect& area);
    virtual CString ColumnTitle() const { return CString(u"Property"); }
    virtual void SetTexts();
    // After the tree is filled (and the noted items placed).
    virtual void LoadList() {}

    // Fills the tree from a group (0: the root) under a parent (null: top).
    void FillTree(int group, HTREEITEM parent);
    // Moves the noted leaves into the list, at their positions in order.
    void PlaceNotedItems();
    HTREEITEM InsertLeaf(HTREEITEM groupNode, ItemDataStruct* record);
    int InsertRow(int index, const CString& text, ItemDataStruct* record, bool selected);
    // The group's node, made again when it is missing.
    HTREEITEM MakeGroupNode(int group);
    CString GroupName(int group) const;
    CString FieldName(const MetadataField* field) const;
    // Frees every record (the dialog's windows are gone or going).
    void FreeRecords();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CMultiplePropertyPickerDialogTree tree;
    CListCtrl* list;
    CDataManager* dataManager;
    CMetadataHandler* handler = nullptr;
    std::vector<int> chosen;
    const std::vector<int>* defaults = nullptr;
    BOOL showReset = TRUE;
    // Leaves of chosen tags and their positions, while the tree is filled.
    std::vector<std::pair<HTREEITEM, int>> noted;
    std::vector<std::unique_ptr<ItemDataStruct>> records;

private:
    void MoveSelected(int step);
    std::unique_ptr<CPropertyPickerListCtrl> ownedList;
};
