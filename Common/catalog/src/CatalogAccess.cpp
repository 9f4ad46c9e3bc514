/*
 * Gives callers one object for a catalog: each catalog method forwards its arguments, together
 * with the database handle made in the constructor, to the request manager reached through
 * Requests(). Results come back in two forms, a BOOL made by passing the status through Done, or
 * the raw status where the caller gets an int. The handle is the shared state: opening stores a
 * connection in it, closing clears it, and the other requests are passed that same handle. A few
 * methods combine several requests, such as read, change and write back for a rename, or marking a
 * category's assets around a change to it. The free functions at the end use no catalog: they
 * convert between local and UTC times and split a timestamp text into its parts.
 */
#include "Common/catalog/CatalogAccess.h"

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/DatabaseRequestManager.h"
#include "Platform/win32/Time.h"
#include "RequestSupport.h"

#include <algorithm>
#include <cstring>

namespace
{
// Field selection of the one-record reads: every column.
constexpr int kAllowMemo = 1;
// Fills the last argument of the two GetAssetInfo requests that return a plain record array;
// RenameAsset passes it too.
constexpr int kUnused = 1;
} // namespace

// Delegates to the options constructor, so operationSet keeps whatever default
// CatalogAccessOptions gives it and the handle is built in one place only.
CCatalogAccess::CCatalogAccess(CDataManager* owner, const CString& catalogPath)
    : CCatalogAccess(CatalogAccessOptions{.owner = owner, .catalogPath = catalogPath})
{
}

// MakeHandle reads catalogPath and operationSet while the object is still being built. Members are
// initialised in the order the class declares them, not in the order written here, so handle has
// to be declared after both.
CCatalogAccess::CCatalogAccess(const CatalogAccessOptions& options)
    : owner(options.owner), catalogPath(options.catalogPath), operationSet(options.operationSet),
      handle(MakeHandle())
{
}

// Sends no close request itself; code that needs the outcome of closing calls CloseCatalog or
// CloseCatalogByName before the object goes away.
CCatalogAccess::~CCatalogAccess() = default;

// Runs from the constructor's initialiser list, before handle exists, so it may read only the
// members initialised ahead of handle.
std::unique_ptr<CLocalDatabase> CCatalogAccess::MakeHandle() const
{
    // The operation set is passed on only when there is one; otherwise the one-argument
    // constructor decides what the database uses.
    if (operationSet)
        return std::make_unique<CLocalDatabase>(catalogPath, operationSet);
    return std::make_unique<CLocalDatabase>(catalogPath);
}

// ---- connection ------------------------------------------------------------------

int CCatalogAccess::ConnectCatalog() { return Requests().ConnectCatalog(handle.get()); }

// On failure neither the handle nor the caller's pointer is touched. The connection argument is
// optional: with null the connection is still stored in the handle, just not reported.
BOOL CCatalogAccess::OpenCatalog(CDBConnection** connection)
{
    CDBConnection* opened = nullptr;
    if (!Done(Requests().OpenCatalog(handle.get(), &opened)))
        return FALSE;
    // A request can succeed without delivering a connection. The handle then keeps the one it had,
    // while the caller's pointer is still set, to null.
    if (opened)
        handle->SetConnection(opened);
    if (connection)
        *connection = opened;
    return TRUE;
}

// Follows the same rule as OpenCatalog, with a mode for the request, but has no way to report the
// connection: it ends up in the handle only.
BOOL CCatalogAccess::OpenCatalogEx(int mode)
{
    CDBConnection* opened = nullptr;
    if (!Done(Requests().OpenCatalogEx(handle.get(), mode, &opened)))
        return FALSE;
    if (opened)
        handle->SetConnection(opened);
    return TRUE;
}

BOOL CCatalogAccess::CloseCatalog()
{
    if (!Done(Requests().CloseCatalog(handle.get())))
        return FALSE;
    // Cleared only after the request succeeded. The request works on the handle, so clearing
    // earlier would take the connection away from it, and after a failure the handle still has its
    // connection for another attempt.
    handle->ClearConnection();
    return TRUE;
}

BOOL CCatalogAccess::CloseCatalogByName()
{
    if (!Done(Requests().CloseCatalogByName(handle.get())))
        return FALSE;
    handle->ClearConnection();
    return TRUE;
}

BOOL CCatalogAccess::RemoveCatalogConnections() { return Done(Requests().RemoveCatalogConnections(handle.get())); }

// On success the held connection replaces whatever the handle had, and it stays there until
// BackupUninit or one of the close methods clears it. A failed request leaves the handle as it
// was.
BOOL CCatalogAccess::BackupInit()
{
    CDBConnection* held = nullptr;
    if (!Done(Requests().BackupInit(handle.get(), &held)))
        return FALSE;
    handle->SetConnection(held);
    return TRUE;
}

