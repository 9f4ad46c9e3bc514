// The item model's asset-row calls of the catalog data manager: an asset's
// row (Common/items/AssetRecord.h) read from and written to the Asset table
// through the access object, and the criteria searches of catalog browsing
// run on the request service with their batches turned into such rows. Both
// rows name their columns with the same bits, so the masks pass through
// unchanged.
#include "Common/catalog/AssetInterface.h"
#include "Common/catalog/AssetRec.h"
#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogAssetHelper.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/Collections.h"
#include "Common/catalog/DatabaseRequestManager.h"
#include "Common/catalog/Protocols.h"
#include "Common/catalog/QueryPhrase.h"
#include "Common/catalog/Search.h"
#include "Common/items/AssetRecord.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/catalog/FieldValues.h"
#include "Common/metadata/LookupList.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

namespace
{
// Both rows name their columns with the same bits.
constexpr bool SameBit(DWORD a, DWORD b) { return a == b; }
static_assert(SameBit(AssetColumn::FileTypeId, ASSET_FILE_TP_ID) && SameBit(AssetColumn::Rating, ASSET_RATING) &&
              SameBit(AssetColumn::Categorised, ASSET_HAS_CATEGORIES) &&
              SameBit(AssetColumn::HasText, ASSET_HAS_ANNOTATION) && SameBit(AssetColumn::Derived3, ASSET_REMOVABLE) &&
              SameBit(AssetColumn::FullPath, ASSET_FOLDER_PATH) &&
              SameBit(AssetColumn::RecordCreated, ASSET_RECCREDATE));
static_assert(SameBit(AssetColumn2::Tagged, ASSET2_TAGGED) && SameBit(AssetColumn2::CatalogNewer, ASSET2_VORDBUPOFF) &&
              SameBit(AssetColumn2::CatalogInfoEmbedded, ASSET2_HASVORDBSC) &&
              SameBit(AssetColumn2::Online, ASSET2_VORONLINE));

CString Text(const CWideString& s) { return CString(s.GetText() ? s.GetText() : u""); }
CWideString Text(const CString& s) { return CWideString(s.GetString()); }

void ToCatalog(const CEntryAssetRec& from, CDBAssetRec& to)
{
    to.ASSET_ID = from.assetId;
    to.FILE_TP_ID = from.fileTypeId;
    to.FOLDER_ID = from.folderId;
    to.IMAGE_TYPE = from.imageType;
    to.NAME = Text(from.name);
    to.CRC = from.crc;
    to.SORT_ORDER = from.sortOrder;
    to.ISREADONLY = from.isReadOnly;
    to.ISHIDDEN = from.isHidden;
    to.HASASAUDIO = from.hasAudio;
    to.HASEMCPROF = from.hasEmbeddedProfile;
    to.HASEXIFSCN = from.hasExifScan;
    to.TAGGED = from.tagged;
    to.IMGEDITED = from.imageEdited;
    to.DEVELOPED = from.developed;
    to.RPPUSED = from.rppUsed;
    to.ISTHMBROT = from.thumbnailRotated;
    to.VORDBUPOFF = from.catalogNewer;
    to.HASVORDBSC = from.catalogInfoEmbedded;
    to.VORONLINE = from.online;
    to.ATTRS = from.attributes;
    to.FTMODIFIED = from.modified;
    to.FTCREATED = from.created;
    to.FTACCESSED = from.accessed;
    to.VORDATE = from.vorDate;
    to.EXIFDATE = from.exifDate;
    to.LMTSCNCMPL = from.lastScan;
    to.RECCREDATE = from.recordCreated;
    to.RAWDATE = from.rawDate;
    to.SIZE = from.size;
    to.WIDTH = from.width;
    to.HEIGHT = from.height;
    to.BPP = from.bitsPerPixel;
    to.NUM_PAGES = from.pageCount;
    to.CAPTION = Text(from.caption);
    to.AUTHOR = Text(from.author);
    to.NOTES = Text(from.notes);
    to.RPP = Text(from.rpp);
    to.RATING = from.rating;
    to.hasCategories = from.categorised;
    to.hasAnnotation = from.hasText;
    to.isRemovable = from.derived3;
    to.loadedMask[0] = from.known[0];
    to.loadedMask[1] = from.known[1];
    // The folder path is a request only; it is never written.
    to.writeMask[0] = from.dirty[0] & ~ASSET_FOLDER_PATH;
    to.writeMask[1] = from.dirty[1];
}

// What a read needs of the item row to find its catalog row: the asset id,
// or the folder and the name.
void KeysToCatalog(const CEntryAssetRec& from, CDBAssetRec& to)
{
    to.ASSET_ID = from.assetId;
    to.FOLDER_ID = from.folderId;
    to.NAME = Text(from.name);
}

// Copies the columns of the mask (and the asset id) back into the item row.
void FromCatalog(const CDBAssetRec& from, const DWORD mask[2], CEntryAssetRec& to)
{
    CEntryAssetRec read;
    read.assetId = from.ASSET_ID;
    read.fileTypeId = from.FILE_TP_ID;
    read.folderId = from.FOLDER_ID;
    read.imageType = from.IMAGE_TYPE;
    read.crc = from.CRC;
    read.sortOrder = from.SORT_ORDER;
    read.isReadOnly = from.ISREADONLY;
    read.isHidden = from.ISHIDDEN;
    read.hasAudio = from.HASASAUDIO;
    read.hasEmbeddedProfile = from.HASEMCPROF;
    read.hasExifScan = from.HASEXIFSCN;
    read.tagged = from.TAGGED;
    read.imageEdited = from.IMGEDITED;
    read.developed = from.DEVELOPED;
    read.rppUsed = from.RPPUSED;
    read.thumbnailRotated = from.ISTHMBROT;
    read.catalogNewer = from.VORDBUPOFF;
    read.catalogInfoEmbedded = from.HASVORDBSC;
    read.online = from.VORONLINE;
    read.attributes = from.ATTRS;
    read.modified = from.FTMODIFIED;
    read.created = from.FTCREATED;
    read.accessed = from.FTACCESSED;
    read.vorDate = from.VORDATE;
    read.exifDate = from.EXIFDATE;
    read.lastScan = from.LMTSCNCMPL;
    read.recordCreated = from.RECCREDATE;
    read.rawDate = from.RAWDATE;
    read.size = from.SIZE;
    read.width = from.WIDTH;
    read.height = from.HEIGHT;
    read.bitsPerPixel = from.BPP;
    read.pageCount = from.NUM_PAGES;
    // Only the texts asked for are turned (a read of many rows asks few).
    const auto text = [&](DWORD word, DWORD bit, const CString& column) {
        return (mask[word] & bit) && (from.loadedMask[word] & bit) ? Text(column) : CWideString();
    };
    read.name = text(0, ASSET_NAME, from.NAME);
    read.caption = text(0, ASSET_CAPTION, from.CAPTION);
    read.author = text(0, ASSET_AUTHOR, from.AUTHOR);
    read.notes = text(0, ASSET_NOTES, from.NOTES);
    read.rpp = text(1, ASSET2_RPP, from.RPP);
    read.rating = from.RATING;
    read.categorised = from.hasCategories;
    read.hasText = from.hasAnnotation;
    read.derived3 = from.isRemovable;
    to.assetId = from.ASSET_ID;
    if (mask[0] & ASSET_FOLDER_PATH)
        to.folderPath = Text(from.folderPath);
    // The texts turned here are handed over, not copied again.
    const auto moveText = [&](int word, DWORD bit, CWideString CEntryAssetRec::*column) {
        if ((mask[word] & bit) && (from.loadedMask[word] & bit))
        {
            to.*column = std::move(read.*column);
            to.known[word] |= bit;
        }
    };
    moveText(0, ASSET_NAME, &CEntryAssetRec::name);
    moveText(0, ASSET_CAPTION, &CEntryAssetRec::caption);
    moveText(0, ASSET_AUTHOR, &CEntryAssetRec::author);
    moveText(0, ASSET_NOTES, &CEntryAssetRec::notes);
    moveText(1, ASSET2_RPP, &CEntryAssetRec::rpp);
    constexpr DWORD kMoved[2] = {ASSET_NAME | ASSET_CAPTION | ASSET_AUTHOR | ASSET_NOTES, ASSET2_RPP};
    for (int word = 0; word < 2; ++word)
        for (DWORD left = mask[word] & from.loadedMask[word] & ~kMoved[word]; left != 0; left &= left - 1)
        {
            const DWORD bit = left & (~left + 1);
            if (to.CopyColumn(word, bit, read))
                to.known[word] |= bit;
        }
}
// The changed field values of the item row as the catalog's values, for a
// write; a value without anything in it is not written.
std::unique_ptr<CDBFieldValueRecMap> ValuesToCatalog(const CEntryFieldValueMap& from)
{
    auto to = std::make_unique<CDBFieldValueRecMap>();
    for (const auto& [id, v] : from)
    {
        if (!v.modified || !v.hasValue)
            continue;
        std::unique_ptr<CDBFieldValueBase> made(CDBFieldValueBase::CreateOfKind(v.typeCode, id));
        if (!made)
            continue;
        switch (v.typeCode)
        {
        case FV_INTEGER: static_cast<CDBFieldValueInteger*>(made.get())->SetValue(int(v.number)); break;
        case FV_BOOLEAN: static_cast<CDBFieldValueBoolean*>(made.get())->SetValue(BYTE(v.number != 0)); break;
        case FV_DOUBLE: static_cast<CDBFieldValueDouble*>(made.get())->SetValue(v.number); break;
        case FV_ID: static_cast<CDBFieldValueID*>(made.get())->SetValue(v.ids.empty() ? 0 : v.ids[0]); break;
        case FV_SINGLE_LOOKUP:
            static_cast<CDBFieldValueSingleLookupList*>(made.get())->SetValue(v.ids.empty() ? 0 : v.ids[0]);
            break;
        case FV_DATETIME: static_cast<CDBFieldValueDateTime*>(made.get())->SetValue(v.date); break;
        case FV_STRING:
        case FV_MEMO: static_cast<CDBFieldValueText*>(made.get())->SetValue(v.text.GetText() ? v.text.GetText() : u""); break;
        case FV_RATIONAL: {
            auto* rational = static_cast<CDBFieldValueRational*>(made.get());
            rational->SetNumerator(v.numerator);
            rational->SetDenominator(v.denominator);
            break;
        }
        case FV_MULTI_LOOKUP:
        case FV_MULTI_STRING: {
            // Items the catalog has no id of cannot be stored.
            CDBIDVector ids;
            for (INT64 item : v.ids)
                if (item != 0)
                    ids.Add(item);
            static_cast<CDBFieldValueMultiListBase*>(made.get())->SetIDs(ids);
            break;
        }
        default: continue;
        }
        made->SetModified();
        if (to->Add(id, made.get()))
            made.release();
    }
    return to;
}

// The values the catalog read into the item row: a stored value holds what
// the catalog has (status 1); one without a row is asked and empty.
void ValuesFromCatalog(const CDBFieldValueRecMap& from, CEntryAssetRec& to)
{
    if (!to.fieldValues)
        to.fieldValues = std::make_unique<CEntryFieldValueMap>();
    for (const CDBFieldValueBase* value : from.Items())
    {
        CEntryFieldValue v;
        v.typeCode = value->GetFieldType();
        const bool stored = value->GetStored() == FV_STORED;
        v.status = stored ? CEntryFieldValue::StatusRead : 0;
        v.hasValue = stored;
        switch (v.typeCode)
        {
        case FV_INTEGER: v.number = static_cast<const CDBFieldValueInteger*>(value)->GetValue(); break;
        case FV_BOOLEAN: v.number = static_cast<const CDBFieldValueBoolean*>(value)->GetValue(); break;
        case FV_DOUBLE: v.number = static_cast<const CDBFieldValueDouble*>(value)->GetValue(); break;
        case FV_ID: v.ids.push_back(static_cast<const CDBFieldValueID*>(value)->GetValue()); break;
        case FV_SINGLE_LOOKUP:
            v.ids.push_back(static_cast<const CDBFieldValueSingleLookupList*>(value)->GetValue());
            v.hasValue = stored && v.ids[0] != 0;
            break;
        case FV_DATETIME: v.date = static_cast<const CDBFieldValueDateTime*>(value)->GetValue(); break;
        case FV_STRING:
        case FV_MEMO: v.text = CWideString(static_cast<const CDBFieldValueText*>(value)->GetValue().c_str()); break;
        case FV_RATIONAL: {
            const auto* rational = static_cast<const CDBFieldValueRational*>(value);
            v.numerator = rational->GetNumerator();
            v.denominator = rational->GetDenominator();
            break;
        }
        case FV_MULTI_LOOKUP:
        case FV_MULTI_STRING: {
            CDBIDVector ids;
            static_cast<const CDBFieldValueMultiListBase*>(value)->GetIDs(ids);
            v.ids.assign(ids.Ids().begin(), ids.Ids().end());
            // No texts: every item has its id (a text stands only for an
            // item without one, and readers take a missing text as empty).
            break;
        }
        default: continue; // binary memos are not kept
        }
        to.fieldValues->insert_or_assign(value->GetFieldID(), std::move(v));
    }
}

CDBIDVector IdsOf(const std::vector<INT64>& fieldIds)
{
    CDBIDVector ids;
    for (INT64 id : fieldIds)
        ids.Add(id);
    return ids;
}

// The row alone in a record collection, as the catalog's record-list calls
// take it; the record is owned by the collection.
struct OneRecord
{
    CollectionClass<CDBAssetRec> records;
    CDBAssetRec* record = nullptr;
    CDBIDVector ids;

