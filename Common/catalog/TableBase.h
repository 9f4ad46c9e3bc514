// CDBTableBase: the base of every catalog table. One object stands for one
// xBase table of the catalog folder (stem.dbf, stem.cdx, stem.fpt); the
// classes derived from it give the stem, the columns and the tags, the base
// does the rest: creation with the key column, "TS" and the two ID tags,
// opening with repair of damaged files, buffering, copies, pack, memo
// compression, reindexing, field access by name, rows by ID, locks, row
// copies and the merge of the same table of another catalog.
//
// Every operation answers a catalog status (CatalogStatus.h); engine results
// go through MapResult. A table object is used by one thread at a time.
//
// Adding a table: derive, give Create/Open the stem, CreateTable the columns
// and tags, GetTagInfo the own tags (the index repair rebuilds with them):
//
//     int CDBThingTable::Create() { return CreateTable("Thing", 0); }
//     int CDBThingTable::Open(int flag) { return OpenByName("Thing", flag); }
//     int CDBThingTable::GetTagInfo(CDBTagList& tags, std::string& key, DWORD&, const char*)
//     {
//         tags.Add("NAME_TAG", "NAME", ".NOT. DELETED()");
//         key = "THING_ID";
//         return DB_OK;
//     }
//     int CDBThingTable::CreateTable(const char* fileName, DWORD flags)
//     {
//         CDBFieldList fields;
//         fields.Add("NAME", 'C', 80);
//         CDBTagList tags;
//         std::string key;
//         DWORD unused = 0;
//         GetTagInfo(tags, key, unused, nullptr);
//         return CreateTableFile(key.c_str(), &fields, &tags, fileName, flags);
//     }
#pragma once

#include "Common/catalog/CatalogStatus.h"
#include "Common/catalog/Collections.h"
#include "Common/catalog/Records.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"
#include "Platform/xbase/Data4.h"
#include "Platform/xbase/Index4.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CDBCatalogLock;
class CDBConnectionCore;
class CDBTableManager;
class CQueryResultQueue;
class IProgress;
struct FIELD4;
struct TAG4;
struct RELATE4;

// Creation flags of CreateTableFile.
enum : DWORD
{
    CREATE_NO_KEY = 0x01,             // no key column and no ID tags
    CREATE_KEY_NOT_NUMBERED = 0x02,   // the key column is not auto-increment
    CREATE_NO_TS = 0x04,              // no "TS" column
    CREATE_TS_NOT_STAMPED = 0x08,     // "TS" is not auto-stamped
    CREATE_MEMO_BLOCK_64 = 0x10,      // new memo files use 64-byte blocks (else 512)
    CREATE_MEMO_SWITCH = 0x20,        // the engine's memo creation switch on
    CREATE_ID_TAGS_NOT_UNIQUE = 0x40, // "ID_TAG" and "ID_ND_TAG" accept duplicates
    CREATE_WORK_TABLE = 0x0F,         // a temporary work table: no key, no "TS"
    CREATE_SIDE_TABLE = 0x72,
    CREATE_COPY_AS_IS = 0x3F,         // a copy whose lists already hold key and "TS"
};

// A column list that owns its names, for d4create and d4addFields.
class CDBFieldList
{
public:
    void Add(const std::string& name, char type, int len, int dec = 0, int nulls = 0);
    void AddInfo(const FIELD4INFO& info) { Add(info.name, info.type, info.len, info.dec, info.nulls); }
    int Count() const { return int(fields.size()); }
    FIELD4INFO& At(int i) { return fields[std::size_t(i)]; }
    // The list with its terminating null entry.
    const FIELD4INFO* Terminated();
    bool Contains(const std::string& name) const;

private:
    std::deque<std::string> names;
    std::vector<FIELD4INFO> fields;
    std::vector<FIELD4INFO> terminated;
};

