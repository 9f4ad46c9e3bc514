// The catalog search against SQLite: a catalog of a few thousand assets
// (folders three deep, categories, keywords, ratings, captions, two dates,
// activities, tags) is built through the interfaces and the same data is
// loaded into SQLite; every query of the table must find exactly the asset
// IDs of its SQL statement.
#include "CatalogTestSupport.h"

#include "Common/catalog/ActivityInterface.h"
#include "Common/catalog/AssetInterface.h"
#include "Common/catalog/CategoryInterface.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/QueryInterface.h"
#include "Common/catalog/Search.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace search_peer_test {

using namespace cattest;

namespace
{
constexpr int kAssets = 3000;
const char16_t* const kWords[] = {u"sea", u"sky", u"red", u"boat", u"tree", u"snow",
                                  u"city", u"dog", u"sun", u"rain", u"road", u"lake"};
constexpr int kWordCount = int(std::size(kWords));
constexpr INT64 kMsPerDay = 86400000LL;
// Milliseconds from 1601 to 1970.
constexpr INT64 kUnixEpochMs = 11644473600000LL;

struct Sqlite
{
    Sqlite() { sqlite3_open(":memory:", &db); }
    ~Sqlite() { sqlite3_close(db); }
    void Exec(const std::string& sql)
    {
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
    }
    std::vector<INT64> Ids(const std::string& sql)
    {
        std::vector<INT64> ids;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db) << sql;
        while (statement && sqlite3_step(statement) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(statement, 0));
        sqlite3_finalize(statement);
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        return ids;
    }
    std::string Text(const std::string& sql)
    {
        std::string text;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        if (statement && sqlite3_step(statement) == SQLITE_ROW)
            text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        return text;
    }
    sqlite3* db = nullptr;
};

CDBTimestamp Day(int dayNumber) // days after 1 January 2005
{
    SYSTEMTIME st{2005, 1, 0, 1, 10, 0, 0, 0};
    CDBTimestamp t;
    t.FromSystemTime(st);
    t.AddDays(DWORD(dayNumber));
    return t;
}
INT64 Ms(const CDBTimestamp& t) { return INT64(t.value / 10000) - kUnixEpochMs; }
} // namespace

class PeerSqliteSearch : public OpenCatalogTest
{
protected:
    void SetUp() override
    {
        OpenCatalogTest::SetUp();
        if (HasFatalFailure())
            return;
        Build();
    }

    INT64 FieldID(const char* column)
    {
        CollectionClass<CDBFieldSetFieldRec> fields;
        EXPECT_EQ(manager->GetFieldSetFieldTable()->GetRecordList(fields), DB_OK);
        for (auto* f : fields.Items())
            if (f->FS_TABL_ID == 0 && f->COL_NAME == column)
                return f->FLD_SET_ID;
        ADD_FAILURE() << column;
        return 0;
    }

    void Build()
    {
        sql.Exec("CREATE TABLE a(id INTEGER PRIMARY KEY, folder INT, name TEXT, rating INT, caption TEXT, exif INT,"
                 " modified INT, tagged INT);"
                 "CREATE TABLE f(id INTEGER PRIMARY KEY, parent INT); CREATE TABLE c(id INTEGER PRIMARY KEY, parent INT);"
                 "CREATE TABLE ac(asset INT, cat INT); CREATE TABLE k(asset INT, item INT);"
                 "CREATE TABLE act(asset INT, activity INT, day INT); CREATE TABLE w(asset INT, word TEXT);");
        const INT64 rootID = AddRoot(manager, RootRecord(u"/", u"Local", u"A"));
        ASSERT_EQ(manager->GetFolderTable()->FindRootFolder(rootID, rootFolder), DB_OK);
        // Folders three deep: a0..a3 / b0..b2 / c0..c1.
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 3; ++b)
                for (int c = 0; c < 2; ++c)
                {
                    const std::u16string pieces[] = {u"a" + Digits16(a), u"b" + Digits16(b),
                                                     u"c" + Digits16(c)};
                    std::u16string path;
                    INT64 parent = rootFolder;
                    for (const std::u16string& piece : pieces)
                    {
                        path += (path.empty() ? u"" : u"/") + piece;
                        int created = 0;
                        INT64 id = 0;
                        ASSERT_EQ(manager->GetFolderTable()->GetFolderByPath(rootID, path.c_str(), 1, 0, created, id,
                                                                             nullptr),
                                  DB_OK);
                        if (created)
                            sql.Exec("INSERT INTO f VALUES(" + std::to_string(id) + "," + std::to_string(parent) + ")");
                        parent = id;
                        folders.push_back(id);
                    }
                }
        std::sort(folders.begin(), folders.end());
        folders.erase(std::unique(folders.begin(), folders.end()), folders.end());

