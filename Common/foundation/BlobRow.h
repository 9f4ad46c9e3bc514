// A small in-memory relational store: Blob (a length-prefixed byte array),
// BlobRow (a row of a fixed number of blobs), its typed variants WorkerRow and
// RequestRow, and BlobTable, a thread-safe table of rows with a hash index
// on every column.
//
// Values are compared as bytes only: a 32-bit id is a 4-byte blob, a text its
// UTF-16 code units. No operation raises; when memory runs out a blob ends
// empty and a table operation answers 0 or an empty row.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/foundation/LinkedList.h"
#include "Common/foundation/Semaphore.h"
#include "Platform/win32/Types.h"

#include <cstdint>
#include <memory>

class Blob
{
public:
    Blob();
    explicit Blob(DWORD size);                           // zeroed bytes
    Blob(const void* bytes, DWORD n);                    // a copy of n bytes
    Blob(const void* source, DWORD offset, DWORD n);     // n bytes at offset of source
    explicit Blob(const CWideString& text);              // code units, no terminator
    Blob(const Blob& other);
    Blob& operator=(const Blob& other);                  // ends empty on failure
    ~Blob();

    // Keeps the blob when n equals its length; otherwise allocates n zeroed
    // bytes. False (and length 0) when memory runs out.
    bool Resize(DWORD n);
    // Resize, then copy n bytes.
    bool Assign(const void* bytes, DWORD n);

    DWORD GetLength() const { return length; }
    BYTE* GetData() const { return data; }
    BYTE* GetDataAt(DWORD offset) const { return data ? data + offset : nullptr; }

    // This blob's bytes followed by the other's.
    Blob operator+(const Blob& other) const;

    bool operator==(const Blob& other) const;
    bool operator!=(const Blob& other) const { return !(*this == other); }
    // The bytes of the left blob's length compared as unsigned values, the
    // first difference deciding.
    bool operator<(const Blob& other) const;

private:
    DWORD length;
    BYTE* data;
};

class BlobRow
{
public:
    BlobRow();
    explicit BlobRow(DWORD fieldCount);
    BlobRow(const BlobRow& other);
    BlobRow& operator=(const BlobRow& other);
    ~BlobRow();

    // Copies the blob into the field; 0 when index >= count, else 1 when the
    // field's new length equals the blob's.
    int SetField(DWORD index, const Blob& value);
    // A copy of the field; an empty blob when index >= count.
    Blob GetField(DWORD index) const;
    // The field itself, or null when index >= count.
    const Blob* FieldAt(DWORD index) const { return index < count ? &fields[index] : nullptr; }
    DWORD GetCount() const { return count; }

    bool operator==(const BlobRow& other) const;
    bool operator!=(const BlobRow& other) const { return !(*this == other); }

protected:
    // A typed read: at most sizeof(value) bytes of the field into a zeroed value.
    std::uint64_t ReadBytes(DWORD index, DWORD size) const;

private:
    DWORD count;
    Blob* fields;
};

// Four fields, each read and written as a signed 32-bit integer.
class WorkerRow : public BlobRow
{
public:
    WorkerRow() : BlobRow(4) {}
    explicit WorkerRow(const BlobRow& row) : BlobRow(row) {}
    int SetInt(DWORD index, LONG value);
    LONG GetInt(DWORD index) const;
};

// Three fields: an integer (the word count), a pointer (the payload) and an
// integer (the sender's thread id). The pointer field takes a pointer's size.
class RequestRow : public BlobRow
{
public:
    RequestRow() : BlobRow(3) {}
    explicit RequestRow(const BlobRow& row) : BlobRow(row) {}
    int SetInt(DWORD index, LONG value);   // fields 0 and 2
    LONG GetInt(DWORD index) const;
    int SetPointer(DWORD index, const void* value); // field 1
    void* GetPointer(DWORD index) const;
};

// A table of rows of columnCount fields with a hash index on every column.
// Rows handed in are copied; rows handed out are copies, except for
// MoveAllRowsTo. Arrays handed out are allocated with new[] and freed by the
// caller with delete[]. Column and field numbers at or above columnCount make
// an operation answer 0 or an empty row and change nothing. The locks are not
// re-entrant: a thread holding one must not call another table operation.
class BlobTable
{
public:
    explicit BlobTable(DWORD columnCount, DWORD bucketCount = 1999);
    BlobTable(const BlobTable&) = delete;
    BlobTable& operator=(const BlobTable&) = delete;
    ~BlobTable();

    // False when the index could not be allocated; the table then refuses
    // every insertion.
    bool IsValid() const { return indexes != nullptr && rows != nullptr; }
    DWORD GetColumnCount() const { return columnCount; }
    DWORD GetBucketCount() const { return bucketCount; }

    int GetRowCount();
    int Insert(const BlobRow& row);
    int InsertIfAbsent(DWORD column, const Blob& key, BlobRow* existing, const BlobRow& newRow, int* found);
    int InsertIfAbsent(DWORD column, const Blob& key, const BlobRow& newRow, int* found);
    BlobRow FindFirst(DWORD column, const Blob& key);
    int FindAll(DWORD column, const Blob& key, BlobRow** out);
    BlobRow RemoveFirst(DWORD column, const Blob& key);
    int RemoveAll(DWORD column, const Blob& key, BlobRow** out);
    BlobRow UpdateField(DWORD column, const Blob& key, DWORD fieldIndex, const Blob& value);
    BlobRow UpdateFields(DWORD column, const Blob& key, const BlobRow& values, const int* mask);
    int GetAllRows(BlobRow** out);
    int CopyAllRowsTo(LinkedList<BlobRow*>& list);
    int RemoveAllRows(BlobRow** out);
    int MoveAllRowsTo(LinkedList<BlobRow*>& list);

    void ReadLock();
    void ReadUnlock();
    void WriteLock();
    void WriteUnlock();

    // The bucket of a value: the sum of (k + 1) x byte k in unsigned 32-bit
    // arithmetic, modulo bucketCount; an empty value lands in bucket 0.
    static DWORD BucketOf(const Blob& value, DWORD bucketCount);

private:
    using RowList = LinkedList<BlobRow*>;
    RowList& Bucket(DWORD column, const Blob& value) { return indexes[column][BucketOf(value, bucketCount)]; }
    // Under a lock: the first row whose field `column` equals key.
    BlobRow* Lookup(DWORD column, const Blob& key);
    bool AddToIndexes(BlobRow* row);
    void RemoveFromIndexes(BlobRow* row);
    void Unlink(BlobRow* row); // from every index and the row list; not deleted
    int CollectMatches(DWORD column, const Blob& key, std::unique_ptr<BlobRow*[]>& found);

    DWORD columnCount;
    LONG rowCount;
    DWORD bucketCount;
    RowList** indexes;
    RowList* rows;
    LONG readerCount;
    CSemaphore readerMutex;
    CSemaphore writeLock;
};
