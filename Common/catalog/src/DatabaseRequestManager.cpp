/*
 * Runs the catalog layer and passes catalog calls on to the right implementation. The manager
 * holds the local protocols, the query manager and the asynchronous request queue, works over one
 * connection pool, and starts and stops these parts in a fixed order. A synchronous call tests the
 * database pointer and then hands its arguments to the operation set which that database supplies,
 * so the database object decides which implementation runs. The two Async calls go to the request
 * queue instead. Result codes come back unchanged, and apart from one list pointer no other
 * argument is tested here.
 */
#include "Common/catalog/DatabaseRequestManager.h"

#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/NotificationHandlers.h"

namespace
{
// Passed to the pool when the layer starts, so changing it affects every database served through
// that pool, not a single catalog.
constexpr int kConnectionLimit = 10;
} // namespace

// Binds the new database to the local protocols of the singleton manager, and creates that manager
// if this is its first use. A database meant for a manager built over another pool has to use the
// two-argument constructor, or its calls would go through the singleton's protocols and pool.
CLocalDatabase::CLocalDatabase(const CString& folder)
    : CLocalDatabase(folder, CDatabaseRequestManager::Instance().GetLocalProtocols())
{
}

// Delegates to the constructor below, so both ways of building a manager wire up the same parts;
// this one uses the shared pool.
CDatabaseRequestManager::CDatabaseRequestManager() : CDatabaseRequestManager(&CDBConnectionPool::Instance()) {}

// Inside the initializers the name pool means the parameter, not the member, so localProtocols
// receives the right pointer whatever order the members are declared in. The manager keeps a plain
// pointer and does not delete it, so the pool must outlive the manager.
CDatabaseRequestManager::CDatabaseRequestManager(CDBConnectionPool* pool) : localProtocols(pool), pool(pool)
{
    // Done in the body, when both members are fully constructed. The address points into this
    // object, so it is valid only as long as the manager stays where it is.
    localProtocols.SetQueryManager(&queries);
}

// Stops the same parts as StopCatalogLayer but leaves the pool running, because the pool came from
// outside. After an explicit stop these calls run a second time, and on a manager that was not
// started they run without a matching start, so each of them has to tolerate both cases.
CDatabaseRequestManager::~CDatabaseRequestManager()
{
    // Comes first so that no new request can enter the queue while the query manager and the
    // workers are being stopped.
    asyncRequests.RefusePosts();
    queries.Shutdown();
    asyncRequests.StopRequests();
    // The hook holds this pointer. If it stayed installed, a later pass of the pool would call
    // DeliverNotifications on a destroyed localProtocols.
    pool->SetPassHook(nullptr);
}

// The local static is built on the first call, and the language guarantees that threads calling at
// the same moment get one fully constructed object. Its destructor runs during normal program
// exit, so code that runs later than that must not call Instance.
CDatabaseRequestManager& CDatabaseRequestManager::Instance()
{
    static CDatabaseRequestManager manager;
    return manager;
}

// Brings the parts up from the bottom: notification owner, pass hook, pool, query manager, request
// queue. A return of 0 means that the pool or the query manager did not start; otherwise the
// result is whatever StartRequests reports, so callers should test for 0 and not for one
// particular success value.
int CDatabaseRequestManager::StartCatalogLayer(CNotificationHandlers* owner)
{
    // Set before the hook is installed and the pool started, so that the first pass already finds
    // the owner in place.
    localProtocols.SetOwner(owner);
    // A notification held back because an unchanged one went out less than
    // 500 ms before reaches the owner with the pool's next pass, not only
    // with the next operation.
    pool->SetPassHook([this] { localProtocols.DeliverNotifications(); });
    // A layer stopped once stays stopped: its pool answers 619.
    if (pool->StartTimeoutThread(/*enable=*/1, /*ignored=*/0, kConnectionLimit) != CDBConnectionPool::POOL_OK)
    {
        // The pool did not start, so the hook is taken back and no reference to this manager stays
        // behind in it.
        pool->SetPassHook(nullptr);
        return 0;
    }
    // The completion object is built over the same pool as the local protocols, so finished
    // queries and direct calls deal with one set of connections. When this step fails, the pool is
    // already started and the hook installed; StopCatalogLayer takes both down.
    if (!queries.Start(CLocalProtocols::QueryCompletion(pool)))
        return 0;
    // The request queue opens last, when the pool and the query manager that a request may depend
    // on are already running.
    return asyncRequests.StartRequests();
}

// Takes the layer down from the top: requests and queries end before the pool they work over is
// shut. Because a stopped pool refuses to start again, this is a final step for the pool and not a
// pause; a later StartCatalogLayer on it returns 0.
void CDatabaseRequestManager::StopCatalogLayer()
{
    asyncRequests.RefusePosts();
    queries.Shutdown();
    asyncRequests.StopRequests();
    // Must follow the two stops above, since work still in progress there could otherwise find its
    // pool already closed.
    pool->Shutdown();
    // Cleared after the shutdown, so the hook remains available to the pool until Shutdown has
    // returned.
    pool->SetPassHook(nullptr);
}

// Shared by the Async calls, which differ in the message they pass. It does not test database
// itself; those callers do that first, and a direct caller has to do the same if it wants the
// PROTOCOL_NOT_SUPPORTED answer.
int CDatabaseRequestManager::PostAsync(int message, CAssetDatabase* database, CDBAsyncCallback callback,
                                       void* userValue, CDBAsyncArguments* arguments)
{
    // Refused (0): nothing runs and the handle stays the caller's.
    return asyncRequests.Post(message, database, callback, userValue, arguments);
}

// Sets the pattern for the forwarding calls that follow. The null test has to come first because
// GetOperationSet is called through the pointer. What GetOperationSet returns is used without a
// test, so a database must have its operation set before it is passed in.
int CDatabaseRequestManager::ConnectCatalog(CAssetDatabase* database)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->ConnectCatalog(database);
}

// The connection pointer is passed on untested, and on a null database nothing is written through
// it. Callers should look at the return code before using the connection.
int CDatabaseRequestManager::OpenCatalog(CAssetDatabase* database, CDBConnection** connection)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->OpenCatalog(database, connection);
}

// Takes the flags ahead of the connection pointer, so it is not simply OpenCatalog with one more
// argument at the end.
int CDatabaseRequestManager::OpenCatalogEx(CAssetDatabase* database, int optimizationFlags, CDBConnection** connection)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->OpenCatalogEx(database, optimizationFlags, connection);
}

