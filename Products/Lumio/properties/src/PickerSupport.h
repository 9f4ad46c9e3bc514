// What the property pickers of this folder share: the program's texts, the
// properties no picker offers, and sorted insertion into a tree.
#pragma once

#include "Common/foundation/FeatureFlags.h"
#include "Platform/mfc/String.h"
#include "Platform/mfc/TreeCtrl.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Resource.h"

namespace property_pickers
{
// Tags no picker offers (pictures, tables, the catalog's own keys); the
// single and column pickers leave out tag 23 as well; tag 28 only while
// feature 3 (editing) is on.
constexpr int kEditingOnlyTag = 28;
constexpr int kEditingFeature = 3;
constexpr int kSkippedWhenSingle = 23;

inline bool IsOfferedTag(int tag, bool alsoSkip23)
{
    if (tag == 16 || tag == 25 || tag == 29 || tag == 30 || (tag >= 32 && tag <= 38))
        return false;
    if (alsoSkip23 && tag == kSkippedWhenSingle)
        return false;
    if (tag == kEditingOnlyTag && !IsFeatureAvailable(kEditingFeature))
        return false;
    return true;
}

inline CString LoadText(UINT id)
{
    WCHAR buffer[512] = {};
    return LoadStringW(AfxGetResourceHandle(), id, buffer, 512) > 0 ? CString(buffer) : CString();
}

// Inserts an item in alphabetical position among its siblings; a leaf
// (`ticks`) starts unticked with state image 3.
inline HTREEITEM InsertSorted(CTreeCtrl& tree, HTREEITEM parent, const CString& text, LPARAM data, bool ticks)
{
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent ? parent : TVI_ROOT;
    insert.hInsertAfter = TVI_SORT;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
    insert.item.pszText = const_cast<LPWSTR>(text.GetString());
    insert.item.lParam = data;
    insert.item.stateMask = TVIS_STATEIMAGEMASK;
    insert.item.state = ticks ? INDEXTOSTATEIMAGEMASK(3) : 0;
    return tree.InsertItem(&insert);
}

// The names of the item and its ancestors, from the top level down, each
// followed by ": ".
inline CString GroupPath(const CTreeCtrl& tree, HTREEITEM item)
{
    CString path;
    for (HTREEITEM at = item; at; at = tree.GetParentItem(at))
        path = tree.GetItemText(at) + u": " + path;
    return path;
}
} // namespace property_pickers
