// Catalog-query browsing: a browse of source 1 or 3 asks the catalog for
// files instead of listing folders: a criteria search, the files of a
// category, the tagged files, or a multi-search whose required searches are
// intersected and whose optional ones add only what the required ones kept.
// Searches run on the catalog's request service and come back in batches.
#include "Common/items/Asset.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataHandler.h"

#include <algorithm>
#include <memory>
#include <semaphore>
#include <set>

namespace
{
// The columns every query asks for besides the view's; the hidden flag too,
// so that the view filter's hidden test of each listed asset reads no file
// when the catalog knows it.
constexpr DWORD kBaseColumns = kCatalogBrowseColumns | AssetColumn::IsHidden;
constexpr DWORD kBaseColumns2 = kCatalogBrowseColumns2;

// Query kinds of a catalog browse (CBrowseParam::queryKind).
enum : int
{
    QUERY_CRITERIA = 0,
    QUERY_CATEGORY = 1,
    QUERY_TAGGED = 2,
    QUERY_MULTI = 3,
};

// Phases of a search of a multi-search.
enum : int
{
    // The phase tells the callback how to treat a batch. Required phases collect and intersect,
    // optional ones filter and drop repeats, and PHASE_SINGLE passes batches through. Only
    // PHASE_SINGLE and the two LAST phases let a search's last batch finish a streamed job.
    PHASE_SINGLE = 0,
    PHASE_OPTIONAL = 2,
    PHASE_LAST_OPTIONAL = 3,
    PHASE_REQUIRED = 4,
    PHASE_LAST_REQUIRED = 5,
};
} // namespace

// One running query, handed to the batch callback.
struct CSearchContext
{
    // The browse function that waits owns the context; the callback merely borrows it.
    CBrowseAndScanManager* manager = nullptr;
    CDataManager* owner = nullptr;
    CBrowseScanJob* job = nullptr;
    // Starts at zero, so the waiting thread blocks until the callback releases it. A multi-search
    // reuses one context, so each started search must pair one release with one acquire.
    std::binary_semaphore done{0};
    // Becomes null once the callback has moved it into the master list.
    std::unique_ptr<CBrowseAndScanManager::MasterListItem> results;
    int phase = PHASE_SINGLE;
    // Separates "no required search has finished" from "the required searches kept nothing". In
    // the second case accepted is empty and must still filter out every optional hit.
    bool hasRequiredResults = false;
    CDirRefTable accepted;
    // What the optional searches have passed on so far, so that a file found by two of them is
    // posted once.
    CDirRefTable delivered;
    // Gathers the batches of one required search, because an intersection needs that search's
    // complete result.
    CDirRefTable pending;
};

// Reduces table to the entries whose asset also occurs in other, keeping table's order and its own
// entry objects. With A, B, C against C, A the result is A, C. Null entries drop out, and an empty
// other empties the table. Every pair may be compared, so the cost grows with the product of the
// two sizes.
void KeepCommonEntries(CDirRefTable& table, const CDirRefTable& other)
{
    CDirRefTable kept;
    for (int i = 0; i < table.GetCount(); ++i)
    {
        const DirEntryRefCountPtr e = table.GetAt(i);
        for (int j = 0; !e.IsNull() && j < other.GetCount(); ++j)
            if (e->HasSameAsset(other.GetAt(j)))
            {
                kept.Add(e);
                // Stopping at the first match keeps an entry from being added twice when other
                // lists its asset more than once.
                break;
            }
    }
    table = kept;
}

// Changes both tables: batch loses what was delivered before, and delivered gains what is left.
// Because delivered grows inside the loop, repeats within the batch go too: with A delivered, a
// batch of A, B, B becomes B, and delivered becomes A, B.
void DropDelivered(CDirRefTable& delivered, CDirRefTable& batch)
{
    CDirRefTable fresh;
    for (int i = 0; i < batch.GetCount(); ++i)
    {
        const DirEntryRefCountPtr e = batch.GetAt(i);
        bool seen = false;
        for (int j = 0; !e.IsNull() && j < delivered.GetCount() && !seen; ++j)
            seen = e->HasSameAsset(delivered.GetAt(j)) != FALSE;
        if (e.IsNull() || seen)
            continue;
        fresh.Add(e);
        delivered.Add(e);
    }
    batch = fresh;
}

