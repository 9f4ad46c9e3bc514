// The request manager's forwarding of the maintenance, backup, device and
// activity operations to the handle's operation set.
#include "Common/catalog/DatabaseRequestManager.h"

#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/NotificationHandlers.h"

int CDatabaseRequestManager::AsyncGetOrphanAssetCheckRecMap(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return PostAsync(ASYNC_MESSAGE_GETORPHANASSETCHECKRECMAP, database, callback, userValue, arguments);
}

int CDatabaseRequestManager::AsyncRestoreGenerateRestoreRecs(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return PostAsync(ASYNC_MESSAGE_RESTOREGENERATERESTORERECS, database, callback, userValue, arguments);
}

int CDatabaseRequestManager::AsyncOptimizeDB(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return PostAsync(ASYNC_MESSAGE_OPTIMIZEDB, database, callback, userValue, arguments);
}

int CDatabaseRequestManager::AsyncExportCatalog(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return PostAsync(ASYNC_MESSAGE_EXPORTCATALOG, database, callback, userValue, arguments);
}

int CDatabaseRequestManager::AsyncImportCatalog(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return PostAsync(ASYNC_MESSAGE_IMPORTCATALOG, database, callback, userValue, arguments);
}

int CDatabaseRequestManager::AsyncBackupCatalog(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return PostAsync(ASYNC_MESSAGE_BACKUPCATALOG, database, callback, userValue, arguments);
}

int CDatabaseRequestManager::AsyncRestoreCatalog(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return PostAsync(ASYNC_MESSAGE_RESTORECATALOG, database, callback, userValue, arguments);
}

int CDatabaseRequestManager::AsyncConvertDatabase(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return PostAsync(ASYNC_MESSAGE_CONVERTDATABASE, database, callback, userValue, arguments);
}

int CDatabaseRequestManager::AsyncImportCatalogFromConnection(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return PostAsync(ASYNC_MESSAGE_IMPORTCATALOGFROMCONNECTION, database, callback, userValue, arguments);
}

int CDatabaseRequestManager::AsyncBackupGenerateBackupRecs(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return PostAsync(ASYNC_MESSAGE_BACKUPGENERATEBACKUPRECS, database, callback, userValue, arguments);
}

int CDatabaseRequestManager::AsyncConvertShelfDisc(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return PostAsync(ASYNC_MESSAGE_CONVERTSHELFDISC, database, callback, userValue, arguments);
}

int CDatabaseRequestManager::AsyncOptimizeWordTable(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return PostAsync(ASYNC_MESSAGE_OPTIMIZEWORDTABLE, database, callback, userValue, arguments);
}

int CDatabaseRequestManager::GetReScanVector(CAssetDatabase* database, CDBIDVector** ids)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetReScanVector(database, ids);
}

int CDatabaseRequestManager::SetImageTypeMap(CAssetDatabase* database, const std::map<std::u16string, int>* map)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->SetImageTypeMap(database, map);
}

int CDatabaseRequestManager::GetShelfDiscVersion(CAssetDatabase* database, int* version, const WCHAR* catalogFolder)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetShelfDiscVersion(database, version, catalogFolder);
}

int CDatabaseRequestManager::ConvertDatabase(CAssetDatabase* database, const CDBMaintenanceInterface::ConvertRequest& request)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->ConvertDatabase(database, request);
}

int CDatabaseRequestManager::BackupInit(CAssetDatabase* database, CDBConnection** connection)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->BackupInit(database, connection);
}

int CDatabaseRequestManager::BackupUninit(CAssetDatabase* database, int endHold)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->BackupUninit(database, endHold);
}

int CDatabaseRequestManager::BackupCatalog(CAssetDatabase* database, INT64 unitID, const CString& destination, int skipThumbnails)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->BackupCatalog(database, unitID, destination, skipThumbnails);
}

int CDatabaseRequestManager::BackupCatalog(CAssetDatabase* database, const CString& target, int flags, const CString& text, int value)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->BackupCatalog(database, target, flags, text, value);
}

int CDatabaseRequestManager::ExportCatalog(CAssetDatabase* database, const CDBMaintenanceInterface::ExportRequest& request)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->ExportCatalog(database, request);
}

int CDatabaseRequestManager::BackupAddAssetBackupRecs(CAssetDatabase* database, const CDBBackupAssetRec* records, int count)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->BackupAddAssetBackupRecs(database, records, count);
}

int CDatabaseRequestManager::BackupGenerateBackupRecs(CAssetDatabase* database, const CString& source, int first, int second, int third, CDBBackupAssetRec** records, int* recordCount)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->BackupGenerateBackupRecs(database, source, first, second, third, records, recordCount);
}

