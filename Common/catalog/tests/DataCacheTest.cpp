// The thumbnail cache: its budget from physical memory, least-recently-used
// eviction, what it says of a cached picture against a request, stores that
// keep or replace, shortcuts sharing their target's item, reads of stored
// thumbnails through the data manager, and many threads at once.
#include "Common/items/DataCache.h"

#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"

#include "CatalogTestSupport.h"
#include "ThumbnailTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <latch>
#include <map>
#include <set>
#include <thread>

namespace data_cache_test {

using namespace thumbtest;

namespace
{
constexpr uint64_t kMiB = 1024ull * 1024ull;
// Catalog fields of an entry's picture size.
constexpr int kImageWidthField = 44;
constexpr int kImageHeightField = 41;

TEST(AThumbnailCacheBudget, followsTheShareOfPhysicalMemoryWithoutWrappingAbove4GB)
{
    struct Case
    {
        uint64_t bytes;
        double ratio;
        double budget;
        int tableSize;
    };
    const Case cases[] = {
        {256 * kMiB, 0.15, 40265318.0, 35933},
        {2048 * kMiB, 0.07, std::floor(0.07 * 2048.0 * kMiB), 143719},
        {8192 * kMiB, 0.07, std::floor(0.07 * 8192.0 * kMiB), 143719},
        {65536 * kMiB, 0.07, std::floor(0.07 * 65536.0 * kMiB), 143719},
        {64 * kMiB, 0.30, std::floor(0.30 * 64.0 * kMiB), 35933},
        {16 * kMiB, 0.32, std::floor(0.32 * 16.0 * kMiB), 35933}, // 2.4 / 4 = 0.6, held to 0.32
        {400 * kMiB, 2.4 / 20.0, std::floor(0.12 * 400.0 * kMiB), 50821},
    };
    for (const Case& c : cases)
    {
        const CDataCache::Sizing s = CDataCache::SizeFor(c.bytes);
        EXPECT_NEAR(s.ratio, c.ratio, 1e-12) << c.bytes / kMiB << " MiB";
        EXPECT_EQ(s.budget, c.budget) << c.bytes / kMiB << " MiB";
        EXPECT_EQ(s.tableSize, c.tableSize) << c.bytes / kMiB << " MiB";
        CDataCache cache(DataCacheOptions{.physicalMemoryBytes = c.bytes});
        EXPECT_EQ(cache.GetMemoryBudget(), c.budget);
        EXPECT_EQ(cache.GetCapacity(), c.tableSize) << "the first capacity is the table size";
    }
    EXPECT_GT(CDataCache::PhysicalMemory(), 0u);
}

TEST(AThumbnailCacheBudget, givesTheCapacityOfAThumbnailSize)
{
    CDataCache cache(DataCacheOptions{.physicalMemoryBytes = 256 * kMiB});
    cache.SetThumbnailSize(SIZE{160, 120}, FALSE);
    // 160 x 24 bits = 480 bytes a row, 57,600 a picture.
    EXPECT_EQ(cache.GetCapacity(), int(40265318.0 / 57600.0));
    cache.SetThumbnailSize(SIZE{161, 120}, FALSE); // rows padded to 4 bytes: 484
    EXPECT_EQ(cache.GetCapacity(), int(40265318.0 / (484.0 * 120.0)));
}

// Entries of real files in a scratch folder, made by a plain data manager.
class AThumbnailCache : public cattest::CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        LoadPlugIns();
        manager = std::make_unique<CDataManager>(u"", 0);
    }
    void TearDown() override
    {
        manager.reset();
        CatalogTest::TearDown();
    }
    DirEntryRefCountPtr File(const std::string& name)
    {
        const std::string path = root + "/" + name;
        if (!std::filesystem::exists(path))
            std::ofstream(path) << "x";
        return manager->GetDirEntry(win32::Utf8ToUtf16(path).c_str());
    }

    std::unique_ptr<CDataManager> manager;
};

