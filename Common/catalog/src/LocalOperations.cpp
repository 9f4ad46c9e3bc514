// The local operations that are the common frame around one interface call.
#include "Common/catalog/Protocols.h"

#include "OperationFrame.h"

// The pattern of all operations here: RunFrame gets the database, a frame kind and the
// connection's getter for one interface, and the lambda makes the single call on that interface.
// The lambda captures by reference, so it has to run before this method returns. Results travel
// through the caller's pointers; the return value is the status that RunFrame gives back.
int CLocalProtocols::GetAssetInfo(CAssetDatabase* database, CollectionClass<CDBAssetRec>* records, const DWORD mask[2], const CDBIDVector& fieldIDs)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetAssetInterface,
                    [&](CDBAssetInterface* face) { return face->GetAssetInfo(records, mask, fieldIDs); });
}

// Takes the assets as an array with a count, where the overload above takes a collection of
// records. The interface has overloads of the same name, and the argument types pick the matching
// one. mask decays to a pointer, so the compiler does not check that two elements are there.
int CLocalProtocols::GetAssetInfo(CAssetDatabase* database, const INT64* assetIDs, int count, const INT64* fieldIDs, int fieldCount, const DWORD mask[2], CollectionClass<CDBAssetRec>* list)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetAssetInterface,
                    [&](CDBAssetInterface* face) { return face->GetAssetInfo(assetIDs, count, fieldIDs, fieldCount, mask, list); });
}

// The caller's own record is handed on, not a copy, so whatever the interface writes into it is
// visible to the caller afterwards.
int CLocalProtocols::AddAsset(CAssetDatabase* database, CDBAssetRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetAssetInterface,
                    [&](CDBAssetInterface* face) { return face->AddAsset(record); });
}

// The record is the only argument, so it has to say itself which asset is meant.
int CLocalProtocols::EditAsset(CAssetDatabase* database, CDBAssetRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetAssetInterface,
                    [&](CDBAssetInterface* face) { return face->EditAsset(record); });
}

int CLocalProtocols::UpdateAssets(CAssetDatabase* database, CDBAssetRec** records, int count, int* notFound, int addMissing, int reset)
{
    // The fourth argument is fixed at 1 and is not offered to callers. It sits between notFound
    // and addMissing, so the last two flags are one place further along than in this method's own
    // list.
    return RunFrame(database, Frame::Full, &CDBConnection::GetAssetInterface,
                    [&](CDBAssetInterface* face) { return face->UpdateAssets(records, count, notFound, /*reserved=*/1, addMissing, reset); });
}

// notifyValue is handed on unchanged; nothing here interprets it or sends a notification.
int CLocalProtocols::DeleteAsset(CAssetDatabase* database, INT64 assetID, int notifyValue)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetAssetInterface,
                    [&](CDBAssetInterface* face) { return face->DeleteAsset(assetID, notifyValue); });
}

// Asset first, folder second. Both are INT64, so the compiler would accept them the other way
// round.
int CLocalProtocols::SetAssetFolder(CAssetDatabase* database, INT64 assetID, INT64 folderID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetAssetInterface,
                    [&](CDBAssetInterface* face) { return face->SetAssetFolder(assetID, folderID); });
}

int CLocalProtocols::InitFields(CAssetDatabase* database, const INT64* fieldIDs, int count, CDBFieldValueRecMap* values)
{
    // The order changes here: values is the last parameter of this method but the first argument
    // of the interface call.
    return RunFrame(database, Frame::Full, &CDBConnection::GetAssetInterface,
                    [&](CDBAssetInterface* face) { return face->InitFields(values, fieldIDs, count); });
}

int CLocalProtocols::CopyAsset(CAssetDatabase* database, INT64 sourceID, INT64 folderID, const CString& newName, CDBAssetRec* record)
{
    // The interface wants a plain string pointer. GetString lends the buffer of newName, which
    // stays valid during the call because the caller's string is not changed here.
    return RunFrame(database, Frame::Full, &CDBConnection::GetAssetInterface,
                    [&](CDBAssetInterface* face) { return face->CopyAsset(sourceID, folderID, newName.GetString(), record); });
}

int CLocalProtocols::GetScanInfo(CAssetDatabase* database, CollectionClass<CDBAssetRec>* records, const DWORD mask[2], const CDBIDVector& fieldIDs, int checkThumbnails, int requireEmbeddedData, int checkFirstThumbnail, int requireExifScanned, int thumbWidth, int thumbHeight, int thumbnailKind, int rotationApplied)
{
    // requireEmbeddedData moves from second of the four flags to last. All are int, so a slip
    // compiles: flags given here as 1, 0, 1, 0 reach the interface as 1, 1, 0, 0. The sizes, kind
    // and rotation that follow keep their order.
    return RunFrame(database, Frame::Full, &CDBConnection::GetAssetInterface,
                    [&](CDBAssetInterface* face) { return face->GetScanInfo(records, mask, fieldIDs, checkThumbnails, checkFirstThumbnail, requireExifScanned, requireEmbeddedData, thumbWidth, thumbHeight, thumbnailKind, rotationApplied); });
}

// The answers arrive in the map behind status, whose name must not be confused with the returned
// status code.
int CLocalProtocols::GetRatingStatusList(CAssetDatabase* database, const INT64* assetIDs, int count, std::map<int, int>* status)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetAssetInterface,
                    [&](CDBAssetInterface* face) { return face->GetRatingStatusList(assetIDs, count, status); });
}

// The whole collection goes over in one call, inside one frame, instead of one frame for each
// change.
int CLocalProtocols::UpdateFileAndImageTypes(CAssetDatabase* database, CollectionClass<CDBUpdateFileAndImageTypeRec>* changes)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetAssetInterface,
                    [&](CDBAssetInterface* face) { return face->UpdateFileAndImageTypes(changes); });
}

