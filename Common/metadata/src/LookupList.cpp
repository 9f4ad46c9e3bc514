#include "Common/metadata/LookupList.h"

#include <mutex>

bool CLookupList::Add(const CMetaLookupItemRec& item)
{
    auto copy = std::make_unique<CMetaLookupItemRec>(item);
    std::lock_guard guard(lock);
    if (byId.count(item.itemId))
        return false;
    byId.emplace(item.itemId, copy.get());
    items.push_back(std::move(copy));
    return true;
}

const CMetaLookupItemRec* CLookupList::Find(INT64 itemId) const
{
    std::lock_guard guard(lock);
    auto it = byId.find(itemId);
    return it == byId.end() ? nullptr : it->second;
}

const CMetaLookupItemRec* CLookupList::FindValue(const WCHAR* text) const
{
    const CWideString wanted(text);
    std::lock_guard guard(lock);
    for (const auto& item : items)
        if (item->value.GetLength() == wanted.GetLength() &&
            (wanted.GetLength() == 0 || item->value == wanted))
            return item.get();
    return nullptr;
}

const CMetaLookupItemRec* CLookupList::FindKey(const std::string& key) const
{
    std::lock_guard guard(lock);
    for (const auto& item : items)
        if (item->key == key)
            return item.get();
    return nullptr;
}

int CLookupList::GetCount() const
{
    std::lock_guard guard(lock);
    return static_cast<int>(items.size());
}

bool CLookupList::GetAt(int index, CMetaLookupItemRec& out) const
{
    std::lock_guard guard(lock);
    if (index < 0 || index >= static_cast<int>(items.size()))
        return false;
    out = *items[static_cast<size_t>(index)];
    return true;
}

void CLookupList::RemoveAll()
{
    std::lock_guard guard(lock);
    byId.clear();
    items.clear();
}
