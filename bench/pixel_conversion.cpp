// Pixel-format conversion of an 8-megapixel photograph, ours beside libvips
// called in-process on the same pixels in the same run:
//   24-bit colour to 8-bit grey   IP_ConvertDIB(…, PF_GREY8)  vs vips_colourspace(B_W) and vips_recomb + cast
//   32-bit to 24-bit              IP_Row32To24 over every row vs vips_extract_band(0, n = 3)
//   24-bit to 16 bits per sample  IP_ConvertRGB24ToRGB16      vs vips_cast(USHORT) + vips_lshift(8)
// Each result is written to memory; the ratio printed at the end is our time
// over libvips' (below 1.0: faster than libvips).
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/PixelFormatConversion.h"

#include "VipsBench.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{

const char* kPhotograph = "/usr/share/doc/rawtran/IMG_5952_orig.png";
constexpr int kWidth = 3264; // 3264 × 2448: 8 megapixels
constexpr int kHeight = 2448;

VipsImage* g_rgb = nullptr;  // top-down RGB, 3 bands of uchar
VipsImage* g_rgba = nullptr; // the same with an opaque alpha band
CDIBPtr g_dib24;
CDIBPtr g_dib32;

using vipsbench::Fail;

// The photograph enlarged to 8 megapixels by libvips; a synthetic picture
// when the photograph is not installed.
std::vector<unsigned char> LoadPixels()
{
    // Packed rows, top row first, three bytes a pixel: 3264 x 2448 x 3 = 23,970,816 bytes.
    std::vector<unsigned char> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    VipsImage* photo = vips_image_new_from_file(kPhotograph, nullptr);
    if (!photo)
    {
        std::fprintf(stderr, "pixel_conversion: %s missing, using a synthetic picture\n", kPhotograph);
        // Empties libvips' error buffer, so that the missing file is not reported again with a
        // later, unrelated failure.
        vips_error_clear();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                unsigned char* p = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
                // Red rises from left to right and green from top to bottom, each from 0 to 254.
                // Blue wraps at 256, giving fine detail: x = 9, y = 0 makes 279, stored as 23.
                p[0] = static_cast<unsigned char>(x * 255 / kWidth);
                p[1] = static_cast<unsigned char>(y * 255 / kHeight);
                p[2] = static_cast<unsigned char>((x * 31 + y * 17) & 255);
            }
        return rgb;
    }
    VipsImage* big = nullptr;
    // Width and height are scaled separately, so the picture fills the target size whatever its
    // proportions.
    if (vips_resize(photo, &big, double(kWidth) / photo->Xsize, "vscale", double(kHeight) / photo->Ysize, nullptr))
        Fail("resize");
    VipsImage* three = nullptr;
    // Cuts off a row or column that rounding in the resize may have added; a result that came out
    // too small fails here.
    if (vips_extract_area(big, &three, 0, 0, kWidth, kHeight, nullptr))
        Fail("crop");
    size_t size = 0;
    // The resize and crop are evaluated here, since libvips computes pixels on demand. The block
    // returned belongs to the caller and is given back with g_free.
    void* memory = vips_image_write_to_memory(three, &size);
    // The size test refuses samples wider than a byte, and the band test anything but three
    // channels, before the copy into the fixed-size vector.
    if (!memory || size != rgb.size() || three->Bands != 3)
        Fail("pixels");
    std::memcpy(rgb.data(), memory, size);
    g_free(memory);
    g_object_unref(three);
    g_object_unref(big);
    g_object_unref(photo);
    return rgb;
}

void Prepare()
{
    std::vector<unsigned char> rgb = LoadPixels();
    // The copying variant is needed because rgb is gone when this function returns, while the
    // image is used by the benchmarks.
    g_rgb = vips_image_new_from_memory_copy(rgb.data(), rgb.size(), kWidth, kHeight, 3, VIPS_FORMAT_UCHAR);
    if (!g_rgb || vips_bandjoin_const1(g_rgb, &g_rgba, 255.0, nullptr))
        Fail("vips images");
    // vips_colourspace takes the source space from this field. The second image was made before
    // the first was marked, so it is marked by itself.
    g_rgb->Type = VIPS_INTERPRETATION_sRGB;
    g_rgba->Type = VIPS_INTERPRETATION_sRGB;

    // The same pixels as pictures of ours: bottom-up rows, blue-green-red.
    CDIBFactoryLock factory;
    g_dib24 = factory->GetDIB(kWidth, kHeight, 24, 0, nullptr, nullptr, FALSE);
    g_dib32 = factory->GetDIB(kWidth, kHeight, 32, 0, nullptr, nullptr, FALSE);
    if (g_dib24.IsNull() || g_dib32.IsNull())
        Fail("pictures");
    for (int y = 0; y < kHeight; ++y)
    {
        BYTE* row24 = g_dib24->GetScanLine(kHeight - 1 - y);
        BYTE* row32 = g_dib32->GetScanLine(kHeight - 1 - y);
        const unsigned char* in = &rgb[static_cast<size_t>(y) * kWidth * 3];
        for (int x = 0; x < kWidth; ++x)
        {
            // Swaps red and blue on the way: an input pixel 200, 10, 20 is stored as 20, 10, 200,
            // with 255 as a fourth byte in the 32-bit picture.
            row24[3 * x] = row32[4 * x] = in[3 * x + 2];
            row24[3 * x + 1] = row32[4 * x + 1] = in[3 * x + 1];
            row24[3 * x + 2] = row32[4 * x + 2] = in[3 * x];
            row32[4 * x + 3] = 255;
        }
    }
}

