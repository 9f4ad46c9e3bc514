// Changing the view filter's scope and turning it into requests: a folder
// listing or a catalog query on the browser's browse-and-scan manager, and
// the notifications the filter sends and handles.
#include "Common/catalog/Category.h"
#include "Products/Lumio/browse/search/ExcludedDrives.h"
#include "Products/Lumio/browse/search/SavedSearchFolder.h"
#include "Products/Lumio/browse/search/SavedSearchRun.h"
#include "Products/Lumio/browse/search/SearchPreScanDlg.h"
#include "Products/Lumio/browse/search/SearchParts.h"
#include "Products/Lumio/browse/search/SearchRequest.h"
#include "Products/Lumio/browse/CategoryTree.h"
#include "Common/catalog/QueryPhrase.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/GroupTable.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataHandler.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Browser.h"
#include "Common/catalog/CatalogAccess.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/CategoryTreeItems.h"
#include "Products/Lumio/browse/search/ViewFilter.h"
#include "Products/Lumio/browse/search/ViewFilterApply.h"

#include <cstdlib>

namespace
{
// Query flag bits of a catalog browse.
enum : WORD
{
    // These bits are joined in a request's 16-bit queryFlags. They are not the kCat bits of
    // catBrowsingType, which StartCatalogBrowse translates into them one by one.
    kQueryIncludeSubCategories = 0x2,
    kQueryMatchAll = 0x4,
    kQueryUncategorizedOnly = 0x8,
    kQueryAssetType = 0x200,
    kQueryHasCriteria = 0x400,
    // The same bit tells the catalog to leave out the entries of file type 1
    // that stand for sub-folders (they are unrated, dated and captionless).
    kQueryLeaveOutFolderEntries = 0x400,
    kQueryTaggedOnly = 0x1000,
    kQueryUntaggedOnly = 0x2000,
};
// Catalog fields the phrases name.
constexpr int kFieldRating = 21;
constexpr int kFieldEmbedPending = 26;
// Phrase operators.
constexpr int kOperatorEquals = 1;
constexpr int kOperatorInList = 8;
// A catalog browse's query kind of several searches in one.
constexpr int kQueryMultiSearch = 3;
// The single-category mark: the catalog browse's query kind.
constexpr int kMarkUndecided = 0;
constexpr int kMarkOneCategory = 1;
constexpr int kMarkTagged = 2;
// A category record's custom-order bit.
constexpr int kCategoryCustomOrder = 8;
// "ViewByRating" 6: any rating from 1 up.
constexpr int kAnyRating = 6;


CBrowsePhraseRec Phrase(INT64 queryId, int comparison, const std::u16string& value)
{
    CBrowsePhraseRec phrase;
    // "%u" of the 64-bit id: its low 32 bits.
    phrase.field = static_cast<int>(static_cast<UINT>(static_cast<UINT64>(queryId) & 0xFFFFFFFFu));
    phrase.comparison = comparison;
    phrase.value = CWideString(value.c_str());
    return phrase;
}

std::u16string JoinValues(const std::vector<int>& values)
{
    std::u16string joined;
    for (size_t i = 0; i < values.size(); ++i)
    {
        // The separator goes before each value but the first, so {4, 5} gives 4, the separator, 5,
        // and an empty list gives an empty string.
        if (i > 0)
            joined += kPhraseValueSeparator;
        joined += win32::Format(u"%d", values[i]);
    }
    return joined;
}

// A request's tables hold what they are handed without owning it; the copies
// the filter makes belong to the request, which frees them with itself.
template <class T> void AddOwned(RecordTable<T>& table, const T& value)
{
    // Ownership is set for the whole table, so a table filled through here must not also be given
    // borrowed pointers: it would delete those too. Copying the value lets callers pass
    // temporaries and loop variables.
    table.SetOwnsItems(1);
    table.Add(new T(value));
}
} // namespace

// Gives 0 when the data manager, its handler or the field is missing. Callers take 0 to mean that
// the catalog cannot be asked about the field and leave out the phrase or the whole request.
INT64 CatalogFieldQueryId(CDataManager* data, int tag)
{
    CMetadataHandler* handler = data ? data->GetMetadataHandler() : nullptr;
    const MetadataField* field = handler ? handler->GetTagField(tag) : nullptr;
    return field ? field->GetQueryId() : 0;
}

void AddBrowsePhrases(const std::vector<CDBQueryPhraseRec>& phrases, RecordTable<CBrowsePhraseRec>& out)
{
    for (const CDBQueryPhraseRec& built : phrases)
    {
        // Only a column written as a plain number can become a field id. "26" passes, while an
        // empty column or a name is skipped without a word, so fewer phrases can come out than
        // went in.
        if (built.column.empty() || built.column.find_first_not_of("0123456789") != std::string::npos)
            continue;
        CBrowsePhraseRec phrase;
        phrase.field = std::atoi(built.column.c_str());
        phrase.comparison = built.oper;
        phrase.value = CWideString(built.values.GetString());
        // A date criterion's bounds travel with it.
        phrase.first = built.firstBound;
        phrase.second = built.secondBound;
        AddOwned(out, phrase);
    }
}

void CViewFilter::Notify(UpdateType& update)
{
    if (browser)
        browser->Notify(&update);
}

// Ends a request that needs no query: the list window gets the same kListReady message as after a
// real listing. Apply sends 0 when the mode lists nothing, StartCatalogBrowse 1 when no condition
// was left to ask about.
void CViewFilter::PostListReady(WPARAM value)
{
    // OnListingArrived shows a result only while this flag is set, and that path serves catalog
    // browses alone.
    resultWaiting = catalogBrowse;
    // IsWindow guards against a handle whose window has already been destroyed.
    if (listWindow && IsWindow(listWindow))
        PostMessageW(listWindow, kListReady, value, 0);
}

