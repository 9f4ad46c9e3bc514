#include "Common/catalog/SyncDeviceTables.h"

#include "Platform/xbase/Data4.h"

void CDBSyncDeviceTable::Columns(CDBFieldList& fields) const
{
    fields.Add("NAME", 'C', 80);
    fields.Add("DEV_IDENT", 'C', 40);
    fields.Add("IS_PUSH", 'I', 4);
    fields.Add("IS_PULL", 'I', 4);
    fields.Add("LSYNC_INFO", 'C', 40);
    fields.Add("SYNC_RULES", 'X', 0);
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
    tags.Add("SAJ_TAG", "STRZERO(SYNCDEV_ID,17)+STRZERO(ASSET_ID,17)", ".NOT. DELETED()");
}

int CDBJoinSyncDeviceAssetTable::MarkDeletedForAsset(INT64 assetID)
{
    if (!data)
        return DB_TABLE_NOT_OPEN;
    if (!SelectTag("ASS_ID_TAG"))
        return DB_NO_TAG;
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
    return UnlockTable(status);
}
