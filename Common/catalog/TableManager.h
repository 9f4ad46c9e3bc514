// CDBTableManager: owns every table object of one catalog connection. It
// creates the tables of a new catalog, opens them in a fixed order, or each
// on its first use (recreating a lost thumbnail, DateInfo, Activity or
// JoinActivityAsset table with a line in the error log), hands them out,
// switches groups of them into and out of optimisation mode, sends change
// notifications and runs the catalog-wide maintenance.
//
// One manager per CDBConnectionCore, used by the thread that holds the
// connection; it has no lock of its own.
#pragma once

#include "Common/catalog/Collections.h"
#include "Common/catalog/Records.h"

#include <memory>
#include <string>
#include <vector>

class CDBConnectionCore;
class CDBUpdateNotif;
class IProgress;
class TextIDMap;
class CXMLVorDatabase;
struct CDBFolderRootRec;
class CDBActivityTable;
class CDBAssetTable;
class CDBAssetTypeTable;
class CDBBackupAssetTable;
class CDBBackupRootTable;
class CDBBackupUnitTable;
class CDBCategoryRootTable;
class CDBCategoryTable;
class CDBConfigTable;
class CDBDateInfoTable;
class CDBFieldSetDefnTable;
class CDBFieldSetFieldTable;
class CDBFieldSetTableTable;
class CDBFileTypeTable;
class CDBFolderRootTable;
class CDBFolderTable;
class CDBFTSSearchWordTable;
class CDBJoinActivityAssetTable;
class CDBJoinAssetFTSSearchWordTable;
class CDBJoinAssetTypeFileTypeTable;
class CDBJoinBackupAssetTable;
class CDBJoinCategoryAssetTable;
class CDBJoinFieldDefnTable;
class CDBJoinFieldSetFileTypeTable;
class CDBJoinSyncDeviceAssetTable;
class CDBLookupListItemTable;
class CDBLookupListTable;
class CDBLookupValueItemTable;
class CDBSyncDeviceTable;
class CDBTableBase;
class CDBThumbDefnTable;
class CDBThumbTable;

// "ver.bin": the catalog's format version.
enum : int
{
    CATALOG_VERSION_MAJOR = 1,
    CATALOG_VERSION_MINOR = 7,
    CATALOG_VERSION_PATCH = 0,
};

class CDBTableManager;

// One table the manager owns. A shared connection leaves the opening of its
// tables to their first use (see OpenAllTables): handing the table out
// (get, ->) opens it then, through the manager.
class CDBManagedTable
{
public:
    bool IsPending() const { return pending; }

protected:
    void OpenPending() const;

    friend class CDBTableManager;
    CDBTableManager* owner = nullptr;
    CDBTableBase* base = nullptr;
    const char* stem = nullptr;
    mutable bool pending = false;
};

template <class T>
class CDBManagedTablePtr : public CDBManagedTable
{
public:
    T* get() const
    {
        if (IsPending())
            OpenPending();
        return table.get();
    }
    T* operator->() const { return get(); }
    // Without opening it: for creating, closing and destroying.
    T* raw() const { return table.get(); }
    void reset()
    {
        pending = false;
        table.reset();
    }

private:
    friend class CDBTableManager;
    std::unique_ptr<T> table;
};

class CDBTableManager
{
public:
    explicit CDBTableManager(CDBConnectionCore* core);
    CDBTableManager(const CDBTableManager&) = delete;
    CDBTableManager& operator=(const CDBTableManager&) = delete;
    virtual ~CDBTableManager();

