// The browse-and-scan manager with real pictures through the standard
// decoder plug-in, reporting to an offscreen window.
#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/ImageDecoders.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataCache.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FolderScanPass.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace
{
struct Posted
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// What the host callbacks posted (recorded on the posting thread) and what
// the window received (on the GUI thread).
struct Record
{
    std::mutex lock;
    std::vector<Posted> posted;
    std::vector<Posted> received;
    size_t PostedCount()
    {
        std::lock_guard<std::mutex> g(lock);
        return posted.size();
    }
};
Record* g_record = nullptr;
// What the window does with a message besides recording it.
std::function<void(const Posted&)> g_react;

template <UINT M> void Post(HWND window, WPARAM wParam, LPARAM lParam)
{
    if (g_record)
    {
        std::lock_guard<std::mutex> g(g_record->lock);
        g_record->posted.push_back({M, wParam, lParam});
    }
    if (IsWindow(window))
        PostMessageW(window, M, wParam, lParam);
}

LRESULT TestWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg >= 0x8002 && msg <= 0x8011)
    {
        Posted p{msg, wParam, lParam};
        if (g_record)
        {
            std::lock_guard<std::mutex> g(g_record->lock);
            g_record->received.push_back(p);
        }
        if (g_react)
            g_react(p);
        // The heap objects belong to the receiver.
        if (msg == WM_LUMIO_SCAN_DONE)
            delete reinterpret_cast<CDirRefTable*>(lParam);
        if (msg == WM_LUMIO_ENTRY_HANDLE_DONE)
            delete reinterpret_cast<DirEntryRefCountPtr*>(lParam);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

std::string PlugInFolderParent()
{
    const std::string installed = LUMIO_INSTALLED_PLUGIN_DIR;
    return installed.substr(0, installed.find_last_of('/'));
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

class ABrowseAndScanManager : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ThreadLib::Init(0);
        CreateDIBFactory();
        win::test::InitGui();
        WNDCLASSW wc{};
        wc.lpfnWndProc = TestWindowProc;
        wc.lpszClassName = u"LumioBrowseTestWindow";
        RegisterClassW(&wc);
        plugIns = new CPlugInManager;
        plugIns->SetProgramFolder(W(PlugInFolderParent()).c_str());
        PlugInHostInfo info;
        info.productName = u"Lumio";
        info.silent = 1;
        plugIns->Initialize(info);
        plugIns->ScanPlugIns(PLUGIN_ALL_KINDS);
        lookup = new PlugInManagerLookup(*plugIns);

        pictures = new ScratchFolder;
        const std::string p = pictures->path;
        ASSERT_EQ(Shell("/usr/bin/convert -size 64x48 gradient:red-blue '" + p + "/wide.jpg'"), 0);
        ASSERT_EQ(Shell("/usr/bin/convert -size 30x90 gradient:green-white '" + p + "/tall.png'"), 0);
        pictures->File("notes.txt", "not a picture");
        many = new ScratchFolder;
        for (int i = 0; i < 60; ++i)
            std::filesystem::copy_file(p + "/wide.jpg", many->path + "/copy" + std::to_string(100 + i) + ".jpg");
    }
    static void TearDownTestSuite()
    {
        delete pictures;
        delete many;
        delete lookup;
        plugIns->Close();
        delete plugIns;
    }

    void SetUp() override
    {
        SetImageDecoderLookup(lookup);
        g_record = &record;
        static const FolderHostCallbacks host = {
            &Post<WM_LUMIO_BROWSE_DONE>,    &Post<WM_LUMIO_PROGRESS>,       &Post<WM_LUMIO_SCAN_DONE>,
            &Post<WM_LUMIO_PARTIAL_RESULTS>, &Post<WM_LUMIO_FINAL_RESULTS>,  &Post<WM_LUMIO_BROWSE_END_ONLY>,
            &Post<WM_LUMIO_ENTRY_ID_DONE>,  &Post<WM_LUMIO_ENTRY_HANDLE_DONE>, &Post<WM_LUMIO_THUMBNAIL_PASS>};
        SetFolderHostCallbacks(&host);
        dm.Initialize();
        manager = std::make_unique<CBrowseAndScanManager>(&dm);
        window = CreateWindowExW(0, u"LumioBrowseTestWindow", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_TRUE(IsWindow(window));
        scan.wantThumbnails = 1;
        scan.thumbWidth = 32;
        scan.thumbHeight = 30;
        scan.thumbMaxSize = 32;
        scan.thumbnailCache = &cache;
        // As the browser does: a delivered job is scanned at once.
        g_react = [this](const Posted& p) {
            if (p.message == WM_LUMIO_BROWSE_DONE && scanDelivered)
                scanned.push_back(manager->StartScanThreadForJob(&scan, reinterpret_cast<CBrowseScanJob*>(p.lParam)));
        };
    }
    void TearDown() override
    {
        g_react = nullptr;
        manager.reset();
        win::test::PumpUntilIdle();
        DestroyWindow(window);
        g_record = nullptr;
        SetFolderHostCallbacks(nullptr);
        SetImageDecoderLookup(nullptr);
    }

    void Browse(const std::string& folder, int refresh = 0)
    {
        CBrowseParam request;
        request.folders.Add(dm.GetDirEntry(W(folder).c_str()));
        request.refresh = refresh;
        manager->StartBrowseThread(request, &window);
    }
    std::vector<Posted> Received()
    {
        std::lock_guard<std::mutex> g(record.lock);
        return record.received;
    }
    std::vector<Posted> ReceivedOf(UINT message)
    {
        std::vector<Posted> out;
        for (const Posted& p : Received())
            if (p.message == message)
                out.push_back(p);
        return out;
    }
    bool PumpUntilReceived(UINT message, size_t count = 1)
    {
        return win::test::PumpUntil([&] { return ReceivedOf(message).size() >= count; });
    }
    DirEntryRefCountPtr Entry(const std::string& path) { return dm.GetDirEntry(W(path).c_str()); }

    static CPlugInManager* plugIns;
    static PlugInManagerLookup* lookup;
    static ScratchFolder* pictures;
    static ScratchFolder* many;

    Record record;
    CDataManager dm{u"", 0};
    std::unique_ptr<CBrowseAndScanManager> manager;
    HWND window = nullptr;
    CScanParam scan;
    CDataCache cache;
    bool scanDelivered = true;
    std::vector<CBrowseScanJob*> scanned;
};
CPlugInManager* ABrowseAndScanManager::plugIns = nullptr;
PlugInManagerLookup* ABrowseAndScanManager::lookup = nullptr;
ScratchFolder* ABrowseAndScanManager::pictures = nullptr;
ScratchFolder* ABrowseAndScanManager::many = nullptr;
} // namespace

