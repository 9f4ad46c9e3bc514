// The category helper over a real catalog: a table of entries assigned with
// one asset look-up, each entry on its own asset, the default roots, root
// icons and moves of categories.
#include "Common/catalog/CatalogAssetHelper.h"

#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/UpdateNotif.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"

#include "CatalogTestSupport.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

using namespace cattest;

namespace
{
class LookUpCounting : public CLocalProtocols
{
public:
    using CLocalProtocols::CLocalProtocols;
    int GetAssetIDList(CAssetDatabase* database, CDBAssetKeyItem* items, int count, int create) override
    {
        ++lookUps;
        const int status = CLocalProtocols::GetAssetIDList(database, items, count, create);
        // The catalog could not make the asset of this one.
        if (failing >= 0 && failing < count)
            items[failing].assetID = 0;
        return status;
    }
    std::atomic<int> lookUps{0};
    int failing = -1;
};

// Files of the test live in the catalog folder "Photos".
class PhotosHelper : public CCatalogAssetHelper
{
public:
    PhotosHelper(CCatalogDataManager* owner, INT64 folder) : CCatalogAssetHelper(owner), folder(folder) {}

protected:
    INT64 EntryFolderID(const DirEntryRefCountPtr&) override { return folder; }

private:
    INT64 folder;
};

class ACategoryHelper : public PhotosCatalogTest
{
protected:
    void SetUp() override
    {
        PhotosCatalogTest::SetUp();
        if (HasFatalFailure())
            return;
        core.reset();
        manager = nullptr;
        DataManagerHostCallbacks host{};
        host.connectNotifications = [] { return 1; };
        SetDataManagerHostCallbacks(&host);
        pool = std::make_unique<CDBConnectionPool>(CDBConnectionPoolOptions{.shutdownPauses = 0});
        operations = std::make_unique<LookUpCounting>(pool.get());
        catalogPath = Widen(Folder("cat"));
        dataManager = std::make_unique<CCatalogDataManager>(CatalogDataManagerOptions{
            .catalogPath = catalogPath.GetString(), .operationSet = operations.get()});
        helper = std::make_unique<PhotosHelper>(dataManager.get(), folder);
        access = dataManager->GetCatalogAccess();
        ASSERT_TRUE(dataManager->IsCatalogOpen());
    }
    void TearDown() override
    {
        helper.reset();
        dataManager.reset();
        SetDataManagerHostCallbacks(nullptr);
        operations.reset();
        pool.reset();
        CDBUpdateNotifQueue::Instance().Reset();
        PhotosCatalogTest::TearDown();
    }
    CDirRefTable Entries(std::initializer_list<const char16_t*> names)
    {
        CDirRefTable table;
        for (const char16_t* name : names)
            table.Add(dataManager->GetDirEntry((std::u16string(u"/photos/") + name).c_str()));
        return table;
    }
    INT64 Category(const char16_t* name, INT64& rootID)
    {
        EXPECT_TRUE(helper->AddRoot(u"Places", 0, rootID));
        INT64 top = 0;
        EXPECT_TRUE(access->GetCategoryIDByRootID(rootID, top));
        INT64 made = 0;
        EXPECT_TRUE(access->AddCategory(top, rootID, name, made));
        return made;
    }
    // Names of the assets joined to a category.
    std::set<std::string> Joined(INT64 categoryID)
    {
        CollectionClass<CDBJoinCategoryAssetRec> joins;
        EXPECT_TRUE(access->GetCategoryAssetJoinList(categoryID, 0, &joins));
        std::set<std::string> names;
        for (const CDBJoinCategoryAssetRec* join : joins.Items())
        {
            CDBAssetRec* records = nullptr;
            int count = 0;
            const INT64 id = join->ASSET_ID;
            EXPECT_TRUE(access->GetAssetInfo(&id, 1, nullptr, 0, &records, &count));
            std::unique_ptr<CDBAssetRec[]> owned(records);
            if (count == 1)
                names.insert(Utf8(records[0].NAME));
        }
        return names;
    }

