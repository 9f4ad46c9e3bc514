// The Asset table's lookups and lists: long names, folder entries, the date
// queries, ratings, tagged rows, distinct values, bulk type changes.
#include "CatalogTestSupport.h"

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/FileTypeTables.h"
#include "Common/catalog/SubTable.h"
#include "Platform/win32/Time.h"
#include "Platform/xbase/Data4.h"

namespace asset_lookup_test {

using namespace cattest;

namespace
{

FILETIME Day(int year, int month, int day, int hour = 12)
{
    SYSTEMTIME st{};
    st.wYear = WORD(year);
    st.wMonth = WORD(month);
    st.wDay = WORD(day);
    st.wHour = WORD(hour);
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

std::string Text(const FILETIME& time)
{
    std::string text;
    FormatDateTime(time, text);
    return text.substr(0, 10);
}
} // namespace

class AssetLookups : public PhotosCatalogTest
{
protected:
    INT64 Dated(const CString& name, const FILETIME& when, BYTE online = 0)
    {
        return MustAdd(name, [&](CDBAssetRec& r) {
            r.FTMODIFIED = when;
            r.VORONLINE = online;
            r.writeMask[0] |= ASSET_FTMODIFIED;
            r.writeMask[1] |= online ? DWORD(ASSET2_VORONLINE) : DWORD(0);
        });
    }
    // Writes a column of the row directly (values no writer of ours stores).
    void Poke(INT64 id, const char* column, int value)
    {
        ASSERT_EQ(Table()->SeekLiveID(id), DB_OK);
        ASSERT_EQ(Table()->LockRecord(d4recNo(Table()->GetData())), DB_OK);
        Table()->SetInt(column, value);
        ASSERT_EQ(Table()->WriteCurrentRecord(), DB_OK);
        ASSERT_EQ(Table()->UnlockTable(DB_OK), DB_OK);
    }
};

TEST_F(AssetLookups, findLongNamesOnlyByTheirWholeName)
{
    const std::string stem(250, 'n');
    const INT64 first = MustAdd(Widen(stem + "1.jpg"));
    const INT64 second = MustAdd(Widen(stem + "2.jpg"));
    struct Case
    {
        std::string name;
        INT64 expected;
    } cases[] = {{stem + "1.jpg", first}, {stem + "2.jpg", second}, {stem + "3.jpg", 0}, {stem, 0}};
    for (const Case& c : cases)
    {
        INT64 found = 0;
        EXPECT_EQ(Table()->FindAssetByFolderAndName(folder, Widen(c.name), found), c.expected ? DB_OK : DB_NOT_FOUND);
        EXPECT_EQ(found, c.expected);
    }
    CDBIDVector byName;
    ASSERT_EQ(Table()->GetAssetIDsByName(Widen(std::string(20, 'N')), byName), DB_OK);
    EXPECT_EQ(byName.GetCount(), 2);
}

TEST_F(AssetLookups, countDatesByPeriodAndStepFromDateToDate)
{
    const INT64 a = Dated(u"a", Day(2009, 3, 3));
    const INT64 b = Dated(u"b", Day(2009, 3, 20));
    const INT64 c = Dated(u"c", Day(2009, 4, 2));
    const INT64 c2 = Dated(u"c2", Day(2009, 4, 2));
    const INT64 online = Dated(u"online", Day(2009, 4, 2, 15), 1);
    Dated(u"later", Day(2010, 1, 1));
    CDBAssetTable::DateFilter filter;
    filter.column = "FTMODIFIED";

    CDBDateCountMap months;
    ASSERT_EQ(Table()->GetDateCount(filter, Day(2009, 1, 1), Day(2009, 12, 31), 1, months), DB_OK);
    ASSERT_EQ(months.GetCount(), 2);
    EXPECT_EQ(Text(months.Items()[0]->Day), "2009030312");
    EXPECT_EQ(months.Items()[0]->AssetIDs.Ids(), (std::vector<INT64>{a, b}));
    EXPECT_EQ(months.Items()[1]->AssetIDs.Ids(), (std::vector<INT64>{c, c2}));

    // The online asset is counted by no period but listed with its day.
    CDBIDVector onDay;
    ASSERT_EQ(Table()->GetAssetsOnDate(filter, Day(2009, 4, 2, 0), onDay), DB_OK);
    EXPECT_EQ(onDay.Ids(), (std::vector<INT64>{c, c2, online}));

    FILETIME next{}, previous{};
    ASSERT_EQ(Table()->GetNextDate(filter, Day(2009, 3, 20), next), DB_OK);
    EXPECT_EQ(Text(next), "2009040212");
    ASSERT_EQ(Table()->GetNextDate(filter, Day(2009, 4, 2), next), DB_OK);
    EXPECT_EQ(Text(next), "2010010112");
    EXPECT_EQ(Table()->GetNextDate(filter, Day(2010, 1, 1), next), DB_NOT_FOUND);
    ASSERT_EQ(Table()->GetPreviousDate(filter, Day(2009, 4, 2), previous), DB_OK);
    EXPECT_EQ(Text(previous), "2009032012");
    EXPECT_EQ(Table()->GetPreviousDate(filter, Day(2009, 3, 3), previous), DB_NOT_FOUND);

    FILETIME first{}, last{};
    ASSERT_EQ(Table()->GetDateRange(filter, Day(2009, 3, 10), Day(2009, 12, 1), first, last), DB_OK);
    EXPECT_EQ(Text(first), "2009032012");
    EXPECT_EQ(Text(last), "2009040212");
    // Only assets on the from-date itself: no range.
    EXPECT_EQ(Table()->GetDateRange(filter, Day(2010, 1, 1), Day(2010, 6, 1), first, last), DB_NOT_FOUND);
    // A flag column hides its rows.
    Poke(b, "ISHIDDEN", 1);
    filter.flagColumn = "ISHIDDEN";
    CDBDateCountMap shown;
    ASSERT_EQ(Table()->GetDateCount(filter, Day(2009, 1, 1), Day(2009, 12, 31), 1, shown), DB_OK);
    EXPECT_EQ(shown.Items()[0]->AssetIDs.Ids(), std::vector<INT64>{a});
    EXPECT_EQ(Table()->SeekDate("FTMODIFIED", FILETIME{DWORD(0), DWORD(0xFFFFFFFF)}), DB_DATE_RANGE);
}

TEST_F(AssetLookups, expandFolderEntriesIntoEverythingBelowThem)
{
    int created = 0;
    INT64 trip = 0, day = 0;
    ASSERT_EQ(manager->GetFolderTable()->GetFolderByPath(root, u"Photos/Trip/Day 1", 1, 0, created, day, Table()),
              DB_OK);
    INT64 entry = 0;
    ASSERT_EQ(Table()->FindAssetByFolderAndName(folder, u"Trip", entry), DB_OK);
    CDBFolderRec dayRecord;
    dayRecord.FOLDER_ID = day;
    ASSERT_EQ(manager->GetFolderTable()->GetRecord(dayRecord), DB_OK);
    trip = dayRecord.PRNT_ID;
    const INT64 inTrip = MustAdd(u"t.jpg", {}, trip);
    const INT64 inDay = MustAdd(u"d.jpg", {}, day);
    INT64 dayEntry = 0;
    ASSERT_EQ(Table()->FindAssetByFolderAndName(trip, u"Day 1", dayEntry), DB_OK);
    const INT64 outside = MustAdd(u"o.jpg");
    const INT64 chosen[] = {entry, outside, entry};
    CDBIDVector out;
    ASSERT_EQ(Table()->ExpandAssetIDArray(chosen, 3, out), DB_OK);
    std::vector<INT64> got = out.Ids();
    std::sort(got.begin(), got.end());
    std::vector<INT64> want = {entry, outside, inTrip, inDay, dayEntry};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}

TEST_F(AssetLookups, tellTheRatingsOfASelectionAndSkipDamagedOnes)
{
    const INT64 a = MustAdd(u"a", [](CDBAssetRec& r) {
        r.RATING = 4;
        r.writeMask[0] |= ASSET_RATING;
    });
    const INT64 b = MustAdd(u"b", [](CDBAssetRec& r) {
        r.RATING = 4;
        r.writeMask[0] |= ASSET_RATING;
    });
    const INT64 c = MustAdd(u"c", [](CDBAssetRec& r) {
        r.RATING = 5;
        r.writeMask[0] |= ASSET_RATING;
    });
    const INT64 damaged = MustAdd(u"damaged");
    Poke(damaged, "RATING", 9);
    struct Case
    {
        std::vector<INT64> ids;
        int status;
        std::map<int, int> expected;
    } cases[] = {
        {{a, b}, DB_OK, {{4, 2}}},
        {{a, b, c}, DB_OK, {{4, 1}, {5, 1}}},
        {{a, damaged}, DB_OK, {{4, 1}}},
        {{a, 99999}, DB_NOT_FOUND, {}},
        {{}, DB_OK, {}},
    };
    for (const Case& test : cases)
    {
        std::map<int, int> status;
        EXPECT_EQ(Table()->GetRatingStatusList(test.ids.data(), int(test.ids.size()), status), test.status);
        EXPECT_EQ(status, test.expected);
    }
}

TEST_F(AssetLookups, listOnlyRowsTaggedOneAndOfflineEditsOfTheirFlag)
{
    const INT64 tagged = MustAdd(u"tagged");
    const INT64 two = MustAdd(u"two");
    MustAdd(u"plain");
    Poke(tagged, "TAGGED", 1);
    Poke(two, "TAGGED", 2);
    const DWORD mask[2] = {ASSET_NAME | ASSET_FOLDER_ID | ASSET_FOLDER_PATH, 0};
    CollectionClass<CDBAssetRec> list;
    ASSERT_EQ(Table()->GetTaggedAssets(CDBIDVector(), mask, list), DB_OK);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.Items()[0]->ASSET_ID, tagged);
    EXPECT_EQ(Utf8(list.Items()[0]->folderPath), "Photos/");

