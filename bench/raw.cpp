// The raw plug-in on Debian's sample Canon raw (rawtran-doc), in one run:
//   - a 160-pixel thumbnail from the file's preview, through the plug-in's
//     entries (open, decode in mode 3, close), beside its floor: LibRaw's
//     unpack_thumb and a 1/8 DCT decode of the preview in-process;
//   - the full develop (mode 1), beside dcraw_emu -w -6 -T run by the
//     benchmark, its output on tmpfs.
// Ratios printed at the end; the target for the develop is ours / dcraw_emu
// at most 1.0.
#include "RatioReporter.h"

#include "Common/plugins/PlugInInterface.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <libraw/libraw.h>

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

void Decode(benchmark::State& state, int32_t mode, int32_t box)
{
    const std::u16string name(kRaw, kRaw + std::char_traits<char>::length(kRaw)); // an ASCII path
    for (auto _ : state)
    {
        IDP_OpenRecord source{};
        source.name = name.c_str();
        LPX_HANDLE h = nullptr;
        if (g_raw.open(&source, &h) != 0)
        {
            state.SkipWithError("open");
            return;
        }
        DecodeRequest request{};
        request.mode = mode;
        request.width = box;
        request.height = box;
        DecodeResult result{};
        if (g_raw.decode(h, &request, &result) != 0)
            state.SkipWithError("decode");
        benchmark::DoNotOptimize(result.picture);
        std::free(result.picture);
        g_raw.close(h);
    }
}

void BM_OursThumbnail(benchmark::State& state)
{
    Decode(state, kThumbnailMode, kBox);
}

// LibRaw's preview and libjpeg-turbo at 1/8: what any thumbnail of the file
// has to do.
void BM_FloorThumbnail(benchmark::State& state)
{
    for (auto _ : state)
    {
        LibRaw raw;
        if (raw.open_file(kRaw) != LIBRAW_SUCCESS || raw.unpack_thumb() != LIBRAW_SUCCESS ||
            raw.imgdata.thumbnail.tformat != LIBRAW_THUMBNAIL_JPEG)
        {
            state.SkipWithError("preview");
            return;
        }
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
}

void BM_OursDevelop(benchmark::State& state)
{
    Decode(state, kFullMode, 0);
}

void BM_DcrawEmu(benchmark::State& state)
{
    const std::string command = "dcraw_emu -w -6 -T -Z " + g_output + " " + kRaw;
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("dcraw_emu");
}

BENCHMARK(BM_OursThumbnail)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
BENCHMARK(BM_FloorThumbnail)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
BENCHMARK(BM_OursDevelop)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_DcrawEmu)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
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
    benchmark::Shutdown();
    ::dlclose(module);
    return 0;
}
