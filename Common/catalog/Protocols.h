// The catalog operation set: every catalog access from outside the catalog
// layer is one of these operations, each taking the catalog handle first.
// CProtocols answers PROTOCOL_NOT_SUPPORTED (512) to everything (its
// asynchronous operations and SetOwner do nothing, the two reserved text
// operations answer 0); CLocalProtocols runs each over a connection the
// pool lends for the call, calling one method of one catalog interface;
// CRemoteProtocols keeps the defaults.
//
// The common frame of a local operation: a guard hands the notifications
// queued meanwhile to the owner when the operation returns (by any path);
// the pool lends a connection (the handle's held one when it has one); the
// family's interface is called (512 when the connection has none); an
// engine error (1015) disconnects the connection so the pool destroys it;
// the connection goes back; 1013 is answered as 513, any other status as it
// is. Operations that need the catalog to themselves open an exclusive
// connection for the call when the handle holds none.
//
// Lists that a local operation copies into an array it allocates for the
// caller: the caller frees a record array with delete[] and an ID array
// with delete[]; with a count of 0 no array is made and the caller's
// pointer keeps its value; 615 when the array cannot be allocated.
#pragma once

#include "Common/catalog/ActivityInterface.h"
#include "Common/catalog/AsyncQueryManager.h"
#include "Common/catalog/AssetInterface.h"
#include "Common/catalog/CatalogHandle.h"
#include "Common/catalog/CategoryInterface.h"
#include "Common/catalog/FieldSetInterface.h"
#include "Common/catalog/FileTypeInterface.h"
#include "Common/catalog/FolderInterface.h"
#include "Common/catalog/LookupListInterface.h"
#include "Common/catalog/MaintenanceInterface.h"
#include "Common/catalog/QueryInterface.h"
#include "Common/catalog/SyncDeviceInterface.h"
#include "Common/catalog/ThumbnailInterface.h"

#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

// Gives callers outside the catalog layer one polymorphic set of operations, so that code holding
// a CProtocols pointer need not know where the catalog is reached. A call to CLocalProtocols goes
// through RunFrame: Borrow gets a connection, one interface method runs on it, and GiveBack takes
// the connection and the status. Asynchronous calls take their arguments as a CDBAsyncArguments
// object, copy it on a worker, run on the query service and report to a callback. The owner, the
// pool and the query service are the state the local operations share, so they are set up before
// the first call that needs them.
class CDBConnection;
class CDBConnectionPool;
class CNotification;
class CNotificationHandlers;

// Answers of the operation layer (the pool's 613-620 and the catalog's
// 1014-1063 pass through unchanged).
enum : int
{
    // Three causes share this number, so a caller cannot tell from 512 alone whether the operation
    // set, the handle or the connection was at fault. It means that no catalog method gave an
    // answer, not that one failed.
    PROTOCOL_NOT_SUPPORTED = 512, // not by this operation set; no handle; no interface on the connection
    // A finished operation answers 513 and not 0, so success is tested by comparing with this
    // value. The catalog's 1013 is turned into it at the end of the local frame, which keeps 1013
    // from reaching callers as if it were a failure.
    PROTOCOL_DONE = 513,          // the catalog's 1013
    // The value lies inside the range 613 to 620 that the pool's answers use and that passes
    // through unchanged, so new codes of this layer must not be taken from that range without
    // checking the pool's.
    PROTOCOL_NO_MEMORY = 615,     // an array for the caller could not be allocated
    // This code and the next lie above the pool's range, which ends at 620, and below the
    // catalog's, which starts at 1014, so they cannot be mistaken for a status that was passed
    // through.
    PROTOCOL_BAD_CONVERSION = 621, // a conversion was asked without a required argument
    PROTOCOL_CATALOG_EXISTS = 622, // ConnectCatalog: there is a catalog already
};

// One entry of GetCategoryStatusList.
struct CDBCategoryStatusEntry
{
    // An entry names its category itself, so a caller looks for this ID in the array and does not
    // rely on the place of an entry.
    INT64 categoryID = 0;
    // The value compares the category with the whole list of assets asked about. With three assets
    // given, a category holding two of them gets 1 and one holding all three gets 2; 0 is only the
    // value of an entry not yet filled.
    int status = 0; // 1 some of the assets are in the category, 2 all are
};

// The report an asynchronous operation hands its callback each pass.
struct CDBAsyncReport
{
    // The status alone does not show that the work is complete, since 513 also stands while
    // results are still arriving. A callback tells the end by its last argument and reads this
    // field to learn whether that end is a failure.
    int status = PROTOCOL_DONE; // 513 while results arrive, else the failure that ends the work
    // The two reserved numbers hold their places in the layout. With 4-byte ints, progress sits at
    // byte 12 of a 16-byte report, and removing them would move it for a callback compiled against
    // the present layout.
    int reserved = 0;
    int reservedToo = 0;
    // This is a whole number, while CDBProgress works out its percentage as a double, so a
    // fraction such as 33.3 can only appear here as an integer.
    int progress = 0; // percent
};
// (user value, report, payload, last flag) -> 1 to cancel.
using CDBAsyncCallback = int (*)(void* userValue, const CDBAsyncReport* report, void* payload, int last);
// The own arguments of one asynchronous request. The poster's object may
// live on its stack: the worker that takes the request copies it (Copy)
// before it releases the poster, and the operation works on the copy.
struct CDBAsyncArguments
{
    // The copies are held in a std::unique_ptr to this base and destroyed through it. Without a
    // virtual destructor that would be undefined behaviour, and the strings and vectors of the
    // derived arguments could be left unfreed.
    virtual ~CDBAsyncArguments() = default;
    // A copy owning everything it names; null when out of memory.
    virtual std::unique_ptr<CDBAsyncArguments> Copy() const = 0;
};

// The derived struct passes itself as the template argument, so one Copy serves all the argument
// structs and still makes an object of the full type. A struct must name itself here: naming
// another one would make the cast in Copy wrong. A struct derived further from one of these would
// be cut down to its parent when copied, unless it overrides Copy.
template <class Derived> struct CDBAsyncArgumentsOf : CDBAsyncArguments
{
    // The depth of the copy is that of the derived struct's copy constructor. Vectors and
    // std::u16string members get their own storage, but a raw pointer member is copied as an
    // address, so whatever it points to must outlive the operation.
    std::unique_ptr<CDBAsyncArguments> Copy() const override
    {
        // Both the object itself and the vectors and strings inside it can run out of memory here,
        // and one handler covers them all. Other kinds of exception are not caught and leave the
        // method.
        try
        {
            // The downcast is unchecked and costs nothing at run time. It is valid because this
            // base is only meant to be a part of Derived, as in struct X : CDBAsyncArgumentsOf<X>.
            return std::make_unique<Derived>(static_cast<const Derived&>(*this));
        }
        catch (const std::bad_alloc&)
        {
            // Out of memory becomes a null pointer instead of an exception, so the caller of Copy
            // must test the result before using it. A partly built copy has already been cleaned
            // up by make_unique at this point.
            return nullptr;
        }
    }
};

// The asset-list search of AsyncGetAssetList: the arguments of GetAssetList
// (an empty word is a word left out).
struct CDBAssetListQueryArgs : CDBAsyncArgumentsOf<CDBAssetListQueryArgs>
{
    // GetAssetList takes this and the texts below as bare pointers. Here they are owned strings,
    // since a copied pointer would still lead into the poster's memory after the poster has been
    // released.
    std::u16string mask;
    // This and the other vectors replace the pointer and count pairs of GetAssetList. The count is
    // the vector's own size, so the two cannot disagree, and an empty vector corresponds to a
    // count of 0.
    std::vector<INT64> folderIDs;
    std::vector<INT64> categoryIDs;
    std::vector<CDBDateRangeRec> ranges;
    // In GetAssetList this argument follows the date ranges. It is a single value, so all entries
    // of ranges go with the same date field.
    INT64 dateFieldID = 0;
    std::vector<CDBQueryPhraseRec> phrases;
    std::vector<CDBActivityQueryRec> activities;
    // An empty string still takes up its slot, so leaving out the first of three words keeps the
    // other two at positions 1 and 2. Erasing the entry instead would move them forward.
    std::vector<std::u16string> words;
    std::vector<INT64> textFieldIDs;
    INT64 lookupFieldID = 0;
    // This is 16 bits wide while the searchFlags of GetAssetList is an int. Flags up to 0xFFFF
    // fit; a bit such as 0x10000 would be lost on assignment.
    WORD searchFlags = 0;
    std::vector<INT64> fillFieldIDs;
    // GetAssetList takes the mask through a pointer. The arguments must own what they name, so the
    // pointer becomes this flag and a value, which also keeps a given mask of 0 apart from no mask
    // at all.
    bool hasFillMask = false; // otherwise the search's default fields
    // The value counts only when hasFillMask is true. Setting it without setting the flag leaves
    // the search on its default fields.
    INT64 fillMask = 0;
};

// The full-text search of AsyncFullTextSearch.
struct CDBFullTextQueryArgs : CDBAsyncArgumentsOf<CDBFullTextQueryArgs>
{
    std::u16string text;
    // Unlike the searchFlags of the asset-list search, this is a full int, so the two fields
    // cannot be exchanged without checking the upper bits.
    int flags = 0;
    std::vector<INT64> fillFieldIDs;
    // The pair works as in CDBAssetListQueryArgs: set the flag together with the mask, or the mask
    // is not used.
    bool hasFillMask = false;
    INT64 fillMask = 0;
};

// ---- the maintenance jobs' arguments and what their callbacks receive ----

