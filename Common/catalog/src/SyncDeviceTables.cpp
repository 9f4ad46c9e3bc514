#include "Common/catalog/SyncDeviceTables.h"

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
