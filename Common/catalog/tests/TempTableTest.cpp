// Temporary work tables and the date-range filter.
#include "CatalogTestSupport.h"

#include "Common/catalog/DateRangeFilter.h"
#include "Common/catalog/ConfigTable.h"
#include "Common/catalog/TempTables.h"
#include "Platform/win32/Time.h"
#include "Platform/xbase/Data4.h"
#include "Platform/xbase/Index4.h"
#include "Platform/xbase/Relate4.h"

#include <algorithm>
#include <set>

namespace temp_table_test {

using namespace cattest;

namespace
{
class WorkTables : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        CreateCatalog("cat");
        ASSERT_EQ(core.Connect(Widen(Folder("cat")).GetString(), 0), DB_OK);
    }
    static std::vector<INT64> Walk(CDBTempIDTable& ids)
    {
        std::vector<INT64> out;
        ids.SelectTag("TEMPID_TAG");
        for (int rc = d4top(ids.GetData()); rc == r4success; rc = d4skip(ids.GetData(), 1))
            out.push_back(ids.GetInt64("TEMPID"));
        return out;
    }
    CDBConnectionCore core;
};

FILETIME Time(int y, int m, int d, int h = 0)
{
    SYSTEMTIME st{};
    st.wYear = WORD(y), st.wMonth = WORD(m), st.wDay = WORD(d), st.wHour = WORD(h);
    FILETIME ft{};
    ::SystemTimeToFileTime(&st, &ft);
    return ft;
}
} // namespace

TEST_F(WorkTables, keepEachIdOnceInOrderAndForgetRemovedOnes)
{
    CDBTempIDTable ids(&core);
    ASSERT_EQ(ids.Create(), DB_OK);
    const std::string file = d4fileName(ids.GetData());
    EXPECT_EQ(file.find(Folder("cat")), std::string::npos) << "never in the catalog folder";
    CDBIDVector vector;
    vector.Add(5), vector.Add(3), vector.Add(5);
    ASSERT_EQ(ids.AddIDs(vector), DB_OK);
    EXPECT_EQ(d4recCount(ids.GetData()), 2);
    EXPECT_EQ(Walk(ids), (std::vector<INT64>{3, 5}));
    EXPECT_EQ(ids.RemoveID(7), DB_NOT_FOUND);
    ASSERT_EQ(ids.RemoveID(3), DB_OK);
    int found = 1;
    ASSERT_EQ(ids.Contains(3, found), DB_OK);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(Walk(ids), (std::vector<INT64>{5}));
    // A relation against the set sees only the live IDs.
    CDBTempIDTable master(&core);
    ASSERT_EQ(master.Create(), DB_OK);
    const INT64 all[] = {3, 4, 5};
    ASSERT_EQ(master.AddIDArray(all, 3), DB_OK);
    RELATE4* top = relate4init(master.GetData());
    RELATE4* slave = relate4createSlave(top, ids.GetData(), "TEMPID", ids.GetTag("TEMPID_TAG"));
    relate4errorAction(slave, relate4skipRec);
    std::vector<INT64> joined;
    for (int rc = relate4top(top); rc == r4success; rc = relate4skip(top, 1))
        joined.push_back(master.GetInt64("TEMPID"));
    relate4free(top, 0);
    EXPECT_EQ(joined, (std::vector<INT64>{5}));
    ASSERT_EQ(ids.Clear(), DB_OK);
    const INT64 one = 9;
    ASSERT_EQ(ids.AddIDArray(&one, 1), DB_OK);
    EXPECT_EQ(d4recCount(ids.GetData()), 1);
    EXPECT_EQ(ids.Open(0), DB_NOT_SUPPORTED);
    ids.Close();
    master.Close();
    // The connection may keep the emptied tables for its next ones; their
    // files go with the connection, which every table closes before.
    core.Disconnect();
    EXPECT_FALSE(std::filesystem::exists(file));
}