    OneRecord(const CEntryAssetRec& row, const std::vector<INT64>& fieldIds)
    {
        auto made = std::make_unique<CDBAssetRec>();
        ToCatalog(row, *made);
        made->loadedMask[0] = made->loadedMask[1] = 0;
        record = made.get();
        records.Add(row.assetId, made.release());
        for (INT64 id : fieldIds)
            ids.Add(id);
    }
};
} // namespace

BOOL CCatalogDataManager::FetchAssetRow(CEntryAssetRec& row, const DWORD mask[2], const std::vector<INT64>& fieldIds)
{
    CCatalogAccess* access = GetCatalogAccess();
    if (!access || !mask)
        return FALSE;
    if (row.assetId == 0 && (row.folderId == 0 || row.name.GetLength() == 0))
        return FALSE;
    OneRecord one(row, fieldIds);
    CDBAssetRec* held = one.record;
    if (!access->GetAssetInfo(&one.records, mask, one.ids))
        return FALSE;
    if ((held->statusFlags & CDBAssetInterface::UPDATE_NOT_FOUND) || held->ASSET_ID == 0)
    {
        row.writeStatus = held->statusFlags ? held->statusFlags : 1;
        return FALSE;
    }
    FromCatalog(*held, mask, row);
    if (!fieldIds.empty() && held->fieldValues)
        ValuesFromCatalog(*held->fieldValues, row);
    return TRUE;
}

