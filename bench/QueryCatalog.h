// The 100,000-asset query catalog of the catalog's benchmark, built twice:
// ours through the catalog's interfaces in an optimisation bracket, and the
// same rows in SQLite in one transaction with the indexes its queries need.
// 1,000 folders (10 years of 100 rolls), each asset in one or two of 50
// categories (5 groups of 10), with two of 100 keywords, two dates, a rating
// (0 to 5) and a caption of two words. Other benchmarks ask it the same
// questions beside SQLite (bench/catalog.cpp, bench/viewfilter.cpp).
//
// The files go under a temporary folder of the program's own, removed by
// `RemoveBenchFolders` (and by `Die`, and at the next run's start when the
// program was killed).
#pragma once

#include "Common/catalog/AssetInterface.h"
#include "Common/catalog/AssetTable.h"
#include "Common/catalog/CategoryInterface.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/FolderRootTable.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/TableManager.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <csignal>
#include <unistd.h>
#include <vector>

namespace benchcatalog
{
// The program's temporary folder, "lumio-<program>-<pid>". Made at the first
// use, when the folders that runs of this program left behind (their
// process gone: killed, or ended by a check) are removed first.
inline const std::string& BenchFolderBase()
{
    static const std::string base = [] {
        const std::filesystem::path temp = std::filesystem::temp_directory_path();
        const std::string prefix = "lumio-" + std::string(program_invocation_short_name) + "-";
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(temp, error))
        {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size())
                continue;
            const std::string digits = name.substr(prefix.size());
            if (digits.find_first_not_of("0123456789") != std::string::npos)
                continue;
            const pid_t pid = pid_t(std::stol(digits));
            if (pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH)
                std::filesystem::remove_all(entry.path(), error);
        }
        const std::filesystem::path dir = temp / (prefix + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir.string();
    }();
    return base;
}

inline std::string Folder(const std::string& leaf) { return BenchFolderBase() + "/" + leaf + "/"; }

// The program's temporary folder and everything in it.
inline void RemoveBenchFolders()
{
    std::error_code error;
    std::filesystem::remove_all(BenchFolderBase(), error);
}

// Ends the program on a failed check: its folder goes first; nothing else
// runs (no destructors of objects still working).
[[noreturn]] inline void Die(const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what.c_str());
    std::fflush(nullptr);
    RemoveBenchFolders();
    std::_Exit(1);
}

inline void SqlExec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
        Die(std::string("sqlite: ") + (error ? error : "") + " in " + sql);
}

inline sqlite3_stmt* Prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        Die(std::string("sqlite: ") + sqlite3_errmsg(db) + " in " + sql);
    return statement;
}

// Runs a statement to its end; the first column of its first row (or -1).
inline sqlite3_int64 Step(sqlite3_stmt* statement)
{
    sqlite3_int64 first = -1;
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        first = sqlite3_column_int64(statement, 0);
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE)
        Die("sqlite step failed");
    sqlite3_reset(statement);
    return first;
}


// ---- the query catalog ------------------------------------------------------------

constexpr long kQueryAssets = 100000;
constexpr int kTopFolders = 10, kSubFolders = 100; // 10 x 100 = 1,000 folders holding assets
constexpr int kCategoryGroups = 5, kCategoriesPerGroup = 10;
constexpr int kCategories = kCategoryGroups * kCategoriesPerGroup;
constexpr int kQueryKeywords = 100;
constexpr int kDays = 3650;
inline const char* const kCaptionWords[] = {"harbour", "meadow",  "castle", "glacier", "market", "bridge", "canyon", "lantern",
                                     "orchard", "lagoon",  "temple", "harvest", "summit", "valley", "island", "forest",
                                     "festival", "cottage", "ferry", "desert",  "window", "garden", "station", "tower",
                                     "beacon", "quarry",   "chapel", "estuary", "marsh",  "ridge",  "dune",    "reef",
                                     "canal",  "pier",     "vineyard", "fjord", "plaza",  "abbey",  "terrace", "mill"};
constexpr int kCaptionWordCount = int(std::size(kCaptionWords));
constexpr INT64 kTicksPerDay = 864000000000LL;