namespace
{
// Takes a streamed batch of a multi-search: true when it is absorbed and
// nothing is to be posted; else the batch holds what is to be posted.
bool CombineBatch(CSearchContext& c, CDirRefTable& batch, bool last)
{
    // A single search has nothing to combine, and the callback has already stored its entries in
    // the results.
    if (c.phase == PHASE_SINGLE)
        return false;
    if (c.phase == PHASE_REQUIRED || c.phase == PHASE_LAST_REQUIRED)
    {
        for (int i = 0; i < batch.GetCount(); ++i)
            c.pending.Add(batch.GetAt(i));
        // Until the search's last batch arrives, its entries just wait in pending.
        if (!last)
            return true;
        // The first required search seeds accepted and later ones narrow it. If the first finds A,
        // B, C and the second B, C, D, accepted ends as B, C.
        if (c.hasRequiredResults)
            KeepCommonEntries(c.accepted, c.pending);
        else
        {
            c.accepted = c.pending;
            c.hasRequiredResults = true;
        }
        // Emptied here so that the next required search starts its own collection.
        c.pending.RemoveAll();
        if (c.phase == PHASE_REQUIRED)
            return true;
        // No optional search follows, so the finished intersection is itself what gets posted.
        batch = c.accepted;
    }
    else
    {
        // When required searches ran, an optional hit counts only if they kept it: with B, C
        // accepted, a batch of C, D shrinks to C. Filtering first also means that delivered
        // records only entries that pass on to be posted.
        if (c.hasRequiredResults)
            KeepCommonEntries(batch, c.accepted);
        DropDelivered(c.delivered, batch);
    }
    // In a multi-search the results are filled here, after combining, so the master list matches
    // the combined outcome rather than the raw hits.
    if (c.results)
        for (int i = 0; i < batch.GetCount(); ++i)
            c.results->entries.Add(batch.GetAt(i));
    return false;
}
} // namespace

// Collects the distinct metadata tags the view uses in its columns, tiles, filter, sorting and
// grouping, then turns them into column flags and field ids. Flags already in mask go into the
// computation, so mask must be initialised by the caller.
void BuildCatalogFieldRequest(CMetadataHandler* handler, const FileListViewInfo& view, DWORD mask[2],
                              std::vector<INT64>& ids)
{
    std::vector<METADATA_TAG> tags;
    const auto collect = [&tags](METADATA_TAG tag) {
        // The value -1 means no tag. Duplicates are skipped so that AddTagFields runs once per
        // tag.
        if (tag != -1 && std::find(tags.begin(), tags.end(), tag) == tags.end())
            tags.push_back(tag);
    };
    for (int i = 0; i < view.columns.GetCount(); ++i)
        if (const ColumnInfo* column = view.columns.GetAt(i))
        {
            // Starting from -1 makes collect ignore the column if GetTag leaves the variable
            // alone.
            int32_t tag = -1;
            column->GetTag(tag);
            collect(tag);
        }
    for (const CTilesInfoTable& lines : view.tiles)
        for (int i = 0; i < lines.GetCount(); ++i)
            if (const CTilesInfo* line = lines.GetAt(i))
            {
                int32_t tag = -1;
                line->GetTag(tag);
                collect(tag);
            }
    for (METADATA_TAG tag : view.filterTags)
        collect(tag);
    collect(view.sortTag);
    collect(view.groupTag);
    // Joins the two mask words into one 64-bit value, mask[1] on top: a low word of 2 and a high
    // word of 1 give 0x100000002.
    ULONGLONG wide = (ULONGLONG(mask[1]) << 32) | mask[0];
    // Without a handler the tags add nothing, but the view's field groups are still applied below.
    if (handler)
        for (METADATA_TAG tag : tags)
            AddTagFields(tag, handler, wide, ids);
    mask[0] = DWORD(wide);
    mask[1] = DWORD(wide >> 32);
    // Must follow the write-back above, which would otherwise overwrite the group flags.
    AddFieldGroupFlags(view, mask);
}

void AddFieldGroupFlags(const FileListViewInfo& view, DWORD mask[2])
{
    // The eight field-group switches of the view.
    constexpr DWORD kGroupLow[8] = {0x10000000, 0x8000000, 0x200, 0x2000000, 0, 0, 0, 0};
    // Read in step with kGroupLow by group index. Each group has its bit in one word and zero in
    // the other: group 2 adds 0x200 to mask[0], group 6 adds 0x100 to mask[1].
    constexpr DWORD kGroupHigh[8] = {0, 0, 0, 0, 0x1, 0x10, 0x100, 0x80};
    for (int i = 0; i < 8; ++i)
        if (view.fieldGroups[i])
        {
            mask[0] |= kGroupLow[i];
            mask[1] |= kGroupHigh[i];
        }
}

