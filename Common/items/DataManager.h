// The data manager of one open catalog, as far as the item model needs it.
//
// Every entry, folder and asset belongs to one CDataManager. The catalog,
// the folder factory and the metadata subsystem attach to it later; today it
// carries what the entries call on:
//  - the entry cache of handed-out entries with the last-reference hook
//    (OnEntryUnreferenced drops the cached handle, deleting the entry);
//  - GetDirEntry by path, which makes or finds the cached entry;
//  - the option it was created with (GetCatalogFlag), the number-aware name
//    ordering switch, the metadata handler;
//  - the three per-extension icon caches under one lock;
//  - the icon maker that turns an icon file into an icon handle (none until
//    the window layer installs one).
// Its operations are virtual so that the folder factory's data manager can
// take them over.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/items/AssetRecord.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Common/items/VirtualFolder.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Types.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CDIBPtr;
class CDirEntry;
class CDirRefTable;
class CFolderFactory;
class COnlineServices;
class CRootInfo;
class CIDirEntryRefCountPtr;
struct CEntryFolderRec;
struct CEntryFolderRootRec;
struct ItemIDListHolder;
struct CMetaLookupItemRec;
class CMetadataHandler;
class COriginalsController;
class IMetadataCatalog;

// What the catalog checks of a file in a catalog scan besides its date.
struct CatalogScanCheck
{
    int checkThumbnails = 0;     // the stored thumbnails are looked at
    int checkFirstThumbnail = 0; // the preview first
    int requireExifScanned = 0;  // a file whose EXIF was never read is scanned again
    int requireEmbeddedData = 0; // a file whose own metadata was never read is scanned again
    int thumbWidth = 0;
    int thumbHeight = 0;
    int thumbnailKind = 0;
    int rotationApplied = 0;
};

// The catalog's answer bits of a catalog scan.
enum : WORD
{
    CATALOG_SCAN_AGAIN = 0x1,              // the file must be scanned again
    CATALOG_SCAN_NOT_CATALOGUED = 0x2,     // no row of that folder and name
    CATALOG_SCAN_NO_PLACE = 0x4,           // no folder id or no name
    CATALOG_SCAN_THUMB2_NOT_EXACT = 0x10,  // the stored list thumbnail is to be taken
    CATALOG_SCAN_THUMB1_TOO_SMALL = 0x20,  // the stored preview is too small
    CATALOG_SCAN_THUMB1_EMBEDDED = 0x40,   // the stored preview came from the file's own preview
    CATALOG_SCAN_THUMB2_EMBEDDED = 0x80,   // so did the list thumbnail
};

class CBrowseParam;
class CSingleSearchParam;

// A batch of a catalog search: the status (513 for rows), the search's
// progress in percent, the rows (the callback may take them) and whether it
// is the last batch. Runs on a thread of the catalog's request service.
using CatalogBatchCallback = int (*)(void* context, int status, int percent, CatalogAssetRows& rows, BOOL last);
enum : int
{
    CATALOG_QUERY_DONE = 513, // a batch of rows
};
// The columns every catalog browse asks for (low and high AssetColumn words;
// FullPath among them), and the high word a list of the offline-edit files
// asks for instead.
constexpr DWORD kCatalogBrowseColumns = 0x40208407;
constexpr DWORD kCatalogBrowseColumns2 = 0x18b;
constexpr DWORD kOfflineEditColumns2 = 0xb;

// The criteria of a catalog search as plain values, as the catalog's
// asset-list search takes them (every list may be empty).
struct CatalogSearchCriteria
{
    CWideString nameMask;                     // words a file name holds ("*" and "?" wildcards)
    std::vector<DirEntryRefCountPtr> folders; // the scope
    std::vector<INT64> categoryIds;
    struct DateRange
    {
        FILETIME start{};
        FILETIME end{};
    };
    std::vector<DateRange> dateRanges;
    INT64 dateFieldId = 0; // the field the date ranges apply to (the request's query value)
    struct Condition
    {
        int field = 0;      // a field id
        int comparison = 0; // the catalog's operator (1 equals ... 11 exactly one)
        CWideString value;
        FILETIME first{};  // a date condition's bounds; zero: none
        FILETIME second{};
    };
    std::vector<Condition> conditions;
    struct Activity
    {
        int activity = 0; // the activity id
        FILETIME from{};  // its year and month
    };
    std::vector<Activity> activities;
    std::vector<CWideString> keywords; // the word search's words (flag 0x10 runs it)
    INT64 keywordTextField = 0;        // a text field the words are looked for in (query argument 1)
    INT64 keywordLookupField = 0;      // a lookup field whose items they name (query argument 2)
    std::vector<INT64> assetIds;       // only these assets; none: any asset
    WORD flags = 0;                    // the catalog's search flags
    CWideString fullText;              // mode 1: the text ...
    int textOption = 0;                // ... and its option
};

