#include "Platform/win32/WideString.h"
#include "Common/items/GroupTable.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/MetadataValue.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Time.h"

#include <algorithm>
#include <set>

namespace
{
constexpr const char16_t* kNullGroup = u"NULL GROUP";
constexpr const char16_t* kNoValueGroup = u"Other";  // text 17246
constexpr const char16_t* kListGroup = u"Unsorted";  // text 17294

bool GroupsByKey(int column) { return column == 8 || column == 46 || column == 76; }

int CompareNames(const CWideString& a, const CWideString& b, bool withCase)
{
    const WCHAR* x = a.GetText() ? a.GetText() : u"";
    const WCHAR* y = b.GetText() ? b.GetText() : u"";
    return withCase ? wcscmp(x, y) : _wcsicmp(x, y);
}

// A 64-bit key from a file time (high word first, as the comparison reads it).
UINT64 KeyOf(const FILETIME& t) { return (static_cast<UINT64>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }
} // namespace

// ---- CMetadataGrouper ----------------------------------------------------------------------

BOOL CMetadataGrouper::GetGroupValue(const DirEntryRefCountPtr& entry, int field, int mode, CWideString& text,
                                     UINT64& key)
{
    (void)mode;
    text = CWideString();
    key = 0;
    if (entry.IsNull() || entry->IsFolder(FALSE, FALSE, TRUE))
        return FALSE;
    MetadataValue value;
    if (!entry->GetMetadataValue(field, value, 3, 1))
    {
        text = CWideString(u"");
        return TRUE; // a file without the value belongs to the empty group
    }
    WCHAR buffer[64];
    switch (value.GetKind())
    {
    case MetadataValue::Integer:
    case MetadataValue::YesNo:
        key = static_cast<UINT64>(value.GetInteger());
        swprintf_s(buffer, 64, u"%I64d", value.GetInteger());
        text = buffer;
        break;
    case MetadataValue::Real:
        key = static_cast<UINT64>(value.GetReal());
        swprintf_s(buffer, 64, u"%I64d", static_cast<INT64>(value.GetReal()));
        text = buffer;
        break;
    case MetadataValue::DateTime:
    {
        FILETIME t = value.GetDateTime();
        key = KeyOf(t);
        SYSTEMTIME st{};
        if (FileTimeToSystemTime(&t, &st))
        {
            swprintf_s(buffer, 64, u"%04d-%02d-%02d", st.wYear, st.wMonth, st.wDay);
            text = buffer;
            // A date groups by its day.
            st.wHour = st.wMinute = st.wSecond = st.wMilliseconds = 0;
            FILETIME day{};
            if (SystemTimeToFileTime(&st, &day))
                key = KeyOf(day);
        }
        break;
    }
    case MetadataValue::Text:
        text = value.GetText();
        break;
    default:
        text = CWideString(u"");
        break;
    }
    return TRUE;
}

BOOL CMetadataGrouper::GetGroupValues(const DirEntryRefCountPtr& entry, int field, std::vector<CWideString>& values)
{
    values.clear();
    if (entry.IsNull() || entry->IsFolder(FALSE, FALSE, TRUE))
        return FALSE;
    MetadataValue value;
    if (!entry->GetMetadataValue(field, value, 3, 1) || value.GetKind() != MetadataValue::Text)
        return TRUE;
    // Several values are kept in one text, separated by ';'.
    std::u16string all = value.GetText().GetText() ? value.GetText().GetText() : u"";
    size_t start = 0;
    while (start <= all.size())
    {
        size_t end = all.find(u';', start);
        std::u16string one = all.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        while (!one.empty() && one.front() == u' ')
            one.erase(0, 1);
        while (!one.empty() && one.back() == u' ')
            one.pop_back();
        if (!one.empty())
            values.emplace_back(one.c_str());
        if (end == std::u16string::npos)
            break;
        start = end + 1;
    }
    return TRUE;
}

CWideString CMetadataGrouper::GetEmptyValueName(int) { return CWideString(u"(empty)"); }

// ---- CGroup ---------------------------------------------------------------------------------

CGroup::CGroup() = default;

CGroup::CGroup(const WCHAR* name, int column, int orderClass, int descending, UINT64 key)
    : name(name), orderClass(orderClass), key(key), descending(descending), column(column)
{
}

CGroup::CGroup(const CGroup& other)
    : name(other.name), orderClass(other.orderClass), key(other.key), descending(other.descending),
      column(other.column)
{
    AddAll(other.entries);
}

void CGroup::Assign(const CGroup& other)
{
    if (this == &other)
        return;
    name = other.name;
    orderClass = other.orderClass;
    entries.RemoveAll();
    AddAll(other.entries);
    descending = other.descending;
    key = other.key;
    column = other.column;
}

void CGroup::SetAt(int index, const DirEntryRefCountPtr& entry)
{
    if (index < 0 || index >= entries.GetCount())
        return;
    entries.SetAt(index, entry);
}

void CGroup::AddAll(const CDirRefTable& table)
{
    for (int i = 0; i < table.GetCount(); ++i)
        entries.Add(table.GetAt(i));
}

void CGroup::CopyTo(CDirRefTable& table) const
{
    for (int i = 0; i < entries.GetCount(); ++i)
        table.Add(entries.GetAt(i));
}

void CGroup::Sort(CDataManager* dataManager, int sortKey, int descendingOrder, int folderTestArgument,
                  int foldersFirst, int useSortOrder, int useCustomPositions, int loadPolicy)
{
    entries.Sort(dataManager, sortKey, descendingOrder, folderTestArgument, foldersFirst, useSortOrder,
                 useCustomPositions, loadPolicy);
}

int CGroup::CountEntries(BOOL includeFolders) const
{
    if (includeFolders)
        return entries.GetCount();
    int n = 0;
    for (int i = 0; i < entries.GetCount(); ++i)
        if (!entries.GetAt(i)->IsFolder(0, 0, 1))
            ++n;
    return n;
}

bool CGroup::IsSameGroup(const CGroup& other) const
{
    if (orderClass != other.orderClass)
        return false;
    if (GroupsByKey(column))
        return key == other.key;
    return CompareNames(name, other.name, column == 22) == 0;
}

bool CGroup::Precedes(const CGroup& other) const
{
    if (orderClass != other.orderClass)
        return orderClass < other.orderClass;
    int c;
    if (GroupsByKey(column))
        c = key < other.key ? -1 : key > other.key ? 1 : 0;
    else
        c = CompareNames(name, other.name, column == 22);
    return descending ? c > 0 : c < 0;
}

// ---- CGroupTable ----------------------------------------------------------------------------

CGroupTable::CGroupTable() : CGroupTable(-1, -1, 0) {}

CGroupTable::CGroupTable(int field, int mode, int descending)
    : grouper(std::make_unique<CMetadataGrouper>()), groupField(field), groupMode(mode), descending(descending)
{
    InitializeCriticalSection(&lock);
}

CGroupTable::~CGroupTable()
{
    groups.clear();
    grouper.reset();
    DeleteCriticalSection(&lock);
}

int CGroupTable::CompareGroups(const CGroup& a, const CGroup& b)
{
    if (a.IsSameGroup(b))
        return 0;
    return a.Precedes(b) ? -1 : 1;
}

BOOL CGroupTable::IsGrouped() const { return groupField != -1; }

void CGroupTable::SetGrouper(std::unique_ptr<CMetadataGrouper> made)
{
    win32::SectionLock l(&lock);
    if (made)
        grouper = std::move(made);
}

void CGroupTable::SetDescendingAndResort(int flag)
{
    win32::SectionLock l(&lock);
    descending = flag;
    for (auto& g : groups)
        g->SetDescending(flag);
    if (groups.size() >= 2)
        std::stable_sort(groups.begin(), groups.end(),
                         [](const std::unique_ptr<CGroup>& a, const std::unique_ptr<CGroup>& b)
                         { return CompareGroups(*a, *b) < 0; });
}

int CGroupTable::GetGroupCount()
{
    win32::SectionLock l(&lock);
    return static_cast<int>(groups.size());
}

BOOL CGroupTable::GetGroupName(int index, CWideString& name)
{
    win32::SectionLock l(&lock);
    if (index < 0 || index >= static_cast<int>(groups.size()))
        return FALSE;
    name = groups[static_cast<size_t>(index)]->GetName();
    return TRUE;
}

int CGroupTable::GetGroupEntryCount(int index, BOOL all)
{
    win32::SectionLock l(&lock);
    if (index < 0 || index >= static_cast<int>(groups.size()))
        return 0;
    return groups[static_cast<size_t>(index)]->CountEntries(all);
}

int CGroupTable::GetTotalEntryCount(BOOL all)
{
    win32::SectionLock l(&lock);
    int n = 0;
    for (auto& g : groups)
        n += g->CountEntries(all);
    return n;
}

DirEntryRefCountPtr CGroupTable::GetEntry(int index, int position)
{
    win32::SectionLock l(&lock);
    if (index < 0 || index >= static_cast<int>(groups.size()))
        return {};
    DirEntryRefCountPtr e;
    groups[static_cast<size_t>(index)]->GetAt(e, position);
    return e;
}

void CGroupTable::GetPreviewEntries(int index, CDirRefTable& out)
{
    win32::SectionLock l(&lock);
    if (index < 0 || index >= static_cast<int>(groups.size()))
        return;
    const CGroup& g = *groups[static_cast<size_t>(index)];
    for (int i = 0; i < g.GetCount() && i < 4; ++i)
        out.Add(g.GetEntries().GetAt(i));
}

void CGroupTable::AppendAllEntries(CDirRefTable& out)
{
    win32::SectionLock l(&lock);
    for (auto& g : groups)
        g->CopyTo(out);
}

void CGroupTable::GetDistinctEntries(CDirRefTable& out)
{
    win32::SectionLock l(&lock);
    std::set<LONG> seen;
    for (auto& g : groups)
        for (int i = 0; i < g->GetCount(); ++i)
        {
            DirEntryRefCountPtr e = g->GetEntries().GetAt(i);
            if (seen.insert(e->GetUniqueID()).second)
                out.Add(e);
        }
}

UINT64 CGroupTable::GetTotalSize()
{
    win32::SectionLock l(&lock);
    UINT64 total = 0;
    for (auto& g : groups)
        for (int i = 0; i < g->GetCount(); ++i)
        {
            double size = 0;
            if (g->GetEntries().GetAt(i)->GetFileSize(&size, 3))
                total += static_cast<UINT64>(size);
        }
    return total;
}

BOOL CGroupTable::ContainsEntry(const DirEntryRefCountPtr& entry)
{
    win32::SectionLock l(&lock);
    for (auto& g : groups)
        for (int i = 0; i < g->GetCount(); ++i)
            if (g->GetEntries().GetAt(i)->IsSameEntry(entry))
                return TRUE;
    return FALSE;
}

CGroup* CGroupTable::FindOrAdd(const CGroup& probe)
{
    // Binary search of the sorted groups for the first one not before probe.
    size_t lo = 0, hi = groups.size();
    while (lo < hi)
    {
        size_t mid = (lo + hi) / 2;
        if (CompareGroups(*groups[mid], probe) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < groups.size() && CompareGroups(*groups[lo], probe) == 0)
        return groups[lo].get();
    // Appended, then moved towards the front while it sorts before its
    // left neighbour.
    groups.push_back(std::make_unique<CGroup>(probe));
    size_t at = groups.size() - 1;
    while (at > 0 && CompareGroups(*groups[at], *groups[at - 1]) < 0)
    {
        std::swap(groups[at], groups[at - 1]);
        --at;
    }
    return groups[at].get();
}

void CGroupTable::AddEntry(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return;
    win32::SectionLock l(&lock);
    if (groupField == -1)
    {
        FindOrAdd(CGroup(kNullGroup, groupField, 0, descending, 0))->Add(entry);
        return;
    }
    if (groupField == 22)
    {
        std::vector<CWideString> values;
        if (!grouper->GetGroupValues(entry, groupField, values))
            FindOrAdd(CGroup(kNoValueGroup, groupField, 1, descending, 0))->Add(entry);
        else if (values.empty())
            FindOrAdd(CGroup(grouper->GetEmptyValueName(groupField).GetText(), groupField, 3, descending, 0))
                ->Add(entry);
        else
            for (auto& v : values)
                FindOrAdd(CGroup(v.GetText(), groupField, 2, descending, 0))->Add(entry);
        return;
    }
    CWideString text;
    UINT64 key = 0;
    if (!grouper->GetGroupValue(entry, groupField, groupMode, text, key))
        FindOrAdd(CGroup(kNoValueGroup, groupField, 1, descending, 0))->Add(entry);
    else if (text.GetLength() == 0)
        FindOrAdd(CGroup(grouper->GetEmptyValueName(groupField).GetText(), groupField, 3, descending, 0))
            ->Add(entry);
    else
        FindOrAdd(CGroup(text.GetText(), groupField, 2, descending, key))->Add(entry);
}

void CGroupTable::AddEntriesUngrouped(const CDirRefTable& table)
{
    win32::SectionLock l(&lock);
    for (int i = 0; i < table.GetCount(); ++i)
    {
        DirEntryRefCountPtr e = table.GetAt(i);
        if (groupField == -1)
        {
            if (groups.empty())
                groups.push_back(std::make_unique<CGroup>(kNullGroup, groupField, 0, descending, 0));
            groups.front()->Add(e);
        }
        else if (e->IsFolder(0, 1, 1))
        {
            FindOrAdd(CGroup(kNoValueGroup, groupField, 1, descending, 0))->Add(e);
        }
        else
        {
            FindOrAdd(CGroup(grouper->GetEmptyValueName(groupField).GetText(), groupField, 3, descending, 0))->Add(e);
        }
    }
}

void CGroupTable::AddEntriesToListGroup(const CDirRefTable& table)
{
    if (table.GetCount() == 0)
        return;
    win32::SectionLock l(&lock);
    CGroup* g = groupField == -1 ? FindOrAdd(CGroup(kNullGroup, groupField, 0, descending, 0))
                                 : FindOrAdd(CGroup(kListGroup, groupField, 3, descending, 0));
    g->AddAll(table);
}

void CGroupTable::InsertEntry(int index, int position, const DirEntryRefCountPtr& entry)
{
    win32::SectionLock l(&lock);
    if (index < 0 || index >= static_cast<int>(groups.size()))
    {
        AddEntry(entry);
        return;
    }
    groups[static_cast<size_t>(index)]->InsertAt(position, entry);
}

void CGroupTable::RemoveEmptyGroups()
{
    for (auto it = groups.begin(); it != groups.end();)
        it = (*it)->GetCount() == 0 ? groups.erase(it) : std::next(it);
}

void CGroupTable::RemoveEntryAt(int index, int position)
{
    win32::SectionLock l(&lock);
    if (index < 0 || index >= static_cast<int>(groups.size()))
        return;
    CGroup& g = *groups[static_cast<size_t>(index)];
    if (position < 0 || position >= g.GetCount())
        return;
    g.RemoveAt(position);
    RemoveEmptyGroups();
}

void CGroupTable::RemoveEntries(const CDirRefTable& table)
{
    win32::SectionLock l(&lock);
    for (auto& g : groups)
        for (int i = g->GetCount() - 1; i >= 0; --i)
        {
            DirEntryRefCountPtr e = g->GetEntries().GetAt(i);
            for (int j = 0; j < table.GetCount(); ++j)
                if (e->HasSameAsset(table.GetAt(j)))
                {
                    g->RemoveAt(i);
                    break;
                }
        }
    RemoveEmptyGroups();
}

BOOL CGroupTable::ReplaceEntry(const DirEntryRefCountPtr& oldEntry, const DirEntryRefCountPtr& newEntry)
{
    if (oldEntry.IsNull())
        return FALSE;
    win32::SectionLock l(&lock);
    BOOL replaced = FALSE;
    for (auto& g : groups)
        for (int i = 0; i < g->GetCount(); ++i)
            if (g->GetEntries().GetAt(i)->GetUniqueID() == oldEntry->GetUniqueID())
            {
                g->SetAt(i, newEntry);
                replaced = TRUE;
            }
    return replaced;
}

BOOL CGroupTable::RefreshEntry(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return FALSE;
    win32::SectionLock l(&lock);
    BOOL replaced = FALSE;
    for (auto& g : groups)
        for (int i = 0; i < g->GetCount(); ++i)
        {
            DirEntryRefCountPtr e = g->GetEntries().GetAt(i);
            if (!e->HasSameAsset(entry))
                continue;
            DirEntryRefCountPtr parent;
            e->GetParent(parent, FALSE);
            CDataManager* dm = e->GetDataManager();
            DirEntryRefCountPtr fresh = dm ? dm->GetDirEntry(e->GetPath(FALSE).GetText(), parent) : DirEntryRefCountPtr();
            if (!fresh.IsNull())
            {
                g->SetAt(i, fresh);
                replaced = TRUE;
            }
        }
    return replaced;
}

void CGroupTable::RemoveAll()
{
    win32::SectionLock l(&lock);
    groups.clear();
    groups.reserve(32);
}

void CGroupTable::CopyFrom(CGroupTable& other)
{
    if (&other == this)
        return;
    win32::SectionLock mine(&lock);
    win32::SectionLock theirs(&other.lock);
    groups.clear();
    groupField = other.groupField;
    groupMode = other.groupMode;
    descending = other.descending;
    for (auto& g : other.groups)
        groups.push_back(std::make_unique<CGroup>(*g));
}

void CGroupTable::SortGroupEntries(CDataManager* dataManager, int sortKey, int descendingOrder, int folderTestArgument,
                                   int foldersFirst, int useSortOrder, int useCustomPositions, int loadPolicy)
{
    win32::SectionLock l(&lock);
    for (auto& g : groups)
        g->Sort(dataManager, sortKey, descendingOrder, folderTestArgument, foldersFirst, useSortOrder,
                useCustomPositions, loadPolicy);
}
