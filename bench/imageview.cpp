// One paint of an 8-megapixel camera JPEG (the first of the benchmarks'
// camera pictures, decoded whole beforehand) into a 1920 x 1080 view, two
// ways in the same run:
//   ours     ImageView::Paint of the picture fitted into the view, through
//            the window layer's DC into a 1920 x 1080 bitmap (the whole
//            client area: the picture and the background around it)
//   Qt       QPainter::drawImage of the same pixels as a QImage (RGB32) into
//            the same rectangle of a 1920 x 1080 QImage, with
//            SmoothPixmapTransform (and, printed beside, without it)
// and both again at 100 % (the top-left 1920 x 1080 of the picture). The
// closing lines print ours / Qt per paint (below 1.0: faster).
#include "CameraJpegs.h"
#include "RatioReporter.h"

#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageView.h"
#include "Common/plugins/PlugInManager.h"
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

struct Scene
{
    ImageView* view = nullptr;
    HDC dc = nullptr;
    double fitted = 1.0;
    QImage picture;
    QImage target{kViewWidth, kViewHeight, QImage::Format_RGB32};
    QRectF fittedRect;
};
Scene* g_scene = nullptr;

void Paint(benchmark::State& state, double zoom)
{
    g_scene->view->SetZoom(zoom, true);
    const int origin[2] = {0, 0};
    SendMessageW(g_scene->view->GetWindow(), ImageView::kMsgSetScrollPos, 0, reinterpret_cast<LPARAM>(origin));
    PAINTSTRUCT ps{};
    ps.hdc = g_scene->dc;
    ps.rcPaint = RECT{0, 0, kViewWidth, kViewHeight};
    for (auto _ : state)
    {
        g_scene->view->Paint(ps, g_scene->dc);
        GdiFlush();
    }
}

void QtPaint(benchmark::State& state, bool fitted, bool smooth)
{
    for (auto _ : state)
    {
        QPainter painter(&g_scene->target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        if (fitted)
            painter.drawImage(g_scene->fittedRect, g_scene->picture);
        else
            painter.drawImage(QRect(0, 0, kViewWidth, kViewHeight), g_scene->picture,
                              QRect(0, 0, kViewWidth, kViewHeight));
        painter.end();
        benchmark::DoNotOptimize(g_scene->target.constBits());
    }
}

void BM_OursFitted(benchmark::State& state) { Paint(state, g_scene->fitted); }
void BM_QtFittedSmooth(benchmark::State& state) { QtPaint(state, true, true); }
void BM_QtFittedPlain(benchmark::State& state) { QtPaint(state, true, false); }
void BM_OursActualSize(benchmark::State& state) { Paint(state, 1.0); }
void BM_QtActualSize(benchmark::State& state) { QtPaint(state, false, false); }

BENCHMARK(BM_OursFitted)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_QtFittedSmooth)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_QtFittedPlain)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_OursActualSize)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_QtActualSize)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

LRESULT HostProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, msg, wParam, lParam);
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "bench_imageview: %s\n", what);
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
    CDIBPtr pixels = image->GetPageDIB(0);
    if (pixels.IsNull() || pixels->GetBitCount() != 24)
        Fail("no 24-bit pixels");
    const int width = pixels->GetWidth(), height = pixels->GetHeight();

    WNDCLASSW cls{};
    cls.lpfnWndProc = HostProc;
    cls.lpszClassName = u"BenchImageViewHost";
    RegisterClassW(&cls);
    HWND host = CreateWindowExW(0, u"BenchImageViewHost", u"", WS_POPUP | WS_VISIBLE, 0, 0, kViewWidth, kViewHeight,
                                nullptr, nullptr, nullptr, nullptr);
    Scene scene;
    g_scene = &scene;
    scene.view = new ImageView(nullptr, host);
    MoveWindow(scene.view->GetWindow(), 0, 0, kViewWidth, kViewHeight, FALSE);
    scene.view->SetImage(image, ImageView::kOwnsImage, 0);
    scene.fitted = std::min(double(kViewWidth) / width, double(kViewHeight) / height);
    HDC screen = GetDC(nullptr);
    scene.dc = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, kViewWidth, kViewHeight);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(scene.dc, target);

    // Qt's copy of the same pixels (the DIB's rows run bottom-up, BGR).
    scene.picture = QImage(width, height, QImage::Format_RGB32);
    const DWORD stride = pixels->GetStride();
    for (int y = 0; y < height; ++y)
    {
        const BYTE* row = pixels->GetBits() + size_t(height - 1 - y) * stride;
        auto* out = reinterpret_cast<QRgb*>(scene.picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }
    const double w = width * scene.fitted, h = height * scene.fitted;
    scene.fittedRect = QRectF((kViewWidth - w) / 2, (kViewHeight - h) / 2, w, h);
    std::printf("picture %d x %d, fitted at %.4f\n", width, height, scene.fitted);

    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* ours, const char* theirs) {
        const double a = reporter.Time(ours), b = reporter.Time(theirs);
        std::printf("%-18s / %-18s %.3f\n", ours, theirs, a > 0 && b > 0 ? a / b : -1.0);
    };
    ratio("BM_OursFitted", "BM_QtFittedSmooth");
    ratio("BM_OursFitted", "BM_QtFittedPlain");
    ratio("BM_OursActualSize", "BM_QtActualSize");

    SelectObject(scene.dc, old);
    DeleteObject(target);
    DeleteDC(scene.dc);
    scene.view->DeleteThis();
    DestroyWindow(host);
    return 0;
}
