/*
 * Checks the counting handle to directory entries, the table that holds such handles, and the hook
 * a data manager gets when one reference to an entry is left. CountedEntry adds to g_deleted as it
 * is destroyed, and the two derived managers count hook calls before passing them on to
 * CDataManager, so a test can follow an entry from its first handle to its deletion. The counters
 * at namespace level are shared by the tests, so a test that reads one sets it to zero first.
 */
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace entry_handle_test {

namespace
{
// Atomic because the last handle may go on a different thread from the one that reads the count.
std::atomic<int> g_deleted{0};

// An entry that counts its deletions.
class CountedEntry : public CDirEntry
{
public:
    // Builds its own asset and does not go through GetDirEntry, so the manager's cache holds no
    // reference and the count is that of the test's handles alone.
    CountedEntry(const WCHAR* path, CDataManager* dm)
        : CDirEntry(CAssetPtr(new CAsset(path, dm)), nullptr, DirEntryRefCountPtr(), dm, nullptr)
    {
    }
    ~CountedEntry() override { ++g_deleted; }
};

// A data manager that counts the last-reference hook's calls.
class HookCountingManager : public CDataManager
{
public:
    HookCountingManager() : CDataManager(u"", 0) {}
    void OnEntryUnreferenced(CDirEntry* entry) override
    {
        ++calls;
        // Passed on to the base, which drops the cached reference; without this call a cached
        // entry would stay in the cache.
        CDataManager::OnEntryUnreferenced(entry);
    }
    std::atomic<int> calls{0};
};
// The hook's calls counted outside the manager, whose death cannot hide them.
std::atomic<int> g_hookCallsAfterDeath{0};
class OutlivedManager : public CDataManager
{
public:
    OutlivedManager() : CDataManager(u"", 0) {}
    void OnEntryUnreferenced(CDirEntry* entry) override
    {
        ++g_hookCallsAfterDeath;
        CDataManager::OnEntryUnreferenced(entry);
    }
};
} // namespace

TEST(AnEntryOutlivingItsDataManager, neverCallsItAsItsHandlesGo)
{
    g_deleted = 0;
    g_hookCallsAfterDeath = 0;
    auto dm = std::make_unique<OutlivedManager>();
    // Kept as a bare address to ask IsLive about after the manager is destroyed; it must not be
    // dereferenced then.
    const CDataManager* gone = dm.get();
    // Two holders (a folder tree's node and a list's copy) keep the entry.
    DirEntryRefCountPtr node(new CountedEntry(u"/p/Trip", dm.get()));
    DirEntryRefCountPtr copy = node;
    EXPECT_TRUE(CDataManager::IsLive(gone));
    dm.reset();
    EXPECT_FALSE(CDataManager::IsLive(gone));
    // One reference left: the manager that would drop its cached one is gone.
    node.Release();
    // The count went from 2 to 1, which is where a living manager gets its call.
    EXPECT_EQ(g_hookCallsAfterDeath.load(), 0);
    EXPECT_EQ(g_deleted.load(), 0);
    copy.Release();
    EXPECT_EQ(g_deleted.load(), 1);
    EXPECT_EQ(g_hookCallsAfterDeath.load(), 0);
}

TEST(AnEntry, getsUniqueIdsFromOneUpward)
{
    // A fresh process: the re-executed test binary runs only this test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A lambda, because the comma in the declaration of first and second would split the macro's
    // arguments if the body stood inside EXPECT_EXIT.
    auto child = [] {
            CDataManager dm(u"", 0);
            DirEntryRefCountPtr a(new CDirEntry(CAssetPtr(new CAsset(u"/a", &dm)), nullptr, {}, &dm, nullptr));
            DirEntryRefCountPtr b(new CDirEntry(CAssetPtr(new CAsset(u"/b", &dm)), nullptr, {}, &dm, nullptr));
            LONG first = a->GetUniqueID(), second = b->GetUniqueID();
            a.Release();
            DirEntryRefCountPtr c(new CDirEntry(CAssetPtr(new CAsset(u"/a", &dm)), nullptr, {}, &dm, nullptr));
            // _exit ends the child at once, without destructors or exit handlers. Code 7 stands
            // for success, so neither a normal exit with 0 nor the failure code 1 can pass. The
            // third entry has the path of the released first one and still gets 3: ids are not
            // reused.
            _exit(first == 1 && second == 2 && c->GetUniqueID() == 3 ? 7 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(7), "");
}

// Eight threads copy, assign, move and release handles to one entry while `original` keeps a
// reference, so the count must stay above zero until the threads are joined.
TEST(AnEntryHandle, isDeletedExactlyWhenItsLastHandleGoesAcrossThreads)
{
    g_deleted = 0;
    CDataManager dm(u"", 0);
    DirEntryRefCountPtr original(new CountedEntry(u"/shared", &dm));
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            // Holds the threads back until all eight are started, so that their loops overlap.
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < 2000; ++i)
            {
                // Each turn evens out: `copy` and `second` add two references, `moved` takes over
                // the one of `second`, then Release and the destructor of `moved` give both back.
                // After 8 times 2000 turns the count is 1 again.
                DirEntryRefCountPtr copy = original;
                DirEntryRefCountPtr second;
                second = copy;
                DirEntryRefCountPtr moved(std::move(second));
                copy.Release();
            }
        });
    go = true;
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(g_deleted.load(), 0);
    EXPECT_EQ(original.GetRefCount(), 1);
    original.Release();
    EXPECT_EQ(g_deleted.load(), 1);
    EXPECT_TRUE(original.IsNull());
}