BOOL CCatalogDataManager::GetAssetInfo(CEntryAssetRec** records, int count, DWORD flags)
{
    return GetAssetInfo(records, count, ULONGLONG(flags), {});
}

BOOL CCatalogDataManager::GetAssetInfo(CEntryAssetRec** records, int count, ULONGLONG fieldMask,
                                       const std::vector<INT64>& fieldIds)
{
    CCatalogAccess* access = GetCatalogAccess();
    if (!access || !records || count <= 0)
        return FALSE;
    const DWORD mask[2] = {DWORD(fieldMask), DWORD(fieldMask >> 32)};
    // Only rows the catalog can find (by id, or by folder and name) are
    // asked for; a row listed twice is asked once.
    CollectionClass<CDBAssetRec> asked;
    std::vector<std::pair<CDBAssetRec*, CEntryAssetRec*>> pairs;
    std::set<CEntryAssetRec*> seen;
    for (int i = 0; i < count; ++i)
    {
        CEntryAssetRec* row = records[i];
        if (!row || !seen.insert(row).second)
            continue;
        if (row->assetId == 0 && (row->folderId == 0 || row->name.GetLength() == 0))
            continue;
        auto made = std::make_unique<CDBAssetRec>();
        KeysToCatalog(*row, *made);
        // Keyed by the row's place: rows found by name all have id 0, and
        // two rows may name one asset.
        if (!asked.Add(INT64(i) + 1, made.get()))
            continue;
        pairs.emplace_back(made.release(), row);
    }
    if (pairs.empty())
        return TRUE;
    if (!access->GetAssetInfo(&asked, mask, IdsOf(fieldIds)))
        return FALSE;
    for (auto& [record, row] : pairs)
        if (!(record->statusFlags & CDBAssetInterface::UPDATE_NOT_FOUND) && record->ASSET_ID != 0)
        {
            FromCatalog(*record, mask, *row);
            if (!fieldIds.empty() && record->fieldValues)
                ValuesFromCatalog(*record->fieldValues, *row);
        }
    return TRUE;
}