TEST_F(ABrowseAndScanManager, deliversTheBrowseThenEachScannedEntryThenTheEndInOrder)
{
    Browse(pictures->path);
    ASSERT_TRUE(PumpUntilReceived(WM_LUMIO_SCAN_DONE));
    const std::vector<Posted> got = Received();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().message, WM_LUMIO_BROWSE_DONE);
    EXPECT_EQ(got.front().wParam, 1u);
    EXPECT_EQ(got.back().message, WM_LUMIO_SCAN_DONE);
    EXPECT_EQ(got.back().lParam, 0); // a browse's scan returns no table
    ASSERT_EQ(scanned.size(), 1u);
    EXPECT_NE(scanned[0], nullptr);

    // Between them: the scan's start (0 of 3), then one entry message per
    // listed item, each followed by its progress.
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[1].message, WM_LUMIO_PROGRESS);
    EXPECT_EQ(got[1].wParam, 0u);
    EXPECT_EQ(got[1].lParam, 3);
    std::set<LONG> reported;
    int lastDone = 0;
    for (size_t i = 2; i + 1 < got.size(); ++i)
    {
        if (got[i].message == WM_LUMIO_ENTRY_ID_DONE)
        {
            reported.insert(LONG(got[i].lParam));
            ASSERT_LT(i + 1, got.size());
            ASSERT_EQ(got[i + 1].message, WM_LUMIO_PROGRESS);
            EXPECT_EQ(int(got[i + 1].wParam), lastDone + 1);
            lastDone = int(got[i + 1].wParam);
        }
        else
            EXPECT_EQ(got[i].message, WM_LUMIO_PROGRESS) << i;
    }
    const std::set<LONG> listed = {Entry(pictures->Path("wide.jpg"))->GetUniqueID(),
                                   Entry(pictures->Path("tall.png"))->GetUniqueID(),
                                   Entry(pictures->Path("notes.txt"))->GetUniqueID()};
    EXPECT_EQ(reported, listed);
    EXPECT_EQ(lastDone, 3);
    // The job freed itself at the end of its scan.
    EXPECT_TRUE(win::test::PumpUntil([&] { return manager->GetJobCount() == 0; }));
}

