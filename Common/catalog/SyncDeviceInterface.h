// CDBSyncDeviceInterface: the devices assets are synchronised with and
// which asset is on which device (with its path and date there). A removed
// asset's joins stay, marked deleted, until the device has been told.
// Writers answer 1060 on a read-only connection.
#pragma once

#include "Common/catalog/Collections.h"
#include "Common/catalog/InterfaceBase.h"
#include "Common/catalog/Records.h"

class CDBSyncDeviceInterface : public CDBInterfaceBase
{
public:
    explicit CDBSyncDeviceInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}

    int GetSyncDeviceList(CollectionClass<CDBSyncDeviceRec>* devices);
    int AddSyncDevice(CDBSyncDeviceRec* record);
    // 1031 when the row changed since the record was read.
    int EditSyncDevice(CDBSyncDeviceRec* record);
    // The device with its joins.
    int DeleteSyncDevice(INT64 deviceID);
    // The device's joins (onlyMarked: those marked deleted).
    int GetJoinSyncDeviceAssetListBySyncDevice(INT64 deviceID, int onlyMarked,
                                               CollectionClass<CDBJoinSyncDeviceAssetRec>* joins);
    int GetJoinSyncDeviceAssetInfo(INT64 joinID, CDBJoinSyncDeviceAssetRec* record);
    // 1016 for an asset the device holds, 1057 for a missing asset or device.
    int AddJoinSyncDeviceAsset(CDBJoinSyncDeviceAssetRec* record);
    // The join of the record's device and asset takes its state, path and date.
    int EditJoinSyncDeviceAsset(CDBJoinSyncDeviceAssetRec* record);
    int DeleteJoinSyncDeviceAsset(INT64 joinID);
    int DeleteJoinRecsMarkedForDeletion(INT64 deviceID);
};
