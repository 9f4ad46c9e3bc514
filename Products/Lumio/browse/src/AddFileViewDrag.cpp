// The add-file view's reordering: a drag that starts on a selected item runs
// inside the view with the mouse captured; each move finds the insertion
// index and marks it with a red bar, the release moves the dragged items in
// front of it. Within 25 pixels of the press in both directions nothing may
// be dropped.
#include "Products/Lumio/browse/AddFileView.h"

#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Window.h"

#include <algorithm>
#include <cstdlib>

namespace
{
constexpr COLORREF kInsertMarkColour = RGB(255, 0, 0);

RECT Bounds(CListCtrl& list, int item)
{
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    list.GetItemRect(item, &r, LVIR_BOUNDS);
    return r;
}
} // namespace

int CAddFileView::InsertionIndexAt(POINT p)
{
    const bool report = GetViewType() == kViewReport;
    // The next item: below in the report view, to the right otherwise.
    auto pastCentre = [&](int item, POINT at) {
        const RECT r = Bounds(*this, item);
        return report ? at.y > (r.top + r.bottom) / 2 : at.x > (r.left + r.right) / 2;
    };
    int hit = HitTest(CPoint(p.x, p.y));
    if (hit >= 0)
        return pastCentre(hit, p) ? (hit + 1 < GetItemCount() ? hit + 1 : -1) : hit;
    // Off an item: half an item spacing to the right, then half higher.
    const SIZE cell = GetCellSize();
    const POINT tries[] = {{p.x + cell.cx / 2, p.y}, {p.x + cell.cx / 2, p.y - cell.cy / 2}};
    for (const POINT& at : tries)
    {
        hit = HitTest(CPoint(at.x, at.y));
        if (hit >= 0)
            return pastCentre(hit, p) ? (hit + 1 < GetItemCount() ? hit + 1 : -1) : hit;
    }
    return -1;
}

RECT CAddFileView::InsertMarkFor(int index)
{
    const int count = GetItemCount();
    if (count == 0)
        return RECT{};
    // Between the item before and the one at the index; after the last
    // item for -1.
    const bool atEnd = index < 0 || index >= count;
    const RECT item = Bounds(*this, atEnd ? count - 1 : index);
    const int x = atEnd ? item.right : item.left;
    return RECT{x - kInsertMarkWidth / 2, item.top, x - kInsertMarkWidth / 2 + kInsertMarkWidth, item.bottom};
}

void CAddFileView::ShowInsertMark(int index)
{
    // Erased by repainting what it covered, caps included.
    if (!IsRectEmpty(&insertMark))
    {
        RECT old = insertMark;
        InflateRect(&old, kInsertMarkCapWidth, kInsertMarkCapHeight);
        InvalidateRect(&old, TRUE);
        insertMark = RECT{};
    }
    insertIndex = index;
    if (index == -2)
        return; // no mark
    insertMark = InsertMarkFor(index);
    if (IsRectEmpty(&insertMark))
        return;
    UpdateWindow();
    HDC dc = ::GetDC(m_hWnd);
    HBRUSH red = CreateSolidBrush(kInsertMarkColour);
    FillRect(dc, &insertMark, red);
    const int mid = (insertMark.left + insertMark.right) / 2;
    const RECT top{mid - kInsertMarkCapWidth / 2, insertMark.top, mid + kInsertMarkCapWidth / 2,
                   insertMark.top + kInsertMarkCapHeight};
    const RECT bottom{mid - kInsertMarkCapWidth / 2, insertMark.bottom - kInsertMarkCapHeight,
                      mid + kInsertMarkCapWidth / 2, insertMark.bottom};
    FillRect(dc, &top, red);
    FillRect(dc, &bottom, red);
    DeleteObject(red);
    ::ReleaseDC(m_hWnd, dc);
}

BOOL CAddFileView::DragOverAt(POINT client)
{
    dropAllowed = std::abs(client.x - pressedAt.x) >= kDropDeadZone ||
                  std::abs(client.y - pressedAt.y) >= kDropDeadZone;
    if (!dropAllowed)
    {
        if (insertIndex != -2)
            ShowInsertMark(-2);
        return FALSE;
    }
    const int index = InsertionIndexAt(client);
    if (index != insertIndex || IsRectEmpty(&insertMark))
        ShowInsertMark(index);
    return TRUE;
}

