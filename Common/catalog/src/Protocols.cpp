/*
 * Answers catalog requests with a refusal and keeps no state. Apart from the two reserved text
 * operations, which delete their string and return 0, the int methods name their parameters in
 * Unused and return PROTOCOL_NOT_SUPPORTED, so they read no input and fill no output. The void
 * methods return at once, and the asynchronous ones do not run their callback. Because nothing is
 * stored between calls, no order of calls is needed, and the returned code is all that a caller of
 * a refusing method learns.
 */
#include "Common/catalog/Protocols.h"

namespace
{
// Binding the pack to const references marks each parameter as used without copying it, so
// strings, vectors and record types that are only declared can be passed. A parameter added to a
// method below belongs in its Unused call too, or compilers that warn about unused parameters will
// report it.
template <class... Args> void Unused(const Args&...) {}
} // namespace

// The pointer is dropped, not stored, so null is accepted and this class does not depend on how
// long the handler object lives.
void CProtocols::SetOwner(CNotificationHandlers* /*owner*/) {}

// The database pointer is not dereferenced, so even null leads to the same code. This holds for
// the methods below as well.
int CProtocols::ReservedOperation(CAssetDatabase* database)
{
    Unused(database);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::ConnectCatalog(CAssetDatabase* database)
{
    Unused(database);
    return PROTOCOL_NOT_SUPPORTED;
}

// The caller's connection pointer is not written. If it starts as nullptr it is still nullptr
// afterwards and there is nothing to close; if it starts uninitialised it must not be read after
// the refusal.
int CProtocols::OpenCatalog(CAssetDatabase* database, CDBConnection** connection)
{
    Unused(database, connection);
    return PROTOCOL_NOT_SUPPORTED;
}

// optimizationFlags is not checked, so the answer does not tell a valid combination from an
// invalid one.
int CProtocols::OpenCatalogEx(CAssetDatabase* database, int optimizationFlags, CDBConnection** connection)
{
    Unused(database, optimizationFlags, connection);
    return PROTOCOL_NOT_SUPPORTED;
}

// Closing is refused even for a database that was never opened, so the code does not show whether
// there was something to close.
int CProtocols::CloseCatalog(CAssetDatabase* database)
{
    Unused(database);
    return PROTOCOL_NOT_SUPPORTED;
}

// There is no name parameter: the database object is the one thing that identifies the catalog.
int CProtocols::CloseCatalogByName(CAssetDatabase* database)
{
    Unused(database);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::DeleteCatalog(CAssetDatabase* database)
{
    Unused(database);
    return PROTOCOL_NOT_SUPPORTED;
}

// Unlike its neighbours, this request takes no database and is given a folder alone.
int CProtocols::RemoveCatalogConnections(const CString& folder)
{
    Unused(folder);
    return PROTOCOL_NOT_SUPPORTED;
}

// The collection is neither cleared nor extended, so entries from an earlier query stay in it. The
// [2] in mask is not enforced by the language: the parameter is a plain pointer, so null or a
// shorter array also compiles.
int CProtocols::GetAssetInfo(CAssetDatabase* database, CollectionClass<CDBAssetRec>* records, const DWORD mask[2], const CDBIDVector& fieldIDs)
{
    Unused(database, records, mask, fieldIDs);
    return PROTOCOL_NOT_SUPPORTED;
}

// This overload and the next both take eight arguments and are told apart by the type of the
// fourth: an INT64 here, a pointer to field IDs there. A literal 0 in that place fits both equally
// well and makes the call ambiguous, so pass a typed INT64 value.
int CProtocols::GetAssetInfo(CAssetDatabase* database, const INT64* assetIDs, int count, INT64 definitionID, int allowMemo, int unused, CDBAssetRec** records, int* recordCount)
{
    Unused(database, assetIDs, count, definitionID, allowMemo, unused, records, recordCount);
    return PROTOCOL_NOT_SUPPORTED;
}

// nullptr as fieldIDs selects this overload, since it cannot convert to the INT64 of the one
// above. No record array is allocated, so there is nothing to release afterwards.
int CProtocols::GetAssetInfo(CAssetDatabase* database, const INT64* assetIDs, int count, const INT64* fieldIDs, int fieldCount, int unused, CDBAssetRec** records, int* recordCount)
{
    Unused(database, assetIDs, count, fieldIDs, fieldCount, unused, records, recordCount);
    return PROTOCOL_NOT_SUPPORTED;
}

// A collection replaces the record array and its count. The mask comes before the output here, but
// after it in the single-asset overload below.
int CProtocols::GetAssetInfo(CAssetDatabase* database, const INT64* assetIDs, int count, const INT64* fieldIDs, int fieldCount, const DWORD mask[2], CollectionClass<CDBAssetRec>* list)
{
    Unused(database, assetIDs, count, fieldIDs, fieldCount, mask, list);
    return PROTOCOL_NOT_SUPPORTED;
}

// The caller supplies the record, and a reused one still carries whatever it held before the call.
int CProtocols::GetAssetInfo(CAssetDatabase* database, INT64 assetID, const INT64* fieldIDs, int fieldCount, CDBAssetRec* record, const DWORD mask[2])
{
    Unused(database, assetID, fieldIDs, fieldCount, record, mask);
    return PROTOCOL_NOT_SUPPORTED;
}

// An array pointer prepared for GetAssetInfo does not fit here: a CDBAssetRec** does not convert
// to a CDBAssetBasicRec**, even if the record classes are related.
int CProtocols::GetAssetBasicInfo(CAssetDatabase* database, const INT64* assetIDs, int count, const INT64* fieldIDs, int fieldCount, CDBAssetBasicRec** records, int* recordCount)
{
    Unused(database, assetIDs, count, fieldIDs, fieldCount, records, recordCount);
    return PROTOCOL_NOT_SUPPORTED;
}

// The record is not modified, so a caller cannot pick up a new asset ID from it.
int CProtocols::AddAsset(CAssetDatabase* database, CDBAssetRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::EditAsset(CAssetDatabase* database, CDBAssetRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::IgnoredAssetRequest(CAssetDatabase* database, int first, int second)
{
    Unused(database, first, second);
    return PROTOCOL_NOT_SUPPORTED;
}

// A single count stands for both arrays, so assetIDs and sortOrders have to be equally long, for
// example three and three with a count of 3.
int CProtocols::UpdateAssets(CAssetDatabase* database, int unused, int unusedToo, const INT64* assetIDs, const int* sortOrders, int count)
{
    Unused(database, unused, unusedToo, assetIDs, sortOrders, count);
    return PROTOCOL_NOT_SUPPORTED;
}

// Six arguments as in the overload above, but the second is a record array, which tells the two
// apart. notFound is not written, so a 0 in it does not mean that all records were found.
int CProtocols::UpdateAssets(CAssetDatabase* database, CDBAssetRec** records, int count, int* notFound, int addMissing, int reset)
{
    Unused(database, records, count, notFound, addMissing, reset);
    return PROTOCOL_NOT_SUPPORTED;
}

// notifyValue triggers nothing: no notification is sent and the asset stays.
int CProtocols::DeleteAsset(CAssetDatabase* database, INT64 assetID, int notifyValue)
{
    Unused(database, assetID, notifyValue);
    return PROTOCOL_NOT_SUPPORTED;
}

// Both IDs are INT64, so swapping them compiles without complaint; the asset comes first.
int CProtocols::SetAssetFolder(CAssetDatabase* database, INT64 assetID, INT64 folderID)
{
    Unused(database, assetID, folderID);
    return PROTOCOL_NOT_SUPPORTED;
}

// The second argument alone separates this from the overload below. A literal 0 would match an
// INT64 and a null pointer alike, so that call does not compile without a cast.
int CProtocols::InitFields(CAssetDatabase* database, INT64 definitionID, int allowMemo, CDBFieldValueRecMap* values)
{
    Unused(database, definitionID, allowMemo, values);
    return PROTOCOL_NOT_SUPPORTED;
}

// values gets no default entries, so a map passed in empty is still empty and a lookup by field
// finds nothing.
int CProtocols::InitFields(CAssetDatabase* database, const INT64* fieldIDs, int count, CDBFieldValueRecMap* values)
{
    Unused(database, fieldIDs, count, values);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::CopyAsset(CAssetDatabase* database, INT64 sourceID, INT64 folderID, const CString& newName, CDBAssetRec* record)
{
    Unused(database, sourceID, folderID, newName, record);
    return PROTOCOL_NOT_SUPPORTED;
}

// Four arguments set this overload apart from the two with six. The template record is not const,
// yet it stays unchanged and can be reused.
int CProtocols::UpdateAssets(CAssetDatabase* database, const INT64* assetIDs, int count, CDBAssetRec* templateRecord)
{
    Unused(database, assetIDs, count, templateRecord);
    return PROTOCOL_NOT_SUPPORTED;
}

// The last eight arguments are all int, from checkThumbnails to rotationApplied, so the compiler
// cannot catch a call in which they have shifted by one place.
int CProtocols::GetScanInfo(CAssetDatabase* database, CollectionClass<CDBAssetRec>* records, const DWORD mask[2], const CDBIDVector& fieldIDs, int checkThumbnails, int requireEmbeddedData, int checkFirstThumbnail, int requireExifScanned, int thumbWidth, int thumbHeight, int thumbnailKind, int rotationApplied)
{
    Unused(database, records, mask, fieldIDs, checkThumbnails, requireEmbeddedData, checkFirstThumbnail, requireExifScanned, thumbWidth, thumbHeight, thumbnailKind, rotationApplied);
    return PROTOCOL_NOT_SUPPORTED;
}

// No entry is added to status. Look results up with find: indexing a std::map with a missing key
// inserts a 0, which would then pass for a real status.
int CProtocols::GetRatingStatusList(CAssetDatabase* database, const INT64* assetIDs, int count, std::map<int, int>* status)
{
    Unused(database, assetIDs, count, status);
    return PROTOCOL_NOT_SUPPORTED;
}

// The records in the collection are not released, so they stay with the caller.
int CProtocols::UpdateFileAndImageTypes(CAssetDatabase* database, CollectionClass<CDBUpdateFileAndImageTypeRec>* changes)
{
    Unused(database, changes);
    return PROTOCOL_NOT_SUPPORTED;
}

// Code that waits for the callback to mark the end of the request would keep waiting, and there is
// no return code to show the refusal. The void pointer and the arguments object are not freed, so
// they stay with the caller.
void CProtocols::AsyncGetAssetList(CAssetDatabase*, CDBAsyncCallback, void*, CDBAsyncArguments*) {}

void CProtocols::AsyncFullTextSearch(CAssetDatabase*, CDBAsyncCallback, void*, CDBAsyncArguments*) {}

// The lists come as a pointer followed by a count, and the folder and category pairs have
// identical types, so exchanging them compiles silently. mask is text here, unlike the two-DWORD
// masks above, and fillMask points to INT64, so it cannot take one of those DWORD arrays.
int CProtocols::GetAssetList(CAssetDatabase* database, const WCHAR* mask, const INT64* folderIDs, int folderCount, const INT64* categoryIDs, int categoryCount, const CDBDateRangeRec* ranges, int rangeCount, INT64 dateFieldID, const CDBQueryPhraseRec* phrases, int phraseCount, const CDBActivityQueryRec* activities, int activityCount, const WCHAR* const* words, int wordCount, const INT64* textFieldIDs, int textFieldCount, INT64 lookupFieldID, int searchFlags, const INT64* fillFieldIDs, int fillFieldCount, const INT64* fillMask, CollectionClass<CDBAssetRec>* results)
{
    Unused(database, mask, folderIDs, folderCount, categoryIDs, categoryCount, ranges, rangeCount, dateFieldID, phrases, phraseCount, activities, activityCount, words, wordCount, textFieldIDs, textFieldCount, lookupFieldID, searchFlags, fillFieldIDs, fillFieldCount, fillMask, results);
    return PROTOCOL_NOT_SUPPORTED;
}

// assetID keeps its old value. A caller that sets it to 0 first reads 0 afterwards, and that 0
// comes from the caller, not from a lookup.
int CProtocols::GetAssetID(CAssetDatabase* database, INT64 folderID, const CString& name, INT64* assetID)
{
    Unused(database, folderID, name, assetID);
    return PROTOCOL_NOT_SUPPORTED;
}

// The order of start and end is not checked, so a reversed interval gets the same answer as a
// proper one. A date missing from results was not counted, which differs from a count of zero.
int CProtocols::GetDateCount(CAssetDatabase* database, INT64 dateFieldID, INT64 filterFieldID, int filterFlag, int reserved, int reservedToo, const CDBTimestamp& start, const CDBTimestamp& end, int unit, const INT64* assetTypeIDs, int assetTypeCount, CDBDateCountMap* results)
{
    Unused(database, dateFieldID, filterFieldID, filterFlag, reserved, reservedToo, start, end, unit, assetTypeIDs, assetTypeCount, results);
    return PROTOCOL_NOT_SUPPORTED;
}

// start and end are read-only limits, while first and last are writable outputs. Both outputs keep
// the caller's values, so comparing them does not reveal an empty range.
int CProtocols::GetDateRange(CAssetDatabase* database, INT64 dateFieldID, INT64 filterFieldID, int filterFlag, int reserved, int reservedToo, const CDBTimestamp& start, const CDBTimestamp& end, const INT64* assetTypeIDs, int assetTypeCount, CDBTimestamp* first, CDBTimestamp* last)
{
    Unused(database, dateFieldID, filterFieldID, filterFlag, reserved, reservedToo, start, end, assetTypeIDs, assetTypeCount, first, last);
    return PROTOCOL_NOT_SUPPORTED;
}

// A loop that copies next into from to advance must stop on the returned code: next does not move
// here, so the loop would otherwise repeat the same request forever.
int CProtocols::GetNextDate(CAssetDatabase* database, INT64 dateFieldID, INT64 filterFieldID, int filterFlag, int reserved, int reservedToo, const INT64* assetTypeIDs, int assetTypeCount, const CDBTimestamp& from, CDBTimestamp* next)
{
    Unused(database, dateFieldID, filterFieldID, filterFlag, reserved, reservedToo, assetTypeIDs, assetTypeCount, from, next);
    return PROTOCOL_NOT_SUPPORTED;
}

// The parameter types are the same as in GetNextDate, so the compiler does not notice when one is
// called for the other.
int CProtocols::GetPreviousDate(CAssetDatabase* database, INT64 dateFieldID, INT64 filterFieldID, int filterFlag, int reserved, int reservedToo, const INT64* assetTypeIDs, int assetTypeCount, const CDBTimestamp& from, CDBTimestamp* previous)
{
    Unused(database, dateFieldID, filterFieldID, filterFlag, reserved, reservedToo, assetTypeIDs, assetTypeCount, from, previous);
    return PROTOCOL_NOT_SUPPORTED;
}

// No element of items is changed, and a set create flag adds nothing to the catalog.
int CProtocols::GetAssetIDList(CAssetDatabase* database, CDBAssetKeyItem* items, int count, int create)
{
    Unused(database, items, count, create);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::GetBrowseInfo(CAssetDatabase* database, CDBAssetKeyItem* items, int count, const INT64* fieldIDs, int fieldCount, int flags, VectorClassBase<CDBAssetBasicRec>* results)
{
    Unused(database, items, count, fieldIDs, fieldCount, flags, results);
    return PROTOCOL_NOT_SUPPORTED;
}

// answers is not resized to match assetIDs. With three IDs and an empty vector its size is still 0
// after the call, so reading the answer for the first asset would go out of bounds.
int CProtocols::AreAssetsInCategories(CAssetDatabase* database, const CDBIDVector& assetIDs, std::vector<int>* answers, const CDBIDVector& categoryIDs, int searchFlags)
{
    Unused(database, assetIDs, answers, categoryIDs, searchFlags);
    return PROTOCOL_NOT_SUPPORTED;
}

// fillMask points to INT64 as in GetAssetList and has no length beside it. Nothing is read through
// it here, so null is accepted.
int CProtocols::GetTaggedAssets(CAssetDatabase* database, const CDBIDVector& fillFieldIDs, const INT64* fillMask, CollectionClass<CDBAssetRec>* results)
{
    Unused(database, fillFieldIDs, fillMask, results);
    return PROTOCOL_NOT_SUPPORTED;
}

// A caller that reuses one vector for several fields has to clear it itself, because values from
// an earlier field remain.
int CProtocols::GetAutoCategoryItems(CAssetDatabase* database, INT64 fieldID, std::vector<CString>* values)
{
    Unused(database, fieldID, values);
    return PROTOCOL_NOT_SUPPORTED;
}

// recordCount is an int pointer here, while the thumbnail definition, file type and asset type
// lists use unsigned. The two pointer types do not convert to each other.
int CProtocols::GetFieldSetDefnList(CAssetDatabase* database, CDBFieldSetDefnRec** records, int* recordCount)
{
    Unused(database, records, recordCount);
    return PROTOCOL_NOT_SUPPORTED;
}

// std::map keeps its int keys in ascending order by itself, so the order in the name needs no
// separate sort.
int CProtocols::GetFieldSetDefnIDsOrderByClientID(CAssetDatabase* database, std::map<int, INT64>* map)
{
    Unused(database, map);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::AddFieldSetDefn(CAssetDatabase* database, CDBFieldSetDefnRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::EditFieldSetDefn(CAssetDatabase* database, CDBFieldSetDefnRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

// force makes no difference: the definition stays with it or without it.
int CProtocols::DeleteFieldSetDefn(CAssetDatabase* database, INT64 definitionID, int force)
{
    Unused(database, definitionID, force);
    return PROTOCOL_NOT_SUPPORTED;
}

// joinID is an output here, while RemoveFieldSetDefnFromFileType takes it by value. It is not set,
// so the caller gains no ID to pass to the removal.
int CProtocols::AddFieldSetDefnToFileType(CAssetDatabase* database, INT64 definitionID, INT64 fileTypeID, INT64* joinID)
{
    Unused(database, definitionID, fileTypeID, joinID);
    return PROTOCOL_NOT_SUPPORTED;
}

// Definition and file type IDs are INT64 too, so passing one of them in place of the join ID would
// compile.
int CProtocols::RemoveFieldSetDefnFromFileType(CAssetDatabase* database, INT64 joinID)
{
    Unused(database, joinID);
    return PROTOCOL_NOT_SUPPORTED;
}

// The caller's array pointer is not redirected. Start it at nullptr so that shared cleanup code
// which deletes it does no harm after a refusal.
int CProtocols::GetFieldSetDefnListForFileType(CAssetDatabase* database, INT64 fileTypeID, INT64** definitionIDs, int* idCount)
{
    Unused(database, fileTypeID, definitionIDs, idCount);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::GetFieldSetFieldList(CAssetDatabase* database, INT64 definitionID, CDBFieldSetFieldRec** records, int* recordCount)
{
    Unused(database, definitionID, records, recordCount);
    return PROTOCOL_NOT_SUPPORTED;
}

// The map holds one value per int key, while the vector of pairs can hold the same int several
// times. Neither is changed.
int CProtocols::GetFieldSetFieldIDsOrderByClientID(CAssetDatabase* database, std::map<int, CDBFieldIDAndType>* map, std::vector<std::pair<int, INT64>>* lists)
{
    Unused(database, map, lists);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::GetFieldSetFieldInfo(CAssetDatabase* database, INT64 fieldID, CDBFieldSetFieldRec* record)
{
    Unused(database, fieldID, record);
    return PROTOCOL_NOT_SUPPORTED;
}

// count is not validated, so 0 or a negative number is refused with the same code as a normal
// request.
int CProtocols::DeleteFieldSetFields(CAssetDatabase* database, const INT64* fieldIDs, int count)
{
    Unused(database, fieldIDs, count);
    return PROTOCOL_NOT_SUPPORTED;
}

// The new client ID is a separate argument and is not copied into the record, so the object in
// memory still shows the state before the call.
int CProtocols::UpdateClientID(CAssetDatabase* database, CDBFieldSetFieldRec* record, int clientID)
{
    Unused(database, record, clientID);
    return PROTOCOL_NOT_SUPPORTED;
}

// The field comes before the definition, both as INT64. joinID is not written, so it gives
// RemoveFieldFromDefn nothing to work on.
int CProtocols::AddFieldToFieldDefn(CAssetDatabase* database, INT64 fieldID, INT64 definitionID, INT64* joinID)
{
    Unused(database, fieldID, definitionID, joinID);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::RemoveFieldFromDefn(CAssetDatabase* database, INT64 joinID)
{
    Unused(database, joinID);
    return PROTOCOL_NOT_SUPPORTED;
}

// fields and pairs have counts of their own, so they may differ in length. No IDs are handed back
// through the field records.
int CProtocols::AddFieldSetFields(CAssetDatabase* database, CDBFieldSetFieldRec* fields, int fieldCount, CDBFieldSetFieldPair* pairs, int pairCount)
{
    Unused(database, fields, fieldCount, pairs, pairCount);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::RemoveAllFieldSetDefnForFileType(CAssetDatabase* database, INT64 fileTypeID)
{
    Unused(database, fileTypeID);
    return PROTOCOL_NOT_SUPPORTED;
}

// The count is unsigned here. Comparing it with an int converts the int, so a loop counter of -1
// would turn into 4294967295 and count as the larger value.
int CProtocols::GetThumbDefnList(CAssetDatabase* database, CDBThumbDefnRec** records, unsigned* recordCount)
{
    Unused(database, records, recordCount);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::AddThumbDefn(CAssetDatabase* database, CDBThumbDefnRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::EditThumbDefn(CAssetDatabase* database, CDBThumbDefnRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::DeleteThumbDefn(CAssetDatabase* database, INT64 definitionID)
{
    Unused(database, definitionID);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::GetThumbnailInfo(CAssetDatabase* database, INT64 definitionID, INT64 assetID, CDBThumbnailRec* record)
{
    Unused(database, definitionID, assetID, record);
    return PROTOCOL_NOT_SUPPORTED;
}

// The asset is named by folder ID and name instead of its own ID, which gives this overload five
// arguments.
int CProtocols::GetThumbnailInfo(CAssetDatabase* database, INT64 definitionID, INT64 folderID, const CString& name, CDBThumbnailRec* record)
{
    Unused(database, definitionID, folderID, name, record);
    return PROTOCOL_NOT_SUPPORTED;
}

// This form takes the thumbnail's own ID. Leaving the asset ID out of the four-argument form by
// accident compiles and lands here, with the definition ID taken for a thumbnail ID.
int CProtocols::GetThumbnailInfo(CAssetDatabase* database, INT64 thumbnailID, CDBThumbnailRec* record)
{
    Unused(database, thumbnailID, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::AddThumbnail(CAssetDatabase* database, CDBThumbnailRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::EditThumbnail(CAssetDatabase* database, CDBThumbnailRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

// The definition ID comes before the thumbnail ID; both are INT64, so a swap is not caught.
int CProtocols::DeleteThumbnail(CAssetDatabase* database, INT64 definitionID, INT64 thumbnailID)
{
    Unused(database, definitionID, thumbnailID);
    return PROTOCOL_NOT_SUPPORTED;
}

// exists keeps its start value. Setting it to 0 and skipping the returned code would look like a
// definite no, although nothing was looked up.
int CProtocols::DoesThumbnailExist(CAssetDatabase* database, INT64 definitionID, INT64 assetID, int& exists)
{
    Unused(database, definitionID, assetID, exists);
    return PROTOCOL_NOT_SUPPORTED;
}

// total is neither zeroed nor added to. A caller that starts it at 0.0 reads 0.0 afterwards, the
// same as for assets without thumbnails.
int CProtocols::GetTotalThumbnailSize(CAssetDatabase* database, const INT64* assetIDs, int count, double& total)
{
    Unused(database, assetIDs, count, total);
    return PROTOCOL_NOT_SUPPORTED;
}

// count is a WORD, so one batch can name at most 65535 records. A larger int loses its upper bits
// on the way in: 65536 arrives as 0 and 65540 as 4.
int CProtocols::GetThumbnailBatch(CAssetDatabase* database, INT64 definitionID, CDBThumbnailRec* records, WORD count)
{
    Unused(database, definitionID, records, count);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::SetThumbnailInfo(CAssetDatabase* database, CDBThumbnailRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

// The third argument needs a writable int variable, while includeSubFolders after it is a plain
// value and does not alter the answer.
int CProtocols::DoAnyThumbnailsExistInFolder(CAssetDatabase* database, INT64 folderID, int& exists, int includeSubFolders)
{
    Unused(database, folderID, exists, includeSubFolders);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::DeleteThumbnailsInFolder(CAssetDatabase* database, INT64 folderID, int includeSubFolders)
{
    Unused(database, folderID, includeSubFolders);
    return PROTOCOL_NOT_SUPPORTED;
}

// count is an output here, unlike in the methods where it gives the length of an input array.
int CProtocols::GetThumbnailCount(CAssetDatabase* database, int& count, int allRows)
{
    Unused(database, count, allRows);
    return PROTOCOL_NOT_SUPPORTED;
}

// sizes has no record count beside it and its pointer is not set, so nullptr is the start value to
// choose if the pointer is tested afterwards.
int CProtocols::GetThumbnailSizes(CAssetDatabase* database, CDBAssetThumbSizeRec** sizes)
{
    Unused(database, sizes);
    return PROTOCOL_NOT_SUPPORTED;
}

// options is not dereferenced, so null and a filled structure give the same answer.
int CProtocols::GetDateInfoList(CAssetDatabase* database, CollectionClass<CDBDateInfoRec>* list, const CDBDateInfoOptions* options)
{
    Unused(database, list, options);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::GetDateInfoListByDate(CAssetDatabase* database, CDBDateInfoRecMapByDate* list, const CDBDateInfoOptions* options)
{
    Unused(database, list, options);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::AddDateInfo(CAssetDatabase* database, CDBDateInfoRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::EditDateInfo(CAssetDatabase* database, CDBDateInfoRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::DeleteDateInfo(CAssetDatabase* database, INT64 dateInfoID)
{
    Unused(database, dateInfoID);
    return PROTOCOL_NOT_SUPPORTED;
}

// addIfMissing cannot turn the refusal into an insert: with 1 as with 0, no record is created.
int CProtocols::UpdateDateInfoByDate(CAssetDatabase* database, CDBDateInfoRec* record, int addIfMissing)
{
    Unused(database, record, addIfMissing);
    return PROTOCOL_NOT_SUPPORTED;
}

// The record is identified by its day, where DeleteDateInfo takes its ID.
int CProtocols::DeleteDateInfoByDate(CAssetDatabase* database, const CDBDate& day)
{
    Unused(database, day);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::GetDateInfoByID(CAssetDatabase* database, INT64 dateInfoID, CDBDateInfoRec* record, const CDBDateInfoOptions* options)
{
    Unused(database, dateInfoID, record, options);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::GetDateInfoByDate(CAssetDatabase* database, const CDBDate& day, CDBDateInfoRec* record, const CDBDateInfoOptions* options)
{
    Unused(database, day, record, options);
    return PROTOCOL_NOT_SUPPORTED;
}

// The collection is refused as a whole: no record is updated, so there is no partial result to
// undo.
int CProtocols::UpdateDateInfoRecs(CAssetDatabase* database, CollectionClass<CDBDateInfoRec>* records, int addIfMissing)
{
    Unused(database, records, addIfMissing);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::FillCalendarThumbnail(CAssetDatabase* database, CDBDateInfoRec* record, const CDBDateInfoOptions* options)
{
    Unused(database, record, options);
    return PROTOCOL_NOT_SUPPORTED;
}

// There is no ID argument, so what is wanted could be stated only in the record itself, which is
// neither read nor filled here.
int CProtocols::GetFolderRootRec(CAssetDatabase* database, CDBFolderRootRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

// If a caller initialises only the count, to 0, a loop over the records is skipped, but releasing
// the array pointer would still use an undefined value. Initialise both.
int CProtocols::GetFolderRootList(CAssetDatabase* database, CDBFolderRootRec** records, int* recordCount)
{
    Unused(database, records, recordCount);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::GetFolderRootRecByKey(CAssetDatabase* database, const CString& key, CDBFolderRootRec* record)
{
    Unused(database, key, record);
    return PROTOCOL_NOT_SUPPORTED;
}

// The parameter types are those of GetFolderRootRecByKey, so only the method name tells a disc
// name from a key.
int CProtocols::GetShelfDiscRootRec(CAssetDatabase* database, const CString& name, CDBFolderRootRec* record)
{
    Unused(database, name, record);
    return PROTOCOL_NOT_SUPPORTED;
}

// rootFolderID is a second output beside the record. It is not set, so check the code before using
// it as the parent in AddFolder.
int CProtocols::AddFolderRoot(CAssetDatabase* database, CDBFolderRootRec* record, INT64* rootFolderID)
{
    Unused(database, record, rootFolderID);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::EditFolderRoot(CAssetDatabase* database, CDBFolderRootRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::DeleteFolderRoot(CAssetDatabase* database, INT64 rootID)
{
    Unused(database, rootID);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::GetLocalFolderRootRecs(CAssetDatabase* database, RecordVector<CDBFolderRootRec>* roots)
{
    Unused(database, roots);
    return PROTOCOL_NOT_SUPPORTED;
}

// created and folderID are references and neither is written. A created of 1 left from an earlier
// call still reads as 1, so reset it or check the code before acting on it. Setting create adds no
// folder.
int CProtocols::GetFolderID(CAssetDatabase* database, INT64 rootID, const CString& path, int create, int excluded, int& created, INT64& folderID)
{
    Unused(database, rootID, path, create, excluded, created, folderID);
    return PROTOCOL_NOT_SUPPORTED;
}

// The inputs are those of GetFolderID above, with a record as the output in place of the bare ID.
int CProtocols::GetFolderInfo(CAssetDatabase* database, INT64 rootID, const CString& path, int create, int excluded, int& created, CDBFolderRec* record)
{
    Unused(database, rootID, path, create, excluded, created, record);
    return PROTOCOL_NOT_SUPPORTED;
}

// The folder is given by parent ID and name rather than by a path; the additional INT64 separates
// this overload from the one above.
int CProtocols::GetFolderInfo(CAssetDatabase* database, INT64 rootID, INT64 parentID, const CString& name, int create, int excluded, int& created, CDBFolderRec* record)
{
    Unused(database, rootID, parentID, name, create, excluded, created, record);
    return PROTOCOL_NOT_SUPPORTED;
}

// With no create argument, this form cannot ask for a new folder.
int CProtocols::GetFolderInfo(CAssetDatabase* database, INT64 folderID, CDBFolderRec* record)
{
    Unused(database, folderID, record);
    return PROTOCOL_NOT_SUPPORTED;
}

// text is not emptied, so a path fetched for an earlier folder stays in it.
int CProtocols::GetFolderPath(CAssetDatabase* database, INT64 folderID, CString& text)
{
    Unused(database, folderID, text);
    return PROTOCOL_NOT_SUPPORTED;
}

// The parent is passed apart from the record, which receives neither that parent nor a new folder
// ID.
int CProtocols::AddFolder(CAssetDatabase* database, INT64 parentID, CDBFolderRec* record)
{
    Unused(database, parentID, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::EditFolder(CAssetDatabase* database, CDBFolderRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::DeleteFolder(CAssetDatabase* database, INT64 folderID, int force)
{
    Unused(database, folderID, force);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::GetFolderTree(CAssetDatabase* database, INT64 rootID, INT64 folderID, int ignored, CDBFolderTree* tree)
{
    Unused(database, rootID, folderID, ignored, tree);
    return PROTOCOL_NOT_SUPPORTED;
}

// The folder to move comes first, then the new root and the new parent. All three are INT64, and
// because nothing moves here, a wrong order does not show when calling this class.
int CProtocols::MoveFolderTree(CAssetDatabase* database, INT64 folderID, INT64 newRootID, INT64 newParentID)
{
    Unused(database, folderID, newRootID, newParentID);
    return PROTOCOL_NOT_SUPPORTED;
}

// This mirrors the eight-argument GetFolderInfo but ends in an INT64 reference instead of a record
// pointer.
int CProtocols::GetFolderID(CAssetDatabase* database, INT64 rootID, INT64 parentID, const CString& name, int create, int excluded, int& created, INT64& folderID)
{
    Unused(database, rootID, parentID, name, create, excluded, created, folderID);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::SetFolderExclusionState(CAssetDatabase* database, INT64 folderID, int excluded)
{
    Unused(database, folderID, excluded);
    return PROTOCOL_NOT_SUPPORTED;
}

// A recursive walk that reuses one collection for several parents would meet the old entries
// again, since children is not cleared.
int CProtocols::GetChildList(CAssetDatabase* database, INT64 parentID, CollectionClass<CDBFolderRec>* children)
{
    Unused(database, parentID, children);
    return PROTOCOL_NOT_SUPPORTED;
}

// An empty paths after the call does not mean that the root has no exclusions.
int CProtocols::GetExclusionPaths(CAssetDatabase* database, INT64 rootID, std::vector<CString>* paths)
{
    Unused(database, rootID, paths);
    return PROTOCOL_NOT_SUPPORTED;
}

// The folder comes before the root here, the reverse of the order in which GetFolderID takes its
// IDs.
int CProtocols::RebindFolder(CAssetDatabase* database, INT64 folderID, INT64 rootID, const CString& path)
{
    Unused(database, folderID, rootID, path);
    return PROTOCOL_NOT_SUPPORTED;
}

// fieldIDs is a reference, so a caller without a field list passes an empty CDBIDVector rather
// than null.
int CProtocols::GetOfflineEditList(CAssetDatabase* database, CollectionClass<CDBAssetRec>* list, int marked, const DWORD mask[2], const CDBIDVector& fieldIDs)
{
    Unused(database, list, marked, mask, fieldIDs);
    return PROTOCOL_NOT_SUPPORTED;
}

// filter is a raw pointer, so unlike a CString reference it can be null.
int CProtocols::GetFileTypeList(CAssetDatabase* database, const WCHAR* filter, CDBFileTypeRec** records, unsigned* recordCount)
{
    Unused(database, filter, records, recordCount);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::AddFileType(CAssetDatabase* database, CDBFileTypeRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::EditFileType(CAssetDatabase* database, CDBFileTypeRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::DeleteFileType(CAssetDatabase* database, INT64 fileTypeID)
{
    Unused(database, fileTypeID);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::GetAssetTypeList(CAssetDatabase* database, CDBAssetTypeRec** records, unsigned* recordCount)
{
    Unused(database, records, recordCount);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::AddAssetType(CAssetDatabase* database, CDBAssetTypeRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::EditAssetType(CAssetDatabase* database, CDBAssetTypeRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::DeleteAssetType(CAssetDatabase* database, INT64 assetTypeID)
{
    Unused(database, assetTypeID);
    return PROTOCOL_NOT_SUPPORTED;
}

// The file type comes first in this call and in the matching removal. No join ID is handed out,
// unlike in AddFieldSetDefnToFileType.
int CProtocols::AddFileTypeToAssetType(CAssetDatabase* database, INT64 fileTypeID, INT64 assetTypeID)
{
    Unused(database, fileTypeID, assetTypeID);
    return PROTOCOL_NOT_SUPPORTED;
}

// The link is identified by its two ends, so the caller does not have to keep a join ID.
int CProtocols::RemoveFileTypeFromAssetType(CAssetDatabase* database, INT64 fileTypeID, INT64 assetTypeID)
{
    Unused(database, fileTypeID, assetTypeID);
    return PROTOCOL_NOT_SUPPORTED;
}

// The record and count types match GetFileTypeList, so one piece of caller code can handle both
// results.
int CProtocols::GetFileTypeListForAssetType(CAssetDatabase* database, INT64 assetTypeID, CDBFileTypeRec** records, unsigned* recordCount)
{
    Unused(database, assetTypeID, records, recordCount);
    return PROTOCOL_NOT_SUPPORTED;
}

// The count is signed again, so the address of a variable declared for GetAssetTypeList does not
// fit here.
int CProtocols::GetCategoryRootList(CAssetDatabase* database, CDBCategoryRootRec** records, int* recordCount)
{
    Unused(database, records, recordCount);
    return PROTOCOL_NOT_SUPPORTED;
}

// topCategoryID is not set, whatever createTop says, so the caller gets no category to attach
// children to.
int CProtocols::AddCategoryRoot(CAssetDatabase* database, CDBCategoryRootRec* record, INT64* topCategoryID, int createTop)
{
    Unused(database, record, topCategoryID, createTop);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::EditCategoryRoot(CAssetDatabase* database, CDBCategoryRootRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::DeleteCategoryRoot(CAssetDatabase* database, INT64 rootID)
{
    Unused(database, rootID);
    return PROTOCOL_NOT_SUPPORTED;
}

// One variable can serve as both arguments, because rootID is copied on entry. After the refusal
// it still holds the root ID, which must not be taken for a category ID.
int CProtocols::GetCategoryIDByRootID(CAssetDatabase* database, INT64 rootID, INT64& categoryID)
{
    Unused(database, rootID, categoryID);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::GetCategoryInfo(CAssetDatabase* database, INT64 categoryID, CDBCategoryRec* record)
{
    Unused(database, categoryID, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::AddCategory(CAssetDatabase* database, INT64 parentID, INT64 ignored, CDBCategoryRec* record)
{
    Unused(database, parentID, ignored, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::EditCategory(CAssetDatabase* database, CDBCategoryRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

// withChildren makes no difference: the category and its children stay in both cases.
int CProtocols::DeleteCategory(CAssetDatabase* database, INT64 categoryID, int withChildren)
{
    Unused(database, categoryID, withChildren);
    return PROTOCOL_NOT_SUPPORTED;
}

// The category ID is the third argument, after an INT64 named ignored. A call that puts the ID
// second and 0 third compiles just as well.
int CProtocols::GetCategoryTree(CAssetDatabase* database, INT64 ignored, INT64 categoryID, int ignoredToo, CDBCategoryTree* tree)
{
    Unused(database, ignored, categoryID, ignoredToo, tree);
    return PROTOCOL_NOT_SUPPORTED;
}

// Four INT64 values follow the database, one more than in MoveFolderTree; the category to move
// comes first.
int CProtocols::MoveCategoryTree(CAssetDatabase* database, INT64 categoryID, INT64 newRootID, INT64 newParentID, INT64 ignored)
{
    Unused(database, categoryID, newRootID, newParentID, ignored);
    return PROTOCOL_NOT_SUPPORTED;
}

// None of the assets is added, so there is no partly processed array to work out afterwards.
int CProtocols::AddAssetsToCategory(CAssetDatabase* database, INT64 categoryID, const INT64* assets, int count)
{
    Unused(database, categoryID, assets, count);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::RemoveAssetsFromCategory(CAssetDatabase* database, INT64 categoryID, const INT64* assets, int count)
{
    Unused(database, categoryID, assets, count);
    return PROTOCOL_NOT_SUPPORTED;
}

// sortOrder is a reference here and a plain value in SetSortOrder. With a variable as the argument
// the two calls look alike and both compile.
int CProtocols::GetSortOrder(CAssetDatabase* database, INT64 categoryID, INT64 assetID, int& sortOrder)
{
    Unused(database, categoryID, assetID, sortOrder);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::SetSortOrder(CAssetDatabase* database, INT64 categoryID, INT64 assetID, int sortOrder)
{
    Unused(database, categoryID, assetID, sortOrder);
    return PROTOCOL_NOT_SUPPORTED;
}

// The entries have a count of their own, so their number is not tied to the number of assets.
// Neither output is set.
int CProtocols::GetCategoryStatusList(CAssetDatabase* database, int ignored, int ignoredToo, const INT64* assets, int count, CDBCategoryStatusEntry** entries, int* entryCount)
{
    Unused(database, ignored, ignoredToo, assets, count, entries, entryCount);
    return PROTOCOL_NOT_SUPPORTED;
}

// copyID keeps its start value, so it does not name a new tree that could be edited next.
int CProtocols::CopyCategoryTree(CAssetDatabase* database, INT64 categoryID, INT64 targetRootID, INT64 targetParentID, INT64 ignored, INT64* copyID)
{
    Unused(database, categoryID, targetRootID, targetParentID, ignored, copyID);
    return PROTOCOL_NOT_SUPPORTED;
}

// The source comes before the target. Both are INT64, so an exchange would compile and name the
// wrong category as the one to merge.
int CProtocols::MergeCategories(CAssetDatabase* database, INT64 sourceID, INT64 targetID)
{
    Unused(database, sourceID, targetID);
    return PROTOCOL_NOT_SUPPORTED;
}

// For flags of {0, 0} and a count of 2, both elements still read 0 after the call, which must not
// be taken to mean that the assets have no category.
int CProtocols::IsAssetCategorized(CAssetDatabase* database, const INT64* assets, int* flags, int count)
{
    Unused(database, assets, flags, count);
    return PROTOCOL_NOT_SUPPORTED;
}

// There is no category argument, in contrast to RemoveAssetsFromCategory, which is limited to one.
int CProtocols::UncategorizeAssets(CAssetDatabase* database, const INT64* assets, int count)
{
    Unused(database, assets, count);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::GetCategoryAssetJoinList(CAssetDatabase* database, INT64 categoryID, int includeSubtree, int ignored, CollectionClass<CDBJoinCategoryAssetRec>* joins)
{
    Unused(database, categoryID, includeSubtree, ignored, joins);
    return PROTOCOL_NOT_SUPPORTED;
}

// The doubled List in the name is meant literally: this asks for the lists themselves, while
// GetLookupListItemList asks for the items of one list.
int CProtocols::GetLookupListList(CAssetDatabase* database, CDBLookupListRec** records, int* recordCount)
{
    Unused(database, records, recordCount);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::AddLookupList(CAssetDatabase* database, CDBLookupListRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::EditLookupList(CAssetDatabase* database, CDBLookupListRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::DeleteLookupList(CAssetDatabase* database, INT64 listID)
{
    Unused(database, listID);
    return PROTOCOL_NOT_SUPPORTED;
}

// This is the raw array form with four arguments; the overload below takes a collection, which
// needs no separate count.
int CProtocols::GetLookupListItemList(CAssetDatabase* database, INT64 listID, CDBLookupListItemRec** records, int* recordCount)
{
    Unused(database, listID, records, recordCount);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::GetLookupListItemList(CAssetDatabase* database, INT64 listID, CollectionClass<CDBLookupListItemRec>* items)
{
    Unused(database, listID, items);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::GetLookupListItemInfo(CAssetDatabase* database, INT64 itemID, CDBLookupListItemRec* record)
{
    Unused(database, itemID, record);
    return PROTOCOL_NOT_SUPPORTED;
}

// There is no list ID argument, so the owning list can be named only inside the record, which is
// not checked for it here.
int CProtocols::AddLookupListItem(CAssetDatabase* database, CDBLookupListItemRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::EditLookupListItem(CAssetDatabase* database, CDBLookupListItemRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::DeleteLookupListItem(CAssetDatabase* database, INT64 itemID)
{
    Unused(database, itemID);
    return PROTOCOL_NOT_SUPPORTED;
}

// This starts a run of asynchronous maintenance requests that end without starting work. Whoever
// owns the arguments object must release it, because there is no later point at which this class
// would do so.
void CProtocols::AsyncGetOrphanAssetCheckRecMap(CAssetDatabase*, CDBAsyncCallback, void*, CDBAsyncArguments*) {}

void CProtocols::AsyncRestoreGenerateRestoreRecs(CAssetDatabase*, CDBAsyncCallback, void*, CDBAsyncArguments*) {}

void CProtocols::AsyncOptimizeDB(CAssetDatabase*, CDBAsyncCallback, void*, CDBAsyncArguments*) {}

// To the caller this looks the same as an accepted request. ExportCatalog returns a code and so
// makes the refusal visible.
void CProtocols::AsyncExportCatalog(CAssetDatabase*, CDBAsyncCallback, void*, CDBAsyncArguments*) {}

void CProtocols::AsyncImportCatalog(CAssetDatabase*, CDBAsyncCallback, void*, CDBAsyncArguments*) {}

void CProtocols::AsyncBackupCatalog(CAssetDatabase*, CDBAsyncCallback, void*, CDBAsyncArguments*) {}

void CProtocols::AsyncRestoreCatalog(CAssetDatabase*, CDBAsyncCallback, void*, CDBAsyncArguments*) {}

void CProtocols::AsyncConvertDatabase(CAssetDatabase*, CDBAsyncCallback, void*, CDBAsyncArguments*) {}

void CProtocols::AsyncImportCatalogFromConnection(CAssetDatabase*, CDBAsyncCallback, void*, CDBAsyncArguments*) {}

void CProtocols::AsyncBackupGenerateBackupRecs(CAssetDatabase*, CDBAsyncCallback, void*, CDBAsyncArguments*) {}

void CProtocols::AsyncConvertShelfDisc(CAssetDatabase*, CDBAsyncCallback, void*, CDBAsyncArguments*) {}

void CProtocols::AsyncOptimizeWordTable(CAssetDatabase*, CDBAsyncCallback, void*, CDBAsyncArguments*) {}

// The double pointer asks for a whole vector, not for entries in one that the caller owns. None is
// created, so check the code before dereferencing.
int CProtocols::GetReScanVector(CAssetDatabase* database, CDBIDVector** ids)
{
    Unused(database, ids);
    return PROTOCOL_NOT_SUPPORTED;
}

// The keys are std::u16string, so WCHAR text has to be converted first: char16_t and wchar_t are
// distinct types in C++ even where both have 16 bits. The map pointer is not kept, so the map may
// be destroyed after the call.
int CProtocols::SetImageTypeMap(CAssetDatabase* database, const std::map<std::u16string, int>* map)
{
    Unused(database, map);
    return PROTOCOL_NOT_SUPPORTED;
}

// The output comes before the input folder here. A 0 in version is the caller's own start value,
// not a version read from a disc.
int CProtocols::GetShelfDiscVersion(CAssetDatabase* database, int* version, const WCHAR* catalogFolder)
{
    Unused(database, version, catalogFolder);
    return PROTOCOL_NOT_SUPPORTED;
}

// The settings come in one const request object, while the other ConvertDatabase lists them one by
// one. The object is not stored, so a temporary can be passed.
int CProtocols::ConvertDatabase(CAssetDatabase* database, const CDBMaintenanceInterface::ConvertRequest& request)
{
    Unused(database, request);
    return PROTOCOL_NOT_SUPPORTED;
}

// No connection is handed out, so after this refusal there is nothing for BackupUninit to end.
int CProtocols::BackupInit(CAssetDatabase* database, CDBConnection** connection)
{
    Unused(database, connection);
    return PROTOCOL_NOT_SUPPORTED;
}

// Calling this without an earlier BackupInit gives the same code, as no state of a running backup
// is kept.
int CProtocols::BackupUninit(CAssetDatabase* database, int endHold)
{
    Unused(database, endHold);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::BackupCatalog(CAssetDatabase* database, INT64 unitID, const CString& destination, int skipThumbnails)
{
    Unused(database, unitID, destination, skipThumbnails);
    return PROTOCOL_NOT_SUPPORTED;
}

// target and text have the same type, and so do flags and value, so the compiler does not catch an
// exchange within either pair.
int CProtocols::BackupCatalog(CAssetDatabase* database, const CString& target, int flags, const CString& text, int value)
{
    Unused(database, target, flags, text, value);
    return PROTOCOL_NOT_SUPPORTED;
}

// The refusal comes before a file is created, so there is no partial export to clean up.
int CProtocols::ExportCatalog(CAssetDatabase* database, const CDBMaintenanceInterface::ExportRequest& request)
{
    Unused(database, request);
    return PROTOCOL_NOT_SUPPORTED;
}

// records is const, so unlike AddAsset the signature rules out writing IDs back into the records.
int CProtocols::BackupAddAssetBackupRecs(CAssetDatabase* database, const CDBBackupAssetRec* records, int count)
{
    Unused(database, records, count);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::BackupGenerateBackupRecs(CAssetDatabase* database, const CString& source, int first, int second, int third, CDBBackupAssetRec** records, int* recordCount)
{
    Unused(database, source, first, second, third, records, recordCount);
    return PROTOCOL_NOT_SUPPORTED;
}

// info is left unfilled, so its contents after the call must not be read as a backup that took
// place.
int CProtocols::GetLastFullBackupInfo(CAssetDatabase* database, CBackupInfo* info, int value)
{
    Unused(database, info, value);
    return PROTOCOL_NOT_SUPPORTED;
}

// The signature matches the full backup request above, so only the name decides which kind is
// asked for.
int CProtocols::GetLastIncrementalBackupInfo(CAssetDatabase* database, CBackupInfo* info, int value)
{
    Unused(database, info, value);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::OptimizeDB(CAssetDatabase* database, int flags)
{
    Unused(database, flags);
    return PROTOCOL_NOT_SUPPORTED;
}

// The two INT64 arrays have separate counts, and their pairs can be exchanged without a compile
// error.
int CProtocols::RemoveOrphans(CAssetDatabase* database, const INT64* folderEntries, int entryCount, const INT64* assets, int assetCount)
{
    Unused(database, folderEntries, entryCount, assets, assetCount);
    return PROTOCOL_NOT_SUPPORTED;
}

// The current catalog is not overwritten, so a refusal leaves no half-restored state.
int CProtocols::RestoreCatalog(CAssetDatabase* database, const CString& source)
{
    Unused(database, source);
    return PROTOCOL_NOT_SUPPORTED;
}

// The extra int is the sole difference from the overload above; leaving it out silently selects
// that one.
int CProtocols::RestoreCatalog(CAssetDatabase* database, const CString& source, int value)
{
    Unused(database, source, value);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::ImportCatalog(CAssetDatabase* database, const CDBMaintenanceInterface::ImportRequest& request)
{
    Unused(database, request);
    return PROTOCOL_NOT_SUPPORTED;
}

// RunCatalogConverter has the same parameter list, so only the name tells them apart. An empty
// roots after the call does not show that the source has no local roots.
int CProtocols::GetImportLocalFolderRootList(CAssetDatabase* database, int kind, const CString& source, RecordVector<CDBFolderRootRec>* roots)
{
    Unused(database, kind, source, roots);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::RunCatalogConverter(CAssetDatabase* database, int kind, const CString& source, RecordVector<CDBFolderRootRec>* roots)
{
    Unused(database, kind, source, roots);
    return PROTOCOL_NOT_SUPPORTED;
}

// No message array is made. Starting messages at nullptr and messageCount at 0 keeps shared
// display and cleanup code working after a refusal.
int CProtocols::ConvertDatabase(CAssetDatabase* database, int kind, const CString& source, const CString& second, const CDBConverterIDs& ids, CString** messages, int* messageCount)
{
    Unused(database, kind, source, second, ids, messages, messageCount);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::ImportCatalogFromCD(CAssetDatabase* database, const CString& discFolder, const CString& target, int value)
{
    Unused(database, discFolder, target, value);
    return PROTOCOL_NOT_SUPPORTED;
}

// An entryCount of 0 is not treated as success: an empty request is refused like a full one.
int CProtocols::RemoveFolderContents(CAssetDatabase* database, const INT64* folderEntries, int entryCount)
{
    Unused(database, folderEntries, entryCount);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::UpgradeDatabase(CAssetDatabase* database)
{
    Unused(database);
    return PROTOCOL_NOT_SUPPORTED;
}

// The three sizes are pointers of one type, so exchanging them is not caught. None of them is set,
// and unit is not changed although its reference is not const.
int CProtocols::GetBackupSize(CAssetDatabase* database, CBackupInfo& unit, ULONGLONG* catalogSize, ULONGLONG* thumbnailSize, ULONGLONG* assetSize, int* assetCount)
{
    Unused(database, unit, catalogSize, thumbnailSize, assetSize, assetCount);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::GetBackupList(CAssetDatabase* database, std::vector<CBackupInfo>& units)
{
    Unused(database, units);
    return PROTOCOL_NOT_SUPPORTED;
}

// unit is a writable reference, yet it receives no ID, so it does not describe a stored unit after
// the call.
int CProtocols::AddBackupUnit(CAssetDatabase* database, INT64 previousUnitID, CBackupInfo& unit)
{
    Unused(database, previousUnitID, unit);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::RemoveBackupUnit(CAssetDatabase* database, INT64 unitID)
{
    Unused(database, unitID);
    return PROTOCOL_NOT_SUPPORTED;
}

// Entries of another unit that are already in the vector stay there and could be mistaken for
// those of unitID.
int CProtocols::GetBackupAssets(CAssetDatabase* database, INT64 unitID, std::vector<CBackupAsset>& assets)
{
    Unused(database, unitID, assets);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::AddBackupAssetInfo(CAssetDatabase* database, INT64 unitID, const CBackupAsset& saved)
{
    Unused(database, unitID, saved);
    return PROTOCOL_NOT_SUPPORTED;
}

// Several units are asked for at once, where GetBackupAssets takes one; the vector type is the
// same.
int CProtocols::GetRestoreAssets(CAssetDatabase* database, const CDBIDVector& unitIDs, std::vector<CBackupAsset>& assets)
{
    Unused(database, unitIDs, assets);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::AddBackupSpanDiscID(CAssetDatabase* database, INT64 unitID, INT64 discID)
{
    Unused(database, unitID, discID);
    return PROTOCOL_NOT_SUPPORTED;
}

// The old path comes before the new one, and neither is checked for existence.
int CProtocols::RebindSpecialFolder(CAssetDatabase* database, const CString& oldPath, const CString& newPath)
{
    Unused(database, oldPath, newPath);
    return PROTOCOL_NOT_SUPPORTED;
}

// A 0 that the caller put into count does not report that zero entries were reset.
int CProtocols::ResetRipInfo(CAssetDatabase* database, int* count)
{
    Unused(database, count);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::GetSyncDeviceList(CAssetDatabase* database, CollectionClass<CDBSyncDeviceRec>* devices)
{
    Unused(database, devices);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::AddSyncDevice(CAssetDatabase* database, CDBSyncDeviceRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::EditSyncDevice(CAssetDatabase* database, CDBSyncDeviceRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::DeleteSyncDevice(CAssetDatabase* database, INT64 deviceID)
{
    Unused(database, deviceID);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::GetJoinSyncDeviceAssetListBySyncDevice(CAssetDatabase* database, INT64 deviceID, int onlyMarked, CollectionClass<CDBJoinSyncDeviceAssetRec>* joins)
{
    Unused(database, deviceID, onlyMarked, joins);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::GetJoinSyncDeviceAssetInfo(CAssetDatabase* database, INT64 joinID, CDBJoinSyncDeviceAssetRec* record)
{
    Unused(database, joinID, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::AddJoinSyncDeviceAsset(CAssetDatabase* database, CDBJoinSyncDeviceAssetRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::EditJoinSyncDeviceAsset(CAssetDatabase* database, CDBJoinSyncDeviceAssetRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::DeleteJoinSyncDeviceAsset(CAssetDatabase* database, INT64 joinID)
{
    Unused(database, joinID);
    return PROTOCOL_NOT_SUPPORTED;
}

// This covers the marked joins of one device, where DeleteJoinSyncDeviceAsset takes a single join
// ID. The joins stay, so the request can be repeated.
int CProtocols::DeleteJoinRecsMarkedForDeletion(CAssetDatabase* database, INT64 deviceID)
{
    Unused(database, deviceID);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::GetActivityList(CAssetDatabase* database, CollectionClass<CDBActivityRec>* activities)
{
    Unused(database, activities);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::AddActivity(CAssetDatabase* database, CDBActivityRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::EditActivity(CAssetDatabase* database, CDBActivityRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::DeleteActivity(CAssetDatabase* database, INT64 activityID)
{
    Unused(database, activityID);
    return PROTOCOL_NOT_SUPPORTED;
}

// An activity and an asset are named here and the answer is a collection; the three-argument
// overload below names one join and takes one record.
int CProtocols::GetJoinActivityAssetInfo(CAssetDatabase* database, INT64 activityID, INT64 assetID, CollectionClass<CDBJoinActivityAssetRec>* joins)
{
    Unused(database, activityID, assetID, joins);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::GetJoinActivityAssetInfo(CAssetDatabase* database, INT64 joinID, CDBJoinActivityAssetRec* record)
{
    Unused(database, joinID, record);
    return PROTOCOL_NOT_SUPPORTED;
}

// A count declared without a start value is still undefined after the call, so it must not be read
// when the request is refused.
int CProtocols::GetJoinActivityAssetCount(CAssetDatabase* database, INT64 activityID, INT64 assetID, int& count)
{
    Unused(database, activityID, assetID, count);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::AddJoinActivityAsset(CAssetDatabase* database, CDBJoinActivityAssetRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::EditJoinActivityAsset(CAssetDatabase* database, CDBJoinActivityAssetRec* record)
{
    Unused(database, record);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::DeleteJoinActivityAsset(CAssetDatabase* database, INT64 joinID)
{
    Unused(database, joinID);
    return PROTOCOL_NOT_SUPPORTED;
}

// counts has the same type as results in GetDateCount and is not cleared, so use a separate map
// for each of the two requests.
int CProtocols::GetActivityDateCount(CAssetDatabase* database, INT64 activityID, CDBDateCountMap* counts)
{
    Unused(database, activityID, counts);
    return PROTOCOL_NOT_SUPPORTED;
}

// Ownership of text passes to this method, so the pointer must not be used afterwards. The string
// has to come from a plain new; null is allowed, because deleting a null pointer does nothing.
int CProtocols::ReservedTextValueOperation(CAssetDatabase* database, CString* text, int value)
{
    Unused(database, value);
    delete text;
    // With 0 instead of PROTOCOL_NOT_SUPPORTED, the result does not show that value was ignored.
    return 0;
}

int CProtocols::ReservedTextOperation(CAssetDatabase* database, CString* text)
{
    Unused(database);
    // The same ownership rule applies as in the method above: a delete by the caller after this
    // would free the string twice.
    delete text;
    return 0;
}

// No connection is held, so there is nothing to give back later.
int CProtocols::HoldPooledConnection(CAssetDatabase* database)
{
    Unused(database);
    return PROTOCOL_NOT_SUPPORTED;
}

// Nothing is contacted, so the result does not say whether the database can be reached.
int CProtocols::PingOperationSet(CAssetDatabase* database)
{
    Unused(database);
    return PROTOCOL_NOT_SUPPORTED;
}

int CProtocols::CyclePooledConnection(CAssetDatabase* database)
{
    Unused(database);
    return PROTOCOL_NOT_SUPPORTED;
}

// Both ints are ignored, so the effect equals that of PingOperationSet.
int CProtocols::PingOperationSetEx(CAssetDatabase* database, int first, int second)
{
    Unused(database, first, second);
    return PROTOCOL_NOT_SUPPORTED;
}

// No connection is created, so HoldPooledConnection gives the same refusal before and after this
// call.
int CProtocols::CreatePooledConnection(CAssetDatabase* database)
{
    Unused(database);
    return PROTOCOL_NOT_SUPPORTED;
}
