// CCatalogAccess: the typed catalog calls of the rest of the program.
//
// The data manager makes one and hands it out; every method is one call of
// the process's CDatabaseRequestManager with the object's own catalog handle
// (or two such calls, or a record built for one), so callers never see
// handles, connections or operation numbers. Unless a comment says
// otherwise a method answers true when the operation answered 513
// (PROTOCOL_DONE) and false otherwise, and writes its outputs only then;
// methods returning int give the operation's status unchanged.
//
// Stored thumbnails (both definitions of an asset, as JPEG blobs of quality
// 90, see ThumbnailBlob.h) are read, written and deleted here too.
//
// The object has no lock: any thread may call it at the same time as
// others; the request manager and the connection pool serialise the
// catalog work.
#pragma once

#include "Common/catalog/Category.h"
#include "Common/catalog/Protocols.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Common/imaging/DIB.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CDataManager;
class CDirRefTable;

// Statuses this object tests besides those of Protocols.h.
enum : int
{
    CATALOG_ASSET_LOOKUP_FAILED = 1513, // GetAssetID: the catalog failed while looking the asset up
};

// The two thumbnails the catalog keeps per asset.
enum ThumbnailDefinition : int
{
    THUMB_DEFN_PREVIEW = 1, // the reduced preview, 240 x 240
    THUMB_DEFN_LIST = 2,    // the file-list thumbnail, 120 x 120
};

// The program's description of an asset search, turned into the arrays of
// the catalog's asset-list operation (every list may be empty).
struct CatalogAssetQuery
{
    CString text;                                  // the name mask
    std::vector<DirEntryRefCountPtr> folders;      // their catalog folder IDs
    std::vector<CCategory> categories;             // their IDs
    std::vector<CDBDateRangeRec> dateRanges;
    INT64 dateFieldID = 0;
    std::vector<CDBQueryPhraseRec> phrases;
    std::vector<CDBActivityQueryRec> activities;
    std::vector<CString> words;
    std::vector<int> textFieldIDs;                 // sign-extended to 64 bits
    INT64 lookupFieldID = 0;
    WORD searchFlags = 0;                          // CDBSearch flags (the sort setting of QueryAssetEntries)
    std::vector<INT64> fillFieldIDs;
    INT64 fieldMask = 0;                           // OR-ed with QUERY_FIELD_MASK
};

// The columns every query result carries: file type, folder, name, sort
// order, and the folder path.
constexpr INT64 QUERY_FIELD_MASK = 0x40000017;

// One format of a plug-in as the file-type registration sees it (names
// and extensions as the plug-in gives them, UTF-8).
struct CatalogFormat
{
    DWORD formatId = 0;
    std::string name;
    std::vector<std::string> extensions;
    bool exif = false;  // the format carries these metadata kinds
    bool media = false;
    bool iptc = false;
};
struct CatalogPlugInFormats
{
    std::u16string fileName; // the plug-in's file name
    bool usable = true;
    std::vector<CatalogFormat> formats;
};
// The field-set definitions of the registration by entry, 1 to 21 (the
// metadata handler's groups; entry 0 is unused).
using CatalogFieldSetDefinitions = std::array<INT64, 22>;
// The decoder and archive plug-ins of the plug-in manager, in its order.
void CollectPlugInFormats(std::vector<CatalogPlugInFormats>& decoders, std::vector<CatalogPlugInFormats>& archives);
// The extensions joined with ","; the list ends at its first empty name.
CString JoinExtensionList(const std::vector<std::string>& extensions);

// The calendar's choice of asset types.
struct CatalogAssetTypeFilter
{
    int allTypes = 0;
    int archives = 0;
    int folders = 0;
    int noDateField = 0;
    int images = 0;
    int media = 0;
};

struct CatalogAccessOptions
{
    CDataManager* owner = nullptr;      // not owned
    CString catalogPath;                // the catalog folder
    CProtocols* operationSet = nullptr; // null: the process's local operations
};

class CCatalogAccess
{
public:
    CCatalogAccess(CDataManager* owner, const CString& catalogPath);
    explicit CCatalogAccess(const CatalogAccessOptions& options);
    ~CCatalogAccess();
    CCatalogAccess(const CCatalogAccess&) = delete;
    CCatalogAccess& operator=(const CCatalogAccess&) = delete;

