// Adding assets to a catalog beside SQLite (in-process, same machine, same
// rows, one run): 100,000 assets in 100 folders, each with a row in a
// metadata side table, two keyword values and the words of its notes. Ours
// goes through the Asset table's writer in an optimisation bracket; SQLite
// holds a schema of the same shape (assets with their indexes, a side
// table, list values, words and word joins) and does the same steps in one
// transaction: the name check, the row, the side row, the values, each word
// looked up or added and joined, with a page cache large enough for every
// index. Ends with the ratio ours / SQLite of the
// times (target at most 2.0).
#include "Common/catalog/AssetTable.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/FolderRootTable.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/TableManager.h"
#include "Platform/windows/Resource.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kFolders = 100;
constexpr int kKeywords = 20;
const char* const kWords[] = {"beach", "sunset", "family", "holiday", "mountain", "river", "city", "night"};

std::string Folder(const std::string& leaf)
{
    static const std::string base = [] {
        auto dir = std::filesystem::temp_directory_path() / ("lumio-bench-catalog-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir.string();
    }();
    return base + "/" + leaf + "/";
}

[[noreturn]] void Die(const std::string& what)
{
    std::fprintf(stderr, "bench_catalog: %s\n", what.c_str());
    std::exit(1);
}

// The same values for both: the asset's name, folder, notes, keywords.
struct AssetValues
{
    std::string name;
    int folder;
    std::string notes;
    int keyword[2];
    std::string make;
};
AssetValues ValuesOf(long i)
{
    return {"IMG_" + std::to_string(i) + ".JPG",
            int(i % kFolders),
            std::string(kWords[i % 8]) + " " + kWords[(i / 8) % 8] + " roll" + std::to_string(i % 500),
            {int(i % kKeywords), int((i * 7 + 3) % kKeywords)},
            i % 2 ? "Canon" : "Nikon"};
}

// ---- ours -------------------------------------------------------------------------

void OursAddAssets(benchmark::State& state)
{
    const long count = state.range(0);
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::string folder = Folder("ours");
        std::filesystem::remove_all(folder);
        CDBConnectionCore core;
        if (core.CreateCatalog(Widen(folder).GetString(), 1, 0) != DB_OK)
            Die("cannot create the catalog");
        CDBTableManager* m = core.GetTableManager();
        CDBFolderRootRec root;
        root.NAME = u"/";
        root.ROOT_TYPE = u"Local";
        root.DISC_ID = u"A";
        INT64 rootFolder = 0;
        m->GetFolderRootTable()->AddRootWithFolder(m->GetFolderTable(), &root, &rootFolder);
        std::vector<INT64> folders;
        for (int f = 0; f < kFolders; ++f)
        {
            int created = 0;
            INT64 id = 0;
            m->GetFolderTable()->GetFolderByPath(root.FOLD_RT_ID, Widen("Roll " + std::to_string(f)), 1,
                                                 0, created, id, nullptr);
            folders.push_back(id);
        }
        INT64 keywordField = 0;
        m->GetKeywordFieldID(keywordField);
        std::vector<INT64> keywords;
        for (int k = 0; k < kKeywords; ++k)
        {
            CDBLookupListItemRec item;
            item.LUL_ID = 3;
            item.VALUE = Widen("keyword " + std::to_string(k));
            m->GetLookupListItemTable()->AddRecord(1, item);
            keywords.push_back(item.LLITEM_ID);
        }
        CollectionClass<CDBFieldSetFieldRec> fields;
        m->GetFieldSetFieldTable()->GetRecordList(fields);
        INT64 makeField = 0;
        for (auto* f : fields.Items())
            if (f->FS_TABL_ID != 0 && f->DATA_TYPE == FV_STRING)
            {
                makeField = f->FLD_SET_ID;
                break;
            }
        CDBAssetTable* assets = m->GetAssetTable();
        state.ResumeTiming();

        if (core.StartOptimization(CDBConnectionCore::OPTIMIZE_ASSETS) != DB_OK)
            Die("no optimisation bracket");
        for (long i = 0; i < count; ++i)
        {
            const AssetValues v = ValuesOf(i);
            CDBAssetRec record;
            record.FOLDER_ID = folders[std::size_t(v.folder)];
            record.FILE_TP_ID = 2;
            record.NAME = Widen(v.name);
            record.NOTES = Widen(v.notes);
            record.writeMask[0] = ASSET_NOTES;
            record.fieldValues = std::make_unique<CDBFieldValueRecMap>();
            auto* make = new CDBFieldValueString(makeField);
            make->SetValue(Widen(v.make));
            record.fieldValues->Add(makeField, make);
            auto* chosen = new CDBFieldValueMultiLookupList(keywordField);
            CDBIDVector ids;
            ids.Add(keywords[std::size_t(v.keyword[0])]);
            if (v.keyword[1] != v.keyword[0])
                ids.Add(keywords[std::size_t(v.keyword[1])]);
            chosen->SetIDs(ids);
            record.fieldValues->Add(keywordField, chosen);
            if (assets->AddRecord(record) != DB_OK)
                Die("an asset was refused");
        }
        if (core.EndOptimization() != DB_OK)
            Die("the bracket did not end");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// ---- SQLite -----------------------------------------------------------------------

const char* kSqlSchema =
    "CREATE TABLE asset(ASSET_ID INTEGER PRIMARY KEY, FOLDER_ID INTEGER, FILE_TP_ID INTEGER, NAME TEXT,"
    " CRC INTEGER, SORT_ORDER INTEGER, FTMODIFIED REAL, FTCREATED REAL, FTACCESSED REAL, VORDATE REAL,"
    " EXIFDATE REAL, RECCREDATE REAL, SIZE REAL, WIDTH INTEGER, HEIGHT INTEGER, IMAGE_TYPE INTEGER,"
    " CAPTION TEXT, AUTHOR TEXT, NOTES TEXT, RATING INTEGER, TAGGED INTEGER, VORDBUPOFF INTEGER,"
    " HASVORDBSC INTEGER, VORONLINE INTEGER, TS REAL, DEL INTEGER DEFAULT 0);"
    "CREATE INDEX name_tag ON asset(UPPER(NAME));"
    "CREATE INDEX f_id_tag ON asset(FOLDER_ID);"
    "CREATE INDEX ftypid_tag ON asset(FILE_TP_ID);"
    "CREATE INDEX tagged_tag ON asset(TAGGED) WHERE TAGGED > 0 AND DEL = 0;"
    "CREATE INDEX online_tag ON asset(VORONLINE) WHERE VORONLINE = 1;"
    "CREATE INDEX dbupoff_tag ON asset(VORDBUPOFF) WHERE DEL = 0;"
    "CREATE INDEX hasdbsc_tag ON asset(HASVORDBSC) WHERE DEL = 0;"
    "CREATE INDEX ftmodified ON asset(FTMODIFIED);"
    "CREATE INDEX ftcreated ON asset(FTCREATED);"
    "CREATE INDEX vordate ON asset(VORDATE);"
    "CREATE INDEX exifdate ON asset(EXIFDATE);"
    "CREATE INDEX reccredate ON asset(RECCREDATE);"
    "CREATE INDEX rating ON asset(RATING);"
    "CREATE UNIQUE INDEX id_nd_tag ON asset(ASSET_ID) WHERE DEL = 0;"
    "CREATE TABLE exif(ASSET_ID INTEGER, MAKE TEXT, TS REAL);"
    "CREATE INDEX exif_id ON exif(ASSET_ID);"
    "CREATE TABLE lvi(LV_ITEM_ID INTEGER PRIMARY KEY, FLD_SET_ID INTEGER, ASSET_ID INTEGER, LLITEM_ID INTEGER,"
    " FSF_LLI_CB TEXT, TS REAL, DEL INTEGER DEFAULT 0);"
    "CREATE INDEX lvi_fsf ON lvi(FLD_SET_ID);"
    "CREATE INDEX lvi_ass ON lvi(ASSET_ID);"
    "CREATE INDEX lvi_lli ON lvi(LLITEM_ID);"
    "CREATE INDEX lvi_afsf ON lvi(ASSET_ID, FLD_SET_ID) WHERE DEL = 0;"
    "CREATE INDEX lvi_cb ON lvi(FSF_LLI_CB);"
    "CREATE TABLE word(FTSWORD_ID INTEGER PRIMARY KEY, FTSWORD TEXT, TS REAL);"
    "CREATE UNIQUE INDEX word_tag ON word(FTSWORD);"
    "CREATE TABLE wordjoin(JAFTS_ID INTEGER PRIMARY KEY, ASSET_ID INTEGER, FTSWORD_ID INTEGER, FLD_SET_ID INTEGER,"
    " TS REAL);"
    "CREATE INDEX wj_ass ON wordjoin(ASSET_ID);"
    "CREATE INDEX wj_word ON wordjoin(FTSWORD_ID);"
    "CREATE UNIQUE INDEX wj_all ON wordjoin(ASSET_ID, FTSWORD_ID, FLD_SET_ID);";

void SqlExec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
        Die(std::string("sqlite: ") + (error ? error : "") + " in " + sql);
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        Die(std::string("sqlite: ") + sqlite3_errmsg(db) + " in " + sql);
    return statement;
}

// Runs a statement to its end; the first column of its first row (or -1).
sqlite3_int64 Step(sqlite3_stmt* statement)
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

void SqliteAddAssets(benchmark::State& state)
{
    const long count = state.range(0);
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::string folder = Folder("sqlite");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        sqlite3* db = nullptr;
        if (sqlite3_open((folder + "catalog.db").c_str(), &db) != SQLITE_OK)
            Die("cannot open the database");
        // A page cache that holds every index, as our bracket holds its rows.
        SqlExec(db, "PRAGMA cache_size = -262144");
        SqlExec(db, kSqlSchema);
        sqlite3_stmt* exists = Prepare(db, "SELECT ASSET_ID FROM asset WHERE UPPER(NAME) = UPPER(?1) AND"
                                           " FOLDER_ID = ?2 AND NAME = ?1 AND DEL = 0");
        sqlite3_stmt* add = Prepare(db, "INSERT INTO asset(FOLDER_ID, FILE_TP_ID, NAME, NOTES, RECCREDATE, TS)"
                                        " VALUES(?1, 2, ?2, ?3, julianday('now'), julianday('now'))");
        sqlite3_stmt* side = Prepare(db, "INSERT INTO exif(ASSET_ID, MAKE, TS) VALUES(?1, ?2, julianday('now'))");
        sqlite3_stmt* value = Prepare(db, "INSERT INTO lvi(FLD_SET_ID, ASSET_ID, LLITEM_ID, FSF_LLI_CB, TS)"
                                          " VALUES(7, ?1, ?2, printf('%017d%017d', 7, ?2), julianday('now'))");
        sqlite3_stmt* findWord = Prepare(db, "SELECT FTSWORD_ID FROM word WHERE FTSWORD = ?1");
        sqlite3_stmt* addWord = Prepare(db, "INSERT INTO word(FTSWORD, TS) VALUES(?1, julianday('now'))");
        sqlite3_stmt* join = Prepare(db, "INSERT OR IGNORE INTO wordjoin(ASSET_ID, FTSWORD_ID, FLD_SET_ID, TS)"
                                         " VALUES(?1, ?2, 18, julianday('now'))");
        state.ResumeTiming();

        SqlExec(db, "BEGIN");
        for (long i = 0; i < count; ++i)
        {
            const AssetValues v = ValuesOf(i);
            sqlite3_bind_text(exists, 1, v.name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(exists, 2, v.folder);
            if (Step(exists) != -1)
                Die("a duplicate name");
            sqlite3_bind_int(add, 1, v.folder);
            sqlite3_bind_text(add, 2, v.name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(add, 3, v.notes.c_str(), -1, SQLITE_TRANSIENT);
            Step(add);
            const sqlite3_int64 asset = sqlite3_last_insert_rowid(db);
            sqlite3_bind_int64(side, 1, asset);
            sqlite3_bind_text(side, 2, v.make.c_str(), -1, SQLITE_TRANSIENT);
            Step(side);
            for (int k = 0; k < 2; ++k)
            {
                if (k == 1 && v.keyword[1] == v.keyword[0])
                    break;
                sqlite3_bind_int64(value, 1, asset);
                sqlite3_bind_int(value, 2, v.keyword[k] + 1);
                Step(value);
            }
            std::size_t start = 0;
            while (start < v.notes.size())
            {
                std::size_t end = v.notes.find(' ', start);
                if (end == std::string::npos)
                    end = v.notes.size();
                const std::string word = v.notes.substr(start, end - start);
                start = end + 1;
                sqlite3_bind_text(findWord, 1, word.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_int64 id = Step(findWord);
                if (id == -1)
                {
                    sqlite3_bind_text(addWord, 1, word.c_str(), -1, SQLITE_TRANSIENT);
                    Step(addWord);
                    id = sqlite3_last_insert_rowid(db);
                }
                sqlite3_bind_int64(join, 1, asset);
                sqlite3_bind_int64(join, 2, id);
                Step(join);
            }
        }
        SqlExec(db, "COMMIT");

        state.PauseTiming();
        for (sqlite3_stmt* s : {exists, add, side, value, findWord, addWord, join})
            sqlite3_finalize(s);
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Keeps each run's real time per iteration for the closing ratio.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                times[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};
} // namespace

int main(int argc, char** argv)
{
    HINSTANCE texts = win::LoadResourceModule(LUMIO_CATALOG_RESOURCES);
    if (!texts)
        Die(std::string("cannot load ") + LUMIO_CATALOG_RESOURCES);
    win::SetDefaultResourceModule(texts);
    constexpr long kAssets = 100000;
    benchmark::RegisterBenchmark("OursAddAssets", OursAddAssets)
        ->Arg(kAssets)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("SqliteAddAssets", SqliteAddAssets)
        ->Arg(kAssets)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string suffix = "AddAssets/" + std::to_string(kAssets);
    auto ours = reporter.times.find("Ours" + suffix), theirs = reporter.times.find("Sqlite" + suffix);
    if (ours != reporter.times.end() && theirs != reporter.times.end())
        std::printf("\nadding %ld assets with side rows, keyword values and words, ours / SQLite: %.2f"
                    " (target at most 2.0)\n",
                    kAssets, ours->second / theirs->second);
    benchmark::Shutdown();
    std::filesystem::remove_all(Folder(""));
    win::SetDefaultResourceModule(nullptr);
    win::FreeResourceModule(texts);
    return 0;
}
