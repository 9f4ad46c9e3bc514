#include "Common/foundation/BlobRow.h"

#include <cstring>
#include <memory>
#include <new>

// ---- Blob ------------------------------------------------------------------------

Blob::Blob() : length(0), data(nullptr) {}

Blob::Blob(DWORD size) : Blob() { Resize(size); }

Blob::Blob(const void* bytes, DWORD n) : Blob() { Assign(bytes, n); }

Blob::Blob(const void* source, DWORD offset, DWORD n) : Blob()
{
    if (source)
        Assign(static_cast<const BYTE*>(source) + offset, n);
}

Blob::Blob(const CWideString& text) : Blob()
{
    Assign(text.GetText(), static_cast<DWORD>(text.GetByteLength()));
}

Blob::Blob(const Blob& other) : Blob() { Assign(other.data, other.length); }

Blob& Blob::operator=(const Blob& other)
{
    if (this != &other)
        Assign(other.data, other.length);
    return *this;
}

Blob::~Blob() { delete[] data; }

bool Blob::Resize(DWORD n)
{
    if (n == length)
        return true;
    delete[] data;
    data = nullptr;
    length = 0;
    if (n == 0)
        return true;
    data = new (std::nothrow) BYTE[n]();
    if (!data)
        return false;
    length = n;
    return true;
}

bool Blob::Assign(const void* bytes, DWORD n)
{
    if (!Resize(n))
        return false;
    if (n && bytes)
        std::memcpy(data, bytes, n);
    else if (n)
        std::memset(data, 0, n);
    return true;
}

Blob Blob::operator+(const Blob& other) const
{
    Blob result;
    if (!result.Resize(length + other.length))
        return result;
    if (length)
        std::memcpy(result.data, data, length);
    if (other.length)
        std::memcpy(result.data + length, other.data, other.length);
    return result;
}

bool Blob::operator==(const Blob& other) const
{
    if (length != other.length)
        return false;
    return length == 0 || std::memcmp(data, other.data, length) == 0;
}

bool Blob::operator<(const Blob& other) const
{
    // The left blob's length decides how many bytes are compared; bytes the
    // right blob lacks count as 0.
    for (DWORD i = 0; i < length; ++i)
    {
        const BYTE b = i < other.length ? other.data[i] : 0;
        if (data[i] != b)
            return data[i] < b;
    }
    return false;
}

// ---- BlobRow -----------------------------------------------------------------------

BlobRow::BlobRow() : count(0), fields(nullptr) {}

BlobRow::BlobRow(DWORD fieldCount) : count(0), fields(nullptr)
{
    if (fieldCount)
    {
        fields = new (std::nothrow) Blob[fieldCount];
        if (fields)
            count = fieldCount;
    }
}

BlobRow::BlobRow(const BlobRow& other) : BlobRow(other.count)
{
    for (DWORD i = 0; i < count; ++i)
        fields[i] = other.fields[i];
}

BlobRow& BlobRow::operator=(const BlobRow& other)
{
    if (this == &other)
        return *this;
    delete[] fields;
    fields = nullptr;
    count = 0;
    if (other.count)
    {
        fields = new (std::nothrow) Blob[other.count];
        if (fields)
        {
            count = other.count;
            for (DWORD i = 0; i < count; ++i)
                fields[i] = other.fields[i];
        }
    }
    return *this;
}

BlobRow::~BlobRow() { delete[] fields; }

int BlobRow::SetField(DWORD index, const Blob& value)
{
    if (index >= count)
        return 0;
    fields[index] = value;
    return fields[index].GetLength() == value.GetLength() ? 1 : 0;
}

Blob BlobRow::GetField(DWORD index) const { return index < count ? fields[index] : Blob(); }

bool BlobRow::operator==(const BlobRow& other) const
{
    if (count != other.count)
        return false;
    for (DWORD i = 0; i < count; ++i)
        if (fields[i] != other.fields[i])
            return false;
    return true;
}

std::uint64_t BlobRow::ReadBytes(DWORD index, DWORD size) const
{
    std::uint64_t value = 0;
    if (index >= count || !fields[index].GetData())
        return 0;
    const DWORD n = fields[index].GetLength() < size ? fields[index].GetLength() : size;
    std::memcpy(&value, fields[index].GetData(), n);
    return value;
}