int CDatabaseRequestManager::CloseCatalog(CAssetDatabase* database)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->CloseCatalog(database);
}

// Hands over the whole database object, as CloseCatalog does, and leaves it to the operation set
// to take the name from it.
int CDatabaseRequestManager::CloseCatalogByName(CAssetDatabase* database)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->CloseCatalogByName(database);
}

int CDatabaseRequestManager::DeleteCatalog(CAssetDatabase* database)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->DeleteCatalog(database);
}

int CDatabaseRequestManager::RemoveCatalogConnections(CAssetDatabase* database)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    // Passes the path and not the database object, so the operation set receives nothing here that
    // tells apart two database objects with the same path.
    return database->GetOperationSet()->RemoveCatalogConnections(database->GetPath());
}

// Here records is the single collection argument, and there is no separate list of asset IDs. The
// mask parameter is really a pointer, since C++ drops the array size; the compiler does not check
// that two DWORDs (64 bits) are behind it.
int CDatabaseRequestManager::GetAssetInfo(CAssetDatabase* database, CollectionClass<CDBAssetRec>* records, const DWORD mask[2], const CDBIDVector& fieldIDs)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetAssetInfo(database, records, mask, fieldIDs);
}

// Differs from the next overload in its fourth argument, a definition ID instead of a field list.
// A literal 0 in that place converts equally well to INT64 and to a pointer, so the call would be
// ambiguous; pass a typed INT64 here and nullptr there.
int CDatabaseRequestManager::GetAssetInfo(CAssetDatabase* database, const INT64* assetIDs, int count, INT64 definitionID, int allowMemo, CDBAssetRec** records, int* recordCount, int unused)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    // The last parameter moves: unused goes in front of records and recordCount here. It then
    // stands next to allowMemo, and as both are int, swapping the two would compile without a
    // warning.
    return database->GetOperationSet()->GetAssetInfo(database, assetIDs, count, definitionID, allowMemo, unused, records, recordCount);
}

// Selects fields through an explicit list of IDs with its own count. The array and count handed
// back belong to an agreement between the caller and the operation set; this layer neither
// allocates nor frees them.
int CDatabaseRequestManager::GetAssetInfo(CAssetDatabase* database, const INT64* assetIDs, int count, const INT64* fieldIDs, int fieldCount, CDBAssetRec** records, int* recordCount, int unused)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    // As in the overload above, unused is moved ahead of the two output pointers.
    return database->GetOperationSet()->GetAssetInfo(database, assetIDs, count, fieldIDs, fieldCount, unused, records, recordCount);
}

// Same selection by asset and field IDs, but with a mask added and a collection for the results in
// place of an array and a count.
int CDatabaseRequestManager::GetAssetInfo(CAssetDatabase* database, const INT64* assetIDs, int count, const INT64* fieldIDs, int fieldCount, const DWORD mask[2], CollectionClass<CDBAssetRec>* list)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetAssetInfo(database, assetIDs, count, fieldIDs, fieldCount, mask, list);
}

// Works on one asset, given by value, and fills a record supplied by the caller. Mind the order at
// the end: the record comes before the mask here, while the overload above has the mask before its
// list.
int CDatabaseRequestManager::GetAssetInfo(CAssetDatabase* database, INT64 assetID, const INT64* fieldIDs, int fieldCount, CDBAssetRec* record, const DWORD mask[2])
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetAssetInfo(database, assetID, fieldIDs, fieldCount, record, mask);
}

// Takes the same ID and field lists as the array overload of GetAssetInfo, but yields
// CDBAssetBasicRec objects and has neither a mask nor an unused argument.
int CDatabaseRequestManager::GetAssetBasicInfo(CAssetDatabase* database, const INT64* assetIDs, int count, const INT64* fieldIDs, int fieldCount, CDBAssetBasicRec** records, int* recordCount)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetAssetBasicInfo(database, assetIDs, count, fieldIDs, fieldCount, records, recordCount);
}

int CDatabaseRequestManager::AddAsset(CAssetDatabase* database, CDBAssetRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->AddAsset(database, record);
}

int CDatabaseRequestManager::EditAsset(CAssetDatabase* database, CDBAssetRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->EditAsset(database, record);
}

// Still forwarded despite its name, so the result code is the operation set's and not a constant
// chosen here.
int CDatabaseRequestManager::IgnoredAssetRequest(CAssetDatabase* database, int first, int second)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->IgnoredAssetRequest(database, first, second);
}

// One count serves both arrays, so assetIDs and sortOrders need the same number of entries. The
// overloads of UpdateAssets are told apart by the types that follow database: two ints here, an
// array of record pointers in the next one, an array of IDs in the third.
int CDatabaseRequestManager::UpdateAssets(CAssetDatabase* database, int unused, int unusedToo, const INT64* assetIDs, const int* sortOrders, int count)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->UpdateAssets(database, unused, unusedToo, assetIDs, sortOrders, count);
}

// The records argument is an array of count pointers, not an array of records. The two flags at
// the end are both int, so a swapped addMissing and reset would go unnoticed by the compiler.
int CDatabaseRequestManager::UpdateAssets(CAssetDatabase* database, CDBAssetRec** records, int count, int* notFound, int addMissing, int reset)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->UpdateAssets(database, records, count, notFound, addMissing, reset);
}

int CDatabaseRequestManager::DeleteAsset(CAssetDatabase* database, INT64 assetID, int notifyValue)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->DeleteAsset(database, assetID, notifyValue);
}

// The asset comes first and the folder second. Both are INT64, so the compiler cannot catch a
// reversed call.
int CDatabaseRequestManager::SetAssetFolder(CAssetDatabase* database, INT64 assetID, INT64 folderID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->SetAssetFolder(database, assetID, folderID);
}

// Shares its shape with the next overload, with a definition ID where that one has a pointer to
// field IDs. A literal 0 as the second argument fits both equally and does not compile.
int CDatabaseRequestManager::InitFields(CAssetDatabase* database, INT64 definitionID, int allowMemo, CDBFieldValueRecMap* values)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->InitFields(database, definitionID, allowMemo, values);
}

// The int after the IDs is their count, whereas in the overload above the same position holds the
// allowMemo flag.
int CDatabaseRequestManager::InitFields(CAssetDatabase* database, const INT64* fieldIDs, int count, CDBFieldValueRecMap* values)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->InitFields(database, fieldIDs, count, values);
}

