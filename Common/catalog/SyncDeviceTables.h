// "SyncDevice" (devices assets are synchronised with) and
// "JoinSyncDeviceAsset" (which asset is on which device, and where).
#pragma once

#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Records.h"

class CDBSyncDeviceTable : public CDBCatalogTable
{
public:
    explicit CDBSyncDeviceTable(CDBConnectionCore* core) : CDBCatalogTable(core, "SyncDevice", "SYNCDEV_ID") {}

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;
};

class CDBJoinSyncDeviceAssetTable : public CDBCatalogTable
{
public:
    explicit CDBJoinSyncDeviceAssetTable(CDBConnectionCore* core)
        : CDBCatalogTable(core, "JoinSyncDeviceAsset", "ID")
    {
    }
    // Sets IS_DELETED to 1 in the asset's live joins (1013 also when none).
    int MarkDeletedForAsset(INT64 assetID);

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;
};
