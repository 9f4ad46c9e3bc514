// The browse-and-scan manager with real pictures through the standard
// decoder plug-in, reporting to an offscreen window.
#include "Common/foundation/PathUtil.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageDecoders.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataCache.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FolderScanPass.h"
#include "Common/items/ImageProxyUtil.h"
#include "Common/items/VisibleRanges.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Volumes.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "TestPlugIns.h"
#include "FolderIds.h"
#include "TestSupport.h"
#include "plugins/PreviewControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dlfcn.h>
#include <array>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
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

template <UINT M> BOOL Post(HWND window, WPARAM wParam, LPARAM lParam)
{
    if (g_record)
    {
        std::lock_guard<std::mutex> g(g_record->lock);
        g_record->posted.push_back({M, wParam, lParam});
    }
    return IsWindow(window) ? PostMessageW(window, M, wParam, lParam) : FALSE;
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
        LoadTestPlugIns(*plugIns, false);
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
    CBrowseScanJob job(BrowseScanJobOptions{.owner = &dm, .scanKind = SCAN_FOLDER_PASS});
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
    LoadTestPlugIns(GetPlugInManager(), false);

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

// ---- composed folder thumbnails -------------------------------------------------------------------

namespace
{
using Rgb = std::array<int, 3>;
Rgb RgbOf(const uint8_t bgr[3]) { return {bgr[2], bgr[1], bgr[0]}; }
} // namespace

namespace
{
// The standard decoder and the preview-test decoder as the process's plug-in manager and the
// images' decoder lookup know it, with its counters.
class PreviewDecoder
{
public:
    PreviewDecoder()
    {
        CPlugInManager& pm = GetPlugInManager();
        LoadTestPlugIns(pm, true);
        lookup = std::make_unique<PlugInManagerLookup>(pm);
        SetImageDecoderLookup(lookup.get());
        handle = ::dlopen((std::string(LUMIO_ITEMS_PLUGIN_DIR) + "/decoder_preview.lpx").c_str(), RTLD_NOW);
        if (handle)
            reinterpret_cast<void (*)()>(::dlsym(handle, "TestPreviewReset"))();
    }
    ~PreviewDecoder()
    {
        SetImageDecoderLookup(nullptr);
        if (handle)
            ::dlclose(handle);
    }
    int Counter(int which) const
    {
        return reinterpret_cast<int (*)(int)>(::dlsym(handle, "TestPreviewCounter"))(which);
    }
    bool Loaded() const { return handle != nullptr; }

    // A file of the preview decoder: full size, preview size.
    static void Write(const std::string& path, uint32_t w, uint32_t h, uint32_t pw, uint32_t ph)
    {
        std::string bytes = "LTPV";
        for (uint32_t v : {w, h, pw, ph})
            for (int i = 0; i < 4; ++i)
                bytes.push_back(char(uint8_t(v >> (8 * i))));
        std::ofstream(path, std::ios::binary) << bytes;
    }

private:
    std::unique_ptr<PlugInManagerLookup> lookup;
    void* handle = nullptr;
};

} // namespace

namespace
{

// The colour at column x, row y from the top of a 24- or 32-bit picture
// stored either way up.
Rgb PixelOf(const CDIBPtr& picture, int x, int y)
{
    const BITMAPINFOHEADER* h = picture->GetInfoHeader();
    const int row = h->biHeight < 0 ? y : picture->GetHeight() - 1 - y;
    const BYTE* p = picture->GetBits() + size_t(row) * picture->GetStride() + size_t(x) * (picture->GetBitCount() / 8);
    return {p[2], p[1], p[0]};
}

// The folder gradient at row y of a surface H rows high.
Rgb FolderGradient(int y, int H)
{
    const int top[3] = {255, 251, 158}, bottom[3] = {250, 208, 102};
    Rgb out{};
    for (int i = 0; i < 3; ++i)
        out[size_t(i)] = top[i] + (bottom[i] - top[i]) * (y + 5) / (H + 5);
    return out;
}

// Three 20x10 pictures of plain colours in a folder.
const char* const kCellColours[3] = {"red", "lime", "blue"};
const Rgb kCellRgb[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
void PutThreePictures(const std::string& folder)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Shell("/usr/bin/convert -size 20x10 xc:" + std::string(kCellColours[i]) + " '" + folder + "/" +
                        kCellColours[i] + ".png'"),
                  0);
}

// The colours at the centres of the four cells of a composed thumbnail of
// a 106-pixel box (a 100x66 surface, cells of 48x31).
std::vector<Rgb> CellCentres(const CDIBPtr& picture)
{
    const int cw = 48, ch = 31;
    const POINT origins[4] = {{0, 0}, {cw + 4, 0}, {0, ch + 4}, {cw + 4, ch + 4}};
    std::vector<Rgb> out;
    for (const POINT& o : origins)
        out.push_back(PixelOf(picture, o.x + cw / 2, o.y + ch / 2));
    return out;
}
} // namespace

TEST_F(ABrowseAndScanManager, storesAComposedThumbnailOfEachSubFolderWhileScanningItsParent)
{
    ScratchFolder tree;
    const std::string sub = tree.Folder("sub");
    PutThreePictures(sub);
    std::filesystem::copy_file(pictures->Path("wide.jpg"), tree.Path("a.jpg"));
    scan.folderThumbnails = 1;
    scan.thumbWidth = 106; // a 100x66 surface
    scan.thumbHeight = 80;
    Browse(tree.path);
    ASSERT_TRUE(PumpUntilReceived(WM_LUMIO_SCAN_DONE));

    DirEntryRefCountPtr folder = Entry(sub);
    std::set<LONG> reported;
    for (const Posted& p : ReceivedOf(WM_LUMIO_ENTRY_ID_DONE))
        reported.insert(LONG(p.lParam));
    EXPECT_EQ(reported.count(folder->GetUniqueID()), 1u);
    CDIBPtr thumbnail = cache.GetThumbnail(folder->GetUniqueID());
    ASSERT_FALSE(thumbnail.IsNull());
    ASSERT_EQ(thumbnail->GetWidth(), 100);
    ASSERT_EQ(thumbnail->GetHeight(), 66);
    // The three pictures fill three cells (in listing order), the fourth
    // shows the gradient.
    const std::vector<Rgb> centres = CellCentres(thumbnail);
    std::set<Rgb> shown(centres.begin(), centres.begin() + 3);
    EXPECT_EQ(shown, std::set<Rgb>(std::begin(kCellRgb), std::end(kCellRgb)));
    EXPECT_EQ(centres[3], FolderGradient(31 + 4 + 31 / 2, 66));
    // The picture beside the folder has its own thumbnail.
    EXPECT_FALSE(cache.GetThumbnail(Entry(tree.Path("a.jpg"))->GetUniqueID()).IsNull());
}

