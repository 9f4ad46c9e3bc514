// The xBase engine beside SQLite (in-process, same machine, same rows) on a
// table shaped like the category assignments (CAT_ID, ASSET_ID,
// SORT_ORDER, ID, TS) with five tags, at 100,000 and 1,000,000 rows:
// appends (exclusive in an optimisation bracket / shared, each committed),
// random seeks by ID and by the composite key, a tag walk, a filtered and
// sorted relation, and reindexing. Ends with each ratio ours / SQLite of
// the times per operation over three runs, of the medians and of the least
// times (below 1.0: ours is faster).
#include "Platform/xbase/Code4.h"
#include "Platform/xbase/Data4.h"
#include "Platform/xbase/Field4.h"
#include "Platform/xbase/Index4.h"
#include "Platform/xbase/Relate4.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

const FIELD4INFO kFields[] = {{"CAT_ID", 'B', 8, 0, 0},   {"ASSET_ID", 'B', 8, 0, 0},
                              {"SORT_ORDER", 'I', 4, 0, 0}, {"ID", 'B', 8, 0, r4autoIncrement},
                              {"TS", '7', 8, 0, r4autoTimestamp}, {nullptr, 0, 0, 0, 0}};
const TAG4INFO kTags[] = {{"CAT_ID_TAG", "CAT_ID", ".NOT. DELETED()", 0, 0},
                          {"ASS_ID_TAG", "ASSET_ID", ".NOT. DELETED()", 0, 0},
                          {"CAJ_TAG", "STRZERO(CAT_ID, 10) + STRZERO(ASSET_ID, 10)", ".NOT. DELETED()", 0, 0},
                          {"ID_TAG", "ID", nullptr, r4unique, 0},
                          {"ID_ND_TAG", "ID", ".NOT. DELETED()", r4unique, 0},
                          {nullptr, nullptr, nullptr, 0, 0}};
const char* kSqlSchema =
    "CREATE TABLE jca(CAT_ID REAL, ASSET_ID REAL, SORT_ORDER INTEGER, ID INTEGER PRIMARY KEY, TS REAL,"
    " DEL INTEGER DEFAULT 0);"
    "CREATE INDEX cat_id_tag ON jca(CAT_ID) WHERE DEL = 0;"
    "CREATE INDEX ass_id_tag ON jca(ASSET_ID) WHERE DEL = 0;"
    "CREATE INDEX caj_tag ON jca(CAT_ID, ASSET_ID) WHERE DEL = 0;"
    "CREATE UNIQUE INDEX id_nd_tag ON jca(ID) WHERE DEL = 0;";

std::string Folder()
{
    static std::string folder = [] {
        auto dir = std::filesystem::temp_directory_path() / ("lumio-bench-xbase-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir.string();
    }();
    return folder;
}

[[noreturn]] void Die(const std::string& what)
{
    std::fprintf(stderr, "bench_xbase: %s\n", what.c_str());
    std::exit(1);
}

struct RowValues
{
    long cat, asset;
    int sort;
};
// The same rows for both engines: 200 categories, assets up to rows / 3.
RowValues RowOf(std::mt19937& random, long rows)
{
    return {long(random() % 200) + 1, long(random() % std::uint32_t(std::max(1L, rows / 3))) + 1, int(random() % 100)};
}

void SqlExec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
        Die(std::string("sqlite: ") + (error ? error : "") + " in " + sql);
}

// ---- our engine ----------------------------------------------------------------

// Appends rows inside an optimisation bracket under lock-all, as the
// catalog's imports do.
void AppendRows(DATA4* data, long rows, unsigned seed)
{
    std::mt19937 random(seed);
    d4optimize(data, 1);
    d4optimizeWrite(data, 1);
    d4lockAll(data);
    FIELD4* cat = d4field(data, "CAT_ID");
    FIELD4* asset = d4field(data, "ASSET_ID");
    FIELD4* sort = d4field(data, "SORT_ORDER");
    for (long i = 0; i < rows; ++i)
    {
        RowValues v = RowOf(random, rows);
        d4appendStart(data);
        d4blank(data);
        f4assignDouble(cat, double(v.cat));
        f4assignDouble(asset, double(v.asset));
        f4assignInt(sort, v.sort);
        if (d4append(data) != r4success)
            Die("append");
    }
    d4unlock(data);
}

