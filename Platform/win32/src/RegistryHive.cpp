#include "RegistryHive.h"

#include "Platform/win32/Registry.h"

#include "Platform/win32/CaseMap.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32::reg
{
namespace
{
constexpr int kBusyTimeoutMs = 10000;

const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER NOT NULL,
  name TEXT NOT NULL,
  fold TEXT NOT NULL,
  written INTEGER NOT NULL DEFAULT 0,
  stamp INTEGER NOT NULL DEFAULT 0,
  tree_stamp INTEGER NOT NULL DEFAULT 0);
CREATE UNIQUE INDEX IF NOT EXISTS keys_by_name ON keys(parent, fold);
CREATE TABLE IF NOT EXISTS vals(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  key INTEGER NOT NULL,
  name TEXT NOT NULL,
  fold TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  shown TEXT);
CREATE UNIQUE INDEX IF NOT EXISTS vals_by_name ON vals(key, fold);
CREATE TABLE IF NOT EXISTS counter(id INTEGER PRIMARY KEY CHECK (id = 1), value INTEGER NOT NULL);
INSERT OR IGNORE INTO counter(id, value) VALUES(1, 0);
INSERT OR IGNORE INTO keys(id, parent, name, fold) VALUES(1, 0, '', '');
CREATE VIEW IF NOT EXISTS key_paths(id, path) AS
  WITH RECURSIVE p(id, path) AS (
    SELECT id, '' FROM keys WHERE id = 1
    UNION ALL
    SELECT k.id, CASE WHEN p.path = '' THEN k.name ELSE p.path || '\' || k.name END
    FROM keys k JOIN p ON k.parent = p.id)
  SELECT id, path FROM p;
CREATE VIEW IF NOT EXISTS registry(key, value, type, data) AS
  SELECT p.path, v.name,
         CASE v.type WHEN 0 THEN 'REG_NONE' WHEN 1 THEN 'REG_SZ' WHEN 2 THEN 'REG_EXPAND_SZ'
                     WHEN 3 THEN 'REG_BINARY' WHEN 4 THEN 'REG_DWORD' WHEN 7 THEN 'REG_MULTI_SZ'
                     WHEN 11 THEN 'REG_QWORD' ELSE v.type END,
         COALESCE(v.shown, hex(v.data))
  FROM vals v JOIN key_paths p ON p.id = v.key
  ORDER BY p.path, v.id;
)sql";

// Statements every hive uses; preparing them all at opening also proves
// that the file holds our tables.
const char* const kFindKey = "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2";
const char* const kKeyExists = "SELECT 1 FROM keys WHERE id = ?1";
const char* const kInsertKey = "INSERT INTO keys(parent, name, fold, written) VALUES(?1, ?2, ?3, ?4)";
const char* const kGetValue = "SELECT type, data FROM vals WHERE key = ?1 AND fold = ?2";
const char* const kSetValue =
    "INSERT INTO vals(key, name, fold, type, data, shown) VALUES(?1, ?2, ?3, ?4, ?5, ?6) "
    "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data, shown = excluded.shown";
const char* const kDeleteValue = "DELETE FROM vals WHERE key = ?1 AND fold = ?2";
const char* const kEnumKey =
    "SELECT name, written FROM keys WHERE parent = ?1 ORDER BY fold LIMIT 1 OFFSET ?2";
const char* const kEnumValue = "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2";
const char* const kHasChildren = "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1";
const char* const kParentOf = "SELECT parent FROM keys WHERE id = ?1";
const char* const kDeleteKeyValues = "DELETE FROM vals WHERE key = ?1";
const char* const kDeleteKeyRow = "DELETE FROM keys WHERE id = ?1";
const char* const kDeleteTreeValues =
    "WITH RECURSIVE t(id) AS (SELECT id FROM keys WHERE parent = ?1 "
    "UNION ALL SELECT k.id FROM keys k JOIN t ON k.parent = t.id) "
    "DELETE FROM vals WHERE key IN t OR key = ?1";
