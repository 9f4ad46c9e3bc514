// CBaseTreeCtrl: the base of every tree control of the program (the folder,
// favourites, private-folder and check-box folder trees, the category
// trees). A tree-view control with a two-way map between its items and the
// model records behind them, a multiple selection of its own (Ctrl-click,
// Shift-click and a toggle mode) reported to the parent as TVN_SELCHANGEDW,
// a busy count (the wait cursor while it is above 0), and yes/no queries
// through which subclasses say which items may be clicked and selected.
//
// The four deferred operations of the folder model (expand, mark selected,
// make the caret, select easily) execute on a CBaseTreeCtrl.
//
// Threads: the user-interface thread, except EndBusy, which a folder model's
// refresh thread also calls (the count is atomic), and the record map's
// operations, which a folder model's worker calls for a removed node (the
// map has its own lock).
#pragma once

#include "Platform/mfc/Collections.h"
#include "Platform/mfc/TreeCtrl.h"
#include "Products/Lumio/browse/FolderTree.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

class CBaseTreeCtrl : public CTreeCtrl
{
public:
    // TVN_SELCHANGEDW actions of the multiple selection.
    static constexpr UINT kActionToggle = 8;
    static constexpr UINT kActionCtrlOrShift = 16;

    explicit CBaseTreeCtrl(CWnd* owner = nullptr);
    ~CBaseTreeCtrl() override = default;

    virtual BOOL IsSelectableItem(HTREEITEM item) { return item != nullptr; }
    virtual BOOL IsMultiRowItem(HTREEITEM) { return FALSE; }
    virtual int GetMultiRowCount() { return 1; }
    virtual int ExpandAll(HTREEITEM item);
    virtual void OnHotItemChanged(HTREEITEM, HTREEITEM) {}
    virtual void RedrawOwner();
    virtual BOOL CanClickItem(HTREEITEM) { return TRUE; }
    virtual BOOL CanSelectItem(HTREEITEM) { return TRUE; }

    void SetEditLabels(BOOL flag);
    void EnableDragDrop(BOOL flag);
    DWORD_PTR GetItemData(HTREEITEM item) const { return item ? CTreeCtrl::GetItemData(item) : 0; }
    HTREEITEM GetItemForHandle(void* record) const;
    void MapRecord(void* record, HTREEITEM item);
    void UnmapRecord(void* record);
    void ClearRecordMap();
    BOOL IsItemSelected(HTREEITEM item) const;
    void AddToSelection(HTREEITEM item);
    void AddRecordToSelection(void* record);
    void RemoveFromSelection(HTREEITEM item);
    void ClearSelection() { selection.RemoveAll(); }
    // The selected items in the map's order.
    void GetSelectedItems(std::vector<HTREEITEM>& out) const;
    void SetCaretItem(HTREEITEM item) { caretItem = item; }
    HTREEITEM GetCaretItem() const { return caretItem; }
    CWnd* GetOwnerPane() const { return owner; }
    void BeginBusy() { ++busy; }
    void EndBusy();
    void ResetBusy() { busy.store(0); }
    int GetBusyCount() const { return busy.load(); }
    // The drop-highlighted item, else the caret; null when it has no data.
    HTREEITEM GetTargetItem(DWORD_PTR& data) const;
    // TVIS_CUT off the item (the first root when null) and its descendants.
    void ClearCutMarks(HTREEITEM item);
    HTREEITEM GetDropHighlightItem() const { return GetDropHilightItem(); }
    HTREEITEM ItemAtRow(int row);
    int ClickItem(HTREEITEM item, BOOL toggle);
    int ClickRow(int row, BOOL toggle) { return ClickItem(ItemAtRow(row), toggle); }
    void SelectRange(HTREEITEM from, HTREEITEM to, BOOL clearFirst);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void NotifySelectionChanged(HTREEITEM item, UINT action);

private:
    // The record-to-item map has a lock of its own: a folder model's worker
    // drops a removed node's pair while the window thread may be reading.
    // A hash map that grows: a folder of 10,000 sub-folders looks up its
    // parent item once per inserted child.
    mutable std::mutex mapLock;
    std::unordered_map<void*, HTREEITEM> recordToItem;
    CMapPtrToPtr selection{10};
    CWnd* owner;
    HTREEITEM hotItem = nullptr;
    std::atomic<int> busy{0};
    HTREEITEM caretItem = nullptr;
};

// The folder model's deferred operations.
class ExpandFolderOperation : public IFolderOperation
{
public:
    void Execute(CBaseTreeCtrl* control, HTREEITEM item) override;
};

class SetFolderItemSelectedOperation : public IFolderOperation
{
public:
    void Execute(CBaseTreeCtrl* control, HTREEITEM item) override;
};

class SelectFolderItemOperation : public IFolderOperation
{
public:
    void Execute(CBaseTreeCtrl* control, HTREEITEM item) override;
};

class EasySelectFolderOperation : public IFolderOperation
{
public:
    EasySelectFolderOperation(int keepSelection, int makeCaret) : keepSelection(keepSelection), makeCaret(makeCaret)
    {
    }
    void Execute(CBaseTreeCtrl* control, HTREEITEM item) override;
    int keepSelection;
    int makeCaret;
};