struct Ours
{
    CODE4 code;
    DATA4* data = nullptr;
    Ours(long rows, int accessMode)
    {
        code4init(&code);
        code.accessMode = accessMode;
        code.safety = 0;
        std::string path = Folder() + "/ours" + std::to_string(rows);
        if (!std::filesystem::exists(path + ".dbf"))
        {
            data = d4create(&code, path.c_str(), kFields, kTags);
            if (!data)
                Die("create");
            Fill(rows, 1);
            d4close(data);
        }
        data = d4open(&code, path.c_str());
        if (!data)
            Die(std::string("open: ") + error4text(&code));
    }
    ~Ours() { code4initUndo(&code); }
    // Appends rows inside an optimisation bracket.
    void Fill(long rows, unsigned seed)
    {
        AppendRows(data, rows, seed);
        d4optimizeWrite(data, -1);
        d4optimize(data, -1);
    }
};

// ---- SQLite -------------------------------------------------------------------------

struct Theirs
{
    sqlite3* db = nullptr;
    explicit Theirs(long rows)
    {
        std::string path = Folder() + "/sqlite" + std::to_string(rows) + ".db";
        bool fresh = !std::filesystem::exists(path);
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
            Die("sqlite open");
        SqlExec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF; PRAGMA cache_size=-65536;");
        if (fresh)
        {
            SqlExec(db, kSqlSchema);
            Fill(rows, 1, true);
        }
    }
    ~Theirs() { sqlite3_close(db); }
    void Fill(long rows, unsigned seed, bool oneTransaction)
    {
        std::mt19937 random(seed);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO jca(CAT_ID, ASSET_ID, SORT_ORDER, TS) VALUES(?, ?, ?, julianday('now'))",
                           -1, &insert, nullptr);
        if (oneTransaction)
            SqlExec(db, "BEGIN");
        for (long i = 0; i < rows; ++i)
        {
            RowValues v = RowOf(random, rows);
            sqlite3_bind_double(insert, 1, double(v.cat));
            sqlite3_bind_double(insert, 2, double(v.asset));
            sqlite3_bind_int(insert, 3, v.sort);
            if (sqlite3_step(insert) != SQLITE_DONE)
                Die("sqlite insert");
            sqlite3_reset(insert);
        }
        if (oneTransaction)
            SqlExec(db, "COMMIT");
        sqlite3_finalize(insert);
    }
};

// The read benchmarks keep one connection per engine and size open across
// their runs, as the catalog keeps its tables open between queries: Google
// Benchmark calls a benchmark again after its warm-up, and a fresh opening
// would start each measured run from cold caches. The first walk after an
// opening has its own pair below.
std::map<long, std::unique_ptr<Ours>>& HeldOurs()
{
    static std::map<long, std::unique_ptr<Ours>> held;
    return held;
}

std::map<long, std::unique_ptr<Theirs>>& HeldTheirs()
{
    static std::map<long, std::unique_ptr<Theirs>> held;
    return held;
}

Ours& OursHeld(long rows)
{
    auto& held = HeldOurs()[rows];
    if (!held)
        held = std::make_unique<Ours>(rows, OPEN4DENY_NONE);
    return *held;
}

Theirs& TheirsHeld(long rows)
{
    auto& held = HeldTheirs()[rows];
    if (!held)
        held = std::make_unique<Theirs>(rows);
    return *held;
}

// Closes the held connections (an exclusive opening follows).
void ReleaseHeld()
{
    HeldOurs().clear();
    HeldTheirs().clear();
}

constexpr long kSharedAppends = 5000;
constexpr long kSeeks = 20000;

// ---- appends ------------------------------------------------------------------------

