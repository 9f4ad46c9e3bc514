// Paging in the viewer: the viewer frame in this process (offscreen), full
// screen on a 1920 x 1080 screen, fit mode, over the forty 8-megapixel camera
// JPEGs of the benchmarks. One step is the next picture (the Right key's
// command for a picture that fits) until it is decoded and painted; between steps the viewer is left to its read-ahead
// as a user looking at the picture would leave it. Measured with read-ahead
// and without, beside libvips' vips_thumbnail of the same files to
// 1920 x 1080 (in process, written to memory) in the same run. The closing
// lines print the median and 95th percentile of each and the ratios of the
// medians (target: at most 0.5 with read-ahead).
#include "CameraJpegs.h"
#include "PagingBench.h"
#include "VipsBench.h"

#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageView.h"
#include "Common/plugins/PlugInManager.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/ViewerOptions.h"
#include "Products/Lumio/viewer/ViewerFrame.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr DWORD kStepLimitMs = 60000;

using pagingbench::Clock;
using pagingbench::Milliseconds;
std::vector<std::string> g_files;
pagingbench::Samples g_samples;
std::unique_ptr<COptions> g_store;

// The viewer over every file, full screen, on the first picture.
struct ViewerRun
{
    explicit ViewerRun(bool readAhead)
    {
        {
            auto v = g_store->GetViewerOptions().Lock();
            v->zoomMode = int(viewer::ZoomMode::FitWhole);
            v->ssReadAhead = readAhead ? 1 : 0;
            v->fullScreenMode = 0;
        }
        frame = std::make_unique<Viewer>(g_store.get());
        frame->Create();
        ShowWindow(frame->GetSafeHwnd(), SW_SHOW);
        std::vector<std::u16string> paths;
        for (const std::string& f : g_files)
            paths.push_back(win32::Utf8ToUtf16(f));
        frame->ShowFiles(paths, 0, /*add=*/FALSE, /*flags=*/0);
        View()->SetFullScreen(true);
        Settle();
    }
    ~ViewerRun()
    {
        if (frame && frame->GetSafeHwnd())
            DestroyWindow(frame->GetSafeHwnd());
        frame.reset();
        win::test::PumpUntilIdle();
    }
    CViewerFrame* View() { return dynamic_cast<CViewerFrame*>(frame->GetView()); }
    // The shown picture decoded and painted.
    bool Painted()
    {
        CViewerFrame* v = View();
        ImageView* view = v ? v->GetPictureView() : nullptr;
        Image* shown = v ? v->GetCache().GetCurrent() : nullptr;
        if (!view || !shown || view->GetImage() != shown || !shown->IsPageDecoded(-1) || view->IsDecoding())
            return false;
        RECT pending{};
        return !GetUpdateRect(view->GetWindow(), &pending, FALSE);
    }
    // Painted, and the read-ahead done with the picture after it.
    void Settle()
    {
        win::test::PumpUntil([&] { return Painted(); }, kStepLimitMs);
        for (int round = 0; round < 2; ++round)
        {
            win::test::PumpUntilIdle();
            win::test::PumpUntil([&] { return !View()->GetLoader().GetLoadingImage(); }, kStepLimitMs);
        }
        win::test::PumpUntilIdle();
    }
    std::unique_ptr<Viewer> frame;
};

void Paging(benchmark::State& state, bool readAhead, const char* name)
{
    ViewerRun run(readAhead);
    std::vector<double>& samples = g_samples[name];
    for (auto _ : state)
    {
        const int before = run.View()->GetCurrentIndex();
        const auto start = Clock::now();
        // What the Right key runs for a picture that fits.
        run.View()->OnCommand(CViewerFrame::kNextImage);
        if (!win::test::PumpUntil(
                [&] { return run.View()->GetCurrentIndex() == before + 1 && run.Painted(); }, kStepLimitMs))
        {
            state.SkipWithError("the next picture never showed");
            break;
        }
        const double ms = Milliseconds(start, Clock::now());
        state.SetIterationTime(ms / 1000.0);
        samples.push_back(ms);
        state.PauseTiming();
        run.Settle();
        state.ResumeTiming();
    }
    state.counters["zoom"] = run.View()->GetZoom();
}

void BM_PageWithReadAhead(benchmark::State& state) { Paging(state, true, pagingbench::kOursReadAhead); }
void BM_PageWithoutReadAhead(benchmark::State& state) { Paging(state, false, pagingbench::kOursNoReadAhead); }

void BM_VipsThumbnail(benchmark::State& state)
{
    pagingbench::VipsThumbnailSteps(state, g_files, kScreenWidth, kScreenHeight, g_samples[pagingbench::kPeer]);
}

const int kSteps = benchdata::kCameraJpegs - 1;
BENCHMARK(BM_PageWithReadAhead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kSteps);
BENCHMARK(BM_PageWithoutReadAhead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kSteps);
BENCHMARK(BM_VipsThumbnail)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kSteps);

} // namespace

int main(int argc, char** argv)
{
    if (VIPS_INIT(argv[0]))
        vipsbench::Fail("VIPS_INIT");
    vips_cache_set_max(0);
    // A registry and runtime folder of the benchmark's own, removed at the end.
    char registry[] = "/tmp/lumio-bench-viewer-XXXXXX";
    if (!pagingbench::StartProgramSurroundings(registry, kScreenWidth, kScreenHeight))
        return 1;
    EnsureColorSchemeTable();
    const std::string bin = benchdata::ExecutableFolder();
    AfxSetResourceHandle(win::LoadResourceModule(bin + "/1033/Lumio12.lrs"));
    pagingbench::StartPlugIns(bin);
    g_files = benchdata::CameraJpegs();
    g_store = std::make_unique<COptions>(CString(kProductKeyPath));
    InstallViewerFrame();

    int count = argc;
    benchmark::Initialize(&count, argv);
    vipsbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    pagingbench::PrintSummary(g_samples);
    g_store.reset();
    std::error_code e;
    std::filesystem::remove_all(registry, e);
    return 0;
}
