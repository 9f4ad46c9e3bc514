// The thumbnail tables: "ThumbDefn" (thumbnail sizes: every new catalog has
// 1 = 240 x 240 and 2 = 120 x 120, quality 70) and one "Thumb<ID>" table per
// definition holding at most one thumbnail per asset.
#pragma once

#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Records.h"

class CDBThumbDefnTable : public CDBCatalogTable
{
public:
    explicit CDBThumbDefnTable(CDBConnectionCore* core) : CDBCatalogTable(core, "ThumbDefn", "THM_DEF_ID") {}

    // Definitions 1 (240 x 240) and 2 (120 x 120), quality 70, picture type 0.
    int AddDefaultRecords() override;
    // Definitions are never merged.
    int MergeFrom(CDBTableBase*, int, IProgress* progress) override { return ReportTableProgress(progress); }

    int ReadRecord(CDBThumbDefnRec& record);
    int AddRecord(CDBThumbDefnRec& record);
    int GetRecordList(CollectionClass<CDBThumbDefnRec>& list);

protected:
    void Columns(CDBFieldList& fields) const override;
};

class CDBThumbTable : public CDBCatalogTable
{
public:
    explicit CDBThumbTable(CDBConnectionCore* core) : CDBCatalogTable(core, "Thumb", "THUMB_ID") {}

    // A thumbnail table is created and opened only for a definition.
    int Create() override { return DB_NOT_SUPPORTED; }
    int Open(int) override { return DB_NOT_SUPPORTED; }
    int OpenByName(const char* name, int flag) override;
    virtual int CreateForDefinition(INT64 definitionID);
    virtual int OpenForDefinition(INT64 definitionID, int flag);

    // Merge hooks: a thumbnail of the same (translated) asset is the match.
    int FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID) override;
    int MergeUpdateRecord(CDBTableBase* source, INT64 targetID, int mode) override;
    int MergeAddRecord(CDBTableBase* source, INT64& newID, int mode) override;

    INT64 GetDefinitionID() const { return definitionID; }
    int ReadRecord(CDBThumbnailRec& record);
    // 1016 when the asset has a thumbnail here; the test and the append
    // hold the catalog's thumbnail lock (every table, thread and process).
    int AddRecord(CDBThumbnailRec& record);
    // Without the test (backups, unchecked adds).
    int AppendRecord(const CDBThumbnailRec& record);
    // 1031 for a row changed since it was read; 1057 for a removed asset.
    int EditRecord(CDBThumbnailRec& record);
    // By thumbnail ID, or by asset when it is 0; no stamp comparison.
    int UpdateRecord(CDBThumbnailRec& record);
    int DoesThumbnailExist(INT64 assetID, int& exists);
    int IsThumbnailLargeEnough(INT64 assetID, UINT wantWidth, UINT wantHeight, UINT imageWidth, UINT imageHeight,
                               int& exists, int& large, int& embedded);
    int IsThumbnailExactFit(INT64 assetID, UINT wantWidth, UINT wantHeight, UINT imageWidth, UINT imageHeight,
                            int colourTransform, int& exists, int& fits, int& embedded);
    int GetRecordByAssetID(INT64 assetID, CDBThumbnailRec& record);
    int GetRecordBatch(CDBThumbnailRec* records, int count);
    // 1013 for a table without rows, 1018 for one with rows.
    virtual int IsEmpty();
    // A copy into folder with only the listed assets' thumbnails (every
    // one for an empty list).
    virtual int BackupForAssets(const char* folder, const CDBIDVector& assetIDs, IProgress* progress);
    // Rebuilds the table with the thumbnails of the assets the Asset table
    // holds, in its folder order, numbered afresh. The new files replace the
    // old ones only once they are complete (a swap marker "<stem>.swap" says
    // so; an opening finishes a swap a kill cut short); every failure is
    // answered.
    virtual int Compact(IProgress* progress);
    // Marks the asset's thumbnails deleted (1017 when it has none).
    int DeleteByAssetID(INT64 assetID);
    // Finishes a swap of compacted files that a kill cut short.
    int FinishSwap(const std::string& stem);
    std::string SwapMarkerPath(const std::string& stem) const;
    // "Thumb%I64d".
    static std::string StemFor(INT64 definitionID);

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;

private:
    INT64 definitionID = 0;
};
