// The dialog file list in thumbnails view, 1280 x 800 offscreen at the
// default thumbnail size, over a folder of 1,000 8-megapixel JPEGs (hard
// links to the forty camera pictures of CameraJpegs.h, each a separate entry
// the list decodes on its own):
//   ours        time from the list's creation to the last visible thumbnail
//               painted: its fetch thread decodes through the standard
//               plug-in, the window repaints each cell as its picture arrives
//   libvips     vips_thumbnail of the same visible files at the same size,
//               one at a time, in this process
//   tool        the vipsthumbnail program on the same files
// The closing lines print ours / libvips and ours / tool (target at most
// 1.0). Then 100,000 entries (hard links again) are scrolled a page at a
// time from the first to the last while thumbnails arrive, every paint
// timed: the 50th and 99th percentiles and the maximum are printed (target:
// 99th percentile under 16 ms).
// The browser's list (its controller and advanced list window) is timed the
// same two ways, grouped by file size: its first screen beside the same
// libvips figures, and its paints while the 100,000 entries are scrolled.
#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/plugins/PlugInManager.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/ThumbnailOptions.h"
#include "Products/Lumio/browse/AdvancedFileListCtrl.h"
#include "Products/Lumio/browse/FileListController.h"
#include "Products/Lumio/browse/FileListCtrl.h"

#include "CameraJpegs.h"
#include "VipsBench.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kEntries = 1000;
constexpr int kScrollEntries = 100000;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;
std::string g_folder;       // 1,000 names
std::string g_scrollFolder; // 100,000 names
// Filled by BM_DialogListFirstScreen and read by the two libvips benchmarks, which therefore have
// to run after it; while it is empty they have no file to work on.
std::vector<std::string> g_visibleFiles;
std::unique_ptr<COptions> g_store;
std::vector<double> g_paintMs;
std::vector<double> g_browserPaintMs;
constexpr int kGroupBySize = 8; // the file size field: groups of size ranges

int Run(const std::string& command) { return std::system(command.c_str()); }

// A folder of `count` hard links named 000000.jpg ... to the camera files
// in turn, made once.
std::string LinkFolder(const std::string& name, int count)
{
    const std::vector<std::string> sources = benchdata::CameraJpegs();
    const std::string folder = benchdata::ExecutableFolder() + "/../bench-data/" + name;
    std::filesystem::create_directories(folder);
    // The sources are taken in turn: with forty of them, entry 40 links to the same file as entry
    // 0. Six digits with leading zeros make the order of the paths the order of the numbers.
    for (int i = 0; i < count; ++i)
    {
        char file[32];
        std::snprintf(file, sizeof file, "/%06d.jpg", i);
        const std::string link = folder + file;
        // Declared anew for each entry, so it stays clear when the link already exists. Existing
        // links are kept, which means that a later run only checks them and a folder left half
        // made is completed. Hard links need source and folder on one file system; otherwise
        // creating them fails and the program ends.
        std::error_code error;
        if (!std::filesystem::exists(link))
            std::filesystem::create_hard_link(sources[size_t(i) % sources.size()], link, error);
        if (error)
        {
            std::fprintf(stderr, "cannot link %s: %s\n", link.c_str(), error.message().c_str());
            std::exit(1);
        }
    }
    return folder;
}

// Lists the .jpg files of a folder in path order. Callers compare the count with the number of
// links they expect, so a partial listing is reported as an error instead of being timed.
CDirRefTable List(CDataManager& dm, const std::string& folder)
{
    const ExtensionSet jpegs{u".jpg"};
    CDirRefTable out;
    BrowseFolderWithMessage(&dm, win32::Utf8ToUtf16(folder).c_str(), out, nullptr, 1, 0, 0, 1, 0, 0, 1, &jpegs);
    out.SortByPath();
    return out;
}

LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A host window with a list over the entries; the list is created inside
// the timed part by the caller.
struct Host
{
    // The frame takes part of the window, so the lists are sized to the client area measured here,
    // which is smaller than kWidth x kHeight. Each benchmark declares its Host first in the loop
    // body, so the window is destroyed last, after the list and controller that use it.
    Host()
    {
        hwnd = CreateWindowExW(0, u"LumioFileListBench", u"", WS_OVERLAPPEDWINDOW, 0, 0, kWidth, kHeight, nullptr,
                               nullptr, nullptr, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        RECT client{};
        GetClientRect(hwnd, &client);
        width = client.right;
        height = client.bottom;
    }
    ~Host() { DestroyWindow(hwnd); }
    HWND hwnd = nullptr;
    int width = 0, height = 0;
};

void BM_DialogListFirstScreen(benchmark::State& state)
{
    // Listing the folder happens outside the timed loop. Inside it, each iteration begins with a
    // new window and an empty thumbnail cache, so no picture is left over from an earlier
    // repetition.
    CDataManager dm(u"", 0);
    dm.Initialize();
    const CDirRefTable entries = List(dm, g_folder);
    if (entries.GetCount() != kEntries)
    {
        state.SkipWithError("the folder is not listed whole");
        return;
    }
    for (auto _ : state)
    {
        Host host;
        CFileThumbnailCache cache;
        CFileListControllerBase controller(FileListControllerOptions{.options = g_store.get(), .thumbnailCache = &cache});
        controller.SetEntries(entries);
        CFileListCtrl list;
        list.Create(CWnd::FromHandle(host.hwnd), 1, &controller, FALSE);
        list.MoveWindow(0, 0, host.width, host.height);
        // Full rows times items per row, capped so that the check below never asks for an entry
        // past the end. Seven items a row and five visible rows would give the first 35 entries.
        const int visible = std::min(kEntries, list.GetItemsPerRow() * list.GetVisibleRows());
        auto allThere = [&] {
            for (int i = 0; i < visible; ++i)
                if (controller.GetThumbnailPicture(i).IsNull())
                    return false;
            return true;
        };
        // The message loop has to keep running while waiting, because the window handles each
        // arriving picture on this thread.
        win::test::PumpUntil(allThere, 600000);
        win::test::PumpUntilIdle(); // the last cells' repaints
        // Carries out a paint that is still pending now, so the last cells count in the measured
        // time.
        UpdateWindow(list.GetSafeHwnd());
        // The wait may also have ended without success, so the condition is tested again and a
        // screen with gaps is reported as an error, not as a fast time.
        if (!allThere())
            state.SkipWithError("the visible thumbnails did not arrive");
        // Collecting the paths for the libvips benchmarks is not the list's work, so the clock
        // stands still meanwhile. The vector is cleared first; otherwise three repetitions would
        // leave each file in it three times.
        state.PauseTiming();
        g_visibleFiles.clear();
        for (int i = 0; i < visible; ++i)
            g_visibleFiles.push_back(win32::Utf16ToUtf8(controller.GetItemPath(i).GetText()));
        state.counters["visible"] = visible;
        state.ResumeTiming();
    }
}

void BM_VipsThumbnailVisible(benchmark::State& state)
{
    int w = 0, h = 0;
    // Taken from the same options the list uses, so both sides make thumbnails of one size.
    g_store->GetThumbnailOptions().Lock()->GetThumbSize(w, h, false);
    for (auto _ : state)
        for (const std::string& file : g_visibleFiles)
        {
            VipsImage* out = nullptr;
            if (vips_thumbnail(file.c_str(), &out, w, "height", h, nullptr) != 0)
                vipsbench::Fail("vips_thumbnail");
            // libvips evaluates lazily: vips_thumbnail mostly sets up a pipeline, and the pixels
            // have to be asked for inside the loop to be part of the time.
            vipsbench::Materialise(out);
        }
}

void BM_VipsThumbnailToolVisible(benchmark::State& state)
{
    int w = 0, h = 0;
    g_store->GetThumbnailOptions().Lock()->GetThumbSize(w, h, false);
    const std::string out = benchdata::ExecutableFolder() + "/../bench-data/filelist-vipsthumbnail";
    std::filesystem::create_directories(out);
    // One command handles all the files, so the program's start is paid once per iteration, while
    // writing the JPEG results is part of the time. The %s is for vipsthumbnail itself, which puts
    // each input's base name there. One thread matches the in-process setting made in main.
    std::string command = "vipsthumbnail --vips-concurrency=1 -s " + std::to_string(w) + "x" + std::to_string(h) +
                          " -o '" + out + "/%s.jpg'";
    for (const std::string& file : g_visibleFiles)
        command += " '" + file + "'";
    for (auto _ : state)
        if (Run(command) != 0)
            state.SkipWithError("vipsthumbnail failed");
}

void BM_ScrollHundredThousand(benchmark::State& state)
{
    CDataManager dm(u"", 0);
    dm.Initialize();
    const CDirRefTable entries = List(dm, g_scrollFolder);
    if (entries.GetCount() != kScrollEntries)
    {
        state.SkipWithError("the big folder is not listed whole");
        return;
    }
    for (auto _ : state)
    {
        Host host;
        CFileThumbnailCache cache;
        CFileListControllerBase controller(FileListControllerOptions{.options = g_store.get(), .thumbnailCache = &cache});
        controller.SetEntries(entries);
        CFileListCtrl list;
        list.Create(CWnd::FromHandle(host.hwnd), 1, &controller, FALSE);
        list.MoveWindow(0, 0, host.width, host.height);
        g_paintMs.clear();
        // Both divisions round down, so one page is added to reach the end. With 7 items a row and
        // 4 rows a page, 100,000 entries give 14285 rows and 3571 pages; the loop runs on to page
        // 3572, and page 3571, starting at row 14284, shows the last two rows.
        const int pages = (kScrollEntries / list.GetItemsPerRow()) / list.GetRowsPerPage() + 1;
        for (int page = 0; page <= pages; ++page)
        {
            list.ScrollToRow(page * list.GetRowsPerPage());
            // What arrived meanwhile is painted with the page.
            win::test::PumpUntilIdle();
            // The clock starts only after the pending messages are handled, so the scroll's own
            // repaint and the arriving thumbnails stay out of the figure. Invalidate marks the
            // whole client area and UpdateWindow paints it before returning, which makes each
            // sample one full paint.
            const auto start = std::chrono::steady_clock::now();
            list.Invalidate();
            UpdateWindow(list.GetSafeHwnd());
            g_paintMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
}

// The browser's list over the entries grouped by size, in its window.
struct BrowserList
{
    BrowserList(Host& host, const CDirRefTable& entries, CFileThumbnailCache& cache)
        : controller(FileListControllerOptions{.options = g_store.get(), .thumbnailCache = &cache})
    {
        controller.CreateListWindow(CWnd::FromHandle(host.hwnd), 1, RECT{0, 0, host.width, host.height});
        controller.SetGroupedEntries(entries, kGroupBySize, -1);
    }
    CAdvancedFileListCtrl& List() { return *controller.GetAdvancedList(); }
    CFileListController controller;
};

void BM_BrowserListFirstScreen(benchmark::State& state)
{
    CDataManager dm(u"", 0);
    dm.Initialize();
    const CDirRefTable entries = List(dm, g_folder);
    if (entries.GetCount() != kEntries)
    {
        state.SkipWithError("the folder is not listed whole");
        return;
    }
    for (auto _ : state)
    {
        Host host;
        CFileThumbnailCache cache;
        BrowserList browser(host, entries, cache);
        CAdvancedFileListCtrl& list = browser.List();
        // With groups a row number is not an entry's position: rows for which PositionOfRow is
        // negative hold no entry and are skipped, as are rows cut off at the edge. The positions
        // are worked out afresh at each call, so the check follows the list if its layout changes
        // while messages are pumped.
        auto visiblePositions = [&] {
            std::vector<int> positions;
            for (int r = std::max(list.GetFirstVisibleRow(), 0); r <= list.GetLastVisibleRow(); ++r)
                if (list.PositionOfRow(r) >= 0 && list.IsRowFullyVisible(r))
                    positions.push_back(list.PositionOfRow(r));
            return positions;
        };
        auto allThere = [&] {
            for (int i : visiblePositions())
                if (browser.controller.GetThumbnailPicture(i).IsNull())
                    return false;
            return true;
        };
        win::test::PumpUntil(allThere, 600000);
        win::test::PumpUntilIdle(); // the last cells' repaints
        UpdateWindow(list.GetSafeHwnd());
        if (!allThere())
            state.SkipWithError("the visible thumbnails did not arrive");
        state.counters["visible"] = static_cast<double>(visiblePositions().size());
        state.counters["groups"] = list.m_groupCount;
    }
}

void BM_BrowserListScroll(benchmark::State& state)
{
    CDataManager dm(u"", 0);
    dm.Initialize();
    const CDirRefTable entries = List(dm, g_scrollFolder);
    if (entries.GetCount() != kScrollEntries)
    {
        state.SkipWithError("the big folder is not listed whole");
        return;
    }
    for (auto _ : state)
    {
        Host host;
        CFileThumbnailCache cache;
        BrowserList browser(host, entries, cache);
        CAdvancedFileListCtrl& list = browser.List();
        g_browserPaintMs.clear();
        // Each row of this list maps to a single position, so a page is counted in entries: 7
        // items a row and 5 visible rows give 7 * 4 = 28, one line fewer than shown so that pages
        // overlap. The inner maximum keeps at least one line; the outer one keeps the step above
        // zero, without which the loop would never end.
        const int page = std::max(1, list.GetItemsPerRow() * std::max(1, list.GetVisibleRows() - 1));
        for (int row = 0; row < list.m_rowCount; row += page)
        {
            list.ScrollToRow(row, FALSE, FALSE);
            // What arrived meanwhile is painted with the page.
            win::test::PumpUntilIdle();
            const auto start = std::chrono::steady_clock::now();
            list.Invalidate();
            UpdateWindow(list.GetSafeHwnd());
            g_browserPaintMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        state.counters["groups"] = list.m_groupCount;
    }
}

// By default benchmarks run in the order registered here, and the first one supplies the files for
// the next two, so it has to stay ahead of them. The two scrolling benchmarks run once, since
// their result is the list of single paint times and not the total.
BENCHMARK(BM_DialogListFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_VipsThumbnailVisible)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_VipsThumbnailToolVisible)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ScrollHundredThousand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_BrowserListFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_BrowserListScroll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Nearest-rank percentile on a copy, so the caller's samples keep their order. The index is p * (n
// - 1) rounded to the nearest: for five values, 0.5 gives index 2, the middle one, and 0.99 gives
// 4.46, cut to 4, the largest. No values give 0.
double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}
} // namespace

int main(int argc, char** argv)
{
    if (VIPS_INIT(argv[0]))
        vipsbench::Fail("VIPS_INIT");
    // One thread, as in the tool's command line. The operation cache is switched off because the
    // repetitions ask for the same thumbnails again and could otherwise be answered from memory.
    vips_concurrency_set(1);
    vips_cache_set_max(0);
    // A registry of the program's own, so the options are the defaults.
    const std::string registry = benchdata::ExecutableFolder() + "/../bench-data/filelist-registry";
    std::filesystem::create_directories(registry);
    ::setenv("LUMIO_REGISTRY_DIR", registry.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ThreadLib::Init(0);
    CreateDIBFactory();
    win::test::InitGui();
    EnsureColorSchemeTable();
    // Host creates its windows by this class name, so the class has to be registered before any
    // benchmark runs, and the two strings have to agree.
    WNDCLASSW wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = u"LumioFileListBench";
    RegisterClassW(&wc);
    CPlugInManager& plugIns = GetPlugInManager();
    plugIns.SetProgramFolder(win32::Utf8ToUtf16(benchdata::ExecutableFolder()).c_str());
    PlugInHostInfo info;
    info.productName = u"Lumio";
    info.silent = 1;
    plugIns.Initialize(info);
    // The lists decode through plug-ins, so these have to be found before the first list is
    // created.
    plugIns.ScanPlugIns(PLUGIN_ALL_KINDS);
    // Both folders are made here, before any clock runs; the first run creates 101,000 links and
    // later runs find them in place.
    g_folder = LinkFolder("filelist", kEntries);
    g_scrollFolder = LinkFolder("filelist-100k", kScrollEntries);
    g_store = std::make_unique<COptions>(CString(kProductKeyPath));

    benchmark::Initialize(&argc, argv);
    vipsbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A benchmark that was filtered out yields no positive time; the tests below then leave out
    // its line and avoid dividing by zero.
    const double ours = reporter.Time("BM_DialogListFirstScreen");
    const double vips = reporter.Time("BM_VipsThumbnailVisible");
    const double tool = reporter.Time("BM_VipsThumbnailToolVisible");
    std::printf("\n%zu visible thumbnails of %d entries, %d x %d\n", g_visibleFiles.size(), kEntries, kWidth, kHeight);
    if (ours > 0 && vips > 0)
        std::printf("ratio ours / libvips thumbnail: %.3f (target at most 1.0)\n", ours / vips);
    if (ours > 0 && tool > 0)
        std::printf("ratio ours / vipsthumbnail tool: %.3f (target at most 1.0)\n", ours / tool);
    // Guards the maximum as well: max_element on an empty vector returns the end, which must not
    // be dereferenced.
    if (!g_paintMs.empty())
        std::printf("scrolling %d entries a page at a time, %zu paints: 50th %.2f ms, 99th %.2f ms, max %.2f ms "
                    "(target: 99th under 16 ms)\n",
                    kScrollEntries, g_paintMs.size(), Percentile(g_paintMs, 0.5), Percentile(g_paintMs, 0.99),
                    *std::max_element(g_paintMs.begin(), g_paintMs.end()));
    // The libvips times used here were measured over the dialog list's visible files. The browser
    // benchmark's own "visible" counter tells how many thumbnails its grouped screen held, which
    // helps in reading this ratio.
    const double browser = reporter.Time("BM_BrowserListFirstScreen");
    if (browser > 0 && vips > 0)
        std::printf("browser's list, grouped: ratio ours / libvips thumbnail: %.3f (target at most 1.0)\n",
                    browser / vips);
    if (browser > 0 && tool > 0)
        std::printf("browser's list, grouped: ratio ours / vipsthumbnail tool: %.3f (target at most 1.0)\n",
                    browser / tool);
    if (!g_browserPaintMs.empty())
        std::printf("browser's list, grouped: scrolling %d entries a page at a time, %zu paints: 50th %.2f ms, 99th "
                    "%.2f ms, max %.2f ms (target: 99th under 16 ms)\n",
                    kScrollEntries, g_browserPaintMs.size(), Percentile(g_browserPaintMs, 0.5),
                    Percentile(g_browserPaintMs, 0.99),
                    *std::max_element(g_browserPaintMs.begin(), g_browserPaintMs.end()));
    // Released by hand so that the options are gone before the registry is closed; as a global it
    // would otherwise live until after main returns.
    g_store.reset();
    win32::CloseRegistryHives();
    plugIns.Close();
    benchmark::Shutdown();
    vips_shutdown();
    return 0;
}