// Entries are added to whatever the table already holds. A null manager or a failed query leaves
// it unchanged.
void ListOfflineEditFilesNow(CDataManager* dataManager, CDirRefTable& table, const DWORD mask[2],
                             const std::vector<INT64>& fieldIds)
{
    if (!dataManager)
        return;
    // The caller's request with the base columns, but the list's own high
    // word (not the browse's).
    const DWORD asked[2] = {mask[0] | kCatalogBrowseColumns, mask[1] | kOfflineEditColumns2};
    CatalogAssetRows rows;
    if (!dataManager->GetOfflineEditRows(asked, fieldIds, rows))
        return;
    for (std::unique_ptr<CEntryAssetRec>& row : rows)
    {
        if (!row)
            continue;
        DirEntryRefCountPtr entry = dataManager->GetDirEntryForAssetRow(*row);
        if (entry.IsNull())
            continue;
        entry->RefreshMetadataKinds();
        table.Add(entry);
    }
}

// Receives one batch of a running search. Each path that ends the search releases done, since
// StartSearchAndWait would otherwise block forever; a batch that is not the last returns 0 without
// releasing. After the release the waiting thread may destroy the context, so c must not be
// touched again.
int CBrowseAndScanManager::SearchResultCallback(void* context, int status, int percent, CatalogAssetRows& rows,
                                                BOOL last)
{
    auto* c = static_cast<CSearchContext*>(context);
    // The results are null once a finished search has handed them to the master list, so a further
    // call with that context ends here as well.
    if (!c || !c->owner || !c->job || !c->results || c->job->IsCancelled())
    {
        if (c)
            c->done.release();
        return 1;
    }
    CBrowseScanJob* job = c->job;
    const bool streamed = job->GetEndOnlyNotification() != 0;
    if (status != CATALOG_QUERY_DONE)
    {
        // A failed query ends with an empty final table, and its partial results never reach the
        // master list.
        job->PostFinalResults(new CDirRefTable);
        c->done.release();
        return 1;
    }
    CDirRefTable batch;
    for (auto& row : rows)
    {
        if (job->IsCancelled())
        {
            c->done.release();
            return 1;
        }
        if (!row)
            continue;
        // The bit has to be set before the row is handed over for conversion on the next line.
        row->known[0] |= AssetColumn::FullPath;
        const DirEntryRefCountPtr entry = c->owner->GetDirEntryForAssetRow(*row);
        if (entry.IsNull())
            continue;
        // Streamed batches of a multi-search are left out here, because CombineBatch decides later
        // which of their entries belong in the results. Adding them now would store rejected and
        // repeated files.
        if (!streamed || c->phase == PHASE_SINGLE)
            c->results->entries.Add(entry);
        if (streamed)
            batch.Add(entry);
    }
    rows.clear();
    CBrowseAndScanManager* manager = c->manager;
    if (streamed)
    {
        // An absorbed batch shows nothing new, but progress still moves.
        if (CombineBatch(*c, batch, last != FALSE))
            job->PostProgress(percent);
        else
        {
            const ViewCallbacks views = CurrentViewCallbacks();
            auto* filtered = new CDirRefTable;
            // The view filter affects only what is posted. The results keep the unfiltered
            // entries, and without a filter the whole batch is shown.
            if (views.filterTable)
                views.filterTable(manager->GetViewContext(1), &batch, filtered, 0);
            else
                *filtered = batch;
            if (!job->IsCancelled() && views.addToView)
                views.addToView(manager->GetViewContext(2), filtered);
            // The job is finished only by the last batch of a single search or of the final search
            // in a multi-search. Anything else is a partial result with more to come.
            if (!last || c->phase == PHASE_OPTIONAL || c->phase == PHASE_REQUIRED)
            {
                job->PostProgress(percent);
                job->PostPartialResults(filtered);
            }
            else
            {
                {
                    // The inner block releases the master lock before the results are posted.
                    win32::SectionLock l(&manager->masterLock);
                    // Must come before the move, which leaves c->results null.
                    job->SetEntries(c->results->entries);
                    manager->masterList.push_back(std::move(c->results));
                }
                job->PostResult();
                job->PostFinalResults(filtered);
            }
        }
    }
    else if (last)
    {
        // A search that does not stream posts nothing from here. It stores its complete item, and
        // BrowseCriteriaSearch publishes it after the wait.
        win32::SectionLock l(&manager->masterLock);
        manager->masterList.push_back(std::move(c->results));
    }
    if (!last)
        return 0;
    c->done.release();
    return 0;
}

