// CDBCatalogTable: a catalog table with a fixed file stem, key column and
// schema. The concrete classes give their columns (Columns) and their own
// tags (Tags); Create, Open, CreateTable, GetTagInfo and CopyRecordFrom
// follow from them, so that the schema is written once and the index repair
// rebuilds the same tags that creation made.
#pragma once

#include "Common/catalog/TableBase.h"

class CDBCatalogTable : public CDBTableBase
{
public:
    int Create() override { return CreateTable(stem, 0); }
    int Open(int flag) override { return OpenByName(stem, flag); }
    int CreateTable(const char* fileName, DWORD flags) override;
    int GetTagInfo(CDBTagList& tags, std::string& keyName, DWORD& flags, const char* alias) override;
    // Copies the source's current row in and reports the new row's key.
    int CopyRecordFrom(CDBTableBase* source, INT64& newID) override;

    const char* Stem() const { return stem; }
    const char* KeyColumn() const { return key; }

protected:
    CDBCatalogTable(CDBConnectionCore* core, const char* stem, const char* key)
        : CDBTableBase(core), stem(stem), key(key)
    {
    }
    virtual void Columns(CDBFieldList& fields) const = 0;
    virtual void Tags(CDBTagList&) const {}

    const char* stem;
    const char* key;
};
