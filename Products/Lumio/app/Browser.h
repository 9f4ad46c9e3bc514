// IBrowser: the interface of every window that hosts a file list and acts as
// a browser towards the rest of the program (the browser frame, its online
// variant, the viewer frame, the item-selection dialogs). Panes, components,
// the view filter, the catalog notification list and the application shell
// hold IBrowser* and never the concrete class.
//
// The Observable part is the host's notification link: the operations that
// announce build an UpdateType on the stack and notify it there. Operations
// marked "host" below have no body here; the others do nothing, answer 0 or
// an empty handle, and release an entry or table handed to them by value.
//
// All operations run on the user-interface thread.
#pragma once

#include "Common/foundation/Observer.h"
#include "Common/items/DirRefTable.h"
#include "Platform/mfc/String.h"
#include "Platform/windows/Resource.h"

#include <vector>

class COptions;
class CViewFilter;
class CComponentManager;
class CDataManager;
class CDataCache;
class CBrowseAndScanManager;
class CDBNotificationHandlers;
class CLumioColorManager;
class CPhotoEditorList;
struct CFilterState;
struct CCategorySelection;
struct CSearchCriteria;
struct CBrowseParam;
struct CPlugInPaneData;
class CCalendarDateRange;

// A component interface or listener key: a GUID as four 32-bit words.
struct ComponentKey
{
    DWORD words[4] = {};
};

// Called with the key and an integer by NotifyComponentListeners.
using ComponentListener = void (*)(const ComponentKey& key, int value);

// The consumer side of the component manager: the host's registry of
// component interfaces and their listeners.
class IComponentConsumer
{
public:
    virtual ~IComponentConsumer() = default;
    virtual void RegisterComponentInterface(ComponentKey key, void* component) { (void)key, (void)component; }
    virtual void UnregisterComponentInterface(ComponentKey key, DWORD ignored) { (void)key, (void)ignored; }
    virtual void* GetComponentInterface(ComponentKey key) { return (void)key, nullptr; }
    virtual void AddComponentListener(ComponentKey key, ComponentListener listener) { (void)key, (void)listener; }
    virtual void RemoveComponentListener(ComponentKey key, ComponentListener listener) { (void)key, (void)listener; }
    virtual void NotifyComponentListeners(ComponentKey key, int value) { (void)key, (void)value; }
};

class IBrowser : public IComponentConsumer, public Observable
{
public:
    IBrowser() = default;
    ~IBrowser() override = default;

