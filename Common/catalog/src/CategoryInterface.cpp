#include "Common/catalog/CategoryInterface.h"

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/CategoryTables.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/JoinCategoryAssetTable.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/UpdateNotif.h"
#include "InterfaceSupport.h"

#include <algorithm>
#include <unordered_set>

namespace
{
int Empty(CDBTableBase* table)
{
    int status = table->DeleteAllRecords();
    if (status == DB_OK)
        status = table->Flush();
    if (status == DB_OK)
        status = table->Pack(/*operation=*/0, /*progress=*/nullptr);
    return status;
}
} // namespace

// ---- trees ------------------------------------------------------------------------------

int CDBCategoryInterface::GetCategoryInfo(INT64 categoryID, CDBCategoryRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    record->CAT_ID = categoryID;
    return m->GetCategoryTable()->GetRecordByID(*record);
}

int CDBCategoryInterface::GetCategoryTree(INT64, INT64 categoryID, int, CDBCategoryTree* tree)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!tree)
        return DB_BAD_ARGUMENT;
    return m->GetCategoryTable()->GetSubtree(categoryID, *tree);
}

int CDBCategoryInterface::GetCategoryRootList(CollectionClass<CDBCategoryRootRec>* roots)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!roots)
        return DB_BAD_ARGUMENT;
    return m->GetCategoryRootTable()->GetRootList(roots);
}

int CDBCategoryInterface::AddCategoryRoot(CDBCategoryRootRec* record, INT64* topCategoryID, int createTop)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    if (!record)
        return DB_BAD_ARGUMENT;
    if (topCategoryID)
        *topCategoryID = 0;
    if (const int status = m->GetCategoryRootTable()->AddRecord(*record); status != DB_OK)
        return status;
    if (!createTop)
        return DB_OK;
    CDBCategoryRec top;
    top.CAT_ROOTID = record->CAT_ROOTID;
    top.NAME = record->NAME;
    const int status = m->GetCategoryTable()->AddRecord(/*parentID=*/0, top, /*notify=*/1);
    if (status == DB_OK && topCategoryID)
        *topCategoryID = top.CAT_ID;
    return status;
}

int CDBCategoryInterface::EditCategoryRoot(CDBCategoryRootRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    if (!record)
        return DB_BAD_ARGUMENT;
    if (const int status = m->GetCategoryRootTable()->EditRecord(*record); status != DB_OK)
        return status;
    // A root and its top category keep one name.
    CDBCategoryRec top;
    const int found = m->GetCategoryTable()->GetRootCategory(record->CAT_ROOTID, top);
    if (found == DB_NOT_FOUND)
        return DB_OK;
    if (found != DB_OK)
        return found;
    top.NAME = record->NAME;
    return m->GetCategoryTable()->EditRecord(top);
}

int CDBCategoryInterface::DeleteCategoryRoot(INT64 rootID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    CDBCategoryRec top;
    const int found = m->GetCategoryTable()->GetRootCategory(rootID, top);
    if (found != DB_OK && found != DB_NOT_FOUND)
        return found;
    // A root without a top category still goes.
    if (found == DB_OK)
        if (const int status = m->GetCategoryTable()->DeleteRecord(top.CAT_ID); status != DB_OK)
            return status;
    return m->GetCategoryRootTable()->DeleteRecord(rootID);
}

int CDBCategoryInterface::GetCategoryIDByRootID(INT64 rootID, INT64& categoryID)
{
    CATALOG_TABLES_OR_RETURN(m);
    CDBCategoryRec top;
    const int status = m->GetCategoryTable()->GetRootCategory(rootID, top);
    if (status == DB_OK)
        categoryID = top.CAT_ID;
    return status;
}

int CDBCategoryInterface::AddCategory(INT64 parentID, INT64, CDBCategoryRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    if (!record || record->CAT_ROOTID <= 0)
        return DB_BAD_ARGUMENT;
    CDBCategoryRootRec root;
    root.CAT_ROOTID = record->CAT_ROOTID;
    if (const int status = m->GetCategoryRootTable()->GetRecordByID(root); status != DB_OK)
        return status == DB_NOT_FOUND ? DB_REFERENCE_MISSING : status;
    if (parentID != 0)
    {
        CDBCategoryRec parent;
        parent.CAT_ID = parentID;
        const int status = m->GetCategoryTable()->GetRecordByID(parent);
        if (status == DB_NOT_FOUND || (status == DB_OK && parent.CAT_ROOTID != record->CAT_ROOTID))
            return DB_REFERENCE_MISSING;
        if (status != DB_OK)
            return status;
    }
    return m->GetCategoryTable()->AddRecord(parentID, *record, /*notify=*/1);
}

int CDBCategoryInterface::EditCategory(CDBCategoryRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    if (!record)
        return DB_BAD_ARGUMENT;
    return m->GetCategoryTable()->EditRecord(*record);
}

