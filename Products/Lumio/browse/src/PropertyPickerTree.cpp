#include "Products/Lumio/browse/PropertyPickerTree.h"

#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Window.h"

namespace
{
// The pictures of the pick states in the tree's image list.
constexpr int kUnpickedPicture = 0;
constexpr int kPickedPicture = 1;
constexpr int kNoPicture = -1;

int PictureOf(int stateImage)
{
    switch (stateImage)
    {
    case CMultiplePropertyPickerDialogTree::kUnpicked: return kUnpickedPicture;
    case CMultiplePropertyPickerDialogTree::kPicked: return kPickedPicture;
    default: return kNoPicture;
    }
}
} // namespace

void CMultiplePropertyPickerDialogTree::Attach(IMultiplePropertyPickerController* owner)
{
    controller = owner;
    if (m_hWnd && !boxes.GetSafeHandle())
        MakeBoxes();
}

void CMultiplePropertyPickerDialogTree::MakeBoxes()
{
    if (!boxes.Create(kBoxSize, kBoxSize, ILC_COLOR24, 2, 0))
        return;
    HDC screen = ::GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    for (UINT state : {UINT(0), UINT(DFCS_CHECKED)})
    {
        HBITMAP picture = CreateCompatibleBitmap(screen, kBoxSize, kBoxSize);
        HGDIOBJ old = SelectObject(dc, picture);
        RECT box{0, 0, kBoxSize, kBoxSize};
        FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
        RECT inner{2, 2, kBoxSize - 2, kBoxSize - 2};
        DrawFrameControl(dc, &inner, DFC_BUTTON, DFCS_BUTTONCHECK | state);
        SelectObject(dc, old);
        ImageList_Add(boxes.GetSafeHandle(), picture, nullptr);
        DeleteObject(picture);
    }
    DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    SetImageList(&boxes, TVSIL_NORMAL);
}

HTREEITEM CMultiplePropertyPickerDialogTree::GetNextItem(HTREEITEM item) const
{
    if (!item)
        return GetRootItem();
    if (HTREEITEM child = GetChildItem(item))
        return child;
    for (HTREEITEM at = item; at; at = GetParentItem(at))
        if (HTREEITEM next = GetNextSiblingItem(at))
            return next;
    return nullptr;
}

void CMultiplePropertyPickerDialogTree::GetPickedItems(std::vector<HTREEITEM>& out) const
{
    out.clear();
    for (HTREEITEM item = GetNextItem(nullptr); item; item = GetNextItem(item))
        if (GetStateImage(item) == kPicked)
            out.push_back(item);
}

int CMultiplePropertyPickerDialogTree::GetStateImage(HTREEITEM item) const
{
    return int((GetItemState(item, kStateImageMask) & kStateImageMask) >> kStateImageShift);
}

void CMultiplePropertyPickerDialogTree::SetStateImage(HTREEITEM item, int stateImage)
{
    TVITEMW tv{};
    tv.mask = TVIF_HANDLE | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    tv.hItem = item;
    tv.state = UINT(stateImage) << kStateImageShift;
    tv.stateMask = kStateImageMask;
    tv.iImage = tv.iSelectedImage = PictureOf(stateImage);
    SetItem(&tv);
}

BOOL CMultiplePropertyPickerDialogTree::TogglePick(HTREEITEM item)
{
    if (!item || !controller || !controller->CanPickItem(item))
        return FALSE;
    SetStateImage(item, GetStateImage(item) == kPicked ? kUnpicked : kPicked);
    controller->OnPickerItemPicked(item);
    return TRUE;
}

LRESULT CMultiplePropertyPickerDialogTree::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
    {
        TVHITTESTINFO hit{};
        hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        HitTest(&hit);
        // The box is the item's picture.
        if (hit.hItem && (hit.flags & TVHT_ONITEMICON))
        {
            const LRESULT result = CTreeCtrl::WindowProc(message, wParam, lParam);
            TogglePick(hit.hItem);
            return result;
        }
        break;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE)
        {
            TogglePick(GetSelectedItem());
            return 0;
        }
        break;
    case WM_CHAR:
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
    if (message == WM_NOTIFY && controller)
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->code == TVN_SELCHANGEDW)
            controller->OnPickerSelectionChanged();
    }
    return CTreeCtrl::OnChildNotify(message, wParam, lParam, pResult);
}
