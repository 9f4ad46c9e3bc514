/*
 * Stores sync devices and the joins that tie a device to an asset, and merges both from another
 * catalog. Rows are read into records and written from them through the shared steps of
 * CDBTableBase. A merge runs over the devices first: it leaves a map from source device to new
 * device, and the merge of the joins reads that map to choose its rows and renumber them. Joins
 * also take their asset numbers from the asset table's map, so that table must be merged before
 * them as well.
 */
#include "Common/catalog/SyncDeviceTables.h"

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/CatalogLock.h"
#include "Common/catalog/TableManager.h"
#include "Platform/xbase/Data4.h"

#include <vector>

// Neither SYNCDEV_ID nor TS is listed, though ReadRecord reads both: CreateTableFile appends a key
// column and TS to a list like this one.
void CDBSyncDeviceTable::Columns(CDBFieldList& fields) const
{
    fields.Add("NAME", 'C', 80);
    fields.Add("DEV_IDENT", 'C', 40);
    fields.Add("IS_PUSH", 'I', 4);
    fields.Add("IS_PULL", 'I', 4);
    fields.Add("LSYNC_INFO", 'C', 40);
    fields.Add("SYNC_RULES", 'X', 0);
    // Holds the byte length of SYNC_RULES, which ReadRecord needs to cut the memo to size.
    fields.Add("SYNC_RSIZE", 'I', 10);
}

void CDBSyncDeviceTable::Tags(CDBTagList& tags) const { tags.Add("SYD_IF_TAG", "DEV_IDENT"); }

void CDBJoinSyncDeviceAssetTable::Columns(CDBFieldList& fields) const
{
    fields.Add("SYNCDEV_ID", 'B', 8);
    fields.Add("ASSET_ID", 'B', 8);
    fields.Add("FOLDER_ID", 'B', 8);
    fields.Add("IS_DELETED", 'I', 4);
    fields.Add("DEVFILEPTH", 'M', 0);
    fields.Add("DEVFILEDTE", '7', 8);
}

void CDBJoinSyncDeviceAssetTable::Tags(CDBTagList& tags) const
{
    tags.Add("SYD_ID_TAG", "SYNCDEV_ID");
    tags.Add("ASS_ID_TAG", "ASSET_ID");
    // The expression must give the same text as PairKey17: device 5 and asset 12 make
    // 00000000000000005 followed by 00000000000000012, 34 characters. The filter keeps deleted
    // rows out, so a pair whose join was deleted can be joined again.
    tags.Add("SAJ_TAG", "STRZERO(SYNCDEV_ID,17)+STRZERO(ASSET_ID,17)", ".NOT. DELETED()");
}

namespace
{
// Upper-cased, quoted and padded: a whole-text comparison with a column of
// that width (the engine's "=" alone is a prefix test).
std::string PaddedUpper(const CString& text, int width)
{
    // With a width of 4, "ab" becomes "AB" and two spaces, which differs from "ABC" and one space
    // at the third character; unpadded it would match as a prefix.
    return "PADR(UPPER(" + QuoteLiteral(text.GetString()) + ")," + std::to_string(width) + ")";
}
} // namespace

// ---- devices -------------------------------------------------------------------------

namespace
{
// Shared by AddRecord and EditRecord so that both store the same columns. The key and the stamp
// are left out: they are not the caller's to change in an edit.
void WriteDeviceColumns(CDBTableBase& table, const CDBSyncDeviceRec& record)
{
    table.SetString("NAME", record.NAME);
    table.SetString("DEV_IDENT", record.DEV_IDENT);
    table.SetInt("IS_PUSH", record.IS_PUSH);
    table.SetInt("IS_PULL", record.IS_PULL);
    table.SetString("LSYNC_INFO", record.LSYNC_INFO);
    table.SetInt("SYNC_RSIZE", int(record.GetSyncRulesSize()));
    table.SetMemoBytes("SYNC_RULES", record.GetSyncRules(), record.GetSyncRulesSize());
}
} // namespace

