// "JoinCategoryAsset": which asset is assigned to which category, with the
// asset's position within the category. A pair is assigned once: the check
// and the append hold the table's add lock against every connection.
#pragma once

#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Records.h"

#include <map>
#include <unordered_set>

struct CDBAssetRec;
class IProgress;

class CDBJoinCategoryAssetTable : public CDBCatalogTable
{
public:
    explicit CDBJoinCategoryAssetTable(CDBConnectionCore* core) : CDBCatalogTable(core, "JoinCategoryAsset", "ID") {}

    // A live pair, else a deleted one to revive, is the match; rows of
    // assets the merge left out are skipped.
    int FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID) override;
    int MergeUpdateRecord(CDBTableBase* source, INT64 targetID, int mode) override;
    int MergeAddRecord(CDBTableBase* source, INT64& newID, int mode) override;

    // 1016 for an assigned pair, 1057 for a missing asset or category.
    // categoryFound: this writer found the category while its table is held
    // whole (so that nobody can have removed it since).
    int AddRecord(CDBJoinCategoryAssetRec& record, int notify, bool categoryFound = false);
    int AddAssetsToCategory(INT64 categoryID, const INT64* assets, int count);
    int RemoveAssetsFromCategory(INT64 categoryID, const INT64* assets, int count);
    int UncategorizeAssets(const INT64* assets, int count);
    // Marks the asset's assignments deleted (1017 when it has none).
    int DeleteJoinsOfAsset(INT64 assetID);
    int DeleteJoinsOfCategory(INT64 categoryID);
    int JoinExists(INT64 categoryID, INT64 assetID, int& exists);
    int FindDeletedJoin(INT64 categoryID, INT64 assetID, int& found, INT64& joinID);
    int CategoryHasAssets(INT64 categoryID, int& has);
    // flag = 1 when the asset has a live assignment.
    int IsAssetCategorized(INT64 assetID, int& flag);
    int GetJoinsByAsset(INT64 assetID, CollectionClass<CDBJoinCategoryAssetRec>& joins);
    // For a list of many assets: how many of them each category holds (each
    // pair once), from the keys of the pairs tag in one pass, no row read.
    // answered = false, held unchanged, when a seek per asset costs less (a
    // table large beside the list) or the keys cannot tell (an id wider than
    // its part of the key): the caller then asks asset by asset.
    int CountHeldByCategory(const std::unordered_set<INT64>& assets, std::map<INT64, int>& held, bool& answered);
    int GetJoinsByCategory(INT64 categoryID, CollectionClass<CDBJoinCategoryAssetRec>& joins);
    int GetAssetsOfCategory(INT64 categoryID, CollectionClass<CDBAssetRec>& assets);
    int GetSortOrder(INT64 categoryID, INT64 assetID, int& sortOrder);
    int SetSortOrder(INT64 categoryID, INT64 assetID, int sortOrder);
    // 1031 for a row changed since it was read.
    int EditSortOrders(CollectionClass<CDBJoinCategoryAssetRec>& records);
    int ReadRecord(CDBJoinCategoryAssetRec& record);

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;

private:
    int SeekPair(const char* tag, INT64 categoryID, INT64 assetID);
    ColumnSet<4> joinColumns; // the columns AddRecord writes
    // The largest key of "CAJ_TAG" (no live pair lies above it), kept while
    // the table is unchanged but for this opening's own pairs, added while
    // nobody else could change it.
    CDBStampedMemo<int, std::string> pairsBelow; // one answer, under key 0
    int PairExists(const std::string& key, int& exists);
};