    CDataManager* GetOwner() const { return owner; }
    CLocalDatabase* GetHandle() const { return handle.get(); }
    const CString& GetCatalogPath() const { return catalogPath; }
    // A further handle on the same catalog (for work that holds its own
    // connection), served by the same operations.
    std::unique_ptr<CLocalDatabase> MakeHandle() const;

    // Asset-type IDs: 0 until file types are registered.
    INT64 GetImageAssetTypeID() const { return imageTypeID; }
    INT64 GetMediaAssetTypeID() const { return mediaTypeID; }
    INT64 GetArchiveAssetTypeID() const { return archiveTypeID; }
    INT64 GetFolderAssetTypeID() const { return folderTypeID; }
    void SetAssetTypeIDs(INT64 image, INT64 media, INT64 archive)
    {
        imageTypeID = image;
        mediaTypeID = media;
        archiveTypeID = archive;
    }
    void SetFolderAssetTypeID(INT64 id) { folderTypeID = id; }
    int GetThumbnailQuality() const { return thumbnailQuality; }

    // ---- connection ----------------------------------------------------------
    int ConnectCatalog();
    BOOL OpenCatalog(CDBConnection** connection);
    BOOL OpenCatalogEx(int mode);
    BOOL CloseCatalog();
    BOOL CloseCatalogByName();
    BOOL RemoveCatalogConnections();
    BOOL BackupInit();
    BOOL BackupUninit();

    // ---- assets ----------------------------------------------------------------
    BOOL GetAssetInfo(CollectionClass<CDBAssetRec>* records, const DWORD mask[2], const CDBIDVector& fieldIDs);
    BOOL GetAssetInfo(const INT64* assetIDs, int count, INT64 definitionID, CDBAssetRec** records, int* recordCount);
    BOOL GetAssetInfo(const INT64* assetIDs, int count, const INT64* fieldIDs, int fieldCount, CDBAssetRec** records,
                      int* recordCount);
    BOOL GetAssetInfo(const INT64* assetIDs, int count, const INT64* fieldIDs, int fieldCount, const DWORD mask[2],
                      CollectionClass<CDBAssetRec>* list);
    BOOL GetAssetInfo(INT64 assetID, const INT64* fieldIDs, int fieldCount, CDBAssetRec* record, const DWORD mask[2]);
    int GetAssetIDList(CDBAssetKeyItem* items, int count, int create);
    int EditAsset(CDBAssetRec* record);
    BOOL SetAssetFolder(INT64 assetID, INT64 folderID);
    BOOL DeleteAsset(INT64 assetID, int notifyValue);
    BOOL GetTaggedAssets(const CDBIDVector& fillFieldIDs, const INT64* fillMask, CollectionClass<CDBAssetRec>* results);
    BOOL UpdateAssets(const INT64* assetIDs, const int* sortOrders, int count);
    BOOL UpdateAssets(const INT64* assetIDs, int count, CDBAssetRec* templateRecord);
    // One record, added when missing and addWhenMissing is set; the status.
    int UpdateAsset(CDBAssetRec* record, int addWhenMissing, int mode);
    BOOL GetRatingStatusList(const INT64* assetIDs, int count, std::map<int, int>* status);
    BOOL GetOfflineEditList(CollectionClass<CDBAssetRec>* list, int marked, const DWORD mask[2],
                            const CDBIDVector& fieldIDs);
    // The sync-device records (folder sync sets and memory-card
    // definitions) in the catalog's order, and a new one (its id set).
    BOOL GetSyncDeviceList(CollectionClass<CDBSyncDeviceRec>* devices);
    BOOL AddSyncDevice(CDBSyncDeviceRec* record);
    // The record that a device's file (its path below the device's root) was
    // imported, and the records of one device (only those marked deleted
    // with onlyMarked).
    BOOL AddJoinSyncDeviceAsset(CDBJoinSyncDeviceAssetRec* record);
    BOOL GetJoinSyncDeviceAssets(INT64 deviceID, int onlyMarked, CollectionClass<CDBJoinSyncDeviceAssetRec>* joins);
    // The assets of one catalog folder (not its sub-folders' own entries),
    // with the columns of the mask and the values of the fields.
    BOOL GetFolderAssets(INT64 folderID, const DWORD mask[2], const CDBIDVector& fieldIDs,
                         CollectionClass<CDBAssetRec>* records);
    // A new asset of a name, file type and folder; newAssetID is always
    // written (0 when it was not added).
    void AddAsset(const CString& name, INT64 fileTypeID, INT64& newAssetID, INT64 folderID);
    // found is 1 when the asset is catalogued, else 0. A catalog failure
    // during the look-up is written to the catalog's error log (the caller
    // may be a worker thread: nothing is shown) and counts as not found.
    void GetAssetID(INT64 folderID, const CString& fileName, INT64& assetID, int& found);
    // Copies an asset into a folder under a new name; assetID becomes the
    // copy's.
    BOOL CopyAsset(INT64& assetID, INT64 folderID, const CString& newName);
    // False when the record cannot be read or the edit fails.
    BOOL RenameAsset(INT64 assetID, const CString& newName);