TEST(AnEntryHandle, copiedToItselfKeepsItsCount)
{
    CDataManager dm(u"", 0);
    DirEntryRefCountPtr h(new CDirEntry(CAssetPtr(new CAsset(u"/x", &dm)), nullptr, {}, &dm, nullptr));
    DirEntryRefCountPtr& same = h;
    // With a count of 1, an assignment that released the old entry before adding the new reference
    // would delete the very entry it is about to keep.
    h = same;
    h.Assign(same);
    EXPECT_EQ(h.GetRefCount(), 1);
    DirEntryRefCountPtr empty;
    EXPECT_TRUE(empty == static_cast<CDirEntry*>(nullptr));
    EXPECT_TRUE(h != static_cast<CDirEntry*>(nullptr));
    EXPECT_EQ(empty.GetSafe(), nullptr);
}

TEST(AnEntryHandle, destroyedEmptyOrMovedFromLeavesTheCountAndTheLastHandleStillDeletes)
{
    g_deleted = 0;
    HookCountingManager dm;
    auto* entry = new CountedEntry(u"/moved", &dm);
    {
        DirEntryRefCountPtr first(entry);
        {
            // The count stays 1, as a move hands the reference over; the copy on the next line
            // makes it 2.
            DirEntryRefCountPtr moved(std::move(first));
            DirEntryRefCountPtr copy(moved);
            EXPECT_EQ(moved.GetRefCount(), 2);
            {
                DirEntryRefCountPtr empty;
                DirEntryRefCountPtr takenFrom(copy);
                DirEntryRefCountPtr takenTo(std::move(takenFrom));
                EXPECT_EQ(takenTo.GetRefCount(), 3);
            } // an empty, a moved-from and a counted handle go
            EXPECT_EQ(moved.GetRefCount(), 2);
            EXPECT_EQ(g_deleted.load(), 0);
            // Again a move: `first` takes the reference of `copy`, so two remain, in `first` and
            // `moved`, until the block ends and `moved` goes.
            first = std::move(copy);
        } // the moved-from copy and `moved` go
        EXPECT_EQ(first.GetRefCount(), 1);
        EXPECT_EQ(g_deleted.load(), 0);
    }
    // Uncached, so the entry goes with its last handle; the hook was told
    // once, when `moved` left one reference.
    EXPECT_EQ(g_deleted.load(), 1);
    EXPECT_EQ(dm.calls.load(), 1);
}