// A tag list that owns its texts, for d4create and i4create.
class CDBTagList
{
public:
    void Add(const std::string& name, const std::string& expression, const std::string& filter = "",
             int unique = 0, int descending = 0);
    int Count() const { return int(tags.size()); }
    const TAG4INFO& At(int i) const { return tags[std::size_t(i)]; }
    const TAG4INFO* Terminated();

private:
    std::deque<std::string> texts;
    std::vector<TAG4INFO> tags;
    std::vector<TAG4INFO> terminated;
};

// A query over one table (the engine's relation with a filter), freed with
// the object: Top, then Next until either answers anything but r4success.
// It walks every row in record order (SetSort for another order), whatever
// tag the table had selected; that tag is selected again when it ends.
class CDBQuery
{
public:
    explicit CDBQuery(DATA4* data);
    ~CDBQuery();
    CDBQuery(const CDBQuery&) = delete;
    CDBQuery& operator=(const CDBQuery&) = delete;
    // The relation itself, for slaves (relate4createSlave).
    RELATE4* Relation() const { return relation; }
    int SetFilter(const std::string& expression);
    int SetSort(const std::string& expression);
    int Top();
    int Bottom();
    int Next();
    int Previous();

private:
    DATA4* data;
    TAG4* selected; // the master's tag before the query, selected again after it
    RELATE4* relation = nullptr;
};

// A cache of rows stamped with the table's change count: the engine's
// change number, which every connection's rewrite of a row moves, the row
// count, which appends move, and the engine's change epoch, which a new
// index file (whose change number starts again) and removals of rows move.
// A cache loaded under one stamp is current while all are unchanged.
class CDBRowCacheStamp
{
public:
    bool IsCurrent(DATA4* data) const;
    void Stamp(DATA4* data);
    void MarkStale() { stamp = -1; }
    // Whether the table's index is this engine's own, whose change number
    // moves with other connections' changes (another program's does not):
    // caches that answer instead of the table are kept only then.
    static bool Tracked(DATA4* data);

private:
    std::int64_t stamp = -1;
    unsigned long long epoch = 0;
};

// Answers a table gave (an ID found live, a word's ID, an item's text),
// kept while its change stamp holds. Begin before the look-up stamps it
// afresh when it is no longer current (dropping the answers); Keep keeps
// the answer only when nothing changed since. A table of another program's
// index keeps none; another opening of the table (its generation, see
// CDBTableBase::Generation) starts again. At most kMost answers are kept
// (then they start again). Side is a value kept beside the answers, under
// the same stamp (reset with them).
template <class Key, class Value, class Extra = char>
class CDBStampedMemo
{
public:
    static constexpr std::size_t kMost = 1 << 14;
    // The answer kept for the key under the current stamp, else null (and
    // the memo stamped afresh when the table changed).
    const Value* Find(DATA4* data, unsigned generation, const Key& key)
    {
        return Begin(data, generation) ? Kept(key) : nullptr;
    }
    // Whether the memo is current for data, stamped afresh (its answers
    // dropped) first when it was not; false only for an untracked table.
    bool Begin(DATA4* data, unsigned generation)
    {
        if (Current(data, generation))
            return true;
        answers.clear();
        side = Extra{};
        of = nullptr;
        if (!data || !CDBRowCacheStamp::Tracked(data))
            return false;
        of = data;
        ofGeneration = generation;
        stamp.Stamp(data);
        return true;
    }
    bool Current(DATA4* data, unsigned generation) const
    {
        return data && of == data && ofGeneration == generation && stamp.IsCurrent(data);
    }
    // The answer kept for the key, right after Begin answered true.
    const Value* Kept(const Key& key) const
    {
        const auto it = answers.find(key);
        return it == answers.end() ? nullptr : &it->second;
    }
    // Right after Begin answered true.
    Extra& Side() { return side; }
    void Keep(DATA4* data, unsigned generation, const Key& key, const Value& value)
    {
        if (Current(data, generation))
            Put(key, value);
    }
    // After this opening's own append, made while nobody else could change
    // the table and the memo was current just before it: what the memo
    // holds is still true, under the new stamp (with the answer given).
    void Appended(DATA4* data, unsigned generation)
    {
        if (data && of == data && ofGeneration == generation)
            stamp.Stamp(data);
    }
    void AppendedKeep(DATA4* data, unsigned generation, const Key& key, const Value& value)
    {
        if (!data || of != data || ofGeneration != generation)
            return;
        stamp.Stamp(data);
        Put(key, value);
    }
    void Clear()
    {
        answers.clear();
        side = Extra{};
        of = nullptr;
        stamp.MarkStale();
    }

private:
    void Put(const Key& key, const Value& value)
    {
        if (answers.size() >= kMost)
            answers.clear();
        answers.insert_or_assign(key, value);
    }
    std::unordered_map<Key, Value> answers;
    Extra side{};
    DATA4* of = nullptr;
    unsigned ofGeneration = 0;
    CDBRowCacheStamp stamp;
};

