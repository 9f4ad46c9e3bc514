// Pointer tables: the growable array every part of Lumio keeps its lists in.
//
// Table<T, P> stores elements of type P, either a plain pointer T* (a pointer
// table) or a reference-counted handle class (a handle table). A handle class
// needs a default constructor giving an empty handle, IsNull(), copy
// assignment, and operator== that is true for two handles of the same shared
// record.
//
// Ownership is a run-time flag: when SetOwnsItems(1) has been called, every
// element the table drops (destruction, assignment, RemoveAll, RemoveAt,
// Remove, SetAt, Stack::Pop) is handed to the table's freeItem function.
// Detach and Move never free.
//
// Capacity starts at 32 slots (or the capacity given) and grows linearly by
// 64 slots each time the array is full: 32, 96, 160, 224 ...
//
// Tables are not synchronised; owners that share one lock around it.
#pragma once

#include "Platform/win32/Types.h"
#include "Platform/win32/WideString.h"

#include <concepts>
#include <cstring>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace tableslots
{
template <class P> constexpr bool IsPointerTable = std::is_pointer_v<P>;

template <class P> bool IsNullElement(const P& element)
{
    if constexpr (IsPointerTable<P>)
        return element == nullptr;
    else
        return element.IsNull();
}

// The element an entry of a table stands for: *p for a pointer, the object
// of a handle otherwise.
template <class P> decltype(auto) Deref(const P& element)
{
    if constexpr (IsPointerTable<P>)
        return *element;
    else
        return *element.Get();
}

// Slot arrays hold at most 2^30 - 1 slots; a larger request is a failed
// allocation, reported the way the allocator reports one.
constexpr std::int64_t MaxSlots = (std::int64_t{1} << 30) - 1;

template <class P> P* AllocateSlots(std::int64_t slots)
{
    if (slots < 0 || slots > MaxSlots)
        throw std::bad_alloc();
    // Value-initialised: null pointers, or empty handles.
    return new P[static_cast<std::size_t>(slots == 0 ? 1 : slots)]();
}

// Moves count elements into empty slots. A handle class whose moves each take
// a lock may declare its own MoveIntoEmptySlots beside it (found by
// argument-dependent lookup) that moves them all under one.
template <class P> void MoveIntoEmptySlots(P* from, P* to, int count)
{
    for (int i = 0; i < count; ++i)
        to[i] = std::move(from[i]);
}
} // namespace tableslots

