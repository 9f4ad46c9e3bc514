/*
 * Stores activities, and the dated joins between an activity and an asset, as rows of two CodeBase
 * tables. Lookups of joins select a tag, seek a key, step through the equal keys and copy each row
 * into a new record for the caller's list. An append is started, filled and committed; an edit
 * locks its row, sets the columns, writes and takes the new stamp back into the record. ReadRecord
 * copies the current row, so the table must be positioned before it is called. In the walks a
 * negative result is an error, while any other result than r4success just ends them.
 */
#include "Common/catalog/ActivityTables.h"

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/TableManager.h"
#include "Platform/xbase/Data4.h"

#include <memory>

void CDBActivityTable::Columns(CDBFieldList& fields) const
{
    fields.Add("ACT_TYPE", 'I', 10);
    fields.Add("DESCR", 'C', 40);
    fields.Add("ACT_PLUGIN", 'C', 255);
    fields.Add("ACT_INFO", 'M', 0);
}

void CDBJoinActivityAssetTable::Columns(CDBFieldList& fields) const
{
    fields.Add("ACT_ID", 'B', 8);
    fields.Add("ASSET_ID", 'B', 8);
    fields.Add("ACT_DATE", '7', 8);
    fields.Add("ACT_INFO", 'M', 0);
}

void CDBJoinActivityAssetTable::Tags(CDBTagList& tags) const
{
    // This tag and the next also index deleted rows, so a walk along them has to test d4deleted.
    // The two after them filter deleted rows out, and their walks do without the test.
    tags.Add("ACT_ID_TAG", "ACT_ID");
    tags.Add("ASS_ID_TAG", "ASSET_ID");
    tags.Add("ACT_DT_TAG", "ACT_DATE", ".NOT. DELETED()");
    // Each ID is padded with zeros to 17 digits: activity 12 and asset 345 give fifteen zeros and
    // 12, then fourteen zeros and 345. The fixed width keeps the pair 1 and 23 apart from 12 and
    // 3. PairKey17 has to build the same text, or the seeks find nothing.
    tags.Add("AAJ_TAG", "STRZERO(ACT_ID,17)+STRZERO(ASSET_ID,17)", ".NOT. DELETED()");
}

int CDBJoinActivityAssetTable::DeleteRecordsForAsset(INT64 assetID)
{
    return DeleteRowsOfKey("ASS_ID_TAG", assetID, [] { return true; }, DB_NOT_FOUND);
}

// ---- activities ----------------------------------------------------------------------

int CDBActivityTable::ReadRecord(CDBActivityRec& record)
{
    record.ACT_ID = GetInt64("ACT_ID");
    record.ACT_TYPE = GetInt("ACT_TYPE");
    record.DESCR = GetString("DESCR");
    record.ACT_PLUGIN = GetString("ACT_PLUGIN");
    record.ACT_INFO = GetMemo("ACT_INFO");
    record.TS = RowStamp();
    return DB_OK;
}

namespace
{
// Shared by adding and editing, so that both store the same columns. ACT_ID and the stamp are not
// set here; they belong to the append and the stamped write.
void WriteActivityColumns(CDBTableBase& table, const CDBActivityRec& record)
{
    table.SetInt("ACT_TYPE", record.ACT_TYPE);
    table.SetString("DESCR", record.DESCR);
    table.SetString("ACT_PLUGIN", record.ACT_PLUGIN);
    table.SetMemo("ACT_INFO", record.ACT_INFO);
}
} // namespace

int CDBActivityTable::AddRecord(CDBActivityRec& record)
{
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    WriteActivityColumns(*this, record);
    return CommitAppend("ACT_ID", &record.ACT_ID, &record.TS);
}

int CDBActivityTable::GetRecordList(CollectionClass<CDBActivityRec>& list)
{
    return ListLiveRows(list, [this](CDBActivityRec& r) { ReadRecord(r); }, &CDBActivityRec::ACT_ID);
}