int WorkerRow::SetInt(DWORD index, LONG value) { return SetField(index, Blob(&value, sizeof value)); }

LONG WorkerRow::GetInt(DWORD index) const { return static_cast<LONG>(ReadBytes(index, sizeof(LONG))); }

int RequestRow::SetInt(DWORD index, LONG value) { return SetField(index, Blob(&value, sizeof value)); }

LONG RequestRow::GetInt(DWORD index) const { return static_cast<LONG>(ReadBytes(index, sizeof(LONG))); }

int RequestRow::SetPointer(DWORD index, const void* value) { return SetField(index, Blob(&value, sizeof value)); }

void* RequestRow::GetPointer(DWORD index) const
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(ReadBytes(index, sizeof(void*))));
}

// ---- BlobTable -----------------------------------------------------------------------

DWORD BlobTable::BucketOf(const Blob& value, DWORD buckets)
{
    if (buckets == 0)
        return 0;
    std::uint32_t sum = 0;
    const BYTE* bytes = value.GetData();
    for (DWORD k = 0; k < value.GetLength(); ++k)
        sum += static_cast<std::uint32_t>(k + 1) * bytes[k];
    return sum % buckets;
}

BlobTable::BlobTable(DWORD columns, DWORD buckets)
    : columnCount(columns), rowCount(0), bucketCount(buckets ? buckets : 1999), indexes(nullptr), rows(nullptr),
      readerCount(0)
{
    readerMutex.Unlock();
    writeLock.Unlock();
    rows = new (std::nothrow) RowList;
    indexes = new (std::nothrow) RowList*[columnCount ? columnCount : 1]();
    if (!indexes)
        return;
    for (DWORD c = 0; c < columnCount; ++c)
    {
        indexes[c] = new (std::nothrow) RowList[bucketCount];
        if (!indexes[c])
        {
            for (DWORD d = 0; d < c; ++d)
                delete[] indexes[d];
            delete[] indexes;
            indexes = nullptr;
            return;
        }
    }
}

BlobTable::~BlobTable()
{
    if (indexes)
    {
        for (DWORD c = 0; c < columnCount; ++c)
            delete[] indexes[c];
        delete[] indexes;
    }
    if (rows)
    {
        while (BlobRow* row = rows->RemoveHead())
            delete row;
        delete rows;
    }
    readerMutex.Close();
    writeLock.Close();
}

void BlobTable::ReadLock()
{
    readerMutex.Lock();
    if (++readerCount == 1)
    {
        // The first reader takes the write lock for every reader; it lets go
        // of readerMutex meanwhile so that a writer can reach it.
        readerMutex.Unlock();
        writeLock.Lock();
        readerMutex.Lock();
    }
    readerMutex.Unlock();
}

void BlobTable::ReadUnlock()
{
    readerMutex.Lock();
    if (--readerCount == 0)
        writeLock.Unlock();
    readerMutex.Unlock();
}

void BlobTable::WriteLock()
{
    writeLock.Lock();
    readerMutex.Lock();
}

void BlobTable::WriteUnlock()
{
    readerMutex.Unlock();
    writeLock.Unlock();
}

BlobRow* BlobTable::Lookup(DWORD column, const Blob& key)
{
    RowList& bucket = Bucket(column, key);
    for (auto* node = bucket.GetHead(); node;)
    {
        auto* next = RowList::GetNext(node);
        BlobRow* row = node->element;
        if (!row)
            bucket.RemoveNode(node); // an entry without a row is dropped on the way
        else if (const Blob* field = row->FieldAt(column); field && *field == key)
            return row;
        node = next;
    }
    return nullptr;
}

bool BlobTable::AddToIndexes(BlobRow* row)
{
    for (DWORD c = 0; c < columnCount; ++c)
    {
        if (!Bucket(c, row->GetField(c)).AddTail(row))
        {
            for (DWORD d = 0; d < c; ++d)
                Bucket(d, row->GetField(d)).Remove(row);
            return false;
        }
    }
    return true;
}

void BlobTable::RemoveFromIndexes(BlobRow* row)
{
    for (DWORD c = 0; c < columnCount; ++c)
        Bucket(c, row->GetField(c)).Remove(row);
}