// The source ID comes before the folder ID. The record is a separate argument that goes to the
// operation set as the caller passed it.
int CDatabaseRequestManager::CopyAsset(CAssetDatabase* database, INT64 sourceID, INT64 folderID, const CString& newName, CDBAssetRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->CopyAsset(database, sourceID, folderID, newName, record);
}

// A single template record goes with all the IDs, in contrast to the overload that takes one
// record pointer for each entry.
int CDatabaseRequestManager::UpdateAssets(CAssetDatabase* database, const INT64* assetIDs, int count, CDBAssetRec* templateRecord)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->UpdateAssets(database, assetIDs, count, templateRecord);
}

// After the field IDs come eight int arguments in a row: four check or require flags, width,
// height, kind and rotation. Nothing but their order tells them apart, so when one is added or
// moved, the declaration, this call and the callers must change together.
int CDatabaseRequestManager::GetScanInfo(CAssetDatabase* database, CollectionClass<CDBAssetRec>* records, const DWORD mask[2], const CDBIDVector& fieldIDs, int checkThumbnails, int requireEmbeddedData, int checkFirstThumbnail, int requireExifScanned, int thumbWidth, int thumbHeight, int thumbnailKind, int rotationApplied)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetScanInfo(database, records, mask, fieldIDs, checkThumbnails, requireEmbeddedData, checkFirstThumbnail, requireExifScanned, thumbWidth, thumbHeight, thumbnailKind, rotationApplied);
}

// The map is keyed by int while the asset IDs are INT64, so an asset ID should not be used as a
// key without knowing what the operation set stores there.
int CDatabaseRequestManager::GetRatingStatusList(CAssetDatabase* database, const INT64* assetIDs, int count, std::map<int, int>* status)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetRatingStatusList(database, assetIDs, count, status);
}

int CDatabaseRequestManager::UpdateFileAndImageTypes(CAssetDatabase* database, CollectionClass<CDBUpdateFileAndImageTypeRec>* changes)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->UpdateFileAndImageTypes(database, changes);
}

// Has two ways to turn a call down: PROTOCOL_NOT_SUPPORTED for a null database, and 0 when the
// queue refuses the post. Any other value comes from the queue and tells nothing yet about the
// outcome of the search itself.
int CDatabaseRequestManager::AsyncGetAssetList(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return PostAsync(ASYNC_MESSAGE_GETASSETLIST, database, callback, userValue, arguments);
}

// Takes the same path and arguments as AsyncGetAssetList; the message number alone makes the
// difference. The rule on refused posts in PostAsync applies here too.
int CDatabaseRequestManager::AsyncFullTextSearch(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return PostAsync(ASYNC_MESSAGE_FULLTEXTSEARCH, database, callback, userValue, arguments);
}

// Eight arrays each travel with their own count directly behind them: folders, categories, ranges,
// phrases, activities, words, text fields and fill fields. The single values mask, dateFieldID,
// lookupFieldID, searchFlags and fillMask sit between or behind these pairs. INT64 converts
// silently to int, so a misplaced ID could be cut to 32 bits instead of causing an error. Note
// that fillMask points to INT64 values, unlike the DWORD masks of GetAssetInfo.
int CDatabaseRequestManager::GetAssetList(CAssetDatabase* database, const WCHAR* mask, const INT64* folderIDs, int folderCount, const INT64* categoryIDs, int categoryCount, const CDBDateRangeRec* ranges, int rangeCount, INT64 dateFieldID, const CDBQueryPhraseRec* phrases, int phraseCount, const CDBActivityQueryRec* activities, int activityCount, const WCHAR* const* words, int wordCount, const INT64* textFieldIDs, int textFieldCount, INT64 lookupFieldID, int searchFlags, const INT64* fillFieldIDs, int fillFieldCount, const INT64* fillMask, CollectionClass<CDBAssetRec>* results)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetAssetList(database, mask, folderIDs, folderCount, categoryIDs, categoryCount, ranges, rangeCount, dateFieldID, phrases, phraseCount, activities, activityCount, words, wordCount, textFieldIDs, textFieldCount, lookupFieldID, searchFlags, fillFieldIDs, fillFieldCount, fillMask, results);
}

// Looks up by folder and name together, so the name alone is not enough to select an asset.
int CDatabaseRequestManager::GetAssetID(CAssetDatabase* database, INT64 folderID, const CString& name, INT64* assetID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetAssetID(database, folderID, name, assetID);
}

int CDatabaseRequestManager::GetDateCount(CAssetDatabase* database, INT64 dateFieldID, INT64 filterFieldID, int filterFlag, const CDBTimestamp& start, const CDBTimestamp& end, int unit, const INT64* assetTypeIDs, int assetTypeCount, CDBDateCountMap* results, int reserved, int reservedToo)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    // The two reserved arguments come last in this method but directly after filterFlag in the
    // operation set. Passing them on in declaration order would put them in the wrong places.
    return database->GetOperationSet()->GetDateCount(database, dateFieldID, filterFieldID, filterFlag, reserved, reservedToo, start, end, unit, assetTypeIDs, assetTypeCount, results);
}

// Has no unit argument, unlike GetDateCount: the result is two timestamps, first and last, instead
// of a map of counts. The timestamps start and end are inputs, and they come before the output
// pair.
int CDatabaseRequestManager::GetDateRange(CAssetDatabase* database, INT64 dateFieldID, INT64 filterFieldID, int filterFlag, const CDBTimestamp& start, const CDBTimestamp& end, const INT64* assetTypeIDs, int assetTypeCount, CDBTimestamp* first, CDBTimestamp* last, int reserved, int reservedToo)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    // The reserved pair moves forward behind filterFlag, as in GetDateCount.
    return database->GetOperationSet()->GetDateRange(database, dateFieldID, filterFieldID, filterFlag, reserved, reservedToo, start, end, assetTypeIDs, assetTypeCount, first, last);
}

// Here the asset types come before the starting timestamp, the reverse of GetDateRange. The input
// from is a const reference and the result a pointer, which keeps the two timestamps from being
// swapped by accident.
int CDatabaseRequestManager::GetNextDate(CAssetDatabase* database, INT64 dateFieldID, INT64 filterFieldID, int filterFlag, const INT64* assetTypeIDs, int assetTypeCount, const CDBTimestamp& from, CDBTimestamp* next, int reserved, int reservedToo)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetNextDate(database, dateFieldID, filterFieldID, filterFlag, reserved, reservedToo, assetTypeIDs, assetTypeCount, from, next);
}

