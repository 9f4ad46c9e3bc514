// Shell folders over item-ID lists: parsing a path into a list, binding a
// list to the folder it names, the attributes and display names of items,
// and shortcuts written as links.
//
// A shell folder here is a folder of the file system named by an absolute
// item-ID list (ItemIDList.h); the desktop is the empty list, and its items
// are the roots ("/", "//server"). Lists relative to a folder are the names
// below it, one item each. A folder object is reference counted: the
// functions that return one hand the caller a new reference, which the
// caller releases.
//
// Shortcuts are written as ".desktop" files of type Link (CreateShellLink);
// ".lnk", ".url", ".desktop" files and symbolic links are read
// (ResolveShortcut, Common/foundation/ShortcutFile.h). Binding to a list
// that names a folder shortcut binds to its target.
#pragma once

#include "Common/items/ItemIDList.h"
#include "Platform/win32/Types.h"

#include <atomic>
#include <string>

// Item attributes (the requested ones go in, the ones that hold for every
// item come out).
enum : ULONG
{
    SFGAO_CANCOPY = 0x00000001,
    SFGAO_CANMOVE = 0x00000002,
    SFGAO_CANLINK = 0x00000004,
    SFGAO_CANRENAME = 0x00000010,
    SFGAO_CANDELETE = 0x00000020,
    SFGAO_LINK = 0x00010000,
    SFGAO_READONLY = 0x00040000,
    SFGAO_HIDDEN = 0x00080000,
    SFGAO_STREAM = 0x00400000,
    SFGAO_STORAGEANCESTOR = 0x00800000,
    SFGAO_FILESYSANCESTOR = 0x10000000,
    SFGAO_FOLDER = 0x20000000,
    SFGAO_FILESYSTEM = 0x40000000,
    SFGAO_HASSUBFOLDER = 0x80000000,
};

// Forms of a display name.
enum : DWORD
{
    SHGDN_NORMAL = 0x0000,     // relative to the desktop: the name as shown
    SHGDN_INFOLDER = 0x0001,   // relative to its folder
    SHGDN_FORPARSING = 0x8000, // a name to parse back (with NORMAL: the full path)
};

// A display name as a folder answers it.
enum : UINT
{
    STRRET_WSTR = 0x0000,   // a wide string the caller frees with ShellFree
    STRRET_OFFSET = 0x0001, // an offset of an ANSI name inside the item
    STRRET_CSTR = 0x0002,   // an ANSI name in the record
};
struct STRRET
{
    UINT uType = STRRET_WSTR;
    WCHAR* pOleStr = nullptr;
    UINT uOffset = 0;
    char cStr[260] = {};
};

// The folder interface callers of the item model pass around.
struct IShellFolder
{
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // The list of `name` relative to this folder: a name or a path below it,
    // or an absolute path that lies below it. attributes (may be null) asks
    // for those attributes and receives them.
    virtual HRESULT ParseDisplayName(HWND owner, const WCHAR* name, ULONG* eaten, LPITEMIDLIST* list,
                                     ULONG* attributes) = 0;
    // The folder of a list relative to this one (a new reference).
    virtual HRESULT BindToObject(LPCITEMIDLIST relative, IShellFolder** folder) = 0;
    virtual HRESULT GetAttributesOf(UINT count, LPCITEMIDLIST* items, ULONG* attributes) = 0;
    virtual HRESULT GetDisplayNameOf(LPCITEMIDLIST item, DWORD flags, STRRET* name) = 0;
    // 0 when the two relative lists name the same item, else negative or
    // positive by their order.
    virtual HRESULT CompareIDs(LPCITEMIDLIST first, LPCITEMIDLIST second) = 0;
    // The folder's own path ("" for the desktop).
    virtual std::u16string GetFolderPath() const = 0;

protected:
    virtual ~IShellFolder() = default;
};

// The desktop folder (a new reference).
HRESULT SHGetDesktopFolder(IShellFolder** folder);
// The folder of a path, which need not exist yet (a new reference).
IShellFolder* MakeShellFolder(const std::u16string& path);

// The list of a path relative to the folder; null for a path of more than
// 260 characters or one the folder cannot parse. attributes as above.
LPITEMIDLIST ParseDisplayNameIn(IShellFolder* folder, const WCHAR* path, DWORD* attributes);
// The shell folder of an absolute list (a new reference): a folder, a drive,
// the target of a folder shortcut; the desktop for the empty list; null
// otherwise.
IShellFolder* BindToShellFolder(LPCITEMIDLIST list);
// BindToShellFolder of the path's list.
IShellFolder* BindToFolderOfPath(const WCHAR* path);
// The attributes (in: those asked for; out: those every item has) of child
// items of the folder an absolute list names; 1 on success, else 0 with
// the attributes 0.
int GetPidlAttributes(LPCITEMIDLIST parent, UINT count, LPCITEMIDLIST* items, ULONG* attributes);
// A new string (freed with delete[]) with the item's display name in the
// given form; a name the folder gives as an ANSI string or as an offset
// into the item is converted from the ANSI code page; null otherwise.
WCHAR* GetDisplayNameOf(IShellFolder* folder, LPCITEMIDLIST item, DWORD flags);

// Writes a shortcut to the item the list names into linkFile (a ".desktop"
// file of type Link; a name ending in ".lnk" gets ".desktop" in its place),
// with the description as its comment when given. S_OK, or E_FAIL when the
// list names no path or the file cannot be written.
HRESULT CreateShellLink(const WCHAR* description, LPCITEMIDLIST list, const WCHAR* linkFile);
HRESULT CreateShellLinkToPath(const WCHAR* path, const WCHAR* linkFile, const WCHAR* description);
// The file CreateShellLink writes for linkFile.
std::u16string ShellLinkFileName(const WCHAR* linkFile);