TEST_F(ABrowseAndScanManager, scanFillsEachPicturesSizeAndAThumbnailThatFitsTheBox)
{
    Browse(pictures->path);
    ASSERT_TRUE(PumpUntilReceived(WM_LUMIO_SCAN_DONE));
    struct Case
    {
        const char* name;
        int width, height, thumbWidth, thumbHeight;
    };
    // 64x48 into 32x30 is limited by its width; 30x90 by its height.
    const Case cases[] = {{"wide.jpg", 64, 48, 32, 24}, {"tall.png", 30, 90, 10, 30}};
    for (const Case& c : cases)
    {
        DirEntryRefCountPtr e = Entry(pictures->Path(c.name));
        int w = 0, h = 0;
        ASSERT_TRUE(e->GetImageWidth(&w, 3)) << c.name;
        ASSERT_TRUE(e->GetImageHeight(&h, 3)) << c.name;
        EXPECT_EQ(w, c.width) << c.name;
        EXPECT_EQ(h, c.height) << c.name;
        CDIBPtr thumbnail = cache.GetThumbnail(e->GetUniqueID());
        ASSERT_FALSE(thumbnail.IsNull()) << c.name;
        EXPECT_EQ(thumbnail->GetWidth(), c.thumbWidth) << c.name;
        EXPECT_EQ(thumbnail->GetHeight(), c.thumbHeight) << c.name;
    }
    DirEntryRefCountPtr text = Entry(pictures->Path("notes.txt"));
    int w = 0;
    EXPECT_FALSE(text->GetImageWidth(&w, 3));
    EXPECT_TRUE(cache.GetThumbnail(text->GetUniqueID()).IsNull());
    EXPECT_EQ(cache.GetCount(), 2);
    double size = 0;
    ASSERT_TRUE(text->GetFileSize(&size, 3));
    EXPECT_EQ(size, double(std::string("not a picture").size()));
}

TEST_F(ABrowseAndScanManager, postsNothingMoreOnceACancelHasReturned)
{
    size_t postedAtCancel = 0;
    bool cancelled = false;
    g_react = [&](const Posted& p) {
        if (p.message == WM_LUMIO_BROWSE_DONE)
            manager->StartScanThreadForJob(&scan, reinterpret_cast<CBrowseScanJob*>(p.lParam));
        if (p.message == WM_LUMIO_ENTRY_ID_DONE && !cancelled)
        {
            manager->CancelAll();
            cancelled = true;
            postedAtCancel = record.PostedCount();
        }
    };
    Browse(many->path);
    ASSERT_TRUE(win::test::PumpUntil([&] { return cancelled; }));
    EXPECT_TRUE(manager->CancelAllAndWait());
    win::test::PumpUntilIdle();
    EXPECT_EQ(record.PostedCount(), postedAtCancel);
    EXPECT_LT(ReceivedOf(WM_LUMIO_ENTRY_ID_DONE).size(), 60u);
    EXPECT_TRUE(ReceivedOf(WM_LUMIO_SCAN_DONE).empty());
    EXPECT_EQ(manager->GetJobCount(), 0);
    EXPECT_FALSE(manager->IsBusy());
}

