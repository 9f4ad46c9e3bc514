/*
 * Stores the links between categories and assets as rows of an indexed table and answers questions
 * from either side. Live pairs are found through tags filtered on the deletion flag, while one
 * further tag lists deleted pairs so that a merge can revive them. Single-pair calls build a
 * zero-padded key, seek, and then work on the row the seek left current; list calls walk the rows
 * of one id. Adding checks for a duplicate under the add lock, and the pairsBelow bound spares
 * that lookup while the table is held whole. The merge methods expect FindMergeMatch first, then
 * either an update or an add.
 */
#include "Common/catalog/JoinCategoryAssetTable.h"

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/CatalogLock.h"
#include "Common/catalog/CategoryTables.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/UpdateNotif.h"
#include "Platform/xbase/Data4.h"
#include "Platform/xbase/Field4.h"
#include "Platform/xbase/Index4.h"

#include <algorithm>
#include <cstdio>

// The ID column, which ReadRecord and the append code use, is not added by this method.
void CDBJoinCategoryAssetTable::Columns(CDBFieldList& fields) const
{
    fields.Add("CAT_ID", 'B', 8);
    fields.Add("ASSET_ID", 'B', 8);
    fields.Add("SORT_ORDER", 'I', 4);
}

// Setting a row's deletion flag moves it from CAJ_TAG to CAJDELTAG, because the two share a key
// and have opposite filters. CAT_ID_TAG and ASS_ID_TAG list live rows, so walks along them need no
// deletion test.
void CDBJoinCategoryAssetTable::Tags(CDBTagList& tags) const
{
    tags.Add("CAT_ID_TAG", "CAT_ID", ".NOT. DELETED()");
    tags.Add("ASS_ID_TAG", "ASSET_ID", ".NOT. DELETED()");
    tags.Add("CAJ_TAG", "STRZERO(CAT_ID, 10) + STRZERO(ASSET_ID, 10)", ".NOT. DELETED()");
    tags.Add("CAJDELTAG", "STRZERO(CAT_ID, 10) + STRZERO(ASSET_ID, 10)", "DELETED()");
}

// Reads whatever row is current, so the caller must have positioned the table first. TS keeps the
// row's stamp, which EditSortOrders later compares to notice a change made in between.
int CDBJoinCategoryAssetTable::ReadRecord(CDBJoinCategoryAssetRec& record)
{
    record.ID = GetInt64("ID");
    record.CAT_ID = GetInt64("CAT_ID");
    record.ASSET_ID = GetInt64("ASSET_ID");
    record.SORT_ORDER = GetInt("SORT_ORDER");
    record.TS = RowStamp();
    return DB_OK;
}

namespace
{
// Must spell the key exactly as the CAJ_TAG and CAJDELTAG expressions do: category 12 and asset
// 345 give "00000000120000000345".
std::string PairKey(INT64 categoryID, INT64 assetID) { return ZeroPaddedKey({categoryID, assetID}, 10); }
} // namespace

// Returns raw engine codes, not DB_ statuses, so callers map them. On r4success the matching row
// is current, and callers go on to read its fields or its record number.
int CDBJoinCategoryAssetTable::SeekPair(const char* tag, INT64 categoryID, INT64 assetID)
{
    if (!data)
        return e4parmNull;
    if (!SelectTag(tag))
        return r4noTag;
    return SeekKey(PairKey(categoryID, assetID));
}

int CDBJoinCategoryAssetTable::JoinExists(INT64 categoryID, INT64 assetID, int& exists)
{
    exists = 0;
    const int rc = SeekPair("CAJ_TAG", categoryID, assetID);
    // r4noTag is tested by name because the sign test does not cover it. Other codes that are
    // neither negative nor r4success mean that the pair is not there, which is an answer and not
    // an error.
    if (rc < 0 || rc == r4noTag)
        return MapResult(rc);
    exists = rc == r4success ? 1 : 0;
    return DB_OK;
}

