#include "Common/catalog/ConnectionCore.h"

#include "Common/catalog/ConfigTable.h"
#include "Common/catalog/TableBase.h"
#include "Common/catalog/TableManager.h"
#include "Common/foundation/SettingsKey.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"
#include "Platform/xbase/Code4.h"
#include "Platform/xbase/Data4.h"
#include "Platform/xbase/Field4.h"
#include "Platform/xbase/Index4.h"
#include "CatalogValues.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Serialises connecting, creating and disconnecting of every core: the
// open-engine count and the rebuild check are shared by all of them.
std::recursive_mutex g_connectionLock;
std::mutex g_errorLogLock;
int g_openEngines = 0;

const WCHAR kSettingsKey[] = u"Software\\Vor Systems\\DBLocalServer";
const WCHAR kRebuildIndexes[] = u"RebuildIndexes";
const WCHAR kCacheSize[] = u"CBCacheSize";

// Refused locks are tried this often, this many hundredths of a second apart,
// before a write answers 1027: other connections hold rows only briefly.
constexpr int kLockAttempts = 50;
constexpr int kLockDelay = 2;

DWORD ReadRebuildIndexes()
{
    CSettingsKey key(HKEY_CURRENT_USER, kSettingsKey);
    return key.GetDWORD(kRebuildIndexes, 0);
}

DWORD ReadCacheSize()
{
    CSettingsKey key(HKEY_CURRENT_USER, kSettingsKey);
    return key.GetDWORD(kCacheSize, 0);
}

void WriteRebuildIndexes(DWORD value)
{
    CSettingsKey key(HKEY_CURRENT_USER, kSettingsKey);
    key.SetDWORD(kRebuildIndexes, value);
}

std::string UtcTimeText()
{
    SYSTEMTIME st{};
    ::GetSystemTime(&st);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", st.wYear, st.wMonth, st.wDay, st.wHour,
                  st.wMinute, st.wSecond, st.wMilliseconds);
    return text;
}

// Every engine error is logged; all but a damaged header (-200) ask the next
// first connection of a process to rebuild the indexes.
void EngineErrorHook(CODE4* code, int errorCode, const char* text, const char* file, void*)
{
    char line[2048];
    std::snprintf(line, sizeof line, "Codebase Error=%d (%d), file=%s, desc=%s\n", errorCode, 0, file ? file : "",
                  text && *text ? text : error4description(errorCode));
    CDBConnectionCore::LogDBError(code, DB_ENGINE_ERROR, CDBConnectionCore::SEVERITY_ERROR,
                                  win32::Utf8ToUtf16(line).c_str());
    if (errorCode != e4data)
        WriteRebuildIndexes(1);
}
} // namespace

CDBConnectionCore::CDBConnectionCore(CDBTraceSink* connection) : connection(connection)
{
    LARGE_INTEGER frequency{};
    if (::QueryPerformanceFrequency(&frequency))
        counterFrequency = frequency.QuadPart;
}

CDBConnectionCore::~CDBConnectionCore() { Disconnect(1); }

int CDBConnectionCore::CheckPath(const WCHAR* folder, bool create)
{
    if (folder)
    {
        catalogPath = folder;
        if (catalogPath.IsEmpty() || catalogPath[catalogPath.GetLength() - 1] != u'/')
            catalogPath += u"/";
    }
    enginePath = win32::Utf16ToUtf8(catalogPath.str());
    if (!folder)
        return DB_OK;
    struct stat st;
    const std::string bare = enginePath.size() > 1 ? enginePath.substr(0, enginePath.size() - 1) : enginePath;
    if (::stat(bare.c_str(), &st) != 0)
    {
        if (!create)
            return DB_NO_CATALOG;
        if (!win32::MakeFolders(bare, 0755))
            return SetSystemError();
        return DB_OK;
    }
    return S_ISDIR(st.st_mode) ? DB_OK : DB_NOT_A_FOLDER;
}

