// The entry points of the helper library and the types they exchange. Shared
// by the library and its shim (KestrelShim); types only.
#pragma once

#include "Common/items/ItemIDList.h"
#include "Platform/win32/Types.h"

struct KNOWNFOLDERID
{
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using REFKNOWNFOLDERID = const KNOWNFOLDERID&;

inline bool operator==(const KNOWNFOLDERID& a, const KNOWNFOLDERID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}

// The known folders the library answers (values of our own).
inline constexpr KNOWNFOLDERID FOLDERID_Libraries = {0x4C1B0001, 0x7A21, 0x4E55, {0x9B, 0x10, 'l', 'u', 'm', 'i', 'o', 1}};
inline constexpr KNOWNFOLDERID FOLDERID_Desktop = {0x4C1B0002, 0x7A21, 0x4E55, {0x9B, 0x10, 'l', 'u', 'm', 'i', 'o', 2}};
inline constexpr KNOWNFOLDERID FOLDERID_Documents = {0x4C1B0003, 0x7A21, 0x4E55, {0x9B, 0x10, 'l', 'u', 'm', 'i', 'o', 3}};
inline constexpr KNOWNFOLDERID FOLDERID_Pictures = {0x4C1B0004, 0x7A21, 0x4E55, {0x9B, 0x10, 'l', 'u', 'm', 'i', 'o', 4}};
inline constexpr KNOWNFOLDERID FOLDERID_Profile = {0x4C1B0005, 0x7A21, 0x4E55, {0x9B, 0x10, 'l', 'u', 'm', 'i', 'o', 5}};
inline constexpr KNOWNFOLDERID FOLDERID_PublicDocuments = {0x4C1B0006, 0x7A21, 0x4E55, {0x9B, 0x10, 'l', 'u', 'm', 'i', 'o', 6}};

// The shell items of a library enumeration.
#define SIGDN_FILESYSPATH 0x80058000
struct IShellItem
{
    // The name is freed with the library's Vor_CoTaskMemFree.
    virtual HRESULT GetDisplayName(int form, WCHAR** name) = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IShellItem() = default;
};
struct IEnumShellItems
{
    virtual HRESULT Next(ULONG count, IShellItem** items, ULONG* fetched) = 0;

protected:
    virtual ~IEnumShellItems() = default;
};

// A filter of the open-file dialog: display name and pattern.
struct COMDLG_FILTERSPEC
{
    const WCHAR* pszName;
    const WCHAR* pszSpec;
};

extern "C" {
// The signatures of the library's exports.
using Vor_SHGetKnownFolderIDList_t = HRESULT (*)(const KNOWNFOLDERID* id, DWORD flags, HANDLE token,
                                                  LPITEMIDLIST* list);
using Vor_DeletePIDL_t = void (*)(LPITEMIDLIST list);
using Vor_GetLibraryFolderEnumeration_t = HRESULT (*)(const WCHAR* libraryPath, IEnumShellItems** items);
using Vor_ReleaseIEnumShellItems_t = void (*)(IEnumShellItems* items);
using Vor_BrowseForFolder_t = HRESULT (*)(HWND owner, const WCHAR* title, const WCHAR* initialPath, WCHAR** chosen);
using Vor_ShowCheckBoxOpenFileDialog_t = HRESULT (*)(HWND owner, const WCHAR* initialFolder,
                                                      const COMDLG_FILTERSPEC* filters, UINT filterCount,
                                                      const WCHAR* title, DWORD reserved, WCHAR** chosen,
                                                      BOOL* checked);
using Vor_CoTaskMemFree_t = void (*)(void* memory);
}
