// "SyncDevice" (devices assets are synchronised with) and
// "JoinSyncDeviceAsset" (which asset is on which device, and where).
#pragma once

#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Records.h"

class CDBSyncDeviceTable : public CDBCatalogTable
{
public:
    explicit CDBSyncDeviceTable(CDBConnectionCore* core) : CDBCatalogTable(core, "SyncDevice", "SYNCDEV_ID") {}

    // Devices are matched by identity without case; a matched device maps
    // to 0, so that its joins are not merged.
    int MergeFrom(CDBTableBase* source, int mode, IProgress* progress) override;
    int FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID) override;
    int MergeAddRecord(CDBTableBase* source, INT64& newID, int) override { return CopyRecordFrom(source, newID); }

    int ReadRecord(CDBSyncDeviceRec& record);
    int AddRecord(CDBSyncDeviceRec& record);
    int GetRecordList(CollectionClass<CDBSyncDeviceRec>& list);
    // 1031 for a row changed since it was read.
    int EditRecord(CDBSyncDeviceRec& record);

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
    // Joins of devices merged as new devices; a join with the same device
    // and the same whole path (without case) is the match.
    int MergeFrom(CDBTableBase* source, int mode, IProgress* progress) override;
    int MergeFilter(CDBTableBase* source, int& include) override;
    int FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID) override;
    int MergeAddRecord(CDBTableBase* source, INT64& newID, int mode) override;

    // Sets IS_DELETED to 1 in the asset's live joins (1013 also when none;
    // a refused lock is answered).
    int MarkDeletedForAsset(INT64 assetID);
    int ReadRecord(CDBJoinSyncDeviceAssetRec& record);
    // 1016 for an existing pair with an asset; 1057 for a missing asset or device.
    int AddRecord(CDBJoinSyncDeviceAssetRec& record);
    int DoesRecordExist(INT64 deviceID, INT64 assetID, int& exists);
    int GetRecordByID(INT64 id, CDBJoinSyncDeviceAssetRec& record);
    int EditRecord(CDBJoinSyncDeviceAssetRec& record);
    int GetRecordListByDevice(INT64 deviceID, int onlyMarked, CollectionClass<CDBJoinSyncDeviceAssetRec>& list);
    int DeleteRecordsForDevice(INT64 deviceID);
    int DeleteRecordsMarkedForDeletion(INT64 deviceID);

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;
};
