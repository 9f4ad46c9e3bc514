// The folder-root table "FolderRoot": one row per place the catalogued
// folders hang from (a mounted volume, a network share, a removable medium,
// a disc, an offline shelf disc). DB_RT_PATH holds the root key of the row.
#pragma once

#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Records.h"

class CDBFolderRootTable : public CDBCatalogTable
{
public:
    explicit CDBFolderRootTable(CDBConnectionCore* core) : CDBCatalogTable(core, "FolderRoot", "FOLD_RT_ID") {}

protected:
    void Columns(CDBFieldList& fields) const override;
};
