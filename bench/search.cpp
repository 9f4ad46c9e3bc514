// The search pane's searches beside SQLite (in-process, same machine, same
// rows, one run).
//
// The catalog is the 100,000-asset query catalog of QueryCatalog.h (ours and
// the same rows in SQLite). Ours: the request the pane builds (the quick
// search's share, the basic search's category, the advanced search's
// criteria) handed to a browser's observers, where its view filter runs it
// as a streamed criteria query through the browse-and-scan manager, the
// entries made and filtered into its grouped list; timed until the request
// has finished. SQLite: the same questions as SQL. The assets are checked
// to be the same (by name) before anything is timed.
//
//   quick: two caption words, either of them;
//   basic: a caption word within a category;
//   advanced: a rating of at least 3 taken within 30 days.
//
// The basic search's folder tree is not asked: the query catalog's folders
// are catalog rows only, not folders on a disk the search could be kept to.
//
// Ends with the ratios ours / SQLite (target at most 1.0).
#include "Common/catalog/CatalogAccess.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/metadata/MetadataHandler.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/browse/search/SearchCriteria.h"
#include "Products/Lumio/browse/search/SearchParts.h"
#include "Products/Lumio/browse/search/SearchRequest.h"
#include "RatioReporter.h"
#include "ViewFilterHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace search_bench
{
using namespace benchcatalog;

enum Search : int
{
    S_QUICK,
    S_BASIC,
    S_ADVANCED,
};
const char* const kSearchNames[] = {"QuickSearch", "BasicSearch", "AdvancedSearch"};
const char* const kQuickWords[] = {"lagoon", "summit"};
const char* const kBasicWord = "harbour";
constexpr int kAskedRating = 3;

sqlite3* g_db = nullptr;

// COleDateTime of a day of the catalog (its noon is when its pictures were
// taken), at the given hour.
COleDateTime DayAt(int day, int hour)
{
    const CDBTimestamp stamp = DayStamp(day);
    FILETIME t = stamp;
    SYSTEMTIME st{};
    FileTimeToSystemTime(&t, &st);
    st.wHour = WORD(hour);
    st.wMinute = st.wSecond = st.wMilliseconds = 0;
    return COleDateTime(st);
}

// The request as the pane makes it for each search.
void BuildRequest(Search search, CDataManager* data, SearchUpdatedUT& request)
{
    const QuickSearchIds ids{.group19 = CatalogFieldQueryId(data, 19)};
    switch (search)
    {
    case S_QUICK:
        BuildQuickSearch(QuickSearchInput{.text = win32::Utf8ToUtf16(std::string(kQuickWords[0]) + " " + kQuickWords[1]),
                                          .flags = kQuickGroup19},
                         ids, request);
        break;
    case S_BASIC:
    {
        BuildQuickSearch(QuickSearchInput{.text = win32::Utf8ToUtf16(kBasicWord), .flags = kQuickGroup19, .searchType = 1},
                         ids, request);
        CDBCategoryRec record;
        CCatalogDataManager* catalog = static_cast<CCatalogDataManager*>(data);
        if (!catalog->GetCatalogAccess()->GetCategoryInfo(Catalog().categories[kAskedCategory], &record))
            Die("the asked category is not there");
        CBasicSearchLists lists;
        lists.AddCategory(CCategory(record), /*warn=*/false, nullptr);
        lists.BuildSearch(0, request);
        break;
    }
    case S_ADVANCED:
    {
        BuildQuickSearch(QuickSearchInput{.flags = 0}, ids, request);
        CMetadataHandler* handler = data->GetMetadataHandler();
        CAdvancedSearchCriteria criteria;
        const int rating = criteria.Add(data, handler->GetTagField(CSearchProperty::kTagRating), false, nullptr);
        const int taken = criteria.Add(data, handler->GetTagField(76), false, nullptr);
        auto* ratingCriterion = rating >= 0 ? dynamic_cast<CIntSearchProperty*>(criteria.GetAt(size_t(rating))) : nullptr;
        auto* dateCriterion = taken >= 0 ? dynamic_cast<CDateSearchProperty*>(criteria.GetAt(size_t(taken))) : nullptr;
        if (!ratingCriterion || !dateCriterion)
            Die("no rating or date criterion");
        ratingCriterion->SetOperator(QPO_AT_LEAST);
        ratingCriterion->low = kAskedRating;
        dateCriterion->SetOperator(QPO_BETWEEN);
        dateCriterion->low = DayAt(kAskedFirstDay, 0);
        dateCriterion->high = DayAt(kAskedLastDay, 23);
        if (!criteria.BuildQueryPhrases(request, nullptr))
            Die("no phrases");
        break;
    }
    }
}

std::vector<std::string> SearchOurs(Search search, bool keepNames, benchmark::State* state = nullptr)
{
    return ListThroughFilter(
        [&](Ours& o) {
            SearchUpdatedUT request;
            BuildRequest(search, o.data.get(), request);
            o.host->Notify(&request);
            if (!o.filter->IsRequestPending())
                Die(std::string(kSearchNames[search]) + ": the filter made no search");
        },
        keepNames, state);
}

std::vector<std::string> SearchSqlite(Search search)
{
    const auto word = [](const char* text) {
        return "a.ASSET_ID IN (SELECT j.ASSET_ID FROM word_asset j JOIN word w ON w.WORD_ID = j.WORD_ID WHERE w.WORD = '" +
               std::string(text) + "')";
    };
    std::string where;
    switch (search)
    {
    case S_QUICK:
        where = word(kQuickWords[0]) + " OR " + word(kQuickWords[1]);
        break;
    case S_BASIC:
        where = word(kBasicWord) + " AND a.ASSET_ID IN (SELECT ASSET_ID FROM category_asset WHERE CAT_ID = " +
                std::to_string(kAskedCategory) + ")";
        break;
    case S_ADVANCED:
        where = "a.RATING >= " + std::to_string(kAskedRating) + " AND a.EXIFDATE BETWEEN " +
                std::to_string(DayValue(kAskedFirstDay) - sqlite3_int64(kTicksPerDay / 2)) + " AND " +
                std::to_string(DayValue(kAskedLastDay) + sqlite3_int64(kTicksPerDay / 2) - 1);
        break;
    }
    return SqliteNames(g_db, "SELECT a.ASSET_ID, a.NAME FROM asset a WHERE " + where, 1, nullptr);
}

// Both built and open, and every search answered alike.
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
    for (int s = S_QUICK; s <= S_ADVANCED; ++s)
    {
        std::vector<std::string> ours = SearchOurs(Search(s), true), theirs = SearchSqlite(Search(s));
        std::sort(ours.begin(), ours.end());
        std::sort(theirs.begin(), theirs.end());
        if (ours.empty() || ours != theirs)
            Die(std::string(kSearchNames[s]) + ": ours listed " + std::to_string(ours.size()) + " entries, SQLite " +
                std::to_string(theirs.size()) + (ours.empty() ? "" : ", not the same ones"));
        std::printf("%s: %zu assets on both sides\n", kSearchNames[s], ours.size());
    }
    checked = true;
}