int CDBCategoryInterface::DeleteCategory(INT64 categoryID, int withChildren)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    int has = 0;
    if (const int status = m->GetCategoryTable()->HasChildren(categoryID, has); status != DB_OK)
        return status;
    if (has && !withChildren)
        return DB_IN_USE;
    return m->GetCategoryTable()->DeleteRecord(categoryID);
}

int CDBCategoryInterface::MoveCategoryTree(INT64 categoryID, INT64 newRootID, INT64 newParentID, INT64)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    CDBCategoryTable* categories = m->GetCategoryTable();
    CDBCategoryRec moved;
    moved.CAT_ID = categoryID;
    if (const int status = categories->GetRecordByID(moved); status != DB_OK)
        return status;
    // Everything is checked before anything is written: a parent inside the
    // moved subtree would make a cycle, one in another root a wrong root.
    if (newRootID == 0 && newParentID != 0)
        return DB_BAD_ARGUMENT;
    if (newParentID != 0)
    {
        CDBCategoryRec parent;
        parent.CAT_ID = newParentID;
        const int status = categories->GetRecordByID(parent);
        if (status == DB_NOT_FOUND || (status == DB_OK && parent.CAT_ROOTID != newRootID))
            return DB_BAD_ARGUMENT;
        if (status != DB_OK)
            return status;
        CDBIDVector subtree;
        if (const int walked = categories->GetSubtreeIDs(categoryID, subtree); walked != DB_OK)
            return walked;
        const auto& ids = subtree.Ids();
        if (std::find(ids.begin(), ids.end(), newParentID) != ids.end())
            return DB_BAD_ARGUMENT;
    }
    CDBCategoryRootRec current;
    current.CAT_ROOTID = moved.CAT_ROOTID;
    if (const int status = m->GetCategoryRootTable()->GetRecordByID(current); status != DB_OK)
        return status;
    INT64 targetRoot = newRootID;
    if (newRootID == 0)
    {
        // The category becomes a root of its own.
        CDBCategoryRootRec root;
        root.NAME = moved.NAME;
        root.ICON_ID = current.ICON_ID;
        if (const int status = m->GetCategoryRootTable()->AddRecord(root); status != DB_OK)
            return status;
        targetRoot = root.CAT_ROOTID;
    }
    if (const int status = categories->MoveTree(categoryID, targetRoot, newParentID); status != DB_OK)
        return status;
    // A top category takes its tree along: its former root is left empty.
    if (moved.PRNT_ID == 0 && targetRoot != moved.CAT_ROOTID)
        return m->GetCategoryRootTable()->DeleteRecord(moved.CAT_ROOTID);
    return DB_OK;
}

int CDBCategoryInterface::CopyCategoryTree(INT64 categoryID, INT64 targetRootID, INT64 targetParentID, INT64,
                                           INT64* copyID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    CDBCategoryTable* categories = m->GetCategoryTable();
    CDBJoinCategoryAssetTable* joins = m->GetJoinCategoryAssetTable();
    CDBCategoryRec source;
    source.CAT_ID = categoryID;
    if (const int status = categories->GetRecordByID(source); status != DB_OK)
        return status;
    CDBCategoryTree tree;
    if (const int status = categories->GetSubtree(categoryID, tree); status != DB_OK)
        return status;
    std::map<INT64, INT64> copies{{source.PRNT_ID, targetParentID}};
    for (CDBCategoryRec* original : tree.Items())
    {
        CDBCategoryRec copy;
        copy.NAME = original->NAME;
        copy.ATTRIBS = original->ATTRIBS;
        copy.CAT_ROOTID = targetRootID;
        const INT64 parent = original->CAT_ID == categoryID ? targetParentID : copies[original->PRNT_ID];
        if (const int status = categories->AddRecord(parent, copy, /*notify=*/0); status != DB_OK)
            return status;
        copies[original->CAT_ID] = copy.CAT_ID;
        if (original->CAT_ID == categoryID && copyID)
            *copyID = copy.CAT_ID;
        CollectionClass<CDBAssetRec> assets;
        if (const int status = joins->GetAssetsOfCategory(original->CAT_ID, assets); status != DB_OK)
            return status;
        std::vector<INT64> ids;
        for (CDBAssetRec* asset : assets.Items())
            ids.push_back(asset->ASSET_ID);
        if (const int status = joins->AddAssetsToCategory(copy.CAT_ID, ids.data(), int(ids.size()));
            status != DB_OK)
            return status;
    }
    m->NotifyChange(NOTIFY_CATEGORIES, 1);
    return DB_OK;
}

int CDBCategoryInterface::MergeCategories(INT64 sourceID, INT64 targetID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    if (sourceID <= 0 || targetID <= 0)
        return DB_BAD_ARGUMENT;
    CDBJoinCategoryAssetTable* joins = m->GetJoinCategoryAssetTable();
    CollectionClass<CDBAssetRec> assets;
    if (const int status = joins->GetAssetsOfCategory(sourceID, assets); status != DB_OK)
        return status;
    std::vector<INT64> ids;
    for (CDBAssetRec* asset : assets.Items())
        ids.push_back(asset->ASSET_ID);
    return joins->AddAssetsToCategory(targetID, ids.data(), int(ids.size()));
}