void CDBConnectionCore::SetCode4Parms(int mode)
{
    accessMode = mode;
    code->readOnly = mode == ACCESS_READ_ONLY ? 1 : 0;
    code->accessMode = mode >= ACCESS_EXCLUSIVE ? OPEN4DENY_RW : OPEN4DENY_NONE;
    code->errOpen = 0;
    code->safety = 1;
    code->autoOpen = 1;
    code->lockAttempts = kLockAttempts;
    code->lockDelay = kLockDelay;
    code->cacheSize = GetCacheSize();
}

// The engine's cache size is the bytes a buffered table reads at once, not
// a pool for all tables: only a size the user set is handed to it.
long CDBConnectionCore::GetCacheSize() const { return long(ReadCacheSize()); }

CString CDBConnectionCore::GetLogPath() const { return catalogPath + u"C4.LOG"; }

int CDBConnectionCore::CreateEngine(int mode)
{
    code = std::make_unique<CODE4>();
    code4init(code.get());
    code->errorHook = &EngineErrorHook;
    SetCode4Parms(mode);
    manager = std::make_unique<CDBTableManager>(this);
    return DB_OK;
}

// A search holds a few at a time; each keeps two files open.
constexpr std::size_t kKeptWorkTables = 16;

DATA4* CDBConnectionCore::TakeWorkTable(const std::string& schema)
{
    for (auto it = workTables.begin(); it != workTables.end(); ++it)
        if (it->first == schema)
        {
            DATA4* table = it->second;
            workTables.erase(it);
            return table;
        }
    return nullptr;
}

void CDBConnectionCore::KeepWorkTable(const std::string& schema, DATA4* table)
{
    if (!table)
        return;
    const bool emptied = code && d4code(table) == code.get() && workTables.size() < kKeptWorkTables &&
                         d4zap(table, 1, kAllRows) == r4success && d4recCount(table) == 0;
    if (!emptied)
    {
        d4close(table);
        return;
    }
    d4tagSelect(table, nullptr);
    workTables.emplace_back(schema, table);
}

void CDBConnectionCore::TableOpened(CDBTableBase* table) { openTables.push_back(table); }

void CDBConnectionCore::TableClosed(CDBTableBase* table)
{
    const auto it = std::find(openTables.begin(), openTables.end(), table);
    if (it != openTables.end())
        openTables.erase(it);
}

void CDBConnectionCore::ReleaseEngine()
{
    manager.reset();
    // Tables held outside the manager close with the engine (each leaves
    // the list as it closes).
    while (!openTables.empty())
        openTables.back()->EngineClosing();
    for (auto& [schema, table] : workTables)
        d4close(table);
    workTables.clear();
    if (code)
    {
        code4initUndo(code.get());
        code.reset();
    }
    if (countedEngine && g_openEngines > 0)
        --g_openEngines;
    countedEngine = false;
    optimizing = 0;
    optimizationFlags = 0;
}

int CDBConnectionCore::Connect(const WCHAR* folder, int mode, int createInterfaces)
{
    std::lock_guard<std::recursive_mutex> guard(g_connectionLock);
    if (code)
        ReleaseEngine();
    const bool rebuild = g_openEngines == 0 && mode != ACCESS_READ_ONLY && ReadRebuildIndexes() != 0;
    ++g_openEngines;
    countedEngine = true;
    int rc = CheckPath(folder, false);
    int exists = 0;
    if (rc == DB_OK)
    {
        CreateEngine(mode);
        rc = manager->CheckConfigExists(exists);
    }
    if (mode != ACCESS_EXCLUSIVE_NO_TABLES)
    {
        if (rc != DB_OK)
        {
            ReleaseEngine();
            return rc;
        }
        if (!exists)
        {
            ReleaseEngine();
            return DB_NO_CATALOG;
        }
        // A configuration table that is busy or damaged ends the connect:
        // going on would skip the version check.
        CDBConfigTable* config = manager->GetConfigTable();
        rc = config->Open(rebuild ? 1 : 0);
        if (rc != DB_OK)
        {
            ReleaseEngine();
            return rc == DB_FILE_BUSY ? DB_OPEN_FAILED : rc;
        }
        const int version = config->CheckVersion();
        if (version != CDBConfigTable::VERSION_CURRENT)
        {
            ReleaseEngine();
            return version == CDBConfigTable::VERSION_OLDER   ? DB_CATALOG_OLDER
                   : version == CDBConfigTable::VERSION_NEWER ? DB_CATALOG_NEWER
                                                              : DB_ENGINE_ERROR;
        }
        rc = manager->OpenAllTables(rebuild ? 1 : 0);
        if (rc != DB_OK)
        {
            ReleaseEngine();
            return rc == DB_FILE_BUSY ? DB_OPEN_FAILED : rc;
        }
        if (rebuild)
            WriteRebuildIndexes(0);
    }
    if (rc == DB_OK && createInterfaces)
        rc = CreateInterfaces();
    if (rc != DB_OK)
    {
        DestroyInterfaces();
        ReleaseEngine();
    }
    return rc;
}