class CDBTableBase
{
public:
    explicit CDBTableBase(CDBConnectionCore* core);
    CDBTableBase(const CDBTableBase&) = delete;
    CDBTableBase& operator=(const CDBTableBase&) = delete;
    virtual ~CDBTableBase();

    // ---- slots ------------------------------------------------------------
    virtual int Create();
    virtual int CreateEmptyCopy(const char* path, int closeAfter);
    virtual int OpenByName(const char* name, int flag);
    virtual int Open(int flag);
    virtual int Close();
    virtual int AddDefaultRecords() { return DB_OK; }
    virtual int DeleteRecord(INT64 id);
    virtual int UndeleteRecord(INT64 id);
    virtual void EmptyHook() {}
    virtual int StartOptimization(int lockAll);
    virtual int EndOptimization();
    // Ends the optimisation and releases every lock it took (a bracket that
    // could not be started in full).
    virtual void AbandonOptimization();
    virtual int CopyToFolder(const char* folder, const char* fileName, IProgress* progress, int structureOnly);
    virtual int BackupToFolder(const char* folder, int mode, const char* fileName, IProgress* progress,
                               int structureOnly);
    // A copy into folder (under this table's name) holding the live rows
    // whose column names an asset of the set; with renumber, that column is
    // written as mapped (0 for an asset the map lacks).
    virtual int ExportAssetRows(const char* folder, const char* column, const CDBIDSet& assets,
                                const std::map<INT64, INT64>* renumber, IProgress* progress);
    // An unnamed temporary table of this table's columns and tags, taken
    // by into; keepAuto keeps the key numbered and "TS" stamped.
    int CreateTemporaryCopy(CDBTableBase& into, bool keepAuto);
    // The same, of the rows that keep (called with the table on the row) also accepts.
    int ExportAssetRowsWhere(const char* folder, const char* column, const CDBIDSet& assets,
                             const std::map<INT64, INT64>* renumber, IProgress* progress,
                             const std::function<bool()>& keep);
    virtual int RebuildFrom(CDBTableBase* source, int progressPos, CQueryResultQueue* progressQueue);
    virtual int MergeFrom(CDBTableBase* source, int mode, IProgress* progress);
    virtual int Pack(int operation, IProgress* progress);
    virtual int CompressMemo(int operation, IProgress* progress);
    virtual int Reindex(int operation, IProgress* progress);
    virtual int PoundTable(const char* tagName);
    virtual int Flush();
    virtual int FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID);
    virtual int MergeUpdateRecord(CDBTableBase* source, INT64 targetID, int mode);
    virtual int MergeAddRecord(CDBTableBase* source, INT64& newID, int mode);
    virtual int MergeFilter(CDBTableBase* source, int& include);
    virtual int CopyRecordFrom(CDBTableBase* source, INT64& newID);
    // Adds the class's own tags to tags, names its key column and gives its
    // creation flags (added to what flags holds).
    virtual int GetTagInfo(CDBTagList& tags, std::string& keyName, DWORD& flags, const char* alias);
    virtual int CreateTable(const char* fileName, DWORD flags);

    // ---- files -------------------------------------------------------------
    bool IsOpen() const { return data != nullptr; }
    // A table whose opening was left to its first use (CDBTableManager)
    // and failed keeps the failure: what needs the table answers it from
    // then on, as the connect would have.
    void KeepOpenFailure(int status) { openFailure = status; }
    // What an operation answers when the table is not open: the failure of
    // its opening, else 1046.
    int NotOpen() const { return openFailure != DB_OK ? openFailure : DB_TABLE_NOT_OPEN; }
    // Appends the key column and "TS" (and their tags) by the flags and
    // creates the files; a null file name makes an open temporary table.
    int CreateTableFile(const char* keyColumn, CDBFieldList* fields, CDBTagList* tags, const char* fileName,
                        DWORD flags);
    // Marks every row deleted, flushes and packs.
    int DeleteAllRecords();
    int PackFile(const std::string& path);
    int FixDBFHeader(const std::string& path);
    int FixDBFIndex(const std::string& path);
    int FixDBFIsFileAccessible(const std::string& path);
    // "%s.%s" for a rooted name, else the catalog folder, name and extension.
    std::string TablePath(const char* name, const char* extension) const;

    // ---- fields --------------------------------------------------------------
    FIELD4* GetField(const char* name) const;
    FIELD4* GetMemoField(const char* name) const;
    TAG4* GetTag(const char* name) const;
    INT64 GetInt64(const char* name) const;
    void SetInt64(const char* name, INT64 value);
    int GetInt(const char* name) const;
    void SetInt(const char* name, int value);
    void GetString(const char* name, CString& text) const;
    CString GetString(const char* name) const;
    // A column's text as GetString reads it (null: empty).
    static CString StringOf(FIELD4* field);
    // Changes whenever the field maps do (opening, closing, columns added),
    // so that fields a table keeps for itself are looked up again.
    unsigned FieldMapsVersion() const { return fieldMapsVersion; }
    std::string GetStringA(const char* name) const; // UTF-8, trailing blanks removed
    // UTF-8, cut to the column width at a character boundary.
    void SetString(const char* name, const WCHAR* text);
    void SetStringA(const char* name, const std::string& utf8);
    static void SetStringAOf(FIELD4* field, const std::string& utf8);
    void GetMemo(const char* name, CString& text) const;
    CString GetMemo(const char* name) const;
    void SetMemo(const char* name, const WCHAR* text);
    // The same writes into a field looked up before (null: nothing written).
    static void SetStringOf(FIELD4* field, const WCHAR* text);
    static void SetMemoOf(FIELD4* field, const WCHAR* text);
    // Binary memo ("X") bytes.
    std::string GetMemoBytes(const char* name) const;
    void SetMemoBytes(const char* name, const void* bytes, DWORD length);
    // field null means "TS"; useNow fills time with the current UTC time first.
    int SetDateTime(FILETIME& time, FIELD4* field, int useNow);
    int SetDateTimeByName(const char* name, const FILETIME& time);
    int GetDateTime(FILETIME& time, FIELD4* field) const;
    FILETIME GetDateTimeByName(const char* name) const;
    int GetSystemTime(SYSTEMTIME& st, FIELD4* field) const;
    int CompareDateTime(const FILETIME& time, FIELD4* field) const;

    // Columns a table's own writer names with every row, looked up once per
    // version of the field maps (a name the table lacks stays null).
    template <std::size_t N>
    struct ColumnSet
    {
        FIELD4* fields[N] = {};
        unsigned version = 0;
        bool known = false;
    };
    template <std::size_t N>
    FIELD4* const* FieldsOf(ColumnSet<N>& set, const char* const (&names)[N]) const
    {
        if (!set.known || set.version != fieldMapsVersion)
        {
            for (std::size_t i = 0; i < N; ++i)
                set.fields[i] = GetField(names[i]);
            set.version = fieldMapsVersion;
            set.known = true;
        }
        return set.fields;
    }
    static INT64 Int64Of(FIELD4* field);
    static void SetInt64Of(FIELD4* field, INT64 value);

    // ---- rows by ID ----------------------------------------------------------
    int FindByID(INT64 id, int& found, int bySeekDouble);
    int RecordExists(INT64 id);
    int SeekDouble(INT64 id);
    int SeekNextDouble(INT64 id);
    int SeekKey(const std::string& key);
    int SeekNextKey(const std::string& key);
    // Many keys of a tag in one pass: `given` holds a key of keyLen bytes for
    // each index; `order` (the indexes asked) is sorted by key, `keys` gets
    // their keys in that order, and rows and ends are t4seekAllRowsOfKeys's.
    static int SeekSortedKeys(TAG4* tag, const std::string& given, std::size_t keyLen,
                              std::vector<std::size_t>& order, std::string& keys, std::vector<long>& rows,
                              std::vector<std::size_t>& ends);
    // Whether the named tag holds the key (as SeekKey would find it), without
    // moving the table: found = 1 when it does.
    int LookKey(const char* tagName, const std::string& key, int& found);
    // True while no other connection can change this table (every row held
    // in an optimisation bracket, or an exclusive opening): its add lock is
    // then not needed, since the engine refuses their changes.
    bool HeldWhole() const { return data && d4lockTestAll(data) == 1; }
    // Selects a tag by name (null or unknown: record order); false when absent.
    bool SelectTag(const char* name);

    // ---- locks and writes -------------------------------------------------
    int LockTable();
    int LockRecord(long recordNumber);
    int UnlockTable(int status);
    int WriteCurrentRecord();
    void DisableAutoIncrement();
    bool IsAutoIncrementDisabled() const { return autoIncrementOff; }

    // ---- copies and merges ---------------------------------------------------
    int CopyCurrentRecordTo(CDBTableBase* target) { return CopyCurrentRecordTo(target, nullptr); }
    // With the copy's columns changed by adjust before the row is appended,
    // so that the new row's index keys are those of the changed values.
    int CopyCurrentRecordTo(CDBTableBase* target, const std::function<void(CDBTableBase&)>& adjust);
    // The target ID a source ID became in the last merge (-1 left out, 0 unknown).
    INT64 LookupMergeID(INT64 sourceID) const;
    // Pairs the IDs unless the source is already paired with a positive ID.
    int InsertMergeID(INT64 sourceID, INT64 targetID);
    void ClearMergeIDs() { idMap.clear(); }
    const std::map<INT64, INT64>& MergeIDs() const { return idMap; }
    int ReportTableProgress(IProgress* progress);

    // ---- shared steps of the tables' operations ------------------------------
    // d4appendStart and a blank buffer (mapped).
    int StartAppend();
    // Appends the buffer, reads the new row's key and "TS" (when asked) and
    // releases the locks (UnlockTable).
    int CommitAppend(const char* keyColumn = nullptr, INT64* newID = nullptr, CDBTimestamp* stamp = nullptr);
    // The same with the key column looked up before (FieldsOf).
    int CommitAppend(FIELD4* keyField, INT64* newID, CDBTimestamp* stamp);
    // The current row's "TS".
    CDBTimestamp RowStamp() const;
    // Selects "ID_ND_TAG" and seeks the ID: 1013 on the row, 1017 without one.
    int SeekLiveID(INT64 id);
    // The live row of each ID as SeekLiveID would find it (0 for none), from
    // "ID_ND_TAG" alone in one pass: the table does not move.
    int LiveRowsOf(const std::vector<INT64>& ids, std::vector<long>& rows);
    // An edit's first step: the live row of the ID, locked and read afresh;
    // 1031 (released) when its "TS" is no longer stamp. DB_OK leaves it locked.
    int LockUnchanged(INT64 id, const CDBTimestamp& stamp);
    // An edit's last step: writes the locked row, its new "TS" into stamp,
    // and releases the locks on every path. The write waits for the clock to
    // leave the millisecond of the stamp it replaces, so that the new stamp
    // always differs and a writer holding the old one gets 1031.
    int WriteStamped(CDBTimestamp& stamp);
    // Runs a query over this table alone; found = 1 and the table on the
    // first row when it has one.
    int QueryFirst(const std::string& filter, int& found);
    // The column of a query's first row; 1017 when it has none.
    int QueryFirstID(const std::string& filter, const char* column, INT64& id);
    // Calls visit on every live row in ID order until it answers false.
    template <class Visit>
    int ForEachLiveRow(Visit visit)
    {
        if (!data)
            return NotOpen();
        if (!SelectTag("ID_ND_TAG"))
            return DB_NO_TAG;
        int rc = d4top(data);
        for (; rc == r4success; rc = d4skip(data, 1))
            if (!visit())
                return DB_OK;
        return rc < 0 ? MapResult(rc) : DB_OK;
    }
    // Marks deleted every row the tag finds for the key that take() accepts
    // (collected before the first is marked); noneStatus when the key finds
    // no row. A refused lock or write ends it with its status; the locks
    // are released on every path.
    template <class Take>
    int DeleteRowsOfKey(const char* tag, INT64 key, Take take, int noneStatus)
    {
        if (!data)
            return NotOpen();
        if (!SelectTag(tag))
            return DB_NO_TAG;
        std::vector<long> rows;
        int rc = SeekDouble(key);
        if (rc != r4success)
            return rc < 0 ? MapResult(rc) : noneStatus;
        for (; rc == r4success; rc = SeekNextDouble(key))
            if (!d4deleted(data) && take())
                rows.push_back(d4recNo(data));
        if (rc < 0)
            return MapResult(rc);
        return MarkRowsDeleted(rows);
    }
    int MarkRowsDeleted(const std::vector<long>& rows);
    // Appends the column of every row of a query to ids.
    int CollectColumn(const std::string& filter, const char* column, CDBIDVector& ids);
    // Every live row in ID order as a new record, filed under its ID; a
    // refused record answers 1025 unless refusals are passed over.
    template <class Record, class Read>
    int ListLiveRows(CollectionClass<Record>& list, Read read, INT64 Record::*key, bool refusalIsError = true)
    {
        int status = DB_OK;
        const int walked = ForEachLiveRow([&] {
            auto* record = new Record;
            read(*record);
            if (list.Add(record->*key, record))
                return true;
            delete record;
            if (refusalIsError)
                status = DB_DUPLICATE_KEY;
            return !refusalIsError;
        });
        return walked != DB_OK ? walked : status;
    }

    // ---- helpers -------------------------------------------------------------
    int MapResult(int engineResult) const;
    DATA4* GetData() const { return data; }
    unsigned Generation() const { return generation; }
    CDBConnectionCore* GetCore() const { return core; }
    CDBTableManager* GetManager() const;
    const char* Alias() const;
    int IsOptimized() const { return optimized; }
    int RebuildFieldMaps();
    // The core's engine is being released: the engine table is closed (a
    // work table too, rather than kept) and the table stays closed.
    void EngineClosing();

