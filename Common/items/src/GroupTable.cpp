/*
 * Sorts directory entries into ordered, named groups for one field. An added entry goes to the
 * grouper, which turns its metadata into a label and a numeric key; the table wraps these in a
 * probe group, and a binary search finds the equal group or inserts the probe at its place. An
 * order class outranks label and key, so entries without a usable value get groups of their own
 * before or after the real ones. The search relies on the groups being in order, so a change of
 * direction must sort them again. Methods that walk or change the groups take one critical
 * section; FindOrAdd and RemoveEmptyGroups count on their caller to hold it.
 */
#include "Platform/win32/WideString.h"
#include "Common/items/GroupTable.h"
#include "Common/items/ItemsTexts.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataValue.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Time.h"
#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/TextConvert.h"
#include "Common/metadata/MetadataTypes.h"

#include <cwctype>

#include <algorithm>
#include <set>

namespace
{
// Name of the single group that holds everything while the group field is -1.
constexpr const char16_t* kNullGroup = u"NULL GROUP";
constexpr UINT kNoValueGroupText = 17246;
constexpr UINT kListGroupText = 17294;

// For these columns groups compare by numeric key and the name is ignored, so equal names with
// different keys stay apart. For other columns the key is ignored, even where the grouper sets
// one.
bool GroupsByKey(int column) { return column == 8 || column == 46 || column == 76; }

// A null text counts as empty, since the C comparison functions must not get a null pointer.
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

namespace
{
enum GroupText : UINT
{
    TextRating = 17078,
    TextOriginal = 17118,
    TextDeveloped = 17119,
    TextEdited = 17120,
    TextDevelopedAndEdited = 17121,
    TextTagged = 17212,
    TextUntagged = 17298,
};


// Feature flags: editing pictures (2), developing them (3).
constexpr int kFeatureEdit = 2;
constexpr int kFeatureDevelop = 3;

enum DateMode : int
{
    DateByDay = 1,
    DateByMonth = 2,
    DateByYear = 3,
};
constexpr int kLongDateLimit = 80;

// Picture sizes in pixels: the upper bound of each class, its text; the
// class's index is its key.
struct SizeClass
{
    UINT64 upTo;
    UINT text;
};
// The bounds must rise, because the first one that is large enough wins: 3000 x 2000 is 6000000
// pixels, above 4000000 but within 7000000, so its key is 4. The last bound is the largest 64-bit
// number, so a positive pixel count finds a class.
const SizeClass kSizeClasses[] = {{500000, 17129},  {1000000, 17128},  {2000000, 17122},  {4000000, 17130},
                                  {7000000, 17131}, {12000000, 17132}, {~UINT64{0}, 17133}};

CWideString Text(UINT id) { return LoadItemsString(id); }

// A value that is missing or does not convert to a number counts as not set.
bool Flag(const DirEntryRefCountPtr& entry, int tag)
{
    MetadataValue v;
    double n = 0;
    return entry->GetMetadataValue(tag, v, 3, 1) && v.GetNumber(&n) && n != 0;
}

// The day, the first of its month or the first of its year, at midnight.
bool DateLabel(const FILETIME& taken, int mode, CWideString& label, UINT64& key)
{
    // A zero file time means no date. The time is used as stored, with no shift to the local zone.
    // Label and key are written only at the very end, so a failure leaves the caller's empty label
    // and zero key as they were.
    SYSTEMTIME st{};
    if ((taken.dwLowDateTime == 0 && taken.dwHighDateTime == 0) || !FileTimeToSystemTime(&taken, &st) ||
        st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 || st.wDay > 31)
        return false;
    // With the time of day cleared, pictures taken at 09:00 and 14:30 on one day get the same key.
    st.wHour = st.wMinute = st.wSecond = st.wMilliseconds = 0;
    WCHAR text[kLongDateLimit + 1] = {};
    switch (mode)
    {
    case DateByDay:
        GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &st, nullptr, text, kLongDateLimit);
        break;
    case DateByMonth:
        // Moving to the first day gives a whole month one key: the 2nd and the 19th of May both
        // become the 1st. The weekday field need not follow, since SystemTimeToFileTime ignores
        // it.
        st.wDay = 1;
        GetDateFormatW(LOCALE_USER_DEFAULT, 0, &st, u"MMMM, yyyy", text, kLongDateLimit);
        break;
    case DateByYear:
        st.wDay = st.wMonth = 1;
        GetDateFormatW(LOCALE_USER_DEFAULT, 0, &st, u"yyyy", text, kLongDateLimit);
        break;
    default:
        return false;
    }
    FILETIME start{};
    if (!SystemTimeToFileTime(&st, &start))
        return false;
    label = text;
    // The start of the period as a number, so keys rise with the dates, while the month names as
    // text would put April before January.
    key = KeyOf(start);
    return true;
}
} // namespace

