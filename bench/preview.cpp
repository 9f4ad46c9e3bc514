// The preview pane's picture: a focus change in the list until the preview
// control (CPreviewCtrl, 800 x 600, fitted, "PreviewDelay" 0) has decoded
// and painted the new picture, over the forty 8-megapixel camera JPEGs of
// the benchmarks, in this process offscreen; beside libvips' vips_thumbnail
// (the routine behind `vipsthumbnail -s 800x600`) of the same files to
// 800 x 600, written to memory, in the same run. The closing lines print the
// median and 95th percentile of each and ours over the peer's median
// (target: at most 1.0).
#include "CameraJpegs.h"
#include "PagingBench.h"
#include "VipsBench.h"

#include "Common/imaging/Image.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/browse/PreviewCtrl.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kPaneWidth = 800;
constexpr int kPaneHeight = 600;
constexpr DWORD kStepLimitMs = 60000;
constexpr const char* kOurs = "ours, preview";

using pagingbench::Clock;
using pagingbench::Milliseconds;
std::vector<std::string> g_files;
pagingbench::Samples g_samples;
std::unique_ptr<COptions> g_store;

// A pane of 800 x 600 holding the preview control over its whole area.
struct PreviewRun
{
    PreviewRun()
    {
        {
            auto b = g_store->GetBrowserOptions().Lock();
            b->previewDelay = 0;
            b->previewMode = CPreviewCtrl::kFitted;
        }
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"LumioBenchPreviewPane";
        RegisterClassW(&wc);
        pane = CreateWindowExW(0, u"LumioBenchPreviewPane", u"", WS_POPUP | WS_VISIBLE, 0, 0, kPaneWidth, kPaneHeight,
                               nullptr, nullptr, nullptr, nullptr);
        ShowWindow(pane, SW_SHOW);
        preview = std::make_unique<CPreviewCtrl>(PreviewCtrlOptions{.options = g_store.get()});
        preview->Create(CWnd::FromHandle(pane), u"PreviewCtrl2", 102);
        preview->MoveWindow(0, 0, kPaneWidth, kPaneHeight);
        preview->ShowWindow(SW_SHOW);
        Show(0);
    }
    ~PreviewRun()
    {
        preview.reset();
        DestroyWindow(pane);
        win::test::PumpUntilIdle();
    }
    // The file decoded whole and the picture painted.
    bool Painted(int decodesBefore) const
    {
        Image* shown = preview->GetPicture();
        if (preview->GetDecodeCount() <= decodesBefore || !shown || !shown->IsPageDecoded(-1))
            return false;
        RECT pending{};
        const HWND view = preview->GetImageWindow();
        return view && !GetUpdateRect(view, &pending, FALSE);
    }
    // The focus moved to file `index`: until its picture shows.
    bool Show(int index)
    {
        const int before = preview->GetDecodeCount();
        preview->SchedulePreview(CString(win32::Utf8ToUtf16(g_files[index % g_files.size()]).c_str()), FALSE);
        return win::test::PumpUntil([&] { return Painted(before); }, kStepLimitMs);
    }
    HWND pane = nullptr;
    std::unique_ptr<CPreviewCtrl> preview;
};

void BM_PreviewFocusChange(benchmark::State& state)
{
    PreviewRun run;
    std::vector<double>& samples = g_samples[kOurs];
    int next = 1;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        if (!run.Show(next++))
        {
            state.SkipWithError("the next picture never showed");
            break;
        }
        const double ms = Milliseconds(start, Clock::now());
        state.SetIterationTime(ms / 1000.0);
        samples.push_back(ms);
        state.PauseTiming();
        win::test::PumpUntilIdle();
        state.ResumeTiming();
    }
    state.counters["zoom"] = run.preview->GetZoom();
}

void BM_VipsThumbnail(benchmark::State& state)
{
    pagingbench::VipsThumbnailSteps(state, g_files, kPaneWidth, kPaneHeight, g_samples[pagingbench::kPeer]);
}

const int kSteps = benchdata::kCameraJpegs - 1;
BENCHMARK(BM_PreviewFocusChange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kSteps);
BENCHMARK(BM_VipsThumbnail)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kSteps);

} // namespace

int main(int argc, char** argv)
{
    if (VIPS_INIT(argv[0]))
        vipsbench::Fail("VIPS_INIT");
    vips_cache_set_max(0);
    // A registry and runtime folder of the benchmark's own, removed at the end.
    char registry[] = "/tmp/lumio-bench-preview-XXXXXX";
    if (!pagingbench::StartProgramSurroundings(registry, 1280, 1024))
        return 1;
    EnsureColorSchemeTable();
    const std::string bin = benchdata::ExecutableFolder();
    AfxSetResourceHandle(win::LoadResourceModule(bin + "/1033/Lumio12.lrs"));
    pagingbench::StartPlugIns(bin);
    g_files = benchdata::CameraJpegs();
    g_store = std::make_unique<COptions>(CString(kProductKeyPath));

    int count = argc;
    benchmark::Initialize(&count, argv);
    vipsbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [name, steps] : g_samples)
        std::printf("%-22s median %7.1f ms  p95 %7.1f ms  (%zu steps)\n", name.c_str(),
                    pagingbench::Percentile(steps, 0.5), pagingbench::Percentile(steps, 0.95), steps.size());
    const double peer = pagingbench::Percentile(g_samples[pagingbench::kPeer], 0.5);
    if (const double mine = pagingbench::Percentile(g_samples[kOurs], 0.5); mine > 0 && peer > 0)
        std::printf("%-22s / %s  %.3f (target at most 1.0)\n", kOurs, pagingbench::kPeer, mine / peer);
    g_store.reset();
    std::error_code e;
    std::filesystem::remove_all(registry, e);
    return 0;
}