// Has exactly the same parameter types as GetNextDate, so calling the wrong one of the two
// compiles and shows up only in the direction of the search.
int CDatabaseRequestManager::GetPreviousDate(CAssetDatabase* database, INT64 dateFieldID, INT64 filterFieldID, int filterFlag, const INT64* assetTypeIDs, int assetTypeCount, const CDBTimestamp& from, CDBTimestamp* previous, int reserved, int reservedToo)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetPreviousDate(database, dateFieldID, filterFieldID, filterFlag, reserved, reservedToo, assetTypeIDs, assetTypeCount, from, previous);
}

// The items array is not const and there is no other output argument, so whatever is found or
// created can come back only through the items and the result code. Callers must pass a writable
// array of count entries.
int CDatabaseRequestManager::GetAssetIDList(CAssetDatabase* database, CDBAssetKeyItem* items, int count, int create)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetAssetIDList(database, items, count, create);
}

// Takes the same kind of writable item array as GetAssetIDList, but has a separate collection for
// its results.
int CDatabaseRequestManager::GetBrowseInfo(CAssetDatabase* database, CDBAssetKeyItem* items, int count, const INT64* fieldIDs, int fieldCount, int flags, VectorClassBase<CDBAssetBasicRec>* results)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetBrowseInfo(database, items, count, fieldIDs, fieldCount, flags, results);
}

// The answers vector stands between the two ID vectors. As assetIDs and categoryIDs have the same
// type, a call with the two exchanged compiles and asks the opposite question.
int CDatabaseRequestManager::AreAssetsInCategories(CAssetDatabase* database, const CDBIDVector& assetIDs, std::vector<int>* answers, const CDBIDVector& categoryIDs, int searchFlags)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->AreAssetsInCategories(database, assetIDs, answers, categoryIDs, searchFlags);
}

// Its fillMask is a pointer to INT64 as in GetAssetList, so a DWORD mask prepared for GetAssetInfo
// does not fit.
int CDatabaseRequestManager::GetTaggedAssets(CAssetDatabase* database, const CDBIDVector& fillFieldIDs, const INT64* fillMask, CollectionClass<CDBAssetRec>* results)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetTaggedAssets(database, fillFieldIDs, fillMask, results);
}

int CDatabaseRequestManager::GetAutoCategoryItems(CAssetDatabase* database, INT64 fieldID, std::vector<CString>* values)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetAutoCategoryItems(database, fieldID, values);
}

// The double pointer lets the operation set give back an array, with its length in recordCount.
// This layer does not free it or keep a copy, so responsibility for the array passes straight to
// the caller.
int CDatabaseRequestManager::GetFieldSetDefnList(CAssetDatabase* database, CDBFieldSetDefnRec** records, int* recordCount)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetFieldSetDefnList(database, records, recordCount);
}

// Gives a map from an int to an INT64 definition ID, which spares the caller a search through the
// list of full records.
int CDatabaseRequestManager::GetFieldSetDefnIDsOrderByClientID(CAssetDatabase* database, std::map<int, INT64>* map)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetFieldSetDefnIDsOrderByClientID(database, map);
}

int CDatabaseRequestManager::AddFieldSetDefn(CAssetDatabase* database, CDBFieldSetDefnRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->AddFieldSetDefn(database, record);
}

int CDatabaseRequestManager::EditFieldSetDefn(CAssetDatabase* database, CDBFieldSetDefnRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->EditFieldSetDefn(database, record);
}

int CDatabaseRequestManager::DeleteFieldSetDefn(CAssetDatabase* database, INT64 definitionID, int force)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->DeleteFieldSetDefn(database, definitionID, force);
}

// Writes the ID of the new link to joinID. Keep it if the link may have to be removed, because
// RemoveFieldSetDefnFromFileType takes that ID and not the pair of definition and file type.
int CDatabaseRequestManager::AddFieldSetDefnToFileType(CAssetDatabase* database, INT64 definitionID, INT64 fileTypeID, INT64* joinID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->AddFieldSetDefnToFileType(database, definitionID, fileTypeID, joinID);
}

int CDatabaseRequestManager::RemoveFieldSetDefnFromFileType(CAssetDatabase* database, INT64 joinID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->RemoveFieldSetDefnFromFileType(database, joinID);
}

// Returns bare definition IDs, so a caller that needs the records must match these IDs with the
// result of GetFieldSetDefnList.
int CDatabaseRequestManager::GetFieldSetDefnListForFileType(CAssetDatabase* database, INT64 fileTypeID, INT64** definitionIDs, int* idCount)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetFieldSetDefnListForFileType(database, fileTypeID, definitionIDs, idCount);
}

int CDatabaseRequestManager::GetFieldSetFieldList(CAssetDatabase* database, INT64 definitionID, CDBFieldSetFieldRec** records, int* recordCount)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetFieldSetFieldList(database, definitionID, records, recordCount);
}

// Fills two containers of different kinds in one call: a map from int to field ID and type, and a
// vector of int and INT64 pairs. A vector can hold the same int more than once; a std::map cannot.
int CDatabaseRequestManager::GetFieldSetFieldIDsOrderByClientID(CAssetDatabase* database, std::map<int, CDBFieldIDAndType>* map, std::vector<std::pair<int, INT64>>* lists)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetFieldSetFieldIDsOrderByClientID(database, map, lists);
}

int CDatabaseRequestManager::GetFieldSetFieldInfo(CAssetDatabase* database, INT64 fieldID, CDBFieldSetFieldRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetFieldSetFieldInfo(database, fieldID, record);
}

int CDatabaseRequestManager::DeleteFieldSetFields(CAssetDatabase* database, const INT64* fieldIDs, int count)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->DeleteFieldSetFields(database, fieldIDs, count);
}

// The new client ID is a separate argument although a whole record is passed as well, so putting
// it into the record is not what this signature asks for.
int CDatabaseRequestManager::UpdateClientID(CAssetDatabase* database, CDBFieldSetFieldRec* record, int clientID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->UpdateClientID(database, record, clientID);
}