    // ---- thumbnails --------------------------------------------------------------
    // 0 without a call for asset 0; else the status (exists set on 513).
    int DoesThumbnailExist(INT64 assetID, int& exists);
    BOOL DoAnyThumbnailsExistInFolder(INT64 folderID, int& exists, int includeSubFolders);
    BOOL DeleteThumbnailsInFolder(INT64 folderID, int includeSubFolders);
    BOOL GetThumbnailCount(int& count, int allRows);
    BOOL GetTotalThumbnailSize(const INT64* assetIDs, int count, double& total);
    // Both thumbnails of an asset: the preview made from `preview`, the list
    // thumbnail from `listThumbnail`; nothing is stored for asset 0, an empty
    // preview or a failed encoding. True when both rows were stored.
    BOOL StoreAssetThumbnails(INT64 assetID, const CDIBPtr& preview, BYTE flag, const CDIBPtr& listThumbnail);
    // Only the list thumbnail (definition 2).
    BOOL StoreLargeThumbnail(INT64 assetID, const CDIBPtr& picture, BYTE flag);
    // The stored thumbnail of a definition, decoded; the picture is left as
    // it was when there is none (asset 0, no row, an empty blob).
    BOOL GetThumbnailData(INT64 assetID, CDIBPtr& picture, int definition);
    BOOL GetThumbnailDataByName(INT64 folderID, const CString& fileName, CDIBPtr& picture, int definition);
    // The preview of an asset scaled down to fit width x height (never
    // enlarged; each side at least 1).
    BOOL GetFittedThumbnail(INT64 assetID, int width, int height, CDIBPtr& picture);
    // Both thumbnails of the asset; true also when it had none.
    BOOL DeleteAssetThumbnails(INT64 assetID);

    // ---- folder roots --------------------------------------------------------------
    BOOL GetFolderRootRec(CDBFolderRootRec* record);
    BOOL GetFolderRootList(CDBFolderRootRec** records, int* recordCount);
    BOOL GetShelfDiscRootRec(const CString& name, CDBFolderRootRec* record);
    int AddFolderRoot(CDBFolderRootRec* record, INT64* rootFolderID);
    int EditFolderRoot(CDBFolderRootRec* record);
    BOOL GetLocalFolderRootRecs(RecordVector<CDBFolderRootRec>* roots);
    BOOL DeleteFolderRoot(INT64 rootID);

