// The lookup-list tables: "LookupList" (named lists of keyed values: image
// and media types, ratings, keywords, one list per enumerated metadata
// field), "LookupListItem" (their items) and "LookupValueItem" (the items an
// asset holds in a field of a list kind).
#pragma once

#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Records.h"

class CDBLookupListTable : public CDBCatalogTable
{
public:
    explicit CDBLookupListTable(CDBConnectionCore* core) : CDBCatalogTable(core, "LookupList", "LUL_ID") {}

    int ReadRecord(CDBLookupListRec& record);
    int AddRecord(CDBLookupListRec& record);
    int GetListByName(const CString& name, CDBLookupListRec& record);
    // The built-in lists of a new catalog.
    int AddImageTypeList(INT64& listID);
    int AddMediaTypeList(INT64& listID);
    int AddKeywordList(INT64& listID);
    // "Rating" with its six items, keys "0" to "5".
    int AddRatingList(INT64& listID);
    // A list named after a metadata field; keysAutomatic: items are keyed
    // by their own IDs.
    int AddFieldList(const CString& name, INT64& listID, int keysAutomatic);

protected:
    void Columns(CDBFieldList& fields) const override;

private:
    int AddBuiltInList(const WCHAR* name, BYTE keyHidden, BYTE keysAutomatic, INT64& listID);
};

class CDBLookupListItemTable : public CDBCatalogTable
{
public:
    explicit CDBLookupListItemTable(CDBConnectionCore* core) : CDBCatalogTable(core, "LookupListItem", "LLITEM_ID") {}

    // The default items of the metadata fields' lists (after the lists exist).
    int AddDefaultRecords() override;
    // 1016 for a given key the list holds; 1057 for a missing list.
    int AddRecord(int keysAutomatic, CDBLookupListItemRec& record);
    int ReadRecord(CDBLookupListItemRec& record);
    int KeyExists(INT64 listID, const std::string& key, int& exists);
    int AddDefaultItem(INT64 listID, const std::string& key, int keysAutomatic, UINT valueResource);

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;
};

class CDBLookupValueItemTable : public CDBCatalogTable
{
public:
    explicit CDBLookupValueItemTable(CDBConnectionCore* core) : CDBCatalogTable(core, "LookupValueItem", "LV_ITEM_ID")
    {
    }
    int MergeFrom(CDBTableBase*, int, IProgress* progress) override { return ReportTableProgress(progress); }

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;
};