// joinID is written only when found becomes 1; otherwise the caller's value stays as it was.
int CDBJoinCategoryAssetTable::FindDeletedJoin(INT64 categoryID, INT64 assetID, int& found, INT64& joinID)
{
    found = 0;
    const int rc = SeekPair("CAJDELTAG", categoryID, assetID);
    if (rc < 0 || rc == r4noTag)
        return MapResult(rc);
    if (rc == r4success)
    {
        found = 1;
        joinID = GetInt64("ID");
    }
    return DB_OK;
}

// Returns DB_EXISTS for a pair already live, before the asset and category are looked for. On
// success the new ID and stamp are written back into the record.
int CDBJoinCategoryAssetTable::AddRecord(CDBJoinCategoryAssetRec& record, int notify, bool categoryFound)
{
    // Looked for and added under one lock: a pair is never assigned twice.
    CDBCatalogLock::Hold hold(AddLock(), !HeldWhole());
    int exists = 0;
    if (!data)
        return MapResult(e4parmNull);
    if (!SelectTag("CAJ_TAG"))
        return MapResult(r4noTag);
    const std::string key = PairKey(record.CAT_ID, record.ASSET_ID);
    if (const int status = PairExists(key, exists); status != DB_OK)
        return status;
    if (exists)
        return DB_EXISTS;
    CDBTableManager* manager = GetManager();
    if (const int status = manager->GetAssetTable()->RecordExists(record.ASSET_ID); status != DB_OK)
        return status;
    // The category lookup is skipped only if an earlier add of the same list found it and its
    // table is still held whole. With either condition missing, the category could have gone, so
    // it is looked for again.
    if (!categoryFound || !manager->GetCategoryTable()->HeldWhole())
        if (const int status = manager->GetCategoryTable()->RecordExists(record.CAT_ID); status != DB_OK)
            return status;
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    static constexpr const char* kNames[] = {"CAT_ID", "ASSET_ID", "SORT_ORDER", "ID"};
    FIELD4* const* f = FieldsOf(joinColumns, kNames);
    // Indexes follow kNames, so f[3] is ID. SORT_ORDER is the one field tested for null before it
    // is assigned.
    SetInt64Of(f[0], record.CAT_ID);
    SetInt64Of(f[1], record.ASSET_ID);
    if (f[2])
        f4assignInt(f[2], record.SORT_ORDER);
    // The bound stays true past this pair while nobody else can change the table.
    const std::string* below = HeldWhole() ? pairsBelow.Find(data, Generation(), 0) : nullptr;
    // Copied before the append, since the string belongs to pairsBelow, which is written again
    // below. The new bound is the larger key: after bound (5, 9), adding (7, 1) raises it to (7,
    // 1), while adding (3, 2) leaves it.
    std::string bound = below ? *below : std::string();
    const int status = CommitAppend(f[3], &record.ID, &record.TS);
    if (status == DB_OK && below)
        pairsBelow.AppendedKeep(data, Generation(), 0, std::max(bound, key));
    if (status == DB_OK && notify)
        manager->NotifyChange(NOTIFY_CATEGORY_ASSIGNMENTS, 1);
    return status;
}

int CDBJoinCategoryAssetTable::PairExists(const std::string& key, int& exists)
{
    exists = 0;
    // Above the largest key of the tag, no pair is looked for: from the tag's
    // last entry, once while the table is held whole and changed only here.
    TAG4* tag = GetTag("CAJ_TAG");
    // The bound is usable only if the tag's keys are as long as the key sought, 20 characters;
    // otherwise comparing the two strings would say nothing about their order in the tag.
    const bool held = HeldWhole() && tag && std::size_t(t4keyLen(tag)) == key.size();
    const std::string* below = held ? pairsBelow.Find(data, Generation(), 0) : nullptr;
    if (held && !below)
    {
        d4tagSelect(data, tag);
        const int rc = d4bottom(data);
        if (rc < 0)
            return MapResult(rc);
        // An empty tag is remembered as an empty string, and since any pair key is greater than
        // that, the lookup below is skipped.
        pairsBelow.Keep(data, Generation(), 0, rc == r4success ? t4keyOfRow(tag) : std::string());
        below = pairsBelow.Find(data, Generation(), 0);
    }
    // Zero padding makes text order equal number order, so a key past the largest one cannot be in
    // the tag. exists is already 0 here.
    if (below && key > *below)
        return DB_OK;
    return LookKey("CAJ_TAG", key, exists);
}