void OursAppendExclusive(benchmark::State& state)
{
    long rows = state.range(0);
    for (auto _ : state)
    {
        CODE4 code;
        code4init(&code);
        code.accessMode = OPEN4DENY_RW;
        code.safety = 0;
        std::string path = Folder() + "/fresh";
        DATA4* data = d4create(&code, path.c_str(), kFields, kTags);
        if (!data)
            Die("create");
        AppendRows(data, rows, 2);
        code4initUndo(&code);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void SqliteAppendExclusive(benchmark::State& state)
{
    long rows = state.range(0);
    for (auto _ : state)
    {
        std::string path = Folder() + "/fresh.db";
        std::filesystem::remove(path);
        std::filesystem::remove(path + "-wal");
        std::filesystem::remove(path + "-shm");
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        SqlExec(db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;");
        SqlExec(db, kSqlSchema);
        std::mt19937 random(2);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO jca(CAT_ID, ASSET_ID, SORT_ORDER, TS) VALUES(?, ?, ?, julianday('now'))",
                           -1, &insert, nullptr);
        SqlExec(db, "BEGIN");
        for (long i = 0; i < rows; ++i)
        {
            RowValues v = RowOf(random, rows);
            sqlite3_bind_double(insert, 1, double(v.cat));
            sqlite3_bind_double(insert, 2, double(v.asset));
            sqlite3_bind_int(insert, 3, v.sort);
            if (sqlite3_step(insert) != SQLITE_DONE)
                Die("sqlite insert");
            sqlite3_reset(insert);
        }
        SqlExec(db, "COMMIT");
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// Shared: each append is committed on its own (ours: the row, header and
// index pages written; SQLite: one transaction per row).
void OursAppendShared(benchmark::State& state)
{
    Ours ours(state.range(0), OPEN4DENY_NONE);
    std::mt19937 random(3);
    FIELD4* cat = d4field(ours.data, "CAT_ID");
    FIELD4* asset = d4field(ours.data, "ASSET_ID");
    for (auto _ : state)
        for (long i = 0; i < kSharedAppends; ++i)
        {
            RowValues v = RowOf(random, state.range(0));
            d4appendStart(ours.data);
            d4blank(ours.data);
            f4assignDouble(cat, double(v.cat));
            f4assignDouble(asset, double(v.asset));
            if (d4append(ours.data) != r4success)
                Die("append");
        }
    state.SetItemsProcessed(state.iterations() * kSharedAppends);
}

void SqliteAppendShared(benchmark::State& state)
{
    Theirs theirs(state.range(0));
    for (auto _ : state)
        theirs.Fill(kSharedAppends, 3, false);
    state.SetItemsProcessed(state.iterations() * kSharedAppends);
}

// ---- seeks ---------------------------------------------------------------------------

void OursSeekId(benchmark::State& state)
{
    Ours& ours = OursHeld(state.range(0));
    d4tagSelect(ours.data, d4tag(ours.data, "ID_TAG"));
    std::mt19937 random(4);
    FIELD4* cat = d4field(ours.data, "CAT_ID");
    double sum = 0;
    for (auto _ : state)
        for (long i = 0; i < kSeeks; ++i)
        {
            if (d4seekDouble(ours.data, double(random() % std::uint32_t(state.range(0)) + 1)) != r4success)
                Die("seek by ID missed");
            sum += f4double(cat);
        }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kSeeks);
}

void SqliteSeekId(benchmark::State& state)
{
    Theirs& theirs = TheirsHeld(state.range(0));
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(theirs.db, "SELECT CAT_ID FROM jca WHERE ID = ?", -1, &select, nullptr);
    std::mt19937 random(4);
    double sum = 0;
    for (auto _ : state)
        for (long i = 0; i < kSeeks; ++i)
        {
            sqlite3_bind_int64(select, 1, std::int64_t(random() % std::uint32_t(state.range(0)) + 1));
            if (sqlite3_step(select) != SQLITE_ROW)
                Die("sqlite seek by ID missed");
            sum += sqlite3_column_double(select, 0);
            sqlite3_reset(select);
        }
    sqlite3_finalize(select);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kSeeks);
}

void OursSeekPair(benchmark::State& state)
{
    Ours& ours = OursHeld(state.range(0));
    d4tagSelect(ours.data, d4tag(ours.data, "CAJ_TAG"));
    std::mt19937 random(5);
    FIELD4* id = d4field(ours.data, "ID");
    double sum = 0;
    char key[32];
    for (auto _ : state)
        for (long i = 0; i < kSeeks; ++i)
        {
            RowValues v = RowOf(random, state.range(0));
            std::snprintf(key, sizeof key, "%010ld%010ld", v.cat, v.asset);
            if (d4seek(ours.data, key) == r4success)
                sum += f4double(id);
        }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kSeeks);
}

void SqliteSeekPair(benchmark::State& state)
{
    Theirs& theirs = TheirsHeld(state.range(0));
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(theirs.db, "SELECT ID FROM jca WHERE CAT_ID = ? AND ASSET_ID = ? AND DEL = 0 LIMIT 1", -1,
                       &select, nullptr);
    std::mt19937 random(5);
    double sum = 0;
    for (auto _ : state)
        for (long i = 0; i < kSeeks; ++i)
        {
            RowValues v = RowOf(random, state.range(0));
            sqlite3_bind_double(select, 1, double(v.cat));
            sqlite3_bind_double(select, 2, double(v.asset));
            if (sqlite3_step(select) == SQLITE_ROW)
                sum += double(sqlite3_column_int64(select, 0));
            sqlite3_reset(select);
        }
    sqlite3_finalize(select);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kSeeks);
}