template <class T, class P = T*> class Table
{
public:
    using FreeItemFunc = void (*)(P);

    explicit Table(FreeItemFunc freeItem = nullptr) : Table(32, freeItem) {}

    Table(int capacity, FreeItemFunc freeItem)
        : items(tableslots::AllocateSlots<P>(capacity < 0 ? 0 : capacity)), count(0),
          lastIndex((capacity < 0 ? 0 : capacity) - 1), ownsItems(0), growBy(64), freeItem(freeItem)
    {
    }

    // The copy holds new references to the same elements and does not own them.
    Table(const Table& other)
        : items(tableslots::AllocateSlots<P>(std::int64_t{other.lastIndex} + 1)), count(other.count),
          lastIndex(other.lastIndex), ownsItems(0), growBy(64), freeItem(other.freeItem)
    {
        for (int i = 0; i < count; ++i)
            items[i] = other.items[i];
    }

    // Drops the own contents as the destructor does, then shares the
    // source's elements without owning them. freeItem stays the table's own.
    Table& operator=(const Table& other)
    {
        if (this == &other)
            return *this;
        P* fresh = tableslots::AllocateSlots<P>(std::int64_t{other.lastIndex} + 1);
        for (int i = 0; i < other.count; ++i)
            fresh[i] = other.items[i];
        FreeOwnedItems();
        delete[] items;
        items = fresh;
        count = other.count;
        lastIndex = other.lastIndex;
        ownsItems = 0;
        growBy = 64;
        return *this;
    }

    virtual ~Table()
    {
        FreeOwnedItems();
        delete[] items;
    }

    void SetOwnsItems(int flag) { ownsItems = flag; }
    int GetCount() const { return count; }

    // The element at index; null (an empty handle) when index is out of range.
    P GetAt(int index) const
    {
        if (index < 0 || index >= count)
            return P{};
        return items[index];
    }

    P GetLast() const { return GetAt(count - 1); }

    // Appends; a null element is ignored.
    void Add(P element)
    {
        if (tableslots::IsNullElement(element))
            return;
        if (count == lastIndex + 1)
            Grow();
        items[count++] = std::move(element);
    }

    // Valid for 0 <= index <= count; inserting at count appends.
    void InsertAt(int index, P element)
    {
        if (index < 0 || index > count || tableslots::IsNullElement(element))
            return;
        Add(element);
        for (int i = count - 1; i > index; --i)
            items[i] = std::move(items[i - 1]);
        items[index] = std::move(element);
    }

    void RemoveAt(int index)
    {
        if (index < 0 || index >= count)
            return;
        if (ownsItems && freeItem)
            freeItem(items[index]);
        Detach(index);
    }

    // Takes the element out without freeing it; the caller takes it over.
    void Detach(int index)
    {
        if (index < 0 || index >= count)
            return;
        for (int i = index; i < count - 1; ++i)
            items[i] = std::move(items[i + 1]);
        items[count - 1] = P{};
        --count;
    }

    // Frees every element when owning (in index order) and starts again with
    // 32 empty slots. The ownership flag and freeItem stay.
    void RemoveAll()
    {
        P* fresh = tableslots::AllocateSlots<P>(32);
        FreeOwnedItems();
        delete[] items;
        items = fresh;
        count = 0;
        lastIndex = 31;
        growBy = 64;
    }

    // Replaces the element at index. A null element, or the element already in
    // that slot, changes nothing: storing it again after freeing it would leave
    // the table holding a freed object.
    void SetAt(int index, P element)
    {
        if (index < 0 || index >= count || tableslots::IsNullElement(element))
            return;
        if (items[index] == element)
            return;
        if (ownsItems && freeItem)
            freeItem(items[index]);
        items[index] = std::move(element);
    }

    // The lowest index holding the element, or -1.
    int IndexOf(const P& element) const
    {
        for (int i = 0; i < count; ++i)
            if (items[i] == element)
                return i;
        return -1;
    }

    void Remove(const P& element)
    {
        int index = IndexOf(element);
        if (index >= 0)
            RemoveAt(index);
    }

    // Moves the element at from so that it ends at index to; the elements
    // between shift by one. Nothing is freed.
    void Move(int from, int to)
    {
        if (from < 0 || from >= count || to < 0 || to >= count || from == to)
            return;
        P element = items[from];
        Detach(from);
        InsertAt(to, std::move(element));
    }

    // Iteration: for (P e = t.GetFirst(); e; e = t.GetNext()) visits every
    // element once, in index order.
    P GetFirst()
    {
        cursor = 0;
        return GetAt(0);
    }

    P GetNext()
    {
        if (cursor < count)
        {
            ++cursor;
            return GetAt(cursor);
        }
        return P{};
    }

protected:
    void FreeOwnedItems()
    {
        if (!ownsItems || !freeItem)
            return;
        for (int i = 0; i < count; ++i)
            freeItem(items[i]);
    }

    // Adds growBy slots; the new array is made before the old one is freed.
    void Grow()
    {
        std::int64_t slots = std::int64_t{lastIndex} + 1 + growBy;
        P* fresh = tableslots::AllocateSlots<P>(slots);
        using tableslots::MoveIntoEmptySlots;
        MoveIntoEmptySlots(items, fresh, lastIndex + 1);
        delete[] items;
        items = fresh;
        lastIndex += growBy;
    }

    P* items;
    int count;
    int lastIndex; // capacity - 1
    int ownsItems;
    int growBy;
    int cursor = -1; // position of the element GetFirst/GetNext returned last
    FreeItemFunc freeItem;
};

// The comparison of a sorted table's element type: negative when a sorts
// before b, 0 when they are equal, positive after. Element types specialise
// this; types with their own less-than test get a comparison built from it.
template <class T, class P> struct STableCompare
{
    static int Compare(const P& a, const P& b)
        requires requires(const T& x, const T& y) {
            {
                x < y
            } -> std::convertible_to<bool>;
        }
    {
        // Both directions are asked so that equal elements compare 0: a
        // comparison that never answers 0 is no ordering and corrupts sorts.
        using tableslots::Deref;
        if (Deref(a) < Deref(b))
            return -1;
        if (Deref(b) < Deref(a))
            return 1;
        return 0;
    }
};

