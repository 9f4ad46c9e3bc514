#include "Common/catalog/AssetInterface.h"

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/FileTypeTables.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/JoinCategoryAssetTable.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/SyncDeviceTables.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/ThumbTables.h"
#include "InterfaceSupport.h"
#include "Platform/xbase/Data4.h"

namespace
{
// A step whose "none there" is no failure.
int Tolerated(int status)
{
    return status == DB_NOT_FOUND ? DB_OK : status;
}
} // namespace

// ---- adding, changing, reading ----------------------------------------------------------------

int CDBAssetInterface::AddAsset(CDBAssetRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record || record->NAME.IsEmpty())
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    record->writeMask[0] = ALL_COLUMNS_1;
    record->writeMask[1] = ALL_COLUMNS_2;
    return m->GetAssetTable()->AddRecord(*record);
}

int CDBAssetInterface::AddAssetDirect(CDBAssetRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetAssetTable()->AddRecordDirect(*record);
}

int CDBAssetInterface::EditAsset(CDBAssetRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record || record->NAME.IsEmpty())
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    if (m->GetFileTypeTable()->RecordExists(record->FILE_TP_ID) != DB_OK)
        return DB_MOVE_TARGET_MISSING;
    return m->GetAssetTable()->EditRecord(*record);
}

int CDBAssetInterface::SetAssetFolder(INT64 assetID, INT64 folderID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (assetID == 0 || folderID == 0)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    if (m->GetFolderTable()->RecordExists(folderID) != DB_OK)
        return DB_MOVE_TARGET_MISSING;
    return m->GetAssetTable()->SetAssetFolder(assetID, folderID);
}

int CDBAssetInterface::GetAssetInfo(INT64 assetID, const DWORD mask[2], const CDBIDVector& fieldIDs,
                                    CDBAssetRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record || !mask)
        return DB_BAD_ARGUMENT;
    record->ASSET_ID = assetID;
    return m->GetAssetTable()->GetRecordByID(assetID, mask, fieldIDs, *record, /*seek=*/1);
}

bool CDBAssetInterface::AssetExists(INT64 folderID, const CString& name)
{
    CDBTableManager* m = Tables();
    INT64 assetID = 0;
    return m && m->GetAssetTable()->FindAssetByFolderAndName(folderID, name, assetID) == DB_OK;
}

// ---- deleting -------------------------------------------------------------------------------

int CDBAssetInterface::DeleteAsset(INT64 assetID, int notifyValue)
{
    if (assetID == 0)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    return DeleteAssetNoFolderCheck(assetID, 0, notifyValue);
}

int CDBAssetInterface::DeleteAssetNoFolderCheck(INT64 assetID, int, int notifyValue)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (assetID == 0)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    CDBAssetTable* assets = m->GetAssetTable();
    // The row is locked before anything of it goes: a row held by another
    // connection leaves the asset whole.
    const int seek = assets->SeekLiveID(assetID);
    if (seek != DB_OK && seek != DB_NOT_FOUND)
        return seek;
    const bool hasRow = seek == DB_OK;
    if (hasRow)
        if (const int locked = assets->LockRecord(d4recNo(assets->GetData())); locked != DB_OK)
            return assets->UnlockTable(locked);
    int status = DB_OK;
    for (CDBThumbTable* thumbs : m->GetThumbTables().Items())
        if ((status = Tolerated(thumbs->DeleteByAssetID(assetID))) != DB_OK)
            break;
    if (status == DB_OK)
        status = Tolerated(m->GetLookupValueItemTable()->DeleteValuesOfAsset(assetID));
    if (status == DB_OK)
        status = Tolerated(m->GetJoinCategoryAssetTable()->DeleteJoinsOfAsset(assetID));
    if (status == DB_OK && !hasRow)
        return DB_NOT_FOUND;
    if (status == DB_OK)
        status = Tolerated(m->GetJoinSyncDeviceAssetTable()->MarkDeletedForAsset(assetID));
    if (status == DB_OK)
        status = assets->DeleteSideTableRecords(assetID);
    if (status == DB_OK)
        status = assets->DeleteAssetRecord(assetID, notifyValue);
    return assets->UnlockTable(status);
}

int CDBAssetInterface::DeleteAssetsByFolderID(INT64 folderID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    CollectionClass<CDBAssetRec> list;
    if (const int status = m->GetAssetTable()->GetAssetsByFolder(folderID, 1, list); status != DB_OK)
        return status;
    for (CDBAssetRec* asset : list.Items())
        if (const int status = DeleteAssetNoFolderCheck(asset->ASSET_ID, 0, 1); status != DB_OK)
            return status;
    return DB_OK;
}