void CViewFilter::AddListSettings(CBrowseParam& request) const
{
    if (COptions* options = browser ? browser->GetOptions() : nullptr)
    {
        auto held = options->GetFileListOptions().Lock();
        int32_t sortTag = -1, groupTag = -1;
        held->GetSortFieldTag(sortTag);
        held->GetGroupingFieldTag(groupTag);
        // Tag 2 stands in for the chosen sort field while a custom order is in use. The flag is
        // read at the moment of the call, so StartCatalogBrowse, which finds out later, sets the
        // tag a second time.
        request.view.sortTag = customOrderInUse ? 2 : sortTag;
        request.view.descending = held->sortReverse;
        request.view.groupTag = groupTag;
        request.view.groupOption = groupTag == 76 ? held->groupById : 0;
    }
}

void CViewFilter::Send(CBrowseParam& request)
{
    // Set before the request starts. A quick finish could otherwise clear the flag first and have
    // it set again afterwards, and OnListingArrived would then go on waiting.
    requestPending = true;
    // When this callable is set it takes the request in place of the browser's manager, and
    // resultWaiting and listingOwned are left as they were.
    if (sendRequest)
        sendRequest(request);
    else if (CBrowseAndScanManager* manager = browser ? browser->GetBrowseAndScanManager() : nullptr)
    {
        // The callbacks are registered before the thread starts, so that its first results already
        // have a receiver.
        manager->SetViewCallbackContexts(this, this, this, this, this);
        const HWND window = listWindow;
        resultWaiting = catalogBrowse;
        // Marks the manager's listing as this filter's own. BeginSearch cancels, and
        // OnEntriesChanged regroups, only when it is set.
        listingOwned = true;
        manager->StartBrowseThread(request, &window);
    }
    // Sending ends the set-up of a search, so PushHistory records steps again from here.
    // suspendHistory is cleared too, which limits it to one request.
    searchSetup = 0;
    suspendHistory = false;
}

// ---- the selection operations ----------------------------------------------------

void CViewFilter::SelectFolders(const CDirRefTable& chosen, int valueA, int valueB)
{
    // Selections are ignored until StartInitialBrowse, BrowseCatalog or ShowStep has set this
    // flag.
    if (!ready)
        return;
    // The old scope is recorded first; after SetFolders it would be gone.
    if (!suspendHistory)
        PushHistory();
    customSortActive = false;
    customOrderInUse = false;
    // A copy, because the caller may pass the filter's own folders, which SetFolders can empty.
    // The notification below also uses it.
    CDirRefTable copy = chosen;
    // A refused choice sends no notification, so observers do not follow folders that are not
    // listed.
    if (!SetFolders(copy))
        return;
    FoldersUpdatedUT update;
    update.valueA = valueA;
    update.valueB = valueB;
    update.folders = copy;
    Notify(update);
}

void CViewFilter::SelectOrganize(const std::vector<const CCategory*>& chosen, DWORD bits,
                                 const std::vector<const CMetadataValueNode*>& values,
                                 const std::vector<int>& chosenRatings, int argument)
{
    if (!ready)
        return;
    if (!suspendHistory)
        PushHistory();
    SetOrganizeCriteria(&chosen, &values, bits, &chosenRatings);
    CategoriesUpdatedUT update(CategoriesUpdatedUT::kSelected);
    update.argument = argument;
    update.catBrowsingType = bits;
    // The update points to the filter's own copies made by SetOrganizeCriteria, not to the
    // caller's objects. They hold only until the scope is next replaced.
    for (const auto& category : categories)
        update.categories.push_back(category.get());
    // The loop variable must be a reference: the address of each stored rating is passed on, and a
    // copy would be gone after its turn of the loop.
    for (const int& rating : ratings)
        update.ratings.push_back(&rating);
    for (const auto& value : metadataValues)
        update.metadataValues.push_back(value.get());
    Notify(update);
}

void CViewFilter::SelectDateRanges(const std::vector<CCalendarDateRange>& ranges)
{
    if (!ready)
        return;
    if (!suspendHistory)
        PushHistory();
    SetDateRanges(ranges);
    CalendarSelDateRangesUpdatedUT update;
    update.kind = kUpdateCalendarSelection;
    // The ranges added next are elements of dateRanges, so the table must not own them; otherwise
    // it would delete memory that belongs to the vector.
    update.ranges.SetOwnsItems(0);
    for (CCalendarDateRange& range : dateRanges)
        update.ranges.Add(&range);
    Notify(update);
}

void CViewFilter::SetModeBit(DWORD bit, bool on)
{
    // History is pushed only when the bit really changes, so setting a bit twice leaves one step.
    // The listing is asked for again in either case.
    if (on && !(mode & bit))
    {
        PushHistory();
        mode |= bit;
    }
    else if (!on && (mode & bit))
    {
        PushHistory();
        mode &= ~bit;
    }
    Apply(0, 0);
}

void CViewFilter::SetSelectiveBrowsing(bool on, DWORD offMode)
{
    constexpr DWORD kScopes = kModeFolders | kModeOrganize | kModeCalendar;
    // Turning it on keeps the scope bits already set and drops others such as the search bit; with
    // none left, folders are taken. Pure search mode thus becomes folders plus combined, and
    // organize becomes organize plus combined. Turning it off takes offMode as given.
    const DWORD wanted = on ? ((mode & kScopes) ? mode & kScopes : kModeFolders) | kModeCombined : offMode;
    if (wanted != mode)
    {
        PushHistory();
        previousMode = mode;
        mode = wanted;
    }
    Apply(0, 0);
    if (on)
        TellScopes();
}

