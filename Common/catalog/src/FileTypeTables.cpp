#include "Common/catalog/FileTypeTables.h"

#include "Common/catalog/TableManager.h"
#include "Platform/xbase/Field4.h"

namespace
{
FILETIME RowStamp(const CDBTableBase& table)
{
    FILETIME ts{};
    table.GetDateTime(ts, nullptr);
    return ts;
}
} // namespace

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
    record.TS = RowStamp(*this);
    return DB_OK;
}

int CDBFileTypeTable::AddRecord(CDBFileTypeRec& record)
{
    if (!data)
        return DB_TABLE_NOT_OPEN;
    if (const int started = MapResult(d4appendStart(data, 0)); started != DB_OK)
        return started;
    d4blank(data);
    SetString("NAME", record.NAME);
    SetString("EXT_LIST", record.EXT_LIST);
    if (IsAutoIncrementDisabled())
        SetInt64("FILE_TP_ID", record.FILE_TP_ID);
    const int status = UnlockTable(MapResult(d4append(data)));
    if (status == DB_OK)
    {
        record.FILE_TP_ID = GetInt64("FILE_TP_ID");
        record.TS = RowStamp(*this);
    }
    return status;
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
    record.TS = RowStamp(*this);
    return DB_OK;
}

int CDBAssetTypeTable::AddRecord(CDBAssetTypeRec& record)
{
    if (!data)
        return DB_TABLE_NOT_OPEN;
    if (const int started = MapResult(d4appendStart(data, 0)); started != DB_OK)
        return started;
    d4blank(data);
    SetString("NAME", record.NAME);
    SetString("DESCR", record.DESCR);
    if (IsAutoIncrementDisabled())
        SetInt64("ASST_TP_ID", record.ASST_TP_ID);
    const int status = UnlockTable(MapResult(d4append(data)));
    if (status == DB_OK)
    {
        record.ASST_TP_ID = GetInt64("ASST_TP_ID");
        record.TS = RowStamp(*this);
    }
    return status;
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
    exists = 0;
    if (!data)
        return DB_TABLE_NOT_OPEN;
    CDBQuery query(data);
    const std::string filter = "FILE_TP_ID = " + std::to_string(fileTypeID) + " .AND. ASST_TP_ID = " +
                               std::to_string(assetTypeID) + " .AND. .NOT. DELETED()";
    if (const int rc = query.SetFilter(filter); rc < 0)
        return MapResult(rc);
    const int rc = query.Top();
    if (rc < 0)
        return MapResult(rc);
    exists = rc == r4success ? 1 : 0;
    return DB_OK;
}

int CDBJoinAssetTypeFileTypeTable::AppendRecord(INT64 fileTypeID, INT64 assetTypeID)
{
    if (!data)
        return DB_TABLE_NOT_OPEN;
    if (const int started = MapResult(d4appendStart(data, 0)); started != DB_OK)
        return started;
    d4blank(data);
    SetInt64("FILE_TP_ID", fileTypeID);
    SetInt64("ASST_TP_ID", assetTypeID);
    return UnlockTable(MapResult(d4append(data)));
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
