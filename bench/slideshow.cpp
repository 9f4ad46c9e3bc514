// The slide show's frames at 1920 x 1080 on the software device beside the
// peers that compute the same pixels: a fade frame (two full-screen
// pictures mixed by a weight) against libavfilter's xfade (fade), and a pan-
// and-zoom frame (a photograph's worth of texels scaled and moved with
// bilinear sampling) against libvips' affine with its bilinear interpolator.
// The fallback presenter's transitions: 40 frames of a transition rendered
// as its worker renders them (the effect at each progress, the output
// copied into a frame of the cache) for Fade, Iris, Radial wipe and Random
// dissolve, against 40 frames of xfade's fade, circleopen, radial and
// dissolve. Both sides run in this process, in random order, five times
// each; the closing lines give ours / theirs of the medians.
#include "bench/VipsBench.h"

#include "Products/Lumio/slideshow/player/ImageAnimation.h"
#include "Products/Lumio/slideshow/player/ImageTransition.h"
#include "Platform/present/D3DX9.h"
#include "Platform/present/DXTrans.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// The screen size is used for the back buffer, the textures, the surfaces and the peer's frames,
// but XFade::Build also spells it out as text in its filter arguments, so the two must change
// together.
constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kSourceWidth = 2268, kSourceHeight = 1512; // a camera picture's proportions
// This count is tied to the 1.0 passed to SetDuration, the 0.010 passed to Render and the 1/100
// time base of the xfade graph; changing one alone would make the two fades cover different spans.
constexpr int kTransitionFrames = 100;                   // a 1-s fade at 10-ms frames

// Each seed step shifts red, green and blue by different amounts, and the mask wraps every channel
// into 0 to 255, negative sums included. Seed 1 gives 40, 90, 17 at the origin; at x = 20, y = 0
// its blue is -20 + 17 = -3, which wraps to 253.
std::uint32_t Texel(int x, int y, int seed)
{
    // A picture with edges and gradients in every channel.
    const std::uint32_t r = static_cast<std::uint32_t>((x * 3 + y + seed * 40) & 0xFF);
    const std::uint32_t g = static_cast<std::uint32_t>(((x ^ y) + seed * 90) & 0xFF);
    const std::uint32_t b = static_cast<std::uint32_t>((y * 2 - x + seed * 17) & 0xFF);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

HWND g_window = nullptr;
IDirect3D9* g_d3d = nullptr;
IDirect3DDevice9* g_device = nullptr;
IDirect3DTexture9* g_a = nullptr;
IDirect3DTexture9* g_b = nullptr;
IDirect3DTexture9* g_photo = nullptr;

// Needs g_device, so Prepare creates the device first. The caller gets the texture's reference.
IDirect3DTexture9* MakeTexture(int w, int h, int seed)
{
    IDirect3DTexture9* t = nullptr;
    if (FAILED(D3DXCreateTexture(g_device, w, h, 1, D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &t)))
        vipsbench::Fail("texture");
    D3DLOCKED_RECT locked{};
    // Discarding gives up the old contents, so the loops below must write every texel.
    t->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD);
    for (int y = 0; y < h; ++y)
    {
        // Pitch is in bytes and may be more than four times the width, so the row is found by byte
        // offset before the cast to texels.
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
        for (int x = 0; x < w; ++x)
            row[x] = Texel(x, y, seed);
    }
    t->UnlockRect(0);
    return t;
}

