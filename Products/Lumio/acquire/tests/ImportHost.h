// The browser as the import sees it: an options store and a catalog, every
// other host operation doing nothing. The import tests and the import's
// benchmark share it.
#pragma once

#include "Products/Lumio/app/Browser.h"

// Gives the import a browser to talk to without any window or user interface. An owner fills in
// the two public pointers, and GetOptions and GetDatabase hand them to the import. Requests to
// browse, select or announce are swallowed, and queries answer with zero, null or an empty entry.
// A test can therefore see the import's effects in the catalog and on disk, but not in what it
// told the browser.
class COptions;
class CDataManager;

namespace acquiretest
{
class ImportHost : public IBrowser
{
public:
    // Borrowed, not owned: nothing here deletes them, so they must outlive the import's use of the
    // host. Until they are set, the getters return null.
    COptions* options = nullptr;
    CDataManager* catalog = nullptr;

    void RestoreFilterState(CFilterState*) override {}
    void BrowseFolders(CDirRefTable, int, int) override {}
    void BrowseCategories(CCategorySelection*, int, CDirRefTable*, int, CSearchCriteria*) override {}
    void BrowseSearch(CSearchCriteria*, int) override {}
    void AnnounceEntriesChanged(CDirRefTable) override {}
    void AnnounceEntrySwapped(DirEntryRefCountPtr, DirEntryRefCountPtr) override {}
    void EntriesAdded(DirEntryRefCountPtr, CDirRefTable, int) override {}
    void EntriesRemoved(CDirRefTable) override {}
    void EntriesReplaced(CDirRefTable, int*) override {}
    void EntriesModified(CDirRefTable) override {}
    void AnnounceResults(UpdateType*) override {}
    void AnnounceRestoreChanged() override {}
    void AnnounceKind39() override {}
    void AnnounceKind38() override {}
    void AnnounceOptionsChanged(DWORD, int) override {}
    void SelectEntries(CDirRefTable) override {}
    void ComputeSelectionProperties(CDirRefTable) override {}
    int AllowsManualOrder() override { return 0; }
    void SetStatusMessage(const CString&) override {}
    void ClearStatusMessage(int, DWORD) override {}
    void ApplyListLayout() override {}
    void ReapplyFilter(int) override {}
    void GetEntries(int, CDirRefTable*, int) override {}
    // Writes 0 instead of leaving the value untouched, so a caller does not read an uninitialised
    // count. A null pointer is accepted.
    void GetEntryCount(int, int* out) override
    {
        if (out)
            *out = 0;
    }
    // An empty pointer, which the caller has to test before use.
    DirEntryRefCountPtr GetEntry(int) override { return DirEntryRefCountPtr(); }
    void GetFilterFlag(int* out) override
    {
        if (out)
            *out = 0;
    }
    void ShowOptionsPage() override {}
    void BrowseEntries(CDirRefTable, int) override {}
    void Rescan() override {}
    void ViewEntries(CDirRefTable, int) override {}
    void BeginReload() override {}
    void AnnounceKind41() override {}
    void RequestCatalogOptimize() override {}
    int ShowHost() override { return 0; }
    // There is no window, so a dialog or message that asks for its owner here gets null.
    HWND GetHostWindow() override { return nullptr; }
    COptions* GetOptions() override { return options; }
    CDataManager* GetDatabase() override { return catalog; }
    void* GetFrameState() override { return nullptr; }
    CDBNotificationHandlers* GetNotificationHandlers() override { return nullptr; }
    CPhotoEditorList* GetEditors() override { return nullptr; }
    CBrowseAndScanManager* GetBrowseAndScanManager() override { return nullptr; }
    CLumioColorManager* GetColorManager() override { return nullptr; }
    CDataCache* GetDataCache() override { return nullptr; }
    void* GetPaneObject() override { return nullptr; }
};
} // namespace acquiretest