    // ---- folders ---------------------------------------------------------------------
    BOOL GetFolderID(INT64 rootID, const CString& path, int create, int excluded, INT64& folderID);
    BOOL GetFolderID(INT64 rootID, INT64 parentID, const CString& name, int create, int excluded, INT64& folderID);
    BOOL GetFolderInfo(INT64 rootID, const CString& path, int create, int excluded, CDBFolderRec* record);
    BOOL GetFolderInfo(INT64 rootID, INT64 parentID, const CString& name, int create, int excluded,
                       CDBFolderRec* record);
    // False without a call for folder 0.
    BOOL GetFolderInfo(INT64 folderID, CDBFolderRec* record);
    BOOL GetFolderPath(INT64 folderID, CString& path);
    BOOL EditFolder(CDBFolderRec* record);
    BOOL DeleteFolder(INT64 folderID, int force);
    BOOL MoveFolderTree(INT64 folderID, INT64 newRootID, INT64 newParentID);
    BOOL SetFolderExclusionState(INT64 folderID, int excluded);
    BOOL GetChildList(INT64 parentID, CollectionClass<CDBFolderRec>* children);
    BOOL GetExclusionPaths(INT64 rootID, std::vector<CString>* paths);
    BOOL RebindFolder(INT64 folderID, INT64 rootID, const CString& path);
    BOOL RenameFolder(INT64 folderID, const CString& name);
    BOOL SetFolderAttributes(INT64 folderID, const int* attributes);
    BOOL GetFolderType(INT64 folderID, int& type);

    // ---- file types and field sets ----------------------------------------------------
    BOOL GetFileTypeList(CDBFileTypeRec** records, unsigned* recordCount);
    int AddFileType(CDBFileTypeRec* record);
    BOOL EditFileType(CDBFileTypeRec* record);
    // Drops the type's field sets first, then the type.
    BOOL DeleteFileType(INT64 fileTypeID);
    BOOL GetAssetTypeList(CDBAssetTypeRec** records, unsigned* recordCount);
    int AddAssetType(CDBAssetTypeRec* record);
    int AddFileTypeToAssetType(INT64 fileTypeID, INT64 assetTypeID);
    BOOL GetFileTypeListForAssetType(INT64 assetTypeID, CDBFileTypeRec** records, unsigned* recordCount);
    int AddFieldSetDefnToFileType(INT64 definitionID, INT64 fileTypeID);
    int GetFieldSetDefnListForFileType(INT64 fileTypeID, INT64** definitionIDs, int* idCount);
    // Frees what came back and zeroes the count on failure.
    BOOL GetFieldSetFieldList(INT64 definitionID, CDBFieldSetFieldRec** records, int* recordCount);
    int GetFieldSetFieldInfo(INT64 fieldID, CDBFieldSetFieldRec* record);

    // ---- lookup lists ------------------------------------------------------------------
    // List 0: true without a call, outputs untouched.
    BOOL GetLookupListItemList(INT64 listID, CDBLookupListItemRec** items, int* count);
    BOOL GetLookupListItemList(INT64 listID, CollectionClass<CDBLookupListItemRec>* items);
    BOOL AddLookupListItem(CDBLookupListItemRec* item);
    BOOL EditLookupListItem(CDBLookupListItemRec* item);
    BOOL DeleteLookupListItem(INT64 itemID);
    int GetLookupListItemInfo(INT64 itemID, CDBLookupListItemRec* record);

    // ---- categories --------------------------------------------------------------------
    BOOL GetCategoryInfo(INT64 categoryID, CDBCategoryRec* record);
    BOOL GetCategoryRootList(CDBCategoryRootRec** records, int* recordCount);
    BOOL AddCategoryRoot(CDBCategoryRootRec* record, INT64* topCategoryID, int createTop);
    BOOL EditCategoryRoot(CDBCategoryRootRec* record);
    BOOL GetCategoryTree(INT64 categoryID, CDBCategoryTree* tree);
    BOOL GetCategoryIDByRootID(INT64 rootID, INT64& categoryID);
    BOOL IsAssetCategorized(const INT64* assets, int* flags, int count);
    BOOL SetSortOrder(INT64 categoryID, INT64 assetID, int sortOrder);
    BOOL GetCategoryStatusList(const INT64* assets, int count, CDBCategoryStatusEntry** entries, int* entryCount);
    BOOL GetCategoryAssetJoinList(INT64 categoryID, int includeSubtree, CollectionClass<CDBJoinCategoryAssetRec>* joins);
    BOOL GetAutoCategoryItems(INT64 fieldID, std::vector<CString>* values);
    BOOL EditCategory(CDBCategoryRec* record);
    // Delete, move, copy and merge mark the (first) category's assets
    // changed before they run; adding marks the added assets unless
    // skipMarking, removing always marks them. A failed marking does not
    // undo the change.
    BOOL DeleteCategory(INT64 categoryID, int withChildren);
    BOOL AddAssetsToCategory(INT64 categoryID, const INT64* assets, int count, BOOL skipMarking = FALSE);
    BOOL RemoveAssetsFromCategory(INT64 categoryID, const INT64* assets, int count);
    BOOL MoveCategoryTree(INT64 categoryID, INT64 newRootID, INT64 newParentID);
    // A new category of a root under parentID (0: at the root's top level);
    // newID is zeroed first and set on success.
    BOOL AddCategory(INT64 parentID, INT64 rootID, const CString& name, INT64& newID);