BOOL CCatalogDataManager::UpdateAssetRow(CEntryAssetRec& row, BOOL addIfMissing, BOOL replaceMetadata)
{
    CCatalogAccess* access = GetCatalogAccess();
    if (!access)
        return FALSE;
    CDBAssetRec record;
    ToCatalog(row, record);
    if (row.fieldValues)
        if (std::unique_ptr<CDBFieldValueRecMap> values = ValuesToCatalog(*row.fieldValues); values->GetCount() > 0)
            record.fieldValues = std::move(values);
    const int status = access->UpdateAsset(&record, addIfMissing ? 1 : 0, replaceMetadata ? 1 : 0);
    if (status != PROTOCOL_DONE || record.ASSET_ID == 0 ||
        (record.statusFlags & (CDBAssetInterface::UPDATE_NOT_FOUND | CDBAssetInterface::UPDATE_NOT_ADDABLE)))
    {
        row.writeStatus = record.statusFlags ? record.statusFlags : status;
        return FALSE;
    }
    row.assetId = record.ASSET_ID;
    return TRUE;
}

BOOL CCatalogDataManager::LookUpAssetID(INT64 folderId, const WCHAR* name, INT64* assetId, BOOL* found)
{
    *assetId = 0;
    *found = FALSE;
    CCatalogAccess* access = GetCatalogAccess();
    if (!access || folderId == 0 || !name || !*name)
        return FALSE;
    INT64 id = 0;
    int isFound = 0;
    access->GetAssetID(folderId, CString(name), id, isFound);
    *assetId = isFound ? id : 0;
    *found = isFound ? TRUE : FALSE;
    return TRUE;
}