TEST_F(AThumbnailCache, evictsTheLeastRecentlyUsedFirst)
{
    CDataCache cache(DataCacheOptions{.physicalMemoryBytes = 256 * kMiB});
    cache.SetCapacity(3);
    DirEntryRefCountPtr e[4] = {File("a"), File("b"), File("c"), File("d")};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(cache.Put(e[i], Pattern(8, 8), FALSE, TRUE));
    CDIBPtr seen;
    ASSERT_TRUE(cache.GetOrLoad(e[0], SIZE{8, 8}, seen, /*cacheOnly=*/TRUE)); // a is used again
    EXPECT_FALSE(cache.Put(e[3], Pattern(8, 8), FALSE, /*evict=*/FALSE)) << "full, and no eviction asked";
    ASSERT_TRUE(cache.Put(e[3], Pattern(8, 8), FALSE, TRUE));
    const std::vector<LONG> want = {e[2]->GetUniqueID(), e[0]->GetUniqueID(), e[3]->GetUniqueID()};
    EXPECT_EQ(cache.GetRecencyOrder(), want) << "b went first";
    EXPECT_TRUE(cache.GetThumbnail(e[1]->GetUniqueID()).IsNull());

    cache.SetCapacity(1);
    EXPECT_EQ(cache.GetRecencyOrder(), std::vector<LONG>{e[3]->GetUniqueID()});
    EXPECT_EQ(cache.GetCount(), 1);
}

TEST_F(AThumbnailCache, forgetsEveryItemWhenEmptiedAndFillsAgainInANewOrder)
{
    CDataCache cache(DataCacheOptions{.physicalMemoryBytes = 256 * kMiB});
    cache.SetCapacity(3);
    DirEntryRefCountPtr e[3] = {File("a"), File("b"), File("c")};
    for (const DirEntryRefCountPtr& entry : e)
        ASSERT_TRUE(cache.Put(entry, Pattern(8, 8), FALSE, TRUE));
    cache.RemoveAll();
    EXPECT_EQ(cache.GetCount(), 0);
    EXPECT_TRUE(cache.GetRecencyOrder().empty());
    CDIBPtr seen;
    for (const DirEntryRefCountPtr& entry : e)
    {
        EXPECT_TRUE(cache.GetThumbnail(entry->GetUniqueID()).IsNull());
        EXPECT_FALSE(cache.GetOrLoad(entry, SIZE{8, 8}, seen, /*cacheOnly=*/TRUE));
    }
    // Filled again, in another order, to the capacity and one past it.
    for (const int i : {2, 0, 1})
        ASSERT_TRUE(cache.Put(e[i], Pattern(8, 8), FALSE, TRUE));
    const std::vector<LONG> want = {e[2]->GetUniqueID(), e[0]->GetUniqueID(), e[1]->GetUniqueID()};
    EXPECT_EQ(cache.GetRecencyOrder(), want);
    ASSERT_TRUE(cache.Put(File("d"), Pattern(8, 8), FALSE, TRUE));
    EXPECT_TRUE(cache.GetThumbnail(e[2]->GetUniqueID()).IsNull()) << "the oldest of the new fill went first";
    EXPECT_EQ(cache.GetCount(), 3);
    cache.RemoveAll();
    EXPECT_EQ(cache.GetCount(), 0);
}

TEST_F(AThumbnailCache, keepsTheOldPictureOfAPutWithoutReplace)
{
    CDataCache cache;
    const DirEntryRefCountPtr entry = File("a");
    const CDIBPtr first = Pattern(8, 8), second = Pattern(9, 9);
    ASSERT_TRUE(cache.Put(entry, first, FALSE, TRUE));
    EXPECT_FALSE(cache.Put(entry, second, /*replace=*/FALSE, TRUE));
    EXPECT_TRUE(cache.GetThumbnail(entry->GetUniqueID()) == first);
    EXPECT_TRUE(cache.Put(entry, second, /*replace=*/TRUE, TRUE));
    EXPECT_TRUE(cache.GetThumbnail(entry->GetUniqueID()) == second);
    EXPECT_FALSE(cache.Put(entry, CDIBPtr(), TRUE, TRUE)) << "an empty picture replaces nothing";
    EXPECT_EQ(cache.GetCount(), 1);
}

