// The interface objects of a connection core, made when it connects and
// destroyed when it disconnects.
#include "Common/catalog/ActivityInterface.h"
#include "Common/catalog/ActivityTables.h"
#include "Common/catalog/AssetInterface.h"
#include "Common/catalog/AssetTable.h"
#include "Common/catalog/BackupTables.h"
#include "Common/catalog/CategoryInterface.h"
#include "Common/catalog/CategoryTables.h"
#include "Common/catalog/ConfigTable.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/DateInfoTable.h"
#include "Common/catalog/FieldSetInterface.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/FileTypeInterface.h"
#include "Common/catalog/FileTypeTables.h"
#include "Common/catalog/FolderInterface.h"
#include "Common/catalog/FolderRootTable.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/FTSWordTables.h"
#include "Common/catalog/JoinCategoryAssetTable.h"
#include "Common/catalog/LookupListInterface.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/MaintenanceInterface.h"
#include "Common/catalog/QueryInterface.h"
#include "Common/catalog/SyncDeviceInterface.h"
#include "Common/catalog/SyncDeviceTables.h"
#include "Common/catalog/TableBase.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/ThumbnailInterface.h"
#include "Common/catalog/ThumbTables.h"

#include <memory>
#include <new>

struct CDBInterfaceSet
{
    std::unique_ptr<CDBFolderInterface> folder;
    std::unique_ptr<CDBThumbnailInterface> thumbnail;
    std::unique_ptr<CDBAssetInterface> asset;
    std::unique_ptr<CDBFieldSetInterface> fieldSet;
    std::unique_ptr<CDBCategoryInterface> category;
    std::unique_ptr<CDBSyncDeviceInterface> syncDevice;
    std::unique_ptr<CDBLookupListInterface> lookupList;
    std::unique_ptr<CDBFileTypeInterface> fileType;
    std::unique_ptr<CDBActivityInterface> activity;
    std::unique_ptr<CDBMaintenanceInterface> maintenance;
    std::unique_ptr<CDBQueryInterface> query;
};

void CDBInterfaceSetFree::operator()(CDBInterfaceSet* set) const
{
    delete set;
}

int CDBConnectionCore::CreateInterfaces()
{
    if (interfaces)
        return DB_OK;
    auto set = std::unique_ptr<CDBInterfaceSet, CDBInterfaceSetFree>(new (std::nothrow) CDBInterfaceSet);
    if (!set)
        return DB_NO_INTERFACE;
    set->folder.reset(new (std::nothrow) CDBFolderInterface(this));
    set->thumbnail.reset(new (std::nothrow) CDBThumbnailInterface(this));
    set->asset.reset(new (std::nothrow) CDBAssetInterface(this));
    set->fieldSet.reset(new (std::nothrow) CDBFieldSetInterface(this));
    set->category.reset(new (std::nothrow) CDBCategoryInterface(this));
    set->syncDevice.reset(new (std::nothrow) CDBSyncDeviceInterface(this));
    set->lookupList.reset(new (std::nothrow) CDBLookupListInterface(this));
    set->fileType.reset(new (std::nothrow) CDBFileTypeInterface(this));
    set->activity.reset(new (std::nothrow) CDBActivityInterface(this));
    set->maintenance.reset(new (std::nothrow) CDBMaintenanceInterface(this));
    set->query.reset(new (std::nothrow) CDBQueryInterface(this));
    if (!set->folder || !set->thumbnail || !set->asset || !set->fieldSet || !set->category ||
        !set->syncDevice || !set->lookupList || !set->fileType || !set->activity || !set->query ||
        !set->maintenance)
        return DB_NO_INTERFACE;
    interfaces = std::move(set);
    return DB_OK;
}

void CDBConnectionCore::DestroyInterfaces()
{
    interfaces.reset();
}

CDBActivityInterface* CDBConnectionCore::GetActivityInterface() const
{
    return code && interfaces ? interfaces->activity.get() : nullptr;
}

CDBFileTypeInterface* CDBConnectionCore::GetFileTypeInterface() const
{
    return code && interfaces ? interfaces->fileType.get() : nullptr;
}

CDBLookupListInterface* CDBConnectionCore::GetLookupListInterface() const
{
    return code && interfaces ? interfaces->lookupList.get() : nullptr;
}

CDBSyncDeviceInterface* CDBConnectionCore::GetSyncDeviceInterface() const
{
    return code && interfaces ? interfaces->syncDevice.get() : nullptr;
}

CDBCategoryInterface* CDBConnectionCore::GetCategoryInterface() const
{
    return code && interfaces ? interfaces->category.get() : nullptr;
}

CDBAssetInterface* CDBConnectionCore::GetAssetInterface() const
{
    return code && interfaces ? interfaces->asset.get() : nullptr;
}

CDBFieldSetInterface* CDBConnectionCore::GetFieldSetInterface() const
{
    return code && interfaces ? interfaces->fieldSet.get() : nullptr;
}

CDBFolderInterface* CDBConnectionCore::GetFolderInterface() const
{
    return code && interfaces ? interfaces->folder.get() : nullptr;
}

CDBThumbnailInterface* CDBConnectionCore::GetThumbnailInterface() const
{
    return code && interfaces ? interfaces->thumbnail.get() : nullptr;
}

CDBMaintenanceInterface* CDBConnectionCore::GetMaintenanceInterface() const
{
    return code && interfaces ? interfaces->maintenance.get() : nullptr;
}

CDBQueryInterface* CDBConnectionCore::GetQueryInterface() const
{
    return code && interfaces ? interfaces->query.get() : nullptr;
}

int CDBConnectionCore::FlushDB()
{
    if (!manager)
        return DB_OK;
    // Tables still waiting for their first use hold nothing to flush.
    for (CDBTableBase* table : manager->OpenTables())
        if (table->GetData())
            if (const int status = table->Flush(); status != DB_OK)
                return status;
    return DB_OK;
}
