// CDBAssetInterface: adding, reading, changing and deleting catalogued
// files (assets). Asset names are file names: they compare exactly.
// Writers answer 1060 on a read-only connection.
//
//     connection.GetAssetInterface()->DeleteAsset(assetID, /*notifyValue=*/1);
#pragma once

#include "Common/catalog/Collections.h"
#include "Common/catalog/InterfaceBase.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"

#include <map>
#include <string>

struct CDBAssetRec;
struct CDBAssetBasicRec;
struct CDBUpdateFileAndImageTypeRec;
class CDBFieldValueRecMap;
class CDBFolderPath;
template <class T>
class VectorClassBase;

class CDBAssetInterface : public CDBInterfaceBase
{
public:
    explicit CDBAssetInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}

    // Every stored column of a row (word 1, word 2 of a column mask).
    enum : DWORD
    {
        ALL_COLUMNS_1 = 0x87FFFFFF,
        ALL_COLUMNS_2 = 0x1FF,
        // The default mask of the list reads: every column but ISTHMBROT.
        LIST_COLUMNS_2 = 0x1EF,
    };
    // Bits UpdateAssets adds to a record's statusFlags.
    enum : WORD
    {
        UPDATE_NOT_FOUND = 0x2,   // no such asset (GetAssetInfo by records too)
        UPDATE_NOT_ADDABLE = 0x4, // missing, and without folder, file type or name to add it
        UPDATE_ADDED = 0x8,       // missing, and added as a new asset
    };
    // The forms of a counted trace name.
    enum TraceForm : int
    {
        TRACE_BASIC = 0,      // "%s(%s)"
        TRACE_DEFINITION = 1, // "%s(1,%s)"
        TRACE_ID_LIST = 3,    // "%s(3,%s)"
    };
    // A method name with the bucket of an asset count ("==1", "<=10" ...
    // "<=4000", then the count itself), as the counted reads trace it.
    static std::u16string CountedTraceName(const WCHAR* method, TraceForm form, int count);

    // ---- adding, changing, reading -----------------------------------------------
    // Every stored column of the record; 1016 for the same name in the
    // folder (names compare exactly), 1057 for a missing folder or file type.
    int AddAsset(CDBAssetRec* record);
    // The row as it stands, its ID included, without checks (conversions).
    int AddAssetDirect(CDBAssetRec* record);
    // The masked columns; 1026 when the record's file type is gone, 1031
    // when the row changed since the record was read.
    int EditAsset(CDBAssetRec* record);
    // Moves the asset: 1026 for a missing folder, 1017 for a missing asset.
    int SetAssetFolder(INT64 assetID, INT64 folderID);
    // The masked columns and the listed fields' values of one asset.
    int GetAssetInfo(INT64 assetID, const DWORD mask[2], const CDBIDVector& fieldIDs, CDBAssetRec* record);
    // Each record by its ID, or by its folder and exact name: statusFlags 2
    // for one that does not exist (the walk goes on); the first other failure
    // ends it. Mask bit 30 fills the folder path.
    int GetAssetInfo(CollectionClass<CDBAssetRec>* records, const DWORD mask[2], const CDBIDVector& fieldIDs);
    // A new record per ID into the collection, up to the first failure.
    int GetAssetInfo(const INT64* assetIDs, int count, const DWORD mask[2], const CDBIDVector& fieldIDs,
                     CollectionClass<CDBAssetRec>* list);
    int GetAssetInfo(const INT64* assetIDs, int count, const INT64* fieldIDs, int fieldCount, const DWORD mask[2],
                     CollectionClass<CDBAssetRec>* list);
    // With every column but ISTHMBROT.
    int GetAssetInfo(const INT64* assetIDs, int count, const INT64* fieldIDs, int fieldCount,
                     CollectionClass<CDBAssetRec>* list, int unused);
    // With the stored fields of a field-set definition (the values of
    // memo fields only with allowMemo); a busy or missing row is asked
    // again, five times each.
    int GetAssetInfo(const INT64* assetIDs, int count, INT64 definitionID, int allowMemo,
                     CollectionClass<CDBAssetRec>* list, int unused);
    // The basic records of the assets with the Asset columns of the fields
    // (a field ID of 0 leaves its place empty; list, rational and binary
    // fields are 1030).
    int GetAssetBasicInfo(const INT64* assetIDs, int count, const INT64* fieldIDs, int fieldCount,
                          VectorClassBase<CDBAssetBasicRec>* list);
    // Whether an asset of exactly that name is in the folder.
    bool AssetExists(INT64 folderID, const CString& name);

    // ---- copies and batches -----------------------------------------------------
    // A copy of the asset in the folder under newName: every column and
    // stored field value, its category joins (sort order 0) and thumbnails;
    // not its list values, device, activity or backup joins. Notifications
    // are held back meanwhile. 1016 when the name is taken there.
    int CopyAsset(INT64 sourceID, INT64 folderID, const WCHAR* newName, CDBAssetRec* record);
    // Writes the masked columns of each record (by ID, or by folder and
    // name) while the answer is 1013. A missing one: notFound grows; without
    // addMissing statusFlags gets 2 and the batch goes on; with it the
    // record is added (8) or, lacking a folder, file type or name, gets 4
    // and the batch stops with 1017. reset first clears the asset's
    // metadata (side rows, list values other than keywords, EXIFDATE).
    int UpdateAssets(CDBAssetRec** records, int count, int* notFound, int reserved, int addMissing, int reset);

    // ---- checks and summaries -----------------------------------------------------
    // What the files need (statusFlags: CDBAssetTable::SCAN_*), each record
    // given by folder, name and the file's FTMODIFIED.
    int GetScanInfo(CollectionClass<CDBAssetRec>* records, const DWORD mask[2], const CDBIDVector& fieldIDs,
                    int checkThumbnails, int checkFirstThumbnail, int requireExifScanned, int requireEmbeddedData,
                    int thumbWidth, int thumbHeight, int thumbnailKind, int rotationApplied);
    // rating -> 2 when every asset has it (then the only entry), 1 when
    // some have it; 1017 for an ID without an asset.
    int GetRatingStatusList(const INT64* assetIDs, int count, std::map<int, int>* status);
    // The assets marked for offline editing (marked 1) or unmarked (0).
    int GetOfflineEditList(CollectionClass<CDBAssetRec>* list, int marked, const DWORD mask[2],
                           const CDBIDVector& fieldIDs);
    // Re-types the assets of each old file type (IMAGE_TYPE, and FILE_TP_ID
    // when the new type differs).
    int UpdateFileAndImageTypes(CollectionClass<CDBUpdateFileAndImageTypeRec>* changes);
    int SetImageTypeMap(const std::map<std::u16string, int>* map);
    void ClearImageTypeMap();
    // One change notification of every kind (255), value 1.
    int FireUpdateAssetsNotification();

    // ---- empty field values ---------------------------------------------------------
    // A value for each listed field the map lacks (memo values included).
    int InitFields(CDBFieldValueRecMap* values, const INT64* fieldIDs, int count);
    int InitFields(CDBFieldValueRecMap* values, const CDBIDVector& fieldIDs);
    // The stored fields of a definition (0: of the catalog): those with a
    // field-set table, and the multi-value list fields. Their IDs go to
    // fieldIDs; a value for each the map lacks (memo kinds only with allowMemo).
    int InitFields(CDBFieldValueRecMap* values, CDBIDVector* fieldIDs, INT64 definitionID, int allowMemo);
    // A value of the field's kind into the map; memo kinds only with allowMemo.
    void CreateFieldValue(int dataType, INT64 fieldID, CDBFieldValueRecMap* values, int allowMemo);

    // ---- deleting ---------------------------------------------------------------
    // 1030 for ID 0; otherwise DeleteAssetNoFolderCheck.
    int DeleteAsset(INT64 assetID, int notifyValue);
    // Locks the asset row, then removes the asset's thumbnails, list values
    // and category joins, flags its device joins deleted, removes its side
    // rows and the row. A row another connection holds answers 1027 and
    // nothing is removed; an ID without a row still loses its leftovers
    // (thumbnails, values, joins) and answers 1017.
    int DeleteAssetNoFolderCheck(INT64 assetID, int reserved, int notifyValue);
    // Every asset of the folder (folder entries included), up to the first failure.
    int DeleteAssetsByFolderID(INT64 folderID);

private:
    // One asset's read; the folder paths of the rows of one call come
    // through `paths`, so the assets of one folder read its path once.
    int ReadAssetInfo(INT64 assetID, const DWORD mask[2], const CDBIDVector& fieldIDs, CDBAssetRec* record,
                      CDBFolderPath& paths);
};