// Sends all three scopes one after another, since in combined browsing they hold together and each
// needs its own kind of update. It neither changes the scope nor starts a listing.
void CViewFilter::TellScopes()
{
    FoldersUpdatedUT shown;
    shown.folders = folders;
    Notify(shown);
    CategoriesUpdatedUT organise(CategoriesUpdatedUT::kSelected);
    organise.catBrowsingType = catBrowsingType;
    for (const auto& category : categories)
        organise.categories.push_back(category.get());
    for (const int& rating : ratings)
        organise.ratings.push_back(&rating);
    for (const auto& value : metadataValues)
        organise.metadataValues.push_back(value.get());
    Notify(organise);
    CalendarSelDateRangesUpdatedUT calendar;
    calendar.kind = kUpdateCalendarSelection;
    calendar.ranges.SetOwnsItems(0);
    for (CCalendarDateRange& range : dateRanges)
        calendar.ranges.Add(&range);
    Notify(calendar);
}

bool CViewFilter::SetFolders(const CDirRefTable& chosen)
{
    cancelFlag->store(1);
    // The choice is dropped only if the check gives 1 and the browser could also restore its
    // folder tree. Should either fail, the chosen folders are listed after all.
    if (CheckExcludedDrives({.browser = browser}, chosen, folders) == 1 && browser && browser->RestoreFolderTree(0, 0))
    {
        folders.RemoveAll();
        return false;
    }
    if (&chosen != &folders)
        folders = chosen;
    // In combined mode the mode stays as it is, so that new folders narrow the categories and
    // dates already chosen instead of replacing them.
    if (!(mode & kModeCombined))
        mode = kModeFolders;
    Apply(0, 0);
    return true;
}

// A null pointer leaves that part of the criteria alone, which differs from an empty list: an
// empty list of ratings clears them. The bits are always replaced.
void CViewFilter::SetOrganizeCriteria(const std::vector<const CCategory*>* chosen,
                                      const std::vector<const CMetadataValueNode*>* values, DWORD bits,
                                      const std::vector<int>* chosenRatings)
{
    cancelFlag->store(1);
    catBrowsingType = bits;
    if (!(mode & kModeCombined))
        mode = kModeOrganize;
    if (chosen)
        ReplaceCategories(*chosen);
    if (values)
        ReplaceMetadataValues(*values);
    // The address test lets a caller hand back the filter's own ratings without a self-assignment.
    if (chosenRatings && chosenRatings != &ratings)
        ratings = *chosenRatings;
    Apply(0, 0);
}

void CViewFilter::SetDateRanges(const std::vector<CCalendarDateRange>& ranges)
{
    cancelFlag->store(1);
    if (&ranges != &dateRanges)
        dateRanges = ranges;
    if (!(mode & kModeCombined))
        mode = kModeCalendar;
    Apply(0, 0);
}

// Picks the first scope in a fixed order: the given entry, then a scope that was kept, then the
// folders already set. True means that the call was accepted, not that something was listed. With
// applyNow false only the flag and the mode are prepared.
bool CViewFilter::StartInitialBrowse(const DirEntryRefCountPtr& entry, bool applyNow)
{
    // Must come before SelectFolders, which returns at once while the flag is off.
    ready = true;
    if (!entry.IsNull())
    {
        mode = kModeFolders;
        if (applyNow)
        {
            CDirRefTable one;
            one.Add(entry);
            SelectFolders(one, 0, 0);
        }
        return true;
    }
    if (KeepsScope())
    {
        // A host window handle that is set but no longer valid stops the start; having no handle
        // at all does not.
        if (browser && browser->GetHostWindow() && !IsWindow(browser->GetHostWindow()))
            return false;
        std::unique_ptr<CHistoryItem> item = MakeHistoryItem();
        if (applyNow)
        {
            Apply(0, 0);
            HistoryInvokedUT update;
            // The kept scope is announced as a history step, with initial set to 1 to tell it from
            // GoBack and GoForward, which send 0.
            update.item = item.get();
            update.initial = 1;
            Notify(update);
        }
        return true;
    }
    mode = kModeFolders;
    if (applyNow && folders.GetCount() > 0)
    {
        const CDirRefTable scope = folders;
        SelectFolders(scope, 0, 0);
    }
    return true;
}

// ---- requests -----------------------------------------------------------------------

void CViewFilter::Refilter()
{
    // -1 means that no such filter is set, and it also holds when there are no options to read.
    int32_t viewByRating = -1, viewByCategory = -1;
    if (COptions* options = browser ? browser->GetOptions() : nullptr)
    {
        auto held = options->GetFileListOptions().Lock();
        viewByRating = held->viewByRating;
        viewByCategory = held->viewByCategory;
    }
    // A rating or category filter lists from the catalog; without one the
    // folders shown are listed again.
    if (viewByRating != -1 || viewByCategory != -1)
        catalogBrowse = true;
    else if (!(mode & (kModeOrganize | kModeCalendar | kModeSearch)))
        catalogBrowse = false;
    Apply(0, 0);
}