// ---- assignments --------------------------------------------------------------------------

int CDBCategoryInterface::AddAssetsToCategory(INT64 categoryID, const INT64* assets, int count)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    if (!assets && count > 0)
        return DB_BAD_ARGUMENT;
    return m->GetJoinCategoryAssetTable()->AddAssetsToCategory(categoryID, assets, count);
}

int CDBCategoryInterface::RemoveAssetsFromCategory(INT64 categoryID, const INT64* assets, int count)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    if (!assets && count > 0)
        return DB_BAD_ARGUMENT;
    return m->GetJoinCategoryAssetTable()->RemoveAssetsFromCategory(categoryID, assets, count);
}

int CDBCategoryInterface::UncategorizeAssets(const INT64* assets, int count)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    if (!assets && count > 0)
        return DB_BAD_ARGUMENT;
    return m->GetJoinCategoryAssetTable()->UncategorizeAssets(assets, count);
}

int CDBCategoryInterface::GetSortOrder(INT64 categoryID, INT64 assetID, int& sortOrder)
{
    CATALOG_TABLES_OR_RETURN(m);
    return m->GetJoinCategoryAssetTable()->GetSortOrder(categoryID, assetID, sortOrder);
}

int CDBCategoryInterface::SetSortOrder(INT64 categoryID, INT64 assetID, int sortOrder)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetJoinCategoryAssetTable()->SetSortOrder(categoryID, assetID, sortOrder);
}

int CDBCategoryInterface::IsAssetCategorized(const INT64* assets, int* flags, int count)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!assets || !flags)
        return DB_BAD_ARGUMENT;
    for (int i = 0; i < count; ++i)
        if (const int status = m->GetJoinCategoryAssetTable()->IsAssetCategorized(assets[i], flags[i]);
            status != DB_OK)
            return status;
    return DB_OK;
}

int CDBCategoryInterface::AddCategoryJoinRecord(CDBJoinCategoryAssetRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    if (!record)
        return DB_BAD_ARGUMENT;
    return m->GetJoinCategoryAssetTable()->AddRecord(*record, /*notify=*/1);
}

int CDBCategoryInterface::GetCategoryAssetJoinList(INT64 categoryID, int includeSubtree, int,
                                                   CollectionClass<CDBJoinCategoryAssetRec>* joins)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!joins)
        return DB_BAD_ARGUMENT;
    joins->RemoveAll();
    CDBIDVector categories;
    if (includeSubtree)
    {
        if (const int status = m->GetCategoryTable()->GetSubtreeIDs(categoryID, categories); status != DB_OK)
            return status;
    }
    else
        categories.Add(categoryID);
    for (INT64 id : categories.Ids())
        if (const int status = m->GetJoinCategoryAssetTable()->GetJoinsByCategory(id, *joins);
            status != DB_OK)
            return status;
    return DB_OK;
}

int CDBCategoryInterface::GetCategoryStatusList(int, int, int count, const INT64* assets,
                                                std::map<INT64, int>* status)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!status || (!assets && count > 0))
        return DB_BAD_ARGUMENT;
    // Each listed asset once: a category holding all of them holds as many
    // assets of the list as the list has distinct assets.
    std::unordered_set<INT64> distinct(assets, assets + count);
    std::map<INT64, int> held;
    // Many assets: one pass over the pairs' keys, when it answers.
    bool answered = false;
    if (const int counted = m->GetJoinCategoryAssetTable()->CountHeldByCategory(distinct, held, answered);
        counted != DB_OK)
        return counted;
    std::unordered_set<INT64> asked;
    for (int i = 0; i < count && !answered; ++i)
    {
        if (!asked.insert(assets[i]).second)
            continue;
        CollectionClass<CDBJoinCategoryAssetRec> joins;
        if (const int walked = m->GetJoinCategoryAssetTable()->GetJoinsByAsset(assets[i], joins);
            walked != DB_OK)
            return walked;
        std::unordered_set<INT64> categories;
        for (CDBJoinCategoryAssetRec* join : joins.Items())
            if (join->CAT_ID != 0 && categories.insert(join->CAT_ID).second)
                ++held[join->CAT_ID];
    }
    for (const auto& [category, n] : held)
        (*status)[category] = n == int(distinct.size()) ? 2 : 1;
    return DB_OK;
}

// ---- services of the catalog conversions ------------------------------------------------------

int CDBCategoryInterface::DeleteAllCatRoots()
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    return Empty(m->GetCategoryRootTable());
}

int CDBCategoryInterface::DeleteAllCategories()
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    return Empty(m->GetCategoryTable());
}

int CDBCategoryInterface::AddCategoryRootDirect(CDBCategoryRootRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    if (!record)
        return DB_BAD_ARGUMENT;
    return m->GetCategoryRootTable()->AddRecord(*record);
}
