// CDBQueryInterface: the read-mostly questions asked of a whole catalog:
// the general search (CDBSearch), the full-text word search, folder and
// category lists, the calendar's date questions, asset IDs of files by
// folder and name (created on request), basic information of a list of
// files, category membership, the values of a field, the re-scan list, the
// version of a shelf-disc catalog, and the date query and the asset-type and
// folder-root restrictions of a relation over the Asset table. Long answers stream to a result
// queue in batches of 100 records.
//
//     CDBQueryInterface* query = connection.GetQueryInterface();
//     query->FullTextSearch(u"harbour |dawn", 0, CDBIDVector(), nullptr, &results, nullptr);
#pragma once

#include "Common/catalog/Collections.h"
#include "Common/catalog/InterfaceBase.h"
#include "Common/catalog/QueryPhrase.h"
#include "Common/catalog/Records.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"

#include <string>
#include <vector>

struct CDBAssetRec;
struct CDBAssetBasicRec;
class CQueryResultQueue;
struct RELATE4;
class CDBTempIDTable;

// One file to resolve to its asset.
struct CDBAssetKeyItem
{
    INT64 folderID = 0;     // in
    CString name;           // in
    INT64 assetID = 0;      // out: 0 when the file has no asset row
    INT64 fileTypeID = 0;   // in: for a row created here
    int created = 0;        // out: 1 when this call created the row
    BYTE reserved[8] = {};  // left alone
};