// The central step after a change of scope: it empties the groups and then chooses between a
// catalog query, a folder listing and a bare ready message. It records no history, so its callers
// push first where a step is wanted.
void CViewFilter::Apply(int ignoreCustomOrder, int requestArg)
{
    cancelFlag->store(1);
    {
        win32::SectionLock hold(ViewFilterResultLock());
        // Emptied before the new request goes out, so that old entries do not mix with the new
        // ones.
        groups->RemoveAll();
    }
    int32_t viewByRating = -1, viewByCategory = -1;
    if (COptions* options = browser ? browser->GetOptions() : nullptr)
    {
        auto held = options->GetFileListOptions().Lock();
        viewByRating = held->viewByRating;
        viewByCategory = held->viewByCategory;
    }
    // The bits decide which lists count. With the ratings bit, two ratings and one category make
    // 3, and metadata values are not looked at; without either bit only the categories count.
    int criteria = 0;
    if (catBrowsingType & kCatRatings)
        criteria = static_cast<int>(ratings.size() + categories.size());
    else if (catBrowsingType & kCatMetadata)
        criteria = static_cast<int>(metadataValues.size());
    else
        criteria = static_cast<int>(categories.size());
    // Organize mode alone is not enough for a query: it needs a special selection or at least one
    // criterion. Without them a combined mode can still fall through to its folders.
    const bool organize =
        (mode & kModeOrganize) &&
        ((catBrowsingType & (kCatImageWell | kCatUncategorized | kCatTagged | kCatEmbedPending)) || criteria > 0);
    const bool calendar = (mode & kModeCalendar) && !dateRanges.empty();
    if (organize || calendar || viewByRating != -1 || viewByCategory != -1)
    {
        singleFolderListing = false;
        customOrderInUse = false;
        StartCatalogBrowse();
        return;
    }
    singleFolderListing = false;
    if (folders.GetCount() == 1)
    {
        // The shortcut is resolved first, so the tests below judge the target folder and not the
        // link.
        const DirEntryRefCountPtr folder = ResolveShortcut(folders.GetAt(0));
        singleFolderListing = !folder->IsShelfDiscFolder(FALSE) && !folder->IsArchiveFolder(FALSE) &&
                              !folder->IsExcluded(/*known=*/FALSE, /*useParent=*/TRUE);
    }
    // Reached only when the catalog has nothing to answer. Organize mode with no category chosen,
    // for example, ends in PostListReady and shows an empty list.
    if (mode & kModeFolders)
        StartFolderBrowse(ignoreCustomOrder, requestArg);
    else
        PostListReady(0);
}

void CViewFilter::Refresh(int ignoreCustomOrder)
{
    // Search results cannot be rebuilt from the scope, and Apply would empty the groups that hold
    // them, so they are only grouped and sorted again.
    if (mode == kModeSearch)
    {
        // Regroup is told not to post because it stays silent on an empty list; the message below
        // goes out in both cases, and only once.
        Regroup(FALSE, 0);
        if (browser && browser->GetHostWindow())
            PostMessageW(browser->GetHostWindow(), kListReady, 0, 0);
        return;
    }
    Apply(ignoreCustomOrder, 1);
}

void CViewFilter::StartFolderBrowse(int ignoreCustomOrder, int requestArg)
{
    CBrowseParam request;
    request.source = BROWSE_FOLDERS;
    // A folder's remembered sort is not kept here yet: the file list's sort
    // holds for every folder.
    AddListSettings(request);
    request.folders = folders;
    request.refresh = requestArg;
    (void)ignoreCustomOrder;
    customSortActive = false;
    hasCatalogCriteria = false;
    Send(request);
}

