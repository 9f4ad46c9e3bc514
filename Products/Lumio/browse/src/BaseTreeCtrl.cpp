#include "Products/Lumio/browse/BaseTreeCtrl.h"

#include "Platform/windows/Input.h"

CBaseTreeCtrl::CBaseTreeCtrl(CWnd* owner) : owner(owner) {}

int CBaseTreeCtrl::ExpandAll(HTREEITEM item)
{
    if (!item)
        return 0;
    Expand(item, TVE_EXPAND);
    for (HTREEITEM c = GetChildItem(item); c; c = GetNextSiblingItem(c))
        if (ItemHasChildren(c))
            ExpandAll(c);
    return 0;
}

void CBaseTreeCtrl::RedrawOwner()
{
    if (owner && owner->GetSafeHwnd())
        owner->Invalidate(FALSE);
}

void CBaseTreeCtrl::SetEditLabels(BOOL flag)
{
    if (GetSafeHwnd())
        ModifyStyle(flag ? 0 : TVS_EDITLABELS, flag ? TVS_EDITLABELS : 0);
}

void CBaseTreeCtrl::EnableDragDrop(BOOL flag)
{
    if (GetSafeHwnd())
        ModifyStyle(flag ? TVS_DISABLEDRAGDROP : 0, flag ? 0 : TVS_DISABLEDRAGDROP);
}

HTREEITEM CBaseTreeCtrl::GetItemForHandle(void* record) const
{
    std::lock_guard<std::mutex> hold(mapLock);
    const auto found = record ? recordToItem.find(record) : recordToItem.end();
    return found == recordToItem.end() ? nullptr : found->second;
}

void CBaseTreeCtrl::MapRecord(void* record, HTREEITEM item)
{
    std::lock_guard<std::mutex> hold(mapLock);
    if (record)
        recordToItem[record] = item;
}

void CBaseTreeCtrl::UnmapRecord(void* record)
{
    std::lock_guard<std::mutex> hold(mapLock);
    if (record)
        recordToItem.erase(record);
}

void CBaseTreeCtrl::ClearRecordMap()
{
    std::lock_guard<std::mutex> hold(mapLock);
    recordToItem.clear();
}

BOOL CBaseTreeCtrl::IsItemSelected(HTREEITEM item) const
{
    void* data = nullptr;
    return item && selection.Lookup(item, data) ? TRUE : FALSE;
}

void CBaseTreeCtrl::AddToSelection(HTREEITEM item)
{
    if (item)
        selection.SetAt(item, reinterpret_cast<void*>(GetItemData(item)));
}

void CBaseTreeCtrl::AddRecordToSelection(void* record) { AddToSelection(GetItemForHandle(record)); }

void CBaseTreeCtrl::RemoveFromSelection(HTREEITEM item)
{
    if (item)
        selection.RemoveKey(item);
}

void CBaseTreeCtrl::GetSelectedItems(std::vector<HTREEITEM>& out) const
{
    out.clear();
    POSITION pos = selection.GetStartPosition();
    while (pos)
    {
        void* key = nullptr;
        void* value = nullptr;
        selection.GetNextAssoc(pos, key, value);
        out.push_back(static_cast<HTREEITEM>(key));
    }
}

void CBaseTreeCtrl::EndBusy()
{
    int now = busy.load();
    while (now > 0 && !busy.compare_exchange_weak(now, now - 1))
    {
    }
}

HTREEITEM CBaseTreeCtrl::GetTargetItem(DWORD_PTR& data) const
{
    HTREEITEM item = GetDropHilightItem();
    if (!item)
        item = GetSelectedItem();
    data = GetItemData(item);
    return data ? item : nullptr;
}

void CBaseTreeCtrl::ClearCutMarks(HTREEITEM item)
{
    if (!item)
        item = GetRootItem();
    if (!item)
        return;
    SetItemState(item, 0, TVIS_CUT);
    for (HTREEITEM c = GetChildItem(item); c; c = GetNextSiblingItem(c))
        ClearCutMarks(c);
}

HTREEITEM CBaseTreeCtrl::ItemAtRow(int row)
{
    int at = 0;
    for (HTREEITEM item = GetFirstVisibleItem(); item; item = GetNextVisibleItem(item))
    {
        const int rows = IsMultiRowItem(item) ? GetMultiRowCount() : 1;
        if (row >= at && row < at + rows)
            return item;
        at += rows;
    }
    return nullptr;
}

