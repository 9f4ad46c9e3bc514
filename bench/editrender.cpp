// The edit engine's live preview: an 8-megapixel camera JPEG (the first of
// the benchmarks' camera pictures) fitted into a 1920 x 1080 edit view, a
// group running the levels filter (black point, white 230) in two passes on
// a copy scaled to the view. One sample is one slider message
// (RefreshPreview with a new value) up to the paint of the basic preview,
// and on to the paint of the high-quality one, the engine's timers running
// on the real clock (the 10 ms of coalescing included). Beside it, in the
// same run, libvips' vips_linear + vips_cast_uchar of the same adjustment on
// a picture of the preview's size, from memory to memory.
// Printed: median and p95 of each, and the ratio of the medians ours / vips;
// then the same split where the group's first render starts: the wait the
// engine's coalescing timer fixes (10 ms after the last change, so a burst
// of slider messages costs one render) and the work after it, render and
// paint, beside vips' work alone.
#include "CameraJpegs.h"

#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/Levels.h"
#include "Common/plugins/PlugInManager.h"
#include "Products/Lumio/edit/engine/EditMgr.h"
#include "Products/Lumio/edit/tests/EditEngineSupport.h"
#include "Products/Lumio/edit/view/EditDIBView.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"

#include <vips/vips.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int kViewWidth = 1920, kViewHeight = 1080;
constexpr int kSamples = 60;
using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "bench_editrender: %s\n", what);
    std::exit(1);
}

// The levels group: the basic pass and the high-quality one on the scaled copy.
class CLevelsGroup : public IFilterBase
{
public:
    int value = 10;
    // When the sample's first render began (the coalescing wait over).
    Clock::time_point firstRender{};
    bool rendered = false;
    int GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override
    {
        host = filterHost;
        info->infoFlags = 6;
        info->renderFlags = kRenderVisibleOnly | kRenderScaleToZoom | kRenderTwoPass;
        return 1;
    }
    BOOL RenderFilteredImage(const CDIBPtr& input, CDIBPtr* output, const RECT&, int, int, IP_ProgressCallback progress,
                             void* context, const RenderOptions&) override
    {
        if (!rendered)
        {
            firstRender = Clock::now();
            rendered = true;
        }
        IP_LevelsRecord record;
        record.black = value;
        record.white = 230;
        *output = IP_ApplyLevels(input, record, progress, context);
        return output->IsNull() ? FALSE : TRUE;
    }
    int GetParameterString(FilterRecord* out, int) override
    {
        out->parameters = u"black=" + std::u16string(1, char16_t(u'0' + value % 10)) + std::u16string(1, char16_t(value));
        return 1;
    }
};

// The viewer's stand-in: the time of each preview's paint (notification 3
// comes right after the view took the picture; the paint is forced then).
class CTimingHost : public edittest::CRecordingHost
{
public:
    HWND view = nullptr;
    std::vector<Clock::time_point> shown;
    void EditorNotify(int code, int b) override
    {
        CRecordingHost::EditorNotify(code, b);
        if (code == 3)
        {
            UpdateWindow(view);
            shown.push_back(Clock::now());
        }
    }
};