// A closed work table is emptied and kept for the next one like it on the
// same connection: a table never sees the rows of another, whether both are
// open on one connection, one follows the other, or they belong to two
// connections; nothing stays once the connections end.
TEST_F(WorkTables, keptForTheNextOneEmptyAndPrivateToTheirConnection)
{
    CDBConnectionCore other;
    ASSERT_EQ(other.Connect(Widen(Folder("cat")).GetString(), 0), DB_OK);
    std::set<std::string> files;
    const auto make = [&](CDBConnectionCore& on, std::vector<INT64> rows) {
        auto table = std::make_unique<CDBTempIDTable>(&on);
        EXPECT_EQ(table->Create(), DB_OK);
        if (!table->GetData())
            return table;
        files.insert(d4fileName(table->GetData()));
        EXPECT_TRUE(Walk(*table).empty()) << "a new work table is empty";
        EXPECT_EQ(d4recCount(table->GetData()), 0);
        EXPECT_EQ(table->AddIDArray(rows.data(), int(rows.size())), DB_OK);
        return table;
    };
    for (int round = 0; round < 3; ++round)
    {
        std::vector<INT64> mine, beside, theirs;
        for (INT64 id = 1; id <= 40; ++id)
            (id % 3 == 0 ? mine : id % 3 == 1 ? beside : theirs).push_back(id * 10 + round);
        auto first = make(core, mine);
        auto second = make(core, beside);
        auto elsewhere = make(other, theirs);
        ASSERT_TRUE(first->GetData() && second->GetData() && elsewhere->GetData());
        EXPECT_NE(first->GetData(), second->GetData());
        EXPECT_NE(std::string(d4fileName(first->GetData())), d4fileName(elsewhere->GetData()));
        EXPECT_EQ(Walk(*first), mine);
        EXPECT_EQ(Walk(*second), beside);
        EXPECT_EQ(Walk(*elsewhere), theirs);
        int found = 1;
        ASSERT_EQ(first->Contains(beside.front(), found), DB_OK);
        EXPECT_EQ(found, 0);
        ASSERT_EQ(elsewhere->Contains(mine.front(), found), DB_OK);
        EXPECT_EQ(found, 0);
        // A relation against a table that was kept sees only its new rows.
        CDBTempIDTable all(&core);
        ASSERT_EQ(all.Create(), DB_OK);
        std::vector<INT64> every(mine);
        every.insert(every.end(), beside.begin(), beside.end());
        ASSERT_EQ(all.AddIDArray(every.data(), int(every.size())), DB_OK);
        RELATE4* top = relate4init(all.GetData());
        RELATE4* slave = relate4createSlave(top, first->GetData(), "TEMPID", first->GetTag("TEMPID_TAG"));
        relate4errorAction(slave, relate4skipRec);
        std::vector<INT64> joined;
        for (int rc = relate4top(top); rc == r4success; rc = relate4skip(top, 1))
            joined.push_back(all.GetInt64("TEMPID"));
        relate4free(top, 0);
        std::sort(joined.begin(), joined.end());
        EXPECT_EQ(joined, mine) << "round " << round;
    }
    EXPECT_LE(files.size(), 8u) << "the tables of one round serve the next";
    core.Disconnect();
    other.Disconnect();
    for (const std::string& file : files)
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
}

