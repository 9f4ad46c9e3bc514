// CCatalogDataManager: the program's one data manager with its catalog.
//
// It is the item model's CDataManager with the catalog attached: it opens the
// catalog once (OpenCatalog, on the first request of the access object),
// hands out the catalog access object, and answers the item model's catalog
// calls (folders, volume records, asset IDs, stored thumbnails) through it.
//
// The catalog is opened under the manager's lock after an unlocked, atomic
// test of the opened flag; the host is asked first (host callback 3: 0
// refuses the opening, after which callback 4 runs and every later call asks
// again). A catalog that cannot be opened is reported to the user through
// the registered failure reporter with text 17095 and OpenCatalog answers 0:
// the program goes on without a catalog.
//
// Threads: any thread. The lock guards the lazily made members and the
// opening; catalog calls are made without it once the members exist.
#pragma once

#include "Common/items/DataManager.h"
#include "Platform/win32/Sync.h"

#include <atomic>
#include <functional>
#include <memory>

class CCatalogAccess;
class CCatalogMetadataSource;
class CDirRefTable;
class CFileOperation;
class CProtocols;

struct CatalogDataManagerOptions
{
    const WCHAR* catalogPath = u"";     // the catalog folder
    int mode = 0;                       // handed to the entries (the program passes 0)
    CProtocols* operationSet = nullptr; // null: the process's local operations
};

// Shows the user a catalog failure (the application's message box); nothing
// without one.
using CatalogFailureReporter = void (*)(const WCHAR* message);

// Tells the user of a file operation's outcome over its owner window (the
// application's information box); nothing without one.
using FileOperationNotice = void (*)(HWND owner, const WCHAR* message);

// Texts of the language resources.
enum : int
{
    IDS_FILE_OPERATION_REFUSED = 17094, // a file operation the target refused
    IDS_CATALOG_OPEN_FAILED = 17095,    // "%s": the catalog folder
};

// Codes a file operation's target answers that RunFileOperation tells apart.
enum : int
{
    FILE_OPERATION_NOT_RUN = -1,            // no target: nothing ran
    FILE_OPERATION_DONE = 0,
    FILE_OPERATION_CANCELLED = -9,          // ends silently
    FILE_OPERATION_REFUSED_NAME = -15,      // told with text 17094
    FILE_OPERATION_REFUSED_TARGET = -16,    // told with text 17094
    FILE_OPERATION_UNICODE_NAME = -18,      // the host's Unicode-name error
    FILE_OPERATION_REFUSED_MEDIUM = -19,    // told with text 17094
};

// The caller's steps around a file operation: `prepare` runs before the
// target is asked, `complete` after it (either may be empty).
struct FileOperationSteps
{
    std::function<void(CFileOperation& job, CDataManager* dataManager)> prepare;
    std::function<void()> complete;
};

// A path as the catalog keeps it: a trailing "/" goes, except the root's.
// `out` holds MAX_PATH characters; a longer path is cut there.
void NormalisePathRoot(const WCHAR* source, WCHAR* out);

// The holder's factory (SetDataManagerFactory): a catalog data manager on the
// catalog folder with the process's local operations.
CDataManager* MakeCatalogDataManager(const WCHAR* catalogPath, int option);

class CCatalogDataManager : public CDataManager
{
public:
    explicit CCatalogDataManager(const CatalogDataManagerOptions& options);
    ~CCatalogDataManager() override;

    static void SetCatalogFailureReporter(CatalogFailureReporter reporter);
    static void SetFileOperationNotice(FileOperationNotice notice);

    // 1 when the catalog is open (also when it was connected already, 622),
    // else 0.
    int OpenCatalog();
    bool IsCatalogOpen() const { return catalogOpened.load(std::memory_order_acquire) != 0; }
    // The access object, made on first request (null only when it cannot be
    // made); the catalog is opened on the way.
    CCatalogAccess* GetCatalogAccess();
    // What the metadata handler binds to: the catalog once it is open (its
    // field definitions, lists and file types), else the item model's.
    IMetadataCatalog* GetMetadataCatalog() override;
    // The value kept with each list thumbnail; this program has no source for it.
    int GetColourSettingsStamp() const { return 0; }

    // The entry of a catalogued asset (an empty handle when the asset or its
    // folder is unknown).
    DirEntryRefCountPtr GetDirEntryForAssetID(INT64 assetID);
    // The entry of a file or folder of a folder root that may be unmounted
    // (the exclusion lists and drive warnings show such folders).
    DirEntryRefCountPtr GetDirEntryForFileInFolder(const WCHAR* path, INT64 rootID);

    // ---- changes made by the program ----------------------------------------------------
    // An item was moved or renamed: the folder records follow it and, when
    // notifyHost is set, every frame is told (host callback 2). Answers 1.
    int NotifyItemMoved(const DirEntryRefCountPtr& entry, const WCHAR* oldPath, const WCHAR* newPath, DWORD value,
                        BOOL notifyHost);
    // An item is gone: with updateCatalog its catalog folder (a folder) and
    // its asset record (deleted with deleteMode) go; the cached entries
    // below its path are dropped into `table` (a table of its own when
    // null) and, with notifyHost, every frame is told (host callback 1).
    // Answers 1.
    int RemoveEntry(const DirEntryRefCountPtr& entry, BOOL updateCatalog, BOOL notifyHost, int deleteMode,
                    CDirRefTable* table);
    BOOL RemoveFromCatalog(const DirEntryRefCountPtr& entry, const CatalogRemoval& how) override;
    // Runs a file operation on the calling thread through its target entry's
    // folder: the host's begin and end hooks around a move, the caller's
    // steps, then the target's code told to the user by the table of codes
    // above. 1 when the target answered 0, else 0; `result` (when given)
    // takes the code, -1 without a target.
    int RunFileOperation(CFileOperation& job, const FileOperationSteps& steps, int* result);