// The field comes first and the definition second, while AddFieldSetDefnToFileType starts with the
// definition. Both are INT64, so copying a call from one to the other can reverse the link
// unnoticed.
int CDatabaseRequestManager::AddFieldToFieldDefn(CAssetDatabase* database, INT64 fieldID, INT64 definitionID, INT64* joinID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->AddFieldToFieldDefn(database, fieldID, definitionID, joinID);
}

// Expects the joinID given out by AddFieldToFieldDefn, not a field ID; the compiler cannot tell
// these INT64 values apart.
int CDatabaseRequestManager::RemoveFieldFromDefn(CAssetDatabase* database, INT64 joinID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->RemoveFieldFromDefn(database, joinID);
}

// Fields and pairs are two arrays with separate counts and need not have the same length.
int CDatabaseRequestManager::AddFieldSetFields(CAssetDatabase* database, CDBFieldSetFieldRec* fields, int fieldCount, CDBFieldSetFieldPair* pairs, int pairCount)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->AddFieldSetFields(database, fields, fieldCount, pairs, pairCount);
}

int CDatabaseRequestManager::RemoveAllFieldSetDefnForFileType(CAssetDatabase* database, INT64 fileTypeID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->RemoveAllFieldSetDefnForFileType(database, fileTypeID);
}

// The count is an unsigned pointer here, while the field set lists use int. Pointers to the two
// types do not convert to each other, so the caller's variable must be declared unsigned.
int CDatabaseRequestManager::GetThumbDefnList(CAssetDatabase* database, CDBThumbDefnRec** records, unsigned* recordCount)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetThumbDefnList(database, records, recordCount);
}

int CDatabaseRequestManager::AddThumbDefn(CAssetDatabase* database, CDBThumbDefnRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->AddThumbDefn(database, record);
}

int CDatabaseRequestManager::EditThumbDefn(CAssetDatabase* database, CDBThumbDefnRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->EditThumbDefn(database, record);
}

int CDatabaseRequestManager::DeleteThumbDefn(CAssetDatabase* database, INT64 definitionID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->DeleteThumbDefn(database, definitionID);
}

// The overloads of GetThumbnailInfo are chosen by the number of arguments. This one identifies a
// thumbnail by its definition and its asset; the next replaces the asset ID with folder ID and
// name, and the last takes the thumbnail's own ID.
int CDatabaseRequestManager::GetThumbnailInfo(CAssetDatabase* database, INT64 definitionID, INT64 assetID, CDBThumbnailRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetThumbnailInfo(database, definitionID, assetID, record);
}

int CDatabaseRequestManager::GetThumbnailInfo(CAssetDatabase* database, INT64 definitionID, INT64 folderID, const CString& name, CDBThumbnailRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetThumbnailInfo(database, definitionID, folderID, name, record);
}

// The INT64 is a thumbnail ID here, not a definition ID as in the other two overloads. Leaving out
// an argument in a call to the first overload therefore still compiles and looks up something
// else.
int CDatabaseRequestManager::GetThumbnailInfo(CAssetDatabase* database, INT64 thumbnailID, CDBThumbnailRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetThumbnailInfo(database, thumbnailID, record);
}

int CDatabaseRequestManager::AddThumbnail(CAssetDatabase* database, CDBThumbnailRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->AddThumbnail(database, record);
}

int CDatabaseRequestManager::EditThumbnail(CAssetDatabase* database, CDBThumbnailRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->EditThumbnail(database, record);
}

// Needs the definition ID in front of the thumbnail ID, although GetThumbnailInfo can find a
// thumbnail by its ID alone.
int CDatabaseRequestManager::DeleteThumbnail(CAssetDatabase* database, INT64 definitionID, INT64 thumbnailID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->DeleteThumbnail(database, definitionID, thumbnailID);
}

// The answer arrives in exists and the success of the call in the return value. With a null
// database exists keeps its old value, so it should not be read before the return code has been
// checked.
int CDatabaseRequestManager::DoesThumbnailExist(CAssetDatabase* database, INT64 definitionID, INT64 assetID, int& exists)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->DoesThumbnailExist(database, definitionID, assetID, exists);
}

// The sum is a double, which holds whole numbers exactly up to 2 to the power of 53, about 9.0e15,
// and so goes far past the range of an int.
int CDatabaseRequestManager::GetTotalThumbnailSize(CAssetDatabase* database, const INT64* assetIDs, int count, double& total)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetTotalThumbnailSize(database, assetIDs, count, total);
}

// The count is a WORD, so one call covers at most 65535 records. A larger number is cut to its low
// 16 bits on the way in: 70000 arrives as 70000 - 65536 = 4464, and the remaining records are not
// asked for. Larger sets have to be split by the caller.
int CDatabaseRequestManager::GetThumbnailBatch(CAssetDatabase* database, INT64 definitionID, CDBThumbnailRec* records, WORD count)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetThumbnailBatch(database, definitionID, records, count);
}

int CDatabaseRequestManager::SetThumbnailInfo(CAssetDatabase* database, CDBThumbnailRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->SetThumbnailInfo(database, record);
}

// The output exists stands before the includeSubFolders flag, so the last argument is an input
// here.
int CDatabaseRequestManager::DoAnyThumbnailsExistInFolder(CAssetDatabase* database, INT64 folderID, int& exists, int includeSubFolders)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->DoAnyThumbnailsExistInFolder(database, folderID, exists, includeSubFolders);
}

int CDatabaseRequestManager::DeleteThumbnailsInFolder(CAssetDatabase* database, INT64 folderID, int includeSubFolders)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->DeleteThumbnailsInFolder(database, folderID, includeSubFolders);
}

// The reference count receives the result, and allRows goes to the operation set as given.
int CDatabaseRequestManager::GetThumbnailCount(CAssetDatabase* database, int& count, int allRows)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetThumbnailCount(database, count, allRows);
}

// Unlike the other calls that hand back an array through a double pointer, this one has no count
// argument, so the length is not reported through this signature.
int CDatabaseRequestManager::GetThumbnailSizes(CAssetDatabase* database, CDBAssetThumbSizeRec** sizes)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetThumbnailSizes(database, sizes);
}

// Gives the entries as a collection, while GetDateInfoListByDate fills a map type instead. Both
// take the same options through a const pointer, so one options object can serve both calls.
int CDatabaseRequestManager::GetDateInfoList(CAssetDatabase* database, CollectionClass<CDBDateInfoRec>* list, const CDBDateInfoOptions* options)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetDateInfoList(database, list, options);
}

