#include "Common/catalog/CatalogTable.h"

int CDBCatalogTable::CreateTable(const char* fileName, DWORD flags)
{
    CDBFieldList fields;
    Columns(fields);
    CDBTagList tags;
    Tags(tags);
    return CreateTableFile(key, &fields, &tags, fileName, flags);
}

int CDBCatalogTable::GetTagInfo(CDBTagList& tags, std::string& keyName, DWORD&, const char*)
{
    Tags(tags);
    keyName = key;
    return DB_OK;
}

int CDBCatalogTable::CopyRecordFrom(CDBTableBase* source, INT64& newID)
{
    if (!source)
        return DB_BAD_ARGUMENT;
    const int status = source->CopyCurrentRecordTo(this);
    if (status == DB_OK)
        newID = GetInt64(key);
    return status;
}
