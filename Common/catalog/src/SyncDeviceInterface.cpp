/*
 * Passes catalog calls on sync devices, and on the joins between devices and assets, to the two
 * tables that hold them. Null pointers are turned away with DB_BAD_ARGUMENT and changes on a
 * read-only connection with DB_READ_ONLY before a table is touched. What the table answers goes
 * back to the caller unchanged, except in DeleteSyncDevice, which has to work on both tables in
 * order.
 */
#include "Common/catalog/SyncDeviceInterface.h"

#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/SyncDeviceTables.h"
#include "Common/catalog/TableManager.h"
#include "InterfaceSupport.h"

int CDBSyncDeviceInterface::GetSyncDeviceList(CollectionClass<CDBSyncDeviceRec>* devices)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!devices)
        return DB_BAD_ARGUMENT;
    return m->GetSyncDeviceTable()->GetRecordList(*devices);
}

int CDBSyncDeviceInterface::AddSyncDevice(CDBSyncDeviceRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetSyncDeviceTable()->AddRecord(*record);
}

int CDBSyncDeviceInterface::EditSyncDevice(CDBSyncDeviceRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    // The record must still carry the TS it was read with: the table compares it with the row and
    // answers DB_CHANGED when they differ. On success TS holds the new stamp, so the same record
    // can be edited again.
    return m->GetSyncDeviceTable()->EditRecord(*record);
}

int CDBSyncDeviceInterface::DeleteSyncDevice(INT64 deviceID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    // The joins go before the device: when this step fails the device is still there, and no join
    // is left naming a device that is gone. DB_NOT_FOUND is let through, as a device without joins
    // must be deletable too.
    const int joins = m->GetJoinSyncDeviceAssetTable()->DeleteRecordsForDevice(deviceID);
    if (joins != DB_OK && joins != DB_NOT_FOUND)
        return joins;
    return m->GetSyncDeviceTable()->DeleteRecord(deviceID);
}

int CDBSyncDeviceInterface::GetJoinSyncDeviceAssetListBySyncDevice(
    INT64 deviceID, int onlyMarked, CollectionClass<CDBJoinSyncDeviceAssetRec>* joins)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    if (!joins)
        return DB_BAD_ARGUMENT;
    return m->GetJoinSyncDeviceAssetTable()->GetRecordListByDevice(deviceID, onlyMarked, *joins);
}

int CDBSyncDeviceInterface::GetJoinSyncDeviceAssetInfo(INT64 joinID, CDBJoinSyncDeviceAssetRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    return m->GetJoinSyncDeviceAssetTable()->GetRecordByID(joinID, *record);
}

int CDBSyncDeviceInterface::AddJoinSyncDeviceAsset(CDBJoinSyncDeviceAssetRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetJoinSyncDeviceAssetTable()->AddRecord(*record);
}

int CDBSyncDeviceInterface::EditJoinSyncDeviceAsset(CDBJoinSyncDeviceAssetRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    // The row is found by the record's device and asset, not by its ID, and no stamp is compared.
    return m->GetJoinSyncDeviceAssetTable()->EditRecord(*record);
}

int CDBSyncDeviceInterface::DeleteJoinSyncDeviceAsset(INT64 joinID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetJoinSyncDeviceAssetTable()->DeleteRecord(joinID);
}

int CDBSyncDeviceInterface::DeleteJoinRecsMarkedForDeletion(INT64 deviceID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetJoinSyncDeviceAssetTable()->DeleteRecordsMarkedForDeletion(deviceID);
}