// The first of the operations that use the query interface. Arrays travel as a pointer followed
// directly by its count, and this order is the same on both sides, so a new criterion has to be
// added in both lists at the same place.
int CLocalProtocols::GetAssetList(CAssetDatabase* database, const WCHAR* mask, const INT64* folderIDs, int folderCount, const INT64* categoryIDs, int categoryCount, const CDBDateRangeRec* ranges, int rangeCount, INT64 dateFieldID, const CDBQueryPhraseRec* phrases, int phraseCount, const CDBActivityQueryRec* activities, int activityCount, const WCHAR* const* words, int wordCount, const INT64* textFieldIDs, int textFieldCount, INT64 lookupFieldID, int searchFlags, const INT64* fillFieldIDs, int fillFieldCount, const INT64* fillMask, CollectionClass<CDBAssetRec>* results)
{
    // The interface takes one argument more than this method: a queue, for which the local
    // operation passes null. fillMask is a pointer to INT64, unlike the DWORD pair used as mask by
    // GetAssetInfo.
    return RunFrame(database, Frame::Full, &CDBConnection::GetQueryInterface,
                    [&](CDBQueryInterface* face) { return face->GetAssetList(mask, folderIDs, folderCount, categoryIDs, categoryCount, ranges, rangeCount, dateFieldID, phrases, phraseCount, activities, activityCount, words, wordCount, textFieldIDs, textFieldCount, lookupFieldID, searchFlags, fillFieldIDs, fillFieldCount, fillMask, results, /*queue=*/nullptr); });
}

// Finds an asset by folder and name. The id comes back through the pointer, and the name is passed
// as a CString, not as the raw pointer that CopyAsset hands over.
int CLocalProtocols::GetAssetID(CAssetDatabase* database, INT64 folderID, const CString& name, INT64* assetID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetQueryInterface,
                    [&](CDBQueryInterface* face) { return face->GetAssetID(folderID, name, assetID); });
}

// Both reserved values are still forwarded, so they have to be supplied and kept in place. start
// and end have the same type and are told apart by position alone.
int CLocalProtocols::GetDateCount(CAssetDatabase* database, INT64 dateFieldID, INT64 filterFieldID, int filterFlag, int reserved, int reservedToo, const CDBTimestamp& start, const CDBTimestamp& end, int unit, const INT64* assetTypeIDs, int assetTypeCount, CDBDateCountMap* results)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetQueryInterface,
                    [&](CDBQueryInterface* face) { return face->GetDateCount(dateFieldID, filterFieldID, filterFlag, reserved, reservedToo, start, end, unit, assetTypeIDs, assetTypeCount, results); });
}

// Two pairs of timestamps with different roles: start and end are constant references and go in,
// first and last are pointers and bring the result out. There is no unit here, unlike in
// GetDateCount.
int CLocalProtocols::GetDateRange(CAssetDatabase* database, INT64 dateFieldID, INT64 filterFieldID, int filterFlag, int reserved, int reservedToo, const CDBTimestamp& start, const CDBTimestamp& end, const INT64* assetTypeIDs, int assetTypeCount, CDBTimestamp* first, CDBTimestamp* last)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetQueryInterface,
                    [&](CDBQueryInterface* face) { return face->GetDateRange(dateFieldID, filterFieldID, filterFlag, reserved, reservedToo, start, end, assetTypeIDs, assetTypeCount, first, last); });
}

// The starting point comes after the asset types, not before them as start and end do in
// GetDateRange.
int CLocalProtocols::GetNextDate(CAssetDatabase* database, INT64 dateFieldID, INT64 filterFieldID, int filterFlag, int reserved, int reservedToo, const INT64* assetTypeIDs, int assetTypeCount, const CDBTimestamp& from, CDBTimestamp* next)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetQueryInterface,
                    [&](CDBQueryInterface* face) { return face->GetNextDate(dateFieldID, filterFieldID, filterFlag, reserved, reservedToo, assetTypeIDs, assetTypeCount, from, next); });
}

// Has the same parameter types as GetNextDate, so calling the wrong one of the two would compile;
// the direction lies in the method name alone.
int CLocalProtocols::GetPreviousDate(CAssetDatabase* database, INT64 dateFieldID, INT64 filterFieldID, int filterFlag, int reserved, int reservedToo, const INT64* assetTypeIDs, int assetTypeCount, const CDBTimestamp& from, CDBTimestamp* previous)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetQueryInterface,
                    [&](CDBQueryInterface* face) { return face->GetPreviousDate(dateFieldID, filterFieldID, filterFlag, reserved, reservedToo, assetTypeIDs, assetTypeCount, from, previous); });
}

// items is not const, so the interface can write its answers into the same array that carries the
// keys. count therefore bounds what is read and what is written.
int CLocalProtocols::GetAssetIDList(CAssetDatabase* database, CDBAssetKeyItem* items, int count, int create)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetQueryInterface,
                    [&](CDBQueryInterface* face) { return face->GetAssetIDList(items, count, create); });
}

// Uses the same key items as GetAssetIDList, but has a separate results container for what was
// read.
int CLocalProtocols::GetBrowseInfo(CAssetDatabase* database, CDBAssetKeyItem* items, int count, const INT64* fieldIDs, int fieldCount, int flags, VectorClassBase<CDBAssetBasicRec>* results)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetQueryInterface,
                    [&](CDBQueryInterface* face) { return face->GetBrowseInfo(items, count, fieldIDs, fieldCount, flags, results); });
}

// The two id vectors have the same type and stand on either side of answers: assets before it,
// categories after it.
int CLocalProtocols::AreAssetsInCategories(CAssetDatabase* database, const CDBIDVector& assetIDs, std::vector<int>* answers, const CDBIDVector& categoryIDs, int searchFlags)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetQueryInterface,
                    [&](CDBQueryInterface* face) { return face->AreAssetsInCategories(assetIDs, answers, categoryIDs, searchFlags); });
}

// The fields to fill come as one id vector, where GetAssetList takes an array and a count for the
// same purpose.
int CLocalProtocols::GetTaggedAssets(CAssetDatabase* database, const CDBIDVector& fillFieldIDs, const INT64* fillMask, CollectionClass<CDBAssetRec>* results)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetQueryInterface,
                    [&](CDBQueryInterface* face) { return face->GetTaggedAssets(fillFieldIDs, fillMask, results); });
}

// Values come back as text in a vector, so their order is the one in which the interface adds
// them.
int CLocalProtocols::GetAutoCategoryItems(CAssetDatabase* database, INT64 fieldID, std::vector<CString>* values)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetQueryInterface,
                    [&](CDBQueryInterface* face) { return face->GetAutoCategoryItems(fieldID, values); });
}

// A std::map iterates by ascending key, so the order by client id comes from the container and
// needs no sort afterwards. One client id can lead to one definition only.
int CLocalProtocols::GetFieldSetDefnIDsOrderByClientID(CAssetDatabase* database, std::map<int, INT64>* map)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFieldSetInterface,
                    [&](CDBFieldSetInterface* face) { return face->GetFieldSetDefnIDsOrderByClientID(map); });
}

// Starts the group served by the field set interface, which handles definitions, their fields and
// their links to file types.
int CLocalProtocols::AddFieldSetDefn(CAssetDatabase* database, CDBFieldSetDefnRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFieldSetInterface,
                    [&](CDBFieldSetInterface* face) { return face->AddFieldSetDefn(record); });
}