BOOL CCatalogAccess::BackupUninit()
{
    // The status is saved first because the request needs the handle with its connection still in
    // place. The connection is then dropped whatever the status says, unlike in CloseCatalog,
    // where a failure keeps it.
    const int status = Requests().BackupUninit(handle.get(), /*endHold=*/1);
    handle->ClearConnection();
    return Done(status);
}

// ---- assets ----------------------------------------------------------------------------

BOOL CCatalogAccess::GetAssetInfo(CollectionClass<CDBAssetRec>* records, const DWORD mask[2],
                                  const CDBIDVector& fieldIDs)
{
    return Done(Requests().GetAssetInfo(handle.get(), records, mask, fieldIDs));
}

BOOL CCatalogAccess::GetAssetInfo(const INT64* assetIDs, int count, INT64 definitionID, CDBAssetRec** records,
                                  int* recordCount)
{
    return Done(Requests().GetAssetInfo(handle.get(), assetIDs, count, definitionID, kAllowMemo, records, recordCount,
                                        kUnused));
}

// The array delivered in records belongs to the caller. RenameAsset makes this same request and
// releases the result with delete[], so callers of this overload have to do likewise.
BOOL CCatalogAccess::GetAssetInfo(const INT64* assetIDs, int count, const INT64* fieldIDs, int fieldCount,
                                  CDBAssetRec** records, int* recordCount)
{
    return Done(Requests().GetAssetInfo(handle.get(), assetIDs, count, fieldIDs, fieldCount, records, recordCount,
                                        kUnused));
}

BOOL CCatalogAccess::GetAssetInfo(const INT64* assetIDs, int count, const INT64* fieldIDs, int fieldCount,
                                  const DWORD mask[2], CollectionClass<CDBAssetRec>* list)
{
    return Done(Requests().GetAssetInfo(handle.get(), assetIDs, count, fieldIDs, fieldCount, mask, list));
}

BOOL CCatalogAccess::GetAssetInfo(INT64 assetID, const INT64* fieldIDs, int fieldCount, CDBAssetRec* record,
                                  const DWORD mask[2])
{
    return Done(Requests().GetAssetInfo(handle.get(), assetID, fieldIDs, fieldCount, record, mask));
}

// Returns the raw status, as do the other int methods that end in a request. Compare it with the
// status constants, as GetAssetID does with PROTOCOL_DONE, and don't test it like the BOOL
// results.
int CCatalogAccess::GetAssetIDList(CDBAssetKeyItem* items, int count, int create)
{
    return Requests().GetAssetIDList(handle.get(), items, count, create);
}

int CCatalogAccess::EditAsset(CDBAssetRec* record) { return Requests().EditAsset(handle.get(), record); }

BOOL CCatalogAccess::SetAssetFolder(INT64 assetID, INT64 folderID)
{
    return Done(Requests().SetAssetFolder(handle.get(), assetID, folderID));
}

BOOL CCatalogAccess::DeleteAsset(INT64 assetID, int notifyValue)
{
    return Done(Requests().DeleteAsset(handle.get(), assetID, notifyValue));
}

BOOL CCatalogAccess::GetTaggedAssets(const CDBIDVector& fillFieldIDs, const INT64* fillMask,
                                     CollectionClass<CDBAssetRec>* results)
{
    return Done(Requests().GetTaggedAssets(handle.get(), fillFieldIDs, fillMask, results));
}

// Both arrays go with the single count, so each must have at least that many entries.
BOOL CCatalogAccess::UpdateAssets(const INT64* assetIDs, const int* sortOrders, int count)
{
    return Done(Requests().UpdateAssets(handle.get(), /*unused=*/0, /*unusedToo=*/0, assetIDs, sortOrders, count));
}

BOOL CCatalogAccess::UpdateAssets(const INT64* assetIDs, int count, CDBAssetRec* templateRecord)
{
    return Done(Requests().UpdateAssets(handle.get(), assetIDs, count, templateRecord));
}

// Uses the request for many records with an array of one. The notFound value it fills is not
// passed on, so the caller has the returned status alone to go by.
int CCatalogAccess::UpdateAsset(CDBAssetRec* record, int addWhenMissing, int mode)
{
    int notFound = 0;
    CDBAssetRec* records[] = {record};
    return Requests().UpdateAssets(handle.get(), records, 1, &notFound, addWhenMissing, mode);
}

BOOL CCatalogAccess::GetRatingStatusList(const INT64* assetIDs, int count, std::map<int, int>* status)
{
    return Done(Requests().GetRatingStatusList(handle.get(), assetIDs, count, status));
}