int CDBSyncDeviceTable::ReadRecord(CDBSyncDeviceRec& record)
{
    record.SYNCDEV_ID = GetInt64("SYNCDEV_ID");
    record.NAME = GetString("NAME");
    record.DEV_IDENT = GetString("DEV_IDENT");
    record.IS_PUSH = BYTE(GetInt("IS_PUSH"));
    record.IS_PULL = BYTE(GetInt("IS_PULL"));
    record.LSYNC_INFO = GetString("LSYNC_INFO");
    const std::string rules = GetMemoBytes("SYNC_RULES");
    // The smaller of the memo's length and the stored size counts, and a negative size counts as
    // 0. A memo of 10 bytes with a size of 6 gives 6 bytes, with a size of 20 it gives 10, so
    // nothing past the memo is read.
    const std::size_t size = std::min(rules.size(), std::size_t(std::max(0, GetInt("SYNC_RSIZE"))));
    record.SetSyncRules(reinterpret_cast<const BYTE*>(rules.data()), DWORD(size));
    record.TS = RowStamp();
    return DB_OK;
}

int CDBSyncDeviceTable::AddRecord(CDBSyncDeviceRec& record)
{
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    WriteDeviceColumns(*this, record);
    // With the numbering off the engine gives the row no key, so the record's own is stored.
    if (IsAutoIncrementDisabled())
        SetInt64("SYNCDEV_ID", record.SYNCDEV_ID);
    return CommitAppend("SYNCDEV_ID", &record.SYNCDEV_ID, &record.TS);
}

int CDBSyncDeviceTable::GetRecordList(CollectionClass<CDBSyncDeviceRec>& list)
{
    return ListLiveRows(list, [this](CDBSyncDeviceRec& r) { ReadRecord(r); }, &CDBSyncDeviceRec::SYNCDEV_ID);
}

int CDBSyncDeviceTable::EditRecord(CDBSyncDeviceRec& record)
{
    // From here on the row is locked. WriteStamped releases it, so no return may be put between
    // the two.
    if (const int status = LockUnchanged(record.SYNCDEV_ID, record.TS); status != DB_OK)
        return status;
    WriteDeviceColumns(*this, record);
    // Written before "TS" is read, so that the record holds the row's new stamp.
    return WriteStamped(record.TS);
}

// Copies over the devices that are not known here and fills the ID map that the merge of the joins
// depends on. The map must stay as it is until that merge has run, since the next ClearMergeIDs
// empties it.
int CDBSyncDeviceTable::MergeFrom(CDBTableBase* source, int mode, IProgress* progress)
{
    ReportTableProgress(progress);
    ClearMergeIDs();
    if (!source || !source->GetData())
        return source ? source->NotOpen() : DB_TABLE_NOT_OPEN;
    DATA4* from = source->GetData();
    // The tag of live keys gives the walk its order and keeps deleted source rows out of it.
    if (!source->SelectTag("ID_ND_TAG"))
        return DB_NO_TAG;
    int rc = d4top(from);
    for (; rc == r4success; rc = d4skip(from, 1))
    {
        if (d4deleted(from))
            continue;
        int found = 0;
        INT64 sourceID = 0, targetID = 0;
        int status = FindMergeMatch(source, found, sourceID, targetID);
        // A device known here keeps its joins here: its own are not merged.
        if (status == DB_OK && found)
            targetID = 0;
        else if (status == DB_OK)
            status = MergeAddRecord(source, targetID, mode);
        // A row that cannot be merged this way is passed over and gets no entry in the map, so its
        // joins are left out too.
        if (status == DB_NOT_SUPPORTED)
            continue;
        if (status != DB_OK)
            return status;
        // Source device 3, known here, is mapped to 0 and its joins are skipped. If source device
        // 4 is added and MergeAddRecord gives back 9, it is mapped to 9 and its joins follow it.
        InsertMergeID(sourceID, targetID);
    }
    // The end of the source is a positive code and a good end; a negative one is an engine
    // failure.
    return rc < 0 ? MapResult(rc) : DB_OK;
}