// Same shape as AddFieldSetDefn; a caller that mixes up the two gets no help from the compiler.
int CLocalProtocols::EditFieldSetDefn(CAssetDatabase* database, CDBFieldSetDefnRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFieldSetInterface,
                    [&](CDBFieldSetInterface* face) { return face->EditFieldSetDefn(record); });
}

// force goes to the interface as given, and the decision whether the definition may go is not made
// here.
int CLocalProtocols::DeleteFieldSetDefn(CAssetDatabase* database, INT64 definitionID, int force)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFieldSetInterface,
                    [&](CDBFieldSetInterface* face) { return face->DeleteFieldSetDefn(definitionID, force); });
}

// The id written to joinID is worth keeping: RemoveFieldSetDefnFromFileType asks for a join id and
// not for the definition and file type.
int CLocalProtocols::AddFieldSetDefnToFileType(CAssetDatabase* database, INT64 definitionID, INT64 fileTypeID, INT64* joinID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFieldSetInterface,
                    [&](CDBFieldSetInterface* face) { return face->AddFieldSetDefnToFileType(definitionID, fileTypeID, joinID); });
}

// One id names the link to remove, so neither the definition nor the file type is passed.
int CLocalProtocols::RemoveFieldSetDefnFromFileType(CAssetDatabase* database, INT64 joinID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFieldSetInterface,
                    [&](CDBFieldSetInterface* face) { return face->RemoveFieldSetDefnFromFileType(joinID); });
}

// Fills two containers in one call. The map holds one entry for each client id, while the vector
// of pairs can hold the same number several times and keeps the order of insertion.
int CLocalProtocols::GetFieldSetFieldIDsOrderByClientID(CAssetDatabase* database, std::map<int, CDBFieldIDAndType>* map, std::vector<std::pair<int, INT64>>* lists)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFieldSetInterface,
                    [&](CDBFieldSetInterface* face) { return face->GetFieldSetFieldIDsOrderByClientID(map, lists); });
}

// fieldID selects the field and record receives it, so the record need not be filled in beforehand
// to say which field is wanted.
int CLocalProtocols::GetFieldSetFieldInfo(CAssetDatabase* database, INT64 fieldID, CDBFieldSetFieldRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFieldSetInterface,
                    [&](CDBFieldSetInterface* face) { return face->GetFieldSetFieldInfo(fieldID, record); });
}

int CLocalProtocols::DeleteFieldSetFields(CAssetDatabase* database, const INT64* fieldIDs, int count)
{
    // The only operation here that asks for Frame::Exclusive. Copying a neighbouring method over
    // it would silently turn the frame into Frame::Full.
    return RunFrame(database, Frame::Exclusive, &CDBConnection::GetFieldSetInterface,
                    [&](CDBFieldSetInterface* face) { return face->DeleteFieldSetFields(fieldIDs, count); });
}

// The client id is passed beside the record and not taken from it here, so both values are at hand
// for the interface.
int CLocalProtocols::UpdateClientID(CAssetDatabase* database, CDBFieldSetFieldRec* record, int clientID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFieldSetInterface,
                    [&](CDBFieldSetInterface* face) { return face->UpdateClientID(record, clientID); });
}

// Field first, definition second, whereas AddFieldSetDefnToFileType begins with the definition.
// Both are INT64, so the order has to be watched.
int CLocalProtocols::AddFieldToFieldDefn(CAssetDatabase* database, INT64 fieldID, INT64 definitionID, INT64* joinID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFieldSetInterface,
                    [&](CDBFieldSetInterface* face) { return face->AddFieldToFieldDefn(fieldID, definitionID, joinID); });
}

// Takes the id of the join, as AddFieldToFieldDefn hands it out, and not the id of the field.
int CLocalProtocols::RemoveFieldFromDefn(CAssetDatabase* database, INT64 joinID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFieldSetInterface,
                    [&](CDBFieldSetInterface* face) { return face->RemoveFieldFromDefn(joinID); });
}

// Works for a whole file type at once, so no join ids have to be known, in contrast to
// RemoveFieldSetDefnFromFileType.
int CLocalProtocols::RemoveAllFieldSetDefnForFileType(CAssetDatabase* database, INT64 fileTypeID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFieldSetInterface,
                    [&](CDBFieldSetInterface* face) { return face->RemoveAllFieldSetDefnForFileType(fileTypeID); });
}

// Starts the group served by the thumbnail interface. Besides definitions and thumbnails, that
// interface also answers the date info operations further down.
int CLocalProtocols::AddThumbDefn(CAssetDatabase* database, CDBThumbDefnRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->AddThumbDefn(record); });
}

// Acts on a definition; EditThumbnail, which has a different record type, acts on a single
// thumbnail.
int CLocalProtocols::EditThumbDefn(CAssetDatabase* database, CDBThumbDefnRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->EditThumbDefn(record); });
}

// The id is that of a definition. DeleteThumbnail takes one as well, but together with a thumbnail
// id.
int CLocalProtocols::DeleteThumbDefn(CAssetDatabase* database, INT64 definitionID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->DeleteThumbDefn(definitionID); });
}

// First of three overloads, each finding one thumbnail by a different key: here a definition
// together with an asset id.
int CLocalProtocols::GetThumbnailInfo(CAssetDatabase* database, INT64 definitionID, INT64 assetID, CDBThumbnailRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->GetThumbnailInfo(definitionID, assetID, record); });
}

// For callers that know the asset by folder and name and not by its id. The extra CString
// separates this overload from the one above.
int CLocalProtocols::GetThumbnailInfo(CAssetDatabase* database, INT64 definitionID, INT64 folderID, const CString& name, CDBThumbnailRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->GetThumbnailInfo(definitionID, folderID, name, record); });
}

// A single INT64 before the record selects this overload, and it means the thumbnail's own id, not
// an asset or a definition.
int CLocalProtocols::GetThumbnailInfo(CAssetDatabase* database, INT64 thumbnailID, CDBThumbnailRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->GetThumbnailInfo(thumbnailID, record); });
}

// The record is the sole argument, so the definition and asset it belongs to can only come from
// its fields.
int CLocalProtocols::AddThumbnail(CAssetDatabase* database, CDBThumbnailRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->AddThumbnail(record); });
}

int CLocalProtocols::EditThumbnail(CAssetDatabase* database, CDBThumbnailRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->EditThumbnail(record); });
}