int CDBConnectionCore::CreateCatalog(const WCHAR* folder, int stayConnected, int overwrite)
{
    std::lock_guard<std::recursive_mutex> guard(g_connectionLock);
    if (code)
        ReleaseEngine();
    int rc = CheckPath(folder, true);
    if (rc == DB_OK)
    {
        CreateEngine(ACCESS_EXCLUSIVE);
        ++g_openEngines;
        countedEngine = true;
        int exists = 0;
        rc = manager->CheckConfigExists(exists);
        if (rc == DB_OK && exists && !overwrite)
            rc = DB_CATALOG_EXISTS;
        else if (rc == DB_OK)
            rc = manager->CreateCatalog();
    }
    if (stayConnected && rc == DB_OK)
        rc = CreateInterfaces();
    if (!stayConnected || rc != DB_OK)
    {
        DestroyInterfaces();
        ReleaseEngine();
    }
    return rc;
}

int CDBConnectionCore::Disconnect(int destroyInterfaces)
{
    std::lock_guard<std::recursive_mutex> guard(g_connectionLock);
    if (destroyInterfaces)
        DestroyInterfaces();
    if (code || countedEngine)
        ReleaseEngine();
    return DB_OK;
}

int CDBConnectionCore::SetAccessMode(int mode)
{
    std::lock_guard<std::recursive_mutex> guard(g_connectionLock);
    if (mode == accessMode)
        return DB_OK;
    if (code || countedEngine)
        ReleaseEngine();
    // The interfaces stay: they reach the tables through this core.
    const int rc = Connect(nullptr, mode, 0);
    if (rc != DB_OK)
        DestroyInterfaces();
    return rc;
}

int CDBConnectionCore::CopyTableFiles(const std::string& sourceFolder, const std::string& name, int allowMissing)
{
    for (const char* extension : {"dbf", "cdx", "fpt"})
    {
        const std::string source = sourceFolder + name + "." + extension;
        const std::string target = enginePath + name + "." + extension;
        if (::access(source.c_str(), F_OK) != 0)
        {
            if (std::strcmp(extension, "fpt") == 0)
                continue;
            if (std::strcmp(extension, "dbf") == 0 && allowMissing)
                return DB_OK;
            return DB_NOT_FOUND;
        }
        // A read-only target is made writable and overwritten.
        struct stat st;
        if (::stat(target.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR))
            ::chmod(target.c_str(), st.st_mode | S_IWUSR);
        if (!::CopyFileW(win32::Utf8ToUtf16(source).c_str(), win32::Utf8ToUtf16(target).c_str(), /*bFailIfExists=*/FALSE))
            return SetSystemError();
    }
    return DB_OK;
}

int CDBConnectionCore::DeleteTable(const std::string& folder, const std::string& name)
{
    for (const char* extension : {"dbf", "cdx", "fpt"})
    {
        const std::string path = folder + name + "." + extension;
        if (::access(path.c_str(), F_OK) == 0 && ::unlink(path.c_str()) != 0)
            return SetSystemError();
    }
    return DB_OK;
}

