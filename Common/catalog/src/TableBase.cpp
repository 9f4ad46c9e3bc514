/*
 * Carries one catalog table on top of one engine table: creating, opening and repairing its files,
 * finding rows by key or filter, locking, writing, copying and merging them. SetData and
 * ReleaseData alone change which engine table is held, and the maps of columns and tags are
 * rebuilt or cleared along with it. Engine codes become catalog codes in MapResult. A row is
 * changed in a fixed order: seek, lock, set the columns, write, unlock; an append runs from
 * StartAppend to CommitAppend. Derived tables supply the merge steps that MergeFrom calls for each
 * source row.
 */
#include "Common/catalog/TableBase.h"

#include "Common/catalog/CatalogLock.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/QueryResultQueue.h"
#include "Common/catalog/TableManager.h"
#include "Common/foundation/LibraryTexts.h"
#include "Common/foundation/ProgressWindow.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"
#include "Platform/xbase/Expr4.h"
#include "Platform/xbase/Field4.h"
#include "Platform/xbase/File4.h"
#include "Platform/xbase/Index4.h"
#include "Platform/xbase/Relate4.h"
#include "CatalogValues.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace
{
constexpr const char* kKeyTag = "ID_TAG";
// ID_TAG holds the key of each row, deleted ones included, while this tag holds live rows only.
// Lookups go through this one; UndeleteRecord needs the other.
constexpr const char* kLiveKeyTag = "ID_ND_TAG";
constexpr const char* kNotDeleted = ".NOT. DELETED()";
constexpr long kJulianBase = 1721425L; // the day before 1 January of year 1

// Language texts of the table runs.
enum : UINT
{
    IDS_PACKING = 22504,
    IDS_COMPRESSING = 22505,
    IDS_REINDEXING = 22506,
    IDS_COPYING = 22508,
    IDS_MERGING = 22510,
    IDS_REBUILDING = 22511,
    IDS_MERGING_ROWS = 22626,
};

bool FileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

CString FormatText(UINT id, const char* argument)
{
    CString text;
    text.Format(LoadCatalogString(id).GetString(), Widen(argument ? argument : "").GetString());
    return text;
}

// False when the progress refused the line: the run stops (1059).
bool ProgressLine(IProgress* progress, int operation, UINT id, const char* alias)
{
    if (!progress)
        return true;
    CString line;
    // Operation 3 gives a line that starts with "3," followed by the language text with the
    // table's alias in it.
    line.Format(u"%d,%s", operation, FormatText(id, alias).GetString());
    return progress->SetMessageAndStep(line.GetString(), 1) != FALSE;
}
} // namespace

// ---- lists ----------------------------------------------------------------

void CDBFieldList::Add(const std::string& name, char type, int len, int dec, int nulls)
{
    // The entry below points into the kept copy of the name, so the elements of names must stay in
    // place while the list grows and is used.
    names.push_back(name);
    fields.push_back(FIELD4INFO{names.back().c_str(), type, len, dec, nulls});
}

const FIELD4INFO* CDBFieldList::Terminated()
{
    // A copy is closed with the null entry, so that fields can still be added to the list and the
    // list ended again. The pointer holds until the next call.
    terminated = fields;
    terminated.push_back(FIELD4INFO{nullptr, 0, 0, 0, 0});
    return terminated.data();
}

bool CDBFieldList::Contains(const std::string& name) const
{
    for (const auto& f : fields)
        if (strcasecmp(f.name, name.c_str()) == 0)
            return true;
    return false;
}

void CDBTagList::Add(const std::string& name, const std::string& expression, const std::string& filter, int unique,
                     int descending)
{
    // The three texts are kept first and pointed to afterwards; as with the field names, the
    // elements of texts must not move.
    texts.push_back(name);
    const char* n = texts.back().c_str();
    texts.push_back(expression);
    const char* e = texts.back().c_str();
    texts.push_back(filter);
    const char* f = texts.back().c_str();
    tags.push_back(TAG4INFO{n, e, f, unique, descending});
}

const TAG4INFO* CDBTagList::Terminated()
{
    terminated = tags;
    terminated.push_back(TAG4INFO{nullptr, nullptr, nullptr, 0, 0});
    return terminated.data();
}

// ---- queries ----------------------------------------------------------------

CDBQuery::CDBQuery(DATA4* data) : data(data), selected(data ? d4tagSelected(data) : nullptr)
{
    // A relation walks its master in the order of the selected tag and
    // only the rows that tag holds: a query sees every row in record order.
    if (data)
    {
        // The caller's tag was put by in selected before this line and comes back in the
        // destructor. Selecting a tag while a query lives would be undone there.
        d4tagSelect(data, nullptr);
        relation = relate4init(data);
    }
}

CDBQuery::~CDBQuery()
{
    // The relation goes before the tag is selected again, since it was set up with none. The 0
    // leaves the data file open: it belongs to the table and not to the query.
    if (relation)
        relate4free(relation, 0);
    if (data)
        d4tagSelect(data, selected);
}

int CDBQuery::SetFilter(const std::string& expression)
{
    // Without a table the answer is e4parmNull, a negative code, which callers testing for less
    // than 0 take as a failure.
    return relation ? relate4querySet(relation, expression.c_str()) : e4parmNull;
}

int CDBQuery::SetSort(const std::string& expression)
{
    return relation ? relate4sortSet(relation, expression.c_str()) : e4parmNull;
}

int CDBQuery::Top() { return relation ? relate4top(relation) : e4parmNull; }
int CDBQuery::Bottom() { return relation ? relate4bottom(relation) : e4parmNull; }
int CDBQuery::Next() { return relation ? relate4skip(relation, 1) : e4parmNull; }
int CDBQuery::Previous() { return relation ? relate4skip(relation, -1) : e4parmNull; }

// ---- cache stamps --------------------------------------------------------------

namespace
{
std::int64_t ChangeStamp(DATA4* data)
{
    if (!data)
        return -1;
    const long count = d4recCount(data); // follows a file another connection replaced first
    // The change number fills the upper 32 bits and the row count the lower: change 2 with 5 rows
    // gives 2 * 4294967296 + 5 = 8589934597. A write and an append therefore both make the stamp
    // differ.
    return (std::int64_t(std::uint32_t(i4changeNumber(data))) << 32) | std::int64_t(std::uint32_t(count));
}
} // namespace

bool CDBRowCacheStamp::IsCurrent(DATA4* data) const
{
    // A stamp below 0 stands for no table and is not current, even when the table is missing now
    // too.
    return stamp >= 0 && stamp == ChangeStamp(data) && epoch == i4changeEpoch(data);
}

void CDBRowCacheStamp::Stamp(DATA4* data)
{
    stamp = ChangeStamp(data);
    epoch = i4changeEpoch(data);
}

bool CDBRowCacheStamp::Tracked(DATA4* data) { return i4changeEpoch(data) != 0; }

// ---- construction and files ---------------------------------------------------

CDBTableBase::CDBTableBase(CDBConnectionCore* core) : core(core) {}

CDBTableBase::~CDBTableBase() { ReleaseData(); }

void CDBTableBase::SetData(DATA4* table)
{
    // Setting the same table again must do nothing: the release below would close the very table
    // being set.
    if (data == table)
        return;
    ReleaseData();
    data = table;
    if (data && core)
        core->TableOpened(this);
}

void CDBTableBase::EngineClosing()
{
    // Emptied first, so that ReleaseData closes a work table instead of handing it to the
    // connection for later use.
    workSchema.clear();
    ReleaseData();
    plainFields.clear();
    memoFields.clear();
    tagMap.clear();
    ClearNameSlots();
    optimized = 0;
}

int CDBTableBase::ReleaseData()
{
    DATA4* table = data;
    // Cleared before anything else, so that the table reads as not open to whatever TableClosed
    // leads to.
    data = nullptr;
    // RecordExists passes this number along with the table, so live IDs kept for the earlier table
    // do not count for the next one.
    ++generation;
    knownLive.Clear();
    if (!table)
        return r4success;
    if (core)
        core->TableClosed(this);
    // A work table is kept for reuse only when it has a schema text, is not buffered and belongs
    // to the engine the connection still uses. Otherwise it is closed below.
    if (!workSchema.empty() && !optimized && core && core->GetCode4() == d4code(table))
    {
        core->KeepWorkTable(std::exchange(workSchema, std::string()), table);
        return r4success;
    }
    workSchema.clear();
    return d4close(table);
}