        // Categories: three under the top, two under each of them.
        CDBCategoryRootRec rootRec;
        rootRec.NAME = u"Subjects";
        ASSERT_EQ(core->GetCategoryInterface()->AddCategoryRoot(&rootRec, &top, 1), DB_OK);
        for (int i = 0; i < 3; ++i)
        {
            const INT64 parent = AddCategory(u"c" + Digits16(i), top);
            categories.push_back(parent);
            for (int j = 0; j < 2; ++j)
                categories.push_back(AddCategory(u"c" + Digits16(i) + u"_" + Digits16(j), parent));
        }
        // Keywords.
        for (int i = 0; i < 6; ++i)
        {
            CDBLookupListItemRec item;
            item.LUL_ID = 3;
            item.VALUE = (u"kw" + Digits16(i)).c_str();
            ASSERT_EQ(manager->GetLookupListItemTable()->AddRecord(1, item), DB_OK);
            keywords.push_back(item.LLITEM_ID);
        }
        ASSERT_EQ(manager->GetKeywordFieldID(keywordField), DB_OK);
        // Activities.
        for (const char16_t* name : {u"Shared", u"Printed"})
        {
            CDBActivityRec activity;
            activity.DESCR = name;
            ASSERT_EQ(core->GetActivityInterface()->AddActivity(&activity), DB_OK);
            activityIDs.push_back(activity.ACT_ID);
        }