TEST_F(WorkTables, matchAllOrAnyItemCountingEachItemOnce)
{
    CDBTempLVITableMap map;
    EXPECT_TRUE(map.AllMatched()) << "no tables: true";
    auto* all = new CDBTempLVITable(&core);
    auto* any = new CDBTempLVITable(&core);
    ASSERT_EQ(all->Create(), DB_OK);
    ASSERT_EQ(any->Create(), DB_OK);
    all->SetMatchMode(CDBTempLVITable::MATCH_ALL);
    const INT64 items[] = {11, 12, 13};
    ASSERT_EQ(all->AddPairArray(1, items, 3), DB_OK);
    ASSERT_EQ(all->AddPair(1, 12), DB_OK);
    EXPECT_EQ(all->RowCount(), 3);
    ASSERT_EQ(any->AddPair(2, 20), DB_OK);
    ASSERT_TRUE(map.Add(all));
    ASSERT_TRUE(map.Add(any));
    auto countRow = [&](CDBTempLVITable* table, INT64 item) {
        int found = 0;
        ASSERT_EQ(table->Contains(table == all ? 1 : 2, item, found), DB_OK);
        ASSERT_EQ(found, 1);
        map.CountMatches();
    };
    map.ResetCounts();
    // The same item met twice (as a relation repeats rows) counts once.
    countRow(all, 11);
    countRow(all, 11);
    countRow(any, 20);
    countRow(all, 12);
    EXPECT_FALSE(map.AllMatched()) << "13 is missing";
    countRow(all, 13);
    EXPECT_TRUE(map.AllMatched());
}

TEST_F(WorkTables, findPathsExactly)
{
    CDBTempPathAssetIDTable paths(&core);
    ASSERT_EQ(paths.Create(), DB_OK);
    ASSERT_EQ(paths.AddPath(7, u"/Pictures/IMG_1.JPG"), DB_OK);
    INT64 id = 0;
    EXPECT_EQ(paths.FindPath(u"/Pictures/IMG_1.JPG", id), DB_OK);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(paths.FindPath(u"/pictures/img_1.jpg", id), DB_NOT_FOUND);
    EXPECT_EQ(paths.FindPath(u"/Pictures/IMG_1", id), DB_NOT_FOUND);
    const std::u16string longPath(300, u'x');
    ASSERT_EQ(paths.AddPath(8, longPath.c_str()), DB_OK);
    EXPECT_EQ(paths.FindPath(longPath.c_str(), id), DB_NOT_FOUND);
}

TEST(ADateRangeFilter, writesTheBoundsItHas)
{
    std::string filter = "old";
    MakeDateRangeFilter("VORDATE", Time(2009, 3, 5, 10), FILETIME{}, filter);
    EXPECT_EQ(filter, "VORDATE >= DATETIME( 2009, 3, 5, 10, 0, 0, 0)");
    MakeDateRangeFilter("VORDATE", FILETIME{}, Time(2010, 1, 2), filter);
    EXPECT_EQ(filter, "(VORDATE > DATETIME( 1000, 1, 1, 0, 0, 0, 0) .AND. VORDATE <= DATETIME( 2010, 1, 2, 0, 0, 0, 0))");
    MakeDateRangeFilter("VORDATE", Time(2009, 3, 5), Time(2010, 1, 2), filter);
    EXPECT_EQ(filter, "(VORDATE >= DATETIME( 2009, 3, 5, 0, 0, 0, 0) .AND. VORDATE <= DATETIME( 2010, 1, 2, 0, 0, 0, 0))");
    MakeDateRangeFilter("VORDATE", FILETIME{}, FILETIME{}, filter);
    EXPECT_EQ(filter, "");
}

TEST_F(WorkTables, filterRowsThroughTheEngine)
{
    // The filter's text is an expression the engine runs over a date column.
    std::string filter;
    MakeDateRangeFilter("BKUP_N_DT", Time(2000, 1, 1), Time(3000, 1, 1), filter);
    CDBQuery query(core.GetTableManager()->GetConfigTable()->GetData());
    ASSERT_EQ(query.SetFilter(filter), r4success);
    EXPECT_EQ(query.Top(), r4success) << "the configuration's reminder date lies in the range";
    MakeDateRangeFilter("BKUP_N_DT", Time(2000, 1, 1), Time(2001, 1, 1), filter);
    ASSERT_EQ(query.SetFilter(filter), r4success);
    EXPECT_EQ(query.Top(), r4eof);
}

} // namespace temp_table_test
