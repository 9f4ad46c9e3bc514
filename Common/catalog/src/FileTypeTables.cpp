#include "Common/catalog/FileTypeTables.h"

#include "Common/catalog/TableManager.h"
#include "Platform/xbase/Field4.h"

// ---- FileType --------------------------------------------------------------------

void CDBFileTypeTable::Columns(CDBFieldList& fields) const
{
    fields.Add("NAME", 'C', 40);
    fields.Add("EXT_LIST", 'C', 200);
}

int CDBFileTypeTable::ReadRecord(CDBFileTypeRec& record)
{
    record.FILE_TP_ID = GetInt64("FILE_TP_ID");
    record.NAME = GetString("NAME");
    record.EXT_LIST = GetString("EXT_LIST");
    record.TS = RowStamp();
    return DB_OK;
}

int CDBFileTypeTable::AddRecord(CDBFileTypeRec& record)
{
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetString("NAME", record.NAME);
    SetString("EXT_LIST", record.EXT_LIST);
    if (IsAutoIncrementDisabled())
        SetInt64("FILE_TP_ID", record.FILE_TP_ID);
    return CommitAppend("FILE_TP_ID", &record.FILE_TP_ID, &record.TS);
}

// ---- AssetType -------------------------------------------------------------------

void CDBAssetTypeTable::Columns(CDBFieldList& fields) const
{
    fields.Add("NAME", 'C', 20);
    fields.Add("DESCR", 'C', 80);
}

void CDBAssetTypeTable::Tags(CDBTagList& tags) const { tags.Add("NAME_TAG", "NAME"); }

int CDBAssetTypeTable::ReadRecord(CDBAssetTypeRec& record)
{
    record.ASST_TP_ID = GetInt64("ASST_TP_ID");
    record.NAME = GetString("NAME");
    record.DESCR = GetString("DESCR");
    record.TS = RowStamp();
    return DB_OK;
}

int CDBAssetTypeTable::AddRecord(CDBAssetTypeRec& record)
{
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetString("NAME", record.NAME);
    SetString("DESCR", record.DESCR);
    if (IsAutoIncrementDisabled())
        SetInt64("ASST_TP_ID", record.ASST_TP_ID);
    return CommitAppend("ASST_TP_ID", &record.ASST_TP_ID, &record.TS);
}

// ---- JoinAssetTypeFileType ---------------------------------------------------------

void CDBJoinAssetTypeFileTypeTable::Columns(CDBFieldList& fields) const
{
    fields.Add("FILE_TP_ID", 'B', 8);
    fields.Add("ASST_TP_ID", 'B', 8);
}

void CDBJoinAssetTypeFileTypeTable::Tags(CDBTagList& tags) const
{
    tags.Add("ATYPID_TAG", "ASST_TP_ID");
    tags.Add("FTYPID_TAG", "FILE_TP_ID");
}

int CDBJoinAssetTypeFileTypeTable::DoesRecordExist(INT64 fileTypeID, INT64 assetTypeID, int& exists)
{
    return QueryFirst("FILE_TP_ID = " + std::to_string(fileTypeID) + " .AND. ASST_TP_ID = " +
                          std::to_string(assetTypeID) + " .AND. .NOT. DELETED()",
                      exists);
}

int CDBJoinAssetTypeFileTypeTable::AppendRecord(INT64 fileTypeID, INT64 assetTypeID)
{
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetInt64("FILE_TP_ID", fileTypeID);
    SetInt64("ASST_TP_ID", assetTypeID);
    return CommitAppend();
}

int CDBJoinAssetTypeFileTypeTable::AddRecord(INT64 fileTypeID, INT64 assetTypeID, INT64& joinID)
{
    int exists = 0;
    if (const int status = DoesRecordExist(fileTypeID, assetTypeID, exists); status != DB_OK)
        return status;
    if (exists)
        return DB_EXISTS;
    CDBTableManager* manager = GetManager();
    if (const int status = manager->GetAssetTypeTable()->RecordExists(assetTypeID); status != DB_OK)
        return status;
    if (const int status = manager->GetFileTypeTable()->RecordExists(fileTypeID); status != DB_OK)
        return status;
    const int status = AppendRecord(fileTypeID, assetTypeID);
    if (status == DB_OK)
        joinID = GetInt64("ID");
    return status;
}