// What both sides store of one asset.
struct QueryAsset
{
    int folder;       // 0 .. 999
    int category[2];  // the second -1 for one category
    int keyword[2];
    int exifDay, modifiedDay;
    int rating; // 0 .. 5
    std::string caption;
};
inline QueryAsset QueryAssetOf(long i)
{
    const unsigned long h = (unsigned long)i * 2654435761ul;
    QueryAsset a;
    a.folder = int(i % (kTopFolders * kSubFolders));
    a.category[0] = int(h % kCategories);
    a.category[1] = (h >> 8) % 3 == 0 ? int((a.category[0] + 1 + (h >> 12) % (kCategories - 1)) % kCategories) : -1;
    a.keyword[0] = int((h >> 4) % kQueryKeywords);
    a.keyword[1] = int((a.keyword[0] + 1 + (h >> 16) % (kQueryKeywords - 1)) % kQueryKeywords);
    a.exifDay = int((h >> 3) % kDays);
    a.modifiedDay = int((h >> 11) % kDays);
    const int first = int((h >> 5) % kCaptionWordCount);
    const int second = int((first + 1 + (h >> 20) % (kCaptionWordCount - 1)) % kCaptionWordCount);
    a.caption = std::string(kCaptionWords[first]) + " " + kCaptionWords[second];
    a.rating = int((h >> 24) % 6);
    return a;
}
// Noon of a day after 1 January 2010.
inline CDBTimestamp DayStamp(int day)
{
    CDBTimestamp t;
    t.FromSystemTime(SYSTEMTIME{2010, 1, 0, 1, 12, 0, 0, 0});
    t.value += ULONGLONG(day) * ULONGLONG(kTicksPerDay);
    return t;
}
inline sqlite3_int64 DayValue(int day) { return sqlite3_int64(DayStamp(day).value); }

// The questions, the same on both sides.
constexpr int kAskedFolder = 437, kAskedCategory = 23, kAskedKeyword = 61;
constexpr int kAskedFirstDay = 1200, kAskedLastDay = 1229;
inline const char* const kAskedWord = "lagoon";

// The catalog both sides query, made once per run.
struct QueryCatalog
{
    std::string ours, sqlite;
    bool oursBuilt = false, sqliteBuilt = false, checked = false;
    std::vector<INT64> folders, categories, keywords; // our IDs by index
    INT64 keywordField = 0, exifField = 0;
    std::unique_ptr<CDBConnectionCore> core; // connected for the queries
};
inline QueryCatalog& Catalog()
{
    static QueryCatalog catalog;
    return catalog;
}

// ---- ours