// Two devices are the same when their DEV_IDENT agrees without regard to case; the name plays no
// part.
int CDBSyncDeviceTable::FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID)
{
    found = 0;
    sourceID = source->GetInt64("SYNCDEV_ID");
    const std::string filter =
        "UPPER(DEV_IDENT) = " + PaddedUpper(source->GetString("DEV_IDENT"), 80) + " .AND. .NOT. DELETED()";
    const int status = QueryFirst(filter, found);
    // Reads the row on which the query left this table, so nothing may move the table in between.
    if (status == DB_OK && found)
        targetID = GetInt64("SYNCDEV_ID");
    return status;
}

// ---- joins of devices and assets ----------------------------------------------------

int CDBJoinSyncDeviceAssetTable::ReadRecord(CDBJoinSyncDeviceAssetRec& record)
{
    record.ID = GetInt64("ID");
    record.SYNCDEV_ID = GetInt64("SYNCDEV_ID");
    record.ASSET_ID = GetInt64("ASSET_ID");
    record.IS_DELETED = BYTE(GetInt("IS_DELETED"));
    record.DEVFILEPTH = GetMemo("DEVFILEPTH");
    record.DEVFILEDTE = GetDateTimeByName("DEVFILEDTE");
    record.TS = RowStamp();
    return DB_OK;
}

// Only live joins count, as SAJ_TAG holds no others. The search selects that tag and moves the
// table, so a caller must not rely on its earlier row.
int CDBJoinSyncDeviceAssetTable::DoesRecordExist(INT64 deviceID, INT64 assetID, int& exists)
{
    exists = 0;
    if (!data)
        return NotOpen();
    if (!SelectTag("SAJ_TAG"))
        return DB_NO_TAG;
    const int rc = SeekKey(PairKey17(deviceID, assetID));
    if (rc < 0)
        return MapResult(rc);
    exists = rc == r4success ? 1 : 0;
    return DB_OK;
}

int CDBJoinSyncDeviceAssetTable::AddRecord(CDBJoinSyncDeviceAssetRec& record)
{
    CDBTableManager* manager = GetManager();
    // Looked for and added under one lock: a pair is never joined twice.
    CDBCatalogLock::Hold hold(AddLock());
    // A join without an asset, ASSET_ID 0, is tested neither for a pair nor for the asset, so one
    // device can have several of them. MergeAddRecord makes such joins when the asset has no entry
    // in the merge map.
    if (record.ASSET_ID)
    {
        int exists = 0;
        if (const int status = DoesRecordExist(record.SYNCDEV_ID, record.ASSET_ID, exists); status != DB_OK)
            return status;
        if (exists)
            return DB_EXISTS;
        // Answers DB_REFERENCE_MISSING for an asset that is not live here, which keeps joins to
        // missing assets out.
        if (const int status = manager->GetAssetTable()->RecordExists(record.ASSET_ID); status != DB_OK)
            return status;
    }
    if (const int status = manager->GetSyncDeviceTable()->RecordExists(record.SYNCDEV_ID); status != DB_OK)
        return status;
    // Checked before the append starts, so that nothing is added.
    std::string text;
    if (const int dated = FormatDateTime(record.DEVFILEDTE, text); dated != DB_OK)
        return dated;
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetInt64("SYNCDEV_ID", record.SYNCDEV_ID);
    SetInt64("ASSET_ID", record.ASSET_ID);
    SetInt("IS_DELETED", record.IS_DELETED);
    SetMemo("DEVFILEPTH", record.DEVFILEPTH);
    SetDateTimeByName("DEVFILEDTE", record.DEVFILEDTE);
    return CommitAppend("ID", &record.ID, &record.TS);
}

int CDBJoinSyncDeviceAssetTable::GetRecordByID(INT64 id, CDBJoinSyncDeviceAssetRec& record)
{
    if (const int found = SeekLiveID(id); found != DB_OK)
        return found;
    return ReadRecord(record);
}