CDBCatalogLock& CDBTableBase::AddLock()
{
    // Made at first use and kept. Its name takes the alias of that moment, "add Asset" for a table
    // Asset, and the catalog folder sets it apart from the same table of another catalog.
    if (!addLock)
    {
        const std::string name = data ? d4alias(data) : "table";
        addLock = std::make_unique<CDBCatalogLock>(("add " + name).c_str(), core ? core->GetCatalogFolderA() : "");
    }
    return *addLock;
}

CDBTableManager* CDBTableBase::GetManager() const { return core ? core->GetTableManager() : nullptr; }

const char* CDBTableBase::Alias() const { return data ? d4alias(data) : ""; }

std::string CDBTableBase::TablePath(const char* name, const char* extension) const
{
    std::string n = name ? name : "";
    if (!n.empty() && n[0] == '/')
        return n + "." + extension;
    // The folder is joined without a separator, so it must end in one: "/cat/" with "Asset" and
    // "dbf" gives "/cat/Asset.dbf". A name that starts with '/' is taken as a full path above.
    return (core ? core->GetCatalogFolderA() : std::string()) + n + "." + extension;
}

int CDBTableBase::MapResult(int engineResult) const
{
    // Positive codes other than these three, such as the end of the file, become DB_OK. A caller
    // for whom they are failures must look at the engine's code itself, as StartAppend does.
    switch (engineResult)
    {
    case r4locked: return DB_LOCKED;
    case r4unique: return DB_DUPLICATE_KEY;
    case r4noTag: return DB_NO_TAG;
    default: break;
    }
    // Negative codes are recorded on the connection, which chooses the catalog code for them.
    if (engineResult < 0)
        return core ? core->SetCodebaseError(engineResult) : DB_ENGINE_ERROR;
    return DB_OK;
}

int CDBTableBase::Create() { return DB_NOT_SUPPORTED; }
int CDBTableBase::Open(int) { return DB_NOT_SUPPORTED; }

int CDBTableBase::CreateTable(const char*, DWORD) { return DB_NOT_SUPPORTED; }

int CDBTableBase::GetTagInfo(CDBTagList&, std::string&, DWORD&, const char*) { return DB_NOT_SUPPORTED; }

namespace
{
// The text that tells work tables of the same columns, tags and creation
// flags apart; empty for one that is not kept (an auto-numbered or stamped
// column, whose counter an emptied table would carry on, or a memo column,
// whose file emptying keeps).
std::string WorkSchema(const FIELD4INFO* fields, const TAG4INFO* tags, DWORD flags)
{
    static constexpr std::string_view kKeptTypes = "BCDILNT";
    std::string schema = std::to_string(flags);
    for (const FIELD4INFO* f = fields; f && f->name; ++f)
    {
        // One column that cannot be reused rules out the whole table, and the empty text says so.
        if (f->nulls == r4autoIncrement || f->nulls == r4autoTimestamp ||
            kKeptTypes.find(char(std::toupper(static_cast<unsigned char>(f->type)))) == std::string_view::npos)
            return std::string();
        // A single key column ID of type B and length 8, with flags 0 and no tags, gives
        // "0|ID,B,8,0,0#".
        schema += '|' + std::string(f->name) + ',' + f->type + ',' + std::to_string(f->len) + ',' +
                  std::to_string(f->dec) + ',' + std::to_string(f->nulls);
    }
    schema += '#';
    for (const TAG4INFO* t = tags; t && t->name; ++t)
        schema += '|' + std::string(t->name) + ',' + (t->expression ? t->expression : "") + ',' +
                  (t->filter ? t->filter : "") + ',' + std::to_string(t->unique) + ',' + std::to_string(t->descending);
    return schema;
}
} // namespace

// With a file name the files are created and closed again, and this object does not open them.
// Without one a temporary table is made and held by this object. The key and TS columns and the
// two key tags are added to the caller's own lists, so a list should not be passed twice.
int CDBTableBase::CreateTableFile(const char* keyColumn, CDBFieldList* fields, CDBTagList* tags, const char* fileName,
                                  DWORD flags)
{
    if (!fields || !tags || !core || !core->GetCode4())
        return DB_BAD_ARGUMENT;
    CODE4* code = core->GetCode4();
    // The key and the stamp come after the caller's columns. A flag can leave each of them out, or
    // keep the column and only turn off its automatic filling.
    if (!(flags & CREATE_NO_KEY))
        fields->Add(keyColumn ? keyColumn : "", 'B', 8, 0, (flags & CREATE_KEY_NOT_NUMBERED) ? 0 : r4autoIncrement);
    if (!(flags & CREATE_NO_TS))
        fields->Add("TS", '7', 8, 0, (flags & CREATE_TS_NOT_STAMPED) ? 0 : r4autoTimestamp);
    if (!(flags & CREATE_NO_KEY))
    {
        const int unique = (flags & CREATE_ID_TAGS_NOT_UNIQUE) ? 0 : r4unique;
        tags->Add(kKeyTag, keyColumn ? keyColumn : "", "", unique);
        tags->Add(kLiveKeyTag, keyColumn ? keyColumn : "", kNotDeleted, unique);
    }
    // A work table like one this connection kept serves again, emptied.
    const std::string schema = fileName ? std::string() : WorkSchema(fields->Terminated(), tags->Terminated(), flags);
    if (!schema.empty())
        if (DATA4* kept = core->TakeWorkTable(schema))
        {
            SetData(kept);
            // Set after SetData, because releasing the earlier table empties workSchema.
            workSchema = schema;
            return RebuildFieldMaps();
        }
    std::string path;
    if (fileName)
    {
        path = TablePath(fileName, "dbf");
        for (const char* extension : {"dbf", "cdx", "fpt"})
        {
            // The index and the memo go along with the table: left behind, they would belong to
            // rows that no longer exist. The earlier files are gone even if the creation below
            // fails.
            const std::string file = TablePath(fileName, extension);
            if (FileExists(file) && ::unlink(file.c_str()) != 0)
                return core->SetSystemError();
        }
    }
    // These settings belong to the engine that all tables of the connection share, so they are put
    // back once the temporary table exists.
    const int savedTemp = code->createTemp, savedAccess = code->accessMode, savedReadOnly = code->readOnly;
    if (!fileName)
    {
        code->createTemp = 1;
        code->accessMode = OPEN4DENY_RW;
        code->readOnly = 0;
    }
    // These two are not put back; CreateCopyFile likewise sets its own before it creates a file.
    code->memSizeMemo = (flags & CREATE_MEMO_BLOCK_64) ? 64 : 512;
    code->memoCreate = (flags & CREATE_MEMO_SWITCH) ? 1 : 0;
    // Cleared so that the code tested after the creation comes from this creation and not from an
    // earlier call.
    error4set(code, 0);
    DATA4* created = d4create(code, fileName ? path.c_str() : nullptr, fields->Terminated(),
                              tags->Count() ? tags->Terminated() : nullptr);
    int status = DB_OK;
    // A table that was returned with an error set counts as a failure too and is closed below.
    if (!created || error4code(code) < 0)
        status = core->SetCodebaseError(error4code(code) ? error4code(code) : e4create);
    if (fileName)
    {
        if (created)
        {
            // Closing may still have to write, so its failure is a failure of the creation.
            const int rc = d4close(created);
            if (status == DB_OK && rc < 0)
                status = core->SetCodebaseError(rc);
        }
    }
    else
    {
        if (created && status == DB_OK)
        {
            SetData(created);
            workSchema = schema;
            status = RebuildFieldMaps();
        }
        else if (created)
            d4close(created);
        code->createTemp = savedTemp;
        code->accessMode = savedAccess;
        code->readOnly = savedReadOnly;
    }
    return status;
}

// Takes the table over: from here on it is closed by this object, also when the maps cannot be
// rebuilt.
int CDBTableBase::Adopt(DATA4* table)
{
    SetData(table);
    return RebuildFieldMaps();
}

namespace
{
// The copy of a table's columns and tags for a new file; keepAuto leaves the
// key's numbering and the time stamp's stamping in place.
int CreateCopyFile(CDBConnectionCore* core, DATA4* data, const char* path, bool keepAuto, DATA4** out)
{
    CODE4* code = core->GetCode4();
    std::vector<FIELD4INFO> fields = d4fieldInfo(data);
    if (!keepAuto)
        for (FIELD4INFO& f : fields)
            if (f.name && (f.nulls == r4autoIncrement || f.nulls == r4autoTimestamp))
                f.nulls = 0;
    std::vector<TAG4INFO> tags = d4tagInfo(data);
    const int savedSafety = code->safety;
    // With safety off the engine replaces a file already at that path instead of refusing.
    code->safety = 0;
    code->memSizeMemo = 64;
    code->memoCreate = 1;
    error4set(code, 0);
    // The list from d4tagInfo ends with an empty entry, so a size of 1 means no tags.
    DATA4* created = d4create(code, path, fields.data(), tags.size() > 1 ? tags.data() : nullptr);
    code->safety = savedSafety;
    if (!created)
        return core->SetCodebaseError(error4code(code) ? error4code(code) : e4create);
    *out = created;
    return DB_OK;
}
} // namespace