inline void BuildOurs(benchmark::State* state)
{
    QueryCatalog& c = Catalog();
    c.core.reset();
    c.ours = Folder("query-ours");
    std::filesystem::remove_all(c.ours);
    CDBConnectionCore core;
    if (core.CreateCatalog(Widen(c.ours).GetString(), 1, 0) != DB_OK)
        Die("cannot create the query catalog");
    CDBTableManager* m = core.GetTableManager();
    CDBFolderRootRec root;
    root.NAME = u"/";
    root.SYS_PATH = u"/"; // where the volume is mounted: the assets' full paths
    root.ROOT_TYPE = u"Local";
    root.DISC_ID = u"A";
    INT64 rootFolder = 0;
    if (m->GetFolderRootTable()->AddRootWithFolder(m->GetFolderTable(), &root, &rootFolder) != DB_OK)
        Die("no root");
    c.folders.clear();
    for (int t = 0; t < kTopFolders; ++t)
        for (int f = 0; f < kSubFolders; ++f)
        {
            int created = 0;
            INT64 id = 0;
            const std::string path = "Year " + std::to_string(2010 + t) + "/Roll " + std::to_string(f);
            if (m->GetFolderTable()->GetFolderByPath(root.FOLD_RT_ID, Widen(path), 1, 0, created, id, nullptr) != DB_OK)
                Die("no folder " + path);
            c.folders.push_back(id);
        }
    CDBCategoryInterface* categories = core.GetCategoryInterface();
    CDBCategoryRootRec rootRec;
    rootRec.NAME = u"Subjects";
    INT64 top = 0;
    if (categories->AddCategoryRoot(&rootRec, &top, 1) != DB_OK)
        Die("no category root");
    c.categories.clear();
    for (int g = 0; g < kCategoryGroups; ++g)
    {
        CDBCategoryRec group;
        group.NAME = Widen("Group " + std::to_string(g));
        group.CAT_ROOTID = rootRec.CAT_ROOTID;
        if (categories->AddCategory(top, 0, &group) != DB_OK)
            Die("no category group");
        for (int k = 0; k < kCategoriesPerGroup; ++k)
        {
            CDBCategoryRec category;
            category.NAME = Widen("Subject " + std::to_string(g) + "." + std::to_string(k));
            category.CAT_ROOTID = rootRec.CAT_ROOTID;
            if (categories->AddCategory(group.CAT_ID, 0, &category) != DB_OK)
                Die("no category");
            c.categories.push_back(category.CAT_ID);
        }
    }
    if (m->GetKeywordFieldID(c.keywordField) != DB_OK)
        Die("no keyword field");
    c.keywords.clear();
    for (int k = 0; k < kQueryKeywords; ++k)
    {
        CDBLookupListItemRec item;
        item.LUL_ID = 3;
        item.VALUE = Widen("keyword " + std::to_string(k));
        if (m->GetLookupListItemTable()->AddRecord(1, item) != DB_OK)
            Die("no keyword");
        c.keywords.push_back(item.LLITEM_ID);
    }
    CollectionClass<CDBFieldSetFieldRec> fields;
    m->GetFieldSetFieldTable()->GetRecordList(fields);
    for (auto* f : fields.Items())
        if (f->FS_TABL_ID == 0 && f->COL_NAME == "EXIFDATE")
            c.exifField = f->FLD_SET_ID;
    if (!c.exifField)
        Die("no date field");
    if (state)
        state->ResumeTiming();

    CDBAssetInterface* assets = core.GetAssetInterface();
    std::vector<std::vector<INT64>> members(kCategories);
    if (core.StartOptimization(CDBConnectionCore::OPTIMIZE_ASSETS | CDBConnectionCore::OPTIMIZE_CATEGORIES) != DB_OK)
        Die("no optimisation bracket");
    for (long i = 0; i < kQueryAssets; ++i)
    {
        const QueryAsset a = QueryAssetOf(i);
        CDBAssetRec record;
        record.FOLDER_ID = c.folders[std::size_t(a.folder)];
        record.FILE_TP_ID = 2;
        record.NAME = Widen("DSC" + std::to_string(100000 + i) + ".JPG");
        record.CAPTION = Widen(a.caption);
        record.EXIFDATE = DayStamp(a.exifDay);
        record.FTMODIFIED = DayStamp(a.modifiedDay);
        record.RATING = a.rating;
        record.ISHIDDEN = 255; // not hidden, as a scan of the file records it
        record.fieldValues = std::make_unique<CDBFieldValueRecMap>();
        auto* chosen = new CDBFieldValueMultiStringList(c.keywordField);
        CDBIDVector ids;
        ids.Add(c.keywords[std::size_t(a.keyword[0])]);
        ids.Add(c.keywords[std::size_t(a.keyword[1])]);
        chosen->SetIDs(ids);
        record.fieldValues->Add(c.keywordField, chosen);
        if (assets->AddAsset(&record) != DB_OK)
            Die("an asset was refused");
        for (int category : a.category)
            if (category >= 0)
                members[std::size_t(category)].push_back(record.ASSET_ID);
    }
    for (int k = 0; k < kCategories; ++k)
        if (categories->AddAssetsToCategory(c.categories[std::size_t(k)], members[std::size_t(k)].data(),
                                            int(members[std::size_t(k)].size())) != DB_OK)
            Die("category joins refused");
    if (core.EndOptimization() != DB_OK)
        Die("the bracket did not end");
    core.Disconnect();
    if (state)
        state->PauseTiming();
    c.oursBuilt = true;
}

// ---- SQLite