int CDatabaseRequestManager::GetLastFullBackupInfo(CAssetDatabase* database, CBackupInfo* info, int value)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetLastFullBackupInfo(database, info, value);
}

int CDatabaseRequestManager::GetLastIncrementalBackupInfo(CAssetDatabase* database, CBackupInfo* info, int value)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetLastIncrementalBackupInfo(database, info, value);
}

int CDatabaseRequestManager::OptimizeDB(CAssetDatabase* database, int flags)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->OptimizeDB(database, flags);
}

int CDatabaseRequestManager::RemoveOrphans(CAssetDatabase* database, const INT64* folderEntries, int entryCount, const INT64* assets, int assetCount)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->RemoveOrphans(database, folderEntries, entryCount, assets, assetCount);
}

int CDatabaseRequestManager::RestoreCatalog(CAssetDatabase* database, const CString& source)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->RestoreCatalog(database, source);
}

int CDatabaseRequestManager::RestoreCatalog(CAssetDatabase* database, const CString& source, int value)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->RestoreCatalog(database, source, value);
}

int CDatabaseRequestManager::ImportCatalog(CAssetDatabase* database, const CDBMaintenanceInterface::ImportRequest& request)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->ImportCatalog(database, request);
}

int CDatabaseRequestManager::GetImportLocalFolderRootList(CAssetDatabase* database, int kind, const CString& source, RecordVector<CDBFolderRootRec>* roots)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetImportLocalFolderRootList(database, kind, source, roots);
}

int CDatabaseRequestManager::RunCatalogConverter(CAssetDatabase* database, int kind, const CString& source, RecordVector<CDBFolderRootRec>* roots)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->RunCatalogConverter(database, kind, source, roots);
}

int CDatabaseRequestManager::ConvertDatabase(CAssetDatabase* database, int kind, const CString& source, const CString& second, const CDBConverterIDs& ids, CString** messages, int* messageCount)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->ConvertDatabase(database, kind, source, second, ids, messages, messageCount);
}

int CDatabaseRequestManager::ImportCatalogFromCD(CAssetDatabase* database, const CString& discFolder, const CString& target, int value)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->ImportCatalogFromCD(database, discFolder, target, value);
}

int CDatabaseRequestManager::RemoveFolderContents(CAssetDatabase* database, const INT64* folderEntries, int entryCount)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->RemoveFolderContents(database, folderEntries, entryCount);
}

int CDatabaseRequestManager::UpgradeDatabase(CAssetDatabase* database)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->UpgradeDatabase(database);
}

int CDatabaseRequestManager::GetBackupSize(CAssetDatabase* database, CBackupInfo& unit, ULONGLONG* catalogSize, ULONGLONG* thumbnailSize, ULONGLONG* assetSize, int* assetCount)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetBackupSize(database, unit, catalogSize, thumbnailSize, assetSize, assetCount);
}

int CDatabaseRequestManager::GetBackupList(CAssetDatabase* database, std::vector<CBackupInfo>& units)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetBackupList(database, units);
}

int CDatabaseRequestManager::AddBackupUnit(CAssetDatabase* database, INT64 previousUnitID, CBackupInfo& unit)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->AddBackupUnit(database, previousUnitID, unit);
}

int CDatabaseRequestManager::RemoveBackupUnit(CAssetDatabase* database, INT64 unitID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->RemoveBackupUnit(database, unitID);
}

int CDatabaseRequestManager::GetBackupAssets(CAssetDatabase* database, INT64 unitID, std::vector<CBackupAsset>& assets)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetBackupAssets(database, unitID, assets);
}

int CDatabaseRequestManager::AddBackupAssetInfo(CAssetDatabase* database, INT64 unitID, const CBackupAsset& saved)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->AddBackupAssetInfo(database, unitID, saved);
}

int CDatabaseRequestManager::GetRestoreAssets(CAssetDatabase* database, const CDBIDVector& unitIDs, std::vector<CBackupAsset>& assets)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetRestoreAssets(database, unitIDs, assets);
}

int CDatabaseRequestManager::AddBackupSpanDiscID(CAssetDatabase* database, INT64 unitID, INT64 discID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->AddBackupSpanDiscID(database, unitID, discID);
}

int CDatabaseRequestManager::RebindSpecialFolder(CAssetDatabase* database, const CString& oldPath, const CString& newPath)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->RebindSpecialFolder(database, oldPath, newPath);
}

int CDatabaseRequestManager::ResetRipInfo(CAssetDatabase* database, int* count)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->ResetRipInfo(database, count);
}