// Stores, uses, removals and shrinking capacities in a fixed pseudo-random
// order, beside a plain list of the keys from least to most recently used:
// the order, the count and the pictures always those of the list (the
// oldest, the newest and one between them each used, removed and evicted).
TEST_F(AThumbnailCache, keepsTheRecencyOfAPlainListThroughStoresUsesRemovalsAndEvictions)
{
    constexpr int kKeys = 6;
    CDataCache cache(DataCacheOptions{.physicalMemoryBytes = 256 * kMiB});
    int capacity = 4;
    cache.SetCapacity(capacity);
    std::vector<DirEntryRefCountPtr> e;
    for (int i = 0; i < kKeys; ++i)
        e.push_back(File("k" + std::to_string(i)));
    std::vector<LONG> model; // least recently used first
    std::map<LONG, CDIBPtr> pictures;
    const auto use = [&model](LONG key) {
        model.erase(std::remove(model.begin(), model.end(), key), model.end());
        model.push_back(key);
    };
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    std::set<int> kinds;
    for (int step = 0; step < 400; ++step)
    {
        const DirEntryRefCountPtr& entry = e[next(kKeys)];
        const LONG key = entry->GetUniqueID();
        const bool held = std::find(model.begin(), model.end(), key) != model.end();
        const int kind = int(next(5));
        kinds.insert(kind);
        CDIBPtr got;
        switch (kind)
        {
        case 0: // a store that replaces, evicting when full
        case 1:
        {
            const CDIBPtr picture = Pattern(4 + step % 5, 4);
            ASSERT_TRUE(cache.Put(entry, picture, /*replace=*/TRUE, /*evict=*/TRUE)) << step;
            if (!held && int(model.size()) >= capacity)
                model.erase(model.begin());
            use(key);
            pictures[key] = picture;
            break;
        }
        case 2: // a use
            EXPECT_EQ(cache.GetOrLoad(entry, SIZE{4, 4}, got, /*cacheOnly=*/TRUE), held) << step;
            if (held)
            {
                EXPECT_TRUE(got == pictures[key]) << step;
                use(key);
            }
            break;
        case 3: // a removal
            EXPECT_EQ(cache.RemoveEntry(entry), held) << step;
            model.erase(std::remove(model.begin(), model.end(), key), model.end());
            break;
        case 4: // the capacity shrunk (evicting the oldest) or grown again
            capacity = capacity > 1 && next(2) ? capacity - 1 : 4;
            cache.SetCapacity(capacity);
            while (int(model.size()) > capacity)
                model.erase(model.begin());
            break;
        }
        ASSERT_EQ(cache.GetRecencyOrder(), model) << "step " << step << ", kind " << kind;
        ASSERT_EQ(cache.GetCount(), int(model.size())) << step;
    }
    EXPECT_EQ(kinds.size(), 5u);
    for (const LONG key : model)
        EXPECT_TRUE(cache.GetThumbnail(key) == pictures[key]);
    cache.RemoveAll();
    EXPECT_TRUE(cache.GetRecencyOrder().empty());
}

