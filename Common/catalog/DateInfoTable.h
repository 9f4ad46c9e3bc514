// "DateInfo": per calendar day a description and the asset chosen as its
// picture.
#pragma once

#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Records.h"

class CDBDateInfoTable : public CDBCatalogTable
{
public:
    explicit CDBDateInfoTable(CDBConnectionCore* core) : CDBCatalogTable(core, "DateInfo", "DATEINFOID") {}

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;
};
