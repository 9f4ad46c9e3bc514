#include "Common/catalog/FileTypeInterface.h"

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/FileTypeTables.h"
#include "Common/catalog/TableManager.h"
#include "InterfaceSupport.h"

namespace
{
// Removes the joins, then the row; a failed step recalls the joins.
int DeleteWithJoins(CDBTableBase* joins, const CDBIDVector& joinIDs, CDBTableBase* table, INT64 id)
{
    std::vector<INT64> deleted;
    int status = DB_OK;
    for (INT64 join : joinIDs.Ids())
    {
        if ((status = joins->DeleteRecord(join)) != DB_OK)
            break;
        deleted.push_back(join);
    }
    if (status == DB_OK)
        status = table->DeleteRecord(id);
    if (status != DB_OK)
        for (INT64 join : deleted)
            joins->UndeleteRecord(join);
    return status;
}

// Every row marked deleted, then the file packed.
int Empty(CDBTableBase* table)
{
    int status = table->DeleteAllRecords();
    if (status == DB_OK)
        status = table->Flush();
    if (status == DB_OK)
        status = table->Pack(/*operation=*/0, /*progress=*/nullptr);
    return status;
}
} // namespace

int CDBFileTypeInterface::GetFileTypeList(CollectionClass<CDBFileTypeRec>* list, const WCHAR* filter)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!list)
        return DB_BAD_ARGUMENT;
    return m->GetFileTypeTable()->GetRecordList(filter, *list);
}

int CDBFileTypeInterface::AddFileType(CDBFileTypeRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetFileTypeTable()->AddRecord(*record);
}

int CDBFileTypeInterface::EditFileType(CDBFileTypeRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetFileTypeTable()->EditRecord(*record);
}

int CDBFileTypeInterface::DeleteFileType(INT64 fileTypeID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    CollectionClass<CDBAssetRec> assets;
    if (const int status = m->GetAssetTable()->GetAssetsByFileType(fileTypeID, assets); status != DB_OK)
        return status;
    CDBIDVector definitions;
    if (const int status = m->GetJoinFieldSetFileTypeTable()->GetDefnIDsForFileType(fileTypeID, definitions);
        status != DB_OK)
        return status;
    // A type in use stays, and says so.
    if (assets.GetCount() || definitions.GetCount())
        return DB_IN_USE;
    CDBJoinAssetTypeFileTypeTable* joins = m->GetJoinAssetTypeFileTypeTable();
    CDBIDVector joinIDs;
    if (const int status = joins->GetIDsForFileType(fileTypeID, joinIDs); status != DB_OK)
        return status;
    return DeleteWithJoins(joins, joinIDs, m->GetFileTypeTable(), fileTypeID);
}

int CDBFileTypeInterface::GetAssetTypeList(CollectionClass<CDBAssetTypeRec>* list)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!list)
        return DB_BAD_ARGUMENT;
    return m->GetAssetTypeTable()->GetRecordList(*list);
}

int CDBFileTypeInterface::AddAssetType(CDBAssetTypeRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetAssetTypeTable()->AddRecord(*record);
}

int CDBFileTypeInterface::EditAssetType(CDBAssetTypeRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetAssetTypeTable()->EditRecord(*record);
}

int CDBFileTypeInterface::DeleteAssetType(INT64 assetTypeID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    CDBJoinAssetTypeFileTypeTable* joins = m->GetJoinAssetTypeFileTypeTable();
    CDBIDVector joinIDs;
    if (const int status = joins->GetIDsForAssetType(assetTypeID, joinIDs); status != DB_OK)
        return status;
    return DeleteWithJoins(joins, joinIDs, m->GetAssetTypeTable(), assetTypeID);
}

int CDBFileTypeInterface::AddFileTypeToAssetType(INT64 fileTypeID, INT64 assetTypeID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    if (m->GetFileTypeTable()->RecordExists(fileTypeID) != DB_OK)
        return DB_NOT_FOUND;
    if (m->GetAssetTypeTable()->RecordExists(assetTypeID) != DB_OK)
        return DB_NOT_FOUND;
    INT64 joinID = 0;
    const int status = m->GetJoinAssetTypeFileTypeTable()->AddRecord(fileTypeID, assetTypeID, joinID);
    return status == DB_EXISTS ? DB_OK : status;
}

int CDBFileTypeInterface::RemoveFileTypeFromAssetType(INT64 fileTypeID, INT64 assetTypeID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    CDBJoinAssetTypeFileTypeTable* joins = m->GetJoinAssetTypeFileTypeTable();
    CDBIDVector joinIDs;
    if (const int status = joins->GetIDsForAssetType(assetTypeID, joinIDs); status != DB_OK)
        return status;
    for (INT64 join : joinIDs.Ids())
    {
        if (const int status = joins->SeekLiveID(join); status != DB_OK)
            return status;
        if (joins->GetInt64("FILE_TP_ID") == fileTypeID)
            return joins->DeleteRecord(join);
    }
    return DB_NOT_FOUND;
}

int CDBFileTypeInterface::GetFileTypeListForAssetType(INT64 assetTypeID,
                                                      CollectionClass<CDBFileTypeRec>* list)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!list)
        return DB_BAD_ARGUMENT;
    return m->GetJoinAssetTypeFileTypeTable()->GetFileTypeListForAssetType(assetTypeID, *list);
}

int CDBFileTypeInterface::AddFileTypeToAssetTypeDirect(INT64 fileTypeID, INT64 assetTypeID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetJoinAssetTypeFileTypeTable()->AppendRecord(fileTypeID, assetTypeID);
}

int CDBFileTypeInterface::DeleteAllFileTypes()
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    return Empty(m->GetFileTypeTable());
}

int CDBFileTypeInterface::DeleteAllAssetTypes()
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    return Empty(m->GetAssetTypeTable());
}

int CDBFileTypeInterface::DeleteAllAssetTypeFileTypeJoins()
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    return Empty(m->GetJoinAssetTypeFileTypeTable());
}