TEST_F(AThumbnailCache, comparesACachedPictureWithTheRequestAndTheImage)
{
    // A 1600 x 900 picture as a scan recorded it, cached at 160 x 90.
    const DirEntryRefCountPtr entry = File("wide.jpg");
    entry->GetAsset()->SetRecordNumber(kImageWidthField, 1600);
    entry->GetAsset()->SetRecordNumber(kImageHeightField, 900);
    int w = 0, h = 0;
    ASSERT_TRUE(entry->GetImageWidth(&w, 0) && entry->GetImageHeight(&h, 0));
    ASSERT_EQ(w, 1600);
    ASSERT_EQ(h, 900);
    CDataCache cache;
    struct Case
    {
        SIZE request;
        int want;
        SIZE after;
    };
    SIZE nothing{160, 120};
    EXPECT_EQ(cache.CheckCached(entry, nothing), CACHE_CHECK_NONE);
    ASSERT_TRUE(cache.Put(entry, Pattern(160, 90), FALSE, TRUE));
    const Case cases[] = {
        {{160, 120}, CACHE_CHECK_GOOD, {160, 120}},    // the width suffices
        {{100, 500}, CACHE_CHECK_GOOD, {100, 500}},    // so does a narrower one
        {{320, 240}, CACHE_CHECK_SMALLER, {320, 240}}, // larger, below the image
        {{2000, 90}, CACHE_CHECK_GOOD, {2000, 90}},    // the height suffices
        {{2000, 950}, CACHE_CHECK_SMALLER, {1600, 900}}, // at least the image: the image's size
        {{400, 1000}, CACHE_CHECK_SMALLER, {1600, 900}},
    };
    for (const Case& c : cases)
    {
        SIZE size = c.request;
        EXPECT_EQ(cache.CheckCached(entry, size), c.want) << c.request.cx << "x" << c.request.cy;
        EXPECT_EQ(size.cx, c.after.cx) << c.request.cx << "x" << c.request.cy;
        EXPECT_EQ(size.cy, c.after.cy) << c.request.cx << "x" << c.request.cy;
    }
    ASSERT_TRUE(cache.Put(entry, Pattern(1600, 900), TRUE, TRUE));
    SIZE huge{5000, 5000};
    EXPECT_EQ(cache.CheckCached(entry, huge), CACHE_CHECK_GOOD) << "the image's own size";
}

TEST_F(AThumbnailCache, letsTwoShortcutsShareTheItemOfTheirTarget)
{
    const DirEntryRefCountPtr target = File("photo.jpg");
    std::filesystem::create_symlink(root + "/photo.jpg", root + "/one");
    std::filesystem::create_symlink(root + "/photo.jpg", root + "/two");
    const DirEntryRefCountPtr one = File("one"), two = File("two");
    ASSERT_TRUE(one->IsShortcut());
    CDataCache cache;
    const CDIBPtr picture = Pattern(12, 12);
    ASSERT_TRUE(cache.Put(target, picture, FALSE, TRUE));
    for (const DirEntryRefCountPtr& link : {one, two})
    {
        CDIBPtr got;
        ASSERT_TRUE(cache.GetThumbnail(link, SIZE{12, 12}, got, CACHE_SOURCE_MEMORY, FALSE, TRUE));
        EXPECT_TRUE(got == picture);
    }
    EXPECT_EQ(cache.GetCount(), 1);
    EXPECT_EQ(cache.GetItemEntryCount(target->GetUniqueID()), 1) << "the target, once";
    EXPECT_TRUE(cache.RemoveEntry(one));
    EXPECT_EQ(cache.GetCount(), 0);
}

// A data manager whose catalog holds one stored picture per definition for
// every asset, counting the reads.
class StoredThumbnails : public CDataManager
{
public:
    StoredThumbnails() : CDataManager(u"", 0) {}
    INT64 FindCatalogAssetID(const DirEntryRefCountPtr& entry, int) override { return entry->GetUniqueID(); }
    BOOL GetCatalogThumbnail(INT64 assetID, INT64 folderID, const WCHAR*, int definition, CDIBPtr& out) override
    {
        ++reads;
        lastDefinition = definition;
        (void)assetID, (void)folderID;
        out = definition == 1 ? Pattern(240, 160) : Pattern(120, 80);
        return TRUE;
    }
    std::atomic<int> reads{0};
    std::atomic<int> lastDefinition{0};
};

