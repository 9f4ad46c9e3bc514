/*
 * Holds one shell item ID list with its cached byte size and an ownership flag. Set, assignment
 * and Assign first run Free, which releases an owned list and resets all three fields, so a new
 * list does not inherit an old size. A size of zero means not measured yet, and GetSize then fills
 * it on demand.
 */
#include "Common/catalog/PidlHolder.h"

PidlHolder::PidlHolder(LPCITEMIDLIST given) { Set(const_cast<LPITEMIDLIST>(given), /*copy=*/true); }

PidlHolder::PidlHolder(LPITEMIDLIST given, bool copy) { Set(given, copy); }

PidlHolder::PidlHolder(const PidlHolder& other) : size(other.size)
{
    list = other.list ? CopyPidl(other.list) : nullptr;
    owned = list != nullptr;
}

PidlHolder& PidlHolder::operator=(const PidlHolder& other)
{
    if (this != &other)
    {
        Free();
        list = other.list ? CopyPidl(other.list) : nullptr;
        owned = list != nullptr;
        size = other.size;
    }
    return *this;
}

void PidlHolder::Clear()
{
    list = nullptr;
    size = 0;
    owned = false;
}

void PidlHolder::Free()
{
    if (owned && list)
        ShellFree(list);
    Clear();
}

UINT PidlHolder::GetSize() const
{
    if (size == 0 && list)
        size = GetPIDLSize(list);
    return size;
}

bool PidlHolder::IsSame(const PidlHolder& other) const
{
    return list && other.list && IsSamePIDL(list, other.list) != 0;
}

void PidlHolder::Assign(PidlHolder& other, bool copy)
{
    if (this == &other)
        return;
    if (copy)
    {
        *this = other;
        return;
    }
    Free();
    list = other.list;
    size = other.size;
    owned = list != nullptr;
    other.Clear();
}

// With copy false the holder takes over the given pointer itself and frees it later, so the caller
// must not.
void PidlHolder::Set(LPITEMIDLIST given, bool copy)
{
    Free();
    list = given && copy ? CopyPidl(given) : given;
    owned = list != nullptr;
}

bool PidlHolder::GetPath(WCHAR* path) const
{
    if (!path)
        return false;
    path[0] = 0;
    return list && SHGetPathFromIDListW(list, path) != FALSE;
}

bool PidlHolder::GetLastItem(PidlHolder& out) const
{
    out.Free();
    // A list of two bytes is just the terminator, so there is no last item.
    if (!list || GetSize() <= 2)
        return false;
    LPITEMIDLIST last = nullptr;
    LPITEMIDLIST rest = SplitPidl(list, &last);
    if (rest)
        ShellFree(rest);
    if (!last)
        return false;
    out.Set(last, /*copy=*/false);
    return true;
}
