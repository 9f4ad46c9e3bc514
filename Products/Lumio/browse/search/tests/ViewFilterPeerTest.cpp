// The view filter's catalog browses and the search pane's searches against
// SQLite: a catalog of 1,500 assets (folders three deep, categories two
// deep, ratings, captions, two dates, sizes, a yes/no, authors, keywords,
// an EXIF fraction) is made through the catalog's
// interfaces and the same rows are loaded into SQLite; each browse (a
// category, with and without its sub-categories, two of them matching any
// or all, ratings, a date range) and each search (words of the captions,
// kept to a folder tree or to categories) runs through the filter and the
// browse-and-scan manager as the program runs it, and lists exactly the
// assets of its SQL statement.
#include "BrowseTestSupport.h"

#include "Common/catalog/AssetInterface.h"
#include "Common/catalog/AssetRec.h"
#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/CatalogServices.h"
#include "Common/catalog/CategoryInterface.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/FolderRootTable.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/FieldValues.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/tests/VolumeCatalog.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataManagerHost.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Common/metadata/MetadataHandler.h"
#include "Products/Lumio/browse/search/SavedSearchFolder.h"
#include "Products/Lumio/browse/search/SearchCriteria.h"
#include "Products/Lumio/browse/search/SearchParts.h"
#include "Products/Lumio/browse/search/ViewFilter.h"
#include "Products/Lumio/browse/search/ViewFilterApply.h"
#include "Products/Lumio/browse/tests/HostBrowserFake.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace viewfilterpeertest
{
using browsetest::W;

// Assets are dealt to the folders by index modulo 21, so the first 1,500 give folders 0 to 8 one
// asset more (72) than the rest (71), since 1500 = 71 * 21 + 9.
constexpr int kAssets = 1500;
// Build lists the folders depth first, so each year takes seven consecutive indexes: the year,
// then each month followed by its two rolls. Year 2011 is folder 7, its Month 2 is 11 and that
// month's rolls are 12 and 13.
constexpr int kYears = 3, kMonths = 2, kRolls = 2; // 3 + 6 + 12 folders, assets in each
// The groups take indexes 0 to 2 and the leaves follow, so leaf k of group g is at kGroups + g *
// kLeaves + k. Subject 2.1, for example, is 3 + 6 + 1 = 10. The tests pick their categories by
// this arithmetic.
constexpr int kGroups = 3, kLeaves = 3;            // 3 groups of 3 categories
const char* const kWords[] = {"harbour", "meadow", "castle", "glacier", "market", "bridge",
                              "canyon",  "lantern", "orchard", "lagoon", "temple", "summit"};
constexpr int kWordCount = int(std::size(kWords));
// A FILETIME counts steps of 100 nanoseconds, so a day is 86,400 seconds times 10,000,000.
constexpr ULONGLONG kTicksPerDay = 864000000000ULL;
// The file type of the catalog's entries that stand for sub-folders.
constexpr INT64 kFolderEntryType = 1;

// The authors (a memo field) and the rational field's values the assets
// take (tenths over 10: the f-numbers of a lens).
const char* const kAuthors[] = {"Ann", "Bo", "Cy", ""};
// The catalog gets these as a numerator over 10 and SQLite as the quotient, so 28 is the pair
// 28/10 on one side and 2.8 on the other.
constexpr int kTenths[] = {14, 20, 28, 40, 56, 80, 110};
constexpr int kKeywords = 3;
// The fields of the other value kinds: the file size (real), read-only
// (yes/no), the author (text), the keywords (a list of several) and an
// EXIF fraction of the side table.
constexpr int kTagSize = 8, kTagReadOnly = 13, kTagAuthor = 17, kTagKeywords = 22, kTagFraction = 57;

// What both sides hold of one asset.
struct Asset
{
    int folder;      // index into the folders
    // Any negative index means no category: the first slot can hold -2 or -1, the second only -1.
    // Readers must test for category >= 0, not for -1.
    int category[2]; // indexes into the categories (groups first); the second -1 for none
    int rating;
    // Days counted from 1 January 2010, which is day 0. They run from 0 to 399, so the last one
    // falls on 4 February 2011.
    int takenDay, modifiedDay;
    std::string caption;
    double size;
    bool readOnly;
    int author;          // into kAuthors
    int tenths;          // the fraction's value, tenths over 10
    unsigned keywordBits; // bit k: keyword k
};
// Works out asset i from its index alone, with no random source and no state, so each run builds
// the same catalog and a test can call it again to learn what an asset holds, as the size
// criterion does for asset 7.
Asset AssetOf(int i, int folderCount, int categoryCount)
{
    // The product wraps modulo 2^32 by the rules of unsigned arithmetic, which spreads
    // neighbouring indexes over the whole range. The fields below take their values from
    // differently shifted bits of h, so that they do not all rise and fall together.
    const unsigned h = unsigned(i) * 2654435761u;
    Asset a;
    a.folder = i % folderCount;
    // With 12 categories the remainder is 0 to 13 and the result -2 to 11, so about one asset in
    // seven has no first category.
    a.category[0] = int(h % unsigned(categoryCount + 2)) - 2; // some in none
    a.category[1] = (h >> 9) % 4 == 0 ? int((h >> 13) % unsigned(categoryCount)) : -1;
    // An asset must not be entered twice in one category. Asset 1 shows the case: h is 2654435761,
    // h % 14 - 2 gives category 3, and (h >> 13) % 12 gives 3 again, so the second is dropped.
    if (a.category[1] == a.category[0])
        a.category[1] = -1;
    a.rating = int((h >> 5) % 6);
    a.takenDay = int((h >> 7) % 400);
    a.modifiedDay = int((h >> 17) % 400);
    // The second word is the first moved on by 1 to 11 places around the 12 words, so the two
    // always differ. For asset 1 the first is 6 and the step 1, which makes "canyon by the
    // lantern".
    const int first = int((h >> 3) % kWordCount), second = int((first + 1 + (h >> 21) % (kWordCount - 1)) % kWordCount);
    a.caption = std::string(kWords[first]) + " by the " + kWords[second];
    // The sizes run from 1000 to 4999.75 in quarters. Quarters are exact in binary, so a size
    // compares equal after passing through the catalog, SQLite or decimal text.
    a.size = 1000 + double((h >> 11) % 4000) + 0.25 * double((h >> 4) % 4);
    a.readOnly = (h >> 8) % 3 == 0;
    a.author = int((h >> 12) % std::size(kAuthors));
    a.tenths = kTenths[(h >> 14) % std::size(kTenths)];
    // Three bits give the eight possible sets of keywords, the empty one included, so some assets
    // hold no keyword at all.
    a.keywordBits = (h >> 19) & ((1u << kKeywords) - 1);
    return a;
}
std::string Name(int i) { return "DSC" + std::to_string(10000 + i) + ".JPG"; }
// Captions holding what a catalog query could take for its own syntax: the
// assets after the first kAssets carry them.
const char* const kAwkwardCaptions[] = {"she said \"hi\" there", "O'Brien's boat", "left a)b right", "this x.OR.y that",
                                        "a 100% sky",            "ctl\x04z mark",  "two\nlines"};
// Each text is a part of the caption at the same position above, so every search has at least one
// caption to find. In "ctl\x04z" the escape stops before the z, as z is no hexadecimal digit.
const char* const kAwkwardWords[] = {"\"hi\"", "O'Brien's", "a)b", "x.OR.y", "100%", "ctl\x04z", "two\nlines"};
constexpr int kAwkward = int(std::size(kAwkwardCaptions));
// Noon of a day after 1 January 2010.
FILETIME DayTime(int day, int hour = 12)
{
    // The day of the week is given as 0 because SystemTimeToFileTime ignores it. The time is taken
    // as UTC, so no time zone or summer time shifts the days.
    SYSTEMTIME noon{2010, 1, 0, 1, WORD(hour), 0, 0, 0};
    FILETIME t{};
    SystemTimeToFileTime(&noon, &t);
    // The two halves are joined before the days are added, because one day is more than 32 bits
    // can hold and the carry has to reach the high half.
    ULONGLONG value = (ULONGLONG(t.dwHighDateTime) << 32 | t.dwLowDateTime) + ULONGLONG(day) * kTicksPerDay;
    return FILETIME{DWORD(value), DWORD(value >> 32)};
}
// Every asset's dates stand at noon, well inside the day. The ranges of the tests begin at
// midnight and end late in the evening, so a day is either wholly in or wholly out.
CDBTimestamp Stamp(int day)
{
    const FILETIME t = DayTime(day);
    CDBTimestamp stamp;
    stamp.value = ULONGLONG(t.dwHighDateTime) << 32 | t.dwLowDateTime;
    return stamp;
}

// The browser the filter belongs to: its options, its catalog and its
// browse-and-scan manager.
class Host : public browsetest::HostBrowserFake
{
public:
    using HostBrowserFake::HostBrowserFake;
    CBrowseAndScanManager* GetBrowseAndScanManager() override { return manager; }
    // Borrowed from the fixture, which sets it after making the host and destroys the host before
    // the manager.
    CBrowseAndScanManager* manager = nullptr;
};

// Builds the same assets twice, in a catalog on disk and in an in-memory SQLite database, then
// puts a view filter on the catalog. A test sends a request through the filter, reads the names
// with Listed and compares them with those of SqlNames. Build must have written and closed the
// catalog before the data manager opens it, and each test gets a fresh pair of both sides.
class ViewFilterPeer : public ::testing::Test
{
protected:
    // The catalog's asynchronous queries (a criteria browse is one), as the
    // program starts them: once for the program (they do not start again).
    static void SetUpTestSuite()
    {
        browsetest::InitProcess();
        win::test::InitGui();
        // Only the result is kept here; SetUp asserts it, so that a failed start fails each test
        // rather than leaving it to wait for queries that cannot run.
        servicesStarted = StartCatalogServices(nullptr) != 0;
    }
    static void TearDownTestSuite()
    {
        if (servicesStarted)
            StopCatalogServices();
        servicesStarted = false;
    }
    static inline bool servicesStarted = false;
    void SetUp() override
    {
        registry = std::make_unique<browsetest::PrivateRegistry>();
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        // An ASSERT inside Build returns from Build alone. This wrapper carries the failure up and
        // ends SetUp, so no test runs on a half-built catalog; TearDown still runs and has to cope
        // with members that were never made.
        ASSERT_NO_FATAL_FAILURE(Build());
        // The callbacks go in before the data manager is made and are withdrawn only after it is
        // destroyed. The struct is a member because its address is handed over.
        hostCallbacks.connectNotifications = [] { return 1; };
        SetDataManagerHostCallbacks(&hostCallbacks);
        ASSERT_TRUE(servicesStarted);
        // Kept in a named string because the options take a bare pointer, which has to stay valid
        // through Initialize and OpenCatalog.
        const std::u16string path = W(folder.Path("catalog"));
        data = std::make_unique<CCatalogDataManager>(CatalogDataManagerOptions{.catalogPath = path.c_str()});
        data->Initialize();
        ASSERT_EQ(data->OpenCatalog(), 1);
        manager = std::make_unique<CBrowseAndScanManager>(data.get());
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        host = std::make_unique<Host>(store.get());
        // The host receives bare pointers to the data manager and the browse manager while the
        // fixture keeps ownership. Both must be in place before the filter's Init, which is given
        // the host as its browser.
        host->dataManager = data.get();
        host->manager = manager.get();
        InstallViewFilterCallbacks();
        filter = std::make_unique<CViewFilter>();
        filter->Init(ViewFilterInit{.browser = host.get(), .listWindow = host->GetHostWindow(), .quiet = TRUE});
        filter->SetPersistFolders(false);
    }
    void TearDown() override
    {
        // Running work is stopped first, so nothing is still reading the catalog while the objects
        // below go away. The manager is null when SetUp ended early.
        if (manager)
            manager->CancelAllAndWait();
        // Each object goes before those it was made from: the filter before its host, the host
        // before the manager, options and data it points to, and the manager before the data
        // manager it was constructed on.
        filter.reset();
        host.reset();
        manager.reset();
        store.reset();
        data.reset();
        SetDataManagerHostCallbacks(nullptr);
        if (db)
            sqlite3_close(db);
        registry.reset();
    }

    // Takes one statement or several separated by semicolons. A failure leaves only this helper,
    // so Build carries on and the failure surfaces when SetUp checks Build as a whole.
    void Sql(const std::string& text)
    {
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << text;
    }
    // The names the condition selects; ?1, ?2 ... take the texts given.
    std::vector<std::string> SqlNames(const std::string& where, const std::vector<std::string>& texts = {})
    {
        std::vector<std::string> names;
        sqlite3_stmt* statement = nullptr;
        // The condition is pasted in as it stands, so it may hold a bare OR at its top level.
        // Table asset must be addressed as "a", which all conditions in the tests do.
        const std::string text = "SELECT DISTINCT a.name FROM asset a WHERE " + where;
        // A function that returns a value cannot use ASSERT, so a statement that fails to compile
        // is reported here and the checks for null below let it fall through to an empty result.
        EXPECT_EQ(sqlite3_prepare_v2(db, text.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db) << text;
        // SQLite numbers parameters from 1, so texts[0] is bound to ?1. Bound texts are never
        // parsed as SQL, which is what lets quotes and percent signs through unchanged.
        for (size_t i = 0; statement && i < texts.size(); ++i)
            sqlite3_bind_text(statement, int(i + 1), texts[i].c_str(), -1, SQLITE_TRANSIENT);
        while (statement && sqlite3_step(statement) == SQLITE_ROW)
            names.push_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        // Neither side promises an order, so both this and Listed sort by the same rule before the
        // lists are compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Writes each folder, category and asset to both sides at once. The catalog hands out the ids
    // and SQLite stores those same ids, which is why each catalog call comes before the SQL row
    // that quotes its result.
    void Build()
    {
        // The two date columns hold day numbers, not times. They bear the catalog's own column
        // names because the tests take the name from the catalog and paste it into their SQL.
        Sql("CREATE TABLE asset(id INTEGER PRIMARY KEY, folder INT, name TEXT, rating INT, caption TEXT,"
            " EXIFDATE INT, FTMODIFIED INT, size REAL, readonly INT, author TEXT, fraction REAL);"
            "CREATE TABLE asset_keyword(asset INT, keyword INT);"
            "CREATE TABLE folder(id INTEGER PRIMARY KEY, parent INT, path TEXT);"
            "CREATE TABLE category(id INTEGER PRIMARY KEY, parent INT);"
            "CREATE TABLE category_asset(cat INT, asset INT);");
        // The folders are real (the searches kept to folders find them on
        // disk), on the volume the catalog knows; the pictures are rows only.
        std::vector<cattest::VolumeFolder> wanted;
        // The paths and their parents' indexes are parallel lists, with -1 for a year that has no
        // parent. The roll at index 12, for example, has parent 11, Month 2 of 2011.
        std::vector<std::string> relative;
        std::vector<int> parentIndex;
        for (int y = 0; y < kYears; ++y)
        {
            const std::string year = "Year " + std::to_string(2010 + y);
            relative.push_back(year);
            parentIndex.push_back(-1);
            const int yearIndex = int(relative.size()) - 1;
            for (int mo = 0; mo < kMonths; ++mo)
            {
                const std::string month = year + "/Month " + std::to_string(mo + 1);
                relative.push_back(month);
                parentIndex.push_back(yearIndex);
                const int monthIndex = int(relative.size()) - 1;
                for (int r = 0; r < kRolls; ++r)
                {
                    relative.push_back(month + "/Roll " + std::to_string(r + 1));
                    parentIndex.push_back(monthIndex);
                }
            }
        }
        for (const std::string& at : relative)
        {
            std::filesystem::create_directories(folder.Path("photos/" + at));
            wanted.push_back({W(folder.Path("photos/" + at))});
        }
        CDBConnectionCore core;
        // Fills folders with the catalog's ids. From here on they are matched to relative by
        // position, so the ids have to come back in the order of wanted; the next check confirms
        // only that their number agrees.
        ASSERT_GT(cattest::MakeVolumeCatalog(W(folder.Path("catalog")), wanted, core, nullptr, &folders), 0);
        ASSERT_EQ(folders.size(), relative.size());
        for (size_t i = 0; i < folders.size(); ++i)
        {
            folderPaths[relative[i]] = folders[i];
            // Parent 0 stands for a top folder in SQLite, so the queries for a tree, which look
            // for a folder's id as parent, do not reach it from any real folder.
            Sql("INSERT INTO folder VALUES(" + std::to_string(folders[i]) + "," +
                std::to_string(parentIndex[i] < 0 ? 0 : folders[size_t(parentIndex[i])]) + ",'" + relative[i] + "')");
        }
        CDBTableManager* m = core.GetTableManager();
        CDBCategoryInterface* categoryInterface = core.GetCategoryInterface();
        CDBCategoryRootRec rootRec;
        rootRec.NAME = u"Subjects";
        INT64 top = 0;
        ASSERT_EQ(categoryInterface->AddCategoryRoot(&rootRec, &top, 1), DB_OK);
        // All groups are added before any leaf. This keeps them at indexes 0 to 2 and makes their
        // ids available as parents for the second loop.
        for (int g = 0; g < kGroups; ++g)
        {
            CDBCategoryRec group;
            group.NAME = CString(W("Group " + std::to_string(g)).c_str());
            group.CAT_ROOTID = rootRec.CAT_ROOTID;
            ASSERT_EQ(categoryInterface->AddCategory(top, 0, &group), DB_OK);
            categories.push_back(group.CAT_ID);
            Sql("INSERT INTO category VALUES(" + std::to_string(group.CAT_ID) + ",0)");
        }
        for (int g = 0; g < kGroups; ++g)
            for (int k = 0; k < kLeaves; ++k)
            {
                CDBCategoryRec leaf;
                leaf.NAME = CString(W("Subject " + std::to_string(g) + "." + std::to_string(k)).c_str());
                leaf.CAT_ROOTID = rootRec.CAT_ROOTID;
                ASSERT_EQ(categoryInterface->AddCategory(categories[size_t(g)], 0, &leaf), DB_OK);
                categories.push_back(leaf.CAT_ID);
                Sql("INSERT INTO category VALUES(" + std::to_string(leaf.CAT_ID) + "," +
                    std::to_string(categories[size_t(g)]) + ")");
            }
        CollectionClass<CDBFieldSetFieldRec> fields;
        ASSERT_EQ(m->GetFieldSetFieldTable()->GetRecordList(fields), DB_OK);
        INT64 fractionField = 0;
        for (auto* f : fields.Items())
        {
            // Only fields with table id 0 belong to the asset table and are noted with their
            // column names. The fraction lives in a side table, so it is found by its tag instead.
            if (f->FS_TABL_ID == 0)
                columns[f->FLD_SET_ID] = std::string(f->COL_NAME);
            if (f->CLIENT_ID == kTagFraction)
                fractionField = f->FLD_SET_ID;
        }
        ASSERT_NE(fractionField, 0) << "the fraction is a field of a side table";
        // The keywords: items of the keyword list.
        INT64 keywordField = 0;
        ASSERT_EQ(m->GetKeywordFieldID(keywordField), DB_OK);
        for (int k = 0; k < kKeywords; ++k)
        {
            CDBLookupListItemRec item;
            item.LUL_ID = 3;
            item.VALUE = CString(W("keyword " + std::to_string(k)).c_str());
            ASSERT_EQ(m->GetLookupListItemTable()->AddRecord(1, item), DB_OK);
            // The catalog knows a keyword by the id of its list item, read back after AddRecord,
            // while SQLite uses the plain number k. This list translates from the number to the
            // id.
            keywords.push_back(item.LLITEM_ID);
        }

        CDBAssetInterface* assets = core.GetAssetInterface();
        // The catalog made each sub-folder an entry of file type 1 in its
        // parent, unrated, as a scan of the folders does (another such row
        // is refused as existing): no browse or search of pictures lists these.
        for (size_t i = 0; i < folders.size(); ++i)
        {
            // The years have no parent folder in the list, so there is no entry to look for.
            if (parentIndex[i] < 0)
                continue;
            CDBAssetRec entry;
            entry.FOLDER_ID = folders[size_t(parentIndex[i])];
            entry.FILE_TP_ID = kFolderEntryType;
            entry.NAME = CString(W(std::filesystem::path(relative[i]).filename().string()).c_str());
            ASSERT_EQ(assets->AddAsset(&entry), DB_EXISTS) << relative[i] << " stands in its parent";
        }
        // Gathers the asset ids by category while the assets are made, so each category can be
        // filled with a single call at the end. SQLite gets its membership rows straight away.
        std::vector<std::vector<INT64>> members(categories.size());
        Sql("BEGIN");
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO asset VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)", -1,
                                     &insert, nullptr),
                  SQLITE_OK);
        for (int i = 0; i < kAssets + kAwkward; ++i)
        {
            // The assets beyond kAssets follow the same rule and differ only in their caption, so
            // they count in the browses by category, rating and date as well.
            Asset a = AssetOf(i, int(folders.size()), int(categories.size()));
            if (i >= kAssets)
                a.caption = kAwkwardCaptions[i - kAssets];
            CDBAssetRec record;
            record.FOLDER_ID = folders[size_t(a.folder)];
            record.FILE_TP_ID = 2;
            record.NAME = CString(W(Name(i)).c_str());
            record.CAPTION = CString(W(a.caption).c_str());
            record.EXIFDATE = Stamp(a.takenDay);
            record.FTMODIFIED = Stamp(a.modifiedDay);
            record.RATING = a.rating;
            record.SIZE = a.size;
            record.ISREADONLY = a.readOnly ? 1 : 255; // the catalog's yes and no
            record.AUTHOR = CString(W(kAuthors[a.author]).c_str());
            record.fieldValues = std::make_unique<CDBFieldValueRecMap>();
            auto* fraction = new CDBFieldValueRational(fractionField);
            fraction->SetNumerator(a.tenths);
            fraction->SetDenominator(10);
            record.fieldValues->Add(fractionField, fraction);
            // An asset without keywords gets no value for the field at all, rather than an empty
            // list.
            if (a.keywordBits)
            {
                auto* held = new CDBFieldValueMultiStringList(keywordField);
                CDBIDVector ids;
                for (int k = 0; k < kKeywords; ++k)
                    if (a.keywordBits & (1u << k))
                        ids.Add(keywords[size_t(k)]);
                held->SetIDs(ids);
                record.fieldValues->Add(keywordField, held);
            }
            // The record's ASSET_ID is read from here on, for the SQL rows and the categories, so
            // the asset has to be added first.
            ASSERT_EQ(assets->AddAsset(&record), DB_OK) << i;
            const std::string name = Name(i);
            sqlite3_bind_int64(insert, 1, record.ASSET_ID);
            sqlite3_bind_int64(insert, 2, record.FOLDER_ID);
            sqlite3_bind_text(insert, 3, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 4, a.rating);
            sqlite3_bind_text(insert, 5, a.caption.c_str(), -1, SQLITE_TRANSIENT);
            // SQLite takes the bare day where the catalog took noon of that day. A range of days
            // in SQL therefore matches a range of times in the catalog.
            sqlite3_bind_int(insert, 6, a.takenDay);
            sqlite3_bind_int(insert, 7, a.modifiedDay);
            sqlite3_bind_double(insert, 8, a.size);
            sqlite3_bind_int(insert, 9, a.readOnly ? 1 : 0);
            sqlite3_bind_text(insert, 10, kAuthors[a.author], -1, SQLITE_TRANSIENT);
            // Dividing by 10.0 gives the double nearest to the decimal, the same one the SQL
            // literal stands for, so a condition such as a.fraction = 2.8 can match exactly.
            sqlite3_bind_double(insert, 11, a.tenths / 10.0);
            ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
            for (int k = 0; k < kKeywords; ++k)
                if (a.keywordBits & (1u << k))
                    Sql("INSERT INTO asset_keyword VALUES(" + std::to_string(record.ASSET_ID) + "," + std::to_string(k) +
                        ")");
            // A statement that has been stepped must be reset before SQLite accepts new bindings.
            // The old values stay bound until replaced, and each round binds all eleven.
            sqlite3_reset(insert);
            for (const int category : a.category)
                if (category >= 0)
                {
                    members[size_t(category)].push_back(record.ASSET_ID);
                    Sql("INSERT INTO category_asset VALUES(" + std::to_string(categories[size_t(category)]) + "," +
                        std::to_string(record.ASSET_ID) + ")");
                }
        }
        sqlite3_finalize(insert);
        Sql("COMMIT");
        for (size_t k = 0; k < categories.size(); ++k)
            ASSERT_EQ(categoryInterface->AddAssetsToCategory(categories[k], members[k].data(), int(members[k].size())),
                      DB_OK);
        // The catalog is released here because SetUp goes on to open the same one through the data
        // manager.
        core.Disconnect();
    }

    // The names in the filter's grouped list once its request has ended.
    std::vector<std::string> Listed()
    {
        // The request completes while this thread pumps messages, so the test must not simply
        // block. The wait is limited; when it runs out the test is marked failed and the list is
        // read as it stands.
        EXPECT_TRUE(win::test::PumpUntil([&] { return !filter->IsRequestPending(); }, 60000)) << "the request ends";
        // Ends whatever the manager is still doing, so that the list does not change while it is
        // read.
        manager->CancelAllAndWait();
        CDirRefTable listed;
        filter->CollectGroupEntries(listed);
        std::vector<std::string> names;
        // Duplicates are kept on purpose of the comparison: SqlNames gives each name once, so an
        // asset listed twice makes the two lists differ.
        for (int i = 0; i < listed.GetCount(); ++i)
            names.push_back(win32::Utf16ToUtf8(listed.GetAt(i)->GetFileName().GetText()));
        std::sort(names.begin(), names.end());
        return names;
    }
    // Writes to the options the host was made with, so it has to come before BrowseCatalog. Both
    // values are set each time, which keeps one case from passing its choice on to the next.
    void SetCategoryOptions(bool includeSub, bool matchAll)
    {
        auto held = store->GetCategoryTreeOptions().Lock();
        held->includeSubCategories = includeSub ? 1 : 0;
        held->matchAll = matchAll ? 1 : 0;
    }
    std::string Id(int category) const { return std::to_string(categories[size_t(category)]); }
    // The SQL of "in this category" (with its children when asked).
    std::string InCategory(int category, bool withChildren) const
    {
        // One level of children is enough because the categories are only two deep. For Group 1
        // with children this selects the group and Subjects 1.0 to 1.2. The condition is a single
        // IN test, so callers may join several with AND or OR without brackets.
        const std::string id = Id(category);
        return "a.id IN (SELECT asset FROM category_asset WHERE cat = " + id +
               (withChildren ? " OR cat IN (SELECT id FROM category WHERE parent = " + id + ")" : std::string()) + ")";
    }

    // Members are destroyed in reverse order, so these texts and the scratch folder outlast
    // everything below that may still use them.
    browsetest::ProgramTexts texts;
    browsetest::ScratchFolder folder;
    std::unique_ptr<browsetest::PrivateRegistry> registry;
    sqlite3* db = nullptr;
    // Both lists are indexed as AssetOf numbers them, so an index from an Asset leads directly to
    // a catalog id.
    std::vector<INT64> folders, categories; // categories: the groups, then their leaves
    std::vector<INT64> keywords;            // the keyword list's items, by number
    std::map<std::string, INT64> folderPaths;
    std::map<INT64, std::string> columns; // the asset table's fields by query id
    DataManagerHostCallbacks hostCallbacks{};
    std::unique_ptr<CCatalogDataManager> data;
    std::unique_ptr<CBrowseAndScanManager> manager;
    std::unique_ptr<COptions> store;
    std::unique_ptr<Host> host;
    std::unique_ptr<CViewFilter> filter;
};

