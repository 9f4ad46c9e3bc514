// Resampling, rotation and pasting of an 8-megapixel photograph, ours beside
// libvips called in-process on the same pixels in the same run, on all cores
// and on one thread:
//   Lanczos-3 resize to 50% and to 13%   CResample (kind 5)        vs vips_resize(kernel lanczos3)
//   rotation by 90°                       IP_RotateDIB               vs vips_rot(d90)
//   rotation by 12.5°                     CFreeAngleRotate, bilinear vs vips_rotate (bilinear)
//   paste with 50% opacity                IP_PasteDIBCopy            vs vips_composite2(over), overlay alpha 50%
// Each result is a new picture in memory. The photograph is the Canon raw of
// Debian's rawtran-doc developed by dcraw_emu (libraw-bin); without them, the
// small photograph enlarged by libvips. The ratios at the end are our time over
// libvips' (below 1.0: faster than libvips).
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/KernelThreads.h"
#include "Common/imaging/Paste.h"
#include "Common/imaging/Resample.h"
#include "Common/imaging/Rotate.h"

#include "VipsBench.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

const char* kRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";
const char* kSmallPhotograph = "/usr/share/doc/rawtran/IMG_5952_orig.png";

VipsImage* g_rgb = nullptr;     // top-down RGB, 3 bands of uchar
VipsImage* g_overlay = nullptr; // the mirrored photograph with an alpha band of 50%
CDIBPtr g_dib;
CDIBPtr g_mirrored;
int g_width = 0, g_height = 0;

using vipsbench::Fail;

// The raw photograph developed into a temporary folder, or null.
VipsImage* DevelopRaw()
{
    char folder[] = "/tmp/lumio-bench-XXXXXX";
    if (!mkdtemp(folder))
        return nullptr;
    std::string copy = std::string(folder) + "/photo.CR2";
    std::string command = "cp '" + std::string(kRaw) + "' '" + copy + "' && dcraw_emu -T -w '" + copy +
                          "' >/dev/null 2>&1";
    VipsImage* developed = nullptr;
    if (std::system(command.c_str()) == 0)
    {
        VipsImage* tiff = vips_image_new_from_file((copy + ".tiff").c_str(), "access", VIPS_ACCESS_RANDOM, nullptr);
        if (tiff)
        {
            // Read it all now: the files go away below.
            developed = vips_image_copy_memory(tiff);
            g_object_unref(tiff);
        }
    }
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());
    vips_error_clear();
    return developed;
}

VipsImage* EnlargedSmallPhotograph()
{
    VipsImage* photo = vips_image_new_from_file(kSmallPhotograph, nullptr);
    if (!photo)
        Fail("no photograph");
    VipsImage* big = nullptr;
    if (vips_resize(photo, &big, 3264.0 / photo->Xsize, "vscale", 2448.0 / photo->Ysize, nullptr))
        Fail("resize");
    g_object_unref(photo);
    VipsImage* memory = vips_image_copy_memory(big);
    g_object_unref(big);
    return memory;
}

void Prepare()
{
    VipsImage* photo = DevelopRaw();
    if (!photo)
    {
        std::fprintf(stderr, "bench_filters: raw photograph not developed, using the small one enlarged\n");
        photo = EnlargedSmallPhotograph();
    }
    VipsImage* three = nullptr;
    if (vips_extract_band(photo, &three, 0, "n", 3, nullptr))
        Fail("bands");
    g_object_unref(photo);
    g_width = three->Xsize;
    g_height = three->Ysize;
    size_t size = 0;
    void* pixels = vips_image_write_to_memory(three, &size);
    g_object_unref(three);
    if (!pixels || size != static_cast<size_t>(g_width) * g_height * 3)
        Fail("pixels");
    const unsigned char* rgb = static_cast<const unsigned char*>(pixels);
    g_rgb = vips_image_new_from_memory_copy(rgb, size, g_width, g_height, 3, VIPS_FORMAT_UCHAR);
    g_rgb->Type = VIPS_INTERPRETATION_sRGB;

    // The same pixels as our pictures: bottom-up rows, blue-green-red.
    CDIBFactoryLock factory;
    g_dib = factory->GetDIB(g_width, g_height, 24, 0, nullptr, nullptr, FALSE);
    if (g_dib.IsNull())
        Fail("picture");
    for (int y = 0; y < g_height; ++y)
    {
        BYTE* row = g_dib->GetScanLine(g_height - 1 - y);
        const unsigned char* in = rgb + static_cast<size_t>(y) * g_width * 3;
        for (int x = 0; x < g_width; ++x)
        {
            row[3 * x] = in[3 * x + 2];
            row[3 * x + 1] = in[3 * x + 1];
            row[3 * x + 2] = in[3 * x];
        }
    }
    g_free(pixels);
    g_mirrored = IP_TransformDIB(g_dib, 1, 0, nullptr, nullptr);

    // The overlay of the paste: the mirrored photograph at half opacity.
    VipsImage* flipped = nullptr;
    VipsImage* withAlpha = nullptr;
    if (vips_flip(g_rgb, &flipped, VIPS_DIRECTION_HORIZONTAL, nullptr) ||
        vips_bandjoin_const1(flipped, &withAlpha, 128.0, nullptr))
        Fail("overlay");
    g_overlay = vips_image_copy_memory(withAlpha);
    g_object_unref(withAlpha);
    g_object_unref(flipped);
}

using vipsbench::Materialise;

// ---- ours ----