protected:
    bool LocksSkipped() const;
    // Releases every lock whatever the optimisation state (whole-table runs).
    int UnlockTableAlways();
    // A whole-table run under the lock of every row (pack, memo compression).
    int RunLocked(int operation, IProgress* progress, unsigned textID, int (*run)(DATA4*));
    // The lock under which this table looks for a row again before it adds
    // it (every thread and process on the catalog): no row is added twice.
    CDBCatalogLock& AddLock();
    // A new table at path with this table's columns and tags; keepAuto keeps
    // the key numbered and "TS" stamped.
    int CreateCopyOfSchema(const char* path, bool keepAuto, int closeAfter);
    // Takes an open engine table as this table's (temporary copies).
    int Adopt(DATA4* table);

    std::map<INT64, INT64> idMap;
    // IDs RecordExists found live; beside them, the IDs of the rows this
    // opening appended one after the other while nobody else could change
    // the table (from, to; none while from > to).
    CDBStampedMemo<INT64, bool, std::pair<INT64, INT64>> knownLive;
    // Before an append: whether what RecordExists keeps stays true past it
    // (nobody else can change the table). After it, AppendedLive tells the
    // new row's ID.
    bool LiveIDsHold();
    void AppendedLive(INT64 id);
    // Moves on with each close of the engine table, so that answers kept of
    // one opening are never taken for another's.
    unsigned generation = 0;
    CDBConnectionCore* core;
    int optimized = 0;
    DATA4* data = nullptr;
    int openFailure = DB_OK;
    // Looked up by the callers' names as they stand, without a string made for each look-up.
    std::map<std::string, FIELD4*, std::less<>> plainFields;
    std::map<std::string, FIELD4*, std::less<>> memoFields;
    std::map<std::string, TAG4*, std::less<>> tagMap;
    // The last answers of GetField, GetMemoField and GetTag by the address
    // of the name asked for (callers name columns by the same literals over
    // and over); an answer is used only when its own name is the one asked
    // for (itemName is the answer's own name, kept beside it). A name has
    // kNameWays slots to sit in, from a hash of its address, so that the few
    // names of one loop keep theirs. Cleared with the maps.