BOOL CCatalogAccess::GetOfflineEditList(CollectionClass<CDBAssetRec>* list, int marked, const DWORD mask[2],
                                        const CDBIDVector& fieldIDs)
{
    return Done(Requests().GetOfflineEditList(handle.get(), list, marked, mask, fieldIDs));
}

BOOL CCatalogAccess::GetSyncDeviceList(CollectionClass<CDBSyncDeviceRec>* devices)
{
    // A null list gives FALSE without a request being sent; the other three sync device methods
    // check their pointer in the same way.
    return devices && Done(Requests().GetSyncDeviceList(handle.get(), devices));
}

BOOL CCatalogAccess::AddSyncDevice(CDBSyncDeviceRec* record)
{
    return record && Done(Requests().AddSyncDevice(handle.get(), record));
}

BOOL CCatalogAccess::AddJoinSyncDeviceAsset(CDBJoinSyncDeviceAssetRec* record)
{
    return record && Done(Requests().AddJoinSyncDeviceAsset(handle.get(), record));
}

BOOL CCatalogAccess::GetJoinSyncDeviceAssets(INT64 deviceID, int onlyMarked,
                                             CollectionClass<CDBJoinSyncDeviceAssetRec>* joins)
{
    return joins && Done(Requests().GetJoinSyncDeviceAssetListBySyncDevice(handle.get(), deviceID, onlyMarked, joins));
}

void CCatalogAccess::AddAsset(const CString& name, INT64 fileTypeID, INT64& newAssetID, INT64 folderID)
{
    CDBAssetRec record;
    record.NAME = name;
    record.FILE_TP_ID = fileTypeID;
    record.FOLDER_ID = folderID;
    // The mask names exactly the three fields filled in above. A field added here later needs its
    // bit as well, or the request is not told about it.
    record.writeMask[0] = ASSET_NAME | ASSET_FILE_TP_ID | ASSET_FOLDER_ID;
    // The new ID is read back from the record that the request was given. The method returns
    // nothing, so an ID of 0 is how the caller learns that adding failed.
    newAssetID = Done(Requests().AddAsset(handle.get(), &record)) ? record.ASSET_ID : 0;
}

// There are three outcomes. Success sets assetID and found = 1; any other status sets found = 0
// and leaves assetID as the caller had it; a failed lookup is also logged. A caller therefore
// can't tell an absent asset from a failed lookup by found alone, and must check found before
// using assetID.
void CCatalogAccess::GetAssetID(INT64 folderID, const CString& fileName, INT64& assetID, int& found)
{
    INT64 id = 0;
    const int status = Requests().GetAssetID(handle.get(), folderID, fileName, &id);
    if (status == PROTOCOL_DONE)
    {
        assetID = id;
        found = 1;
        return;
    }
    found = 0;
    if (status == CATALOG_ASSET_LOOKUP_FAILED)
    {
        // Written to the log: the caller may be a worker that must not block.
        CString text;
        text.Format(u"Database crash\nError code: COMErrUnknown\nCall: GetAssetID\nFilename: %s\n",
                    fileName.GetString());
        CDBConnectionCore::LogDBError(nullptr, CATALOG_ASSET_LOOKUP_FAILED, CDBConnectionCore::SEVERITY_ERROR,
                                      text.GetString());
    }
}

// assetID works in both directions: the asset to copy on entry, the new copy on return. After a
// failure it still names the source.
BOOL CCatalogAccess::CopyAsset(INT64& assetID, INT64 folderID, const CString& newName)
{
    CDBAssetRec copy;
    if (!Done(Requests().CopyAsset(handle.get(), assetID, folderID, newName, &copy)))
        return FALSE;
    assetID = copy.ASSET_ID;
    return TRUE;
}

// Works in two requests: it fetches the asset's record, then sends it back with the new name
// through EditAsset.
BOOL CCatalogAccess::RenameAsset(INT64 assetID, const CString& newName)
{
    CDBAssetRec* records = nullptr;
    int count = 0;
    const int status = Requests().GetAssetInfo(handle.get(), &assetID, 1, /*fieldIDs=*/nullptr, /*fieldCount=*/0,
                                               &records, &count, kUnused);
    // Takes ownership before the status is looked at, so the array is released on every way out,
    // including a failed request that had already delivered one. A null pointer is fine here.
    std::unique_ptr<CDBAssetRec[]> owned(records);
    if (status != PROTOCOL_DONE || !records || count < 1)
        return FALSE;
    records[0].NAME = newName;
    // The record comes back filled from the catalog, so both mask words are set afresh: the first
    // to the name alone, the second to nothing. Otherwise bits left from the read could mark
    // further fields as changed.
    records[0].writeMask[0] = ASSET_NAME;
    records[0].writeMask[1] = 0;
    return Done(Requests().EditAsset(handle.get(), &records[0]));
}