        ASSERT_EQ(core->StartOptimization(CDBConnectionCore::OPTIMIZE_ASSETS | CDBConnectionCore::OPTIMIZE_CATEGORIES),
                  DB_OK);
        unsigned seed = 12345;
        auto next = [&seed](unsigned n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % n;
        };
        const char16_t* const extensions[] = {u"jpg", u"tif", u"png"};
        std::string inserts;
        for (int i = 0; i < kAssets; ++i)
        {
            CDBAssetRec record;
            record.FOLDER_ID = folders[next(unsigned(folders.size()))];
            record.FILE_TP_ID = 2;
            record.NAME = (u"img_" + Digits16(i) + u"." + extensions[next(3)]).c_str();
            record.RATING = int(next(6));
            std::u16string caption;
            for (int w = 0; w < 3; ++w)
                caption += (w ? u" " : u"") + std::u16string(kWords[next(kWordCount)]);
            record.CAPTION = caption.c_str();
            record.EXIFDATE = Day(int(next(3000)));
            record.FTMODIFIED = Day(int(next(3000)));
            record.TAGGED = next(7) == 0 ? 1 : 255;
            std::vector<INT64> items;
            for (INT64 item : keywords)
                if (next(4) == 0)
                    items.push_back(item);
            if (!items.empty())
            {
                record.fieldValues = std::make_unique<CDBFieldValueRecMap>();
                auto* value = new CDBFieldValueMultiStringList(keywordField);
                CDBIDVector ids;
                for (INT64 item : items)
                    ids.Add(item);
                value->SetIDs(ids);
                record.fieldValues->Add(keywordField, value);
            }
            ASSERT_EQ(core->GetAssetInterface()->AddAsset(&record), DB_OK);
            const INT64 id = record.ASSET_ID;
            inserts += "INSERT INTO a VALUES(" + std::to_string(id) + "," + std::to_string(record.FOLDER_ID) + ",'" +
                       Utf8(record.NAME) + "'," + std::to_string(record.RATING) + ",'" + Narrow(caption.c_str()) +
                       "'," + std::to_string(Ms(record.EXIFDATE)) + "," + std::to_string(Ms(record.FTMODIFIED)) + "," +
                       std::to_string(record.TAGGED == 1) + ");";
            for (INT64 item : items)
                inserts += "INSERT INTO k VALUES(" + std::to_string(id) + "," + std::to_string(item) + ");";
            for (int w = 0; w < kWordCount; ++w)
                if ((u" " + caption + u" ").find(u" " + std::u16string(kWords[w]) + u" ") != std::u16string::npos)
                    inserts += "INSERT INTO w VALUES(" + std::to_string(id) + ",'" + Narrow(kWords[w]) + "');";
            for (INT64 category : categories)
                if (next(8) == 0)
                {
                    ASSERT_EQ(core->GetCategoryInterface()->AddAssetsToCategory(category, &id, 1), DB_OK);
                    inserts += "INSERT INTO ac VALUES(" + std::to_string(id) + "," + std::to_string(category) + ");";
                }
            for (INT64 activity : activityIDs)
                if (next(5) == 0)
                {
                    CDBJoinActivityAssetRec join;
                    join.ACT_ID = activity;
                    join.ASSET_ID = id;
                    join.ACT_DATE = Day(int(next(700)));
                    ASSERT_EQ(core->GetActivityInterface()->AddJoinActivityAsset(&join), DB_OK);
                    inserts += "INSERT INTO act VALUES(" + std::to_string(id) + "," + std::to_string(activity) + "," +
                               std::to_string(Ms(join.ACT_DATE)) + ");";
                }
            assets.push_back(id);
        }
        ASSERT_EQ(core->EndOptimization(), DB_OK);
        sql.Exec("BEGIN;" + inserts + "COMMIT;");
        std::string categoryRows = "INSERT INTO c VALUES(" + std::to_string(top) + ",0);";
        for (std::size_t i = 0; i < categories.size(); ++i)
            categoryRows += "INSERT INTO c VALUES(" + std::to_string(categories[i]) + "," +
                            std::to_string(i % 3 == 0 ? top : categories[i - i % 3]) + ");";
        sql.Exec(categoryRows);
    }
    INT64 AddCategory(const std::u16string& name, INT64 parent)
    {
        CDBCategoryRec record;
        record.NAME = name.c_str();
        record.CAT_ROOTID = 0;
        CDBCategoryRec parentRecord;
        EXPECT_EQ(core->GetCategoryInterface()->GetCategoryInfo(parent, &parentRecord), DB_OK);
        record.CAT_ROOTID = parentRecord.CAT_ROOTID;
        EXPECT_EQ(core->GetCategoryInterface()->AddCategory(parent, 0, &record), DB_OK) << Narrow(name.c_str());
        return record.CAT_ID;
    }

    struct Query
    {
        std::u16string mask;
        bool hasMask = false;
        std::vector<INT64> folders, categories;
        std::vector<CDBDateRangeRec> ranges;
        INT64 dateField = 0;
        std::vector<CDBQueryPhraseRec> phrases;
        std::vector<CDBActivityQueryRec> activities;
        int flags = 0;
    };
    std::vector<INT64> Ours(const Query& q)
    {
        CollectionClass<CDBAssetRec> found;
        const int status = core->GetQueryInterface()->GetAssetList(
            q.hasMask ? q.mask.c_str() : nullptr, q.folders.data(), int(q.folders.size()), q.categories.data(),
            int(q.categories.size()), q.ranges.data(), int(q.ranges.size()), q.dateField, q.phrases.data(),
            int(q.phrases.size()), q.activities.data(), int(q.activities.size()), nullptr, 0, nullptr, 0, 0, q.flags,
            nullptr, 0, nullptr, &found, nullptr);
        EXPECT_EQ(status, DB_OK);
        std::vector<INT64> ids;
        for (CDBAssetRec* r : found.Items())
            ids.push_back(r->ASSET_ID);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    std::string List(const std::vector<INT64>& ids)
    {
        std::string text;
        for (INT64 id : ids)
            text += (text.empty() ? "" : ",") + std::to_string(id);
        return "(" + text + ")";
    }

    Sqlite sql;
    INT64 rootFolder = 0, top = 0, keywordField = 0;
    std::vector<INT64> folders, categories, keywords, activityIDs, assets;
};

