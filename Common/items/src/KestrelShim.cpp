#include "Platform/win32/WideString.h"
#include "Common/items/KestrelShim.h"

#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"

#include <cstdlib>
#include <dlfcn.h>
#include <mutex>

namespace
{
std::mutex g_holderMutex;
KestrelShimPtr g_holder;
std::string g_testLibraryFile;
bool g_testLibrarySet = false;

std::string LibraryFile()
{
    {
        std::lock_guard<std::mutex> guard(g_holderMutex);
        if (g_testLibrarySet)
            return g_testLibraryFile;
    }
    if (const char* env = std::getenv("LUMIO_KESTREL_LIBRARY"); env && *env)
        return env;
    return win32::ProgramDir() + "/libKestrel.so";
}
} // namespace

void KestrelShim::SetLibraryFileForTests(const std::string& path)
{
    std::lock_guard<std::mutex> guard(g_holderMutex);
    g_testLibraryFile = path;
    g_testLibrarySet = !path.empty();
}

KestrelShim::KestrelShim() { InitializeCriticalSection(&lock); }

KestrelShim::~KestrelShim()
{
    if (module)
        dlclose(module);
    DeleteCriticalSection(&lock);
}

BOOL KestrelShim::Create()
{
    std::lock_guard<std::mutex> guard(g_holderMutex);
    if (g_holder.IsNull())
        g_holder.Reset(new KestrelShim);
    return g_holder.IsNull() ? FALSE : TRUE;
}

BOOL KestrelShim::Destroy()
{
    KestrelShimPtr dropped;
    {
        std::lock_guard<std::mutex> guard(g_holderMutex);
        dropped = std::move(g_holder);
    }
    return TRUE;
}

void KestrelShim::Acquire(KestrelShimPtr& handle)
{
    std::lock_guard<std::mutex> guard(g_holderMutex);
    handle = g_holder;
}

void KestrelShim::Release(KestrelShimPtr& handle) { handle.Release(); }

bool KestrelShim::EnsureLoaded()
{
    EnterCriticalSection(&lock);
    if (!module)
    {
        module = dlopen(LibraryFile().c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module)
        {
            Vor_SHGetKnownFolderIDList = reinterpret_cast<KnownFolderFn>(dlsym(module, "Vor_SHGetKnownFolderIDList"));
            Vor_DeletePIDL = reinterpret_cast<DeletePidlFn>(dlsym(module, "Vor_DeletePIDL"));
            Vor_GetLibraryFolderEnumeration =
                reinterpret_cast<LibraryEnumFn>(dlsym(module, "Vor_GetLibraryFolderEnumeration"));
            Vor_ReleaseIEnumShellItems = reinterpret_cast<ReleaseEnumFn>(dlsym(module, "Vor_ReleaseIEnumShellItems"));
            Vor_BrowseForFolder = reinterpret_cast<BrowseFn>(dlsym(module, "Vor_BrowseForFolder"));
            Vor_ShowCheckBoxOpenFileDialog =
                reinterpret_cast<OpenDialogFn>(dlsym(module, "Vor_ShowCheckBoxOpenFileDialog"));
            Vor_CoTaskMemFree = reinterpret_cast<FreeFn>(dlsym(module, "Vor_CoTaskMemFree"));
        }
    }
    bool held = module != nullptr;
    LeaveCriticalSection(&lock);
    return held;
}

HRESULT KestrelShim::GetKnownFolderIDList(REFKNOWNFOLDERID id, DWORD flags, HANDLE token, LPITEMIDLIST* list)
{
    if (!EnsureLoaded() || !list || !Vor_SHGetKnownFolderIDList || !Vor_DeletePIDL)
        return E_FAIL;
    LPITEMIDLIST theirs = nullptr;
    HRESULT hr = Vor_SHGetKnownFolderIDList(&id, flags, token, &theirs);
    if (hr >= 0)
    {
        *list = CopyPidl(theirs);
        Vor_DeletePIDL(theirs);
    }
    return hr;
}

HRESULT KestrelShim::GetLibraryFolders(const WCHAR* libraryPath, std::vector<std::u16string>& folders)
{
    if (!EnsureLoaded() || !Vor_GetLibraryFolderEnumeration || !Vor_ReleaseIEnumShellItems)
        return E_FAIL;
    IEnumShellItems* items = nullptr;
    HRESULT hr = Vor_GetLibraryFolderEnumeration(libraryPath, &items);
    if (hr < 0)
        return hr;
    if (!items)
        return S_OK;
    IShellItem* item = nullptr;
    ULONG fetched = 0;
    while (items->Next(1, &item, &fetched) == S_OK && item)
    {
        WCHAR* path = nullptr;
        if (item->GetDisplayName(static_cast<int>(SIGDN_FILESYSPATH), &path) >= 0 && path)
            folders.emplace_back(path);
        if (path && Vor_CoTaskMemFree)
            Vor_CoTaskMemFree(path);
        item->Release();
        item = nullptr;
    }
    Vor_ReleaseIEnumShellItems(items);
    return S_OK;
}

HRESULT KestrelShim::BrowseForFolder(HWND owner, const WCHAR* title, LPCITEMIDLIST initial, LPITEMIDLIST* chosen)
{
    if (!EnsureLoaded() || !Vor_BrowseForFolder || !Vor_CoTaskMemFree)
        return E_FAIL;
    WCHAR start[MAX_PATH] = {};
    if (!SHGetPathFromIDListW(initial, start))
        start[0] = 0;
    WCHAR* picked = nullptr;
    HRESULT hr = Vor_BrowseForFolder(owner, title, start, &picked);
    if (hr < 0)
        return hr;
    if (!picked)
        return 1;
    if (chosen)
        *chosen = PathToPidl(picked, nullptr);
    Vor_CoTaskMemFree(picked);
    return 0;
}

HRESULT KestrelShim::ShowCheckBoxOpenFileDialog(HWND owner, const WCHAR* initialFolder,
                                                const COMDLG_FILTERSPEC* filters, UINT filterCount,
                                                const WCHAR* title, DWORD reserved, std::u16string& path,
                                                BOOL* checked)
{
    path.clear();
    if (checked)
        *checked = 0;
    if (!EnsureLoaded() || !Vor_ShowCheckBoxOpenFileDialog || !Vor_CoTaskMemFree)
        return E_FAIL;
    WCHAR* picked = nullptr;
    BOOL state = 0;
    HRESULT hr = Vor_ShowCheckBoxOpenFileDialog(owner, initialFolder && *initialFolder ? initialFolder : nullptr,
                                                filters, filterCount, title, reserved, &picked, &state);
    if (hr < 0)
        return hr;
    if (!picked)
        return 1;
    path = picked;
    Vor_CoTaskMemFree(picked);
    if (checked)
        *checked = state;
    return 0;
}

bool IsLibraryFile(const WCHAR* path)
{
    if (!path)
        return false;
    const WCHAR* dot = wcsrchr(path, u'.');
    const WCHAR* slash = wcsrchr(path, u'/');
    return dot && (!slash || dot > slash) && _wcsicmp(dot, u".library-ms") == 0;
}