// Pairs already present count as done. The first real failure ends the loop, and pairs added
// before it stay. One notification covers the list, because the single adds are told not to
// notify.
int CDBJoinCategoryAssetTable::AddAssetsToCategory(INT64 categoryID, const INT64* assets, int count)
{
    int status = DB_OK;
    // The add lock once for the whole list (each pair takes it again, which
    // on the thread that holds it touches no file): each first take is a
    // file lock and a write.
    CDBCatalogLock::Hold hold(AddLock(), assets && count > 1 && !HeldWhole());
    // The category is looked for until a join is made (which found it):
    // while its table stays held whole, nobody removes it meanwhile.
    bool found = false;
    for (int i = 0; assets && i < count && status == DB_OK; ++i)
    {
        CDBJoinCategoryAssetRec record;
        record.CAT_ID = categoryID;
        record.ASSET_ID = assets[i];
        status = AddRecord(record, 0, found);
        if (status == DB_OK)
            found = true;
        // found is left alone here: AddRecord returns DB_EXISTS before it looks for the category,
        // so that status proves nothing about it.
        if (status == DB_EXISTS)
            status = DB_OK;
    }
    if (status == DB_OK)
        GetManager()->NotifyChange(NOTIFY_CATEGORY_ASSIGNMENTS, 1);
    return status;
}

// Row numbers are gathered first and marked together afterwards, so a failing seek returns before
// anything is deleted. Assets not in the category are passed over.
int CDBJoinCategoryAssetTable::RemoveAssetsFromCategory(INT64 categoryID, const INT64* assets, int count)
{
    std::vector<long> rows;
    for (int i = 0; assets && i < count; ++i)
    {
        const int rc = SeekPair("CAJ_TAG", categoryID, assets[i]);
        if (rc < 0 || rc == r4noTag)
            return MapResult(rc);
        if (rc == r4success)
            rows.push_back(d4recNo(data));
    }
    const int status = MarkRowsDeleted(rows);
    if (status == DB_OK)
        GetManager()->NotifyChange(NOTIFY_CATEGORY_ASSIGNMENTS, 1);
    return status;
}

int CDBJoinCategoryAssetTable::UncategorizeAssets(const INT64* assets, int count)
{
    int status = DB_OK;
    for (int i = 0; assets && i < count && status == DB_OK; ++i)
    {
        // Passes DB_OK where DeleteJoinsOfAsset passes DB_NOT_FOUND; the loop goes on only while
        // the status is DB_OK.
        status = DeleteRowsOfKey("ASS_ID_TAG", assets[i], [] { return true; }, DB_OK);
    }
    if (status == DB_OK)
        GetManager()->NotifyChange(NOTIFY_CATEGORY_ASSIGNMENTS, 1);
    return status;
}

int CDBJoinCategoryAssetTable::DeleteJoinsOfAsset(INT64 assetID)
{
    const int status = DeleteRowsOfKey("ASS_ID_TAG", assetID, [] { return true; }, DB_NOT_FOUND);
    if (status == DB_OK)
        GetManager()->NotifyChange(NOTIFY_CATEGORY_ASSIGNMENTS, 1);
    return status;
}

int CDBJoinCategoryAssetTable::DeleteJoinsOfCategory(INT64 categoryID)
{
    const int status = DeleteRowsOfKey("CAT_ID_TAG", categoryID, [] { return true; }, DB_NOT_FOUND);
    if (status == DB_OK)
        GetManager()->NotifyChange(NOTIFY_CATEGORY_ASSIGNMENTS, 1);
    return status;
}