// One catalog search: the criteria of a browse request or of one search of
// a multi-search, and the columns (AssetColumn bits, FullPath among them)
// and field values each row is to carry.
struct CatalogSearch
{
    int mode = 0; // 0 criteria, 1 full text
    const CBrowseParam* request = nullptr;
    const CSingleSearchParam* single = nullptr;
    bool streamed = false; // the text, keywords and asset ids count only then
    DWORD mask[2] = {0, 0};
    std::vector<INT64> fieldIds;
    // What the catalog searches for, taken from the request or the single
    // search by FillCatalogSearchCriteria.
    CatalogSearchCriteria criteria;
};

// Fills search.criteria from its request (or its single search, which wins):
// a search that does not stream drops the text, the keywords, the asset ids
// and both query arguments.
void FillCatalogSearchCriteria(CatalogSearch& search);

// Makes an icon handle from an icon file of the icon theme; the window layer
// installs one. Returns null when it cannot.
using IconMaker = HICON (*)(const WCHAR* iconFile, int size);
// Destroys an icon made by the icon maker.
using IconDestroyer = void (*)(HICON icon);

class CDataManager
{
public:
    CDataManager(const WCHAR* catalogPath, int option);
    virtual ~CDataManager();
    CDataManager(const CDataManager&) = delete;
    CDataManager& operator=(const CDataManager&) = delete;

    // Starts the folder factory with its fixed roots; from then on every
    // entry request goes through it.
    virtual BOOL Initialize();
    // The folder factory; null before Initialize.
    CFolderFactory* GetFolderFactory() const { return folderFactory.get(); }
    // The online storage service's objects, made and started by Initialize
    // right after the folder factory (OnlineServices.h); null before.
    COnlineServices* GetOnlineServices() const { return onlineServices.get(); }

    int GetCatalogFlag() const { return catalogFlag; }
    const CWideString& GetCatalogPath() const { return catalogPath; }

    BOOL UseLogicalNameOrder() const { return logicalNames; }
    void SetUseLogicalNameOrder(BOOL on) { logicalNames = on; }
    // Whether scans make full thumbnails for the pictures whose quick one
    // was not good enough (on unless switched off).
    BOOL GetThumbnailOption() const { return thumbnailOption; }
    void SetThumbnailOption(BOOL on) { thumbnailOption = on; }
    // Whether camera files without develop settings may show the preview
    // embedded in them (off unless switched on).
    BOOL GetEmbeddedPreviewOption() const { return embeddedPreviewOption; }
    void SetEmbeddedPreviewOption(BOOL on) { embeddedPreviewOption = on; }
    // A scan found that the entry's metadata changed; the catalog takes it
    // from here (nothing to do without one).
    virtual void OnEntryMetadataChanged(const DirEntryRefCountPtr& entry) { (void)entry; }
    // The own metadata of a file was read from it (nothing to do without a
    // catalog).
    virtual void OnOwnMetadataRead(const DirEntryRefCountPtr& entry) { (void)entry; }
    // A file's own metadata names its categories (category-assignment XML,
    // UTF-8); the catalog assigns them.
    virtual void OnCategoryAssignment(const DirEntryRefCountPtr& entry, const char* xml)
    {
        (void)entry;
        (void)xml;
    }

    // The metadata handler, made and bound to the catalog on first use
    // (under the manager's lock), with the metadata kinds of the plug-in
    // manager's decoders.
    CMetadataHandler* GetMetadataHandler();
    // The originals controller (where pictures edited in place keep their
    // originals), made on first use under the manager's lock by the maker
    // the program installs (SetOriginalsControllerMaker); null without one.
    COriginalsController* GetOriginalsController();
    // What the metadata handler binds its fields to: the catalog's access
    // object once there is a catalog; until then the field definitions of a
    // new catalog held in memory (owned by the manager).
    virtual IMetadataCatalog* GetMetadataCatalog();