// ---- thumbnails (rows; the pictures are in CatalogAccessThumbnails.cpp) --------------

int CCatalogAccess::DoesThumbnailExist(INT64 assetID, int& exists)
{
    // For asset 0 no request is made and exists is not written, so the caller should give it a
    // starting value. For other assets only the preview thumbnail is asked about.
    if (assetID == 0)
        return 0;
    return Requests().DoesThumbnailExist(handle.get(), THUMB_DEFN_PREVIEW, assetID, exists);
}

BOOL CCatalogAccess::DoAnyThumbnailsExistInFolder(INT64 folderID, int& exists, int includeSubFolders)
{
    return Done(Requests().DoAnyThumbnailsExistInFolder(handle.get(), folderID, exists, includeSubFolders));
}

BOOL CCatalogAccess::DeleteThumbnailsInFolder(INT64 folderID, int includeSubFolders)
{
    return Done(Requests().DeleteThumbnailsInFolder(handle.get(), folderID, includeSubFolders));
}

BOOL CCatalogAccess::GetThumbnailCount(int& count, int allRows)
{
    return Done(Requests().GetThumbnailCount(handle.get(), count, allRows));
}

BOOL CCatalogAccess::GetTotalThumbnailSize(const INT64* assetIDs, int count, double& total)
{
    return Done(Requests().GetTotalThumbnailSize(handle.get(), assetIDs, count, total));
}

// ---- folder roots --------------------------------------------------------------------------

BOOL CCatalogAccess::GetFolderRootRec(CDBFolderRootRec* record)
{
    return Done(Requests().GetFolderRootRec(handle.get(), record));
}

BOOL CCatalogAccess::GetFolderRootList(CDBFolderRootRec** records, int* recordCount)
{
    return Done(Requests().GetFolderRootList(handle.get(), records, recordCount));
}

BOOL CCatalogAccess::GetShelfDiscRootRec(const CString& name, CDBFolderRootRec* record)
{
    return Done(Requests().GetShelfDiscRootRec(handle.get(), name, record));
}

int CCatalogAccess::AddFolderRoot(CDBFolderRootRec* record, INT64* rootFolderID)
{
    return Requests().AddFolderRoot(handle.get(), record, rootFolderID);
}

int CCatalogAccess::EditFolderRoot(CDBFolderRootRec* record) { return Requests().EditFolderRoot(handle.get(), record); }

BOOL CCatalogAccess::GetLocalFolderRootRecs(RecordVector<CDBFolderRootRec>* roots)
{
    return Done(Requests().GetLocalFolderRootRecs(handle.get(), roots));
}

BOOL CCatalogAccess::DeleteFolderRoot(INT64 rootID) { return Done(Requests().DeleteFolderRoot(handle.get(), rootID)); }

// ---- folders ----------------------------------------------------------------------------------

BOOL CCatalogAccess::GetFolderID(INT64 rootID, const CString& path, int create, int excluded, INT64& folderID)
{
    // The request also reports whether it had to create the folder, but that is dropped here: with
    // create set, a caller can't tell a new folder from an existing one.
    int created = 0;
    INT64 id = 0;
    if (!Done(Requests().GetFolderID(handle.get(), rootID, path, create, excluded, created, id)))
        return FALSE;
    // The ID goes through a local variable, so the caller's folderID changes only on success.
    folderID = id;
    return TRUE;
}

// Finds the folder by its parent and its own name instead of a path below the root; the handling
// of created and folderID is that of the overload above.
BOOL CCatalogAccess::GetFolderID(INT64 rootID, INT64 parentID, const CString& name, int create, int excluded,
                                 INT64& folderID)
{
    int created = 0;
    INT64 id = 0;
    if (!Done(Requests().GetFolderID(handle.get(), rootID, parentID, name, create, excluded, created, id)))
        return FALSE;
    folderID = id;
    return TRUE;
}

// Here the caller's record goes straight to the request, without a local copy in between, so its
// contents should be used only after TRUE.
BOOL CCatalogAccess::GetFolderInfo(INT64 rootID, const CString& path, int create, int excluded, CDBFolderRec* record)
{
    int created = 0;
    return Done(Requests().GetFolderInfo(handle.get(), rootID, path, create, excluded, created, record));
}

BOOL CCatalogAccess::GetFolderInfo(INT64 rootID, INT64 parentID, const CString& name, int create, int excluded,
                                   CDBFolderRec* record)
{
    int created = 0;
    return Done(Requests().GetFolderInfo(handle.get(), rootID, parentID, name, create, excluded, created, record));
}