void BlobTable::Unlink(BlobRow* row)
{
    RemoveFromIndexes(row);
    rows->Remove(row);
    --rowCount;
}

int BlobTable::GetRowCount()
{
    ReadLock();
    const int n = rowCount;
    ReadUnlock();
    return n;
}

int BlobTable::Insert(const BlobRow& row)
{
    if (!IsValid() || row.GetCount() > columnCount)
        return 0;
    std::unique_ptr<BlobRow> copy(new (std::nothrow) BlobRow(row));
    if (!copy)
        return 0;
    WriteLock();
    int result = 0;
    if (AddToIndexes(copy.get()))
    {
        if (rows->AddTail(copy.get()))
        {
            ++rowCount;
            result = 1;
            copy.release(); // the table's now
        }
        else
            RemoveFromIndexes(copy.get());
    }
    WriteUnlock();
    return result;
}

int BlobTable::InsertIfAbsent(DWORD column, const Blob& key, BlobRow* existing, const BlobRow& newRow, int* found)
{
    if (found)
        *found = 0;
    if (!IsValid() || column >= columnCount || newRow.GetCount() > columnCount)
        return 0;
    std::unique_ptr<BlobRow> copy;
    WriteLock();
    int result = 0;
    if (BlobRow* match = Lookup(column, key))
    {
        if (found)
            *found = 1;
        if (existing)
            *existing = *match;
        result = 1;
    }
    else if (copy.reset(new (std::nothrow) BlobRow(newRow)); copy && AddToIndexes(copy.get()))
    {
        if (rows->AddTail(copy.get()))
        {
            ++rowCount;
            result = 1;
            copy.release(); // the table's now
        }
        else
            RemoveFromIndexes(copy.get());
    }
    WriteUnlock();
    return result;
}

int BlobTable::InsertIfAbsent(DWORD column, const Blob& key, const BlobRow& newRow, int* found)
{
    return InsertIfAbsent(column, key, nullptr, newRow, found);
}

BlobRow BlobTable::FindFirst(DWORD column, const Blob& key)
{
    if (!IsValid() || column >= columnCount)
        return BlobRow();
    ReadLock();
    BlobRow result;
    if (BlobRow* match = Lookup(column, key))
        result = *match;
    ReadUnlock();
    return result;
}

int BlobTable::CollectMatches(DWORD column, const Blob& key, std::unique_ptr<BlobRow*[]>& found)
{
    RowList& bucket = Bucket(column, key);
    int n = 0;
    for (auto* node = bucket.GetHead(); node; node = RowList::GetNext(node))
        if (node->element && node->element->FieldAt(column) && *node->element->FieldAt(column) == key)
            ++n;
    found.reset();
    if (n == 0)
        return 0;
    found.reset(new (std::nothrow) BlobRow*[n]);
    if (!found)
        return -1;
    int i = 0;
    for (auto* node = bucket.GetHead(); node; node = RowList::GetNext(node))
        if (node->element && node->element->FieldAt(column) && *node->element->FieldAt(column) == key)
            found[i++] = node->element;
    return n;
}

int BlobTable::FindAll(DWORD column, const Blob& key, BlobRow** out)
{
    if (out)
        *out = nullptr;
    if (!IsValid() || column >= columnCount || !out)
        return 0;
    ReadLock();
    std::unique_ptr<BlobRow*[]> matches;
    int n = CollectMatches(column, key, matches);
    if (n > 0)
    {
        *out = new (std::nothrow) BlobRow[n];
        if (*out)
            for (int i = 0; i < n; ++i)
                (*out)[i] = *matches[i];
        else
            n = 0;
    }
    ReadUnlock();
    return n < 0 ? 0 : n;
}

BlobRow BlobTable::RemoveFirst(DWORD column, const Blob& key)
{
    if (!IsValid() || column >= columnCount)
        return BlobRow();
    WriteLock();
    BlobRow result;
    std::unique_ptr<BlobRow> match(Lookup(column, key)); // unlinked below, then ours
    if (match)
    {
        Unlink(match.get());
        result = *match;
    }
    WriteUnlock();
    return result;
}

