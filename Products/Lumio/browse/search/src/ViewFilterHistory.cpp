// The view filter's back and forward history, and its scope and snapshots
// kept in step with entries added, deleted and categories gone.
#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/Category.h"
#include "Common/items/DirEntry.h"
#include "Common/items/GroupTable.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/CategoryTreeItems.h"
#include "Products/Lumio/browse/search/ViewFilter.h"
#include "Products/Lumio/browse/search/ViewFilterApply.h"

namespace
{
// Both stacks start with room for this many snapshots.
constexpr size_t kHistoryCapacity = 32;

// Removes every folder of the table that is the entry, from the end; whether
// any went.
bool RemoveFolder(CDirRefTable& table, const DirEntryRefCountPtr& entry)
{
    bool removed = false;
    // Counting down keeps the indexes valid: a removal shifts only entries already looked at. With
    // matches at 0 and 2 of three folders, 2 goes first and 0 is still in its place.
    for (int i = table.GetCount() - 1; i >= 0; --i)
        if (table.GetAt(i)->IsSameEntry(entry))
        {
            table.RemoveAt(i);
            removed = true;
        }
    return removed;
}

// The entry off every snapshot; a snapshot left without folders goes.
void RemoveFromSnapshots(HistoryStack& stack, const DirEntryRefCountPtr& entry)
{
    // The test comes before the decrement, so an empty stack never wraps the unsigned index; a
    // size of 2 visits 1, then 0. A snapshot that had no folders from the start, such as one of
    // categories only, is kept, because RemoveFolder found nothing in it.
    for (size_t i = stack.size(); i-- > 0;)
        if (RemoveFolder(stack[i]->folders, entry) && stack[i]->folders.GetCount() == 0)
            stack.erase(stack.begin() + std::ptrdiff_t(i));
}
} // namespace

CHistoryItem::~CHistoryItem() = default;

std::unique_ptr<CHistoryItem> CViewFilter::MakeHistoryItem() const
{
    auto item = std::make_unique<CHistoryItem>();
    item->folders = folders;
    item->catBrowsingType = catBrowsingType;
    // Categories are kept as ids only, so that ApplyHistoryItem can look up their current records.
    // Metadata values are cloned instead, which leaves the snapshot independent of the filter's
    // own lists.
    for (const auto& category : categories)
        item->categoryIds.push_back(category->GetID());
    item->ratings = ratings;
    for (const auto& value : metadataValues)
        item->metadataValues.push_back(std::make_unique<CMetadataValueNode>(value.get()));
    item->dateRanges = dateRanges;
    item->mode = mode;
    return item;
}

// Records the scope as it stands, so it must be called before the scope is changed. A new step
// also ends the way forward, which is why the forward stack is emptied even while a search is
// being set up.
void CViewFilter::PushHistory()
{
    forwardStack.clear();
    forwardStack.reserve(kHistoryCapacity);
    // The steps a search makes while it is set up are not history.
    if (searchSetup == 0)
        backStack.push_back(MakeHistoryItem());
}

void CViewFilter::GoBack()
{
    if (searchSetup == 0)
        forwardStack.push_back(MakeHistoryItem());
    if (backStack.empty())
        return; // nothing to go back to: the scope stays
    // The snapshot is moved out before pop_back destroys its slot. The local then keeps it alive
    // through ApplyHistoryItem, which puts its address into a notification.
    std::unique_ptr<CHistoryItem> item = std::move(backStack.back());
    backStack.pop_back();
    ApplyHistoryItem(*item);
}

void CViewFilter::GoForward()
{
    // The scope being left goes onto the back stack directly and not through PushHistory, which
    // would clear the very forward stack this step is taken from.
    backStack.push_back(MakeHistoryItem());
    if (forwardStack.empty())
        return;
    std::unique_ptr<CHistoryItem> item = std::move(forwardStack.back());
    forwardStack.pop_back();
    ApplyHistoryItem(*item);
}

void CViewFilter::ApplyHistoryItem(const CHistoryItem& item)
{
    // The members are set directly and not through SelectFolders or SelectOrganize, since those
    // would push history again and lose the forward steps.
    folders = item.folders;
    catBrowsingType = item.catBrowsingType;
    // Categories by their ids as the catalog has them now; gone ones stay out.
    categories.clear();
    if (CCatalogAccess* access = GetCatalogAccess())
        for (INT64 id : item.categoryIds)
        {
            CDBCategoryRec record;
            if (access->GetCategoryInfo(id, &record))
                categories.push_back(std::make_unique<CCategory>(record));
        }
    ratings = item.ratings;
    dateRanges = item.dateRanges;
    metadataValues.clear();
    for (const auto& value : item.metadataValues)
        metadataValues.push_back(std::make_unique<CMetadataValueNode>(value.get()));
    // The exclusive or is non-zero only when the combined bit differs between the two modes, so
    // previousMode changes when combined browsing is entered or left and not on a step between two
    // ordinary modes.
    if (((mode ^ item.mode) & kModeCombined) != 0)
        previousMode = mode;
    mode = item.mode;
    Apply(0, 0);
    HistoryInvokedUT update;
    update.item = &item;
    update.initial = 0;
    Notify(update);
}

