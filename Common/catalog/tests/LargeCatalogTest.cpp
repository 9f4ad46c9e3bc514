// A catalog of 100,000 assets: every one found again by folder, by name and
// by date.
#include "CatalogTestSupport.h"

#include "Common/catalog/AssetTable.h"
#include "Platform/win32/Time.h"
#include "Platform/xbase/Data4.h"

namespace large_catalog_test {

using namespace cattest;

namespace
{
constexpr int kAssets = 100000;
constexpr int kFolders = 100;
constexpr ULONGLONG kTicksPerMinute = 600000000ULL;
constexpr ULONGLONG kStart = 128790000000000000ULL; // a day of 2009

FILETIME Minute(int i)
{
    const ULONGLONG t = kStart + ULONGLONG(i) * kTicksPerMinute;
    return FILETIME{DWORD(t & 0xFFFFFFFFu), DWORD(t >> 32)};
}

CString NameOf(int i) { return Widen("IMG_" + std::to_string(i) + ".JPG"); }
} // namespace

class ALargeCatalog : public OpenCatalogTest
{
};

TEST_F(ALargeCatalog, findsEachOfAHundredThousandAssetsByFolderNameAndDate)
{
    const INT64 root = AddRoot(manager, RootRecord(u"/", u"Local", u"A"));
    std::vector<INT64> folders;
    for (int f = 0; f < kFolders; ++f)
    {
        int created = 0;
        INT64 id = 0;
        ASSERT_EQ(manager->GetFolderTable()->GetFolderByPath(root, Widen("Roll " + std::to_string(f)), 1, 0, created,
                                                              id, nullptr),
                  DB_OK);
        folders.push_back(id);
    }
    CDBAssetTable* assets = manager->GetAssetTable();
    ASSERT_EQ(core->StartOptimization(CDBConnectionCore::OPTIMIZE_ASSETS), DB_OK);
    std::vector<INT64> ids(kAssets);
    for (int i = 0; i < kAssets; ++i)
    {
        CDBAssetRec record;
        record.FOLDER_ID = folders[std::size_t(i % kFolders)];
        record.FILE_TP_ID = 2;
        record.NAME = NameOf(i);
        record.FTMODIFIED = Minute(i);
        record.writeMask[0] = ASSET_FTMODIFIED;
        ASSERT_EQ(assets->AddRecord(record), DB_OK) << i;
        ids[std::size_t(i)] = record.ASSET_ID;
    }
    ASSERT_EQ(core->EndOptimization(), DB_OK);
    ASSERT_EQ(d4recCount(assets->GetData()), kAssets);

    // By folder: each holds its thousand files and nothing else.
    for (int f = 0; f < kFolders; ++f)
    {
        CollectionClass<CDBAssetRec> rows;
        ASSERT_EQ(assets->GetAssetsByFolder(folders[std::size_t(f)], 0, rows), DB_OK);
        ASSERT_EQ(rows.GetCount(), kAssets / kFolders) << f;
        for (CDBAssetRec* r : rows.Items())
            ASSERT_EQ(std::stoi(Utf8(r->NAME).substr(4)) % kFolders, f) << Utf8(r->NAME);
    }
    // By name, each one.
    for (int i = 0; i < kAssets; ++i)
    {
        INT64 found = 0;
        ASSERT_EQ(assets->FindAssetByFolderAndName(folders[std::size_t(i % kFolders)], NameOf(i), found), DB_OK) << i;
        ASSERT_EQ(found, ids[std::size_t(i)]);
    }
    // By date: every asset on its day, in minute order.
    CDBAssetTable::DateFilter filter;
    CDBDateCountMap days;
    ASSERT_EQ(assets->GetDateCount(filter, FILETIME{}, FILETIME{}, 2, days), DB_OK);
    std::vector<INT64> byDate;
    for (CDBDateCountRec* day : days.Items())
        byDate.insert(byDate.end(), day->AssetIDs.Ids().begin(), day->AssetIDs.Ids().end());
    EXPECT_EQ(byDate, ids);
    EXPECT_GE(days.GetCount(), kAssets / 1440);
    FILETIME first{}, last{};
    ASSERT_EQ(assets->GetDateRange(filter, FILETIME{}, FILETIME{}, first, last), DB_OK);
    const FILETIME firstDay = days.Items()[0]->Day;
    EXPECT_EQ(::CompareFileTime(&first, &firstDay), 0);
    const FILETIME end = Minute(kAssets - 1);
    EXPECT_EQ(::CompareFileTime(&last, &end), 0);
}

} // namespace large_catalog_test