// Definition first, thumbnail second. Both are needed even though one GetThumbnailInfo overload
// finds a thumbnail by its own id alone.
int CLocalProtocols::DeleteThumbnail(CAssetDatabase* database, INT64 definitionID, INT64 thumbnailID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->DeleteThumbnail(definitionID, thumbnailID); });
}

// The answer and the status are separate: exists holds the answer, and the returned code says
// whether the question could be answered at all. Look at the code first.
int CLocalProtocols::DoesThumbnailExist(CAssetDatabase* database, INT64 definitionID, INT64 assetID, int& exists)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->DoesThumbnailExist(definitionID, assetID, exists); });
}

// The total is a double, not an int like the counts, so it can go beyond the range of a 32-bit
// number of bytes.
int CLocalProtocols::GetTotalThumbnailSize(CAssetDatabase* database, const INT64* assetIDs, int count, double& total)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->GetTotalThumbnailSize(assetIDs, count, total); });
}

// Shares its signature with AddThumbnail and EditThumbnail but calls a third interface method, so
// it is not an alias of either.
int CLocalProtocols::SetThumbnailInfo(CAssetDatabase* database, CDBThumbnailRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->SetThumbnailInfo(record); });
}

// exists is a reference standing before the includeSubFolders flag. Two int variables given in the
// wrong order would compile, and the answer would land in the flag's variable.
int CLocalProtocols::DoAnyThumbnailsExistInFolder(CAssetDatabase* database, INT64 folderID, int& exists, int includeSubFolders)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->DoAnyThumbnailsExistInFolder(folderID, exists, includeSubFolders); });
}

// Here the flag directly follows the folder, as there is no result between them, unlike in
// DoAnyThumbnailsExistInFolder.
int CLocalProtocols::DeleteThumbnailsInFolder(CAssetDatabase* database, INT64 folderID, int includeSubFolders)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->DeleteThumbnailsInFolder(folderID, includeSubFolders); });
}

// count receives the number; allRows is an input that changes what is counted, so two calls may
// rightly differ.
int CLocalProtocols::GetThumbnailCount(CAssetDatabase* database, int& count, int allRows)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->GetThumbnailCount(count, allRows); });
}

// Takes the address of the caller's pointer, so the interface can set that pointer itself. Nothing
// is allocated or freed here.
int CLocalProtocols::GetThumbnailSizes(CAssetDatabase* database, CDBAssetThumbSizeRec** sizes)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->GetThumbnailSizes(sizes); });
}

// options goes over as a pointer to const, so the interface gets the caller's own object and is
// not meant to change it.
int CLocalProtocols::GetDateInfoList(CAssetDatabase* database, CollectionClass<CDBDateInfoRec>* list, const CDBDateInfoOptions* options)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->GetDateInfoList(list, options); });
}

// Same question as GetDateInfoList with the same options, but the container is a map arranged by
// date.
int CLocalProtocols::GetDateInfoListByDate(CAssetDatabase* database, CDBDateInfoRecMapByDate* list, const CDBDateInfoOptions* options)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->GetDateInfoListByDate(list, options); });
}

// The day belongs to the record, since there is no separate date argument as in GetDateInfoByDate.
int CLocalProtocols::AddDateInfo(CAssetDatabase* database, CDBDateInfoRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->AddDateInfo(record); });
}

int CLocalProtocols::EditDateInfo(CAssetDatabase* database, CDBDateInfoRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->EditDateInfo(record); });
}

// Deletes by record id; DeleteDateInfoByDate does it for callers that know only the day.
int CLocalProtocols::DeleteDateInfo(CAssetDatabase* database, INT64 dateInfoID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->DeleteDateInfo(dateInfoID); });
}

// addIfMissing lets one call serve both for changing and for adding, so a caller need not ask
// first whether the day has a record.
int CLocalProtocols::UpdateDateInfoByDate(CAssetDatabase* database, CDBDateInfoRec* record, int addIfMissing)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->UpdateDateInfoByDate(record, addIfMissing); });
}

// A CDBDate, not a CDBTimestamp as in the date queries, so no time of day takes part.
int CLocalProtocols::DeleteDateInfoByDate(CAssetDatabase* database, const CDBDate& day)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->DeleteDateInfoByDate(day); });
}

// The key is the id, and the options come last, after the record that receives the result.
int CLocalProtocols::GetDateInfoByID(CAssetDatabase* database, INT64 dateInfoID, CDBDateInfoRec* record, const CDBDateInfoOptions* options)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->GetDateInfoByID(dateInfoID, record, options); });
}

// Differs from GetDateInfoByID in the key alone; the type of the second argument makes no
// difference to the choice, as the names already differ.
int CLocalProtocols::GetDateInfoByDate(CAssetDatabase* database, const CDBDate& day, CDBDateInfoRec* record, const CDBDateInfoOptions* options)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->GetDateInfoByDate(day, record, options); });
}

// The collection form of UpdateDateInfoByDate, with one addIfMissing flag that holds for all its
// records.
int CLocalProtocols::UpdateDateInfoRecs(CAssetDatabase* database, CollectionClass<CDBDateInfoRec>* records, int addIfMissing)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->UpdateDateInfoRecs(records, addIfMissing); });
}

// The record is both input and output here: the caller passes one it already has, and the
// interface completes it following the options.
int CLocalProtocols::FillCalendarThumbnail(CAssetDatabase* database, CDBDateInfoRec* record, const CDBDateInfoOptions* options)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->FillCalendarThumbnail(record, options); });
}

// Starts the group served by the folder interface. The record is the only input as well as the
// only output, so it cannot be treated as a blank to be filled without regard to its contents.
int CLocalProtocols::GetFolderRootRec(CAssetDatabase* database, CDBFolderRootRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFolderInterface,
                    [&](CDBFolderInterface* face) { return face->GetFolderRootRec(record); });
}

// The key is a separate argument here, so the record serves for the result, in contrast to
// GetFolderRootRec.
int CLocalProtocols::GetFolderRootRecByKey(CAssetDatabase* database, const CString& key, CDBFolderRootRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFolderInterface,
                    [&](CDBFolderInterface* face) { return face->GetFolderRootRecByKey(key, record); });
}

// Finds the root by a name and returns it in the same record type as other roots, so callers can
// treat it alike.
int CLocalProtocols::GetShelfDiscRootRec(CAssetDatabase* database, const CString& name, CDBFolderRootRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFolderInterface,
                    [&](CDBFolderInterface* face) { return face->GetShelfDiscRootRec(name, record); });
}