    // exists = 1 when the configuration table is open or its file exists.
    int CheckConfigExists(int& exists);
    int CreateAllTables();
    int AddDefaultTypes();
    // The files of every table, the first rows and "ver.bin".
    int CreateCatalog();
    // Opens every table in the fixed order. A shared connection (modes 0
    // and 1, no rebuild asked) whose folder holds the data file of every
    // table opens only the configuration table here and leaves each other
    // table to its first use (opened, repaired or recreated there as here;
    // a failure is answered by what needs the table); a missing file makes
    // it open them all here, as the fixed order answers it.
    int OpenAllTables(int flag);
    int CloseAllTables();
    // The tables open now (none opened for it), thumbnail tables included.
    std::vector<CDBTableBase*> OpenTables();
    // Into folder ("/"-terminated; null: the catalog folder); 1014 when the
    // file cannot be written.
    int WriteVersionFile(const char* folder = nullptr);
    int WriteVersionFile(int major, int minor, int patch);
    // The format of the catalog in a folder: 0 current or unknown, 3 for
    // 0.x, 4, 5, 7, 8 for 1.0, 1.2, 1.3, 1.4.
    int ProbeCatalogVersion(const std::string& folder);
    // 1 when the folder's first folder root is named "CD...".
    int IsDiscCatalog(const std::string& folder);

    int StartTableOptimization(int flags);
    int EndTableOptimization(int flags);
    int NotifyChange(DWORD mask, int value);
    CDBUpdateNotif* GetPendingNotification() const { return pending.get(); }

    // ---- catalog-wide runs ---------------------------------------------------
    // Each visits the tables in a fixed order, stops at the first failure
    // (tables already done stay done) and reports through progress (may be
    // null): lines "<operation>,<text>"; a refused report stops with 1059.
    int PackAllTables(int operation, IProgress* progress);
    int CompressAllMemos(int operation, IProgress* progress);
    int ReindexAllTables(int operation, IProgress* progress);
    // The final line of the pack, compress and reindex runs ("<operation>,"
    // and the text that the catalog is optimised).
    int FinishRun(int operation, IProgress* progress);
    int CompactThumbTables(int operation, IProgress* progress);
    // A copy of the catalog into target ("/"-terminated; created with its
    // parents). Selective: only the selection's assets (by asset) with
    // their rows, folders and roots; else everything. "ExportInfo.ini"
    // (the two paths) is written into the folder whatever the outcome.
    int ExportCatalogCopy(int mode, const char* target, const INT64* selection, int count, int selective,
                          const CString& myDocuments, const CString& desktop, IProgress* progress);
    // The backup catalog of the BackupAsset work table's assets in target
    // ("/"-terminated, created): the lists, types, fields, categories
    // (with mode bit 1, without the category root excludedRoot) and
    // thumbnail definitions as they are, devices, backups and words as
    // empty tables, and the saved assets renumbered with their rows, in
    // folders and roots built from their target locations.
    int BackupCatalogTables(const char* target, int mode, INT64 excludedRoot, IProgress* progress);
    // Merges the catalog of another connection table by table, referenced
    // tables first, so that later tables translate their references.
    int MergeCatalog(CDBConnectionCore* other, int mode, const CDBFolderRootRec* mergeRoot, int progressStart,
                     const CString* myDocuments, const CString* desktop, TextIDMap* relocation,
                     IProgress* progress);
    // MergeCatalog from the catalog in sourceFolder (connected exclusively for the
    // run); 1063 for a disc catalog unless allowed.
    int ImportCatalogFromFolder(const CString& sourceFolder, int mode, const CDBFolderRootRec* mergeRoot,
                                const CString* myDocuments, const CString* desktop, TextIDMap* relocation,
                                IProgress* progress, int allowDiscCatalog);

    // Parts of the catalog XML document an export writes.
    enum : int
    {
        XML_CATEGORIES = 0x1,
        XML_KEYWORDS = 0x2,
        XML_ASSETS = 0x4, // with the folder roots they lie in
    };
    // The catalog XML document into fileName (its folder created: 1014 when
    // it cannot be); 1030 without a part or when the file cannot be
    // created; 1059 when cancelled. The document is written beside the file
    // and moved over it only when complete: a cancelled or failed export
    // keeps the earlier file. 1014 when writing fails.
    int ExportCatalogXML(int mode, int flags, const CString& fileName, const INT64* selection, int count,
                         const CString& myDocuments, const CString& desktop, IProgress* progress);
    // Keywords, categories, folder roots (relocation: root key -> root ID,
    // filled by the import) and assets of the document; 1052 for a file
    // that is missing, does not parse or is of another catalog version.
    int ImportCatalogXML(const CString& fileName, int mode, int options, const CString& myDocuments,
                         const CString& desktop, TextIDMap* relocation, IProgress* progress);
    // The document's "Local" folder roots (the caller owns the records); 1052 as above.
    int GetXMLImportFolderRoots(const CString& fileName, std::vector<CDBFolderRootRec*>& roots);

