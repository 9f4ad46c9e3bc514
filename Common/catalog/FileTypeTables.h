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

    int FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID) override;
    int MergeUpdateRecord(CDBTableBase*, INT64, int) override { return DB_OK; }
    int MergeAddRecord(CDBTableBase* source, INT64& newID, int) override { return CopyRecordFrom(source, newID); }

    int AddRecord(CDBFileTypeRec& record);
    int ReadRecord(CDBFileTypeRec& record);
    // The file types whose extension list matches "*pattern*" (without
    // case); every file type for a null or empty pattern.
    int GetRecordList(const WCHAR* pattern, CollectionClass<CDBFileTypeRec>& list);
    // 1031 when the row changed since the record was read.
    int EditRecord(CDBFileTypeRec& record);
    // The name compared whole, without case.
    int GetRecordByName(const CString& name, CDBFileTypeRec& record);
    // Every extension of a live file type, upper case, with its type's ID.
    int BuildExtensionMap();
    const TextIDMap& ExtensionMap() const { return extensions; }

protected:
    void Columns(CDBFieldList& fields) const override;

private:
    TextIDMap extensions;
    bool extensionsBuilt = false;
};

class CDBAssetTypeTable : public CDBCatalogTable
{
public:
    explicit CDBAssetTypeTable(CDBConnectionCore* core) : CDBCatalogTable(core, "AssetType", "ASST_TP_ID") {}

    int FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID) override;
    int MergeUpdateRecord(CDBTableBase* source, INT64 targetID, int mode) override;
    int MergeAddRecord(CDBTableBase* source, INT64& newID, int) override { return CopyRecordFrom(source, newID); }

    int AddRecord(CDBAssetTypeRec& record);
    int ReadRecord(CDBAssetTypeRec& record);
    int GetRecordList(CollectionClass<CDBAssetTypeRec>& list);
    // 1031 when the row changed since the record was read.
    int EditRecord(CDBAssetTypeRec& record);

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
    // The join IDs of a file type or an asset type.
    int GetIDsForFileType(INT64 fileTypeID, CDBIDVector& ids);
    int GetIDsForAssetType(INT64 assetTypeID, CDBIDVector& ids);
    // The file types joined to an asset type.
    int GetFileTypeListForAssetType(INT64 assetTypeID, CollectionClass<CDBFileTypeRec>& list);
    // found = 1 when the file type is joined to one of the asset types
    // (never set to 0 here).
    int IsFileTypeInAssetTypes(INT64 fileTypeID, const INT64* assetTypeIDs, int count, int& found);

    int FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID) override;
    int MergeUpdateRecord(CDBTableBase*, INT64, int) override { return DB_OK; }
    int MergeAddRecord(CDBTableBase* source, INT64& newID, int mode) override;

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;
};
