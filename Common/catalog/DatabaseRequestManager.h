// CDatabaseRequestManager: the front door of the catalog layer. Each method
// names the catalog by a handle and runs one operation of the handle's own
// operation set on the caller's thread (512 for a null handle); the
// asynchronous methods post their request to the asynchronous request
// service instead. StartCatalogLayer and StopCatalogLayer wire the
// notification owner and start and stop the pool's timeout thread.
//
//     CDatabaseRequestManager& requests = CDatabaseRequestManager::Instance();
//     CLocalDatabase catalog(folder);
//     CString path;
//     if (requests.GetFolderPath(&catalog, folderID, path) == PROTOCOL_DONE) ...
#pragma once

#include "Common/catalog/AsyncDatabaseRequestManager.h"
#include "Common/catalog/AsyncQueryManager.h"
#include "Common/catalog/Protocols.h"

// Gathers the catalog layer's operations in one object, so callers need a handle and a method
// rather than the operation sets, services and pool behind it. The operation sets, query manager
// and asynchronous request service are embedded by value, while the connection pool is only
// pointed to and may be shared with other users. The life of an instance is construction,
// StartCatalogLayer, requests, StopCatalogLayer, destruction, and a stopped layer cannot be
// started again. Synchronous methods hand results back through their pointer and reference
// arguments and report the outcome as an int. The Async methods all share one argument list, which
// PostAsync takes together with a message number.
class CDatabaseRequestManager
{
public:
    // Messages of the asynchronous requests.
    enum : int
    {
        // The fourteen values run from 102 to 115 without a gap, in the same order as the Async
        // methods are declared further down. The enum is unscoped with int beneath it, so a value
        // passes to the int message of PostAsync without a cast.
        ASYNC_MESSAGE_GETASSETLIST = 102,
        ASYNC_MESSAGE_FULLTEXTSEARCH = 103,
        ASYNC_MESSAGE_GETORPHANASSETCHECKRECMAP = 104,
        ASYNC_MESSAGE_RESTOREGENERATERESTORERECS = 105,
        ASYNC_MESSAGE_OPTIMIZEDB = 106,
        ASYNC_MESSAGE_EXPORTCATALOG = 107,
        ASYNC_MESSAGE_IMPORTCATALOG = 108,
        ASYNC_MESSAGE_BACKUPCATALOG = 109,
        ASYNC_MESSAGE_RESTORECATALOG = 110,
        ASYNC_MESSAGE_CONVERTDATABASE = 111,
        ASYNC_MESSAGE_IMPORTCATALOGFROMCONNECTION = 112,
        ASYNC_MESSAGE_BACKUPGENERATEBACKUPRECS = 113,
        ASYNC_MESSAGE_CONVERTSHELFDISC = 114,
        // The highest message. A new one would continue at 116 and needs its own number, because
        // the number is what tells one posted request from another: all the Async methods have the
        // same remaining arguments.
        ASYNC_MESSAGE_OPTIMIZEWORDTABLE = 115,
    };

    CDatabaseRequestManager();
    // Works with `pool` (not owned) instead of the pool of the process.
    explicit CDatabaseRequestManager(CDBConnectionPool* pool);
    // Copying is barred because the object embeds its services and gives out their addresses. A
    // copy would own a second set of services on the same pool pointer, while pointers obtained
    // earlier would still lead to the first set.
    CDatabaseRequestManager(const CDatabaseRequestManager&) = delete;
    CDatabaseRequestManager& operator=(const CDatabaseRequestManager&) = delete;
    // The only virtual member, so a derived manager can be deleted through a base pointer. The
    // request methods are not virtual: one redeclared in a derived class is not reached by a call
    // through CDatabaseRequestManager.
    virtual ~CDatabaseRequestManager();

    // The manager of the process; local handles use its local operation set.
    static CDatabaseRequestManager& Instance();

    // Returns the address of an embedded member, so the result is never null, must not be deleted
    // and is valid only while the manager lives. The same holds for the three getters that follow.
    CLocalProtocols* GetLocalProtocols() { return &localProtocols; }
    CAsyncQueryManager* GetQueryManager() { return &queries; }
    CAsyncDatabaseRequestManager* GetAsyncRequests() { return &asyncRequests; }
    CRemoteProtocols* GetRemoteProtocols() { return &remoteProtocols; }

    // Sets the notification owner (kept by the caller until after the stop),
    // starts the pool's timeout thread, which also delivers a held-back
    // notification once it is due, the query service and the asynchronous
    // request service (the thread registry must be initialised). 1, or 0
    // when a step failed (always after StopCatalogLayer: the layer is
    // stopped for good).
    int StartCatalogLayer(CNotificationHandlers* owner);
    // Refuses later asynchronous posts (0), shuts the query service down
    // (running asynchronous operations end at their next fetch), stops the
    // request service once they have, and stops the pool for good: later
    // synchronous calls answer 619.
    void StopCatalogLayer();

