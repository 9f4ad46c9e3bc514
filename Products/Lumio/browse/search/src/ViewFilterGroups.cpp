// The view filter's grouped result list: every batch change or read under
// the process-wide result lock.
#include "Common/items/GroupTable.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browse/search/ViewFilter.h"
#include "Products/Lumio/browse/search/ViewFilterApply.h"

namespace
{
// Grouping by the date taken also reads "GroupByID".
constexpr int32_t kGroupByDateTag = 76;

// A copy of the three grouping options, taken so that the options' lock is released before the
// result lock is asked for. Regroup and SetGroupReverse both rely on this: neither holds the two
// locks at once.
struct GroupingSettings
{
    int32_t tag = -1;
    int32_t byId = 0;
    int32_t reverse = 0;
};

GroupingSettings ReadGrouping(IBrowser* browser)
{
    GroupingSettings g;
    if (COptions* options = browser ? browser->GetOptions() : nullptr)
    {
        auto held = options->GetFileListOptions().Lock();
        held->GetGroupingFieldTag(g.tag);
        // The tag has to be read first, because it decides whether groupById counts. With tag 76
        // and groupById 2 the result is byId 2; with tag 21 the same option gives 0.
        g.byId = g.tag == kGroupByDateTag ? held->groupById : 0;
        g.reverse = held->groupReverse;
    }
    return g;
}
} // namespace

// Takes ownership of the new table, and the old one is destroyed while the lock is held. A null
// argument empties the present table instead of dropping it, because the other methods here use
// the pointer without testing it.
void CViewFilter::ReplaceGroupTable(std::unique_ptr<CGroupTable> newGroups)
{
    win32::SectionLock hold(ViewFilterResultLock());
    if (newGroups)
        groups = std::move(newGroups);
    else
        groups->RemoveAll();
}

// Adds to what the groups already hold and clears nothing, so a caller that wants a fresh list
// empties the table first.
void CViewFilter::FillGroupsFromTable(const CDirRefTable& entries)
{
    win32::SectionLock hold(ViewFilterResultLock());
    for (int i = 0; i < entries.GetCount(); ++i)
        groups->AddEntry(entries.GetAt(i));
}

void CViewFilter::CollectGroupEntries(CDirRefTable& out)
{
    win32::SectionLock hold(ViewFilterResultLock());
    groups->AppendAllEntries(out);
}

void CViewFilter::CopyGroupsTo(CGroupTable& other)
{
    win32::SectionLock hold(ViewFilterResultLock());
    other.CopyFrom(*groups);
}

void CViewFilter::RemoveEntriesFromGroups(const CDirRefTable& entries)
{
    win32::SectionLock hold(ViewFilterResultLock());
    groups->RemoveEntries(entries);
}

void CViewFilter::FilterAndAddToGroups(const CDirRefTable& entries)
{
    CDirRefTable kept, companions;
    // Filtering runs before the result lock is taken; FillGroupsFromTable then takes it for the
    // adding alone. The companions are collected but not added.
    FilterByFileType(this, entries, kept, /*clearTarget=*/TRUE, companions);
    FillGroupsFromTable(kept);
}

void CViewFilter::Regroup(BOOL postList, WPARAM messageParam)
{
    const GroupingSettings g = ReadGrouping(browser);
    CDirRefTable entries;
    {
        // The calling thread holds the lock while the workers add.
        win32::SectionLock hold(ViewFilterResultLock());
        // The entries must be copied out before RemoveAll, since the table being emptied is their
        // source here. Field, mode and direction are set while it is empty, so the entries come
        // back under the new grouping.
        groups->GetDistinctEntries(entries);
        groups->RemoveAll();
        groups->SetGroupField(g.tag);
        groups->SetGroupMode(g.byId);
        groups->SetDescending(g.reverse);
        RegroupEntries(this, groups.get(), entries);
    }
    // An empty list is neither sorted nor announced, even when postList is set; a caller that
    // needs the message then posts it itself, as Refresh does.
    if (entries.GetCount() > 0)
        SortGroups(FALSE, postList, messageParam);
}

void CViewFilter::SortGroups(BOOL keepCustomOrder, BOOL postList, WPARAM messageParam)
{
    int32_t sortTag = -1, reverse = 0, groupArchives = 0;
    if (COptions* options = browser ? browser->GetOptions() : nullptr)
    {
        auto held = options->GetFileListOptions().Lock();
        held->GetSortFieldTag(sortTag);
        reverse = held->sortReverse;
        groupArchives = held->groupArchives;
    }
    {
        // Tag -1 is the listing's own order: nothing to sort by.
        win32::SectionLock hold(ViewFilterResultLock());
        if (groups && sortTag != -1)
            groups->SortGroupEntries(dataManager, sortTag, reverse, /*folderTestArgument=*/groupArchives,
                                     /*foldersFirst=*/1, /*useSortOrder=*/keepCustomOrder,
                                     /*useCustomPositions=*/singleCategoryListing && keepCustomOrder ? 1 : 0,
                                     /*loadPolicy=*/1);
    }
    // The message goes out after the lock is released, and also when the tag was -1 and nothing
    // was sorted.
    if (postList && browser && browser->GetHostWindow())
        PostMessageW(browser->GetHostWindow(), kListReady, messageParam, 0);
}

void CViewFilter::SetGroupReverse(BOOL postList, WPARAM messageParam)
{
    const GroupingSettings g = ReadGrouping(browser);
    {
        win32::SectionLock hold(ViewFilterResultLock());
        // Only the direction changes, so the entries stay in their groups and RegroupEntries is
        // not needed.
        groups->SetDescendingAndResort(g.reverse);
    }
    if (postList && browser && browser->GetHostWindow())
        PostMessageW(browser->GetHostWindow(), kListReady, messageParam, 0);
}
