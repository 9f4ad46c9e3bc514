// The string table: wide strings sorted and found by value.
#include "Common/foundation/Table.h"

namespace
{
int CompareOrdinal(const WCHAR* a, const WCHAR* b)
{
    return wcscmp(a, b);
}

int CompareNoCase(const WCHAR* a, const WCHAR* b)
{
    return _wcsicmp(a, b);
}
} // namespace

StringTable::StringTable(int capacity) : Table<WCHAR, WCHAR*>(capacity, &StringTable::FreeString) {}

void StringTable::FreeString(WCHAR* string)
{
    delete[] string;
}

void StringTable::Sort(int ignoreCase)
{
    if (count < 2)
        return;
    if (ignoreCase)
        tableslots::SortSlots(items, count, &CompareNoCase);
    else
        tableslots::SortSlots(items, count, &CompareOrdinal);
}

int StringTable::InsertSorted(WCHAR* string)
{
    if (!string)
        return -1;
    Add(string);
    int at = count - 1;
    while (at > 0 && CompareNoCase(string, items[at - 1]) < 0)
    {
        items[at] = items[at - 1];
        --at;
    }
    items[at] = string;
    return at;
}

WCHAR** StringTable::Find(const WCHAR* string)
{
    if (!string)
        return nullptr;
    int index = tableslots::SearchSlots(items, count, string, &CompareOrdinal);
    return index < 0 ? nullptr : &items[index];
}
