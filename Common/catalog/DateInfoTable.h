// "DateInfo": per calendar day a description and the asset chosen as its
// picture.
#pragma once

#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Records.h"

class CDBDateInfoTable : public CDBCatalogTable
{
public:
    explicit CDBDateInfoTable(CDBConnectionCore* core) : CDBCatalogTable(core, "DateInfo", "DATEINFOID") {}

    // Sets ASSET_ID to 0 in every row naming the asset (1013 when none does).
    int ClearAssetReferences(INT64 assetID);

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;
};
