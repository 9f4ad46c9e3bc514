// The file-type tables: "FileType" (a name and a comma-separated list of
// extensions, compared without case), "AssetType" (a name and a description)
// and "JoinAssetTypeFileType" (the file types of an asset type).
#pragma once

#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Collections.h"
#include "Common/catalog/Records.h"

class CDBFileTypeTable : public CDBCatalogTable
{
public:
    explicit CDBFileTypeTable(CDBConnectionCore* core) : CDBCatalogTable(core, "FileType", "FILE_TP_ID") {}

    int AddRecord(CDBFileTypeRec& record);
    int ReadRecord(CDBFileTypeRec& record);

protected:
    void Columns(CDBFieldList& fields) const override;
};

class CDBAssetTypeTable : public CDBCatalogTable
{
public:
    explicit CDBAssetTypeTable(CDBConnectionCore* core) : CDBCatalogTable(core, "AssetType", "ASST_TP_ID") {}

    int AddRecord(CDBAssetTypeRec& record);
    int ReadRecord(CDBAssetTypeRec& record);

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;
};

class CDBJoinAssetTypeFileTypeTable : public CDBCatalogTable
{
public:
    explicit CDBJoinAssetTypeFileTypeTable(CDBConnectionCore* core)
        : CDBCatalogTable(core, "JoinAssetTypeFileType", "ID")
    {
    }

    // 1016 for an existing pair, 1057 for a missing asset or file type.
    int AddRecord(INT64 fileTypeID, INT64 assetTypeID, INT64& joinID);
    int AppendRecord(INT64 fileTypeID, INT64 assetTypeID);
    int DoesRecordExist(INT64 fileTypeID, INT64 assetTypeID, int& exists);

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;
};
