// The catalog's containers: keyed record collections, ID lists and sets, and
// the text-to-ID map of the merges.
//
//     CollectionClass<CDBFolderRec> folders;        // owns what it holds
//     auto* rec = new CDBFolderRec;
//     rec->FOLDER_ID = 7;
//     if (!folders.Add(rec->FOLDER_ID, rec))
//         delete rec;                               // a refused record stays the caller's
//     for (CDBFolderRec* f = folders.GetFirst(); f; f = folders.GetNext()) ...
#pragma once

#include "Platform/win32/Types.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

// A list of 64-bit catalog IDs in the order of addition (duplicates allowed)
// with one read cursor.
class CDBIDVector
{
public:
    CDBIDVector() = default;
    CDBIDVector(const CDBIDVector& other) : ids(other.ids) {}
    CDBIDVector& operator=(const CDBIDVector& other)
    {
        ids = other.ids;
        cursor = 0;
        return *this;
    }
    virtual ~CDBIDVector() = default;

    void Add(INT64 id) { ids.push_back(id); }
    void AddArray(const INT64* array, int count);
    void Append(const CDBIDVector& other);
    int GetCount() const { return static_cast<int>(ids.size()); }
    // 0 for an index outside the list.
    INT64 GetAt(int index) const;
    // The cursor's walk: false (out untouched) at the end.
    bool GetFirst(INT64& id);
    bool GetNext(INT64& id);
    // Moves the cursor (one past the first match, or to the end).
    bool Contains(INT64 id);
    void RemoveAll() { ids.clear(), cursor = 0; }
    // Removes the first occurrence of each ID of other.
    void RemoveIDs(const CDBIDVector& other);
    // Keeps the elements whose ID occurs in other, in this list's order.
    void Intersect(const CDBIDVector& other);
    // Appends the IDs of other that this list does not hold yet.
    void Merge(const CDBIDVector& other);

    const std::vector<INT64>& Ids() const { return ids; }

private:
    std::vector<INT64> ids;
    std::size_t cursor = 0;
};

// A set of 64-bit IDs for membership tests over long lists.
class CDBIDSet
{
public:
    virtual ~CDBIDSet() = default;
    void Insert(INT64 id) { ids.insert(id); }
    bool Contains(INT64 id) const { return ids.count(id) != 0; }
    std::size_t GetCount() const { return ids.size(); }

private:
    std::unordered_set<INT64> ids;
};

// Records keyed by Key, walked in insertion order. An owning collection
// destroys its records (through their virtual destructor) when emptied.
template <class Key, class T>
class CollectionClassBase
{
public:
    explicit CollectionClassBase(bool owns) : owns(owns) {}
    CollectionClassBase(const CollectionClassBase&) = delete;
    CollectionClassBase& operator=(const CollectionClassBase&) = delete;
    virtual ~CollectionClassBase() { RemoveAll(); }