// Folder ID 0 is refused without a request. RenameFolder, SetFolderAttributes and GetFolderType
// all read through this overload and so return FALSE for 0 as well.
BOOL CCatalogAccess::GetFolderInfo(INT64 folderID, CDBFolderRec* record)
{
    if (folderID == 0)
        return FALSE;
    return Done(Requests().GetFolderInfo(handle.get(), folderID, record));
}

// The text is collected locally, so path keeps its old value when the request fails.
BOOL CCatalogAccess::GetFolderPath(INT64 folderID, CString& path)
{
    CString text;
    if (!Done(Requests().GetFolderPath(handle.get(), folderID, text)))
        return FALSE;
    path = text;
    return TRUE;
}

BOOL CCatalogAccess::EditFolder(CDBFolderRec* record) { return Done(Requests().EditFolder(handle.get(), record)); }

BOOL CCatalogAccess::DeleteFolder(INT64 folderID, int force)
{
    return Done(Requests().DeleteFolder(handle.get(), folderID, force));
}

BOOL CCatalogAccess::MoveFolderTree(INT64 folderID, INT64 newRootID, INT64 newParentID)
{
    return Done(Requests().MoveFolderTree(handle.get(), folderID, newRootID, newParentID));
}

BOOL CCatalogAccess::SetFolderExclusionState(INT64 folderID, int excluded)
{
    return Done(Requests().SetFolderExclusionState(handle.get(), folderID, excluded));
}

BOOL CCatalogAccess::GetChildList(INT64 parentID, CollectionClass<CDBFolderRec>* children)
{
    return Done(Requests().GetChildList(handle.get(), parentID, children));
}

BOOL CCatalogAccess::GetExclusionPaths(INT64 rootID, std::vector<CString>* paths)
{
    return Done(Requests().GetExclusionPaths(handle.get(), rootID, paths));
}

BOOL CCatalogAccess::RebindFolder(INT64 folderID, INT64 rootID, const CString& path)
{
    return Done(Requests().RebindFolder(handle.get(), folderID, rootID, path));
}

// The record is read before it is written because EditFolder sends a whole record: starting from
// an empty one would hand over blank values for everything but the name.
BOOL CCatalogAccess::RenameFolder(INT64 folderID, const CString& name)
{
    CDBFolderRec record;
    if (!GetFolderInfo(folderID, &record))
        return FALSE;
    record.NAME = name;
    return EditFolder(&record);
}

BOOL CCatalogAccess::SetFolderAttributes(INT64 folderID, const int* attributes)
{
    CDBFolderRec record;
    if (!GetFolderInfo(folderID, &record))
        return FALSE;
    // With null attributes the record is still written back, with ATTRS as it was read; the call
    // is not skipped.
    if (attributes)
        record.ATTRS = *attributes;
    return EditFolder(&record);
}

BOOL CCatalogAccess::GetFolderType(INT64 folderID, int& type)
{
    CDBFolderRec record;
    if (!GetFolderInfo(folderID, &record))
        return FALSE;
    type = record.FOLDR_TYPE;
    return TRUE;
}

// ---- file types and field sets -------------------------------------------------------------

BOOL CCatalogAccess::GetFileTypeList(CDBFileTypeRec** records, unsigned* recordCount)
{
    return Done(Requests().GetFileTypeList(handle.get(), nullptr, records, recordCount));
}

int CCatalogAccess::AddFileType(CDBFileTypeRec* record) { return Requests().AddFileType(handle.get(), record); }

BOOL CCatalogAccess::EditFileType(CDBFileTypeRec* record) { return Done(Requests().EditFileType(handle.get(), record)); }

// Takes two separate requests, first the type's field set definitions and then the type. The
// result speaks for the second one only, and the definitions are not put back if it fails.
BOOL CCatalogAccess::DeleteFileType(INT64 fileTypeID)
{
    Requests().RemoveAllFieldSetDefnForFileType(handle.get(), fileTypeID); // a type without field sets is fine
    return Done(Requests().DeleteFileType(handle.get(), fileTypeID));
}

BOOL CCatalogAccess::GetAssetTypeList(CDBAssetTypeRec** records, unsigned* recordCount)
{
    return Done(Requests().GetAssetTypeList(handle.get(), records, recordCount));
}

int CCatalogAccess::AddAssetType(CDBAssetTypeRec* record) { return Requests().AddAssetType(handle.get(), record); }

int CCatalogAccess::AddFileTypeToAssetType(INT64 fileTypeID, INT64 assetTypeID)
{
    return Requests().AddFileTypeToAssetType(handle.get(), fileTypeID, assetTypeID);
}

BOOL CCatalogAccess::GetFileTypeListForAssetType(INT64 assetTypeID, CDBFileTypeRec** records, unsigned* recordCount)
{
    return Done(Requests().GetFileTypeListForAssetType(handle.get(), assetTypeID, records, recordCount));
}