// The pair of device and asset names the row and cannot be changed here. Unlike the edit of a
// device this one compares no stamps, so the later of two writers wins.
int CDBJoinSyncDeviceAssetTable::EditRecord(CDBJoinSyncDeviceAssetRec& record)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("SAJ_TAG"))
        return DB_NO_TAG;
    const int rc = SeekKey(PairKey17(record.SYNCDEV_ID, record.ASSET_ID));
    if (rc != r4success)
        return rc < 0 ? MapResult(rc) : DB_NOT_FOUND;
    if (const int locked = LockRecord(d4recNo(data)); locked != DB_OK)
        return locked;
    // Read again under the lock, since another connection may have written the row after the seek.
    // The columns not set below are then written back as they now stand.
    d4refreshRecord(data);
    SetInt("IS_DELETED", record.IS_DELETED);
    SetMemo("DEVFILEPTH", record.DEVFILEPTH);
    int status = SetDateTimeByName("DEVFILEDTE", record.DEVFILEDTE);
    if (status == DB_OK)
        status = WriteCurrentRecord();
    else
        d4refreshRecord(data); // the row keeps its earlier values
    if (status == DB_OK)
    {
        // The ID and stamp are given back because the caller may have known only the pair.
        record.ID = GetInt64("ID");
        record.TS = RowStamp();
    }
    // The unlock's answer counts too: a row not released is a failure.
    return UnlockTable(status);
}

int CDBJoinSyncDeviceAssetTable::GetRecordListByDevice(INT64 deviceID, int onlyMarked,
                                                       CollectionClass<CDBJoinSyncDeviceAssetRec>& list)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("SYD_ID_TAG"))
        return DB_NO_TAG;
    int rc = SeekDouble(deviceID);
    for (; rc == r4success; rc = SeekNextDouble(deviceID))
    {
        // SYD_ID_TAG has no filter, so deleted rows turn up in the walk and are passed over here.
        // With onlyMarked set, rows whose IS_DELETED is not 1 are passed over too.
        if (d4deleted(data) || (onlyMarked && GetInt("IS_DELETED") != 1))
            continue;
        auto* record = new CDBJoinSyncDeviceAssetRec;
        ReadRecord(*record);
        // The list owns the record only once Add has taken it; a refused one is still ours to
        // free.
        if (!list.Add(record->ID, record))
            delete record;
    }
    return rc < 0 ? MapResult(rc) : DB_OK;
}

int CDBJoinSyncDeviceAssetTable::DeleteRecordsForDevice(INT64 deviceID)
{
    return DeleteRowsOfKey("SYD_ID_TAG", deviceID, [] { return true; }, DB_NOT_FOUND);
}

int CDBJoinSyncDeviceAssetTable::DeleteRecordsMarkedForDeletion(INT64 deviceID)
{
    // Takes only the rows that MarkDeletedForAsset or an edit has set to 1; the device's other
    // joins stay.
    return DeleteRowsOfKey("SYD_ID_TAG", deviceID, [this] { return GetInt("IS_DELETED") == 1; }, DB_OK);
}

// Needs the maps of the device and asset merges, which must have run before. With an empty device
// map MergeFilter turns every row away and nothing is added.
int CDBJoinSyncDeviceAssetTable::MergeFrom(CDBTableBase* source, int mode, IProgress* progress)
{
    ReportTableProgress(progress);
    ClearMergeIDs();
    if (!source || !source->GetData())
        return source ? source->NotOpen() : DB_TABLE_NOT_OPEN;
    DATA4* from = source->GetData();
    if (!source->SelectTag("ID_ND_TAG"))
        return DB_NO_TAG;
    int rc = d4top(from);
    for (; rc == r4success; rc = d4skip(from, 1))
    {
        if (d4deleted(from))
            continue;
        int include = 0;
        if (const int status = MergeFilter(source, include); status != DB_OK)
            return status;
        if (!include)
            continue;
        int found = 0;
        INT64 sourceID = 0, targetID = 0;
        int status = FindMergeMatch(source, found, sourceID, targetID);
        // A join already here is left as it is, and its source ID gets no entry in the map.
        if (status == DB_OK && found)
            continue;
        if (status == DB_OK)
            status = MergeAddRecord(source, targetID, mode);
        if (status == DB_NOT_SUPPORTED)
            continue;
        if (status != DB_OK)
            return status;
        InsertMergeID(sourceID, targetID);
    }
    return rc < 0 ? MapResult(rc) : DB_OK;
}