TEST_F(ABrowseAndScanManager, composesNoFolderThumbnailUnlessTheScanAsksForFolderThumbnails)
{
    ScratchFolder tree;
    PutThreePictures(tree.Folder("sub"));
    scan.thumbWidth = 106;
    scan.thumbHeight = 80;
    for (const auto& [folders, thumbnails] : {std::pair{0, 1}, std::pair{1, 0}})
    {
        scan.folderThumbnails = folders;
        scan.wantThumbnails = thumbnails;
        CDirRefTable entries;
        entries.Add(Entry(tree.Path("sub")));
        manager->ScanNow(&scan, &window, entries, 0, 1, nullptr);
        EXPECT_EQ(cache.GetCount(), 0) << folders << thumbnails;
    }
}

namespace
{
// Thumbnails of pictures and folders into the 106x80 box (a 100x66 folder surface).
void AskForFolderThumbnails(CScanParam& scan)
{
    scan.wantThumbnails = scan.folderThumbnails = 1;
    scan.thumbWidth = 106;
    scan.thumbHeight = 80;
}
} // namespace

TEST(AFolderThumbnail, ofADriveRootShowsOnlyTheGradientAndOfAnOrdinaryFolderItsPictures)
{
    CreateDIBFactory();
    PreviewDecoder decoders;
    ScratchFolder scratch;
    const std::string card = scratch.Folder("card");
    PutThreePictures(card);
    CDataManager dm(u"", 0);
    dm.Initialize();
    CScanParam scan;
    AskForFolderThumbnails(scan);
    CBrowseScanJob job(BrowseScanJobOptions{.owner = &dm, .scanKind = SCAN_FOLDER_PASS});
    CScanThreadParam param(scan, &job);
    DirEntryRefCountPtr folder = dm.GetDirEntry(W(card).c_str());

    // An ordinary folder: its pictures.
    CDIBPtr picture;
    FolderThumbnail(picture, &param, folder);
    ASSERT_FALSE(picture.IsNull());
    std::vector<Rgb> centres = CellCentres(picture);
    EXPECT_EQ(std::set<Rgb>(centres.begin(), centres.begin() + 3),
              std::set<Rgb>(std::begin(kCellRgb), std::end(kCellRgb)));

    // The same folder as the mount point of a drive: the gradient alone.
    {
        std::ofstream table(scratch.Path("mountinfo"));
        table << "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
              << "30 21 8:209 / " << card << " rw,nosuid shared:5 - vfat /dev/sdzz1 rw\n";
    }
    win32::SetMountTableFileForTests(scratch.Path("mountinfo"));
    FolderThumbnail(picture, &param, folder);
    win32::SetMountTableFileForTests("");
    ASSERT_FALSE(picture.IsNull());
    ASSERT_EQ(picture->GetWidth(), 100);
    ASSERT_EQ(picture->GetHeight(), 66);
    for (int y = 0; y < 66; y += 3)
        for (int x = 0; x < 100; x += 5)
            ASSERT_EQ(PixelOf(picture, x, y), FolderGradient(y, 66)) << x << "," << y;

    // "/" is a root whatever the mount table says.
    EXPECT_TRUE(IsRootPath(u"/"));
    // No folder, no picture.
    FolderThumbnail(picture, &param, DirEntryRefCountPtr());
    EXPECT_TRUE(picture.IsNull());
}

// ---- quick previews and the second pass ---------------------------------------------------------


TEST_F(ABrowseAndScanManager, marksABigEnoughPreviewAndDecodesATooSmallOneAgainInFull)
{
    PreviewDecoder decoder;
    ASSERT_TRUE(decoder.Loaded());
    ScratchFolder files;
    PreviewDecoder::Write(files.Path("big.tpv"), 400, 300, 160, 120);
    PreviewDecoder::Write(files.Path("small.tpv"), 400, 300, 16, 12);
    scan.useEmbeddedThumbnails = 1;
    CBrowseScanJob job(
        BrowseScanJobOptions{.owner = &dm, .scanKind = SCAN_FOLDER_PASS, .deliveryMode = DELIVER_ENTRY_ID});
    CScanThreadParam param(scan, &job);
    struct Case
    {
        const char* name;
        DWORD flagWord;
        Rgb colour;
        int previews, full; // decodes so far
    };
    // Both into the 32x30 box: 32x24.
    const Case cases[] = {{"big.tpv", 1, RgbOf(PREVIEW_COLOUR), 1, 0}, {"small.tpv", 0, RgbOf(FULL_COLOUR), 2, 1}};
    for (const Case& c : cases)
    {
        DirEntryRefCountPtr e = Entry(files.Path(c.name));
        DWORD flagWord = 0;
        EXPECT_TRUE(ScanEntry(e, &param, 0, 1, 0, 1, 0, 0, &flagWord)) << c.name;
        EXPECT_EQ(flagWord, c.flagWord) << c.name;
        CDIBPtr thumbnail = cache.GetThumbnail(e->GetUniqueID());
        ASSERT_FALSE(thumbnail.IsNull()) << c.name;
        EXPECT_EQ(thumbnail->GetWidth(), 32) << c.name;
        EXPECT_EQ(thumbnail->GetHeight(), 24) << c.name;
        EXPECT_EQ(PixelOf(thumbnail, 16, 12), c.colour) << c.name;
        EXPECT_EQ(decoder.Counter(PREVIEW_COUNT_PREVIEWS), c.previews) << c.name;
        EXPECT_EQ(decoder.Counter(PREVIEW_COUNT_FULL), c.full) << c.name;
        int w = 0;
        ASSERT_TRUE(e->GetImageWidth(&w, 3));
        EXPECT_EQ(w, 400) << c.name;
    }
    // A decode in mode 4 belongs to camera files only.
    EXPECT_EQ(decoder.Counter(PREVIEW_COUNT_MODE4), 0);
}