// Two ids are in play: that of the root, and that of its folder, which comes back through
// rootFolderID. DeleteFolderRoot wants the former and folder operations the latter.
int CLocalProtocols::AddFolderRoot(CAssetDatabase* database, CDBFolderRootRec* record, INT64* rootFolderID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFolderInterface,
                    [&](CDBFolderInterface* face) { return face->AddFolderRoot(record, rootFolderID); });
}

int CLocalProtocols::EditFolderRoot(CAssetDatabase* database, CDBFolderRootRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFolderInterface,
                    [&](CDBFolderInterface* face) { return face->EditFolderRoot(record); });
}

// Expects a root id. A folder id has the same type, so passing one would compile and name the
// wrong thing.
int CLocalProtocols::DeleteFolderRoot(CAssetDatabase* database, INT64 rootID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFolderInterface,
                    [&](CDBFolderInterface* face) { return face->DeleteFolderRoot(rootID); });
}

// Uses a RecordVector and not the CollectionClass that most lists here are returned in, so callers
// walk it differently.
int CLocalProtocols::GetLocalFolderRootRecs(CAssetDatabase* database, RecordVector<CDBFolderRootRec>* roots)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFolderInterface,
                    [&](CDBFolderInterface* face) { return face->GetLocalFolderRootRecs(roots); });
}

// Looks a folder up by its path below a root. With create set, a lookup can turn into a change;
// created then tells the caller whether a folder was made, which folderID alone would not show.
int CLocalProtocols::GetFolderID(CAssetDatabase* database, INT64 rootID, const CString& path, int create, int excluded, int& created, INT64& folderID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFolderInterface,
                    [&](CDBFolderInterface* face) { return face->GetFolderID(rootID, path, create, excluded, created, folderID); });
}

// As GetFolderID with a path, but returns the whole record, which saves a second operation to read
// it.
int CLocalProtocols::GetFolderInfo(CAssetDatabase* database, INT64 rootID, const CString& path, int create, int excluded, int& created, CDBFolderRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFolderInterface,
                    [&](CDBFolderInterface* face) { return face->GetFolderInfo(rootID, path, create, excluded, created, record); });
}

// Starts from a known parent and takes one name, where the overload above takes a path. The
// additional INT64 is what separates the two.
int CLocalProtocols::GetFolderInfo(CAssetDatabase* database, INT64 rootID, INT64 parentID, const CString& name, int create, int excluded, int& created, CDBFolderRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFolderInterface,
                    [&](CDBFolderInterface* face) { return face->GetFolderInfo(rootID, parentID, name, create, excluded, created, record); });
}

// The plain read: with an id there is nothing to create, so the flags of the other two overloads
// are absent.
int CLocalProtocols::GetFolderInfo(CAssetDatabase* database, INT64 folderID, CDBFolderRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFolderInterface,
                    [&](CDBFolderInterface* face) { return face->GetFolderInfo(folderID, record); });
}

// Turns an id back into text, the opposite direction to GetFolderID; the result is put into the
// caller's string.
int CLocalProtocols::GetFolderPath(CAssetDatabase* database, INT64 folderID, CString& text)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFolderInterface,
                    [&](CDBFolderInterface* face) { return face->GetFolderPath(folderID, text); });
}

// The parent is passed apart from the record, so the caller need not set it there for this call.
int CLocalProtocols::AddFolder(CAssetDatabase* database, INT64 parentID, CDBFolderRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFolderInterface,
                    [&](CDBFolderInterface* face) { return face->AddFolder(parentID, record); });
}

int CLocalProtocols::EditFolder(CAssetDatabase* database, CDBFolderRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFolderInterface,
                    [&](CDBFolderInterface* face) { return face->EditFolder(record); });
}

int CLocalProtocols::DeleteFolder(CAssetDatabase* database, INT64 folderID, int force)
{
    // The only operation here run with Frame::NoGuard. It stands out among otherwise equal
    // neighbours, so keep the frame kind when editing or copying this block.
    return RunFrame(database, Frame::NoGuard, &CDBConnection::GetFolderInterface,
                    [&](CDBFolderInterface* face) { return face->DeleteFolder(folderID, force); });
}

// ignored is forwarded all the same, because the interface has a parameter at that place; leaving
// it out would shift the tree argument.
int CLocalProtocols::GetFolderTree(CAssetDatabase* database, INT64 rootID, INT64 folderID, int ignored, CDBFolderTree* tree)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFolderInterface,
                    [&](CDBFolderInterface* face) { return face->GetFolderTree(rootID, folderID, ignored, tree); });
}

// Three INT64 in a row: the folder that moves, then its new root, then its new parent. The type
// system does not tell them apart.
int CLocalProtocols::MoveFolderTree(CAssetDatabase* database, INT64 folderID, INT64 newRootID, INT64 newParentID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFolderInterface,
                    [&](CDBFolderInterface* face) { return face->MoveFolderTree(folderID, newRootID, newParentID); });
}

// The parent-and-name form of GetFolderID. It stands away from the path form above, so a change to
// create, excluded or created has to be made in both places.
int CLocalProtocols::GetFolderID(CAssetDatabase* database, INT64 rootID, INT64 parentID, const CString& name, int create, int excluded, int& created, INT64& folderID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFolderInterface,
                    [&](CDBFolderInterface* face) { return face->GetFolderID(rootID, parentID, name, create, excluded, created, folderID); });
}

// Changes the state of an existing folder; the excluded flag of GetFolderID and GetFolderInfo is
// given along with a lookup that may create one.
int CLocalProtocols::SetFolderExclusionState(CAssetDatabase* database, INT64 folderID, int excluded)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFolderInterface,
                    [&](CDBFolderInterface* face) { return face->SetFolderExclusionState(folderID, excluded); });
}

// Returns children as a collection of records, while GetFolderTree fills a tree, so the caller
// gets no nesting here.
int CLocalProtocols::GetChildList(CAssetDatabase* database, INT64 parentID, CollectionClass<CDBFolderRec>* children)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFolderInterface,
                    [&](CDBFolderInterface* face) { return face->GetChildList(parentID, children); });
}

// Paths are returned as text for one root, so they have to be read together with that root.
int CLocalProtocols::GetExclusionPaths(CAssetDatabase* database, INT64 rootID, std::vector<CString>* paths)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFolderInterface,
                    [&](CDBFolderInterface* face) { return face->GetExclusionPaths(rootID, paths); });
}

// Root and path say where the folder is to point from now on; MoveFolderTree names its target by
// root and parent id instead.
int CLocalProtocols::RebindFolder(CAssetDatabase* database, INT64 folderID, INT64 rootID, const CString& path)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFolderInterface,
                    [&](CDBFolderInterface* face) { return face->RebindFolder(folderID, rootID, path); });
}