int CDBJoinSyncDeviceAssetTable::MergeFilter(CDBTableBase* source, int& include)
{
    // Only a device added by this merge maps above 0. A device known here maps to 0, one without
    // an entry reads as 0, and a skipped one may be -1; their joins stay out.
    include = GetManager()->GetSyncDeviceTable()->LookupMergeID(source->GetInt64("SYNCDEV_ID")) > 0 ? 1 : 0;
    return DB_OK;
}

int CDBJoinSyncDeviceAssetTable::FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID,
                                                INT64& targetID)
{
    found = 0;
    targetID = 0;
    sourceID = source->GetInt64("ID");
    // The filter runs on this table, so it needs the device's number here and not the source's.
    const INT64 device = GetManager()->GetSyncDeviceTable()->LookupMergeID(source->GetInt64("SYNCDEV_ID"));
    // The whole path without case: "=" on texts is a prefix test, so it is
    // asked both ways round.
    const std::string path = "UPPER(" + QuoteLiteral(source->GetMemo("DEVFILEPTH").GetString()) + ")";
    // A stored "A/B/C" begins with "A/B", so one of the two tests alone would take them for the
    // same path; the other way round fails, and only equal paths pass both.
    const std::string filter = "UPPER(DEVFILEPTH) = " + path + " .AND. " + path + " = UPPER(DEVFILEPTH) .AND. SYNCDEV_ID = " +
                               std::to_string(device) + " .AND. .NOT. DELETED()";
    const int status = QueryFirst(filter, found);
    if (status == DB_OK && found)
        targetID = GetInt64("ID");
    return status;
}

int CDBJoinSyncDeviceAssetTable::MergeAddRecord(CDBTableBase* source, INT64& newID, int)
{
    CDBJoinSyncDeviceAssetRec record;
    // The source must be a table of this same class, since its rows are read with this class's
    // ReadRecord.
    static_cast<CDBJoinSyncDeviceAssetTable*>(source)->ReadRecord(record);
    CDBTableManager* manager = GetManager();
    // Both numbers change from the source's to this catalog's. An asset with no entry in the map
    // becomes 0, and the join is then added without an asset.
    if (record.ASSET_ID)
        record.ASSET_ID = manager->GetAssetTable()->LookupMergeID(record.ASSET_ID);
    record.SYNCDEV_ID = manager->GetSyncDeviceTable()->LookupMergeID(record.SYNCDEV_ID);
    const int status = AddRecord(record);
    // A join that cannot be added here (an existing pair, a missing asset or
    // device, a bad date) is left out; engine failures are answered.
    if (status != DB_OK && status != DB_EXISTS && status != DB_REFERENCE_MISSING && status != DB_DATE_RANGE)
        return status;
    newID = GetInt64("ID");
    return DB_OK;
}

// Marks the joins of an asset without deleting them: the rows stay listed for their devices until
// DeleteRecordsMarkedForDeletion removes them.
int CDBJoinSyncDeviceAssetTable::MarkDeletedForAsset(INT64 assetID)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("ASS_ID_TAG"))
        return DB_NO_TAG;
    // The row numbers are gathered before the first write, because going to a row and writing it
    // moves the table, and the walk by key depends on its place.
    std::vector<long> rows;
    int rc = SeekDouble(assetID);
    for (; rc == r4success; rc = SeekNextDouble(assetID))
        if (!d4deleted(data))
            rows.push_back(d4recNo(data));
    if (rc < 0)
        return MapResult(rc);
    int status = DB_OK;
    for (long row : rows)
    {
        if ((status = MapResult(d4go(data, row))) != DB_OK || (status = LockRecord(row)) != DB_OK)
            break;
        SetInt("IS_DELETED", 1);
        if ((status = WriteCurrentRecord()) != DB_OK)
            break;
    }
    // Reached after a failure as well, so that the locks are released. Rows marked before the
    // failure stay marked.
    return UnlockTable(status);
}
