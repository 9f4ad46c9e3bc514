// The layout records of a file list: a column of the details view
// (`ColumnInfo`) and a line of the tiles, thumbnail-caption or
// information-tip layouts (`CTilesInfo`), with the tables that carry them.
// The file-list options keep them; browse requests carry copies.
#pragma once

#include "Common/foundation/Table.h"

#include <cstdint>

// One column of the details view.
class ColumnInfo
{
public:
    ColumnInfo(int32_t group, int32_t tag, int32_t fieldOrder) : tag(tag), group(group), fieldOrder(fieldOrder) {}
    void GetTag(int32_t& out) const { out = tag; }
    void GetGroup(int32_t& out) const { out = group; }
    void SetTag(int32_t value) { tag = value; }
    void SetGroup(int32_t value) { group = value; }
    int32_t GetFieldOrder() const { return fieldOrder; }

private:
    int32_t tag;        // metadata tag id; -1 none
    int32_t group;      // metadata group id; -1 none
    int32_t fieldOrder; // position in its group when built from the tag table; -1 when read
};

// One line of a tiles, thumbnail-caption or information-tip layout.
class CTilesInfo
{
public:
    CTilesInfo(int32_t group, int32_t tag, int32_t count) : tag(tag), group(group), count(count) {}
    void GetTag(int32_t& out) const { out = tag; }
    void GetGroup(int32_t& out) const { out = group; }
    int32_t GetCount() const { return count; }
    void SetTag(int32_t value) { tag = value; }
    void SetGroup(int32_t value) { group = value; }

private:
    int32_t tag;
    int32_t group;
    int32_t count;
};

// An owning or borrowing table of records: copies into new elements, frees
// them when it owns them (`SetOwnsItems`).
template <class T> class RecordTable : public Table<T, T*>
{
public:
    explicit RecordTable(bool owning = false) : Table<T, T*>(32, &Free) { this->SetOwnsItems(owning ? 1 : 0); }
    RecordTable(const RecordTable&) = delete;
    RecordTable& operator=(const RecordTable&) = delete;
    // Appends a new copy of every element of other (this table then owns).
    void CopyElementsFrom(const RecordTable& other)
    {
        for (int i = 0; i < other.GetCount(); ++i)
            this->Add(new T(*other.GetAt(i)));
    }

private:
    static void Free(T* element) { delete element; }
};

using ColumnInfoTable = RecordTable<ColumnInfo>;
using CTilesInfoTable = RecordTable<CTilesInfo>;