    // ---- asset queries and change marks (src/CatalogAccessQueries.cpp) ----------------
    // Hands the search to the asynchronous request service on a handle of
    // its own (the request deletes it); the reports reach the callback on
    // the service's worker. True when the service took it.
    BOOL QueryAssetsAsync(CDBAsyncCallback callback, void* userValue, const CatalogAssetQuery& query);
    BOOL FullTextSearchAsync(CDBAsyncCallback callback, void* userValue, const CString& text, int flags,
                             const std::vector<INT64>& fillFieldIDs);
    // The number of assets the search finds.
    BOOL CountAssets(const CatalogAssetQuery& query, int& count);
    // The entries of the assets found (folders left out), appended to
    // `entries` in the catalog's order; true also when nothing was found or
    // no entry could be made.
    BOOL QueryAssetEntries(const CatalogAssetQuery& query, CDirRefTable& entries);
    // The assets of a category and its subcategories.
    BOOL GetCategoryAssetList(INT64 categoryID, CollectionClass<CDBAssetRec>* assets);
    // Per entry 1 when its asset passes the category search (an entry
    // without an asset asks for asset 0).
    BOOL AreAssetsInCategories(const CDirRefTable& entries, const CDBIDVector& categoryIDs, int searchFlags,
                               std::vector<int>* answers);
    // The asset types of a calendar filter appended to ids at count, and the
    // date field unless the filter has none; false (the question is not
    // asked) when neither images, media nor archives are chosen.
    BOOL BuildAssetTypeFilter(BOOL both, INT64* ids, int& count, INT64& dateFieldID,
                              const CatalogAssetTypeFilter& filter);
    // The calendar's questions over the filter's asset types; a filter that
    // asks nothing gives zero outputs and true without a call.
    BOOL GetDateCount(INT64 filterFieldID, int filterFlag, const CDBTimestamp& start, const CDBTimestamp& end,
                      int unit, const CatalogAssetTypeFilter& filter, CDBDateCountMap* counts);
    BOOL GetDateRange(INT64 filterFieldID, int filterFlag, const CDBTimestamp& start, const CDBTimestamp& end,
                      const CatalogAssetTypeFilter& filter, CDBTimestamp* first, CDBTimestamp* last);
    BOOL GetNextDate(INT64 filterFieldID, int filterFlag, const CDBTimestamp& from, const CatalogAssetTypeFilter& filter,
                     CDBTimestamp* next);
    BOOL GetPreviousDate(INT64 filterFieldID, int filterFlag, const CDBTimestamp& from,
                         const CatalogAssetTypeFilter& filter, CDBTimestamp* previous);
    // The date field of the calendar questions (the metadata handler's).
    void SetCalendarDateFieldID(INT64 id) { calendarDateFieldID = id; }

    // Marks the assets as holding catalog changes their files do not carry
    // yet (VORDBUPOFF 1), so that their metadata is written out later.
    BOOL MarkAssetsChanged(const INT64* assetIDs, int count);
    // Marks every asset of the category (and its subcategories); true for
    // an empty category, false when the list cannot be read.
    BOOL MarkCategoryAssetsChanged(INT64 categoryID);
    BOOL UncategorizeAssets(const INT64* assets, int count, BOOL skipMarking = FALSE);
    BOOL EditCategory(CDBCategoryRec* record, BOOL markAssets);
    BOOL EditCategoryRoot(CDBCategoryRootRec* record, BOOL markAssets);
    // The root's category's assets are marked first.
    BOOL DeleteCategoryRoot(INT64 rootID);
    BOOL CopyCategoryTree(INT64 categoryID, INT64 targetRootID, INT64 targetParentID, INT64* copyID);
    BOOL MergeCategories(INT64 sourceID, INT64 targetID);

