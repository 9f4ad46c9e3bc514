// The synchronous browse and scan entry points, with the host callbacks
// recorded instead of posted (the host window handle is never a window here).
#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataCache.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/GroupTable.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <set>
#include <string>
#include <vector>

namespace browse_now_test {

namespace
{
struct Call
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::mutex g_lock;
std::vector<Call> g_calls;
std::vector<int> g_published; // entry counts of the group tables handed to the view

template <UINT M> BOOL Record(HWND, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_calls.push_back({M, wParam, lParam});
    // The heap objects belong to the receiver.
    if (M == WM_LUMIO_ENTRY_HANDLE_DONE)
        delete reinterpret_cast<DirEntryRefCountPtr*>(lParam);
    if (M == WM_LUMIO_SCAN_DONE)
        delete reinterpret_cast<CDirRefTable*>(lParam);
    return TRUE;
}

void SetGroups(void*, CGroupTable* groups)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_published.push_back(groups->GetTotalEntryCount(TRUE));
    delete groups;
}

std::vector<Call> CallsOf(UINT message)
{
    std::lock_guard<std::mutex> g(g_lock);
    std::vector<Call> out;
    for (const Call& c : g_calls)
        if (c.message == message)
            out.push_back(c);
    return out;
}

class ASynchronousBrowse : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ThreadLib::Init(0);
        CreateDIBFactory();
    }
    void SetUp() override
    {
        static const FolderHostCallbacks host = {
            &Record<WM_LUMIO_BROWSE_DONE>,     &Record<WM_LUMIO_PROGRESS>,       &Record<WM_LUMIO_SCAN_DONE>,
            &Record<WM_LUMIO_PARTIAL_RESULTS>, &Record<WM_LUMIO_FINAL_RESULTS>,  &Record<WM_LUMIO_BROWSE_END_ONLY>,
            &Record<WM_LUMIO_ENTRY_ID_DONE>,   &Record<WM_LUMIO_ENTRY_HANDLE_DONE>, &Record<WM_LUMIO_THUMBNAIL_PASS>};
        SetFolderHostCallbacks(&host);
        {
            std::lock_guard<std::mutex> g(g_lock);
            g_calls.clear();
            g_published.clear();
        }
        dm.Initialize();
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            boxes.push_back(r);
            return IDOK;
        });
        texts = win::LoadResourceModule(LUMIO_ITEMS_RESOURCES);
        previousModule = win::GetDefaultResourceModule();
        win::SetDefaultResourceModule(texts);
        scan.thumbnailCache = &cache;
        folder.File("a.jpg", "not really a picture");
        folder.File("b.PNG", "neither");
        folder.File("c.txt", "text");
        folder.Folder("sub");
        folder.File("sub/d.txt", "more text");
    }
    void TearDown() override
    {
        win::SetDefaultResourceModule(previousModule);
        if (texts)
            win::FreeResourceModule(texts);
        win::SetMessageBoxAnswerer(previousAnswerer);
        SetFolderHostCallbacks(nullptr);
        SetViewCallbacks(nullptr);
    }
    std::set<std::string> Names(const CDirRefTable& table)
    {
        std::set<std::string> names;
        for (int i = 0; i < table.GetCount(); ++i)
            names.insert(N(table.GetAt(i)->GetFileName()));
        return names;
    }

    CDataManager dm{u"", 0};
    ScratchFolder folder;
    CScanParam scan;
    CDataCache cache;
    std::vector<win::MessageBoxRequest> boxes;
    win::MessageBoxAnswerer previousAnswerer;
    HINSTANCE texts = nullptr;
    HINSTANCE previousModule = nullptr;
    // A host handle: the recording callbacks never use it as a window.
    HWND host = reinterpret_cast<HWND>(0x1234);
};
} // namespace

