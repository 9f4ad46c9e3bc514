// CCatalogAccess: asset searches in their four forms (handed to the request
// service, counted, turned into entries, full text), category membership,
// the calendar's questions, and the change marks of assets whose categories
// changed.
#include "Common/catalog/CatalogAccess.h"

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/DatabaseRequestManager.h"
#include "Common/catalog/Search.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "RequestSupport.h"

#include <map>
#include <string>

namespace
{
// The search the catalog runs for a query description.
void FillArguments(const CatalogAssetQuery& query, CDBAssetListQueryArgs& args)
{
    args.mask = query.text.GetString();
    for (const DirEntryRefCountPtr& folder : query.folders)
    {
        INT64 id = 0;
        if (!folder.IsNull())
            folder->GetCatalogFolderID(&id, /*create=*/FALSE);
        args.folderIDs.push_back(id);
    }
    for (const CCategory& category : query.categories)
        args.categoryIDs.push_back(category.GetID());
    args.ranges = query.dateRanges;
    args.dateFieldID = query.dateFieldID;
    args.phrases = query.phrases;
    args.activities = query.activities;
    for (const CString& word : query.words)
        args.words.emplace_back(word.GetString());
    for (int id : query.textFieldIDs)
        args.textFieldIDs.push_back(INT64(id));
    args.lookupFieldID = query.lookupFieldID;
    args.searchFlags = query.searchFlags;
    args.fillFieldIDs = query.fillFieldIDs;
    args.hasFillMask = true;
    args.fillMask = query.fieldMask | QUERY_FIELD_MASK;
}

template <class T> const T* Data(const std::vector<T>& v) { return v.empty() ? nullptr : v.data(); }

// The synchronous asset list of prepared arguments.
int RunAssetList(CAssetDatabase* database, const CDBAssetListQueryArgs& args, CollectionClass<CDBAssetRec>* results)
{
    std::vector<const WCHAR*> words;
    for (const std::u16string& word : args.words)
        words.push_back(word.c_str());
    return Requests().GetAssetList(database, args.mask.c_str(), Data(args.folderIDs), int(args.folderIDs.size()),
                                   Data(args.categoryIDs), int(args.categoryIDs.size()), Data(args.ranges),
                                   int(args.ranges.size()), args.dateFieldID, Data(args.phrases),
                                   int(args.phrases.size()), Data(args.activities), int(args.activities.size()),
                                   Data(words), int(words.size()), Data(args.textFieldIDs),
                                   int(args.textFieldIDs.size()), args.lookupFieldID, args.searchFlags,
                                   Data(args.fillFieldIDs), int(args.fillFieldIDs.size()),
                                   args.hasFillMask ? &args.fillMask : nullptr, results);
}
} // namespace

std::u16string JoinCatalogPath(const CString& rootPath, const CString& folderPath, const CString& name)
{
    std::u16string full = rootPath.GetString();
    if (full.empty() || full.back() != u'/')
        full.push_back(u'/');
    std::u16string below = folderPath.GetString();
    while (!below.empty() && (below.front() == u'/' || below.front() == u'\\'))
        below.erase(below.begin());
    full += below;
    if (!below.empty() && full.back() != u'/')
        full.push_back(u'/');
    full += name.GetString();
    return full;
}

BOOL CCatalogAccess::QueryAssetsAsync(CDBAsyncCallback callback, void* userValue, const CatalogAssetQuery& query)
{
    CDBAssetListQueryArgs args;
    FillArguments(query, args);
    std::unique_ptr<CLocalDatabase> request = MakeHandle();
    if (!Done(Requests().AsyncGetAssetList(request.get(), callback, userValue, &args)))
        return FALSE;
    // The request deletes its handle when it is done.
    request.release();
    return TRUE;
}

BOOL CCatalogAccess::FullTextSearchAsync(CDBAsyncCallback callback, void* userValue, const CString& text, int flags,
                                         const std::vector<INT64>& fillFieldIDs)
{
    CDBFullTextQueryArgs args;
    args.text = text.GetString();
    args.flags = flags;
    args.fillFieldIDs = fillFieldIDs;
    args.hasFillMask = true;
    args.fillMask = QUERY_FIELD_MASK;
    std::unique_ptr<CLocalDatabase> request = MakeHandle();
    if (!Done(Requests().AsyncFullTextSearch(request.get(), callback, userValue, &args)))
        return FALSE;
    request.release();
    return TRUE;
}

BOOL CCatalogAccess::CountAssets(const CatalogAssetQuery& query, int& count)
{
    CDBAssetListQueryArgs args;
    FillArguments(query, args);
    args.fillFieldIDs.clear();
    args.fillMask = QUERY_FIELD_MASK;
    CollectionClass<CDBAssetRec> results;
    if (!Done(RunAssetList(handle.get(), args, &results)))
        return FALSE;
    count = int(results.GetCount());
    return TRUE;
}