int CDBTableBase::CreateCopyOfSchema(const char* path, bool keepAuto, int closeAfter)
{
    if (!data)
        return NotOpen();
    DATA4* created = nullptr;
    const int status = CreateCopyFile(core, data, path, keepAuto, &created);
    if (status == DB_OK && closeAfter)
        d4close(created);
    return status;
}

int CDBTableBase::CreateTemporaryCopy(CDBTableBase& into, bool keepAuto)
{
    if (!data)
        return NotOpen();
    DATA4* created = nullptr;
    // The null path makes a temporary table, which then belongs to the table given by the caller.
    if (const int status = CreateCopyFile(core, data, nullptr, keepAuto, &created); status != DB_OK)
        return status;
    return into.Adopt(created);
}

int CDBTableBase::CreateEmptyCopy(const char* path, int closeAfter) { return CreateCopyOfSchema(path, false, closeAfter); }

int CDBTableBase::OpenByName(const char* name, int)
{
    if (!name)
        return DB_BAD_ARGUMENT;
    if (data)
        return DB_OK;
    if (!core || !core->GetCode4())
        return DB_NOT_CONNECTED;
    CODE4* code = core->GetCode4();
    const std::string path = TablePath(name, "dbf");
    if (!FileExists(path))
        return DB_FILE_MISSING;
    // Each repair is tried once at most, so the loop ends after three attempts to open at the
    // latest.
    bool headerFixed = false, indexFixed = false;
    for (;;)
    {
        error4set(code, 0);
        DATA4* opened = d4open(code, path.c_str());
        const int rc = error4code(code);
        // With errOpen on, any code from 0 upwards is accepted along with the table; with it off,
        // a positive code already means that something was not opened as asked.
        if (opened && (code->errOpen ? rc >= 0 : rc == 0))
        {
            SetData(opened);
            openFailure = DB_OK;
            return RebuildFieldMaps();
        }
        if (opened)
            d4close(opened);
        // Both repairs write to the files, so a read-only connection gets the engine's failure as
        // it is.
        if (core->GetAccessMode() == CDBConnectionCore::ACCESS_READ_ONLY)
            return core->SetCodebaseError(rc ? rc : e4open);
        if (rc == e4data && !headerFixed)
        {
            headerFixed = true;
            // A failed header repair leaves the table closed and answers why.
            if (const int fixed = FixDBFHeader(path); fixed != DB_OK)
                return fixed;
            continue;
        }
        if (rc == r4noOpen && !indexFixed)
        {
            indexFixed = true;
            // The same code comes up when the file is merely busy. Only a file that can be opened
            // by itself is taken to have a bad index.
            if (const int access = FixDBFIsFileAccessible(path); access != DB_OK)
                return access;
            int fixed = FixDBFIndex(path);
            if (fixed == DB_DUPLICATE_KEY)
            {
                // Rows marked deleted still hold their keys in the unique ID_TAG. Packing removes
                // those rows, after which the index is tried once more; keys doubled among live
                // rows make it fail again.
                if (PackFile(path) != DB_OK)
                    return DB_CANNOT_REPAIR;
                fixed = FixDBFIndex(path);
            }
            if (fixed != DB_OK)
                return DB_CANNOT_REPAIR;
            continue;
        }
        return core->SetCodebaseError(rc ? rc : e4open);
    }
}

int CDBTableBase::Close()
{
    openFailure = DB_OK;
    if (!data)
        return DB_OK;
    const int rc = ReleaseData();
    plainFields.clear();
    memoFields.clear();
    tagMap.clear();
    ClearNameSlots();
    optimized = 0;
    return rc < 0 ? MapResult(rc) : DB_OK;
}

// Makes the row count in the header agree with the length of the file, so that a table whose count
// was not brought up to date opens again. When the two already agree nothing is written.
int CDBTableBase::FixDBFHeader(const std::string& path)
{
    const char* source = "CDBTableBase::FixDBFHeader";
    FILE4 file;
    const int rc = file4open(&file, core->GetCode4(), path.c_str());
    if (rc == r4locked || rc == r4unique || rc == r4noTag)
        return MapResult(rc);
    if (rc < 0)
    {
        const int mapped = core->SetCodebaseError(rc);
        if (mapped != DB_OK)
            return mapped;
    }
    else if (rc != r4success)
        return DB_FILE_BUSY;
    unsigned char header[32];
    if (file4read(&file, 0, header, sizeof header) != sizeof header)
    {
        file4close(&file);
        return DB_CANNOT_REPAIR;
    }
    const std::int64_t fileLength = file4len(&file);
    // The header stores its numbers with the lowest byte first: bytes 2C 01 00 00 give 300 rows.
    // Bytes 8 and 9 hold the length of the header, 10 and 11 the length of a row.
    const long stored = long(std::uint32_t(header[4]) | std::uint32_t(header[5]) << 8 |
                             std::uint32_t(header[6]) << 16 | std::uint32_t(header[7]) << 24);
    const int headerLength = header[8] | header[9] << 8;
    const int recordLength = header[10] | header[11] << 8;
    auto trace = [&](const char* format, long long value) {
        char line[300];
        std::snprintf(line, sizeof line, format, value);
        core->TraceTime(source, Widen(line).GetString());
    };
    core->TraceTime(source, Widen("Fixing header for File " + path).GetString());
    trace("Number of Records: %lld", stored);
    trace("Header Length:     %lld", headerLength);
    trace("Record Length:     %lld", recordLength);
    trace("File Length:       %lld", fileLength);
    // A header that does not fit the file, or rows of no length, cannot be
    // measured: nothing is rewritten.
    if (recordLength == 0 || headerLength < 33 || fileLength < headerLength)
    {
        file4close(&file);
        return DB_CANNOT_REPAIR;
    }
    // The division drops a row that was written only in part. A file of 1000 bytes with a header
    // of 161 and rows of 50 gives 839 / 50 = 16 rows.
    const long computed = long((fileLength - headerLength) / recordLength);
    trace("Computed # of Records: %lld", computed);
    int status = DB_OK;
    if (computed != stored)
    {
        header[4] = BYTE(computed), header[5] = BYTE(computed >> 8);
        header[6] = BYTE(computed >> 16), header[7] = BYTE(computed >> 24);
        // The first byte after the last whole row: 16 * 50 + 161 = 961 in the same example. The
        // file is cut to 962 bytes, the last being the end mark.
        const std::int64_t end = std::int64_t(recordLength) * computed + headerLength;
        const unsigned char endMark = 0x1A;
        // The first step that fails stops the others.
        if (file4write(&file, 0, header, sizeof header) != r4success || file4lenSet(&file, end + 1) != r4success ||
            file4write(&file, end, &endMark, 1) != r4success)
            status = core->SetCodebaseError(e4write);
    }
    const int closed = file4close(&file);
    // A failure to write outranks what closing the file answers.
    return status != DB_OK ? status : MapResult(closed);
}

int CDBTableBase::FixDBFIsFileAccessible(const std::string& path)
{
    FILE4 file;
    CODE4* code = core->GetCode4();
    // The trial open must not disturb the error code the engine holds, so it is put back whatever
    // the trial gives.
    const int savedError = error4code(code);
    const int rc = file4open(&file, code, path.c_str());
    error4set(code, savedError);
    if (rc != r4success)
    {
        core->TraceTime("CDBTableBase::FixDBFIsFileAccessible",
                        Widen("Inaccessible Table (likely busy): " + path).GetString());
        return DB_FILE_BUSY;
    }
    file4close(&file);
    return DB_OK;
}

