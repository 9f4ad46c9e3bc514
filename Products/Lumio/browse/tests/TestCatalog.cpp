#include "TestCatalog.h"

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/AssetTable.h"
#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/Collections.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/FolderRootTable.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/Protocols.h"
#include "Common/catalog/Records.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/UpdateNotif.h"
#include "Common/items/DataManagerHost.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/Volumes.h"

namespace browsetest
{
struct TestCatalog
{
    DataManagerHostCallbacks host{};
    std::unique_ptr<CDBConnectionPool> pool;
    std::unique_ptr<CLocalProtocols> operations;
    std::unique_ptr<CCatalogDataManager> manager;
    CCatalogAccess* access = nullptr;
};

void TestCatalogDeleter::operator()(TestCatalog* catalog) const
{
    if (!catalog)
        return;
    catalog->manager.reset();
    catalog->operations.reset();
    catalog->pool.reset();
    SetDataManagerHostCallbacks(nullptr);
    CDBUpdateNotifQueue::Instance().Reset();
    delete catalog;
}

TestCatalogPtr MakeTestCatalog(const std::string& folder, const std::vector<std::string>& names, std::string& error)
{
    auto W = [](const std::string& s) { return win32::Utf8ToUtf16(s); };
    const std::u16string catalogPath = W(folder + "/catalog");
    WCHAR volume[MAX_PATH] = {};
    if (!GetVolumePathNameW(W(folder).c_str(), volume, MAX_PATH))
        return error = "no volume", nullptr;
    std::u16string volumeRoot = volume;
    while (volumeRoot.size() > 1 && volumeRoot.back() == u'/')
        volumeRoot.pop_back();
    DWORD serial = 0;
    if (!GetVolumeInformationW((volumeRoot == u"/" ? volumeRoot : volumeRoot + u"/").c_str(), nullptr, 0, &serial,
                               nullptr, nullptr, nullptr, 0))
        return error = "no volume serial", nullptr;
    WCHAR discId[16] = {};
    swprintf_s(discId, 16, u"%08X", serial);
    {
        CDBConnectionCore core;
        if (core.CreateCatalog(catalogPath.c_str(), 0, 0) != DB_OK || core.Connect(catalogPath.c_str(), 0) != DB_OK)
            return error = "no catalog", nullptr;
        CDBTableManager* tables = core.GetTableManager();
        CDBFolderRootRec root;
        root.NAME = volumeRoot.c_str();
        root.SYS_PATH = volumeRoot.c_str();
        root.ROOT_TYPE = u"Local";
        root.DISC_ID = discId;
        INT64 rootFolder = 0, pictures = 0;
        if (tables->GetFolderRootTable()->AddRootWithFolder(tables->GetFolderTable(), &root, &rootFolder) != DB_OK)
            return error = "no root", nullptr;
        const std::u16string path = W(folder);
        const std::u16string relative = path.substr(volumeRoot == u"/" ? 1 : volumeRoot.size() + 1);
        int created = 0;
        if (tables->GetFolderTable()->GetFolderByPath(root.FOLD_RT_ID, relative.c_str(), 1, 0, created, pictures,
                                                      tables->GetAssetTable()) != DB_OK)
            return error = "no folder", nullptr;
        for (const std::string& name : names)
        {
            CDBAssetRec record;
            record.FOLDER_ID = pictures;
            record.FILE_TP_ID = 2;
            record.NAME = CString(W(name + ".jpg").c_str());
            record.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME;
            if (tables->GetAssetTable()->AddRecord(record) != DB_OK)
                return error = "no asset " + name, nullptr;
        }
    }
    TestCatalogPtr catalog(new TestCatalog);
    // The catalog opens once the notification list is there.
    catalog->host.connectNotifications = [] { return 1; };
    SetDataManagerHostCallbacks(&catalog->host);
    catalog->pool = std::make_unique<CDBConnectionPool>(CDBConnectionPoolOptions{.shutdownPauses = 0});
    catalog->operations = std::make_unique<CLocalProtocols>(catalog->pool.get());
    catalog->manager = std::make_unique<CCatalogDataManager>(
        CatalogDataManagerOptions{.catalogPath = catalogPath.c_str(), .operationSet = catalog->operations.get()});
    catalog->manager->Initialize();
    if (catalog->manager->OpenCatalog() != 1 || !(catalog->access = catalog->manager->GetCatalogAccess()))
        return error = "not opened", nullptr;
    return catalog;
}

CDataManager* GetTestCatalogManager(TestCatalog& catalog) { return catalog.manager.get(); }

INT64 MakeTestCategory(TestCatalog& catalog, const char16_t* name)
{
    CDBCategoryRootRec record;
    record.NAME = u"Places";
    INT64 top = 0, made = 0;
    if (!catalog.access->AddCategoryRoot(&record, &top, /*createTop=*/1) ||
        !catalog.access->GetCategoryIDByRootID(record.CAT_ROOTID, top) ||
        !catalog.access->AddCategory(top, record.CAT_ROOTID, name, made))
        return 0;
    return made;
}

std::set<INT64> AssetsInTestCategory(TestCatalog& catalog, INT64 category)
{
    CollectionClass<CDBJoinCategoryAssetRec> joins;
    std::set<INT64> joined;
    if (catalog.access->GetCategoryAssetJoinList(category, 0, &joins))
        for (const CDBJoinCategoryAssetRec* join : joins.Items())
            joined.insert(join->ASSET_ID);
    return joined;
}
} // namespace browsetest