BOOL CCatalogAccess::QueryAssetEntries(const CatalogAssetQuery& query, CDirRefTable& entries)
{
    CDBAssetListQueryArgs args;
    FillArguments(query, args);
    args.searchFlags = WORD(args.searchFlags | CDBSearch::SKIP_FILE_TYPE_1);
    CollectionClass<CDBAssetRec> results;
    if (!Done(RunAssetList(handle.get(), args, &results)))
        return FALSE;
    auto* catalogOwner = dynamic_cast<CCatalogDataManager*>(owner);
    std::map<INT64, CString> rootPaths;
    for (CDBAssetRec* record : results.Items())
    {
        if (!record || !owner)
            continue;
        auto root = rootPaths.find(record->FOLD_RT_ID);
        if (root == rootPaths.end())
        {
            CDBFolderRootRec rootRecord;
            rootRecord.FOLD_RT_ID = record->FOLD_RT_ID;
            root = rootPaths.emplace(record->FOLD_RT_ID, GetFolderRootRec(&rootRecord) ? rootRecord.SYS_PATH : CString())
                       .first;
        }
        if (root->second.IsEmpty())
            continue;
        const std::u16string full = JoinCatalogPath(root->second, record->folderPath, record->NAME);
        DirEntryRefCountPtr entry = catalogOwner ? catalogOwner->GetDirEntryForFileInFolder(full.c_str(), record->FOLD_RT_ID)
                                                 : owner->GetDirEntry(full.c_str());
        if (!entry.IsNull())
            entries.Add(entry);
    }
    return TRUE;
}

BOOL CCatalogAccess::GetFolderAssets(INT64 folderID, const DWORD mask[2], const CDBIDVector& fieldIDs,
                                     CollectionClass<CDBAssetRec>* records)
{
    if (!records || !mask || folderID == 0)
        return FALSE;
    const INT64 fillMask = INT64((ULONGLONG(mask[1]) << 32) | mask[0]);
    const std::vector<INT64>& fields = fieldIDs.Ids();
    // The folder alone (no sub-folders), without the entries that stand for
    // its sub-folders.
    return Done(Requests().GetAssetList(handle.get(), u"", &folderID, 1, nullptr, 0, nullptr, 0, 0, nullptr,
                                        0, nullptr, 0, nullptr, 0, nullptr, 0, 0, CDBSearch::SKIP_FILE_TYPE_1,
                                        fields.empty() ? nullptr : fields.data(), int(fields.size()),
                                        &fillMask, records));
}

BOOL CCatalogAccess::GetCategoryAssetList(INT64 categoryID, CollectionClass<CDBAssetRec>* assets)
{
    if (!assets)
        return FALSE;
    const INT64 none = 0;
    return Done(Requests().GetAssetList(handle.get(), u"", nullptr, 0, &categoryID, 1, nullptr, 0, 0, nullptr, 0,
                                        nullptr, 0, nullptr, 0, nullptr, 0, 0, CDBSearch::CATEGORY_SUBCATEGORIES,
                                        nullptr, 0, &none, assets));
}

BOOL CCatalogAccess::AreAssetsInCategories(const CDirRefTable& entries, const CDBIDVector& categoryIDs, int searchFlags,
                                           std::vector<int>* answers)
{
    CDBIDVector assetIDs;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        DirEntryRefCountPtr entry = entries.GetAt(i);
        assetIDs.Add(entry.IsNull() ? 0 : entry->GetAssetID(0));
    }
    return Done(Requests().AreAssetsInCategories(handle.get(), assetIDs, answers, categoryIDs, searchFlags));
}

BOOL CCatalogAccess::BuildAssetTypeFilter(BOOL both, INT64* ids, int& count, INT64& dateFieldID,
                                          const CatalogAssetTypeFilter& filter)
{
    if (both)
    {
        ids[count++] = imageTypeID;
        ids[count++] = mediaTypeID;
    }
    else if (!filter.allTypes)
    {
        bool pictures = false;
        if (filter.images)
            ids[count++] = imageTypeID, pictures = true;
        if (filter.folders)
            ids[count++] = folderTypeID;
        if (filter.media)
            ids[count++] = mediaTypeID, pictures = true;
        if (filter.archives)
            ids[count++] = archiveTypeID;
        // Folders alone never count.
        if (!filter.archives && !pictures)
            return FALSE;
    }
    if (!filter.noDateField)
        dateFieldID = calendarDateFieldID;
    return TRUE;
}

namespace
{
// Room for the four asset types of a filter.
constexpr int kMaxFilterTypes = 4;
} // namespace

BOOL CCatalogAccess::GetDateCount(INT64 filterFieldID, int filterFlag, const CDBTimestamp& start,
                                  const CDBTimestamp& end, int unit, const CatalogAssetTypeFilter& filter,
                                  CDBDateCountMap* counts)
{
    INT64 types[kMaxFilterTypes] = {};
    int typeCount = 0;
    INT64 dateField = 0;
    if (!BuildAssetTypeFilter(FALSE, types, typeCount, dateField, filter))
        return TRUE;
    return Done(Requests().GetDateCount(handle.get(), dateField, filterFieldID, filterFlag, start, end, unit, types,
                                        typeCount, counts, 0, 0));
}