// The order matters: the window needs its class, the device needs the window, and the textures
// need the device.
void Prepare()
{
    win::test::InitGui();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"SlideShowBench";
    RegisterClassW(&wc);
    g_window = CreateWindowExW(0, u"SlideShowBench", u"Bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                               nullptr, nullptr, nullptr);
    g_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    // The zeroed back buffer format is D3DFMT_UNKNOWN, which a windowed device takes to mean the
    // display's current format.
    D3DPRESENT_PARAMETERS pp{};
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    pp.BackBufferWidth = kWidth;
    pp.BackBufferHeight = kHeight;
    if (!g_d3d || FAILED(g_d3d->CreateDevice(0, D3DDEVTYPE_HAL, g_window,
                                            D3DCREATE_MULTITHREADED | D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                                            &g_device)))
        vipsbench::Fail("device");
    // Direct3D 9 starts with lighting on, and with depth testing on when there is an automatic
    // depth buffer. Both are turned off so that flat pictures are neither shaded nor rejected by
    // depth.
    g_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    g_device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // Seeds 1 and 2 are used again in XFade::Picture and Transforms::Prepare, and seed 3 in
    // PeerPanZoom, so that both sides work on the same colours.
    g_a = MakeTexture(kWidth, kHeight, 1);
    g_b = MakeTexture(kWidth, kHeight, 2);
    g_photo = MakeTexture(kSourceWidth, kSourceHeight, 3);
}

// ---- the fade --------------------------------------------------------------------------------------

void OurFade(benchmark::State& state)
{
    // Declared before the transition, and so destroyed after it.
    CTextureCache cache{{g_a, 1, {}, {}, {}}, {g_b, 2, {}, {}, {}}};
    auto fade = std::make_unique<CFadeTransition>();
    // A new transition is built for each run through the fade, because one object covers only the
    // duration it is given.
    auto configure = [&] {
        fade = std::make_unique<CFadeTransition>();
        fade->SetDevice(g_device);
        fade->SetScreenRect(0, 0, kWidth, kHeight);
        fade->SetDuration(1.0);
        fade->SetSlides(cache, 0);
    };
    configure();
    int frame = 0;
    for (auto _ : state)
    {
        // Frames 1 to 100 add up to the full second; the 101st call starts a new transition as
        // frame 1. The rebuilding is kept off the clock, so only rendering is measured.
        if (++frame > kTransitionFrames)
        {
            state.PauseTiming();
            configure();
            frame = 1;
            state.ResumeTiming();
        }
        fade->Render(0.010);
    }
}

// libavfilter's xfade over the same two pictures (planar RGB, its own format).
struct XFade
{
    std::string transition = "fade";
    int frames = kTransitionFrames;
    // The graph owns the three filter contexts below. Freeing it leaves them dangling until Build
    // fills them in again.
    AVFilterGraph* graph = nullptr;
    AVFilterContext* a = nullptr;
    AVFilterContext* b = nullptr;
    AVFilterContext* sink = nullptr;
    // The two inputs and the output holder outlive the graphs: they are made once by whichever
    // peer benchmark runs first and used by every later graph.
    AVFrame* frameA = nullptr;
    AVFrame* frameB = nullptr;
    AVFrame* out = nullptr;
    // Timestamp of the next frame in hundredths of a second, and also the number of frames pushed
    // since Build.
    int64_t pts = 0;

    // Splits the packed texels into planes and drops alpha, since GBRP has none.
    static AVFrame* Picture(int seed)
    {
        AVFrame* f = av_frame_alloc();
        f->format = AV_PIX_FMT_GBRP;
        f->width = kWidth;
        f->height = kHeight;
        // The format and size must be set before this call, which works out the planes from them.
        av_frame_get_buffer(f, 0);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                const std::uint32_t t = Texel(x, y, seed);
                // Planes are stored in the order green, blue, red, and each row may be padded, so
                // rows are stepped by linesize and not by the width.
                f->data[0][y * f->linesize[0] + x] = static_cast<uint8_t>(t >> 8);  // G
                f->data[1][y * f->linesize[1] + x] = static_cast<uint8_t>(t);       // B
                f->data[2][y * f->linesize[2] + x] = static_cast<uint8_t>(t >> 16); // R
            }
        return f;
    }

    // Makes a fresh graph for the current transition and frames, which must be set first. A
    // finished xfade cannot be rewound, so every new run through a transition needs this call.
    void Build()
    {
        if (graph)
            avfilter_graph_free(&graph);
        graph = avfilter_graph_alloc();
        // One timestamp tick is 10 ms, the same step as the 0.010 given to our own Render.
        const char* args = "video_size=1920x1080:pix_fmt=gbrp:time_base=1/100:frame_rate=100/1:pixel_aspect=1/1";
        avfilter_graph_create_filter(&a, avfilter_get_by_name("buffer"), "a", args, nullptr, graph);
        avfilter_graph_create_filter(&b, avfilter_get_by_name("buffer"), "b", args, nullptr, graph);
        avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph);
        AVFilterContext* xfade = nullptr;
        // The frame count becomes seconds: 100 frames give a duration of 1.000000 and 40 give
        // 0.400000. Offset 0 starts the mix at the first frame.
        const std::string options =
            "transition=" + transition + ":duration=" + std::to_string(frames / 100.0) + ":offset=0";
        if (avfilter_graph_create_filter(&xfade, avfilter_get_by_name("xfade"), "xfade", options.c_str(), nullptr,
                                         graph) < 0)
            vipsbench::Fail("xfade");
        // Input 0 of xfade is the outgoing picture and input 1 the incoming one; swapping them
        // would run the transition backwards.
        avfilter_link(a, 0, xfade, 0);
        avfilter_link(b, 0, xfade, 1);
        avfilter_link(xfade, 0, sink, 0);
        // Settles formats and checks the connections, so it has to come after all the links and
        // before any frame is pushed.
        if (avfilter_graph_config(graph, nullptr) < 0)
            vipsbench::Fail("xfade graph");
        pts = 0;
    }

    // Pushes one frame into each source with the same timestamp, then pulls at most one mixed
    // frame out.
    void Frame()
    {
        for (AVFilterContext* source : {a, b})
        {
            // The clone shares the pixels but has its own timestamp, so the stored picture stays
            // unchanged and no pixels are copied here.
            AVFrame* f = av_frame_clone(source == a ? frameA : frameB);
            f->pts = pts;
            // With KEEP_REF the source takes its own reference, so the clone still belongs to this
            // loop and is freed on the next line.
            av_buffersrc_add_frame_flags(source, f, AV_BUFFERSRC_FLAG_KEEP_REF);
            av_frame_free(&f);
        }
        ++pts;
        // A negative result means no frame was delivered; the timestamp has moved on all the same.
        if (av_buffersink_get_frame(sink, out) >= 0)
        {
            benchmark::DoNotOptimize(out->data[0]);
            // Gives back the picture's buffers but keeps the AVFrame itself for the next pull.
            av_frame_unref(out);
        }
    }
};

