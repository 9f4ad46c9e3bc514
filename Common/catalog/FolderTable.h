// The folder table "Folder": the catalog's folder tree. Each root has one
// root folder (named "\", parent 0); every other folder names its parent.
#pragma once

#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Records.h"

class CDBFolderTable : public CDBCatalogTable
{
public:
    explicit CDBFolderTable(CDBConnectionCore* core) : CDBCatalogTable(core, "Folder", "FOLDER_ID") {}

    // Opens the table; FR_PR_TAG accepts duplicate keys.
    int Open(int flag) override;

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;
};