    // Results are codes, not truth values: a refusal such as 512 or 619 is non-zero just as a
    // success is. Compare with the expected code, and don't carry over the 1 and 0 convention of
    // StartCatalogLayer.
    int ConnectCatalog(CAssetDatabase* database);
    // The connection comes back through the second argument, so the caller passes the address of
    // its own CDBConnection pointer. CloseCatalog takes only the handle, so the connection pointer
    // isn't needed to close again.
    int OpenCatalog(CAssetDatabase* database, CDBConnection** connection);
    int OpenCatalogEx(CAssetDatabase* database, int optimizationFlags, CDBConnection** connection);
    int CloseCatalog(CAssetDatabase* database);
    int CloseCatalogByName(CAssetDatabase* database);
    int DeleteCatalog(CAssetDatabase* database);
    int RemoveCatalogConnections(CAssetDatabase* database);
    // The GetAssetInfo overloads are told apart mainly by argument count: 4 here, 8 for the next
    // two, then 7 and 6. The mask parameter is really a plain pointer, because C++ drops the array
    // size. The compiler therefore accepts a single DWORD's address where two DWORDs, 64 bits, are
    // declared.
    int GetAssetInfo(CAssetDatabase* database, CollectionClass<CDBAssetRec>* records, const DWORD mask[2], const CDBIDVector& fieldIDs);
    // Differs from the next overload only in the fourth argument, an INT64 here and a pointer
    // there. A literal 0 converts equally well to both, so GetAssetInfo(db, ids, 3, 0, 0, &recs,
    // &n, 0) is ambiguous and doesn't compile. A variable of type INT64 holding 0 selects this
    // one, and nullptr selects the other.
    int GetAssetInfo(CAssetDatabase* database, const INT64* assetIDs, int count, INT64 definitionID, int allowMemo, CDBAssetRec** records, int* recordCount, int unused);
    int GetAssetInfo(CAssetDatabase* database, const INT64* assetIDs, int count, const INT64* fieldIDs, int fieldCount, CDBAssetRec** records, int* recordCount, int unused);
    // Fills a caller's collection instead of handing back a record pointer and a count. The asset
    // and field arrays have the same types, so swapping the two pairs compiles and asks for the
    // wrong IDs.
    int GetAssetInfo(CAssetDatabase* database, const INT64* assetIDs, int count, const INT64* fieldIDs, int fieldCount, const DWORD mask[2], CollectionClass<CDBAssetRec>* list);
    int GetAssetInfo(CAssetDatabase* database, INT64 assetID, const INT64* fieldIDs, int fieldCount, CDBAssetRec* record, const DWORD mask[2]);
    int GetAssetBasicInfo(CAssetDatabase* database, const INT64* assetIDs, int count, const INT64* fieldIDs, int fieldCount, CDBAssetBasicRec** records, int* recordCount);
    int AddAsset(CAssetDatabase* database, CDBAssetRec* record);
    int EditAsset(CAssetDatabase* database, CDBAssetRec* record);
    int IgnoredAssetRequest(CAssetDatabase* database, int first, int second);
    // One count covers two parallel arrays: sortOrders[i] belongs to assetIDs[i]. With a count of
    // 3 both arrays need at least three elements.
    int UpdateAssets(CAssetDatabase* database, int unused, int unusedToo, const INT64* assetIDs, const int* sortOrders, int count);
    // Here records is an input, an array of count record pointers. The same type CDBAssetRec** in
    // GetAssetInfo is an output, recognisable by the recordCount pointer beside it.
    int UpdateAssets(CAssetDatabase* database, CDBAssetRec** records, int count, int* notFound, int addMissing, int reset);
    int DeleteAsset(CAssetDatabase* database, INT64 assetID, int notifyValue);
    int SetAssetFolder(CAssetDatabase* database, INT64 assetID, INT64 folderID);
    // Shares its argument count with the next overload, and only the second argument separates
    // them. InitFields(db, 0, 1, &values) is ambiguous, since 0 fits both an INT64 and a null
    // pointer; an ID held in an INT64 variable selects this one.
    int InitFields(CAssetDatabase* database, INT64 definitionID, int allowMemo, CDBFieldValueRecMap* values);
    int InitFields(CAssetDatabase* database, const INT64* fieldIDs, int count, CDBFieldValueRecMap* values);
    int CopyAsset(CAssetDatabase* database, INT64 sourceID, INT64 folderID, const CString& newName, CDBAssetRec* record);
    // Applies one template record to count assets, whereas the overload with a CDBAssetRec** takes
    // a separate record for each. Its four arguments set it apart from the two overloads with six.
    int UpdateAssets(CAssetDatabase* database, const INT64* assetIDs, int count, CDBAssetRec* templateRecord);
    int GetScanInfo(CAssetDatabase* database, CollectionClass<CDBAssetRec>* records, const DWORD mask[2], const CDBIDVector& fieldIDs, int checkThumbnails, int requireEmbeddedData, int checkFirstThumbnail, int requireExifScanned, int thumbWidth, int thumbHeight, int thumbnailKind, int rotationApplied);
    int GetRatingStatusList(CAssetDatabase* database, const INT64* assetIDs, int count, std::map<int, int>* status);
    int UpdateFileAndImageTypes(CAssetDatabase* database, CollectionClass<CDBUpdateFileAndImageTypeRec>* changes);
    int AsyncGetAssetList(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    int AsyncFullTextSearch(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    // Eight of the inputs are a pointer followed by its own count: folders, categories, date
    // ranges, phrases, activities, words, text fields and fill fields. The folder, category, text
    // field and fill field pairs have identical types, so a swapped pair compiles and silently
    // changes the query. fillMask has no count. It is an INT64 pointer, so the DWORD pair used as
    // a mask by GetAssetInfo doesn't convert to it.
    int GetAssetList(CAssetDatabase* database, const WCHAR* mask, const INT64* folderIDs, int folderCount, const INT64* categoryIDs, int categoryCount, const CDBDateRangeRec* ranges, int rangeCount, INT64 dateFieldID, const CDBQueryPhraseRec* phrases, int phraseCount, const CDBActivityQueryRec* activities, int activityCount, const WCHAR* const* words, int wordCount, const INT64* textFieldIDs, int textFieldCount, INT64 lookupFieldID, int searchFlags, const INT64* fillFieldIDs, int fillFieldCount, const INT64* fillMask, CollectionClass<CDBAssetRec>* results);
    int GetAssetID(CAssetDatabase* database, INT64 folderID, const CString& name, INT64* assetID);
    // dateFieldID and filterFieldID are both INT64, and start and end are both CDBTimestamp, so
    // the compiler catches neither pair being exchanged. GetDateRange has the same leading
    // arguments.
    int GetDateCount(CAssetDatabase* database, INT64 dateFieldID, INT64 filterFieldID, int filterFlag, const CDBTimestamp& start, const CDBTimestamp& end, int unit, const INT64* assetTypeIDs, int assetTypeCount, CDBDateCountMap* results, int reserved, int reservedToo);
    // Start and end are the bounds passed in by const reference; first and last are written
    // through pointers. The caller supplies storage for two timestamps.
    int GetDateRange(CAssetDatabase* database, INT64 dateFieldID, INT64 filterFieldID, int filterFlag, const CDBTimestamp& start, const CDBTimestamp& end, const INT64* assetTypeIDs, int assetTypeCount, CDBTimestamp* first, CDBTimestamp* last, int reserved, int reservedToo);
    // Takes one starting point instead of the start and end of GetDateRange, and it comes after
    // the asset types rather than before them. GetPreviousDate has the same argument types in the
    // same order, so only the method name decides the direction.
    int GetNextDate(CAssetDatabase* database, INT64 dateFieldID, INT64 filterFieldID, int filterFlag, const INT64* assetTypeIDs, int assetTypeCount, const CDBTimestamp& from, CDBTimestamp* next, int reserved, int reservedToo);
    int GetPreviousDate(CAssetDatabase* database, INT64 dateFieldID, INT64 filterFieldID, int filterFlag, const INT64* assetTypeIDs, int assetTypeCount, const CDBTimestamp& from, CDBTimestamp* previous, int reserved, int reservedToo);
    // The items array is not const, so its elements may be written to. Pass an array that can
    // change, not one shared with another reader. GetBrowseInfo takes its items the same way.
    int GetAssetIDList(CAssetDatabase* database, CDBAssetKeyItem* items, int count, int create);
    int GetBrowseInfo(CAssetDatabase* database, CDBAssetKeyItem* items, int count, const INT64* fieldIDs, int fieldCount, int flags, VectorClassBase<CDBAssetBasicRec>* results);
    // The two ID vectors have the same type and stand on either side of the answers. Exchanging
    // them compiles but tests the category IDs as assets.
    int AreAssetsInCategories(CAssetDatabase* database, const CDBIDVector& assetIDs, std::vector<int>* answers, const CDBIDVector& categoryIDs, int searchFlags);
    int GetTaggedAssets(CAssetDatabase* database, const CDBIDVector& fillFieldIDs, const INT64* fillMask, CollectionClass<CDBAssetRec>* results);
    int GetAutoCategoryItems(CAssetDatabase* database, INT64 fieldID, std::vector<CString>* values);
    int GetFieldSetDefnList(CAssetDatabase* database, CDBFieldSetDefnRec** records, int* recordCount);
    // A std::map keeps one entry per key and iterates in ascending key order, so two definitions
    // with the same client ID can't both appear in the result.
    int GetFieldSetDefnIDsOrderByClientID(CAssetDatabase* database, std::map<int, INT64>* map);
    int AddFieldSetDefn(CAssetDatabase* database, CDBFieldSetDefnRec* record);
    int EditFieldSetDefn(CAssetDatabase* database, CDBFieldSetDefnRec* record);
    int DeleteFieldSetDefn(CAssetDatabase* database, INT64 definitionID, int force);
    // Hands back the ID of the new join, which is what RemoveFieldSetDefnFromFileType asks for.
    // Keep it: GetFieldSetDefnListForFileType lists definition IDs, and passing one of those to
    // the removal compiles just as well.
    int AddFieldSetDefnToFileType(CAssetDatabase* database, INT64 definitionID, INT64 fileTypeID, INT64* joinID);
    int RemoveFieldSetDefnFromFileType(CAssetDatabase* database, INT64 joinID);
    int GetFieldSetDefnListForFileType(CAssetDatabase* database, INT64 fileTypeID, INT64** definitionIDs, int* idCount);
    int GetFieldSetFieldList(CAssetDatabase* database, INT64 definitionID, CDBFieldSetFieldRec** records, int* recordCount);
    // The map can hold only one field for a client ID, while the vector of pairs can repeat the
    // same int with several INT64 values.
    int GetFieldSetFieldIDsOrderByClientID(CAssetDatabase* database, std::map<int, CDBFieldIDAndType>* map, std::vector<std::pair<int, INT64>>* lists);
    int GetFieldSetFieldInfo(CAssetDatabase* database, INT64 fieldID, CDBFieldSetFieldRec* record);
    int DeleteFieldSetFields(CAssetDatabase* database, const INT64* fieldIDs, int count);
    int UpdateClientID(CAssetDatabase* database, CDBFieldSetFieldRec* record, int clientID);
    // As with file types, the join has an ID of its own, and RemoveFieldFromDefn takes that ID
    // rather than the field and definition pair.
    int AddFieldToFieldDefn(CAssetDatabase* database, INT64 fieldID, INT64 definitionID, INT64* joinID);
    int RemoveFieldFromDefn(CAssetDatabase* database, INT64 joinID);
    int AddFieldSetFields(CAssetDatabase* database, CDBFieldSetFieldRec* fields, int fieldCount, CDBFieldSetFieldPair* pairs, int pairCount);
    int RemoveAllFieldSetDefnForFileType(CAssetDatabase* database, INT64 fileTypeID);
    // The count is unsigned here, unlike the int counts of the field set lists. The address of an
    // int doesn't convert to unsigned*, so the caller needs a variable of the matching type.
    int GetThumbDefnList(CAssetDatabase* database, CDBThumbDefnRec** records, unsigned* recordCount);
    int AddThumbDefn(CAssetDatabase* database, CDBThumbDefnRec* record);
    int EditThumbDefn(CAssetDatabase* database, CDBThumbDefnRec* record);
    int DeleteThumbDefn(CAssetDatabase* database, INT64 definitionID);
    // The three GetThumbnailInfo overloads take 4, 5 and 3 arguments. Leaving out one ID here
    // still compiles: GetThumbnailInfo(db, id, &record) selects the last overload, which reads the
    // number as a thumbnail ID.
    int GetThumbnailInfo(CAssetDatabase* database, INT64 definitionID, INT64 assetID, CDBThumbnailRec* record);
    int GetThumbnailInfo(CAssetDatabase* database, INT64 definitionID, INT64 folderID, const CString& name, CDBThumbnailRec* record);
    int GetThumbnailInfo(CAssetDatabase* database, INT64 thumbnailID, CDBThumbnailRec* record);
    int AddThumbnail(CAssetDatabase* database, CDBThumbnailRec* record);
    int EditThumbnail(CAssetDatabase* database, CDBThumbnailRec* record);
    int DeleteThumbnail(CAssetDatabase* database, INT64 definitionID, INT64 thumbnailID);
    int DoesThumbnailExist(CAssetDatabase* database, INT64 definitionID, INT64 assetID, int& exists);
    // The total is a double, which holds whole numbers exactly only up to 2 to the power 53.
    // GetBackupSize reports its sizes as ULONGLONG instead, so the two kinds of variable can't be
    // interchanged as outputs.
    int GetTotalThumbnailSize(CAssetDatabase* database, const INT64* assetIDs, int count, double& total);
    // The count is a WORD, so at most 65535 records fit in one call. A larger int is cut to its
    // low 16 bits: 70000 arrives as 70000 - 65536 = 4464. Split longer arrays before calling.
    int GetThumbnailBatch(CAssetDatabase* database, INT64 definitionID, CDBThumbnailRec* records, WORD count);
    int SetThumbnailInfo(CAssetDatabase* database, CDBThumbnailRec* record);
    int DoAnyThumbnailsExistInFolder(CAssetDatabase* database, INT64 folderID, int& exists, int includeSubFolders);
    int DeleteThumbnailsInFolder(CAssetDatabase* database, INT64 folderID, int includeSubFolders);
    int GetThumbnailCount(CAssetDatabase* database, int& count, int allRows);
    int GetThumbnailSizes(CAssetDatabase* database, CDBAssetThumbSizeRec** sizes);
    int GetDateInfoList(CAssetDatabase* database, CollectionClass<CDBDateInfoRec>* list, const CDBDateInfoOptions* options);
    // Same options as GetDateInfoList, but the target is a map type keyed for lookup by date
    // instead of a collection. The two targets are different types, so each needs its own method.
    int GetDateInfoListByDate(CAssetDatabase* database, CDBDateInfoRecMapByDate* list, const CDBDateInfoOptions* options);
    int AddDateInfo(CAssetDatabase* database, CDBDateInfoRec* record);
    int EditDateInfo(CAssetDatabase* database, CDBDateInfoRec* record);
    int DeleteDateInfo(CAssetDatabase* database, INT64 dateInfoID);
    int UpdateDateInfoByDate(CAssetDatabase* database, CDBDateInfoRec* record, int addIfMissing);
    // Names the entry by its day, whereas DeleteDateInfo takes the record's ID. The differing
    // types, CDBDate and INT64, keep the two from being mixed up.
    int DeleteDateInfoByDate(CAssetDatabase* database, const CDBDate& day);
    int GetDateInfoByID(CAssetDatabase* database, INT64 dateInfoID, CDBDateInfoRec* record, const CDBDateInfoOptions* options);
    int GetDateInfoByDate(CAssetDatabase* database, const CDBDate& day, CDBDateInfoRec* record, const CDBDateInfoOptions* options);
    int UpdateDateInfoRecs(CAssetDatabase* database, CollectionClass<CDBDateInfoRec>* records, int addIfMissing);
    int FillCalendarThumbnail(CAssetDatabase* database, CDBDateInfoRec* record, const CDBDateInfoOptions* options);
    int GetFolderRootRec(CAssetDatabase* database, CDBFolderRootRec* record);
    int GetFolderRootList(CAssetDatabase* database, CDBFolderRootRec** records, int* recordCount);
    int GetFolderRootRecByKey(CAssetDatabase* database, const CString& key, CDBFolderRootRec* record);
    int GetShelfDiscRootRec(CAssetDatabase* database, const CString& name, CDBFolderRootRec* record);
    // A root and its root folder have separate IDs, and rootFolderID returns the folder's. Later
    // calls distinguish them by parameter name only: DeleteFolderRoot takes a rootID, DeleteFolder
    // a folderID, and both are plain INT64.
    int AddFolderRoot(CAssetDatabase* database, CDBFolderRootRec* record, INT64* rootFolderID);
    int EditFolderRoot(CAssetDatabase* database, CDBFolderRootRec* record);
    int DeleteFolderRoot(CAssetDatabase* database, INT64 rootID);
    int GetLocalFolderRootRecs(CAssetDatabase* database, RecordVector<CDBFolderRootRec>* roots);
    // Outputs are references, so the caller must have real variables for created and folderID even
    // when only one matters. The overload further down replaces the path with a parent ID and a
    // name, which makes eight arguments instead of seven.
    int GetFolderID(CAssetDatabase* database, INT64 rootID, const CString& path, int create, int excluded, int& created, INT64& folderID);
    int GetFolderInfo(CAssetDatabase* database, INT64 rootID, const CString& path, int create, int excluded, int& created, CDBFolderRec* record);
    // Looks one name up under a known parent, whereas the overload before it starts from a root
    // and a whole path. The root ID comes first and the parent ID second; both are INT64, so the
    // order is not checked.
    int GetFolderInfo(CAssetDatabase* database, INT64 rootID, INT64 parentID, const CString& name, int create, int excluded, int& created, CDBFolderRec* record);
    int GetFolderInfo(CAssetDatabase* database, INT64 folderID, CDBFolderRec* record);
    int GetFolderPath(CAssetDatabase* database, INT64 folderID, CString& text);
    int AddFolder(CAssetDatabase* database, INT64 parentID, CDBFolderRec* record);
    int EditFolder(CAssetDatabase* database, CDBFolderRec* record);
    int DeleteFolder(CAssetDatabase* database, INT64 folderID, int force);
    int GetFolderTree(CAssetDatabase* database, INT64 rootID, INT64 folderID, int ignored, CDBFolderTree* tree);
    // The argument order is folder, new root, new parent, while GetFolderID and GetFolderInfo put
    // the root first. With three INT64 values in a row a wrong order compiles and names other
    // folders.
    int MoveFolderTree(CAssetDatabase* database, INT64 folderID, INT64 newRootID, INT64 newParentID);
    int GetFolderID(CAssetDatabase* database, INT64 rootID, INT64 parentID, const CString& name, int create, int excluded, int& created, INT64& folderID);
    int SetFolderExclusionState(CAssetDatabase* database, INT64 folderID, int excluded);
    int GetChildList(CAssetDatabase* database, INT64 parentID, CollectionClass<CDBFolderRec>* children);
    int GetExclusionPaths(CAssetDatabase* database, INT64 rootID, std::vector<CString>* paths);
    int RebindFolder(CAssetDatabase* database, INT64 folderID, INT64 rootID, const CString& path);
    int GetOfflineEditList(CAssetDatabase* database, CollectionClass<CDBAssetRec>* list, int marked, const DWORD mask[2], const CDBIDVector& fieldIDs);
    // Hands its count back as unsigned, as do GetAssetTypeList and GetFileTypeListForAssetType,
    // while the category and lookup lists use int.
    int GetFileTypeList(CAssetDatabase* database, const WCHAR* filter, CDBFileTypeRec** records, unsigned* recordCount);
    int AddFileType(CAssetDatabase* database, CDBFileTypeRec* record);
    int EditFileType(CAssetDatabase* database, CDBFileTypeRec* record);
    int DeleteFileType(CAssetDatabase* database, INT64 fileTypeID);
    int GetAssetTypeList(CAssetDatabase* database, CDBAssetTypeRec** records, unsigned* recordCount);
    int AddAssetType(CAssetDatabase* database, CDBAssetTypeRec* record);
    int EditAssetType(CAssetDatabase* database, CDBAssetTypeRec* record);
    int DeleteAssetType(CAssetDatabase* database, INT64 assetTypeID);
    int AddFileTypeToAssetType(CAssetDatabase* database, INT64 fileTypeID, INT64 assetTypeID);
    // Removal names the pair itself, file type first and asset type second, in the same order as
    // the add. No join ID is involved, unlike in the field set methods.
    int RemoveFileTypeFromAssetType(CAssetDatabase* database, INT64 fileTypeID, INT64 assetTypeID);
    int GetFileTypeListForAssetType(CAssetDatabase* database, INT64 assetTypeID, CDBFileTypeRec** records, unsigned* recordCount);
    int GetCategoryRootList(CAssetDatabase* database, CDBCategoryRootRec** records, int* recordCount);
    // A category root and its top category have separate IDs, and topCategoryID is the output for
    // the second. GetCategoryIDByRootID gets from the root's ID to a category ID later on.
    int AddCategoryRoot(CAssetDatabase* database, CDBCategoryRootRec* record, INT64* topCategoryID, int createTop);
    int EditCategoryRoot(CAssetDatabase* database, CDBCategoryRootRec* record);
    int DeleteCategoryRoot(CAssetDatabase* database, INT64 rootID);
    int GetCategoryIDByRootID(CAssetDatabase* database, INT64 rootID, INT64& categoryID);
    int GetCategoryInfo(CAssetDatabase* database, INT64 categoryID, CDBCategoryRec* record);
    int AddCategory(CAssetDatabase* database, INT64 parentID, INT64 ignored, CDBCategoryRec* record);
    int EditCategory(CAssetDatabase* database, CDBCategoryRec* record);
    int DeleteCategory(CAssetDatabase* database, INT64 categoryID, int withChildren);
    // The category ID is the third argument; the INT64 before it is ignored. A category ID put in
    // the ignored place compiles but doesn't select anything. In GetFolderTree the corresponding
    // place is the root ID.
    int GetCategoryTree(CAssetDatabase* database, INT64 ignored, INT64 categoryID, int ignoredToo, CDBCategoryTree* tree);
    int MoveCategoryTree(CAssetDatabase* database, INT64 categoryID, INT64 newRootID, INT64 newParentID, INT64 ignored);
    int AddAssetsToCategory(CAssetDatabase* database, INT64 categoryID, const INT64* assets, int count);
    int RemoveAssetsFromCategory(CAssetDatabase* database, INT64 categoryID, const INT64* assets, int count);
    int GetSortOrder(CAssetDatabase* database, INT64 categoryID, INT64 assetID, int& sortOrder);
    int SetSortOrder(CAssetDatabase* database, INT64 categoryID, INT64 assetID, int sortOrder);
    int GetCategoryStatusList(CAssetDatabase* database, int ignored, int ignoredToo, const INT64* assets, int count, CDBCategoryStatusEntry** entries, int* entryCount);
    // The source comes first, then the target root and target parent, and the ID of the copy
    // returns through the last argument. The ignored INT64 must still be passed to keep the later
    // argument in place.
    int CopyCategoryTree(CAssetDatabase* database, INT64 categoryID, INT64 targetRootID, INT64 targetParentID, INT64 ignored, INT64* copyID);
    // The two category IDs have the same type and opposite roles, source first and target second,
    // so check the order at each call.
    int MergeCategories(CAssetDatabase* database, INT64 sourceID, INT64 targetID);
    // The count comes last and covers both arrays. For 10 assets, flags must have room for 10
    // ints, with flags[i] belonging to assets[i].
    int IsAssetCategorized(CAssetDatabase* database, const INT64* assets, int* flags, int count);
    int UncategorizeAssets(CAssetDatabase* database, const INT64* assets, int count);
    int GetCategoryAssetJoinList(CAssetDatabase* database, INT64 categoryID, int includeSubtree, int ignored, CollectionClass<CDBJoinCategoryAssetRec>* joins);
    int GetLookupListList(CAssetDatabase* database, CDBLookupListRec** records, int* recordCount);
    int AddLookupList(CAssetDatabase* database, CDBLookupListRec* record);
    int EditLookupList(CAssetDatabase* database, CDBLookupListRec* record);
    int DeleteLookupList(CAssetDatabase* database, INT64 listID);
    int GetLookupListItemList(CAssetDatabase* database, INT64 listID, CDBLookupListItemRec** records, int* recordCount);
    // Fills the caller's collection and so needs no count; the overload before it returns a record
    // pointer with a separate count.
    int GetLookupListItemList(CAssetDatabase* database, INT64 listID, CollectionClass<CDBLookupListItemRec>* items);
    int GetLookupListItemInfo(CAssetDatabase* database, INT64 itemID, CDBLookupListItemRec* record);
    int AddLookupListItem(CAssetDatabase* database, CDBLookupListItemRec* record);
    int EditLookupListItem(CAssetDatabase* database, CDBLookupListItemRec* record);
    int DeleteLookupListItem(CAssetDatabase* database, INT64 itemID);
    int AsyncGetOrphanAssetCheckRecMap(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    int AsyncRestoreGenerateRestoreRecs(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    int AsyncOptimizeDB(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    int AsyncExportCatalog(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    int AsyncImportCatalog(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    int AsyncBackupCatalog(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    int AsyncRestoreCatalog(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    int AsyncConvertDatabase(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    int AsyncImportCatalogFromConnection(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    int AsyncBackupGenerateBackupRecs(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    int AsyncConvertShelfDisc(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    int AsyncOptimizeWordTable(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    // Returns a pointer to a whole vector rather than filling one the caller made, so pass the
    // address of a CDBIDVector pointer.
    int GetReScanVector(CAssetDatabase* database, CDBIDVector** ids);
    // Keys of a std::u16string map compare by code unit, so letter case matters: "JPG" and "jpg"
    // are two entries.
    int SetImageTypeMap(CAssetDatabase* database, const std::map<std::u16string, int>* map);
    int GetShelfDiscVersion(CAssetDatabase* database, int* version, const WCHAR* catalogFolder);
    int ConvertDatabase(CAssetDatabase* database, const CDBMaintenanceInterface::ConvertRequest& request);
    int BackupInit(CAssetDatabase* database, CDBConnection** connection);
    int BackupUninit(CAssetDatabase* database, int endHold);
    // The second argument and the argument count separate the two BackupCatalog overloads: a unit
    // ID with four arguments here, a target text with five in the next.
    int BackupCatalog(CAssetDatabase* database, INT64 unitID, const CString& destination, int skipThumbnails);
    int BackupCatalog(CAssetDatabase* database, const CString& target, int flags, const CString& text, int value);
    int ExportCatalog(CAssetDatabase* database, const CDBMaintenanceInterface::ExportRequest& request);
    int BackupAddAssetBackupRecs(CAssetDatabase* database, const CDBBackupAssetRec* records, int count);
    int BackupGenerateBackupRecs(CAssetDatabase* database, const CString& source, int first, int second, int third, CDBBackupAssetRec** records, int* recordCount);
    int GetLastFullBackupInfo(CAssetDatabase* database, CBackupInfo* info, int value);
    int GetLastIncrementalBackupInfo(CAssetDatabase* database, CBackupInfo* info, int value);
    int OptimizeDB(CAssetDatabase* database, int flags);
    // Two independent arrays, each followed by its own count. They share the type const INT64*, so
    // exchanged pairs compile and would have folder entries taken for assets in a call that
    // removes data.
    int RemoveOrphans(CAssetDatabase* database, const INT64* folderEntries, int entryCount, const INT64* assets, int assetCount);
    int RestoreCatalog(CAssetDatabase* database, const CString& source);
    int RestoreCatalog(CAssetDatabase* database, const CString& source, int value);
    int ImportCatalog(CAssetDatabase* database, const CDBMaintenanceInterface::ImportRequest& request);
    int GetImportLocalFolderRootList(CAssetDatabase* database, int kind, const CString& source, RecordVector<CDBFolderRootRec>* roots);
    int RunCatalogConverter(CAssetDatabase* database, int kind, const CString& source, RecordVector<CDBFolderRootRec>* roots);
    // Despite the shared name, this overload has little in common with the request form: seven
    // arguments instead of two, with messages returned as a CString pointer and a count.
    int ConvertDatabase(CAssetDatabase* database, int kind, const CString& source, const CString& second, const CDBConverterIDs& ids, CString** messages, int* messageCount);
    int ImportCatalogFromCD(CAssetDatabase* database, const CString& discFolder, const CString& target, int value);
    int RemoveFolderContents(CAssetDatabase* database, const INT64* folderEntries, int entryCount);
    int UpgradeDatabase(CAssetDatabase* database);
    // The unit is a non-const reference, so a temporary or const CBackupInfo can't be passed. The
    // four totals are separate pointers, three of them ULONGLONG and the asset count an int.
    int GetBackupSize(CAssetDatabase* database, CBackupInfo& unit, ULONGLONG* catalogSize, ULONGLONG* thumbnailSize, ULONGLONG* assetSize, int* assetCount);
    int GetBackupList(CAssetDatabase* database, std::vector<CBackupInfo>& units);
    int AddBackupUnit(CAssetDatabase* database, INT64 previousUnitID, CBackupInfo& unit);
    int RemoveBackupUnit(CAssetDatabase* database, INT64 unitID);
    int GetBackupAssets(CAssetDatabase* database, INT64 unitID, std::vector<CBackupAsset>& assets);
    int AddBackupAssetInfo(CAssetDatabase* database, INT64 unitID, const CBackupAsset& saved);
    // Takes a vector of unit IDs, so one call can cover several backup units; GetBackupAssets
    // covers exactly one.
    int GetRestoreAssets(CAssetDatabase* database, const CDBIDVector& unitIDs, std::vector<CBackupAsset>& assets);
    int AddBackupSpanDiscID(CAssetDatabase* database, INT64 unitID, INT64 discID);
    int RebindSpecialFolder(CAssetDatabase* database, const CString& oldPath, const CString& newPath);
    int ResetRipInfo(CAssetDatabase* database, int* count);
    int GetSyncDeviceList(CAssetDatabase* database, CollectionClass<CDBSyncDeviceRec>* devices);
    int AddSyncDevice(CAssetDatabase* database, CDBSyncDeviceRec* record);
    int EditSyncDevice(CAssetDatabase* database, CDBSyncDeviceRec* record);
    int DeleteSyncDevice(CAssetDatabase* database, INT64 deviceID);
    int GetJoinSyncDeviceAssetListBySyncDevice(CAssetDatabase* database, INT64 deviceID, int onlyMarked, CollectionClass<CDBJoinSyncDeviceAssetRec>* joins);
    int GetJoinSyncDeviceAssetInfo(CAssetDatabase* database, INT64 joinID, CDBJoinSyncDeviceAssetRec* record);
    int AddJoinSyncDeviceAsset(CAssetDatabase* database, CDBJoinSyncDeviceAssetRec* record);
    int EditJoinSyncDeviceAsset(CAssetDatabase* database, CDBJoinSyncDeviceAssetRec* record);
    int DeleteJoinSyncDeviceAsset(CAssetDatabase* database, INT64 joinID);
    // Takes a device ID and can affect several joins, whereas DeleteJoinSyncDeviceAsset takes the
    // ID of a single join. Both are INT64, so the wrong kind of ID is not caught.
    int DeleteJoinRecsMarkedForDeletion(CAssetDatabase* database, INT64 deviceID);
    int GetActivityList(CAssetDatabase* database, CollectionClass<CDBActivityRec>* activities);
    int AddActivity(CAssetDatabase* database, CDBActivityRec* record);
    int EditActivity(CAssetDatabase* database, CDBActivityRec* record);
    int DeleteActivity(CAssetDatabase* database, INT64 activityID);
    // Can return several joins for an activity and asset pair, hence the collection. The next
    // overload reads one join by its own ID into a single record.
    int GetJoinActivityAssetInfo(CAssetDatabase* database, INT64 activityID, INT64 assetID, CollectionClass<CDBJoinActivityAssetRec>* joins);
    int GetJoinActivityAssetInfo(CAssetDatabase* database, INT64 joinID, CDBJoinActivityAssetRec* record);
    int GetJoinActivityAssetCount(CAssetDatabase* database, INT64 activityID, INT64 assetID, int& count);
    int AddJoinActivityAsset(CAssetDatabase* database, CDBJoinActivityAssetRec* record);
    int EditJoinActivityAsset(CAssetDatabase* database, CDBJoinActivityAssetRec* record);
    int DeleteJoinActivityAsset(CAssetDatabase* database, INT64 joinID);
    int GetActivityDateCount(CAssetDatabase* database, INT64 activityID, CDBDateCountMap* counts);
    int HoldPooledConnection(CAssetDatabase* database);
    int PingOperationSet(CAssetDatabase* database);
    int PingOperationSetEx(CAssetDatabase* database, int first, int second);
    int CreatePooledConnection(CAssetDatabase* database);

private:
    // The message is a plain int, so the compiler accepts a number outside the enum, or one
    // belonging to another Async method. Check the constant against the method's name when adding
    // a caller.
    int PostAsync(int message, CAssetDatabase* database, CDBAsyncCallback callback, void* userValue,
                  CDBAsyncArguments* arguments);

    // Members are built in the order declared here and destroyed in reverse, whatever the order of
    // a constructor's initialiser list. The local operation set is therefore built first and
    // destroyed last, outliving both services during destruction.
    CLocalProtocols localProtocols;
    CRemoteProtocols remoteProtocols;
    // Not owned, so the pool must outlive the manager. It is set after both operation sets are
    // built: an initialiser of those two must use the constructor's parameter, since this member
    // has no value yet.
    CDBConnectionPool* pool;
    // Declared before the request service, so it still exists while that service is being
    // destroyed. Swapping the two would end the query manager first.
    CAsyncQueryManager queries;
    // Built after everything else, so its constructor may be given the addresses of the members
    // before it. Add new members that its work depends on before it, not after.
    CAsyncDatabaseRequestManager asyncRequests; // last: stopped first
};
