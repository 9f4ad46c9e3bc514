// "Activity" (activities of a type, done by a plug-in) and
// "JoinActivityAsset" (which asset took part in which activity, when).
#pragma once

#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Records.h"

class CDBActivityTable : public CDBCatalogTable
{
public:
    explicit CDBActivityTable(CDBConnectionCore* core) : CDBCatalogTable(core, "Activity", "ACT_ID") {}

protected:
    void Columns(CDBFieldList& fields) const override;
};

class CDBJoinActivityAssetTable : public CDBCatalogTable
{
public:
    explicit CDBJoinActivityAssetTable(CDBConnectionCore* core) : CDBCatalogTable(core, "JoinActivityAsset", "ID") {}
    // Marks every join of the asset deleted (1017 when it has none).
    int DeleteRecordsForAsset(INT64 assetID);
    // Activity joins are never merged.
    int MergeFrom(CDBTableBase*, int, IProgress*) override { return DB_OK; }

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;
};