TEST_F(ABrowseAndScanManager, letsASecondRequestForAnotherFolderSupersedeTheFirst)
{
    Browse(many->path);
    Browse(pictures->path);
    ASSERT_TRUE(PumpUntilReceived(WM_LUMIO_SCAN_DONE));
    EXPECT_TRUE(manager->CancelAllAndWait());
    win::test::PumpUntilIdle();
    // Only the second folder's entries were scanned and reported.
    const std::set<LONG> second = {Entry(pictures->Path("wide.jpg"))->GetUniqueID(),
                                   Entry(pictures->Path("tall.png"))->GetUniqueID(),
                                   Entry(pictures->Path("notes.txt"))->GetUniqueID()};
    std::set<LONG> reported;
    for (const Posted& p : ReceivedOf(WM_LUMIO_ENTRY_ID_DONE))
        reported.insert(LONG(p.lParam));
    EXPECT_EQ(reported, second);
    EXPECT_EQ(ReceivedOf(WM_LUMIO_SCAN_DONE).size(), 1u);
    // A delivered first job (if the cancel came late) was refused.
    EXPECT_EQ(std::count_if(scanned.begin(), scanned.end(), [](CBrowseScanJob* j) { return j != nullptr; }), 1);
    CDirRefTable shown;
    bool resultsItem = false;
    EXPECT_TRUE(manager->FindByName(W(pictures->path).c_str(), shown, resultsItem));
    EXPECT_EQ(shown.GetCount(), 3);
    EXPECT_FALSE(manager->FindByName(W(many->path).c_str(), shown, resultsItem));
    EXPECT_EQ(manager->GetMasterItemCount(), 1);
}

TEST_F(ABrowseAndScanManager, releasesADeliveredJobThatNobodyScans)
{
    scanDelivered = false;
    Browse(pictures->path);
    ASSERT_TRUE(PumpUntilReceived(WM_LUMIO_BROWSE_DONE));
    auto* first = reinterpret_cast<CBrowseScanJob*>(ReceivedOf(WM_LUMIO_BROWSE_DONE)[0].lParam);
    CDirRefTable entries;
    ASSERT_TRUE(manager->CopyJobEntries(first, entries));
    EXPECT_EQ(entries.GetCount(), 3);
    EXPECT_EQ(manager->GetJobCount(), 1); // it waits for a scan
    // A newer browse supersedes it: the waiting job goes at once.
    Browse(many->path);
    EXPECT_TRUE(PumpUntilReceived(WM_LUMIO_BROWSE_DONE, 2));
    EXPECT_EQ(manager->GetJobCount(), 1);
    manager->CancelAll();
    EXPECT_EQ(manager->GetJobCount(), 0);
    // Nothing refers to a released job any more: the manager refuses it.
    EXPECT_EQ(manager->StartScanThreadForJob(&scan, reinterpret_cast<CBrowseScanJob*>(
                                                        ReceivedOf(WM_LUMIO_BROWSE_DONE)[1].lParam)),
              nullptr);
}

TEST_F(ABrowseAndScanManager, reusesAFolderAlreadyListedAndListsAgainOnRefresh)
{
    scanDelivered = false;
    Browse(pictures->path);
    ASSERT_TRUE(PumpUntilReceived(WM_LUMIO_BROWSE_DONE, 1));
    Browse(pictures->path);
    ASSERT_TRUE(PumpUntilReceived(WM_LUMIO_BROWSE_DONE, 2));
    EXPECT_EQ(manager->GetListingCount(), 1);
    Browse(pictures->path, 1);
    ASSERT_TRUE(PumpUntilReceived(WM_LUMIO_BROWSE_DONE, 3));
    EXPECT_EQ(manager->GetListingCount(), 2);
    EXPECT_EQ(manager->GetMasterItemCount(), 1);
}

TEST_F(ABrowseAndScanManager, refusesScansWithoutParametersOrJob)
{
    CDirRefTable entries;
    entries.Add(Entry(pictures->Path("wide.jpg")));
    EXPECT_EQ(manager->StartScanThreadForJob(nullptr, nullptr), nullptr);
    EXPECT_EQ(manager->StartScanThreadForJob(&scan, nullptr), nullptr);
    manager->StartScan(nullptr, &window, entries);
    manager->StartScanThread(nullptr, &window, entries, 1);
    EXPECT_EQ(manager->GetJobCount(), 0);
    EXPECT_EQ(BrowserThreadFunc(nullptr), 0u);
    EXPECT_EQ(ScannerThreadFunc(nullptr), 0u);
    EXPECT_TRUE(manager->CancelAllAndWait());
}

