// One paint of an 8-megapixel camera JPEG (the first of the benchmarks'
// camera pictures, decoded whole beforehand) by the edit mode's layer view
// into a 1920 x 1080 bitmap, two ways in the same run:
//   ours     CLayerView::DrawImage and the background around the picture,
//            fitted with the smoothed zoom-out (as the viewer pane shows it)
//            and at 100 % scrolled to the picture's middle
//   Qt       QPainter::drawImage of the same pixels as a QImage (RGB32) into
//            the same rectangle of a 1920 x 1080 QImage, with
//            SmoothPixmapTransform when fitted
// The closing lines print ours / Qt per paint (below 1.0: faster).
#include "CameraJpegs.h"
#include "RatioReporter.h"

#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/plugins/PlugInManager.h"
#include "Products/Lumio/edit/view/LayerView.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;
// Zoom factors travel as a whole numerator over this denominator, so a fitted factor keeps four
// decimals: 0.441176 becomes 4411 / 10000.
constexpr int kZoomDen = 10000;

// What the two sides share during a run. The benchmark functions receive nothing but their State,
// so they reach it through g_scene, which points at a local of main; main has to fill every field
// before the benchmarks run. fittedRect and middle are read by the Qt side alone, since the view
// works out its own placement from the zoom and the centre.
struct Scene
{
    CLayerView* view = nullptr;
    CDIBPtr pixels;
    HDC dc = nullptr;
    int fittedNum = kZoomDen;
    QImage picture;
    QImage target{kViewWidth, kViewHeight, QImage::Format_RGB32};
    QRectF fittedRect;
    QRect middle;
};
Scene* g_scene = nullptr;

void Paint(benchmark::State& state, int num, int den)
{
    CLayerView& view = *g_scene->view;
    // Zoom and centre are set once, ahead of the loop, so the iterations time painting alone.
    view.SetZoom(num, den, false);
    const POINT centre{g_scene->pixels->GetWidth() / 2, g_scene->pixels->GetHeight() / 2};
    view.CentreOn(&centre, false);
    const RECT paint{0, 0, kViewWidth, kViewHeight};
    for (auto _ : state)
    {
        RECT drawn{};
        view.DrawImage(g_scene->pixels, &paint, g_scene->dc, &drawn);
        // The background goes only where the picture did not: the paint rectangle minus the one
        // DrawImage reported. A 3264 x 2448 picture fitted at 4411 / 10000 is about 1440 wide,
        // which leaves some 240 columns on either side. When the picture covers everything, the
        // difference is an empty region and the fill is clipped away entirely.
        HRGN rest = CreateRectRgnIndirect(&paint);
        HRGN covered = CreateRectRgnIndirect(&drawn);
        CombineRgn(rest, rest, covered, RGN_DIFF);
        SelectClipRgn(g_scene->dc, rest);
        view.FillBackground(g_scene->dc, paint);
        // Without this reset the next iteration's DrawImage would still be clipped to the
        // background strips. SelectClipRgn works with a copy of the region, so both regions can be
        // deleted straight after.
        SelectClipRgn(g_scene->dc, nullptr);
        DeleteObject(covered);
        DeleteObject(rest);
        // GDI may batch drawing calls; flushing makes their cost fall into the iteration that
        // issued them.
        GdiFlush();
    }
}

void QtPaint(benchmark::State& state, bool fitted)
{
    for (auto _ : state)
    {
        QPainter painter(&g_scene->target);
        // Smoothing matters only when fitted: at 100 % the source and target rectangles have the
        // same size, so nothing is resampled.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, fitted);
        if (fitted)
        {
            painter.fillRect(QRect(0, 0, kViewWidth, kViewHeight), Qt::black);
            painter.drawImage(g_scene->fittedRect, g_scene->picture);
        }
        else
            painter.drawImage(QRect(0, 0, kViewWidth, kViewHeight), g_scene->picture, g_scene->middle);
        painter.end();
        benchmark::DoNotOptimize(g_scene->target.constBits());
    }
}

void BM_OursFitted(benchmark::State& state) { Paint(state, g_scene->fittedNum, kZoomDen); }
void BM_QtFittedSmooth(benchmark::State& state) { QtPaint(state, true); }
void BM_OursActualSize(benchmark::State& state) { Paint(state, 1, 1); }
void BM_QtActualSize(benchmark::State& state) { QtPaint(state, false); }

