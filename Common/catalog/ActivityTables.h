// "Activity" (activities of a type, done by a plug-in) and
// "JoinActivityAsset" (which asset took part in which activity, when).
#pragma once

#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Records.h"

class CDBActivityTable : public CDBCatalogTable
{
public:
    explicit CDBActivityTable(CDBConnectionCore* core) : CDBCatalogTable(core, "Activity", "ACT_ID") {}

    int ReadRecord(CDBActivityRec& record);
    int AddRecord(CDBActivityRec& record);
    int GetRecordList(CollectionClass<CDBActivityRec>& list);
    // 1031 for a row changed since it was read.
    int EditRecord(CDBActivityRec& record);

protected:
    void Columns(CDBFieldList& fields) const override;
};

class CDBJoinActivityAssetTable : public CDBCatalogTable
{
public:
    explicit CDBJoinActivityAssetTable(CDBConnectionCore* core) : CDBCatalogTable(core, "JoinActivityAsset", "ID") {}
    // Marks every join of the asset deleted (1017 when it has none).
    int DeleteRecordsForAsset(INT64 assetID);
    int DeleteRecordsForActivity(INT64 activityID);
    int ReadRecord(CDBJoinActivityAssetRec& record);
    // 1057 for a missing asset or activity; 1053 for a date out of range.
    int AddRecord(CDBJoinActivityAssetRec& record);
    int GetRecordCount(INT64 activityID, INT64 assetID, int& count);
    int GetRecordByID(INT64 id, CDBJoinActivityAssetRec& record);
    int GetRecordListByActivity(INT64 activityID, CollectionClass<CDBJoinActivityAssetRec>& list);
    int GetRecordListByAsset(INT64 assetID, CollectionClass<CDBJoinActivityAssetRec>& list);
    // Every live join of the pair (the mapped engine result when none).
    int GetRecordListByPair(INT64 activityID, INT64 assetID, CollectionClass<CDBJoinActivityAssetRec>& list);
    int GetRecordList(CollectionClass<CDBJoinActivityAssetRec>& list);
    int EditRecord(CDBJoinActivityAssetRec& record);
    // The joins by calendar month of their date, each month's assets in
    // date order.
    int GetActivityDateCount(CDBDateCountMap& counts);
    // Activity joins are never merged.
    int MergeFrom(CDBTableBase*, int, IProgress*) override { return DB_OK; }

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;

private:
    // The live joins whose column equals id, found by the tag over it.
    int ListByKey(const char* tag, const char* column, INT64 id, CollectionClass<CDBJoinActivityAssetRec>& list);
};