// Builds the index anew from the rows. DB_DUPLICATE_KEY has a meaning of its own for OpenByName,
// which then packs the file and calls again; other failures end the repair.
int CDBTableBase::FixDBFIndex(const std::string& path)
{
    core->TraceTime("CDBTableBase::FixDBFIndex", Widen("Fixing Index for file " + path).GetString());
    // The rows are counted right first, as the new index is built over as many rows as the header
    // tells.
    if (const int fixed = FixDBFHeader(path); fixed != DB_OK)
        return fixed;
    CODE4* code = core->GetCode4();
    const int savedAutoOpen = code->autoOpen;
    // Keeps the engine from opening the damaged index along with the table, which would fail as
    // the first open did.
    code->autoOpen = 0;
    error4set(code, 0);
    DATA4* table = d4open(code, path.c_str());
    code->autoOpen = savedAutoOpen;
    if (!table)
    {
        const int rc = error4code(code);
        return rc > 0 ? DB_CANNOT_REPAIR : core->SetCodebaseError(rc ? rc : e4open);
    }
    CDBTagList tags;
    std::string keyName;
    DWORD flags = 0;
    // The derived table names its tags and its key. Where it names neither, no index is made and
    // the run still answers DB_OK.
    GetTagInfo(tags, keyName, flags, d4alias(table));
    if (!(flags & CREATE_NO_KEY) && !keyName.empty())
    {
        // The key tags are the same two that CreateTableFile adds, and must stay so: seeks find
        // them by name.
        const int unique = (flags & CREATE_ID_TAGS_NOT_UNIQUE) ? 0 : r4unique;
        tags.Add(kKeyTag, keyName, "", unique);
        tags.Add(kLiveKeyTag, keyName, kNotDeleted, unique);
    }
    const int savedSafety = code->safety;
    code->safety = 0;
    // The new index is filled as it is created: no second pass is needed.
    const int rc = tags.Count() ? i4create(table, tags.Terminated()) : r4success;
    code->safety = savedSafety;
    int status = DB_OK;
    if (rc == r4unique || rc == e4unique)
    {
        // Doubled keys are an answer here and not a broken engine, so the code is cleared before
        // the engine is used again.
        error4set(code, 0);
        status = DB_DUPLICATE_KEY;
    }
    else if (rc != r4success)
        status = core->SetCodebaseError(rc);
    d4close(table);
    core->TraceTime("CDBTableBase::FixDBFIndex", Widen("Reindex complete for " + path).GetString());
    return status;
}

int CDBTableBase::PackFile(const std::string& path)
{
    // An engine of its own keeps these settings and any error away from the connection's engine.
    CODE4 own;
    code4init(&own);
    own.accessMode = core->GetCode4()->accessMode;
    own.autoOpen = 0; // the index is the damaged part; it is rebuilt after
    own.errOpen = 0;
    int status = DB_OK;
    DATA4* table = d4open(&own, path.c_str());
    if (!table)
        status = own.errorCode == r4noOpen ? DB_FILE_BUSY : DB_CANNOT_REPAIR;
    else if (int rc = d4lockAll(table); rc != r4success)
        status = rc == r4locked ? DB_LOCKED : DB_CANNOT_REPAIR;
    else if (int packed = d4pack(table); packed != r4success)
        status = DB_CANNOT_REPAIR;
    // Closes the table along with the private engine, on each of the ways through.
    code4initUndo(&own);
    return status;
}

// ---- buffering and whole-table runs ----------------------------------------------

int CDBTableBase::StartOptimization(int lockAll)
{
    if (!data)
        return NotOpen();
    // Reading is buffered before writing, and the lock on the whole table is asked for last.
    int rc = d4optimize(data, 1);
    if (rc == r4success)
        rc = d4optimizeWrite(data, 1);
    if (rc == r4success && lockAll)
        rc = d4lockAll(data);
    if (rc != r4success)
    {
        // Takes back whatever part of the buffering had been set up before the failure.
        EndOptimization();
        return MapResult(rc) == DB_OK ? DB_ENGINE_ERROR : MapResult(rc);
    }
    // From now on LocksSkipped may hold, and then rows are neither locked nor released one by one.
    // Set only after success, so that a failed start leaves row locking as it was.
    optimized = 1;
    return DB_OK;
}

int CDBTableBase::EndOptimization()
{
    if (data)
    {
        // The written rows are dealt with before the reading buffers, the reverse of the start. A
        // lock on the whole table is left in place; AbandonOptimization releases that too.
        d4optimizeWrite(data, -1);
        d4optimize(data, -1);
    }
    optimized = 0;
    return DB_OK;
}

void CDBTableBase::AbandonOptimization()
{
    EndOptimization();
    // Calls the engine directly, as the lock may have been taken by StartOptimization.
    if (data)
        d4unlock(data);
}

int CDBTableBase::CopyToFolder(const char* folder, const char* fileName, IProgress* progress, int structureOnly)
{
    if (!data)
        return NotOpen();
    const std::string name = fileName && *fileName ? fileName : Alias();
    if (progress && !progress->SetMessageAndStep(FormatText(IDS_COPYING, name.c_str()).GetString(), 1))
        return DB_CANCELLED;
    std::string destination = folder ? folder : "";
    if (!destination.empty() && destination.back() != '/')
        destination += '/';
    destination += name;
    DATA4* copy = nullptr;
    // With no rows to copy the columns and tags are enough, so an empty table gets a fresh file
    // just as a copy of the structure does.
    if (d4recCount(data) == 0 || structureOnly)
    {
        // A copy is a catalog table of its own: it keeps numbering its rows.
        return CreateCopyOfSchema(destination.c_str(), true, 1);
    }
    CODE4* code = core->GetCode4();
    const int savedSafety = code->safety;
    code->safety = 0;
    TAG4* selected = d4tagSelected(data);
    // With no tag selected the rows are copied in record order and no tag's filter can hold any
    // back. The caller's tag is selected again at the end.
    d4tagSelect(data, nullptr);
    error4set(code, 0);
    copy = d4copy(data, destination.c_str());
    // A copy that failed without leaving an error code still has to count as a failure, hence the
    // -1.
    int rc = copy ? error4code(code) : (error4code(code) ? error4code(code) : -1);
    if (copy && rc == 0)
    {
        // The copy gets the table's tags, so that it opens as the table does.
        std::vector<TAG4INFO> tags = d4tagInfo(data);
        if (tags.size() > 1)
            rc = i4create(copy, tags.data());
    }
    if (copy)
        d4close(copy);
    code->safety = savedSafety;
    d4tagSelect(data, selected);
    return MapResult(rc) == DB_OK && rc == 0 ? DB_OK : (rc > 0 ? MapResult(rc) : core->SetCodebaseError(rc));
}

int CDBTableBase::ExportAssetRows(const char* folder, const char* column, const CDBIDSet& assets,
                                  const std::map<INT64, INT64>* renumber, IProgress* progress)
{
    return ExportAssetRowsWhere(folder, column, assets, renumber, progress, {});
}

int CDBTableBase::ExportAssetRowsWhere(const char* folder, const char* column, const CDBIDSet& assets,
                                       const std::map<INT64, INT64>* renumber, IProgress* progress,
                                       const std::function<bool()>& keep)
{
    if (!data)
        return NotOpen();
    // The column belongs to this table and is read for each row of the walk, so it is looked up
    // once.
    FIELD4* key = GetField(column);
    if (!key)
        return DB_BAD_ARGUMENT;
    // The rows are gathered in a private table of the same schema (its key
    // taken as it stands), which is then copied as this table.
    DATA4* created = nullptr;
    if (const int status = CreateCopyFile(core, data, nullptr, true, &created); status != DB_OK)
        return status;
    // Owns the temporary table from Adopt on, so it is closed even if a later step fails.
    CDBTableBase copy(core);
    int status = copy.Adopt(created);
    if (status == DB_OK)
    {
        // The rows keep their keys and stamps; the copy numbers on from where
        // this table would.
        copy.DisableAutoIncrement();
        d4autoTimestampOff(created);
        if (const double next = d4autoIncrementNext(data); next > 0)
            status = MapResult(d4autoIncrementSet(created, next));
    }
    int copied = DB_OK;
    if (status == DB_OK)
        status = ForEachLiveRow([&] {
            const INT64 asset = INT64(f4double(key));
            // Answering true here passes over the row and goes on with the walk.
            if (!assets.Contains(asset) || (keep && !keep()))
                return true;
            copied = CopyCurrentRecordTo(&copy, [&](CDBTableBase& row) {
                if (!renumber)
                    return;
                // With a map from 12 to 80, a row of asset 12 is exported with 80; a row whose
                // asset is not in the map gets 0. The row in this table is not changed.
                const auto it = renumber->find(asset);
                row.SetInt64(column, it == renumber->end() ? 0 : it->second);
            });
            // Answering false ends the walk at the first row that failed. The reason is kept in
            // copied, as the walk's own status does not carry it.
            return copied == DB_OK;
        });
    if (status == DB_OK)
        status = copied;
    if (status == DB_OK)
        status = copy.CopyToFolder(folder, Alias(), progress, 0);
    copy.Close();
    return status;
}

int CDBTableBase::BackupToFolder(const char* folder, int, const char* fileName, IProgress* progress,
                                 int structureOnly)
{
    return CopyToFolder(folder, fileName, progress, structureOnly);
}