namespace
{
// A fresh context for a query of the job, with its results item.
std::unique_ptr<CSearchContext> MakeContext(CBrowseAndScanManager* manager, CBrowseScanJob* job)
{
    // The phase stays PHASE_SINGLE unless the caller changes it, as BrowseMultiSearch does before
    // each search.
    auto c = std::make_unique<CSearchContext>();
    c->manager = manager;
    c->owner = manager->GetOwner();
    c->job = job;
    c->results = std::make_unique<CBrowseAndScanManager::MasterListItem>();
    return c;
}

bool HasCriteria(const CBrowseParam& r)
{
    // One filled criterion is enough. Asset ids and the query arguments are not tested, so on
    // their own they start no search.
    return r.scope.GetCount() > 0 || r.categories.GetCount() > 0 || r.dateRanges.GetCount() > 0 ||
           r.phrases.GetCount() > 0 || r.activities.GetCount() > 0 || r.keywords.GetCount() > 0 ||
           r.text.GetLength() > 0 || r.fullText.GetLength() > 0 || r.queryFlags != 0;
}

// The rows of a synchronous query as entries of a new master-list item.
std::unique_ptr<CBrowseAndScanManager::MasterListItem> ItemOfRows(CDataManager* owner, CatalogAssetRows& rows,
                                                                 const std::vector<int>* positions)
{
    auto item = std::make_unique<CBrowseAndScanManager::MasterListItem>();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (!rows[i])
            continue;
        const DirEntryRefCountPtr entry = owner->GetDirEntryForAssetRow(*rows[i]);
        if (entry.IsNull())
            continue;
        // Positions are matched by row index, not by the number of entries added, so a skipped row
        // does not shift the rest: rows A, null, C with positions 5, 6, 7 give A 5 and C 7. Rows
        // beyond the end of positions keep the position they had.
        if (positions && i < positions->size())
            entry->SetCustomPosition((*positions)[i]);
        item->entries.Add(entry);
    }
    return item;
}
} // namespace

// Translates either a single search or a whole browse request into catalog criteria. The single
// search wins when both are set, and with neither the criteria stay empty.
void FillCatalogSearchCriteria(CatalogSearch& search)
{
    CatalogSearchCriteria& to = search.criteria;
    // Starts from a clean set, so criteria left from an earlier fill cannot mix with the new ones.
    to = CatalogSearchCriteria{};
    const auto addScope = [&to](const CDirRefTable& scope) {
        for (int i = 0; i < scope.GetCount(); ++i)
            if (const DirEntryRefCountPtr folder = scope.GetAt(i); !folder.IsNull())
                to.folders.push_back(folder);
    };
    const auto addCategories = [&to](const RecordTable<CBrowseCategory>& categories) {
        for (int i = 0; i < categories.GetCount(); ++i)
            if (const CBrowseCategory* category = categories.GetAt(i))
                to.categoryIds.push_back(category->id);
    };
    const auto addConditions = [&to](const RecordTable<CBrowsePhraseRec>& phrases) {
        for (int i = 0; i < phrases.GetCount(); ++i)
            if (const CBrowsePhraseRec* phrase = phrases.GetAt(i))
                to.conditions.push_back({phrase->field, phrase->comparison, phrase->value, phrase->first, phrase->second});
    };
    const auto addWords = [&to](const RecordTable<CWideString>& keywords, const RecordTable<INT64>& assetIds) {
        // Null and empty words are skipped.
        for (int i = 0; i < keywords.GetCount(); ++i)
            if (const CWideString* word = keywords.GetAt(i); word && word->GetLength() > 0)
                to.keywords.push_back(*word);
        for (int i = 0; i < assetIds.GetCount(); ++i)
            if (const INT64* id = assetIds.GetAt(i))
                to.assetIds.push_back(*id);
    };
    if (const CSingleSearchParam* single = search.single)
    {
        to.nameMask = single->text;
        // A single search's identifiers are the fields its words are looked
        // for in (the first: the text field), its value the list field; the
        // low 32 bits of each, as a search's query arguments.
        addWords(single->keywords, RecordTable<INT64>());
        // Keeps the low 32 bits and reads them as a signed number: 0x100000005 becomes 5, and
        // 0xFFFFFFFF becomes -1.
        const auto low = [](INT64 id) { return int(UINT(UINT64(id) & 0xFFFFFFFFu)); };
        const INT64* textField = single->assetIds.GetCount() > 0 ? single->assetIds.GetAt(0) : nullptr;
        // With no identifier in the list the text field is 0.
        to.keywordTextField = textField ? low(*textField) : 0;
        to.keywordLookupField = low(single->value);
        to.flags = single->flags;
        addScope(single->scope);
        addCategories(single->categories);
        addConditions(single->phrases);
        return;
    }
    const CBrowseParam* r = search.request;
    if (!r)
        return;
    addScope(r->scope);
    addCategories(r->categories);
    for (int i = 0; i < r->dateRanges.GetCount(); ++i)
        if (const CCalendarDateRange* range = r->dateRanges.GetAt(i))
        {
            CatalogSearchCriteria::DateRange d;
            range->GetStart(d.start);
            range->GetEnd(d.end);
            to.dateRanges.push_back(d);
        }
    to.dateFieldId = r->queryValue;
    addConditions(r->phrases);
    for (int i = 0; i < r->activities.GetCount(); ++i)
        if (const CBrowseActivityRec* activity = r->activities.GetAt(i))
            to.activities.push_back({activity->activity, activity->from});
    to.flags = r->queryFlags;
    to.fullText = r->fullText;
    to.textOption = r->textOption;
    // The text, the keywords, the asset ids and the query arguments count
    // only for a search whose results stream.
    if (search.streamed)
    {
        to.nameMask = r->text;
        addWords(r->keywords, r->assetIds);
        to.keywordTextField = r->queryArg1;
        to.keywordLookupField = r->queryArg2;
    }
}

