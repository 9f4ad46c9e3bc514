// A browser host for the boxes of the path bar: an options store, a window
// of its own that counts its timers, the folders it was asked to browse and
// the pane moves; every other operation does nothing.
#pragma once

#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/Options.h"

#include <map>
#include <vector>

namespace browsetest
{
// Stands in for the host in tests of the boxes. Calls worth checking are stored in public members,
// and timers and commands reach them through a real window whose procedure finds the fake by its
// handle. The store, view filter and data manager are borrowed: the test owns them and must keep
// them alive.
class HostBrowserFake : public IBrowser
{
public:
    explicit HostBrowserFake(COptions* store) : store(store)
    {
        // A window class name can be registered only once per process, so a local static does it
        // for the first fake and later ones reuse the class.
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = HostProc;
            wc.lpszClassName = u"LumioHostBrowserFake";
            RegisterClassW(&wc);
            return true;
        }();
        (void)registered;
        window = CreateWindowExW(0, u"LumioHostBrowserFake", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
        // Entered only once the handle is known. Messages sent during CreateWindowExW therefore
        // find no fake, which the lookups in HostProc allow for.
        Windows()[window] = this;
    }
    ~HostBrowserFake() override
    {
        // Taken out before the window is destroyed, so messages sent during destruction can't
        // reach a fake that is going away.
        Windows().erase(window);
        DestroyWindow(window);
    }
    // The window map holds this object's address and the destructor destroys the window, so a copy
    // would end up destroying the same window twice.
    HostBrowserFake(const HostBrowserFake&) = delete;
    HostBrowserFake& operator=(const HostBrowserFake&) = delete;

    // What the boxes asked of the host.
    std::map<UINT_PTR, int> timersFired;
    // One element for each BrowseFolders call, in call order; the two numbers passed with the
    // folders are not kept.
    std::vector<CDirRefTable> browsed;
    std::vector<int> paneMoves;
    std::vector<UINT> commands; // WM_COMMAND ids sent to its window
    CViewFilter* viewFilter = nullptr;
    CDataManager* dataManager = nullptr;
    int hostValue = 0;   // the busy flag of an assignment
    int idleUpdates = 0; // deferred refreshes asked for
    std::vector<int> categoriesChanged; // NotifyCategoriesChanged's values

    void NotifyCategoriesChanged(int redrawOnly) override { categoriesChanged.push_back(redrawOnly); }

    int GetHostValue() override { return hostValue; }
    void SetHostValue(int value) override { hostValue = value; }
    void ScheduleIdleUpdate() override { ++idleUpdates; }

    void RestoreFilterState(CFilterState*) override {}
    void BrowseFolders(CDirRefTable folders, int, int) override { browsed.push_back(folders); }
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
    // The count is reported as 0, so the boxes see an empty list; a null pointer is accepted and
    // left alone.
    void GetEntryCount(int, int* out) override
    {
        if (out)
            *out = 0;
    }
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
    void FocusNextPane(int forward) override { paneMoves.push_back(forward); }
    int ShowHost() override { return 0; }
    HWND GetHostWindow() override { return window; }
    COptions* GetOptions() override { return store; }
    CViewFilter* GetViewFilter() override { return viewFilter; }
    CDataManager* GetDatabase() override { return dataManager; }
    void* GetFrameState() override { return nullptr; }
    CDBNotificationHandlers* GetNotificationHandlers() override { return nullptr; }
    CPhotoEditorList* GetEditors() override { return nullptr; }
    CBrowseAndScanManager* GetBrowseAndScanManager() override { return nullptr; }
    CLumioColorManager* GetColorManager() override { return nullptr; }
    CDataCache* GetDataCache() override { return nullptr; }
    void* GetPaneObject() override { return nullptr; }

private:
    // Shared by all fakes, since a window procedure gets a handle and no object. No lock guards
    // the map, so fakes must be created, used and destroyed on one thread.
    static std::map<HWND, HostBrowserFake*>& Windows()
    {
        static std::map<HWND, HostBrowserFake*> windows;
        return windows;
    }
    static LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_TIMER)
        {
            auto found = Windows().find(hwnd);
            if (found != Windows().end())
                ++found->second->timersFired[wParam];
            // Windows timers repeat until killed. Ending each one at its first tick makes the
            // count equal the number of times it was set and ran out: an id set, fired, set again
            // and fired again counts 2.
            KillTimer(hwnd, wParam);
            return 0;
        }
        if (message == WM_COMMAND)
        {
            auto found = Windows().find(hwnd);
            // The low word of wParam is the command id. The high word, which carries the
            // notification code, is dropped, so different notifications from one control are
            // recorded alike.
            if (found != Windows().end())
                found->second->commands.push_back(LOWORD(wParam));
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    COptions* store = nullptr;
    HWND window = nullptr;
};
} // namespace browsetest