    // The entry for a full path, made on first request and cached until its
    // last outside handle goes; an empty handle when the path is empty.
    virtual DirEntryRefCountPtr GetDirEntry(const WCHAR* path, const DirEntryRefCountPtr& parent = {});
    // The entry of a found file below a parent (the folder factory's
    // listing step), and the same as a private entry.
    DirEntryRefCountPtr GetDirEntryFromFindData(CRootInfo* record, const WIN32_FIND_DATAW& findData,
                                                const DirEntryRefCountPtr& parent);
    DirEntryRefCountPtr GetPrivateDirEntryFromFindData(CRootInfo* record, const WIN32_FIND_DATAW& findData,
                                                       const DirEntryRefCountPtr& parent);
    // The folder factory's record of a known root (null: none yet), whether
    // a path is known to it, and an interface handle of a path's entry.
    CRootInfo* FindRootRecord(const WCHAR* rootPath);
    BOOL IsKnownFolderPath(const WCHAR* path);
    CIDirEntryRefCountPtr GetInterfaceEntry(const WCHAR* path, DWORD flags);
    // The fixed root of that index (CFolderFactory::FixedRoot); empty
    // without a folder factory.
    DirEntryRefCountPtr GetFixedRoot(int index);
    // Every private archive folder lets go of its archive and password.
    void ResetPrivateFolders();
    // The last-reference hook: drops the cache's handle of the entry (same
    // path and unique id). Runs inside DirEntryLock.
    virtual void OnEntryUnreferenced(CDirEntry* entry);
    // Whether the manager is alive (made and not yet destroyed); entries
    // that outlive theirs (a folder tree's nodes, a list's copies) ask before
    // they call it.
    static bool IsLive(const CDataManager* manager);
    // Number of entries the cache holds.
    int GetCachedEntryCount() const;
    // An entry whose file was renamed on disc takes the new name and path,
    // and the caches hand it out by the new path from now on (and their
    // entries below a renamed folder theirs): GetDirEntry(newPath) gives
    // this entry, no second one. CDirEntry::Rename alone renames the entry
    // but leaves it cached under the old path.
    void RenameEntry(const DirEntryRefCountPtr& entry, const WCHAR* newName, const WCHAR* newPath);

    // The folder object of a container entry (the folder factory's); an
    // empty handle when there is none, as without a folder factory.
    virtual CVirtualFolderPtr GetFolderForEntry(const WCHAR* rootPath, const WCHAR* relativePath,
                                                const DirEntryRefCountPtr& parent, BOOL isArchive, int kind,
                                                const DirEntryRefCountPtr& owner);

    // ---- catalog access of the folder objects (FALSE without a catalog) ----
    // The folder record of (root id, parent folder id, name), added when
    // create is set (with the given exclusion state).
    virtual BOOL GetCatalogFolder(INT64 rootId, INT64 parentId, const WCHAR* name, BOOL create, BYTE exclusion,
                                  CEntryFolderRec& out);
    virtual BOOL ReadCatalogFolder(INT64 folderId, CEntryFolderRec& out);
    virtual BOOL WriteCatalogFolder(const CEntryFolderRec& record);
    virtual BOOL SetCatalogFolderExclusion(INT64 folderId, BYTE state);
    // Volume records: looked up by root type and disc id; added (the id is
    // set); updated; read by id.
    virtual BOOL FindCatalogRoot(CEntryFolderRootRec& record);
    virtual BOOL AddCatalogRoot(CEntryFolderRootRec& record);
    virtual BOOL EditCatalogRoot(const CEntryFolderRootRec& record);
    virtual BOOL GetCatalogRootByID(INT64 rootId, CEntryFolderRootRec& out);
    // File types: the id of the type whose extension list holds the
    // extension (0 when none); a new type with the two default field sets
    // (its id, 0 when it cannot be added).
    virtual INT64 FindFileTypeID(const WCHAR* extension);
    virtual INT64 AddFileType(const WCHAR* name, const WCHAR* extension);
    // Removes an item's file from the catalog: its record goes (with the
    // folder record it leaves empty, when asked) and the frames are told.
    // FALSE without a catalog, which the catalog's data manager brings.
    struct CatalogRemoval
    {
        int deleteRecord = 1;
        int deleteEmptiedFolder = 1;
        int tellFrames = 1;
        int reserved = 0;
    };
    virtual BOOL RemoveFromCatalog(const DirEntryRefCountPtr& entry, const CatalogRemoval& how);
    // Copies an asset's catalog record to a new asset of a folder under a
    // name (a file copied or extracted keeps its catalog data); the new id, 0
    // when it was not copied. 0 without a catalog.
    virtual INT64 CopyCatalogAsset(INT64 sourceAssetId, INT64 folderId, const WCHAR* name);
    // Removes the thumbnails the catalog stores for an asset; FALSE without a
    // catalog.
    virtual BOOL DeleteCatalogThumbnails(INT64 assetId);
    // The entry's catalog asset ID: mode 0 the ID it holds, 1 looked up in
    // the catalog, 2 looked up and added when missing. Without a catalog only
    // the held ID is known.
    virtual INT64 FindCatalogAssetID(const DirEntryRefCountPtr& entry, int mode);
    // A stored thumbnail of a definition (1 the preview, 2 the list
    // thumbnail), by asset ID or, for asset 0, by folder ID and file name;
    // FALSE (out untouched) without one or without a catalog.
    virtual BOOL GetCatalogThumbnail(INT64 assetID, INT64 folderID, const WCHAR* name, int definition,
                                     CDIBPtr& out);
    // Stores the preview (when given) and the list thumbnail of an asset;
    // FALSE without a catalog.
    virtual BOOL StoreCatalogThumbnails(INT64 assetID, const CDIBPtr& preview, BYTE flag,
                                        const CDIBPtr& listThumbnail);
    // The host's exclusion switches for removable and CD-ROM drives (both
    // preset to TRUE).
    virtual void GetMediaExclusion(BOOL& removable, BOOL& cdrom);

