/*
 * Stores a description and an optional asset for a calendar date, with at most one live row per
 * date. A single row is found by ID or through DATE_TAG; the search leaves the table standing on
 * it and ReadRecord then copies it out, so finding must come before reading. When an image is
 * wanted, FillThumbnail adds a picture from the thumbnail tables, if need be that of another asset
 * of the day. A merge sends the source's rows through the same update by date that overwrites or
 * adds a single row.
 */
#include "Common/catalog/DateInfoTable.h"

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/ThumbTables.h"
#include "Platform/xbase/Data4.h"

void CDBDateInfoTable::Columns(CDBFieldList& fields) const
{
    fields.Add("DATEINFDTE", 'D', 8);
    fields.Add("DESC", 'C', 255);
    fields.Add("ASSET_ID", 'B', 8);
}

void CDBDateInfoTable::Tags(CDBTagList& tags) const
{
    // The filter takes deleted rows out of the unique tag, so a date whose row was deleted can be
    // added again without a clash.
    tags.Add("DATE_TAG", "DATEINFDTE", ".NOT. DELETED()", r4unique);
    tags.Add("ASS_ID_TAG", "ASSET_ID");
}

// Sets ASSET_ID to 0, the value for no asset, in the rows that name this asset; the rows keep
// their date and description. An asset that no row names gives DB_OK.
int CDBDateInfoTable::ClearAssetReferences(INT64 assetID)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("ASS_ID_TAG"))
        return DB_NO_TAG;
    int rc = SeekDouble(assetID);
    if (rc != r4success)
        return rc < 0 ? MapResult(rc) : DB_OK;
    // Clearing the column moves the row out of the asset's run of the tag,
    // so the next row of the asset is sought again from the top each time.
    int status = DB_OK;
    while (rc == r4success)
    {
        if ((status = LockRecord(d4recNo(data))) != DB_OK)
            break;
        SetInt64("ASSET_ID", 0);
        status = WriteCurrentRecord();
        // The unlock runs after a failed write too, and its result decides whether the loop goes
        // on.
        status = UnlockTable(status);
        if (status != DB_OK)
            break;
        rc = SeekDouble(assetID);
        if (rc < 0)
            status = MapResult(rc);
    }
    return status;
}

// Copies the row the table stands on, so the caller must have positioned it. Without wantImage the
// record's thumbnail members are left untouched and the result is DB_OK.
int CDBDateInfoTable::ReadRecord(CDBDateInfoRec& record, const DateInfoFillOptions& options)
{
    record.DATEINFOID = GetInt64("DATEINFOID");
    record.DATEINFDTE.FromText(Widen(GetStringA("DATEINFDTE")).GetString());
    record.DESC = GetString("DESC");
    record.ASSET_ID = GetInt64("ASSET_ID");
    record.TS = RowStamp();
    record.IsNew = 0;
    return options.wantImage ? FillThumbnail(record, options) : DB_OK;
}

int CDBDateInfoTable::GetRecordByID(INT64 id, CDBDateInfoRec& record, const DateInfoFillOptions& options)
{
    if (const int found = SeekLiveID(id); found != DB_OK)
        return found;
    return ReadRecord(record, options);
}

int CDBDateInfoTable::GetRecordByDate(const CDBDate& date, CDBDateInfoRec& record, const DateInfoFillOptions& options)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("DATE_TAG"))
        return DB_NO_TAG;
    // Zero means the exact date was found, a negative result is an error, and a positive one only
    // says that the key is missing.
    const int rc = SeekKey(date.ToText());
    if (rc != r4success)
        return rc < 0 ? MapResult(rc) : DB_NOT_FOUND;
    return ReadRecord(record, options);
}

// Fills the list by ID. A record belongs to the list once Add accepts it and is deleted here
// otherwise; those added before a failure stay in the list.
int CDBDateInfoTable::GetRecordList(CollectionClass<CDBDateInfoRec>& list, const DateInfoFillOptions& options)
{
    int status = DB_OK;
    const int walked = ForEachLiveRow([&] {
        auto* record = new CDBDateInfoRec;
        if ((status = ReadRecord(*record, options)) != DB_OK)
        {
            delete record;
            return false;
        }
        if (!list.Add(record->DATEINFOID, record))
        {
            delete record;
            status = DB_DUPLICATE_KEY;
            return false;
        }
        return true;
    });
    // An error of the walk itself comes first; otherwise status tells whether the callback stopped
    // it, and why.
    return walked != DB_OK ? walked : status;
}

