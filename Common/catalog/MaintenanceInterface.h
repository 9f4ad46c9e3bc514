// CDBMaintenanceInterface: work on a catalog as a whole. Export to a catalog
// XML document or a copy of the tables and import from either, conversion
// of older catalogs (through the converters registered for their kinds),
// version upgrade, optimisation, orphan checks and removal, rebinding of a
// moved special folder, unused word removal; and the catalog side of
// backup and restore (src/BackupInterface.cpp).
//
// Paths are native ("/"-separated). The root of a path is the mount point
// of its volume (without its final "/", except "/" itself); a path on a
// network mount is taken in its remote form "//server/share/rest", whose
// root is "//server". Root names compare exactly.
//
// Long operations take a result queue (may be null): progress reports go
// through it, and unless a method says otherwise it receives a final
// report (no payload, 513 or the failure code, 100). A queue that stops
// accepting cancels the operation (1059).
//
//     CDBMaintenanceInterface* maintenance = connection.GetMaintenanceInterface();
//     int status = maintenance->OptimizeDB(CDBMaintenanceInterface::OPTIMIZE_PACK, queue);
#pragma once

#include "Common/catalog/Collections.h"
#include "Common/catalog/InterfaceBase.h"
#include "Common/catalog/QueryResultQueue.h"
#include "Common/catalog/Records.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDBConnectionCore;
class CDBAssetTable;
class CDBBackupAssetTable;
struct CDBAssetRec;

// A batch of orphan-check records, as a result-queue payload.
class CDBOrphanCheckBatch : public CQueryPayload, public CollectionClass<CDBOrphanAssetCheckRec>
{
};

// A batch of backup records, as a result-queue payload.
class CDBBackupAssetBatch : public CQueryPayload, public RecordVector<CDBBackupAssetRec>
{
};

// ---- converters of older catalogs ----------------------------------------------------------

// Base of the converters of older catalog formats, one class per format,
// made for one call on the connection core of the target catalog (in the
// exclusive access mode).
class CDBConverterBase
{
public:
    struct Options
    {
        CDBConnectionCore* core = nullptr;
        std::string sourcePath;
        std::string secondPath; // kind 2 only
        DWORD flags = 0;
        bool variant = false;   // kind 7 on the converter of kinds 6 and 7
        CDBConverterIDs* ids = nullptr;
        CQueryResultQueue* queue = nullptr;
        int value = 0;          // a ShelfDisc conversion's value
        // Texts the converter adds, in order, about what it met (none when
        // the caller keeps no list).
        std::vector<CString>* messages = nullptr;
    };
    explicit CDBConverterBase(Options options) : options(std::move(options)) {}
    virtual ~CDBConverterBase() = default;
    // Converts the source catalog into the connected one; a catalog status.
    virtual int Run() = 0;
    // Reads only the source catalog's folder roots (the caller owns them).
    virtual int GetFolderRoots(RecordVector<CDBFolderRootRec>* roots) = 0;
    // Converts the catalog of the ShelfDisc at discPath into the connected
    // one (the oldest format's converter does this; the others answer 1042),
    // adding the folder roots it makes to rootMap.
    virtual int ConvertDisc(const CString& discPath, const CString& target, TextIDMap* rootMap)
    {
        (void)discPath, (void)target, (void)rootMap;
        return DB_NOT_SUPPORTED;
    }

protected:
    Options options;
};

// Conversion kinds 1 to 14; each converter class serves the kinds its
// format has (1, 2, 3, 4, 5, 8 their own; 6 and 7; 9 and 10; 11 and 12;
// 13 and 14).
enum : int
{
    CONVERT_KIND_FIRST = 1,
    CONVERT_KIND_LAST = 14,
    // The registry key of the converter that converts ShelfDisc catalogs.
    CONVERT_SHELF_DISC = 0,
};
using CDBConverterFactory = std::function<std::unique_ptr<CDBConverterBase>(const CDBConverterBase::Options&)>;
// Registers the converter class of a kind (the other kinds it serves are
// mapped to it by the caller); replaces an earlier registration.
void RegisterCatalogConverter(int kind, CDBConverterFactory factory);
void UnregisterCatalogConverter(int kind);

// ---- the interface --------------------------------------------------------------------------