struct CDBOrphanCheckArgs : CDBAsyncArgumentsOf<CDBOrphanCheckArgs>
{
    // The vector stands for the rootIDs and rootCount of GetOrphanAssetCheckRecMap. With a queue
    // that method delivers its records in batches of ORPHAN_BATCH, so 120 assets come as 50, 50
    // and 20, and the callback must expect several passes.
    std::vector<INT64> rootIDs;
};
struct CDBOptimizeArgs : CDBAsyncArgumentsOf<CDBOptimizeArgs>
{
    // The bits combine, but compressing is part of packing. The value 3 reindexes and packs, 6
    // packs and compresses, and 4 alone is refused by OptimizeDB with 1030.
    int flags = 0; // CDBMaintenanceInterface::OPTIMIZE_...
};
// The values of ExportCatalog.
struct CDBExportArgs : CDBAsyncArgumentsOf<CDBExportArgs>
{
    // The kind decides how the other members are read: target is a file for XML and a folder for a
    // table copy, and flags has a different meaning for each. Changing the kind therefore means
    // going over the other members too.
    int kind = CDBMaintenanceInterface::EXPORT_XML;
    // The value 0 asks for every asset, and another value for those of the selection. An empty
    // selection is thus not the way to ask for everything.
    int value = 0;
    // For XML the bits add up, so 5 exports categories and assets without keywords. For a table
    // copy, 1 means the selection only, so the same number asks for something else when the kind
    // changes.
    int flags = 0;
    CString target;
    // The request of the maintenance interface holds a pointer and a count here. The vector keeps
    // the IDs alive for the whole run, even when the poster's own list is gone.
    std::vector<INT64> selection;
    // This folder is written as a placeholder in the exported paths. CDBImportArgs has members of
    // the same names, by which the importing side gives its own folders.
    CString myDocuments;
    CString desktop;
};
// The values of ImportCatalog; the root map (may be null) is the caller's
// and must stay until the last callback.
struct CDBImportArgs : CDBAsyncArgumentsOf<CDBImportArgs>
{
    // The names EXPORT_XML and IMPORT_XML are both 0, but 1 is a table copy when exporting and a
    // catalog folder when importing. The kind also decides whether source is a file or a folder.
    int kind = CDBMaintenanceInterface::IMPORT_XML;
    CString source;
    // This is the import mode handed on to the tables, while flag below holds options that apply
    // to XML only. Both are plain ints, so setting one in place of the other compiles without a
    // word.
    int value = 0;
    int flag = 0;
    CString myDocuments;
    CString desktop;
    // Copying these arguments copies only the address, so the job writes root keys and root IDs
    // into the caller's own map. The caller should not read or change the map while the job runs,
    // and must not let it go out of scope.
    TextIDMap* rootMap = nullptr;
};
struct CDBBackupArgs : CDBAsyncArgumentsOf<CDBBackupArgs>
{
    // The ID chooses the form of BackupCatalog that copies a unit's catalog files into a folder.
    // The other form, which builds a catalog from the work table, takes flags and a target
    // instead.
    INT64 unitID = 0;
    CString destination;
    // This is passed as an int in the manner of the interface: 0 includes the thumbnails, another
    // value leaves them out.
    int skipThumbnails = 0;
};
// A path and a value: restore, restore records, backup records.
struct CDBPathArgs : CDBAsyncArgumentsOf<CDBPathArgs>
{
    // One struct serves several operations with different needs. RestoreCatalog takes a path and
    // one number, and BackupGenerateBackupRecs a path and three, so a member that the chosen
    // operation does not take can stay 0.
    CString path;
    int value = 0;
    int second = 0;
    int third = 0;
};
// A conversion of an older catalog; without identifiers (hasIDs false) it
// is refused with 621 before anything runs.
struct CDBConvertArgs : CDBAsyncArgumentsOf<CDBConvertArgs>
{
    // The default is not a usable kind: ConvertDatabase of the maintenance interface accepts 1 to
    // 14 and answers 1019 outside that range. Zero is only the registry key of the ShelfDisc
    // converter.
    int kind = 0;
    CString source;
    // Only kind 2 reads a second path, so for the other kinds this can stay empty.
    CString second;
    // The identifiers are held by value and so cannot be null. This flag takes the part of the
    // null pointer, and a poster that fills ids must also set it.
    bool hasIDs = false;
    CDBConverterIDs ids;
};
// A ShelfDisc conversion: the disc, the target and the source catalog.
struct CDBConvertShelfDiscArgs : CDBAsyncArgumentsOf<CDBConvertShelfDiscArgs>
{
    // ConvertShelfDisc needs the disc, the target and the source, and answers 1030 when one is
    // missing. All three are CString, so exchanging two of them compiles and shows only at run
    // time.
    CString disc;
    CString target;
    CString source;
    // Filling ids is not enough without this flag. The ShelfDisc conversion needs its identifiers
    // as data and does not run without them.
    bool hasIDs = false;
    CDBConverterIDs ids;
};
// An import from another catalog's handle, which must hold its connection;
// the root map (may be null) is the caller's.
struct CDBImportFromConnectionArgs : CDBAsyncArgumentsOf<CDBImportFromConnectionArgs>
{
    int kind = 0;
    CString source;
    // Only the address is copied with the arguments, and nothing here keeps the connection alive.
    // The source handle must hold it until the last callback, or the import would read through a
    // connection that is gone.
    CDBConnection* sourceConnection = nullptr; // the source handle's held connection
    // As in CDBImportArgs, the import fills the caller's map through this pointer, so the map must
    // stay until the last callback.
    TextIDMap* rootMap = nullptr;
    // The poster leaves this null. It travels with the arguments because the query routine works
    // from the copy and not from the CLocalProtocols object's own members.
    CDBConnectionPool* pool = nullptr;         // set by the operation
};
// The payload of a records pass: an array the callback takes over (delete[])
// and its count (0 and no array when nothing came).
template <class Record> struct CDBAsyncRecords
{
    // The callback owns the array from the moment it is called, also on a pass it has no use for,
    // and leaks it if it merely returns. With no records the pointer is null, which delete[]
    // accepts.
    Record* records = nullptr;
    int count = 0;
};
// The payload of a conversion pass: its messages (taken over, delete[];
// none here) and the progress text (read only).
struct CDBAsyncConversion
{
    // When present, the array is taken over like the records of CDBAsyncRecords. The count goes
    // with it, so an empty pass has a null pointer and 0.
    CString* messages = nullptr;
    int count = 0;
    // The string belongs to the sender of the report. A callback that wants to keep the text
    // copies the CString and does not store this pointer; a null pointer stands for no text.
    const CString* text = nullptr;
};
// The payload of a ShelfDisc conversion's last pass: the folder roots it
// made, by key (the callback takes it over).
class CDBRootMapPayload : public CQueryPayload
{
public:
    // The map goes from root key to root ID. Deriving from CQueryPayload lets the result queue
    // carry it like any other payload, and a callback that has taken it over must destroy the
    // whole payload object, not just empty the map.
    TextIDMap map;
};

// No method is pure virtual, so this class can itself stand in where no catalog can be reached,
// and a derived set overrides only what it can do. A caller must therefore be ready for 512 from
// the operations and must not take it for a damaged catalog.
class CProtocols
{
public:
    CProtocols() = default;
    // A copy would carry its own owner pointer, which a later SetOwner on the first object would
    // not change, and the two would then notify different owners. Operation sets are passed by
    // pointer or reference.
    CProtocols(const CProtocols&) = delete;
    CProtocols& operator=(const CProtocols&) = delete;
    // An operation set may be destroyed through a CProtocols pointer, which needs a virtual
    // destructor. The default one does not delete the owner.
    virtual ~CProtocols() = default;