void CViewFilter::StartCatalogBrowse()
{
    CBrowseParam request;
    request.source = BROWSE_CATALOG_QUERY;
    AddListSettings(request);
    // Without options the calendar field falls back to tag 76, as in CalendarDateField.
    int includeSub = 0, matchAll = 0, calendarTag = 76;
    if (COptions* options = browser ? browser->GetOptions() : nullptr)
    {
        {
            auto held = options->GetCategoryTreeOptions().Lock();
            includeSub = held->includeSubCategories;
            matchAll = held->matchAll;
        }
        calendarTag = options->GetCalendarViewOptions().Lock()->tagName;
    }
    // The mark is set again and again below, and the last setting wins. One category without
    // sub-categories gives kMarkOneCategory; a date range, rating or folder scope added to it puts
    // the mark back to kMarkUndecided. The order of the blocks is therefore part of the result.
    int mark = kMarkUndecided;
    bool markSet = false;
    const auto setMark = [&](int value) {
        mark = value;
        markSet = true;
    };
    hasCatalogCriteria = false;
    if (mode & kModeOrganize)
    {
        // The selections are tried in a fixed order and the first one found wins, so the
        // uncategorized bit hides the image-well and metadata bits when several are set.
        if (catBrowsingType & kCatUncategorized)
            request.queryFlags |= kQueryUncategorizedOnly | kQueryHasCriteria;
        else if (catBrowsingType & kCatImageWell)
        {
            request.queryFlags |= kQueryAssetType;
            // The catalog's image-well type id ("AssetTypeID"): the data
            // manager's catalog access keeps it; none here.
        }
        else if (catBrowsingType & kCatMetadata)
        {
            std::vector<const CMetadataValueNode*> values;
            for (const auto& value : metadataValues)
                values.push_back(value.get());
            std::vector<CDBQueryPhraseRec> phrases;
            BuildQueryPhrases(values, matchAll, phrases);
            for (const CDBQueryPhraseRec& built : phrases)
            {
                CBrowsePhraseRec phrase;
                // Unlike AddBrowsePhrases, a phrase without a column is kept here, with field 0.
                phrase.field = built.column.empty() ? 0 : std::atoi(built.column.c_str());
                phrase.comparison = built.oper;
                phrase.value = CWideString(built.values.GetString());
                AddOwned(request.phrases, phrase);
            }
            if (includeSub)
                request.queryFlags |= kQueryIncludeSubCategories;
        }
        else if (HasOrganizeCriteria())
        {
            if (includeSub)
                request.queryFlags |= kQueryIncludeSubCategories;
            else
                setMark(kMarkOneCategory);
            if (matchAll)
                request.queryFlags |= kQueryMatchAll;
        }
    }
    if (catBrowsingType & kCatTagged)
    {
        request.queryFlags |= kQueryTaggedOnly;
        setMark(kMarkTagged);
    }
    // Categories (or ratings, or values) carry 0x400; the special selections
    // alone do not.
    const int criteria = (catBrowsingType & kCatRatings)     ? static_cast<int>(ratings.size() + categories.size())
                         : (catBrowsingType & kCatMetadata) ? static_cast<int>(metadataValues.size())
                                                            : static_cast<int>(categories.size());
    if (!(catBrowsingType & kCatUncategorized) && (mode & kModeOrganize) && criteria > 0)
    {
        request.queryFlags |= kQueryHasCriteria;
        // Several categories, or one together with the tagged selection, are no longer a plain
        // single-category listing, so an earlier mark is taken back.
        if (categories.size() > 1 || (categories.size() == 1 && mark == kMarkTagged))
            setMark(kMarkUndecided);
        for (const auto& category : categories)
            AddOwned(request.categories, CBrowseCategory{category->GetID(), CWideString(category->GetName())});
    }
    if ((mode & kModeCalendar) && !dateRanges.empty())
    {
        setMark(kMarkUndecided);
        const INT64 dateField = CatalogFieldQueryId(dataManager, calendarTag);
        if (dateField == 0)
            return; // the calendar's field is unknown to the catalog: nothing is asked
        // Tells the catalog which date the ranges apply to, as chosen in the calendar view's
        // options.
        request.queryValue = dateField;
        request.queryFlags |= kQueryHasCriteria;
        for (const CCalendarDateRange& range : dateRanges)
            AddOwned(request.dateRanges, range);
    }
    if ((catBrowsingType & kCatRatings) && (mode & kModeOrganize))
    {
        setMark(kMarkUndecided);
        // With ratings 4 and 5 this adds one phrase: the rating field, the in-list operator 8, and
        // both numbers joined by the separator. An empty list adds nothing.
        if (const INT64 ratingField = CatalogFieldQueryId(dataManager, kFieldRating); ratingField != 0 && !ratings.empty())
            AddOwned(request.phrases, Phrase(ratingField, kOperatorInList, JoinValues(ratings)));
    }
    if (catBrowsingType & kCatEmbedPending)
    {
        setMark(kMarkUndecided);
        if (const INT64 embedField = CatalogFieldQueryId(dataManager, kFieldEmbedPending); embedField != 0)
            AddOwned(request.phrases, Phrase(embedField, kOperatorEquals, u""));
    }
    // The folders limit the query when folders are part of the mode, or when nothing else narrows
    // it yet. This must stay above the viewByRating block: that block adds a phrase, the phrase
    // count would no longer be 0, and a rating filter outside folder mode would lose its folders.
    if (folders.GetCount() > 0 &&
        ((mode & kModeFolders) || (request.categories.GetCount() == 0 && request.dateRanges.GetCount() == 0 &&
                                   request.phrases.GetCount() == 0 &&
                                   !(catBrowsingType & (kCatUncategorized | kCatTagged)))))
    {
        setMark(kMarkUndecided);
        request.scope = folders;
    }
    int32_t viewByRating = -1, viewByCategory = -1;
    INT64 viewByCategoryId = -1;
    if (COptions* options = browser ? browser->GetOptions() : nullptr)
    {
        auto held = options->GetFileListOptions().Lock();
        viewByRating = held->viewByRating;
        viewByCategory = held->viewByCategory;
        viewByCategoryId = held->viewByCategoryId;
    }
    // Values 0 to 6 are ratings; the quick filters for tagged, untagged and uncategorized share
    // the same option and are handled further down.
    if (viewByRating >= 0 && viewByRating <= kAnyRating)
    {
        setMark(kMarkUndecided);
        if (const INT64 ratingField = CatalogFieldQueryId(dataManager, kFieldRating); ratingField != 0)
        {
            // A filter of 3 asks for 3 alone. A filter of 6 keeps the 6 in front and asks for 6,
            // 1, 2, 3, 4, 5, so 0 stays out.
            std::vector<int> values = {viewByRating};
            if (viewByRating == kAnyRating)
                values.insert(values.end(), {1, 2, 3, 4, 5});
            AddOwned(request.phrases, Phrase(ratingField, kOperatorInList, JoinValues(values)));
        }
    }
    // A request without conditions is not sent; the list is told that it is ready instead. The
    // test stands before the quick-filter flags because those narrow a query and do not start one
    // by themselves.
    if (request.scope.GetCount() == 0 && request.categories.GetCount() == 0 && request.dateRanges.GetCount() == 0 &&
        request.phrases.GetCount() == 0 && request.queryFlags == 0)
    {
        PostListReady(1);
        return;
    }
    if (viewByRating == kQuickFilterTagged)
        request.queryFlags |= kQueryTaggedOnly;
    else if (viewByRating == kQuickFilterUntagged)
        request.queryFlags |= kQueryUntaggedOnly;
    else if (viewByRating == kQuickFilterUncategorized)
        request.queryFlags |= kQueryUncategorizedOnly;
    if (viewByCategory >= 0)
    {
        // The filter's category is added to those of the scope, and the match-all bit makes them
        // hold together rather than as alternatives.
        request.queryFlags |= kQueryMatchAll;
        if (CCatalogAccess* access = GetCatalogAccess())
        {
            CCategory chosen;
            CDBCategoryRec record;
            if (access->GetCategoryInfo(viewByCategoryId, &record))
                chosen.Assign(record);
            AddOwned(request.categories, CBrowseCategory{chosen.GetID(), CWideString(chosen.GetName())});
            // With a category of the scope already in the request this makes two, so the
            // single-category mark no longer holds.
            if (request.categories.GetCount() > 1)
                setMark(kMarkUndecided);
        }
    }
    hasCatalogCriteria = request.categories.GetCount() > 0 || request.dateRanges.GetCount() > 0 ||
                         request.phrases.GetCount() > 0 || request.queryFlags != 0;
    (void)markSet;
    request.queryKind = mark;
    if (mark == kMarkOneCategory)
    {
        singleCategoryListing = true;
        if (!categories.empty() && (categories.front()->GetAttributes() & kCategoryCustomOrder))
        {
            customOrderInUse = true;
            // AddListSettings ran at the top, while Apply had customOrderInUse switched off, so
            // the sort tag is overwritten now that the category's custom-order bit has been seen.
            request.view.sortTag = 2;
        }
        singleFolderListing = true;
    }
    // Copied only here, after the last place above that can turn the custom order on.
    customSortActive = customOrderInUse;
    Send(request);
}

