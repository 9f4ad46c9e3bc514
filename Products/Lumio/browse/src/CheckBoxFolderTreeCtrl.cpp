#include "Products/Lumio/browse/CheckBoxFolderTreeCtrl.h"

#include "Common/items/DirEntry.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/Resource.h"

namespace
{
constexpr COLORREF kCheckMaskColour = RGB(255, 255, 255);
constexpr int kCheckImageSize = 16;

// An entry excluded from the catalog, itself or through its ancestors.
bool IsExcludedEntry(const DirEntryRefCountPtr& entry)
{
    return !entry.IsNull() && entry->IsExcluded(FALSE, TRUE);
}
} // namespace

CCheckBoxFolderTreeCtrl::CCheckBoxFolderTreeCtrl(const Options& options, int firstState, int secondState)
    : CBaseFolderTreeCtrl(options), firstState(firstState), secondState(secondState)
{
}

CCheckBoxFolderTreeCtrl::~CCheckBoxFolderTreeCtrl()
{
    if (stateImages)
        ImageList_Destroy(stateImages);
}

HIMAGELIST CCheckBoxFolderTreeCtrl::CreateStateImages()
{
    HBITMAP bitmap = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kBitmapStateImages));
    if (!bitmap)
        return nullptr;
    if (stateImages)
        ImageList_Destroy(stateImages);
    stateImages = ImageList_Create(kCheckImageSize, kCheckImageSize, ILC_COLOR24 | ILC_MASK, 4, 1);
    ImageList_AddMasked(stateImages, bitmap, kCheckMaskColour);
    DeleteObject(bitmap);
    drawOwnGlyphs = FALSE;
    return reinterpret_cast<HIMAGELIST>(SendMessage(TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(stateImages)));
}

int CCheckBoxFolderTreeCtrl::GetStoredState(const DirEntryRefCountPtr& entry) const
{
    if (entry.IsNull())
        return 0;
    auto it = states.find(entry->GetUniqueID());
    return it == states.end() ? 0 : it->second->GetState();
}

UINT CCheckBoxFolderTreeCtrl::InitialStateOf(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull() || IsExcludedEntry(entry))
        return 0;
    if (auto it = states.find(entry->GetUniqueID()); it != states.end())
        return static_cast<UINT>(it->second->GetState());
    // The nearest ancestor that has a state gives it.
    DirEntryRefCountPtr at;
    entry->GetParent(at, FALSE);
    while (!at.IsNull())
    {
        if (auto it = states.find(at->GetUniqueID()); it != states.end())
            return static_cast<UINT>(it->second->GetState());
        DirEntryRefCountPtr up;
        at->GetParent(up, FALSE);
        at = up;
    }
    return static_cast<UINT>(secondState) << kStateShift;
}

BOOL CCheckBoxFolderTreeCtrl::IsInFirstState(HTREEITEM item)
{
    return static_cast<int>((GetItemState(item, TVIS_STATEIMAGEMASK) & TVIS_STATEIMAGEMASK) >> kStateShift) ==
           firstState;
}

void CCheckBoxFolderTreeCtrl::StoreState(HTREEITEM item, const DirEntryRefCountPtr& entry, UINT stateBits)
{
    auto storage = CreateStorage(item, entry);
    if (!storage)
        return;
    storage->SetState(static_cast<int>(stateBits));
    states[entry->GetUniqueID()] = std::move(storage);
}

void CCheckBoxFolderTreeCtrl::SetStateRecursive(HTREEITEM item, UINT stateBits)
{
    DirEntryRefCountPtr entry = GetItemEntry(item);
    if (entry.IsNull())
        return;
    if (auto it = states.find(entry->GetUniqueID()); it != states.end())
        it->second->SetState(static_cast<int>(stateBits));
    else
        StoreState(item, entry, stateBits);
    SetItemState(item, stateBits, TVIS_STATEIMAGEMASK);
    for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child))
        if (!IsExcludedEntry(GetItemEntry(child)))
            SetStateRecursive(child, stateBits);
}

void CCheckBoxFolderTreeCtrl::OnClick(UINT, POINT at)
{
    UINT flags = 0;
    HTREEITEM item = HitTest(CPoint(at.x, at.y), &flags);
    if (!item)
        return;
    if (flags & TVHT_ONITEMSTATEICON)
    {
        const int next = IsInFirstState(item) ? secondState : firstState;
        SetStateRecursive(item, static_cast<UINT>(next) << kStateShift);
    }
    else if (flags & TVHT_ONITEMBUTTON)
    {
        Expand(item, TVE_TOGGLE);
    }
}

LRESULT CCheckBoxFolderTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
        OnClick(static_cast<UINT>(wParam), POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        return 0;
    case WM_LBUTTONDBLCLK: OnDoubleClick(); return 0;
    case WM_KEYDOWN:
        // No caret to move.
        if (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_HOME || wParam == VK_END || wParam == VK_PRIOR ||
            wParam == VK_NEXT)
            return 0;
        break;
    default: break;
    }
    return CBaseFolderTreeCtrl::WindowProc(message, wParam, lParam);
}

BOOL CCheckBoxFolderTreeCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TVN_SELCHANGINGW)
    {
        *pResult = TRUE; // never selected
        return TRUE;
    }
    return CBaseFolderTreeCtrl::OnChildNotify(message, wParam, lParam, pResult);
}
