#include "Products/Lumio/app/HostCallbacks.h"

#include "Common/catalog/CatalogDataManager.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataManagerHolder.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/DirEntry.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/BackgroundTask.h"

#include <limits>

namespace
{
constexpr int kAssetIDLookUp = 1; // FindCatalogAssetID: looked up in the catalog, never added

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
}