    // False, and nothing changes, when the key is present: the record then
    // stays the caller's.
    virtual bool Add(const Key& key, T* item)
    {
        if (!item)
            return false;
        if (ascending)
        {
            // Records mostly come in key order (searches fill in ID order):
            // while they do, the keys are a sorted list beside the records
            // and no tree is made.
            if (keys.empty() || keys.back() < key)
            {
                keys.push_back(key);
                order.push_back(item);
                return true;
            }
            if (KeyIndex(key) != npos)
                return false;
            MakeTree();
        }
        if (!map.emplace(key, item).second)
            return false;
        order.push_back(item);
        return true;
    }
    T* Find(const Key& key) const
    {
        if (ascending)
        {
            const std::size_t at = KeyIndex(key);
            return at == npos ? nullptr : order[at];
        }
        auto it = map.find(key);
        return it == map.end() ? nullptr : it->second;
    }
    T* GetFirst()
    {
        cursor = 0;
        return order.empty() ? nullptr : order[0];
    }
    T* GetNext()
    {
        if (cursor < order.size())
            ++cursor;
        return cursor < order.size() ? order[cursor] : nullptr;
    }
    // 1-based position in insertion order; null for 0 or past the end.
    T* GetAt(unsigned position) const { return position == 0 || position > order.size() ? nullptr : order[position - 1]; }
    unsigned GetCount() const { return static_cast<unsigned>(order.size()); }
    void RemoveAll()
    {
        // Deleting an incomplete type runs no destructor, and this instance
        // may be the one the linker keeps for every unit.
        static_assert(sizeof(T) > 0, "the record type must be complete where its collection is destroyed");
        if (owns)
            for (T* item : order)
                delete item;
        map.clear();
        keys.clear();
        order.clear();
        ascending = true;
        cursor = 0;
    }
    bool IsOwning() const { return owns; }
    // The records in insertion order, for range loops.
    const std::vector<T*>& Items() const { return order; }

protected:
    static constexpr std::size_t npos = std::size_t(-1);
    // The position of the key in keys (and of its record in order), npos without it.
    std::size_t KeyIndex(const Key& key) const
    {
        auto it = std::lower_bound(keys.begin(), keys.end(), key);
        return it == keys.end() || key < *it ? npos : std::size_t(it - keys.begin());
    }
    // The first key out of order: from here on the records are found through a tree.
    void MakeTree()
    {
        for (std::size_t i = 0; i < keys.size(); ++i)
            map.emplace_hint(map.end(), keys[i], order[i]);
        keys.clear();
        keys.shrink_to_fit();
        ascending = false;
    }

    // While ascending, keys[i] is the key of order[i] and map is empty;
    // after, map holds every key.
    bool ascending = true;
    std::vector<Key> keys;
    std::map<Key, T*> map;
    std::vector<T*> order;
    std::size_t cursor = 0;
    bool owns;
};

template <class T>
class CollectionClass : public CollectionClassBase<INT64, T>
{
public:
    explicit CollectionClass(bool owns = true) : CollectionClassBase<INT64, T>(owns) {}
};

// Records in the order of addition with one read cursor; an owning vector
// destroys them (up to the first null entry) when emptied.
template <class T>
class RecordVector
{
public:
    explicit RecordVector(bool owns = true) : owns(owns) {}
    RecordVector(const RecordVector&) = delete;
    RecordVector& operator=(const RecordVector&) = delete;
    ~RecordVector() { RemoveAll(); }

    void Add(T* item) { items.push_back(item); }
    T* GetFirst()
    {
        cursor = 0;
        return items.empty() ? nullptr : items[0];
    }
    T* GetNext()
    {
        if (cursor < items.size())
            ++cursor;
        return cursor < items.size() ? items[cursor] : nullptr;
    }
    unsigned GetCount() const { return static_cast<unsigned>(items.size()); }
    void RemoveAll()
    {
        static_assert(sizeof(T) > 0, "the record type must be complete where its vector is destroyed");
        if (owns)
            for (T* item : items)
            {
                if (!item)
                    break;
                delete item;
            }
        items.clear();
        cursor = 0;
    }
    bool IsOwning() const { return owns; }
    const std::vector<T*>& Items() const { return items; }

private:
    std::vector<T*> items;
    std::size_t cursor = 0;
    bool owns;
};

// The same with a virtual destructor, for vectors handed on as a base.
template <class T>
class VectorClassBase : public RecordVector<T>
{
public:
    explicit VectorClassBase(bool owns = true) : RecordVector<T>(owns) {}
    virtual ~VectorClassBase() = default;
};

// Text to 64-bit ID with keys stored and looked up upper-cased (the root
// keys of a folder-root merge, the extensions of a file-type merge).
class TextIDMap
{
public:
    // Stores the pair, replacing the ID an equal key had; 1.
    int Set(const std::u16string& text, INT64 id);
    // The ID under the upper-cased text, 0 when none.
    INT64 Find(const std::u16string& text) const;
    void RemoveAll() { map.clear(); }
    std::size_t GetCount() const { return map.size(); }

private:
    std::map<std::u16string, INT64> map;
};
