// Tables of entry handles and their sorting.
//
// CDirRefTable owns one handle per slot and releases each exactly once. It
// is used by one thread at a time; copies are handed to other threads.
//
// Sort orders entries by any metadata field with fixed tie-breaks: stored
// positions when asked, folders first when asked, then the field's value,
// then the file name. The comparison is a strict weak order (equal values
// and positions compare equal, products are 64-bit) and the sort is stable:
// entries that compare equal keep their order in the table.
#pragma once

#include "Common/foundation/Table.h"
#include "Common/items/DirEntryRefCountPtr.h"

class CDataManager;
class CDirEntry;

class CDirRefTable : public STable<CDirEntry, DirEntryRefCountPtr>
{
public:
    CDirRefTable();
    // Room for n + 32 handles before the first growth.
    explicit CDirRefTable(int n);
    ~CDirRefTable() override = default;
    CDirRefTable(const CDirRefTable&) = default;
    CDirRefTable& operator=(const CDirRefTable&) = default;

    int GetCapacity() const { return lastIndex + 1; }

    // 0 when index < 0 or the handle was removed, the count when index >=
    // count.
    int RemoveAtChecked(int index);
    // Hands a copy to freeItem (owning tables), then removes the slot.
    void Delete(int index);

    void Sort(CDataManager* dataManager, int sortKey, int descending, int folderTestArgument, int foldersFirst,
              int useSortOrder, int useCustomPositions, int loadPolicy);
    // Full paths, case-insensitively, ascending.
    void SortByPath();
    // Fetches the catalog records of every entry in one request.
    BOOL LoadAssetRecords(CDataManager* dataManager);
};

// The settings of the last Sort, process-wide; one sort at a time.
class CMetadataSorter
{
public:
    static int sortKey;
    static int descending;
    static int usePositions;
    static int useCustomPositions;
    static int folderTestArgument;
    static int foldersFirst;
    static int logicalNames;
    static int valueKind;
    static int loadPolicy;

    // Negative when a goes first, 0 when equal, positive after.
    static int Compare(const DirEntryRefCountPtr& a, const DirEntryRefCountPtr& b);
};
