// The thumbnail tables: "ThumbDefn" (thumbnail sizes: every new catalog has
// 1 = 240 x 240 and 2 = 120 x 120, quality 70) and one "Thumb<ID>" table per
// definition holding at most one thumbnail per asset.
#pragma once

#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Records.h"

class CDBThumbDefnTable : public CDBCatalogTable
{
public:
    explicit CDBThumbDefnTable(CDBConnectionCore* core) : CDBCatalogTable(core, "ThumbDefn", "THM_DEF_ID") {}

    // Definitions 1 (240 x 240) and 2 (120 x 120), quality 70, picture type 0.
    int AddDefaultRecords() override;
    // Definitions are never merged.
    int MergeFrom(CDBTableBase*, int, IProgress* progress) override { return ReportTableProgress(progress); }

    int ReadRecord(CDBThumbDefnRec& record);
    int AddRecord(CDBThumbDefnRec& record);
    int GetRecordList(CollectionClass<CDBThumbDefnRec>& list);

protected:
    void Columns(CDBFieldList& fields) const override;
};

class CDBThumbTable : public CDBCatalogTable
{
public:
    explicit CDBThumbTable(CDBConnectionCore* core) : CDBCatalogTable(core, "Thumb", "THUMB_ID") {}

    // A thumbnail table is created and opened only for a definition.
    int Create() override { return DB_NOT_SUPPORTED; }
    int Open(int) override { return DB_NOT_SUPPORTED; }
    int OpenByName(const char* name, int flag) override;
    virtual int CreateForDefinition(INT64 definitionID);
    virtual int OpenForDefinition(INT64 definitionID, int flag);

    INT64 GetDefinitionID() const { return definitionID; }
    // Marks the asset's thumbnails deleted (1017 when it has none).
    int DeleteByAssetID(INT64 assetID);
    // "Thumb%I64d".
    static std::string StemFor(INT64 definitionID);

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;

private:
    INT64 definitionID = 0;
};