    // The operations in their fixed order.
    virtual void SetOwner(CNotificationHandlers* owner);
    // CLocalProtocols does not override this one, so it answers 512 there too. It still has to
    // stay: virtual methods take their table slots in the order of declaration with the usual
    // compilers, and removing or inserting one would shift all later operations for code compiled
    // against the old order.
    virtual int ReservedOperation(CAssetDatabase* database);
    // A catalog that is there already gives 622 and not 513, so a caller that only wants a catalog
    // to exist should treat both as usable answers.
    virtual int ConnectCatalog(CAssetDatabase* database);
    // The connection is handed back through the pointer and still belongs to the pool. Give it up
    // by closing the catalog, not by deleting it.
    virtual int OpenCatalog(CAssetDatabase* database, CDBConnection** connection);
    virtual int OpenCatalogEx(CAssetDatabase* database, int optimizationFlags, CDBConnection** connection);
    virtual int CloseCatalog(CAssetDatabase* database);
    virtual int CloseCatalogByName(CAssetDatabase* database);
    virtual int DeleteCatalog(CAssetDatabase* database);
    // Unlike the operations around it this one takes a folder and no handle, so it can be called
    // for a catalog the caller has not opened.
    virtual int RemoveCatalogConnections(const CString& folder);
    // The mask is declared as an array of two but is passed as a pointer, so the compiler does not
    // check its length. Give two full DWORDs: a pointer to a single one would make the call read
    // past it.
    virtual int GetAssetInfo(CAssetDatabase* database, CollectionClass<CDBAssetRec>* records, const DWORD mask[2], const CDBIDVector& fieldIDs);
    // This form and the next differ in the fourth argument, an ID here and a pointer there. A
    // literal 0 in that place converts equally well to both and makes the call ambiguous; write
    // nullptr or a typed INT64 instead.
    virtual int GetAssetInfo(CAssetDatabase* database, const INT64* assetIDs, int count, INT64 definitionID, int allowMemo, int unused, CDBAssetRec** records, int* recordCount);
    virtual int GetAssetInfo(CAssetDatabase* database, const INT64* assetIDs, int count, const INT64* fieldIDs, int fieldCount, int unused, CDBAssetRec** records, int* recordCount);
    // The results go into the caller's collection, so there is no array to free. Choose this form
    // over the array forms when a field mask is also needed.
    virtual int GetAssetInfo(CAssetDatabase* database, const INT64* assetIDs, int count, const INT64* fieldIDs, int fieldCount, const DWORD mask[2], CollectionClass<CDBAssetRec>* list);
    // One asset is read into a record the caller provides. The mask is the last argument here,
    // after the record, while the list form has it before the result.
    virtual int GetAssetInfo(CAssetDatabase* database, INT64 assetID, const INT64* fieldIDs, int fieldCount, CDBAssetRec* record, const DWORD mask[2]);
    virtual int GetAssetBasicInfo(CAssetDatabase* database, const INT64* assetIDs, int count, const INT64* fieldIDs, int fieldCount, CDBAssetBasicRec** records, int* recordCount);
    virtual int AddAsset(CAssetDatabase* database, CDBAssetRec* record);
    virtual int EditAsset(CAssetDatabase* database, CDBAssetRec* record);
    virtual int IgnoredAssetRequest(CAssetDatabase* database, int first, int second);
    // One count covers both arrays: sortOrders[i] goes with assetIDs[i], and each array needs at
    // least count entries.
    virtual int UpdateAssets(CAssetDatabase* database, int unused, int unusedToo, const INT64* assetIDs, const int* sortOrders, int count);
    // The double pointer is input here, an array of count pointers to the caller's records. In
    // GetAssetInfo the same type is output that the caller frees with delete[], so the two must
    // not be treated alike.
    virtual int UpdateAssets(CAssetDatabase* database, CDBAssetRec** records, int count, int* notFound, int addMissing, int reset);
    virtual int DeleteAsset(CAssetDatabase* database, INT64 assetID, int notifyValue);
    virtual int SetAssetFolder(CAssetDatabase* database, INT64 assetID, INT64 folderID);
    // The two InitFields forms have the same ambiguity as GetAssetInfo: a literal 0 as the second
    // argument fits both an ID and a null field list. Use a typed value or nullptr.
    virtual int InitFields(CAssetDatabase* database, INT64 definitionID, int allowMemo, CDBFieldValueRecMap* values);
    virtual int InitFields(CAssetDatabase* database, const INT64* fieldIDs, int count, CDBFieldValueRecMap* values);
    virtual int CopyAsset(CAssetDatabase* database, INT64 sourceID, INT64 folderID, const CString& newName, CDBAssetRec* record);
    // One template record serves all the given assets, while the form taking an array of records
    // gives each asset its own.
    virtual int UpdateAssets(CAssetDatabase* database, const INT64* assetIDs, int count, CDBAssetRec* templateRecord);
    // The last eight arguments are plain ints, so the compiler accepts them in any order. Check a
    // call against this list one by one, above all the width and height, which stand between the
    // switches and the thumbnail kind.
    virtual int GetScanInfo(CAssetDatabase* database, CollectionClass<CDBAssetRec>* records, const DWORD mask[2], const CDBIDVector& fieldIDs, int checkThumbnails, int requireEmbeddedData, int checkFirstThumbnail, int requireExifScanned, int thumbWidth, int thumbHeight, int thumbnailKind, int rotationApplied);
    virtual int GetRatingStatusList(CAssetDatabase* database, const INT64* assetIDs, int count, std::map<int, int>* status);
    virtual int UpdateFileAndImageTypes(CAssetDatabase* database, CollectionClass<CDBUpdateFileAndImageTypeRec>* changes);
    // Nothing is returned, so even a refusal can only arrive through the callback. On an operation
    // set that keeps this base version the callback is never called, and a caller must not wait
    // for it. The callback is a plain function pointer, so a lambda with captures cannot be
    // passed; its state goes through userValue.
    virtual void AsyncGetAssetList(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    // The arguments come as the base type, so the compiler cannot check that a
    // CDBFullTextQueryArgs was passed here and a CDBAssetListQueryArgs to the asset-list search.
    virtual void AsyncFullTextSearch(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    // Each list comes as a pointer followed by its count. The words are an array of wordCount
    // pointers, and the fill mask is passed by address, so that null can stand for none. The call
    // keeps to the caller's thread, so these may point at local variables.
    virtual int GetAssetList(CAssetDatabase* database, const WCHAR* mask, const INT64* folderIDs, int folderCount, const INT64* categoryIDs, int categoryCount, const CDBDateRangeRec* ranges, int rangeCount, INT64 dateFieldID, const CDBQueryPhraseRec* phrases, int phraseCount, const CDBActivityQueryRec* activities, int activityCount, const WCHAR* const* words, int wordCount, const INT64* textFieldIDs, int textFieldCount, INT64 lookupFieldID, int searchFlags, const INT64* fillFieldIDs, int fillFieldCount, const INT64* fillMask, CollectionClass<CDBAssetRec>* results);
    virtual int GetAssetID(CAssetDatabase* database, INT64 folderID, const CString& name, INT64* assetID);
    virtual int GetDateCount(CAssetDatabase* database, INT64 dateFieldID, INT64 filterFieldID, int filterFlag, int reserved, int reservedToo, const CDBTimestamp& start, const CDBTimestamp& end, int unit, const INT64* assetTypeIDs, int assetTypeCount, CDBDateCountMap* results);
    virtual int GetDateRange(CAssetDatabase* database, INT64 dateFieldID, INT64 filterFieldID, int filterFlag, int reserved, int reservedToo, const CDBTimestamp& start, const CDBTimestamp& end, const INT64* assetTypeIDs, int assetTypeCount, CDBTimestamp* first, CDBTimestamp* last);
    // This and GetPreviousDate take a single day to start from in place of the start and end of
    // GetDateRange, and it stands after the asset types. The result is written through the last
    // pointer, so the status has to be checked before it is read.
    virtual int GetNextDate(CAssetDatabase* database, INT64 dateFieldID, INT64 filterFieldID, int filterFlag, int reserved, int reservedToo, const INT64* assetTypeIDs, int assetTypeCount, const CDBTimestamp& from, CDBTimestamp* next);
    virtual int GetPreviousDate(CAssetDatabase* database, INT64 dateFieldID, INT64 filterFieldID, int filterFlag, int reserved, int reservedToo, const INT64* assetTypeIDs, int assetTypeCount, const CDBTimestamp& from, CDBTimestamp* previous);
    // There is no separate result argument and the items are not const, so the IDs come back in
    // the array that was passed in. A caller that needs the keys untouched keeps its own copy.
    virtual int GetAssetIDList(CAssetDatabase* database, CDBAssetKeyItem* items, int count, int create);
    virtual int GetBrowseInfo(CAssetDatabase* database, CDBAssetKeyItem* items, int count, const INT64* fieldIDs, int fieldCount, int flags, VectorClassBase<CDBAssetBasicRec>* results);
    // Assets and categories are both a CDBIDVector, with the answers between them. Exchanging the
    // two lists compiles and asks a different question.
    virtual int AreAssetsInCategories(CAssetDatabase* database, const CDBIDVector& assetIDs, std::vector<int>* answers, const CDBIDVector& categoryIDs, int searchFlags);
    virtual int GetTaggedAssets(CAssetDatabase* database, const CDBIDVector& fillFieldIDs, const INT64* fillMask, CollectionClass<CDBAssetRec>* results);
    virtual int GetAutoCategoryItems(CAssetDatabase* database, INT64 fieldID, std::vector<CString>* values);
    virtual int GetFieldSetDefnList(CAssetDatabase* database, CDBFieldSetDefnRec** records, int* recordCount);
    virtual int GetFieldSetDefnIDsOrderByClientID(CAssetDatabase* database, std::map<int, INT64>* map);
    virtual int AddFieldSetDefn(CAssetDatabase* database, CDBFieldSetDefnRec* record);
    virtual int EditFieldSetDefn(CAssetDatabase* database, CDBFieldSetDefnRec* record);
    virtual int DeleteFieldSetDefn(CAssetDatabase* database, INT64 definitionID, int force);
    // The ID of the link that was made comes back in joinID. Keep it, since
    // RemoveFieldSetDefnFromFileType takes this ID and not the pair of definition and file type.
    virtual int AddFieldSetDefnToFileType(CAssetDatabase* database, INT64 definitionID, INT64 fileTypeID, INT64* joinID);
    virtual int RemoveFieldSetDefnFromFileType(CAssetDatabase* database, INT64 joinID);
    // The result is a bare array of IDs, freed with delete[]. Start the pointer at null, because
    // with a count of 0 it is not written to.
    virtual int GetFieldSetDefnListForFileType(CAssetDatabase* database, INT64 fileTypeID, INT64** definitionIDs, int* idCount);
    virtual int GetFieldSetFieldList(CAssetDatabase* database, INT64 definitionID, CDBFieldSetFieldRec** records, int* recordCount);
    virtual int GetFieldSetFieldIDsOrderByClientID(CAssetDatabase* database, std::map<int, CDBFieldIDAndType>* map, std::vector<std::pair<int, INT64>>* lists);
    virtual int GetFieldSetFieldInfo(CAssetDatabase* database, INT64 fieldID, CDBFieldSetFieldRec* record);
    virtual int DeleteFieldSetFields(CAssetDatabase* database, const INT64* fieldIDs, int count);
    virtual int UpdateClientID(CAssetDatabase* database, CDBFieldSetFieldRec* record, int clientID);
    // As with file types, the link has an ID of its own, and RemoveFieldFromDefn needs that ID
    // rather than the field's or the definition's.
    virtual int AddFieldToFieldDefn(CAssetDatabase* database, INT64 fieldID, INT64 definitionID, INT64* joinID);
    virtual int RemoveFieldFromDefn(CAssetDatabase* database, INT64 joinID);
    virtual int AddFieldSetFields(CAssetDatabase* database, CDBFieldSetFieldRec* fields, int fieldCount, CDBFieldSetFieldPair* pairs, int pairCount);
    virtual int RemoveAllFieldSetDefnForFileType(CAssetDatabase* database, INT64 fileTypeID);
    // The count is unsigned here and in the file and asset type lists, but int in the other array
    // lists. The pointers do not convert into each other, so the caller's variable must have the
    // matching type.
    virtual int GetThumbDefnList(CAssetDatabase* database, CDBThumbDefnRec** records, unsigned* recordCount);
    virtual int AddThumbDefn(CAssetDatabase* database, CDBThumbDefnRec* record);
    virtual int EditThumbDefn(CAssetDatabase* database, CDBThumbDefnRec* record);
    virtual int DeleteThumbDefn(CAssetDatabase* database, INT64 definitionID);
    // A thumbnail can be found in three ways: by definition and asset, by definition, folder and
    // file name, or by its own ID. The number of arguments chooses between them, so dropping one
    // argument by mistake can select another form.
    virtual int GetThumbnailInfo(CAssetDatabase* database, INT64 definitionID, INT64 assetID, CDBThumbnailRec* record);
    virtual int GetThumbnailInfo(CAssetDatabase* database, INT64 definitionID, INT64 folderID, const CString& name, CDBThumbnailRec* record);
    virtual int GetThumbnailInfo(CAssetDatabase* database, INT64 thumbnailID, CDBThumbnailRec* record);
    virtual int AddThumbnail(CAssetDatabase* database, CDBThumbnailRec* record);
    virtual int EditThumbnail(CAssetDatabase* database, CDBThumbnailRec* record);
    virtual int DeleteThumbnail(CAssetDatabase* database, INT64 definitionID, INT64 thumbnailID);
    virtual int DoesThumbnailExist(CAssetDatabase* database, INT64 definitionID, INT64 assetID, int& exists);
    virtual int GetTotalThumbnailSize(CAssetDatabase* database, const INT64* assetIDs, int count, double& total);
    // The caller provides the records, count of them, and the call allocates nothing. The count is
    // 16 bits wide, so at most 65535 fit in one batch; 65536 would arrive as 0.
    virtual int GetThumbnailBatch(CAssetDatabase* database, INT64 definitionID, CDBThumbnailRec* records, WORD count);
    virtual int SetThumbnailInfo(CAssetDatabase* database, CDBThumbnailRec* record);
    virtual int DoAnyThumbnailsExistInFolder(CAssetDatabase* database, INT64 folderID, int& exists, int includeSubFolders);
    virtual int DeleteThumbnailsInFolder(CAssetDatabase* database, INT64 folderID, int includeSubFolders);
    virtual int GetThumbnailCount(CAssetDatabase* database, int& count, int allRows);
    // Only the array comes back, with no count beside it, unlike the other operations that return
    // arrays.
    virtual int GetThumbnailSizes(CAssetDatabase* database, CDBAssetThumbSizeRec** sizes);
    virtual int GetDateInfoList(CAssetDatabase* database, CollectionClass<CDBDateInfoRec>* list, const CDBDateInfoOptions* options);
    virtual int GetDateInfoListByDate(CAssetDatabase* database, CDBDateInfoRecMapByDate* list, const CDBDateInfoOptions* options);
    virtual int AddDateInfo(CAssetDatabase* database, CDBDateInfoRec* record);
    virtual int EditDateInfo(CAssetDatabase* database, CDBDateInfoRec* record);
    virtual int DeleteDateInfo(CAssetDatabase* database, INT64 dateInfoID);
    // The record's own date finds the row, so no ID is needed. EditDateInfo is the counterpart for
    // a record that was read before and carries its ID.
    virtual int UpdateDateInfoByDate(CAssetDatabase* database, CDBDateInfoRec* record, int addIfMissing);
    virtual int DeleteDateInfoByDate(CAssetDatabase* database, const CDBDate& day);
    virtual int GetDateInfoByID(CAssetDatabase* database, INT64 dateInfoID, CDBDateInfoRec* record, const CDBDateInfoOptions* options);
    virtual int GetDateInfoByDate(CAssetDatabase* database, const CDBDate& day, CDBDateInfoRec* record, const CDBDateInfoOptions* options);
    virtual int UpdateDateInfoRecs(CAssetDatabase* database, CollectionClass<CDBDateInfoRec>* records, int addIfMissing);
    virtual int FillCalendarThumbnail(CAssetDatabase* database, CDBDateInfoRec* record, const CDBDateInfoOptions* options);
    // There is no ID argument, so the record itself must say which root is wanted before the call,
    // and it receives the answer.
    virtual int GetFolderRootRec(CAssetDatabase* database, CDBFolderRootRec* record);
    virtual int GetFolderRootList(CAssetDatabase* database, CDBFolderRootRec** records, int* recordCount);
    virtual int GetFolderRootRecByKey(CAssetDatabase* database, const CString& key, CDBFolderRootRec* record);
    virtual int GetShelfDiscRootRec(CAssetDatabase* database, const CString& name, CDBFolderRootRec* record);
    virtual int AddFolderRoot(CAssetDatabase* database, CDBFolderRootRec* record, INT64* rootFolderID);
    virtual int EditFolderRoot(CAssetDatabase* database, CDBFolderRootRec* record);
    virtual int DeleteFolderRoot(CAssetDatabase* database, INT64 rootID);
    virtual int GetLocalFolderRootRecs(CAssetDatabase* database, RecordVector<CDBFolderRootRec>* roots);
    // One form walks a path from the root and the other looks for a single name under a known
    // parent. In both, created and folderID are references, so the caller needs variables for them
    // even if it does not use the answers.
    virtual int GetFolderID(CAssetDatabase* database, INT64 rootID, const CString& path, int create, int excluded, int& created, INT64& folderID);
    virtual int GetFolderInfo(CAssetDatabase* database, INT64 rootID, const CString& path, int create, int excluded, int& created, CDBFolderRec* record);
    virtual int GetFolderInfo(CAssetDatabase* database, INT64 rootID, INT64 parentID, const CString& name, int create, int excluded, int& created, CDBFolderRec* record);
    virtual int GetFolderInfo(CAssetDatabase* database, INT64 folderID, CDBFolderRec* record);
    virtual int GetFolderPath(CAssetDatabase* database, INT64 folderID, CString& text);
    virtual int AddFolder(CAssetDatabase* database, INT64 parentID, CDBFolderRec* record);
    virtual int EditFolder(CAssetDatabase* database, CDBFolderRec* record);
    virtual int DeleteFolder(CAssetDatabase* database, INT64 folderID, int force);
    virtual int GetFolderTree(CAssetDatabase* database, INT64 rootID, INT64 folderID, int ignored, CDBFolderTree* tree);
    // The target is given as both a root and a parent folder. Both are INT64 like the folder being
    // moved, so a wrong order compiles and moves something else.
    virtual int MoveFolderTree(CAssetDatabase* database, INT64 folderID, INT64 newRootID, INT64 newParentID);
    virtual int GetFolderID(CAssetDatabase* database, INT64 rootID, INT64 parentID, const CString& name, int create, int excluded, int& created, INT64& folderID);
    virtual int SetFolderExclusionState(CAssetDatabase* database, INT64 folderID, int excluded);
    virtual int GetChildList(CAssetDatabase* database, INT64 parentID, CollectionClass<CDBFolderRec>* children);
    virtual int GetExclusionPaths(CAssetDatabase* database, INT64 rootID, std::vector<CString>* paths);
    virtual int RebindFolder(CAssetDatabase* database, INT64 folderID, INT64 rootID, const CString& path);
    virtual int GetOfflineEditList(CAssetDatabase* database, CollectionClass<CDBAssetRec>* list, int marked, const DWORD mask[2], const CDBIDVector& fieldIDs);
    virtual int GetFileTypeList(CAssetDatabase* database, const WCHAR* filter, CDBFileTypeRec** records, unsigned* recordCount);
    virtual int AddFileType(CAssetDatabase* database, CDBFileTypeRec* record);
    virtual int EditFileType(CAssetDatabase* database, CDBFileTypeRec* record);
    virtual int DeleteFileType(CAssetDatabase* database, INT64 fileTypeID);
    virtual int GetAssetTypeList(CAssetDatabase* database, CDBAssetTypeRec** records, unsigned* recordCount);
    virtual int AddAssetType(CAssetDatabase* database, CDBAssetTypeRec* record);
    virtual int EditAssetType(CAssetDatabase* database, CDBAssetTypeRec* record);
    virtual int DeleteAssetType(CAssetDatabase* database, INT64 assetTypeID);
    // The link between a file type and an asset type is named by the pair, both when adding and
    // when removing. There is no join ID here, unlike the links of field set definitions.
    virtual int AddFileTypeToAssetType(CAssetDatabase* database, INT64 fileTypeID, INT64 assetTypeID);
    virtual int RemoveFileTypeFromAssetType(CAssetDatabase* database, INT64 fileTypeID, INT64 assetTypeID);
    virtual int GetFileTypeListForAssetType(CAssetDatabase* database, INT64 assetTypeID, CDBFileTypeRec** records, unsigned* recordCount);
    virtual int GetCategoryRootList(CAssetDatabase* database, CDBCategoryRootRec** records, int* recordCount);
    virtual int AddCategoryRoot(CAssetDatabase* database, CDBCategoryRootRec* record, INT64* topCategoryID, int createTop);
    virtual int EditCategoryRoot(CAssetDatabase* database, CDBCategoryRootRec* record);
    virtual int DeleteCategoryRoot(CAssetDatabase* database, INT64 rootID);
    virtual int GetCategoryIDByRootID(CAssetDatabase* database, INT64 rootID, INT64& categoryID);
    virtual int GetCategoryInfo(CAssetDatabase* database, INT64 categoryID, CDBCategoryRec* record);
    virtual int AddCategory(CAssetDatabase* database, INT64 parentID, INT64 ignored, CDBCategoryRec* record);
    virtual int EditCategory(CAssetDatabase* database, CDBCategoryRec* record);
    virtual int DeleteCategory(CAssetDatabase* database, INT64 categoryID, int withChildren);
    // The category ID is the third argument. The ignored one before it has the same type, so
    // passing the ID there compiles but has no effect on the result.
    virtual int GetCategoryTree(CAssetDatabase* database, INT64 ignored, INT64 categoryID, int ignoredToo, CDBCategoryTree* tree);
    virtual int MoveCategoryTree(CAssetDatabase* database, INT64 categoryID, INT64 newRootID, INT64 newParentID, INT64 ignored);
    virtual int AddAssetsToCategory(CAssetDatabase* database, INT64 categoryID, const INT64* assets, int count);
    virtual int RemoveAssetsFromCategory(CAssetDatabase* database, INT64 categoryID, const INT64* assets, int count);
    virtual int GetSortOrder(CAssetDatabase* database, INT64 categoryID, INT64 assetID, int& sortOrder);
    virtual int SetSortOrder(CAssetDatabase* database, INT64 categoryID, INT64 assetID, int sortOrder);
    virtual int GetCategoryStatusList(CAssetDatabase* database, int ignored, int ignoredToo, const INT64* assets, int count, CDBCategoryStatusEntry** entries, int* entryCount);
    virtual int CopyCategoryTree(CAssetDatabase* database, INT64 categoryID, INT64 targetRootID, INT64 targetParentID, INT64 ignored, INT64* copyID);
    // The order is source, then target, and both are INT64. Exchanging them merges in the opposite
    // direction.
    virtual int MergeCategories(CAssetDatabase* database, INT64 sourceID, INT64 targetID);
    // The flags have no count of their own and are written by the call, so the array needs room
    // for count ints, flags[i] answering for assets[i].
    virtual int IsAssetCategorized(CAssetDatabase* database, const INT64* assets, int* flags, int count);
    virtual int UncategorizeAssets(CAssetDatabase* database, const INT64* assets, int count);
    virtual int GetCategoryAssetJoinList(CAssetDatabase* database, INT64 categoryID, int includeSubtree, int ignored, CollectionClass<CDBJoinCategoryAssetRec>* joins);
    virtual int GetLookupListList(CAssetDatabase* database, CDBLookupListRec** records, int* recordCount);
    virtual int AddLookupList(CAssetDatabase* database, CDBLookupListRec* record);
    // The catalog answers 1031 when the row has changed since the record was read. Read the list
    // again and apply the change to the fresh record, instead of sending the same one once more.
    virtual int EditLookupList(CAssetDatabase* database, CDBLookupListRec* record);
    // The catalog refuses with 1018 while the list has an item or a field names it, so its items
    // are deleted first, through DeleteLookupListItem.
    virtual int DeleteLookupList(CAssetDatabase* database, INT64 listID);
    // This form allocates an array for the caller, the next one fills a collection the caller
    // already has. Only the first leaves something to free.
    virtual int GetLookupListItemList(CAssetDatabase* database, INT64 listID, CDBLookupListItemRec** records, int* recordCount);
    virtual int GetLookupListItemList(CAssetDatabase* database, INT64 listID, CollectionClass<CDBLookupListItemRec>* items);
    virtual int GetLookupListItemInfo(CAssetDatabase* database, INT64 itemID, CDBLookupListItemRec* record);
    // The catalog trims the key before comparing, so " beach " clashes with an existing "beach"
    // and gives 1016. In a list that keys its items itself, the item's own ID becomes the key and
    // the given one is not kept.
    virtual int AddLookupListItem(CAssetDatabase* database, CDBLookupListItemRec* record);
    virtual int EditLookupListItem(CAssetDatabase* database, CDBLookupListItemRec* record);
    virtual int DeleteLookupListItem(CAssetDatabase* database, INT64 itemID);
    // Each of the maintenance operations expects its own argument struct, here CDBOrphanCheckArgs,
    // though the parameter has the base type. The type of the payload differs as well, as JobForm
    // lists it, so a callback written for one operation cannot be reused for another without a
    // look there.
    virtual void AsyncGetOrphanAssetCheckRecMap(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    virtual void AsyncRestoreGenerateRestoreRecs(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    virtual void AsyncOptimizeDB(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    virtual void AsyncExportCatalog(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    virtual void AsyncImportCatalog(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    virtual void AsyncBackupCatalog(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    virtual void AsyncRestoreCatalog(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    virtual void AsyncConvertDatabase(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    virtual void AsyncImportCatalogFromConnection(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    virtual void AsyncBackupGenerateBackupRecs(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    virtual void AsyncConvertShelfDisc(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    virtual void AsyncOptimizeWordTable(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments);
    // One vector object comes back through the pointer, not an array with a count, so the delete[]
    // rule for record and ID arrays does not describe it.
    virtual int GetReScanVector(CAssetDatabase* database, CDBIDVector** ids);
    virtual int SetImageTypeMap(CAssetDatabase* database, const std::map<std::u16string, int>* map);
    virtual int GetShelfDiscVersion(CAssetDatabase* database, int* version, const WCHAR* catalogFolder);
    virtual int ConvertDatabase(CAssetDatabase* database, const CDBMaintenanceInterface::ConvertRequest& request);
    // The work table exists from this call until BackupUninit. BackupAddAssetBackupRecs and the
    // form of BackupCatalog that builds a catalog from the work table belong between the two, and
    // BackupUninit should be reached on the failure paths too.
    virtual int BackupInit(CAssetDatabase* database, CDBConnection** connection);
    virtual int BackupUninit(CAssetDatabase* database, int endHold);
    // The second argument tells the two forms apart: a unit ID copies that unit's catalog files, a
    // path builds a catalog for the assets in the work table.
    virtual int BackupCatalog(CAssetDatabase* database, INT64 unitID, const CString& destination, int skipThumbnails);
    virtual int BackupCatalog(CAssetDatabase* database, const CString& target, int flags, const CString& text, int value);
    virtual int ExportCatalog(CAssetDatabase* database, const CDBMaintenanceInterface::ExportRequest& request);
    virtual int BackupAddAssetBackupRecs(CAssetDatabase* database, const CDBBackupAssetRec* records, int count);
    virtual int BackupGenerateBackupRecs(CAssetDatabase* database, const CString& source, int first, int second, int third, CDBBackupAssetRec** records, int* recordCount);
    virtual int GetLastFullBackupInfo(CAssetDatabase* database, CBackupInfo* info, int value);
    virtual int GetLastIncrementalBackupInfo(CAssetDatabase* database, CBackupInfo* info, int value);
    virtual int OptimizeDB(CAssetDatabase* database, int flags);
    // The catalog handles the assets first and the folder entries with their folders after them,
    // so that a folder is not removed while its assets are still listed. Missing assets are
    // skipped and do not stop the call.
    virtual int RemoveOrphans(CAssetDatabase* database, const INT64* folderEntries, int entryCount, const INT64* assets, int assetCount);
    virtual int RestoreCatalog(CAssetDatabase* database, const CString& source);
    virtual int RestoreCatalog(CAssetDatabase* database, const CString& source, int value);
    virtual int ImportCatalog(CAssetDatabase* database, const CDBMaintenanceInterface::ImportRequest& request);
    virtual int GetImportLocalFolderRootList(CAssetDatabase* database, int kind, const CString& source, RecordVector<CDBFolderRootRec>* roots);
    virtual int RunCatalogConverter(CAssetDatabase* database, int kind, const CString& source, RecordVector<CDBFolderRootRec>* roots);
    // The messages come back as an array that the caller frees with delete[], whereas the request
    // form collects them in a vector. With no messages the pointer keeps the value it had.
    virtual int ConvertDatabase(CAssetDatabase* database, int kind, const CString& source, const CString& second, const CDBConverterIDs& ids, CString** messages, int* messageCount);
    virtual int ImportCatalogFromCD(CAssetDatabase* database, const CString& discFolder, const CString& target, int value);
    // Only the assets below the folders go, while the folder entries and folders stay.
    // RemoveOrphans is the call that also removes the folders.
    virtual int RemoveFolderContents(CAssetDatabase* database, const INT64* folderEntries, int entryCount);
    virtual int UpgradeDatabase(CAssetDatabase* database);
    virtual int GetBackupSize(CAssetDatabase* database, CBackupInfo& unit, ULONGLONG* catalogSize, ULONGLONG* thumbnailSize, ULONGLONG* assetSize, int* assetCount);
    virtual int GetBackupList(CAssetDatabase* database, std::vector<CBackupInfo>& units);
    // The value 0 for previousUnitID begins a new backup root; another value continues the root of
    // that unit, and this decides what later incremental units count as already saved.
    virtual int AddBackupUnit(CAssetDatabase* database, INT64 previousUnitID, CBackupInfo& unit);
    virtual int RemoveBackupUnit(CAssetDatabase* database, INT64 unitID);
    virtual int GetBackupAssets(CAssetDatabase* database, INT64 unitID, std::vector<CBackupAsset>& assets);
    virtual int AddBackupAssetInfo(CAssetDatabase* database, INT64 unitID, const CBackupAsset& saved);
    virtual int GetRestoreAssets(CAssetDatabase* database, const CDBIDVector& unitIDs, std::vector<CBackupAsset>& assets);
    virtual int AddBackupSpanDiscID(CAssetDatabase* database, INT64 unitID, INT64 discID);
    // The old path comes first here, but the method of the same name in the maintenance interface
    // takes the new path first. Both are CString, so a call that passes the arguments straight
    // through would compile and rebind in the wrong direction.
    virtual int RebindSpecialFolder(CAssetDatabase* database, const CString& oldPath, const CString& newPath);
    virtual int ResetRipInfo(CAssetDatabase* database, int* count);
    virtual int GetSyncDeviceList(CAssetDatabase* database, CollectionClass<CDBSyncDeviceRec>* devices);
    virtual int AddSyncDevice(CAssetDatabase* database, CDBSyncDeviceRec* record);
    virtual int EditSyncDevice(CAssetDatabase* database, CDBSyncDeviceRec* record);
    virtual int DeleteSyncDevice(CAssetDatabase* database, INT64 deviceID);
    virtual int GetJoinSyncDeviceAssetListBySyncDevice(CAssetDatabase* database, INT64 deviceID, int onlyMarked, CollectionClass<CDBJoinSyncDeviceAssetRec>* joins);
    virtual int GetJoinSyncDeviceAssetInfo(CAssetDatabase* database, INT64 joinID, CDBJoinSyncDeviceAssetRec* record);
    virtual int AddJoinSyncDeviceAsset(CAssetDatabase* database, CDBJoinSyncDeviceAssetRec* record);
    virtual int EditJoinSyncDeviceAsset(CAssetDatabase* database, CDBJoinSyncDeviceAssetRec* record);
    virtual int DeleteJoinSyncDeviceAsset(CAssetDatabase* database, INT64 joinID);
    virtual int DeleteJoinRecsMarkedForDeletion(CAssetDatabase* database, INT64 deviceID);
    virtual int GetActivityList(CAssetDatabase* database, CollectionClass<CDBActivityRec>* activities);
    virtual int AddActivity(CAssetDatabase* database, CDBActivityRec* record);
    virtual int EditActivity(CAssetDatabase* database, CDBActivityRec* record);
    virtual int DeleteActivity(CAssetDatabase* database, INT64 activityID);
    // An activity and an asset can be joined more than once, so this form fills a collection. The
    // form with a join ID names one row and fills one record.
    virtual int GetJoinActivityAssetInfo(CAssetDatabase* database, INT64 activityID, INT64 assetID, CollectionClass<CDBJoinActivityAssetRec>* joins);
    virtual int GetJoinActivityAssetInfo(CAssetDatabase* database, INT64 joinID, CDBJoinActivityAssetRec* record);
    virtual int GetJoinActivityAssetCount(CAssetDatabase* database, INT64 activityID, INT64 assetID, int& count);
    virtual int AddJoinActivityAsset(CAssetDatabase* database, CDBJoinActivityAssetRec* record);
    virtual int EditJoinActivityAsset(CAssetDatabase* database, CDBJoinActivityAssetRec* record);
    virtual int DeleteJoinActivityAsset(CAssetDatabase* database, INT64 joinID);
    virtual int GetActivityDateCount(CAssetDatabase* database, INT64 activityID, CDBDateCountMap* counts);
    // The base answers 0 to this and to the next one, not 512, and CLocalProtocols does not
    // override them. A 0 from here is therefore neither the success value 513 nor the usual
    // refusal.
    virtual int ReservedTextValueOperation(CAssetDatabase* database, CString* text, int value);
    virtual int ReservedTextOperation(CAssetDatabase* database, CString* text);
    virtual int HoldPooledConnection(CAssetDatabase* database);
    virtual int PingOperationSet(CAssetDatabase* database);
    virtual int CyclePooledConnection(CAssetDatabase* database);
    virtual int PingOperationSetEx(CAssetDatabase* database, int first, int second);
    virtual int CreatePooledConnection(CAssetDatabase* database);

protected:
    // The pointer is not owned, so the owner must outlive the operation set or be taken out before
    // with SetOwner(nullptr). The base SetOwner does nothing, so in a set that does not override
    // it this stays null.
    CNotificationHandlers* owner = nullptr;
};

// One object can serve many catalogs, since the handle comes with each call and only the pool, the
// owner and the query service are kept here. Set the owner before operations whose notifications
// matter and the query service before the first asynchronous one.
class CLocalProtocols : public CProtocols
{
public:
    // Lends connections from the pool of the process.
    CLocalProtocols();
    // Lends connections from `pool` (not owned).
    explicit CLocalProtocols(CDBConnectionPool* pool) : pool(pool) {}

    // The owner is null until SetOwner has been called, and notifications then have nobody to go
    // to.
    CNotificationHandlers* GetOwner() const { return owner; }
    CDBConnectionPool* GetPool() const { return pool; }
    // The query service the asynchronous operations run their work on (not
    // owned); without one they report 613.
    void SetQueryManager(CAsyncQueryManager* manager) { queries = manager; }
    // The result is null until SetQueryManager has been called. Ordinary operations work without a
    // query service; only the asynchronous ones need it.
    CAsyncQueryManager* GetQueryManager() const { return queries; }
    // What the query service runs after each query routine: gives the
    // connection back to `pool` and, when the operation opened an exclusive
    // or optimised lending for the query, ends it.
    static CAsyncQueryManager::CompletionRoutine QueryCompletion(CDBConnectionPool* pool);
    // Hands every notification that is due to the owner (nothing without one).
    void DeliverNotifications();

    // The base version ignores its argument. Without this override the owner would stay null and
    // DeliverNotifications would never have a receiver.
    void SetOwner(CNotificationHandlers* owner) override;
    int ConnectCatalog(CAssetDatabase* database) override;
    int OpenCatalog(CAssetDatabase* database, CDBConnection** connection) override;
    int OpenCatalogEx(CAssetDatabase* database, int optimizationFlags, CDBConnection** connection) override;
    int CloseCatalog(CAssetDatabase* database) override;
    int CloseCatalogByName(CAssetDatabase* database) override;
    int DeleteCatalog(CAssetDatabase* database) override;
    int RemoveCatalogConnections(const CString& folder) override;
    int GetAssetInfo(CAssetDatabase* database, CollectionClass<CDBAssetRec>* records, const DWORD mask[2], const CDBIDVector& fieldIDs) override;
    // The catalog's results are copied into an array made for the caller, and only that copy
    // outlives the call, since the connection goes back to the pool before the operation returns.
    int GetAssetInfo(CAssetDatabase* database, const INT64* assetIDs, int count, INT64 definitionID, int allowMemo, int unused, CDBAssetRec** records, int* recordCount) override;
    int GetAssetInfo(CAssetDatabase* database, const INT64* assetIDs, int count, const INT64* fieldIDs, int fieldCount, int unused, CDBAssetRec** records, int* recordCount) override;
    int GetAssetInfo(CAssetDatabase* database, const INT64* assetIDs, int count, const INT64* fieldIDs, int fieldCount, const DWORD mask[2], CollectionClass<CDBAssetRec>* list) override;
    int GetAssetInfo(CAssetDatabase* database, INT64 assetID, const INT64* fieldIDs, int fieldCount, CDBAssetRec* record, const DWORD mask[2]) override;
    int GetAssetBasicInfo(CAssetDatabase* database, const INT64* assetIDs, int count, const INT64* fieldIDs, int fieldCount, CDBAssetBasicRec** records, int* recordCount) override;
    int AddAsset(CAssetDatabase* database, CDBAssetRec* record) override;
    int EditAsset(CAssetDatabase* database, CDBAssetRec* record) override;
    int IgnoredAssetRequest(CAssetDatabase* database, int first, int second) override;
    int UpdateAssets(CAssetDatabase* database, int unused, int unusedToo, const INT64* assetIDs, const int* sortOrders, int count) override;
    // The records stay the caller's, and so does the array of pointers. Nothing here passes to the
    // catalog for keeping or freeing through the delete[] rule, which covers returned lists only.
    int UpdateAssets(CAssetDatabase* database, CDBAssetRec** records, int count, int* notFound, int addMissing, int reset) override;
    int DeleteAsset(CAssetDatabase* database, INT64 assetID, int notifyValue) override;
    int SetAssetFolder(CAssetDatabase* database, INT64 assetID, INT64 folderID) override;
    int InitFields(CAssetDatabase* database, INT64 definitionID, int allowMemo, CDBFieldValueRecMap* values) override;
    int InitFields(CAssetDatabase* database, const INT64* fieldIDs, int count, CDBFieldValueRecMap* values) override;
    int CopyAsset(CAssetDatabase* database, INT64 sourceID, INT64 folderID, const CString& newName, CDBAssetRec* record) override;
    int UpdateAssets(CAssetDatabase* database, const INT64* assetIDs, int count, CDBAssetRec* templateRecord) override;
    int GetScanInfo(CAssetDatabase* database, CollectionClass<CDBAssetRec>* records, const DWORD mask[2], const CDBIDVector& fieldIDs, int checkThumbnails, int requireEmbeddedData, int checkFirstThumbnail, int requireExifScanned, int thumbWidth, int thumbHeight, int thumbnailKind, int rotationApplied) override;
    int GetRatingStatusList(CAssetDatabase* database, const INT64* assetIDs, int count, std::map<int, int>* status) override;
    int UpdateFileAndImageTypes(CAssetDatabase* database, CollectionClass<CDBUpdateFileAndImageTypeRec>* changes) override;
    int GetAssetList(CAssetDatabase* database, const WCHAR* mask, const INT64* folderIDs, int folderCount, const INT64* categoryIDs, int categoryCount, const CDBDateRangeRec* ranges, int rangeCount, INT64 dateFieldID, const CDBQueryPhraseRec* phrases, int phraseCount, const CDBActivityQueryRec* activities, int activityCount, const WCHAR* const* words, int wordCount, const INT64* textFieldIDs, int textFieldCount, INT64 lookupFieldID, int searchFlags, const INT64* fillFieldIDs, int fillFieldCount, const INT64* fillMask, CollectionClass<CDBAssetRec>* results) override;
    int GetAssetID(CAssetDatabase* database, INT64 folderID, const CString& name, INT64* assetID) override;
    int GetDateCount(CAssetDatabase* database, INT64 dateFieldID, INT64 filterFieldID, int filterFlag, int reserved, int reservedToo, const CDBTimestamp& start, const CDBTimestamp& end, int unit, const INT64* assetTypeIDs, int assetTypeCount, CDBDateCountMap* results) override;
    int GetDateRange(CAssetDatabase* database, INT64 dateFieldID, INT64 filterFieldID, int filterFlag, int reserved, int reservedToo, const CDBTimestamp& start, const CDBTimestamp& end, const INT64* assetTypeIDs, int assetTypeCount, CDBTimestamp* first, CDBTimestamp* last) override;
    int GetNextDate(CAssetDatabase* database, INT64 dateFieldID, INT64 filterFieldID, int filterFlag, int reserved, int reservedToo, const INT64* assetTypeIDs, int assetTypeCount, const CDBTimestamp& from, CDBTimestamp* next) override;
    int GetPreviousDate(CAssetDatabase* database, INT64 dateFieldID, INT64 filterFieldID, int filterFlag, int reserved, int reservedToo, const INT64* assetTypeIDs, int assetTypeCount, const CDBTimestamp& from, CDBTimestamp* previous) override;
    int GetAssetIDList(CAssetDatabase* database, CDBAssetKeyItem* items, int count, int create) override;
    int GetBrowseInfo(CAssetDatabase* database, CDBAssetKeyItem* items, int count, const INT64* fieldIDs, int fieldCount, int flags, VectorClassBase<CDBAssetBasicRec>* results) override;
    int AreAssetsInCategories(CAssetDatabase* database, const CDBIDVector& assetIDs, std::vector<int>* answers, const CDBIDVector& categoryIDs, int searchFlags) override;
    int GetTaggedAssets(CAssetDatabase* database, const CDBIDVector& fillFieldIDs, const INT64* fillMask, CollectionClass<CDBAssetRec>* results) override;
    int GetAutoCategoryItems(CAssetDatabase* database, INT64 fieldID, std::vector<CString>* values) override;
    int GetFieldSetDefnList(CAssetDatabase* database, CDBFieldSetDefnRec** records, int* recordCount) override;
    int GetFieldSetDefnIDsOrderByClientID(CAssetDatabase* database, std::map<int, INT64>* map) override;
    int AddFieldSetDefn(CAssetDatabase* database, CDBFieldSetDefnRec* record) override;
    int EditFieldSetDefn(CAssetDatabase* database, CDBFieldSetDefnRec* record) override;
    int DeleteFieldSetDefn(CAssetDatabase* database, INT64 definitionID, int force) override;
    int AddFieldSetDefnToFileType(CAssetDatabase* database, INT64 definitionID, INT64 fileTypeID, INT64* joinID) override;
    int RemoveFieldSetDefnFromFileType(CAssetDatabase* database, INT64 joinID) override;
    // Both the array and its count are outputs. Read the array only after a 513 answer, since a
    // failed copy answers 615.
    int GetFieldSetDefnListForFileType(CAssetDatabase* database, INT64 fileTypeID, INT64** definitionIDs, int* idCount) override;
    int GetFieldSetFieldList(CAssetDatabase* database, INT64 definitionID, CDBFieldSetFieldRec** records, int* recordCount) override;
    int GetFieldSetFieldIDsOrderByClientID(CAssetDatabase* database, std::map<int, CDBFieldIDAndType>* map, std::vector<std::pair<int, INT64>>* lists) override;
    int GetFieldSetFieldInfo(CAssetDatabase* database, INT64 fieldID, CDBFieldSetFieldRec* record) override;
    int DeleteFieldSetFields(CAssetDatabase* database, const INT64* fieldIDs, int count) override;
    int UpdateClientID(CAssetDatabase* database, CDBFieldSetFieldRec* record, int clientID) override;
    int AddFieldToFieldDefn(CAssetDatabase* database, INT64 fieldID, INT64 definitionID, INT64* joinID) override;
    int RemoveFieldFromDefn(CAssetDatabase* database, INT64 joinID) override;
    int AddFieldSetFields(CAssetDatabase* database, CDBFieldSetFieldRec* fields, int fieldCount, CDBFieldSetFieldPair* pairs, int pairCount) override;
    int RemoveAllFieldSetDefnForFileType(CAssetDatabase* database, INT64 fileTypeID) override;
    int GetThumbDefnList(CAssetDatabase* database, CDBThumbDefnRec** records, unsigned* recordCount) override;
    int AddThumbDefn(CAssetDatabase* database, CDBThumbDefnRec* record) override;
    int EditThumbDefn(CAssetDatabase* database, CDBThumbDefnRec* record) override;
    int DeleteThumbDefn(CAssetDatabase* database, INT64 definitionID) override;
    int GetThumbnailInfo(CAssetDatabase* database, INT64 definitionID, INT64 assetID, CDBThumbnailRec* record) override;
    int GetThumbnailInfo(CAssetDatabase* database, INT64 definitionID, INT64 folderID, const CString& name, CDBThumbnailRec* record) override;
    int GetThumbnailInfo(CAssetDatabase* database, INT64 thumbnailID, CDBThumbnailRec* record) override;
    int AddThumbnail(CAssetDatabase* database, CDBThumbnailRec* record) override;
    int EditThumbnail(CAssetDatabase* database, CDBThumbnailRec* record) override;
    int DeleteThumbnail(CAssetDatabase* database, INT64 definitionID, INT64 thumbnailID) override;
    int DoesThumbnailExist(CAssetDatabase* database, INT64 definitionID, INT64 assetID, int& exists) override;
    int GetTotalThumbnailSize(CAssetDatabase* database, const INT64* assetIDs, int count, double& total) override;
    int GetThumbnailBatch(CAssetDatabase* database, INT64 definitionID, CDBThumbnailRec* records, WORD count) override;
    int SetThumbnailInfo(CAssetDatabase* database, CDBThumbnailRec* record) override;
    int DoAnyThumbnailsExistInFolder(CAssetDatabase* database, INT64 folderID, int& exists, int includeSubFolders) override;
    int DeleteThumbnailsInFolder(CAssetDatabase* database, INT64 folderID, int includeSubFolders) override;
    int GetThumbnailCount(CAssetDatabase* database, int& count, int allRows) override;
    int GetThumbnailSizes(CAssetDatabase* database, CDBAssetThumbSizeRec** sizes) override;
    int GetDateInfoList(CAssetDatabase* database, CollectionClass<CDBDateInfoRec>* list, const CDBDateInfoOptions* options) override;
    int GetDateInfoListByDate(CAssetDatabase* database, CDBDateInfoRecMapByDate* list, const CDBDateInfoOptions* options) override;
    int AddDateInfo(CAssetDatabase* database, CDBDateInfoRec* record) override;
    int EditDateInfo(CAssetDatabase* database, CDBDateInfoRec* record) override;
    int DeleteDateInfo(CAssetDatabase* database, INT64 dateInfoID) override;
    int UpdateDateInfoByDate(CAssetDatabase* database, CDBDateInfoRec* record, int addIfMissing) override;
    int DeleteDateInfoByDate(CAssetDatabase* database, const CDBDate& day) override;
    int GetDateInfoByID(CAssetDatabase* database, INT64 dateInfoID, CDBDateInfoRec* record, const CDBDateInfoOptions* options) override;
    int GetDateInfoByDate(CAssetDatabase* database, const CDBDate& day, CDBDateInfoRec* record, const CDBDateInfoOptions* options) override;
    int UpdateDateInfoRecs(CAssetDatabase* database, CollectionClass<CDBDateInfoRec>* records, int addIfMissing) override;
    int FillCalendarThumbnail(CAssetDatabase* database, CDBDateInfoRec* record, const CDBDateInfoOptions* options) override;
    int GetFolderRootRec(CAssetDatabase* database, CDBFolderRootRec* record) override;
    int GetFolderRootList(CAssetDatabase* database, CDBFolderRootRec** records, int* recordCount) override;
    int GetFolderRootRecByKey(CAssetDatabase* database, const CString& key, CDBFolderRootRec* record) override;
    int GetShelfDiscRootRec(CAssetDatabase* database, const CString& name, CDBFolderRootRec* record) override;
    int AddFolderRoot(CAssetDatabase* database, CDBFolderRootRec* record, INT64* rootFolderID) override;
    int EditFolderRoot(CAssetDatabase* database, CDBFolderRootRec* record) override;
    int DeleteFolderRoot(CAssetDatabase* database, INT64 rootID) override;
    int GetLocalFolderRootRecs(CAssetDatabase* database, RecordVector<CDBFolderRootRec>* roots) override;
    int GetFolderID(CAssetDatabase* database, INT64 rootID, const CString& path, int create, int excluded, int& created, INT64& folderID) override;
    int GetFolderInfo(CAssetDatabase* database, INT64 rootID, const CString& path, int create, int excluded, int& created, CDBFolderRec* record) override;
    int GetFolderInfo(CAssetDatabase* database, INT64 rootID, INT64 parentID, const CString& name, int create, int excluded, int& created, CDBFolderRec* record) override;
    int GetFolderInfo(CAssetDatabase* database, INT64 folderID, CDBFolderRec* record) override;
    int GetFolderPath(CAssetDatabase* database, INT64 folderID, CString& text) override;
    int AddFolder(CAssetDatabase* database, INT64 parentID, CDBFolderRec* record) override;
    int EditFolder(CAssetDatabase* database, CDBFolderRec* record) override;
    int DeleteFolder(CAssetDatabase* database, INT64 folderID, int force) override;
    int GetFolderTree(CAssetDatabase* database, INT64 rootID, INT64 folderID, int ignored, CDBFolderTree* tree) override;
    int MoveFolderTree(CAssetDatabase* database, INT64 folderID, INT64 newRootID, INT64 newParentID) override;
    int GetFolderID(CAssetDatabase* database, INT64 rootID, INT64 parentID, const CString& name, int create, int excluded, int& created, INT64& folderID) override;
    int SetFolderExclusionState(CAssetDatabase* database, INT64 folderID, int excluded) override;
    int GetChildList(CAssetDatabase* database, INT64 parentID, CollectionClass<CDBFolderRec>* children) override;
    int GetExclusionPaths(CAssetDatabase* database, INT64 rootID, std::vector<CString>* paths) override;
    int RebindFolder(CAssetDatabase* database, INT64 folderID, INT64 rootID, const CString& path) override;
    int GetOfflineEditList(CAssetDatabase* database, CollectionClass<CDBAssetRec>* list, int marked, const DWORD mask[2], const CDBIDVector& fieldIDs) override;
    int GetFileTypeList(CAssetDatabase* database, const WCHAR* filter, CDBFileTypeRec** records, unsigned* recordCount) override;
    int AddFileType(CAssetDatabase* database, CDBFileTypeRec* record) override;
    int EditFileType(CAssetDatabase* database, CDBFileTypeRec* record) override;
    int DeleteFileType(CAssetDatabase* database, INT64 fileTypeID) override;
    int GetAssetTypeList(CAssetDatabase* database, CDBAssetTypeRec** records, unsigned* recordCount) override;
    int AddAssetType(CAssetDatabase* database, CDBAssetTypeRec* record) override;
    int EditAssetType(CAssetDatabase* database, CDBAssetTypeRec* record) override;
    int DeleteAssetType(CAssetDatabase* database, INT64 assetTypeID) override;
    int AddFileTypeToAssetType(CAssetDatabase* database, INT64 fileTypeID, INT64 assetTypeID) override;
    int RemoveFileTypeFromAssetType(CAssetDatabase* database, INT64 fileTypeID, INT64 assetTypeID) override;
    int GetFileTypeListForAssetType(CAssetDatabase* database, INT64 assetTypeID, CDBFileTypeRec** records, unsigned* recordCount) override;
    int GetCategoryRootList(CAssetDatabase* database, CDBCategoryRootRec** records, int* recordCount) override;
    int AddCategoryRoot(CAssetDatabase* database, CDBCategoryRootRec* record, INT64* topCategoryID, int createTop) override;
    int EditCategoryRoot(CAssetDatabase* database, CDBCategoryRootRec* record) override;
    int DeleteCategoryRoot(CAssetDatabase* database, INT64 rootID) override;
    int GetCategoryIDByRootID(CAssetDatabase* database, INT64 rootID, INT64& categoryID) override;
    int GetCategoryInfo(CAssetDatabase* database, INT64 categoryID, CDBCategoryRec* record) override;
    int AddCategory(CAssetDatabase* database, INT64 parentID, INT64 ignored, CDBCategoryRec* record) override;
    int EditCategory(CAssetDatabase* database, CDBCategoryRec* record) override;
    int DeleteCategory(CAssetDatabase* database, INT64 categoryID, int withChildren) override;
    int GetCategoryTree(CAssetDatabase* database, INT64 ignored, INT64 categoryID, int ignoredToo, CDBCategoryTree* tree) override;
    int MoveCategoryTree(CAssetDatabase* database, INT64 categoryID, INT64 newRootID, INT64 newParentID, INT64 ignored) override;
    int AddAssetsToCategory(CAssetDatabase* database, INT64 categoryID, const INT64* assets, int count) override;
    int RemoveAssetsFromCategory(CAssetDatabase* database, INT64 categoryID, const INT64* assets, int count) override;
    int GetSortOrder(CAssetDatabase* database, INT64 categoryID, INT64 assetID, int& sortOrder) override;
    int SetSortOrder(CAssetDatabase* database, INT64 categoryID, INT64 assetID, int sortOrder) override;
    // The entries are of the plain struct above and not a catalog record type, so the answers of
    // the catalog are turned into that form for the caller.
    int GetCategoryStatusList(CAssetDatabase* database, int ignored, int ignoredToo, const INT64* assets, int count, CDBCategoryStatusEntry** entries, int* entryCount) override;
    int CopyCategoryTree(CAssetDatabase* database, INT64 categoryID, INT64 targetRootID, INT64 targetParentID, INT64 ignored, INT64* copyID) override;
    int MergeCategories(CAssetDatabase* database, INT64 sourceID, INT64 targetID) override;
    int IsAssetCategorized(CAssetDatabase* database, const INT64* assets, int* flags, int count) override;
    int UncategorizeAssets(CAssetDatabase* database, const INT64* assets, int count) override;
    int GetCategoryAssetJoinList(CAssetDatabase* database, INT64 categoryID, int includeSubtree, int ignored, CollectionClass<CDBJoinCategoryAssetRec>* joins) override;
    int GetLookupListList(CAssetDatabase* database, CDBLookupListRec** records, int* recordCount) override;
    int AddLookupList(CAssetDatabase* database, CDBLookupListRec* record) override;
    int EditLookupList(CAssetDatabase* database, CDBLookupListRec* record) override;
    // The 1018 of a list still in use reaches the caller unchanged, because the frame translates
    // only 1013.
    int DeleteLookupList(CAssetDatabase* database, INT64 listID) override;
    int GetLookupListItemList(CAssetDatabase* database, INT64 listID, CDBLookupListItemRec** records, int* recordCount) override;
    int GetLookupListItemList(CAssetDatabase* database, INT64 listID, CollectionClass<CDBLookupListItemRec>* items) override;
    int GetLookupListItemInfo(CAssetDatabase* database, INT64 itemID, CDBLookupListItemRec* record) override;
    int AddLookupListItem(CAssetDatabase* database, CDBLookupListItemRec* record) override;
    int EditLookupListItem(CAssetDatabase* database, CDBLookupListItemRec* record) override;
    int DeleteLookupListItem(CAssetDatabase* database, INT64 itemID) override;
    // The worker copies the arguments before it releases the poster, so they may be local
    // variables of the caller. The user value is an opaque pointer that cannot be copied in that
    // way, and what it points to must stay until the last callback.
    void AsyncGetAssetList(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments) override;
    void AsyncFullTextSearch(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments) override;
    // The maintenance jobs run under the catalog's exclusive hold, so other users of the catalog
    // can be kept out while one runs. A callback should return promptly and answer 1 to cancel
    // when the result is no longer wanted.
    void AsyncGetOrphanAssetCheckRecMap(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments) override;
    void AsyncRestoreGenerateRestoreRecs(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments) override;
    void AsyncOptimizeDB(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments) override;
    void AsyncExportCatalog(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments) override;
    void AsyncImportCatalog(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments) override;
    void AsyncBackupCatalog(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments) override;
    void AsyncRestoreCatalog(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments) override;
    void AsyncConvertDatabase(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments) override;
    // Two catalogs take part: the handle given here is the target, and the source comes as a held
    // connection inside the arguments. The job borrows for the target only and leaves the source's
    // hold to the caller.
    void AsyncImportCatalogFromConnection(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments) override;
    void AsyncBackupGenerateBackupRecs(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments) override;
    void AsyncConvertShelfDisc(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments) override;
    void AsyncOptimizeWordTable(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue, CDBAsyncArguments* arguments) override;
    int GetReScanVector(CAssetDatabase* database, CDBIDVector** ids) override;
    int SetImageTypeMap(CAssetDatabase* database, const std::map<std::u16string, int>* map) override;
    int GetShelfDiscVersion(CAssetDatabase* database, int* version, const WCHAR* catalogFolder) override;
    int BackupInit(CAssetDatabase* database, CDBConnection** connection) override;
    int BackupUninit(CAssetDatabase* database, int endHold) override;
    int BackupCatalog(CAssetDatabase* database, INT64 unitID, const CString& destination, int skipThumbnails) override;
    int BackupCatalog(CAssetDatabase* database, const CString& target, int flags, const CString& text, int value) override;
    int BackupAddAssetBackupRecs(CAssetDatabase* database, const CDBBackupAssetRec* records, int count) override;
    int GetLastFullBackupInfo(CAssetDatabase* database, CBackupInfo* info, int value) override;
    int GetLastIncrementalBackupInfo(CAssetDatabase* database, CBackupInfo* info, int value) override;
    // There is no queue among the parameters, so a caller gets only the final status and no
    // progress. AsyncOptimizeDB does the same work with reports and a way to cancel.
    int OptimizeDB(CAssetDatabase* database, int flags) override;
    int RemoveOrphans(CAssetDatabase* database, const INT64* folderEntries, int entryCount, const INT64* assets, int assetCount) override;
    int RestoreCatalog(CAssetDatabase* database, const CString& source) override;
    int RestoreCatalog(CAssetDatabase* database, const CString& source, int value) override;
    int ExportCatalog(CAssetDatabase* database, const CDBMaintenanceInterface::ExportRequest& request) override;
    int ImportCatalog(CAssetDatabase* database, const CDBMaintenanceInterface::ImportRequest& request) override;
    int ConvertDatabase(CAssetDatabase* database, const CDBMaintenanceInterface::ConvertRequest& request) override;
    int ConvertDatabase(CAssetDatabase* database, int kind, const CString& source, const CString& second, const CDBConverterIDs& ids, CString** messages, int* messageCount) override;
    int BackupGenerateBackupRecs(CAssetDatabase* database, const CString& source, int first, int second, int third, CDBBackupAssetRec** records, int* recordCount) override;
    int ImportCatalogFromCD(CAssetDatabase* database, const CString& discFolder, const CString& target, int value) override;
    int RunCatalogConverter(CAssetDatabase* database, int kind, const CString& source, RecordVector<CDBFolderRootRec>* roots) override;
    // The call to the maintenance interface has to exchange the two paths, because that method
    // takes the new one first.
    int RebindSpecialFolder(CAssetDatabase* database, const CString& oldPath, const CString& newPath) override;
    int GetImportLocalFolderRootList(CAssetDatabase* database, int kind, const CString& source, RecordVector<CDBFolderRootRec>* roots) override;
    int RemoveFolderContents(CAssetDatabase* database, const INT64* folderEntries, int entryCount) override;
    // The catalog method needs access mode 3 and answers 1034 otherwise, while most exclusive
    // maintenance work asks for mode 2. A frame that suits the other maintenance operations is
    // therefore not enough by itself.
    int UpgradeDatabase(CAssetDatabase* database) override;
    int GetBackupSize(CAssetDatabase* database, CBackupInfo& unit, ULONGLONG* catalogSize, ULONGLONG* thumbnailSize, ULONGLONG* assetSize, int* assetCount) override;
    int GetBackupList(CAssetDatabase* database, std::vector<CBackupInfo>& units) override;
    int AddBackupUnit(CAssetDatabase* database, INT64 previousUnitID, CBackupInfo& unit) override;
    int RemoveBackupUnit(CAssetDatabase* database, INT64 unitID) override;
    int GetBackupAssets(CAssetDatabase* database, INT64 unitID, std::vector<CBackupAsset>& assets) override;
    int AddBackupAssetInfo(CAssetDatabase* database, INT64 unitID, const CBackupAsset& saved) override;
    int GetRestoreAssets(CAssetDatabase* database, const CDBIDVector& unitIDs, std::vector<CBackupAsset>& assets) override;
    int AddBackupSpanDiscID(CAssetDatabase* database, INT64 unitID, INT64 discID) override;
    int ResetRipInfo(CAssetDatabase* database, int* count) override;
    int GetSyncDeviceList(CAssetDatabase* database, CollectionClass<CDBSyncDeviceRec>* devices) override;
    int AddSyncDevice(CAssetDatabase* database, CDBSyncDeviceRec* record) override;
    int EditSyncDevice(CAssetDatabase* database, CDBSyncDeviceRec* record) override;
    int DeleteSyncDevice(CAssetDatabase* database, INT64 deviceID) override;
    int GetJoinSyncDeviceAssetListBySyncDevice(CAssetDatabase* database, INT64 deviceID, int onlyMarked, CollectionClass<CDBJoinSyncDeviceAssetRec>* joins) override;
    int GetJoinSyncDeviceAssetInfo(CAssetDatabase* database, INT64 joinID, CDBJoinSyncDeviceAssetRec* record) override;
    int AddJoinSyncDeviceAsset(CAssetDatabase* database, CDBJoinSyncDeviceAssetRec* record) override;
    int EditJoinSyncDeviceAsset(CAssetDatabase* database, CDBJoinSyncDeviceAssetRec* record) override;
    int DeleteJoinSyncDeviceAsset(CAssetDatabase* database, INT64 joinID) override;
    int DeleteJoinRecsMarkedForDeletion(CAssetDatabase* database, INT64 deviceID) override;
    int GetActivityList(CAssetDatabase* database, CollectionClass<CDBActivityRec>* activities) override;
    int AddActivity(CAssetDatabase* database, CDBActivityRec* record) override;
    int EditActivity(CAssetDatabase* database, CDBActivityRec* record) override;
    int DeleteActivity(CAssetDatabase* database, INT64 activityID) override;
    int GetJoinActivityAssetInfo(CAssetDatabase* database, INT64 activityID, INT64 assetID, CollectionClass<CDBJoinActivityAssetRec>* joins) override;
    int GetJoinActivityAssetInfo(CAssetDatabase* database, INT64 joinID, CDBJoinActivityAssetRec* record) override;
    int GetJoinActivityAssetCount(CAssetDatabase* database, INT64 activityID, INT64 assetID, int& count) override;
    int AddJoinActivityAsset(CAssetDatabase* database, CDBJoinActivityAssetRec* record) override;
    int EditJoinActivityAsset(CAssetDatabase* database, CDBJoinActivityAssetRec* record) override;
    int DeleteJoinActivityAsset(CAssetDatabase* database, INT64 joinID) override;
    int GetActivityDateCount(CAssetDatabase* database, INT64 activityID, CDBDateCountMap* counts) override;
    int HoldPooledConnection(CAssetDatabase* database) override;
    int PingOperationSet(CAssetDatabase* database) override;
    int CyclePooledConnection(CAssetDatabase* database) override;
    int PingOperationSetEx(CAssetDatabase* database, int first, int second) override;
    int CreatePooledConnection(CAssetDatabase* database) override;

    // How an operation frames its interface call.
    enum class Frame
    {
        // The guard delivers the notifications on every way out, failures included, so changes
        // made before an error are still announced. It is the frame for ordinary operations.
        Full,      // notification guard, lent connection
        // Notifications queued during such a call wait until an operation with a guard returns.
        // Choose it only where that delay does no harm.
        NoGuard,   // the same without the guard: the next full frame delivers
        // When the handle holds a connection, that one is used and must stay open afterwards; only
        // one opened for the call is closed at its end. The opened argument of Borrow keeps the
        // two cases apart.
        Exclusive, // the handle's held connection, or an exclusive one opened for the call
        // This never uses the held connection, since a second exclusive one cannot exist beside
        // it. The caller has to end the hold first, or the answer is 618.
        ExclusiveAlways, // an exclusive connection opened for the call (618 while one is held)
        // Nothing is borrowed from the pool, so the operation can only follow one that made the
        // handle hold a connection. This suits steps that depend on earlier work on the same
        // connection.
        HeldOnly,  // the handle's held connection, else 617
    };

private:
    // The member pointer get selects the interface on the borrowed connection, and call runs one
    // method on it; a null interface gives 512 and call is not run. The template is only declared
    // here, so it can be used just where its definition is visible. A pointer to a member works
    // with CDBConnection being merely declared.
    template <class Interface, class Call>
    int RunFrame(CAssetDatabase* database, Frame frame, Interface* (CDBConnection::*get)() const, Call&& call);
    // Lends the connection of one call; opened is set when the frame opened
    // an exclusive connection that it must close.
    int Borrow(CAssetDatabase* database, Frame frame, CDBConnection** connection, CDBConnection** opened);
    // This pairs with each Borrow that succeeded. The status is passed in because 1015 means the
    // connection must be disconnected, so that the pool destroys it instead of lending it again. A
    // non-null opened is the exclusive connection that must be closed; null means there is nothing
    // of that kind.
    void GiveBack(CAssetDatabase* database, CDBConnection* connection, CDBConnection* opened, int status);

    // Runs one streaming search on the query service and hands each batch
    // to the callback (see AsyncGetAssetList).
    void RunAsyncSearch(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue,
                        std::unique_ptr<CDBAsyncArguments> arguments, int resultKind,
                        CAsyncQueryManager::QueryRoutine routine);

    // How a maintenance job hands its passes to its callback.
    enum class JobForm
    {
        // The callback receives the address of a text it does not own, so it copies what it wants
        // to show later.
        Text,       // the progress text (const CString*)
        // If the reports carry "A", no text and "B", the callback sees "A", "A" and "B". A display
        // that writes each text it gets thus does not go blank between two messages.
        KeepText,   // the same, a report without text keeping the last one
        // The queue carries a batch as a collection object, but the callback gets a plain array
        // and a count, so each batch is turned into that form first. The callback frees the array
        // with delete[].
        Orphans,    // CDBAsyncRecords<CDBOrphanAssetCheckRec>*
        Restores,   // CDBAsyncRecords<CDBRestoreAssetRec>*
        // The form is that of the orphan batches with another record type. The callback must cast
        // to the matching CDBAsyncRecords, as the void pointer carries no type.
        Backups,    // CDBAsyncRecords<CDBBackupAssetRec>*
        // The struct is always the same, but its members may be null: a pass can have a text and
        // no messages.
        Conversion, // CDBAsyncConversion*
        // Only the last pass brings the map, so the callback tests for null on the others. Once
        // given, the payload is the callback's to destroy.
        Map,        // CDBRootMapPayload* (taken over) or none
    };
    // This holds what differs from one maintenance job to the next, so that RunJob can serve them
    // all. The members must agree with each other and with the routine: a wrong pairing compiles
    // and shows only when a payload is read or freed as the wrong type.
    struct JobKind
    {
        // A cancelled job can leave reports in the queue that no callback has taken over. This
        // tells the queue which type they have, so that their contents are destroyed properly.
        int payloadKind;    // how the queue frees a report nobody took
        // This fixes the type behind the callback's void pointer, so changing it for an existing
        // job breaks the callbacks already written for that job.
        JobForm form;
        // This is a check on the connection's access mode, apart from the exclusive hold that
        // RunJob takes in any case. A connection in another mode ends the job with 1033.
        bool needsExclusive; // the connection must be in access mode 2 (1033)
    };
    // Runs one maintenance method as a job on the query service, under the
    // catalog's exclusive hold (the handle's, or one taken for the job), and
    // hands each report to the callback until the last one or a cancel.
    void RunJob(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue,
                std::unique_ptr<CDBAsyncArguments> arguments, const JobKind& job,
                CAsyncQueryManager::QueryRoutine routine);

    // There is no initialiser and no setter, so each constructor must give it a value, and it then
    // stays the same for the life of the object. The pool is not owned and must outlive this
    // object and the jobs still running on it.
    CDBConnectionPool* pool;
    // While this is null the asynchronous operations report 613 through their callback. The
    // service is not owned, so it must not be destroyed while this object can still post work to
    // it.
    CAsyncQueryManager* queries = nullptr;
};

// With nothing overridden, the owner is never set, the reserved text operations answer 0, and an
// asynchronous call returns without ever reaching its callback. Code that may be given this set
// must not wait for a callback. To support an operation here, override it with the exact signature
// of the base and mark it override, so that a mismatch fails to compile instead of adding a new
// overload.
class CRemoteProtocols : public CProtocols
{
};