// Makes an asynchronous search synchronous for the browsing thread. It fills a local copy, so the
// caller can reuse its search object, and that copy lives until the search has ended.
void CBrowseAndScanManager::StartSearchAndWait(CSearchContext& c, const CatalogSearch& search)
{
    CatalogSearch filled = search;
    FillCatalogSearchCriteria(filled);
    // Waits only if the search was started; otherwise no callback would come to release the
    // semaphore.
    if (owner->StartCatalogSearch(filled, &CBrowseAndScanManager::SearchResultCallback, &c))
        c.done.acquire();
}

// The result tells whether the browse ran without being cancelled. An unknown kind runs no query.
bool CBrowseAndScanManager::BrowseCatalogQuery(CBrowserThreadParam* param)
{
    switch (param->queryKind)
    {
    case QUERY_CRITERIA: return BrowseCriteriaSearch(param);
    case QUERY_CATEGORY: return BrowseCategory(param);
    case QUERY_TAGGED: return BrowseTaggedFiles(param);
    case QUERY_MULTI: return BrowseMultiSearch(param);
    default: return !param->job->IsCancelled();
    }
}

// Each catalog browse calls this first, so entries of the previous browse do not mix with the new
// ones.
void CBrowseAndScanManager::ClearMasterList()
{
    win32::SectionLock l(&masterLock);
    masterList.clear();
}

// With streaming, the callback posts the results as they arrive. Without it, the search fills one
// master-list item and the grouping and sorting happen here once the wait is over.
bool CBrowseAndScanManager::BrowseCriteriaSearch(CBrowserThreadParam* param)
{
    CBrowseScanJob* job = param->job;
    const bool streamed = job->GetEndOnlyNotification() != 0;
    ClearMasterList();
    if (!job->IsCancelled() && owner && HasCriteria(*param))
    {
        auto c = MakeContext(this, job);
        CatalogSearch search;
        search.request = param;
        search.streamed = streamed;
        BuildCatalogFieldRequest(owner->GetMetadataHandler(), param->view, search.mask, search.fieldIds);
        search.mask[0] |= kBaseColumns;
        search.mask[1] |= kBaseColumns2;
        constexpr int kCriteriaMode = 0, kTextMode = 1;
        if (streamed)
        {
            job->PostProgress(0);
            // A streamed search runs only in these two modes; the other branch starts its search
            // without looking at searchMode.
            if (param->searchMode == kCriteriaMode || param->searchMode == kTextMode)
            {
                search.mode = param->searchMode;
                StartSearchAndWait(*c, search);
            }
        }
        else
            StartSearchAndWait(*c, search);
        // A search that never answered leaves its results with the context.
    }
    // Runs even when no search was started, in which case an emptied master list is published.
    if (!streamed)
        GroupSortAndPublish(param);
    return !job->IsCancelled();
}