TEST_F(ASynchronousBrowse, reportsAFolderThatCannotBeReadOnceUnlessQuietAndStillAnswersTrue)
{
    ASSERT_NE(texts, nullptr);
    const std::string missing = folder.Path("gone");
    const std::string file = folder.Path("c.txt");
    struct Case
    {
        const char* what;
        int quiet;
        std::string path; // empty: BrowseFolderNow on an empty handle
        size_t boxes;
    };
    const Case cases[] = {
        {"empty handle", 0, "", 1}, {"empty handle, quiet", 1, "", 0}, {"missing folder", 0, missing, 1},
        {"missing folder, quiet", 1, missing, 0}, {"a file", 0, file, 1},
    };
    for (const Case& c : cases)
    {
        boxes.clear();
        CDirRefTable out;
        const bool answer = c.path.empty()
                                ? BrowseFolderNow({}, out, nullptr, 0, 0, 0, c.quiet, 0, 1, 1)
                                : BrowseFolderWithMessage(&dm, W(c.path).c_str(), out, nullptr, 0, 0, 0, c.quiet, 0, 1,
                                                          1, nullptr);
        EXPECT_TRUE(answer) << c.what;
        EXPECT_EQ(out.GetCount(), 0) << c.what;
        ASSERT_EQ(boxes.size(), c.boxes) << c.what;
        if (c.boxes)
        {
            EXPECT_EQ(boxes[0].type & MB_TYPEMASK, static_cast<UINT>(MB_OK)) << c.what;
            const std::u16string expected = u"The folder " + W(c.path) + u" cannot be read.";
            EXPECT_EQ(boxes[0].text.substr(0, expected.size()), expected) << c.what;
        }
    }
}