TEST_F(ABrowseAndScanManager, scanNowReportsEachEntryAsItsDeliveryModeSays)
{
    struct Case
    {
        int sendHandles, sendIdentifiers;
        UINT expected;   // the per-entry message, 0 for none
        UINT unexpected; // the other one
    };
    const Case cases[] = {{1, 0, WM_LUMIO_ENTRY_HANDLE_DONE, WM_LUMIO_ENTRY_ID_DONE},
                          {0, 1, WM_LUMIO_ENTRY_ID_DONE, WM_LUMIO_ENTRY_HANDLE_DONE},
                          {0, 0, 0, WM_LUMIO_ENTRY_ID_DONE}};
    CDirRefTable entries;
    entries.Add(Entry(pictures->Path("wide.jpg")));
    entries.Add(Entry(pictures->Path("tall.png")));
    for (const Case& c : cases)
    {
        {
            std::lock_guard<std::mutex> g(record.lock);
            record.received.clear();
        }
        manager->ScanNow(&scan, &window, entries, c.sendHandles, c.sendIdentifiers, nullptr);
        win::test::PumpUntilIdle();
        const size_t perEntry = c.expected ? ReceivedOf(c.expected).size() : 0;
        EXPECT_EQ(perEntry, c.expected ? 2u : 0u) << c.sendHandles << c.sendIdentifiers;
        EXPECT_TRUE(ReceivedOf(c.unexpected).empty()) << c.sendHandles << c.sendIdentifiers;
        EXPECT_EQ(ReceivedOf(WM_LUMIO_ENTRY_ID_DONE).empty() && ReceivedOf(WM_LUMIO_ENTRY_HANDLE_DONE).empty(),
                  c.expected == 0)
            << c.sendHandles << c.sendIdentifiers;
        // The synchronous scan ends with the result, a null table.
        ASSERT_EQ(ReceivedOf(WM_LUMIO_SCAN_DONE).size(), 1u);
    }
    EXPECT_EQ(manager->GetJobCount(), 0);
}

TEST_F(ABrowseAndScanManager, stopsASynchronousScanWhoseThreadWasAskedToQuit)
{
    CDirRefTable entries;
    entries.Add(Entry(pictures->Path("wide.jpg")));
    auto quit = std::make_shared<CQuitThread>();
    quit->RequestQuit();
    manager->ScanNow(&scan, &window, entries, 0, 1, quit);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(Received().empty());
    EXPECT_TRUE(cache.GetThumbnail(entries.GetAt(0)->GetUniqueID()).IsNull());
}

TEST(AFolderScanPass, reportsABrokenPictureAndAVanishedFileWithoutSizeOrThumbnail)
{
    CreateDIBFactory();
    ScratchFolder scratch;
    scratch.File("broken.jpg", std::string("\xff\xd8\xff\xe0 truncated", 15));
    const std::string gone = scratch.File("gone.png", "x");
    CDataManager dm(u"", 0);
    dm.Initialize();
    CDirRefTable entries;
    entries.Add(dm.GetDirEntry(W(scratch.Path("broken.jpg")).c_str()));
    entries.Add(dm.GetDirEntry(W(gone).c_str()));
    std::filesystem::remove(gone);
    CDataCache cache;
    CScanParam scan;
    scan.wantThumbnails = 1;
    scan.thumbWidth = scan.thumbHeight = 32;
    scan.thumbnailCache = &cache;
    CBrowseScanJob job(&dm, nullptr, 0, 0, nullptr, nullptr, 0, 0, 1, 0);
    job.SetEntries(entries);
    auto* param = new CScanThreadParam(scan, &job);
    EXPECT_EQ(ScannerThreadFunc(param), 1u);
    EXPECT_EQ(job.GetRemaining(), 0);
    EXPECT_EQ(job.GetState(), JOB_SCANNED);
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        int w = 0;
        EXPECT_FALSE(entries.GetAt(i)->GetImageWidth(&w, 3)) << i;
    }
    EXPECT_EQ(cache.GetCount(), 0);
    EXPECT_FALSE(RefreshFileProperties(entries.GetAt(1)));
    EXPECT_TRUE(RefreshFileProperties(entries.GetAt(0)));
}

