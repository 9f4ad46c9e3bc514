// PidlHolder: an item-ID list carried by value between the data manager and
// its callers (the item layer's lists, Common/items/ItemIDList.h).
//
// A holder owns its list exactly when it holds one: building from a list
// copies it (unless told to adopt it), copying a holder copies the list.
// Clear forgets the list without freeing it; Free (and the destructor) frees
// an owned list with the shell allocator. The size (bytes with the 2-byte
// terminator) is worked out once.
//
// Threads: a value, used by one thread at a time.
#pragma once

#include "Common/items/ItemIDList.h"
#include "Platform/win32/Types.h"

class PidlHolder
{
public:
    PidlHolder() = default;
    // A copy of the list.
    explicit PidlHolder(LPCITEMIDLIST list);
    // A copy, or the list itself taken over when copy is false.
    PidlHolder(LPITEMIDLIST list, bool copy);
    PidlHolder(const PidlHolder& other);
    PidlHolder& operator=(const PidlHolder& other);
    ~PidlHolder() { Free(); }

    // Forgets the list without freeing it.
    void Clear();
    // Frees an owned list; the holder is empty after.
    void Free();
    LPITEMIDLIST Get() const { return list; }
    bool IsOwned() const { return owned; }
    // Bytes including the terminator; 0 for no list.
    UINT GetSize() const;
    // Both lists given and naming the same item.
    bool IsSame(const PidlHolder& other) const;
    // A copy of the other's list, or (copy false) its list taken over,
    // leaving the other empty.
    void Assign(PidlHolder& other, bool copy);
    void Set(LPITEMIDLIST list, bool copy);
    // The file-system path of the list into a buffer of MAX_PATH characters;
    // false (an empty text) for the desktop, no list or a path too long.
    bool GetPath(WCHAR* path) const;
    // A copy of the list's last item alone.
    bool GetLastItem(PidlHolder& out) const;

private:
    LPITEMIDLIST list = nullptr;
    mutable UINT size = 0;
    bool owned = false;
};