int CDBConnectionCore::DeleteCatalog(const WCHAR* folder)
{
    if (accessMode != ACCESS_EXCLUSIVE)
        return DB_NEEDS_EXCLUSIVE;
    Disconnect(1);
    std::string path = folder ? win32::Utf16ToUtf8(folder) : enginePath;
    if (path.empty() || path.back() != '/')
        path += '/';
    for (const char* name : {"Asset", "Category", "CategoryRoot", "Folder", "FolderRoot", "FileType", "AssetType",
                             "JoinAssetTypeFileType"})
        if (int rc = DeleteTable(path, name); rc != DB_OK)
            return rc;
    {
        // The thumbnail tables are named after the definitions.
        CODE4 probe;
        code4init(&probe);
        probe.errOpen = 0;
        probe.accessMode = OPEN4DENY_RW;
        DATA4* defn = d4open(&probe, (path + "ThumbDefn").c_str());
        if (!defn)
        {
            code4initUndo(&probe);
            return DB_TABLE_MISSING;
        }
        std::vector<INT64> ids;
        FIELD4* idField = d4field(defn, "THM_DEF_ID");
        for (int rc = d4top(defn); idField && rc == r4success; rc = d4skip(defn, 1))
            ids.push_back(f4int64(idField));
        code4initUndo(&probe);
        for (INT64 id : ids)
            if (int rc = DeleteTable(path, "Thumb" + std::to_string(id)); rc != DB_OK)
                return rc;
    }
    for (const char* name :
         {"ThumbDefn", "JoinCategoryAsset", "LookupValueItem", "FieldSetField", "LookupList", "LookupListItem",
          "JoinFieldDefn", "FieldSetDefn", "JoinFieldSetFileType", "Config", "AssetExif", "AssetMedia", "BackupUnit",
          "BackupRoot", "ExifGPS", "ExifImage", "FieldSetTable", "JoinBackupAsset", "JoinSyncDeviceAsset",
          "MakerCanon", "MakerCasio", "MakerFuji", "MakerMinolta", "MakerPentax", "MakerEpson", "MakerNikon",
          "MakerOlympus", "SyncDevice", "AssetIPTC", "FTSWordTable", "JoinAssetFTSWordTable", "DateInfo", "Activity",
          "JoinActivityAsset"})
        if (int rc = DeleteTable(path, name); rc != DB_OK)
            return rc;
    const std::string version = path + "ver.bin";
    if (::access(version.c_str(), F_OK) == 0 && ::unlink(version.c_str()) != 0)
        return SetSystemError();
    return DB_OK;
}

int CDBConnectionCore::StartOptimization(int flags)
{
    if (accessMode == ACCESS_READ_ONLY || accessMode == ACCESS_EXCLUSIVE)
        return DB_OK;
    if (optimizing)
        return DB_BRACKET_OPEN;
    if (!(flags & (OPTIMIZE_ASSETS | OPTIMIZE_FOLDERS | OPTIMIZE_CATEGORIES)))
        return DB_BAD_ARGUMENT;
    if (!manager)
        return DB_NOT_CONNECTED;
    optimizationFlags = flags;
    optimizing = 1; // the tables read the flags while they start
    const int rc = manager->StartTableOptimization(flags);
    if (rc != DB_OK)
    {
        optimizing = 0;
        optimizationFlags = 0;
    }
    return rc;
}

int CDBConnectionCore::EndOptimization()
{
    if (accessMode == ACCESS_READ_ONLY || accessMode == ACCESS_EXCLUSIVE || !optimizing || !manager)
        return DB_OK;
    const int flags = optimizationFlags;
    const int rc = manager->EndTableOptimization(flags);
    if (!(flags & OPTIMIZE_KEEP_ROW_LOCKS))
        code4unlock(code.get());
    optimizing = 0;
    optimizationFlags = 0;
    return rc;
}