TEST_F(ABrowseAndScanManager, keepsWhatASynchronousBrowseAsksFor)
{
    // The image test asks the process's plug-in manager for the extensions.
    CPlugInManager& pm = GetPlugInManager();
    pm.SetProgramFolder(W(PlugInFolderParent()).c_str());
    PlugInHostInfo info;
    info.productName = u"Lumio";
    info.silent = 1;
    pm.Initialize(info);
    pm.ScanPlugIns(PLUGIN_ALL_KINDS);

    ScratchFolder tree;
    std::filesystem::copy_file(pictures->Path("wide.jpg"), tree.Path("a.jpg"));
    std::filesystem::copy_file(pictures->Path("tall.png"), tree.Path("b.png"));
    tree.File("notes.txt", "text");
    tree.Folder("sub");
    std::filesystem::copy_file(pictures->Path("wide.jpg"), tree.Path("sub/c.jpg"));
    struct Case
    {
        const char* what;
        int foldersOnly, recurse, imagesOnly, keepAll;
        std::set<std::string> kept;
    };
    const Case cases[] = {
        {"everything", 0, 0, 0, 1, {"a.jpg", "b.png", "notes.txt", "sub"}},
        {"no archives", 0, 0, 0, 0, {"a.jpg", "b.png", "notes.txt", "sub"}},
        {"pictures", 0, 0, 1, 0, {"a.jpg", "b.png"}},
        {"folders", 1, 0, 0, 0, {"sub"}},
        {"pictures of the tree", 0, 1, 1, 0, {"a.jpg", "b.png", "c.jpg"}},
    };
    for (const Case& c : cases)
    {
        CDirRefTable out;
        EXPECT_TRUE(BrowseFolderNow(Entry(tree.path), out, nullptr, c.foldersOnly, c.recurse, 0, 1, c.imagesOnly,
                                    c.keepAll, 1))
            << c.what;
        std::set<std::string> names;
        for (int i = 0; i < out.GetCount(); ++i)
            names.insert(N(out.GetAt(i)->GetFileName()));
        EXPECT_EQ(names, c.kept) << c.what;
    }
    // An empty folder handle lists nothing and still counts as run.
    CDirRefTable none;
    EXPECT_TRUE(BrowseFolderNow({}, none, nullptr, 0, 0, 0, 1, 0, 0, 1));
    EXPECT_EQ(none.GetCount(), 0);
    // A quit request stops the browse: it reports that it did not run to its end.
    auto quit = std::make_shared<CQuitThread>();
    quit->RequestQuit();
    CDirRefTable stopped;
    EXPECT_FALSE(BrowseFolderNow(Entry(tree.path), stopped, quit, 0, 1, 0, 1, 0, 1, 1));
    EXPECT_EQ(stopped.GetCount(), 0);
}

TEST_F(ABrowseAndScanManager, announcesNoThumbnailPassWhenNoPictureWasMarked)
{
    // The present decoders never mark a quick decode as a preview, so a scan
    // with embedded previews has nothing to rebuild whatever the option says.
    ScratchFolder big;
    ASSERT_EQ(Shell("/usr/bin/convert -size 900x700 plasma:fractal '" + big.path + "/big.jpg'"), 0);
    CDirRefTable entries;
    entries.Add(Entry(big.Path("big.jpg")));
    scan.useEmbeddedThumbnails = 1;
    for (const BOOL option : {TRUE, FALSE})
    {
        {
            std::lock_guard<std::mutex> g(record.lock);
            record.received.clear();
        }
        dm.SetThumbnailOption(option);
        manager->ScanNow(&scan, &window, entries, 0, 1, nullptr);
        win::test::PumpUntilIdle();
        EXPECT_TRUE(ReceivedOf(WM_LUMIO_THUMBNAIL_PASS).empty()) << option;
        EXPECT_EQ(ReceivedOf(WM_LUMIO_ENTRY_ID_DONE).size(), 1u) << option;
        EXPECT_FALSE(cache.GetThumbnail(entries.GetAt(0)->GetUniqueID()).IsNull()) << option;
    }
}
