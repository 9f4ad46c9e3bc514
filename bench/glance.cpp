// Paging in the quick viewer: the viewer's frame in this process (offscreen),
// its picture view 1920 x 1080 in fit mode, over the forty 8-megapixel camera
// JPEGs of the benchmarks. One step is command 4418 (next picture) until the
// next picture is decoded and painted; between steps the viewer is left to
// its read-ahead as a user looking at the picture would leave it. Measured
// with read-ahead and without, beside libvips' vips_thumbnail of the same
// files to 1920 x 1080 (in process, written to memory) in the same run. The
// offscreen screen is 1920 x 1080 too (the read-ahead decodes for the screen). The
// closing lines print the median and 95th percentile of each and the ratios
// of the medians (target: at most 0.5 with read-ahead), then the peak memory
// a pass over every picture adds on each side (PeakMemory.h).
#include "CameraJpegs.h"
#include "PeakMemory.h"
#include "PagingBench.h"
#include "VipsBench.h"

#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Glance/GlanceOptions.h"
#include "Products/Glance/Language.h"
#include "Products/Glance/MainFrame.h"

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
constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;
constexpr DWORD kStepLimitMs = 60000;

using pagingbench::Clock;
using pagingbench::Milliseconds;
std::vector<std::string> g_files;
pagingbench::Samples g_samples;

// The viewer on the first picture, its view 1920 x 1080, the folder listed.
struct Viewer
{
    explicit Viewer(bool readAhead)
    {
        CGlanceOptions& options = GetGlanceOptions();
        options.SetDefaults();
        options.PViewWndPos = 1;
        options.ViewWndPosX = 0;
        options.ViewWndPosY = 0;
        options.ViewWndWidth = kViewWidth;
        options.ViewWndHeight = kViewHeight;
        options.ShowStatus = 0;
        options.AutoFitWindow = 1;
        options.ReadAheadEnabled = readAhead ? 1 : 0;
        app = std::make_unique<CApp>(nullptr);
        frame = std::make_unique<CMainFrameWnd>();
        frame->Create(nullptr);
        app->SetMainWindow(frame.get());
        frame->OpenPath(win32::Utf8ToUtf16(g_files.front()).c_str());
        win::test::PumpUntil([&] { return frame->GetView() && frame->GetView()->IsListed(); }, kStepLimitMs);
        // The frame grows by what its borders and menu take from the view.
        RECT view{}, outer{};
        GetClientRect(frame->GetView()->GetHwnd(), &view);
        GetWindowRect(frame->GetHwnd(), &outer);
        MoveWindow(frame->GetHwnd(), 0, 0, outer.right - outer.left + kViewWidth - view.right,
                   outer.bottom - outer.top + kViewHeight - view.bottom, TRUE);
        Settle();
    }
    ~Viewer()
    {
        frame.reset();
        app.reset();
        win::test::PumpUntilIdle();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        {
        }
    }
    // The shown picture decoded and painted.
    bool Painted()
    {
        PView* v = frame->GetView();
        Image* p = v ? v->GetCurrentPicture() : nullptr;
        if (!v || !p || !p->IsComplete() || v->GetImageView()->IsDecoding())
            return false;
        RECT pending{};
        return !GetUpdateRect(v->GetImageView()->GetWindow(), &pending, FALSE);
    }
    // Painted, and the read-ahead done with the picture after it.
    void Settle()
    {
        win::test::PumpUntil([&] { return Painted(); }, kStepLimitMs);
        // The read-ahead starts from a posted message once the shown picture is decoded.
        for (int round = 0; round < 2; ++round)
        {
            win::test::PumpUntilIdle();
            win::test::PumpUntil([&] { return !frame->GetView()->GetCache()->IsRunning(); }, kStepLimitMs);
        }
        win::test::PumpUntilIdle();
    }
    std::unique_ptr<CApp> app;
    std::unique_ptr<CMainFrameWnd> frame;
};

void Paging(benchmark::State& state, bool readAhead, const char* name)
{
    Viewer viewer(readAhead);
    std::vector<double>& samples = g_samples[name];
    for (auto _ : state)
    {
        const auto start = Clock::now();
        SendMessageW(viewer.frame->GetHwnd(), WM_COMMAND, ID_GLANCE_NEXT, 0);
        if (!win::test::PumpUntil([&] { return viewer.Painted(); }, kStepLimitMs))
        {
            state.SkipWithError("the next picture never showed");
            break;
        }
        const double ms = Milliseconds(start, Clock::now());
        state.SetIterationTime(ms / 1000.0);
        samples.push_back(ms);
        state.PauseTiming();
        viewer.Settle();
        state.ResumeTiming();
    }
    const double zoom = viewer.frame->GetView()->GetImageView()->GetZoom();
    state.counters["zoom"] = zoom;
}

// Every picture of the folder in turn, as a user pages through them: each
// step waits for the next picture's paint and the read-ahead after it.
bool PageThroughAll()
{
    Viewer viewer(true);
    for (int step = 1; step < int(g_files.size()); ++step)
    {
        SendMessageW(viewer.frame->GetHwnd(), WM_COMMAND, ID_GLANCE_NEXT, 0);
        if (!win::test::PumpUntil([&] { return viewer.Painted(); }, kStepLimitMs))
            return false;
        viewer.Settle();
    }
    return true;
}

// libvips' picture of each file for the same screen, one after the other.
bool VipsAll()
{
    for (size_t i = 1; i < g_files.size(); ++i)
    {
        VipsImage* out = nullptr;
        if (vips_thumbnail(g_files[i].c_str(), &out, kViewWidth, "height", kViewHeight, nullptr) != 0)
            return false;
        vipsbench::Materialise(out);
    }
    return true;
}

void BM_PageWithReadAhead(benchmark::State& state) { Paging(state, true, pagingbench::kOursReadAhead); }
void BM_PageWithoutReadAhead(benchmark::State& state) { Paging(state, false, pagingbench::kOursNoReadAhead); }

void BM_VipsThumbnail(benchmark::State& state)
{
    pagingbench::VipsThumbnailSteps(state, g_files, kViewWidth, kViewHeight, g_samples[pagingbench::kPeer]);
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
    char registry[] = "/tmp/lumio-bench-glance-XXXXXX";
    // The screen of the view's size, as the read-ahead decodes for the screen.
    if (!pagingbench::StartProgramSurroundings(registry, kViewWidth, kViewHeight))
        return 1;
    const std::string bin = benchdata::ExecutableFolder();
    SetLanguageLibrary(win::LoadResourceModule(bin + "/1033/LumioGL12.lrs"));
    pagingbench::StartPlugIns(bin);
    g_files = benchdata::CameraJpegs();
    // A copy started for the peak memory of one side runs it and ends.
    const std::vector<benchpeak::Side> sides{{"ours", PageThroughAll}, {"libvips", VipsAll}};
    if (const std::string side = benchpeak::TakeSideFlag(argc, argv); !side.empty())
    {
        const int result = benchpeak::RunSide(side, sides);
        std::error_code e;
        std::filesystem::remove_all(registry, e);
        return result;
    }

    int count = argc;
    benchmark::Initialize(&count, argv);
    vipsbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    pagingbench::PrintSummary(g_samples);
    benchpeak::PrintPair("of paging through the pictures with read-ahead, ours / vips_thumbnail", 3,
                         [] { return benchpeak::SidePeakKiB({}, "ours"); },
                         [] { return benchpeak::SidePeakKiB({}, "libvips"); }, 1.0);
    std::error_code e;
    std::filesystem::remove_all(registry, e);
    return 0;
}