int CDBTableBase::RunLocked(int operation, IProgress* progress, unsigned textID, int (*run)(DATA4*))
{
    if (!data)
        return NotOpen();
    if (!ProgressLine(progress, operation, textID, Alias()))
        return DB_CANCELLED;
    // Locks at the engine directly, past LocksSkipped, since a run that rewrites the whole file
    // needs the lock even when row locks are being skipped.
    if (const int rc = d4lockAll(data); rc != r4success)
        return MapResult(rc);
    const int done = run(data);
    // UnlockTable would leave this lock in place while the table is buffered, so the unconditional
    // one is used.
    const int unlocked = UnlockTableAlways();
    // Both runs may rewrite the files: the columns and tags are found again.
    RebuildFieldMaps();
    // A failed run outranks a failed unlock. A positive code without a catalog meaning is turned
    // into DB_ENGINE_ERROR, as MapResult alone would make it DB_OK.
    if (done != r4success)
        return MapResult(done) == DB_OK ? DB_ENGINE_ERROR : MapResult(done);
    return unlocked;
}

int CDBTableBase::Pack(int operation, IProgress* progress)
{
    return RunLocked(operation, progress, IDS_PACKING, &d4pack);
}

int CDBTableBase::CompressMemo(int operation, IProgress* progress)
{
    return RunLocked(operation, progress, IDS_COMPRESSING, &d4memoCompress);
}

int CDBTableBase::Reindex(int operation, IProgress* progress)
{
    if (!data)
        return NotOpen();
    if (!ProgressLine(progress, operation, IDS_REINDEXING, Alias()))
        return DB_CANCELLED;
    const int rc = d4reindex(data);
    if (rc != r4success)
        return MapResult(rc) == DB_OK ? DB_ENGINE_ERROR : MapResult(rc);
    RebuildFieldMaps();
    return DB_OK;
}

int CDBTableBase::UnlockTableAlways()
{
    // Uses data without a test, so the table must be open; RunLocked has made sure of that.
    const int rc = d4unlock(data);
    return rc < 0 ? MapResult(rc) : DB_OK;
}

int CDBTableBase::Flush()
{
    if (!data)
        return NotOpen();
    return MapResult(d4flush(data));
}

int CDBTableBase::DeleteAllRecords()
{
    if (!data)
        return NotOpen();
    // Without a tag the walk is in record order, which does not shift as rows are deleted; a tag
    // that holds only live rows would change under the walk.
    d4tagSelect(data, nullptr);
    int rc = d4top(data);
    if (rc < 0)
        return MapResult(rc);
    while (rc == r4success)
    {
        d4delete(data);
        rc = d4skip(data, 1);
    }
    if (rc < 0)
        return MapResult(rc);
    // The marks are written out before the files are packed. Pack then removes the rows, and a
    // null progress lets it run without a message.
    if (int status = Flush(); status != DB_OK)
        return status;
    return Pack(0, nullptr);
}

int CDBTableBase::PoundTable(const char* tagName)
{
    if (!data)
        return NotOpen();
    // A null or unknown name selects no tag, and the walk then follows record order.
    SelectTag(tagName);
    const char* source = "CDBTableBase::PoundTable";
    core->TraceTime(source, Widen(std::string("Caching Table ") + Alias() + " by file").GetString());
    int loops = 0;
    // Steps of 1000 touch only a part of the rows: 2500 rows give rows 1, 1001 and 2001 in record
    // order, three rounds. A failing step ends the loop just as the end of the table does.
    for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1000))
        core->TraceTime(source, Widen("loop count " + std::to_string(++loops)).GetString());
    core->TraceTime(source, Widen(std::string("Finished Caching Table ") + Alias()).GetString());
    return DB_OK;
}

// ---- copies of whole tables --------------------------------------------------------

int CDBTableBase::RebuildFrom(CDBTableBase* source, int progressPos, CQueryResultQueue* progressQueue)
{
    // Replaces all rows by the live rows of the source in three stages: the source is copied
    // aside, this table is emptied, and the rows are brought back through CopyRecordFrom, which a
    // derived table supplies.
    if (!data || !source || !source->GetData())
        return !data ? NotOpen() : source ? source->NotOpen() : DB_TABLE_NOT_OPEN;
    if (progressQueue)
    {
        auto* text = new CString(FormatText(IDS_REBUILDING, Alias()));
        // The queue owns the text once Push has accepted it; a refused one is freed here.
        if (!progressQueue->Push(text, 0, progressPos))
            delete text;
    }
    // The source is read into a work table first: when reading it fails,
    // this table keeps its rows.
    CDBTableBase aside(core);
    DATA4* work = nullptr;
    {
        CODE4* code = core->GetCode4();
        // The work table has the columns of this table, with automatic numbering and stamping off,
        // so that the source's keys and stamps arrive unchanged. It needs no tags, being read from
        // top to end.
        std::vector<FIELD4INFO> fields = d4fieldInfo(data);
        for (FIELD4INFO& f : fields)
            if (f.name)
                f.nulls = 0;
        const int savedTemp = code->createTemp, savedAccess = code->accessMode, savedReadOnly = code->readOnly;
        code->createTemp = 1, code->accessMode = OPEN4DENY_RW, code->readOnly = 0;
        error4set(code, 0);
        work = d4create(code, nullptr, fields.data(), nullptr);
        code->createTemp = savedTemp, code->accessMode = savedAccess, code->readOnly = savedReadOnly;
        if (!work)
            return core->SetCodebaseError(error4code(code) ? error4code(code) : e4create);
        aside.Adopt(work);
    }
    // The walk runs in key order, so the rows come back sorted by ID.
    if (!source->SelectTag(kKeyTag))
        return DB_NO_TAG;
    int rc = d4top(source->GetData());
    while (rc == r4success)
    {
        if (!d4deleted(source->GetData()))
            if (int status = source->CopyCurrentRecordTo(&aside); status != DB_OK)
                return status;
        rc = d4skip(source->GetData(), 1);
    }
    if (rc < 0)
        return MapResult(rc);
    // The point of no return: the rows here are removed, and a later failure leaves the table with
    // only those already brought back.
    rc = d4zap(data, 1, kAllRows);
    if (rc == r4success)
        rc = d4pack(data);
    if (rc == r4success)
        rc = d4memoCompress(data);
    if (rc != r4success)
        return MapResult(rc) == DB_OK ? DB_ENGINE_ERROR : MapResult(rc);
    RebuildFieldMaps();
    // Off before the rows come back, as they bring their own keys and stamps.
    d4autoIncrementOff(data);
    d4autoTimestampOff(data);
    autoIncrementOff = true;
    INT64 lastID = 0;
    // aside holds this same table, so moving it here also moves the row that CopyRecordFrom reads.
    d4tagSelect(work, nullptr);
    for (rc = d4top(work); rc == r4success; rc = d4skip(work, 1))
        if (int status = CopyRecordFrom(&aside, lastID); status != DB_OK)
            return status;
    if (rc < 0)
        return MapResult(rc);
    // CopyRecordFrom keeps lastID up to date; after a last ID of 41 the numbering goes on with 42.
    // Without this a new row could get a key already in use.
    return MapResult(d4autoIncrementSet(data, double(lastID + 1)));
}

int CDBTableBase::ReportTableProgress(IProgress* progress)
{
    if (!progress)
        return DB_OK;
    const std::string alias = Alias();
    // Three tables have a wording of their own; the others share the general one.
    const UINT id = alias == "Asset" || alias == "Folder" || alias == "LookupValueItem" ? IDS_MERGING_ROWS
                                                                                         : IDS_MERGING;
    return progress->SetMessageAndStep(FormatText(id, alias.c_str()).GetString(), 1) ? DB_OK : DB_CANCELLED;
}

