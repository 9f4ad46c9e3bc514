// The category tables: "CategoryRoot" (one row per category tree) and
// "Category" (the nodes of every tree; a root's top category has parent 0).
#pragma once

#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Records.h"

class CDBCategoryRootTable : public CDBCatalogTable
{
public:
    explicit CDBCategoryRootTable(CDBConnectionCore* core) : CDBCatalogTable(core, "CategoryRoot", "CAT_ROOTID") {}

protected:
    void Columns(CDBFieldList& fields) const override;
};

class CDBCategoryTable : public CDBCatalogTable
{
public:
    explicit CDBCategoryTable(CDBConnectionCore* core) : CDBCatalogTable(core, "Category", "CAT_ID") {}

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;
};
