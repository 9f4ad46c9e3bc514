// The thumbnail cache filled from the catalog's thumbnail table, beside
// reading and decoding the same blobs from an SQLite table, in one run.
//
// 10,000 assets each have a list thumbnail (a JPEG blob of quality 90 made
// from a real photograph). "OursFillCache" empties the cache and asks it for
// every entry's thumbnail (each a catalog read through the data manager and
// a decode); "SqliteReadDecode" selects each blob by its key and decodes it
// the same way; "SqliteReadDecodeKeep" does so keeping every picture until
// the pass ends, as the cache does. The ratios ours / SQLite are printed.
//
// "Interleaved" runs the three in rounds of one pass each, the passes cut
// into slices that the sides take in turns, and prints the median of the
// rounds' ratios: slices run next to each other share the machine's load and
// clock, which drift over the seconds that one side's passes take when run
// one after the other. That median is the figure with the target (at most
// 1.0).
//
// Each is timed over the same number of passes, after one untimed pass of
// its own, so every side is timed warm: its reads in the system's file cache,
// the decoder's tables made, and its pictures' memory already taken from the
// system. The cache's untimed pass is the first fill of a new cache, which
// also faults in its pictures' memory (about 320 MB): it is timed on its own
// and printed on a line of its own. The SQLite loop that lets each picture go
// reuses one picture's memory; the one that keeps them takes the blocks the
// cache's fills gave back.
#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/FolderRootTable.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/ThumbTables.h"
#include "Common/catalog/ThumbnailBlob.h"
#include "Common/items/DataCache.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/DirEntry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"

#include "ListThumbnail.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int kAssets = 10000;
// Timed passes of each benchmark, the same for all, after one untimed pass.
constexpr int kPasses = 5;
// The real time of the cache's first fill, in milliseconds.
double g_firstFillMs = 0;
constexpr int kListDefinition = 2;

[[noreturn]] void Die(const std::string& why)
{
    std::fprintf(stderr, "thumbcache: %s\n", why.c_str());
    std::exit(1);
}

std::string Folder(const std::string& leaf)
{
    return (std::filesystem::temp_directory_path() / ("thumbcache-bench-" + std::to_string(::getpid())) / leaf)
        .string();
}

// The data manager of the benchmark: each entry's asset is known by its ID.
class BenchDataManager : public CCatalogDataManager
{
public:
    using CCatalogDataManager::CCatalogDataManager;
    INT64 FindCatalogAssetID(const DirEntryRefCountPtr& entry, int) override
    {
        auto it = assets.find(entry->GetUniqueID());
        return it == assets.end() ? 0 : it->second;
    }
    std::unordered_map<LONG, INT64> assets;
};

struct Fixture
{
    std::vector<BYTE> blob;
    std::unique_ptr<BenchDataManager> manager;
    std::vector<DirEntryRefCountPtr> entries;
    sqlite3* db = nullptr;
};