class CDBMaintenanceInterface : public CDBInterfaceBase
{
public:
    explicit CDBMaintenanceInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}

    enum : int
    {
        EXPORT_XML = 0,
        EXPORT_TABLE_COPY = 1,
        IMPORT_XML = 0,
        IMPORT_CATALOG_FOLDER = 1,
    };
    // OptimizeDB flags.
    enum : int
    {
        OPTIMIZE_REINDEX = 0x1,
        OPTIMIZE_PACK = 0x2,
        OPTIMIZE_COMPRESS = 0x4, // only with OPTIMIZE_PACK
    };
    enum : int
    {
        ORPHAN_BATCH = 50,
    };

    struct ExportRequest
    {
        int kind = EXPORT_XML;
        int value = 0;         // 0: every asset; otherwise the selection's
        int flags = 0;         // XML: categories 1, keywords 2, assets 4; copy: 1 = the selection only
        CString target;        // XML: the file; copy: the folder
        const INT64* selection = nullptr;
        int count = 0;
        CString myDocuments;   // written as "%MyDocuments%"
        CString desktop;       // written as "%Desktop%"
        CQueryResultQueue* queue = nullptr;
    };
    struct ImportRequest
    {
        int kind = IMPORT_XML;
        CString source;        // XML: the file; otherwise the catalog folder
        int value = 0;         // the import mode of the tables
        int flag = 0;          // XML: import options
        CString myDocuments;
        CString desktop;
        TextIDMap* rootMap = nullptr; // root key -> root ID, filled by the import
        CQueryResultQueue* queue = nullptr;
    };
    struct ConvertRequest
    {
        int kind = 0;          // 1 to 14
        CString sourcePath;
        CString secondPath;    // kind 2
        DWORD flags = 0;       // kinds 3 to 8 need some
        CDBConverterIDs* ids = nullptr;
        CQueryResultQueue* queue = nullptr;
        int skipDiscCheck = 0;
        std::vector<CString>* messages = nullptr; // the converter's texts, see CDBConverterBase
    };

    // mode 2; 1030 for another kind or without a target.
    int ExportCatalog(const ExportRequest& request);
    // writes; 1052 for an XML document missing, unreadable or of another
    // version; 1063 for a disc catalog folder.
    int ImportCatalog(const ImportRequest& request);
    // The folder roots the source offers (the vector must own its records).
    int GetImportLocalFolderRootList(int kind, const CString& source, RecordVector<CDBFolderRootRec>* roots);
    int ImportCatalogFromConnection(CDBConnectionCore* other, int value, TextIDMap* rootMap, CQueryResultQueue* queue);
    int ImportCatalogFromCD(const CString& discFolder, const CString& target, int value, CQueryResultQueue* queue);
    // mode 2; 1030 for missing arguments, 1019 for a kind outside 1-14,
    // 1042 for a kind without a registered converter.
    int ConvertDatabase(const ConvertRequest& request);
    int RunCatalogConverter(int kind, const CString& sourcePath, RecordVector<CDBFolderRootRec>* roots);
    // mode 2. The catalog of the ShelfDisc at discPath into this one, by the
    // converter registered as CONVERT_SHELF_DISC (1042 without one), made
    // with the source catalog's path, data and value; 1030 when a path, the
    // root map or data is missing.
    int ConvertShelfDisc(const CString& discPath, const CString& target, TextIDMap* rootMap,
                         const CString& sourcePath, CDBConverterIDs* data, int value);
    // Access mode 3 (1034 otherwise): rewrites "ver.bin" for a catalog up
    // to 1.7.0; 1023 for a newer one.
    int UpgradeDatabase();
    // mode 2; flags above; 1030 for compress without pack.
    int OptimizeDB(int flags, CQueryResultQueue* queue);
    // The assets under the roots: into records, or with a queue in batches
    // of ORPHAN_BATCH (a CollectionClass<CDBOrphanAssetCheckRec> payload,
    // status 0 and the percentage; the last batch with 513).
    int GetOrphanAssetCheckRecMap(const INT64* rootIDs, int rootCount,
                                  CollectionClass<CDBOrphanAssetCheckRec>* records, CQueryResultQueue* queue);
    // mode 2. Assets (missing ones skipped), then folder entries with their
    // folders.
    int RemoveOrphans(const INT64* folderEntries, int entryCount, const INT64* assets, int assetCount);
    // mode 2. The assets below each entry's folder, folder entries and
    // folders kept.
    int RemoveFolderContents(const INT64* folderEntries, int entryCount);
    // The folder of oldPath takes the place of newPath's; nothing (1013)
    // when the catalog does not know oldPath.
    int RebindSpecialFolder(const CString& newPath, const CString& oldPath);
    // The root of the path's volume; its root folder's ID.
    int AddFolderRoot(const CString& path, INT64* rootFolderID);
    bool FindFolderIDByPath(const CString& path, INT64* folderID);
    // Deletes full-text words no asset uses.
    int OptimizeWordTable(CQueryResultQueue* queue);
    int ResetRipInfo(int* count);
    int SetImageTypeMap(const std::map<std::u16string, int>* map);
    int GetDBSize(INT64* value);

    // ---- backup and restore (src/BackupInterface.cpp) ------------------------------

    // Backup option bits (CBackupInfo::options).
    enum : DWORD
    {
        BACKUP_NO_THUMBNAIL_PROGRESS = 0x01,
        BACKUP_ALL_THUMBNAILS = 0x02,
        BACKUP_SHELFDISC_THUMBNAILS = 0x04,
        BACKUP_CATALOG_ONLY = 0x08,
        BACKUP_ARCHIVES = 0x10,
        BACKUP_MEDIA = 0x20,
        BACKUP_IMAGES = 0x40,
        BACKUP_ALL_LOCAL = 0x80,
        BACKUP_ALL_LOCAL_AND_REMOTE = 0x100,
    };
    enum : int
    {
        BACKUP_BATCH = 50,
        BACKUP_COPY_CHUNK = 2048,
    };

    // Not supported here: 1042.
    int GetLastFullBackupInfo(CBackupInfo*) { return DB_NOT_SUPPORTED; }
    int GetLastIncrementalBackupInfo(CBackupInfo*) { return DB_NOT_SUPPORTED; }
    int BackupGenerateBackupRecs() { return DB_NOT_SUPPORTED; }
    int RestoreGenerateRestoreRecs() { return DB_NOT_SUPPORTED; }
    int RestoreAddRec() { return DB_NOT_SUPPORTED; }

    // The BackupAsset work table, from BackupInit to BackupUninit.
    int BackupInit();
    int BackupAddAssetBackupRecs(const CDBBackupAssetRec* records, int count);
    // writes. The asset the table is on into the work table and into batch:
    // its source is its folder's path and NAME, its target
    // "<basePath>BKID_%06d/BKUP_%012d" of backupID and counter (then counted
    // on). With batches set, a batch of BACKUP_BATCH or more goes to the queue
    // with the percentage counter x 100 / total and a new batch begins; 1059
    // when the queue refuses it (the batch is then dropped).
    int BackupAddRec(const CString& basePath, int backupID, int total, int& counter, CDBAssetTable* assets,
                     CDBBackupAssetTable* work, int batches, std::unique_ptr<CDBBackupAssetBatch>& batch,
                     CQueryResultQueue* queue);
    int BackupUninit();
    // The catalog of the work table's assets into target (flags bit 1
    // required), with "ver.bin".
    int BackupCatalog(int flags, const CString& target, CQueryResultQueue* queue);
    // mode 2. The unit's catalog files copied into destination while this
    // exclusive connection holds them; a failed or cancelled copy leaves no
    // target file.
    int BackupCatalog(INT64 unitID, const CString& destination, int skipThumbnails, CQueryResultQueue* queue);
    // 1019 (and nothing else) when the catalog folder has no catalog files.
    int GetBackupSize(CBackupInfo& unit, ULONGLONG* catalogSize, ULONGLONG* thumbnailSize, ULONGLONG* assetSize,
                      int* assetCount);
    // The assets a unit must hold: all with since 0, else those changed or
    // not yet saved by an earlier unit of its backup root; removed: saved
    // earlier and no longer selected.
    int GetBackupAssetIDs(CBackupInfo& unit, const FILETIME& since, CDBIDVector& assetIDs, CDBIDVector& removedIDs);
    int GetBackupAssets(INT64 unitID, std::vector<CBackupAsset>& assets);
    int GetShelfDiscAssetIDs(CDBIDSet& assetIDs);
    int GetBackupList(std::vector<CBackupInfo>& units);
    // A new unit continuing the root of previousUnitID (0: a new root).
    int AddBackupUnit(INT64 previousUnitID, CBackupInfo& unit);
    int RemoveBackupUnit(INT64 unitID);
    int AddBackupAssetInfo(INT64 unitID, const CBackupAsset& saved);
    int AddBackupSpanDiscID(INT64 unitID, INT64 discID);
    // Newest unit first, each asset once; second paths on the volumes as
    // they are mounted now (found by serial).
    int GetRestoreAssets(const CDBIDVector& unitIDs, std::vector<CBackupAsset>& assets);
    // mode 2. The restored catalog folder takes the catalog's place; the old
    // catalog is kept until the new one is in place.
    int RestoreCatalog(const CString& restoredFolder);
    // The restore with progress is not carried out here: 1042.
    int RestoreCatalog(const CString&, int, CQueryResultQueue*) { return DB_NOT_SUPPORTED; }

    // The root text and the path below it of a path (see above); false when
    // the volume layer cannot place it.
    static bool SplitRootPath(const CString& path, CString& rootText, CString& rest);

private:
    int FinalReport(CQueryResultQueue* queue, int status);
    int NeedsExclusive() const;
    int PreviousUnitTime(const CBackupInfo& unit, FILETIME& time);
    // The thumbnail files' share of assetCount assets: definitions x assets /
    // thumbnails x size (0 without thumbnails).
    ULONGLONG ScaledThumbnailSize(std::size_t assetCount, ULONGLONG thumbnailSize);
    int SelectBackupFolders(CBackupInfo& unit, CDBIDVector& folders);
    // root NAME + "/" + folder path + asset NAME, folder paths computed once.
    CString AssetPath(const CDBAssetRec& asset, const std::map<INT64, CString>& rootNames,
                      std::map<INT64, std::pair<INT64, CString>>& folders);
};