inline const char* const kQuerySchema =
    "CREATE TABLE asset(ASSET_ID INTEGER PRIMARY KEY, FILE_TP_ID INTEGER, FOLDER_ID INTEGER, NAME TEXT,"
    " SORT_ORDER INTEGER, CAPTION TEXT, EXIFDATE INTEGER, FTMODIFIED INTEGER, RATING INTEGER);"
    "CREATE INDEX asset_folder ON asset(FOLDER_ID);"
    "CREATE INDEX asset_exif ON asset(EXIFDATE);"
    "CREATE INDEX asset_modified ON asset(FTMODIFIED);"
    "CREATE INDEX asset_rating ON asset(RATING);"
    "CREATE TABLE category_asset(CAT_ID INTEGER, ASSET_ID INTEGER);"
    "CREATE INDEX category_asset_cat ON category_asset(CAT_ID);"
    "CREATE TABLE keyword_asset(ITEM_ID INTEGER, ASSET_ID INTEGER);"
    "CREATE INDEX keyword_asset_item ON keyword_asset(ITEM_ID);"
    "CREATE TABLE word(WORD_ID INTEGER PRIMARY KEY, WORD TEXT UNIQUE);"
    "CREATE TABLE word_asset(WORD_ID INTEGER, ASSET_ID INTEGER);"
    "CREATE INDEX word_asset_word ON word_asset(WORD_ID);";

inline void BuildSqlite(benchmark::State* state)
{
    QueryCatalog& c = Catalog();
    c.sqlite = Folder("query-sqlite") + "catalog.db";
    std::filesystem::remove_all(Folder("query-sqlite"));
    std::filesystem::create_directories(Folder("query-sqlite"));
    sqlite3* db = nullptr;
    if (sqlite3_open(c.sqlite.c_str(), &db) != SQLITE_OK)
        Die("cannot open the query database");
    SqlExec(db, "PRAGMA cache_size = -262144");
    SqlExec(db, kQuerySchema);
    sqlite3_stmt* add = Prepare(db, "INSERT INTO asset VALUES(?1, 2, ?2, ?3, 0, ?4, ?5, ?6, ?7)");
    sqlite3_stmt* member = Prepare(db, "INSERT INTO category_asset VALUES(?1, ?2)");
    sqlite3_stmt* keyword = Prepare(db, "INSERT INTO keyword_asset VALUES(?1, ?2)");
    sqlite3_stmt* findWord = Prepare(db, "SELECT WORD_ID FROM word WHERE WORD = ?1");
    sqlite3_stmt* addWord = Prepare(db, "INSERT INTO word(WORD) VALUES(?1)");
    sqlite3_stmt* join = Prepare(db, "INSERT INTO word_asset VALUES(?1, ?2)");
    if (state)
        state->ResumeTiming();
    SqlExec(db, "BEGIN");
    for (long i = 0; i < kQueryAssets; ++i)
    {
        const QueryAsset a = QueryAssetOf(i);
        const sqlite3_int64 id = i + 1;
        const std::string name = "DSC" + std::to_string(100000 + i) + ".JPG";
        sqlite3_bind_int64(add, 1, id);
        sqlite3_bind_int(add, 2, a.folder);
        sqlite3_bind_text(add, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(add, 4, a.caption.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(add, 5, DayValue(a.exifDay));
        sqlite3_bind_int64(add, 6, DayValue(a.modifiedDay));
        sqlite3_bind_int(add, 7, a.rating);
        Step(add);
        for (int category : a.category)
            if (category >= 0)
            {
                sqlite3_bind_int(member, 1, category);
                sqlite3_bind_int64(member, 2, id);
                Step(member);
            }
        for (int k : a.keyword)
        {
            sqlite3_bind_int(keyword, 1, k);
            sqlite3_bind_int64(keyword, 2, id);
            Step(keyword);
        }
        for (std::size_t start = 0; start < a.caption.size();)
        {
            std::size_t end = a.caption.find(' ', start);
            if (end == std::string::npos)
                end = a.caption.size();
            const std::string word = a.caption.substr(start, end - start);
            start = end + 1;
            sqlite3_bind_text(findWord, 1, word.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_int64 wordID = Step(findWord);
            if (wordID == -1)
            {
                sqlite3_bind_text(addWord, 1, word.c_str(), -1, SQLITE_TRANSIENT);
                Step(addWord);
                wordID = sqlite3_last_insert_rowid(db);
            }
            sqlite3_bind_int64(join, 1, wordID);
            sqlite3_bind_int64(join, 2, id);
            Step(join);
        }
    }
    SqlExec(db, "COMMIT");
    if (state)
        state->PauseTiming();
    for (sqlite3_stmt* statement : {add, member, keyword, findWord, addWord, join})
        sqlite3_finalize(statement);
    sqlite3_close(db);
    c.sqliteBuilt = true;
}
} // namespace benchcatalog
