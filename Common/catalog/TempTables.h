// Temporary work tables: sets of IDs (CDBTempIDTable), of (field, lookup
// item) pairs for the catalog search (CDBTempLVITable, grouped per search in
// a CDBTempLVITableMap) and a path-to-asset map (CDBTempPathAssetIDTable).
// They are engine tables, so that relations can join catalog tables against
// them; Create makes them open and private to the object; nothing of them
// stays in the catalog folder.
//
//     CDBTempIDTable ids(core);
//     ids.Create();
//     ids.AddIDArray(array, count);
//     RELATE4* slave = relate4createSlave(top, ids.GetData(), "ASSET_ID", ids.GetTag("TEMPID_TAG"));
#pragma once

#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Collections.h"

#include <set>

class CDBTempIDTable : public CDBCatalogTable
{
public:
    explicit CDBTempIDTable(CDBConnectionCore* core) : CDBCatalogTable(core, nullptr, "ID") {}
    int Create() override { return CreateTable(nullptr, CREATE_WORK_TABLE); }
    int Open(int) override { return DB_NOT_SUPPORTED; }
    int GetTagInfo(CDBTagList&, std::string&, DWORD&, const char*) override { return DB_NOT_SUPPORTED; }
    // Without a file name the creation is tried up to 10 times.
    int CreateTable(const char* fileName, DWORD flags) override;

    // With position set the table stays on the row found.
    int Contains(INT64 id, int& found, int position = 0);
    int AddIDs(CDBIDVector& ids);
    int AddIDArray(const INT64* ids, int count);
    int RemoveID(INT64 id);
    int Clear();

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;
};

class CDBTempLVITable : public CDBCatalogTable
{
public:
    // Match modes: any item of the table suffices, or every item must match.
    enum : int
    {
        MATCH_ANY = 0,
        MATCH_ALL = 0x1,
    };

    explicit CDBTempLVITable(CDBConnectionCore* core) : CDBCatalogTable(core, nullptr, "ID") {}
    int Create() override { return CreateTable(nullptr, CREATE_WORK_TABLE); }
    int Open(int) override { return DB_NOT_SUPPORTED; }
    int GetTagInfo(CDBTagList&, std::string&, DWORD&, const char*) override { return DB_NOT_SUPPORTED; }

    int Contains(INT64 fieldID, INT64 itemID, int& found);
    int AddPair(INT64 fieldID, INT64 itemID);
    int AddPairs(INT64 fieldID, CDBIDVector& itemIDs);
    int AddPairArray(INT64 fieldID, const INT64* itemIDs, int count);

    int GetMatchMode() const { return matchMode; }
    void SetMatchMode(int mode) { matchMode = mode; }
    // The distinct items matched since the last reset.
    int GetMatchCount() const { return int(matched.size()); }
    void ResetCount() { matched.clear(); }
    // Counts the item of the current row once per item.
    void CountCurrentRow();
    long RowCount();

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;

private:
    int matchMode = MATCH_ANY;
    std::set<INT64> matched;
};

// The pair tables of one search, keyed 1, 2, 3 ... in the order added.
class CDBTempLVITableMap : public CollectionClass<CDBTempLVITable>
{
public:
    bool Add(CDBTempLVITable* table) { return CollectionClass<CDBTempLVITable>::Add(GetCount() + 1, table); }
    void ResetCounts();
    void CountMatches();
    bool AllMatched();
};

class CDBTempPathAssetIDTable : public CDBCatalogTable
{
public:
    explicit CDBTempPathAssetIDTable(CDBConnectionCore* core) : CDBCatalogTable(core, nullptr, "ID") {}
    int Create() override { return CreateTable(nullptr, CREATE_WORK_TABLE); }
    int Open(int) override { return DB_NOT_SUPPORTED; }
    int GetTagInfo(CDBTagList&, std::string&, DWORD&, const char*) override { return DB_NOT_SUPPORTED; }

    int AddPath(INT64 assetID, const CString& path);
    // The exact path (case counts); a path longer than 240 bytes is never found.
    int FindPath(const CString& path, INT64& assetID);

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;
};
