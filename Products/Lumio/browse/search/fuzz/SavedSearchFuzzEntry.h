// The one input the saved-search fuzzer and the test program's short run
// both give the reader: the bytes read as a ".search" file; what was read,
// written again and read back, must come back the same. A difference aborts
// (the fuzzer keeps the input).
#pragma once

#include "Products/Lumio/browse/search/SavedSearch.h"

#include <cstdlib>

namespace savedsearchfuzz
{
inline bool SameCriteria(const SavedSearch& a, const SavedSearch& b)
{
    if (a.criteria.size() != b.criteria.size())
        return false;
    for (size_t i = 0; i < a.criteria.size(); ++i)
    {
        std::vector<BYTE> x, y;
        const bool wroteX = a.criteria[i]->Write(x), wroteY = b.criteria[i]->Write(y);
        if (a.criteria[i]->fieldId != b.criteria[i]->fieldId || a.criteria[i]->oper != b.criteria[i]->oper ||
            a.criteria[i]->valueType != b.criteria[i]->valueType || wroteX != wroteY || x != y)
            return false;
    }
    return true;
}

inline bool Same(const SavedSearch& a, const SavedSearch& b)
{
    return a.fileName == b.fileName && a.folders == b.folders && a.categories == b.categories && a.words == b.words &&
           a.quickFlags == b.quickFlags && a.scope == b.scope && a.basicOptions == b.basicOptions && SameCriteria(a, b);
}

// 1 when the bytes were read and came back the same, 0 when they were not
// a saved search (or what was read cannot be written).
inline int ReadWriteRead(const BYTE* bytes, size_t size)
{
    SavedSearch first;
    if (!ReadSavedSearchBytes(bytes, size, first))
        return 0;
    std::vector<BYTE> written;
    if (!WriteSavedSearchBytes(first, written))
        return 0;
    SavedSearch second;
    if (!ReadSavedSearchBytes(written.data(), written.size(), second) || !Same(first, second))
        std::abort();
    return 1;
}
} // namespace savedsearchfuzz