// Shared by PeerFade and PeerTransition, which run in mixed order, so each sets the transition and
// frame count and calls Build before its first Frame.
XFade g_xfade;

void PeerFade(benchmark::State& state)
{
    // The library may call a benchmark function many times; the pictures are made on the first
    // call only, before the timed loop.
    if (!g_xfade.frameA)
    {
        g_xfade.frameA = XFade::Picture(1);
        g_xfade.frameB = XFade::Picture(2);
        g_xfade.out = av_frame_alloc();
    }
    g_xfade.transition = "fade";
    g_xfade.frames = kTransitionFrames;
    g_xfade.Build();
    for (auto _ : state)
    {
        // Timestamps 0 to 99 make up one fade. At 100 the graph is rebuilt with the timer stopped,
        // matching the restart in OurFade.
        if (g_xfade.pts >= kTransitionFrames)
        {
            state.PauseTiming();
            g_xfade.Build();
            state.ResumeTiming();
        }
        g_xfade.Frame();
    }
}

// ---- the fallback presenter's transitions ---------------------------------------------------------------

constexpr int kCacheFrames = 40;

// Surfaces and factories for the fallback transitions, made once and shared by all four of them.
struct Transforms
{
    IDXTransformFactory* factory = nullptr;
    IDXSurfaceFactory* surfaces = nullptr;
    IDXSurface* a = nullptr;
    IDXSurface* b = nullptr;
    IDXSurface* out = nullptr;
    std::vector<IDXSurface*> cache;

    IDXSurface* Make()
    {
        const DXBNDS bounds = DXBounds(kWidth, kHeight);
        IDXSurface* s = nullptr;
        if (FAILED(surfaces->CreateSurface(nullptr, nullptr, nullptr, &bounds, 0, nullptr, IID_IDXSurface,
                                           reinterpret_cast<void**>(&s))))
            vipsbench::Fail("surface");
        return s;
    }
    // A set factory marks the work as done, so later calls return at once. The factory supplies
    // the surface factory, which Make then needs.
    void Prepare()
    {
        if (factory)
            return;
        CreateDXTransformFactory(&factory);
        factory->QueryService(SID_SDXSurfaceFactory, IID_IDXSurfaceFactory, reinterpret_cast<void**>(&surfaces));
        a = Make();
        b = Make();
        out = Make();
        // All the cache frames are allocated here so that the timed loop only copies into them. At
        // four bytes a pixel each takes 8,294,400 bytes, about 332 MB for the forty.
        for (int i = 0; i < kCacheFrames; ++i)
            cache.push_back(Make());
        for (auto [surface, seed] : {std::pair{a, 1}, std::pair{b, 2}})
        {
            std::uint8_t* bits = nullptr;
            LONG pitch = 0;
            surface->LockPixels(&bits, &pitch);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    reinterpret_cast<std::uint32_t*>(bits + y * pitch)[x] = Texel(x, y, seed) & 0xFFFFFFu;
        }
    }
};
Transforms g_transforms;

