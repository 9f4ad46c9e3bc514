// CDBAssetInterface: adding, reading, changing and deleting catalogued
// files (assets). Asset names are file names: they compare exactly.
// Writers answer 1060 on a read-only connection.
//
//     connection.GetAssetInterface()->DeleteAsset(assetID, /*notifyValue=*/1);
#pragma once

#include "Common/catalog/Collections.h"
#include "Common/catalog/InterfaceBase.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"

struct CDBAssetRec;

class CDBAssetInterface : public CDBInterfaceBase
{
public:
    explicit CDBAssetInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}

    // Every stored column of a row (word 1, word 2 of a column mask).
    enum : DWORD
    {
        ALL_COLUMNS_1 = 0x87FFFFFF,
        ALL_COLUMNS_2 = 0x1FF,
    };

    // ---- adding, changing, reading -----------------------------------------------
    // Every stored column of the record; 1016 for the same name in the
    // folder (names compare exactly), 1057 for a missing folder or file type.
    int AddAsset(CDBAssetRec* record);
    // The row as it stands, its ID included, without checks (conversions).
    int AddAssetDirect(CDBAssetRec* record);
    // The masked columns; 1026 when the record's file type is gone, 1031
    // when the row changed since the record was read.
    int EditAsset(CDBAssetRec* record);
    // Moves the asset: 1026 for a missing folder, 1017 for a missing asset.
    int SetAssetFolder(INT64 assetID, INT64 folderID);
    // The masked columns and the listed fields' values of one asset.
    int GetAssetInfo(INT64 assetID, const DWORD mask[2], const CDBIDVector& fieldIDs, CDBAssetRec* record);
    // Whether the folder holds an asset of exactly that name.
    bool AssetExists(INT64 folderID, const CString& name);

    // ---- deleting ---------------------------------------------------------------
    // 1030 for ID 0; otherwise DeleteAssetNoFolderCheck.
    int DeleteAsset(INT64 assetID, int notifyValue);
    // Locks the asset row, then removes the asset's thumbnails, list values
    // and category joins, flags its device joins deleted, removes its side
    // rows and the row. A row another connection holds answers 1027 and
    // nothing is removed; an ID without a row still loses its leftovers
    // (thumbnails, values, joins) and answers 1017.
    int DeleteAssetNoFolderCheck(INT64 assetID, int reserved, int notifyValue);
    // Every asset of the folder (folder entries included), up to the first failure.
    int DeleteAssetsByFolderID(INT64 folderID);
};