// The search starts' shared first step: mode 8, nothing listed yet.
void CViewFilter::BeginSearch()
{
    // The other scope operations store 1 in this flag; a search starts by lowering it to 0. It is
    // raised again by OnSearchEnded or the next Apply.
    cancelFlag->store(0);
    // While this is set, PushHistory and GoBack record nothing. Callers that want the old scope in
    // the history must push before they start the search; Send sets it back to 0.
    searchSetup = 1;
    previousMode = mode;
    singleCategoryListing = false;
    mode = kModeSearch;
    singleFolderListing = false;
    customOrderInUse = false;
    {
        win32::SectionLock hold(ViewFilterResultLock());
        groups->RemoveAll();
    }
    // Running work is cancelled only if this filter started it, so another user of the same
    // manager is not disturbed.
    if (CBrowseAndScanManager* manager = browser ? browser->GetBrowseAndScanManager() : nullptr;
        manager && listingOwned)
        manager->CancelAll();
}

INT64 CViewFilter::CalendarDateField() const
{
    int calendarTag = 76;
    if (COptions* options = browser ? browser->GetOptions() : nullptr)
        calendarTag = options->GetCalendarViewOptions().Lock()->tagName;
    return CatalogFieldQueryId(dataManager, calendarTag);
}

bool CViewFilter::StartBasicSearch(const SearchUpdatedUT& criteria)
{
    BeginSearch();
    const INT64 dateField = CalendarDateField();
    if (dateField == 0)
    {
        // Send is not reached on this path, so the set-up state has to be ended by hand or history
        // would stay off.
        searchSetup = 0; // the calendar's field is unknown to the catalog: nothing is asked
        return false;
    }
    CBrowseParam request;
    request.source = BROWSE_STREAMED_QUERY;
    request.searchMode = 0; // criteria
    request.scope = criteria.folders;
    for (const CCategory& category : criteria.categories)
        AddOwned(request.categories, CBrowseCategory{category.GetID(), CWideString(category.GetName())});
    for (const CCalendarDateRange& range : criteria.dateRanges)
        AddOwned(request.dateRanges, range);
    request.queryValue = dateField;
    AddBrowsePhrases(criteria.phrases, request.phrases);
    request.text = CWideString(criteria.fileName.c_str());
    for (const std::u16string& word : criteria.words)
        AddOwned(request.keywords, CWideString(word.c_str()));
    // The words are looked for in the first field named (the catalog's text
    // field) and in the single field (its list field); the low 32 bits each.
    const auto low = [](INT64 id) { return static_cast<int>(static_cast<UINT>(static_cast<UINT64>(id) & 0xFFFFFFFFu)); };
    request.queryArg1 = criteria.fieldIds.empty() ? 0 : low(criteria.fieldIds.front());
    request.queryArg2 = low(criteria.singleFieldId);
    // A search lists pictures and files, never the catalog's entries for
    // sub-folders (a rating of 0 would find every one of them).
    request.queryFlags = WORD(criteria.optionBits | kQueryLeaveOutFolderEntries);
    AddListSettings(request);
    // The results show in the browser's list once the search has ended.
    catalogBrowse = true;
    // Also before Send: OnRequestFinished posts the ready message only if it finds this flag, and
    // a short search could end early.
    searchListing = true;
    Send(request);
    return true;
}

bool CViewFilter::StartAdvancedSearch(const RecordTable<CSingleSearchParam>& searches)
{
    // Tested before BeginSearch, so that a call without searches leaves the mode and the shown
    // list untouched.
    if (searches.GetCount() == 0)
        return false;
    BeginSearch();
    const INT64 dateField = CalendarDateField();
    if (dateField == 0)
    {
        searchSetup = 0;
        return false;
    }
    CBrowseParam request;
    request.source = BROWSE_STREAMED_QUERY;
    request.queryKind = kQueryMultiSearch;
    request.queryValue = dateField;
    request.searches.SetOwnsItems(1);
    // Each search is copied because the request owns its table, while the caller keeps and frees
    // the one passed in. Null slots are skipped.
    for (int i = 0; i < searches.GetCount(); ++i)
        if (const CSingleSearchParam* one = searches.GetAt(i))
            request.searches.Add(new CSingleSearchParam(*one));
    AddListSettings(request);
    catalogBrowse = true;
    searchListing = true;
    Send(request);
    return true;
}