TEST_F(ASynchronousBrowse, byPathKeepsFoldersAndTheListedExtensions)
{
    const ExtensionSet png{u".png"};
    const ExtensionSet jpgAndTxt{u".jpg", u".txt"};
    struct Case
    {
        const char* what;
        const ExtensionSet* extensions;
        int recurse;
        std::set<std::string> kept;
    };
    const Case cases[] = {
        {"no set", nullptr, 0, {"sub"}},
        {"upper-case file, lower-case set", &png, 0, {"sub", "b.PNG"}},
        {"two extensions", &jpgAndTxt, 0, {"sub", "a.jpg", "c.txt"}},
        {"two extensions, the whole tree", &jpgAndTxt, 1, {"sub", "a.jpg", "c.txt", "d.txt"}},
    };
    for (const Case& c : cases)
    {
        CDirRefTable out;
        EXPECT_TRUE(BrowseFolderWithMessage(&dm, W(folder.path).c_str(), out, nullptr, 1, c.recurse, 0, 0, 0, 0, 1,
                                            c.extensions))
            << c.what;
        EXPECT_EQ(Names(out), c.kept) << c.what;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ASynchronousBrowse, scanOfEntriesSendsHandlesOnlyWhenAskedAndNothingWithoutWork)
{
    CDirRefTable entries;
    entries.Add(dm.GetDirEntry(W(folder.Path("c.txt")).c_str()));
    entries.Add(dm.GetDirEntry(W(folder.Path("a.jpg")).c_str()));
    // Nothing to do: no parameters, or no entries.
    ScanFolderEntriesNow(nullptr, &host, entries, 1, nullptr);
    ScanFolderEntriesNow(&scan, &host, CDirRefTable(), 1, nullptr);
    {
        std::lock_guard<std::mutex> g(g_lock);
        EXPECT_TRUE(g_calls.empty());
    }
    struct Case
    {
        int sendHandles;
        size_t handles;
    };
    for (const Case c : {Case{1, 2}, Case{0, 0}})
    {
        {
            std::lock_guard<std::mutex> g(g_lock);
            g_calls.clear();
        }
        ScanFolderEntriesNow(&scan, &host, entries, c.sendHandles, nullptr);
        EXPECT_EQ(CallsOf(WM_LUMIO_ENTRY_HANDLE_DONE).size(), c.handles) << c.sendHandles;
        EXPECT_TRUE(CallsOf(WM_LUMIO_ENTRY_ID_DONE).empty()) << c.sendHandles;
        EXPECT_EQ(CallsOf(WM_LUMIO_SCAN_DONE).size(), 1u) << c.sendHandles;
    }
    double size = 0;
    EXPECT_TRUE(entries.GetAt(0)->GetFileSize(&size, 3));
    EXPECT_EQ(size, 4.0);
    // A thread asked to quit scans nothing.
    {
        std::lock_guard<std::mutex> g(g_lock);
        g_calls.clear();
    }
    auto quit = std::make_shared<CQuitThread>();
    quit->RequestQuit();
    ScanFolderEntriesNow(&scan, &host, entries, 1, quit);
    EXPECT_TRUE(CallsOf(WM_LUMIO_ENTRY_HANDLE_DONE).empty());
}

TEST_F(ASynchronousBrowse, ofSeveralFoldersScansEachFoldersEntriesAsHandles)
{
    ScratchFolder other;
    other.File("e.txt", "e");
    CBrowseAndScanManager manager(&dm);
    CBrowseParam list;
    list.folders.Add(dm.GetDirEntry(W(folder.path).c_str()));
    list.folders.Add(dm.GetDirEntry(W(other.path).c_str()));
    list.keepAll = 1;
    manager.BrowseFoldersNow(list, &scan, &host, nullptr);
    EXPECT_EQ(CallsOf(WM_LUMIO_ENTRY_HANDLE_DONE).size(), 5u); // a.jpg b.PNG c.txt sub | e.txt
    EXPECT_EQ(CallsOf(WM_LUMIO_SCAN_DONE).size(), 2u);
    EXPECT_TRUE(CallsOf(WM_LUMIO_BROWSE_DONE).empty());
    EXPECT_EQ(manager.GetJobCount(), 0);

    // Asked to quit before it starts, it lists nothing.
    {
        std::lock_guard<std::mutex> g(g_lock);
        g_calls.clear();
    }
    auto quit = std::make_shared<CQuitThread>();
    quit->RequestQuit();
    manager.BrowseFoldersNow(list, &scan, &host, quit);
    EXPECT_TRUE(CallsOf(WM_LUMIO_ENTRY_HANDLE_DONE).empty());
}

TEST_F(ASynchronousBrowse, republishesTheMasterListAndScansItThenRegroupsIt)
{
    static const ViewCallbacks view = {nullptr, nullptr, nullptr, nullptr, &SetGroups};
    SetViewCallbacks(&view);
    CBrowseAndScanManager manager(&dm);
    // Fill the master list the way the browse thread does.
    CBrowserThreadParam param(&manager, 0);
    param.folders.Add(dm.GetDirEntry(W(folder.path).c_str()));
    CBrowseScanJob job(
        BrowseScanJobOptions{.owner = &dm, .scanKind = SCAN_CATALOG, .deliveryMode = DELIVER_ENTRY_ID});
    param.job = &job;
    EXPECT_TRUE(manager.BrowseFolders(&param));
    ASSERT_EQ(manager.GetMasterItemCount(), 1);

    // Without scan parameters nothing happens.
    manager.RepublishAndScan(nullptr, &host);
    {
        std::lock_guard<std::mutex> g(g_lock);
        ASSERT_EQ(g_published.size(), 1u);
        EXPECT_EQ(g_published[0], 4); // a.jpg b.PNG c.txt sub
    }
    manager.RepublishAndScan(&scan, &host);
    {
        std::lock_guard<std::mutex> g(g_lock);
        ASSERT_EQ(g_published.size(), 2u);
        EXPECT_EQ(g_published[1], 4);
    }
    // The scan runs on its own thread and frees its job at its end.
    for (int i = 0; i < 3000 && manager.GetJobCount() != 0; ++i) // a generous bound, for a lost end
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(manager.GetJobCount(), 0);
    EXPECT_EQ(CallsOf(WM_LUMIO_ENTRY_ID_DONE).size(), 4u);
    EXPECT_EQ(CallsOf(WM_LUMIO_SCAN_DONE).size(), 1u);

    manager.Regroup(-1, nullptr, nullptr, 0, 0, -1, nullptr, 0);
    std::lock_guard<std::mutex> g(g_lock);
    ASSERT_EQ(g_published.size(), 3u);
    EXPECT_EQ(g_published[2], 4);
}

} // namespace browse_now_test