    // ---- the item model's catalog calls ------------------------------------------------
    BOOL GetCatalogFolder(INT64 rootId, INT64 parentId, const WCHAR* name, BOOL create, BYTE exclusion,
                          CEntryFolderRec& out) override;
    BOOL ReadCatalogFolder(INT64 folderId, CEntryFolderRec& out) override;
    BOOL WriteCatalogFolder(const CEntryFolderRec& record) override;
    BOOL SetCatalogFolderExclusion(INT64 folderId, BYTE state) override;
    BOOL FindCatalogRoot(CEntryFolderRootRec& record) override;
    BOOL AddCatalogRoot(CEntryFolderRootRec& record) override;
    BOOL EditCatalogRoot(const CEntryFolderRootRec& record) override;
    BOOL GetCatalogRootByID(INT64 rootId, CEntryFolderRootRec& out) override;
    // The catalogued discs ("ShelfDisc" roots) of the offline media: listed,
    // removed by their path (their name) and renamed.
    BOOL GetCatalogRootsOfType(const WCHAR* rootType, std::vector<CEntryFolderRootRec>& out) override;
    BOOL RemoveOfflineDisc(const WCHAR* path) override;
    BOOL RenameOfflineDisc(const WCHAR* oldName, const WCHAR* newName) override;
    // The catalog's folder records right below a folder, in catalog order.
    BOOL GetCatalogChildFolders(INT64 folderId, std::vector<CEntryFolderRec>& out) override;
    // The file type whose extension list holds the extension (a leading "."
    // on either side is ignored; no case); 0 when none.
    INT64 FindFileTypeID(const WCHAR* extension) override;
    // A new file type with the field sets of the catalog's own "Other file" type.
    INT64 AddFileType(const WCHAR* name, const WCHAR* extension) override;
    INT64 CopyCatalogAsset(INT64 sourceAssetId, INT64 folderId, const WCHAR* name) override;
    BOOL DeleteCatalogThumbnails(INT64 assetId) override;
    INT64 FindCatalogAssetID(const DirEntryRefCountPtr& entry, int mode) override;
    // An asset's row read, written and looked up (src/CatalogAssetRows.cpp).
    BOOL FetchAssetRow(CEntryAssetRec& row, const DWORD mask[2], const std::vector<INT64>& fieldIds) override;
    BOOL UpdateAssetRow(CEntryAssetRec& row, BOOL addIfMissing, BOOL replaceMetadata) override;
    BOOL GetLookupListItemInfo(INT64 itemId, CMetaLookupItemRec& out) override;
    BOOL LookUpAssetID(INT64 folderId, const WCHAR* name, INT64* assetId, BOOL* found) override;
    BOOL SetCategorySortOrder(INT64 categoryId, INT64 assetId, int position) override;
    BOOL GetCategoryStatusList(const INT64* assetIds, int count, std::vector<CategoryStatus>& out) override;
    BOOL SetEntryCategory(const DirEntryRefCountPtr& entry, INT64 categoryId, BOOL assign) override;
    BOOL HasCatalog() override;
    // The rows of a list in one request (src/CatalogAssetRows.cpp); the
    // caller holds their assets' locks.
    BOOL GetAssetInfo(CEntryAssetRec** records, int count, DWORD flags) override;
    BOOL GetAssetInfo(CEntryAssetRec** records, int count, ULONGLONG fieldMask,
                      const std::vector<INT64>& fieldIds) override;
    // A criteria or full-text search on the request service (src/CatalogAssetRows.cpp).
    BOOL StartCatalogSearch(const CatalogSearch& search, CatalogBatchCallback callback, void* context) override;
    BOOL GetTaggedAssetRows(const DWORD mask[2], const std::vector<INT64>& fieldIds, CatalogAssetRows& out) override;
    // The rows the catalog marks as newer than their files (the offline-edit
    // list), with their folder paths.
    BOOL GetOfflineEditRows(const DWORD mask[2], const std::vector<INT64>& fieldIds, CatalogAssetRows& out) override;
    // The rows of a catalog folder's files, each with the folder's full path.
    BOOL GetCatalogFolderAssetRows(INT64 folderId, const DWORD mask[2], const std::vector<INT64>& fieldIds,
                                   CatalogAssetRows& out) override;
    BOOL GetCategoryAssetRows(INT64 categoryId, const DWORD mask[2], const std::vector<INT64>& fieldIds,
                              CatalogAssetRows& out, std::vector<int>& positions) override;
    BOOL GetScanInfo(CEntryAssetRec& row, const DWORD mask[2], const std::vector<INT64>& fieldIds,
                     const CatalogScanCheck& check, WORD* result) override;
    BOOL GetCatalogThumbnail(INT64 assetID, INT64 folderID, const WCHAR* name, int definition,
                             CDIBPtr& out) override;
    BOOL StoreCatalogThumbnails(INT64 assetID, const CDIBPtr& preview, BYTE flag,
                                const CDIBPtr& listThumbnail) override;

protected:
    // The catalog folder of the folder holding an entry (0 when it has none;
    // made when create is set).
    virtual INT64 EntryFolderID(const DirEntryRefCountPtr& entry, BOOL create);

private:
    // The access object without opening the catalog (made under the lock).
    CCatalogAccess* Access();
    // The access object once the catalog is open, else null: the item
    // model's calls answer as without a catalog.
    CCatalogAccess* OpenAccess();

    CatalogDataManagerOptions options;
    CRITICAL_SECTION lock;
    std::atomic<int> catalogOpened{0};
    std::unique_ptr<CCatalogAccess> access;
    std::unique_ptr<CCatalogMetadataSource> metadataSource;
};