TEST_F(ViewFilterPeer, eachCatalogBrowseListsTheAssetsOfItsSqlQuery)
{
    const int group = 1, leaf = kGroups + 4, other = kGroups + 7; // Group 1, Subject 1.1, Subject 2.1
    // An empty list of categories or ratings means that the case does not restrict by them.
    struct Case
    {
        const char* what;
        std::vector<int> categories;
        std::vector<int> ratings;
        bool includeSub, matchAll;
        std::string where;
    };
    // The case that wants all of two categories pairs a leaf with its own group. Sub-categories
    // are off there, so an asset counts only if it was put in both directly, which its two
    // category slots allow.
    const Case cases[] = {
        {"a leaf category", {leaf}, {}, false, false, InCategory(leaf, false)},
        {"a group alone", {group}, {}, false, false, InCategory(group, false)},
        {"a group with its sub-categories", {group}, {}, true, false, InCategory(group, true)},
        {"two categories, any", {leaf, other}, {}, false, false,
         InCategory(leaf, false) + " OR " + InCategory(other, false)},
        {"two categories, all", {leaf, group}, {}, false, true,
         InCategory(leaf, false) + " AND " + InCategory(group, false)},
        {"rating 0", {}, {0}, false, false, "a.rating = 0"},
        {"rating 3", {}, {3}, false, false, "a.rating = 3"},
        {"ratings 4 and 5", {}, {4, 5}, false, false, "a.rating IN (4, 5)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetCategoryOptions(c.includeSub, c.matchAll);
        CatalogScope scope;
        for (const int category : c.categories)
            scope.categoryIds.push_back(categories[size_t(category)]);
        scope.ratings = c.ratings;
        ASSERT_TRUE(filter->BrowseCatalog(scope));
        const std::vector<std::string> ours = Listed(), theirs = SqlNames(c.where);
        // Two empty lists would compare equal, so a case that selects nothing must fail rather
        // than pass unnoticed.
        EXPECT_FALSE(theirs.empty()) << "the case finds something";
        EXPECT_EQ(ours, theirs) << ours.size() << " listed, " << theirs.size() << " by SQL";
    }
}

// The calendar's date field (as the catalog names it) within a range of days.
TEST_F(ViewFilterPeer, aDateRangeBrowseListsTheAssetsOfThoseDays)
{
    const INT64 field = CatalogFieldQueryId(data.get(), store->GetCalendarViewOptions().Lock()->tagName);
    ASSERT_TRUE(columns.count(field)) << "the calendar's field is one of the asset table's";
    const std::string column = columns[field];
    // These are the only two columns that SQLite holds as day numbers, so a comparison with days
    // makes sense for no other field.
    ASSERT_TRUE(column == "EXIFDATE" || column == "FTMODIFIED") << column;
    struct Case
    {
        int first, last; // days, both included
    };
    // The first case is a single day, where both bounds fall on 1 January 2010. The second runs
    // over a month's end, from 31 January to 1 March.
    for (const Case c : {Case{0, 0}, Case{30, 59}, Case{100, 250}})
    {
        SCOPED_TRACE(c.first);
        CatalogScope scope;
        // The range opens at midnight of the first day and closes at 23:00 of the last. For days
        // 30 to 59, an asset at noon of day 59 is in and one at noon of day 60 is out.
        scope.dateRanges.push_back({DayTime(c.first, 0), DayTime(c.last, 23)});
        ASSERT_TRUE(filter->BrowseCatalog(scope));
        const std::vector<std::string> ours = Listed(),
                                       theirs = SqlNames("a." + column + " BETWEEN " + std::to_string(c.first) +
                                                         " AND " + std::to_string(c.last));
        EXPECT_FALSE(theirs.empty());
        EXPECT_EQ(ours, theirs) << ours.size() << " listed, " << theirs.size() << " by SQL";
    }
}

// The search pane's requests (kind 30) as the quick and basic searches make
// them: words in the captions everywhere, or kept to a folder with its
// sub-folders or to categories.
TEST_F(ViewFilterPeer, eachSearchOfThePaneListsTheAssetsOfItsSqlQuery)
{
    const QuickSearchIds ids{.group19 = CatalogFieldQueryId(data.get(), 19),
                             .group20 = CatalogFieldQueryId(data.get(), 20),
                             .group22 = CatalogFieldQueryId(data.get(), 22)};
    // The year heads a tree of seven folders, itself, two months and four rolls; the month is used
    // as a single folder although it has rolls beneath it.
    const INT64 year = folderPaths.at("Year 2011"), month = folderPaths.at("Year 2011/Month 2");
    struct Case
    {
        const char* what;
        const char16_t* words;
        uint32_t quickFlags; // besides the captions' group
        std::vector<INT64> folders;
        uint32_t basicFlags;
        std::vector<int> categories;
        std::string where;
    };
    // Spells out the folder, its children and its grandchildren, which covers the tree because the
    // folders are three deep. The outer brackets let it stand after an AND despite the OR inside.
    const auto inTree = [](INT64 id) {
        const std::string top = std::to_string(id);
        return "(a.folder = " + top + " OR a.folder IN (SELECT id FROM folder WHERE parent = " + top +
               " OR parent IN (SELECT id FROM folder WHERE parent = " + top + ")))";
    };
    // The two cases with "lagoon temple" differ only in kQuickEntry1, and the two with folders
    // differ in kBasicFolderEntry, so each pair shows what its flag changes: any word or all
    // words, one folder or its whole tree.
    const Case cases[] = {
        {"one word", u"harbour", 0, {}, 0, {}, "a.caption LIKE '%harbour%'"},
        {"two words, one of them", u"lagoon temple", 0, {}, 0, {},
         "a.caption LIKE '%lagoon%' OR a.caption LIKE '%temple%'"},
        {"two words, all of them", u"lagoon temple", kQuickEntry1, {}, 0, {},
         "a.caption LIKE '%lagoon%' AND a.caption LIKE '%temple%'"},
        {"a word in a folder tree", u"castle", 0, {year}, kBasicFolderEntry, {},
         "a.caption LIKE '%castle%' AND " + inTree(year)},
        {"a word in one folder only", u"castle", 0, {month}, 0, {},
         "a.caption LIKE '%castle%' AND a.folder = " + std::to_string(month)},
        {"a word in a category", u"meadow", 0, {}, 0, {kGroups + 2},
         "a.caption LIKE '%meadow%' AND " + InCategory(kGroups + 2, false)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SearchUpdatedUT request;
        // A search restricted to folders or categories has search type 1 and needs the lists added
        // below; an unrestricted one has type 0 and goes out as the quick search made it.
        const bool kept = !c.folders.empty() || !c.categories.empty();
        BuildQuickSearch(QuickSearchInput{.text = c.words, .flags = kQuickGroup19 | c.quickFlags, .searchType = kept ? 1u : 0u}, ids,
                         request);
        CBasicSearchLists lists;
        // The lists take a folder by its directory entry, not by its id, so the id is turned back
        // into the path that Build created on disk. An id that matches no path leaves the path
        // empty.
        for (const INT64 id : c.folders)
        {
            std::u16string path;
            for (const auto& [at, folderId] : folderPaths)
                if (folderId == id)
                    path = W(folder.Path("photos/" + at));
            ASSERT_GE(lists.AddFolder(data->GetDirEntry(path.c_str()), /*warn=*/false, nullptr), 0);
        }
        for (const int category : c.categories)
        {
            CDBCategoryRec record;
            ASSERT_TRUE(data->GetCatalogAccess()->GetCategoryInfo(categories[size_t(category)], &record));
            lists.AddCategory(CCategory(record), /*warn=*/false, nullptr);
        }
        // Adds the folders and categories to the request that already holds the words, so
        // BuildQuickSearch has to run first.
        if (kept)
            ASSERT_TRUE(lists.BuildSearch(c.basicFlags, request));
        // The request is sent through the host as a notification rather than by calling the
        // filter, so the delivery to the filter is tested as well.
        host->Notify(&request);
        const std::vector<std::string> ours = Listed(), theirs = SqlNames(c.where);
        EXPECT_FALSE(theirs.empty());
        EXPECT_EQ(ours, theirs) << ours.size() << " listed, " << theirs.size() << " by SQL";
    }
}

// Words holding quotes, a parenthesis, the catalog's ".OR.", "%", a control
// character or a line break reach the catalog only as values: each finds
// exactly the captions that hold its words (a line break separates two).
TEST_F(ViewFilterPeer, wordsHoldingQuerySyntaxFindExactlyTheCaptionsThatHoldThem)
{
    const QuickSearchIds ids{.group19 = CatalogFieldQueryId(data.get(), 19)};
    for (const char* typed : kAwkwardWords)
    {
        SCOPED_TRACE(typed);
        SearchUpdatedUT request;
        BuildQuickSearch(QuickSearchInput{.text = W(typed), .flags = kQuickGroup19}, ids, request);
        // The expected rows are built from the words the search itself split the text into, not
        // from the typed text. "two\nlines" becomes the words "two" and "lines", and the SQL
        // accepts a caption with either.
        std::vector<std::string> words;
        std::string where;
        for (const std::u16string& word : request.words)
        {
            // The word is added first so that the list's size is its parameter number, starting at
            // ?1. The condition uses instr and not LIKE, because LIKE would read the % of "100%"
            // as a wildcard; upper on both sides makes the letter case irrelevant.
            words.push_back(win32::Utf16ToUtf8(word));
            where += (where.empty() ? "" : " OR ") + std::string("instr(upper(a.caption), upper(?") +
                     std::to_string(words.size()) + ")) > 0";
        }
        // Without any word the condition would be empty and the SQL invalid.
        ASSERT_FALSE(words.empty());
        host->Notify(&request);
        const std::vector<std::string> ours = Listed(), theirs = SqlNames(where, words);
        EXPECT_FALSE(theirs.empty());
        EXPECT_EQ(ours, theirs) << ours.size() << " listed, " << theirs.size() << " by SQL";
    }
}

// The advanced search's criteria as the pane adds their phrases to a
// search: the rating by its operators ("at most" never takes the unrated),
// the calendar's date on or after a day and between two (the phrases'
// time bounds travel through the folder layer to the catalog), and a
// rating and a date range together.
TEST_F(ViewFilterPeer, eachAdvancedCriterionListsTheAssetsOfItsSqlQuery)
{
    CMetadataHandler* handler = data->GetMetadataHandler();
    ASSERT_NE(handler, nullptr);
    const int dateTag = store->GetCalendarViewOptions().Lock()->tagName;
    // Indexing the map adds an empty name for an unknown field, which is why the next line checks
    // for one.
    const std::string column = columns[CatalogFieldQueryId(data.get(), dateTag)];
    ASSERT_FALSE(column.empty());
    // Gives midnight at the start of the day. The last day's end is worked out from it further
    // down.
    const auto day = [](int number) {
        const FILETIME t = DayTime(number, 0);
        SYSTEMTIME st{};
        FileTimeToSystemTime(&t, &st);
        return COleDateTime(st);
    };
    struct Rating
    {
        typQueryPhraseOper oper;
        int low, high;
    };
    struct Dates
    {
        typQueryPhraseOper oper;
        int first, last;
    };
    struct Case
    {
        const char* what;
        std::vector<Rating> rating; // none or one
        std::vector<Dates> dates;   // none or one
        std::string where;
    };
    const std::string date = "a." + column;
    // Ratings run from 0 to 5 and 0 means unrated. "At most 2" is therefore checked against 1 to
    // 2, while "equals 0" is expected to find the unrated pictures.
    const Case cases[] = {
        {"rating at least 3", {{QPO_AT_LEAST, 3, 0}}, {}, "a.rating >= 3"},
        {"rating greater than 3", {{QPO_GREATER, 3, 0}}, {}, "a.rating > 3"},
        {"rating equals 5", {{QPO_EQUALS, 5, 0}}, {}, "a.rating = 5"},
        {"rating equals 0: the pictures, not the folders", {{QPO_EQUALS, 0, 0}}, {}, "a.rating = 0"},
        {"rating at most 2: never the unrated", {{QPO_AT_MOST, 2, 0}}, {}, "a.rating BETWEEN 1 AND 2"},
        {"rating between 2 and 4", {{QPO_BETWEEN, 2, 4}}, {}, "a.rating BETWEEN 2 AND 4"},
        {"taken on or after day 300", {}, {{QPO_AT_LEAST, 300, 0}}, date + " >= 300"},
        {"taken between days 30 and 120", {}, {{QPO_BETWEEN, 30, 120}}, date + " BETWEEN 30 AND 120"},
        {"rating at least 3 within days 30 to 120",
         {{QPO_AT_LEAST, 3, 0}},
         {{QPO_BETWEEN, 30, 120}},
         "a.rating >= 3 AND " + date + " BETWEEN 30 AND 120"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CAdvancedSearchCriteria criteria;
        for (const Rating& r : c.rating)
        {
            // Add returns the new row's index or a negative number. The class of the property
            // depends on the tag, so the casts below also check that the rating gives a whole
            // number and the date a date.
            const int row = criteria.Add(data.get(), handler->GetTagField(CSearchProperty::kTagRating), false, nullptr);
            ASSERT_GE(row, 0);
            auto* rating = dynamic_cast<CIntSearchProperty*>(criteria.GetAt(size_t(row)));
            ASSERT_NE(rating, nullptr);
            ASSERT_TRUE(rating->SetOperator(r.oper));
            rating->low = r.low;
            rating->high = r.high;
        }
        for (const Dates& d : c.dates)
        {
            const int row = criteria.Add(data.get(), handler->GetTagField(dateTag), false, nullptr);
            ASSERT_GE(row, 0);
            auto* dates = dynamic_cast<CDateSearchProperty*>(criteria.GetAt(size_t(row)));
            ASSERT_NE(dates, nullptr);
            ASSERT_TRUE(dates->SetOperator(d.oper));
            dates->low = day(d.first);
            // One second before the next midnight. For days 30 to 120 the bounds are 31 January
            // 0:00:00 and 1 May 23:59:59. In the "on or after day 300" case the last day is 0, so
            // this bound lies before the lower one and must have no effect on the result.
            dates->high = day(d.last + 1) - COleDateTimeSpan(0, 0, 0, 1); // the last day's end
        }
        SearchUpdatedUT request;
        // Starts from a request without words, so only the criteria can narrow the result.
        BuildQuickSearch(QuickSearchInput{.flags = 0}, QuickSearchIds{}, request);
        ASSERT_TRUE(criteria.BuildQueryPhrases(request, nullptr));
        // There must be one phrase for each criterion. A criterion dropped on the way would widen
        // the search, and this shows it before the lists are compared.
        ASSERT_EQ(request.phrases.size(), c.rating.size() + c.dates.size());
        host->Notify(&request);
        const std::vector<std::string> ours = Listed(), theirs = SqlNames(c.where);
        EXPECT_FALSE(theirs.empty());
        std::vector<std::string> extra;
        // set_difference needs sorted input, which Listed and SqlNames both deliver. The extra
        // names serve the failure message only.
        std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(), std::back_inserter(extra));
        EXPECT_EQ(ours, theirs) << ours.size() << " listed, " << theirs.size() << " by SQL; first extra "
                                << (extra.empty() ? "" : extra.front());
    }
}

// The advanced search's other value kinds as the pane adds their phrases:
// a real (the file size) by its operators, yes and no, a text (the author)
// equal in any letter case, one of several words, holding a letter,
// exactly one, not equal; a list of several (the keywords), any or all of
// the items; a fraction of the EXIF side table by its operators. Each is
// then saved, and the saved search marked in the category tree lists the
// same assets.
TEST_F(ViewFilterPeer, eachAdvancedCriterionOfTheOtherKindsListsTheAssetsOfItsSqlQuery)
{
    const CSavedSearchFolder saved(SavedSearchFolderOptions{});
    CMetadataHandler* handler = data->GetMetadataHandler();
    ASSERT_NE(handler, nullptr);
    // One asset's size, for the equal and the not equal.
    const double known = AssetOf(7, int(folders.size()), int(categories.size())).size;
    // Asset 7 has size 1170.25, so the text is "1170.250000". Six decimals hold any quarter
    // exactly, so the SQL literal equals the stored size.
    const std::string knownText = std::to_string(known);
    using Set = std::function<bool(CSearchProperty&)>;
    // Returns a function that sets up a property later, once the loop has created it. It captures
    // by copy because it outlives this call. A false result means that the property is of another
    // class or refuses the operator.
    const auto real = [](typQueryPhraseOper oper, double low, double high = 0) -> Set {
        return [=](CSearchProperty& p) {
            auto* r = dynamic_cast<CDoubleSearchProperty*>(&p);
            if (!r || !r->SetOperator(oper))
                return false;
            r->low = low;
            r->high = high;
            return true;
        };
    };
    const auto yesNo = [](bool value) -> Set {
        return [=](CSearchProperty& p) {
            auto* b = dynamic_cast<CBooleanSearchProperty*>(&p);
            if (!b)
                return false;
            b->value = value ? TRUE : FALSE;
            return true;
        };
    };
    const auto text = [](typQueryPhraseOper oper, const char16_t* typed) -> Set {
        return [=](CSearchProperty& p) {
            auto* t = dynamic_cast<CStringSearchProperty*>(&p);
            if (!t || !t->SetOperator(oper))
                return false;
            t->text = typed;
            return true;
        };
    };
    // Takes keyword numbers as SQLite uses them and translates them to the list items' ids, which
    // are what the catalog compares.
    const auto list = [&](typQueryPhraseOper oper, std::vector<int> which) -> Set {
        return [=, this](CSearchProperty& p) {
            auto* l = dynamic_cast<CListSearchProperty*>(&p);
            if (!l || !l->SetOperator(oper))
                return false;
            for (const int k : which)
                l->items.push_back(DWORD(keywords[size_t(k)]));
            return true;
        };
    };
    // The upper fraction is set only for "between"; the other operators use the lower one alone.
    const auto fraction = [](typQueryPhraseOper oper, int lowTenths, int highTenths = 0) -> Set {
        return [=](CSearchProperty& p) {
            auto* f = dynamic_cast<CRationalSearchProperty*>(&p);
            return f && f->SetOperator(oper) && f->SetFraction(lowTenths, 10, FALSE) &&
                   (oper != QPO_BETWEEN || f->SetFraction(highTenths, 10, TRUE));
        };
    };
    // Left open so that a case can add the number and the closing bracket. Holding both keywords
    // needs two of these joined by AND, since each row of asset_keyword names a single keyword.
    const std::string tagged = "a.id IN (SELECT asset FROM asset_keyword WHERE keyword = ";
    struct Case
    {
        const char* what;
        int tag;
        Set set;
        std::string where;
    };
    // The texts are typed in other letter cases than the stored "Ann", "Bo" and "Cy", while the
    // SQL names the stored spelling. "Not equal" must also list the assets whose author is empty,
    // because in SQL an empty text differs from 'Ann'.
    const Case cases[] = {
        {"size equal to one asset's", kTagSize, real(QPO_EQUALS, known), "a.size = " + knownText},
        {"size not equal to it", kTagSize, real(QPO_NOT_EQUALS, known), "a.size <> " + knownText},
        {"size less than 1500", kTagSize, real(QPO_LESS, 1500), "a.size < 1500"},
        {"size at most 1500.25", kTagSize, real(QPO_AT_MOST, 1500.25), "a.size <= 1500.25"},
        {"size greater than 4500.5", kTagSize, real(QPO_GREATER, 4500.5), "a.size > 4500.5"},
        {"size at least 4500.5", kTagSize, real(QPO_AT_LEAST, 4500.5), "a.size >= 4500.5"},
        {"size between 2000 and 2500.75", kTagSize, real(QPO_BETWEEN, 2000, 2500.75), "a.size BETWEEN 2000 AND 2500.75"},
        {"read-only: yes", kTagReadOnly, yesNo(true), "a.readonly = 1"},
        {"read-only: no", kTagReadOnly, yesNo(false), "a.readonly = 0"},
        {"author equal in another case", kTagAuthor, text(QPO_EQUALS, u"aNN"), "a.author = 'Ann'"},
        {"author one of two words", kTagAuthor, text(QPO_ONE_OF, u"bo CY"), "a.author IN ('Bo', 'Cy')"},
        {"author holding a letter", kTagAuthor, text(QPO_CONTAINS, u"y"), "instr(upper(a.author), 'Y') > 0"},
        {"author exactly", kTagAuthor, text(QPO_EXACTLY_ONE, u"bo"), "a.author = 'Bo'"},
        {"author not equal", kTagAuthor, text(QPO_NOT_EQUALS, u"Ann"), "a.author <> 'Ann'"},
        {"keywords, one of two", kTagKeywords, list(QPO_ONE_OF, {0, 2}),
         "a.id IN (SELECT asset FROM asset_keyword WHERE keyword IN (0, 2))"},
        {"keywords, both of two", kTagKeywords, list(QPO_ALL_OF, {0, 1}), tagged + "0) AND " + tagged + "1)"},
        {"fraction equal to 28/10", kTagFraction, fraction(QPO_EQUALS, 28), "a.fraction = 2.8"},
        {"fraction not equal to 28/10", kTagFraction, fraction(QPO_NOT_EQUALS, 28), "a.fraction <> 2.8"},
        {"fraction less than 28/10", kTagFraction, fraction(QPO_LESS, 28), "a.fraction < 2.8"},
        {"fraction at most 28/10", kTagFraction, fraction(QPO_AT_MOST, 28), "a.fraction <= 2.8"},
        {"fraction greater than 56/10", kTagFraction, fraction(QPO_GREATER, 56), "a.fraction > 5.6"},
        {"fraction at least 56/10", kTagFraction, fraction(QPO_AT_LEAST, 56), "a.fraction >= 5.6"},
        {"fraction between 20/10 and 40/10", kTagFraction, fraction(QPO_BETWEEN, 20, 40),
         "a.fraction BETWEEN 2.0 AND 4.0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CAdvancedSearchCriteria criteria;
        const int row = criteria.Add(data.get(), handler->GetTagField(c.tag), false, nullptr);
        ASSERT_GE(row, 0);
        ASSERT_TRUE(c.set(*criteria.GetAt(size_t(row)))) << "the field's class and operator";
        SearchUpdatedUT request;
        BuildQuickSearch(QuickSearchInput{.flags = 0}, QuickSearchIds{}, request);
        ASSERT_TRUE(criteria.BuildQueryPhrases(request, nullptr));
        // A single criterion must give a single phrase, also for the kinds with several values
        // such as "between" or a list.
        ASSERT_EQ(request.phrases.size(), 1u);
        host->Notify(&request);
        const std::vector<std::string> ours = Listed(), theirs = SqlNames(c.where);
        EXPECT_FALSE(theirs.empty());
        std::vector<std::string> extra, missing;
        std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(), std::back_inserter(extra));
        std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(), std::back_inserter(missing));
        EXPECT_EQ(ours, theirs) << ours.size() << " listed, " << theirs.size() << " by SQL; first extra "
                                << (extra.empty() ? "" : extra.front()) << ", first missing "
                                << (missing.empty() ? "" : missing.front());

        // The same criterion now goes the other way round: it is turned into its saved form,
        // stored, and run by name. The result is held against the same SQL names, so a value lost
        // in saving shows up here.
        SavedSearch kept;
        std::unique_ptr<SavedSearchAdvBase> criterion = criteria.GetAt(size_t(row))->CreateSavedCriterion();
        ASSERT_NE(criterion, nullptr);
        kept.criteria.push_back(std::move(criterion));
        // Each case saves under the same name, so the new search has to replace the previous one.
        // If the old one stayed, the next case would list the wrong assets.
        ASSERT_TRUE(saved.Save(u"Other kinds", kept));
        CatalogScope scope;
        scope.savedSearches = {u"Other kinds"};
        ASSERT_TRUE(filter->BrowseCatalog(scope));
        EXPECT_EQ(Listed(), theirs) << "the saved search run from the category tree";
    }
}

// Saved searches (a quick, a basic and an advanced one) saved to the
// saved-search folder and marked in the category tree, alone, two of them
// any or all, and with the tree's own marks (a category, ratings): the
// multi-search lists exactly the assets of the SQL query.
TEST_F(ViewFilterPeer, savedSearchesMarkedInTheCategoryTreeListTheAssetsOfTheirSqlQuery)
{
    const CSavedSearchFolder saved(SavedSearchFolderOptions{});
    SavedSearch harbour;
    harbour.words = {u"harbour"};
    harbour.quickFlags = kQuickGroup19;
    ASSERT_TRUE(saved.Save(u"Harbour", harbour));
    SavedSearch castles;
    castles.words = {u"castle"};
    castles.quickFlags = kQuickGroup19;
    castles.scope = 1;
    // The fast choice on: the catalog holds the folder already (the
    // pre-scan of a folder it does not hold is the program tests').
    castles.basicOptions = kBasicFolderEntry | kBasicFastSearch;
    castles.folders = {W(folder.Path("photos/Year 2011"))};
    ASSERT_TRUE(saved.Save(u"Castles of 2011", castles));
    SavedSearch rated;
    // The saved form of the criterion "rating at least 3", built by hand here instead of being
    // taken from a property of the advanced search.
    auto atLeast = std::make_unique<SavedUnsignedCriterion>(CSearchProperty::kTagRating, QPO_AT_LEAST, kSavedUnsigned);
    atLeast->values = {3};
    rated.criteria.push_back(std::move(atLeast));
    ASSERT_TRUE(saved.Save(u"Rated 3 and up", rated));

    const INT64 year = folderPaths.at("Year 2011");
    // The year with its children and grandchildren, in brackets so that it can follow an AND.
    const std::string inYear = "(a.folder = " + std::to_string(year) +
                               " OR a.folder IN (SELECT id FROM folder WHERE parent = " + std::to_string(year) +
                               " OR parent IN (SELECT id FROM folder WHERE parent = " + std::to_string(year) + ")))";
    const std::string words = "a.caption LIKE '%harbour%'", rating = "a.rating >= 3";
    // Subject 1.1. This test leaves the category options as they are, and with a single leaf
    // marked neither sub-categories nor matching all can change the result.
    const int leaf = kGroups + 4;
    struct Case
    {
        const char* what;
        std::vector<std::u16string> names;
        bool all;
        std::vector<int> categories, ratings;
        std::string where;
    };
    // Marks in the tree narrow what the saved searches find. That is why the case with a category
    // puts the two searches in brackets: AND binds tighter than OR in SQL, and without them the
    // rating would escape the category.
    const Case cases[] = {
        {"a quick search", {u"Harbour"}, false, {}, {}, words},
        {"a basic search in a folder tree", {u"Castles of 2011"}, false, {}, {}, "a.caption LIKE '%castle%' AND " + inYear},
        {"an advanced search", {u"Rated 3 and up"}, false, {}, {}, rating},
        {"two of them, any", {u"Harbour", u"Rated 3 and up"}, false, {}, {}, words + " OR " + rating},
        {"two of them, all", {u"Harbour", u"Rated 3 and up"}, true, {}, {}, words + " AND " + rating},
        {"with a category marked", {u"Harbour", u"Rated 3 and up"}, false, {leaf}, {},
         InCategory(leaf, false) + " AND (" + words + " OR " + rating + ")"},
        {"with ratings marked", {u"Harbour"}, false, {}, {4, 5}, words + " AND a.rating IN (4, 5)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CatalogScope scope;
        scope.savedSearches = c.names;
        // This governs only how the saved searches combine with each other; the categories and
        // ratings are joined to their result with AND in either case.
        scope.savedSearchesMatchAll = c.all;
        for (const int category : c.categories)
            scope.categoryIds.push_back(categories[size_t(category)]);
        scope.ratings = c.ratings;
        ASSERT_TRUE(filter->BrowseCatalog(scope));
        // A scope that holds saved searches must leave the filter in search mode, although the
        // request came in as a catalog browse.
        EXPECT_EQ(filter->GetMode(), CViewFilter::kModeSearch);
        const std::vector<std::string> ours = Listed(), theirs = SqlNames(c.where);
        EXPECT_FALSE(theirs.empty());
        EXPECT_EQ(ours, theirs) << ours.size() << " listed, " << theirs.size() << " by SQL";
    }
}
} // namespace viewfilterpeertest