BOOL CCatalogDataManager::GetLookupListItemInfo(INT64 itemId, CMetaLookupItemRec& out)
{
    CCatalogAccess* access = GetCatalogAccess();
    if (!access || itemId == 0)
        return FALSE;
    CDBLookupListItemRec item;
    if (access->GetLookupListItemInfo(itemId, &item) != PROTOCOL_DONE)
        return FALSE;
    out = CMetaLookupItemRec{};
    out.itemId = item.LLITEM_ID;
    out.listId = item.LUL_ID;
    out.key = item.KEY;
    out.value = Text(item.VALUE);
    return TRUE;
}

BOOL CCatalogDataManager::SetCategorySortOrder(INT64 categoryId, INT64 assetId, int position)
{
    CCatalogAccess* access = GetCatalogAccess();
    return access && assetId != 0 && access->SetSortOrder(categoryId, assetId, position);
}

BOOL CCatalogDataManager::GetCategoryStatusList(const INT64* assetIds, int count, std::vector<CategoryStatus>& out)
{
    out.clear();
    CCatalogAccess* access = GetCatalogAccess();
    if (!access || !assetIds || count <= 0)
        return FALSE;
    CDBCategoryStatusEntry* entries = nullptr;
    int entryCount = 0;
    if (!access->GetCategoryStatusList(assetIds, count, &entries, &entryCount))
        return FALSE;
    const std::unique_ptr<CDBCategoryStatusEntry[]> owned(entries);
    for (int i = 0; i < entryCount && entries; ++i)
        out.push_back({entries[i].categoryID, entries[i].status});
    return TRUE;
}

BOOL CCatalogDataManager::SetEntryCategory(const DirEntryRefCountPtr& entry, INT64 categoryId, BOOL assign)
{
    if (entry.IsNull() || categoryId == 0 || !GetCatalogAccess())
        return FALSE;
    CCatalogAssetHelper helper(this);
    CDirRefTable one;
    one.Add(entry);
    return assign ? helper.AssignToCategory(categoryId, one) : helper.RemoveFromCategory(categoryId, one);
}

BOOL CCatalogDataManager::HasCatalog() { return GetCatalogAccess() != nullptr; }

BOOL CCatalogDataManager::GetScanInfo(CEntryAssetRec& row, const DWORD mask[2], const std::vector<INT64>& fieldIds,
                                      const CatalogScanCheck& check, WORD* result)
{
    *result = 0;
    CCatalogAccess* access = GetCatalogAccess();
    if (!access || !mask)
        return FALSE;
    OneRecord one(row, fieldIds);
    CDBAssetRec* held = one.record;
    const int status = CDatabaseRequestManager::Instance().GetScanInfo(
        access->GetHandle(), &one.records, mask, one.ids, check.checkThumbnails, check.requireEmbeddedData,
        check.checkFirstThumbnail, check.requireExifScanned, check.thumbWidth, check.thumbHeight,
        check.thumbnailKind, check.rotationApplied);
    if (status != PROTOCOL_DONE)
        return FALSE;
    *result = WORD(held->statusFlags);
    if (held->ASSET_ID != 0)
        FromCatalog(*held, mask, row);
    return TRUE;
}

