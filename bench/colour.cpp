// An sRGB picture of 8 megapixels converted to Adobe RGB (1998) with the
// perceptual intent, at 24 and at 64 bits per pixel, two ways in one run:
//   ours     CICCProfileCache::TransformDIB (profiles opened, transform made
//            and the picture translated through Platform/icm on each call)
//   libvips  vips_icc_transform in-process with the same two profile files,
//            intent and depth, written to memory
// Both sides use the same number of threads (one per processor, or the
// number in LUMIO_BENCH_THREADS). The picture is the Canon raw of Debian's
// rawtran-doc developed by dcraw_emu (libraw-bin) at 8 and at 16 bits, kept
// under the build tree. The closing lines print ours / libvips per depth
// (below 1.0: faster) in real time, and in the processor time of the whole
// process, which a busy machine changes less (--benchmark_repetitions=N
// takes medians).
#include "Common/imaging/DIBFactory.h"
#include "Common/metadata/ICCProfileCache.h"
#include "Platform/win32/Utf.h"

#include "VipsBench.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
const char* const kRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";
const char* const kSRGB = "/usr/share/color/icc/colord/sRGB.icc";
const char* const kAdobe = "/usr/share/color/icc/colord/AdobeRGB1998.icc";

struct Picture
{
    int width = 0, height = 0, depth = 8;
    std::vector<uint8_t> samples; // red, green, blue; 16-bit samples in machine order
    CDIBPtr dib;
};

Picture g_pictures[2]; // 8 and 16 bits
CICCProfileCache* g_cache = nullptr;

std::string ExecutableFolder()
{
    char path[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string p(path, n > 0 ? size_t(n) : 0);
    return p.substr(0, p.rfind('/'));
}

bool Exists(const std::string& file)
{
    struct stat s;
    return ::stat(file.c_str(), &s) == 0 && s.st_size > 0;
}

[[noreturn]] void Stop(const std::string& what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

// The developed picture as a binary PPM (16-bit samples are big-endian there).
Picture Develop(int depth)
{
    const std::string folder = ExecutableFolder() + "/../bench-data/colour";
    const std::string ppm = folder + "/developed-" + std::to_string(depth) + ".ppm";
    if (std::system(("mkdir -p '" + folder + "'").c_str()) != 0)
        Stop("cannot make " + folder);
    if (!Exists(ppm) &&
        std::system(("dcraw_emu -w " + std::string(depth == 16 ? "-6 " : "") + "-Z - '" + kRaw + "' > '" + ppm + "'")
                        .c_str()) != 0)
        Stop(std::string("cannot develop ") + kRaw + " (libraw-bin, rawtran-doc)");
    std::ifstream in(ppm, std::ios::binary);
    std::string magic;
    int top = 0;
    Picture p;
    p.depth = depth;
    in >> magic >> p.width >> p.height >> top;
    in.get();
    if (magic != "P6" || p.width <= 0 || p.height <= 0 || (depth == 8) != (top < 256))
        Stop("unexpected picture " + ppm);
    p.samples.assign(std::istreambuf_iterator<char>(in), {});
    const size_t sampleBytes = depth / 8;
    if (p.samples.size() < size_t(p.width) * p.height * 3 * sampleBytes)
        Stop("short picture " + ppm);
    if (depth == 16)
        for (size_t i = 0; i + 1 < p.samples.size(); i += 2)
            std::swap(p.samples[i], p.samples[i + 1]);

    CDIBFactoryLock factory;
    p.dib = factory->GetDIB(p.width, p.height, depth == 8 ? 24 : 64, 0, nullptr, nullptr, FALSE);
    if (p.dib.IsNull())
        Stop("no memory for the picture");
    for (int y = 0; y < p.height; ++y)
    {
        BYTE* row = p.dib->GetScanLine(p.height - 1 - y);
        const uint8_t* from = &p.samples[size_t(y) * p.width * 3 * sampleBytes];
        for (int x = 0; x < p.width; ++x)
            if (depth == 8)
            {
                row[3 * x] = from[3 * x + 2];
                row[3 * x + 1] = from[3 * x + 1];
                row[3 * x + 2] = from[3 * x];
            }
            else
            {
                std::memcpy(row + 8 * x, from + 6 * x, 6);
                row[8 * x + 6] = row[8 * x + 7] = 0;
            }
    }
    return p;
}

void BM_Ours(benchmark::State& state, int which)
{
    const Picture& p = g_pictures[which];
    const std::u16string from = win32::Utf8ToUtf16(kSRGB), to = win32::Utf8ToUtf16(kAdobe);
    for (auto _ : state)
    {
        CDIBPtr out;
        if (g_cache->TransformDIB(p.dib, from.c_str(), to.c_str(), out) != TDR_OK)
        {
            state.SkipWithError("TransformDIB failed");
            break;
        }
        benchmark::DoNotOptimize(out->GetBits());
    }
    state.counters["megapixels"] = double(p.width) * p.height / 1e6;
}

void BM_Vips(benchmark::State& state, int which)
{
    const Picture& p = g_pictures[which];
    for (auto _ : state)
    {
        VipsImage* in = vips_image_new_from_memory(p.samples.data(), p.samples.size(), p.width, p.height, 3,
                                                   p.depth == 8 ? VIPS_FORMAT_UCHAR : VIPS_FORMAT_USHORT);
        if (!in)
            vipsbench::Fail("new from memory");
        VipsImage* out = nullptr;
        if (vips_icc_transform(in, &out, kAdobe, "input_profile", kSRGB, "intent", VIPS_INTENT_PERCEPTUAL, "embedded",
                               FALSE, "depth", p.depth, nullptr))
            vipsbench::Fail("icc_transform");
        g_object_unref(in);
        vipsbench::Materialise(out);
    }
    state.counters["megapixels"] = double(p.width) * p.height / 1e6;
}

// Processor time of the whole process: libvips works on threads of its own.
BENCHMARK_CAPTURE(BM_Ours, 24, 0)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_Ours, 64, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_Vips, 24, 0)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_Vips, 64, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
} // namespace

