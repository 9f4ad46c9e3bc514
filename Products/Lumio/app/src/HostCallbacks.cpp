#include "Products/Lumio/app/HostCallbacks.h"

#include "Common/catalog/CatalogDataManager.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataManagerHolder.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DataManager.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/BackgroundTask.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace
{
constexpr int kAssetIDLookUp = 1; // FindCatalogAssetID: looked up in the catalog, never added

// An icon of an icon theme's picture file (its size the file's: the theme's
// folder of that size), its alpha kept; null when the file cannot be read.
HICON MakeThemeFileIcon(const WCHAR* iconFile, int size)
{
    (void)size;
    auto* picture = static_cast<HBITMAP>(LoadImageW(nullptr, iconFile, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (!picture)
        return nullptr;
    // The colour bitmap's alpha draws it; the mask (all clear) is for the form.
    BITMAP shape{};
    GetObjectW(picture, sizeof shape, &shape);
    const int rowBytes = (shape.bmWidth + 15) / 16 * 2;
    const std::vector<BYTE> clear(static_cast<size_t>(rowBytes) * static_cast<size_t>(std::max<LONG>(shape.bmHeight, 0)));
    HBITMAP mask = shape.bmWidth > 0 && shape.bmHeight > 0
                       ? CreateBitmap(shape.bmWidth, shape.bmHeight, 1, 1, clear.data())
                       : nullptr;
    ICONINFO info{/*fIcon=*/TRUE, /*xHotspot=*/0, /*yHotspot=*/0, /*hbmMask=*/mask, /*hbmColor=*/picture};
    HICON icon = mask ? CreateIconIndirect(&info) : nullptr; // copies both bitmaps
    if (mask)
        DeleteObject(mask);
    DeleteObject(picture);
    return icon;
}

void DestroyThemeFileIcon(HICON icon) { DestroyIcon(icon); }

template <UINT message> BOOL PostToWindow(HWND window, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(window))
        return FALSE;
    return PostMessageW(window, message, wParam, lParam);
}
} // namespace

FolderHostCallbacks MakeFolderHostCallbacks()
{
    FolderHostCallbacks table{};
    table.browseDone = &PostToWindow<WM_LUMIO_BROWSE_DONE>;
    table.progress = &PostToWindow<WM_LUMIO_PROGRESS>;
    table.scanDone = &PostToWindow<WM_LUMIO_SCAN_DONE>;
    table.partialResults = &PostToWindow<WM_LUMIO_PARTIAL_RESULTS>;
    table.finalResults = &PostToWindow<WM_LUMIO_FINAL_RESULTS>;
    table.endOnly = &PostToWindow<WM_LUMIO_BROWSE_END_ONLY>;
    table.entryIdDone = &PostToWindow<WM_LUMIO_ENTRY_ID_DONE>;
    table.entryHandleDone = &PostToWindow<WM_LUMIO_ENTRY_HANDLE_DONE>;
    table.thumbnailPass = &PostToWindow<WM_LUMIO_THUMBNAIL_PASS>;
    return table;
}

RIPAssetLookup MakeRIPAssetLookup()
{
    RIPAssetLookup lookup;
    lookup.assetIdOf = [](const DirEntryRefCountPtr& entry) -> DWORD
    {
        CDataManager* manager = entry.IsNull() ? nullptr : entry->GetDataManager();
        const INT64 id = manager ? manager->FindCatalogAssetID(entry, kAssetIDLookUp) : 0;
        // The saved value is a DWORD: an id beyond it would name another asset.
        return id > 0 && id <= std::numeric_limits<DWORD>::max() ? static_cast<DWORD>(id) : 0;
    };
    lookup.entryOf = [](CDataManager* catalog, DWORD assetId) -> DirEntryRefCountPtr
    {
        auto* tables = dynamic_cast<CCatalogDataManager*>(catalog);
        return tables ? tables->GetDirEntryForAssetID(assetId) : DirEntryRefCountPtr();
    };
    return lookup;
}

void InstallHostCallbacks()
{
    // Each layer copies its table; the view filter's comes with the view filter.
    const DataManagerHostCallbacks dataManagerTable = MakeDataManagerHostCallbacks();
    SetDataManagerHostCallbacks(&dataManagerTable);
    const FolderHostCallbacks folderTable = MakeFolderHostCallbacks();
    SetFolderHostCallbacks(&folderTable);
    // The program's data manager opens the catalog.
    SetDataManagerFactory(&MakeCatalogDataManager);
    CCatalogDataManager::SetCatalogFailureReporter(&ShowCatalogFailure);
    CCatalogDataManager::SetFileOperationNotice(&ShowFileOperationNotice);
    SetRIPAssetLookup(MakeRIPAssetLookup());
    // Entries' icons (the large ones of dialogs) from the icon theme's files.
    CDataManager::SetIconMaker(&MakeThemeFileIcon, &DestroyThemeFileIcon);
}