int CCatalogAccess::AddFieldSetDefnToFileType(INT64 definitionID, INT64 fileTypeID)
{
    // The request wants a place for the ID of the new link. Callers of this method get only the
    // status, so the ID stays here.
    INT64 joinID = 0;
    return Requests().AddFieldSetDefnToFileType(handle.get(), definitionID, fileTypeID, &joinID);
}

int CCatalogAccess::GetFieldSetDefnListForFileType(INT64 fileTypeID, INT64** definitionIDs, int* idCount)
{
    return Requests().GetFieldSetDefnListForFileType(handle.get(), fileTypeID, definitionIDs, idCount);
}

// Both outputs are optional. On success the array passes to the caller, who releases it with
// delete[]; with null records it is freed here, which allows asking for the count alone. On
// failure the count is set to 0 but the records pointer is not written.
BOOL CCatalogAccess::GetFieldSetFieldList(INT64 definitionID, CDBFieldSetFieldRec** records, int* recordCount)
{
    CDBFieldSetFieldRec* got = nullptr;
    int count = 0;
    if (!Done(Requests().GetFieldSetFieldList(handle.get(), definitionID, &got, &count)))
    {
        // A failing request may already have delivered an array, and nobody else knows of it.
        // Deleting null is harmless if it did not.
        delete[] got;
        if (recordCount)
            *recordCount = 0;
        return FALSE;
    }
    if (records)
        *records = got;
    else
        delete[] got;
    if (recordCount)
        *recordCount = count;
    return TRUE;
}

int CCatalogAccess::GetFieldSetFieldInfo(INT64 fieldID, CDBFieldSetFieldRec* record)
{
    return Requests().GetFieldSetFieldInfo(handle.get(), fieldID, record);
}

// ---- lookup lists ---------------------------------------------------------------------------------

BOOL CCatalogAccess::GetLookupListItemList(INT64 listID, CDBLookupListItemRec** items, int* count)
{
    // List 0 counts as success without a request, and neither output is written. Callers that may
    // pass 0 should set the pointer to null and the count to 0 beforehand, or they would read
    // leftovers after TRUE.
    if (listID == 0)
        return TRUE;
    CDBLookupListItemRec* got = nullptr;
    int n = 0;
    if (!Done(Requests().GetLookupListItemList(handle.get(), listID, &got, &n)))
    {
        delete[] got;
        return FALSE;
    }
    // Ownership is as in GetFieldSetFieldList: the caller gets the array, or it is freed here when
    // not wanted. The count differs, as it is written on success only and not zeroed on failure.
    if (items)
        *items = got;
    else
        delete[] got;
    if (count)
        *count = n;
    return TRUE;
}

// For list 0 the collection is returned as it came, including items it already had.
BOOL CCatalogAccess::GetLookupListItemList(INT64 listID, CollectionClass<CDBLookupListItemRec>* items)
{
    if (listID == 0)
        return TRUE;
    return Done(Requests().GetLookupListItemList(handle.get(), listID, items));
}

BOOL CCatalogAccess::AddLookupListItem(CDBLookupListItemRec* item)
{
    return Done(Requests().AddLookupListItem(handle.get(), item));
}

BOOL CCatalogAccess::EditLookupListItem(CDBLookupListItemRec* item)
{
    return Done(Requests().EditLookupListItem(handle.get(), item));
}

BOOL CCatalogAccess::DeleteLookupListItem(INT64 itemID)
{
    return Done(Requests().DeleteLookupListItem(handle.get(), itemID));
}

int CCatalogAccess::GetLookupListItemInfo(INT64 itemID, CDBLookupListItemRec* record)
{
    return Requests().GetLookupListItemInfo(handle.get(), itemID, record);
}

// ---- categories -------------------------------------------------------------------------------------

BOOL CCatalogAccess::GetCategoryInfo(INT64 categoryID, CDBCategoryRec* record)
{
    return Done(Requests().GetCategoryInfo(handle.get(), categoryID, record));
}

BOOL CCatalogAccess::GetCategoryRootList(CDBCategoryRootRec** records, int* recordCount)
{
    return Done(Requests().GetCategoryRootList(handle.get(), records, recordCount));
}

BOOL CCatalogAccess::AddCategoryRoot(CDBCategoryRootRec* record, INT64* topCategoryID, int createTop)
{
    return Done(Requests().AddCategoryRoot(handle.get(), record, topCategoryID, createTop));
}

BOOL CCatalogAccess::EditCategoryRoot(CDBCategoryRootRec* record)
{
    return Done(Requests().EditCategoryRoot(handle.get(), record));
}

