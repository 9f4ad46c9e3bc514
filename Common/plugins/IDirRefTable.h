// Handles to directory entries at the interface level, and tables of them:
// what command plug-ins, pane plug-ins and components are handed instead of
// the folder layer's own entry handles.
//
// CIDirEntryRefCountPtr shares one record {entry, count} among its copies.
// Counts change with interlocked operations; every release runs under one
// process-wide lock that the folder layer installs (SetLock) when it makes
// its first folder object. Until then a release does nothing, and the handle
// keeps its record. When a release leaves one reference, the entry's owner is
// told (through the function the folder layer installs with
// SetOwnerNotification); when it leaves none, the record is freed. The entry
// itself belongs to its owner and is never deleted by these handles.
//
//     CIDirRefTable files;                 // owns its handles
//     files.Add(CIDirEntryRefCountPtr(entry));
//     IDirEntry* first = files.At(0)->Get();
#pragma once

#include "Common/foundation/Table.h"
#include "Common/plugins/IDirEntry.h"
#include "Platform/win32/Sync.h"

struct CIDirEntryRefCountRep
{
    IDirEntry* entry;
    LONG count;
};

class CIDirEntryRefCountPtr
{
public:
    CIDirEntryRefCountPtr() = default;
    // A new record with count 1; an empty handle for null.
    CIDirEntryRefCountPtr(IDirEntry* entry) { Reset(entry); } // NOLINT: wraps an entry
    CIDirEntryRefCountPtr(const CIDirEntryRefCountPtr& other);
    // Moving hands the reference over without counting.
    CIDirEntryRefCountPtr(CIDirEntryRefCountPtr&& other) noexcept : rep(other.rep) { other.rep = nullptr; }
    ~CIDirEntryRefCountPtr() { Release(); }

    CIDirEntryRefCountPtr& operator=(const CIDirEntryRefCountPtr& other)
    {
        Assign(other);
        return *this;
    }
    CIDirEntryRefCountPtr& operator=(CIDirEntryRefCountPtr&& other) noexcept;

    // Nothing when both share the record; else releases, then shares.
    void Assign(const CIDirEntryRefCountPtr& other);
    // Releases, then holds a new record for the entry (empty for null).
    void Reset(IDirEntry* entry);
    void Release();

    // The entry of a non-empty handle (the caller tests first).
    IDirEntry* Get() const { return rep->entry; }
    IDirEntry* GetSafe() const { return rep ? rep->entry : nullptr; }
    bool IsNull() const { return rep == nullptr; }
    // The record's count, 0 for an empty handle.
    LONG GetCount() const { return rep ? rep->count : 0; }

    bool operator!=(const IDirEntry* entry) const { return GetSafe() != entry; }
    bool operator==(const CIDirEntryRefCountPtr& other) const { return rep == other.rep; }

    // The process-wide lock of every release.
    static void SetLock(CRITICAL_SECTION* lock);
    // How the owner of an entry learns that one reference remains.
    using OwnerNotification = void (*)(IDirEntry* entry);
    static void SetOwnerNotification(OwnerNotification notify);

private:
    CIDirEntryRefCountRep* rep = nullptr;
};

class IDirRefTable
{
public:
    virtual ~IDirRefTable() = default;
    virtual void Add(CIDirEntryRefCountPtr handle) = 0;
    virtual void Delete(int index) = 0;
    virtual void RemoveAt(int index) = 0;
    virtual void Move(int from, int to) = 0;
    // The address of the handle at the index (no range check).
    virtual CIDirEntryRefCountPtr* At(int index) = 0;
    virtual int GetCount() const = 0;
};

class CIDirRefTable : public IDirRefTable, public STable<IDirEntry, CIDirEntryRefCountPtr>
{
public:
    // Empty, room for 32 handles, owning its handles.
    CIDirRefTable();
    ~CIDirRefTable() override = default;

    // Appends unless the handle is empty.
    void Add(CIDirEntryRefCountPtr handle) override;
    // Out of range: nothing; else releases the handle and closes the gap.
    void Delete(int index) override;
    void RemoveAt(int index) override;
    // Both in range and different: the handle at `from` ends at `to`.
    void Move(int from, int to) override;
    CIDirEntryRefCountPtr* At(int index) override { return &this->items[index]; }
    int GetCount() const override { return this->count; }
    // Inserts at an index between 0 and the count.
    void InsertAt(int index, CIDirEntryRefCountPtr handle);
};