// Turns saved searches, ratings and categories into single searches, runs the folder pre-scans
// they ask for, and hands the searches to StartAdvancedSearch. False lets BrowseCatalog go on with
// an ordinary selection.
bool CViewFilter::StartSavedSearches(const CatalogScope& scope)
{
    CMetadataHandler* handler = dataManager ? dataManager->GetMetadataHandler() : nullptr;
    const std::shared_ptr<CCategoryTree> tree = CategoryTreeOf(dataManager);
    TreeSearchSelection selection{.names = scope.savedSearches,
                                  .ratings = scope.ratings,
                                  .tagged = (scope.selections & kCatTagged) != 0,
                                  .savedSearchesMatchAll = scope.savedSearchesMatchAll};
    if (COptions* options = browser ? browser->GetOptions() : nullptr)
    {
        auto held = options->GetCategoryTreeOptions().Lock();
        selection.includeSubCategories = held->includeSubCategories != 0;
        selection.matchAll = held->matchAll != 0;
    }
    if (CCatalogAccess* access = GetCatalogAccess())
        for (const INT64 id : scope.categoryIds)
        {
            CDBCategoryRec record;
            // Ids that the catalog no longer knows are left out, as in ApplyHistoryItem.
            if (access->GetCategoryInfo(id, &record))
                selection.categories.emplace_back(record);
        }
    const SavedSearchRunContext context{
        .categories = tree.get(),
        .data = dataManager,
        .fieldOf = [handler](int tag) -> const MetadataField* {
            // The range is tested before the handler is asked, so a tag from a saved search
            // outside 0 to MetadataTagCount - 1 gives null and not a bad look-up.
            return handler && tag >= 0 && tag < MetadataTagCount ? handler->GetTagField(tag) : nullptr;
        },
        .ids = QuickSearchIdsOf(dataManager)};
    RecordTable<CSingleSearchParam> searches(true);
    std::vector<SavedSearchPreScan> preScans;
    if (tree)
    {
        // The tree is read under its own lock, for the building only. The pre-scans are collected
        // in a list and run after this block, since a modal dialog must not wait with the lock
        // held.
        std::lock_guard<std::mutex> held(tree->GetLock());
        BuildSearchParams(CSavedSearchFolder(SavedSearchFolderOptions{}), selection, context, searches, &preScans);
    }
    else
        BuildSearchParams(CSavedSearchFolder(SavedSearchFolderOptions{}), selection, context, searches, &preScans);
    // The folders of saved searches whose fast choice is off go into the
    // catalog first (the pre-scan's own loop runs; the tree's lock is free).
    for (SavedSearchPreScan& scan : preScans)
    {
        CSearchPreScanDlg preScan(browser, scan.picturesOnly, scan.request.get(),
                                  listWindow ? CWnd::FromHandle(listWindow) : nullptr);
        // Modal, so each pre-scan has closed before the next one opens and before the search
        // itself is sent.
        preScan.DoModal();
    }
    if (searches.GetCount() == 0)
        return false;
    // Pushed only once there is something to search, and before BeginSearch turns recording off.
    PushHistory();
    if (!StartAdvancedSearch(searches))
        return false;
    hasCatalogCriteria = true;
    return true;
}

void CViewFilter::StartQuickSearch(const CString& text, int option)
{
    BeginSearch();
    CBrowseParam request;
    request.source = BROWSE_STREAMED_QUERY;
    request.searchMode = 1;
    request.text = CWideString(text.GetString());
    request.textOption = option;
    AddListSettings(request);
    // Starts the request itself and does not go through Send. searchSetup therefore stays 1 until
    // a later Send or a failed search start clears it, and until then PushHistory does not record
    // the search, whose text a snapshot has no place for.
    requestPending = true;
    if (sendRequest)
        sendRequest(request);
    else if (CBrowseAndScanManager* manager = browser ? browser->GetBrowseAndScanManager() : nullptr)
    {
        manager->SetViewCallbackContexts(this, this, this, this, this);
        const HWND window = listWindow;
        listingOwned = true;
        manager->StartBrowseThread(request, &window);
    }
}

void CViewFilter::OnRequestFinished()
{
    requestPending = false;
    // The exchange reads and clears the flag in one step, so a second call does not post again.
    // Only the basic and advanced searches set it.
    if (searchListing.exchange(false) && listWindow)
        PostMessageW(listWindow, kListReady, 0, 0);
}

// Clears the pending mark and then stops what the manager is still doing. Entries already in the
// groups stay there.
void CViewFilter::OnSearchEnded()
{
    requestPending = false;
    if (CBrowseAndScanManager* manager = browser ? browser->GetBrowseAndScanManager() : nullptr)
        manager->CancelAll();
    cancelFlag->store(1);
}

void CViewFilter::OnEntriesChanged(const CDirRefTable& entries)
{
    COptions* options = browser ? browser->GetOptions() : nullptr;
    CBrowseAndScanManager* manager = browser ? browser->GetBrowseAndScanManager() : nullptr;
    if (!options || !manager || !listingOwned)
        return;
    int32_t sortTag = -1, groupTag = -1, groupById = 0, sortReverse = 0;
    {
        auto held = options->GetFileListOptions().Lock();
        // When hidden files are shown, an entry that became hidden stays in the list, so there is
        // nothing to regroup.
        if (held->showHiddenFiles)
            return;
        held->GetSortFieldTag(sortTag);
        held->GetGroupingFieldTag(groupTag);
        groupById = held->groupById;
        sortReverse = held->sortReverse;
    }
    bool hidden = false;
    // One hidden entry is enough to need a regroup, so the loop ends at the first; null entries
    // are skipped.
    for (int i = 0; i < entries.GetCount() && !hidden; ++i)
        hidden = !entries.GetAt(i).IsNull() && entries.GetAt(i)->IsHidden(/*loadPolicy=*/1);
    if (!hidden)
        return;
    if (folders.GetCount() == 1)
        customSortActive = customOrderInUse;
    else if (singleCategoryListing)
        customSortActive = customOrderInUse;
    // The settings were copied out above, so the options' lock is already released when the
    // manager regroups.
    manager->Regroup(sortTag, /*compare1=*/nullptr, /*compare2=*/nullptr, sortReverse,
                     /*catalogOrder=*/customOrderInUse ? 1 : 0, groupTag, /*groupCallback=*/nullptr, groupById);
    ShowResultInList();
}