const char* const kDeleteTreeKeys =
    "WITH RECURSIVE t(id) AS (SELECT id FROM keys WHERE parent = ?1 "
    "UNION ALL SELECT k.id FROM keys k JOIN t ON k.parent = t.id) "
    "DELETE FROM keys WHERE id IN t OR (?2 AND id = ?1)";
const char* const kBumpCounter = "UPDATE counter SET value = value + 1 WHERE id = 1 RETURNING value";
const char* const kTouchKey = "UPDATE keys SET stamp = ?2, written = ?3 WHERE id = ?1";
const char* const kTouchTree =
    "WITH RECURSIVE a(id) AS (SELECT ?1 UNION ALL SELECT k.parent FROM keys k JOIN a ON k.id = a.id "
    "WHERE k.parent <> 0) UPDATE keys SET tree_stamp = ?2 WHERE id IN a";
const char* const kStamp = "SELECT stamp, tree_stamp FROM keys WHERE id = ?1";
const char* const kSubKeyInfo = "SELECT name FROM keys WHERE parent = ?1";
const char* const kValueInfo = "SELECT name, length(data) FROM vals WHERE key = ?1";
const char* const kWritten = "SELECT written FROM keys WHERE id = ?1";

const char* const kAllStatements[] = {kFindKey,        kKeyExists,     kInsertKey,        kGetValue,
                                      kSetValue,       kDeleteValue,   kEnumKey,          kEnumValue,
                                      kHasChildren,    kParentOf,      kDeleteKeyValues,  kDeleteKeyRow,
                                      kDeleteTreeValues, kDeleteTreeKeys, kBumpCounter,   kTouchKey,
                                      kTouchTree,      kStamp,         kSubKeyInfo,       kValueInfo,
                                      kWritten};

// Readable text for the "shown" column.
std::string Shown(DWORD type, const BYTE* data, std::size_t size, bool* has)
{
    *has = true;
    auto text = [&](bool multi) {
        std::u16string s(size / 2, u'\0');
        if (!s.empty())
            std::memcpy(s.data(), data, s.size() * 2);
        while (!s.empty() && s.back() == u'\0')
            s.pop_back();
        if (multi)
            for (auto& c : s)
                if (c == u'\0')
                    c = u'\n';
        return Utf16ToUtf8(std::u16string_view(s));
    };
    switch (type)
    {
    case REG_SZ:
    case REG_EXPAND_SZ: return text(false);
    case REG_MULTI_SZ: return text(true);
    case REG_DWORD:
        if (size == 4)
        {
            DWORD v;
            std::memcpy(&v, data, 4);
            return std::to_string(v);
        }
        break;
    case REG_QWORD:
        if (size == 8)
        {
            std::uint64_t v;
            std::memcpy(&v, data, 8);
            return std::to_string(v);
        }
        break;
    default: break;
    }
    *has = false;
    return {};
}

// Resets a statement when the scope ends.
class Bound
{
public:
    explicit Bound(sqlite3_stmt* s) : s_(s) {}
    ~Bound()
    {
        if (s_)
        {
            sqlite3_reset(s_);
            sqlite3_clear_bindings(s_);
        }
    }
    sqlite3_stmt* operator*() const { return s_; }
    explicit operator bool() const { return s_ != nullptr; }

private:
    sqlite3_stmt* s_;
};

void BindText(sqlite3_stmt* s, int i, const std::string& t)
{
    sqlite3_bind_text(s, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
}

std::u16string ColumnText(sqlite3_stmt* s, int i)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    int n = sqlite3_column_bytes(s, i);
    return p ? Utf8ToUtf16(std::string_view(p, static_cast<std::size_t>(n))) : std::u16string();
}

void ColumnBlob(sqlite3_stmt* s, int i, std::vector<BYTE>* out)
{
    const auto* p = static_cast<const BYTE*>(sqlite3_column_blob(s, i));
    out->assign(p, p + sqlite3_column_bytes(s, i));
}

