// The lookup-list tables: "LookupList" (named lists of keyed values: image
// and media types, ratings, keywords, one list per enumerated metadata
// field), "LookupListItem" (their items) and "LookupValueItem" (the items an
// asset holds in a field of a list kind).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Records.h"

class CXMLVorDatabase;

class CDBLookupListTable : public CDBCatalogTable
{
public:
    explicit CDBLookupListTable(CDBConnectionCore* core) : CDBCatalogTable(core, "LookupList", "LUL_ID") {}

    int FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID) override;
    int MergeUpdateRecord(CDBTableBase* source, INT64 targetID, int mode) override;
    int MergeAddRecord(CDBTableBase* source, INT64& newID, int mode) override { return CopyRecordFrom(source, newID); }

    int ReadRecord(CDBLookupListRec& record);
    int AddRecord(CDBLookupListRec& record);
    // 1031 when the row changed since the record was read.
    int EditRecord(CDBLookupListRec& record);
    int GetRecordByID(INT64 listID, CDBLookupListRec& record);
    int GetListByName(const CString& name, CDBLookupListRec& record);
    int GetLists(CollectionClass<CDBLookupListRec>& lists);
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
    int FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID) override;
    int MergeUpdateRecord(CDBTableBase*, INT64, int) override { return DB_OK; }
    int MergeAddRecord(CDBTableBase* source, INT64& newID, int mode) override;

    // 1016 for a given key the list holds; 1057 for a missing list.
    int AddRecord(int keysAutomatic, CDBLookupListItemRec& record);
    // 1031 when the row changed since the record was read.
    int EditRecord(CDBLookupListItemRec& record);
    int ReadRecord(CDBLookupListItemRec& record);
    int GetItemByID(INT64 itemID, CDBLookupListItemRec& record);
    // The item's VALUE alone, read as GetItemByID reads it.
    int GetItemValue(INT64 itemID, CString& value);
    int GetItems(INT64 listID, CollectionClass<CDBLookupListItemRec>& items);
    // The key compared whole (padded to the column), as FindItemByKey does.
    int KeyExists(INT64 listID, const std::string& key, int& exists);
    int FindItemByKey(INT64 listID, const CString& key, INT64& itemID);
    // Values compared without case (the engine's UPPER on both sides).
    int FindItemByValue(INT64 listID, const CString& value, INT64& itemID);
    int FindItemByValueLower(INT64 listID, const CString& value, int& found, INT64& itemID);
    // 1018 while the list has a live item.
    virtual int CheckNoItems(INT64 listID);
    int AddDefaultItem(INT64 listID, const std::string& key, int keysAutomatic, UINT valueResource);
    int ImportKeywords(IProgress* progress, CXMLVorDatabase* document, int mode, INT64 listID);
    int ExportKeywords(CXMLVorDatabase* document, INT64 listID);

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;

private:
    // VALUE of the items GetItemValue read, while the table is unchanged.
    CDBStampedMemo<INT64, CString> knownValues;
};

class CDBLookupValueItemTable : public CDBCatalogTable
{
public:
    explicit CDBLookupValueItemTable(CDBConnectionCore* core) : CDBCatalogTable(core, "LookupValueItem", "LV_ITEM_ID")
    {
    }
    void EmptyHook() override {}
    int MergeFrom(CDBTableBase*, int, IProgress* progress) override { return ReportTableProgress(progress); }

    // 1057 when the field, asset or item does not exist. assetWritten: the
    // caller has just appended the asset's row and holds its table whole
    // since, so that it exists without a look.
    int AddRecord(CDBLookupValueItemRec& record, bool assetWritten = false);
    // Makes the asset's rows of the field hold exactly the given items (an
    // empty list changes nothing).
    int SetValuesOfAssetField(INT64 assetID, INT64 fieldID, CDBIDVector& itemIDs);
    int GetItemIDsOfAssetField(INT64 assetID, INT64 fieldID, CDBIDVector& itemIDs);
    // The same for many assets at once: their rows found in one pass over
    // the pairs tag, then read by their numbers. found(i, ids) is called
    // once for each assets[i], in no particular order; ids is valid during
    // the call.
    using AssetItemsFound = std::function<void(std::size_t i, const CDBIDVector& ids)>;
    int GetItemIDsOfAssetsField(const std::vector<INT64>& assets, INT64 fieldID, const AssetItemsFound& found);
    int ValueExists(INT64 assetID, INT64 fieldID, int& exists);
    int AssetHasValue(INT64 assetID, INT64 fieldID, INT64 itemID, int& has);
    // 1017 when the asset has no value row. A refused lock or write ends
    // each of the deletions with its status.
    int DeleteValuesOfAsset(INT64 assetID);
    int DeleteValuesOfAssetField(INT64 assetID, INT64 fieldID);
    // Every row of the asset except those of the keyword field.
    int DeleteValuesOfAssetExceptField(INT64 assetID);
    int DeleteValuesOfItem(INT64 itemID);
    int GetValueIDsOfField(INT64 fieldID, CDBIDVector& ids);

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;

private:
    ColumnSet<5> valueColumns; // the columns AddRecord writes
    // Kept from one many-assets read to the next (a selection reads its
    // rows in many batches): the keys, the rows and where each key's end.
    struct ManyAssets
    {
        std::string given, keys; // each asset's key, then the keys in order
        std::vector<std::size_t> order, alone, ends;
        std::vector<long> rows;
        CDBIDVector ids;
    } many;
};