using vipsbench::Materialise;

void Lumio_Grey8(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The new picture is held by a pointer local to the iteration, so making it and letting it
        // go are both part of the time.
        CDIBPtr grey = IP_ConvertDIB(g_dib24, PF_GREY8, nullptr, nullptr, nullptr, 0);
        if (grey.IsNull())
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(grey.GetSafeDIB());
    }
}

void Vips_Grey8_Colourspace(benchmark::State& state)
{
    for (auto _ : state)
    {
        VipsImage* out = nullptr;
        // This call only sets up the operation. The pixels are computed when the output is
        // evaluated, so the measurement depends on Materialise below.
        if (vips_colourspace(g_rgb, &out, VIPS_INTERPRETATION_B_W, nullptr))
            Fail("colourspace");
        Materialise(out);
    }
}

void Vips_Grey8_Recomb(benchmark::State& state)
{
    // The weights add up to 1024 / 1024, so white stays 255, and pure red gives 255 x 306 / 1024 =
    // 76.2 before the cast. One row of three makes a single output band. The values must be
    // doubles because the function takes them as variable arguments. Made once, outside the loop.
    VipsImage* weights = vips_image_new_matrixv(3, 1, 306.0 / 1024, 601.0 / 1024, 117.0 / 1024);
    for (auto _ : state)
    {
        VipsImage* mixed = nullptr;
        VipsImage* out = nullptr;
        if (vips_recomb(g_rgb, &mixed, weights, nullptr) || vips_cast(mixed, &out, VIPS_FORMAT_UCHAR, nullptr))
            Fail("recomb");
        // out keeps its own reference to mixed, so ours can be dropped before the pixels are
        // computed.
        g_object_unref(mixed);
        Materialise(out);
    }
    g_object_unref(weights);
}

void Lumio_32To24(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Declared before out, so the new picture is let go while the lock is still held.
        CDIBFactoryLock factory;
        CDIBPtr out = factory->GetDIB(kWidth, kHeight, 24, 0, nullptr, nullptr, FALSE);
        for (int y = 0; y < kHeight; ++y)
            IP_Row32To24(g_dib32->GetScanLine(y), out->GetScanLine(y), kWidth);
        benchmark::DoNotOptimize(out.GetSafeDIB());
    }
}

void Vips_32To24(benchmark::State& state)
{
    for (auto _ : state)
    {
        VipsImage* out = nullptr;
        // Takes bands 0 to 2 and leaves out the alpha in band 3. The closing nullptr ends the list
        // of optional arguments.
        if (vips_extract_band(g_rgba, &out, 0, "n", 3, nullptr))
            Fail("extract_band");
        Materialise(out);
    }
}

void Lumio_24To48(benchmark::State& state)
{
    for (auto _ : state)
    {
        CDIBPtr wide = IP_ConvertRGB24ToRGB16(g_dib24, nullptr, nullptr);
        if (wide.IsNull())
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(wide.GetSafeDIB());
    }
}

void Vips_24To48(benchmark::State& state)
{
    for (auto _ : state)
    {
        VipsImage* wide = nullptr;
        VipsImage* out = nullptr;
        // The cast has to come first: shifting an 8-bit sample by 8 would leave nothing of it.
        // Widened, 200 becomes 51200 and 255 becomes 65280.
        if (vips_cast(g_rgb, &wide, VIPS_FORMAT_USHORT, nullptr) || vips_lshift_const1(wide, &out, 8, nullptr))
            Fail("cast");
        g_object_unref(wide);
        Materialise(out);
    }
}

using vipsbench::RatioReporter;

} // namespace

// Real time is used throughout because libvips spreads its work over threads, which the processor
// time of the calling thread would not show.
BENCHMARK(Lumio_Grey8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Vips_Grey8_Colourspace)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Vips_Grey8_Recomb)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Lumio_32To24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Vips_32To24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Lumio_24To48)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Vips_24To48)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (VIPS_INIT(argv[0]))
        Fail("vips init");
    vips_cache_set_max(0); // every iteration computes its pixels
    // The factory must exist before Prepare, which asks it for the two bitmaps.
    CreateDIBFactory();
    Prepare();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // The names must match those of the registered functions. A pair is printed only when both
    // times are positive, so a zero never becomes the divisor.
    auto ratio = [&](const char* ours, const char* peer) {
        const double a = reporter.Time(ours), b = reporter.Time(peer);
        if (a > 0 && b > 0)
            std::printf("ratio %-14s / %-24s = %.3f\n", ours, peer, a / b);
    };
    std::printf("\n%d x %d pixels, %d libvips threads\n", kWidth, kHeight, vips_concurrency_get());
    ratio("Lumio_Grey8", "Vips_Grey8_Colourspace");
    ratio("Lumio_Grey8", "Vips_Grey8_Recomb");
    ratio("Lumio_32To24", "Vips_32To24");
    ratio("Lumio_24To48", "Vips_24To48");

    // The bitmaps are globals, whose destructors run after main; they are released here so that
    // they go before the factory. Likewise the libvips images are dropped before vips_shutdown.
    g_dib24.Release();
    g_dib32.Release();
    g_object_unref(g_rgba);
    g_object_unref(g_rgb);
    DestroyDIBFactory();
    vips_shutdown();
    return 0;
}
