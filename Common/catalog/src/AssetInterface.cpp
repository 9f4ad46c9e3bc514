#include "Common/catalog/AssetInterface.h"

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/ConnectionCore.h"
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