    Poke(two, "VORDBUPOFF", -1);
    CollectionClass<CDBAssetRec> offline;
    ASSERT_EQ(Table()->GetOfflineEditList(offline, 0, mask, CDBIDVector()), DB_OK);
    ASSERT_EQ(offline.GetCount(), 1);
    EXPECT_EQ(offline.Items()[0]->ASSET_ID, two);
}

TEST_F(AssetLookups, offerEachTextValueOnceWithoutCaseForAutomaticCategories)
{
    CollectionClass<CDBFieldSetFieldRec> fields;
    ASSERT_EQ(manager->GetFieldSetFieldTable()->GetRecordList(fields), DB_OK);
    CDBFieldSetFieldRec text;
    for (auto* f : fields.Items())
        if (f->FS_TABL_ID != 0 && f->DATA_TYPE == FV_STRING)
        {
            text = *f;
            break;
        }
    ASSERT_NE(text.FLD_SET_ID, 0);
    CDBSubTableBase* side = Table()->GetSideTable(text.FS_TABL_ID);
    ASSERT_NE(side, nullptr);
    int n = 0;
    for (const char16_t* value : {u"canon", u"Canon ", u"CANON", u"", u"Nikon"})
    {
        const INT64 id = MustAdd(Widen("v" + std::to_string(n++)));
        CDBFieldValueString v(text.FLD_SET_ID);
        v.SetValue(value);
        CDBIDVector lists;
        ASSERT_EQ(side->WriteFieldValue(id, v, lists, text), DB_OK);
    }
    std::vector<CString> values;
    ASSERT_EQ(Table()->GetAutoCategoryItems(text, values), DB_OK);
    ASSERT_EQ(values.size(), 2u);
    CString first = values[0];
    first.MakeUpper();
    EXPECT_EQ(Utf8(first), "CANON");
    EXPECT_EQ(Utf8(values[1]), "Nikon");
}

TEST_F(AssetLookups, changeFileAndImageTypesInBulk)
{
    CDBFileTypeRec jpeg;
    jpeg.NAME = u"JPEG";
    jpeg.EXT_LIST = u"jpg";
    ASSERT_EQ(manager->GetFileTypeTable()->AddRecord(jpeg), DB_OK);
    const INT64 a = MustAdd(u"a.jpg");
    const INT64 b = MustAdd(u"b.jpg");
    CollectionClass<CDBUpdateFileAndImageTypeRec> changes;
    auto* change = new CDBUpdateFileAndImageTypeRec;
    change->oldFileTypeID = kOtherFile;
    change->newFileTypeID = jpeg.FILE_TP_ID;
    change->imageType = 7;
    changes.Add(kOtherFile, change);
    ASSERT_EQ(Table()->UpdateFileAndImageTypes(changes), DB_OK);
    for (INT64 id : {a, b})
    {
        ASSERT_EQ(Table()->SeekLiveID(id), DB_OK);
        EXPECT_EQ(Table()->GetInt64("FILE_TP_ID"), jpeg.FILE_TP_ID);
        EXPECT_EQ(Table()->GetInt64("IMAGE_TYPE"), 7);
    }
    CollectionClass<CDBAssetRec> ofJpeg;
    ASSERT_EQ(Table()->GetAssetsByFileType(jpeg.FILE_TP_ID, ofJpeg), DB_OK);
    EXPECT_EQ(ofJpeg.GetCount(), 2);
}

} // namespace asset_lookup_test