int CDBConnectionCore::SetCodebaseError(int engineResult)
{
    if (engineResult == 0)
    {
        if (code)
            error4set(code.get(), 0);
        lastEngineError = 0;
        lastEngineErrorText.Empty();
        return DB_OK;
    }
    if (code)
    {
        lastEngineError = error4code(code.get()) ? error4code(code.get()) : engineResult;
        const char* text = error4text(code.get());
        lastEngineErrorText = win32::Utf8ToUtf16(text && *text ? text : error4description(lastEngineError));
        error4set(code.get(), 0);
    }
    else
    {
        lastEngineError = engineResult;
        lastEngineErrorText = win32::Utf8ToUtf16(error4description(engineResult));
    }
    return DB_ENGINE_ERROR;
}

int CDBConnectionCore::SetSystemError()
{
    const int error = errno;
    lastSystemError = DWORD(error);
    std::string text = std::strerror(error);
    if (text.size() > 260)
        text.resize(260);
    lastSystemErrorText = win32::Utf8ToUtf16(text);
    LogDBError(code.get(), DB_SYSTEM_ERROR, SEVERITY_ERROR, lastSystemErrorText.GetString());
    return DB_SYSTEM_ERROR;
}

int CDBConnectionCore::GetLastCodebaseError(int clear)
{
    const int value = lastEngineError;
    if (clear)
        lastEngineError = 0, lastEngineErrorText.Empty();
    return value;
}

CString CDBConnectionCore::GetLastCodebaseErrorText(int clear)
{
    CString text = lastEngineErrorText;
    if (clear)
        lastEngineError = 0, lastEngineErrorText.Empty();
    return text;
}

DWORD CDBConnectionCore::GetLastSystemError(int clear)
{
    const DWORD value = lastSystemError;
    if (clear)
        lastSystemError = 0, lastSystemErrorText.Empty();
    return value;
}

CString CDBConnectionCore::GetLastSystemErrorText(int clear)
{
    CString text = lastSystemErrorText;
    if (clear)
        lastSystemError = 0, lastSystemErrorText.Empty();
    return text;
}

void CDBConnectionCore::TraceTime(const char* label, const WCHAR* text)
{
    if (!connection)
        return;
    std::string time;
    if (counterFrequency == 0)
        time = UtcTimeText();
    else
    {
        LARGE_INTEGER now{};
        ::QueryPerformanceCounter(&now);
        char buffer[80];
        if (lastCounter == 0)
            std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(now.QuadPart));
        else
            std::snprintf(buffer, sizeof buffer, "%lld (+%6.6f sec.)", static_cast<long long>(now.QuadPart),
                          double(now.QuadPart - lastCounter) / double(counterFrequency));
        lastCounter = now.QuadPart;
        time = buffer;
    }
    connection->OnTrace(label, text, time.c_str());
}

std::string CDBConnectionCore::ErrorLogPath() { return win32::UserTempDir() + "/DBErrors.log"; }

void CDBConnectionCore::LogDBError(CODE4*, int kind, int severity, const WCHAR* text)
{
    std::lock_guard<std::mutex> guard(g_errorLogLock);
    const std::string folder = win32::UserTempDir();
    struct stat st;
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    const std::string kindText = kind == DB_ENGINE_ERROR ? "Codebase" : std::to_string(kind);
    const std::string severityText = severity == SEVERITY_INFORMATION ? "Information"
                                     : severity == SEVERITY_WARNING   ? "Warning"
                                     : severity == SEVERITY_ERROR     ? "Error"
                                                                      : std::to_string(severity);
    // The description is written as it is: no format expansion.
    const std::string entry = UtcTimeText() + "; Error Type: " + kindText + "; Error Severity: " + severityText +
                              "\n\tDescription: " + (text ? win32::Utf16ToUtf8(text) : std::string()) + "\n\n";
    // Appended only, never through a link another user may have planted.
    const int fd = ::open((folder + "/DBErrors.log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (fd < 0)
        return;
    std::size_t done = 0;
    while (done < entry.size())
    {
        const ssize_t n = ::write(fd, entry.data() + done, entry.size() - done);
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    ::close(fd);
}