// The return value and the label together tell the caller where the entry belongs. 0 means that
// the field does not apply, as for a null entry or a folder; 1 with an empty label means that the
// entry has no value; 1 with a label names a real group. Both outputs are reset first, so an early
// return never leaves old content in them.
int CMetadataGrouper::GetGroupName(const DirEntryRefCountPtr& entry, int tag, int dateMode, CWideString& label,
                                   UINT64& key)
{
    label = CWideString(u"");
    key = 0;
    if (entry.IsNull() || entry->IsFolder(FALSE, FALSE, TRUE))
        return 0;
    switch (tag)
    {
    case TagFolder:
    case TagType:
    case TagAuthor:
    case TagExifModel: {
        MetadataValue v;
        CWideString text;
        if (entry->GetMetadataValue(tag, v, 3, 1) && v.Format(text))
            label = text;
        return 1;
    }
    // The loop has no break: a size held by definitions 2 and 3 ends with the name of 3 and key 3.
    // A size held by none leaves the label empty, and a data manager without size definitions
    // makes the field not apply.
    case TagFileSize: {
        const CMetadataGroupDefinitions* table = GetGroupDefinitionTable(entry->GetDataManager());
        const CMetadataGroupDefnList* sizes = table ? table->GetGroups(TagFileSize) : nullptr;
        if (!sizes)
            return 0;
        double size = 0;
        entry->GetFileSize(&size, 3);
        // The last definition that holds the size.
        for (int i = 0; i < sizes->GetCount(); ++i)
            if (sizes->GetAt(i)->Contains(size))
            {
                label = sizes->GetAt(i)->name;
                key = static_cast<UINT64>(i);
            }
        return 1;
    }
    case TagRating: {
        int rating = 0;
        entry->GetRating(&rating, 3);
        // An unrated entry keeps the empty label and so joins the group for entries without a
        // value.
        if (rating != 0)
            label = CWideString(win32::Format(u" %s %d", Text(TextRating).GetText() ? Text(TextRating).GetText() : u"",
                                              rating)
                                    .c_str());
        return 1;
    }
    case TagTagged:
        // Both answers have a text, so this field yields no empty label as long as the texts load.
        label = Text(Flag(entry, TagTagged) ? TextTagged : TextUntagged);
        return 1;
    case TagDeveloped: {
        UINT text = TextOriginal;
        // The flags count only while their feature is available. Without editing each entry is an
        // original, whatever its flags say; without developing, an entry with both flags set is
        // labelled as edited only.
        if (IsFeatureAvailable(kFeatureEdit))
        {
            const bool edited = Flag(entry, TagEdited);
            const bool developed = IsFeatureAvailable(kFeatureDevelop) && Flag(entry, TagDeveloped);
            text = developed && edited ? TextDevelopedAndEdited : developed ? TextDeveloped : edited ? TextEdited
                                                                                                   : TextOriginal;
        }
        label = Text(text);
        return 1;
    }
    case TagPictureSize: {
        int width = 0, height = 0;
        entry->GetImageWidth(&width, 3);
        entry->GetImageHeight(&height, 3);
        // In 64 bits: a 50000 x 50000 panorama is the largest class.
        const INT64 pixels = static_cast<INT64>(width) * height;
        // Width and height start at 0, so a picture whose size stays unknown ends here with an
        // empty label instead of falling into the smallest class.
        if (pixels <= 0)
            return 1;
        for (size_t i = 0; i < std::size(kSizeClasses); ++i)
            if (static_cast<UINT64>(pixels) <= kSizeClasses[i].upTo)
            {
                label = Text(kSizeClasses[i].text);
                key = i;
                break;
            }
        return 1;
    }
    case TagDateTaken: {
        MetadataValue v;
        FILETIME taken{};
        // The result of DateLabel can be ignored, because a failure leaves the label empty and
        // that is what AddEntry tests.
        if (entry->GetMetadataValue(tag, v, 3, 1) && v.GetDateTime(&taken))
            DateLabel(taken, dateMode, label, key);
        return 1;
    }
    default: {
        // Fields with ranges of their own (exposure time, f-number, ISO
        // speed, focal length): the last range that holds the value.
        const CMetadataGroupDefinitions* table = GetGroupDefinitionTable(entry->GetDataManager());
        // A field with a range list stays in this branch even when the value is absent or no range
        // matches; the label is then empty and the file name below is not used.
        if (const CMetadataGroupDefnList* ranges = table ? table->GetGroups(tag) : nullptr)
        {
            MetadataValue v;
            if (entry->GetMetadataValue(tag, v, 3, 1) && !v.IsEmpty())
                for (int i = 0; i < ranges->GetCount(); ++i)
                    if (MatchesGroupDefn(v, *ranges->GetAt(i)))
                    {
                        label = ranges->GetAt(i)->name;
                        key = static_cast<UINT64>(i);
                    }
            return 1;
        }
        // A field without ranges groups by the first character of the file name in upper case:
        // "/photos/beach.jpg" gives "B". A path that ends in a slash has no name and leaves the
        // label empty.
        const CWideString path = entry->GetPath(FALSE);
        const WCHAR* text = path.GetText() ? path.GetText() : u"";
        const WCHAR* slash = wcsrchr(text, u'/');
        const WCHAR* name = slash ? slash + 1 : text;
        if (*name)
        {
            WCHAR first[2] = {static_cast<WCHAR>(towupper(*name)), 0};
            label = first;
        }
        return 1;
    }
    }
}