    // The catalog field of the keywords (display name: text 22654), looked up
    // once per catalog connection.
    int GetKeywordFieldID(INT64& fieldID);

    // The thumbnail tables and definitions (read, and the tables opened, on
    // their first use when the connection left them to it).
    CDBThumbTable* GetThumbTable(INT64 definitionID);
    CollectionClass<CDBThumbTable>& GetThumbTables();
    CollectionClass<CDBThumbDefnRec>& GetThumbDefinitions();

    CDBAssetTable* GetAssetTable() const { return asset.get(); }
    CDBCategoryTable* GetCategoryTable() const { return category.get(); }
    CDBCategoryRootTable* GetCategoryRootTable() const { return categoryRoot.get(); }
    CDBConfigTable* GetConfigTable() const { return config.get(); }
    CDBBackupAssetTable* GetBackupAssetTable() const { return backupAsset.get(); }
    CDBSyncDeviceTable* GetSyncDeviceTable() const { return syncDevice.get(); }
    CDBJoinSyncDeviceAssetTable* GetJoinSyncDeviceAssetTable() const { return joinSyncDeviceAsset.get(); }
    CDBFieldSetDefnTable* GetFieldSetDefnTable() const { return fieldSetDefn.get(); }
    CDBFieldSetFieldTable* GetFieldSetFieldTable() const { return fieldSetField.get(); }
    CDBFieldSetTableTable* GetFieldSetTableTable() const { return fieldSetTable.get(); }
    CDBFileTypeTable* GetFileTypeTable() const { return fileType.get(); }
    CDBAssetTypeTable* GetAssetTypeTable() const { return assetType.get(); }
    CDBJoinAssetTypeFileTypeTable* GetJoinAssetTypeFileTypeTable() const { return joinAssetTypeFileType.get(); }
    CDBFolderTable* GetFolderTable() const { return folder.get(); }
    CDBFolderRootTable* GetFolderRootTable() const { return folderRoot.get(); }
    CDBJoinCategoryAssetTable* GetJoinCategoryAssetTable() const { return joinCategoryAsset.get(); }
    CDBJoinFieldDefnTable* GetJoinFieldDefnTable() const { return joinFieldDefn.get(); }
    CDBJoinFieldSetFileTypeTable* GetJoinFieldSetFileTypeTable() const { return joinFieldSetFileType.get(); }
    CDBLookupListTable* GetLookupListTable() const { return lookupList.get(); }
    CDBLookupListItemTable* GetLookupListItemTable() const { return lookupListItem.get(); }
    CDBLookupValueItemTable* GetLookupValueItemTable() const { return lookupValueItem.get(); }
    CDBThumbDefnTable* GetThumbDefnTable();
    CDBDateInfoTable* GetDateInfoTable() const { return dateInfo.get(); }
    CDBActivityTable* GetActivityTable() const { return activity.get(); }
    CDBJoinActivityAssetTable* GetJoinActivityAssetTable() const { return joinActivityAsset.get(); }
    CDBBackupRootTable* GetBackupRootTable() const { return backupRoot.get(); }
    CDBBackupUnitTable* GetBackupUnitTable() const { return backupUnit.get(); }
    CDBJoinBackupAssetTable* GetJoinBackupAssetTable() const { return joinBackupAsset.get(); }
    CDBFTSSearchWordTable* GetFTSWordTable() const { return ftsWord.get(); }
    CDBJoinAssetFTSSearchWordTable* GetJoinAssetFTSWordTable() const { return joinAssetFTSWord.get(); }

