// The marks the selective browsing pane puts on the browser's list: the
// items of one folder, rating, date range, value or set of categories,
// drawn with a frame until the next marking or a new view.

#include "Products/Lumio/browse/FileListController.h"

#include "Common/items/BrowseParams.h"
#include "Common/items/DirEntry.h"
#include "Common/items/GroupTable.h"
#include "Common/metadata/MetadataValue.h"
#include "Platform/win32/CaseMap.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/browse/AdvancedFileListCtrl.h"
#include "Products/Lumio/browse/CategoryTreeItems.h"

#include <set>

namespace
{
// A null text becomes an empty string, so the comparisons below need no null test.
std::u16string MarkText(const CWideString& text) { return text.GetText() ? std::u16string(text.GetText()) : std::u16string(); }

// Whether `path` is `folder` itself or lies below it.
bool LiesInFolder(const std::u16string& path, std::u16string folder)
{
    // Only a path longer than the folder's can pass, which also keeps the index in the last test
    // within range.
    if (folder.empty() || path.size() <= folder.size())
        return false;
    if (folder.back() == u'/')
        folder.pop_back();
    // The slash after the prefix keeps out siblings: for folder "/a", "/a/b" passes but "/ab/c"
    // does not. Folder "/" has become empty by now, and "/x" passes through its first character.
    return path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == u'/';
}

// Joins both halves into one number that can be compared: high 1 and low 5 give 4294967301. The
// widening must come before the shift, as a 32-bit value cannot be shifted by 32.
ULONGLONG MarkTicks(const FILETIME& t) { return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime; }
// The calendar's date field while no options say otherwise.
constexpr int kCalendarDateTag = 76;
} // namespace

// Gives each entry of the groups once, in order of first appearance, and leaves out nulls. Unique
// IDs 7, 9, 7 give the entries 7 and 9, so the tests of the Mark methods run once per entry.
CDirRefTable CFileListController::DistinctEntries()
{
    CDirRefTable all, entries;
    GetGroups().AppendAllEntries(all);
    std::set<LONG> seen;
    for (int i = 0; i < all.GetCount(); ++i)
        if (!all.GetAt(i).IsNull() && seen.insert(all.GetAt(i)->GetUniqueID()).second)
            entries.Add(all.GetAt(i));
    return entries;
}

// Runs the test over the distinct entries and hands the matches to ApplyMarks. A list without
// entries returns 0 early and keeps the earlier marks and kind, while a test that matches nothing
// replaces them with an empty set.
int CFileListController::MarkWhere(int kind, const std::function<bool(const DirEntryRefCountPtr&)>& test, bool scroll)
{
    CDirRefTable entries = DistinctEntries(), matching;
    if (entries.GetCount() == 0)
        return 0;
    for (int i = 0; i < entries.GetCount(); ++i)
        if (test(entries.GetAt(i)))
            matching.Add(entries.GetAt(i));
    return ApplyMarks(kind, matching, scroll);
}

// Replaces the previous marks instead of adding to them. The result counts distinct entries, not
// rows: one entry shown in three groups counts as 1. Without a window the marks are still stored,
// only not drawn.
int CFileListController::ApplyMarks(int kind, const CDirRefTable& matching, bool scroll)
{
    markedIds.clear();
    markKind = kind;
    int first = -1;
    for (int i = 0; i < matching.GetCount(); ++i)
    {
        if (matching.GetAt(i).IsNull())
            continue;
        const LONG id = matching.GetAt(i)->GetUniqueID();
        markedIds.insert(id);
        // An entry can have several rows, and matches need not come in row order, so the smallest
        // row is searched for. It is the one scrolled into view.
        for (int row : GetRowsOfId(id))
            if (first < 0 || row < first)
                first = row;
    }
    if (list && list->GetSafeHwnd())
    {
        if (scroll && first >= 0)
            list->EnsureVisible(first, FALSE);
        list->Invalidate(FALSE);
        list->PostMessage(CAdvancedFileListCtrl::kRepaintListMessage);
    }
    return static_cast<int>(markedIds.size());
}

int CFileListController::MarkFolder(const DirEntryRefCountPtr& folder)
{
    if (folder.IsNull())
        return 0;
    // The folder is resolved through a shortcut, but the entries below are compared by their own
    // paths, so a listed shortcut is judged by where it lies and not by its target.
    const std::u16string path = MarkText(folder->GetPath(/*followShortcut=*/TRUE));
    return MarkWhere(
        kMarkFolder,
        [&](const DirEntryRefCountPtr& entry) { return LiesInFolder(MarkText(entry->GetPath(/*followShortcut=*/FALSE)), path); },
        /*scroll=*/true);
}