int CDatabaseRequestManager::GetDateInfoListByDate(CAssetDatabase* database, CDBDateInfoRecMapByDate* list, const CDBDateInfoOptions* options)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetDateInfoListByDate(database, list, options);
}

int CDatabaseRequestManager::AddDateInfo(CAssetDatabase* database, CDBDateInfoRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->AddDateInfo(database, record);
}

int CDatabaseRequestManager::EditDateInfo(CAssetDatabase* database, CDBDateInfoRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->EditDateInfo(database, record);
}

// Goes by the ID of the entry; DeleteDateInfoByDate below does the same job for callers that know
// just the day.
int CDatabaseRequestManager::DeleteDateInfo(CAssetDatabase* database, INT64 dateInfoID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->DeleteDateInfo(database, dateInfoID);
}

// There is no date argument, so the day to update can come only from the record. Callers have to
// fill it in before the call.
int CDatabaseRequestManager::UpdateDateInfoByDate(CAssetDatabase* database, CDBDateInfoRec* record, int addIfMissing)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->UpdateDateInfoByDate(database, record, addIfMissing);
}

int CDatabaseRequestManager::DeleteDateInfoByDate(CAssetDatabase* database, const CDBDate& day)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->DeleteDateInfoByDate(database, day);
}

// Differs from GetDateInfoByDate in the key alone, an ID instead of a day. In both, the record
// supplied by the caller receives the entry.
int CDatabaseRequestManager::GetDateInfoByID(CAssetDatabase* database, INT64 dateInfoID, CDBDateInfoRec* record, const CDBDateInfoOptions* options)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetDateInfoByID(database, dateInfoID, record, options);
}

int CDatabaseRequestManager::GetDateInfoByDate(CAssetDatabase* database, const CDBDate& day, CDBDateInfoRec* record, const CDBDateInfoOptions* options)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetDateInfoByDate(database, day, record, options);
}

// Takes a whole collection with the same addIfMissing flag as UpdateDateInfoByDate. One result
// code stands for all of the records, so it does not say which of them caused a failure.
int CDatabaseRequestManager::UpdateDateInfoRecs(CAssetDatabase* database, CollectionClass<CDBDateInfoRec>* records, int addIfMissing)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->UpdateDateInfoRecs(database, records, addIfMissing);
}

// The record is the one writable argument, so it serves as both input and output.
int CDatabaseRequestManager::FillCalendarThumbnail(CAssetDatabase* database, CDBDateInfoRec* record, const CDBDateInfoOptions* options)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->FillCalendarThumbnail(database, record, options);
}

// No ID or key is passed, so whatever selects the root has to be in the record already.
// GetFolderRootRecByKey and GetShelfDiscRootRec take a separate search value instead.
int CDatabaseRequestManager::GetFolderRootRec(CAssetDatabase* database, CDBFolderRootRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetFolderRootRec(database, record);
}

int CDatabaseRequestManager::GetFolderRootList(CAssetDatabase* database, CDBFolderRootRec** records, int* recordCount)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetFolderRootList(database, records, recordCount);
}

int CDatabaseRequestManager::GetFolderRootRecByKey(CAssetDatabase* database, const CString& key, CDBFolderRootRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetFolderRootRecByKey(database, key, record);
}

int CDatabaseRequestManager::GetShelfDiscRootRec(CAssetDatabase* database, const CString& name, CDBFolderRootRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetShelfDiscRootRec(database, name, record);
}

// Two IDs are in play: that of the root itself and that of its top folder, which comes back
// through rootFolderID. EditFolderRoot and DeleteFolderRoot work on the root, so rootFolderID is
// not the value to give them.
int CDatabaseRequestManager::AddFolderRoot(CAssetDatabase* database, CDBFolderRootRec* record, INT64* rootFolderID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->AddFolderRoot(database, record, rootFolderID);
}

int CDatabaseRequestManager::EditFolderRoot(CAssetDatabase* database, CDBFolderRootRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->EditFolderRoot(database, record);
}

int CDatabaseRequestManager::DeleteFolderRoot(CAssetDatabase* database, INT64 rootID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->DeleteFolderRoot(database, rootID);
}

int CDatabaseRequestManager::GetLocalFolderRootRecs(CAssetDatabase* database, RecordVector<CDBFolderRootRec>* roots)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetLocalFolderRootRecs(database, roots);
}

// Finds a folder by its root and path. The names are close: create is the request and created the
// answer, a reference which tells whether this call made the folder. Neither created nor folderID
// is written when the database is null.
int CDatabaseRequestManager::GetFolderID(CAssetDatabase* database, INT64 rootID, const CString& path, int create, int excluded, int& created, INT64& folderID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetFolderID(database, rootID, path, create, excluded, created, folderID);
}

// Has the same search arguments as GetFolderID by path, but fills a whole record instead of giving
// just the ID.
int CDatabaseRequestManager::GetFolderInfo(CAssetDatabase* database, INT64 rootID, const CString& path, int create, int excluded, int& created, CDBFolderRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetFolderInfo(database, rootID, path, create, excluded, created, record);
}

// Goes one level at a time: the folder is named by its parent and its own name instead of a full
// path. The additional INT64 is what separates it from the overload above.
int CDatabaseRequestManager::GetFolderInfo(CAssetDatabase* database, INT64 rootID, INT64 parentID, const CString& name, int create, int excluded, int& created, CDBFolderRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetFolderInfo(database, rootID, parentID, name, create, excluded, created, record);
}

// With the ID already known, there is nothing to create, so the create, excluded and created
// arguments are absent.
int CDatabaseRequestManager::GetFolderInfo(CAssetDatabase* database, INT64 folderID, CDBFolderRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetFolderInfo(database, folderID, record);
}

int CDatabaseRequestManager::GetFolderPath(CAssetDatabase* database, INT64 folderID, CString& text)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetFolderPath(database, folderID, text);
}

// The parent is passed separately from the record, so the call itself states where the new folder
// goes.
int CDatabaseRequestManager::AddFolder(CAssetDatabase* database, INT64 parentID, CDBFolderRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->AddFolder(database, parentID, record);
}

int CDatabaseRequestManager::EditFolder(CAssetDatabase* database, CDBFolderRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->EditFolder(database, record);
}

