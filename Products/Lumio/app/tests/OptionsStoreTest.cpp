// The options store: lazy creation, one object per group and store, the
// order of SaveAll, separate copies in two stores, and first requests from
// many threads.
#include "Products/Lumio/app/Options.h"

#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/OnlineFileListOptions.h"
#include "Products/Lumio/app/ThumbnailOptions.h"
#include "Products/Lumio/app/ViewerOptions.h"
#include "Products/Lumio/app/tests/OptionsTestSupport.h"

#include <atomic>
#include <thread>

namespace options_store_test {

using namespace optionstest;

namespace
{
class AnOptionsStore : public OptionsTest
{
protected:
    int Position(const std::string& name) const
    {
        auto names = Names(kProductKeyPath);
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return static_cast<int>(i);
        return -1;
    }
};
} // namespace

TEST_F(AnOptionsStore, createsNothingUntilAskedAndSavesOnlyWhatItCreated)
{
    {
        COptions store(kProductKeyPath);
        store.SaveAll();
        EXPECT_TRUE(Dump(kProductKeyPath).empty()) << "a fresh store writes nothing";
        auto first = store.GetViewerOptions();
        auto second = store.GetViewerOptions();
        EXPECT_TRUE(first == second) << "one object per group";
    }
    EXPECT_TRUE(Dump(kProductKeyPath).empty()) << "the viewer group does not save when it ends";
    {
        COptions store(kProductKeyPath);
        store.GetThumbnailOptions();
    }
    EXPECT_EQ(Find(kProductKeyPath, "ThumbWidth").hex, DwordHex(100)) << "the thumbnail group does";
}

TEST_F(AnOptionsStore, theOnlineListBringsTheBrowserListAndSavesAfterIt)
{
    COptions store(kProductKeyPath);
    auto online = store.GetOnlineFileListOptions();
    EXPECT_EQ(online.Lock()->GetShowGrid(), 0);
    store.GetFileListOptions().Lock()->showGrid = 1;
    EXPECT_EQ(online.Lock()->GetShowGrid(), 1) << "the online list reads the store's browser list";
    store.SaveAll();
    int browser = Position("SortReverse");
    int onlineFirst = Position("OflSortField");
    ASSERT_GE(browser, 0);
    ASSERT_GE(onlineFirst, 0);
    EXPECT_LT(browser, onlineFirst);
}

TEST_F(AnOptionsStore, comparisonColourEntriesAreSavedInOrderSoTheLastWins)
{
    COptions store(kProductKeyPath);
    store.GetCompareColorMgtOptions(0).Lock()->basicIntent = 2;
    store.GetCompareColorMgtOptions(2).Lock()->basicIntent = 3;
    store.SaveAll();
    EXPECT_EQ(Find(kProductKeyPath, "ColorMgt-BasicIntent").hex, DwordHex(3));
}

TEST_F(AnOptionsStore, twoStoresHoldSeparateCopiesUntilOneSavesAndTheOtherCreatesAnew)
{
    COptions a(kProductKeyPath);
    COptions b(kProductKeyPath);
    auto inB = b.GetDisplayOptions();
    a.GetDisplayOptions().Lock()->viewingResampleLevel = 2;
    EXPECT_EQ(inB.Lock()->viewingResampleLevel, 0);
    a.SaveAll();
    EXPECT_EQ(inB.Lock()->viewingResampleLevel, 0) << "b's copy was loaded before";
    COptions c(kProductKeyPath);
    EXPECT_EQ(c.GetDisplayOptions().Lock()->viewingResampleLevel, 2);
}

TEST_F(AnOptionsStore, eightThreadsGetOneThumbnailGroupAndWriteThroughItsLock)
{
    COptions store(kProductKeyPath);
    constexpr int kThreads = 8;
    constexpr int kWrites = 500;
    std::atomic<int> ready{0};
    std::vector<CThumbnailOptions*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads)
                std::this_thread::yield();
            auto handle = store.GetThumbnailOptions();
            seen[t] = handle.Get();
            for (int i = 0; i < kWrites; ++i)
            {
                auto guard = handle.Lock();
                guard->spacingX = guard->spacingX + 1; // a read and a write under one lock
            }
        });
    for (auto& thread : threads)
        thread.join();
    for (auto* group : seen)
        EXPECT_EQ(group, seen[0]);
    EXPECT_EQ(store.GetThumbnailOptions().Lock()->spacingX, 2 + kThreads * kWrites);
}

} // namespace options_store_test
