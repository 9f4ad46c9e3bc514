// Change notifications: collected in an optimisation bracket, merged per
// kind and catalog in the pending queue, handed out at most every 500 ms
// unless their mask changed; a bracket that cannot lock one table locks none.
#include "CatalogTestSupport.h"

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/CategoryTables.h"
#include "Common/catalog/SubTable.h"
#include "Common/catalog/UpdateNotif.h"
#include "Platform/xbase/Data4.h"

namespace notify_test {

using namespace cattest;

namespace
{
DWORD g_now = 0;
DWORD TestClock() { return g_now; }

class Notifications : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        CDBUpdateNotifQueue::Instance().Reset();
        CDBUpdateNotifQueue::SetTickSource(&TestClock);
        g_now = 100000;
    }
    void TearDown() override
    {
        CDBUpdateNotifQueue::Instance().Reset();
        CDBUpdateNotifQueue::SetTickSource(nullptr);
        CatalogTest::TearDown();
    }
    static std::unique_ptr<CDBUpdateNotif> Take()
    {
        return std::unique_ptr<CDBUpdateNotif>(
            static_cast<CDBUpdateNotif*>(CDBUpdateNotifQueue::Instance().TakeNext()));
    }
    static CDBUpdateNotif* Make(const char16_t* folder, DWORD mask)
    {
        auto* n = new CDBUpdateNotif(folder);
        n->SetMask(mask);
        return n;
    }
};
} // namespace

TEST_F(Notifications, collectThreeChangesOfABracketIntoOne)
{
    CreateCatalog("cat");
    CDBConnectionCore core;
    ASSERT_EQ(core.Connect(Widen(Folder("cat")).GetString(), 0), DB_OK);
    CDBTableManager* manager = core.GetTableManager();
    ASSERT_EQ(core.StartOptimization(CDBConnectionCore::OPTIMIZE_CATEGORIES), DB_OK);
    EXPECT_EQ(core.StartOptimization(CDBConnectionCore::OPTIMIZE_CATEGORIES), DB_BRACKET_OPEN);
    for (DWORD mask : {16u, 32u, 16u})
        manager->NotifyChange(mask, 1);
    EXPECT_EQ(CDBUpdateNotifQueue::Instance().GetCount(), 0);
    ASSERT_EQ(core.EndOptimization(), DB_OK);
    auto taken = Take();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->GetMask(), 48u);
    EXPECT_EQ(taken->GetSource(), core.GetCatalogFolder());
    EXPECT_EQ(Take(), nullptr);

    ASSERT_EQ(core.StartOptimization(CDBConnectionCore::OPTIMIZE_ASSETS), DB_OK);
    ASSERT_EQ(core.EndOptimization(), DB_OK);
    manager->NotifyChange(0, 1);
    EXPECT_EQ(CDBUpdateNotifQueue::Instance().GetCount(), 0) << "no changes, nothing posted";
    EXPECT_EQ(core.StartOptimization(CDBConnectionCore::OPTIMIZE_KEEP_ROW_LOCKS), DB_BAD_ARGUMENT);
}

TEST_F(Notifications, mergeOnlyWithinOneKindAndCatalog)
{
    auto& queue = CDBUpdateNotifQueue::Instance();
    queue.Add(Make(u"/a/", 1));
    queue.Add(Make(u"/b/", 2));
    queue.Add(Make(u"/a/", 4));
    EXPECT_EQ(queue.GetCount(), 2);
    auto first = Take();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSource(), CString(u"/a/"));
    EXPECT_EQ(first->GetMask(), 5u);
    auto second = Take();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetSource(), CString(u"/b/"));
    EXPECT_EQ(second->GetMask(), 2u);
}

TEST_F(Notifications, holdAnUnchangedMaskBack500Milliseconds)
{
    auto& queue = CDBUpdateNotifQueue::Instance();
    queue.Add(Make(u"/a/", 16));
    ASSERT_NE(Take(), nullptr);
    queue.Add(Make(u"/a/", 16));
    g_now += 499;
    EXPECT_EQ(Take(), nullptr);
    EXPECT_EQ(queue.GetCount(), 1);
    g_now += 1;
    EXPECT_NE(Take(), nullptr);
    queue.Add(Make(u"/a/", 16));
    queue.Add(Make(u"/b/", 32));
    auto other = Take();
    EXPECT_EQ(other, nullptr) << "the oldest is held back, and only the oldest is looked at";
    // Across the wrap of the tick counter the difference stays right.
    g_now = 0xFFFFFFF0u;
    queue.Reset();
    queue.Add(Make(u"/a/", 16));
    ASSERT_NE(Take(), nullptr);
    queue.Add(Make(u"/a/", 16));
    g_now = 0x200;
    EXPECT_NE(Take(), nullptr);
    EXPECT_EQ(Take(), nullptr) << "an empty queue answers null";
}

TEST_F(Notifications, aBracketRefusedOnOneTableLeavesNoneLocked)
{
    CreateCatalog("cat");
    CDBConnectionCore first, second;
    ASSERT_EQ(first.Connect(Widen(Folder("cat")).GetString(), 0), DB_OK);
    ASSERT_EQ(second.Connect(Widen(Folder("cat")).GetString(), 0), DB_OK);
    // The other connection holds every row of the Category table.
    DATA4* category = second.GetTableManager()->GetCategoryTable()->GetData();
    ASSERT_EQ(d4lockAll(category), r4success);
    const int flags = CDBConnectionCore::OPTIMIZE_ASSETS | CDBConnectionCore::OPTIMIZE_CATEGORIES;
    EXPECT_EQ(first.StartOptimization(flags), DB_LOCKED);
    EXPECT_EQ(first.IsOptimizing(), 0);
    EXPECT_EQ(first.GetTableManager()->GetAssetTable()->IsOptimized(), 0);
    // Every table the bracket had locked is free again.
    EXPECT_EQ(d4lockAll(second.GetTableManager()->GetAssetTable()->GetData()), r4success);
    for (auto& [id, side] : second.GetTableManager()->GetAssetTable()->GetSideTables())
        EXPECT_EQ(d4lockAll(side->GetData()), r4success);
}

} // namespace notify_test