// One iteration is a whole transition of 40 frames, not a single frame, as in PeerTransition.
void OurTransition(benchmark::State& state, const GUID* id)
{
    g_transforms.Prepare();
    IDXTransform* t = nullptr;
    g_transforms.factory->CreateTransform(nullptr, 0, nullptr, 0, nullptr, nullptr, *id, IID_IDXTransform,
                                          reinterpret_cast<void**>(&t));
    IDXEffect* effect = nullptr;
    // Progress is set through the effect interface while Execute belongs to the transform; both
    // point to one object, and both references are released at the end.
    t->QueryInterface(IID_IDXEffect, reinterpret_cast<void**>(&effect));
    IUnknown* inputs[] = {g_transforms.a, g_transforms.b};
    IUnknown* outputs[] = {g_transforms.out};
    // Binds the surfaces once; each Execute then reads the two inputs and overwrites the same
    // output.
    t->Setup(inputs, 2, outputs, 1, 0);
    // Dividing by 41 leaves out both ends: progress runs from 1/41 (about 0.024) to 40/41 (about
    // 0.976), so no frame is just one of the plain pictures.
    const float step = 1.0f / (kCacheFrames + 1);
    for (auto _ : state)
        for (int i = 0; i < kCacheFrames; ++i)
        {
            effect->put_Progress(step + i * step);
            t->Execute(nullptr, nullptr, nullptr);
            // The output is overwritten by the next frame, so it is copied to its own place in the
            // cache; that copy is part of the measured cost.
            g_transforms.surfaces->BitBlt(g_transforms.cache[static_cast<size_t>(i)], nullptr, g_transforms.out,
                                          nullptr, 0);
        }
    effect->Release();
    t->Release();
}

void PeerTransition(benchmark::State& state, const char* transition)
{
    if (!g_xfade.frameA)
    {
        g_xfade.frameA = XFade::Picture(1);
        g_xfade.frameB = XFade::Picture(2);
        g_xfade.out = av_frame_alloc();
    }
    g_xfade.transition = transition;
    g_xfade.frames = kCacheFrames;
    for (auto _ : state)
    {
        // Each iteration needs a graph at timestamp 0. Building it is not timed, just as
        // OurTransition creates its transform outside its loop.
        state.PauseTiming();
        g_xfade.Build();
        state.ResumeTiming();
        for (int i = 0; i < kCacheFrames; ++i)
            g_xfade.Frame();
    }
    // Puts the shared object back to its initial settings.
    g_xfade.transition = "fade";
    g_xfade.frames = kTransitionFrames;
}

// ---- pan and zoom ------------------------------------------------------------------------------------

// The display's scale: the picture's height filling the screen, then zoomed
// by 1.2 into a rectangle 0.83 of the screen.
constexpr float kZoom = 1.2f;

void OurPanZoom(benchmark::State& state)
{
    CTextureCache cache{{g_photo, 1, {}, {}, {}}};
    CPanAndZoomDisplay display;
    display.SetDevice(g_device);
    display.SetScreenRect(0, 0, kWidth, kHeight);
    // At 0.010 a frame this lasts 100,000 frames, so the view moves very little from one frame to
    // the next and the work stays nearly constant.
    display.SetDuration(1000.0);
    // The visible part is 1600 x 900, the screen divided by 1.2.
    const float w = kWidth / kZoom, h = kHeight / kZoom;
    // Each rectangle is given as top, left, bottom, right: the first is 100, 150, 1000, 1750, and
    // the second lies 40 lower and 50 further right.
    display.SetPanZoomRects(100, 150, 100 + h, 150 + w, 140, 200, 140 + h, 200 + w);
    display.SetSlides(cache, 0);
    for (auto _ : state)
        display.Render(0.010);
}

// Made on the first call of PeerPanZoom and kept for its repetitions.
VipsImage* g_vipsPhoto = nullptr;

