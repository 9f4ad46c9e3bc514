#include "Platform/win32/WideString.h"

#include "Common/foundation/PathUtil.h"
#include "Common/items/ItemIDList.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
USHORT ItemSize(const BYTE* p)
{
    USHORT cb;
    std::memcpy(&cb, p, 2);
    return cb;
}

LPITEMIDLIST Allocate(UINT bytes) { return static_cast<LPITEMIDLIST>(std::calloc(1, bytes)); }

// Byte size without the terminator.
UINT ContentSize(LPCITEMIDLIST list) { return list ? GetPIDLSize(list) - 2 : 0; }
} // namespace

UINT GetPIDLSize(LPCITEMIDLIST list)
{
    if (!list)
        return 0;
    const BYTE* p = reinterpret_cast<const BYTE*>(list);
    UINT total = 0;
    while (USHORT cb = ItemSize(p + total))
        total += cb;
    return total + 2;
}

LPITEMIDLIST CopyPidl(LPCITEMIDLIST list)
{
    if (!list)
        return nullptr;
    UINT size = GetPIDLSize(list);
    LPITEMIDLIST copy = Allocate(size);
    if (copy)
        std::memcpy(copy, list, size);
    return copy;
}

LPITEMIDLIST ConcatPidls(LPCITEMIDLIST first, LPCITEMIDLIST second)
{
    if (!first && !second)
        return nullptr;
    if (!first)
        return CopyPidl(second);
    if (!second)
        return CopyPidl(first);
    UINT a = ContentSize(first), b = GetPIDLSize(second);
    LPITEMIDLIST out = Allocate(a + b);
    if (!out)
        return nullptr;
    std::memcpy(out, first, a);
    std::memcpy(reinterpret_cast<BYTE*>(out) + a, second, b);
    return out;
}

LPITEMIDLIST CopyFirstPidlItem(LPCITEMIDLIST list)
{
    if (!list)
        return nullptr;
    USHORT cb = ItemSize(reinterpret_cast<const BYTE*>(list));
    LPITEMIDLIST out = Allocate(cb + 2u);
    if (out)
        std::memcpy(out, list, cb);
    return out;
}

LPCITEMIDLIST GetNextPidlItem(LPCITEMIDLIST item)
{
    if (!item)
        return nullptr;
    const BYTE* p = reinterpret_cast<const BYTE*>(item);
    USHORT cb = ItemSize(p);
    if (cb == 0 || ItemSize(p + cb) == 0)
        return nullptr;
    return reinterpret_cast<LPCITEMIDLIST>(p + cb);
}

LPCITEMIDLIST SkipCommonPidlPrefix(LPCITEMIDLIST parent, LPCITEMIDLIST child)
{
    if (!child)
        return nullptr;
    if (!parent)
        return child;
    const BYTE* a = reinterpret_cast<const BYTE*>(parent);
    const BYTE* b = reinterpret_cast<const BYTE*>(child);
    for (;;)
    {
        USHORT ca = ItemSize(a), cbb = ItemSize(b);
        if (ca == 0 || cbb == 0 || ca != cbb || std::memcmp(a, b, ca) != 0)
            break;
        a += ca;
        b += cbb;
    }
    return reinterpret_cast<LPCITEMIDLIST>(b);
}

LPITEMIDLIST SplitPidl(LPCITEMIDLIST list, LPITEMIDLIST* lastItem)
{
    if (lastItem)
        *lastItem = nullptr;
    if (!list)
        return nullptr;
    const BYTE* p = reinterpret_cast<const BYTE*>(list);
    UINT offset = 0, last = 0;
    while (USHORT cb = ItemSize(p + offset))
    {
        last = offset;
        offset += cb;
    }
    if (offset == 0)
        return CopyPidl(list); // the desktop has no parent of its own
    LPITEMIDLIST parent = Allocate(last + 2);
    if (!parent)
        return nullptr;
    std::memcpy(parent, p, last);
    if (lastItem)
        *lastItem = CopyFirstPidlItem(reinterpret_cast<LPCITEMIDLIST>(p + last));
    return parent;
}

void ShellFree(void* memory) { std::free(memory); }

int IsSamePIDL(LPCITEMIDLIST first, LPCITEMIDLIST second)
{
    if (!first || !second)
        return 0;
    UINT a = GetPIDLSize(first), b = GetPIDLSize(second);
    return a == b && std::memcmp(first, second, a) == 0 ? 1 : 0;
}

LPITEMIDLIST PathToPidl(const WCHAR* path, DWORD* attributes)
{
    (void)attributes;
    if (!path || path[0] != u'/' || wcslen(path) > MAX_PATH)
        return nullptr;
    std::u16string p(path);
    std::vector<std::u16string> items;
    size_t start;
    if (p.size() > 2 && p[1] == u'/')
    {
        size_t slash = p.find(u'/', 2);
        items.push_back(p.substr(0, slash));
        start = slash == std::u16string::npos ? p.size() : slash + 1;
    }
    else
    {
        items.emplace_back(u"/");
        start = 1;
    }
    while (start < p.size())
    {
        size_t slash = p.find(u'/', start);
        std::u16string name = p.substr(start, slash == std::u16string::npos ? std::u16string::npos : slash - start);
        if (!name.empty())
            items.push_back(name);
        start = slash == std::u16string::npos ? p.size() : slash + 1;
    }
    UINT total = 2;
    for (auto& item : items)
        total += 2 + static_cast<UINT>(item.size() * 2);
    LPITEMIDLIST out = Allocate(total);
    if (!out)
        return nullptr;
    BYTE* w = reinterpret_cast<BYTE*>(out);
    for (auto& item : items)
    {
        USHORT cb = static_cast<USHORT>(2 + item.size() * 2);
        std::memcpy(w, &cb, 2);
        std::memcpy(w + 2, item.data(), item.size() * 2);
        w += cb;
    }
    return out;
}

BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, WCHAR* path)
{
    if (!list || !path)
        return FALSE;
    path[0] = 0;
    std::u16string out;
    const BYTE* p = reinterpret_cast<const BYTE*>(list);
    bool first = true;
    while (USHORT cb = ItemSize(p))
    {
        if (cb < 2)
            return FALSE;
        std::u16string name((cb - 2) / 2, u'\0');
        std::memcpy(name.data(), p + 2, name.size() * 2);
        if (first)
            out = name;
        else
            out = pathutil::JoinPath<char16_t>(std::move(out), name);
        first = false;
        p += cb;
    }
    if (out.empty() || out.size() >= MAX_PATH)
        return FALSE;
    wcscpy_s(path, MAX_PATH, out.c_str());
    return TRUE;
}

CWideString ItemIDListToPath(const ItemIDListHolder* holder)
{
    if (!holder || holder->IsEmpty())
        return {};
    WCHAR path[MAX_PATH];
    if (!SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(holder->data), path))
        return {};
    return CWideString(path);
}

BOOL MakeItemIDList(const WCHAR* path, ItemIDListHolder& holder)
{
    holder.Clear();
    LPITEMIDLIST list = PathToPidl(path, nullptr);
    if (!list)
        return FALSE;
    UINT size = GetPIDLSize(list);
    holder.data = new BYTE[size];
    std::memcpy(holder.data, list, size);
    holder.size = size;
    holder.owned = TRUE;
    ShellFree(list);
    return TRUE;
}
