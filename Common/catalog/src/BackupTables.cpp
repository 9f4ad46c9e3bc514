#include "Common/catalog/BackupTables.h"

void CDBBackupRootTable::Columns(CDBFieldList& fields) const
{
    fields.Add("BKR_NAME", 'M', 0);
    fields.Add("BKR_LOC", 'M', 0);
    fields.Add("BKR_TYPE", 'I', 4);
    fields.Add("BKR_FLDR", 'M', 0);
}

void CDBBackupUnitTable::Columns(CDBFieldList& fields) const
{
    fields.Add("BKR_ID", 'B', 8);
    fields.Add("BKU_LOC", 'M', 0);
    fields.Add("BKU_DATE", '7', 8);
    fields.Add("BKU_TYPE", 'I', 4);
    fields.Add("BKU_LBL", 'M', 0);
    fields.Add("BKU_SRL", 'I', 4);
    fields.Add("BKU_SPAN", 'B', 8);
}

void CDBBackupUnitTable::Tags(CDBTagList& tags) const
{
    tags.Add("ROOT_TAG", "BKR_ID", ".NOT. DELETED()");
    tags.Add("DATE_TAG", "BKU_DATE", ".NOT. DELETED()");
}

void CDBJoinBackupAssetTable::Columns(CDBFieldList& fields) const
{
    fields.Add("BKU_ID", 'B', 8);
    fields.Add("ASSET_ID", 'B', 8);
    fields.Add("BKJ_LOC", 'M', 0);
}

void CDBJoinBackupAssetTable::Tags(CDBTagList& tags) const
{
    tags.Add("BK_ID_TAG", "BKU_ID", ".NOT. DELETED()");
    tags.Add("ASS_ID_TAG", "ASSET_ID", ".NOT. DELETED()");
}

void CDBBackupAssetTable::Columns(CDBFieldList& fields) const
{
    fields.Add("ASSET_ID", 'B', 8);
    fields.Add("TARGET_LOC", 'C', 1040);
    fields.Add("SOURCE_LOC", 'C', 1040);
    fields.Add("FOLDER_ID", 'B', 8);
    fields.Add("FOLD_RT_ID", 'B', 8);
    fields.Add("NWASSET_ID", 'B', 8);
}

void CDBBackupAssetTable::Tags(CDBTagList& tags) const { tags.Add("ASS_ID_TAG", "ASSET_ID"); }

int CDBBackupAssetTable::CreateTable(const char* fileName, DWORD flags)
{
    if (const int closed = Close(); closed != DB_OK)
        return closed;
    return CDBCatalogTable::CreateTable(fileName, flags);
}