    // ---- catalogued discs and folders (FALSE without a catalog) ------------
    // Copies of the catalog's roots of a root type ("ShelfDisc" ...), in
    // catalog order.
    virtual BOOL GetCatalogRootsOfType(const WCHAR* rootType, std::vector<CEntryFolderRootRec>& out);
    // Whether the text names a catalogued disc (a "ShelfDisc" root whose
    // name or system path it is, without regard to case).
    virtual BOOL IsShelfDiscName(const WCHAR* name);
    // Removes a disc's root (found by its path) from the catalog.
    virtual BOOL RemoveOfflineDisc(const WCHAR* path);
    // The disc's root takes the new name and system path.
    virtual BOOL RenameOfflineDisc(const WCHAR* oldName, const WCHAR* newName);
    // The catalog's folder records below a folder.
    virtual BOOL GetCatalogChildFolders(INT64 folderId, std::vector<CEntryFolderRec>& out);
    // The rows of a catalog folder's files, with the columns and values asked
    // for (each row carries its folder's full path).
    virtual BOOL GetCatalogFolderAssetRows(INT64 folderId, const DWORD mask[2], const std::vector<INT64>& fieldIds,
                                           CatalogAssetRows& out);
    // The rows of the files of the catalog's offline-edit list.
    virtual BOOL GetOfflineEditRows(const DWORD mask[2], const std::vector<INT64>& fieldIds, CatalogAssetRows& out);
    // The entries of a catalog folder's files (rows with the columns every
    // list needs), appended to the table; FALSE without a catalog.
    BOOL ListCatalogFolderFiles(INT64 folderId, CDirRefTable& table);

    // ---- forwarded to the folder factory ------------------------------------
    virtual INT64 GetRootIDForFolder(const WCHAR* rootPath, const WCHAR* relativePath, const ItemIDListHolder* list,
                                     int folderKind, BOOL create, int* onNtfs);
    virtual void OnExclusionChanged(const WCHAR* rootPath, const WCHAR* relativePath, BOOL exclude);
    // The synchronous one-folder browse of the browse-and-scan manager; 0
    // until one is attached.
    virtual int BrowseFolder(DirEntryRefCountPtr entry, CDirRefTable* table, void* filter, DWORD flags);

    // Fills the catalog records in one request; FALSE without a catalog.
    virtual BOOL GetAssetInfo(CEntryAssetRec** records, int count, DWORD flags);
    // Fills the fields of the mask (the catalog's 64-bit field mask) and the
    // custom fields of the identifiers in every record, in one request; null
    // records are skipped. FALSE without a catalog.
    virtual BOOL GetAssetInfo(CEntryAssetRec** records, int count, ULONGLONG fieldMask,
                              const std::vector<INT64>& fieldIds);