int CDatabaseRequestManager::GetSyncDeviceList(CAssetDatabase* database, CollectionClass<CDBSyncDeviceRec>* devices)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetSyncDeviceList(database, devices);
}

int CDatabaseRequestManager::AddSyncDevice(CAssetDatabase* database, CDBSyncDeviceRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->AddSyncDevice(database, record);
}

int CDatabaseRequestManager::EditSyncDevice(CAssetDatabase* database, CDBSyncDeviceRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->EditSyncDevice(database, record);
}

int CDatabaseRequestManager::DeleteSyncDevice(CAssetDatabase* database, INT64 deviceID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->DeleteSyncDevice(database, deviceID);
}

int CDatabaseRequestManager::GetJoinSyncDeviceAssetListBySyncDevice(CAssetDatabase* database, INT64 deviceID, int onlyMarked, CollectionClass<CDBJoinSyncDeviceAssetRec>* joins)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetJoinSyncDeviceAssetListBySyncDevice(database, deviceID, onlyMarked, joins);
}

int CDatabaseRequestManager::GetJoinSyncDeviceAssetInfo(CAssetDatabase* database, INT64 joinID, CDBJoinSyncDeviceAssetRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetJoinSyncDeviceAssetInfo(database, joinID, record);
}

int CDatabaseRequestManager::AddJoinSyncDeviceAsset(CAssetDatabase* database, CDBJoinSyncDeviceAssetRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->AddJoinSyncDeviceAsset(database, record);
}

int CDatabaseRequestManager::EditJoinSyncDeviceAsset(CAssetDatabase* database, CDBJoinSyncDeviceAssetRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->EditJoinSyncDeviceAsset(database, record);
}

int CDatabaseRequestManager::DeleteJoinSyncDeviceAsset(CAssetDatabase* database, INT64 joinID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->DeleteJoinSyncDeviceAsset(database, joinID);
}

int CDatabaseRequestManager::DeleteJoinRecsMarkedForDeletion(CAssetDatabase* database, INT64 deviceID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->DeleteJoinRecsMarkedForDeletion(database, deviceID);
}

int CDatabaseRequestManager::GetActivityList(CAssetDatabase* database, CollectionClass<CDBActivityRec>* activities)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetActivityList(database, activities);
}

int CDatabaseRequestManager::AddActivity(CAssetDatabase* database, CDBActivityRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->AddActivity(database, record);
}

int CDatabaseRequestManager::EditActivity(CAssetDatabase* database, CDBActivityRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->EditActivity(database, record);
}

int CDatabaseRequestManager::DeleteActivity(CAssetDatabase* database, INT64 activityID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->DeleteActivity(database, activityID);
}

int CDatabaseRequestManager::GetJoinActivityAssetInfo(CAssetDatabase* database, INT64 activityID, INT64 assetID, CollectionClass<CDBJoinActivityAssetRec>* joins)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetJoinActivityAssetInfo(database, activityID, assetID, joins);
}

int CDatabaseRequestManager::GetJoinActivityAssetInfo(CAssetDatabase* database, INT64 joinID, CDBJoinActivityAssetRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetJoinActivityAssetInfo(database, joinID, record);
}

int CDatabaseRequestManager::GetJoinActivityAssetCount(CAssetDatabase* database, INT64 activityID, INT64 assetID, int& count)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetJoinActivityAssetCount(database, activityID, assetID, count);
}

int CDatabaseRequestManager::AddJoinActivityAsset(CAssetDatabase* database, CDBJoinActivityAssetRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->AddJoinActivityAsset(database, record);
}

int CDatabaseRequestManager::EditJoinActivityAsset(CAssetDatabase* database, CDBJoinActivityAssetRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->EditJoinActivityAsset(database, record);
}

int CDatabaseRequestManager::DeleteJoinActivityAsset(CAssetDatabase* database, INT64 joinID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->DeleteJoinActivityAsset(database, joinID);
}

int CDatabaseRequestManager::GetActivityDateCount(CAssetDatabase* database, INT64 activityID, CDBDateCountMap* counts)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetActivityDateCount(database, activityID, counts);
}

int CDatabaseRequestManager::HoldPooledConnection(CAssetDatabase* database)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->HoldPooledConnection(database);
}

int CDatabaseRequestManager::PingOperationSet(CAssetDatabase* database)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->PingOperationSet(database);
}

int CDatabaseRequestManager::PingOperationSetEx(CAssetDatabase* database, int first, int second)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->PingOperationSetEx(database, first, second);
}

int CDatabaseRequestManager::CreatePooledConnection(CAssetDatabase* database)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->CreatePooledConnection(database);
}
