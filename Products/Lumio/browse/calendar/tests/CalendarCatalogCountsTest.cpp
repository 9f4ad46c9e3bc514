// The date-count cache over a real catalog made by the test (pictures
// dated over seven years, 29 February 2008, a day with a picture in each
// hour): every level's answers for the spans the views ask equal
// sqlite3's GROUP BY of strftime over the same dates, asset for asset.
#include "Products/Lumio/browse/calendar/CalendarCache.h"

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/AssetTable.h"
#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/Protocols.h"
#include "Common/catalog/Records.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/UpdateNotif.h"
#include "Common/catalog/tests/VolumeCatalog.h"
#include "Common/items/DataManagerHost.h"
#include "Platform/win32/Utf.h"

#include "CalendarTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace calendar_catalog_counts_test
{
namespace fs = std::filesystem;
using calendartest::Text;
// A new catalog's file type of files of no known kind.
constexpr INT64 kOtherFileType = 2;

// One entry of the list both sides count from: SetUp writes it to the catalog and Grouped writes
// it to sqlite3's table, so a difference in the answers can't come from different data.
struct Dated
{
    std::string name;
    SYSTEMTIME when;
    bool picture = true; // a JPEG, else a file of no known kind
    bool hidden = false;
};

// SYSTEMTIME is filled by position: year, month, day of the week (left 0), day, hour, minute,
// second, millisecond. Seconds stay 0 because Grouped writes ":00" for the same date.
SYSTEMTIME When(int y, int mo, int d, int h, int mi)
{
    return SYSTEMTIME{WORD(y), WORD(mo), 0, WORD(d), WORD(h), WORD(mi), 0, 0};
}

// The catalog is built anew for each test. The pool, the operations and the manager are held here
// but linked by raw pointers, so their order of making and freeing matters.
class CalendarCatalogCounts : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time in folders of their own; the
        // removal that follows clears what an earlier process with that id left behind.
        root = fs::temp_directory_path() / ("calendar-counts-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "photos");
        // Seven years, two on 29 February 2008, one in each hour of 14 July 2006.
        int n = 0;
        // The counter n also numbers the .txt files below, so names stay unique. They have to be,
        // since ids is keyed by name.
        const auto add = [&](SYSTEMTIME t) { pictures.push_back({"p" + std::to_string(n++) + ".jpg", t}); };
        // The step depends on the year: 2003 % 3 is 2, so 2003 gets months 1, 4, 7 and 10; 2004
        // gets all twelve; 2005 gets the six odd ones. The day is 1 plus a remainder of 28, so it
        // lies in 1 to 28 and exists in every month. January 2003 gives 1 + 2010 % 28 = 23, at
        // hour 5.
        for (int year = 2003; year <= 2009; ++year)
            for (int month = 1; month <= 12; month += (year % 3) + 1)
                add(When(year, month, 1 + (month * 7 + year) % 28, (month * 5) % 24, 10));
        // The loop above gives 2008 odd months only, so these two are the only visible pictures of
        // that February. The one at 23:59 checks that a span reaches to the end of its last day.
        add(When(2008, 2, 29, 9, 0));
        add(When(2008, 2, 29, 23, 59));
        for (int hour = 0; hour < 24; ++hour)
            add(When(2006, 7, 14, hour, 30));
        // Hidden pictures and files of no known kind, some on days with pictures.
        for (const SYSTEMTIME& t : {When(2008, 2, 29, 12, 0), When(2006, 7, 14, 3, 10), When(2005, 11, 2, 8, 0)})
        {
            // add appends, so back() is the picture just added. Hour 03 of 14 July 2006 then holds
            // two pictures, one of them hidden: it counts 1 or 2 depending on the hidden option.
            add(t);
            pictures.back().hidden = true;
        }
        for (const SYSTEMTIME& t : {When(2008, 2, 29, 9, 30), When(2006, 7, 14, 22, 0), When(2009, 1, 30, 16, 0)})
        {
            // Not hidden, so these count only when every file is shown. Hour 22 of 14 July 2006
            // has one picture and one of these.
            pictures.push_back({"n" + std::to_string(n++) + ".txt", t, /*picture=*/false});
        }
        const std::u16string catalogPath = win32::Utf8ToUtf16((root / "catalog").string());
        {
            // The block ends the life of this writing connection before the manager opens the same
            // catalog.
            CDBConnectionCore core;
            const INT64 folder =
                cattest::MakeVolumeCatalog(catalogPath, {{win32::Utf8ToUtf16((root / "photos").string())}}, core);
            ASSERT_GT(folder, 0);
            const INT64 jpeg = calendartest::AddPictureFileType(core.GetTableManager());
            ASSERT_GT(jpeg, 0);
            for (const Dated& p : pictures)
            {
                // The content is no image. What makes a file a picture here is the FILE_TP_ID
                // written to its record.
                std::ofstream(root / "photos" / p.name) << "x";
                CDBAssetRec record;
                record.FOLDER_ID = folder;
                record.FILE_TP_ID = p.picture ? jpeg : kOtherFileType;
                record.NAME = CString(win32::Utf8ToUtf16(p.name).c_str());
                record.EXIFDATE.FromSystemTime(p.when);
                record.ISHIDDEN = p.hidden ? 1 : 0;
                // The mask names the five fields filled above; keep the two in step when a field
                // is added.
                record.writeMask[0] =
                    ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME | ASSET_EXIFDATE | ASSET_ISHIDDEN;
                ASSERT_EQ(core.GetTableManager()->GetAssetTable()->AddRecord(record), DB_OK) << p.name;
                // The id is known only after AddRecord. Grouped needs it, since the answers are
                // compared by asset id and not just by number.
                ids[p.name] = record.ASSET_ID;
            }
        }
        // The host struct is a member because its address is handed over here and stays in use
        // until TearDown passes nullptr.
        host.connectNotifications = [] { return 1; };
        SetDataManagerHostCallbacks(&host);
        pool = std::make_unique<CDBConnectionPool>(CDBConnectionPoolOptions{.shutdownPauses = 0});
        operations = std::make_unique<CLocalProtocols>(pool.get());
        manager = std::make_unique<CCatalogDataManager>(
            CatalogDataManagerOptions{.catalogPath = catalogPath.c_str(), .operationSet = operations.get()});
        manager->Initialize();
        ASSERT_EQ(manager->OpenCatalog(), 1);
        ASSERT_NE(manager->GetCatalogAccess(), nullptr);
    }
    void TearDown() override
    {
        // Freed in the reverse order of making: the manager points to the operations, and they
        // point to the pool.
        manager.reset();
        operations.reset();
        pool.reset();
        SetDataManagerHostCallbacks(nullptr);
        // The queue is one instance for the whole process, so without the reset notices of this
        // test could reach the next.
        CDBUpdateNotifQueue::Instance().Reset();
        fs::remove_all(root);
    }
    // sqlite3's answer: "unit count id,id,..." per group, by strftime, of
    // the rows `where` keeps (columns picture and hidden, 0 or 1).
    std::vector<std::string> Grouped(const char* format, const std::string& from, const std::string& to,
                                     const std::string& where)
    {
        std::string sql = "CREATE TABLE a(id INTEGER, d TEXT, picture INTEGER, hidden INTEGER);";
        for (const Dated& p : pictures)
        {
            char row[160];
            // Dates written as year, month, day, time with leading zeros sort as text in time
            // order, so BETWEEN can compare them as strings, both ends included.
            snprintf(row, sizeof row, "INSERT INTO a VALUES(%lld,'%04d-%02d-%02d %02d:%02d:00',%d,%d);",
                     static_cast<long long>(ids[p.name]), p.when.wYear, p.when.wMonth, p.when.wDay, p.when.wHour,
                     p.when.wMinute, p.picture ? 1 : 0, p.hidden ? 1 : 0);
            sql += row;
        }
        // The inner SELECT orders by id because Answers sorts its ids too. The parentheses around
        // `where` keep a condition with OR from escaping the date range.
        sql += std::string("SELECT u || ' ' || n || ' ' || ids FROM (SELECT u, count(*) AS n, group_concat(id) AS ids ") +
               "FROM (SELECT strftime('" + format + "', d) AS u, id FROM a WHERE d BETWEEN '" + from + "' AND '" + to +
               "' AND (" + where + ") ORDER BY id) GROUP BY u) ORDER BY u;";
        const fs::path script = root / "group.sql";
        // The unnamed stream is destroyed at the end of this statement, so the script is flushed
        // and closed before the shell reads it.
        std::ofstream(script) << sql;
        std::vector<std::string> lines;
        FILE* out = popen(("/usr/bin/sqlite3 :memory: < " + script.string()).c_str(), "r");
        // fgets would split a longer line into two entries. The largest group, July 2006 with
        // every file shown, has 27 ids and fits easily.
        char line[4096];
        while (out && fgets(line, sizeof line, out))
        {
            std::string text(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            lines.push_back(text);
        }
        if (out)
            pclose(out);
        return lines;
    }

    fs::path root;
    std::vector<Dated> pictures;
    std::map<std::string, INT64> ids;
    DataManagerHostCallbacks host{};
    std::unique_ptr<CDBConnectionPool> pool;
    std::unique_ptr<CLocalProtocols> operations;
    std::unique_ptr<CCatalogDataManager> manager;
};

// The answers heard, in the same form as sqlite3's.
struct Answers : Observer
{
    // Called on the cache's worker, and heard has no lock, so the test reads or clears it only
    // while the worker is idle.
    int Update(Observable*, UpdateType* what) override
    {
        auto* set = dynamic_cast<CalendarDateCountSetUT*>(what);
        if (!set)
            return 0;
        std::vector<std::string> lines;
        for (int i = 0; i < set->count; ++i)
        {
            const CDBDateCountRec& record = set->records[i];
            CalendarTime day;
            CalendarTimeFromFileTime(record.Day, day);
            char unit[32];
            // The text of the unit must match the strftime format of the case: "2006-07" for
            // months, "2006-07-14" for days, "2006-07-14 03" for hours.
            if (set->kind == kCalendarMonthCounts)
                snprintf(unit, sizeof unit, "%04d-%02d", day.year, day.month);
            else if (set->kind == kCalendarDayCounts)
                snprintf(unit, sizeof unit, "%04d-%02d-%02d", day.year, day.month, day.day);
            else
                snprintf(unit, sizeof unit, "%04d-%02d-%02d %02d", day.year, day.month, day.day, day.hour);
            std::vector<INT64> assets = record.AssetIDs.Ids();
            // The order of ids within a record is not part of what is tested.
            std::sort(assets.begin(), assets.end());
            std::string line = std::string(unit) + " " + std::to_string(assets.size()) + " ";
            for (size_t k = 0; k < assets.size(); ++k)
                line += (k ? "," : "") + std::to_string(assets[k]);
            lines.push_back(line);
        }
        heard.push_back(lines);
        return 1;
    }
    std::vector<std::vector<std::string>> heard;
};

// Whole lists are compared, so the order of the units counts, and a unit without assets must be
// absent rather than present with 0.
TEST_F(CalendarCatalogCounts, answerEveryLevelAsSqliteGroupsTheSameDates)
{
    // What counts: the calendar's own choice (pictures and media) or the
    // file list's filters, hidden files shown or not.
    struct Options
    {
        const char* what;
        int useFileListFilters;
        CalendarShownFiles shown;
        const char* where; // sqlite3's rows
    };
    // For 29 February 2008 the six rows give 2, 3, 4, 3, 2 and 0 files. The last is "0" because
    // the test adds no archives.
    const Options options[] = {
        {"pictures and media, hidden left out", 0, {}, "picture = 1 AND hidden = 0"},
        {"pictures and media, hidden shown", 0, {.hidden = 1}, "picture = 1"},
        {"every file shown, hidden shown", 1, {.all = 1, .hidden = 1}, "1"},
        {"every file shown, hidden left out", 1, {.all = 1}, "hidden = 0"},
        {"images shown alone", 1, {.images = 1}, "picture = 1 AND hidden = 0"},
        {"archives shown alone", 1, {.archives = 1}, "0"},
    };
    struct Case
    {
        const char* what;
        CalendarTime start, end;
        int level;
        const char* format;
    };
    // Level 0 answers in months, 1 in days, 2 in hours; the format has to name the same unit.
    const Case cases[] = {
        {"the year view: months of 2003-2009", {2003, 1, 1, 0, 0, 0}, {2009, 12, 31, 23, 59, 59}, 0, "%Y-%m"},
        {"a month view: days of 2008", {2008, 1, 1, 0, 0, 0}, {2008, 12, 31, 23, 59, 59}, 1, "%Y-%m-%d"},
        {"February 2008 alone", {2008, 2, 1, 0, 0, 0}, {2008, 2, 29, 23, 59, 59}, 1, "%Y-%m-%d"},
        {"the day view: hours of 14 July 2006", {2006, 7, 14, 0, 0, 0}, {2006, 7, 14, 23, 59, 59}, 2, "%Y-%m-%d %H"},
        {"the day view: 29 February 2008", {2008, 2, 29, 0, 0, 0}, {2008, 2, 29, 23, 59, 59}, 2, "%Y-%m-%d %H"},
    };
    // Each option gets its own source and cache, so no answer kept under other filters can be
    // returned.
    for (const Options& o : options)
    {
        SCOPED_TRACE(o.what);
        std::unique_ptr<CalendarCountSource> source =
            MakeCatalogCountSource({.data = manager.get(), .withoutHost = o.shown});
        Answers answers;
        CCalendarCache cache({.source = source.get()});
        cache.SetCountOptions(/*dateTag=*/76, o.useFileListFilters);
        cache.Attach(&answers);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            answers.heard.clear();
            ASSERT_TRUE(cache.RequestDateCounts(c.start, c.end, c.level));
            cache.WaitUntilIdle();
            // Stops here on failure, since heard[0] is read next.
            ASSERT_EQ(answers.heard.size(), 1u);
            const std::vector<std::string> expected = Grouped(c.format, Text(c.start), Text(c.end), o.where);
            EXPECT_EQ(answers.heard[0], expected);
        }
        cache.Detach(&answers);
    }
}
} // namespace calendar_catalog_counts_test