TEST_F(AThumbnailCache, readsTheListThumbnailOrAFittedPreviewFromTheCatalog)
{
    StoredThumbnails catalog;
    CDataCache cache(DataCacheOptions{.dataManager = &catalog});
    const DirEntryRefCountPtr entry = File("a.jpg");
    CDIBPtr list, preview;
    ASSERT_TRUE(cache.LoadFromCatalog(entry, list, 60, 60, /*fit=*/FALSE));
    EXPECT_EQ(catalog.lastDefinition.load(), 2);
    EXPECT_EQ(list->GetWidth(), 120) << "the list thumbnail comes as stored";
    ASSERT_TRUE(cache.LoadFromCatalog(entry, preview, 60, 60, /*fit=*/TRUE));
    EXPECT_EQ(catalog.lastDefinition.load(), 1);
    EXPECT_EQ(preview->GetWidth(), 60) << "the preview is fitted";
    EXPECT_EQ(preview->GetHeight(), 40);

    // A miss loads from the catalog and keeps it; the next read is a hit.
    CDIBPtr first, second;
    const int before = catalog.reads.load();
    ASSERT_TRUE(cache.GetThumbnail(entry, SIZE{120, 120}, first, CACHE_SOURCE_CATALOG, FALSE, TRUE));
    ASSERT_TRUE(cache.GetThumbnail(entry, SIZE{120, 120}, second, CACHE_SOURCE_CATALOG, FALSE, TRUE));
    EXPECT_TRUE(first == second);
    EXPECT_EQ(catalog.reads.load() - before, 1);
    CDIBPtr memoryOnly;
    EXPECT_FALSE(cache.GetThumbnail(File("b.jpg"), SIZE{120, 120}, memoryOnly, CACHE_SOURCE_MEMORY, FALSE, TRUE));
}

TEST_F(AThumbnailCache, staysOneItemPerKeyWhileEightThreadsLoadAndStoreOverlappingKeys)
{
    StoredThumbnails catalog;
    CDataCache cache(DataCacheOptions{.dataManager = &catalog, .physicalMemoryBytes = 256 * kMiB});
    cache.SetCapacity(6);
    std::vector<DirEntryRefCountPtr> entries;
    for (int i = 0; i < 10; ++i)
        entries.push_back(File("f" + std::to_string(i)));
    constexpr int kThreads = 8, kRounds = 400;
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int r = 0; r < kRounds; ++r)
            {
                const DirEntryRefCountPtr& e = entries[size_t((t * 7 + r) % 10)];
                CDIBPtr got;
                switch ((t + r) % 4)
                {
                case 0: cache.Put(e, Pattern(4, 4), TRUE, TRUE); break;
                case 1: cache.GetOrLoad(e, SIZE{4, 4}, got, TRUE); break;
                case 2: cache.RemoveEntry(e); break;
                default:
                    // A miss reads the catalog without the lock; another
                    // thread may store the key meanwhile.
                    if (!cache.GetOrLoad(e, SIZE{120, 80}, got, FALSE) || got.IsNull())
                        ++failures;
                }
                if (r % 50 == 0)
                {
                    const std::vector<LONG> order = cache.GetRecencyOrder();
                    if (std::set<LONG>(order.begin(), order.end()).size() != order.size() || order.size() > 6)
                        ++failures;
                }
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0) << "a failed load, a key twice in the recency list, or more than the capacity";
    const std::vector<LONG> order = cache.GetRecencyOrder();
    EXPECT_EQ(int(order.size()), cache.GetCount());
    EXPECT_EQ(std::set<LONG>(order.begin(), order.end()).size(), order.size());
    for (LONG id : order)
        EXPECT_FALSE(cache.GetThumbnail(id).IsNull());
}