BOOL CCatalogAccess::GetCategoryTree(INT64 categoryID, CDBCategoryTree* tree)
{
    return Done(Requests().GetCategoryTree(handle.get(), /*ignored=*/0, categoryID, /*ignoredToo=*/0, tree));
}

BOOL CCatalogAccess::GetCategoryIDByRootID(INT64 rootID, INT64& categoryID)
{
    return Done(Requests().GetCategoryIDByRootID(handle.get(), rootID, categoryID));
}

BOOL CCatalogAccess::IsAssetCategorized(const INT64* assets, int* flags, int count)
{
    return Done(Requests().IsAssetCategorized(handle.get(), assets, flags, count));
}

BOOL CCatalogAccess::SetSortOrder(INT64 categoryID, INT64 assetID, int sortOrder)
{
    return Done(Requests().SetSortOrder(handle.get(), categoryID, assetID, sortOrder));
}

BOOL CCatalogAccess::GetCategoryStatusList(const INT64* assets, int count, CDBCategoryStatusEntry** entries,
                                           int* entryCount)
{
    return Done(Requests().GetCategoryStatusList(handle.get(), /*ignored=*/0, /*ignoredToo=*/0, assets, count, entries,
                                                 entryCount));
}

BOOL CCatalogAccess::GetCategoryAssetJoinList(INT64 categoryID, int includeSubtree,
                                              CollectionClass<CDBJoinCategoryAssetRec>* joins)
{
    return Done(Requests().GetCategoryAssetJoinList(handle.get(), categoryID, includeSubtree, /*ignored=*/0, joins));
}

BOOL CCatalogAccess::GetAutoCategoryItems(INT64 fieldID, std::vector<CString>* values)
{
    return Done(Requests().GetAutoCategoryItems(handle.get(), fieldID, values));
}

BOOL CCatalogAccess::EditCategory(CDBCategoryRec* record) { return Done(Requests().EditCategory(handle.get(), record)); }

// The result is that of the delete alone. If it fails, the assets have been marked all the same.
BOOL CCatalogAccess::DeleteCategory(INT64 categoryID, int withChildren)
{
    // Marked while the category still lists them.
    MarkCategoryAssetsChanged(categoryID);
    return Done(Requests().DeleteCategory(handle.get(), categoryID, withChildren));
}

// Marks after the change, unlike DeleteCategory: the affected assets are in the caller's array, so
// nothing has to be looked up in the category, and a failed request marks nothing. A nonzero
// skipMarking leaves the marking out.
BOOL CCatalogAccess::AddAssetsToCategory(INT64 categoryID, const INT64* assets, int count, BOOL skipMarking)
{
    if (!Done(Requests().AddAssetsToCategory(handle.get(), categoryID, assets, count)))
        return FALSE;
    if (!skipMarking)
        MarkAssetsChanged(assets, count);
    return TRUE;
}

BOOL CCatalogAccess::RemoveAssetsFromCategory(INT64 categoryID, const INT64* assets, int count)
{
    if (!Done(Requests().RemoveAssetsFromCategory(handle.get(), categoryID, assets, count)))
        return FALSE;
    MarkAssetsChanged(assets, count);
    return TRUE;
}

BOOL CCatalogAccess::MoveCategoryTree(INT64 categoryID, INT64 newRootID, INT64 newParentID)
{
    // Comes before the move, as in DeleteCategory, so the marks also remain when the move is then
    // refused.
    MarkCategoryAssetsChanged(categoryID);
    return Done(Requests().MoveCategoryTree(handle.get(), categoryID, newRootID, newParentID, /*ignored=*/0));
}

BOOL CCatalogAccess::AddCategory(INT64 parentID, INT64 rootID, const CString& name, INT64& newID)
{
    // Set first so that a failed call leaves 0 and not an old ID in the caller's variable.
    newID = 0;
    CDBCategoryRec record;
    record.NAME = name;
    // Parent and root are passed twice, in the record and as arguments of the request; keep the
    // two in step when changing either.
    record.PRNT_ID = parentID;
    record.CAT_ROOTID = rootID;
    if (!Done(Requests().AddCategory(handle.get(), parentID, rootID, &record)))
        return FALSE;
    newID = record.CAT_ID;
    return TRUE;
}

// ---- calendar texts --------------------------------------------------------------------------------

BOOL CCatalogAccess::GetDateInfoList(CollectionClass<CDBDateInfoRec>* list, const CDBDateInfoOptions* options)
{
    return Done(Requests().GetDateInfoList(handle.get(), list, options));
}

BOOL CCatalogAccess::AddDateInfo(CDBDateInfoRec* record) { return Done(Requests().AddDateInfo(handle.get(), record)); }