int CDatabaseRequestManager::DeleteFolder(CAssetDatabase* database, INT64 folderID, int force)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->DeleteFolder(database, folderID, force);
}

// The argument called ignored is still passed on, which keeps the signature in step with the
// operation set.
int CDatabaseRequestManager::GetFolderTree(CAssetDatabase* database, INT64 rootID, INT64 folderID, int ignored, CDBFolderTree* tree)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetFolderTree(database, rootID, folderID, ignored, tree);
}

// Three INT64 values in a row: the folder to move, then the new root, then the new parent. The
// parent does not come directly after the folder.
int CDatabaseRequestManager::MoveFolderTree(CAssetDatabase* database, INT64 folderID, INT64 newRootID, INT64 newParentID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->MoveFolderTree(database, folderID, newRootID, newParentID);
}

// The counterpart of the path version above, using parent and name like the second GetFolderInfo
// overload.
int CDatabaseRequestManager::GetFolderID(CAssetDatabase* database, INT64 rootID, INT64 parentID, const CString& name, int create, int excluded, int& created, INT64& folderID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetFolderID(database, rootID, parentID, name, create, excluded, created, folderID);
}

int CDatabaseRequestManager::SetFolderExclusionState(CAssetDatabase* database, INT64 folderID, int excluded)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->SetFolderExclusionState(database, folderID, excluded);
}

int CDatabaseRequestManager::GetChildList(CAssetDatabase* database, INT64 parentID, CollectionClass<CDBFolderRec>* children)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetChildList(database, parentID, children);
}

int CDatabaseRequestManager::GetExclusionPaths(CAssetDatabase* database, INT64 rootID, std::vector<CString>* paths)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetExclusionPaths(database, rootID, paths);
}

// The folder comes before the root, the reverse of GetFolderTree, and both are INT64, so the order
// needs care when calls are copied.
int CDatabaseRequestManager::RebindFolder(CAssetDatabase* database, INT64 folderID, INT64 rootID, const CString& path)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->RebindFolder(database, folderID, rootID, path);
}

int CDatabaseRequestManager::GetOfflineEditList(CAssetDatabase* database, CollectionClass<CDBAssetRec>* list, int marked, const DWORD mask[2], const CDBIDVector& fieldIDs)
{
    // The one place here where a second pointer is tested. A null list gets the same code as a
    // null database, so the result does not tell a caller which of the two was missing.
    if (!database || !list)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetOfflineEditList(database, list, marked, mask, fieldIDs);
}

// The filter narrows the list by text, and as in GetThumbDefnList the count is unsigned.
int CDatabaseRequestManager::GetFileTypeList(CAssetDatabase* database, const WCHAR* filter, CDBFileTypeRec** records, unsigned* recordCount)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetFileTypeList(database, filter, records, recordCount);
}

int CDatabaseRequestManager::AddFileType(CAssetDatabase* database, CDBFileTypeRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->AddFileType(database, record);
}

int CDatabaseRequestManager::EditFileType(CAssetDatabase* database, CDBFileTypeRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->EditFileType(database, record);
}

int CDatabaseRequestManager::DeleteFileType(CAssetDatabase* database, INT64 fileTypeID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->DeleteFileType(database, fileTypeID);
}

int CDatabaseRequestManager::GetAssetTypeList(CAssetDatabase* database, CDBAssetTypeRec** records, unsigned* recordCount)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetAssetTypeList(database, records, recordCount);
}

int CDatabaseRequestManager::AddAssetType(CAssetDatabase* database, CDBAssetTypeRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->AddAssetType(database, record);
}

int CDatabaseRequestManager::EditAssetType(CAssetDatabase* database, CDBAssetTypeRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->EditAssetType(database, record);
}

int CDatabaseRequestManager::DeleteAssetType(CAssetDatabase* database, INT64 assetTypeID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->DeleteAssetType(database, assetTypeID);
}

// This link is named by its two ends and no join ID is handed out, so RemoveFileTypeFromAssetType
// takes the same pair in the same order, file type first.
int CDatabaseRequestManager::AddFileTypeToAssetType(CAssetDatabase* database, INT64 fileTypeID, INT64 assetTypeID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->AddFileTypeToAssetType(database, fileTypeID, assetTypeID);
}

int CDatabaseRequestManager::RemoveFileTypeFromAssetType(CAssetDatabase* database, INT64 fileTypeID, INT64 assetTypeID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->RemoveFileTypeFromAssetType(database, fileTypeID, assetTypeID);
}

// Yields full file type records for one asset type, where GetFieldSetDefnListForFileType yields
// just IDs.
int CDatabaseRequestManager::GetFileTypeListForAssetType(CAssetDatabase* database, INT64 assetTypeID, CDBFileTypeRec** records, unsigned* recordCount)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetFileTypeListForAssetType(database, assetTypeID, records, recordCount);
}

// The count is an int again, as with the folder roots and unlike the file type and asset type
// lists before it.
int CDatabaseRequestManager::GetCategoryRootList(CAssetDatabase* database, CDBCategoryRootRec** records, int* recordCount)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetCategoryRootList(database, records, recordCount);
}

// The output pointer topCategoryID comes before the input flag createTop, so the last argument is
// not the result.
int CDatabaseRequestManager::AddCategoryRoot(CAssetDatabase* database, CDBCategoryRootRec* record, INT64* topCategoryID, int createTop)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->AddCategoryRoot(database, record, topCategoryID, createTop);
}

int CDatabaseRequestManager::EditCategoryRoot(CAssetDatabase* database, CDBCategoryRootRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->EditCategoryRoot(database, record);
}

int CDatabaseRequestManager::DeleteCategoryRoot(CAssetDatabase* database, INT64 rootID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->DeleteCategoryRoot(database, rootID);
}

// Turns a root ID into the ID of a category. The two are separate INT64 values, and calls such as
// GetCategoryInfo need the category ID.
int CDatabaseRequestManager::GetCategoryIDByRootID(CAssetDatabase* database, INT64 rootID, INT64& categoryID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetCategoryIDByRootID(database, rootID, categoryID);
}

int CDatabaseRequestManager::GetCategoryInfo(CAssetDatabase* database, INT64 categoryID, CDBCategoryRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetCategoryInfo(database, categoryID, record);
}

// Takes an additional INT64 between parent and record, so a call modelled on AddFolder has one
// argument too few.
int CDatabaseRequestManager::AddCategory(CAssetDatabase* database, INT64 parentID, INT64 ignored, CDBCategoryRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->AddCategory(database, parentID, ignored, record);
}