    // ---- file types from plug-ins (src/CatalogFileTypes.cpp) ----------------------------
    // Brings the file types in line with the plug-ins: the asset types
    // "Image", "Media" and "Archive" made when missing; each format of a
    // usable decoder gets a file type of its name and extensions with the
    // field sets of its metadata kinds (an automatically named type, "<its
    // extensions> Files", handling its extensions takes the format's name;
    // further such types are deleted, their assets moved), joined to the
    // Image type (Media for the media plug-in) and entered in the image-type
    // list; archive formats join the Archive type. The work runs on one
    // connection of a handle of its own, held with the asset table's
    // optimisation bracket for the whole registration (on pooled
    // connections when the catalog cannot lend one now). False when the
    // file types cannot be read.
    BOOL SyncFileTypesWithPlugIns(const CatalogFieldSetDefinitions& definitions, INT64 imageTypeListID,
                                  const std::vector<CatalogPlugInFormats>& decoders,
                                  const std::vector<CatalogPlugInFormats>& archives);
    // A file type with field sets (0 IDs skipped); its ID, 0 when not added.
    INT64 AddFileTypeWithDefns(const CString& name, const CString& extensions, const std::vector<INT64>& definitionIDs);
    // A new asset type's ID, 0 when not added.
    INT64 AddAssetType(const CString& name, const CString& description);
    // The first file type whose extension list holds the extension; 0 when none.
    INT64 FindFileTypeForExtension(const CString& extension);
    // Joins the field sets the file types 1 and 2 lack.
    void AddMissingFieldSetJoins(const std::vector<INT64>& definitionIDs);
    // The image-type items of the decoder plug-ins' formats (key the format
    // number in decimal, value its name) added to a list of the catalog at
    // `catalogPath`, on a handle of its own; the media plug-in's formats
    // come last, unusable plug-ins are skipped. The number of items added.
    int RegisterPlugInFormatItems(INT64 listID, const CString& catalogPath,
                                  const std::vector<CatalogPlugInFormats>& decoders);

    // ---- lookup lists and field-set definitions named by client numbers -----------
    // A lookup list whose name and key name are the two numbers in decimal,
    // both flag bytes `flag`; its ID, 0 when not added.
    INT64 AddLookupList(int clientA, int clientB, BYTE flag);
    // The first list named by the number in decimal; 0 when none.
    INT64 FindLookupListByClientID(int clientID);
    // A field-set definition whose name is the client number in decimal (its
    // client ID the number too); its ID, 0 when not added.
    INT64 AddFieldSetDefn(int clientID);
    // The first definition named by the number in decimal; 0 when none.
    INT64 FindFieldSetDefnByClientID(int clientID);
    // The fields of a client number's definition. A non-zero definitionID:
    // `fields` is replaced by that definition's fields (the status of the
    // read). Otherwise the definition is made (definitionID written; 0
    // answered when it cannot be), the fields and pairs are added (fields
    // that exist already, 1025, are replaced by the definition's field
    // list) and every field is joined to the definition; the last status.
    int EnsureFieldSetFields(int clientID, std::unique_ptr<CDBFieldSetFieldRec[]>& fields, int& count,
                             CDBFieldSetFieldPair* pairs, int pairCount, INT64& definitionID);

    // ---- ShelfDisc catalogs (src/CatalogAccessShelfDisc.cpp) ---------------------------
    // Imports the catalog of a ShelfDisc: its version from "ver.bin" (else
    // asked of the catalog), an older catalog converted first into a
    // private temporary folder (made with mkdtemp, removed afterwards) with
    // the converter IDs given (all 0 without), then imported. False without
    // a version, when the conversion fails or the import does not answer 513.
    BOOL ImportShelfDiscCatalog(const CString& discCatalogFolder, const CString& discName, const CString& discID,
                                const CString& volumeName, const CDBConverterIDs* converterIDs = nullptr);
    // Converts a ShelfDisc catalog of an older version into a new catalog in
    // a private folder of the per-user temporary folder, whose path goes to
    // tempFolder (also on failure, when it was made; the caller removes it).
    BOOL ConvertShelfDiscCatalog(const CString& discCatalogFolder, int version, const CDBConverterIDs& converterIDs,
                                 CString& tempFolder);
    // The first ShelfDisc root of the name (no case).
    BOOL FindShelfDiscRootID(const CString& name, INT64& rootID);
    // The ShelfDisc root's name and system path become newName.
    BOOL RenameShelfDiscRoot(const CString& oldName, const CString& newName);
    // Copies of the roots of a root type (compared with case); true when the
    // list was read.
    BOOL GetFolderRootsOfType(const CString& rootType, std::vector<CDBFolderRootRec>& roots);