namespace
{
// The query's rows as the item model's, each with its folder's full path
// (the catalog's folder path is relative to its volume: an asset's entry
// gives the full one). An entry made and dropped again for each row cost a
// catalog read of the row, its folder and its root and a factory look-up
// each (a category of thousands of files waited for them), and the caller
// makes the entries it keeps from the rows anyway. So the files of one
// folder take the path their first file's entry gave. And where that path
// is the volume's recorded mount point joined with the folder's path below
// it (the row's, when the query filled it in), as it is for a mounted
// volume, every other folder of that volume is joined the same way without
// an entry.
void TakeRows(CCatalogDataManager& manager, CollectionClass<CDBAssetRec>& records, const DWORD mask[2],
              CatalogAssetRows& out)
{
    const DWORD withPath[2] = {mask[0] | ASSET_FOLDER_PATH, mask[1]};
    CCatalogAccess* access = manager.GetCatalogAccess();
    struct Volume
    {
        CString mount;        // the root's recorded path ("" unknown)
        bool checked = false; // an entry's folder path was compared with the join
        bool joined = false;  // ... and was the same
    };
    std::unordered_map<INT64, Volume> volumes;           // root id -> its mount point
    std::unordered_map<INT64, CWideString> folderPaths; // folder id -> its full path
    const auto joinedPath = [](const Volume& volume, const CDBAssetRec& record) {
        std::u16string folder = JoinCatalogPath(volume.mount, record.folderPath, CString());
        while (folder.size() > 1 && folder.back() == u'/')
            folder.pop_back();
        return folder;
    };
    for (CDBAssetRec* record : records.Items())
    {
        if (!record || record->ASSET_ID == 0)
            continue;
        auto known = folderPaths.find(record->FOLDER_ID);
        if (known == folderPaths.end())
        {
            // A root id comes with the row's folder path.
            Volume* volume = nullptr;
            if (record->FOLD_RT_ID != 0 && access)
            {
                auto [at, added] = volumes.try_emplace(record->FOLD_RT_ID);
                if (added)
                {
                    CDBFolderRootRec root;
                    root.FOLD_RT_ID = record->FOLD_RT_ID;
                    if (access->GetFolderRootRec(&root))
                        at->second.mount = root.SYS_PATH;
                }
                volume = at->second.mount.IsEmpty() ? nullptr : &at->second;
            }
            if (volume && volume->joined)
                known = folderPaths.emplace(record->FOLDER_ID, CWideString(joinedPath(*volume, *record).c_str())).first;
            else
            {
                const DirEntryRefCountPtr entry = manager.GetDirEntryForAssetID(record->ASSET_ID);
                if (entry.IsNull())
                    continue; // an asset whose volume or folder is unknown
                known = folderPaths.emplace(record->FOLDER_ID, entry->GetFolderPath()).first;
                if (volume && !volume->checked)
                {
                    const CWideString& given = known->second;
                    volume->checked = true;
                    volume->joined = given.GetText() && joinedPath(*volume, *record) == given.GetText();
                }
            }
        }
        auto row = std::make_unique<CEntryAssetRec>();
        FromCatalog(*record, withPath, *row);
        row->name = Text(record->NAME);
        row->folderId = record->FOLDER_ID;
        row->folderPath = known->second;
        out.push_back(std::move(row));
    }
}
} // namespace

BOOL CCatalogDataManager::GetTaggedAssetRows(const DWORD mask[2], const std::vector<INT64>& fieldIds,
                                             CatalogAssetRows& out)
{
    CCatalogAccess* access = GetCatalogAccess();
    if (!access || !mask)
        return FALSE;
    const DWORD wanted[2] = {mask[0] | ASSET_NAME | ASSET_FOLDER_ID | ASSET_FOLDER_PATH, mask[1]};
    const INT64 fillMask = INT64((ULONGLONG(wanted[1]) << 32) | wanted[0]);
    CollectionClass<CDBAssetRec> records;
    if (!access->GetTaggedAssets(IdsOf(fieldIds), &fillMask, &records))
        return FALSE;
    TakeRows(*this, records, wanted, out);
    return TRUE;
}

BOOL CCatalogDataManager::GetOfflineEditRows(const DWORD mask[2], const std::vector<INT64>& fieldIds,
                                             CatalogAssetRows& out)
{
    CCatalogAccess* access = GetCatalogAccess();
    if (!access || !mask)
        return FALSE;
    const DWORD wanted[2] = {mask[0] | ASSET_NAME | ASSET_FOLDER_ID | ASSET_FOLDER_PATH, mask[1]};
    CollectionClass<CDBAssetRec> records;
    if (!access->GetOfflineEditList(&records, /*marked=*/1, wanted, IdsOf(fieldIds)))
        return FALSE;
    TakeRows(*this, records, wanted, out);
    return TRUE;
}