    // ---- an asset's catalog row (FALSE without a catalog) ------------------------
    // Reads the columns of the mask (two words of AssetColumn bits) and the
    // values of the field ids into the row, found by its asset id or else by
    // its folder id and name; the columns read join the row's known mask.
    virtual BOOL FetchAssetRow(CEntryAssetRec& row, const DWORD mask[2], const std::vector<INT64>& fieldIds);
    // Writes the row's dirty columns and changed field values, found as
    // above. A missing row is added (its new id set in the row) only with
    // addIfMissing and when the row has a folder id, a file-type id and a
    // name; replaceMetadata drops the scanned metadata and the EXIF date
    // first. The caller clears the dirty mask on success.
    virtual BOOL UpdateAssetRow(CEntryAssetRec& row, BOOL addIfMissing, BOOL replaceMetadata);
    // The asset id of a file by folder and name; found says whether there is
    // a row.
    virtual BOOL LookUpAssetID(INT64 folderId, const WCHAR* name, INT64* assetId, BOOL* found);
    // The catalog's record of a lookup-list item by its id (its list, key
    // and text).
    virtual BOOL GetLookupListItemInfo(INT64 itemId, CMetaLookupItemRec& out);
    // The position of an asset among the items of a category.
    virtual BOOL SetCategorySortOrder(INT64 categoryId, INT64 assetId, int position);
    // The categories that hold some (status 1) or all (status 2) of the
    // assets, each category once.
    struct CategoryStatus
    {
        INT64 categoryId = 0;
        int status = 0;
    };
    virtual BOOL GetCategoryStatusList(const INT64* assetIds, int count, std::vector<CategoryStatus>& out);
    // Puts the entry's file into the category (its row added when missing)
    // or takes it out; FALSE without a catalog or when the catalog refuses.
    virtual BOOL SetEntryCategory(const DirEntryRefCountPtr& entry, INT64 categoryId, BOOL assign);
    // Starts a search (search.criteria, or search.criteria.fullText in mode
    // 1) on the catalog's request service; its batches of rows, each row
    // with its folder's full path, come to the callback on the service's
    // thread, the last one with last set; a callback answering 1 ends the
    // search. FALSE (and no call) when it cannot start.
    virtual BOOL StartCatalogSearch(const CatalogSearch& search, CatalogBatchCallback callback, void* context);
    // The rows of the tagged files, and of the files of a category with
    // their positions in it, with the columns and values asked for.
    virtual BOOL GetTaggedAssetRows(const DWORD mask[2], const std::vector<INT64>& fieldIds, CatalogAssetRows& out);
    virtual BOOL GetCategoryAssetRows(INT64 categoryId, const DWORD mask[2], const std::vector<INT64>& fieldIds,
                                      CatalogAssetRows& out, std::vector<int>& positions);
    // The entry of a row of a query (its folder path and name), its asset
    // merged with the row; empty for a name that is no plain file name ("",
    // ".", ".." or one holding "/"), which would leave the row's folder.
    DirEntryRefCountPtr GetDirEntryForAssetRow(const CEntryAssetRec& row);
    // Whether a catalog answers the row calls (the catalog scan compares
    // files with their rows only then).
    virtual BOOL HasCatalog();
    // Compares a file with its row: the row holds the folder id, the name
    // and the file's last-write time (FTMODIFIED); the catalog reads the
    // columns of the mask into it and answers CATALOG_SCAN_ bits in result.
    virtual BOOL GetScanInfo(CEntryAssetRec& row, const DWORD mask[2], const std::vector<INT64>& fieldIds,
                             const CatalogScanCheck& check, WORD* result);

    // Whether the display of the path's extension is suppressed.
    virtual bool IsExtensionHidden(const WCHAR* path);
    void SetHideKnownExtensions(bool hide) { hideKnownExtensions = hide; }

    // Per-extension icon caches (extension with its dot). The icons belong
    // to the caches.
    HICON LookupIcon(const WCHAR* extension, bool large);
    // Stores the icon unless one is there already; returns the stored one
    // (the given icon is destroyed when it lost).
    HICON StoreIcon(const WCHAR* extension, bool large, HICON icon);
    int LookupIconIndex(const WCHAR* extension);
    void StoreIconIndex(const WCHAR* extension, int index);

    static void SetIconMaker(IconMaker maker, IconDestroyer destroyer);
    static HICON MakeIcon(const WCHAR* iconFile, int size);
    static void DestroyIconHandle(HICON icon);

private:
    CWideString catalogPath;
    int catalogFlag;
    BOOL logicalNames = TRUE;
    BOOL thumbnailOption = TRUE;
    BOOL embeddedPreviewOption = FALSE;
    bool hideKnownExtensions = false;
    std::unique_ptr<IMetadataCatalog> standardCatalog;
    std::unique_ptr<CMetadataHandler> metadataHandler;
    std::unique_ptr<COriginalsController> originalsController;
    CRITICAL_SECTION managerLock;
    CRITICAL_SECTION iconCacheLock;
    std::map<std::u16string, HICON> largeIcons;
    std::map<std::u16string, HICON> smallIcons;
    std::map<std::u16string, int> iconIndexes;
    // Guarded by DirEntryLock.
    std::map<std::u16string, DirEntryRefCountPtr> entryCache;
    std::unique_ptr<CFolderFactory> folderFactory;
    std::unique_ptr<COnlineServices> onlineServices;
};
