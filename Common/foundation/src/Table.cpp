// The string comparisons of the tables and the string table's own routines.
#include "Common/foundation/Table.h"

namespace lumio::table_detail
{
namespace
{
// Case folding of the runtime's case-insensitive comparison: A to Z lowered.
WCHAR FoldAscii(WCHAR c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<WCHAR>(c + (u'a' - u'A')) : c;
}
} // namespace

int CompareOrdinal(const WCHAR* a, const WCHAR* b)
{
    for (;; ++a, ++b)
    {
        // char16_t is unsigned, so code units compare as unsigned 16-bit values.
        if (*a != *b)
            return *a < *b ? -1 : 1;
        if (*a == 0)
            return 0;
    }
}

int CompareNoCase(const WCHAR* a, const WCHAR* b)
{
    for (;; ++a, ++b)
    {
        WCHAR ca = FoldAscii(*a), cb = FoldAscii(*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

int CompareOrdinal(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        auto ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}
} // namespace lumio::table_detail

using lumio::table_detail::CompareNoCase;
using lumio::table_detail::CompareOrdinal;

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
        lumio::table_detail::SortSlots(items, count, &CompareNoCase);
    else
        lumio::table_detail::SortSlots(items, count,
                                       static_cast<int (*)(const WCHAR*, const WCHAR*)>(&CompareOrdinal));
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
    int index = lumio::table_detail::SearchSlots(
        items, count, string, static_cast<int (*)(const WCHAR*, const WCHAR*)>(&CompareOrdinal));
    return index < 0 ? nullptr : &items[index];
}