int CDBDateInfoTable::GetRecordListByDate(CDBDateInfoRecMapByDate& list, const DateInfoFillOptions& options)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("DATE_TAG"))
        return DB_NO_TAG;
    // Walking DATE_TAG gives the rows in date order and leaves out deleted ones through the tag's
    // filter. An empty table ends the loop at once with a positive rc, which counts as success.
    int rc = d4top(data);
    for (; rc == r4success; rc = d4skip(data, 1))
    {
        auto* record = new CDBDateInfoRec;
        if (const int status = ReadRecord(*record, options); status != DB_OK)
        {
            delete record;
            return status;
        }
        if (!list.Add(record->DATEINFDTE, record))
        {
            delete record;
            return DB_DUPLICATE_KEY;
        }
    }
    return rc < 0 ? MapResult(rc) : DB_OK;
}

int CDBDateInfoTable::AddRecord(CDBDateInfoRec& record)
{
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetStringA("DATEINFDTE", record.DATEINFDTE.ToText());
    SetString("DESC", record.DESC);
    SetInt64("ASSET_ID", record.ASSET_ID);
    const int status = CommitAppend("DATEINFOID", &record.DATEINFOID, &record.TS);
    if (status == DB_OK)
        record.IsNew = 0;
    return status;
}

// The stamp the caller read earlier goes to LockUnchanged together with the ID, and nothing is
// written unless that succeeds.
int CDBDateInfoTable::EditRecord(CDBDateInfoRec& record)
{
    if (const int status = LockUnchanged(record.DATEINFOID, record.TS); status != DB_OK)
        return status;
    SetStringA("DATEINFDTE", record.DATEINFDTE.ToText());
    SetString("DESC", record.DESC);
    SetInt64("ASSET_ID", record.ASSET_ID);
    const int status = WriteStamped(record.TS);
    if (status == DB_OK)
        record.IsNew = 0;
    return status;
}

// The date alone picks the row. A match has its description and asset overwritten without
// comparing stamps, so the last writer wins; without a match the record is added or DB_NOT_FOUND
// returned, as addIfMissing says.
int CDBDateInfoTable::UpdateRecordByDate(CDBDateInfoRec& record, int addIfMissing)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("DATE_TAG"))
        return DB_NO_TAG;
    const int rc = SeekKey(record.DATEINFDTE.ToText());
    if (rc < 0)
        return MapResult(rc);
    if (rc != r4success)
        return addIfMissing ? AddRecord(record) : DB_NOT_FOUND;
    if (const int locked = LockRecord(d4recNo(data)); locked != DB_OK)
        return locked;
    SetString("DESC", record.DESC);
    SetInt64("ASSET_ID", record.ASSET_ID);
    int status = WriteCurrentRecord();
    if (status == DB_OK)
    {
        // The caller's record may carry no ID or, in a merge, the ID from the source table, so the
        // ID and stamp of the row really written replace them before the lock is released.
        record.DATEINFOID = GetInt64("DATEINFOID");
        record.TS = RowStamp();
        record.IsNew = 0;
    }
    return UnlockTable(status);
}

int CDBDateInfoTable::DeleteRecordByDate(const CDBDate& date)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("DATE_TAG"))
        return DB_NO_TAG;
    const int rc = SeekKey(date.ToText());
    if (rc != r4success)
        return rc < 0 ? MapResult(rc) : DB_NOT_FOUND;
    return DeleteRecord(GetInt64("DATEINFOID"));
}