BOOL CCatalogAccess::GetDateRange(INT64 filterFieldID, int filterFlag, const CDBTimestamp& start,
                                  const CDBTimestamp& end, const CatalogAssetTypeFilter& filter, CDBTimestamp* first,
                                  CDBTimestamp* last)
{
    INT64 types[kMaxFilterTypes] = {};
    int typeCount = 0;
    INT64 dateField = 0;
    if (!BuildAssetTypeFilter(FALSE, types, typeCount, dateField, filter))
    {
        if (first)
            *first = CDBTimestamp{};
        if (last)
            *last = CDBTimestamp{};
        return TRUE;
    }
    return Done(Requests().GetDateRange(handle.get(), dateField, filterFieldID, filterFlag, start, end, types,
                                        typeCount, first, last, 0, 0));
}

BOOL CCatalogAccess::GetNextDate(INT64 filterFieldID, int filterFlag, const CDBTimestamp& from,
                                 const CatalogAssetTypeFilter& filter, CDBTimestamp* next)
{
    INT64 types[kMaxFilterTypes] = {};
    int typeCount = 0;
    INT64 dateField = 0;
    if (!BuildAssetTypeFilter(FALSE, types, typeCount, dateField, filter))
    {
        if (next)
            *next = CDBTimestamp{};
        return TRUE;
    }
    return Done(Requests().GetNextDate(handle.get(), dateField, filterFieldID, filterFlag, types, typeCount, from,
                                       next, 0, 0));
}

BOOL CCatalogAccess::GetPreviousDate(INT64 filterFieldID, int filterFlag, const CDBTimestamp& from,
                                     const CatalogAssetTypeFilter& filter, CDBTimestamp* previous)
{
    INT64 types[kMaxFilterTypes] = {};
    int typeCount = 0;
    INT64 dateField = 0;
    if (!BuildAssetTypeFilter(FALSE, types, typeCount, dateField, filter))
    {
        if (previous)
            *previous = CDBTimestamp{};
        return TRUE;
    }
    return Done(Requests().GetPreviousDate(handle.get(), dateField, filterFieldID, filterFlag, types, typeCount,
                                           from, previous, 0, 0));
}

// ---- change marks ------------------------------------------------------------------------------

BOOL CCatalogAccess::MarkAssetsChanged(const INT64* assetIDs, int count)
{
    if (!assetIDs || count <= 0)
        return TRUE;
    CDBAssetRec changed;
    changed.VORDBUPOFF = 1;
    changed.writeMask[1] = ASSET2_VORDBUPOFF;
    return Done(Requests().UpdateAssets(handle.get(), assetIDs, count, &changed));
}

BOOL CCatalogAccess::MarkCategoryAssetsChanged(INT64 categoryID)
{
    CollectionClass<CDBAssetRec> assets;
    if (!GetCategoryAssetList(categoryID, &assets))
        return FALSE;
    std::vector<INT64> ids;
    for (CDBAssetRec* record : assets.Items())
        if (record)
            ids.push_back(record->ASSET_ID);
    return MarkAssetsChanged(ids.data(), int(ids.size()));
}

BOOL CCatalogAccess::UncategorizeAssets(const INT64* assets, int count, BOOL skipMarking)
{
    if (!Done(Requests().UncategorizeAssets(handle.get(), assets, count)))
        return FALSE;
    if (!skipMarking)
        MarkAssetsChanged(assets, count);
    return TRUE;
}

BOOL CCatalogAccess::EditCategory(CDBCategoryRec* record, BOOL markAssets)
{
    if (!EditCategory(record))
        return FALSE;
    if (markAssets && record)
        MarkCategoryAssetsChanged(record->CAT_ID);
    return TRUE;
}

BOOL CCatalogAccess::EditCategoryRoot(CDBCategoryRootRec* record, BOOL markAssets)
{
    if (!EditCategoryRoot(record))
        return FALSE;
    INT64 categoryID = 0;
    if (markAssets && record && GetCategoryIDByRootID(record->CAT_ROOTID, categoryID))
        MarkCategoryAssetsChanged(categoryID);
    return TRUE;
}

BOOL CCatalogAccess::DeleteCategoryRoot(INT64 rootID)
{
    INT64 categoryID = 0;
    if (GetCategoryIDByRootID(rootID, categoryID))
        MarkCategoryAssetsChanged(categoryID);
    return Done(Requests().DeleteCategoryRoot(handle.get(), rootID));
}

BOOL CCatalogAccess::CopyCategoryTree(INT64 categoryID, INT64 targetRootID, INT64 targetParentID, INT64* copyID)
{
    MarkCategoryAssetsChanged(categoryID);
    return Done(
        Requests().CopyCategoryTree(handle.get(), categoryID, targetRootID, targetParentID, /*ignored=*/0, copyID));
}

BOOL CCatalogAccess::MergeCategories(INT64 sourceID, INT64 targetID)
{
    MarkCategoryAssetsChanged(sourceID);
    return Done(Requests().MergeCategories(handle.get(), sourceID, targetID));
}