CDIBPtr OurResize(double scale)
{
    CResample filter;
    CResampleParams params;
    params.newWidth = static_cast<int>(g_width * scale + 0.5);
    params.newHeight = static_cast<int>(g_height * scale + 0.5);
    params.kernelKind = 5;
    return filter.Run(g_dib, params);
}

CDIBPtr OurFreeRotate()
{
    CFreeAngleRotate filter;
    CFreeAngleRotateParams params;
    params.angle = 12.5;
    params.method = 1;
    return filter.Run(g_dib, params);
}

CDIBPtr OurPaste()
{
    IP_PasteParams paste;
    paste.opacity = 50;
    return IP_PasteDIBCopy(g_dib, CDIBPtr(), g_mirrored, CDIBPtr(), paste, nullptr, nullptr);
}

// ---- libvips ----

VipsImage* VipsResize(double scale)
{
    VipsImage* out = nullptr;
    if (vips_resize(g_rgb, &out, scale, "kernel", VIPS_KERNEL_LANCZOS3, nullptr))
        Fail("resize");
    return out;
}

VipsImage* VipsRot90()
{
    VipsImage* out = nullptr;
    if (vips_rot(g_rgb, &out, VIPS_ANGLE_D90, nullptr))
        Fail("rot");
    return out;
}

VipsImage* VipsRotate()
{
    VipsImage* out = nullptr;
    if (vips_rotate(g_rgb, &out, 12.5, nullptr))
        Fail("rotate");
    return out;
}

VipsImage* VipsPaste()
{
    VipsImage* composite = nullptr;
    VipsImage* out = nullptr;
    if (vips_composite2(g_rgb, g_overlay, &composite, VIPS_BLEND_MODE_OVER, nullptr) ||
        vips_cast(composite, &out, VIPS_FORMAT_UCHAR, nullptr))
        Fail("composite");
    g_object_unref(composite);
    return out;
}

struct Operation
{
    const char* name;
    std::function<CDIBPtr()> ours;
    std::function<VipsImage*()> theirs;
};

std::vector<Operation> Operations()
{
    return {{"Resize50", [] { return OurResize(0.5); }, [] { return VipsResize(0.5); }},
            {"Resize13", [] { return OurResize(0.13); }, [] { return VipsResize(0.13); }},
            {"Rotate90", [] { return IP_RotateDIB(g_dib, 90, nullptr, nullptr); }, VipsRot90},
            {"Rotate12.5", OurFreeRotate, VipsRotate},
            {"Paste50", OurPaste, VipsPaste}};
}

// Thread settings: 0 all cores, 1 one thread.
void RegisterAll()
{
    for (int threads : {0, 1})
    {
        std::string suffix = threads ? "_1thread" : "_allcores";
        for (const Operation& op : Operations())
        {
            auto ours = op.ours;
            auto theirs = op.theirs;
            benchmark::RegisterBenchmark(("Lumio_" + std::string(op.name) + suffix).c_str(),
                                         [ours, threads](benchmark::State& state) {
                                             IP_SetKernelThreads(threads);
                                             for (auto _ : state)
                                             {
                                                 CDIBPtr out = ours();
                                                 if (out.IsNull())
                                                     state.SkipWithError("failed");
                                                 benchmark::DoNotOptimize(out.GetSafeDIB());
                                             }
                                             IP_SetKernelThreads(0);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->MeasureProcessCPUTime()
                ->UseRealTime();
            benchmark::RegisterBenchmark(("Vips_" + std::string(op.name) + suffix).c_str(),
                                         [theirs, threads](benchmark::State& state) {
                                             int before = vips_concurrency_get();
                                             vips_concurrency_set(threads ? 1 : 0);
                                             for (auto _ : state)
                                                 Materialise(theirs());
                                             vips_concurrency_set(before);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->MeasureProcessCPUTime()
                ->UseRealTime();
        }
    }
}

using vipsbench::RatioReporter;

} // namespace

int main(int argc, char** argv)
{
    if (VIPS_INIT(argv[0]))
        Fail("vips init");
    vips_cache_set_max(0); // every iteration computes its pixels
    CreateDIBFactory();
    Prepare();
    RegisterAll();

    // Five runs of each, ours and the peer's in random order, and the median
    // kept: on a busy machine the two are then timed under the same load
    // (flags given on the command line come later and win).
    std::vector<char*> args{argv[0], const_cast<char*>("--benchmark_repetitions=5"),
                            const_cast<char*>("--benchmark_enable_random_interleaving=true")};
    args.insert(args.end(), argv + 1, argv + argc);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%d x %d pixels\n", g_width, g_height);
    for (const char* suffix : {"_allcores", "_1thread"})
        for (const Operation& op : Operations())
        {
            std::string ours = "Lumio_" + std::string(op.name) + suffix;
            std::string theirs = "Vips_" + std::string(op.name) + suffix;
            const double a = reporter.Time(ours), b = reporter.Time(theirs);
            const double ca = reporter.CpuTime(ours), cb = reporter.CpuTime(theirs);
            if (a > 0 && b > 0)
                std::printf("ratio %-24s / %-23s = %.3f   (processor time %.3f)\n", ours.c_str(), theirs.c_str(),
                            a / b, cb > 0 ? ca / cb : 0.0);
        }

    g_dib.Release();
    g_mirrored.Release();
    g_object_unref(g_overlay);
    g_object_unref(g_rgb);
    DestroyDIBFactory();
    vips_shutdown();
    return 0;
}