// Serves fields where one entry can have several labels. Labels are appended without clearing the
// vector, so the caller passes an empty one. 1 with no labels means that the entry has no
// keywords, 0 that it is null or a folder.
int CMetadataGrouper::GetGroupNames(const DirEntryRefCountPtr& entry, std::vector<CWideString>& labels)
{
    if (entry.IsNull() || entry->IsFolder(FALSE, FALSE, TRUE))
        return 0;
    MetadataValue v;
    MetadataItemList keywords;
    if (entry->GetMetadataValue(TagKeywords, v, 3, 1) && v.GetList(keywords))
        for (const CMetaLookupItemRec& item : keywords.items)
            labels.push_back(MetadataItemList::TextOf(item));
    return 1;
}

// The name of the group for entries without a value depends on the field; a tag not in the list
// gets the general text 17255.
void CMetadataGrouper::GetNoValueCaption(int tag, CWideString& label)
{
    static const std::pair<int, UINT> captions[] = {{6, 17251}, {7, 17253},  {8, 17254},  {46, 17254}, {17, 17249},
                                                   {21, 17248}, {22, 17247}, {55, 17250}, {76, 17252}};
    UINT text = 17255;
    for (const auto& [t, id] : captions)
        if (t == tag)
            text = id;
    label = Text(text);
}

// Both ends of a range belong to it, so a value on the border of two adjoining ranges matches both
// and the caller's loop settles for the later one. The definition's type decides how the value is
// read; an unknown type or form matches nothing. The number starts at 0 and is compared as 0 if
// nothing could be read.
int CMetadataGrouper::MatchesGroupDefn(const MetadataValue& value, const CMetadataGroupDefn& d)
{
    constexpr int kInteger = 3, kReal = 4, kRational = 7;
    constexpr int kWithin = 1, kAtLeast = 2, kAtMost = 3;
    if (d.valueType == kInteger)
    {
        int v = 0;
        value.GetInteger(&v);
        switch (d.form)
        {
        case kWithin: return d.intLow <= v && v <= d.intHigh;
        case kAtLeast: return v >= d.intThreshold;
        case kAtMost: return v <= d.intThreshold;
        default: return 0;
        }
    }
    double v = 0;
    if (d.valueType == kReal)
        value.GetDouble(&v);
    else if (d.valueType == kRational)
    {
        int n = 0, den = 0;
        // The division is done in floating point: 1/60 becomes about 0.0167, where integer
        // division would give 0.
        if (value.GetRational(&n, &den) && den != 0)
            v = static_cast<double>(n) / den;
    }
    else
        return 0;
    switch (d.form)
    {
    case kWithin: return d.realLow <= v && v <= d.realHigh;
    case kAtLeast: return v >= d.bound;
    case kAtMost: return v <= d.bound;
    default: return 0;
    }
}

// ---- CGroup ---------------------------------------------------------------------------------

CGroup::CGroup() = default;

// Groups built here often serve only as probes for FindOrAdd, which copies them if no equal group
// exists. The order classes in use are 0 for the ungrouped table, 1 where the field does not
// apply, 2 for real labels and 3 for entries without a value.
CGroup::CGroup(const WCHAR* name, int column, int orderClass, int descending, UINT64 key)
    : name(name), orderClass(orderClass), key(key), descending(descending), column(column)
{
}