bool IsDamage(int rc)
{
    int primary = rc & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool WantsReadOnly(HiveKind kind)
{
    const char* v = std::getenv("LUMIO_REGISTRY_READONLY");
    if (!v)
        return false;
    std::string list(v);
    for (auto& c : list)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const char* name = kind == HiveKind::User ? "HKCU" : "HKLM";
    std::size_t pos = 0;
    while (pos <= list.size())
    {
        std::size_t end = list.find_first_of(", ;:", pos);
        if (end == std::string::npos)
            end = list.size();
        if (list.compare(pos, end - pos, name) == 0)
            return true;
        pos = end + 1;
    }
    return false;
}

struct Registry
{
    std::mutex lock;
    std::map<HiveKind, std::shared_ptr<Hive>> open;
    std::map<HiveKind, std::string> setAside;
};

Registry& Hives()
{
    static Registry* r = new Registry; // outlives static destructors
    return *r;
}
} // namespace

std::string FoldName(std::u16string_view name) { return Utf16ToUtf8(std::u16string_view(Utf16Upper(name))); }

std::int64_t NowTicks()
{
    using namespace std::chrono;
    auto since = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return since / 100 + 116444736000000000LL;
}

// ---- the open hives -----------------------------------------------------------

std::string Hive::PathFor(HiveKind kind)
{
    const char* file = kind == HiveKind::User ? "registry.db" : "machine.db";
    if (const char* dir = std::getenv("LUMIO_REGISTRY_DIR"); dir && dir[0])
        return std::string(dir) + "/" + file;
    if (kind == HiveKind::User)
        return UserConfigDir() + "/Vor Systems/" + file;
    return ProgramDir() + "/../etc/" + file;
}

std::shared_ptr<Hive> Hive::Get(HiveKind kind)
{
    auto& r = Hives();
    std::lock_guard guard(r.lock);
    auto& slot = r.open[kind];
    if (!slot)
    {
        // A new hive is not yet shared: no lock of its own is needed.
        slot.reset(new Hive(kind, PathFor(kind), WantsReadOnly(kind)));
        slot->Open();
        r.setAside[kind] = slot->setAside_;
    }
    return slot;
}

void Hive::CloseAll()
{
    auto& r = Hives();
    std::lock_guard guard(r.lock);
    r.open.clear();
    r.setAside.clear();
}

std::string Hive::SetAsideFile(HiveKind kind)
{
    auto& r = Hives();
    std::lock_guard guard(r.lock);
    auto it = r.setAside.find(kind);
    return it == r.setAside.end() ? std::string() : it->second;
}

Hive::Hive(HiveKind kind, std::string path, bool readOnly)
    : kind_(kind), path_(std::move(path)), readOnly_(readOnly)
{
    auto slash = path_.find_last_of('/');
    folder_ = slash == std::string::npos ? "." : (slash == 0 ? "/" : path_.substr(0, slash));
}

Hive::~Hive()
{
    CloseDb();
    if (notifyFd >= 0)
        ::close(notifyFd);
}