TEST_F(ABrowseAndScanManager, rebuildsAMarkedPreviewInTheSecondPassAfterAnnouncingIt)
{
    PreviewDecoder decoder;
    ASSERT_TRUE(decoder.Loaded());
    ScratchFolder files;
    PreviewDecoder::Write(files.Path("big.tpv"), 400, 300, 160, 120);
    PreviewDecoder::Write(files.Path("small.tpv"), 400, 300, 16, 12);
    scan.useEmbeddedThumbnails = 1;
    CDirRefTable entries;
    entries.Add(Entry(files.Path("big.tpv")));
    entries.Add(Entry(files.Path("small.tpv")));
    const LONG big = entries.GetAt(0)->GetUniqueID(), small = entries.GetAt(1)->GetUniqueID();
    for (const BOOL option : {TRUE, FALSE})
    {
        {
            std::lock_guard<std::mutex> g(record.lock);
            record.received.clear();
        }
        cache.Clear();
        dm.SetThumbnailOption(option);
        manager->ScanNow(&scan, &window, entries, 0, 1, nullptr);
        win::test::PumpUntilIdle();
        std::vector<Posted> got;
        for (const Posted& p : Received())
            if (p.message != WM_LUMIO_PROGRESS)
                got.push_back(p);
        CDIBPtr thumbnail = cache.GetThumbnail(big);
        ASSERT_FALSE(thumbnail.IsNull()) << option;
        EXPECT_EQ(thumbnail->GetWidth(), 32) << option;
        EXPECT_EQ(thumbnail->GetHeight(), 24) << option;
        EXPECT_EQ(PixelOf(cache.GetThumbnail(small), 16, 12), RgbOf(FULL_COLOUR)) << option;
        if (option)
        {
            // Both entries, then the pass for the one marked, its entry
            // again with its progress, then the end.
            ASSERT_EQ(got.size(), 5u);
            EXPECT_EQ(got[0].message, WM_LUMIO_ENTRY_ID_DONE);
            EXPECT_EQ(got[0].lParam, big);
            EXPECT_EQ(got[1].message, WM_LUMIO_ENTRY_ID_DONE);
            EXPECT_EQ(got[1].lParam, small);
            EXPECT_EQ(got[2].message, WM_LUMIO_THUMBNAIL_PASS);
            EXPECT_EQ(got[2].lParam, 1);
            EXPECT_EQ(got[3].message, WM_LUMIO_ENTRY_ID_DONE);
            EXPECT_EQ(got[3].lParam, big);
            EXPECT_EQ(got[4].message, WM_LUMIO_SCAN_DONE);
            // The full picture replaced the preview.
            EXPECT_EQ(PixelOf(thumbnail, 16, 12), RgbOf(FULL_COLOUR));
            std::vector<Posted> progress;
            for (const Posted& p : Received())
                if (p.message == WM_LUMIO_PROGRESS)
                    progress.push_back(p);
            ASSERT_FALSE(progress.empty());
            EXPECT_EQ(progress.back().wParam, 1u); // thumbnail 1 of 1
            EXPECT_EQ(progress.back().lParam, 1);
        }
        else
        {
            // Without the option the preview stays.
            EXPECT_TRUE(ReceivedOf(WM_LUMIO_THUMBNAIL_PASS).empty());
            EXPECT_EQ(PixelOf(thumbnail, 16, 12), RgbOf(PREVIEW_COLOUR));
        }
    }
}

TEST_F(ABrowseAndScanManager, showsTheExifThumbnailsOfJpegsFirstAndTheirPicturesInTheSecondPass)
{
    // Ten red pictures whose EXIF blocks carry a blue 160 x 120 thumbnail.
    ScratchFolder files;
    const std::string p = files.path;
    ASSERT_EQ(Shell("cd '" + p + "' && /usr/bin/convert -size 160x120 xc:blue thumb.jpg && " +
                    "/usr/bin/convert -size 400x300 xc:red -quality 95 picture.jpg && " +
                    "exiftool -q -overwrite_original -Make=Vor '-ThumbnailImage<=thumb.jpg' picture.jpg && " +
                    "rm thumb.jpg"),
              0);
    CDirRefTable entries;
    for (int i = 0; i < 10; ++i)
    {
        const std::string name = p + "/photo" + std::to_string(i) + ".jpg";
        std::filesystem::copy_file(p + "/picture.jpg", name);
        entries.Add(Entry(name));
    }
    scan.useEmbeddedThumbnails = 1;
    dm.SetThumbnailOption(TRUE);

    // The first pass alone: each thumbnail is the EXIF one, marked.
    CBrowseScanJob job(
        BrowseScanJobOptions{.owner = &dm, .scanKind = SCAN_FOLDER_PASS, .deliveryMode = DELIVER_ENTRY_ID});
    CScanThreadParam param(scan, &job);
    DWORD flagWord = 0;
    ASSERT_TRUE(ScanEntry(entries.GetAt(0), &param, 0, 1, 0, 1, 0, 0, &flagWord));
    EXPECT_EQ(flagWord, 1u);
    CDIBPtr quick = cache.GetThumbnail(entries.GetAt(0)->GetUniqueID());
    ASSERT_FALSE(quick.IsNull());
    const Rgb first = PixelOf(quick, 16, 12);
    EXPECT_TRUE(first[2] > 200 && first[0] < 60) << "the EXIF thumbnail first: " << first[0] << "," << first[2];

    // The whole scan: the pass announced for all ten, then their pictures.
    cache.Clear();
    manager->ScanNow(&scan, &window, entries, 0, 1, nullptr);
    win::test::PumpUntilIdle();
    const std::vector<Posted> pass = ReceivedOf(WM_LUMIO_THUMBNAIL_PASS);
    ASSERT_EQ(pass.size(), 1u);
    EXPECT_EQ(pass[0].lParam, 10);
    for (int i = 0; i < 10; ++i)
    {
        Image full(W(p + "/photo" + std::to_string(i) + ".jpg").c_str(), u"test");
        ImageLoadOptions options;
        options.mode = 1;
        options.maxWidth = 32;
        options.maxHeight = 30;
        ASSERT_TRUE(full.Load(options)) << i;
        CDIBPtr want = full.GetPageDIB(0);
        CDIBPtr got = cache.GetThumbnail(entries.GetAt(i)->GetUniqueID());
        ASSERT_FALSE(got.IsNull()) << i;
        ASSERT_FALSE(want.IsNull()) << i;
        ASSERT_EQ(got->GetWidth(), want->GetWidth()) << i;
        ASSERT_EQ(got->GetHeight(), want->GetHeight()) << i;
        for (int y = 0; y < got->GetHeight(); y += 3)
            for (int x = 0; x < got->GetWidth(); x += 3)
                ASSERT_EQ(PixelOf(got, x, y), PixelOf(want, x, y)) << i << " at " << x << "," << y;
    }
}