int CDBTableBase::MergeFrom(CDBTableBase* source, int mode, IProgress* progress)
{
    const int reported = ReportTableProgress(progress);
    // The map goes before the cancel is answered, so that no later lookup finds IDs from an
    // earlier merge.
    ClearMergeIDs();
    if (reported != DB_OK)
        return reported;
    if (!source || !source->GetData())
        return source ? source->NotOpen() : DB_TABLE_NOT_OPEN;
    DATA4* from = source->GetData();
    if (!source->SelectTag(kLiveKeyTag))
        return DB_NO_TAG;
    int status = DB_OK;
    int rc = d4top(from);
    while (rc == r4success && status == DB_OK)
    {
        if (!d4deleted(from))
        {
            int include = 1;
            // Asks the derived table whether the row takes part at all. A row left out gets no
            // entry in the map.
            status = MergeFilter(source, include);
            if (status == DB_OK && include)
            {
                int found = 0;
                INT64 sourceID = 0, targetID = 0;
                status = FindMergeMatch(source, found, sourceID, targetID);
                // A row found here is kept as it is when the lowest bit of mode is set and updated
                // otherwise; a row not found is added. In mode 3 a match changes nothing but is
                // still mapped, so rows that refer to it can be renumbered.
                if (status == DB_OK)
                    status = found ? ((mode & 1) ? DB_OK : MergeUpdateRecord(source, targetID, mode))
                                   : MergeAddRecord(source, targetID, mode);
                if (status == DB_OK)
                    InsertMergeID(sourceID, targetID);
                else if (status == DB_MERGE_SKIP)
                {
                    // -1 notes a row that was skipped on purpose. A number mapped earlier is not
                    // overwritten, while a later InsertMergeID may replace the -1.
                    if (!idMap.count(sourceID))
                        idMap[sourceID] = -1;
                    status = DB_OK;
                }
                else if (status == DB_NOT_SUPPORTED || status == DB_REFERENCE_MISSING)
                    status = DB_OK;
            }
        }
        // The source moves on only after success; a failure ends the loop on the row that caused
        // it.
        if (status == DB_OK)
            rc = d4skip(from, 1);
    }
    if (status != DB_OK)
        return status;
    // Only the end of the source ends the walk well; an engine failure is answered.
    return rc == r4eof ? DB_OK : MapResult(rc) == DB_OK ? DB_ENGINE_ERROR : MapResult(rc);
}

// A table that does not supply its own match gets DB_NOT_SUPPORTED for each row, which MergeFrom
// passes over, so it merges nothing.
int CDBTableBase::FindMergeMatch(CDBTableBase*, int& found, INT64&, INT64&)
{
    found = 0;
    return DB_NOT_SUPPORTED;
}

int CDBTableBase::MergeUpdateRecord(CDBTableBase*, INT64, int) { return DB_OK; }
int CDBTableBase::MergeAddRecord(CDBTableBase*, INT64&, int) { return DB_OK; }

int CDBTableBase::MergeFilter(CDBTableBase*, int& include)
{
    include = 1;
    return DB_OK;
}

int CDBTableBase::CopyRecordFrom(CDBTableBase*, INT64&) { return DB_OK; }

INT64 CDBTableBase::LookupMergeID(INT64 sourceID) const
{
    auto it = idMap.find(sourceID);
    // 0 means no entry, or an entry of 0. A skipped row reads as -1, so callers that need a usable
    // number must test for more than 0.
    return it == idMap.end() ? 0 : it->second;
}

int CDBTableBase::InsertMergeID(INT64 sourceID, INT64 targetID)
{
    auto it = idMap.find(sourceID);
    // The first real number stays: once 7 is mapped to 30, a later 7 to 45 is refused with 0. An
    // entry of 0 or -1 is replaced.
    if (it != idMap.end() && it->second > 0)
        return 0;
    idMap[sourceID] = targetID;
    return 1;
}

// ---- rows by ID ----------------------------------------------------------------

bool CDBTableBase::SelectTag(const char* name)
{
    if (!data)
        return false;
    TAG4* tag = name ? GetTag(name) : nullptr;
    // An unknown or null name also clears the selection, so after a false answer the table is in
    // record order and the earlier tag is gone.
    d4tagSelect(data, tag);
    return tag != nullptr;
}

// An ID that is not there is no error: the answer is DB_OK with found at 0. Callers must look at
// both.
int CDBTableBase::FindByID(INT64 id, int& found, int bySeekDouble)
{
    found = 0;
    if (!data)
        return NotOpen();
    TAG4* tag = GetTag(kLiveKeyTag);
    if (!tag)
        return DB_NO_TAG;
    int rc;
    if (bySeekDouble)
    {
        // This way leaves the key tag selected for the caller.
        d4tagSelect(data, tag);
        rc = d4seekDouble(data, double(id));
    }
    else
    {
        const std::string key = std::to_string(id);
        rc = t4seekN(tag, key.c_str(), int(key.size()));
    }
    if (rc == r4success)
        found = 1;
    return MapResult(rc);
}

// Answers DB_OK only for a live row. It is asked for each join that is added, hence the IDs kept
// from earlier answers.
int CDBTableBase::RecordExists(INT64 id)
{
    // An ID found live stays so while the table's stamp holds (no row
    // written or deleted by anyone, none added).
    if (knownLive.Begin(data, generation))
    {
        const auto& run = knownLive.Side();
        // The run covers rows appended one after another: with 100 to 105 in it, ID 103 needs no
        // seek. A first of 0 or less means that there is no run.
        if ((id >= run.first && id <= run.second && run.first > 0) || knownLive.Kept(id))
            return DB_OK;
    }
    int found = 0;
    const int status = LookKey(kLiveKeyTag, std::to_string(id), found);
    // Only a found ID is kept. One that is missing is looked for again each time.
    if (status == DB_OK && found)
        knownLive.Keep(data, generation, id, true);
    return status != DB_OK ? status : (found ? DB_OK : DB_REFERENCE_MISSING);
}

bool CDBTableBase::LiveIDsHold() { return HeldWhole() && knownLive.Begin(data, generation); }

void CDBTableBase::AppendedLive(INT64 id)
{
    knownLive.Appended(data, generation);
    auto& run = knownLive.Side();
    // An ID that follows the last one lengthens the run, any other starts a new one: after 7, 8
    // and 9 the run is 7 to 9, and 20 makes it 20 to 20. IDs between 9 and 20 are thus not taken
    // for live.
    run = run.first > 0 && run.second + 1 == id ? std::make_pair(run.first, id) : std::make_pair(id, id);
}

int CDBTableBase::LookKey(const char* tagName, const std::string& key, int& found)
{
    found = 0;
    if (!data)
        return NotOpen();
    TAG4* tag = GetTag(tagName);
    if (!tag)
        return DB_NO_TAG;
    const int rc = t4lookN(tag, key.data(), int(key.size()));
    if (rc == r4success)
        found = 1;
    return MapResult(rc);
}

// Searches by the selected tag, so SelectTag must have succeeded first. A table that is not open
// gives a negative code, which callers handle as a failure.
int CDBTableBase::SeekDouble(INT64 id) { return data ? d4seekDouble(data, double(id)) : e4parmNull; }
// Goes on from the current row to the next with the same key; moving the table in between breaks
// the walk.
int CDBTableBase::SeekNextDouble(INT64 id) { return data ? d4seekNextDouble(data, double(id)) : e4parmNull; }
int CDBTableBase::SeekKey(const std::string& key)
{
    return data ? d4seekN(data, key.data(), int(key.size())) : e4parmNull;
}
int CDBTableBase::SeekNextKey(const std::string& key)
{
    return data ? d4seekNextN(data, key.data(), int(key.size())) : e4parmNull;
}

// given holds keys of keyLen bytes each, end to end, and order says which of them to look for.
// Keys of length 2 in "BBAA" with order 0, 1 give order 1, 0 and keys "AABB". order stays sorted
// on return, so that the caller can match the answers to its own entries.
int CDBTableBase::SeekSortedKeys(TAG4* tag, const std::string& given, std::size_t keyLen,
                                 std::vector<std::size_t>& order, std::string& keys, std::vector<long>& rows,
                                 std::vector<std::size_t>& ends)
{
    const auto keyOf = [&](std::size_t i) { return std::string_view(given).substr(i * keyLen, keyLen); };
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return keyOf(x) < keyOf(y); });
    keys.clear();
    for (std::size_t i : order)
        keys += keyOf(i);
    return t4seekAllRowsOfKeys(tag, keys, rows, ends);
}

int CDBTableBase::DeleteRecord(INT64 id)
{
    if (const int found = SeekLiveID(id); found != DB_OK)
        return found;
    if (const int locked = LockRecord(d4recNo(data)); locked != DB_OK)
        return locked;
    // Only marks the row. It leaves the live tag but stays in the file until the table is packed,
    // and UndeleteRecord can bring it back until then.
    d4delete(data);
    // The write is done before UnlockTable is entered, and the lock goes even if the write failed.
    return UnlockTable(WriteCurrentRecord());
}

int CDBTableBase::UndeleteRecord(INT64 id)
{
    if (!data)
        return NotOpen();
    // The tag of live keys would not find a deleted row, so the search goes by the tag that holds
    // them all.
    if (!SelectTag(kKeyTag))
        return DB_NO_TAG;
    const int rc = SeekDouble(id);
    if (rc != r4success)
        return rc < 0 ? MapResult(rc) : DB_NOT_FOUND;
    if (const int locked = LockRecord(d4recNo(data)); locked != DB_OK)
        return locked;
    int status = DB_OK;
    // A row that is live already is left unwritten and the answer is still DB_OK.
    if (d4deleted(data))
    {
        d4recall(data);
        status = WriteCurrentRecord();
    }
    return UnlockTable(status);
}