// Runs the searches one after another on a single shared context, the required ones first, since
// accepted must be complete before it can filter the optional batches.
bool CBrowseAndScanManager::BrowseMultiSearch(CBrowserThreadParam* param)
{
    CBrowseScanJob* job = param->job;
    ClearMasterList();
    if (job->IsCancelled() || !owner || param->searches.GetCount() == 0)
        return !job->IsCancelled();
    auto c = MakeContext(this, job);
    CatalogSearch search;
    search.streamed = true;
    BuildCatalogFieldRequest(owner->GetMetadataHandler(), param->view, search.mask, search.fieldIds);
    search.mask[0] |= kBaseColumns;
    search.mask[1] |= kBaseColumns2;
    job->PostProgress(0);
    // These point into param->searches, so param must stay alive and unchanged until the loops
    // end.
    std::vector<const CSingleSearchParam*> required, optional;
    for (int i = 0; i < param->searches.GetCount(); ++i)
        if (const CSingleSearchParam* one = param->searches.GetAt(i))
            (one->required ? required : optional).push_back(one);
    const int count = param->searches.GetCount();
    for (size_t i = 0; i < required.size() && !job->IsCancelled(); ++i)
    {
        // The request's last search is the last required one when no
        // optional search comes before it.
        const bool lastOfRequest = required[i] == param->searches.GetAt(count - 1) && optional.empty();
        // Two required searches alone run as PHASE_REQUIRED, then PHASE_LAST_REQUIRED. If an
        // optional one exists, both run as PHASE_REQUIRED and the last optional search finishes
        // the job.
        c->phase = lastOfRequest ? PHASE_LAST_REQUIRED : PHASE_REQUIRED;
        search.single = required[i];
        StartSearchAndWait(*c, search);
    }
    for (size_t i = 0; i < optional.size() && !job->IsCancelled(); ++i)
    {
        // Three optional searches run in phases 2, 2 and 3, so only the third can post the final
        // results.
        c->phase = i + 1 == optional.size() ? PHASE_LAST_OPTIONAL : PHASE_OPTIONAL;
        search.single = optional[i];
        StartSearchAndWait(*c, search);
    }
    return !job->IsCancelled();
}

// Fetches the rows in one direct call, with no search context or callback, and then publishes
// them.
bool CBrowseAndScanManager::BrowseTaggedFiles(CBrowserThreadParam* param)
{
    CBrowseScanJob* job = param->job;
    ClearMasterList();
    if (job->IsCancelled())
        return false;
    DWORD mask[2] = {0, 0};
    std::vector<INT64> ids;
    if (owner)
    {
        BuildCatalogFieldRequest(owner->GetMetadataHandler(), param->view, mask, ids);
        mask[0] |= kBaseColumns;
        mask[1] |= kBaseColumns2;
        CatalogAssetRows rows;
        owner->GetTaggedAssetRows(mask, ids, rows);
        auto item = ItemOfRows(owner, rows, nullptr);
        // Taken after the query and the conversion, so the lock covers just the insertion and is
        // released before GroupSortAndPublish.
        win32::SectionLock l(&masterLock);
        masterList.push_back(std::move(item));
    }
    GroupSortAndPublish(param);
    return true;
}

bool CBrowseAndScanManager::BrowseCategory(CBrowserThreadParam* param)
{
    CBrowseScanJob* job = param->job;
    ClearMasterList();
    if (job->IsCancelled())
        return false;
    // Only the first category of the request is browsed. Without one the query is skipped and an
    // empty master list is published.
    const CBrowseCategory* category = param->categories.GetCount() ? param->categories.GetAt(0) : nullptr;
    if (owner && category)
    {
        DWORD mask[2] = {0, 0};
        std::vector<INT64> ids;
        BuildCatalogFieldRequest(owner->GetMetadataHandler(), param->view, mask, ids);
        mask[0] |= kBaseColumns;
        mask[1] |= kBaseColumns2;
        CatalogAssetRows rows;
        std::vector<int> positions;
        owner->GetCategoryAssetRows(category->id, mask, ids, rows, positions);
        // Passing the positions gives the entries their custom order within the category, which
        // the tagged browse has no equivalent for.
        auto item = ItemOfRows(owner, rows, &positions);
        win32::SectionLock l(&masterLock);
        masterList.push_back(std::move(item));
    }
    GroupSortAndPublish(param);
    return true;
}
