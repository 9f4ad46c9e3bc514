#include "Common/catalog/ActivityTables.h"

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
    tags.Add("ACT_ID_TAG", "ACT_ID");
    tags.Add("ASS_ID_TAG", "ASSET_ID");
    tags.Add("ACT_DT_TAG", "ACT_DATE", ".NOT. DELETED()");
    tags.Add("AAJ_TAG", "STRZERO(ACT_ID,17)+STRZERO(ASSET_ID,17)", ".NOT. DELETED()");
}

int CDBJoinActivityAssetTable::DeleteRecordsForAsset(INT64 assetID)
{
    if (!data)
        return DB_TABLE_NOT_OPEN;
    if (!SelectTag("ASS_ID_TAG"))
        return DB_NO_TAG;
    int rc = SeekDouble(assetID);
    if (rc != r4success)
        return rc < 0 ? MapResult(rc) : DB_NOT_FOUND;
    int status = DB_OK;
    for (; rc == r4success && status == DB_OK; rc = SeekNextDouble(assetID))
    {
        if (d4deleted(data))
            continue;
        if ((status = LockRecord(d4recNo(data))) != DB_OK)
            break;
        d4delete(data);
        status = WriteCurrentRecord();
        UnlockTable(DB_OK);
    }
    if (status == DB_OK && rc < 0)
        status = MapResult(rc);
    UnlockTable(DB_OK);
    return status;
}