// ---- walks ---------------------------------------------------------------------------

// The walk of a tag in key order reading the key's column of each row.
double OursWalk(DATA4* data, FIELD4* asset, long& rows)
{
    double sum = 0;
    rows = 0;
    for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1), ++rows)
        sum += f4double(asset);
    return sum;
}

double SqliteWalk(sqlite3_stmt* select, long& rows)
{
    double sum = 0;
    rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW)
    {
        sum += sqlite3_column_double(select, 0);
        ++rows;
    }
    sqlite3_reset(select);
    return sum;
}

const char* kSqlWalk = "SELECT ASSET_ID FROM jca WHERE DEL = 0 ORDER BY ASSET_ID";

void OursTagWalk(benchmark::State& state)
{
    Ours& ours = OursHeld(state.range(0));
    d4tagSelect(ours.data, d4tag(ours.data, "ASS_ID_TAG"));
    FIELD4* asset = d4field(ours.data, "ASSET_ID");
    long rows = 0;
    double sum = 0;
    for (auto _ : state)
        sum += OursWalk(ours.data, asset, rows);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * rows);
}

void SqliteTagWalk(benchmark::State& state)
{
    Theirs& theirs = TheirsHeld(state.range(0));
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(theirs.db, kSqlWalk, -1, &select, nullptr);
    long rows = 0;
    double sum = 0;
    for (auto _ : state)
        sum += SqliteWalk(select, rows);
    sqlite3_finalize(select);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * rows);
}

// The first walk after an opening: each run opens the table, walks the tag
// once and closes it (the files in the system's cache, the engines' own
// caches empty).
void OursFirstTagWalk(benchmark::State& state)
{
    OursHeld(state.range(0)); // the table exists
    long rows = 0;
    double sum = 0;
    for (auto _ : state)
    {
        Ours ours(state.range(0), OPEN4DENY_NONE);
        d4tagSelect(ours.data, d4tag(ours.data, "ASS_ID_TAG"));
        sum += OursWalk(ours.data, d4field(ours.data, "ASSET_ID"), rows);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * rows);
}

void SqliteFirstTagWalk(benchmark::State& state)
{
    TheirsHeld(state.range(0));
    long rows = 0;
    double sum = 0;
    for (auto _ : state)
    {
        Theirs theirs(state.range(0));
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(theirs.db, kSqlWalk, -1, &select, nullptr);
        sum += SqliteWalk(select, rows);
        sqlite3_finalize(select);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * rows);
}

