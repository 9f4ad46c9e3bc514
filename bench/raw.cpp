// The raw plug-in on Debian's sample Canon raw (rawtran-doc), in one run:
//   - a 160-pixel thumbnail from the file's preview, through the plug-in's
//     entries (open, decode in mode 3, close), beside its floor: LibRaw's
//     unpack_thumb and a 1/8 DCT decode of the preview in-process;
//   - the full develop (mode 1), beside dcraw_emu -w -6 -T run by the
//     benchmark, its output on tmpfs.
// Each pair also runs in interleaved rounds, the sides taking turns and the
// order turning round by round, so both share the machine's load of each
// moment; the medians of the rounds' ratios are the figures with the
// targets (develop at most 0.9, thumbnail at most 1.0), printed at the end
// beside the ratios of the separate runs' medians.
#include "PeakMemory.h"
#include "RatioReporter.h"

#include "Common/plugins/PlugInInterface.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <libraw/libraw.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const char* const kRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";
constexpr int32_t kThumbnailMode = 3;
constexpr int32_t kFullMode = 1;
constexpr int32_t kBox = 160;

// The plug-in's entries, bound as the host binds them (the benchmark keeps
// the window system's types out: LibRaw and libjpeg name their own).
struct Entries
{
    IDP_OpenImageProc open = nullptr;
    IDP_CloseImageProc close = nullptr;
    IDP_PageDecodeProc decode = nullptr;
} g_raw;
std::string g_output;

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

// One decode of the file through the plug-in's entries; false when it fails.
bool DecodeOnce(int32_t mode, int32_t box)
{
    static const std::u16string name(kRaw, kRaw + std::char_traits<char>::length(kRaw)); // an ASCII path
    IDP_OpenRecord source{};
    source.name = name.c_str();
    LPX_HANDLE h = nullptr;
    if (g_raw.open(&source, &h) != 0)
        return false;
    DecodeRequest request{};
    request.mode = mode;
    request.width = box;
    request.height = box;
    DecodeResult result{};
    const bool ok = g_raw.decode(h, &request, &result) == 0;
    benchmark::DoNotOptimize(result.picture);
    std::free(result.picture);
    g_raw.close(h);
    return ok;
}

void Decode(benchmark::State& state, int32_t mode, int32_t box)
{
    for (auto _ : state)
        if (!DecodeOnce(mode, box))
            state.SkipWithError("decode");
}

void BM_OursThumbnail(benchmark::State& state)
{
    Decode(state, kThumbnailMode, kBox);
}

// LibRaw's preview and libjpeg-turbo at 1/8: what any thumbnail of the file
// has to do. False when the preview cannot be had.
bool FloorOnce()
{
    {
        LibRaw raw;
        if (raw.open_file(kRaw) != LIBRAW_SUCCESS || raw.unpack_thumb() != LIBRAW_SUCCESS ||
            raw.imgdata.thumbnail.tformat != LIBRAW_THUMBNAIL_JPEG)
            return false;
        jpeg_decompress_struct cinfo{};
        jpeg_error_mgr err{};
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(raw.imgdata.thumbnail.thumb),
                     raw.imgdata.thumbnail.tlength);
        jpeg_read_header(&cinfo, TRUE);
        cinfo.scale_num = 1;
        cinfo.scale_denom = 8;
        cinfo.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&cinfo);
        std::vector<unsigned char> pixels(size_t(cinfo.output_width) * 3 * cinfo.output_height);
        while (cinfo.output_scanline < cinfo.output_height)
        {
            unsigned char* line = pixels.data() + size_t(cinfo.output_scanline) * cinfo.output_width * 3;
            jpeg_read_scanlines(&cinfo, &line, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(pixels.data());
    }
    return true;
}

void BM_FloorThumbnail(benchmark::State& state)
{
    for (auto _ : state)
        if (!FloorOnce())
        {
            state.SkipWithError("preview");
            return;
        }
}

void BM_OursDevelop(benchmark::State& state)
{
    Decode(state, kFullMode, 0);
}

bool DcrawOnce()
{
    static const std::string command = "dcraw_emu -w -6 -T -Z " + g_output + " " + kRaw;
    return std::system(command.c_str()) == 0;
}

void BM_DcrawEmu(benchmark::State& state)
{
    for (auto _ : state)
        if (!DcrawOnce())
            state.SkipWithError("dcraw_emu");
}

using Clock = std::chrono::steady_clock;

// Rounds of `count` runs of each side, taking turns with the order turning;
// each round's ours / theirs of real time goes into `ratios`. False when a
// run failed.
template <class Ours, class Theirs>
bool InTurns(int rounds, int count, Ours ours, Theirs theirs, std::vector<double>& ratios, double& seconds)
{
    ratios.clear();
    seconds = 0;
    bool ok = true;
    const auto timed = [&](auto&& run) {
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i)
            ok = run() && ok;
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    for (int round = 0; round < rounds; ++round)
    {
        double a = 0, b = 0;
        if (round % 2 == 0)
            a = timed(ours), b = timed(theirs);
        else
            b = timed(theirs), a = timed(ours);
        ratios.push_back(a / b);
        seconds += a + b;
    }
    return ok;
}