// The kind decides which type the update is cast to, so a sender must set a kind that matches its
// object. The answer is 0 for handled and unhandled kinds alike.
int CViewFilter::Update(Observable* from, UpdateType* what)
{
    (void)from;
    if (!what)
        return 0;
    switch (what->kind)
    {
    case kUpdateEntrySwapped:
        if (auto* swapped = static_cast<DirEntrySwappedUT*>(what); !swapped->oldEntry.IsNull())
        {
            bool matched = false;
            // There is no break: a folder that stands in the scope twice is replaced in both
            // places.
            for (int i = 0; i < folders.GetCount(); ++i)
                if (folders.GetAt(i)->IsSameEntry(swapped->oldEntry))
                {
                    folders.SetAt(i, swapped->newEntry);
                    matched = true;
                }
            // The groups are searched only if the old entry was not a scope folder. They are
            // changed under the result lock, the scope without it.
            if (!matched)
            {
                win32::SectionLock hold(ViewFilterResultLock());
                groups->ReplaceEntry(swapped->oldEntry, swapped->newEntry);
            }
        }
        break;
    case kUpdateSearchUpdated: // 30: a search of the search pane
        if (auto* search = static_cast<SearchUpdatedUT*>(what))
        {
            // Pushed before the search starts, because BeginSearch turns recording off and changes
            // the mode. The quick search below keeps the same order.
            PushHistory();
            if (StartBasicSearch(*search))
                hasCatalogCriteria = true;
        }
        break;
    case kUpdateSimpleSearch:
        if (auto* search = static_cast<SimpleSearchUT*>(what))
        {
            PushHistory();
            StartQuickSearch(search->text, search->mode);
            hasCatalogCriteria = true;
        }
        break;
    case kUpdateEntriesChanged:
        OnEntriesChanged(static_cast<DirEntriesChangedUT*>(what)->entries);
        break;
    case kUpdateRestoreChanged: // 33: the search ended
        OnSearchEnded();
        break;
    default:
        break;
    }
    return 0;
}

// ---- the program's catalog browses --------------------------------------------------

bool CViewFilter::BrowseCatalog(const CatalogScope& scope)
{
    ready = true;
    // Saved searches come first. If they yield no search to run, the rest of the scope is still
    // tried as a plain selection.
    if (!scope.savedSearches.empty() && StartSavedSearches(scope))
        return true;
    std::vector<std::unique_ptr<CCategory>> found;
    if (CCatalogAccess* access = GetCatalogAccess())
        for (const INT64 id : scope.categoryIds)
        {
            CDBCategoryRec record;
            if (access->GetCategoryInfo(id, &record))
                found.push_back(std::make_unique<CCategory>(record));
        }
    // Only these three selections are taken over from the caller; other bits are dropped, and the
    // ratings bit is added from the list itself. One rating and no selections give kCatRatings
    // alone.
    const DWORD bits = (scope.selections & (kCatImageWell | kCatUncategorized | kCatTagged)) |
                       (scope.ratings.empty() ? 0 : kCatRatings);
    const bool organize = !found.empty() || bits != 0;
    // Nothing to browse, for instance when the ids are all unknown and there are no dates. The
    // return comes before catalogBrowse is touched.
    if (!organize && scope.dateRanges.empty())
        return false;
    catalogBrowse = true;
    // Date ranges are used only when no category, selection or rating was found; otherwise the
    // organize criteria win and the dates are left out.
    if (!organize)
    {
        std::vector<CCalendarDateRange> ranges;
        for (const auto& [start, end] : scope.dateRanges)
        {
            CCalendarDateRange range;
            range.SetStart(start);
            range.SetEnd(end);
            ranges.push_back(range);
        }
        SelectDateRanges(ranges);
        return true;
    }
    // Borrowed pointers into found, which lives until this method returns and so outlasts the call
    // below.
    std::vector<const CCategory*> chosen;
    for (const auto& category : found)
        chosen.push_back(category.get());
    SelectOrganize(chosen, bits, /*values=*/{}, scope.ratings, /*argument=*/0);
    return true;
}

std::shared_ptr<const ViewFilterStep> CViewFilter::TakeStep() const
{
    // Folder listings give null, so a caller has to be ready for a missing step.
    if (!catalogBrowse)
        return nullptr;
    return std::shared_ptr<const ViewFilterStep>(MakeHistoryItem());
}

void CViewFilter::ShowStep(const ViewFilterStep& step)
{
    // A step of another type, or one that is not a CHistoryItem, is ignored. A matching one is
    // applied without being pushed, so the back and forward stacks stay as they are.
    const auto* item = dynamic_cast<const CHistoryItem*>(&step);
    if (!item)
        return;
    ready = true;
    catalogBrowse = true;
    ApplyHistoryItem(*item);
}

void CViewFilter::OnListingArrived()
{
    // All three must hold: a catalog browse, a result not yet shown, and no request still running.
    // A ready message that comes too early is dropped, and the waiting mark stays for the next
    // one.
    if (!catalogBrowse || !resultWaiting || requestPending.load())
        return;
    // Cleared before showing, so that a further ready message for the same result does not fill
    // the list again.
    resultWaiting = false;
    ShowResultInList();
}

void CViewFilter::ShowResultInList()
{
    // A folder listing is only announced and the list window fetches it, while a catalog result is
    // handed to the folder view directly.
    if (!catalogBrowse)
    {
        if (listWindow)
            PostMessageW(listWindow, kListReady, 0, 0);
        return;
    }
    auto* frame = dynamic_cast<CBrowser*>(browser);
    IBrowserFolderView* view = frame ? frame->GetFolderView() : nullptr;
    if (!view)
        return;
    CDirRefTable entries;
    // Copies the entries out under the result lock and releases it, so the view fills its list
    // without holding up threads that add to the groups.
    CollectGroupEntries(entries);
    view->ShowEntries(entries);
}
