// The full-text word tables: "FTSWordTable" holds every distinct word once,
// lower-cased; "JoinAssetFTSWordTable" records which asset holds which word
// in which catalog field.
#pragma once

#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Records.h"

class CDBFTSSearchWordTable : public CDBCatalogTable
{
public:
    explicit CDBFTSSearchWordTable(CDBConnectionCore* core) : CDBCatalogTable(core, "FTSWordTable", "FTSWORD_ID") {}
    // Words are rebuilt by the merged assets, never merged.
    int MergeFrom(CDBTableBase*, int, IProgress*) override { return DB_OK; }

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;
};

class CDBJoinAssetFTSSearchWordTable : public CDBCatalogTable
{
public:
    explicit CDBJoinAssetFTSSearchWordTable(CDBConnectionCore* core)
        : CDBCatalogTable(core, "JoinAssetFTSWordTable", "JAFTS_ID")
    {
    }
    int MergeFrom(CDBTableBase*, int, IProgress*) override { return DB_OK; }

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;
};
