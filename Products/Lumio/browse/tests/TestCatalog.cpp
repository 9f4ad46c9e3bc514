#include "TestCatalog.h"

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/AssetTable.h"
#include "Common/catalog/CategoryInterface.h"
#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/Collections.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/FolderRootTable.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/Protocols.h"
#include "Common/catalog/Records.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/UpdateNotif.h"
#include "Common/catalog/tests/VolumeCatalog.h"
#include "Common/items/DataManagerHost.h"
#include "Platform/win32/Utf.h"
#include "Platform/xbase/Data4.h"
#include "Products/Lumio/browse/CategoryTree.h"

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
    {
        CDBConnectionCore core;
        const INT64 pictures = cattest::MakeVolumeCatalog(catalogPath, {{W(folder)}}, core);
        if (pictures <= 0)
            return error = "no catalog", nullptr;
        CDBTableManager* tables = core.GetTableManager();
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

std::set<std::string> FileNamesInCategory(const std::string& folder, INT64 category, std::string& error)
{
    std::set<std::string> names;
    CDBConnectionCore core;
    if (core.Connect(win32::Utf8ToUtf16(folder + "/catalog").c_str(), CDBConnectionCore::ACCESS_READ_ONLY) != DB_OK)
        return error = "no second connection", names;
    CollectionClass<CDBJoinCategoryAssetRec> joins;
    if (core.GetCategoryInterface()->GetCategoryAssetJoinList(category, /*includeSubtree=*/0, 0, &joins) != DB_OK)
        return error = "no join list", names;
    for (const CDBJoinCategoryAssetRec* join : joins.Items())
    {
        CDBAssetRec asset;
        const DWORD mask[2] = {ASSET_NAME, 0};
        if (core.GetTableManager()->GetAssetTable()->GetRecordByID(join->ASSET_ID, mask, CDBIDVector(), asset,
                                                                   /*seek=*/1) != DB_OK)
            return error = "no asset " + std::to_string(join->ASSET_ID), names;
        names.insert(win32::Utf16ToUtf8(asset.NAME.GetString()));
    }
    return names;
}

bool SetNextLookupItemId(const std::string& folder, INT64 id, std::string& error)
{
    CDBConnectionCore core;
    if (core.Connect(win32::Utf8ToUtf16(folder + "/catalog").c_str(), CDBConnectionCore::ACCESS_SHARED) != DB_OK)
        return error = "no second connection", false;
    DATA4* items = core.GetTableManager()->GetLookupListItemTable()->GetData();
    if (!items)
        return error = "no lookup-list item table", false;
    if (d4autoIncrementSet(items, double(id)) != r4success)
        return error = "the next id was refused", false;
    return true;
}
} // namespace browsetest

namespace browsetest
{
std::vector<std::string> TestCategoryChildren(TestCatalog& catalog, INT64 category)
{
    std::vector<std::string> names;
    const std::unique_ptr<CCategoryTree> tree = CCategoryTree::Build(catalog.manager.get());
    CCategoryTree::CCategoryTreeNode* node =
        tree ? tree->FindChildById(tree->GetRootNode(), category, /*recurse=*/TRUE) : nullptr;
    for (auto* child = node ? node->FirstChild() : nullptr; child; child = child->NextSibling())
        if (child->GetCategory())
            names.push_back(win32::Utf16ToUtf8(child->GetCategory()->GetName().GetString()) + " " +
                            std::to_string(child->GetCategory()->GetID()));
    return names;
}
} // namespace browsetest