void PeerPanZoom(benchmark::State& state)
{
    if (!g_vipsPhoto)
    {
        std::vector<std::uint8_t> rgb(static_cast<size_t>(kSourceWidth) * kSourceHeight * 3);
        for (int y = 0; y < kSourceHeight; ++y)
            for (int x = 0; x < kSourceWidth; ++x)
            {
                const std::uint32_t t = Texel(x, y, 3);
                uint8_t* p = &rgb[(static_cast<size_t>(y) * kSourceWidth + x) * 3];
                p[0] = static_cast<uint8_t>(t >> 16);
                p[1] = static_cast<uint8_t>(t >> 8);
                p[2] = static_cast<uint8_t>(t);
            }
        // The copying variant is needed because the rgb vector is gone at the end of this block
        // while the image lives on.
        g_vipsPhoto = vips_image_new_from_memory_copy(rgb.data(), rgb.size(), kSourceWidth, kSourceHeight, 3,
                                                      VIPS_FORMAT_UCHAR);
    }
    // The same mapping: the height fit (1080 / 1512) then the zoom, the
    // rectangle's corner at the screen's.
    const double s = static_cast<double>(kHeight) / kSourceHeight * kZoom;
    VipsInterpolate* bilinear = vips_interpolate_new("bilinear");
    for (auto _ : state)
    {
        VipsImage* out = nullptr;
        // The order here is left, top, width, height, in pixels of the scaled picture; the
        // display's rectangles put top first. The scale is 1080 / 1512 x 1.2, about 0.857, which
        // turns 2268 x 1512 into 1944 x 1296.
        VipsArrayInt* area = vips_array_int_newv(4, 150, 100, kWidth, kHeight);
        if (vips_affine(g_vipsPhoto, &out, s, 0.0, 0.0, s, "interpolate", bilinear, "oarea", area, nullptr))
            vipsbench::Fail("affine");
        vips_area_unref(VIPS_AREA(area));
        // libvips computes lazily: vips_affine only describes the operation, so the pixels have to
        // be produced here, inside the timed loop.
        vipsbench::Materialise(out);
    }
    g_object_unref(bilinear);
}

} // namespace

int main(int argc, char** argv)
{
    // Must precede Prepare, which starts the GUI. The final 0 keeps a platform already chosen in
    // the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (VIPS_INIT(argv[0]))
        vipsbench::Fail("vips init");
    // With its operation cache on, libvips could answer the repeated, identical affine calls from
    // an earlier result instead of computing them.
    vips_cache_set_max(0);
    Prepare();
    benchmark::RegisterBenchmark("fade/ours", OurFade)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("fade/xfade", PeerFade)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("panzoom/ours", OurPanZoom)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("panzoom/vips", PeerPanZoom)->Unit(benchmark::kMillisecond)->UseRealTime();
    // The two names serve both to register the benchmarks and to look up their times afterwards,
    // so they must be unique.
    struct Pair
    {
        const char* ours;
        const GUID* id;
        const char* peer;
        const char* transition;
    };
    const Pair pairs[] = {{"dxt-fade/ours", &CLSID_DXTFade, "dxt-fade/xfade", "fade"},
                          {"dxt-iris/ours", &CLSID_DXTIris, "dxt-iris/xfade", "circleopen"},
                          {"dxt-radial/ours", &CLSID_DXTRadialWipe, "dxt-radial/xfade", "radial"},
                          {"dxt-dissolve/ours", &CLSID_DXTRandomDissolve, "dxt-dissolve/xfade", "dissolve"}};
    for (const Pair& p : pairs)
    {
        benchmark::RegisterBenchmark(p.ours, OurTransition, p.id)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(p.peer, PeerTransition, p.transition)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    // The defaults go before the user's own arguments, so a flag repeated on the command line is
    // read later and wins.
    std::vector<char*> args{argv[0], const_cast<char*>("--benchmark_repetitions=5"),
                            const_cast<char*>("--benchmark_enable_random_interleaving=true")};
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    vipsbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d x %d frames\n", kWidth, kHeight);
    // A ratio below 1 means our side was faster. These pairs are timed per frame, the transitions
    // below per set of 40 frames; the ratios are comparable because both sides of a pair use the
    // same unit.
    for (auto [ours, peer] : {std::pair{"fade/ours", "fade/xfade"}, std::pair{"panzoom/ours", "panzoom/vips"}})
        std::printf("%-18s / %-18s = %.3f\n", ours, peer, reporter.Time(ours) / reporter.Time(peer));
    std::printf("\n%d frames of each transition\n", kCacheFrames);
    for (const Pair& p : pairs)
        std::printf("%-18s / %-18s = %.3f\n", p.ours, p.peer, reporter.Time(p.ours) / reporter.Time(p.peer));
    return 0;
}
