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
    return DeleteRowsOfKey("ASS_ID_TAG", assetID, [] { return true; }, DB_NOT_FOUND);
}