// Emptying, shrinking and growing the capacity, removals, stores and loads
// from eight threads at once: every picture a thread holds stays whole while
// others empty the cache, the recency list never holds a key twice or more
// than the largest capacity, and at the end a key has a picture exactly when
// it is in the recency list (no item kept in the table without its node).
TEST_F(AThumbnailCache, keepsHeldPicturesAndOneNodePerItemWhileEightThreadsEmptyShrinkAndFill)
{
    StoredThumbnails catalog;
    CDataCache cache(DataCacheOptions{.dataManager = &catalog, .physicalMemoryBytes = 256 * kMiB});
    constexpr int kKeys = 12, kMostCapacity = 7, kThreads = 8, kRounds = 600;
    cache.SetCapacity(kMostCapacity);
    std::vector<DirEntryRefCountPtr> entries;
    for (int i = 0; i < kKeys; ++i)
        entries.push_back(File("s" + std::to_string(i)));
    // What each stored or loaded picture must still show while it is held.
    std::map<std::pair<int, int>, CDIBPtr> expected;
    for (int w = 4; w < 8; ++w)
        expected[{w, 4}] = Pattern(w, 4);
    expected[{120, 80}] = Pattern(120, 80);
    std::latch start(kThreads);
    std::atomic<int> failures{0}, broken{0}, empties{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::uint32_t seed = 977u * unsigned(t + 1);
            const auto next = [&seed](std::uint32_t n) {
                seed = seed * 1103515245u + 12345u;
                return (seed >> 16) % n;
            };
            std::vector<CDIBPtr> held;
            start.arrive_and_wait();
            for (int r = 0; r < kRounds; ++r)
            {
                const DirEntryRefCountPtr& e = entries[next(kKeys)];
                CDIBPtr got;
                switch (next(8))
                {
                case 0:
                case 1:
                {
                    got = Pattern(4 + int(next(4)), 4);
                    cache.Put(e, got, /*replace=*/next(2) ? TRUE : FALSE, /*evict=*/TRUE);
                    break;
                }
                case 2:
                case 3:
                    if (!cache.GetOrLoad(e, SIZE{120, 80}, got, /*cacheOnly=*/FALSE) || got.IsNull())
                        ++failures;
                    break;
                case 4: cache.GetOrLoad(e, SIZE{4, 4}, got, /*cacheOnly=*/TRUE); break;
                case 5: cache.RemoveEntry(e); break;
                case 6:
                    cache.RemoveAll();
                    ++empties;
                    break;
                default: cache.SetCapacity(2 + int(next(kMostCapacity - 1))); break;
                }
                if (!got.IsNull())
                {
                    held.push_back(got);
                    if (held.size() > 6)
                        held.erase(held.begin());
                }
                // The pictures held are whole whatever the others did.
                if (r % 10 == 0)
                    for (const CDIBPtr& picture : held)
                    {
                        auto want = expected.find({picture->GetWidth(), picture->GetHeight()});
                        if (want == expected.end() || DifferentPixels(picture, want->second) != 0)
                            ++broken;
                    }
                const std::vector<LONG> order = cache.GetRecencyOrder();
                if (std::set<LONG>(order.begin(), order.end()).size() != order.size() ||
                    int(order.size()) > kMostCapacity)
                    ++failures;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_GT(empties.load(), 0);
    EXPECT_EQ(broken.load(), 0) << "a held picture changed or was let go";
    EXPECT_EQ(failures.load(), 0) << "a failed load, a key twice in the recency list, or more than the capacity";
    const std::vector<LONG> order = cache.GetRecencyOrder();
    EXPECT_EQ(int(order.size()), cache.GetCount());
    for (const DirEntryRefCountPtr& e : entries)
    {
        const LONG id = e->GetUniqueID();
        const bool listed = std::find(order.begin(), order.end(), id) != order.end();
        EXPECT_EQ(!cache.GetThumbnail(id).IsNull(), listed) << "key " << id;
        EXPECT_EQ(cache.GetItemEntryCount(id), listed ? 1 : 0) << "key " << id;
    }
    // Filled to the capacity in order once the threads are done: the least
    // recently used goes first, as in a cache never shared.
    cache.RemoveAll();
    cache.SetCapacity(3);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(cache.Put(entries[size_t(i)], Pattern(4, 4), FALSE, TRUE));
    const std::vector<LONG> want = {entries[1]->GetUniqueID(), entries[2]->GetUniqueID(), entries[3]->GetUniqueID()};
    EXPECT_EQ(cache.GetRecencyOrder(), want);
}
} // namespace

} // namespace data_cache_test