// Touches "<file>-notify" after each committed write. Watchers of the folder
// wake on it: unlike the journal's own writes, it comes after the change is
// visible to readers, so a watcher that looks then never misses it.
void Hive::Announce()
{
    if (notifyFd < 0)
        notifyFd = ::open((path_ + "-notify").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (notifyFd >= 0)
    {
        ssize_t n = ::pwrite(notifyFd, "1", 1, 0);
        (void)n;
    }
}

void Hive::CloseDb()
{
    for (auto& [sql, stmt] : statements)
        sqlite3_finalize(stmt);
    statements.clear();
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Opens the database, choosing read-only where the file cannot be written,
// and replaces a damaged or unreadable file by a fresh one.
bool Hive::Open()
{
    if (!readOnly_)
    {
        MakeFolders(folder_);
        if (::access(folder_.c_str(), W_OK) != 0 ||
            (FileExists(path_) && ::access(path_.c_str(), W_OK) != 0 && ::access(path_.c_str(), R_OK) == 0))
            readOnly_ = true;
    }
    std::string problem;
    if (readOnly_)
    {
        if (FileExists(path_))
        {
            int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
            if (rc == SQLITE_OK && Configure(&problem))
                return true;
            if (problem.empty())
                problem = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            std::fprintf(stderr, "Lumio: the registry file %s cannot be read (%s); it is used as empty.\n",
                         path_.c_str(), problem.c_str());
            CloseDb();
        }
        // Nothing to read: an empty hive in memory that refuses writes.
        sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        std::string ignored;
        return db_ && Configure(&ignored);
    }
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc == SQLITE_OK && Configure(&problem))
        return true;
    if (problem.empty())
        problem = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    CloseDb();
    SetAside(problem);
    return OpenFresh();
}

bool Hive::OpenFresh()
{
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    std::string problem;
    if (rc == SQLITE_OK && Configure(&problem))
        return true;
    std::fprintf(stderr, "Lumio: no registry file can be made at %s (%s); settings are kept in memory only.\n",
                 path_.c_str(), problem.empty() ? sqlite3_errstr(rc) : problem.c_str());
    CloseDb();
    sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::string ignored;
    return db_ && Configure(&ignored);
}

bool Hive::Configure(std::string* problem)
{
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db_, 1);
    bool writable = !sqlite3_db_readonly(db_, "main");
    auto exec = [&](const char* sql) {
        char* err = nullptr;
        int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
        if (rc != SQLITE_OK)
        {
            *problem = err ? err : sqlite3_errstr(rc);
            sqlite3_free(err);
        }
        return rc == SQLITE_OK;
    };
    // The first read of the file: a file that is not a database fails here.
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK)
    {
        *problem = sqlite3_errmsg(db_);
        return false;
    }
    int rc = sqlite3_step(check);
    std::string verdict = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0)) : "";
    if (rc != SQLITE_ROW)
        *problem = sqlite3_errmsg(db_);
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW)
        return false;
    if (verdict != "ok")
    {
        for (auto& c : verdict)
            if (c == '\n')
                c = ' ';
        *problem = verdict;
        return false;
    }
    if (writable)
    {
        if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=NORMAL"))
            return false;
        std::string schema = std::string("BEGIN IMMEDIATE;") + kSchema + "COMMIT;";
        if (!exec(schema.c_str()))
        {
            exec("ROLLBACK");
            return false;
        }
    }
    for (const char* sql : kAllStatements)
        if (!Statement(sql))
        {
            *problem = std::string("not a registry: ") + sqlite3_errmsg(db_);
            return false;
        }
    return true;
}

