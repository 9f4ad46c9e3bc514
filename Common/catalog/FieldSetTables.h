// The field-set model: "FieldSetTable" (the names of the metadata side
// tables), "FieldSetField" (one row per catalog field: its column, display
// name, data type, lookup list, side table, field number, flags),
// "FieldSetDefn" (the field groups), "JoinFieldDefn" (fields in groups) and
// "JoinFieldSetFileType" (groups of a file type).
//
// The FieldSetDefn, FieldSetField and JoinFieldDefn objects keep a cache of
// their live rows, reloaded when the table changed since it was loaded (by
// this object or another connection: a row appended, written or deleted).
#pragma once

#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Records.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class CDBFieldSetTableTable : public CDBCatalogTable
{
public:
    explicit CDBFieldSetTableTable(CDBConnectionCore* core) : CDBCatalogTable(core, "FieldSetTable", "FS_TABL_ID") {}
    void EmptyHook() override {}
    // Side-table rows are never merged.
    int MergeFrom(CDBTableBase*, int, IProgress* progress) override { return ReportTableProgress(progress); }

    int GetIDByName(const std::string& name, INT64& id);
    // 1016 with the existing ID when a live row has the name (no case, trimmed).
    int AddRecord(CDBFieldSetTableRec& record);
    int ReadRecord(CDBFieldSetTableRec& record);
    int GetRecordList(CollectionClass<CDBFieldSetTableRec>& list);

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;
};

class CDBFieldSetDefnTable : public CDBCatalogTable
{
public:
    explicit CDBFieldSetDefnTable(CDBConnectionCore* core) : CDBCatalogTable(core, "FieldSetDefn", "FSD_ID") {}

    int DeleteRecord(INT64 id) override;
    int FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID) override;
    int MergeUpdateRecord(CDBTableBase* source, INT64 targetID, int mode) override;
    int MergeAddRecord(CDBTableBase* source, INT64& newID, int mode) override;
    int CopyRecordFrom(CDBTableBase* source, INT64& newID) override;

    int AddRecord(CDBFieldSetDefnRec& record);
    int EditRecord(CDBFieldSetDefnRec& record);
    int ReadRecord(CDBFieldSetDefnRec& record);
    int GetRecordList(CollectionClass<CDBFieldSetDefnRec>& list);
    int GetIDsOrderByClientID(std::map<int, INT64>& map);

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;

private:
    int Refresh();
    CollectionClass<CDBFieldSetDefnRec> cache{true};
    CDBRowCacheStamp stamp;
};

// An entry of GetIDsOrderByClientID: the field and its data type.
struct CDBFieldIDAndType
{
    INT64 fieldID = 0;
    int dataType = 0;
};

class CDBFieldSetFieldTable : public CDBCatalogTable
{
public:
    explicit CDBFieldSetFieldTable(CDBConnectionCore* core) : CDBCatalogTable(core, "FieldSetField", "FLD_SET_ID") {}

    int DeleteRecord(INT64 id) override;
    // Field rows are not merged.
    int MergeFrom(CDBTableBase*, int, IProgress* progress) override { return ReportTableProgress(progress); }
    int CopyRecordFrom(CDBTableBase* source, INT64& newID) override;

    // With nameColumn the column is named "COL%05I64d" after the new ID.
    int AddRecord(CDBFieldSetFieldRec& record, int nameColumn);
    int ReadRecord(CDBFieldSetFieldRec& record);
    int GetRecordByID(INT64 id, CDBFieldSetFieldRec& record);
    // Exactly that display name, case included.
    int GetRecordByDisplayName(const CString& name, CDBFieldSetFieldRec& record);
    int GetRecordList(CollectionClass<CDBFieldSetFieldRec>& list);
    int GetIDsOrderByClientID(std::map<int, CDBFieldIDAndType>& map, std::vector<std::pair<int, INT64>>& lists);
    int IsLookupListInUse(INT64 listID);
    int SetRelatedField(CDBFieldSetFieldRec& record, INT64 relatedID);
    int UpdateClientID(CDBFieldSetFieldRec& record, int clientID);
    int CopyRecord(CDBFieldSetFieldRec& target, const CDBFieldSetFieldRec* cached);

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;

private:
    int Refresh();
    int WriteColumn(INT64 id, const char* column, INT64 value);
    CDBFieldSetFieldRecStrMap cache;
    CDBRowCacheStamp stamp;
};

class CDBJoinFieldDefnTable : public CDBCatalogTable
{
public:
    explicit CDBJoinFieldDefnTable(CDBConnectionCore* core) : CDBCatalogTable(core, "JoinFieldDefn", "ID") {}

    int DeleteRecord(INT64 id) override;
    int FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID) override;
    int MergeUpdateRecord(CDBTableBase* source, INT64 targetID, int mode) override;
    int MergeAddRecord(CDBTableBase* source, INT64& newID, int mode) override;
    int CopyRecordFrom(CDBTableBase* source, INT64& newID) override;

    int AddRecord(INT64 fieldID, INT64 groupID, INT64& joinID);
    int FindRecord(INT64 fieldID, INT64 groupID, int& found, INT64& joinID);
    int GetFieldList(INT64 groupID, CollectionClass<CDBFieldSetFieldRec>& fields);
    int GetIDsByDefn(INT64 groupID, CDBIDVector& ids);
    int GetIDsByField(INT64 fieldID, CDBIDVector& ids);

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;

private:
    int Refresh();
    CollectionClass<CDBJoinFieldDefnRec> cache{true};
    CDBRowCacheStamp stamp;
};

class CDBJoinFieldSetFileTypeTable : public CDBCatalogTable
{
public:
    explicit CDBJoinFieldSetFileTypeTable(CDBConnectionCore* core) : CDBCatalogTable(core, "JoinFieldSetFileType", "ID")
    {
    }

    int FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID) override;
    int MergeUpdateRecord(CDBTableBase*, INT64, int) override { return DB_OK; }
    int MergeAddRecord(CDBTableBase* source, INT64& newID, int mode) override;

    // 1016 for a live join; 1058 when the group or file type is missing.
    int AddRecord(INT64 groupID, INT64 fileTypeID, INT64& joinID);
    int AddRecordDirect(INT64 groupID, INT64 fileTypeID);
    int FindRecord(INT64 groupID, INT64 fileTypeID, int& found, INT64& joinID);
    int GetIDsByDefn(INT64 groupID, CDBIDVector& ids);
    int GetDefnIDsForFileType(INT64 fileTypeID, CDBIDVector& ids);
    int GetIDsByFileType(INT64 fileTypeID, CDBIDVector& ids);

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;

};
