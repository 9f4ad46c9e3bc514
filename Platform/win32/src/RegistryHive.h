// One hive of the registry over one SQLite database (private to the layer).
//
// Tables: keys(id, parent, name, fold, written, stamp, tree_stamp) with the
// root key as id 1, and vals(id, key, name, fold, type, data, shown). "fold"
// is the upper-cased name that lookups and ordering use; "name" keeps the
// case it was created with. "stamp" changes with every change of the key's
// own values and sub-key names, "tree_stamp" with every change at or below
// the key; change notification compares them. "shown" is a readable copy of
// string and number data for people looking at the file with sqlite3.
#pragma once

#include "Platform/win32/Types.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace win32::reg
{
using KeyId = std::int64_t;
constexpr KeyId kRootKey = 1;

enum class HiveKind
{
    User,
    Machine
};

struct Value
{
    std::u16string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct KeyInfo
{
    DWORD subKeys = 0;
    DWORD maxSubKeyLen = 0;
    DWORD values = 0;
    DWORD maxValueNameLen = 0;
    DWORD maxValueLen = 0;
    std::int64_t written = 0; // FILETIME ticks
};

// The upper-cased form of a name that lookups compare (UTF-8).
std::string FoldName(std::u16string_view name);

class Hive
{
public:
    ~Hive();
    Hive(const Hive&) = delete;
    Hive& operator=(const Hive&) = delete;

    // The open hive of a kind (opened on first use from the environment).
    static std::shared_ptr<Hive> Get(HiveKind kind);
    static std::string PathFor(HiveKind kind);
    static void CloseAll();
    static std::string SetAsideFile(HiveKind kind);

    bool ReadOnly() const { return readOnly_; }
    const std::string& Path() const { return path_; }
    const std::string& Folder() const { return folder_; }

    // Every operation below must be called with Lock() held. Each returns a
    // system error code (ERROR_SUCCESS on success). The thread of an open
    // write group holds the hive for the group's whole length: its own
    // calls need no further lock, other threads wait for the group's end.
    std::unique_lock<std::mutex> Lock()
    {
        if (groupOwner_.load() == std::this_thread::get_id())
            return {};
        return std::unique_lock<std::mutex>(mutex_);
    }

    // A write group: this thread's operations between the two calls share one
    // transaction, committed (or, when `commit` is false or a write in it
    // failed, rolled back) by the last EndGroup of nested pairs. Called
    // without Lock(). BeginGroup waits for other programs' writes as a write
    // does; EndGroup returns the commit's status.
    LONG BeginGroup();
    LONG EndGroup(bool commit);

    LONG CheckKey(KeyId key);
    LONG FindKey(KeyId from, const std::vector<std::u16string>& names, KeyId* found);
    LONG CreateKey(KeyId from, const std::vector<std::u16string>& names, KeyId* found, bool* created);
    LONG GetValue(KeyId key, std::u16string_view name, DWORD* type, std::vector<BYTE>* data);
    LONG SetValue(KeyId key, std::u16string_view name, DWORD type, const BYTE* data, std::size_t size);
    LONG DeleteValue(KeyId key, std::u16string_view name);
    LONG EnumKey(KeyId key, DWORD index, std::u16string* name, std::int64_t* written);
    LONG EnumValue(KeyId key, DWORD index, Value* value);
    // Deletes the named child of a key; refused when it has children.
    LONG DeleteKey(KeyId parent, const std::u16string& name);
    // Deletes a key's subtree; the key itself too when withKey.
    LONG DeleteTree(KeyId key, bool withKey);
    LONG Info(KeyId key, KeyInfo* info);
    // The change stamp of the key (subtree: of anything below it too).
    LONG Stamp(KeyId key, bool subtree, std::int64_t* stamp);

private:
    Hive(HiveKind kind, std::string path, bool readOnly);
    bool Open();
    bool OpenFresh();
    int Configure(std::string* problem);
    void SetAside(const std::string& problem);
    void CloseDb();
    void Recover();
    void Announce();
    int Exec(const char* sql);
    int Begin(const char* sql);
    sqlite3_stmt* Statement(const char* sql);
    LONG Fail(int rc, bool writing);
    LONG Touch(KeyId key, std::int64_t now);
    LONG ParentOf(KeyId key, KeyId* parent);
    LONG Lookup(KeyId parent, const std::string& fold, KeyId* child);
    // ERROR_SUCCESS where the key exists, ERROR_KEY_DELETED where it went, or
    // the database's failure (inside a transaction).
    LONG Present(KeyId key, bool writing);
    // The answer for an item the key was found not to hold: `missing` where
    // the key exists, ERROR_KEY_DELETED where it went.
    LONG MissingIn(KeyId key, LONG missing);
    // Steps a statement that looks for one item of `key`: ERROR_SUCCESS with
    // the row to read, MissingIn(key, missing) without one, or the failure.
    LONG RowOf(sqlite3_stmt* s, KeyId key, LONG missing);

    friend class Transaction;
    HiveKind kind_;
    std::string path_;
    std::string folder_;
    bool readOnly_;
    std::string setAside_;
    std::string damage; // what was found damaged while running
    LONG openFailure_ = ERROR_SUCCESS; // why db_ is null: a passing state, opening is tried again
    int busyWaitMs_;                   // one wait of SQLite's busy handler
    sqlite3* db_ = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> statements;
    // Each key's parent, as far as writes needed it: a key never moves and
    // its number is never used again, so what was read stays true.
    std::unordered_map<KeyId, KeyId> parents_;
    int notifyFd = -1;
    std::mutex mutex_;
    // The write group of one thread (see BeginGroup).
    std::atomic<std::thread::id> groupOwner_{};
    std::unique_lock<std::mutex> groupLock_;
    int groupDepth_ = 0;
    bool groupRollback_ = false;
};

// Current time as FILETIME ticks.
std::int64_t NowTicks();
} // namespace win32::reg
