// Entry groups: a list of entries split into named groups by the value of
// one metadata field, the groups kept sorted.
//
// CGroup is one group: its label, its entries, an order class (groups of a
// lower class always come first: 0 the single group of an ungrouped list,
// 1 entries without a value, 2 one value, 3 entries whose value is empty), a
// 64-bit key, the direction and the field. Fields 8, 46 and 76 group by the
// key (numbers and dates), field 22 by the name compared with case, every
// other field by the name compared without case.
//
// CGroupTable distributes entries into groups with a CMetadataGrouper and
// answers the grouped views: counts, names, entries, previews, total size.
// Every operation holds the table's lock, so a worker can fill the table
// while the window reads it.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/items/DirRefTable.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Types.h"

#include <memory>
#include <vector>

class CDataManager;

// Works out an entry's group value for a metadata field.
class CMetadataGrouper
{
public:
    virtual ~CMetadataGrouper() = default;
    // One value: its text and key; FALSE when the entry has no value for the
    // field (folders have none). An empty text means an empty value.
    virtual BOOL GetGroupValue(const DirEntryRefCountPtr& entry, int field, int mode, CWideString& text,
                               UINT64& key);
    // Field 22: the entry's values (FALSE when it has none to give).
    virtual BOOL GetGroupValues(const DirEntryRefCountPtr& entry, int field, std::vector<CWideString>& values);
    // The name of the group of empty values of a field.
    virtual CWideString GetEmptyValueName(int field);
};

class CGroup
{
public:
    CGroup();
    CGroup(const WCHAR* name, int column, int orderClass, int descending, UINT64 key);
    CGroup(const CGroup& other);
    CGroup& operator=(const CGroup&) = delete;
    virtual ~CGroup() = default;

    void Assign(const CGroup& other);

    CWideString GetName() const { return name; }
    void SetName(const WCHAR* text) { name = text; }
    int GetOrderClass() const { return orderClass; }
    void SetOrderClass(int value) { orderClass = value; }
    UINT64 GetKey() const { return key; }
    void SetKey(UINT64 value) { key = value; }
    int GetDescending() const { return descending; }
    void SetDescending(int value) { descending = value; }
    int GetColumn() const { return column; }
    void SetColumn(int value) { column = value; }

    void Add(const DirEntryRefCountPtr& entry) { entries.Add(entry); }
    void RemoveAt(int index) { entries.RemoveAt(index); }
    void GetAt(DirEntryRefCountPtr& out, int index) const { out = entries.GetAt(index); }
    void SetAt(int index, const DirEntryRefCountPtr& entry);
    void InsertAt(int index, const DirEntryRefCountPtr& entry) { entries.InsertAt(index, entry); }
    void AddAll(const CDirRefTable& table);
    void CopyTo(CDirRefTable& table) const;
    void Sort(CDataManager* dataManager, int sortKey, int descendingOrder, int folderTestArgument, int foldersFirst,
              int useSortOrder, int useCustomPositions, int loadPolicy);
    // With includeFolders, every entry; otherwise those that are no folders.
    int CountEntries(BOOL includeFolders) const;
    int GetCount() const { return entries.GetCount(); }
    const CDirRefTable& GetEntries() const { return entries; }

    bool IsSameGroup(const CGroup& other) const;
    bool Precedes(const CGroup& other) const;

private:
    CWideString name;
    CDirRefTable entries;
    int orderClass = 2;
    UINT64 key = 0;
    int descending = 0;
    int column = -1;
};

class CGroupTable
{
public:
    CGroupTable();
    CGroupTable(int field, int mode, int descending);
    virtual ~CGroupTable();
    CGroupTable(const CGroupTable&) = delete;
    CGroupTable& operator=(const CGroupTable&) = delete;

    BOOL IsGrouped() const;
    int GetGroupField() const { return groupField; }
    void SetGroupField(int field) { groupField = field; }
    void SetGroupMode(int mode) { groupMode = mode; }
    void SetDescending(int flag) { descending = flag; }
    void SetDescendingAndResort(int flag);
    // The grouper used from now on (the table owns it).
    void SetGrouper(std::unique_ptr<CMetadataGrouper> grouper);

    int GetGroupCount();
    BOOL GetGroupName(int index, CWideString& name);
    int GetGroupEntryCount(int index, BOOL all);
    int GetTotalEntryCount(BOOL all);
    DirEntryRefCountPtr GetEntry(int index, int position);
    void GetPreviewEntries(int index, CDirRefTable& out);
    void AppendAllEntries(CDirRefTable& out);
    void GetDistinctEntries(CDirRefTable& out);
    UINT64 GetTotalSize();
    BOOL ContainsEntry(const DirEntryRefCountPtr& entry);

    void AddEntry(const DirEntryRefCountPtr& entry);
    void AddEntriesUngrouped(const CDirRefTable& table);
    void AddEntriesToListGroup(const CDirRefTable& table);
    void InsertEntry(int index, int position, const DirEntryRefCountPtr& entry);
    void RemoveEntryAt(int index, int position);
    void RemoveEntries(const CDirRefTable& table);
    BOOL ReplaceEntry(const DirEntryRefCountPtr& oldEntry, const DirEntryRefCountPtr& newEntry);
    BOOL RefreshEntry(const DirEntryRefCountPtr& entry);
    void RemoveAll();
    void CopyFrom(CGroupTable& other);
    void SortGroupEntries(CDataManager* dataManager, int sortKey, int descendingOrder, int folderTestArgument,
                          int foldersFirst, int useSortOrder, int useCustomPositions, int loadPolicy);

    // -1 when a precedes b, 0 for the same group, 1 after.
    static int CompareGroups(const CGroup& a, const CGroup& b);

private:
    // The group equal to probe, made from it and inserted in order when
    // missing. Under the lock.
    CGroup* FindOrAdd(const CGroup& probe);
    void RemoveEmptyGroups();

    CRITICAL_SECTION lock;
    std::vector<std::unique_ptr<CGroup>> groups;
    std::unique_ptr<CMetadataGrouper> grouper;
    int groupField = -1;
    int groupMode = -1;
    int descending = 0;
};