// A filtered relation as the category status list runs it: a temporary ID
// table of 2,000 assets joined to the assignments (one-to-many), a query on
// a column, sorted by the slave's category.
const FIELD4INFO kTempFields[] = {{"TEMPID", 'B', 8, 0, 0}, {nullptr, 0, 0, 0, 0}};
const TAG4INFO kTempTags[] = {{"TEMPID_TAG", "TEMPID", nullptr, r4unique, 0}, {nullptr, nullptr, nullptr, 0, 0}};
constexpr int kRelationIds = 2000;

void OursRelation(benchmark::State& state)
{
    Ours ours(state.range(0), OPEN4DENY_NONE);
    d4aliasSet(ours.data, "JoinCategoryAsset");
    DATA4* temp = d4create(&ours.code, nullptr, kTempFields, kTempTags);
    for (int i = 1; i <= kRelationIds; ++i)
    {
        d4appendStart(temp);
        f4assignDouble(d4field(temp, "TEMPID"), double(i * 7));
        d4append(temp);
    }
    d4tagSelect(temp, d4tag(temp, "TEMPID_TAG"));
    RELATE4* top = relate4init(temp);
    RELATE4* slave = relate4createSlave(top, ours.data, "TEMPID", d4tag(ours.data, "ASS_ID_TAG"));
    relate4type(slave, relate4scan);
    relate4errorAction(slave, relate4skipRec);
    relate4querySet(top, "JoinCategoryAsset->SORT_ORDER >= 50");
    relate4sortSet(top, "JoinCategoryAsset->CAT_ID");
    long rows = 0;
    double sum = 0;
    FIELD4* cat = d4field(ours.data, "CAT_ID");
    for (auto _ : state)
    {
        rows = 0;
        for (int rc = relate4top(top); rc == r4success; rc = relate4skip(top, 1), ++rows)
            sum += f4double(cat);
    }
    relate4free(top, 0);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * rows);
}

void SqliteRelation(benchmark::State& state)
{
    Theirs theirs(state.range(0));
    SqlExec(theirs.db, "CREATE TEMP TABLE IF NOT EXISTS tempid(TEMPID REAL PRIMARY KEY); DELETE FROM tempid;");
    SqlExec(theirs.db, "BEGIN");
    for (int i = 1; i <= kRelationIds; ++i)
        SqlExec(theirs.db, ("INSERT INTO tempid VALUES(" + std::to_string(i * 7) + ")").c_str());
    SqlExec(theirs.db, "COMMIT");
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(theirs.db,
                       "SELECT j.CAT_ID FROM tempid t JOIN jca j ON j.ASSET_ID = t.TEMPID AND j.DEL = 0"
                       " WHERE j.SORT_ORDER >= 50 ORDER BY j.CAT_ID",
                       -1, &select, nullptr);
    long rows = 0;
    double sum = 0;
    for (auto _ : state)
    {
        rows = 0;
        while (sqlite3_step(select) == SQLITE_ROW)
        {
            sum += sqlite3_column_double(select, 0);
            ++rows;
        }
        sqlite3_reset(select);
    }
    sqlite3_finalize(select);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * rows);
}

// ---- reindex ---------------------------------------------------------------------------

void OursReindex(benchmark::State& state)
{
    ReleaseHeld();
    Ours ours(state.range(0), OPEN4DENY_RW);
    for (auto _ : state)
        if (d4reindex(ours.data) != r4success)
            Die("reindex");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void SqliteReindex(benchmark::State& state)
{
    ReleaseHeld();
    Theirs theirs(state.range(0));
    for (auto _ : state)
        SqlExec(theirs.db, "REINDEX jca");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Keeps the median and the least of each benchmark's real times per
// iteration over its runs for the closing ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate)
            {
                std::string name = run.run_name.function_name + "/" + run.run_name.args;
                if (run.aggregate_name == "median")
                    medians[name] = run.GetAdjustedRealTime();
                else if (run.aggregate_name == kLeast)
                    least[name] = run.GetAdjustedRealTime();
            }
    }
    static constexpr const char* kLeast = "min";
    std::map<std::string, double> medians, least;
};

} // namespace