BOOL CCatalogDataManager::GetCatalogFolderAssetRows(INT64 folderId, const DWORD mask[2],
                                                    const std::vector<INT64>& fieldIds, CatalogAssetRows& out)
{
    CCatalogAccess* access = GetCatalogAccess();
    if (!access || !mask || folderId == 0)
        return FALSE;
    // The folder's full path once: its root's system path (a mount point, a
    // disc's name) joined with the folder's path below the root.
    CDBFolderRec folder;
    if (!access->GetFolderInfo(folderId, &folder))
        return FALSE;
    CDBFolderRootRec root;
    root.FOLD_RT_ID = folder.FOLD_RT_ID;
    CString below;
    if (!access->GetFolderRootRec(&root) || root.SYS_PATH.IsEmpty() ||
        !access->GetFolderPath(folderId, below))
        return FALSE;
    std::u16string folderPath = JoinCatalogPath(root.SYS_PATH, below, CString());
    while (folderPath.size() > 1 && folderPath.back() == u'/')
        folderPath.pop_back();
    const DWORD wanted[2] = {mask[0] | ASSET_NAME | ASSET_FOLDER_ID, mask[1]};
    CollectionClass<CDBAssetRec> records;
    if (!access->GetFolderAssets(folderId, wanted, IdsOf(fieldIds), &records))
        return FALSE;
    for (CDBAssetRec* record : records.Items())
    {
        if (!record || record->ASSET_ID == 0)
            continue;
        auto row = std::make_unique<CEntryAssetRec>();
        FromCatalog(*record, wanted, *row);
        row->name = Text(record->NAME);
        row->folderId = folderId;
        row->folderPath = CWideString(folderPath.c_str());
        row->known[0] |= AssetColumn::FullPath;
        if (!fieldIds.empty() && record->fieldValues)
            ValuesFromCatalog(*record->fieldValues, *row);
        out.push_back(std::move(row));
    }
    return TRUE;
}

BOOL CCatalogDataManager::GetCategoryAssetRows(INT64 categoryId, const DWORD mask[2],
                                               const std::vector<INT64>& fieldIds, CatalogAssetRows& out,
                                               std::vector<int>& positions)
{
    CCatalogAccess* access = GetCatalogAccess();
    if (!access || !mask)
        return FALSE;
    CollectionClass<CDBJoinCategoryAssetRec> joins;
    if (!access->GetCategoryAssetJoinList(categoryId, /*includeSubtree=*/0, &joins))
        return FALSE;
    std::vector<INT64> assetIds;
    std::vector<int> order;
    for (const CDBJoinCategoryAssetRec* join : joins.Items())
        if (join && join->ASSET_ID)
        {
            assetIds.push_back(join->ASSET_ID);
            order.push_back(join->SORT_ORDER);
        }
    if (assetIds.empty())
        return TRUE;
    const DWORD wanted[2] = {mask[0] | ASSET_NAME | ASSET_FOLDER_ID | ASSET_FOLDER_PATH, mask[1]};
    CollectionClass<CDBAssetRec> records;
    if (!access->GetAssetInfo(assetIds.data(), int(assetIds.size()), fieldIds.data(), int(fieldIds.size()), wanted,
                              &records))
        return FALSE;
    const size_t before = out.size();
    TakeRows(*this, records, wanted, out);
    // Each row's position in the category, by its asset id (an id the
    // joins list twice: its last join's).
    std::unordered_map<INT64, int> positionOf;
    positionOf.reserve(assetIds.size());
    for (size_t j = 0; j < assetIds.size(); ++j)
        positionOf[assetIds[j]] = order[j];
    for (size_t i = before; i < out.size(); ++i)
    {
        const auto found = positionOf.find(out[i]->assetId);
        positions.push_back(found == positionOf.end() ? -1 : found->second);
    }
    return TRUE;
}

namespace
{
// One running search of StartCatalogSearch: the caller's callback and what
// turns the catalog's batches into its rows. It belongs to the search and
// goes with its last batch or when the callback ends the search.
struct SearchRelay
{
    CCatalogAccess* access = nullptr;
    CatalogBatchCallback callback = nullptr;
    void* context = nullptr;
    DWORD mask[2] = {0, 0};
    std::set<INT64> only;                // the asset ids the search keeps; empty: any
    std::map<INT64, CString> rootPaths;  // volume id -> its mount point ("" unknown)

    // The full path of the folder of a record ("" when its volume is unknown).
    std::u16string FolderPathOf(const CDBAssetRec& record)
    {
        auto root = rootPaths.find(record.FOLD_RT_ID);
        if (root == rootPaths.end())
        {
            CDBFolderRootRec rootRecord;
            rootRecord.FOLD_RT_ID = record.FOLD_RT_ID;
            root = rootPaths
                       .emplace(record.FOLD_RT_ID,
                                access->GetFolderRootRec(&rootRecord) ? rootRecord.SYS_PATH : CString())
                       .first;
        }
        if (root->second.IsEmpty())
            return {};
        std::u16string folder = JoinCatalogPath(root->second, record.folderPath, CString());
        while (folder.size() > 1 && folder.back() == u'/')
            folder.pop_back();
        return folder;
    }