CGroup::CGroup(const CGroup& other)
    : name(other.name), orderClass(other.orderClass), key(other.key), descending(other.descending),
      column(other.column)
{
    // Fills the new group's own list, so removing an entry from one group leaves the other's list
    // as it is.
    AddAll(other.entries);
}

void CGroup::Assign(const CGroup& other)
{
    // Without this test a self-assignment would empty the list before copying from it.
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

// Appends and does not clear the target, which lets AppendAllEntries collect several groups in one
// table.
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

// A group that holds nothing but folders counts 0 when folders are left out, although it is not
// empty.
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

// The class is compared first, so a keyword spelled like the caption for missing values still gets
// a group of its own. This test and Precedes must use the same column rules, or the binary search
// would miss groups that exist.
bool CGroup::IsSameGroup(const CGroup& other) const
{
    if (orderClass != other.orderClass)
        return false;
    if (GroupsByKey(column))
        return key == other.key;
    // In column 22 "Beach" and "beach" are two groups; in other columns compared by name they are
    // one, which keeps the spelling that came first.
    return CompareNames(name, other.name, column == 22) == 0;
}

// Descending order reverses names or keys within a class but not the classes themselves: class 1
// stays in front and class 3 at the end in both directions.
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

// A field of -1 means no grouping. The table starts with a grouper of its own, which SetGrouper
// can replace.
CGroupTable::CGroupTable(int field, int mode, int descending)
    : grouper(std::make_unique<CMetadataGrouper>()), groupField(field), groupMode(mode), descending(descending)
{
    InitializeCriticalSection(&lock);
}

CGroupTable::~CGroupTable()
{
    groups.clear();
    grouper.reset();
    // No other thread may still use the table at this point, since the lock goes away with it.
    DeleteCriticalSection(&lock);
}

// The direction comes from the first group's own flag, so the groups of a table and the probes
// compared with them must all have the same one.
int CGroupTable::CompareGroups(const CGroup& a, const CGroup& b)
{
    if (a.IsSameGroup(b))
        return 0;
    return a.Precedes(b) ? -1 : 1;
}

BOOL CGroupTable::IsGrouped() const { return groupField != -1; }

// A null is ignored, so that AddEntry can call the grouper without a check. Groups already made
// keep their labels; only entries added later see the new grouper.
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
    // Each group must have the new flag before the sort starts, because Precedes reads it from the
    // group.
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

// Counts places, not distinct entries: a picture with three keywords adds 3. GetDistinctEntries
// lists it once.
int CGroupTable::GetTotalEntryCount(BOOL all)
{
    win32::SectionLock l(&lock);
    int n = 0;
    for (auto& g : groups)
        n += g->CountEntries(all);
    return n;
}

// An index outside the groups gives a null pointer, which the caller has to expect.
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
    // Takes at most the first four entries, in the group's current order; a group of three gives
    // three.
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
            // The insertion succeeds only the first time an ID turns up, so the output keeps the
            // order of first appearance.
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
            // A size that cannot be read adds nothing. An entry that sits in several groups is
            // added once for each of them.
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

// Needs the lock held and the groups in order. Take Ant, Cat, Dog and the probe Bee: the search
// tests Cat, then Ant, and stops at index 1; Cat is not equal, so Bee is appended at 3 and swapped
// past Dog and Cat to 1. The table owns the returned group. Later insertions move only the
// pointers, so the address holds until the group itself is removed.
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
    // The search may stop past the last group, so the bound is tested before the group is read.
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

// Turns the grouper's answer into a group of the matching order class. The lock may already be
// held by this thread, as when InsertEntry calls here; a critical section can be entered again by
// its owner.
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
    // This field can put one entry into several groups: an entry with the keywords "sea" and "sun"
    // is added to both. The other fields give one group per entry.
    if (groupField == 22)
    {
        std::vector<CWideString> labels;
        if (!grouper->GetGroupNames(entry, labels))
            FindOrAdd(CGroup(NoValueGroupName().GetText(), groupField, 1, descending, 0))->Add(entry);
        else if (labels.empty())
            FindOrAdd(CGroup(EmptyValueGroupName().GetText(), groupField, 3, descending, 0))->Add(entry);
        else
            for (auto& label : labels)
                FindOrAdd(CGroup(label.GetText(), groupField, 2, descending, 0))->Add(entry);
        return;
    }
    CWideString label;
    UINT64 key = 0;
    // Only a real label passes its key on. The other two cases use key 0, and their order class
    // keeps them apart from a real group whose key is also 0.
    if (!grouper->GetGroupName(entry, groupField, groupMode, label, key))
        FindOrAdd(CGroup(NoValueGroupName().GetText(), groupField, 1, descending, 0))->Add(entry);
    else if (label.GetLength() == 0)
        FindOrAdd(CGroup(EmptyValueGroupName().GetText(), groupField, 3, descending, 0))->Add(entry);
    else
        FindOrAdd(CGroup(label.GetText(), groupField, 2, descending, key))->Add(entry);
}