    virtual int GetHostValue() { return 0; }
    virtual void SetHostValue(int value) { (void)value; }
    virtual void ShowBackgroundTasks() {}
    virtual void RestoreFilterState(CFilterState* state) = 0;                          // host
    virtual void BrowseFolders(CDirRefTable folders, int a, int b) = 0;                // host
    virtual void RefreshFolders(int value) { (void)value; }
    virtual void BrowseCategories(CCategorySelection* selection, int a, CDirRefTable* table, int b,
                                  CSearchCriteria* extra) = 0;                          // host
    virtual void RefreshCategories(int value) { (void)value; }
    virtual void Announce(UpdateType* update) { (void)update; }
    virtual void BrowseSearch(CSearchCriteria* search, int value) = 0;                  // host
    virtual void AnnounceEntriesChanged(CDirRefTable entries) = 0;                      // host
    virtual void AnnounceEntrySwapped(DirEntryRefCountPtr oldEntry, DirEntryRefCountPtr newEntry) = 0; // host
    virtual void EntriesAdded(DirEntryRefCountPtr folder, CDirRefTable entries, int option) = 0; // host
    virtual void EntriesRemoved(CDirRefTable entries) = 0;                              // host
    virtual void EntriesReplaced(CDirRefTable entries, int* pending) = 0;               // host
    virtual void EntriesModified(CDirRefTable entries) = 0;                             // host
    virtual void SelectionChanged(CDirRefTable selected) { (void)selected; }
    virtual void RefreshListSummary(int source) { (void)source; }
    virtual void AnnounceResults(UpdateType* update) = 0;                               // host
    virtual void BrowseSpecial(CBrowseParam* parameter) { (void)parameter; }
    virtual void AnnounceRestoreChanged() = 0;                                          // host
    virtual void AnnounceKind39() = 0;                                                  // host
    virtual void AnnounceKind38() = 0;                                                  // host
    virtual void AnnounceOptionsChanged(DWORD changed, int reapply) = 0;                // host
    virtual void SelectEntries(CDirRefTable entries) = 0;                               // host
    virtual void ComputeSelectionProperties(CDirRefTable entries) = 0;                  // host
    virtual void AnnounceKinds47And46() {}
    virtual int AllowsManualOrder() = 0;                                                // host
    virtual void SetStatusMessage(const CString& text) = 0;                             // host
    virtual void ClearStatusMessage(int flag, DWORD ignored) = 0;                       // host
    virtual void ApplyListLayout() = 0;                                                 // host
    virtual void ReapplyFilter(int mode) = 0;                                           // host
    virtual void GetEntries(int source, CDirRefTable* out, int flag) = 0;               // host
    virtual void GetEntryCount(int source, int* out) = 0;                               // host
    virtual DirEntryRefCountPtr GetEntry(int source) = 0;                               // host
    virtual int ActivateEntry(DirEntryRefCountPtr entry, int x, int y, int action, int flag)
    {
        (void)entry, (void)x, (void)y, (void)action, (void)flag;
        return 0;
    }
    virtual void GetFilterFlag(int* out) = 0;                                           // host
    virtual void ShowOptionsPage() = 0;                                                 // host
    virtual void BrowseEntries(CDirRefTable entries, int dropCached) = 0;               // host
    virtual void Rescan() = 0;                                                          // host
    virtual void ViewEntries(CDirRefTable entries, int option) = 0;                     // host
    virtual void BeginReload() = 0;                                                     // host
    virtual void AnnounceKind41() = 0;                                                  // host
    virtual void RequestCatalogOptimize() = 0;                                          // host
    virtual void ApplyCustomOrder() {}
    virtual void FocusNextPane(int forward) { (void)forward; }
    virtual HWND GetFocusedPane() { return nullptr; }
    virtual void StartWatchingFolders() {}
    virtual void StopWatchingFolders() {}
    // 1 when the host was watching the folder.
    virtual int StopWatchingFolder(const CString& path) { return (void)path, 0; }
    virtual void StartWatchingFolder(const CString& path) { (void)path; }
    virtual void ApplyFilterChange(void* first, void* second) { (void)first, (void)second; }
    virtual int GetPaneValue() { return 0; }
    virtual int IsCustomOrderActive() { return 0; }
    virtual int GetSingleFilterFolder(DirEntryRefCountPtr* out) { return (void)out, 0; }
    virtual int ShowPlugInView(CPlugInPaneData* data) { return (void)data, 0; }
    virtual DirEntryRefCountPtr GetCurrentEntry() { return DirEntryRefCountPtr(); }
    virtual void SetCurrentEntry(DirEntryRefCountPtr entry) { (void)entry; }
    virtual int ExcludeFolders(HWND parent, int a, CDirRefTable* folders, int b, int c)
    {
        (void)parent, (void)a, (void)folders, (void)b, (void)c;
        return 0;
    }
    // After a folder selection was cancelled: non-zero when the folder tree
    // went back to its previous selection.
    virtual int RestoreFolderTree(int a, int b) { return (void)a, (void)b, 0; }
    virtual int ExcludeFolder(DirEntryRefCountPtr folder, HWND parent, int a, int b, int c)
    {
        (void)folder, (void)parent, (void)a, (void)b, (void)c;
        return 0;
    }
    virtual int ShowHost() = 0;                                                         // host
    virtual CComponentManager* GetComponentManager() { return nullptr; }
    virtual void SetNotificationHandlers(CDBNotificationHandlers* handlers) { (void)handlers; }
    virtual void AnnounceKind45() {}
    // The categories changed here (made, renamed, moved, deleted): every
    // frame's category trees hear it (notice 44; `redrawOnly` 1 when a
    // redraw is enough).
    virtual void NotifyCategoriesChanged(int redrawOnly) { (void)redrawOnly; }
    virtual void GetFilterEntries(CDirRefTable* out, int force) { (void)out, (void)force; }
    virtual void GetFilterState(CDirRefTable* entries, CSearchCriteria* criteria, void* dateRanges)
    {
        (void)entries, (void)criteria, (void)dateRanges;
    }
    virtual void ShowSearch(CSearchCriteria* search) { (void)search; }
    virtual int CatalogueDisc(const CString& path, int value) { return (void)path, (void)value, 0; }
    virtual int IsHidden() { return 0; }
    virtual HACCEL GetAccelerators() { return nullptr; }
    virtual void SetAccelerators(const ACCEL* entries, int count) { (void)entries, (void)count; }
    virtual void ScheduleIdleUpdate() {}
    virtual void RefreshAccelerators() {}
    virtual HWND GetHostWindow() = 0;                                                   // host
    virtual COptions* GetOptions() = 0;                                                 // host
    virtual CViewFilter* GetViewFilter() { return nullptr; }
    virtual CDataManager* GetDatabase() = 0;                                            // host
    virtual void* GetFrameState() = 0;                                                  // host
    virtual CDBNotificationHandlers* GetNotificationHandlers() = 0;                     // host
    virtual CPhotoEditorList* GetEditors() = 0;                                         // host
    virtual CBrowseAndScanManager* GetBrowseAndScanManager() = 0;                       // host
    virtual CLumioColorManager* GetColorManager() = 0;                                  // host
    virtual CDataCache* GetDataCache() = 0;                                             // host
    virtual void* GetPaneObject() = 0;                                                  // host
    virtual void GetFilterCriteria(CSearchCriteria* out) { (void)out; }
    virtual int IsOnlineView() { return 0; }
    virtual void SyncFileList(int what) { (void)what; }
    virtual void SyncCalendarDescription(const BYTE* date16, const CString& text) { (void)date16, (void)text; }
    // The calendar's chosen dates: the view filter lists the catalog's
    // pictures of the ranges and the file list shows them (none: the folder
    // again). `modifying` is 1 for a change made with Ctrl.
    virtual void ApplyCalendarRanges(const std::vector<CCalendarDateRange>& ranges, int modifying)
    {
        (void)ranges, (void)modifying;
    }
    // Sets *active to whether the view filter lists by calendar dates now;
    // leaves it alone without a view filter.
    virtual void IsCalendarFilterActive(int* active) { (void)active; }
    virtual HWND GetHostWindowAgain() { return nullptr; }
};
