// The item list of a delete operation, behind one interface whether it holds
// directory entries (kind 1) or the file items of a file operation (kind 0).
#pragma once

#include "Common/items/DirRefTable.h"

#include <vector>

class IDeleteOperationTable
{
public:
    explicit IDeleteOperationTable(int kind) : kind(kind) {}
    virtual ~IDeleteOperationTable() = default;
    virtual int GetKind() const { return kind; }
    // A new reference to the item at index.
    virtual DirEntryRefCountPtr GetAt(int index) = 0;
    // The stored handle at index (no new reference).
    virtual DirEntryRefCountPtr* GetItemAt(int index) = 0;
    // Appends the other table's item at index; from the table itself nothing
    // is appended. TRUE.
    virtual BOOL AppendFrom(IDeleteOperationTable* other, int index) = 0;
    virtual int GetCount() = 0;

protected:
    int kind;
};

// Owns one reference per entry.
class CDirEntryDeleteOperationTable : public IDeleteOperationTable
{
public:
    CDirEntryDeleteOperationTable() : IDeleteOperationTable(1) {}
    DirEntryRefCountPtr GetAt(int index) override { return entries.GetAt(index); }
    DirEntryRefCountPtr* GetItemAt(int index) override;
    BOOL AppendFrom(IDeleteOperationTable* other, int index) override;
    int GetCount() override { return entries.GetCount(); }
    void Add(const DirEntryRefCountPtr& handle) { entries.Add(handle); }
    // 0 for a null source; otherwise appends every handle and answers 1.
    int AddAll(const CDirRefTable* source);

private:
    CDirRefTable entries;
    DirEntryRefCountPtr slot; // GetItemAt's answer for an index out of range
};

// Refers to handles owned by the file operation; adds and releases nothing.
class CFileOpFileDeleteOperationTable : public IDeleteOperationTable
{
public:
    CFileOpFileDeleteOperationTable() : IDeleteOperationTable(0) {}
    // The index must lie in 0..count-1.
    DirEntryRefCountPtr GetAt(int index) override;
    DirEntryRefCountPtr* GetItemAt(int index) override { return items[static_cast<size_t>(index)]; }
    DirEntryRefCountPtr* GetRawAt(int index) { return items[static_cast<size_t>(index)]; }
    BOOL AppendFrom(IDeleteOperationTable* other, int index) override;
    int GetCount() override { return static_cast<int>(items.size()); }
    void Add(DirEntryRefCountPtr* item)
    {
        if (item)
            items.push_back(item);
    }

private:
    std::vector<DirEntryRefCountPtr*> items;
};
