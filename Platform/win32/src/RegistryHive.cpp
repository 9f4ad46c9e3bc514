/*
 * Keeps a tree of keys and typed values for each hive kind in an SQLite file and answers lookups,
 * writes, deletes and enumerations on it with registry result codes. Hive::Get hands out one
 * shared Hive per kind; its operations start with LUMIO_BEGIN, which replaces a damaged file,
 * opens a closed one, refuses writes to a read-only hive and begins a Transaction. An operation
 * that returns before Commit is rolled back by the Transaction's destructor. Successful writes go
 * through Touch, which raises change stamps up to the root, and then through Announce, which wakes
 * watchers. BeginGroup and EndGroup bracket several writes of one thread into one transaction, in
 * which each write is a savepoint.
 */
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
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32::reg
{
namespace
{
// One wait of SQLite's busy handler for another connection's write
// (LUMIO_REGISTRY_BUSY_MS sets another, for tests). A call that meets a busy
// hive waits this often before it answers ERROR_BUSY, with nothing changed.
constexpr int kBusyTimeoutMs = 10000;
// With the default wait, a call can be held for about 6 x 10000 ms, one minute, before it gives
// up. Begin and Open both count their tries against this.
constexpr int kBusyAttempts = 6;

// Safe to run on a file that already holds part of it, through IF NOT EXISTS and OR IGNORE. The
// root is the row with id 1 and parent 0, and everything else hangs below it. The unique indexes
// on fold allow one key or value per folded name, while name keeps the spelling given.
// AUTOINCREMENT keeps the id of a deleted key from going to a later one, so an old KeyId is
// answered with ERROR_KEY_DELETED and does not reach a stranger's data. The two views are for
// people reading the file.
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
// On a conflict the row keeps its id and its name: an overwritten value stays at its place in the
// enumeration and keeps the spelling it was first written with.
const char* const kSetValue =
    "INSERT INTO vals(key, name, fold, type, data, shown) VALUES(?1, ?2, ?3, ?4, ?5, ?6) "
    "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data, shown = excluded.shown";
const char* const kDeleteValue = "DELETE FROM vals WHERE key = ?1 AND fold = ?2";
// The index is a position in the folded order at the moment of the call. A key added or deleted
// between two calls shifts the positions after it, so a caller that deletes while counting upwards
// skips entries.
const char* const kEnumKey =
    "SELECT name, written FROM keys WHERE parent = ?1 ORDER BY fold LIMIT 1 OFFSET ?2";
// Ordered by id, so values come in the order they were first written, not by name.
const char* const kEnumValue = "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2";
const char* const kHasChildren = "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1";
const char* const kParentOf = "SELECT parent FROM keys WHERE id = ?1";
const char* const kDeleteKeyValues = "DELETE FROM vals WHERE key = ?1";
const char* const kDeleteKeyRow = "DELETE FROM keys WHERE id = ?1";
// Collects the ids of the keys below ?1 by walking the parent links, then also takes the values of
// ?1 itself. It needs the key rows still in place, so it has to run before kDeleteTreeKeys.
const char* const kDeleteTreeValues =
    "WITH RECURSIVE t(id) AS (SELECT id FROM keys WHERE parent = ?1 "
    "UNION ALL SELECT k.id FROM keys k JOIN t ON k.parent = t.id) "
    "DELETE FROM vals WHERE key IN t OR key = ?1";
// ?2 decides whether ?1 goes too: 0 empties the key and leaves its row, 1 removes it with the
// rest.
const char* const kDeleteTreeKeys =
    "WITH RECURSIVE t(id) AS (SELECT id FROM keys WHERE parent = ?1 "
    "UNION ALL SELECT k.id FROM keys k JOIN t ON k.parent = t.id) "
    "DELETE FROM keys WHERE id IN t OR (?2 AND id = ?1)";
// Every write raises the root's tree stamp, so it is the highest stamp
// given out; the next is one more. (Files made before kept a counter row
// that always equalled it.)
const char* const kNextStamp = "SELECT tree_stamp + 1 FROM keys WHERE id = 1";
// Sets the key's own stamp and its tree stamp together; kTouchTree, used for the keys above,
// leaves their own stamp and written time alone.
const char* const kTouchKey = "UPDATE keys SET stamp = ?2, written = ?3, tree_stamp = ?2 WHERE id = ?1";
const char* const kTouchTree = "UPDATE keys SET tree_stamp = ?2 WHERE id = ?1";
const char* const kStamp = "SELECT stamp, tree_stamp FROM keys WHERE id = ?1";
const char* const kSubKeyInfo = "SELECT name FROM keys WHERE parent = ?1";
const char* const kValueInfo = "SELECT name, length(data) FROM vals WHERE key = ?1";
const char* const kWritten = "SELECT written FROM keys WHERE id = ?1";

// Configure walks this list. A statement left out of it would still be prepared on first use, but
// a file that does not fit it would no longer be recognised at opening.
const char* const kAllStatements[] = {kFindKey,        kKeyExists,     kInsertKey,        kGetValue,
                                      kSetValue,       kDeleteValue,   kEnumKey,          kEnumValue,
                                      kHasChildren,    kParentOf,      kDeleteKeyValues,  kDeleteKeyRow,
                                      kDeleteTreeValues, kDeleteTreeKeys, kNextStamp,     kTouchKey,
                                      kTouchTree,      kStamp,         kSubKeyInfo,       kValueInfo,
                                      kWritten};

// Readable text for the "shown" column.
std::string Shown(DWORD type, const BYTE* data, std::size_t size, bool* has)
{
    *has = true;
    // Reads the bytes as UTF-16, dropping an odd last byte, and copies them because the data need
    // not be aligned. Trailing zeros go first, so only separators are left to turn into line
    // breaks: a REG_MULTI_SZ of 10 bytes, a 0 b 0 0, is 5 units, shrinks to a 0 b and is shown as
    // a and b on two lines.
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
    // Types without a text form, and numbers whose size does not match their type, leave *has
    // false. SetValue then stores NULL and the registry view falls back to the hex of the data.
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
    // Borrows a statement from the hive's cache and never finalizes it. Declared after the
    // operation's Transaction, it is destroyed first, so the statement is reset before the
    // transaction ends.
    explicit Bound(sqlite3_stmt* s) : s_(s) {}
    ~Bound()
    {
        if (s_)
        {
            // The reset ends the statement's hold on its row; clearing the bindings keeps one
            // call's arguments, some of which point into the caller's memory, out of the next
            // call.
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
    // SQLITE_TRANSIENT makes SQLite copy the text. Callers pass temporaries such as
    // FoldName(name), which are gone before the statement is stepped.
    sqlite3_bind_text(s, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
}

std::u16string ColumnText(sqlite3_stmt* s, int i)
{
    // The text is fetched before its length: sqlite3_column_text may convert the column, and the
    // byte count has to be that of the converted text. A NULL column gives an empty string.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    int n = sqlite3_column_bytes(s, i);
    return p ? Utf8ToUtf16(std::string_view(p, static_cast<std::size_t>(n))) : std::u16string();
}

void ColumnBlob(sqlite3_stmt* s, int i, std::vector<BYTE>* out)
{
    const auto* p = static_cast<const BYTE*>(sqlite3_column_blob(s, i));
    // An empty blob comes back as a null pointer with length 0, which makes this an empty range
    // and clears *out.
    out->assign(p, p + sqlite3_column_bytes(s, i));
}

bool IsDamage(int rc)
{
    // Extended codes keep the primary code in the low byte, so the mask catches the whole family:
    // SQLITE_CORRUPT_VTAB is 267, and 267 & 0xFF is 11, SQLITE_CORRUPT.
    int primary = rc & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool IsBusy(int rc)
{
    // Needed because Configure turns extended codes on: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xFF is 5, SQLITE_BUSY.
    int primary = rc & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Failures that say nothing about the file: opening is tried again later
// and the file stays where it is.
bool IsPassing(int rc)
{
    // What is not listed here makes Open rename the file and start a new one, so a code missing
    // from this list costs the user the settings in use.
    int primary = rc & 0xFF;
    return IsBusy(rc) || primary == SQLITE_IOERR || primary == SQLITE_NOMEM || primary == SQLITE_FULL ||
           primary == SQLITE_INTERRUPT;
}

int BusyWaitMs()
{
    const char* v = std::getenv("LUMIO_REGISTRY_BUSY_MS");
    // An unset variable, text that is not a number, zero and negative numbers all lead to the
    // default.
    int ms = v ? std::atoi(v) : 0;
    return ms > 0 ? ms : kBusyTimeoutMs;
}

bool FileExists(const std::string& path)
{
    struct stat st;
    // lstat looks at the name itself, so a symbolic link counts as present even if its target is
    // gone. A failure of any kind counts as absent.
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
    // Compares whole entries, so a longer word that merely contains the name does not match. For
    // "hkcu;hklm", first raised to upper case, the entries are positions 0 to 4 and 5 to 9; the
    // next start would be 10, past the size of 9, and the loop ends.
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

// The state shared by all hives, guarded by lock. The renamed files' paths are kept beside the
// hives so that SetAsideFile can answer without opening anything.
struct Registry
{
    std::mutex lock;
    std::map<HiveKind, std::shared_ptr<Hive>> open;
    std::map<HiveKind, std::string> setAside;
};

Registry& Hives()
{
    // Never destroyed (static destructors may still use the registry), and
    // kept in this copy of the layer's own static storage rather than on the
    // heap: the copy a plug-in links goes with its module when the host
    // unloads it and leaves nothing behind once its hives are closed.
    alignas(Registry) static unsigned char storage[sizeof(Registry)];
    // The placement new runs once, on the first call; the language makes the initialisation of a
    // local static safe against threads that arrive together.
    static Registry* r = new (storage) Registry;
    return *r;
}
} // namespace

// The form in which names are compared, stored in the fold columns. Existing files hold its
// results, so a change to the folding would leave keys and values whose stored form differs
// impossible to find.
std::string FoldName(std::u16string_view name) { return Utf16ToUtf8(std::u16string_view(Utf16Upper(name))); }

std::int64_t NowTicks()
{
    using namespace std::chrono;
    // Nanoseconds are cut to steps of 100 and moved by a fixed offset. One second after the system
    // clock's epoch is 1000000000 / 100 = 10000000 steps, which gives 116444736010000000.
    auto since = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return since / 100 + 116444736000000000LL;
}

// ---- the open hives -----------------------------------------------------------

std::string Hive::PathFor(HiveKind kind)
{
    const char* file = kind == HiveKind::User ? "registry.db" : "machine.db";
    // The variable moves both hives into one folder, which is why their file names differ. An
    // empty value counts as unset.
    if (const char* dir = std::getenv("LUMIO_REGISTRY_DIR"); dir && dir[0])
        return std::string(dir) + "/" + file;
    if (kind == HiveKind::User)
        return UserConfigDir() + "/Vor Systems/" + file;
    return ProgramDir() + "/../etc/" + file;
}

std::shared_ptr<Hive> Hive::Get(HiveKind kind)
{
    auto& r = Hives();
    // Held through the whole opening, so two threads cannot open the same hive twice. The price is
    // that a wait for a busy file also holds up requests for the other hive.
    std::lock_guard guard(r.lock);
    auto& slot = r.open[kind];
    // The hives follow the variables that place them: another copy of this
    // layer in the process (a shared library's) has no call to close them.
    std::string path = PathFor(kind);
    if (slot && slot->path_ != path)
    {
        // Only this reference is dropped: whoever still holds the old hive goes on using it, and
        // it closes with the last of them.
        slot.reset();
        r.setAside.erase(kind);
    }
    if (!slot)
    {
        // A new hive is not yet shared: no lock of its own is needed.
        slot.reset(new Hive(kind, std::move(path), WantsReadOnly(kind)));
        // The result is not needed here. A hive that failed to open is handed out all the same,
        // and each of its calls tries the opening again through LUMIO_BEGIN.
        slot->Open();
        r.setAside[kind] = slot->setAside_;
    }
    return slot;
}

void Hive::CloseAll()
{
    // Drops the shared references only; a hive that a caller still holds stays open until that
    // caller lets go.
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
    // Empty when the hive has not been opened or its file did not have to be renamed.
    return it == r.setAside.end() ? std::string() : it->second;
}

// Only works out the paths and settings; Open does the file work. The folder of "/a/b.db" is "/a",
// that of "/b.db" is "/", and a bare "b.db" lies in ".".
Hive::Hive(HiveKind kind, std::string path, bool readOnly)
    : kind_(kind), path_(std::move(path)), readOnly_(readOnly), busyWaitMs_(BusyWaitMs())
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
    // Opened at the first write and kept until the hive is destroyed, also across Recover, since
    // the path stays the same. A failure is passed over because the change itself is already
    // committed.
    if (notifyFd < 0)
        notifyFd = ::open((path_ + "-notify").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (notifyFd >= 0)
    {
        // Writing at offset 0 each time leaves the file one byte long while still giving watchers
        // an event.
        ssize_t n = ::pwrite(notifyFd, "1", 1, 0);
        (void)n;
    }
}

void Hive::CloseDb()
{
    // Statements belong to the connection and are finalized before it closes; pointers obtained
    // from Statement are invalid from here on. The known parents go too, because the next file may
    // use the same ids for other keys.
    for (auto& [sql, stmt] : statements)
        sqlite3_finalize(stmt);
    statements.clear();
    parents_.clear();
    // A failed sqlite3_open_v2 usually leaves a handle as well, and it has to be closed like a
    // working one.
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Runs a statement that returns no rows, prepared once (transaction
// control runs with every call).
int Hive::Exec(const char* sql)
{
    sqlite3_stmt* s = Statement(sql);
    // If the statement cannot be prepared, running it directly yields the SQLite result code that
    // the caller needs.
    if (!s)
        return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
}

// Begins a transaction, waiting out another connection's write: each try
// waits one busy wait of SQLite's handler.
int Hive::Begin(const char* sql)
{
    int rc = SQLITE_OK;
    for (int attempt = 1; attempt <= kBusyAttempts; ++attempt)
    {
        // Each try has already waited inside SQLite by the time it answers busy, so there is no
        // sleep here. Any other answer, success or failure, ends the loop at once.
        rc = Exec(sql);
        if (!IsBusy(rc))
            return rc;
        if (attempt == 1)
            std::fprintf(stderr, "Lumio: the registry file %s is busy (%s); waiting for the other program.\n",
                         path_.c_str(), sqlite3_errstr(rc));
    }
    std::fprintf(stderr, "Lumio: the registry file %s stayed busy; the call gave up.\n", path_.c_str());
    return rc;
}

// Opens the database, choosing read-only where the file cannot be written,
// and replaces a damaged or unreadable file by a fresh one.
bool Hive::Open()
{
    if (!readOnly_)
    {
        MakeFolders(folder_);
        // A writable database needs its folder too, for the journal files beside it. A file that
        // can be neither read nor written does not turn the hive read-only: it goes on to the loop
        // below, where the failure decides what becomes of it. Once set, readOnly_ stays for the
        // life of the hive.
        if (::access(folder_.c_str(), W_OK) != 0 ||
            (FileExists(path_) && ::access(path_.c_str(), W_OK) != 0 && ::access(path_.c_str(), R_OK) == 0))
            readOnly_ = true;
    }
    std::string problem;
    if (readOnly_)
    {
        if (FileExists(path_))
        {
            // SQLITE_OPEN_NOMUTEX switches off SQLite's own lock on the connection, so two threads
            // must not use one hive's connection at the same moment.
            int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
            if (rc == SQLITE_OK && Configure(&problem) == SQLITE_OK)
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
        return db_ && Configure(&ignored) == SQLITE_OK;
    }
    for (int attempt = 1;; ++attempt)
    {
        int rc = sqlite3_open_v2(path_.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK)
            rc = Configure(&problem);
        if (rc == SQLITE_OK)
        {
            openFailure_ = ERROR_SUCCESS;
            return true;
        }
        // The message lives in the connection, so it is taken before CloseDb.
        if (problem.empty())
            problem = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        CloseDb();
        if (!IsPassing(rc))
            break;
        // Another program's long write, a full disc, an I/O error: the file
        // is not to blame. Busy answers are waited out a while; then the
        // calls answer with the failure and opening is tried again later.
        if (IsBusy(rc) && attempt < kBusyAttempts)
        {
            if (attempt == 1)
                std::fprintf(stderr, "Lumio: the registry file %s is busy (%s); waiting for the other program.\n",
                             path_.c_str(), problem.c_str());
            problem.clear();
            continue;
        }
        std::fprintf(stderr, "Lumio: the registry file %s cannot be opened now (%s); it is left as it is.\n",
                     path_.c_str(), problem.c_str());
        // CloseDb has left db_ null, which is what makes the next call try Open again;
        // openFailure_ is what that call answers if it fails too. A passing failure is not damage,
        // so Fail only maps the code here.
        openFailure_ = Fail(rc, true);
        return false;
    }
    SetAside(problem);
    return OpenFresh();
}

// Expects the old connection to be closed already. If no file can be made, for instance because
// the damaged one could not be renamed away, the hive moves to memory: unlike the read-only
// fallback it accepts writes, and they are lost when it closes.
bool Hive::OpenFresh()
{
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    std::string problem;
    if (rc == SQLITE_OK && Configure(&problem) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "Lumio: no registry file can be made at %s (%s); settings are kept in memory only.\n",
                 path_.c_str(), problem.empty() ? sqlite3_errstr(rc) : problem.c_str());
    CloseDb();
    sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::string ignored;
    return db_ && Configure(&ignored) == SQLITE_OK;
}

// Checks the file and prepares the connection; SQLITE_OK, or the SQLite
// result of the first step that failed, with its text in *problem.
int Hive::Configure(std::string* problem)
{
    // Set before the first statement, so that the check below already waits for another connection
    // and does not fail at once.
    sqlite3_busy_timeout(db_, busyWaitMs_);
    sqlite3_extended_result_codes(db_, 1);
    bool writable = !sqlite3_db_readonly(db_, "main");
    auto exec = [&](const char* sql) {
        char* err = nullptr;
        int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
        if (rc != SQLITE_OK)
            *problem = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        return rc;
    };
    // The first read of the file: a file that is not a database fails here.
    sqlite3_stmt* check = nullptr;
    if (int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr); rc != SQLITE_OK)
    {
        *problem = sqlite3_errmsg(db_);
        return rc;
    }
    int rc = sqlite3_step(check);
    // The verdict is copied, and the error text below is read, before sqlite3_finalize releases
    // the row. A sound file answers with the single row "ok"; otherwise the first row describes a
    // problem.
    std::string verdict = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0)) : "";
    if (rc != SQLITE_ROW)
        *problem = sqlite3_errmsg(db_);
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW)
        return rc;
    if (verdict != "ok")
    {
        for (auto& c : verdict)
            if (c == '\n')
                c = ' ';
        *problem = verdict;
        // Reported as corruption although SQLite itself returned no error, so that Open sets the
        // file aside.
        return SQLITE_CORRUPT;
    }
    // Recursive statements keep their work tables in memory, not on disc.
    if (rc = exec("PRAGMA temp_store=MEMORY"); rc != SQLITE_OK)
        return rc;
    if (writable)
    {
        if (rc = exec("PRAGMA journal_mode=WAL"); rc != SQLITE_OK)
            return rc;
        // In WAL mode this does not sync at each commit: a power cut can lose the latest commits
        // but does not break the file.
        if (rc = exec("PRAGMA synchronous=NORMAL"); rc != SQLITE_OK)
            return rc;
        // The tables are made once; a hive that has them opens without a
        // write, so another program's long write cannot hold its opening up.
        sqlite3_stmt* present = nullptr;
        int have = 0;
        if (sqlite3_prepare_v2(db_,
                               "SELECT count(*) FROM sqlite_master WHERE name IN ('keys', 'keys_by_name', 'vals', "
                               "'vals_by_name', 'counter', 'key_paths', 'registry')",
                               -1, &present, nullptr) == SQLITE_OK &&
            sqlite3_step(present) == SQLITE_ROW)
            have = sqlite3_column_int(present, 0);
        sqlite3_finalize(present);
        // Two tables and their two indexes, the counter table and two views make 7. An object
        // added to kSchema has to be added to the name list and to this number, or files that
        // already exist open without it. A failed count leaves 0, which merely runs the schema
        // again.
        if (have != 7)
        {
            // Taking the write lock first makes two programs that start together create the tables
            // one after the other; the second finds them there and changes nothing.
            std::string schema = "BEGIN IMMEDIATE;";
            schema += kSchema;
            schema += "COMMIT;";
            if (rc = exec(schema.c_str()); rc != SQLITE_OK)
            {
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); // its failure is not the news
                if ((rc & 0xFF) == SQLITE_ERROR)
                    *problem = "not a registry: " + *problem; // another program's tables
                return rc;
            }
        }
    }
    // For a read-only file, where the schema step is skipped, this is the first test that the
    // tables exist.
    for (const char* sql : kAllStatements)
        if (!Statement(sql))
        {
            if (int why = sqlite3_extended_errcode(db_); IsPassing(why))
            {
                *problem = sqlite3_errmsg(db_);
                return why;
            }
            *problem = std::string("not a registry: ") + sqlite3_errmsg(db_);
            // Answered as SQLITE_NOTADB whatever the real code was, since that is not a passing
            // failure and makes Open set the file aside.
            return SQLITE_NOTADB;
        }
    return SQLITE_OK;
}

// The connection has to be closed before the rename, and both callers see to that. setAside_ is
// written only once the rename has worked; Get and Recover then copy it into the shared map.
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
    // Two renames within one second would share a stamp S, so the names run ".damaged-S",
    // ".damaged-S-2", ".damaged-S-3" until one is free.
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

// Prepares on first use and keeps the statement until CloseDb. A failure gives null and is not
// remembered, so the next call tries again; the reason can be read from the connection, as
// Configure does.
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
    // A read-only hive's file is not to be renamed, so for it damage is only reported, through the
    // switch below.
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
    // I/O errors and whatever else has no code of its own end here, told apart only by whether the
    // call was writing.
    default: return writing ? ERROR_CANTWRITE : ERROR_CANTREAD;
    }
}

void Hive::Recover()
{
    std::string problem = damage;
    damage.clear();
    // Closed before SetAside renames the file, so that no connection is still using it or its
    // journal.
    CloseDb();
    SetAside(problem);
    OpenFresh();
    auto& r = Hives();
    // Taken only around the map. Get holds this same lock while it runs Open and SetAside, so
    // those two must not take it themselves: a std::mutex cannot be locked twice by one thread.
    std::lock_guard guard(r.lock);
    r.setAside[kind_] = setAside_;
}

// ---- transactions -------------------------------------------------------------

// One operation's transaction. Inside a write group it is a savepoint of
// the group's transaction, so that a failed write undoes only its own part.
class Transaction
{
public:
    // A read inside a group needs no savepoint: it sees the group's own writes and has nothing to
    // undo. open_ stays false for it, and the destructor then does nothing.
    Transaction(Hive& hive, bool writing) : hive_(hive), grouped_(hive.groupDepth_ > 0)
    {
        if (grouped_)
            rc_ = writing ? hive.Exec("SAVEPOINT operation") : SQLITE_OK;
        else
            rc_ = hive.Begin(writing ? "BEGIN IMMEDIATE" : "BEGIN");
        open_ = rc_ == SQLITE_OK && (writing || !grouped_);
    }
    ~Transaction()
    {
        if (!open_)
            return;
        if (grouped_)
        {
            // ROLLBACK TO undoes the changes but leaves the savepoint standing, so RELEASE has to
            // follow. Outside a group, reads end with the plain ROLLBACK below, as they have
            // nothing to commit.
            hive_.Exec("ROLLBACK TO operation");
            hive_.Exec("RELEASE operation");
        }
        else
            hive_.Exec("ROLLBACK");
    }
    int Begun() const { return rc_; }
    int Commit()
    {
        // If this fails, open_ stays true and the destructor still rolls back, so a failed commit
        // does not leave a transaction behind for the next call.
        int rc = hive_.Exec(grouped_ ? "RELEASE operation" : "COMMIT");
        if (rc == SQLITE_OK)
        {
            open_ = false;
            if (!grouped_)
                hive_.Announce(); // a group announces its writes when it commits
        }
        return rc;
    }

private:
    Hive& hive_;
    bool grouped_;
    int rc_;
    bool open_;
};

// Returns from the calling operation on failure and otherwise leaves txn in its scope, so it
// belongs before any statement is bound. The order matters: Recover comes first because it closes
// the connection, and readOnly_ is looked at after Open because Open may set it.
#define LUMIO_BEGIN(writing)                                                                               \
    if (!damage.empty())                                                                                  \
        Recover();                                                                                         \
    if (!db_ && !Open())                                                                                   \
        return openFailure_ != ERROR_SUCCESS ? openFailure_ : ERROR_BADDB;                                 \
    if ((writing) && readOnly_)                                                                            \
        return ERROR_ACCESS_DENIED;                                                                        \
    Transaction txn(*this, writing);                                                                       \
    if (txn.Begun() != SQLITE_OK)                                                                          \
        return Fail(txn.Begun(), writing)

// ---- write groups -----------------------------------------------------------------

LONG Hive::BeginGroup()
{
    // Read without the lock: only the thread that owns the group can find its own id here. It must
    // not reach the lock below, which it already holds, so a nested group just counts.
    if (groupOwner_.load() == std::this_thread::get_id())
    {
        ++groupDepth_;
        return ERROR_SUCCESS;
    }
    // Another thread waits here until the current group ends. On the early returns below, the
    // local lock releases the mutex again.
    std::unique_lock<std::mutex> lock(mutex_);
    if (!damage.empty())
        Recover();
    if (!db_ && !Open())
        return openFailure_ != ERROR_SUCCESS ? openFailure_ : ERROR_BADDB;
    if (readOnly_)
        return ERROR_ACCESS_DENIED;
    if (int rc = Begin("BEGIN IMMEDIATE"); rc != SQLITE_OK)
        return Fail(rc, true);
    // Moving the lock into the hive keeps the mutex held after this call returns. The owner is
    // stored last, when the depth and the rollback mark are already valid.
    groupLock_ = std::move(lock);
    groupDepth_ = 1;
    groupRollback_ = false;
    groupOwner_.store(std::this_thread::get_id());
    return ERROR_SUCCESS;
}

LONG Hive::EndGroup(bool commit)
{
    if (groupOwner_.load() != std::this_thread::get_id())
        return ERROR_INVALID_PARAMETER;
    // One part that ends without commit dooms the whole group. At depth 2, an inner
    // EndGroup(false) sets the mark and returns success at depth 1; the outer EndGroup(true) then
    // rolls everything back, also answering success.
    if (!commit)
        groupRollback_ = true;
    if (--groupDepth_ > 0)
        return ERROR_SUCCESS;
    LONG result = ERROR_SUCCESS;
    if (!db_)
        result = ERROR_BADDB; // the file was replaced inside the group
    else if (groupRollback_)
        Exec("ROLLBACK");
    else if (int rc = Exec("COMMIT"); rc == SQLITE_OK)
        Announce();
    else
    {
        result = Fail(rc, true);
        // A COMMIT that failed, for instance on a busy file, can leave the transaction open; it is
        // ended here before another thread gets the hive.
        Exec("ROLLBACK");
    }
    // Cleared while the mutex is still held. The other way round, the next group's thread could
    // store its id first and have it wiped here. Assigning the empty lock then unlocks the mutex.
    groupOwner_.store(std::thread::id());
    groupLock_ = std::unique_lock<std::mutex>();
    return result;
}

// ---- operations -----------------------------------------------------------------

LONG Hive::Lookup(KeyId parent, const std::string& fold, KeyId* child)
{
    // *child is written only when the key is found. CreateKey relies on this: after a miss, the
    // variable it passes still holds the parent.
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

// Settles what an empty result means: the given code if the key is still there, ERROR_KEY_DELETED
// if it is gone. Asking only after a miss spares successful calls the extra query.
LONG Hive::MissingIn(KeyId key, LONG missing)
{
    Bound e(Statement(kKeyExists));
    sqlite3_bind_int64(*e, 1, key);
    return sqlite3_step(*e) == SQLITE_ROW ? missing : ERROR_KEY_DELETED;
}

// On success the statement stands on its first row, and the caller can read the columns until its
// Bound is destroyed.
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
    // One transaction spans the walk, so every step sees the same state of the tree. An empty list
    // of names answers the starting key itself, and *found is left alone on failure.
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

LONG Hive::ParentOf(KeyId key, KeyId* parent)
{
    // No statement here changes a key's parent, so an answer can be kept until CloseDb. An entry
    // may outlast its key, so success here does not prove that the key still exists.
    if (auto known = parents_.find(key); known != parents_.end())
    {
        *parent = known->second;
        return ERROR_SUCCESS;
    }
    Bound s(Statement(kParentOf));
    sqlite3_bind_int64(*s, 1, key);
    int rc = sqlite3_step(*s);
    if (rc != SQLITE_ROW)
        return rc == SQLITE_DONE ? ERROR_KEY_DELETED : Fail(rc, false);
    *parent = sqlite3_column_int64(*s, 0);
    parents_.emplace(key, *parent);
    return ERROR_SUCCESS;
}

// Gives the key a new change stamp and raises the tree stamp of it and of
// every key above it.
LONG Hive::Touch(KeyId key, std::int64_t now)
{
    // With root 1, key 2 below it, key 3 below that and a root tree stamp of 7, touching 3 gives
    // stamp 8: key 3 gets it as stamp and tree stamp, keys 2 and 1 only as tree stamp. The
    // caller's transaction keeps two writers from drawing the same number.
    std::int64_t stamp = 0;
    {
        Bound s(Statement(kNextStamp));
        int rc = sqlite3_step(*s);
        if (rc != SQLITE_ROW)
            return Fail(rc, true);
        stamp = sqlite3_column_int64(*s, 0);
    }
    {
        Bound s(Statement(kTouchKey));
        sqlite3_bind_int64(*s, 1, key);
        sqlite3_bind_int64(*s, 2, stamp);
        sqlite3_bind_int64(*s, 3, now);
        if (int rc = sqlite3_step(*s); rc != SQLITE_DONE)
            return Fail(rc, true);
    }
    // The walk has to reach the root, since the next stamp is drawn from its tree stamp; stopping
    // earlier would hand out the same number twice.
    for (KeyId at = key; at != kRootKey;)
    {
        if (LONG r = ParentOf(at, &at); r != ERROR_SUCCESS)
            return r;
        if (at == 0)
            break;
        Bound s(Statement(kTouchTree));
        sqlite3_bind_int64(*s, 1, at);
        sqlite3_bind_int64(*s, 2, stamp);
        if (int rc = sqlite3_step(*s); rc != SQLITE_DONE)
            return Fail(rc, true);
    }
    return ERROR_SUCCESS;
}

// Walks the names twice: first with FindKey in a read transaction of its own, which has ended
// before the write begins, then again under the write lock, because another program may have
// created some of the keys in between. Missing keys on the way are all created in one transaction,
// so a failure leaves none of them.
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
        // Valid only straight after the insert, before another insert on this connection.
        at = sqlite3_last_insert_rowid(db_);
        // The parent counts as changed because its list of subkeys did. It also stamps a key made
        // in the previous round, now the parent of this one.
        if (LONG t = Touch(parent, now); t != ERROR_SUCCESS)
            return t;
        *created = true;
    }
    // The last new key has not been anyone's parent yet and gets its stamp here. Creating A\B
    // under the root at tree stamp 7 gives the root 8 for A, then A 9 for B, then B 10, with the
    // tree stamps above following each time.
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
    // The vals table does not itself demand an existing key, so without this check a write to a
    // deleted key would leave a value that belongs to nothing.
    if (LONG r = Present(key, true); r != ERROR_SUCCESS)
        return r;
    {
        Bound s(Statement(kSetValue));
        sqlite3_bind_int64(*s, 1, key);
        BindText(*s, 2, Utf16ToUtf8(name));
        BindText(*s, 3, FoldName(name));
        sqlite3_bind_int64(*s, 4, type);
        static const BYTE empty = 0;
        // An empty value needs a pointer that is not null: a null one would bind NULL, which the
        // NOT NULL column refuses, while length 0 at a real address stores an empty blob.
        // SQLITE_STATIC spares the copy, as the data outlives the statement's use in this block.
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
    // Stamps rise even if the new data equals the old, since nothing compares them.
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
    // Has to be read before Touch, whose updates replace the count. When nothing was deleted, the
    // return without Commit rolls the transaction back and no watcher is woken.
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
    // An index past the end gives ERROR_NO_MORE_ITEMS, which ends a caller's loop, while a deleted
    // key gives ERROR_KEY_DELETED.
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
        // Only a key without subkeys can go this way; DeleteTree removes whole branches. The key's
        // own values do not stand in the way and are deleted with it.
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
    // The deleted key has no row left to stamp, so its parent carries the change.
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
        // Asks the table and not ParentOf, whose kept answer could hide that the key is gone. The
        // row serves both as proof that the key exists and as the source of the parent.
        Bound s(Statement(kParentOf));
        sqlite3_bind_int64(*s, 1, key);
        int rc = sqlite3_step(*s);
        if (rc != SQLITE_ROW)
            return rc == SQLITE_DONE ? ERROR_KEY_DELETED : Fail(rc, true);
        parent = sqlite3_column_int64(*s, 0);
    }
    // Without its root row a hive has no starting point and no source of stamps; with withKey
    // false the root can still be emptied.
    if (withKey && key == kRootKey)
        return ERROR_ACCESS_DENIED;
    for (const char* sql : {kDeleteTreeValues, kDeleteTreeKeys})
    {
        Bound s(Statement(sql));
        sqlite3_bind_int64(*s, 1, key);
        // Only kDeleteTreeKeys has a second parameter. The comparison is of pointers, which works
        // because the loop takes the very same constants.
        if (sql == kDeleteTreeKeys)
            sqlite3_bind_int(*s, 2, withKey ? 1 : 0);
        if (int rc = sqlite3_step(*s); rc != SQLITE_DONE)
            return Fail(rc, true);
    }
    // Stamps the nearest key that still exists: the parent if the key went, or else the key
    // itself, which has lost its values and subkeys.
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
            // Names are measured in UTF-16 units without a terminator, which is why they are
            // converted first: an e with an acute accent is 2 bytes in the file but counts as 1.
            // Subkeys "Run" and "Fonts" give subKeys 2 and maxSubKeyLen 5.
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
            // length() of a blob is its size in bytes, so the largest value is found without
            // loading the data.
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
    // The row holds both stamps: the key's own, which moves when its values or its list of subkeys
    // change, and the tree stamp, which also moves for changes further down. A caller that keeps
    // the number can tell later whether anything happened.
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