// Always returns DB_OK: a closed table, a missing tag or an unsuccessful seek all leave has at 0.
int CDBJoinCategoryAssetTable::CategoryHasAssets(INT64 categoryID, int& has)
{
    has = 0;
    if (data && SelectTag("CAT_ID_TAG") && SeekDouble(categoryID) == r4success)
        has = 1;
    return DB_OK;
}

// Unlike CategoryHasAssets, tells a closed table and a missing tag apart from an asset without
// categories.
int CDBJoinCategoryAssetTable::IsAssetCategorized(INT64 assetID, int& flag)
{
    flag = 0;
    if (!data)
        return NotOpen();
    if (!SelectTag("ASS_ID_TAG"))
        return DB_NO_TAG;
    const int rc = SeekKey(std::to_string(assetID));
    if (rc == r4success)
        flag = 1;
    return MapResult(rc);
}

// Through the asset's index (a filter would read the whole table for every
// asset asked about); the tag the caller had selected is selected again.
int CDBJoinCategoryAssetTable::GetJoinsByAsset(INT64 assetID, CollectionClass<CDBJoinCategoryAssetRec>& joins)
{
    if (!data)
        return NotOpen();
    TAG4* selected = d4tagSelected(data);
    if (!SelectTag("ASS_ID_TAG"))
        return DB_NO_TAG;
    int rc = SeekDouble(assetID);
    for (; rc == r4success; rc = SeekNextDouble(assetID))
    {
        auto* record = new CDBJoinCategoryAssetRec;
        ReadRecord(*record);
        // The collection owns the record once Add accepts it; a refused one is freed here.
        if (!joins.Add(record->ID, record))
            delete record;
    }
    d4tagSelect(data, selected);
    // The walk normally ends on a positive code, when the next row has another asset. Only a
    // negative code is an error, and the records read before it stay in joins.
    return rc < 0 ? MapResult(rc) : DB_OK;
}

namespace
{
constexpr int kPairDigits = 10; // each id's part of a pair key
// A seek, its row read and the read that ends the asset's rows cost about
// as much as this many keys met in one pass over the tag.
constexpr long kKeysPerSeek = 16;

// The number a key part of kPairDigits digits spells; false for anything else.
bool PairPart(const char* digits, INT64& value)
{
    value = 0;
    for (int i = 0; i < kPairDigits; ++i)
    {
        if (digits[i] < '0' || digits[i] > '9')
            return false;
        value = value * 10 + (digits[i] - '0');
    }
    return true;
}
} // namespace

// Counts, per category, how many of the given assets it holds, in one pass over the pair keys.
// DB_OK with answered still false means that this way did not apply: held is unchanged and the
// caller must count otherwise.
int CDBJoinCategoryAssetTable::CountHeldByCategory(const std::unordered_set<INT64>& assets,
                                                   std::map<INT64, int>& held, bool& answered)
{
    answered = false;
    if (!data)
        return NotOpen();
    TAG4* tag = GetTag("CAJ_TAG");
    if (!tag || t4keyLen(tag) != 2 * kPairDigits)
        return DB_OK;
    // With 100 assets the pass is taken up to 1600 rows; at 1601 it is left to the caller. An
    // empty set therefore gets an answer only from an empty table.
    if (d4recCount(data) > kKeysPerSeek * long(assets.size()))
        return DB_OK;
    // Becomes 10 to the power 10, so ids from 1 to 9999999999 fit their part of the key.
    INT64 widest = 1;
    for (int i = 0; i < kPairDigits; ++i)
        widest *= 10;
    for (INT64 asset : assets)
        if (asset <= 0 || asset >= widest)
            return DB_OK;
    std::string keys;
    std::vector<long> rows;
    if (const int rc = t4entries(tag, keys, rows); rc < 0)
        return MapResult(rc);
    // Counted apart from held, so that an unreadable key met halfway can still return without
    // having changed the caller's numbers.
    std::map<INT64, int> counted;
    const std::size_t width = 2 * kPairDigits;
    for (std::size_t at = 0; at + width <= keys.size(); at += width)
    {
        // The tag lists live pairs in key order: a pair listed twice is
        // counted once.
        if (at >= width && keys.compare(at, width, keys, at - width, width) == 0)
            continue;
        INT64 category = 0, asset = 0;
        if (!PairPart(keys.data() + at, category) || !PairPart(keys.data() + at + kPairDigits, asset))
            return DB_OK;
        if (category != 0 && assets.count(asset))
            ++counted[category];
    }
    // Adds to counts already in held instead of replacing them, so results of several calls can be
    // summed.
    for (const auto& [category, n] : counted)
        held[category] += n;
    answered = true;
    return DB_OK;
}