// The function names are also the keys main passes to the reporter, so a rename has to be made in
// both places. Wall-clock time is used so that work done on other threads counts too.
BENCHMARK(BM_OursFitted)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_QtFittedSmooth)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_OursActualSize)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_QtActualSize)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

LRESULT HostProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, msg, wParam, lParam);
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "bench_editview: %s\n", what);
    std::exit(1);
}
} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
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

    // The picture decoded whole, once.
    auto* image = new Image(win32::Utf8ToUtf16(file).c_str(), nullptr);
    ImageLoadOptions load;
    if (!image->ReadInfo() || !image->Load(load))
        Fail("the picture cannot be decoded");
    Scene scene;
    g_scene = &scene;
    scene.pixels = image->GetPageDIB(0);
    // The copy loop for Qt reads three bytes a pixel, so any other depth is refused here.
    if (scene.pixels.IsNull() || scene.pixels->GetBitCount() != 24)
        Fail("no 24-bit pixels");
    const int width = scene.pixels->GetWidth(), height = scene.pixels->GetHeight();

    WNDCLASSW cls{};
    cls.lpfnWndProc = HostProc;
    cls.lpszClassName = u"BenchEditViewHost";
    RegisterClassW(&cls);
    HWND host = CreateWindowExW(0, u"BenchEditViewHost", u"", WS_POPUP | WS_VISIBLE, 0, 0, kViewWidth + 8,
                                kViewHeight + 8, nullptr, nullptr, nullptr, nullptr);
    scene.view = new CLayerView();
    scene.view->SetScrollBarsOn(false);
    scene.view->Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, kViewWidth + 4, kViewHeight + 4}, CWnd::FromHandle(host), 1);
    scene.view->SetSmoothZoomOut(true);
    scene.view->ReplaceImage(scene.pixels, false);
    // The smaller of the two factors lets the whole picture fit, and the cast rounds down so that
    // it never outgrows the view. For 3264 x 2448 the factors are 0.5882 and 0.4412, giving 4411
    // and a height of 1079.8.
    const double fitted = std::min(double(kViewWidth) / width, double(kViewHeight) / height);
    scene.fittedNum = static_cast<int>(fitted * kZoomDen);
    HDC screen = GetDC(nullptr);
    scene.dc = CreateCompatibleDC(screen);
    // Made from the screen's DC because a new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with that would be monochrome too.
    HBITMAP target = CreateCompatibleBitmap(screen, kViewWidth, kViewHeight);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(scene.dc, target);

    // Qt's copy of the same pixels (the DIB's rows run bottom-up, BGR).
    scene.picture = QImage(width, height, QImage::Format_RGB32);
    const DWORD stride = scene.pixels->GetStride();
    for (int y = 0; y < height; ++y)
    {
        const BYTE* row = scene.pixels->GetBits() + size_t(height - 1 - y) * stride;
        auto* out = reinterpret_cast<QRgb*>(scene.picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }
    // Computed from the rounded numerator rather than from the exact factor, so Qt scales by the
    // same amount as the view.
    const double w = width * double(scene.fittedNum) / kZoomDen, h = height * double(scene.fittedNum) / kZoomDen;
    scene.fittedRect = QRectF((kViewWidth - w) / 2, (kViewHeight - h) / 2, w, h);
    // For 3264 x 2448 this is the 1920 x 1080 rectangle at (672, 684).
    scene.middle = QRect((width - kViewWidth) / 2, (height - kViewHeight) / 2, kViewWidth, kViewHeight);
    std::printf("picture %d x %d, fitted at %d / %d\n", width, height, scene.fittedNum, kZoomDen);

    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Placed right after the program name, so a flag given on the command line comes later and
    // wins. Interleaving mixes the repetitions of both sides, which spreads the machine's other
    // load over them.
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* ours, const char* theirs) {
        const double a = reporter.Time(ours), b = reporter.Time(theirs);
        // A benchmark without a positive time, for instance one left out by a filter, prints
        // -1.000 instead of a division by zero.
        std::printf("%-18s / %-18s %.3f\n", ours, theirs, a > 0 && b > 0 ? a / b : -1.0);
    };
    ratio("BM_OursFitted", "BM_QtFittedSmooth");
    ratio("BM_OursActualSize", "BM_QtActualSize");

    // The bitmap has to leave the DC before it can be deleted, and the view goes before the host
    // window that is its parent.
    SelectObject(scene.dc, old);
    DeleteObject(target);
    DeleteDC(scene.dc);
    scene.view->DestroyWindow();
    delete scene.view;
    DestroyWindow(host);
    delete image;
    return 0;
}
