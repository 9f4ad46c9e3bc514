// Item-ID lists: the shell's own form of a path, a sequence of opaque items.
//
// Each item begins with its 16-bit byte size (the size field included) and
// the list ends with a 16-bit zero; the list's size is the sum of the item
// sizes plus 2. Here the items of a path's list are its components in UTF-16:
// the first item is the root "/" (or "//server" for a network path), the
// others one name each. The desktop is the empty list (the terminator alone).
//
// Lists returned by these functions come from the task allocator and are
// freed with ShellFree; strings are the caller's.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Platform/win32/Types.h"

#pragma pack(push, 1)
struct SHITEMID
{
    USHORT cb;
    BYTE abID[1];
};
struct ITEMIDLIST
{
    SHITEMID mkid;
};
#pragma pack(pop)
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;

// The item-ID list an entry carries: bytes, size and an owned flag (owned
// bytes come from new[]).
struct ItemIDListHolder
{
    BYTE* data = nullptr;
    UINT size = 0;
    BOOL owned = FALSE;
    bool IsEmpty() const { return data == nullptr || size == 0; }
    void Clear()
    {
        if (owned)
            delete[] data;
        data = nullptr;
        size = 0;
        owned = FALSE;
    }
};

// Bytes including the terminator; 0 for null.
UINT GetPIDLSize(LPCITEMIDLIST list);
LPITEMIDLIST CopyPidl(LPCITEMIDLIST list);
// The first list's items followed by the second list; a copy of the one
// given when only one is; null for neither.
LPITEMIDLIST ConcatPidls(LPCITEMIDLIST first, LPCITEMIDLIST second);
LPITEMIDLIST CopyFirstPidlItem(LPCITEMIDLIST list);
// The next item; null at the terminator or after the last item.
LPCITEMIDLIST GetNextPidlItem(LPCITEMIDLIST item);
// The position in child after the leading items equal to parent's; null
// for a null child.
LPCITEMIDLIST SkipCommonPidlPrefix(LPCITEMIDLIST parent, LPCITEMIDLIST child);
// A copy without the last item; lastItem (when given) receives that item
// alone. A one-item list gives the empty list.
LPITEMIDLIST SplitPidl(LPCITEMIDLIST list, LPITEMIDLIST* lastItem);
void ShellFree(void* memory);
// 1 when both are given and name the same item, else 0.
int IsSamePIDL(LPCITEMIDLIST first, LPCITEMIDLIST second);

// The absolute list of a path (null for an empty or relative path, or one
// longer than 260 characters). attributes is ignored here.
LPITEMIDLIST PathToPidl(const WCHAR* path, DWORD* attributes);
// The path of a list into a buffer of MAX_PATH characters; FALSE for the
// desktop (the empty list) or when it does not fit.
BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, WCHAR* path);

// Holder forms used by the entries and the folder factory.
CWideString ItemIDListToPath(const ItemIDListHolder* holder);
BOOL MakeItemIDList(const WCHAR* path, ItemIDListHolder& holder);