TEST(ACachedEntry, tellsItsDataManagerAtOneRemainingReferenceAndIsThenDeleted)
{
    ScratchFolder scratch;
    HookCountingManager dm;
    std::u16string path = W(scratch.File("a.jpg"));
    DirEntryRefCountPtr first = dm.GetDirEntry(path.c_str());
    ASSERT_FALSE(first.IsNull());
    EXPECT_EQ(first.GetRefCount(), 2); // the cache's and ours
    // The same path gives the cached entry again, so the count is now 3: the cache's, `first` and
    // `second`.
    DirEntryRefCountPtr second = dm.GetDirEntry(path.c_str());
    EXPECT_TRUE(first == second);
    LONG id = first->GetUniqueID();

    second.Release();
    // From 3 to 2 the hook stays silent; it is called when exactly one reference remains.
    EXPECT_EQ(dm.calls.load(), 0);
    EXPECT_EQ(dm.GetCachedEntryCount(), 1);
    first.Release(); // the second-to-last reference: the hook drops the cached one
    EXPECT_EQ(dm.calls.load(), 1);
    EXPECT_EQ(dm.GetCachedEntryCount(), 0);

    DirEntryRefCountPtr again = dm.GetDirEntry(path.c_str());
    // Ids are compared and not addresses, since a new entry may be given the memory of the deleted
    // one.
    EXPECT_NE(again->GetUniqueID(), id); // a new entry: the old one is gone
}

TEST(AnUncachedEntry, isDeletedWithItsLastHandleEvenThoughTheHookRuns)
{
    g_deleted = 0;
    HookCountingManager dm;
    DirEntryRefCountPtr a(new CountedEntry(u"/not/cached", &dm));
    DirEntryRefCountPtr b = a;
    b.Release();
    // The hook ran at one remaining reference but found no cached one to drop, so the entry lives
    // on in `a`.
    EXPECT_EQ(dm.calls.load(), 1);
    EXPECT_EQ(g_deleted.load(), 0);
    a.Release();
    EXPECT_EQ(g_deleted.load(), 1);
}

TEST(AnEntryTable, startsWithRoomForThirtyTwoMoreThanAskedAndGrowsBySixtyFour)
{
    CDataManager dm(u"", 0);
    CDirRefTable five(5);
    // 5 asked plus 32 makes 37. The 38th entry makes it grow by 64 to 101, and the count is then
    // 39: 38 in the table and `e` itself. An empty handle is not added.
    EXPECT_EQ(five.GetCapacity(), 37);
    DirEntryRefCountPtr e(new CDirEntry(CAssetPtr(new CAsset(u"/e", &dm)), nullptr, {}, &dm, nullptr));
    for (int i = 0; i < 37; ++i)
        five.Add(e);
    EXPECT_EQ(five.GetCapacity(), 37);
    five.Add(e);
    EXPECT_EQ(five.GetCapacity(), 101);
    EXPECT_EQ(e.GetRefCount(), 39);
    five.Add(DirEntryRefCountPtr());
    EXPECT_EQ(five.GetCount(), 38);
    EXPECT_EQ(CDirRefTable().GetCapacity(), 32);
}

TEST(AnEntryTable, releasesEachHandleOnceOnRemovalDeletionAndDestruction)
{
    CDataManager dm(u"", 0);
    DirEntryRefCountPtr e(new CDirEntry(CAssetPtr(new CAsset(u"/e", &dm)), nullptr, {}, &dm, nullptr));
    {
        CDirRefTable table;
        for (int i = 0; i < 4; ++i)
            table.Add(e);
        EXPECT_EQ(e.GetRefCount(), 5);
        EXPECT_EQ(table.RemoveAtChecked(0), 0);
        EXPECT_EQ(table.RemoveAtChecked(-1), 0);
        // An index outside the table removes nothing, and the result is held within the range: -1
        // gives 0, and 9 gives 3, the number of entries left. The count of 4 is those three plus
        // `e`.
        EXPECT_EQ(table.RemoveAtChecked(9), 3);
        EXPECT_EQ(e.GetRefCount(), 4);
        table.Delete(0);
        // Index 7 is beyond the end and ignored, so just the Delete before it lowers the count,
        // from 4 to 3.
        table.Delete(7);
        EXPECT_EQ(e.GetRefCount(), 3);
        EXPECT_EQ(table.IndexOf(e), 0);
    }
    EXPECT_EQ(e.GetRefCount(), 1);
}

} // namespace entry_handle_test
