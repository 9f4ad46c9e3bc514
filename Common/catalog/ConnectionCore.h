// The shared state of one catalog connection: the engine context, the
// catalog folder, the access mode, the table manager, the optimisation
// bracket, the last engine and system errors, and the error log
// "DBErrors.log" in the per-user temporary folder.
//
// A core is disconnected (no engine, no table manager) after construction;
// Connect or CreateCatalog make it connected, Disconnect and destruction end
// it. The connection lock (process-wide) serialises connecting, creating and
// disconnecting of every core; the error-log lock serialises log writers.
//
//     CDBConnectionCore core;
//     if (core.Connect(u"/home/me/Catalog/", CDBConnectionCore::ACCESS_SHARED) == DB_OK)
//         core.GetTableManager()->GetAssetTable() ...
#pragma once

#include "Common/catalog/CatalogStatus.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct CODE4;
struct DATA4;
class CDBTableBase;
class CDBTableManager;
class CDBAssetInterface;
class CDBCategoryInterface;
class CDBSyncDeviceInterface;
class CDBLookupListInterface;
class CDBFileTypeInterface;
class CDBActivityInterface;
class CDBFieldSetInterface;
class CDBFolderInterface;
class CDBThumbnailInterface;
class CDBMaintenanceInterface;
class CDBQueryInterface;
// The interface objects of a connection (src/Interfaces.cpp).
struct CDBInterfaceSet;
struct CDBInterfaceSetFree
{
    void operator()(CDBInterfaceSet* set) const;
};

// Receives the core's timing lines (the owning connection's OnTrace).
class CDBTraceSink
{
public:
    virtual ~CDBTraceSink() = default;
    virtual void OnTrace(const char* label, const WCHAR* text, const char* timeText) = 0;
};

class CDBConnectionCore
{
public:
    enum AccessMode : int
    {
        ACCESS_SHARED = 0,
        ACCESS_READ_ONLY = 1,
        ACCESS_EXCLUSIVE = 2,
        ACCESS_EXCLUSIVE_NO_TABLES = 3,
    };
    // Optimisation flags: table groups and the keep-row-locks switch.
    enum : int
    {
        OPTIMIZE_ASSETS = 0x1,
        OPTIMIZE_FOLDERS = 0x2,
        OPTIMIZE_CATEGORIES = 0x4,
        OPTIMIZE_KEEP_ROW_LOCKS = 0x100,
    };
    // Error-log kinds and severities (LogDBError).
    enum : int
    {
        SEVERITY_INFORMATION = 1,
        SEVERITY_WARNING = 2,
        SEVERITY_ERROR = 3,
    };

    explicit CDBConnectionCore(CDBTraceSink* connection = nullptr);
    CDBConnectionCore(const CDBConnectionCore&) = delete;
    CDBConnectionCore& operator=(const CDBConnectionCore&) = delete;
    virtual ~CDBConnectionCore();

    // Connects the folder (null keeps the present one): 1019 no catalog,
    // 1021 a file, 1022/1023 another version, 1015 an unreadable version,
    // 1061 a table busy elsewhere, 1055 a lost table that is not recreated;
    // a configuration table that cannot be opened ends it with its status.
    // With createInterfaces the interface objects are made (1038 when one
    // cannot be).
    int Connect(const WCHAR* folder, int accessMode, int createInterfaces = 1);
    // Creates the folder (with parents) and every table; 1037 when a catalog
    // is there and overwrite is 0. Staying connected makes the interfaces.
    int CreateCatalog(const WCHAR* folder, int stayConnected, int overwrite);
    // Closes the tables and releases the engine (and with the flag the
    // interfaces); 1013.
    int Disconnect(int destroyInterfaces = 1);
    // Reconnects the same folder in another mode, keeping the interfaces.
    int SetAccessMode(int mode);
    // Only in access mode 2 (else 1033): deletes every table file of the
    // folder (null: this catalog), the thumbnail tables named in ThumbDefn
    // and "ver.bin".
    int DeleteCatalog(const WCHAR* folder);
    // Deletes name.dbf, .cdx and .fpt in folder (ending in "/") where they
    // exist; 1014 for a failed delete.
    int DeleteTable(const std::string& folder, const std::string& name);
    // Copies name.dbf, .cdx and .fpt from sourceFolder (ending in "/") into
    // the catalog: a missing .dbf is 1017 unless allowMissing (then nothing
    // is copied, 1013), a missing .cdx 1017, a missing .fpt skipped; 1014
    // for a failed copy.
    int CopyTableFiles(const std::string& sourceFolder, const std::string& name, int allowMissing);
    // Writes every open table's buffers to its files.
    int FlushDB();
    // Hooks around a change made of several table writes; nothing yet.
    void BeginChange(void* context) {}
    void EndChange(void* context) {}
    // The engine's log file: the catalog folder and "C4.LOG".
    CString GetLogPath() const;
    // The bracket of bulk changes (groups of tables buffered and locked).
    int StartOptimization(int flags);
    int EndOptimization();