// Leaves CAT_ID_TAG selected, whereas GetJoinsByAsset restores the caller's tag.
int CDBJoinCategoryAssetTable::GetJoinsByCategory(INT64 categoryID, CollectionClass<CDBJoinCategoryAssetRec>& joins)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("CAT_ID_TAG"))
        return DB_NO_TAG;
    int rc = SeekDouble(categoryID);
    for (; rc == r4success; rc = SeekNextDouble(categoryID))
    {
        auto* record = new CDBJoinCategoryAssetRec;
        ReadRecord(*record);
        if (!joins.Add(record->ID, record))
            delete record;
    }
    return rc < 0 ? MapResult(rc) : DB_OK;
}

int CDBJoinCategoryAssetTable::GetAssetsOfCategory(INT64 categoryID, CollectionClass<CDBAssetRec>& assets)
{
    // The ids are collected in full before the asset table is read, and the mask limits that read
    // to four columns.
    CDBIDVector ids;
    if (const int status = CollectColumn("CAT_ID = " + std::to_string(categoryID) + " .AND. .NOT. DELETED()",
                                         "ASSET_ID", ids);
        status != DB_OK)
        return status;
    CDBAssetTable* table = GetManager()->GetAssetTable();
    const DWORD mask[2] = {ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME | ASSET_SORT_ORDER, 0};
    for (INT64 id : ids.Ids())
    {
        auto* record = new CDBAssetRec;
        table->GetRecordByID(id, mask, CDBIDVector(), *record, 1);
        if (!assets.Add(id, record))
            delete record;
    }
    return DB_OK;
}

// sortOrder is written only on DB_OK; a pair that is not live gives DB_NOT_FOUND.
int CDBJoinCategoryAssetTable::GetSortOrder(INT64 categoryID, INT64 assetID, int& sortOrder)
{
    const int rc = SeekPair("CAJ_TAG", categoryID, assetID);
    if (rc != r4success)
        return rc < 0 || rc == r4noTag ? MapResult(rc) : DB_NOT_FOUND;
    sortOrder = GetInt("SORT_ORDER");
    return DB_OK;
}

int CDBJoinCategoryAssetTable::SetSortOrder(INT64 categoryID, INT64 assetID, int sortOrder)
{
    const int rc = SeekPair("CAJ_TAG", categoryID, assetID);
    if (rc != r4success)
        return rc < 0 || rc == r4noTag ? MapResult(rc) : DB_NOT_FOUND;
    if (const int locked = LockRecord(d4recNo(data)); locked != DB_OK)
        return locked;
    SetInt("SORT_ORDER", sortOrder);
    // The write's status goes through UnlockTable, so the lock is released after a failed write as
    // well.
    const int status = UnlockTable(WriteCurrentRecord());
    if (status == DB_OK)
        GetManager()->NotifyChange(NOTIFY_CATEGORY_ASSIGNMENTS, 1);
    return status;
}

