// CDBThumbnailInterface: the thumbnail definitions (the sizes kept), the
// thumbnails of each definition (one table per definition, at most one
// live thumbnail per asset) and the calendar's days. A thumbnail is an
// opaque blob with its size, quality, checksum and colour transform.
// Writers answer 1060 on a read-only connection; a definition without a
// thumbnail table answers 1024.
//
//     CDBThumbnailRec thumb;
//     thumb.definitionID = 1;
//     thumb.ASSET_ID = assetID;
//     thumb.SetData(jpeg, jpegLength);
//     connection.GetThumbnailInterface()->SetThumbnailInfo(&thumb); // adds or overwrites
#pragma once

#include "Common/catalog/Collections.h"
#include "Common/catalog/InterfaceBase.h"
#include "Common/catalog/Records.h"

class CDBThumbTable;

// What a day's read fills in: the picture (wantImage), and without a
// picture of the day's own asset, one of the day's assets (searchAssets,
// filtered by the remaining members).
using CDBDateInfoOptions = DateInfoFillOptions;

// An asset and the bytes of its thumbnails over every definition.
struct CDBAssetThumbSizeRec
{
    INT64 assetID = 0;
    double size = 0.0;
};

class CDBThumbnailInterface : public CDBInterfaceBase
{
public:
    explicit CDBThumbnailInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}

    // ---- definitions (fixed: changing them answers 1042) --------------------
    int GetThumbDefnList(CollectionClass<CDBThumbDefnRec>* list);
    int AddThumbDefn(CDBThumbDefnRec* record);
    int EditThumbDefn(CDBThumbDefnRec* record);
    int DeleteThumbDefn(INT64 definitionID);

    // ---- thumbnails ----------------------------------------------------------
    int GetThumbnailInfo(INT64 definitionID, INT64 assetID, CDBThumbnailRec* record);
    // The asset of that exact file name in the folder.
    int GetThumbnailInfo(INT64 definitionID, INT64 folderID, const CString& name, CDBThumbnailRec* record);
    // By thumbnail ID: 1042.
    int GetThumbnailInfo(INT64 thumbnailID, CDBThumbnailRec* record);
    // Fills each record's thumbnail by its ASSET_ID; an asset without one
    // gets an empty blob.
    int GetThumbnailBatch(INT64 definitionID, CDBThumbnailRec* records, WORD count);
    // 1016 when the asset has a thumbnail in the record's definition.
    int AddThumbnail(CDBThumbnailRec* record);
    // Without the test (catalog conversions).
    int AddThumbnailDirect(CDBThumbnailRec* record);
    // 1031 when the row changed since it was read, 1057 for a removed asset.
    int EditThumbnail(CDBThumbnailRec* record);
    int DeleteThumbnail(INT64 definitionID, INT64 thumbnailID);
    int DoesThumbnailExist(INT64 definitionID, INT64 assetID, int& exists);
    // Overwrites the asset's thumbnail, or adds it: test and write hold the
    // catalog's thumbnail lock, so racing writers leave one row.
    int SetThumbnailInfo(CDBThumbnailRec* record);
    // Whether an asset (not a folder entry) of the folder (and below) has
    // a thumbnail.
    int DoAnyThumbnailsExistInFolder(INT64 folderID, int& exists, int includeSubFolders);
    int DeleteThumbnailsInFolder(INT64 folderID, int includeSubFolders);
    // Over every definition: live rows, or every row with allRows.
    int GetThumbnailCount(int& count, int allRows);
    // The bytes of the listed assets' live thumbnails, each asset once.
    int GetTotalThumbnailSize(const INT64* assetIDs, int count, double& total);
    // Adds to each element (up to the first null) its asset's thumbnail
    // bytes over every definition.
    int GetThumbnailSizes(CDBAssetThumbSizeRec** sizes);

    // ---- calendar days ---------------------------------------------------------
    int GetDateInfoList(CollectionClass<CDBDateInfoRec>* list, const CDBDateInfoOptions* options);
    int GetDateInfoListByDate(CDBDateInfoRecMapByDate* list, const CDBDateInfoOptions* options);
    int AddDateInfo(CDBDateInfoRec* record);
    int EditDateInfo(CDBDateInfoRec* record);
    int DeleteDateInfo(INT64 dateInfoID);
    // The day's row takes the description and asset; 1017 when missing
    // unless addIfMissing.
    int UpdateDateInfoByDate(CDBDateInfoRec* record, int addIfMissing);
    int DeleteDateInfoByDate(const CDBDate& day);
    int GetDateInfoByID(INT64 dateInfoID, CDBDateInfoRec* record, const CDBDateInfoOptions* options);
    int GetDateInfoByDate(const CDBDate& day, CDBDateInfoRec* record, const CDBDateInfoOptions* options);
    // The day's picture (definition 1, else 2), falling back on the day's assets.
    int FillCalendarThumbnail(CDBDateInfoRec* record, const CDBDateInfoOptions* options);
    // UpdateDateInfoByDate for each, up to the first failure.
    int UpdateDateInfoRecs(CollectionClass<CDBDateInfoRec>* records, int addIfMissing);

private:
    // The definition's table, or 1024 in status.
    CDBThumbTable* Table(INT64 definitionID, int& status) const;
    int AssetsOfFolders(INT64 folderID, int includeSubFolders, int includeFolderEntries,
                        CDBIDVector& assetIDs);
};