BOOL CCatalogAccess::EditDateInfo(CDBDateInfoRec* record) { return Done(Requests().EditDateInfo(handle.get(), record)); }

BOOL CCatalogAccess::DeleteDateInfo(INT64 dateInfoID)
{
    return Done(Requests().DeleteDateInfo(handle.get(), dateInfoID));
}

BOOL CCatalogAccess::GetDateInfoListByDate(CDBDateInfoRecMapByDate* list, const CDBDateInfoOptions* options)
{
    return Done(Requests().GetDateInfoListByDate(handle.get(), list, options));
}

BOOL CCatalogAccess::UpdateDateInfoByDate(CDBDateInfoRec* record, int addIfMissing)
{
    return Done(Requests().UpdateDateInfoByDate(handle.get(), record, addIfMissing));
}

BOOL CCatalogAccess::DeleteDateInfoByDate(const CDBDate& day)
{
    return Done(Requests().DeleteDateInfoByDate(handle.get(), day));
}

BOOL CCatalogAccess::FillCalendarThumbnail(CDBDateInfoRec* record, const CDBDateInfoOptions* options)
{
    return Done(Requests().FillCalendarThumbnail(handle.get(), record, options));
}

// ---- times ------------------------------------------------------------------------------------------

BOOL LocalToUtcSystemTime(const SYSTEMTIME& local, SYSTEMTIME& utc)
{
    // The conversion takes three steps because the zone shift works on FILETIME values: to file
    // time, shift, and back. If one step fails, for example on month 13, the chain stops, the
    // result is FALSE and utc stays unchanged. The result is built in out, so both parameters may
    // refer to the same variable.
    FILETIME localFile{}, utcFile{};
    SYSTEMTIME out{};
    if (!SystemTimeToFileTime(&local, &localFile) || !LocalFileTimeToFileTime(&localFile, &utcFile) ||
        !FileTimeToSystemTime(&utcFile, &out))
        return FALSE;
    utc = out;
    return TRUE;
}

// The reverse of LocalToUtcSystemTime with the same guarantees. The weekday of the input plays no
// part; FileTimeToSystemTime works out the one in the result from the date.
BOOL UtcToLocalSystemTime(const SYSTEMTIME& utc, SYSTEMTIME& local)
{
    FILETIME utcFile{}, localFile{};
    SYSTEMTIME out{};
    if (!SystemTimeToFileTime(&utc, &utcFile) || !FileTimeToLocalFileTime(&utcFile, &localFile) ||
        !FileTimeToSystemTime(&localFile, &out))
        return FALSE;
    local = out;
    return TRUE;
}

// Cuts the text at fixed positions: year at 0, month at 4, day at 6, hour at 8, minute at 11,
// second at 14, milliseconds at 17. The characters at 10, 13 and 16 are skipped unchecked. So
// "2024031514:05:09.250" gives 2024, 3, 15, 14, 5, 9 and 250. Null or empty text gives all zeros,
// and "20240315" gives the date with a time of zero. Ranges are not checked: a month of 13 is
// stored as it stands.
void ParseCatalogTimestamp(const WCHAR* text, SYSTEMTIME& time)
{
    // Bounds the copy, so at most 2000 characters are read even if no terminator turns up. The
    // pieces below use only the first 20.
    constexpr size_t kLongest = 2000;
    std::u16string copy;
    if (text)
        for (size_t i = 0; i < kLongest && text[i]; ++i)
            copy.push_back(text[i]);
    // A decimal number from its leading digits; anything else reads 0.
    auto piece = [&copy](size_t from, size_t length) -> WORD {
        unsigned value = 0;
        // Stops at the piece's length or at the end of the copy, whichever comes first, so short
        // text never leads to a read past its end.
        for (size_t i = from; i < from + length && i < copy.size(); ++i)
        {
            const WCHAR c = copy[i];
            if (c < u'0' || c > u'9')
                break;
            // Shifts the value one decimal place and adds the digit: "2024" runs through 2, 20,
            // 202 and 2024. A stop at a non-digit keeps what was read so far, so "5:" gives 5.
            value = value * 10 + unsigned(c - u'0');
        }
        // The longest piece has four digits, so the value is at most 9999 and fits a WORD.
        return WORD(value);
    };
    time.wYear = piece(0, 4);
    time.wMonth = piece(4, 2);
    time.wDay = piece(6, 2);
    time.wHour = piece(8, 2);
    time.wMinute = piece(11, 2);
    time.wSecond = piece(14, 2);
    time.wMilliseconds = piece(17, 3);
    // The text has no weekday and none is computed. In a SYSTEMTIME 0 means Sunday, so callers
    // must not read this field as the real day.
    time.wDayOfWeek = 0;
}