public:
    struct NameSlot
    {
        const char* name = nullptr;
        void* item = nullptr;
        const char* itemName = nullptr;
    };
    static constexpr std::size_t kFieldSlots = 32, kOtherSlots = 16, kNameWays = 4;

protected:
    mutable NameSlot plainSlots[kFieldSlots], memoSlots[kOtherSlots], tagSlots[kOtherSlots];
    mutable unsigned nameSlotTurn = 0; // which of a name's slots the next miss takes
    unsigned fieldMapsVersion = 0;
    mutable ColumnSet<1> stampColumn; // "TS"
    void ClearNameSlots();
    bool autoIncrementOff = false;

private:
    std::unique_ptr<CDBCatalogLock> addLock;
    // The columns and tags of a work table the core may keep for the next
    // one like it (empty when it is closed instead).
    std::string workSchema;
    int BuildFieldMaps();
    // Closes the engine table, or hands a work table back to the core.
    int ReleaseData();
    // Takes an engine table as this table's, known to the core while held.
    void SetData(DATA4* table);
};

// Free helpers of the expressions and date texts.
// The text as an xBase string literal, each '"' written as " + '"' + ".
void QuoteLiteral(const WCHAR* text, std::string& literal);
std::string QuoteLiteral(const WCHAR* text);
std::string QuoteLiteralUtf8(const std::string& utf8);
// "CCYYMMDDhh:mm:ss.mmm"; 1053 for an impossible value.
int FormatDateTime(const FILETIME& time, std::string& text);
// The day number and milliseconds a date-time column takes for the time, as
// its text above reads there (0 and 0 for the empty time); 1053 as above.
int DateTimeValue(const FILETIME& time, long& julianDay, long& milliseconds);
// The levels of CompareFileTimes.
enum CompareLevel : int
{
    COMPARE_YEAR = 0,
    COMPARE_MONTH = 1,
    COMPARE_DAY = 2,
    COMPARE_HOUR = 3,
};
// -1, 0, 1 at level 0 year, 1 month, 2 day, 3 hour; -1 for another level.
int CompareFileTimes(const FILETIME& a, const FILETIME& b, int level);
// "%0<digits>lld" of each value, end to end: the text key of a tag over
// STRZERO(value, digits) + ... (digits at most 18).
std::string ZeroPaddedKey(std::initializer_list<INT64> values, int digits);
// "%017I64d%017I64d": the text key of a tag over
// STRZERO(first,17)+STRZERO(second,17).
std::string PairKey17(INT64 first, INT64 second);
// The same for STRZERO(first,17)+STRZERO(second,17)+STRZERO(third,17).
std::string TripleKey17(INT64 first, INT64 second, INT64 third);
// UTF-8 cut to at most width bytes without splitting a character.
std::string CutUtf8(const std::string& utf8, std::size_t width);
// Text of a language resource string of the catalog ("" when missing).
CString LoadCatalogString(UINT id);
std::string Narrow(const WCHAR* text);
CString Widen(const std::string& utf8);
