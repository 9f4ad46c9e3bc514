// CAFLDirEntryMap: for each entry of a file list, the rows that show it.
// In a grouped list one entry may stand in several groups; selecting one of
// its rows selects all of them. Row numbers count group header rows (header,
// items of the first group, header, ...); in an ungrouped list the row is
// the item's position. Keys are the entries' unique ids.
//
// Used on the user-interface thread only: rebuilt when the list is refilled,
// read while the window handles selection. No lock.
#pragma once

#include <unordered_map>
#include <vector>

class CGroupTable;
class CDirRefTable;

// An ascending set of row numbers without duplicates.
using CSortedIntArray = std::vector<int>;

class CAFLDirEntryMap
{
public:
    CAFLDirEntryMap() = default;
    virtual ~CAFLDirEntryMap() { RemoveAll(); }

    // Inserts the row into the key's set; a row already there is kept once.
    void Add(int key, int row);
    // 1 with the key's set copied into `rows` (replacing its contents);
    // 0 with `rows` untouched when the key was never added.
    int Lookup(int key, CSortedIntArray& rows) const;
    void RemoveAll() { sets.clear(); }

    // Refills from a grouped table (one header row per group, then its items).
    void Rebuild(CGroupTable& groups);
    // Refills from an ungrouped table: each entry at its position.
    void Rebuild(const CDirRefTable& entries);

    // Where v goes in set[lo..hi] (ascending): its index, or -1 when present.
    static int InsertionIndex(const CSortedIntArray& set, int lo, int hi, int v);

private:
    std::unordered_map<int, CSortedIntArray> sets;
};