void OursSearch(benchmark::State& state)
{
    EnsureBoth();
    std::size_t rows = 0;
    for (auto _ : state)
        rows += SearchOurs(Search(state.range(0)), false, &state).size();
    state.SetItemsProcessed(int64_t(rows));
}

void SqliteSearch(benchmark::State& state)
{
    EnsureBoth();
    std::size_t rows = 0;
    for (auto _ : state)
        rows += SearchSqlite(Search(state.range(0))).size();
    state.SetItemsProcessed(int64_t(rows));
}
} // namespace search_bench

int main(int argc, char** argv)
{
    using namespace search_bench;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ThreadLib::Init(0);
    win::test::InitGui();
    HINSTANCE texts = win::LoadResourceModule(LUMIO_CATALOG_RESOURCES);
    if (!texts)
        Die(std::string("cannot load ") + LUMIO_CATALOG_RESOURCES);
    win::SetDefaultResourceModule(texts);
    for (int s = S_QUICK; s <= S_ADVANCED; ++s)
    {
        const std::string name = kSearchNames[s];
        benchmark::RegisterBenchmark(("Ours" + name).c_str(), OursSearch)
            ->Arg(s)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Sqlite" + name).c_str(), SqliteSearch)
            ->Arg(s)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nours / SQLite, real time (target at most 1.0)\n");
    for (int s = S_QUICK; s <= S_ADVANCED; ++s)
    {
        const std::string name = kSearchNames[s];
        const double ours = reporter.Time("Ours" + name), theirs = reporter.Time("Sqlite" + name);
        if (ours > 0 && theirs > 0)
            std::printf("  %-40s %8.2f\n", (name + ", ours / SQLite").c_str(), ours / theirs);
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