int BlobTable::RemoveAll(DWORD column, const Blob& key, BlobRow** out)
{
    if (out)
        *out = nullptr;
    if (!IsValid() || column >= columnCount)
        return 0;
    WriteLock();
    std::unique_ptr<BlobRow*[]> matches;
    int n = CollectMatches(column, key, matches);
    if (n > 0)
    {
        if (out)
        {
            *out = new (std::nothrow) BlobRow[n];
            if (*out)
                for (int i = 0; i < n; ++i)
                    (*out)[i] = *matches[i];
        }
        for (int i = 0; i < n; ++i)
            Unlink(matches[i]);
    }
    WriteUnlock();
    for (int i = 0; i < n; ++i)
        delete matches[i]; // unlinked above
    return n < 0 ? 0 : n;
}

BlobRow BlobTable::UpdateField(DWORD column, const Blob& key, DWORD fieldIndex, const Blob& value)
{
    if (!IsValid() || column >= columnCount || fieldIndex >= columnCount)
        return BlobRow();
    WriteLock();
    BlobRow result;
    if (BlobRow* match = Lookup(column, key))
    {
        Bucket(fieldIndex, match->GetField(fieldIndex)).Remove(match);
        match->SetField(fieldIndex, value);
        Bucket(fieldIndex, match->GetField(fieldIndex)).AddTail(match);
        result = *match;
    }
    WriteUnlock();
    return result;
}

BlobRow BlobTable::UpdateFields(DWORD column, const Blob& key, const BlobRow& values, const int* mask)
{
    if (!IsValid() || column >= columnCount || !mask || values.GetCount() > columnCount)
        return BlobRow();
    WriteLock();
    BlobRow result;
    if (BlobRow* match = Lookup(column, key))
    {
        for (DWORD i = 0; i < values.GetCount(); ++i)
        {
            if (!mask[i])
                continue;
            Bucket(i, match->GetField(i)).Remove(match);
            match->SetField(i, values.GetField(i));
            Bucket(i, match->GetField(i)).AddTail(match);
        }
        result = *match;
    }
    WriteUnlock();
    return result;
}

int BlobTable::GetAllRows(BlobRow** out)
{
    if (out)
        *out = nullptr;
    if (!IsValid() || !out)
        return 0;
    ReadLock();
    int n = rowCount;
    if (n > 0)
    {
        *out = new (std::nothrow) BlobRow[n];
        if (*out)
        {
            int i = 0;
            for (auto* node = rows->GetHead(); node; node = RowList::GetNext(node))
                (*out)[i++] = *node->element;
        }
        else
            n = 0;
    }
    ReadUnlock();
    return n;
}

int BlobTable::CopyAllRowsTo(LinkedList<BlobRow*>& list)
{
    if (!IsValid())
        return 0;
    ReadLock();
    int n = 0;
    for (auto* node = rows->GetHead(); node; node = RowList::GetNext(node))
    {
        BlobRow* copy = new (std::nothrow) BlobRow(*node->element);
        if (!copy || !list.AddTail(copy))
        {
            delete copy;
            break;
        }
        ++n;
    }
    ReadUnlock();
    return n;
}

int BlobTable::RemoveAllRows(BlobRow** out)
{
    if (out)
        *out = nullptr;
    if (!IsValid())
        return 0;
    WriteLock();
    const int n = rowCount;
    if (out && n > 0)
    {
        *out = new (std::nothrow) BlobRow[n];
        if (*out)
        {
            int i = 0;
            for (auto* node = rows->GetHead(); node; node = RowList::GetNext(node))
                (*out)[i++] = *node->element;
        }
    }
    for (DWORD c = 0; c < columnCount; ++c)
        for (DWORD b = 0; b < bucketCount; ++b)
            indexes[c][b].RemoveAll();
    while (BlobRow* row = rows->RemoveHead())
        delete row;
    rowCount = 0;
    WriteUnlock();
    return n;
}

int BlobTable::MoveAllRowsTo(LinkedList<BlobRow*>& list)
{
    if (!IsValid())
        return 0;
    WriteLock();
    int n = 0;
    for (DWORD c = 0; c < columnCount; ++c)
        for (DWORD b = 0; b < bucketCount; ++b)
            indexes[c][b].RemoveAll();
    while (BlobRow* row = rows->RemoveHead())
    {
        if (list.AddTail(row))
            ++n;
        else
            delete row;
    }
    rowCount = 0;
    WriteUnlock();
    return n;
}