TEST_F(PeerSqliteSearch, findsTheAssetsOfEverySqlQuery)
{
    const INT64 rating = FieldID("RATING");
    const INT64 caption = FieldID("CAPTION");
    const INT64 exif = FieldID("EXIFDATE");
    const INT64 modified = FieldID("FTMODIFIED");
    const std::u16string ratingID = Widen(std::to_string(rating)).GetString();
    const std::u16string captionID = Widen(std::to_string(caption)).GetString();
    const std::u16string keywordID = Widen(std::to_string(keywordField)).GetString();
    const std::u16string sep(1, kPhraseValueSeparator);
    const std::u16string kw0 = Widen(std::to_string(keywords[0])).GetString();
    const std::u16string kw1 = Widen(std::to_string(keywords[1])).GetString();
    const INT64 a1 = folders[0]; // a0 (the folders sorted by ID: a0 first)
    const CDBTimestamp from = Day(400), to = Day(900);
    const std::string fromMs = std::to_string(Ms(from)), toMs = std::to_string(Ms(to));
    auto phrase = [](const std::u16string& column, int oper, const std::u16string& values) {
        return CDBQueryPhraseRec(column.c_str(), oper, values.c_str(), nullptr, nullptr);
    };
    const std::string subtree = "WITH RECURSIVE t(id) AS (SELECT " + std::to_string(a1) +
                                " UNION SELECT f.id FROM f JOIN t ON f.parent = t.id) ";
    const std::string catTree = [&](INT64 cat) {
        return "(WITH RECURSIVE t(id) AS (SELECT " + std::to_string(cat) +
               " UNION SELECT c.id FROM c JOIN t ON c.parent = t.id) SELECT id FROM t)";
    }(categories[0]);
    const std::string catTree2 = "(WITH RECURSIVE t(id) AS (SELECT " + std::to_string(categories[3]) +
                                 " UNION SELECT c.id FROM c JOIN t ON c.parent = t.id) SELECT id FROM t)";
    const std::string c0 = std::to_string(categories[0]), c1 = std::to_string(categories[1]);
    const std::string c3 = std::to_string(categories[3]);
    struct Case
    {
        const char* what;
        Query query;
        std::string sql;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, std::function<void(Query&)> set, std::string statement) {
        Query q;
        set(q);
        cases.push_back({what, q, std::move(statement)});
    };
    add("mask", [](Query& q) { q.mask = u"*_1*.jpg"; q.hasMask = true; },
        "SELECT id FROM a WHERE name GLOB 'img_1*.jpg'");
    add("mask words", [](Query& q) { q.mask = u"_22 .png"; q.hasMask = true; },
        "SELECT id FROM a WHERE name LIKE '%\\_22%' ESCAPE '\\' OR name LIKE '%.png%'");
    add("folder", [&](Query& q) { q.folders = {a1}; }, "SELECT id FROM a WHERE folder = " + std::to_string(a1));
    add("folder with subfolders", [&](Query& q) { q.folders = {a1}; q.flags = CDBSearch::FOLDER_SUBFOLDERS; },
        subtree + "SELECT id FROM a WHERE folder IN (SELECT id FROM t)");
    add("categories any", [&](Query& q) { q.categories = {categories[0], categories[1]}; },
        "SELECT asset FROM ac WHERE cat IN (" + c0 + "," + c1 + ")");
    add("categories all", [&](Query& q) { q.categories = {categories[1], categories[2]}; q.flags = CDBSearch::CATEGORY_ALL; },
        "SELECT asset FROM ac WHERE cat = " + std::to_string(categories[1]) + " INTERSECT SELECT asset FROM ac WHERE cat = " +
            std::to_string(categories[2]));
    add("category trees", [&](Query& q) { q.categories = {categories[0]}; q.flags = CDBSearch::CATEGORY_SUBCATEGORIES; },
        "SELECT asset FROM ac WHERE cat IN " + catTree);
    add("category trees all",
        [&](Query& q) {
            q.categories = {categories[0], categories[3]};
            q.flags = CDBSearch::CATEGORY_SUBCATEGORIES | CDBSearch::CATEGORY_ALL;
        },
        "SELECT asset FROM ac WHERE cat IN " + catTree + " INTERSECT SELECT asset FROM ac WHERE cat IN " + catTree2);
    add("uncategorized", [](Query& q) { q.flags = CDBSearch::UNCATEGORIZED; },
        "SELECT id FROM a WHERE id NOT IN (SELECT asset FROM ac)");
    add("date range", [&](Query& q) { q.ranges = {CDBDateRangeRec{}}; q.ranges[0].Start = from; q.ranges[0].End = to; q.dateField = exif; },
        "SELECT id FROM a WHERE exif BETWEEN " + fromMs + " AND " + toMs);
    add("two date ranges", [&](Query& q) {
            q.ranges.resize(2);
            q.ranges[0].End = from;
            q.ranges[1].Start = to;
            q.dateField = modified;
        },
        "SELECT id FROM a WHERE modified <= " + fromMs + " OR modified >= " + toMs);
    add("rating equals", [&](Query& q) { q.phrases = {phrase(ratingID, QPO_EQUALS, u"2" + sep + u"5")}; },
        "SELECT id FROM a WHERE rating IN (2,5)");
    add("rating not", [&](Query& q) { q.phrases = {phrase(ratingID, QPO_NOT_EQUALS, u"0")}; }, "SELECT id FROM a WHERE rating <> 0");
    add("rating less", [&](Query& q) { q.phrases = {phrase(ratingID, QPO_LESS, u"2")}; }, "SELECT id FROM a WHERE rating < 2");
    add("rating at most", [&](Query& q) { q.phrases = {phrase(ratingID, QPO_AT_MOST, u"2")}; }, "SELECT id FROM a WHERE rating <= 2");
    add("rating greater", [&](Query& q) { q.phrases = {phrase(ratingID, QPO_GREATER, u"3")}; }, "SELECT id FROM a WHERE rating > 3");
    add("rating at least", [&](Query& q) { q.phrases = {phrase(ratingID, QPO_AT_LEAST, u"3")}; }, "SELECT id FROM a WHERE rating >= 3");
    add("rating between", [&](Query& q) { q.phrases = {phrase(ratingID, QPO_BETWEEN, u"1" + sep + u"2" + sep + u"5" + sep + u"NULL")}; },
        "SELECT id FROM a WHERE rating BETWEEN 1 AND 2 OR rating >= 5");
    // Texts that some assets hold.
    const std::vector<std::string> someNames = {sql.Text("SELECT name FROM a WHERE id = " + std::to_string(assets[7])),
                                                sql.Text("SELECT name FROM a WHERE id = " + std::to_string(assets[8]))};
    const std::string someCaption = sql.Text("SELECT caption FROM a WHERE id = " + std::to_string(assets[9]));
    add("name equals",
        [&](Query& q) {
            q.phrases = {phrase(u"NAME", QPO_EQUALS, Widen(someNames[0]).GetString() + sep + Widen(someNames[1]).GetString())};
        },
        "SELECT id FROM a WHERE name IN ('" + someNames[0] + "','" + someNames[1] + "')");
    add("name at most", [&](Query& q) { q.phrases = {phrase(u"NAME", QPO_AT_MOST, u"img_15")}; },
        "SELECT id FROM a WHERE upper(name) <= 'IMG_15'");
    add("name greater", [&](Query& q) { q.phrases = {phrase(u"NAME", QPO_GREATER, u"img_8")}; },
        "SELECT id FROM a WHERE upper(name) > 'IMG_8'");
    add("name contains", [&](Query& q) { q.phrases = {phrase(u"NAME", QPO_CONTAINS, u"_12" + sep + u"99.")}; },
        "SELECT id FROM a WHERE instr(upper(name),'_12') > 0 OR instr(upper(name),'99.') > 0");
    add("caption contains", [&](Query& q) { q.phrases = {phrase(captionID, QPO_CONTAINS, u"BOAT")}; },
        "SELECT id FROM a WHERE instr(caption,'boat') > 0");
    add("caption equals", [&](Query& q) { q.phrases = {phrase(captionID, QPO_EQUALS, Widen(someCaption).GetString())}; },
        "SELECT id FROM a WHERE caption = '" + someCaption + "'");
    add("keywords any", [&](Query& q) { q.phrases = {phrase(keywordID, QPO_ONE_OF, kw0 + sep + kw1)}; },
        "SELECT asset FROM k WHERE item IN (" + std::to_string(keywords[0]) + "," + std::to_string(keywords[1]) + ")");
    add("keywords all", [&](Query& q) { q.phrases = {phrase(keywordID, QPO_ALL_OF, kw0 + sep + kw1)}; },
        "SELECT asset FROM k WHERE item = " + std::to_string(keywords[0]) +
            " INTERSECT SELECT asset FROM k WHERE item = " + std::to_string(keywords[1]));
    add("activity month", [&](Query& q) { q.activities = {CDBActivityQueryRec(2005, 3, activityIDs[0])}; },
        "SELECT asset FROM act WHERE activity = " + std::to_string(activityIDs[0]) + " AND day >= " +
            std::to_string(Ms(Day(59)) - 10 * 3600000LL) + " AND day <= " + std::to_string(Ms(Day(90)) - 10 * 3600000LL));
    add("tagged", [&](Query& q) { q.folders = {a1}; q.flags = CDBSearch::FOLDER_SUBFOLDERS | CDBSearch::TAGGED_ONLY; },
        subtree + "SELECT id FROM a WHERE tagged = 1 AND folder IN (SELECT id FROM t)");
    add("untagged", [&](Query& q) { q.mask = u"*"; q.hasMask = true; q.flags = CDBSearch::UNTAGGED_ONLY; },
        "SELECT id FROM a WHERE tagged = 0");
    add("combined",
        [&](Query& q) {
            q.folders = {a1};
            q.flags = CDBSearch::FOLDER_SUBFOLDERS;
            q.phrases = {phrase(ratingID, QPO_AT_LEAST, u"2"), phrase(captionID, QPO_CONTAINS, u"sea")};
            q.ranges = {CDBDateRangeRec{}};
            q.ranges[0].Start = from;
            q.dateField = exif;
        },
        subtree + "SELECT id FROM a WHERE folder IN (SELECT id FROM t) AND rating >= 2 AND instr(caption,'sea') > 0 "
                  "AND exif >= " + fromMs);
    for (const Case& c : cases)
    {
        const std::vector<INT64> theirs = sql.Ids(c.sql);
        EXPECT_FALSE(theirs.empty()) << c.what << ": the fixture should give every query some assets";
        EXPECT_EQ(Ours(c.query), theirs) << c.what;
    }
}

