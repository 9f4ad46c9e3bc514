// The calendar's day counts beside SQLite (in-process, same machine, same
// rows, one run).
//
// The catalog is the 100,000-asset query catalog of QueryCatalog.h (ours and
// the same rows in SQLite), its pictures taken over ten years (2010-2019).
// Ours: the month views' question, the items of every day of the ten years,
// asked of the calendar's date-count cache over the catalog (every kind of
// file counted, as the file list shows by default) and timed until its
// answer is delivered: first asked (a new cache, the catalog's count query
// run) and then cached (the answer kept from an earlier question). SQLite:
// the same days with their asset ids, GROUP BY the day of the picture's
// date. The day counts are checked to be the same before anything is timed.
//
// Ends with the ratios ours / SQLite (target at most 1.0 for the first
// request).
#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/Protocols.h"
#include "Common/catalog/Records.h"
#include "Common/catalog/UpdateNotif.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/items/DataManagerHost.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/browse/calendar/CalendarCache.h"
#include "QueryCatalog.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace calendar_bench
{
using namespace benchcatalog;

// The ten years the month views ask, at the day level.
const CalendarTime kFirst(2010, 1, 1, 0, 0, 0), kLast(2019, 12, 31, 23, 59, 59);
constexpr int kDayLevel = 1;
// FILETIME ticks of 1 January 1970 and per second.
constexpr long long kUnixEpochTicks = 116444736000000000LL;
constexpr long long kTicksPerSecond = 10000000LL;

// Our side: the catalog's data manager and the cache's source over it.
struct Ours
{
    DataManagerHostCallbacks host{};
    std::unique_ptr<CDBConnectionPool> pool;
    std::unique_ptr<CLocalProtocols> operations;
    std::unique_ptr<CCatalogDataManager> data;
    std::unique_ptr<CalendarCountSource> source;
};
Ours g_ours;
sqlite3* g_db = nullptr;

// The days heard: "YYYY-MM-DD" -> items.
struct Heard : Observer
{
    int Update(Observable*, UpdateType* what) override
    {
        auto* set = dynamic_cast<CalendarDateCountSetUT*>(what);
        if (!set)
            return 0;
        days.clear();
        for (int i = 0; i < set->count; ++i)
        {
            CalendarTime day;
            CalendarTimeFromFileTime(set->records[i].Day, day);
            char text[16];
            std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
            days[text] += set->records[i].AssetIDs.GetCount();
        }
        ++answers;
        return 1;
    }
    std::map<std::string, long> days;
    int answers = 0;
};

void OpenOurs()
{
    g_ours.host.connectNotifications = [] { return 1; };
    SetDataManagerHostCallbacks(&g_ours.host);
    g_ours.pool = std::make_unique<CDBConnectionPool>(CDBConnectionPoolOptions{.shutdownPauses = 0});
    g_ours.operations = std::make_unique<CLocalProtocols>(g_ours.pool.get());
    const std::u16string folder = win32::Utf8ToUtf16(Catalog().ours);
    g_ours.data = std::make_unique<CCatalogDataManager>(
        CatalogDataManagerOptions{.catalogPath = folder.c_str(), .operationSet = g_ours.operations.get()});
    g_ours.data->Initialize();
    if (g_ours.data->OpenCatalog() != 1 || !g_ours.data->GetCatalogAccess())
        Die("cannot open the query catalog");
    // Every kind of file, hidden ones too: what the file list shows by default.
    g_ours.source = MakeCatalogCountSource({.data = g_ours.data.get(), .withoutHost = {.all = 1, .hidden = 1}});
}

void CloseOurs()
{
    g_ours.source.reset();
    g_ours.data.reset();
    g_ours.operations.reset();
    g_ours.pool.reset();
    SetDataManagerHostCallbacks(nullptr);
    CDBUpdateNotifQueue::Instance().Reset();
}

// One question of the cache, waited for to its answer.
void Ask(CCalendarCache& cache, Heard& heard)
{
    const int before = heard.answers;
    if (!cache.RequestDateCounts(kFirst, kLast, kDayLevel))
        Die("the cache refused the ten years");
    cache.WaitUntilIdle();
    if (heard.answers != before + 1)
        Die("the cache did not answer once");
}

std::map<std::string, long> CountsOurs()
{
    Heard heard;
    CCalendarCache cache({.source = g_ours.source.get()});
    cache.SetCountOptions(/*dateTag=*/76, /*useFileListFilters=*/1);
    cache.Attach(&heard);
    Ask(cache, heard);
    cache.Detach(&heard);
    return heard.days;
}

// SQLite's days of the ten years, with their asset ids as ours has them.
std::map<std::string, long> CountsSqlite()
{
    static sqlite3_stmt* grouped = nullptr;
    if (!grouped)
    {
        FILETIME from{}, to{};
        CalendarTimeToFileTime(kFirst, from);
        CalendarTimeToFileTime(kLast, to);
        const auto ticks = [](const FILETIME& t) { return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
        const std::string sql = "SELECT strftime('%Y-%m-%d', (EXIFDATE - " + std::to_string(kUnixEpochTicks) + ") / " +
                                std::to_string(kTicksPerSecond) +
                                ", 'unixepoch') AS day, count(*), group_concat(ASSET_ID) FROM asset WHERE EXIFDATE "
                                "BETWEEN " +
                                std::to_string(ticks(from)) + " AND " + std::to_string(ticks(to)) +
                                " GROUP BY day ORDER BY day";
        grouped = Prepare(g_db, sql.c_str());
    }
    std::map<std::string, long> days;
    while (sqlite3_step(grouped) == SQLITE_ROW)
    {
        days[reinterpret_cast<const char*>(sqlite3_column_text(grouped, 0))] = sqlite3_column_int(grouped, 1);
        benchmark::DoNotOptimize(sqlite3_column_text(grouped, 2));
    }
    sqlite3_reset(grouped);
    return days;
}

void OursFirstAsked(benchmark::State& state)
{
    long days = 0;
    for (auto _ : state)
        days += long(CountsOurs().size());
    state.SetItemsProcessed(days);
}

void OursCached(benchmark::State& state)
{
    Heard heard;
    CCalendarCache cache({.source = g_ours.source.get()});
    cache.SetCountOptions(/*dateTag=*/76, /*useFileListFilters=*/1);
    cache.Attach(&heard);
    Ask(cache, heard);
    long days = 0;
    for (auto _ : state)
    {
        Ask(cache, heard);
        days += long(heard.days.size());
    }
    cache.Detach(&heard);
    state.SetItemsProcessed(days);
}

void SqliteGroupBy(benchmark::State& state)
{
    long days = 0;
    for (auto _ : state)
        days += long(CountsSqlite().size());
    state.SetItemsProcessed(days);
}
} // namespace calendar_bench

int main(int argc, char** argv)
{
    using namespace calendar_bench;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ThreadLib::Init(0);
    win::test::InitGui();
    HINSTANCE texts = win::LoadResourceModule(LUMIO_CATALOG_RESOURCES);
    if (!texts)
        Die(std::string("cannot load ") + LUMIO_CATALOG_RESOURCES);
    win::SetDefaultResourceModule(texts);
    BuildOurs(nullptr);
    BuildSqlite(nullptr);
    if (sqlite3_open(Catalog().sqlite.c_str(), &g_db) != SQLITE_OK)
        Die("cannot open the query database");
    OpenOurs();
    // The same days with the same counts on both sides, before any timing.
    const std::map<std::string, long> ours = CountsOurs(), theirs = CountsSqlite();
    if (ours.empty() || ours != theirs)
        Die("the day counts differ: " + std::to_string(ours.size()) + " days ours, " + std::to_string(theirs.size()) +
            " days SQLite");
    std::printf("%zu days with pictures, the same on both sides\n", ours.size());
    benchmark::RegisterBenchmark("OursFirstAsked", OursFirstAsked)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("OursCached", OursCached)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("SqliteGroupBy", SqliteGroupBy)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nours / SQLite, real time (target at most 1.0 for the first request)\n");
    const double theirsTime = reporter.Time("SqliteGroupBy");
    for (const char* name : {"OursFirstAsked", "OursCached"})
        if (const double oursTime = reporter.Time(name); oursTime > 0 && theirsTime > 0)
            std::printf("  %-40s %8.2f\n", (std::string(name) + ", ours / SQLite").c_str(), oursTime / theirsTime);
    benchmark::Shutdown();
    CloseOurs();
    sqlite3_close(g_db);
    Catalog().core.reset();
    RemoveBenchFolders();
    win::SetDefaultResourceModule(nullptr);
    win::FreeResourceModule(texts);
    return 0;
}