// ---- locks ----------------------------------------------------------------------

bool CDBTableBase::LocksSkipped() const
{
    // Holds only for a buffered table, and only if the connection has not asked to keep row locks.
    return optimized && core && !(core->GetOptimizationFlags() & CDBConnectionCore::OPTIMIZE_KEEP_ROW_LOCKS);
}

int CDBTableBase::LockTable()
{
    if (!data)
        return NotOpen();
    return LocksSkipped() ? DB_OK : MapResult(d4lockAll(data));
}

int CDBTableBase::LockRecord(long recordNumber)
{
    if (!data)
        return NotOpen();
    return LocksSkipped() ? DB_OK : MapResult(d4lock(data, recordNumber));
}

int CDBTableBase::UnlockTable(int status)
{
    if (!data || LocksSkipped())
        return status;
    const int rc = d4unlock(data);
    // The caller's own failure is passed through; a failed unlock shows only when all went well
    // before. This lets callers end with UnlockTable(status) on both ways.
    if (status == DB_OK && rc < 0)
        return MapResult(rc);
    return status;
}

int CDBTableBase::WriteCurrentRecord()
{
    if (!data)
        return NotOpen();
    return MapResult(d4write(data, -1));
}

void CDBTableBase::DisableAutoIncrement()
{
    if (data)
        d4autoIncrementOff(data);
    // Set even when no table is open. The AddRecord methods look at it to decide whether to store
    // the key themselves.
    autoIncrementOff = true;
}

// ---- row copies -----------------------------------------------------------------

int CDBTableBase::CopyCurrentRecordTo(CDBTableBase* target, const std::function<void(CDBTableBase&)>& adjust)
{
    if (!data || !target || !target->GetData())
        return !data ? NotOpen() : target ? target->NotOpen() : DB_TABLE_NOT_OPEN;
    // Columns are matched by name, and one that the target lacks is passed over, so the two tables
    // may differ in columns.
    DATA4* to = target->GetData();
    int rc = d4appendStart(to, 0);
    if (rc != r4success)
        return target->MapResult(rc) == DB_OK ? DB_ENGINE_ERROR : target->MapResult(rc);
    // Columns that the source does not have stay blank in the new row.
    d4blank(to);
    for (int j = 1; j <= d4numFields(data); ++j)
    {
        FIELD4* from = d4fieldJ(data, j);
        const int type = f4type(from);
        if (type == 'M' || type == 'X')
            continue;
        FIELD4* into = target->GetField(f4name(from));
        if (!into)
            continue;
        // The target's type decides how the value is converted.
        switch (f4type(into))
        {
        case 'B': f4assignDouble(into, f4double(from)); break;
        case 'I': f4assignInt(into, f4int(from)); break;
        case 'T':
        case '7': {
            long day = 0, ms = 0;
            f4dateTime(from, &day, &ms);
            f4assignDateTime(into, day, ms);
            break;
        }
        case 'C': {
            const std::string text = f4strTrim(from);
            // Cut between characters: a plain cut at the column's length could leave half of a
            // UTF-8 character at the end.
            const std::string cut = CutUtf8(text, std::size_t(f4len(into)));
            f4assignN(into, cut.data(), unsigned(cut.size()));
            break;
        }
        default: f4assign(into, f4str(from)); break;
        }
    }
    for (int j = 1; j <= d4numFields(data); ++j)
    {
        FIELD4* from = d4fieldJ(data, j);
        const int type = f4type(from);
        if (type != 'M' && type != 'X')
            continue;
        FIELD4* into = target->GetMemoField(f4name(from));
        if (!into)
            continue;
        std::string bytes(f4memoPtr(from), f4memoLen(from));
        // Text memos lose their trailing spaces, and one of spaces alone becomes empty, since npos
        // + 1 is 0. Memos of type X are copied byte for byte, as a space may be part of their
        // data.
        if (f4type(into) == 'M')
            bytes.erase(bytes.find_last_not_of(' ') + 1);
        f4memoAssignN(into, bytes.data(), unsigned(bytes.size()));
    }
    // Runs after the copied values are in and before the row is added, so that the caller can
    // replace a value, as the export does with asset numbers.
    if (adjust)
        adjust(*target);
    rc = d4append(to);
    return target->MapResult(rc);
}

// ---- shared steps ------------------------------------------------------------------

int CDBTableBase::StartAppend()
{
    if (!data)
        return NotOpen();
    const int rc = d4appendStart(data, 0);
    // Any code but success means that no append is open. A positive one would turn into DB_OK in
    // MapResult and the caller would set columns of the wrong row.
    if (rc != r4success)
        return MapResult(rc) == DB_OK ? DB_ENGINE_ERROR : MapResult(rc);
    d4blank(data);
    return DB_OK;
}

int CDBTableBase::CommitAppend(const char* keyColumn, INT64* newID, CDBTimestamp* stamp)
{
    return CommitAppend(keyColumn ? GetField(keyColumn) : nullptr, keyColumn ? newID : nullptr, stamp);
}

int CDBTableBase::CommitAppend(FIELD4* keyField, INT64* newID, CDBTimestamp* stamp)
{
    const int status = MapResult(d4append(data));
    if (status == DB_OK)
    {
        // Read only after the append, because the engine gives the row its number as it is added.
        if (newID)
            *newID = Int64Of(keyField);
        if (stamp)
            *stamp = RowStamp();
    }
    // Unlocks after a failed append as well, so a caller has nothing left to release.
    return UnlockTable(status);
}

CDBTimestamp CDBTableBase::RowStamp() const
{
    FILETIME ts{};
    // Reads "TS" of the current row, so the table must still stand on the row just written.
    GetDateTime(ts, nullptr);
    return ts;
}

int CDBTableBase::SeekLiveID(INT64 id)
{
    if (!data)
        return NotOpen();
    // On success the table is left on the row with this tag selected, and callers read, lock or
    // delete that current row.
    if (!SelectTag(kLiveKeyTag))
        return DB_NO_TAG;
    const int rc = SeekDouble(id);
    if (rc == r4success)
        return DB_OK;
    return rc < 0 ? MapResult(rc) : DB_NOT_FOUND;
}

int CDBTableBase::LiveRowsOf(const std::vector<INT64>& ids, std::vector<long>& rows)
{
    rows.clear();
    if (!data)
        return NotOpen();
    TAG4* tag = GetTag(kLiveKeyTag);
    if (!tag)
        return DB_NO_TAG;
    const std::vector<double> values(ids.begin(), ids.end());
    rows.resize(ids.size());
    const int rc = t4seekRowsDouble(tag, values.data(), long(values.size()), rows.data());
    return rc < 0 ? MapResult(rc) : DB_OK;
}

// The first half of an edit. Only DB_OK leaves the row locked, to be released by WriteStamped; any
// other answer leaves nothing to unlock.
int CDBTableBase::LockUnchanged(INT64 id, const CDBTimestamp& stamp)
{
    if (const int found = SeekLiveID(id); found != DB_OK)
        return found;
    if (const int locked = LockRecord(d4recNo(data)); locked != DB_OK)
        return locked;
    // Compared under the lock: no other writer slips in between.
    d4refreshRecord(data);
    FILETIME ts = stamp;
    // The caller's stamp no longer matches: someone wrote the row since it was read, and the edit
    // must not overwrite that.
    if (CompareDateTime(ts, nullptr) != 0)
        return UnlockTable(DB_CHANGED);
    return DB_OK;
}

int CDBTableBase::WriteStamped(CDBTimestamp& stamp)
{
    // Milliseconds since 1601, as a FILETIME counts them and as the engine
    // stamps ("TS" keeps milliseconds).
    constexpr long long kTicksPerMs = 10000;
    constexpr long long kMsPerDay = 86400000;
    constexpr long long kUnixEpochDay = 2440588;    // Julian day of 1 January 1970
    constexpr long long kUnixEpochMs = 11644473600000; // 1601 to 1970
    const FILETIME before = stamp;
    // The two halves join into ticks of 100 nanoseconds, and the division gives milliseconds to
    // match the clock below.
    const long long previous =
        static_cast<long long>((ULONGLONG(before.dwHighDateTime) << 32) | before.dwLowDateTime) / kTicksPerMs;
    // Waits until the clock shows another millisecond than the row's last stamp. Two edits within
    // the same one would leave equal stamps, and LockUnchanged could not see the second.
    for (;;)
    {
        long day = 0, ms = 0;
        date4timeNow(&day, &ms);
        // Five milliseconds into 1 January 1970 gives 0 days, 5 and 11644473600000, in all
        // 11644473600005, counted from 1601 like previous.
        if ((day - kUnixEpochDay) * kMsPerDay + ms + kUnixEpochMs != previous)
            break;
        std::this_thread::yield();
    }
    const int status = WriteCurrentRecord();
    if (status == DB_OK)
        stamp = RowStamp();
    return UnlockTable(status);
}