void CViewFilter::OnEntriesDeleted(const CDirRefTable& entries)
{
    bool scopeLost = false;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        const DirEntryRefCountPtr& entry = entries.GetAt(i);
        // RemoveFolder stands to the left of the || so that it runs for every entry. The other way
        // round, it would be skipped after the first hit and later deleted folders would stay in
        // the scope.
        scopeLost = RemoveFolder(folders, entry) || scopeLost;
        RemoveFromSnapshots(backStack, entry);
        RemoveFromSnapshots(forwardStack, entry);
    }
    // A new listing is needed only when a folder of the scope itself went; otherwise taking the
    // entries out of the groups below is enough.
    if (scopeLost)
        Apply(0, 0);
    RemoveEntriesFromGroups(entries);
    DirEntriesDeletedUT update;
    update.kind = kUpdateEntriesDeleted;
    update.entries = entries;
    Notify(update);
}

void CViewFilter::OnEntriesAdded(const DirEntryRefCountPtr& folder, const CDirRefTable& added, int arg)
{
    if (IsFolderInScope(folder))
    {
        CDirRefTable collected;
        for (int i = 0; i < added.GetCount(); ++i)
        {
            const DirEntryRefCountPtr& entry = added.GetAt(i);
            // Outside plain folder browsing, new folders are not shown.
            if (mode > kModeFolders && entry->IsFolder(/*includeArchives=*/FALSE, /*followShortcut=*/FALSE,
                                                       /*resolve=*/TRUE))
                continue;
            DirEntryRefCountPtr parent;
            entry->GetParent(parent, /*followShortcut=*/FALSE);
            if (parent.IsNull())
                continue;
            // Only direct children of a scope folder are taken; a file two levels down has another
            // parent and is passed over. The break stops an entry from being collected twice when
            // two scope folders match.
            for (int k = 0; k < folders.GetCount(); ++k)
                if (parent->IsSameEntry(folders.GetAt(k)))
                {
                    bool held = false;
                    {
                        // The lock covers just this look-up. FilterAndAddToGroups takes it again
                        // for the adding, after its filtering is done.
                        win32::SectionLock hold(ViewFilterResultLock());
                        held = groups->ContainsEntry(entry) != 0;
                    }
                    if (!held)
                        collected.Add(entry);
                    break;
                }
        }
        if (collected.GetCount() > 0)
            FilterAndAddToGroups(collected);
    }
    // Observers are told even when the folder is outside the scope and the list did not change.
    DirEntriesAddedUT update;
    update.kind = kUpdateEntriesAdded;
    update.folder = folder;
    update.entries = added;
    update.option = arg;
    Notify(update);
}

// Matches by id and by value, because the filter holds its own copies. The pointers handed in must
// not be those copies: the copies are destroyed here, while the notification at the end still
// carries the pointers.
void CViewFilter::RemoveCategories(const std::vector<const CCategory*>& gone,
                                   const std::vector<const CMetadataValueNode*>& goneValues)
{
    for (const CCategory* category : gone)
        std::erase_if(categories, [&](const std::unique_ptr<CCategory>& kept) {
            return category && kept->GetID() == category->GetID();
        });
    for (const CMetadataValueNode* value : goneValues)
        std::erase_if(metadataValues, [&](const std::unique_ptr<CMetadataValueNode>& kept) {
            return value && kept->SameValue(*value);
        });
    Apply(0, 0);
    CategoriesUpdatedUT update(CategoriesUpdatedUT::kDeleted);
    update.argument = 1;
    update.categories = gone;
    update.metadataValues = goneValues;
    Notify(update);
}

bool CViewFilter::CanGoUp() const
{
    // Going up is defined for exactly one folder; with none or several there is no single parent
    // to go to.
    if (folders.GetCount() != 1)
        return false;
    DirEntryRefCountPtr parent;
    folders.GetAt(0)->GetParent(parent, /*followShortcut=*/FALSE);
    return !parent.IsNull() && parent->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/TRUE, /*resolve=*/FALSE);
}

void CViewFilter::GoUp()
{
    // CanGoUp comes first because it proves that folder 0 exists and has a parent, which the lines
    // below use untested.
    if (!CanGoUp() || !browser)
        return;
    DirEntryRefCountPtr parent;
    folders.GetAt(0)->GetParent(parent, /*followShortcut=*/FALSE);
    CDirRefTable one;
    one.Add(parent);
    // The browser is asked to browse to the parent; the filter's own scope is not changed here.
    browser->BrowseFolders(one, 0, 0);
}
