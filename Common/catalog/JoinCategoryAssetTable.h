// "JoinCategoryAsset": which asset is assigned to which category, with the
// asset's position within the category.
#pragma once

#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Records.h"

class CDBJoinCategoryAssetTable : public CDBCatalogTable
{
public:
    explicit CDBJoinCategoryAssetTable(CDBConnectionCore* core) : CDBCatalogTable(core, "JoinCategoryAsset", "ID") {}

    // Marks the asset's assignments deleted (1017 when it has none).
    int DeleteJoinsOfAsset(INT64 assetID);
    // flag = 1 when the asset has a live assignment.
    int IsAssetCategorized(INT64 assetID, int& flag);

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;
};