class CDBQueryInterface : public CDBInterfaceBase
{
public:
    explicit CDBQueryInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}

    // Word-search flags of FullTextSearch.
    enum : int
    {
        FTS_NAMES = 0x1,           // also assets whose name begins with the term
        FTS_CATEGORY_NAMES = 0x4,  // also assets in categories named with the term (whole word)
        FTS_FOLDER_NAMES = 0x8,    // also assets in folders whose name begins with the term
    };
    // Flags of GetBrowseInfo.
    enum : int
    {
        BROWSE_HAS_CATEGORIES = 0x1, // fill whether each asset has a category
        BROWSE_CREATE = 0x2,         // add a row for a file that has none
    };
    // Date units of GetDateCount.
    enum : int
    {
        UNIT_YEAR = 0,
        UNIT_MONTH = 1,
        UNIT_DAY = 2,
        UNIT_HOUR = 3,
    };
    // Shelf-disc catalog versions.
    enum : int
    {
        SHELF_UNKNOWN = 0,
        SHELF_V0 = 3,
        SHELF_V1_0 = 4,
        SHELF_V1_2 = 5,
        SHELF_V1_3 = 7,
        SHELF_V1_4 = 8,
    };

    // ---- searches -------------------------------------------------------------------
    int GetAssetList(const WCHAR* mask, const INT64* folderIDs, int folderCount, const INT64* categoryIDs,
                     int categoryCount, const CDBDateRangeRec* ranges, int rangeCount, INT64 dateFieldID,
                     const CDBQueryPhraseRec* phrases, int phraseCount, const CDBActivityQueryRec* activities,
                     int activityCount, const WCHAR* const* words, int wordCount, const INT64* textFieldIDs,
                     int textFieldCount, INT64 lookupFieldID, int searchFlags, const INT64* fillFieldIDs,
                     int fillFieldCount, const INT64* fillMask, CollectionClass<CDBAssetRec>* results,
                     CQueryResultQueue* queue);
    // Every asset but folder entries.
    int GetImageWell(const INT64* fillFieldIDs, int fillFieldCount, const INT64* fillMask,
                     CollectionClass<CDBAssetRec>* results, CQueryResultQueue* queue);
    // Terms joined by blanks (and), '+' (and), '|' (or) and '-' (not),
    // looked up in the full-text words.
    int FullTextSearch(const WCHAR* text, int flags, const CDBIDVector& fillFieldIDs, const INT64* fillMask,
                       CollectionClass<CDBAssetRec>* results, CQueryResultQueue* queue);
    // Per asset 1 when it passes the category search, else 0.
    int AreAssetsInCategories(const CDBIDVector& assetIDs, std::vector<int>* answers, const CDBIDVector& categoryIDs,
                              int searchFlags);

    // ---- lists and lookups -------------------------------------------------------------
    int GetAssetListByFolder(INT64 folderID, int includeFolderEntries, CollectionClass<CDBAssetRec>* results);
    int GetAssetListByCategory(INT64 categoryID, CollectionClass<CDBAssetRec>* results);
    int GetAssetID(INT64 folderID, const CString& name, INT64* assetID);
    int GetTaggedAssets(const CDBIDVector& fillFieldIDs, const INT64* fillMask, CollectionClass<CDBAssetRec>* results);
    // With create set, a row is added for a file without one (1060 read-only).
    int GetAssetIDList(CDBAssetKeyItem* items, int count, int create);
    // 1060 on a read-only connection only when rows are to be created.
    int GetBrowseInfo(CDBAssetKeyItem* items, int count, const INT64* fieldIDs, int fieldCount, int flags,
                      VectorClassBase<CDBAssetBasicRec>* results);
    int GetAutoCategoryItems(INT64 fieldID, std::vector<CString>* values);
    // The assets marked for a new scan; the caller owns the vector (null when none).
    int GetReScanVector(CDBIDVector** ids);
    int GetShelfDiscVersion(int* version, const WCHAR* catalogFolder);

    // ---- dates ---------------------------------------------------------------------------
    int GetDateCount(INT64 dateFieldID, INT64 filterFieldID, int filterFlag, int, int, const CDBTimestamp& start,
                     const CDBTimestamp& end, int unit, const INT64* assetTypeIDs, int assetTypeCount,
                     CDBDateCountMap* results);
    int GetDateRange(INT64 dateFieldID, INT64 filterFieldID, int filterFlag, int, int, const CDBTimestamp& start,
                     const CDBTimestamp& end, const INT64* assetTypeIDs, int assetTypeCount, CDBTimestamp* first,
                     CDBTimestamp* last);
    int GetNextDate(INT64 dateFieldID, INT64 filterFieldID, int filterFlag, int, int, const INT64* assetTypeIDs,
                    int assetTypeCount, const CDBTimestamp& from, CDBTimestamp* next);
    int GetPreviousDate(INT64 dateFieldID, INT64 filterFieldID, int filterFlag, int, int, const INT64* assetTypeIDs,
                        int assetTypeCount, const CDBTimestamp& from, CDBTimestamp* previous);
    int GetAssetsOnDate(INT64 dateFieldID, INT64 filterFieldID, int filterFlag, const CDBTimestamp* date,
                        const INT64* assetTypeIDs, int assetTypeCount, CDBIDVector* results);

    // ---- relations over the Asset table -----------------------------------------------
    // Selects the Asset table's tag named like the date column (1039 when it
    // has none) and, unless start and end are both 0, makes the relation's
    // query that column's range from start to end (a 0 end is open).
    int SetDateQuery(RELATE4* relation, const char* dateColumn, const CDBTimestamp& start, const CDBTimestamp& end);
    // Joins the Asset table of the relation through FileType and
    // JoinAssetTypeFileType to the temporary table of asset-type IDs, so that
    // only assets whose file type belongs to one of those types are visited.
    int CreateAssetTypeToAssetCompositeRelation(CDBTempIDTable* assetTypes, RELATE4* relation);
    // The same through Folder to the temporary table of folder-root IDs: only
    // assets in folders under one of those roots.
    int CreateFolderRootToAssetCompositeRelation(CDBTempIDTable* folderRoots, RELATE4* relation);

private:
    struct DateQuestion;
    int CheckDateFields(INT64 dateFieldID, INT64 filterFieldID, int filterFlag, const INT64* assetTypeIDs,
                        int assetTypeCount, DateQuestion& question);
    int GetNeighbourDate(INT64 dateFieldID, INT64 filterFieldID, int filterFlag, const INT64* assetTypeIDs,
                         int assetTypeCount, const CDBTimestamp& from, CDBTimestamp* result, bool after);
    int TermIDs(const std::u16string& term, int flags, CDBIDVector& ids);
};
