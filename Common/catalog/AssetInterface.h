// CDBAssetInterface: adding, reading, changing and deleting catalogued
// files (assets). Asset names are file names: they compare exactly.
// Writers answer 1060 on a read-only connection.
//
//     connection.GetAssetInterface()->DeleteAsset(assetID, /*notifyValue=*/1);
#pragma once

#include "Common/catalog/InterfaceBase.h"
#include "Platform/win32/Types.h"

class CDBAssetInterface : public CDBInterfaceBase
{
public:
    explicit CDBAssetInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}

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
