#include "Common/items/DirEntryPathMap.h"

#include "Common/items/DirEntry.h"

namespace
{
std::u16string Key(const WCHAR* path) { return path ? std::u16string(path) : std::u16string(); }
} // namespace

void CDirEntryPathMap::Add(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return;
    CWideString path = entry->GetPath(FALSE);
    elements.emplace(Key(path.GetText()), Element{entry, DDES_DIRENTRY_DELETED});
}

bool CDirEntryPathMap::MarkReplaced(const WCHAR* path)
{
    auto it = elements.find(Key(path));
    if (it == elements.end())
        return false;
    it->second.state = DDES_FILE_REPLACED;
    return true;
}

bool CDirEntryPathMap::Contains(const WCHAR* path) const { return elements.count(Key(path)) != 0; }

int CDirEntryPathMap::GetState(const WCHAR* path) const
{
    auto it = elements.find(Key(path));
    if (it == elements.end())
        return DDES_UNKNOWN;
    const int s = it->second.state;
    return s == DDES_DIRENTRY_DELETED || s == DDES_FILE_REPLACED ? s : DDES_UNKNOWN;
}

void CDirEntryPathMap::RemoveAll()
{
    // Release the handles before the elements go: a last release may reach
    // the data manager, which must not find this map half emptied.
    for (auto& [path, element] : elements)
        element.entry.Release();
    elements.clear();
    position = elements.end();
    positioned = false;
}

void CDirEntryPathMap::CopyTo(CDirEntryPathMap& other)
{
    if (&other == this)
        return;
    other.RemoveAll();
    for (const auto& [path, element] : elements)
        other.elements.emplace(path, element);
    position = elements.end();
    positioned = false;
}

DirEntryRefCountPtr CDirEntryPathMap::NextWithState(Map::iterator from, int state)
{
    for (auto it = from; it != elements.end(); ++it)
        if (it->second.state == state)
        {
            position = std::next(it);
            positioned = true;
            return it->second.entry;
        }
    position = elements.end();
    positioned = false;
    return {};
}

DirEntryRefCountPtr CDirEntryPathMap::GetFirstMarked() { return NextWithState(elements.begin(), DDES_FILE_REPLACED); }

DirEntryRefCountPtr CDirEntryPathMap::GetNextMarked()
{
    return positioned ? NextWithState(position, DDES_FILE_REPLACED) : DirEntryRefCountPtr();
}

DirEntryRefCountPtr CDirEntryPathMap::GetFirstRemoved()
{
    return NextWithState(elements.begin(), DDES_DIRENTRY_DELETED);
}

DirEntryRefCountPtr CDirEntryPathMap::GetNextRemoved()
{
    return positioned ? NextWithState(position, DDES_DIRENTRY_DELETED) : DirEntryRefCountPtr();
}