void CAddFileView::DragLeave()
{
    ShowInsertMark(-2);
    dragging = FALSE;
    dropAllowed = FALSE;
}

void CAddFileView::MoveItemTo(int from, int to)
{
    // The record and its texts go with the item; its place is taken out of
    // the list and put back in front of `to` (the end for -1).
    AddFileItem* record = GetItemRecord(from);
    if (!record)
        return;
    const UINT state = GetItemState(from, LVIS_SELECTED | LVIS_FOCUSED);
    std::vector<CString> texts;
    for (int c = 0; c < kColumnCount; ++c)
        texts.push_back(GetItemText(from, c));
    LVITEMW image{};
    image.mask = LVIF_IMAGE;
    image.iItem = from;
    GetItem(&image);
    // The view owns its records, so the item alone leaves.
    DeleteItem(from);
    int at = to < 0 ? GetItemCount() : (to > from ? to - 1 : to);
    at = std::clamp(at, 0, GetItemCount());
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE | LVIF_STATE;
    item.iItem = at;
    item.pszText = const_cast<LPWSTR>(texts[0].GetString());
    item.lParam = reinterpret_cast<LPARAM>(record);
    item.iImage = image.iImage;
    item.state = state;
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    const int placed = InsertItem(&item);
    for (int c = 1; c < kColumnCount; ++c)
        SetItemText(placed, c, texts[size_t(c)].GetString());
}

BOOL CAddFileView::DropPaths(const std::vector<std::u16string>& paths)
{
    const BOOL allowed = dropAllowed;
    const int target = insertIndex;
    ShowInsertMark(-2);
    if (allowed)
    {
        // In front of the item that was at the insertion index, found again
        // by its record as the moved ones leave their places.
        AddFileItem* before = target >= 0 ? GetItemRecord(target) : nullptr;
        for (const std::u16string& path : paths)
        {
            int from = -1;
            for (int i = 0; i < GetItemCount() && from < 0; ++i)
                if (GetItemRecord(i) && GetItemRecord(i)->workingPath == path)
                    from = i;
            if (from < 0 || GetItemRecord(from) == before)
                continue;
            int to = -1;
            for (int i = 0; before && i < GetItemCount(); ++i)
                if (GetItemRecord(i) == before)
                    to = i;
            MoveItemTo(from, to);
        }
        Invalidate();
    }
    dropAllowed = FALSE;
    dragging = FALSE;
    insertIndex = -1;
    pressedAt = POINT{-1, -1};
    return allowed;
}

bool CAddFileView::OnDragMouse(UINT message, WPARAM wParam, LPARAM lParam)
{
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message)
    {
    case WM_LBUTTONDOWN:
        pressedAt = at;
        pressedItem = HitTest(CPoint(at.x, at.y));
        return false; // the list selects as usual
    case WM_MOUSEMOVE:
        if (!dragging)
        {
            const bool start = (wParam & MK_LBUTTON) && pressedItem >= 0 &&
                               GetItemState(pressedItem, LVIS_SELECTED) &&
                               (std::abs(at.x - pressedAt.x) > GetSystemMetrics(SM_CXDRAG) ||
                                std::abs(at.y - pressedAt.y) > GetSystemMetrics(SM_CYDRAG));
            if (!start)
                return false;
            dragging = TRUE;
            insertIndex = -2;
            SetCapture();
        }
        DragOverAt(at);
        return true;
    case WM_LBUTTONUP:
    {
        pressedItem = -1;
        if (!dragging)
            return false;
        std::vector<std::u16string> paths;
        for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED))
            if (AddFileItem* record = GetItemRecord(i))
                paths.push_back(record->workingPath);
        DragOverAt(at);
        DropPaths(paths);
        ReleaseCapture();
        return true;
    }
    case WM_CAPTURECHANGED:
        if (dragging)
            DragLeave();
        return false;
    default: return false;
    }
}
