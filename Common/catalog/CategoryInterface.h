// CDBCategoryInterface: category trees (a root with its top category of the
// same name and the categories below it) and the assignment of assets to
// categories. Writers answer 1060 on a read-only connection.
//
//     CDBCategoryRootRec root;
//     root.NAME = u"People";
//     INT64 top = 0;
//     connection.GetCategoryInterface()->AddCategoryRoot(&root, &top, /*createTop=*/1);
#pragma once

#include "Common/catalog/Collections.h"
#include "Common/catalog/InterfaceBase.h"
#include "Common/catalog/Records.h"

#include <map>

class CDBCategoryInterface : public CDBInterfaceBase
{
public:
    explicit CDBCategoryInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}

    // ---- trees -------------------------------------------------------------------
    int GetCategoryInfo(INT64 categoryID, CDBCategoryRec* record);
    // The category and its subtree, parents first.
    int GetCategoryTree(INT64 ignored, INT64 categoryID, int ignoredToo, CDBCategoryTree* tree);
    int GetCategoryRootList(CollectionClass<CDBCategoryRootRec>* roots);
    // The root, and with createTop its top category (whose ID comes back; 0 without).
    int AddCategoryRoot(CDBCategoryRootRec* record, INT64* topCategoryID, int createTop);
    // Renames the root and its top category together.
    int EditCategoryRoot(CDBCategoryRootRec* record);
    // The root with its whole tree and the tree's assignments.
    int DeleteCategoryRoot(INT64 rootID);
    int GetCategoryIDByRootID(INT64 rootID, INT64& categoryID);
    // Below a parent of the record's root (parent 0: a top category); 1057
    // for a parent that does not exist or lies in another root.
    int AddCategory(INT64 parentID, INT64 ignored, CDBCategoryRec* record);
    int EditCategory(CDBCategoryRec* record);
    // 1018 for a category with children unless withChildren.
    int DeleteCategory(INT64 categoryID, int withChildren);
    // Moves the subtree under a parent of the new root (root 0: the category
    // becomes a root of its own). A parent inside the subtree or outside the
    // new root is refused with 1030 and nothing changes.
    int MoveCategoryTree(INT64 categoryID, INT64 newRootID, INT64 newParentID, INT64 ignored);
    // A copy of the subtree under the target parent, with the assignments.
    int CopyCategoryTree(INT64 categoryID, INT64 targetRootID, INT64 targetParentID, INT64 ignored,
                         INT64* copyID);
    // Assigns the source's assets to the target too; the source stays.
    int MergeCategories(INT64 sourceID, INT64 targetID);

    // ---- assignments -----------------------------------------------------------
    // Assets already assigned are passed over; 1057 for a missing asset.
    int AddAssetsToCategory(INT64 categoryID, const INT64* assets, int count);
    // Answers the first failure (1027 for a row another connection holds).
    int RemoveAssetsFromCategory(INT64 categoryID, const INT64* assets, int count);
    int UncategorizeAssets(const INT64* assets, int count);
    int GetSortOrder(INT64 categoryID, INT64 assetID, int& sortOrder);
    int SetSortOrder(INT64 categoryID, INT64 assetID, int sortOrder);
    // flags[i] = 1 when assets[i] has an assignment.
    int IsAssetCategorized(const INT64* assets, int* flags, int count);
    int AddCategoryJoinRecord(CDBJoinCategoryAssetRec* record);
    // The category's assignments (and its subtree's), each once.
    int GetCategoryAssetJoinList(INT64 categoryID, int includeSubtree, int ignored,
                                 CollectionClass<CDBJoinCategoryAssetRec>* joins);
    // Category -> 2 when it holds every listed asset, 1 when some.
    int GetCategoryStatusList(int ignored, int ignoredToo, int count, const INT64* assets,
                              std::map<INT64, int>* status);

    // ---- services of the catalog conversions ---------------------------------------
    int DeleteAllCatRoots();
    int DeleteAllCategories();
    // The root row alone (no top category).
    int AddCategoryRootDirect(CDBCategoryRootRec* record);
};