// ---- catalog values for sorting ------------------------------------------------------------------

namespace
{
// A data manager whose catalog records every field request.
class RecordingCatalog : public CDataManager
{
public:
    RecordingCatalog() : CDataManager(u"", 0) {}
    using CDataManager::GetAssetInfo;
    BOOL GetAssetInfo(CEntryAssetRec** records, int count, ULONGLONG mask, const std::vector<INT64>& ids) override
    {
        std::lock_guard<std::mutex> g(lock);
        Call call{std::vector<CEntryAssetRec*>(records, records + count), mask, ids};
        calls.push_back(call);
        for (CEntryAssetRec* r : call.records)
            if (r)
                r->sortOrder = 7; // the value the catalog holds
        return TRUE;
    }
    struct Call
    {
        std::vector<CEntryAssetRec*> records;
        ULONGLONG mask;
        std::vector<INT64> ids;
    };
    std::mutex lock;
    std::vector<Call> calls;
};
} // namespace

TEST_F(ABrowseAndScanManager, fetchesTheCatalogValuesOfTheSortAndGroupKeysInOneRequest)
{
    scanDelivered = false;
    RecordingCatalog catalog;
    catalog.Initialize();
    CMetadataHandler* handler = catalog.GetMetadataHandler();
    // The rating is an asset column (bit 25), EXIF Software (60) a field of
    // its own, the dimensions (45) are made of height, width and bit depth
    // (bits 18, 17 and 19).
    INT64 software = 0;
    handler->GetTagCustomFieldId(60, &software);
    ASSERT_NE(software, 0);
    constexpr ULONGLONG kRating = 1ull << 25, kDimensions = (1ull << 17) | (1ull << 18) | (1ull << 19);
    CBrowseAndScanManager browser(&catalog);
    ScratchFolder second;
    std::filesystem::copy_file(pictures->Path("wide.jpg"), second.Path("b.jpg"));
    // One entry is catalogued already: its record goes into the request.
    DirEntryRefCountPtr catalogued = catalog.GetDirEntry(W(second.Path("b.jpg")).c_str());
    catalogued->GetAsset()->AttachRecord(std::make_unique<CEntryAssetRec>());

    struct Case
    {
        METADATA_TAG sortTag, groupTag;
        size_t requests;
        ULONGLONG mask;
        std::vector<INT64> ids;
    };
    const Case cases[] = {
        {8, -1, 0, 0, {}},              // size: the entries answer themselves
        {2, 10, 0, 0, {}},              // sort order and last-write time
        {21, -1, 1, 0x200000 | kRating, {}},                // a catalog column
        {4, 60, 1, 0x200000, {software}},                   // a custom field for grouping
        {45, 21, 1, 0x200000 | kDimensions | kRating, {}},  // a composite and its members
    };
    for (const Case& c : cases)
    {
        catalog.calls.clear();
        {
            std::lock_guard<std::mutex> g(record.lock);
            record.received.clear();
        }
        CBrowseParam request;
        request.folders.Add(catalog.GetDirEntry(W(pictures->path).c_str()));
        request.folders.Add(catalog.GetDirEntry(W(second.path).c_str()));
        request.view.sortTag = c.sortTag;
        request.view.groupTag = c.groupTag;
        request.refresh = 1;
        browser.StartBrowseThread(request, &window);
        ASSERT_TRUE(PumpUntilReceived(WM_LUMIO_BROWSE_DONE)) << c.sortTag;
        std::lock_guard<std::mutex> g(catalog.lock);
        ASSERT_EQ(catalog.calls.size(), c.requests) << c.sortTag << "/" << c.groupTag;
        if (!c.requests)
            continue;
        const RecordingCatalog::Call& call = catalog.calls[0];
        EXPECT_EQ(call.records.size(), 4u); // both folders' entries at once
        EXPECT_EQ(call.mask, c.mask) << c.sortTag;
        EXPECT_EQ(call.ids, c.ids) << c.sortTag;
        EXPECT_EQ(std::count(call.records.begin(), call.records.end(), catalogued->GetAsset()->GetRecord()), 1);
        EXPECT_EQ(catalogued->GetAsset()->GetRecord()->sortOrder, 7);
    }
    EXPECT_TRUE(browser.CancelAllAndWait());
}

namespace
{
// A developed-output manager that shows every entry as a grey 50x100
// picture and keeps what it was given.
class GreyOutputs : public DevelopedOutputManager
{
public:
    CWideString SaveDeveloped(const DirEntryRefCountPtr&, const CDIBPtr&) override { return CWideString(); }
    CWideString CacheDeveloped(const CDIBPtr&, const CWideString&, const DirEntryRefCountPtr&, CDataCache*,
                               const DevelopCallback[3]) override
    {
        return CWideString();
    }
    bool IsOutputCurrent(const DirEntryRefCountPtr&, const CWideString&) override { return false; }
    void NotifyEntryChanged(const DirEntryRefCountPtr&) override {}
    CDIBPtr GetDisplayPicture(const DirEntryRefCountPtr&, const CDIBPtr& decoded) override
    {
        given.push_back(decoded);
        CDIBFactoryLock factory;
        CDIBPtr grey = factory->GetDIB(50, 100, 24, 0, nullptr, nullptr, FALSE);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 50; ++x)
                grey->SetPixel24(x, y, 0x808080);
        return grey;
    }
    std::vector<CDIBPtr> given;
};
} // namespace