int CLocalProtocols::GetOfflineEditList(CAssetDatabase* database, CollectionClass<CDBAssetRec>* list, int marked, const DWORD mask[2], const CDBIDVector& fieldIDs)
{
    // Goes to the asset interface although it stands among the folder operations, because the
    // results are asset records. marked is passed between the list and the mask.
    return RunFrame(database, Frame::Full, &CDBConnection::GetAssetInterface,
                    [&](CDBAssetInterface* face) { return face->GetOfflineEditList(list, marked, mask, fieldIDs); });
}

// Starts the group served by the file type interface, which also looks after asset types and the
// links between the two.
int CLocalProtocols::AddFileType(CAssetDatabase* database, CDBFileTypeRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFileTypeInterface,
                    [&](CDBFileTypeInterface* face) { return face->AddFileType(record); });
}

int CLocalProtocols::EditFileType(CAssetDatabase* database, CDBFileTypeRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFileTypeInterface,
                    [&](CDBFileTypeInterface* face) { return face->EditFileType(record); });
}

// Takes a file type id; the asset type operations below use ids of the same C++ type but of
// another table of things.
int CLocalProtocols::DeleteFileType(CAssetDatabase* database, INT64 fileTypeID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFileTypeInterface,
                    [&](CDBFileTypeInterface* face) { return face->DeleteFileType(fileTypeID); });
}

int CLocalProtocols::AddAssetType(CAssetDatabase* database, CDBAssetTypeRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFileTypeInterface,
                    [&](CDBFileTypeInterface* face) { return face->AddAssetType(record); });
}

int CLocalProtocols::EditAssetType(CAssetDatabase* database, CDBAssetTypeRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFileTypeInterface,
                    [&](CDBFileTypeInterface* face) { return face->EditAssetType(record); });
}

int CLocalProtocols::DeleteAssetType(CAssetDatabase* database, INT64 assetTypeID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFileTypeInterface,
                    [&](CDBFileTypeInterface* face) { return face->DeleteAssetType(assetTypeID); });
}

// Returns no join id, unlike AddFieldSetDefnToFileType, since the link is later removed by naming
// the same two ids.
int CLocalProtocols::AddFileTypeToAssetType(CAssetDatabase* database, INT64 fileTypeID, INT64 assetTypeID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFileTypeInterface,
                    [&](CDBFileTypeInterface* face) { return face->AddFileTypeToAssetType(fileTypeID, assetTypeID); });
}

// Takes the pair in the same order as AddFileTypeToAssetType, file type first, so the two calls
// can share their arguments.
int CLocalProtocols::RemoveFileTypeFromAssetType(CAssetDatabase* database, INT64 fileTypeID, INT64 assetTypeID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetFileTypeInterface,
                    [&](CDBFileTypeInterface* face) { return face->RemoveFileTypeFromAssetType(fileTypeID, assetTypeID); });
}

// Starts the group served by the category interface. createTop decides about a top category, and
// topCategoryID is where its id can be returned; the flag comes after the pointer.
int CLocalProtocols::AddCategoryRoot(CAssetDatabase* database, CDBCategoryRootRec* record, INT64* topCategoryID, int createTop)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetCategoryInterface,
                    [&](CDBCategoryInterface* face) { return face->AddCategoryRoot(record, topCategoryID, createTop); });
}

int CLocalProtocols::EditCategoryRoot(CAssetDatabase* database, CDBCategoryRootRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetCategoryInterface,
                    [&](CDBCategoryInterface* face) { return face->EditCategoryRoot(record); });
}

int CLocalProtocols::DeleteCategoryRoot(CAssetDatabase* database, INT64 rootID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetCategoryInterface,
                    [&](CDBCategoryInterface* face) { return face->DeleteCategoryRoot(rootID); });
}

// Leads from a root id to a category id, which is what the tree and assignment operations below
// expect.
int CLocalProtocols::GetCategoryIDByRootID(CAssetDatabase* database, INT64 rootID, INT64& categoryID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetCategoryInterface,
                    [&](CDBCategoryInterface* face) { return face->GetCategoryIDByRootID(rootID, categoryID); });
}

int CLocalProtocols::GetCategoryInfo(CAssetDatabase* database, INT64 categoryID, CDBCategoryRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetCategoryInterface,
                    [&](CDBCategoryInterface* face) { return face->GetCategoryInfo(categoryID, record); });
}

// The second id is forwarded though it is named ignored; the parent is the first one.
int CLocalProtocols::AddCategory(CAssetDatabase* database, INT64 parentID, INT64 ignored, CDBCategoryRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetCategoryInterface,
                    [&](CDBCategoryInterface* face) { return face->AddCategory(parentID, ignored, record); });
}

int CLocalProtocols::EditCategory(CAssetDatabase* database, CDBCategoryRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetCategoryInterface,
                    [&](CDBCategoryInterface* face) { return face->EditCategory(record); });
}

// withChildren is passed through, so whether a category with children may be deleted is settled
// behind the interface.
int CLocalProtocols::DeleteCategory(CAssetDatabase* database, INT64 categoryID, int withChildren)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetCategoryInterface,
                    [&](CDBCategoryInterface* face) { return face->DeleteCategory(categoryID, withChildren); });
}

// The category is the second id, after an ignored one. GetFolderTree has two ids at the same
// places, but there the first is the root and is named as such.
int CLocalProtocols::GetCategoryTree(CAssetDatabase* database, INT64 ignored, INT64 categoryID, int ignoredToo, CDBCategoryTree* tree)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetCategoryInterface,
                    [&](CDBCategoryInterface* face) { return face->GetCategoryTree(ignored, categoryID, ignoredToo, tree); });
}

// The ignored id comes last here, while GetCategoryTree has it first. All four are INT64, so count
// the places when changing a call.
int CLocalProtocols::MoveCategoryTree(CAssetDatabase* database, INT64 categoryID, INT64 newRootID, INT64 newParentID, INT64 ignored)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetCategoryInterface,
                    [&](CDBCategoryInterface* face) { return face->MoveCategoryTree(categoryID, newRootID, newParentID, ignored); });
}

// Has the category, array and count in the same order as
// CDBJoinCategoryAssetTable::AddAssetsToCategory.
int CLocalProtocols::AddAssetsToCategory(CAssetDatabase* database, INT64 categoryID, const INT64* assets, int count)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetCategoryInterface,
                    [&](CDBCategoryInterface* face) { return face->AddAssetsToCategory(categoryID, assets, count); });
}

