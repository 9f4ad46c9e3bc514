#include "Common/catalog/Collections.h"

#include "Platform/win32/CaseMap.h"

#include <unordered_map>

void CDBIDVector::AddArray(const INT64* array, int count)
{
    for (int i = 0; array && i < count; ++i)
        ids.push_back(array[i]);
}

void CDBIDVector::Append(const CDBIDVector& other) { ids.insert(ids.end(), other.ids.begin(), other.ids.end()); }

INT64 CDBIDVector::GetAt(int index) const
{
    return index < 0 || std::size_t(index) >= ids.size() ? 0 : ids[std::size_t(index)];
}

bool CDBIDVector::GetFirst(INT64& id)
{
    cursor = 0;
    if (ids.empty())
        return false;
    id = ids[0];
    return true;
}

bool CDBIDVector::GetNext(INT64& id)
{
    if (cursor >= ids.size())
        return false;
    ++cursor;
    if (cursor >= ids.size())
        return false;
    id = ids[cursor];
    return true;
}

bool CDBIDVector::Contains(INT64 id)
{
    INT64 v = 0;
    for (bool more = GetFirst(v); more; more = GetNext(v))
        if (v == id)
        {
            ++cursor;
            return true;
        }
    cursor = ids.size();
    return false;
}

// The three set operations hash the other list once, so that lists of a
// hundred thousand IDs meet in linear time; their results are those of the
// element-by-element definitions.
void CDBIDVector::RemoveIDs(const CDBIDVector& other)
{
    // Each occurrence in other removes one occurrence here, the earliest first.
    std::unordered_map<INT64, std::size_t> pending;
    pending.reserve(other.ids.size());
    for (INT64 id : other.ids)
        ++pending[id];
    std::vector<INT64> kept;
    kept.reserve(ids.size());
    for (INT64 id : ids)
    {
        auto it = pending.find(id);
        if (it != pending.end() && it->second > 0)
            --it->second;
        else
            kept.push_back(id);
    }
    ids.swap(kept);
    cursor = 0;
}

void CDBIDVector::Intersect(const CDBIDVector& other)
{
    const std::unordered_set<INT64> present(other.ids.begin(), other.ids.end());
    std::vector<INT64> kept;
    for (INT64 id : ids)
        if (present.count(id))
            kept.push_back(id);
    ids.swap(kept);
    cursor = 0;
}

void CDBIDVector::Merge(const CDBIDVector& other)
{
    std::unordered_set<INT64> present(ids.begin(), ids.end());
    for (INT64 id : other.ids)
        if (present.insert(id).second)
            ids.push_back(id);
}

int TextIDMap::Set(const std::u16string& text, INT64 id)
{
    map[win32::Utf16Upper(text)] = id;
    return 1;
}

INT64 TextIDMap::Find(const std::u16string& text) const
{
    auto it = map.find(win32::Utf16Upper(text));
    return it == map.end() ? 0 : it->second;
}