TEST_F(ABrowseAndScanManager, decodesTheWholePictureForADecodeOnlyScanAndStoresWhatTheDevelopedOutputShows)
{
    PreviewDecoder decoder;
    ASSERT_TRUE(decoder.Loaded());
    ScratchFolder files;
    PreviewDecoder::Write(files.Path("big.tpv"), 400, 300, 160, 120);
    DirEntryRefCountPtr e = Entry(files.Path("big.tpv"));
    scan.useEmbeddedThumbnails = 1; // not for a decode-only scan
    CBrowseScanJob job(
        BrowseScanJobOptions{.owner = &dm, .scanKind = SCAN_FOLDER_PASS, .deliveryMode = DELIVER_ENTRY_ID});
    CScanThreadParam param(scan, &job);
    GreyOutputs outputs;
    struct Case
    {
        DevelopedOutputManager* manager;
        int width, height; // of the stored thumbnail, in the 32x30 box
        Rgb colour;
    };
    const Case cases[] = {{nullptr, 32, 24, RgbOf(FULL_COLOUR)}, {&outputs, 15, 30, Rgb{128, 128, 128}}};
    for (const Case& c : cases)
    {
        SetDevelopedOutputManager(&dm, c.manager);
        cache.Clear();
        DWORD flagWord = 0;
        EXPECT_TRUE(ScanEntry(e, &param, 0, 1, 0, 1, 1, 0, &flagWord));
        SetDevelopedOutputManager(&dm, nullptr);
        EXPECT_EQ(flagWord, 0u);
        CDIBPtr thumbnail = cache.GetThumbnail(e->GetUniqueID());
        ASSERT_FALSE(thumbnail.IsNull());
        EXPECT_EQ(thumbnail->GetWidth(), c.width);
        EXPECT_EQ(thumbnail->GetHeight(), c.height);
        EXPECT_EQ(PixelOf(thumbnail, c.width / 2, c.height / 2), c.colour);
    }
    // Each time the whole picture, never the preview.
    EXPECT_EQ(decoder.Counter(PREVIEW_COUNT_FULL), 2);
    EXPECT_EQ(decoder.Counter(PREVIEW_COUNT_PREVIEWS), 0);
    ASSERT_EQ(outputs.given.size(), 1u);
    EXPECT_EQ(outputs.given[0]->GetWidth(), 400);
    EXPECT_EQ(outputs.given[0]->GetHeight(), 300);

    // A file that cannot be decoded gets no thumbnail but still its date.
    files.File("broken.tpv", "LTPV");
    DirEntryRefCountPtr broken = Entry(files.Path("broken.tpv"));
    scan.dateMode = 2;
    CScanThreadParam dated(scan, &job);
    RefreshFileProperties(broken);
    ScanEntry(broken, &dated, 0, 1, 0, 1, 1, 0, nullptr);
    EXPECT_TRUE(cache.GetThumbnail(broken->GetUniqueID()).IsNull());
    MetadataValue date;
    EXPECT_TRUE(broken->GetMetadataValue(18, date, 3, 0) && !date.IsEmpty());
}

TEST(AFolderThumbnail, isSizedForTheBoxOrForTheSquareOfACatalogue)
{
    CreateDIBFactory();
    ScratchFolder scratch;
    const std::string folderPath = scratch.Folder("f");
    struct Case
    {
        int catalogFlag;
        int width, height; // of the surface
    };
    // The box width 106 gives 100 x (79 - 13); the square 86 gives
    // 80 x (64 - 13).
    const Case cases[] = {{0, 100, 66}, {1, 80, 51}};
    for (const Case& c : cases)
    {
        CDataManager dm(u"", c.catalogFlag);
        dm.Initialize();
        CScanParam scan;
        AskForFolderThumbnails(scan);
        scan.thumbMaxSize = 86;
        CDataCache cache;
        scan.thumbnailCache = &cache;
        CBrowseScanJob job(BrowseScanJobOptions{.owner = &dm, .scanKind = SCAN_FOLDER_PASS});
        CScanThreadParam param(scan, &job);
        DirEntryRefCountPtr folder = dm.GetDirEntry(W(folderPath).c_str());
        CDIBPtr picture;
        FolderThumbnail(picture, &param, folder);
        ASSERT_FALSE(picture.IsNull()) << c.catalogFlag;
        EXPECT_EQ(picture->GetWidth(), c.width) << c.catalogFlag;
        EXPECT_EQ(picture->GetHeight(), c.height) << c.catalogFlag;
        // The scan stores it as it is.
        EXPECT_TRUE(ScanEntry(folder, &param, 0, 1, 0, 1, 0, 0, nullptr));
        CDIBPtr stored = cache.GetThumbnail(folder->GetUniqueID());
        ASSERT_FALSE(stored.IsNull()) << c.catalogFlag;
        EXPECT_EQ(stored->GetWidth(), c.width) << c.catalogFlag;
        EXPECT_EQ(stored->GetHeight(), c.height) << c.catalogFlag;
    }
}

TEST(AFolderThumbnail, isNeitherComposedNorStoredForACancelledJob)
{
    CreateDIBFactory();
    PreviewDecoder decoders;
    ScratchFolder scratch;
    const std::string folderPath = scratch.Folder("f");
    PutThreePictures(folderPath);
    CDataManager dm(u"", 0);
    dm.Initialize();
    CScanParam scan;
    AskForFolderThumbnails(scan);
    CDataCache cache;
    scan.thumbnailCache = &cache;
    CBrowseScanJob job(BrowseScanJobOptions{.owner = &dm, .scanKind = SCAN_FOLDER_PASS});
    CScanThreadParam param(scan, &job);
    DirEntryRefCountPtr folder = dm.GetDirEntry(W(folderPath).c_str());
    job.Cancel();
    CDIBPtr picture;
    FolderThumbnail(picture, &param, folder);
    EXPECT_TRUE(picture.IsNull());
    EXPECT_FALSE(ScanEntry(folder, &param, 0, 1, 0, 1, 0, 0, nullptr));
    EXPECT_EQ(cache.GetCount(), 0);
}

// ---- the catalog scan ----------------------------------------------------------------------------