// Removes the given assets from one category; UncategorizeAssets below takes no category because
// it is not limited to one.
int CLocalProtocols::RemoveAssetsFromCategory(CAssetDatabase* database, INT64 categoryID, const INT64* assets, int count)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetCategoryInterface,
                    [&](CDBCategoryInterface* face) { return face->RemoveAssetsFromCategory(categoryID, assets, count); });
}

// sortOrder is a reference and receives the value. In SetSortOrder the same place holds a plain
// input.
int CLocalProtocols::GetSortOrder(CAssetDatabase* database, INT64 categoryID, INT64 assetID, int& sortOrder)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetCategoryInterface,
                    [&](CDBCategoryInterface* face) { return face->GetSortOrder(categoryID, assetID, sortOrder); });
}

// The order belongs to the pair, not to the asset, so an asset in two categories can have two
// different sort orders.
int CLocalProtocols::SetSortOrder(CAssetDatabase* database, INT64 categoryID, INT64 assetID, int sortOrder)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetCategoryInterface,
                    [&](CDBCategoryInterface* face) { return face->SetSortOrder(categoryID, assetID, sortOrder); });
}

// Like MoveCategoryTree with its target root and parent, but the original stays, so copyID is
// needed to tell the caller the new id.
int CLocalProtocols::CopyCategoryTree(CAssetDatabase* database, INT64 categoryID, INT64 targetRootID, INT64 targetParentID, INT64 ignored, INT64* copyID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetCategoryInterface,
                    [&](CDBCategoryInterface* face) { return face->CopyCategoryTree(categoryID, targetRootID, targetParentID, ignored, copyID); });
}

// Source first, target second. The operation is not symmetric and both are INT64, so reversed
// arguments would compile and merge the other way.
int CLocalProtocols::MergeCategories(CAssetDatabase* database, INT64 sourceID, INT64 targetID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetCategoryInterface,
                    [&](CDBCategoryInterface* face) { return face->MergeCategories(sourceID, targetID); });
}

// One count covers both arrays: flags needs room for as many entries as assets has ids. The join
// table's method of this name answers for one asset at a time.
int CLocalProtocols::IsAssetCategorized(CAssetDatabase* database, const INT64* assets, int* flags, int count)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetCategoryInterface,
                    [&](CDBCategoryInterface* face) { return face->IsAssetCategorized(assets, flags, count); });
}

int CLocalProtocols::UncategorizeAssets(CAssetDatabase* database, const INT64* assets, int count)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetCategoryInterface,
                    [&](CDBCategoryInterface* face) { return face->UncategorizeAssets(assets, count); });
}

// includeSubtree is an input that widens the list beyond the one category. The ignored value after
// it has the same type and is forwarded to keep the places aligned.
int CLocalProtocols::GetCategoryAssetJoinList(CAssetDatabase* database, INT64 categoryID, int includeSubtree, int ignored, CollectionClass<CDBJoinCategoryAssetRec>* joins)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetCategoryInterface,
                    [&](CDBCategoryInterface* face) { return face->GetCategoryAssetJoinList(categoryID, includeSubtree, ignored, joins); });
}

// Starts the group served by the lookup list interface, with lists first and their items after
// them.
int CLocalProtocols::AddLookupList(CAssetDatabase* database, CDBLookupListRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetLookupListInterface,
                    [&](CDBLookupListInterface* face) { return face->AddLookupList(record); });
}

int CLocalProtocols::EditLookupList(CAssetDatabase* database, CDBLookupListRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetLookupListInterface,
                    [&](CDBLookupListInterface* face) { return face->EditLookupList(record); });
}

// The id is that of a list; DeleteLookupListItem takes the id of an item, which has the same C++
// type.
int CLocalProtocols::DeleteLookupList(CAssetDatabase* database, INT64 listID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetLookupListInterface,
                    [&](CDBLookupListInterface* face) { return face->DeleteLookupList(listID); });
}

// Asks by list id and gets all results as a collection, where GetLookupListItemInfo asks for one
// item by its own id.
int CLocalProtocols::GetLookupListItemList(CAssetDatabase* database, INT64 listID, CollectionClass<CDBLookupListItemRec>* items)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetLookupListInterface,
                    [&](CDBLookupListInterface* face) { return face->GetLookupListItemList(listID, items); });
}

int CLocalProtocols::GetLookupListItemInfo(CAssetDatabase* database, INT64 itemID, CDBLookupListItemRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetLookupListInterface,
                    [&](CDBLookupListInterface* face) { return face->GetLookupListItemInfo(itemID, record); });
}

// There is no list id beside the record, so the list an item belongs to can only come from the
// record.
int CLocalProtocols::AddLookupListItem(CAssetDatabase* database, CDBLookupListItemRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetLookupListInterface,
                    [&](CDBLookupListInterface* face) { return face->AddLookupListItem(record); });
}

int CLocalProtocols::EditLookupListItem(CAssetDatabase* database, CDBLookupListItemRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetLookupListInterface,
                    [&](CDBLookupListInterface* face) { return face->EditLookupListItem(record); });
}

int CLocalProtocols::DeleteLookupListItem(CAssetDatabase* database, INT64 itemID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetLookupListInterface,
                    [&](CDBLookupListInterface* face) { return face->DeleteLookupListItem(itemID); });
}

// ids is a pointer to a pointer, so the interface can hand back a vector of its own. This method
// neither creates nor frees one.
int CLocalProtocols::GetReScanVector(CAssetDatabase* database, CDBIDVector** ids)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetQueryInterface,
                    [&](CDBQueryInterface* face) { return face->GetReScanVector(ids); });
}

// Only the pointer to the map is handed on and no copy is made here. The map is const, so the
// caller's entries are not meant to change.
int CLocalProtocols::SetImageTypeMap(CAssetDatabase* database, const std::map<std::u16string, int>* map)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetAssetInterface,
                    [&](CDBAssetInterface* face) { return face->SetImageTypeMap(map); });
}

// The result pointer comes before the input here, the reverse of most operations. The folder is a
// raw string pointer, so a caller with a CString has to convert it.
int CLocalProtocols::GetShelfDiscVersion(CAssetDatabase* database, int* version, const WCHAR* catalogFolder)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetQueryInterface,
                    [&](CDBQueryInterface* face) { return face->GetShelfDiscVersion(version, catalogFolder); });
}

// Starts the group served by the sync device interface, which handles devices and their joins with
// assets.
int CLocalProtocols::GetSyncDeviceList(CAssetDatabase* database, CollectionClass<CDBSyncDeviceRec>* devices)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetSyncDeviceInterface,
                    [&](CDBSyncDeviceInterface* face) { return face->GetSyncDeviceList(devices); });
}