    int IsConnected() const { return code != nullptr; }
    CDBTableManager* GetTableManager() const { return manager.get(); }
    CODE4* GetCode4() const { return code.get(); }
    // The catalog folder, ending in "/" (wide, and narrow for the engine).
    const CString& GetCatalogFolder() const { return catalogPath; }
    const std::string& GetCatalogFolderA() const { return enginePath; }
    int GetAccessMode() const { return accessMode; }
    int IsOptimizing() const { return optimizing; }
    int GetOptimizationFlags() const { return optimizationFlags; }
    int IsNotificationSuppressed() const { return notificationsSuppressed; }
    void SuppressNotifications(int suppress) { notificationsSuppressed = suppress; }
    // The engine's buffering size: "CBCacheSize" when set, else 0 (the
    // engine's own).
    long GetCacheSize() const;

    // The interface objects; null while disconnected.
    CDBAssetInterface* GetAssetInterface() const;
    CDBCategoryInterface* GetCategoryInterface() const;
    CDBSyncDeviceInterface* GetSyncDeviceInterface() const;
    CDBLookupListInterface* GetLookupListInterface() const;
    CDBFileTypeInterface* GetFileTypeInterface() const;
    CDBActivityInterface* GetActivityInterface() const;
    CDBFieldSetInterface* GetFieldSetInterface() const;
    CDBFolderInterface* GetFolderInterface() const;
    CDBThumbnailInterface* GetThumbnailInterface() const;
    CDBMaintenanceInterface* GetMaintenanceInterface() const;
    CDBQueryInterface* GetQueryInterface() const;

    // Engine result to status: non-zero records the engine's code and text,
    // clears its error state and answers 1015; 0 clears both and answers 1013.
    int SetCodebaseError(int engineResult);
    // Records errno and its strerror text, logs it (kind 1014, severity 3); 1014.
    int SetSystemError();
    int GetLastCodebaseError(int clear = 0);
    CString GetLastCodebaseErrorText(int clear = 0);
    DWORD GetLastSystemError(int clear = 0);
    CString GetLastSystemErrorText(int clear = 0);
    // Hands a timing line to the owning connection; nothing without one.
    void TraceTime(const char* label, const WCHAR* text);

    // Work tables (temporary, opened exclusively by this connection's engine,
    // so no other connection sees them) are kept emptied for the next one
    // made with the same columns and tags: making and removing their files
    // cost more than most searches that use them. Take answers a kept table
    // (empty, no tag selected) or null; Keep empties the table and keeps it,
    // or closes it when it cannot be emptied or enough are kept.
    DATA4* TakeWorkTable(const std::string& schema);
    void KeepWorkTable(const std::string& schema, DATA4* table);

    // The tables open on this connection's engine, wherever they are held
    // (the table manager's, an interface's, a caller's work tables): when the
    // engine is released (Disconnect, SetAccessMode, a failed connect) each
    // one still open is closed with it, never left pointing at freed memory.
    void TableOpened(CDBTableBase* table);
    void TableClosed(CDBTableBase* table);

    // Appends one entry to "DBErrors.log" in the per-user temporary folder
    // (kind 1015 written as "Codebase"); nothing when the folder is missing.
    static void LogDBError(CODE4* code, int kind, int severity, const WCHAR* text);
    static std::string ErrorLogPath();

private:
    int CheckPath(const WCHAR* folder, bool create);
    void SetCode4Parms(int mode);
    int CreateEngine(int mode);
    void ReleaseEngine();
    int CreateInterfaces();
    void DestroyInterfaces();

    CDBTraceSink* connection;
    std::unique_ptr<CDBTableManager> manager;
    std::unique_ptr<CODE4> code;
    std::unique_ptr<CDBInterfaceSet, CDBInterfaceSetFree> interfaces;
    CString catalogPath;
    std::string enginePath;
    int accessMode = ACCESS_SHARED;
    int lastEngineError = 0;
    CString lastEngineErrorText;
    DWORD lastSystemError = 0;
    CString lastSystemErrorText;
    int optimizing = 0;
    int optimizationFlags = 0;
    LONGLONG lastCounter = 0;
    LONGLONG counterFrequency = 0;
    int notificationsSuppressed = 0;
    bool countedEngine = false;
    std::vector<std::pair<std::string, DATA4*>> workTables; // by schema, in the engine above
    std::vector<CDBTableBase*> openTables;                  // holding a table of the engine above
};
