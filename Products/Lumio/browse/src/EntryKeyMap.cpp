/*
 * Maps an entry's id to the sorted list rows it stands in, since one entry may stand in several
 * groups. A rebuild empties the map and numbers the rows as the list shows them, with or without
 * group headers.
 */
#include "Products/Lumio/browse/EntryKeyMap.h"

#include "Common/items/DirEntry.h"
#include "Common/items/GroupTable.h"

// A binary search in a set that must not be empty; -1 means the value is already there. For 7 in
// {2, 5, 9} the middle is 5, the range shrinks to the 9, and the result is 2.
int CAFLDirEntryMap::InsertionIndex(const CSortedIntArray& set, int lo, int hi, int v)
{
    for (;;)
    {
        if (v < set[lo])
            return lo;
        if (v == set[lo])
            return -1;
        if (set[hi] < v)
            return hi + 1;
        if (v == set[hi])
            return -1;
        if (hi <= lo + 1)
            return hi;
        const int mid = lo + (hi - lo) / 2;
        if (v == set[mid])
            return -1;
        if (v < set[mid])
            hi = mid - 1;
        else
            lo = mid + 1;
        if (lo > hi) // the value lies between set[hi] and set[lo]
            return lo;
    }
}

void CAFLDirEntryMap::Add(int key, int row)
{
    CSortedIntArray& set = sets[key];
    if (set.empty())
    {
        set.push_back(row);
        return;
    }
    const int at = InsertionIndex(set, 0, static_cast<int>(set.size()) - 1, row);
    if (at >= 0)
        set.insert(set.begin() + at, row);
}

int CAFLDirEntryMap::Lookup(int key, CSortedIntArray& rows) const
{
    auto found = sets.find(key);
    if (found == sets.end())
        return 0;
    rows = found->second;
    return 1;
}

void CAFLDirEntryMap::Rebuild(CGroupTable& groups)
{
    RemoveAll();
    int row = 0;
    const int groupCount = groups.GetGroupCount();
    for (int g = 0; g < groupCount; ++g)
    {
        // Two groups of two and one entries get headers at rows 0 and 3 and entries at 1, 2 and 4.
        // A null entry still uses up its row.
        ++row; // the group's header
        const int count = groups.GetGroupEntryCount(g, TRUE);
        for (int i = 0; i < count; ++i, ++row)
        {
            DirEntryRefCountPtr entry = groups.GetEntry(g, i);
            if (!entry.IsNull())
                Add(entry->GetUniqueID(), row);
        }
    }
}

void CAFLDirEntryMap::Rebuild(const CDirRefTable& entries)
{
    RemoveAll();
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        const DirEntryRefCountPtr& entry = entries.GetAt(i);
        if (!entry.IsNull())
            Add(entry->GetUniqueID(), i);
    }
}