void Hive::SetAside(const std::string& problem)
{
    if (!FileExists(path_))
    {
        std::fprintf(stderr, "Lumio: the registry file %s cannot be made (%s).\n", path_.c_str(), problem.c_str());
        return;
    }
    char stamp[32];
    std::time_t t = std::time(nullptr);
    std::tm tm;
    ::gmtime_r(&t, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string aside = path_ + ".damaged-" + stamp;
    for (int n = 2; FileExists(aside); ++n)
        aside = path_ + ".damaged-" + stamp + "-" + std::to_string(n);
    if (::rename(path_.c_str(), aside.c_str()) != 0)
    {
        std::fprintf(stderr, "Lumio: the registry file %s is damaged (%s) and cannot be renamed (%s).\n",
                     path_.c_str(), problem.c_str(), std::strerror(errno));
        return;
    }
    // The journal files belong to the damaged file and go with it.
    for (const char* suffix : {"-wal", "-shm"})
        if (FileExists(path_ + suffix))
            ::rename((path_ + suffix).c_str(), (aside + suffix).c_str());
    setAside_ = aside;
    std::fprintf(stderr,
                 "Lumio: the registry file %s is damaged (%s); it was renamed to %s and a new, empty one "
                 "was started.\n",
                 path_.c_str(), problem.c_str(), aside.c_str());
}

sqlite3_stmt* Hive::Statement(const char* sql)
{
    auto it = statements.find(sql);
    if (it != statements.end())
        return it->second;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
        return nullptr;
    statements.emplace(sql, s);
    return s;
}

// Maps an SQLite failure to the registry's result codes. Damage found while
// running replaces the file as at opening.
LONG Hive::Fail(int rc, bool writing)
{
    int primary = rc & 0xFF;
    if (IsDamage(rc) && !readOnly_)
    {
        // Statements are still in use here: the file is replaced when the
        // next call begins.
        damage = sqlite3_errstr(rc);
        return ERROR_REGISTRY_CORRUPT;
    }
    switch (primary)
    {
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return ERROR_ACCESS_DENIED;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return ERROR_BUSY;
    case SQLITE_FULL: return ERROR_DISK_FULL;
    case SQLITE_NOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_TOOBIG: return ERROR_INVALID_PARAMETER;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return ERROR_REGISTRY_CORRUPT;
    default: return writing ? ERROR_CANTWRITE : ERROR_CANTREAD;
    }
}

void Hive::Recover()
{
    std::string problem = damage;
    damage.clear();
    CloseDb();
    SetAside(problem);
    OpenFresh();
    auto& r = Hives();
    std::lock_guard guard(r.lock);
    r.setAside[kind_] = setAside_;
}

// ---- transactions -------------------------------------------------------------

class Transaction
{
public:
    Transaction(Hive& hive, bool writing) : hive_(hive)
    {
        rc_ = sqlite3_exec(hive.db_, writing ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr);
        open_ = rc_ == SQLITE_OK;
    }
    ~Transaction()
    {
        if (open_)
            sqlite3_exec(hive_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    int Begun() const { return rc_; }
    int Commit()
    {
        int rc = sqlite3_exec(hive_.db_, "COMMIT", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
        {
            open_ = false;
            hive_.Announce();
        }
        return rc;
    }

private:
    Hive& hive_;
    int rc_;
    bool open_;
};

#define LUMIO_BEGIN(writing)                                                                               \
    if (!damage.empty())                                                                                  \
        Recover();                                                                                         \
    if (!db_)                                                                                              \
        return ERROR_BADDB;                                                                                \
    if ((writing) && readOnly_)                                                                            \
        return ERROR_ACCESS_DENIED;                                                                        \
    Transaction txn(*this, writing);                                                                       \
    if (txn.Begun() != SQLITE_OK)                                                                          \
        return Fail(txn.Begun(), writing)

// ---- operations -----------------------------------------------------------------

LONG Hive::Lookup(KeyId parent, const std::string& fold, KeyId* child)
{
    Bound s(Statement(kFindKey));
    sqlite3_bind_int64(*s, 1, parent);
    BindText(*s, 2, fold);
    int rc = sqlite3_step(*s);
    if (rc == SQLITE_ROW)
    {
        *child = sqlite3_column_int64(*s, 0);
        return ERROR_SUCCESS;
    }
    return rc == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : Fail(rc, false);
}

LONG Hive::Present(KeyId key, bool writing)
{
    Bound s(Statement(kKeyExists));
    sqlite3_bind_int64(*s, 1, key);
    int rc = sqlite3_step(*s);
    if (rc == SQLITE_ROW)
        return ERROR_SUCCESS;
    return rc == SQLITE_DONE ? ERROR_KEY_DELETED : Fail(rc, writing);
}

LONG Hive::MissingIn(KeyId key, LONG missing)
{
    Bound e(Statement(kKeyExists));
    sqlite3_bind_int64(*e, 1, key);
    return sqlite3_step(*e) == SQLITE_ROW ? missing : ERROR_KEY_DELETED;
}

LONG Hive::RowOf(sqlite3_stmt* s, KeyId key, LONG missing)
{
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
        return ERROR_SUCCESS;
    return rc == SQLITE_DONE ? MissingIn(key, missing) : Fail(rc, false);
}

LONG Hive::CheckKey(KeyId key)
{
    LUMIO_BEGIN(false);
    return Present(key, false);
}

LONG Hive::FindKey(KeyId from, const std::vector<std::u16string>& names, KeyId* found)
{
    LUMIO_BEGIN(false);
    if (LONG r = Present(from, false); r != ERROR_SUCCESS)
        return r;
    KeyId at = from;
    for (const auto& name : names)
        if (LONG r = Lookup(at, FoldName(name), &at); r != ERROR_SUCCESS)
            return r;
    *found = at;
    return ERROR_SUCCESS;
}

LONG Hive::Touch(KeyId key, std::int64_t now)
{
    std::int64_t stamp = 0;
    {
        Bound s(Statement(kBumpCounter));
        int rc = sqlite3_step(*s);
        if (rc != SQLITE_ROW)
            return Fail(rc, true);
        stamp = sqlite3_column_int64(*s, 0);
        while ((rc = sqlite3_step(*s)) == SQLITE_ROW)
        {
        }
    }
    {
        Bound s(Statement(kTouchKey));
        sqlite3_bind_int64(*s, 1, key);
        sqlite3_bind_int64(*s, 2, stamp);
        sqlite3_bind_int64(*s, 3, now);
        if (int rc = sqlite3_step(*s); rc != SQLITE_DONE)
            return Fail(rc, true);
    }
    {
        Bound s(Statement(kTouchTree));
        sqlite3_bind_int64(*s, 1, key);
        sqlite3_bind_int64(*s, 2, stamp);
        if (int rc = sqlite3_step(*s); rc != SQLITE_DONE)
            return Fail(rc, true);
    }
    return ERROR_SUCCESS;
}

LONG Hive::CreateKey(KeyId from, const std::vector<std::u16string>& names, KeyId* found, bool* created)
{
    *created = false;
    // Opening an existing key needs no write: try that first, so that a
    // read-only hive still opens its keys.
    if (LONG r = FindKey(from, names, found); r != ERROR_FILE_NOT_FOUND)
        return r;
    LUMIO_BEGIN(true);
    KeyId at = from;
    if (LONG r = Present(from, true); r != ERROR_SUCCESS)
        return r;
    std::int64_t now = NowTicks();
    for (const auto& name : names)
    {
        std::string fold = FoldName(name);
        LONG r = Lookup(at, fold, &at);
        if (r == ERROR_SUCCESS)
            continue;
        if (r != ERROR_FILE_NOT_FOUND)
            return r;
        KeyId parent = at;
        {
            Bound s(Statement(kInsertKey));
            sqlite3_bind_int64(*s, 1, parent);
            BindText(*s, 2, Utf16ToUtf8(std::u16string_view(name)));
            BindText(*s, 3, fold);
            sqlite3_bind_int64(*s, 4, now);
            if (int rc = sqlite3_step(*s); rc != SQLITE_DONE)
                return Fail(rc, true);
        }
        at = sqlite3_last_insert_rowid(db_);
        if (LONG t = Touch(parent, now); t != ERROR_SUCCESS)
            return t;
        *created = true;
    }
    if (*created)
        if (LONG t = Touch(at, now); t != ERROR_SUCCESS)
            return t;
    if (int rc = txn.Commit(); rc != SQLITE_OK)
        return Fail(rc, true);
    *found = at;
    return ERROR_SUCCESS;
}

LONG Hive::GetValue(KeyId key, std::u16string_view name, DWORD* type, std::vector<BYTE>* data)
{
    LUMIO_BEGIN(false);
    Bound s(Statement(kGetValue));
    sqlite3_bind_int64(*s, 1, key);
    BindText(*s, 2, FoldName(name));
    // A missing value of a deleted key is the key's absence.
    if (LONG r = RowOf(*s, key, ERROR_FILE_NOT_FOUND); r != ERROR_SUCCESS)
        return r;
    *type = static_cast<DWORD>(sqlite3_column_int64(*s, 0));
    ColumnBlob(*s, 1, data);
    return ERROR_SUCCESS;
}

LONG Hive::SetValue(KeyId key, std::u16string_view name, DWORD type, const BYTE* data, std::size_t size)
{
    LUMIO_BEGIN(true);
    if (LONG r = Present(key, true); r != ERROR_SUCCESS)
        return r;
    {
        Bound s(Statement(kSetValue));
        sqlite3_bind_int64(*s, 1, key);
        BindText(*s, 2, Utf16ToUtf8(name));
        BindText(*s, 3, FoldName(name));
        sqlite3_bind_int64(*s, 4, type);
        static const BYTE empty = 0;
        sqlite3_bind_blob(*s, 5, size ? data : &empty, static_cast<int>(size), SQLITE_STATIC);
        bool has = false;
        std::string shown = Shown(type, data, size, &has);
        if (has)
            BindText(*s, 6, shown);
        else
            sqlite3_bind_null(*s, 6);
        if (int rc = sqlite3_step(*s); rc != SQLITE_DONE)
            return Fail(rc, true);
    }
    if (LONG t = Touch(key, NowTicks()); t != ERROR_SUCCESS)
        return t;
    if (int rc = txn.Commit(); rc != SQLITE_OK)
        return Fail(rc, true);
    return ERROR_SUCCESS;
}

LONG Hive::DeleteValue(KeyId key, std::u16string_view name)
{
    LUMIO_BEGIN(true);
    {
        Bound s(Statement(kDeleteValue));
        sqlite3_bind_int64(*s, 1, key);
        BindText(*s, 2, FoldName(name));
        if (int rc = sqlite3_step(*s); rc != SQLITE_DONE)
            return Fail(rc, true);
    }
    if (sqlite3_changes(db_) == 0)
        return MissingIn(key, ERROR_FILE_NOT_FOUND);
    if (LONG t = Touch(key, NowTicks()); t != ERROR_SUCCESS)
        return t;
    if (int rc = txn.Commit(); rc != SQLITE_OK)
        return Fail(rc, true);
    return ERROR_SUCCESS;
}

LONG Hive::EnumKey(KeyId key, DWORD index, std::u16string* name, std::int64_t* written)
{
    LUMIO_BEGIN(false);
    Bound s(Statement(kEnumKey));
    sqlite3_bind_int64(*s, 1, key);
    sqlite3_bind_int64(*s, 2, index);
    if (LONG r = RowOf(*s, key, ERROR_NO_MORE_ITEMS); r != ERROR_SUCCESS)
        return r;
    *name = ColumnText(*s, 0);
    *written = sqlite3_column_int64(*s, 1);
    return ERROR_SUCCESS;
}

LONG Hive::EnumValue(KeyId key, DWORD index, Value* value)
{
    LUMIO_BEGIN(false);
    Bound s(Statement(kEnumValue));
    sqlite3_bind_int64(*s, 1, key);
    sqlite3_bind_int64(*s, 2, index);
    if (LONG r = RowOf(*s, key, ERROR_NO_MORE_ITEMS); r != ERROR_SUCCESS)
        return r;
    value->name = ColumnText(*s, 0);
    value->type = static_cast<DWORD>(sqlite3_column_int64(*s, 1));
    ColumnBlob(*s, 2, &value->data);
    return ERROR_SUCCESS;
}

LONG Hive::DeleteKey(KeyId parent, const std::u16string& name)
{
    LUMIO_BEGIN(true);
    KeyId child = 0;
    if (LONG r = Lookup(parent, FoldName(name), &child); r != ERROR_SUCCESS)
        return r == ERROR_FILE_NOT_FOUND ? MissingIn(parent, ERROR_FILE_NOT_FOUND) : r;
    {
        Bound s(Statement(kHasChildren));
        sqlite3_bind_int64(*s, 1, child);
        int rc = sqlite3_step(*s);
        if (rc == SQLITE_ROW)
            return ERROR_ACCESS_DENIED;
        if (rc != SQLITE_DONE)
            return Fail(rc, true);
    }
    for (const char* sql : {kDeleteKeyValues, kDeleteKeyRow})
    {
        Bound s(Statement(sql));
        sqlite3_bind_int64(*s, 1, child);
        if (int rc = sqlite3_step(*s); rc != SQLITE_DONE)
            return Fail(rc, true);
    }
    if (LONG t = Touch(parent, NowTicks()); t != ERROR_SUCCESS)
        return t;
    if (int rc = txn.Commit(); rc != SQLITE_OK)
        return Fail(rc, true);
    return ERROR_SUCCESS;
}

LONG Hive::DeleteTree(KeyId key, bool withKey)
{
    LUMIO_BEGIN(true);
    KeyId parent = 0;
    {
        Bound s(Statement(kParentOf));
        sqlite3_bind_int64(*s, 1, key);
        int rc = sqlite3_step(*s);
        if (rc != SQLITE_ROW)
            return rc == SQLITE_DONE ? ERROR_KEY_DELETED : Fail(rc, true);
        parent = sqlite3_column_int64(*s, 0);
    }
    if (withKey && key == kRootKey)
        return ERROR_ACCESS_DENIED;
    for (const char* sql : {kDeleteTreeValues, kDeleteTreeKeys})
    {
        Bound s(Statement(sql));
        sqlite3_bind_int64(*s, 1, key);
        if (sql == kDeleteTreeKeys)
            sqlite3_bind_int(*s, 2, withKey ? 1 : 0);
        if (int rc = sqlite3_step(*s); rc != SQLITE_DONE)
            return Fail(rc, true);
    }
    if (LONG t = Touch(withKey ? parent : key, NowTicks()); t != ERROR_SUCCESS)
        return t;
    if (int rc = txn.Commit(); rc != SQLITE_OK)
        return Fail(rc, true);
    return ERROR_SUCCESS;
}

LONG Hive::Info(KeyId key, KeyInfo* info)
{
    LUMIO_BEGIN(false);
    *info = KeyInfo{};
    {
        Bound s(Statement(kWritten));
        sqlite3_bind_int64(*s, 1, key);
        int rc = sqlite3_step(*s);
        if (rc != SQLITE_ROW)
            return rc == SQLITE_DONE ? ERROR_KEY_DELETED : Fail(rc, false);
        info->written = sqlite3_column_int64(*s, 0);
    }
    {
        Bound s(Statement(kSubKeyInfo));
        sqlite3_bind_int64(*s, 1, key);
        int rc;
        while ((rc = sqlite3_step(*s)) == SQLITE_ROW)
        {
            ++info->subKeys;
            info->maxSubKeyLen = std::max<DWORD>(info->maxSubKeyLen, static_cast<DWORD>(ColumnText(*s, 0).size()));
        }
        if (rc != SQLITE_DONE)
            return Fail(rc, false);
    }
    {
        Bound s(Statement(kValueInfo));
        sqlite3_bind_int64(*s, 1, key);
        int rc;
        while ((rc = sqlite3_step(*s)) == SQLITE_ROW)
        {
            ++info->values;
            info->maxValueNameLen =
                std::max<DWORD>(info->maxValueNameLen, static_cast<DWORD>(ColumnText(*s, 0).size()));
            info->maxValueLen = std::max<DWORD>(info->maxValueLen, static_cast<DWORD>(sqlite3_column_int64(*s, 1)));
        }
        if (rc != SQLITE_DONE)
            return Fail(rc, false);
    }
    return ERROR_SUCCESS;
}

LONG Hive::Stamp(KeyId key, bool subtree, std::int64_t* stamp)
{
    LUMIO_BEGIN(false);
    Bound s(Statement(kStamp));
    sqlite3_bind_int64(*s, 1, key);
    int rc = sqlite3_step(*s);
    if (rc == SQLITE_ROW)
    {
        *stamp = sqlite3_column_int64(*s, subtree ? 1 : 0);
        return ERROR_SUCCESS;
    }
    return rc == SQLITE_DONE ? ERROR_KEY_DELETED : Fail(rc, false);
}

} // namespace win32::reg
