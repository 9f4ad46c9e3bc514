// The properties pane's catalog page over a selection of 10,000 catalogued
// pictures beside SQLite (in-process, same machine, same rows, one run).
//
// Ours: the catalog page's worker steps (the rows read in batches of 60,
// then caption, author, notes, catalog date, rating, tagged mark, keywords
// counted once per file, categories), each over the whole selection, the
// rows read from the catalog as for a new selection (every entry's catalog
// data is forgotten before each round, outside the timing). SQLite: the same rows,
// the same answers by aggregate queries (the distinct values of each field,
// the keywords and categories with their files counted). The answers are
// checked to be the same on both sides before anything is timed.
//
// Also timed: ours again with the rows already known (the entries of a
// selection whose rows were read before). Ends with the ratios ours / SQLite
// (target at most 2.0 with the rows read: our rows are read entry by entry
// within each batch and each field is gathered entry by entry; SQLite
// aggregates a field in one statement).
#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/FieldValues.h"
#include "Common/catalog/Protocols.h"
#include "Common/catalog/Records.h"
#include "Common/catalog/UpdateNotif.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/Volumes.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/properties/PropsDatabaseRequestManager.h"
#include "QueryCatalog.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace properties_bench
{
using namespace benchcatalog;
using Manager = CPropsDatabaseRequestManager;

constexpr int kFiles = 10000;
constexpr int kKeywords = 50;
constexpr int kCategories = 20;
constexpr int kCaptions = 3;
constexpr int kTagCaption = 19, kTagAuthor = 17, kTagNotes = 20;
inline const char* const kAuthor = "Ann Lee";
constexpr BYTE kRowNo = 255; // a stored flag's "no"

// What both sides store of picture i.
struct Picture
{
    std::string name, caption;
    int rating, tagged, day, keyword[2], category;
};
Picture PictureOf(int i)
{
    const unsigned h = unsigned(i) * 2654435761u;
    Picture p;
    p.name = "IMG_" + std::to_string(10000 + i) + ".JPG";
    p.caption = "caption " + std::to_string(i % kCaptions);
    p.rating = int(h % 6);
    p.tagged = i % 2;
    p.day = i % 30;
    p.keyword[0] = int((h >> 4) % kKeywords);
    p.keyword[1] = int((p.keyword[0] + 1 + (h >> 12) % (kKeywords - 1)) % kKeywords);
    p.category = int((h >> 8) % kCategories);
    return p;
}

// The answers of one gathering, as both sides give them.
struct Answers
{
    std::map<int, int> textsDiffer; // tag -> 1 when the selection's values differ
    std::string author;
    int dateDiffers = 0, ratingDiffers = 0, taggedDiffers = 0;
    std::map<std::string, int> keywordFiles; // keyword -> files holding it
    bool operator==(const Answers& o) const
    {
        return textsDiffer == o.textsDiffer && author == o.author && dateDiffers == o.dateDiffers &&
               ratingDiffers == o.ratingDiffers && taggedDiffers == o.taggedDiffers && keywordFiles == o.keywordFiles;
    }
};

struct Ours
{
    DataManagerHostCallbacks host{};
    std::unique_ptr<CDBConnectionPool> pool;
    std::unique_ptr<CLocalProtocols> operations;
    std::unique_ptr<CCatalogDataManager> data;
    CDirRefTable selection;
};
Ours g_ours;
sqlite3* g_db = nullptr;
std::string g_photos, g_catalog;

// The catalog of the photos folder on its volume (the root named by the
// volume's serial, as the catalog keeps it) with the 10,000 pictures, their
// fields, two keywords each and one category each.
void BuildOurs()
{
    g_photos = Folder("photos");
    g_catalog = Folder("catalog") + "catalog";
    std::filesystem::create_directories(g_photos);
    std::filesystem::create_directories(Folder("catalog"));
    for (int i = 0; i < kFiles; ++i)
        std::ofstream(g_photos + PictureOf(i).name) << "x";
    std::string folderPath = g_photos;
    folderPath.pop_back();
    const std::u16string photos = win32::Utf8ToUtf16(folderPath);
    WCHAR volume[MAX_PATH] = {};
    if (!GetVolumePathNameW(photos.c_str(), volume, MAX_PATH))
        Die("no volume for the photos");
    std::u16string volumeRoot = volume;
    while (volumeRoot.size() > 1 && volumeRoot.back() == u'/')
        volumeRoot.pop_back();
    DWORD serial = 0;
    if (!GetVolumeInformationW((volumeRoot == u"/" ? volumeRoot : volumeRoot + u"/").c_str(), nullptr, 0, &serial,
                               nullptr, nullptr, nullptr, 0))
        Die("no volume serial");
    WCHAR discId[16] = {};
    swprintf_s(discId, 16, u"%08X", serial);

    CDBConnectionCore core;
    const std::u16string catalog = win32::Utf8ToUtf16(g_catalog);
    if (core.CreateCatalog(catalog.c_str(), 0, 0) != DB_OK || core.Connect(catalog.c_str(), 0) != DB_OK)
        Die("cannot create the catalog");
    CDBTableManager* m = core.GetTableManager();
    CDBFolderRootRec root;
    root.NAME = volumeRoot.c_str();
    root.SYS_PATH = volumeRoot.c_str();
    root.ROOT_TYPE = u"Local";
    root.DISC_ID = discId;
    INT64 rootFolder = 0, folder = 0;
    if (m->GetFolderRootTable()->AddRootWithFolder(m->GetFolderTable(), &root, &rootFolder) != DB_OK)
        Die("no root");
    const std::u16string relative = photos.substr(volumeRoot == u"/" ? 1 : volumeRoot.size() + 1);
    int made = 0;
    if (m->GetFolderTable()->GetFolderByPath(root.FOLD_RT_ID, relative.c_str(), 1, 0, made, folder,
                                             m->GetAssetTable()) != DB_OK)
        Die("no photos folder");
    INT64 keywordField = 0;
    if (m->GetKeywordFieldID(keywordField) != DB_OK)
        Die("no keyword field");
    std::vector<INT64> keywords;
    for (int k = 0; k < kKeywords; ++k)
    {
        CDBLookupListItemRec item;
        item.LUL_ID = 3;
        item.VALUE = Widen("keyword " + std::to_string(k));
        if (m->GetLookupListItemTable()->AddRecord(1, item) != DB_OK)
            Die("no keyword");
        keywords.push_back(item.LLITEM_ID);
    }
    CDBCategoryInterface* categories = core.GetCategoryInterface();
    CDBCategoryRootRec rootRec;
    rootRec.NAME = u"Places";
    INT64 top = 0;
    if (categories->AddCategoryRoot(&rootRec, &top, 1) != DB_OK)
        Die("no category root");
    std::vector<INT64> categoryIds;
    for (int k = 0; k < kCategories; ++k)
    {
        CDBCategoryRec category;
        category.NAME = Widen("Place " + std::to_string(k));
        category.CAT_ROOTID = rootRec.CAT_ROOTID;
        if (categories->AddCategory(top, 0, &category) != DB_OK)
            Die("no category");
        categoryIds.push_back(category.CAT_ID);
    }
    CDBAssetInterface* assets = core.GetAssetInterface();
    std::vector<std::vector<INT64>> members(kCategories);
    if (core.StartOptimization(CDBConnectionCore::OPTIMIZE_ASSETS | CDBConnectionCore::OPTIMIZE_CATEGORIES) != DB_OK)
        Die("no optimisation bracket");
    for (int i = 0; i < kFiles; ++i)
    {
        const Picture p = PictureOf(i);
        CDBAssetRec record;
        record.FOLDER_ID = folder;
        record.FILE_TP_ID = 2;
        record.NAME = Widen(p.name);
        record.CAPTION = Widen(p.caption);
        record.AUTHOR = Widen(kAuthor);
        record.RATING = p.rating;
        record.TAGGED = p.tagged ? 1 : 255;
        // The file's attributes as cataloguing it stores them: writable.
        record.ISREADONLY = kRowNo;
        record.VORDATE = DayStamp(p.day);
        record.fieldValues = std::make_unique<CDBFieldValueRecMap>();
        auto* chosen = new CDBFieldValueMultiStringList(keywordField);
        CDBIDVector ids;
        ids.Add(keywords[size_t(p.keyword[0])]);
        ids.Add(keywords[size_t(p.keyword[1])]);
        chosen->SetIDs(ids);
        record.fieldValues->Add(keywordField, chosen);
        if (assets->AddAsset(&record) != DB_OK)
            Die("an asset was refused");
        members[size_t(p.category)].push_back(record.ASSET_ID);
    }
    for (int k = 0; k < kCategories; ++k)
        if (categories->AddAssetsToCategory(categoryIds[size_t(k)], members[size_t(k)].data(),
                                            int(members[size_t(k)].size())) != DB_OK)
            Die("category joins refused");
    if (core.EndOptimization() != DB_OK)
        Die("the bracket did not end");
    core.Disconnect();
}

void BuildSqlite()
{
    std::filesystem::create_directories(Folder("sqlite"));
    const std::string file = Folder("sqlite") + "catalog.db";
    if (sqlite3_open(file.c_str(), &g_db) != SQLITE_OK)
        Die("cannot open the database");
    SqlExec(g_db, "CREATE TABLE asset(ASSET_ID INTEGER PRIMARY KEY, NAME TEXT, CAPTION TEXT, AUTHOR TEXT,"
                  " NOTES TEXT, VORDATE INTEGER, RATING INTEGER, TAGGED INTEGER);"
                  "CREATE TABLE keyword(ITEM_ID INTEGER PRIMARY KEY, VALUE TEXT);"
                  "CREATE TABLE keyword_asset(ITEM_ID INTEGER, ASSET_ID INTEGER);"
                  "CREATE TABLE category_asset(CAT_ID INTEGER, ASSET_ID INTEGER);");
    sqlite3_stmt* add = Prepare(g_db, "INSERT INTO asset VALUES(?1, ?2, ?3, ?4, '', ?5, ?6, ?7)");
    sqlite3_stmt* keyword = Prepare(g_db, "INSERT INTO keyword_asset VALUES(?1, ?2)");
    sqlite3_stmt* member = Prepare(g_db, "INSERT INTO category_asset VALUES(?1, ?2)");
    SqlExec(g_db, "BEGIN");
    for (int k = 0; k < kKeywords; ++k)
        SqlExec(g_db, ("INSERT INTO keyword VALUES(" + std::to_string(k) + ", 'keyword " + std::to_string(k) + "')")
                          .c_str());
    for (int i = 0; i < kFiles; ++i)
    {
        const Picture p = PictureOf(i);
        sqlite3_bind_int(add, 1, i + 1);
        sqlite3_bind_text(add, 2, p.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(add, 3, p.caption.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(add, 4, kAuthor, -1, SQLITE_STATIC);
        sqlite3_bind_int64(add, 5, DayValue(p.day));
        sqlite3_bind_int(add, 6, p.rating);
        sqlite3_bind_int(add, 7, p.tagged);
        Step(add);
        for (int k : p.keyword)
        {
            sqlite3_bind_int(keyword, 1, k);
            sqlite3_bind_int(keyword, 2, i + 1);
            Step(keyword);
        }
        sqlite3_bind_int(member, 1, p.category);
        sqlite3_bind_int(member, 2, i + 1);
        Step(member);
    }
    SqlExec(g_db, "COMMIT");
    for (sqlite3_stmt* s : {add, keyword, member})
        sqlite3_finalize(s);
}

void OpenOurs()
{
    g_ours.host.connectNotifications = [] { return 1; };
    SetDataManagerHostCallbacks(&g_ours.host);
    g_ours.pool = std::make_unique<CDBConnectionPool>(CDBConnectionPoolOptions{.shutdownPauses = 0});
    g_ours.operations = std::make_unique<CLocalProtocols>(g_ours.pool.get());
    const std::u16string catalog = win32::Utf8ToUtf16(g_catalog);
    g_ours.data = std::make_unique<CCatalogDataManager>(
        CatalogDataManagerOptions{.catalogPath = catalog.c_str(), .operationSet = g_ours.operations.get()});
    g_ours.data->Initialize();
    if (g_ours.data->OpenCatalog() != 1 || !g_ours.data->GetCatalogAccess())
        Die("cannot open the catalog");
    for (int i = 0; i < kFiles; ++i)
    {
        DirEntryRefCountPtr e = g_ours.data->GetDirEntry(win32::Utf8ToUtf16(g_photos + PictureOf(i).name).c_str());
        if (e.IsNull())
            Die("no entry for " + PictureOf(i).name);
        g_ours.selection.Add(e);
    }
}

void CloseOurs()
{
    g_ours.selection = CDirRefTable();
    g_ours.data.reset();
    g_ours.operations.reset();
    g_ours.pool.reset();
    SetDataManagerHostCallbacks(nullptr);
    CDBUpdateNotifQueue::Instance().Reset();
}

// Every entry's catalog data forgotten: the next gathering reads its row
// again, as for a selection just made.
void ForgetRows()
{
    for (int i = 0; i < g_ours.selection.GetCount(); ++i)
        if (CAsset* asset = g_ours.selection.GetAt(i)->GetAsset())
            asset->DropCatalogData();
}

Answers GatherOurs()
{
    const Manager::CancelTest never = [] { return false; };
    Answers a;
    // The worker's first step: the rows in batches.
    if (!Manager::ReadRows(g_ours.data.get(), g_ours.selection, never))
        Die("the rows were not read");
    for (int tag : {kTagCaption, kTagAuthor, kTagNotes})
    {
        CPropsTextResult text;
        if (!Manager::GatherText(g_ours.selection, tag, text, never))
            Die("no text gathered");
        a.textsDiffer[tag] = text.differ;
        if (tag == kTagAuthor)
            a.author = win32::Utf16ToUtf8(text.text.GetString());
    }
    CPropsDateResult date;
    CPropsRatingResult rating;
    CPropsTaggedResult tagged;
    int anyFile = 0;
    CPropsKeywordResult words;
    CString categories;
    if (!Manager::GatherDate(g_ours.selection, date, never) || !Manager::GatherRating(g_ours.selection, rating, never) ||
        !Manager::GatherTagged(g_ours.selection, tagged, anyFile, never) ||
        !Manager::GatherKeywords(g_ours.selection, words, never) ||
        !Manager::GatherCategories(g_ours.data.get(), g_ours.selection, categories, never))
        Die("a field was not gathered");
    a.dateDiffers = date.differ;
    a.ratingDiffers = rating.differ;
    a.taggedDiffers = tagged.differ;
    for (const auto& [word, files] : words.counts)
        a.keywordFiles[win32::Utf16ToUtf8(word)] = files;
    benchmark::DoNotOptimize(categories.GetString());
    return a;
}

Answers GatherSqlite()
{
    static sqlite3_stmt* fields = Prepare(
        g_db, "SELECT count(DISTINCT CAPTION), count(DISTINCT AUTHOR), count(DISTINCT NOTES), min(AUTHOR),"
              " count(DISTINCT VORDATE), count(DISTINCT RATING), count(DISTINCT TAGGED) FROM asset");
    static sqlite3_stmt* keywords = Prepare(
        g_db, "SELECT k.VALUE, count(DISTINCT j.ASSET_ID) FROM keyword_asset j JOIN keyword k USING(ITEM_ID)"
              " GROUP BY j.ITEM_ID");
    static sqlite3_stmt* categories =
        Prepare(g_db, "SELECT CAT_ID, count(DISTINCT ASSET_ID) FROM category_asset GROUP BY CAT_ID ORDER BY CAT_ID");
    Answers a;
    if (sqlite3_step(fields) != SQLITE_ROW)
        Die("no aggregate row");
    a.textsDiffer[kTagCaption] = sqlite3_column_int(fields, 0) > 1;
    a.textsDiffer[kTagAuthor] = sqlite3_column_int(fields, 1) > 1;
    a.textsDiffer[kTagNotes] = sqlite3_column_int(fields, 2) > 1;
    a.author = reinterpret_cast<const char*>(sqlite3_column_text(fields, 3));
    a.dateDiffers = sqlite3_column_int(fields, 4) > 1;
    a.ratingDiffers = sqlite3_column_int(fields, 5) > 1;
    a.taggedDiffers = sqlite3_column_int(fields, 6) > 1;
    sqlite3_reset(fields);
    while (sqlite3_step(keywords) == SQLITE_ROW)
        a.keywordFiles[reinterpret_cast<const char*>(sqlite3_column_text(keywords, 0))] = sqlite3_column_int(keywords, 1);
    sqlite3_reset(keywords);
    long held = 0;
    while (sqlite3_step(categories) == SQLITE_ROW)
        held += sqlite3_column_int(categories, 1);
    sqlite3_reset(categories);
    benchmark::DoNotOptimize(held);
    return a;
}

void OursCatalogPage(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        ForgetRows();
        state.ResumeTiming();
        benchmark::DoNotOptimize(GatherOurs());
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

// The same with the rows the entries read already known (a selection of
// entries whose rows were read before): what is left is the page's own work
// and the keywords' and categories' reads.
void OursCatalogPageKnownRows(benchmark::State& state)
{
    ForgetRows();
    benchmark::DoNotOptimize(GatherOurs());
    for (auto _ : state)
        benchmark::DoNotOptimize(GatherOurs());
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void SqliteAggregates(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GatherSqlite());
    state.SetItemsProcessed(state.iterations() * kFiles);
}
} // namespace properties_bench

int main(int argc, char** argv)
{
    using namespace properties_bench;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ThreadLib::Init(0);
    win::test::InitGui();
    HINSTANCE texts = win::LoadResourceModule(LUMIO_CATALOG_RESOURCES);
    if (!texts)
        Die(std::string("cannot load ") + LUMIO_CATALOG_RESOURCES);
    win::SetDefaultResourceModule(texts);
    BuildOurs();
    BuildSqlite();
    OpenOurs();
    // The same answers on both sides, before any timing.
    ForgetRows();
    const Answers ours = GatherOurs(), theirs = GatherSqlite();
    if (!(ours == theirs) || ours.keywordFiles.size() != size_t(kKeywords))
        Die("the answers differ: " + std::to_string(ours.keywordFiles.size()) + " keywords ours, " +
            std::to_string(theirs.keywordFiles.size()) + " SQLite; author '" + ours.author + "' / '" + theirs.author +
            "'");
    std::printf("%d pictures, %zu keywords, the same answers on both sides\n", kFiles, ours.keywordFiles.size());
    benchmark::RegisterBenchmark("OursCatalogPage", OursCatalogPage)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("OursCatalogPageKnownRows", OursCatalogPageKnownRows)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("SqliteAggregates", SqliteAggregates)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nours / SQLite, real time (target at most 2.0 for the rows read)\n");
    const double theirsTime = reporter.Time("SqliteAggregates");
    for (const char* name : {"OursCatalogPage", "OursCatalogPageKnownRows"})
        if (const double oursTime = reporter.Time(name); oursTime > 0 && theirsTime > 0)
            std::printf("  %-40s %8.2f\n", (std::string(name) + ", ours / SQLite").c_str(), oursTime / theirsTime);
    benchmark::Shutdown();
    CloseOurs();
    sqlite3_close(g_db);
    RemoveBenchFolders();
    win::SetDefaultResourceModule(nullptr);
    win::FreeResourceModule(texts);
    return 0;
}
