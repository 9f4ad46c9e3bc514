// The thumbnail requests, the queue and the fetch thread's walks over real
// JPEG folders: the order in which a recording cache is asked, abandonment
// by a newer request, identical requests, and a list destroyed mid-walk.
#include "BrowseTestSupport.h"

#include "Common/items/GroupTable.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/browse/FileListControllerBase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace fetch_walk_test {

using namespace browsetest;

namespace
{
constexpr auto kEventLimit = std::chrono::seconds(60); // only a guard against a hang

// A thumbnail cache that records which entries it was asked for, in order,
// and can hold the asking thread inside one answer until the test lets go.
class RecordingCache : public IThumbnailCache
{
public:
    int IsEntryImageCurrent(const DirEntryRefCountPtr& entry, int, int, int, int, int, int, int) override
    {
        std::unique_lock<std::mutex> hold(mutex);
        asked.push_back(entry->GetUniqueID());
        changed.notify_all();
        if (holdNext)
        {
            holdNext = false;
            // Open as a decoder opens a picture: others may read, not rename.
            HANDLE file = INVALID_HANDLE_VALUE;
            if (openWhileHeld)
                file = CreateFileW(entry->GetPath(/*followShortcut=*/TRUE).GetText(), GENERIC_READ, FILE_SHARE_READ,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
            holding = true;
            changed.notify_all();
            changed.wait(hold, [this] { return !holding; });
            if (file != INVALID_HANDLE_VALUE)
                CloseHandle(file);
        }
        return answer;
    }
    CDIBPtr GetEntryImage(const DirEntryRefCountPtr&) override { return CDIBPtr(); }

    // The next answer waits inside the cache until Release.
    void HoldNext()
    {
        std::lock_guard<std::mutex> hold(mutex);
        holdNext = true;
    }
    bool WaitHolding()
    {
        std::unique_lock<std::mutex> hold(mutex);
        return changed.wait_for(hold, kEventLimit, [this] { return holding; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> hold(mutex);
        holding = false;
        changed.notify_all();
    }
    std::vector<LONG> Asked()
    {
        std::lock_guard<std::mutex> hold(mutex);
        return asked;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> hold(mutex);
        asked.clear();
    }

    int answer = kCurrent;
    bool openWhileHeld = false; // the held answer keeps its entry's file open

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<LONG> asked;
    bool holdNext = false;
    bool holding = false;
};

// A controller that signals the end of every walk.
class WalkingController : public CFileListControllerBase
{
public:
    using CFileListControllerBase::CFileListControllerBase;
    // The walk hook belongs to this class: its thread must have ended first.
    ~WalkingController() override { EndThumbnailFetcher(); }

    bool WaitWalks(size_t count)
    {
        std::unique_lock<std::mutex> hold(mutex);
        return ended.wait_for(hold, kEventLimit, [&] { return results.size() >= count; });
    }
    std::vector<int> Results()
    {
        std::lock_guard<std::mutex> hold(mutex);
        return results;
    }

protected:
    void OnWalkEnded(int result) override
    {
        std::lock_guard<std::mutex> hold(mutex);
        results.push_back(result);
        ended.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable ended;
    std::vector<int> results;
};

// A list window of fixed geometry.
class FixedListWindow : public IFileListWindow
{
public:
    HWND GetListHwnd() override { return hwnd; }
    int GetTopIndex() override { return top; }
    int GetItemsPerRow() override { return perRow; }
    int GetVisibleRows() override { return rows; }
    bool IsItemVisible(int index) override { return index >= top && index < top + perRow * rows; }
    void RedrawItem(int index, bool thumbnailOnly) override { redrawn.push_back({index, thumbnailOnly}); }

    HWND hwnd = nullptr;
    int top = 0, perRow = 4, rows = 3;
    std::vector<std::pair<int, bool>> redrawn;
};

// Indices from first to last, either way.
std::vector<int> Span(int first, int last)
{
    std::vector<int> out;
    for (int i = first;; i += first <= last ? 1 : -1)
    {
        out.push_back(i);
        if (i == last)
            break;
    }
    return out;
}
std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

class FileListFetch : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        pictures = std::make_unique<ScratchFolder>();
        ASSERT_TRUE(MakePictures(*pictures, "p", 100));
    }
    static void TearDownTestSuite() { pictures.reset(); }

    void SetUp() override
    {
        dm.Initialize();
        listed = ListPictures(dm, pictures->path);
        ASSERT_EQ(listed.GetCount(), 100);
        store = std::make_unique<COptions>(CString(kProductKeyPath));
    }
    std::unique_ptr<WalkingController> MakeController(int items)
    {
        auto c = std::make_unique<WalkingController>(
            FileListControllerOptions{.options = store.get(), .thumbnailCache = &cache});
        CDirRefTable some;
        for (int i = 0; i < items; ++i)
            some.Add(listed.GetAt(i));
        c->SetEntries(some);
        return c;
    }
    // The cache's requests as item indices of the controller.
    std::vector<int> AskedIndices(CFileListControllerBase& c)
    {
        std::vector<int> out;
        for (LONG id : cache.Asked())
        {
            int index = -1;
            EXPECT_TRUE(c.FindItemById(id, index));
            out.push_back(index);
        }
        return out;
    }

    static std::unique_ptr<ScratchFolder> pictures;
    PrivateRegistry registry;
    CDataManager dm{u"", 0};
    CDirRefTable listed;
    std::unique_ptr<COptions> store;
    RecordingCache cache;
};
std::unique_ptr<ScratchFolder> FileListFetch::pictures;
} // namespace

TEST_F(FileListFetch, plainWalkAsksVisibleThenTheLargerShareAheadThenBehind)
{
    struct Case
    {
        const char* what;
        int items, first, last, perRow, rows, direction;
        std::vector<int> expected;
        int result;
    };
    const int ahead = kDirectionTowardsEnd, back = kDirectionTowardsStart;
    const Case cases[] = {
        {"three rows of four scrolling on: c = 6", 100, 40, 52, 4, 3, ahead,
         Join({Span(40, 52), Span(53, 88), Span(39, 16)}), CFileListControllerBase::kWalkCompleted},
        {"three rows of four scrolling back", 100, 40, 52, 4, 3, back, Join({Span(40, 52), Span(39, 4), Span(53, 76)}),
         CFileListControllerBase::kWalkCompleted},
        {"start of the list: the far side clamps to item 0 again", 100, 0, 11, 4, 3, ahead,
         Join({Span(0, 11), Span(12, 47), {0}}), CFileListControllerBase::kWalkCompleted},
        {"end of the list: the near side clamps to the last item again", 100, 88, 99, 4, 3, ahead,
         Join({Span(88, 99), {99}, Span(87, 64)}), CFileListControllerBase::kWalkCompleted},
        {"one row: c = 5", 100, 10, 14, 5, 1, ahead, Join({Span(10, 14), Span(15, 44), Span(9, 0)}),
         CFileListControllerBase::kWalkCompleted},
        {"two rows: c = 5", 100, 50, 55, 3, 2, back, Join({Span(50, 55), Span(49, 29), Span(56, 70)}),
         CFileListControllerBase::kWalkCompleted},
        {"visible range beyond the items is clamped", 30, 24, 40, 4, 3, ahead, Join({Span(24, 29), {29}, Span(23, 0)}),
         CFileListControllerBase::kWalkCompleted},
        {"first after last: nothing", 100, 50, 40, 4, 3, ahead, {}, CFileListControllerBase::kWalkStopped},
        {"empty list: nothing", 0, 0, 11, 4, 3, ahead, {}, CFileListControllerBase::kWalkStopped},
    };
    for (const Case& c : cases)
    {
        auto controller = MakeController(c.items);
        cache.Clear();
        const int result =
            controller->FetchVisible(ThumbnailRequest(c.first, c.last, c.perRow, c.rows), c.direction, 80, 60);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(AskedIndices(*controller), c.expected) << c.what;
    }
}

namespace
{
// Groups by the first letter of the file name.
class FirstLetterGrouper : public CMetadataGrouper
{
public:
    int GetGroupName(const DirEntryRefCountPtr& entry, int, int, CWideString& label, UINT64& key) override
    {
        const CWideString name = entry->GetFileName();
        const WCHAR letter[2] = {name.GetText()[0], 0};
        label = letter;
        key = letter[0];
        return 1;
    }
};
} // namespace

TEST_F(FileListFetch, groupedWalkCrossesGroupBoundariesOnBothSides)
{
    // Four groups of 25 pictures (p000-p024 ... as a, b, c, d by position).
    ScratchFolder lettered;
    const char* letters[] = {"a", "b", "c", "d"};
    for (const char* l : letters)
        ASSERT_TRUE(MakePictures(lettered, l, 25));
    CDirRefTable entries = ListPictures(dm, lettered.path);
    ASSERT_EQ(entries.GetCount(), 100);
    auto controller = MakeController(0);
    controller->SetPlainWalk(0);
    controller->SetEntries(entries);
    CGroupTable& groups = controller->GetGroups();
    groups.SetGroupField(1);
    groups.SetGrouper(std::make_unique<FirstLetterGrouper>());
    for (int i = 0; i < entries.GetCount(); ++i)
        groups.AddEntry(entries.GetAt(i));
    ASSERT_EQ(groups.GetGroupCount(), 4);

    // As (group, item) pairs: group g item i is flat index 25 g + i.
    struct Case
    {
        const char* what;
        std::vector<IntTriple_tag> runs;
        int lookAhead, direction;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"runs in two groups, ahead across into the next group, back into the one before",
         {{1, 20, 24}, {2, 0, 3}}, 5, kDirectionTowardsEnd,
         Join({Span(45, 49), Span(50, 53), Span(54, 59), Span(44, 39)})},
        {"scrolling back: the before side first", {{1, 0, 2}}, 3, kDirectionTowardsStart,
         Join({Span(25, 27), Span(24, 21), Span(28, 31)})},
        {"running off the end of the list completes that side", {{3, 22, 24}}, 4, kDirectionTowardsEnd,
         Join({Span(97, 99), Span(96, 92)})},
        {"running off the start", {{0, 0, 1}}, 2, kDirectionTowardsStart, Join({Span(0, 1), Span(2, 4)})},
    };
    for (const Case& c : cases)
    {
        cache.Clear();
        EXPECT_EQ(controller->FetchVisibleRanges(ThumbnailRequest(c.runs, c.lookAhead), c.direction, 100, 75),
                  CFileListControllerBase::kWalkCompleted)
            << c.what;
        std::vector<int> flat;
        for (LONG id : cache.Asked())
        {
            int index = -1;
            EXPECT_TRUE(controller->FindItemById(id, index)) << c.what;
            flat.push_back(index);
        }
        EXPECT_EQ(flat, c.expected) << c.what;
    }
}

TEST_F(FileListFetch, queueKeepsTheNewestRequestAndDropsIdenticalOnes)
{
    ThumbnailRequestQueue queue;
    queue.PostRequest(10, 20, 4, 3);
    queue.PostRequest(10, 20, 5, 2); // the same first and last: dropped
    EXPECT_EQ(queue.GetWakeCount(), 1);
    queue.PostRequest(4, 12, 4, 3); // displaces the pending one, earlier
    EXPECT_EQ(queue.GetWakeCount(), 2);
    ThumbnailRequest taken;
    int direction = 0;
    ASSERT_TRUE(queue.WaitForRequest(taken, direction));
    EXPECT_EQ(taken.FirstIndex, 4);
    EXPECT_EQ(direction, kDirectionTowardsStart);
    EXPECT_FALSE(queue.HasPendingRequest());
    queue.PostRequest(4, 12, 4, 3); // the one taken last: no new walk
    EXPECT_FALSE(queue.HasPendingRequest());
    EXPECT_EQ(queue.GetWakeCount(), 2);
    queue.PostRequest(8, 16, 4, 3);
    ASSERT_TRUE(queue.WaitForRequest(taken, direction));
    EXPECT_EQ(direction, kDirectionTowardsEnd);

    // Grouped requests compare their runs.
    queue.PostRangesRequest({{1, 0, 4}}, 10);
    queue.PostRangesRequest({{1, 0, 4}}, 20);
    EXPECT_EQ(queue.GetWakeCount(), 4);
    queue.PostRangesRequest({{0, 3, 4}, {1, 0, 4}}, 20);
    ASSERT_TRUE(queue.WaitForRequest(taken, direction));
    EXPECT_EQ(taken.Ranges.size(), 2u);
    EXPECT_EQ(direction, kDirectionTowardsStart);

    queue.Stop();
    EXPECT_FALSE(queue.WaitForRequest(taken, direction));
    queue.Reset();
    EXPECT_FALSE(queue.IsStopped());
}

TEST_F(FileListFetch, newerRequestAbandonsTheWalkAfterOneItem)
{
    auto controller = MakeController(100);
    cache.HoldNext();
    controller->QueueThumbnailRequest(0, 3, 4, 1);
    ASSERT_TRUE(cache.WaitHolding());
    controller->QueueThumbnailRequest(60, 63, 4, 1);
    cache.Release();
    ASSERT_TRUE(controller->WaitWalks(2));
    const std::vector<int> asked = AskedIndices(*controller);
    ASSERT_GE(asked.size(), 5u);
    EXPECT_EQ(std::vector<int>(asked.begin(), asked.begin() + 5), (std::vector<int>{0, 60, 61, 62, 63}));
    EXPECT_EQ(controller->Results()[0], CFileListControllerBase::kWalkAbandoned);
    EXPECT_EQ(controller->Results()[1], CFileListControllerBase::kWalkCompleted);
}

TEST_F(FileListFetch, identicalRequestsWakeTheThreadOnce)
{
    auto controller = MakeController(100);
    cache.HoldNext();
    controller->QueueThumbnailRequest(0, 3, 4, 1);
    ASSERT_TRUE(cache.WaitHolding());
    controller->QueueThumbnailRequest(40, 43, 4, 1);
    controller->QueueThumbnailRequest(40, 43, 4, 1);
    EXPECT_EQ(controller->GetRequests().GetWakeCount(), 2);
    cache.Release();
    ASSERT_TRUE(controller->WaitWalks(2));
    // The same request again after it was taken: no walk. A different one is
    // the next walk, so the third walk's first item shows which ran.
    controller->QueueThumbnailRequest(40, 43, 4, 1);
    controller->QueueThumbnailRequest(80, 83, 4, 1);
    ASSERT_TRUE(controller->WaitWalks(3));
    EXPECT_EQ(controller->Results().size(), 3u);
    const std::vector<int> asked = AskedIndices(*controller);
    // Item 0, then 40..43 with 24 ahead and 20 behind, then 80..83 with 16
    // ahead (clamped at 99) and 20 behind.
    ASSERT_EQ(asked.size(), size_t(1 + 48 + 40));
    EXPECT_EQ(asked[1], 40);
    EXPECT_EQ(asked[1 + 48], 80);
}

TEST_F(FileListFetch, requestingTheVisibleItemsTwiceWithoutScrollingWalksAgain)
{
    auto controller = MakeController(100);
    FixedListWindow window;
    window.top = 8;
    controller->SetListWindow(&window);
    size_t walks = 0;
    for (int round = 0; round < 2; ++round)
    {
        // Held inside the first item of a walk: the second request of the
        // pair may still be pending, which makes one more walk.
        cache.HoldNext();
        const size_t before = cache.Asked().size();
        controller->RequestVisibleThumbnails();
        ASSERT_TRUE(cache.WaitHolding()) << "round " << round << ": no walk";
        EXPECT_EQ(cache.Asked()[before], controller->GetEntry(8)->GetUniqueID()) << round;
        walks += controller->GetRequests().HasPendingRequest() ? 2 : 1;
        cache.Release();
        ASSERT_TRUE(controller->WaitWalks(walks));
    }
    EXPECT_EQ(controller->GetCachedFirstVisibleIndex(), 8);
    EXPECT_EQ(controller->Results().back(), CFileListControllerBase::kWalkCompleted);
}

TEST_F(FileListFetch, aRenameWhileTheThreadReadsThatPictureWaitsForItInsteadOfBeingRefused)
{
    ScratchFolder own;
    ASSERT_TRUE(MakePictures(own, "r", 2));
    CDirRefTable two = ListPictures(dm, own.path);
    ASSERT_EQ(two.GetCount(), 2);
    auto controller = std::make_unique<WalkingController>(
        FileListControllerOptions{.options = store.get(), .thumbnailCache = &cache});
    controller->SetEntries(two);
    const std::string from = N(two.GetAt(0)->GetPath(/*followShortcut=*/FALSE));
    const std::string to = own.Path("renamed.jpg");
    cache.openWhileHeld = true;
    cache.HoldNext();
    controller->QueueThumbnailRequest(0, 0, 1, 1);
    ASSERT_TRUE(cache.WaitHolding());
    // The thread has the picture open; it lets go only once the rename has
    // begun, so a rename that does not wait for it is refused.
    std::mutex mutex;
    std::condition_variable changed;
    bool renaming = false;
    std::thread releaser([&] {
        std::unique_lock<std::mutex> hold(mutex);
        changed.wait(hold, [&] { return renaming; });
        cache.Release();
    });
    {
        std::lock_guard<std::mutex> hold(mutex);
        renaming = true;
        changed.notify_all();
    }
    const int result = controller->RenameItem(0, u"renamed.jpg");
    releaser.join();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(std::filesystem::exists(to));
    EXPECT_FALSE(std::filesystem::exists(from));
    ASSERT_TRUE(controller->WaitWalks(1));
}

TEST_F(FileListFetch, listDestroyedMidWalkWaitsForItsThreadAndFetchesNoMore)
{
    auto controller = MakeController(100);
    cache.HoldNext();
    controller->QueueThumbnailRequest(0, 11, 4, 3);
    ASSERT_TRUE(cache.WaitHolding());
    // The thread is inside the cache: it cannot have ended.
    EXPECT_FALSE(controller->StopThumbnailFetcher(0));
    cache.Release();
    controller.reset(); // waits for the thread; nothing it uses is freed before
    EXPECT_EQ(cache.Asked().size(), 1u);
}

namespace
{
std::vector<LPARAM>* g_ready = nullptr;
LRESULT ReadyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_THUMBNAIL_READY && g_ready)
        g_ready->push_back(lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
} // namespace

TEST_F(FileListFetch, realPicturesDecodedByThePlugInAreAnnouncedToTheListWindow)
{
    win::test::InitGui();
    WNDCLASSW wc{};
    wc.lpfnWndProc = ReadyProc;
    wc.lpszClassName = u"LumioFetchTestList";
    RegisterClassW(&wc);
    std::vector<LPARAM> ready;
    g_ready = &ready;
    HWND list = CreateWindowExW(0, u"LumioFetchTestList", u"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    CFileThumbnailCache decoding;
    {
        WalkingController controller(FileListControllerOptions{.options = store.get(), .thumbnailCache = &decoding});
        CDirRefTable some;
        for (int i = 0; i < 6; ++i)
            some.Add(listed.GetAt(i));
        controller.SetEntries(some);
        FixedListWindow window;
        window.hwnd = list;
        window.perRow = 3;
        window.rows = 1;
        controller.SetListWindow(&window);
        controller.QueueThumbnailRequest(0, 2, 3, 1);
        ASSERT_TRUE(controller.WaitWalks(1));
        EXPECT_TRUE(win::test::PumpUntil([&] { return ready.size() >= 6; }, 60000));
        std::vector<LPARAM> ids;
        for (int i = 0; i < 6; ++i)
            ids.push_back(some.GetAt(i)->GetUniqueID());
        EXPECT_EQ(ready, ids); // visible 0..2, then ahead 3..5
        // Each picture fits the small box (80 x 60), never enlarged.
        CDIBPtr picture = controller.GetThumbnailPicture(4);
        ASSERT_FALSE(picture.IsNull());
        EXPECT_EQ(picture->GetWidth(), 64);
        EXPECT_EQ(picture->GetHeight(), 48);
        // Asked again, the stored pictures are current: nothing new announced.
        ready.clear();
        controller.QueueThumbnailRequest(0, 3, 3, 1);
        ASSERT_TRUE(controller.WaitWalks(2));
        win::test::PumpUntilIdle();
        EXPECT_TRUE(ready.empty());
        EXPECT_EQ(decoding.GetCount(), 6);
    }
    g_ready = nullptr;
    DestroyWindow(list);
}

} // namespace fetch_walk_test
