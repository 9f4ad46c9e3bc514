/*
 * Turns a tree control into a pick list whose items are ticked by a click on the box or by Space,
 * while the selection stays where it is. The tick lives in the item's state image, so the tree
 * itself is the record of what is ticked, and tickCount mirrors how many. SetCheck changes the two
 * together and tells the controller whether anything is ticked. The free functions at the end read
 * the ticks back in display order.
 */
#include "Products/Lumio/browse/PropertyPickerTree.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Window.h"

namespace
{
// The state image number sits in bits 12 to 15 of the item state, so a masked state of 0x2000
// gives image 2.
constexpr int kStateShift = 12;
constexpr int kGrowBy = 1;

// Draws the two boxes where the program's bitmap is missing (a test without
// the language resources): images 2 and 3 as the bitmap has them.
void DrawStateImages(CImageList& images, int size)
{
    if (!images.Create(size, size, ILC_COLOR24, 4, kGrowBy))
        return;
    HDC screen = ::GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Images are numbered from 0 in the order they are added, so the checked box becomes image 2.
    // A state image number of 0 means no image, so the first picture just fills its place.
    for (UINT state : {UINT(0), UINT(0), UINT(DFCS_CHECKED), UINT(0)})
    {
        HBITMAP picture = CreateCompatibleBitmap(screen, size, size);
        HGDIOBJ old = SelectObject(dc, picture);
        RECT box{0, 0, size, size};
        FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
        RECT inner{2, 2, size - 2, size - 2};
        DrawFrameControl(dc, &inner, DFC_BUTTON, DFCS_BUTTONCHECK | state);
        // The bitmap must leave the device context before the image list reads it. ImageList_Add
        // copies the pixels, so the bitmap can then be deleted.
        SelectObject(dc, old);
        ImageList_Add(images.GetSafeHandle(), picture, nullptr);
        DeleteObject(picture);
    }
    DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
}
} // namespace

void CMultiplePropertyPickerDialogTree::MakeStateImages()
{
    stateImages.DeleteImageList();
    if (!stateImages.Create(kBitmapStateImages, kStateImageWidth, kGrowBy, kMaskColour))
        DrawStateImages(stateImages, kStateImageWidth);
    SetImageList(&stateImages, TVSIL_STATE);
}

void CMultiplePropertyPickerDialogTree::AttachController(IMultiplePropertyPickerController* owner)
{
    if (m_hWnd)
    {
        MakeStateImages();
        HDC dc = ::GetDC(m_hWnd);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
        TEXTMETRICW metrics{};
        if (GetTextMetricsW(dc, &metrics) && metrics.tmHeight > GetItemHeight())
            SetItemHeight(SHORT(metrics.tmHeight));
        SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
    }
    // The count restarts at 0 without looking at the items, so attach the controller while nothing
    // is ticked.
    tickCount = 0;
    controller = owner;
}

int CMultiplePropertyPickerDialogTree::GetStateImage(HTREEITEM item) const
{
    return int((GetItemState(item, TVIS_STATEIMAGEMASK) & TVIS_STATEIMAGEMASK) >> kStateShift);
}

BOOL CMultiplePropertyPickerDialogTree::IsChecked(HTREEITEM item) const { return GetStateImage(item) == kTicked; }

void CMultiplePropertyPickerDialogTree::SetCheck(HTREEITEM item, BOOL ticked)
{
    SetItemState(item, INDEXTOSTATEIMAGEMASK(ticked ? kTicked : kUnticked), TVIS_STATEIMAGEMASK);
    // The count moves by one per call whatever the item showed before, so a caller must pass a
    // real change, as Toggle does. Unticking the last item takes the count from 1 to 0, and the
    // controller hears false.
    tickCount += ticked ? 1 : -1;
    if (controller)
        controller->OnCheckedCountChanged(tickCount > 0);
}

void CMultiplePropertyPickerDialogTree::Toggle(HTREEITEM item) { SetCheck(item, !IsChecked(item)); }

LRESULT CMultiplePropertyPickerDialogTree::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
    {
        TVHITTESTINFO hit{};
        hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        HitTest(&hit);
        if (hit.hItem && (hit.flags & TVHT_ONITEMSTATEICON))
        {
            Toggle(hit.hItem);
            return 0;
        }
        // The plus or minus button goes to the base class, which opens or closes the branch.
        if (hit.hItem && (hit.flags & TVHT_ONITEMBUTTON))
            break;
        // Anywhere else the click is swallowed: a label neither selects nor edits.
        return 0;
    }
    case WM_KEYDOWN:
    {
        HTREEITEM caret = GetSelectedItem();
        if (!caret)
        {
            if (wParam == VK_SPACE)
                return 0;
            break;
        }
        const BOOL allowed = controller && controller->CanCheckItem(caret);
        if (wParam == VK_SPACE && allowed)
        {
            Toggle(caret);
            return 0;
        }
        break;
    }
    case WM_CHAR:
        // Space is the tick key, never a search letter.
        if (wParam == u' ')
            return 0;
        break;
    default: break;
    }
    return CTreeCtrl::WindowProc(message, wParam, lParam);
}

BOOL CMultiplePropertyPickerDialogTree::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam,
                                                      LRESULT* pResult)
{
    if (message == WM_NOTIFY)
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->code == TVN_SELCHANGINGW)
        {
            // The selection never moves: neither mouse, keys nor code move it.
            if (pResult)
                *pResult = TRUE;
            return TRUE;
        }
        if (header && header->code == TVN_SELCHANGEDW)
        {
            if (controller)
                controller->OnTreeSelectionChanged(reinterpret_cast<const NMTREEVIEWW*>(lParam)->itemNew.hItem);
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
    }
    return CTreeCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

// With A holding B and C, and D beside A, the order is A, B, C, D. From C there is neither child
// nor sibling, so the loop climbs to A and finds D.
HTREEITEM GetNextTreeItemPreorder(const CTreeCtrl& tree, HTREEITEM item)
{
    if (!item)
        return nullptr;
    if (HTREEITEM child = tree.GetChildItem(item))
        return child;
    for (HTREEITEM at = item; at; at = tree.GetParentItem(at))
        if (HTREEITEM next = tree.GetNextSiblingItem(at))
            return next;
    return nullptr;
}

// The search starts after the given item and leaves that item untested, so the result can be
// passed back in to go on.
HTREEITEM GetNextCheckedItem(const CMultiplePropertyPickerDialogTree& tree, HTREEITEM item)
{
    for (HTREEITEM at = GetNextTreeItemPreorder(tree, item); at; at = GetNextTreeItemPreorder(tree, at))
        if (tree.IsChecked(at))
            return at;
    return nullptr;
}

HTREEITEM GetFirstCheckedItem(const CMultiplePropertyPickerDialogTree& tree)
{
    HTREEITEM first = tree.GetRootItem();
    // The root is tested here because GetNextCheckedItem skips its start.
    if (!first || tree.IsChecked(first))
        return first;
    return GetNextCheckedItem(tree, first);
}

void CollectCheckedItems(const CMultiplePropertyPickerDialogTree& tree, std::vector<HTREEITEM>& list)
{
    // Items are appended; what the list held before stays.
    for (HTREEITEM item = GetFirstCheckedItem(tree); item; item = GetNextCheckedItem(tree, item))
        list.push_back(item);
}