int CLocalProtocols::AddSyncDevice(CAssetDatabase* database, CDBSyncDeviceRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetSyncDeviceInterface,
                    [&](CDBSyncDeviceInterface* face) { return face->AddSyncDevice(record); });
}

int CLocalProtocols::EditSyncDevice(CAssetDatabase* database, CDBSyncDeviceRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetSyncDeviceInterface,
                    [&](CDBSyncDeviceInterface* face) { return face->EditSyncDevice(record); });
}

// Takes a device id, while the join operations below take join ids, except for those that work on
// a whole device.
int CLocalProtocols::DeleteSyncDevice(CAssetDatabase* database, INT64 deviceID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetSyncDeviceInterface,
                    [&](CDBSyncDeviceInterface* face) { return face->DeleteSyncDevice(deviceID); });
}

// onlyMarked narrows the result to part of the device's joins, so a short list does not have to
// mean that the device has few.
int CLocalProtocols::GetJoinSyncDeviceAssetListBySyncDevice(CAssetDatabase* database, INT64 deviceID, int onlyMarked, CollectionClass<CDBJoinSyncDeviceAssetRec>* joins)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetSyncDeviceInterface,
                    [&](CDBSyncDeviceInterface* face) { return face->GetJoinSyncDeviceAssetListBySyncDevice(deviceID, onlyMarked, joins); });
}

// Reads one join by its own id; neither the device nor the asset is needed to find it.
int CLocalProtocols::GetJoinSyncDeviceAssetInfo(CAssetDatabase* database, INT64 joinID, CDBJoinSyncDeviceAssetRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetSyncDeviceInterface,
                    [&](CDBSyncDeviceInterface* face) { return face->GetJoinSyncDeviceAssetInfo(joinID, record); });
}

int CLocalProtocols::AddJoinSyncDeviceAsset(CAssetDatabase* database, CDBJoinSyncDeviceAssetRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetSyncDeviceInterface,
                    [&](CDBSyncDeviceInterface* face) { return face->AddJoinSyncDeviceAsset(record); });
}

int CLocalProtocols::EditJoinSyncDeviceAsset(CAssetDatabase* database, CDBJoinSyncDeviceAssetRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetSyncDeviceInterface,
                    [&](CDBSyncDeviceInterface* face) { return face->EditJoinSyncDeviceAsset(record); });
}

int CLocalProtocols::DeleteJoinSyncDeviceAsset(CAssetDatabase* database, INT64 joinID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetSyncDeviceInterface,
                    [&](CDBSyncDeviceInterface* face) { return face->DeleteJoinSyncDeviceAsset(joinID); });
}

// Acts on a whole device and is limited to the joins marked for it, whereas
// DeleteJoinSyncDeviceAsset removes one named join.
int CLocalProtocols::DeleteJoinRecsMarkedForDeletion(CAssetDatabase* database, INT64 deviceID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetSyncDeviceInterface,
                    [&](CDBSyncDeviceInterface* face) { return face->DeleteJoinRecsMarkedForDeletion(deviceID); });
}

// Starts the group served by the activity interface. The list has no filter argument, so any
// selection is up to the caller.
int CLocalProtocols::GetActivityList(CAssetDatabase* database, CollectionClass<CDBActivityRec>* activities)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetActivityInterface,
                    [&](CDBActivityInterface* face) { return face->GetActivityList(activities); });
}

int CLocalProtocols::AddActivity(CAssetDatabase* database, CDBActivityRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetActivityInterface,
                    [&](CDBActivityInterface* face) { return face->AddActivity(record); });
}

int CLocalProtocols::EditActivity(CAssetDatabase* database, CDBActivityRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetActivityInterface,
                    [&](CDBActivityInterface* face) { return face->EditActivity(record); });
}

int CLocalProtocols::DeleteActivity(CAssetDatabase* database, INT64 activityID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetActivityInterface,
                    [&](CDBActivityInterface* face) { return face->DeleteActivity(activityID); });
}

// Finds joins by activity and asset and returns a collection, as one pair can have several.
int CLocalProtocols::GetJoinActivityAssetInfo(CAssetDatabase* database, INT64 activityID, INT64 assetID, CollectionClass<CDBJoinActivityAssetRec>* joins)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetActivityInterface,
                    [&](CDBActivityInterface* face) { return face->GetJoinActivityAssetInfo(activityID, assetID, joins); });
}

// Finds one join by its own id. The overloads differ in the number of ids and in the type of the
// result, so the compiler picks the right one.
int CLocalProtocols::GetJoinActivityAssetInfo(CAssetDatabase* database, INT64 joinID, CDBJoinActivityAssetRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetActivityInterface,
                    [&](CDBActivityInterface* face) { return face->GetJoinActivityAssetInfo(joinID, record); });
}

// Gives the number for the same two ids that the collection overload of GetJoinActivityAssetInfo
// takes, without building records for the caller.
int CLocalProtocols::GetJoinActivityAssetCount(CAssetDatabase* database, INT64 activityID, INT64 assetID, int& count)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetActivityInterface,
                    [&](CDBActivityInterface* face) { return face->GetJoinActivityAssetCount(activityID, assetID, count); });
}

// No pair of ids is passed separately, so the record has to carry both the activity and the asset.
int CLocalProtocols::AddJoinActivityAsset(CAssetDatabase* database, CDBJoinActivityAssetRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetActivityInterface,
                    [&](CDBActivityInterface* face) { return face->AddJoinActivityAsset(record); });
}

int CLocalProtocols::EditJoinActivityAsset(CAssetDatabase* database, CDBJoinActivityAssetRec* record)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetActivityInterface,
                    [&](CDBActivityInterface* face) { return face->EditJoinActivityAsset(record); });
}

// Needs the join id, since activity and asset together need not name a single join.
int CLocalProtocols::DeleteJoinActivityAsset(CAssetDatabase* database, INT64 joinID)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetActivityInterface,
                    [&](CDBActivityInterface* face) { return face->DeleteJoinActivityAsset(joinID); });
}

// Fills the same map type as GetDateCount, so a caller can show both alike; that one goes through
// the query interface and this one through the activity interface.
int CLocalProtocols::GetActivityDateCount(CAssetDatabase* database, INT64 activityID, CDBDateCountMap* counts)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetActivityInterface,
                    [&](CDBActivityInterface* face) { return face->GetActivityDateCount(activityID, counts); });
}