// Tries the row's own asset first and then, if searchAssets is set, the assets of that day.
// Finding no picture is no error: the result is DB_OK and NoThumbnail stays 1.
int CDBDateInfoTable::FillThumbnail(CDBDateInfoRec& record, const DateInfoFillOptions& options)
{
    record.NoThumbnail = 1;
    record.ThumbWidth = record.ThumbHeight = 0;
    record.FreeThumbnail();
    CDBTableManager* manager = GetManager();
    // Either table may be null; take passes over such an entry.
    CDBThumbTable* tables[2] = {manager->GetThumbTables().Find(1), manager->GetThumbTables().Find(2)};
    // The thumbnail of an asset from definition 1, else 2: 1017 when neither has one.
    auto take = [&](INT64 asset, bool withImage) {
        for (int d = 0; d < 2; ++d)
        {
            if (!tables[d])
                continue;
            if (!withImage)
            {
                int exists = 0;
                if (const int status = tables[d]->DoesThumbnailExist(asset, exists); status != DB_OK)
                    return status;
                // The lambda's return type is deduced, so its returns must agree on int, hence the
                // cast.
                if (exists)
                    return int(DB_OK);
                continue;
            }
            CDBThumbnailRec thumb;
            const int status = tables[d]->GetRecordByAssetID(asset, thumb);
            if (status == DB_NOT_FOUND)
                continue;
            if (status != DB_OK)
                return status;
            record.ThumbWidth = DWORD(thumb.WIDTH);
            record.ThumbHeight = DWORD(thumb.HEIGHT);
            record.SetThumbnail(thumb.GetData(), thumb.GetLength());
            record.FromThumbDefn1 = d == 0 ? 1 : 0;
            return int(DB_OK);
        }
        return int(DB_NOT_FOUND);
    };
    if (record.ASSET_ID)
    {
        const int status = take(record.ASSET_ID, true);
        if (status == DB_OK)
        {
            // Zero says the picture is that of the row's own ASSET_ID; the search below stores the
            // ID of the asset it took the picture from.
            record.ThumbAssetID = 0;
            record.NoThumbnail = 0;
            return DB_OK;
        }
        if (status != DB_NOT_FOUND)
            return status;
    }
    if (!options.searchAssets)
        return DB_OK;
    // The first asset of the day that has a thumbnail.
    CDBAssetTable::DateFilter filter;
    CDBFieldSetFieldRec field;
    std::string column = "FTMODIFIED";
    // When the chosen field can't be read, the search quietly falls back to FTMODIFIED.
    if (options.dateFieldID && manager->GetFieldSetFieldTable()->GetRecordByID(options.dateFieldID, field) == DB_OK)
        column = field.COL_NAME;
    // The filter points into column's buffer, so column must stay alive and unchanged until
    // GetAssetsOnDate returns.
    filter.column = column.c_str();
    filter.assetTypes = options.assetTypes;
    filter.assetTypeCount = options.assetTypes ? options.assetTypeFlag : 0;
    CDBIDVector ids;
    if (const int status = manager->GetAssetTable()->GetAssetsOnDate(filter, record.DATEINFDTE, ids); status != DB_OK)
        return status;
    for (INT64 asset : ids.Ids())
    {
        const int status = take(asset, options.wantImage != 0);
        if (status == DB_NOT_FOUND)
            continue;
        if (status != DB_OK)
            return status;
        record.ThumbAssetID = asset;
        record.NoThumbnail = 0;
        break;
    }
    return DB_OK;
}

// Merges by date: a source row replaces the description and asset of the row with the same date
// here, or is added. The source must really be a CDBDateInfoTable, as the cast doesn't check it.
// Rows merged before an error stay merged.
int CDBDateInfoTable::MergeFrom(CDBTableBase* source, int, IProgress* progress)
{
    ReportTableProgress(progress);
    ClearMergeIDs();
    if (!source || !source->GetData())
        return source ? source->NotOpen() : DB_TABLE_NOT_OPEN;
    auto* theirs = static_cast<CDBDateInfoTable*>(source);
    DATA4* from = theirs->GetData();
    if (!theirs->SelectTag("DATE_TAG"))
        return DB_NO_TAG;
    std::vector<long> rows;
    int rc = d4top(from);
    for (; rc == r4success; rc = d4skip(from, 1))
        if (!d4deleted(from))
            rows.push_back(d4recNo(from));
    if (rc < 0)
        return theirs->MapResult(rc);
    CDBAssetTable* assets = GetManager()->GetAssetTable();
    for (long row : rows)
    {
        if (const int moved = theirs->MapResult(d4go(from, row)); moved != DB_OK)
            return moved;
        CDBDateInfoRec record;
        theirs->ReadRecord(record, DateInfoFillOptions{});
        // An asset ID of the source means nothing in this catalog, so the asset table translates
        // it. A negative answer becomes 0, which keeps the date and its text but drops the asset.
        if (record.ASSET_ID)
            record.ASSET_ID = std::max<INT64>(0, assets->LookupMergeID(record.ASSET_ID));
        if (const int status = UpdateRecordByDate(record, 1); status != DB_OK)
            return status;
    }
    return DB_OK;
}
