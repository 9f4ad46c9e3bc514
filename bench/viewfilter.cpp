// The view filter's catalog browses beside SQLite (in-process, same machine,
// same rows, one run).
//
// The catalog is the 100,000-asset query catalog of QueryCatalog.h (ours and
// the same rows in SQLite). Ours: a browser's view filter asks the
// browse-and-scan manager for one category and for one rating, as the
// category pane does; the manager queries the catalog on its thread, makes
// the entries, and the filter's callbacks filter them in parallel into its
// grouped list; timed until the request has finished. SQLite: the same
// questions as SQL, reading the same columns. The assets are checked to be
// the same (by name) before anything is timed.
//
// Ends with the ratios ours / SQLite (target at most 1.0) and the speed-up
// of the parallel filtering over one thread (the same browse with the chunk
// runner told there is one processor).
#include "Common/foundation/ThreadLib.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/browse/search/ViewFilterApply.h"
#include "RatioReporter.h"
#include "ViewFilterHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace viewfilter_bench
{
using namespace benchcatalog;

constexpr int kAskedRating = 3;

enum Browse : int
{
    B_CATEGORY,
    B_RATING,
};
const char* const kBrowseNames[] = {"CategoryBrowse", "RatingBrowse"};

sqlite3* g_db = nullptr;

// One browse through the filter, to the end of its request: the names of
// the entries in its grouped list.
std::vector<std::string> BrowseOurs(Browse browse, bool keepNames, benchmark::State* state = nullptr)
{
    CatalogScope scope;
    if (browse == B_CATEGORY)
        scope.categoryIds = {Catalog().categories[kAskedCategory]};
    else
        scope.ratings = {kAskedRating};
    return ListThroughFilter(
        [&](Ours& o) {
            if (!o.filter->BrowseCatalog(scope))
                Die("the filter made no browse");
        },
        keepNames, state);
}

std::vector<std::string> BrowseSqlite(Browse browse)
{
    const std::string columns = "SELECT a.ASSET_ID, a.FILE_TP_ID, a.FOLDER_ID, a.SORT_ORDER, a.NAME FROM asset a ";
    const std::string text =
        browse == B_CATEGORY ? columns + "JOIN category_asset c ON c.ASSET_ID = a.ASSET_ID WHERE c.CAT_ID = ?1"
                             : columns + "WHERE a.RATING IN (?1)";
    return SqliteNames(g_db, text, 4, [&](sqlite3_stmt* statement) {
        sqlite3_bind_int(statement, 1, browse == B_CATEGORY ? kAskedCategory : kAskedRating);
    });
}

// Both built and open, and both browses answered alike.
void EnsureBoth()
{
    static bool checked = false;
    if (checked)
        return;
    QueryCatalog& c = Catalog();
    if (!c.oursBuilt)
        BuildOurs(nullptr);
    if (!c.sqliteBuilt)
        BuildSqlite(nullptr);
    OpenOurs();
    if (sqlite3_open_v2(c.sqlite.c_str(), &g_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        Die("cannot open the query database");
    for (int b = B_CATEGORY; b <= B_RATING; ++b)
    {
        std::vector<std::string> ours = BrowseOurs(Browse(b), true), theirs = BrowseSqlite(Browse(b));
        std::sort(ours.begin(), ours.end());
        std::sort(theirs.begin(), theirs.end());
        if (ours.empty() || ours != theirs)
            Die(std::string(kBrowseNames[b]) + ": ours listed " + std::to_string(ours.size()) + " entries, SQLite " +
                std::to_string(theirs.size()) + (ours.empty() ? "" : ", not the same ones"));
        std::printf("%s: %zu assets on both sides\n", kBrowseNames[b], ours.size());
    }
    checked = true;
}

void OursBrowse(benchmark::State& state)
{
    EnsureBoth();
    const ChunkRunHooks oneThread{.processors = 1};
    if (state.range(1))
        SetChunkRunHooksForTests(&oneThread);
    std::size_t rows = 0;
    for (auto _ : state)
        rows += BrowseOurs(Browse(state.range(0)), false, &state).size();
    SetChunkRunHooksForTests(nullptr);
    state.SetItemsProcessed(int64_t(rows));
}

void SqliteBrowse(benchmark::State& state)
{
    EnsureBoth();
    std::size_t rows = 0;
    for (auto _ : state)
        rows += BrowseSqlite(Browse(state.range(0))).size();
    state.SetItemsProcessed(int64_t(rows));
}
} // namespace viewfilter_bench

int main(int argc, char** argv)
{
    using namespace viewfilter_bench;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ThreadLib::Init(0);
    win::test::InitGui();
    HINSTANCE texts = win::LoadResourceModule(LUMIO_CATALOG_RESOURCES);
    if (!texts)
        Die(std::string("cannot load ") + LUMIO_CATALOG_RESOURCES);
    win::SetDefaultResourceModule(texts);
    for (int b = B_CATEGORY; b <= B_RATING; ++b)
    {
        const std::string name = kBrowseNames[b];
        benchmark::RegisterBenchmark(("Ours" + name).c_str(), OursBrowse)
            ->Args({b, 0})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("OursOneThread" + name).c_str(), OursBrowse)
            ->Args({b, 1})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Sqlite" + name).c_str(), SqliteBrowse)
            ->Arg(b)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nours / SQLite, real time (target at most 1.0); one thread / parallel for ours\n");
    for (int b = B_CATEGORY; b <= B_RATING; ++b)
    {
        const std::string name = kBrowseNames[b];
        const double ours = reporter.Time("Ours" + name), one = reporter.Time("OursOneThread" + name),
                     theirs = reporter.Time("Sqlite" + name);
        if (ours > 0 && theirs > 0)
            std::printf("  %-40s %8.2f\n", (name + ", ours / SQLite").c_str(), ours / theirs);
        if (ours > 0 && one > 0)
            std::printf("  %-40s %8.2f (%u processors)\n", (name + ", speed-up over one thread").c_str(), one / ours,
                        std::thread::hardware_concurrency());
    }
    benchmark::Shutdown();
    CloseOurs();
    if (g_db)
        sqlite3_close(g_db);
    Catalog().core.reset();
    RemoveBenchFolders();
    win::SetDefaultResourceModule(nullptr);
    win::FreeResourceModule(texts);
    return 0;
}