namespace
{
// A catalog of folders and rows that compares files as the catalog does:
// a file whose date is not its row's last-scan date is scanned again.
class ScanCatalog : public CDataManager
{
public:
    ScanCatalog() : CDataManager(u"", 0) {}
    BOOL HasCatalog() override { return TRUE; }
    INT64 GetRootIDForFolder(const WCHAR*, const WCHAR*, const ItemIDListHolder*, int, BOOL, int*) override
    {
        return catalogued ? 7 : 0;
    }
    BOOL GetCatalogFolder(INT64 rootId, INT64 parentId, const WCHAR* name, BOOL create, BYTE, CEntryFolderRec& out) override
    {
        return folderIds.Get(rootId, parentId, name, create, out);
    }
    INT64 FindFileTypeID(const WCHAR*) override { return 11; }
    BOOL GetScanInfo(CEntryAssetRec& row, const DWORD[2], const std::vector<INT64>&, const CatalogScanCheck&,
                     WORD* result) override
    {
        std::lock_guard<std::mutex> g(lock);
        compared.push_back(N(row.name));
        auto found = rows.find(Key(row));
        if (found == rows.end())
            *result = CATALOG_SCAN_NOT_CATALOGUED;
        else
        {
            row.assetId = found->second.assetId;
            *result = SameDate(found->second.lastScan, row.modified) ? 0 : CATALOG_SCAN_AGAIN;
        }
        return TRUE;
    }
    BOOL LookUpAssetID(INT64 folderId, const WCHAR* name, INT64* assetId, BOOL* isFound) override
    {
        std::lock_guard<std::mutex> g(lock);
        auto found = rows.find(std::to_string(folderId) + "/" + N(CWideString(name)));
        *isFound = found != rows.end();
        *assetId = *isFound ? found->second.assetId : 0;
        return TRUE;
    }
    BOOL UpdateAssetRow(CEntryAssetRec& row, BOOL addIfMissing, BOOL) override
    {
        std::lock_guard<std::mutex> g(lock);
        auto found = rows.find(Key(row));
        if (found == rows.end())
        {
            if (!addIfMissing || row.folderId == 0)
                return FALSE;
            found = rows.emplace(Key(row), CEntryAssetRec{}).first;
            found->second.assetId = INT64(rows.size()) + 100;
        }
        row.assetId = found->second.assetId;
        if (row.dirty[0] & AssetColumn::LastScan)
        {
            found->second.lastScan = row.lastScan;
            scanned.push_back(N(row.name));
        }
        return TRUE;
    }
    BOOL FetchAssetRow(CEntryAssetRec& row, const DWORD mask[2], const std::vector<INT64>&) override
    {
        std::lock_guard<std::mutex> g(lock);
        auto found = rows.find(Key(row));
        if (found == rows.end())
            return FALSE;
        row.assetId = found->second.assetId;
        if (mask[0] & AssetColumn::LastScan)
        {
            row.lastScan = found->second.lastScan;
            row.MarkKnown(AssetColumn::LastScan);
        }
        return TRUE;
    }
    std::vector<std::string> Compared()
    {
        std::lock_guard<std::mutex> g(lock);
        return compared;
    }
    void ClearCompared()
    {
        std::lock_guard<std::mutex> g(lock);
        compared.clear();
        scanned.clear();
    }
    // The names whose last-scan date was written.
    std::vector<std::string> Scanned()
    {
        std::lock_guard<std::mutex> g(lock);
        return scanned;
    }

    bool catalogued = true;

private:
    static std::string Key(const CEntryAssetRec& row) { return std::to_string(row.folderId) + "/" + N(row.name); }
    std::mutex lock;
    FolderIds folderIds;
    std::map<std::string, CEntryAssetRec> rows;
    std::vector<std::string> compared;
    std::vector<std::string> scanned;
};

// The entries of a scan and the order they were reported in.
class ListSink : public IScanSink
{
public:
    ListSink(CDataManager* owner, std::vector<DirEntryRefCountPtr> entries) : owner(owner), entries(std::move(entries)) {}
    int GetEntryCount() override { return int(entries.size()); }
    DirEntryRefCountPtr GetEntryAt(int index) override { return entries[size_t(index)]; }
    CDataManager* GetOwner() const override { return owner; }
    int GetFastListing() const override { return 0; }
    int GetDeliveryMode() const override { return DELIVER_NOTHING; }
    void ReportEntryDone(const DirEntryRefCountPtr& entry) override { reported.push_back(N(entry->GetFileName())); }
    void PostThumbnailPassStart(int) override {}
    void ReportThumbnailDone(const DirEntryRefCountPtr&, int, int) override {}

    CDataManager* owner;
    std::vector<DirEntryRefCountPtr> entries;
    std::vector<std::string> reported;
};

// Visible ranges a test sets; reported once each time they are set.
struct ScrolledList
{
    std::vector<Range_Tag> ranges;
    bool changed = false;
    int asked = 0;
    static int Report(void* context, void*, CVisibleRangeArray* out)
    {
        auto* self = static_cast<ScrolledList*>(context);
        ++self->asked;
        if (!self->changed)
            return 0;
        self->changed = false;
        for (const Range_Tag& r : self->ranges)
            out->Add(r);
        return 1;
    }
};

int Decodes(const PreviewDecoder& d) { return d.Counter(PREVIEW_COUNT_FULL) + d.Counter(PREVIEW_COUNT_PREVIEWS); }

// Empties the fixture's thumbnail cache before a test's own data manager,
// whose entries it holds, goes.
struct CacheEmptier
{
    CDataCache& cache;
    ~CacheEmptier() { cache.Clear(); }
};
} // namespace

TEST_F(ABrowseAndScanManager, decodesOnlyTheFileTouchedSinceTheLastCatalogScan)
{
    PreviewDecoder decoder;
    ASSERT_TRUE(decoder.Loaded());
    ScanCatalog catalog;
    catalog.Initialize();
    CacheEmptier emptier{cache};
    ScratchFolder files;
    std::vector<DirEntryRefCountPtr> entries;
    for (const char* name : {"a.tpv", "b.tpv", "c.tpv"})
    {
        PreviewDecoder::Write(files.Path(name), 64, 48, 0, 0);
        entries.push_back(catalog.GetDirEntry(W(files.Path(name)).c_str()));
    }
    CBrowseScanJob job(BrowseScanJobOptions{.owner = &catalog, .scanKind = SCAN_CATALOG});
    CScanThreadParam param(scan, &job);
    ListSink sink(&catalog, entries);
    param.sink = &sink;
    param.owner = &catalog;

    ASSERT_EQ(CatalogScan(&param, SCAN_CATALOG), 1);
    EXPECT_EQ(Decodes(decoder), 3) << "every file is new to the catalog";
    EXPECT_EQ(sink.reported, (std::vector<std::string>{"a.tpv", "b.tpv", "c.tpv"}));

    // b changes; its date moves on by a minute.
    const auto touched = std::filesystem::last_write_time(files.Path("b.tpv")) + std::chrono::minutes(1);
    std::filesystem::last_write_time(files.Path("b.tpv"), touched);
    sink.reported.clear();
    ASSERT_EQ(CatalogScan(&param, SCAN_CATALOG), 1);
    EXPECT_EQ(Decodes(decoder), 4) << "only b is decoded again";
    EXPECT_EQ(sink.reported.size(), 3u);
}