int main(int argc, char** argv)
{
    const char* pairs[][2] = {{"AppendExclusive", "appends, exclusive, in one bracket / one transaction"},
                              {"AppendShared", "appends, shared, each committed"},
                              {"SeekId", "random seeks by ID"},
                              {"SeekPair", "random seeks by the composite key"},
                              {"TagWalk", "tag walk"},
                              {"FirstTagWalk", "tag walk, the first after an opening"},
                              {"Relation", "filtered, sorted relation"},
                              {"Reindex", "reindex of five tags"}};
    std::map<std::string, void (*)(benchmark::State&)> functions = {
        {"OursAppendExclusive", OursAppendExclusive}, {"SqliteAppendExclusive", SqliteAppendExclusive},
        {"OursAppendShared", OursAppendShared},       {"SqliteAppendShared", SqliteAppendShared},
        {"OursSeekId", OursSeekId},                   {"SqliteSeekId", SqliteSeekId},
        {"OursSeekPair", OursSeekPair},               {"SqliteSeekPair", SqliteSeekPair},
        {"OursTagWalk", OursTagWalk},                 {"SqliteTagWalk", SqliteTagWalk},
        {"OursFirstTagWalk", OursFirstTagWalk},       {"SqliteFirstTagWalk", SqliteFirstTagWalk},
        {"OursRelation", OursRelation},               {"SqliteRelation", SqliteRelation},
        {"OursReindex", OursReindex},                 {"SqliteReindex", SqliteReindex}};
    const long sizes[] = {100000, 1000000};
    for (long rows : sizes)
        for (auto& pair : pairs)
            for (const char* engine : {"Ours", "Sqlite"})
            {
                std::string name = std::string(engine) + pair[0];
                auto* b = benchmark::RegisterBenchmark(name.c_str(), functions[name])
                              ->Arg(rows)
                              ->Unit(benchmark::kMillisecond)
                              ->UseRealTime()
                              ->ComputeStatistics(RatioReporter::kLeast, [](const std::vector<double>& v) {
                                  return *std::min_element(v.begin(), v.end());
                              });
                if (std::string(pair[0]) == "AppendExclusive" || std::string(pair[0]) == "Reindex")
                    b->Iterations(1);
                else if (std::string(pair[0]) != "AppendShared" && std::string(pair[0]) != "FirstTagWalk")
                    b->MinWarmUpTime(0.3); // both engines read from warm caches, as repeated queries do
            }
    // Three runs of each, ours and SQLite's in random order, so that on a
    // busy machine both are timed under the same load; the ratios of the
    // medians and of the least times close (flags given on the command line
    // come later and win).
    std::vector<char*> args{argv[0], const_cast<char*>("--benchmark_repetitions=3"),
                            const_cast<char*>("--benchmark_enable_random_interleaving=true"),
                            const_cast<char*>("--benchmark_display_aggregates_only=true")};
    args.insert(args.end(), argv + 1, argv + argc);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nours / SQLite (time per operation; at most 1.0: ours at least as fast)\n");
    std::printf("%-55s %13s  %6s  %6s\n", "", "", "median", "least");
    for (long rows : sizes)
        for (auto& pair : pairs)
        {
            std::string suffix = std::string(pair[0]) + "/" + std::to_string(rows);
            auto ours = reporter.medians.find("Ours" + suffix), theirs = reporter.medians.find("Sqlite" + suffix);
            auto oursLeast = reporter.least.find("Ours" + suffix), theirsLeast = reporter.least.find("Sqlite" + suffix);
            if (ours == reporter.medians.end() || theirs == reporter.medians.end() ||
                oursLeast == reporter.least.end() || theirsLeast == reporter.least.end())
                continue;
            std::printf("%-55s %8ld rows: %6.2f  %6.2f\n", pair[1], rows, ours->second / theirs->second,
                        oursLeast->second / theirsLeast->second);
        }
    if (auto reindex = reporter.medians.find("OursReindex/1000000"); reindex != reporter.medians.end())
        std::printf("reindex of 1,000,000 rows x 5 tags: %.2f s (target under 10 s)\n", reindex->second / 1000.0);
    benchmark::Shutdown();
    ReleaseHeld();
    std::filesystem::remove_all(Folder());
    return 0;
}