CWideString CGroupTable::NoValueGroupName() const { return LoadItemsString(kNoValueGroupText); }

CWideString CGroupTable::EmptyValueGroupName() const
{
    CWideString name;
    grouper->GetNoValueCaption(groupField, name);
    return name;
}

// Places entries without reading the grouped field: while grouping is on, folders go to the group
// where the field does not apply and the rest to the group for missing values.
void CGroupTable::AddEntriesUngrouped(const CDirRefTable& table)
{
    win32::SectionLock l(&lock);
    for (int i = 0; i < table.GetCount(); ++i)
    {
        DirEntryRefCountPtr e = table.GetAt(i);
        if (groupField == -1)
        {
            // With field -1 the table holds one group at most, so the front one is the right one
            // and no search is needed.
            if (groups.empty())
                groups.push_back(std::make_unique<CGroup>(kNullGroup, groupField, 0, descending, 0));
            groups.front()->Add(e);
        }
        else if (e->IsFolder(0, 1, 1))
        {
            FindOrAdd(CGroup(NoValueGroupName().GetText(), groupField, 1, descending, 0))->Add(e);
        }
        else
        {
            FindOrAdd(CGroup(EmptyValueGroupName().GetText(), groupField, 3, descending, 0))->Add(e);
        }
    }
}

void CGroupTable::AddEntriesToListGroup(const CDirRefTable& table)
{
    // Leaves before a group is made, so an empty list does not create an empty group.
    if (table.GetCount() == 0)
        return;
    win32::SectionLock l(&lock);
    CGroup* g = groupField == -1 ? FindOrAdd(CGroup(kNullGroup, groupField, 0, descending, 0))
                                 : FindOrAdd(CGroup(LoadItemsString(kListGroupText).GetText(), groupField, 3, descending, 0));
    g->AddAll(table);
}

// A valid index puts the entry exactly there, without asking whether its label fits that group.
// With any other index AddEntry chooses the group.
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

// Needs the lock held by the caller. Indexes of later groups move down, so an index obtained
// before the call may now name another group.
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
    // This may destroy the group that g refers to, so g must not be used after it.
    RemoveEmptyGroups();
}

void CGroupTable::RemoveEntries(const CDirRefTable& table)
{
    win32::SectionLock l(&lock);
    // Runs from the back, so a removal shifts only entries already tested: taking out 3 of 0 to 4
    // moves 4 to 3, which was seen before. The break matters too, as position i then holds another
    // entry or none.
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
    // Done after the loop, because erasing groups while it walks over them would invalidate its
    // iterators.
    RemoveEmptyGroups();
}

// Swaps the entry in each group that holds it, matched by unique ID. Groups are not worked out
// again: the new entry stays under the old one's label even if its own metadata differs.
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
            // Asks the data manager for the entry again by path and parent. If it returns none,
            // the old entry stays in its place and does not count as replaced. As in ReplaceEntry,
            // the group stays the same.
            DirEntryRefCountPtr fresh = dm ? dm->GetDirEntry(e->GetPath(FALSE).GetText(), parent) : DirEntryRefCountPtr();
            if (!fresh.IsNull())
            {
                g->SetAt(i, fresh);
                replaced = TRUE;
            }
        }
    return replaced;
}

// Field, mode, direction and grouper are kept, so the table can be filled again for the same
// grouping.
void CGroupTable::RemoveAll()
{
    win32::SectionLock l(&lock);
    groups.clear();
    groups.reserve(32);
}

// Copies the groups in their present order together with the direction they were sorted by, so no
// new sort is needed. The grouper is not copied; this table goes on using its own. Copying a table
// to itself has to stop early, since clearing would destroy the source.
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

// Orders the entries inside each group; the order of the groups does not change.
void CGroupTable::SortGroupEntries(CDataManager* dataManager, int sortKey, int descendingOrder, int folderTestArgument,
                                   int foldersFirst, int useSortOrder, int useCustomPositions, int loadPolicy)
{
    win32::SectionLock l(&lock);
    for (auto& g : groups)
        g->Sort(dataManager, sortKey, descendingOrder, folderTestArgument, foldersFirst, useSortOrder,
                useCustomPositions, loadPolicy);
}
