#include "Common/catalog/InterfaceBase.h"

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/CategoryTables.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/DateInfoTable.h"
#include "Common/catalog/FileTypeTables.h"
#include "Common/catalog/FolderRootTable.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/TableManager.h"

int CDBInterfaceBase::DisableTableAutoIncrement(int kind)
{
    CDBTableManager* m = core ? core->GetTableManager() : nullptr;
    if (!m)
        return DB_OK;
    CDBTableBase* table = nullptr;
    switch (kind)
    {
    case TABLE_ASSET: table = m->GetAssetTable(); break;
    case TABLE_CATEGORY: table = m->GetCategoryTable(); break;
    case TABLE_CATEGORY_ROOT: table = m->GetCategoryRootTable(); break;
    case TABLE_FOLDER: table = m->GetFolderTable(); break;
    case TABLE_FOLDER_ROOT: table = m->GetFolderRootTable(); break;
    case TABLE_FILE_TYPE: table = m->GetFileTypeTable(); break;
    case TABLE_LOOKUP_LIST_ITEM: table = m->GetLookupListItemTable(); break;
    case TABLE_ASSET_TYPE: table = m->GetAssetTypeTable(); break;
    case TABLE_DATE_INFO: table = m->GetDateInfoTable(); break;
    default: break;
    }
    if (table)
        table->DisableAutoIncrement();
    return DB_OK;
}

bool CDBInterfaceBase::IsReadOnly() const
{
    return core && core->GetAccessMode() == CDBConnectionCore::ACCESS_READ_ONLY;
}

CDBTableManager* CDBInterfaceBase::Tables() const { return core ? core->GetTableManager() : nullptr; }