    CDBConnectionCore* GetCore() const { return core; }

private:
    friend class CDBManagedTable;
    template <class T>
    void Own(CDBManagedTablePtr<T>& slot, std::unique_ptr<T> table);
    // Every table the manager owns but the temporary one, in the fixed order of opening.
    std::vector<CDBManagedTable*> Slots();
    // Whether the catalog folder holds the data file of every table OpenAllTables opens.
    bool EveryTableFileThere();
    // The opening a table's first use does, as OpenAllTables would have; its status.
    int OpenOnFirstUse(CDBTableBase* table);
    void OpenThumbsOnFirstUse();
    // The tables of the optimisation groups named by the flags, in order.
    std::vector<CDBTableBase*> OptimizationGroups(int flags) const;
    int OpenOrRecreate(CDBTableBase* table, int flag, const char* message, bool& recreated);
    int OpenThumbTables(int flag);
    // OpenAllTables opening every table now.
    int OpenEveryTable(int flag);
    int ReadCatalogDocument(const CString& fileName, std::unique_ptr<CXMLVorDatabase>& document);
    void LogLost(const char* message, const char* alias);

    CDBConnectionCore* core;
    CDBManagedTablePtr<CDBCategoryTable> category;
    CDBManagedTablePtr<CDBCategoryRootTable> categoryRoot;
    CDBManagedTablePtr<CDBAssetTable> asset;
    CDBManagedTablePtr<CDBFolderTable> folder;
    CDBManagedTablePtr<CDBFolderRootTable> folderRoot;
    CollectionClass<CDBThumbTable> thumbTables;
    CDBManagedTablePtr<CDBThumbDefnTable> thumbDefn;
    CDBManagedTablePtr<CDBJoinCategoryAssetTable> joinCategoryAsset;
    CDBManagedTablePtr<CDBFileTypeTable> fileType;
    CDBManagedTablePtr<CDBAssetTypeTable> assetType;
    CDBManagedTablePtr<CDBJoinAssetTypeFileTypeTable> joinAssetTypeFileType;
    CDBManagedTablePtr<CDBLookupValueItemTable> lookupValueItem;
    CDBManagedTablePtr<CDBFieldSetFieldTable> fieldSetField;
    CDBManagedTablePtr<CDBLookupListTable> lookupList;
    CDBManagedTablePtr<CDBLookupListItemTable> lookupListItem;
    CDBManagedTablePtr<CDBFieldSetTableTable> fieldSetTable;
    CDBManagedTablePtr<CDBJoinFieldDefnTable> joinFieldDefn;
    CDBManagedTablePtr<CDBFieldSetDefnTable> fieldSetDefn;
    CDBManagedTablePtr<CDBJoinFieldSetFileTypeTable> joinFieldSetFileType;
    CDBManagedTablePtr<CDBConfigTable> config;
    CDBManagedTablePtr<CDBBackupAssetTable> backupAsset;
    CDBManagedTablePtr<CDBSyncDeviceTable> syncDevice;
    CDBManagedTablePtr<CDBJoinSyncDeviceAssetTable> joinSyncDeviceAsset;
    CDBManagedTablePtr<CDBFTSSearchWordTable> ftsWord;
    CDBManagedTablePtr<CDBJoinAssetFTSSearchWordTable> joinAssetFTSWord;
    CDBManagedTablePtr<CDBDateInfoTable> dateInfo;
    CDBManagedTablePtr<CDBActivityTable> activity;
    CDBManagedTablePtr<CDBJoinActivityAssetTable> joinActivityAsset;
    CDBManagedTablePtr<CDBBackupRootTable> backupRoot;
    CDBManagedTablePtr<CDBBackupUnitTable> backupUnit;
    CDBManagedTablePtr<CDBJoinBackupAssetTable> joinBackupAsset;
    std::unique_ptr<CDBUpdateNotif> pending;
    INT64 keywordFieldID = 0;
    CollectionClass<CDBThumbDefnRec> thumbDefinitions;
    int openFlag = 0;          // the flag of OpenAllTables, for what opens on first use
    bool thumbsPending = false; // the thumbnail step waits for its first use
    bool joinActivityRecreated = false;
};
