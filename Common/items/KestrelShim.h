// The helper library of the maker, loaded at run time, and its shim.
//
// The library ("libKestrel.so", beside the program or where
// LUMIO_KESTREL_LIBRARY points) gives four shell features: the item-ID list
// of a known folder, the folders of a library, a folder-browse dialog and an
// open-file dialog with a check box. The shim loads it on first use (once per
// shim object; a failed load is tried again at the next operation), binds its
// seven entry points by name and wraps each feature in one operation that
// answers a COM-style result and hands data back in the program's own
// allocations. A missing library, or a missing entry point, makes the
// operations that need it answer E_FAIL; callers then fall back to their own
// ways or skip the feature.
//
// Our library serves the known folders from the XDG user folders and the
// libraries from "$XDG_DATA_HOME/Vor Systems/Libraries", where a library is a
// ".library-ms" text file naming one folder per line. It has no dialogs.
#pragma once

#include "Common/foundation/RefCountPtr.h"
#include "Common/items/ItemIDList.h"
#include "Common/items/Kestrel/KestrelApi.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Types.h"

#include <string>
#include <vector>

class KestrelShim;
using KestrelShimPtr = RefCountPtr<KestrelShim>;

class KestrelShim
{
public:
    KestrelShim();
    ~KestrelShim();
    KestrelShim(const KestrelShim&) = delete;
    KestrelShim& operator=(const KestrelShim&) = delete;

    // The process-wide holder: made at start-up, dropped at exit.
    static BOOL Create();
    static BOOL Destroy();
    static void Acquire(KestrelShimPtr& handle);
    static void Release(KestrelShimPtr& handle);

    // Loads and binds under the lock; true when the library is held.
    bool EnsureLoaded();

    HRESULT GetKnownFolderIDList(REFKNOWNFOLDERID id, DWORD flags, HANDLE token, LPITEMIDLIST* list);
    // Appends the file-system paths of the library's folders.
    HRESULT GetLibraryFolders(const WCHAR* libraryPath, std::vector<std::u16string>& folders);
    HRESULT BrowseForFolder(HWND owner, const WCHAR* title, LPCITEMIDLIST initial, LPITEMIDLIST* chosen);
    HRESULT ShowCheckBoxOpenFileDialog(HWND owner, const WCHAR* initialFolder, const COMDLG_FILTERSPEC* filters,
                                       UINT filterCount, const WCHAR* title, DWORD reserved, std::u16string& path,
                                       BOOL* checked);

    // The library file loaded by shims made from now on (empty: the default
    // search); for tests.
    static void SetLibraryFileForTests(const std::string& path);

private:
    using KnownFolderFn = HRESULT (*)(const KNOWNFOLDERID*, DWORD, HANDLE, LPITEMIDLIST*);
    using DeletePidlFn = void (*)(LPITEMIDLIST);
    using LibraryEnumFn = HRESULT (*)(const WCHAR*, IEnumShellItems**);
    using ReleaseEnumFn = void (*)(IEnumShellItems*);
    using BrowseFn = HRESULT (*)(HWND, const WCHAR*, const WCHAR*, WCHAR**);
    using OpenDialogFn = HRESULT (*)(HWND, const WCHAR*, const COMDLG_FILTERSPEC*, UINT, const WCHAR*, DWORD,
                                     WCHAR**, BOOL*);
    using FreeFn = void (*)(void*);

    CRITICAL_SECTION lock;
    int loaded = 0;
    void* module = nullptr;
    KnownFolderFn Vor_SHGetKnownFolderIDList = nullptr;
    DeletePidlFn Vor_DeletePIDL = nullptr;
    LibraryEnumFn Vor_GetLibraryFolderEnumeration = nullptr;
    ReleaseEnumFn Vor_ReleaseIEnumShellItems = nullptr;
    BrowseFn Vor_BrowseForFolder = nullptr;
    OpenDialogFn Vor_ShowCheckBoxOpenFileDialog = nullptr;
    FreeFn Vor_CoTaskMemFree = nullptr;
};

// True when the path ends in ".library-ms", in any case.
bool IsLibraryFile(const WCHAR* path);
