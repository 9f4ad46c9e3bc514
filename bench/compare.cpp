// The image comparison opened on four of the 8-megapixel camera JPEGs of the
// benchmarks: one step is the comparison window made at 1600 x 900 (not
// maximized), the four pictures decoded into four fitted panes and the
// window painted, then closed; beside libvips' vips_thumbnail making the
// four pictures fitted to a pane's size (in process, written to memory) in
// the same run. The closing line prints ours / vips_thumbnail per step
// (target: at most 1.5).
#include "CameraJpegs.h"
#include "PagingBench.h"
#include "VipsBench.h"

#include "Common/items/DataManager.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/CompareOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/compare/ImageComparator.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWindowWidth = 1600;
constexpr int kWindowHeight = 900;
constexpr int kPictures = 4;
// A pane of the two-by-two layout, about: half the window each way.
constexpr int kPaneWidth = kWindowWidth / 2;
constexpr int kPaneHeight = kWindowHeight / 2;

std::vector<std::string> g_files;
std::unique_ptr<COptions> g_store;
std::unique_ptr<CDataManager> g_data;

void BM_OursFourPanes(benchmark::State& state)
{
    for (auto _ : state)
    {
        CDirRefTable entries;
        for (int i = 0; i < kPictures; ++i)
            entries.Add(g_data->GetDirEntry(win32::Utf8ToUtf16(g_files[size_t(i)]).c_str()));
        auto* window = new CImageComparator(ImageComparatorOptions{.entries = entries, .data = g_data.get(),
                                                                   .options = g_store.get()});
        if (!window->Create())
        {
            state.SkipWithError("no window");
            return;
        }
        window->StartComparison();
        win::test::PumpUntilIdle();
        // Painted: every pane's picture on the screen.
        benchmark::DoNotOptimize(win::test::RenderWindow(window->m_hWnd).argb.data());
        state.PauseTiming();
        window->DestroyWindow();
        win::test::PumpUntilIdle();
        state.ResumeTiming();
    }
}

void BM_VipsThumbnailFour(benchmark::State& state)
{
    for (auto _ : state)
        for (int i = 0; i < kPictures; ++i)
        {
            VipsImage* out = nullptr;
            if (vips_thumbnail(g_files[size_t(i)].c_str(), &out, kPaneWidth, "height", kPaneHeight, nullptr) != 0)
                vipsbench::Fail("vips_thumbnail");
            vipsbench::Materialise(out);
        }
}

BENCHMARK(BM_OursFourPanes)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_VipsThumbnailFour)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
} // namespace

int main(int argc, char** argv)
{
    if (VIPS_INIT(argv[0]))
        vipsbench::Fail("VIPS_INIT");
    vips_cache_set_max(0);
    // A registry and runtime folder of the benchmark's own, removed at the end.
    char registry[] = "/tmp/lumio-bench-compare-XXXXXX";
    if (!pagingbench::StartProgramSurroundings(registry, 1920, 1080))
        return 1;
    EnsureColorSchemeTable();
    const std::string bin = benchdata::ExecutableFolder();
    AfxSetResourceHandle(win::LoadResourceModule(bin + "/1033/Lumio12.lrs"));
    pagingbench::StartPlugIns(bin);
    g_files = benchdata::CameraJpegs();
    g_store = std::make_unique<COptions>(CString(kProductKeyPath));
    {
        auto o = g_store->GetCompareOptions().Lock();
        o->maximized = 0;
        o->SetWindowRect(0, 0, kWindowWidth, kWindowHeight);
    }
    g_data = std::make_unique<CDataManager>(u"", 0);
    g_data->Initialize();

    int count = argc;
    benchmark::Initialize(&count, argv);
    vipsbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("BM_OursFourPanes"), peer = reporter.Time("BM_VipsThumbnailFour");
    std::printf("%-18s / %-20s %.3f\n", "BM_OursFourPanes", "BM_VipsThumbnailFour",
                ours > 0 && peer > 0 ? ours / peer : -1.0);
    g_data.reset();
    g_store.reset();
    std::error_code e;
    std::filesystem::remove_all(registry, e);
    return 0;
}