double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (VIPS_INIT(argv[0]))
        Fail("vips");
    win::test::InitGui();
    ThreadLib::Init(0);
    CreateDIBFactory();
    CPlugInManager& plugIns = GetPlugInManager();
    plugIns.SetProgramFolder(win32::Utf8ToUtf16(benchdata::ExecutableFolder()).c_str());
    PlugInHostInfo info;
    info.productName = u"Lumio";
    info.silent = 1;
    plugIns.Initialize(info);
    plugIns.ScanPlugIns(PLUGIN_ALL_KINDS);
    const std::string file = benchdata::CameraJpegs().front();
    auto* image = new Image(win32::Utf8ToUtf16(file).c_str(), nullptr);
    ImageLoadOptions load;
    if (!image->ReadInfo() || !image->Load(load))
        Fail("the picture cannot be decoded");
    const CDIBPtr pixels = image->GetPageDIB(0);
    if (pixels.IsNull() || pixels->GetBitCount() != 24)
        Fail("no 24-bit pixels");

    CWnd host;
    host.CreateEx(0, nullptr, u"bench", WS_POPUP | WS_VISIBLE, 0, 0, kViewWidth + 8, kViewHeight + 8, nullptr, nullptr);
    CEditDIBView view;
    view.SetScrollBarsOn(false);
    view.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, kViewWidth, kViewHeight}, &host, 1);
    CTimingHost timing;
    timing.view = view.m_hWnd;
    CEditMgr engine;
    engine.Init({.host = &timing, .view = &view});
    engine.SetSource(pixels, CDIBPtr());
    const double fit = std::min(double(kViewWidth) / pixels->GetWidth(), double(kViewHeight) / pixels->GetHeight());
    view.SetZoom(int(fit * 10000), 10000, false);
    CLevelsGroup* group = nullptr;
    CEditMgr::SetGroupMaker(u"EXPOSURE", [&](const FilterGroupArguments&) -> IFilterBase* {
        return group = new CLevelsGroup();
    });
    engine.ShowFilterGroup(u"EXPOSURE", -1, 0, FALSE);
    if (!group)
        Fail("no group");
    win::test::PumpUntilIdle();

    // The engine: a slider message to the basic and the high-quality paints.
    std::vector<double> basic, high, wait, basicWork, highWork;
    for (int i = 0; i < kSamples + 5; ++i)
    {
        group->value = 10 + i % 40;
        group->rendered = false;
        timing.shown.clear();
        const auto start = Clock::now();
        engine.RefreshPreview(FALSE);
        win::test::PumpUntil([&] { return timing.shown.size() >= 2 && !engine.IsInFilterImage(); });
        if (timing.shown.size() < 2)
            Fail("no two passes");
        const auto basicAt = timing.shown[0], highAt = timing.shown[1];
        if (i >= 5) // the first ones warm the caches up
        {
            basic.push_back(Ms(basicAt - start));
            high.push_back(Ms(highAt - start));
            wait.push_back(Ms(group->firstRender - start));
            basicWork.push_back(Ms(basicAt - group->firstRender));
            highWork.push_back(Ms(highAt - group->firstRender));
        }
    }

    // libvips: the same adjustment on a picture of the preview's size.
    const int w = MulDiv(pixels->GetWidth(), int(fit * 10000), 10000), h = MulDiv(pixels->GetHeight(), int(fit * 10000), 10000);
    std::vector<unsigned char> rgb(size_t(w) * h * 3, 128);
    VipsImage* in = vips_image_new_from_memory(rgb.data(), rgb.size(), w, h, 3, VIPS_FORMAT_UCHAR);
    std::vector<double> vips;
    const double a[3] = {255.0 / 220, 255.0 / 220, 255.0 / 220}, b[3] = {-10 * 255.0 / 220, -10 * 255.0 / 220, -10 * 255.0 / 220};
    for (int i = 0; i < kSamples + 5; ++i)
    {
        const auto start = Clock::now();
        VipsImage *linear = nullptr, *out = nullptr;
        if (vips_linear(in, &linear, a, b, 3, nullptr) || vips_cast_uchar(linear, &out, nullptr))
            Fail("vips_linear");
        size_t size = 0;
        void* memory = vips_image_write_to_memory(out, &size);
        g_free(memory);
        g_object_unref(out);
        g_object_unref(linear);
        if (i >= 5)
            vips.push_back(Ms(Clock::now() - start));
    }
    g_object_unref(in);

    std::printf("picture %d x %d, preview %d x %d, %d samples each\n", pixels->GetWidth(), pixels->GetHeight(), w, h,
                kSamples);
    std::printf("ours basic preview     median %7.2f ms  p95 %7.2f ms\n", Percentile(basic, 0.5), Percentile(basic, 0.95));
    std::printf("ours high quality      median %7.2f ms  p95 %7.2f ms\n", Percentile(high, 0.5), Percentile(high, 0.95));
    std::printf("vips linear + cast     median %7.2f ms  p95 %7.2f ms\n", Percentile(vips, 0.5), Percentile(vips, 0.95));
    std::printf("basic / vips %.3f, high quality / vips %.3f\n", Percentile(basic, 0.5) / Percentile(vips, 0.5),
                Percentile(high, 0.5) / Percentile(vips, 0.5));
    std::printf("coalescing wait        median %7.2f ms  p95 %7.2f ms\n", Percentile(wait, 0.5), Percentile(wait, 0.95));
    std::printf("after it: basic        median %7.2f ms  p95 %7.2f ms\n", Percentile(basicWork, 0.5),
                Percentile(basicWork, 0.95));
    std::printf("after it: high quality median %7.2f ms  p95 %7.2f ms\n", Percentile(highWork, 0.5),
                Percentile(highWork, 0.95));
    std::printf("after the wait: basic / vips %.3f, high quality / vips %.3f\n",
                Percentile(basicWork, 0.5) / Percentile(vips, 0.5), Percentile(highWork, 0.5) / Percentile(vips, 0.5));
    engine.Close(false);
    CEditMgr::SetGroupMaker(u"EXPOSURE", nullptr);
    view.DestroyWindow();
    host.DestroyWindow();
    delete image;
    vips_shutdown();
    return 0;
}
