// "DateInfo": per calendar day a description and the asset chosen as its
// picture.
#pragma once

#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Records.h"

class CDBDateInfoTable : public CDBCatalogTable
{
public:
    explicit CDBDateInfoTable(CDBConnectionCore* core) : CDBCatalogTable(core, "DateInfo", "DATEINFOID") {}

    // Takes over the other catalog's days (description and picture asset).
    int MergeFrom(CDBTableBase* source, int mode, IProgress* progress) override;

    // Sets ASSET_ID to 0 in every row naming the asset (1013 when none does).
    int ClearAssetReferences(INT64 assetID);
    int ReadRecord(CDBDateInfoRec& record, const DateInfoFillOptions& options);
    int GetRecordByID(INT64 id, CDBDateInfoRec& record, const DateInfoFillOptions& options);
    int GetRecordByDate(const CDBDate& date, CDBDateInfoRec& record, const DateInfoFillOptions& options);
    int GetRecordList(CollectionClass<CDBDateInfoRec>& list, const DateInfoFillOptions& options);
    int GetRecordListByDate(CDBDateInfoRecMapByDate& list, const DateInfoFillOptions& options);
    int AddRecord(CDBDateInfoRec& record);
    // 1031 for a row changed since it was read.
    int EditRecord(CDBDateInfoRec& record);
    // The day's row takes the description and asset (added when missing
    // and asked to).
    int UpdateRecordByDate(CDBDateInfoRec& record, int addIfMissing);
    int DeleteRecordByDate(const CDBDate& date);
    // The day's picture: its asset's thumbnail of definition 1, else 2;
    // without one (and when asked) the first asset of the day that has one.
    int FillThumbnail(CDBDateInfoRec& record, const DateInfoFillOptions& options);

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;
};