    void TakeBatch(CDBAssetBatch& batch, CatalogAssetRows& rows)
    {
        for (CDBAssetRec* record : batch.Items())
        {
            if (!record || record->ASSET_ID == 0 || (!only.empty() && !only.count(record->ASSET_ID)))
                continue;
            const std::u16string folder = FolderPathOf(*record);
            if (folder.empty())
                continue; // an asset whose volume is unknown
            auto row = std::make_unique<CEntryAssetRec>();
            FromCatalog(*record, mask, *row);
            row->name = Text(record->NAME);
            row->folderId = record->FOLDER_ID;
            row->folderPath = CWideString(folder.c_str());
            rows.push_back(std::move(row));
        }
    }

    static int Pass(void* user, const CDBAsyncReport* report, void* payload, int last)
    {
        std::unique_ptr<SearchRelay> relay(static_cast<SearchRelay*>(user));
        std::unique_ptr<CDBAssetBatch> batch(static_cast<CDBAssetBatch*>(payload));
        const int status = report ? report->status : int(PROTOCOL_NOT_SUPPORTED);
        CatalogAssetRows rows;
        if (status == PROTOCOL_DONE && batch)
            relay->TakeBatch(*batch, rows);
        const int answer = relay->callback(relay->context, status == PROTOCOL_DONE ? int(CATALOG_QUERY_DONE) : status,
                                           report ? report->progress : 0, rows, last ? TRUE : FALSE);
        // No further pass comes after the last one or after the callback
        // ended the search: the relay goes with this one.
        if (answer != 1 && !last)
            relay.release();
        return answer;
    }
};

CDBTimestamp Timestamp(const FILETIME& time) { return CDBTimestamp(time); }
} // namespace

BOOL CCatalogDataManager::StartCatalogSearch(const CatalogSearch& search, CatalogBatchCallback callback, void* context)
{
    CCatalogAccess* access = GetCatalogAccess();
    if (!access || !callback)
        return FALSE;
    const CatalogSearchCriteria& c = search.criteria;
    auto relay = std::make_unique<SearchRelay>();
    relay->access = access;
    relay->callback = callback;
    relay->context = context;
    relay->mask[0] = search.mask[0] | ASSET_NAME | ASSET_FOLDER_ID | ASSET_FOLDER_PATH;
    relay->mask[1] = search.mask[1];
    relay->only.insert(c.assetIds.begin(), c.assetIds.end());
    SearchRelay* running = relay.get();
    if (search.mode == 1)
    {
        // The full-text search fills only the query's own columns; the
        // rows' other columns are fetched by the assets when asked.
        if (!access->FullTextSearchAsync(&SearchRelay::Pass, running, Text(c.fullText), c.textOption,
                                         search.fieldIds))
            return FALSE;
        relay.release();
        return TRUE;
    }
    CatalogAssetQuery query;
    query.text = Text(c.nameMask);
    query.folders = c.folders;
    for (INT64 id : c.categoryIds)
        query.categories.emplace_back(CString(), /*parentID=*/0, id, /*attributes=*/0);
    for (const CatalogSearchCriteria::DateRange& range : c.dateRanges)
    {
        CDBDateRangeRec r;
        r.Start = Timestamp(range.start);
        r.End = Timestamp(range.end);
        query.dateRanges.push_back(r);
    }
    query.dateFieldID = c.dateFieldId;
    for (const CatalogSearchCriteria::Condition& condition : c.conditions)
    {
        const std::string digits = std::to_string(condition.field);
        const std::u16string column(digits.begin(), digits.end());
        // A date condition compares with its bounds (a zero bound is none).
        const CDBTimestamp first = Timestamp(condition.first), second = Timestamp(condition.second);
        query.phrases.emplace_back(column.c_str(), condition.comparison,
                                   condition.value.GetText() ? condition.value.GetText() : u"", &first, &second);
    }
    for (const CatalogSearchCriteria::Activity& activity : c.activities)
    {
        SYSTEMTIME when{};
        FileTimeToSystemTimeOrZero(activity.from, when);
        query.activities.emplace_back(int(when.wYear), int(when.wMonth), INT64(activity.activity));
    }
    for (const CWideString& word : c.keywords)
        query.words.push_back(Text(word));
    if (c.keywordTextField)
        query.textFieldIDs.push_back(int(c.keywordTextField));
    query.lookupFieldID = c.keywordLookupField;
    query.searchFlags = c.flags;
    query.fillFieldIDs = search.fieldIds;
    query.fieldMask = INT64((ULONGLONG(relay->mask[1]) << 32) | relay->mask[0]);
    if (!access->QueryAssetsAsync(&SearchRelay::Pass, running, query))
        return FALSE;
    relay.release();
    return TRUE;
}