int CFileListController::MarkRating(int rating)
{
    CDirRefTable entries = DistinctEntries(), matching;
    if (entries.GetCount() == 0)
        return 0;
    // The catalog's rating, as the category pane filters by it.
    CategoryListFilter filter;
    // FilterByCategories counts an unreadable or negative rating as 0, so marking rating 0 also
    // finds unrated files. Files without a catalog asset are not marked at any rating.
    filter.ratings = {rating};
    if (!FilterByCategories(entries, filter, matching))
        matching = CDirRefTable();
    return ApplyMarks(kMarkRating, matching, /*scroll=*/false);
}

int CFileListController::MarkDateRange(const CCalendarDateRange& range)
{
    FILETIME start{}, end{};
    range.GetStart(start);
    range.GetEnd(end);
    // The field number from the options, when there are any, replaces the fallback.
    int tag = kCalendarDateTag;
    if (COptions* store = GetOptionsStore())
        tag = store->GetCalendarViewOptions().Lock()->tagName;
    return MarkWhere(
        kMarkDateRange,
        [&](const DirEntryRefCountPtr& entry) {
            FILETIME when{};
            MetadataValue value;
            // A missing field, a value that is no date and a zero date all fall back to the file's
            // modified time. An entry without that either is not marked.
            if (!entry->GetMetadataValue(tag, value, AccessDefault, /*followMode=*/1) ||
                !value.GetDateTime(&when) || MarkTicks(when) == 0)
                if (!entry->GetModifiedTime(&when, AccessDefault))
                    return false;
            // Both ends belong to the range, so a time equal to the start or the end is marked.
            return MarkTicks(when) >= MarkTicks(start) && MarkTicks(when) <= MarkTicks(end);
        },
        /*scroll=*/false);
}

int CFileListController::MarkValue(const CMetadataValueNode& node)
{
    // Both texts of the node are lowered once here, ahead of the loop. The lambda may hold them by
    // reference because MarkWhere has finished with it before it returns.
    const std::u16string wanted = win32::Utf16Lower(std::u16string(node.GetValueText().GetString()));
    const std::u16string shown = win32::Utf16Lower(std::u16string(node.GetDisplayText().GetString()));
    return MarkWhere(
        kMarkValue,
        [&](const DirEntryRefCountPtr& entry) {
            MetadataValue value;
            if (!entry->GetMetadataValue(node.GetFieldId(), value, AccessDefault, /*followMode=*/1))
                return false;
            // An entry matches by the stored text or by the displayed one, ignoring case. An empty
            // text is refused first, or a node with an empty text would mark entries that have no
            // value.
            const auto same = [&](const CWideString& text) {
                const std::u16string have = win32::Utf16Lower(MarkText(text));
                return !have.empty() && (have == wanted || have == shown);
            };
            // A list (keywords) holds the value when one of its items does.
            if (MetadataItemList items; value.GetList(items))
            {
                for (const CMetaLookupItemRec& item : items.items)
                    if (same(MetadataItemList::TextOf(item)))
                        return true;
                // For a list the items alone decide; its formatted text as a whole is not tried.
                return false;
            }
            CWideString text;
            return value.Format(text) && same(text);
        },
        /*scroll=*/false);
}

int CFileListController::MarkCategories(const std::vector<INT64>& categoryIds, int mode)
{
    if (categoryIds.empty() && !(mode & (kMarkUncategorised | kMarkImageWell)))
        return 0;
    CDirRefTable entries = DistinctEntries(), matching;
    if (entries.GetCount() == 0)
        return 0;
    CategoryListFilter filter;
    filter.categories = categoryIds;
    filter.includeSubcategories = (mode & kMarkIncludeSubcategories) != 0;
    filter.matchAll = (mode & kMarkMatchAll) != 0;
    // This flag counts only without category ids; with ids given, the ids decide.
    filter.uncategorized = categoryIds.empty() && (mode & kMarkUncategorised);
    filter.imageWell = categoryIds.empty() && (mode & kMarkImageWell);
    // A filter that fails marks nothing, yet ApplyMarks still runs and clears the marks of the
    // previous call.
    if (!FilterByCategories(entries, filter, matching))
        matching = CDirRefTable();
    return ApplyMarks(kMarkCategories, matching, /*scroll=*/false);
}

void CFileListController::ClearMarks()
{
    markedIds.clear();
    markKind = kMarkNone;
    if (list && list->GetSafeHwnd())
    {
        list->Invalidate(FALSE);
        list->PostMessage(CAdvancedFileListCtrl::kRepaintListMessage);
    }
}

// Marks are kept by entry ID and not by row, so an entry is marked in each group it stands in, and
// a change of row order does not move its mark.
BOOL CFileListController::IsItemMarked(int group, int item)
{
    if (markedIds.empty())
        return FALSE;
    const LONG id = GetEntryId(group, item);
    // A negative ID is refused before the lookup and counts as unmarked.
    return id >= 0 && markedIds.count(id) != 0;
}