int CDBActivityTable::EditRecord(CDBActivityRec& record)
{
    // Goes on only if the row still carries the stamp the record was read with, so values based on
    // an old read do not replace newer ones.
    if (const int status = LockUnchanged(record.ACT_ID, record.TS); status != DB_OK)
        return status;
    WriteActivityColumns(*this, record);
    // Written before "TS" is read, so that the record holds the row's new stamp.
    return WriteStamped(record.TS);
}

// ---- joins of assets and activities -------------------------------------------------

int CDBJoinActivityAssetTable::ReadRecord(CDBJoinActivityAssetRec& record)
{
    record.ID = GetInt64("ID");
    record.ACT_ID = GetInt64("ACT_ID");
    record.ASSET_ID = GetInt64("ASSET_ID");
    record.ACT_DATE = GetDateTimeByName("ACT_DATE");
    record.ACT_INFO = GetMemo("ACT_INFO");
    record.TS = RowStamp();
    return DB_OK;
}

int CDBJoinActivityAssetTable::AddRecord(CDBJoinActivityAssetRec& record)
{
    CDBTableManager* manager = GetManager();
    // A join may have no asset (0 skips the test), but its activity must exist.
    if (record.ASSET_ID)
        if (const int status = manager->GetAssetTable()->RecordExists(record.ASSET_ID); status != DB_OK)
            return status;
    if (const int status = manager->GetActivityTable()->RecordExists(record.ACT_ID); status != DB_OK)
        return status;
    // Checked before the append starts, so that nothing is added.
    std::string text;
    if (const int dated = FormatDateTime(record.ACT_DATE, text); dated != DB_OK)
        return dated;
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetInt64("ACT_ID", record.ACT_ID);
    SetInt64("ASSET_ID", record.ASSET_ID);
    SetMemo("ACT_INFO", record.ACT_INFO);
    SetDateTimeByName("ACT_DATE", record.ACT_DATE);
    return CommitAppend("ID", &record.ID, &record.TS);
}

int CDBJoinActivityAssetTable::GetRecordCount(INT64 activityID, INT64 assetID, int& count)
{
    count = 0;
    if (!activityID || !assetID)
        return DB_BAD_ARGUMENT;
    if (!data)
        return NotOpen();
    if (!SelectTag("AAJ_TAG"))
        return DB_NO_TAG;
    const std::string key = PairKey17(activityID, assetID);
    int rc = SeekKey(key);
    // A pair without joins is a count of 0 and no error; only a negative result is a failure.
    if (rc != r4success)
        return rc < 0 ? MapResult(rc) : DB_OK;
    for (; rc == r4success; rc = SeekNextKey(key))
        ++count;
    return rc < 0 ? MapResult(rc) : DB_OK;
}

int CDBJoinActivityAssetTable::GetRecordByID(INT64 id, CDBJoinActivityAssetRec& record)
{
    if (const int found = SeekLiveID(id); found != DB_OK)
        return found;
    return ReadRecord(record);
}

int CDBJoinActivityAssetTable::ListByKey(const char* tag, const char* column, INT64 id,
                                         CollectionClass<CDBJoinActivityAssetRec>& list)
{
    if (!data)
        return NotOpen();
    if (!SelectTag(tag))
        return DB_NO_TAG;
    int rc = SeekDouble(id);
    // Stops at the first row whose column no longer holds the ID, even if the seek itself
    // succeeded.
    for (; rc == r4success && GetInt64(column) == id; rc = SeekNextDouble(id))
    {
        if (d4deleted(data))
            continue;
        auto* record = new CDBJoinActivityAssetRec;
        ReadRecord(*record);
        // The list owns the record once Add accepts it; a refused one still belongs to this loop.
        if (!list.Add(record->ID, record))
            delete record;
    }
    return rc < 0 ? MapResult(rc) : DB_OK;
}

int CDBJoinActivityAssetTable::GetRecordListByActivity(INT64 activityID,
                                                       CollectionClass<CDBJoinActivityAssetRec>& list)
{
    return ListByKey("ACT_ID_TAG", "ACT_ID", activityID, list);
}

int CDBJoinActivityAssetTable::GetRecordListByAsset(INT64 assetID, CollectionClass<CDBJoinActivityAssetRec>& list)
{
    return ListByKey("ASS_ID_TAG", "ASSET_ID", assetID, list);
}

