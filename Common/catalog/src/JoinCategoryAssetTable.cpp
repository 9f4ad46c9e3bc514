#include "Common/catalog/JoinCategoryAssetTable.h"

#include "Common/catalog/TableManager.h"
#include "Platform/xbase/Data4.h"

void CDBJoinCategoryAssetTable::Columns(CDBFieldList& fields) const
{
    fields.Add("CAT_ID", 'B', 8);
    fields.Add("ASSET_ID", 'B', 8);
    fields.Add("SORT_ORDER", 'I', 4);
}

void CDBJoinCategoryAssetTable::Tags(CDBTagList& tags) const
{
    tags.Add("CAT_ID_TAG", "CAT_ID", ".NOT. DELETED()");
    tags.Add("ASS_ID_TAG", "ASSET_ID", ".NOT. DELETED()");
    tags.Add("CAJ_TAG", "STRZERO(CAT_ID, 10) + STRZERO(ASSET_ID, 10)", ".NOT. DELETED()");
    tags.Add("CAJDELTAG", "STRZERO(CAT_ID, 10) + STRZERO(ASSET_ID, 10)", "DELETED()");
}

int CDBJoinCategoryAssetTable::IsAssetCategorized(INT64 assetID, int& flag)
{
    flag = 0;
    if (!data)
        return DB_TABLE_NOT_OPEN;
    if (!SelectTag("ASS_ID_TAG"))
        return DB_NO_TAG;
    const std::string key = std::to_string(assetID);
    const int rc = SeekKey(key);
    if (rc == r4success)
        flag = 1;
    return MapResult(rc);
}

int CDBJoinCategoryAssetTable::DeleteJoinsOfAsset(INT64 assetID)
{
    const int status = DeleteRowsOfKey("ASS_ID_TAG", assetID, [] { return true; }, DB_NOT_FOUND);
    if (status == DB_OK)
        GetManager()->NotifyChange(32, 1);
    return status;
}