int main(int argc, char** argv)
{
    if (VIPS_INIT(argv[0]))
        vipsbench::Fail("VIPS_INIT");
    const char* setting = std::getenv("LUMIO_BENCH_THREADS");
    const int threads = setting && std::atoi(setting) > 0 ? std::atoi(setting)
                                                          : int(std::max(1u, std::thread::hardware_concurrency()));
    vips_concurrency_set(threads);
    icm::SetTranslationThreads(threads);
    vips_cache_set_max(0);
    CreateDIBFactory();
    g_pictures[0] = Develop(8);
    g_pictures[1] = Develop(16);
    CICCProfileCache cache;
    cache.SetSettings(nullptr, nullptr, 0, TRUE, TRUE);
    g_cache = &cache;
    // The sides take turns, so that other load on the machine falls on both.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    vipsbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nsRGB to Adobe RGB (1998), perceptual, %dx%d, %d threads each\n", g_pictures[0].width,
                g_pictures[0].height, threads);
    for (const char* bits : {"24", "64"})
    {
        const double ours = reporter.Time(std::string("BM_Ours/") + bits),
                     vips = reporter.Time(std::string("BM_Vips/") + bits);
        const double oursCpu = reporter.CpuTime(std::string("BM_Ours/") + bits),
                     vipsCpu = reporter.CpuTime(std::string("BM_Vips/") + bits);
        if (ours > 0 && vips > 0)
            std::printf("ratio ours / libvips at %s bits per pixel: %.3f (processor time %.3f)\n", bits, ours / vips,
                        oursCpu / vipsCpu);
    }
    g_cache = nullptr;
    for (Picture& p : g_pictures)
        p.dib.Release();
    benchmark::Shutdown();
    vips_shutdown();
    return 0;
}