int CDBJoinActivityAssetTable::GetRecordList(CollectionClass<CDBJoinActivityAssetRec>& list)
{
    return ListLiveRows(list, [this](CDBJoinActivityAssetRec& r) { ReadRecord(r); }, &CDBJoinActivityAssetRec::ID);
}

int CDBJoinActivityAssetTable::EditRecord(CDBJoinActivityAssetRec& record)
{
    if (const int found = SeekLiveID(record.ID); found != DB_OK)
        return found;
    if (const int locked = LockRecord(d4recNo(data)); locked != DB_OK)
        return locked;
    // Read again under the lock, so the edit starts from the row as it is stored now. Unlike the
    // activity's EditRecord, this one does not compare the record's stamp.
    d4refreshRecord(data);
    SetInt64("ACT_ID", record.ACT_ID);
    SetInt64("ASSET_ID", record.ASSET_ID);
    SetMemo("ACT_INFO", record.ACT_INFO);
    // The IDs and the memo are already changed in the row buffer at this point, so a refused date
    // must skip the write and drop them as well.
    int status = SetDateTimeByName("ACT_DATE", record.ACT_DATE);
    if (status == DB_OK)
        status = WriteCurrentRecord();
    else
        d4refreshRecord(data); // the row keeps its earlier values
    // Taken before the lock is released, so that it is the stamp of this write and not of a later
    // one.
    if (status == DB_OK)
        record.TS = RowStamp();
    return UnlockTable(status);
}

int CDBJoinActivityAssetTable::DeleteRecordsForActivity(INT64 activityID)
{
    return DeleteRowsOfKey("ACT_ID_TAG", activityID, [] { return true; }, DB_NOT_FOUND);
}

int CDBJoinActivityAssetTable::GetActivityDateCount(CDBDateCountMap& counts)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("ACT_DT_TAG"))
        return DB_NO_TAG;
    std::unique_ptr<CDBDateCountRec> group;
    // Passes the open group to counts; the unique_ptr lets go only after Add has accepted the
    // pointer, so the group has one owner throughout.
    auto hand = [&] {
        const CDBTimestamp key = group->Day;
        if (!counts.Add(key, group.get()))
            return; // a month already handed keeps its first group
        group.release();
    };
    int rc = d4top(data);
    for (; rc == r4success; rc = d4skip(data, 1))
    {
        const CDBTimestamp date = GetDateTimeByName("ACT_DATE");
        // The tag sorts by date, so rows of one month are adjacent and a change of month closes
        // the group. With counts empty at the start, joins of 3 March, 20 March and 2 April give a
        // group with Day 3 March and two assets added, then one with Day 2 April and one.
        if (group && CompareFileTimes(group->Day, date, COMPARE_MONTH) != 0)
            hand();
        if (!group)
        {
            group = std::make_unique<CDBDateCountRec>();
            group->Day = date;
        }
        group->AssetIDs.Add(GetInt64("ASSET_ID"));
    }
    if (rc < 0)
        return MapResult(rc);
    // The loop hands a group over only when a later month turns up, so the last one is still open
    // here. A table without live rows has no group at all.
    if (group && group->AssetIDs.GetCount())
        hand();
    return DB_OK;
}

int CDBJoinActivityAssetTable::GetRecordListByPair(INT64 activityID, INT64 assetID,
                                                   CollectionClass<CDBJoinActivityAssetRec>& list)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("AAJ_TAG"))
        return DB_NO_TAG;
    const std::string key = PairKey17(activityID, assetID);
    int rc = SeekKey(key);
    // Unlike GetRecordCount, this answers DB_NOT_FOUND for a pair without joins.
    if (rc != r4success)
        return rc < 0 ? MapResult(rc) : DB_NOT_FOUND;
    for (; rc == r4success; rc = SeekNextKey(key))
    {
        auto* record = new CDBJoinActivityAssetRec;
        ReadRecord(*record);
        if (!list.Add(record->ID, record))
            delete record;
    }
    return rc < 0 ? MapResult(rc) : DB_OK;
}