// Full text: + | - over the caption words.
TEST_F(PeerSqliteSearch, findsTheAssetsOfEveryFullTextQuery)
{
    struct TextCase
    {
        const char16_t* text;
        std::string sql;
    };
    const TextCase texts[] = {
        {u"sea", "SELECT asset FROM w WHERE word = 'sea'"},
        {u"sea sky", "SELECT asset FROM w WHERE word = 'sea' INTERSECT SELECT asset FROM w WHERE word = 'sky'"},
        {u"sea |sky -red", "SELECT asset FROM w WHERE word IN ('sea','sky') EXCEPT SELECT asset FROM w WHERE word = 'red'"},
        {u"boat+lake", "SELECT asset FROM w WHERE word = 'boat' INTERSECT SELECT asset FROM w WHERE word = 'lake'"},
    };
    for (const TextCase& t : texts)
    {
        CollectionClass<CDBAssetRec> found;
        ASSERT_EQ(core->GetQueryInterface()->FullTextSearch(t.text, 0, CDBIDVector(), nullptr, &found, nullptr), DB_OK);
        std::vector<INT64> ids;
        for (CDBAssetRec* r : found.Items())
            ids.push_back(r->ASSET_ID);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, sql.Ids(t.sql)) << Narrow(t.text);
    }
}

} // namespace search_peer_test
