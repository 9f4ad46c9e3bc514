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
#include "Common/items/MetadataGroupDefn.h"
#include "Common/metadata/MetadataValue.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Types.h"

#include <memory>
#include <vector>

class CDataManager;

// The group of an entry for a metadata field: a handful of fields have rules
// of their own (file size ranges, rating, tagged, edited and developed, picture
// size classes, the date taken by day, month or year, keywords); other fields
// group by their value text or by the file name's first letter. Stateless;
// the group table calls it under its own lock.
class CMetadataGrouper
{
public:
    virtual ~CMetadataGrouper() = default;
    // 1 when the entry was placed: the label (empty: the entry has no value)
    // and a key ordering the groups (0 where the rule sets none); 0 for a
    // folder or an entry that cannot be grouped. dateMode for tag 76: 1 the
    // day in the user's long date, 2 the month ("MMMM, yyyy"), 3 the year.
    virtual int GetGroupName(const DirEntryRefCountPtr& entry, int tag, int dateMode, CWideString& label,
                             UINT64& key);
    // Tag 22: one label per keyword of the entry (none without keywords);
    // 0 for a folder.
    virtual int GetGroupNames(const DirEntryRefCountPtr& entry, std::vector<CWideString>& labels);
    // The name of the group of entries without a value of the tag.
    virtual void GetNoValueCaption(int tag, CWideString& label);
    // 1 when the value lies in the definition's range.
    static int MatchesGroupDefn(const MetadataValue& value, const CMetadataGroupDefn& definition);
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
    // Text 17246, the group of entries the grouper cannot place; the
    // grouper's name for entries without a value of the field.
    CWideString NoValueGroupName() const;
    CWideString EmptyValueGroupName() const;
    void RemoveEmptyGroups();

    CRITICAL_SECTION lock;
    std::vector<std::unique_ptr<CGroup>> groups;
    std::unique_ptr<CMetadataGrouper> grouper;
    int groupField = -1;
    int groupMode = -1;
    int descending = 0;
};
