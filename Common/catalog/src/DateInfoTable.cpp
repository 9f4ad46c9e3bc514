#include "Common/catalog/DateInfoTable.h"

#include "Platform/xbase/Data4.h"

void CDBDateInfoTable::Columns(CDBFieldList& fields) const
{
    fields.Add("DATEINFDTE", 'D', 8);
    fields.Add("DESC", 'C', 255);
    fields.Add("ASSET_ID", 'B', 8);
}

void CDBDateInfoTable::Tags(CDBTagList& tags) const
{
    tags.Add("DATE_TAG", "DATEINFDTE", ".NOT. DELETED()", r4unique);
    tags.Add("ASS_ID_TAG", "ASSET_ID");
}

int CDBDateInfoTable::ClearAssetReferences(INT64 assetID)
{
    if (!data)
        return DB_TABLE_NOT_OPEN;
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
        status = UnlockTable(status);
        if (status != DB_OK)
            break;
        rc = SeekDouble(assetID);
        if (rc < 0)
            status = MapResult(rc);
    }
    return status;
}