int CDBTableBase::QueryFirst(const std::string& filter, int& found)
{
    found = 0;
    if (!data)
        return NotOpen();
    // When the query ends it selects the earlier tag again, while the table is meant to stay on
    // the row found: QueryFirstID and the merge matches read their columns right after the call.
    CDBQuery query(data);
    if (const int rc = query.SetFilter(filter); rc < 0)
        return MapResult(rc);
    const int rc = query.Top();
    if (rc < 0)
        return MapResult(rc);
    found = rc == r4success ? 1 : 0;
    return DB_OK;
}

// Takes record numbers, not IDs, and needs an open table. It stops at the first failure; rows
// marked before that stay deleted.
int CDBTableBase::MarkRowsDeleted(const std::vector<long>& rows)
{
    int status = DB_OK;
    for (long row : rows)
    {
        if ((status = MapResult(d4go(data, row))) != DB_OK || (status = LockRecord(row)) != DB_OK)
            break;
        d4delete(data);
        if ((status = WriteCurrentRecord()) != DB_OK)
            break;
    }
    return UnlockTable(status);
}

int CDBTableBase::QueryFirstID(const std::string& filter, const char* column, INT64& id)
{
    int found = 0;
    if (const int status = QueryFirst(filter, found); status != DB_OK)
        return status;
    // An empty result is a status of its own here, and id keeps the caller's value.
    if (!found)
        return DB_NOT_FOUND;
    id = GetInt64(column);
    return DB_OK;
}

int CDBTableBase::CollectColumn(const std::string& filter, const char* column, CDBIDVector& ids)
{
    if (!data)
        return NotOpen();
    CDBQuery query(data);
    if (const int rc = query.SetFilter(filter); rc < 0)
        return MapResult(rc);
    int rc = query.Top();
    // Values are added to what ids already holds, and those gathered before an engine failure stay
    // in it.
    for (; rc == r4success; rc = query.Next())
        ids.Add(GetInt64(column));
    return rc < 0 ? MapResult(rc) : DB_OK;
}

// ---- free helpers ------------------------------------------------------------------

std::string QuoteLiteralUtf8(const std::string& utf8) { return expr4quote(utf8); }

void QuoteLiteral(const WCHAR* text, std::string& literal) { literal = expr4quote(Narrow(text)); }

std::string QuoteLiteral(const WCHAR* text) { return expr4quote(Narrow(text)); }

namespace
{
// The calendar parts of a time; the empty time is all zeros, and a time past
// what a calendar date can say is out of range.
int CalendarParts(const FILETIME& time, SYSTEMTIME& st)
{
    st = SYSTEMTIME{};
    // Both halves 0 is the empty time. It is not converted, since 0 would otherwise read as a date
    // in 1601.
    const bool empty = time.dwLowDateTime == 0 && time.dwHighDateTime == 0;
    if ((!empty && !::FileTimeToSystemTime(&time, &st)) || st.wYear > 3000 || st.wMonth > 12 || st.wDay > 31 ||
        st.wHour > 24 || st.wMinute > 60 || st.wSecond > 60 || st.wMilliseconds > 999)
        return DB_DATE_RANGE;
    return DB_OK;
}
} // namespace

int DateTimeValue(const FILETIME& time, long& julianDay, long& milliseconds)
{
    julianDay = milliseconds = 0;
    SYSTEMTIME st{};
    if (const int status = CalendarParts(time, st); status != DB_OK)
        return status;
    // The empty time reads as no date, as its text does.
    if (st.wYear < 1 || st.wMonth < 1 || st.wDay < 1)
        return DB_OK;
    julianDay = date4julian(st.wYear, st.wMonth, st.wDay);
    // 01:02:03.004 gives ((1 * 60 + 2) * 60 + 3) * 1000 + 4 = 3723004.
    milliseconds = ((long(st.wHour) * 60 + st.wMinute) * 60 + st.wSecond) * 1000L + st.wMilliseconds;
    return DB_OK;
}

int FormatDateTime(const FILETIME& time, std::string& text)
{
    SYSTEMTIME st{};
    if (const int status = CalendarParts(time, st); status != DB_OK)
        return status;
    char buffer[40];
    // 5 March 2024, 07:08:09.010 becomes "2024030507:08:09.010", and the empty time
    // "0000000000:00:00.000". On a range failure the caller's text is left as it was.
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d:%02d:%02d.%03d", st.wYear, st.wMonth, st.wDay, st.wHour,
                  st.wMinute, st.wSecond, st.wMilliseconds);
    text = buffer;
    return DB_OK;
}

std::string ZeroPaddedKey(std::initializer_list<INT64> values, int digits)
{
    // "%0<digits>lld" of each value: IDs are written by hand, being in every
    // join row's key; anything else (a sign, more digits) goes through the
    // formatter.
    INT64 limit = 1;
    // For 17 digits the limit becomes 10 to the 17th. The second test stops it at 10 to the 18th
    // for wider keys, so it cannot overflow; values above that go through the formatter.
    for (int i = 0; i < digits && limit <= INT64(1) << 58; ++i)
        limit *= 10;
    const std::size_t width = std::size_t(digits);
    std::string key(values.size() * width, '0');
    std::size_t at = 0;
    for (INT64 v : values)
    {
        // One value that does not fit sends the whole key to the formatter, including values
        // already written by hand. Such a key can be longer than the fixed width.
        if (v < 0 || v >= limit)
        {
            std::string out;
            for (INT64 each : values)
            {
                char text[48];
                std::snprintf(text, sizeof text, "%0*lld", digits, static_cast<long long>(each));
                out += text;
            }
            return out;
        }
        at += width;
        // Digits are filled in from the right over the zeros already there: 5 and 12 at a width of
        // 3 give "005012".
        for (char* p = key.data() + at; v != 0; v /= 10)
            *--p = char('0' + v % 10);
    }
    return key;
}

// Must keep the form of the tags built from two STRZERO(...,17) parts, such as SAJ_TAG, or seeks
// by pair find nothing.
std::string PairKey17(INT64 first, INT64 second) { return ZeroPaddedKey({first, second}, 17); }

std::string TripleKey17(INT64 first, INT64 second, INT64 third) { return ZeroPaddedKey({first, second, third}, 17); }

int CompareFileTimes(const FILETIME& a, const FILETIME& b, int level)
{
    // A level out of range gives -1, the same answer as for an earlier first time.
    if (level < 0 || level > 3)
        return -1;
    SYSTEMTIME x{}, y{};
    FileTimeToSystemTimeOrZero(a, x);
    FileTimeToSystemTimeOrZero(b, y);
    // The level says how far to compare, from 0 for the year alone to 3 for down to the hour. At
    // level 3, 10:15 and 10:45 on the same day are equal; minutes are not looked at.
    const int ax[4] = {x.wYear, x.wMonth, x.wDay, x.wHour};
    const int bx[4] = {y.wYear, y.wMonth, y.wDay, y.wHour};
    for (int i = 0; i <= level; ++i)
        if (ax[i] != bx[i])
            return ax[i] < bx[i] ? -1 : 1;
    return 0;
}

std::string CutUtf8(const std::string& utf8, std::size_t width)
{
    if (utf8.size() <= width)
        return utf8;
    // The byte at end is the first one cut off. An "a" followed by a character of two bytes, cut
    // to 2, would split that character; its second byte is a continuation, so end goes back to 1
    // and "a" remains.
    std::size_t end = width;
    // Step back over continuation bytes to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    return utf8.substr(0, end);
}

CString LoadCatalogString(UINT id)
{
    // The catalog's own texts; the default module only where they are not
    // installed. A text that is empty on purpose (an extension list) stays so.
    const WCHAR* text = nullptr;
    // A buffer size of 0 makes the call hand back a pointer to the text inside the module instead
    // of a copy. That text need not end in a null, so its length n is used to build the string.
    const int n = ::LoadStringW(LibraryTexts("Catalog"), id, reinterpret_cast<LPWSTR>(&text), 0);
    return n > 0 && text ? CString(text, n) : CString();
}

std::string Narrow(const WCHAR* text) { return text ? win32::Utf16ToUtf8(text) : std::string(); }

CString Widen(const std::string& utf8) { return CString(win32::Utf8ToUtf16(utf8)); }