    // ---- calendar texts ------------------------------------------------------------------
    BOOL GetDateInfoList(CollectionClass<CDBDateInfoRec>* list, const CDBDateInfoOptions* options);
    BOOL AddDateInfo(CDBDateInfoRec* record);
    BOOL EditDateInfo(CDBDateInfoRec* record);
    BOOL DeleteDateInfo(INT64 dateInfoID);
    // The records by day, into the map (all of them with all-zero options).
    BOOL GetDateInfoListByDate(CDBDateInfoRecMapByDate* list, const CDBDateInfoOptions* options);
    // Writes the day's record over the stored one of its date; with
    // addIfMissing a day without one gains it.
    BOOL UpdateDateInfoByDate(CDBDateInfoRec* record, int addIfMissing);
    BOOL DeleteDateInfoByDate(const CDBDate& day);
    // The picture the catalog picks for the record's day: its assigned
    // asset when that has a stored thumbnail, else (searchAssets) the first
    // asset of the day, of the types given, that has one; ThumbAssetID and
    // NoThumbnail tell which.
    BOOL FillCalendarThumbnail(CDBDateInfoRec* record, const CDBDateInfoOptions* options);

private:
    CDataManager* owner;
    CString catalogPath;
    CProtocols* operationSet;
    std::unique_ptr<CLocalDatabase> handle;
    INT64 imageTypeID = 0;
    INT64 mediaTypeID = 0;
    INT64 archiveTypeID = 0;
    INT64 folderTypeID = 0;
    int thumbnailQuality = 90; // non-zero: stored thumbnails are JPEG blobs
    INT64 calendarDateFieldID = 0;

    // The registration's work on this object's handle.
    BOOL RegisterFileTypes(const CatalogFieldSetDefinitions& definitions, INT64 imageTypeListID,
                           const std::vector<CatalogPlugInFormats>& decoders,
                           const std::vector<CatalogPlugInFormats>& archives);
    // The definition record of a picture (blob, size, quality, flag).
    bool FillThumbnailRecord(CDBThumbnailRec& record, INT64 assetID, int definition, const CDIBPtr& picture,
                             BYTE flag);
};

// The full path of a catalogued file: the root's mount point, the folder
// path below it, the name.
std::u16string JoinCatalogPath(const CString& rootPath, const CString& folderPath, const CString& name);

// Catalog versions of ShelfDisc catalogs.
enum : int
{
    SHELF_DISC_VERSION_UNKNOWN = 0,
    SHELF_DISC_VERSION_CURRENT = 13, // imported without conversion
};
// The catalog version of a "ver.bin" (major, minor); 0 when unknown.
int ShelfDiscCatalogVersion(DWORD major, DWORD minor);
// Reads "ver.bin" of a catalog folder (two 32-bit little-endian numbers, a
// missing one read as 0); false when there is no such file or it cannot be
// opened. The version is 0 when unknown.
bool ReadShelfDiscVersionFile(const CString& catalogFolder, int& version);

// SYSTEMTIME conversions through file times; false (output untouched) when
// a step fails.
BOOL LocalToUtcSystemTime(const SYSTEMTIME& local, SYSTEMTIME& utc);
BOOL UtcToLocalSystemTime(const SYSTEMTIME& utc, SYSTEMTIME& local);
// Reads "%04d%02d%02d%02d:%02d:%02d.%03d"; a missing or non-digit piece
// reads 0; at most the first 2,000 characters are looked at.
void ParseCatalogTimestamp(const WCHAR* text, SYSTEMTIME& time);