Fixture& Data()
{
    static Fixture f = [] {
        Fixture made;
        benchdata::ListThumbnail thumbnail;
        if (!benchdata::MakeListThumbnail(thumbnail, u"thumbcache"))
            Die("cannot make the thumbnail blob");
        made.blob = thumbnail.bytes;

        const std::string catalog = Folder("catalog/");
        std::filesystem::create_directories(Folder(""));
        {
            CDBConnectionCore core;
            if (core.CreateCatalog(win32::Utf8ToUtf16(catalog).c_str(), 1, 0) != DB_OK)
                Die("cannot create the catalog");
            CDBThumbTable* thumbs = core.GetTableManager()->GetThumbTable(kListDefinition);
            if (!thumbs)
                Die("no list thumbnail table");
            for (int i = 1; i <= kAssets; ++i)
            {
                CDBThumbnailRec record;
                record.ASSET_ID = i;
                record.definitionID = kListDefinition;
                record.WIDTH = thumbnail.width;
                record.HEIGHT = thumbnail.height;
                record.QUALITY = THUMB_STORED_QUALITY;
                record.SetData(made.blob.data(), DWORD(made.blob.size()));
                if (thumbs->AppendRecord(record) != DB_OK)
                    Die("cannot add a thumbnail");
            }
        }
        made.manager = std::make_unique<BenchDataManager>(
            CatalogDataManagerOptions{.catalogPath = win32::Utf8ToUtf16(catalog).c_str()});
        if (!made.manager->OpenCatalog())
            Die("cannot open the catalog");
        for (int i = 1; i <= kAssets; ++i)
        {
            DirEntryRefCountPtr entry =
                made.manager->GetDirEntry(win32::Utf8ToUtf16("/bench/" + std::to_string(i) + ".jpg").c_str());
            made.manager->assets[entry->GetUniqueID()] = i;
            // What a file list learns of its entries while it lists the
            // folder, before it asks for thumbnails.
            entry->IsShortcut();
            entry->IsFolder(TRUE, TRUE, TRUE);
            made.entries.push_back(entry);
        }

        if (sqlite3_open((Folder("") + "/thumbs.db").c_str(), &made.db) != SQLITE_OK)
            Die("cannot open SQLite");
        sqlite3_exec(made.db, "CREATE TABLE thumb(asset INTEGER PRIMARY KEY, width INT, height INT, blob BLOB)",
                     nullptr, nullptr, nullptr);
        sqlite3_exec(made.db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(made.db, "INSERT INTO thumb VALUES(?, ?, ?, ?)", -1, &insert, nullptr);
        for (int i = 1; i <= kAssets; ++i)
        {
            sqlite3_bind_int(insert, 1, i);
            sqlite3_bind_int(insert, 2, thumbnail.width);
            sqlite3_bind_int(insert, 3, thumbnail.height);
            sqlite3_bind_blob(insert, 4, made.blob.data(), int(made.blob.size()), SQLITE_STATIC);
            if (sqlite3_step(insert) != SQLITE_DONE)
                Die("cannot add an SQLite row");
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(made.db, "COMMIT", nullptr, nullptr, nullptr);
        return made;
    }();
    return f;
}

// Our side: the cache emptied and asked for every entry's thumbnail.
class OursSide
{
public:
    explicit OursSide(Fixture& f) : f(f), cache(DataCacheOptions{.dataManager = f.manager.get()})
    {
        cache.SetCapacity(kAssets);
    }
    // One pass; answers the thumbnails filled.
    int Pass()
    {
        Start();
        return Fill(0, kAssets);
    }
    // A pass in parts: the cache emptied, then the entries [from, to) asked.
    void Start() { cache.RemoveAll(); }
    int Fill(int from, int to)
    {
        int filled = 0;
        for (int i = from; i < to; ++i)
        {
            CDIBPtr picture;
            filled +=
                cache.GetThumbnail(f.entries[i], SIZE{120, 120}, picture, CACHE_SOURCE_CATALOG, FALSE, TRUE) ? 1 : 0;
        }
        return filled;
    }

private:
    Fixture& f;
    CDataCache cache;
};

// The SQLite side: each blob selected by its key and decoded, each picture
// let go at once or, keeping, held until the next pass starts.
class SqliteSide
{
public:
    enum class Pictures
    {
        LetGo,
        Keep,
    };
    SqliteSide(Fixture& f, Pictures pictures) : keep(pictures == Pictures::Keep)
    {
        sqlite3_prepare_v2(f.db, "SELECT blob FROM thumb WHERE asset = ?", -1, &select, nullptr);
        if (keep)
            kept.reserve(kAssets);
    }
    ~SqliteSide() { sqlite3_finalize(select); }
    SqliteSide(const SqliteSide&) = delete;
    SqliteSide& operator=(const SqliteSide&) = delete;

    // One pass; answers the blobs decoded.
    int Pass()
    {
        Start();
        return Fill(0, kAssets);
    }
    // A pass in parts: the kept pictures let go, then the assets [from, to)
    // read (their keys are from + 1 to to).
    void Start() { kept.clear(); }
    int Fill(int from, int to)
    {
        int decoded = 0;
        for (int i = from + 1; i <= to; ++i)
        {
            sqlite3_bind_int(select, 1, i);
            if (sqlite3_step(select) == SQLITE_ROW)
            {
                CDIBPtr picture;
                const BYTE* bytes = static_cast<const BYTE*>(sqlite3_column_blob(select, 0));
                const DWORD length = DWORD(sqlite3_column_bytes(select, 0));
                if (DecodeThumbnailBlob(bytes, length, picture, THUMB_STORED_QUALITY))
                {
                    ++decoded;
                    if (keep)
                        kept.push_back(std::move(picture));
                }
            }
            sqlite3_reset(select);
        }
        return decoded;
    }

private:
    sqlite3_stmt* select = nullptr;
    const bool keep;
    std::vector<CDIBPtr> kept;
};

void OursFillCache(benchmark::State& state)
{
    OursSide ours(Data());
    const auto start = std::chrono::steady_clock::now();
    const int first = ours.Pass();
    g_firstFillMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (first != kAssets)
        state.SkipWithError("a thumbnail was not read");
    for (auto _ : state)
        if (ours.Pass() != kAssets)
            state.SkipWithError("a thumbnail was not read");
    state.SetItemsProcessed(state.iterations() * kAssets);
}

template <SqliteSide::Pictures pictures>
void SqliteReadDecode(benchmark::State& state)
{
    SqliteSide sqlite(Data(), pictures);
    if (sqlite.Pass() != kAssets)
        state.SkipWithError("a blob was not decoded");
    for (auto _ : state)
        if (sqlite.Pass() != kAssets)
            state.SkipWithError("a blob was not decoded");
    state.SetItemsProcessed(state.iterations() * kAssets);
}

// The three sides in rounds of one pass each. A round's passes are cut into
// slices of the same entries, the sides taking turns slice by slice and the
// order turning from slice to slice, so that a change of the machine's load
// or clock falls on every side alike; each round's ratios compare passes run
// side by side.
constexpr int kRounds = 9;
constexpr int kSlices = 20;
enum Side
{
    kOurs,
    kSqlite,
    kSqliteKeep,
    kSides,
};
// Each round's real time of each side's pass, in milliseconds.
std::vector<std::array<double, kSides>> g_rounds;

void Interleaved(benchmark::State& state)
{
    Fixture& f = Data();
    OursSide ours(f);
    SqliteSide sqlite(f, SqliteSide::Pictures::LetGo), keeping(f, SqliteSide::Pictures::Keep);
    // One slice of a side's pass; the first also starts the pass.
    const auto slice = [&](int side, int part) {
        const int from = kAssets * part / kSlices, to = kAssets * (part + 1) / kSlices;
        switch (side)
        {
        case kOurs:
            if (part == 0)
                ours.Start();
            return ours.Fill(from, to) == to - from;
        case kSqlite:
            if (part == 0)
                sqlite.Start();
            return sqlite.Fill(from, to) == to - from;
        default:
            if (part == 0)
                keeping.Start();
            return keeping.Fill(from, to) == to - from;
        }
    };
    if (ours.Pass() != kAssets || sqlite.Pass() != kAssets || keeping.Pass() != kAssets)
        state.SkipWithError("a thumbnail was not read");
    g_rounds.clear();
    for (auto _ : state)
    {
        std::array<double, kSides> times{};
        for (int part = 0; part < kSlices; ++part)
            for (int turn = 0; turn < kSides; ++turn)
            {
                const int side = (int(g_rounds.size()) + part + turn) % kSides;
                const auto start = std::chrono::steady_clock::now();
                if (!slice(side, part))
                    state.SkipWithError("a thumbnail was not read");
                times[side] +=
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            }
        g_rounds.push_back(times);
        state.SetIterationTime(times[kOurs] / 1e3);
    }
    state.SetItemsProcessed(state.iterations() * kAssets);
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median real time of one side's passes in the rounds.
double MedianPass(Side side)
{
    std::vector<double> times;
    for (const auto& round : g_rounds)
        times.push_back(round[side]);
    return Median(times);
}

// The median of the rounds' ratios of one side to another, with their
// smallest and largest.
struct RoundRatios
{
    double median = 0, least = 0, most = 0;
};
RoundRatios Ratios(Side over, Side under)
{
    std::vector<double> ratios;
    for (const auto& round : g_rounds)
        if (round[under] > 0)
            ratios.push_back(round[over] / round[under]);
    if (ratios.empty())
        return {};
    const auto [least, most] = std::minmax_element(ratios.begin(), ratios.end());
    return {Median(ratios), *least, *most};
}
} // namespace

int main(int argc, char** argv)
{
    HINSTANCE texts = win::LoadResourceModule(LUMIO_CATALOG_RESOURCES);
    if (!texts)
        Die(std::string("cannot load ") + LUMIO_CATALOG_RESOURCES);
    win::SetDefaultResourceModule(texts);
    benchdata::StartInstalledPlugIns(LUMIO_INSTALLED_PLUGIN_DIR);
    DataManagerHostCallbacks host{};
    host.connectNotifications = [] { return 1; };
    SetDataManagerHostCallbacks(&host);

    benchmark::RegisterBenchmark("OursFillCache", OursFillCache)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(kPasses);
    benchmark::RegisterBenchmark("SqliteReadDecode", SqliteReadDecode<SqliteSide::Pictures::LetGo>)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(kPasses);
    benchmark::RegisterBenchmark("SqliteReadDecodeKeep", SqliteReadDecode<SqliteSide::Pictures::Keep>)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(kPasses);
    benchmark::RegisterBenchmark("Interleaved", Interleaved)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(kRounds);
    benchmark::Initialize(&argc, argv);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("OursFillCache"), theirs = reporter.Time("SqliteReadDecode");
    if (ours > 0 && theirs > 0)
    {
        std::printf("\nthumbnails per second: ours %.0f, SQLite read and decode %.0f\n", kAssets * 1e3 / ours,
                    kAssets * 1e3 / theirs);
        std::printf("ours / SQLite, real time, one side after the other: %.2f\n", ours / theirs);
    }
    const double keeping = reporter.Time("SqliteReadDecodeKeep");
    if (ours > 0 && keeping > 0)
        std::printf("ours / SQLite keeping its pictures as a cache does, real time: %.2f\n", ours / keeping);
    const double oursCpu = reporter.CpuTime("OursFillCache"), theirsCpu = reporter.CpuTime("SqliteReadDecode"),
                 keepingCpu = reporter.CpuTime("SqliteReadDecodeKeep");
    if (oursCpu > 0 && theirsCpu > 0 && keepingCpu > 0)
        std::printf("ours / SQLite, processor time (a busy machine changes it less): %.2f; keeping: %.2f\n",
                    oursCpu / theirsCpu, oursCpu / keepingCpu);
    if (g_firstFillMs > 0 && theirs > 0 && keeping > 0)
        std::printf("first fill of a new cache (untimed above; its memory new to the process): %.0f ms; / SQLite "
                    "%.2f, / SQLite keeping %.2f\n",
                    g_firstFillMs, g_firstFillMs / theirs, g_firstFillMs / keeping);
    if (!g_rounds.empty())
    {
        std::printf("interleaved rounds, median pass: ours %.0f ms, SQLite %.0f ms, SQLite keeping %.0f ms\n",
                    MedianPass(kOurs), MedianPass(kSqlite), MedianPass(kSqliteKeep));
        const RoundRatios plain = Ratios(kOurs, kSqlite), kept = Ratios(kOurs, kSqliteKeep);
        std::printf("ours / SQLite, real time, %zu interleaved rounds (target at most 1.0): median %.2f "
                    "(rounds %.2f to %.2f)\n",
                    g_rounds.size(), plain.median, plain.least, plain.most);
        std::printf("ours / SQLite keeping its pictures, interleaved rounds: median %.2f (rounds %.2f to %.2f)\n",
                    kept.median, kept.least, kept.most);
    }
    benchmark::Shutdown();
    Fixture& f = Data();
    f.entries.clear();
    f.manager.reset();
    sqlite3_close(f.db);
    SetDataManagerHostCallbacks(nullptr);
    std::filesystem::remove_all(Folder(""));
    win::SetDefaultResourceModule(nullptr);
    win::FreeResourceModule(texts);
    return 0;
}