namespace tableslots
{
// Stable merge sort with every index bounds-checked, so that even a faulty
// comparison cannot make it read or write outside the array. compare(a, b)
// answers negative when a sorts before b.
template <class P, class Compare> void SortSlots(P* items, int count, Compare compare)
{
    if (count < 2)
        return;
    P* scratch = new P[static_cast<std::size_t>(count)]();
    for (int width = 1; width < count; width *= 2)
    {
        for (int left = 0; left < count; left += 2 * width)
        {
            int mid = left + width < count ? left + width : count;
            int right = left + 2 * width < count ? left + 2 * width : count;
            int i = left, j = mid, k = left;
            while (i < mid && j < right)
            {
                // Take from the right run only when it sorts strictly before:
                // equal elements keep their order.
                if (compare(items[j], items[i]) < 0)
                    scratch[k++] = std::move(items[j++]);
                else
                    scratch[k++] = std::move(items[i++]);
            }
            while (i < mid)
                scratch[k++] = std::move(items[i++]);
            while (j < right)
                scratch[k++] = std::move(items[j++]);
        }
        for (int m = 0; m < count; ++m)
            items[m] = std::move(scratch[m]);
    }
    delete[] scratch;
}

// The lowest index whose element compares equal to key, or -1. The slots
// must be in order.
template <class P, class Key, class Compare> int SearchSlots(const P* items, int count, const Key& key, Compare compare)
{
    int low = 0, high = count; // first element not before key lies in [low, high]
    while (low < high)
    {
        int mid = low + (high - low) / 2;
        if (compare(items[mid], key) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    if (low < count && compare(items[low], key) == 0)
        return low;
    return -1;
}
} // namespace tableslots

// Strings in a sorted table compare by code unit (unsigned).
template <> struct STableCompare<WCHAR, WCHAR*>
{
    static int Compare(const WCHAR* a, const WCHAR* b) { return wcscmp(a, b); }
};

template <> struct STableCompare<char, char*>
{
    static int Compare(const char* a, const char* b) { return std::strcmp(a, b); }
};

// The sorted table: elements in the order of the comparison of their type,
// found by binary search.
template <class T, class P = T*> class STable : public Table<T, P>
{
public:
    using Table<T, P>::Table;

    static int Compare(const P& a, const P& b) { return STableCompare<T, P>::Compare(a, b); }

    // Appends, then moves the new element down past every element it sorts
    // before. An element equal to existing ones lands after all of them.
    // Returns the index where it ended (-1 for a null element).
    int InsertSorted(P element)
    {
        if (tableslots::IsNullElement(element))
            return -1;
        this->Add(element);
        int at = this->count - 1;
        while (at > 0 && Compare(element, this->items[at - 1]) < 0)
        {
            this->items[at] = std::move(this->items[at - 1]);
            --at;
        }
        this->items[at] = std::move(element);
        return at;
    }

    // Sorts in place. Equal elements keep their relative order.
    void Sort()
    {
        if (this->count > 1)
            tableslots::SortSlots(this->items, this->count, &STable::Compare);
    }

    // Binary search of a table in order; null (an empty handle) when the key
    // is null or absent.
    P Find(const P& key) const { return this->GetAt(FindIndex(key)); }

    int FindIndex(const P& key) const
    {
        if (tableslots::IsNullElement(key))
            return -1;
        return tableslots::SearchSlots(this->items, this->count, key, &STable::Compare);
    }
};

namespace tableslots
{
template <class P> void DeleteElement(P element)
{
    if constexpr (std::is_pointer_v<P>)
        delete element;
}
} // namespace tableslots

// A table used from its end.
template <class T, class P = T*> class Stack : public Table<T, P>
{
public:
    // freeItem deletes the element; the stack owns nothing until told so.
    explicit Stack(int capacity = 32) : Table<T, P>(capacity, &tableslots::DeleteElement<P>) {}

    void Push(P element) { this->Add(std::move(element)); }

    void Pop()
    {
        if (this->count < 1)
            return;
        if (this->ownsItems && this->freeItem)
            this->freeItem(this->items[this->count - 1]);
        this->Detach(this->count - 1);
    }

    P Top() const { return this->GetLast(); }
};

// A table of wide strings allocated as character arrays (new WCHAR[]).
// Owners that hand their strings over call SetOwnsItems(1) after construction.
class StringTable : public Table<WCHAR, WCHAR*>
{
public:
    explicit StringTable(int capacity = 32);

    // Case-insensitive (ignoreCase non-zero) or ordinal order.
    void Sort(int ignoreCase);

    // Inserts in case-insensitive order; returns the index.
    int InsertSorted(WCHAR* string);

    // Binary search by ordinal comparison of a table in ordinal order; the
    // address of the matching slot, or null.
    WCHAR** Find(const WCHAR* string);

    static void FreeString(WCHAR* string);
};