TEST_F(ABrowseAndScanManager, scansAnUnchangedFilesCompanionOnlyWhenTheCompanionChanged)
{
    ScanCatalog catalog;
    catalog.Initialize();
    CacheEmptier emptier{cache};
    ScratchFolder files;
    PreviewDecoder::Write(files.Path("a.tpv"), 64, 48, 0, 0);
    files.File("a.tpv.xmp", "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
    std::vector<DirEntryRefCountPtr> entries{catalog.GetDirEntry(W(files.Path("a.tpv")).c_str())};
    CBrowseScanJob job(BrowseScanJobOptions{.owner = &catalog, .scanKind = SCAN_CATALOG});
    CScanThreadParam param(scan, &job);
    ListSink sink(&catalog, entries);
    param.sink = &sink;
    param.owner = &catalog;
    ASSERT_EQ(CatalogScan(&param, SCAN_CATALOG), 1);
    EXPECT_EQ(catalog.Scanned(), std::vector<std::string>{"a.tpv"}) << "the picture is new";

    // The picture unchanged: its companion is compared with its own row
    // and, new to the catalog, scanned.
    catalog.ClearCompared();
    ASSERT_EQ(CatalogScan(&param, SCAN_CATALOG), 1);
    EXPECT_EQ(catalog.Compared(), (std::vector<std::string>{"a.tpv", "a.tpv.xmp"}));
    EXPECT_EQ(catalog.Scanned(), std::vector<std::string>{"a.tpv.xmp"});

    // Nothing changed: both compared, nothing scanned.
    catalog.ClearCompared();
    ASSERT_EQ(CatalogScan(&param, SCAN_CATALOG), 1);
    EXPECT_EQ(catalog.Compared(), (std::vector<std::string>{"a.tpv", "a.tpv.xmp"}));
    EXPECT_TRUE(catalog.Scanned().empty());

    // The companion alone changes: it alone is scanned again.
    const auto touched = std::filesystem::last_write_time(files.Path("a.tpv.xmp")) + std::chrono::minutes(1);
    std::filesystem::last_write_time(files.Path("a.tpv.xmp"), touched);
    catalog.ClearCompared();
    ASSERT_EQ(CatalogScan(&param, SCAN_CATALOG), 1);
    EXPECT_EQ(catalog.Scanned(), std::vector<std::string>{"a.tpv.xmp"});
}

TEST_F(ABrowseAndScanManager, startsAgainAtTheFirstVisibleEntryAfterTheListScrolls)
{
    ScanCatalog catalog;
    catalog.Initialize();
    CacheEmptier emptier{cache};
    ScratchFolder files;
    std::vector<DirEntryRefCountPtr> entries;
    for (int i = 0; i < 8; ++i)
    {
        const std::string name = "n" + std::to_string(i) + ".txt";
        entries.push_back(catalog.GetDirEntry(W(files.File(name)).c_str()));
    }
    ScrolledList list;
    scan.wantThumbnails = 0;
    scan.visibleRangeCallback = &ScrolledList::Report;
    scan.visibleRangeContext = &list;
    CBrowseScanJob job(BrowseScanJobOptions{.owner = &catalog, .scanKind = SCAN_CATALOG});
    CScanThreadParam param(scan, &job);
    // The list scrolls to 5-6 before the first entry is done.
    list.ranges = {{5, 6}};
    list.changed = true;
    ListSink sink(&catalog, entries);
    param.sink = &sink;
    param.owner = &catalog;
    ASSERT_EQ(CatalogScan(&param, SCAN_CATALOG), 1);
    EXPECT_EQ(sink.reported, (std::vector<std::string>{"n0.txt", "n5.txt", "n6.txt", "n7.txt", "n1.txt", "n2.txt",
                                                      "n3.txt", "n4.txt"}));
    EXPECT_GE(list.asked, 7);
}

TEST_F(ABrowseAndScanManager, reportsAFileListedTwiceOnceAndEndsAJobOfOnlyFolders)
{
    ScanCatalog catalog;
    catalog.Initialize();
    CacheEmptier emptier{cache};
    ScratchFolder files;
    scan.wantThumbnails = 0;
    CBrowseScanJob job(BrowseScanJobOptions{.owner = &catalog, .scanKind = SCAN_CATALOG});
    CScanThreadParam param(scan, &job);
    param.owner = &catalog;
    const DirEntryRefCountPtr twice = catalog.GetDirEntry(W(files.File("twice.txt")).c_str());
    const DirEntryRefCountPtr other = catalog.GetDirEntry(W(files.File("other.txt")).c_str());
    struct Case
    {
        const char* name;
        std::vector<DirEntryRefCountPtr> entries;
        std::vector<std::string> reported;
    };
    const Case cases[] = {
        {"twice", {twice, other, twice, DirEntryRefCountPtr()}, {"twice.txt", "other.txt"}},
        {"folders only",
         {catalog.GetDirEntry(W(files.Folder("f1")).c_str()), catalog.GetDirEntry(W(files.Folder("f2")).c_str())},
         {"f1", "f2"}},
        {"folders after files",
         {catalog.GetDirEntry(W(files.Folder("f3")).c_str()), twice, other},
         {"twice.txt", "other.txt", "f3"}},
    };
    for (const Case& c : cases)
    {
        ListSink sink(&catalog, c.entries);
        param.sink = &sink;
        ASSERT_EQ(CatalogScan(&param, SCAN_CATALOG), 1) << c.name;
        EXPECT_EQ(sink.reported, c.reported) << c.name;
    }
}

TEST_F(ABrowseAndScanManager, reportsAFileOfAnUncataloguedFixedDriveWithoutComparingIt)
{
    ScanCatalog catalog;
    catalog.Initialize();
    CacheEmptier emptier{cache};
    catalog.catalogued = false;
    ScratchFolder files;
    const DirEntryRefCountPtr file = catalog.GetDirEntry(W(files.File("loose.txt")).c_str());
    CBrowseScanJob job(BrowseScanJobOptions{.owner = &catalog, .scanKind = SCAN_CATALOG});
    CScanThreadParam param(scan, &job);
    ListSink sink(&catalog, {file});
    param.sink = &sink;
    param.owner = &catalog;
    ASSERT_EQ(CatalogScan(&param, SCAN_CATALOG), 1);
    EXPECT_EQ(sink.reported, std::vector<std::string>{"loose.txt"});
    EXPECT_TRUE(catalog.Compared().empty());
    catalog.catalogued = true;
}

// ---- catalog queries -------------------------------------------------------------------------------

namespace
{
// A catalog whose searches answer prepared batches of file names, one
// search after the other, each on a thread of its own as the catalog's
// request service does.
class QueryCatalog : public CDataManager
{
public:
    explicit QueryCatalog(std::string folder) : CDataManager(u"", 0), folder(std::move(folder)) {}
    ~QueryCatalog() override
    {
        for (std::thread& t : threads)
            t.join();
    }
    BOOL StartCatalogSearch(const CatalogSearch& search, CatalogBatchCallback callback, void* context) override
    {
        if (answers.empty())
            return FALSE;
        searches.push_back(search.single);
        std::vector<std::vector<std::string>> batches = answers.front();
        answers.erase(answers.begin());
        threads.emplace_back([this, batches, callback, context] {
            for (size_t b = 0; b < batches.size(); ++b)
            {
                CatalogAssetRows rows;
                for (const std::string& name : batches[b])
                {
                    auto row = std::make_unique<CEntryAssetRec>();
                    row->folderPath = CWideString(W(folder).c_str());
                    row->name = CWideString(W(name).c_str());
                    rows.push_back(std::move(row));
                }
                const int percent = int(100 * (b + 1) / batches.size());
                if (callback(context, CATALOG_QUERY_DONE, percent, rows, b + 1 == batches.size()) != 0)
                    return; // the query is over
            }
        });
        return TRUE;
    }

    std::string folder;
    std::vector<std::vector<std::vector<std::string>>> answers;
    std::vector<const CSingleSearchParam*> searches;
    std::vector<std::thread> threads;
};

// The names of a posted table (the receiver's to free).
std::vector<std::string> TakeNames(LPARAM table)
{
    std::vector<std::string> names;
    auto* entries = reinterpret_cast<CDirRefTable*>(table);
    for (int i = 0; entries && i < entries->GetCount(); ++i)
        names.push_back(N(entries->GetAt(i)->GetFileName()));
    delete entries;
    return names;
}

// The names of the partial and final results the window received.
struct PostedResults
{
    std::mutex lock;
    std::vector<std::vector<std::string>> partial, final;
    std::function<void(const Posted&)> Recorder()
    {
        return [this](const Posted& p) {
            std::lock_guard<std::mutex> g(lock);
            if (p.message == WM_LUMIO_PARTIAL_RESULTS)
                partial.push_back(TakeNames(p.lParam));
            if (p.message == WM_LUMIO_FINAL_RESULTS)
                final.push_back(TakeNames(p.lParam));
        };
    }
};
} // namespace

TEST_F(ABrowseAndScanManager, streamsACriteriaSearchAsPartialResultsThenTheFinalOnes)
{
    ScratchFolder files;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        files.File(name);
    QueryCatalog catalog(files.path);
    catalog.Initialize();
    catalog.answers = {{{"a.jpg"}, {"b.jpg", "c.jpg"}, {"d.jpg"}}};
    PostedResults results;
    g_react = results.Recorder();
    {
        CBrowseAndScanManager browser(&catalog);
        CBrowseParam request;
        request.source = BROWSE_STREAMED_QUERY;
        request.queryKind = 0;
        request.text = CWideString(u"sea");
        browser.StartBrowseThread(request, &window);
        ASSERT_TRUE(PumpUntilReceived(WM_LUMIO_BROWSE_END_ONLY));
        EXPECT_TRUE(browser.CancelAllAndWait());
    }
    win::test::PumpUntilIdle();
    g_react = nullptr;
    std::lock_guard<std::mutex> g(results.lock);
    EXPECT_EQ(results.partial, (std::vector<std::vector<std::string>>{{"a.jpg"}, {"b.jpg", "c.jpg"}}));
    EXPECT_EQ(results.final, (std::vector<std::vector<std::string>>{{"d.jpg"}}));
    // The end of the scan-less query: the job's result without a table.
    const std::vector<Posted> done = ReceivedOf(WM_LUMIO_SCAN_DONE);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].lParam, 0);
}