// Rows are found by ID, not by pair. The loop stops at the first failure, and rows written before
// it are not put back here; the notification is sent only if all succeeded.
int CDBJoinCategoryAssetTable::EditSortOrders(CollectionClass<CDBJoinCategoryAssetRec>& records)
{
    if (!data)
        return NotOpen();
    // Every row at once, also in optimised mode.
    if (const int rc = d4lockAll(data); rc != r4success)
        return MapResult(rc) == DB_OK ? DB_LOCKED : MapResult(rc);
    int status = DB_OK;
    for (CDBJoinCategoryAssetRec* record : records.Items())
    {
        if ((status = SeekLiveID(record->ID)) != DB_OK)
            break;
        // Read again under the lock, so that the stamp compared is the stored one and not that of
        // an older buffer.
        d4refreshRecord(data);
        FILETIME ts = record->TS;
        if (CompareDateTime(ts, nullptr) != 0)
        {
            status = DB_CHANGED;
            break;
        }
        SetInt("SORT_ORDER", record->SORT_ORDER);
        if ((status = WriteCurrentRecord()) != DB_OK)
            break;
        // Gives the caller the new stamp; with the old one, its next edit of this record would end
        // in DB_CHANGED.
        record->TS = RowStamp();
    }
    // The first error wins. If the rows went well but unlocking failed, the result is
    // DB_ENGINE_ERROR.
    status = UnlockTableAlways() == DB_OK ? status : (status == DB_OK ? DB_ENGINE_ERROR : status);
    if (status == DB_OK)
        GetManager()->NotifyChange(NOTIFY_CATEGORY_ASSIGNMENTS, 1);
    return status;
}

// ---- merging another catalog ---------------------------------------------------------

int CDBJoinCategoryAssetTable::FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID)
{
    found = 0;
    sourceID = source->GetInt64("ID");
    CDBTableManager* manager = GetManager();
    // The source row holds ids of its own catalog; both are translated to this catalog's ids
    // before any pair is sought here.
    const INT64 category = manager->GetCategoryTable()->LookupMergeID(source->GetInt64("CAT_ID"));
    const INT64 asset = manager->GetAssetTable()->LookupMergeID(source->GetInt64("ASSET_ID"));
    if (asset == -1)
        return DB_MERGE_SKIP;
    // A live pair is the match (never a second row for it), else a deleted
    // one to revive.
    int exists = 0;
    if (const int status = JoinExists(category, asset, exists); status != DB_OK)
        return status;
    if (exists)
    {
        found = 1;
        // JoinExists left the matching row current, so its ID can be read directly.
        targetID = GetInt64("ID");
        return DB_OK;
    }
    return FindDeletedJoin(category, asset, found, targetID);
}

int CDBJoinCategoryAssetTable::MergeUpdateRecord(CDBTableBase* source, INT64 targetID, int)
{
    // A deleted pair is revived; a live one keeps its row.
    int status = SeekLiveID(targetID);
    // After reviving, the row is sought again, because the lock and the write below act on the
    // current record.
    if (status == DB_NOT_FOUND && (status = UndeleteRecord(targetID)) == DB_OK)
        status = SeekLiveID(targetID);
    if (status != DB_OK)
        return status;
    if (const int locked = LockRecord(d4recNo(data)); locked != DB_OK)
        return locked;
    SetInt("SORT_ORDER", source->GetInt("SORT_ORDER"));
    return UnlockTable(WriteCurrentRecord());
}

// Does not look for an existing pair; FindMergeMatch has to have found none, live or deleted,
// before this is called.
int CDBJoinCategoryAssetTable::MergeAddRecord(CDBTableBase* source, INT64& newID, int)
{
    CDBTableManager* manager = GetManager();
    const INT64 category = manager->GetCategoryTable()->LookupMergeID(source->GetInt64("CAT_ID"));
    const INT64 asset = manager->GetAssetTable()->LookupMergeID(source->GetInt64("ASSET_ID"));
    // The translated pair goes into the new row before it is appended: one write.
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetInt64("CAT_ID", category);
    SetInt64("ASSET_ID", asset);
    SetInt("SORT_ORDER", source->GetInt("SORT_ORDER"));
    return CommitAppend("ID", &newID);
}