void CBaseTreeCtrl::NotifySelectionChanged(HTREEITEM item, UINT action)
{
    CWnd* parent = GetParent();
    if (!parent)
        return;
    NMTREEVIEWW nm{};
    nm.hdr.hwndFrom = GetSafeHwnd();
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = TVN_SELCHANGEDW;
    nm.action = action;
    nm.itemNew.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    nm.itemNew.hItem = item;
    nm.itemNew.state = GetItemState(item, 0xFFFFFFFFu);
    nm.itemNew.lParam = static_cast<LPARAM>(GetItemData(item));
    parent->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

int CBaseTreeCtrl::ClickItem(HTREEITEM item, BOOL toggle)
{
    SetFocus();
    if (!IsSelectableItem(item))
        return 0;
    const bool ctrl = owner && (GetKeyState(VK_CONTROL) & 0x8000);
    const bool shift = owner && (GetKeyState(VK_SHIFT) & 0x8000);
    if (!CanSelectItem(item))
        return 0;
    if (shift && caretItem)
    {
        SelectRange(caretItem, item, !ctrl && !toggle);
    }
    else
    {
        if ((!ctrl && !toggle) || !owner)
            ClearSelection();
        if (IsItemSelected(item))
            RemoveFromSelection(item);
        else
            AddToSelection(item);
    }
    Invalidate(FALSE);
    // The easy-select strip beside the tree shows the selection too.
    RedrawOwner();
    NotifySelectionChanged(item, toggle ? kActionToggle : (ctrl || shift) ? kActionCtrlOrShift : TVC_BYMOUSE);
    return 1;
}

void CBaseTreeCtrl::SelectRange(HTREEITEM from, HTREEITEM to, BOOL clearFirst)
{
    HTREEITEM first = nullptr;
    for (HTREEITEM item = GetRootItem(); item; item = GetNextVisibleItem(item))
        if (item == from || item == to)
        {
            first = item;
            break;
        }
    if (!first)
        return;
    if (clearFirst)
        ClearSelection();
    const HTREEITEM last = first == from ? to : from;
    for (HTREEITEM item = first; item; item = GetNextVisibleItem(item))
    {
        if (IsSelectableItem(item))
            AddToSelection(item);
        if (item == last)
            break;
    }
    caretItem = to;
}

LRESULT CBaseTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SETCURSOR:
        ::SetCursor(LoadCursorW(nullptr, busy.load() > 0 ? IDC_WAIT : IDC_ARROW));
        return 1;
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
        RedrawOwner();
        Invalidate(FALSE);
        break;
    case WM_MOUSEMOVE:
    {
        HTREEITEM now = nullptr;
        if (GetKeyState(VK_CONTROL) & 0x8000)
            now = HitTest(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
        if (now != hotItem)
        {
            HTREEITEM old = hotItem;
            hotItem = now;
            OnHotItemChanged(old, now);
        }
        break;
    }
    case WM_KEYUP:
        if (wParam == VK_CONTROL && hotItem)
        {
            HTREEITEM old = hotItem;
            hotItem = nullptr;
            OnHotItemChanged(old, nullptr);
        }
        break;
    default: break;
    }
    return CTreeCtrl::WindowProc(message, wParam, lParam);
}

BOOL CBaseTreeCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_NOTIFY)
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr->code == TVN_ITEMEXPANDEDW)
            RedrawOwner();
    }
    return CTreeCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- the folder model's deferred operations --------------------------------------------

void ExpandFolderOperation::Execute(CBaseTreeCtrl* control, HTREEITEM item)
{
    if (control && item)
        control->Expand(item, TVE_EXPAND);
}

void SetFolderItemSelectedOperation::Execute(CBaseTreeCtrl* control, HTREEITEM item)
{
    if (control && item)
        control->SetItemState(item, TVIS_SELECTED, TVIS_SELECTED);
}

void SelectFolderItemOperation::Execute(CBaseTreeCtrl* control, HTREEITEM item)
{
    if (!control || !item)
        return;
    control->SelectItem(item);
    control->SetCaretItem(item);
}

void EasySelectFolderOperation::Execute(CBaseTreeCtrl* control, HTREEITEM item)
{
    if (!control || !item)
        return;
    if (!keepSelection)
        control->ClearSelection();
    control->AddToSelection(item);
    if (makeCaret)
    {
        control->SelectItem(item);
        control->SetCaretItem(item);
    }
}