    Watchdog watchdog{std::chrono::seconds(120)};
    std::unique_ptr<CDBConnectionPool> pool;
    std::unique_ptr<LookUpCounting> operations;
    CString catalogPath;
    std::unique_ptr<CCatalogDataManager> dataManager;
    std::unique_ptr<PhotosHelper> helper;
    CCatalogAccess* access = nullptr;
};

TEST_F(ACategoryHelper, assignsATableOfEntriesWithOneAssetLookUp)
{
    INT64 rootID = 0;
    const INT64 tulips = Category(u"Tulips", rootID);
    const int before = operations->lookUps.load();
    ASSERT_TRUE(helper->AssignToCategory(tulips, Entries({u"a.jpg", u"b.jpg", u"c.jpg"})));
    EXPECT_EQ(operations->lookUps.load() - before, 1);
    EXPECT_EQ(Joined(tulips), (std::set<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
}

TEST_F(ACategoryHelper, leavesOutAnEntryWhoseAssetCannotBeMadeAndKeepsTheOthersOnTheirOwnAssets)
{
    INT64 rootID = 0;
    const INT64 tulips = Category(u"Tulips", rootID);
    operations->failing = 1;
    ASSERT_TRUE(helper->AssignToCategory(tulips, Entries({u"a.jpg", u"b.jpg", u"c.jpg", u"d.jpg"})));
    EXPECT_EQ(Joined(tulips), (std::set<std::string>{"a.jpg", "c.jpg", "d.jpg"}));
}

TEST_F(ACategoryHelper, assignsNothingOnceCancelled)
{
    INT64 rootID = 0;
    const INT64 tulips = Category(u"Tulips", rootID);
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(helper->AssignToCategory(tulips, Entries({u"a.jpg"}), &cancel));
    EXPECT_TRUE(Joined(tulips).empty());
}

TEST_F(ACategoryHelper, givesACatalogWithoutRootsTheFourDefaultRoots)
{
    std::vector<CategoryBranch> branches;
    ASSERT_TRUE(helper->GetRootBranches(branches));
    ASSERT_EQ(branches.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(branches[size_t(i)].icon, IDI_DEFAULT_ROOT_FIRST + i);
        ASSERT_GE(branches[size_t(i)].tree->GetCount(), 1u);
        WCHAR name[128] = {};
        ASSERT_GT(::LoadStringW(nullptr, UINT(IDS_DEFAULT_ROOT_FIRST + i), name, 128), 0);
        EXPECT_EQ(Utf8(branches[size_t(i)].tree->Items()[0]->NAME), Narrow(name));
    }
    std::vector<CategoryBranch> again;
    ASSERT_TRUE(helper->GetRootBranches(again));
    EXPECT_EQ(again.size(), 4u) << "made once";
}

TEST_F(ACategoryHelper, readsAStoredRootIconOfZeroAsTheDefault)
{
    INT64 plain = 0, marked = 0;
    ASSERT_TRUE(helper->AddRoot(u"Plain", 0, plain));
    ASSERT_TRUE(helper->AddRoot(u"Marked", 17214, marked));
    EXPECT_EQ(helper->GetRootIcon(plain), 17216);
    EXPECT_EQ(helper->GetRootIcon(marked), 17214);
    EXPECT_EQ(helper->GetRootIcon(marked + 1000), 0) << "no such root";
    ASSERT_TRUE(helper->SetRootIcon(plain, 17213));
    EXPECT_EQ(helper->GetRootIcon(plain), 17213);
}

TEST_F(ACategoryHelper, movesACategoryToTheTopLevelUnderANewRootOfItsName)
{
    INT64 rootID = 0;
    const INT64 tulips = Category(u"Tulips", rootID);
    INT64 parent = 0;
    ASSERT_TRUE(helper->MoveCategory(tulips, parent, 17215));
    ASSERT_NE(parent, 0);
    EXPECT_NE(parent, rootID);
    CDBCategoryRec moved;
    ASSERT_TRUE(access->GetCategoryInfo(tulips, &moved));
    EXPECT_EQ(moved.CAT_ROOTID, parent);
    EXPECT_EQ(moved.PRNT_ID, 0);
    EXPECT_EQ(helper->GetRootIcon(parent), 17215);
    CDBCategoryRootRec* roots = nullptr;
    int count = 0;
    ASSERT_TRUE(access->GetCategoryRootList(&roots, &count));
    std::unique_ptr<CDBCategoryRootRec[]> owned(roots);
    bool named = false;
    for (int i = 0; i < count; ++i)
        named |= roots[i].CAT_ROOTID == parent && Utf8(roots[i].NAME) == "Tulips";
    EXPECT_TRUE(named);
}

TEST_F(ACategoryHelper, answersFalseForAMoveTheCatalogRefuses)
{
    INT64 rootID = 0;
    const INT64 tulips = Category(u"Tulips", rootID);
    INT64 child = 0;
    ASSERT_TRUE(access->AddCategory(tulips, rootID, u"Red", child));
    INT64 parent = child; // under its own child: a cycle
    EXPECT_FALSE(helper->MoveCategory(tulips, parent, 0));
    EXPECT_EQ(parent, child);
    INT64 missing = tulips + 1000;
    EXPECT_FALSE(helper->MoveCategory(missing, parent, 0)) << "no such category";
}
} // namespace