std::vector<double> g_thumbnailRounds, g_developRounds;

void BM_InterleavedThumbnail(benchmark::State& state)
{
    for (auto _ : state)
    {
        double seconds = 0;
        if (!InTurns(21, 20, [] { return DecodeOnce(kThumbnailMode, kBox); }, FloorOnce, g_thumbnailRounds, seconds))
            state.SkipWithError("a thumbnail failed");
        state.SetIterationTime(seconds);
    }
}

void BM_InterleavedDevelop(benchmark::State& state)
{
    for (auto _ : state)
    {
        double seconds = 0;
        if (!InTurns(9, 1, [] { return DecodeOnce(kFullMode, 0); }, DcrawOnce, g_developRounds, seconds))
            state.SkipWithError("a develop failed");
        state.SetIterationTime(seconds);
    }
}

// The median of the rounds' ratios, with their range.
void PrintRounds(const char* what, std::vector<double> ratios, const char* target)
{
    if (ratios.empty())
        return;
    std::sort(ratios.begin(), ratios.end());
    std::printf("ratio %s, %zu interleaved rounds: median %.3f (rounds %.2f to %.2f; target %s)\n", what,
                ratios.size(), ratios[ratios.size() / 2], ratios.front(), ratios.back(), target);
}

BENCHMARK(BM_OursThumbnail)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
BENCHMARK(BM_FloorThumbnail)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
BENCHMARK(BM_OursDevelop)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_DcrawEmu)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_InterleavedThumbnail)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_InterleavedDevelop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
} // namespace

int main(int argc, char** argv)
{
    if (::access(kRaw, R_OK) != 0)
        Fail(std::string("no ") + kRaw + " (rawtran-doc)");
    void* module = ::dlopen(LUMIO_SENSOR_FILE, RTLD_NOW | RTLD_LOCAL);
    if (!module)
        Fail("cannot load " + std::string(LUMIO_SENSOR_FILE));
    g_raw.open = reinterpret_cast<IDP_OpenImageProc>(::dlsym(module, "IDP_OpenImageW"));
    g_raw.close = reinterpret_cast<IDP_CloseImageProc>(::dlsym(module, "IDP_CloseImage"));
    g_raw.decode = reinterpret_cast<IDP_PageDecodeProc>(::dlsym(module, "IDP_PageDecode"));
    if (!g_raw.open || !g_raw.close || !g_raw.decode)
        Fail("the raw plug-in lacks its decode entries");
    g_output = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/lumio-bench-raw-" +
               std::to_string(::getpid()) + ".tiff";
    // A copy started for the peak memory of one side runs it and ends.
    const std::vector<benchpeak::Side> sides{{"develop", [] { return DecodeOnce(kFullMode, 0); }}};
    if (const std::string side = benchpeak::TakeSideFlag(argc, argv); !side.empty())
        return benchpeak::RunSide(side, sides);
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::remove(g_output.c_str());
    const double ours = reporter.Time("BM_OursThumbnail"), floor = reporter.Time("BM_FloorThumbnail");
    const double develop = reporter.Time("BM_OursDevelop"), dcraw = reporter.Time("BM_DcrawEmu");
    std::printf("\n%s\n", kRaw);
    if (ours > 0 && floor > 0)
        std::printf("ratio ours / LibRaw preview + 1/8 DCT decode (160-pixel thumbnail): %.3f\n", ours / floor);
    if (develop > 0 && dcraw > 0)
        std::printf("ratio ours / dcraw_emu -w -6 -T (full develop): %.3f\n", develop / dcraw);
    PrintRounds("ours / LibRaw preview + 1/8 DCT decode (160-pixel thumbnail)", g_thumbnailRounds, "at most 1.0");
    PrintRounds("ours / dcraw_emu -w -6 -T (full develop)", g_developRounds, "at most 0.9");
    const benchpeak::Tool dcrawEmu{{"dcraw_emu", "-w", "-6", "-T", "-Z", g_output, kRaw},
                                {"dcraw_emu", "-w", "-6", "-T", "-Z", g_output, "/nonexistent.cr2"}};
    benchpeak::PrintPair(
        "of the full develop, ours / dcraw_emu -w -6 -T", 3, [] { return benchpeak::SidePeakKiB({}, "develop"); },
        [&] { return benchpeak::ToolPeakKiB(dcrawEmu); }, 1.0);
    std::remove(g_output.c_str());
    benchmark::Shutdown();
    ::dlclose(module);
    return 0;
}