int CDatabaseRequestManager::EditCategory(CAssetDatabase* database, CDBCategoryRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->EditCategory(database, record);
}

int CDatabaseRequestManager::DeleteCategory(CAssetDatabase* database, INT64 categoryID, int withChildren)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->DeleteCategory(database, categoryID, withChildren);
}

// The first INT64 is the ignored one and the category ID comes second. In GetFolderTree that first
// place holds the root ID, so a category ID placed first would land in the ignored argument.
int CDatabaseRequestManager::GetCategoryTree(CAssetDatabase* database, INT64 ignored, INT64 categoryID, int ignoredToo, CDBCategoryTree* tree)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetCategoryTree(database, ignored, categoryID, ignoredToo, tree);
}

// Follows the order of MoveFolderTree, item, new root, new parent, with one more INT64 at the end.
int CDatabaseRequestManager::MoveCategoryTree(CAssetDatabase* database, INT64 categoryID, INT64 newRootID, INT64 newParentID, INT64 ignored)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->MoveCategoryTree(database, categoryID, newRootID, newParentID, ignored);
}

int CDatabaseRequestManager::AddAssetsToCategory(CAssetDatabase* database, INT64 categoryID, const INT64* assets, int count)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->AddAssetsToCategory(database, categoryID, assets, count);
}

int CDatabaseRequestManager::RemoveAssetsFromCategory(CAssetDatabase* database, INT64 categoryID, const INT64* assets, int count)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->RemoveAssetsFromCategory(database, categoryID, assets, count);
}

// Returns the position through a reference, as the return value is taken up by the result code.
// SetSortOrder takes its value in the same place.
int CDatabaseRequestManager::GetSortOrder(CAssetDatabase* database, INT64 categoryID, INT64 assetID, int& sortOrder)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetSortOrder(database, categoryID, assetID, sortOrder);
}

int CDatabaseRequestManager::SetSortOrder(CAssetDatabase* database, INT64 categoryID, INT64 assetID, int sortOrder)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->SetSortOrder(database, categoryID, assetID, sortOrder);
}

// The two leading ints are passed on before the asset list. The result is an array with its own
// entryCount, so it should not be assumed to have one entry for each asset.
int CDatabaseRequestManager::GetCategoryStatusList(CAssetDatabase* database, int ignored, int ignoredToo, const INT64* assets, int count, CDBCategoryStatusEntry** entries, int* entryCount)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetCategoryStatusList(database, ignored, ignoredToo, assets, count, entries, entryCount);
}

// Starts with the same four INT64 values as MoveCategoryTree; the pointer at the end, for the ID
// of the copy, is what sets the two signatures apart.
int CDatabaseRequestManager::CopyCategoryTree(CAssetDatabase* database, INT64 categoryID, INT64 targetRootID, INT64 targetParentID, INT64 ignored, INT64* copyID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->CopyCategoryTree(database, categoryID, targetRootID, targetParentID, ignored, copyID);
}

// The source comes first and the target second. Both have the same type, so a reversed call
// compiles and merges in the other direction.
int CDatabaseRequestManager::MergeCategories(CAssetDatabase* database, INT64 sourceID, INT64 targetID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->MergeCategories(database, sourceID, targetID);
}

// The flags pointer stands between the assets and their count, and has no length of its own. The
// caller provides the array, which needs room for count ints.
int CDatabaseRequestManager::IsAssetCategorized(CAssetDatabase* database, const INT64* assets, int* flags, int count)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->IsAssetCategorized(database, assets, flags, count);
}

int CDatabaseRequestManager::UncategorizeAssets(CAssetDatabase* database, const INT64* assets, int count)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->UncategorizeAssets(database, assets, count);
}

// Of the two ints, the first asks for the subtree and the second is the ignored one; swapping them
// would silently lose the subtree request.
int CDatabaseRequestManager::GetCategoryAssetJoinList(CAssetDatabase* database, INT64 categoryID, int includeSubtree, int ignored, CollectionClass<CDBJoinCategoryAssetRec>* joins)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetCategoryAssetJoinList(database, categoryID, includeSubtree, ignored, joins);
}

int CDatabaseRequestManager::GetLookupListList(CAssetDatabase* database, CDBLookupListRec** records, int* recordCount)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetLookupListList(database, records, recordCount);
}

int CDatabaseRequestManager::AddLookupList(CAssetDatabase* database, CDBLookupListRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->AddLookupList(database, record);
}

int CDatabaseRequestManager::EditLookupList(CAssetDatabase* database, CDBLookupListRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->EditLookupList(database, record);
}

// Takes the ID of a list, whereas DeleteLookupListItem takes the ID of one item; both are plain
// INT64 values.
int CDatabaseRequestManager::DeleteLookupList(CAssetDatabase* database, INT64 listID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->DeleteLookupList(database, listID);
}

// Hands back an array through a double pointer with a count. The next overload adds to or fills a
// collection owned by the caller, and the number of arguments decides between them.
int CDatabaseRequestManager::GetLookupListItemList(CAssetDatabase* database, INT64 listID, CDBLookupListItemRec** records, int* recordCount)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetLookupListItemList(database, listID, records, recordCount);
}

int CDatabaseRequestManager::GetLookupListItemList(CAssetDatabase* database, INT64 listID, CollectionClass<CDBLookupListItemRec>* items)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetLookupListItemList(database, listID, items);
}

// Needs no list ID, because the item ID alone selects the entry.
int CDatabaseRequestManager::GetLookupListItemInfo(CAssetDatabase* database, INT64 itemID, CDBLookupListItemRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->GetLookupListItemInfo(database, itemID, record);
}

// No list ID is passed separately, so the list that the new item belongs to has to be set in the
// record.
int CDatabaseRequestManager::AddLookupListItem(CAssetDatabase* database, CDBLookupListItemRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->AddLookupListItem(database, record);
}

int CDatabaseRequestManager::EditLookupListItem(CAssetDatabase* database, CDBLookupListItemRec* record)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->EditLookupListItem(database, record);
}

int CDatabaseRequestManager::DeleteLookupListItem(CAssetDatabase* database, INT64 itemID)
{
    if (!database)
        return PROTOCOL_NOT_SUPPORTED;
    return database->GetOperationSet()->DeleteLookupListItem(database, itemID);
}