TEST_F(ABrowseAndScanManager, intersectsTheRequiredSearchesOfAMultiSearchAndPostsEachEntryOnce)
{
    ScratchFolder files;
    for (const char* name : {"e1.jpg", "e2.jpg", "e3.jpg", "e4.jpg"})
        files.File(name);
    struct Case
    {
        const char* name;
        std::vector<int> required; // 1: the search is required
        std::vector<std::vector<std::vector<std::string>>> answers;
        std::vector<std::vector<std::string>> partial, final;
    };
    const Case cases[] = {
        {"two required, one optional",
         {1, 1, 0},
         {{{"e1.jpg", "e2.jpg"}}, {{"e2.jpg"}, {"e3.jpg"}}, {{"e2.jpg", "e4.jpg"}}},
         {},
         {{"e2.jpg"}}},
        {"only required", {1, 1}, {{{"e1.jpg", "e2.jpg"}}, {{"e2.jpg", "e3.jpg"}}}, {}, {{"e2.jpg"}}},
        {"two optional",
         {0, 0},
         {{{"e1.jpg", "e2.jpg"}}, {{"e2.jpg", "e3.jpg"}}},
         {{"e1.jpg", "e2.jpg"}},
         {{"e3.jpg"}}},
    };
    for (const Case& c : cases)
    {
        QueryCatalog catalog(files.path);
        catalog.Initialize();
        catalog.answers = c.answers;
        PostedResults results;
        g_react = results.Recorder();
        {
            std::lock_guard<std::mutex> g(record.lock);
            record.received.clear();
        }
        {
            CBrowseAndScanManager browser(&catalog);
            CBrowseParam request;
            request.source = BROWSE_STREAMED_QUERY;
            request.queryKind = 3;
            for (int required : c.required)
            {
                auto* one = new CSingleSearchParam;
                one->required = required;
                request.searches.Add(one);
            }
            browser.StartBrowseThread(request, &window);
            ASSERT_TRUE(PumpUntilReceived(WM_LUMIO_BROWSE_END_ONLY)) << c.name;
            EXPECT_TRUE(browser.CancelAllAndWait());
        }
        win::test::PumpUntilIdle();
        g_react = nullptr;
        std::lock_guard<std::mutex> g(results.lock);
        EXPECT_EQ(results.partial, c.partial) << c.name;
        EXPECT_EQ(results.final, c.final) << c.name;
        EXPECT_EQ(catalog.searches.size(), c.required.size()) << c.name;
    }
}
