// Thumbnails of a folder of forty 8-megapixel JPEGs, 160 pixels on the long
// side, in one process on all cores, three ways in the same run:
//   ours     the standard plug-in through the host's decoder code (DCT-scaled
//            decode to the smallest scale that still covers the box), then
//            the area reducer of Common/imaging down to the box
//   libvips  vips_thumbnail, the routine behind vipsthumbnail (shrink-on-load)
//   floor    libjpeg-turbo's own decode at 1/8 scale, as tjbench measures it,
//            with no reduction after it
// Every side works on the same files with one file per worker thread at a
// time and keeps its result in memory (no output encoding). The pictures are
// the Canon raw of Debian's rawtran-doc developed by dcraw_emu (libraw-bin)
// and written by cjpeg at qualities 80 to 94 as baseline, optimised and
// progressive files; the folder is made once and kept under the build tree.
// The closing lines print ours / libvips and ours / floor (below 1.0: faster),
// then the peak memory each side's pass adds, ours beside vipsthumbnail over
// the same files and beside libvips on as many threads (PeakMemory.h).
#include "Common/imaging/AreaReducer.h"
#include "Common/plugins/DecoderPlugIn.h"
#include "Platform/win32/Utf.h"

#include "CameraJpegs.h"
#include "PeakMemory.h"
#include "VipsBench.h"

#include <benchmark/benchmark.h>
// The platform's INT32 is already declared; libjpeg's own is skipped.
#define XMD_H
#include <jpeglib.h>
#include <vips/vips.h>

#include <atomic>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kFiles = benchdata::kCameraJpegs;
constexpr int kBox = 160;
std::vector<std::string> g_files;
ID_PlugIn* g_decoder = nullptr;
unsigned g_threads = 1;

// The forty files, made when the folder lacks them.
void MakeFolder() { g_files = benchdata::CameraJpegs(); }

// Runs `work(file index)` over every file on all worker threads.
template <class Work> void OverAllFiles(Work work)
{
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < g_threads; ++t)
        threads.emplace_back([&] {
            for (int i = next++; i < kFiles; i = next++)
                work(i);
        });
    for (std::thread& t : threads)
        t.join();
}

void FitBox(int width, int height, int& w, int& h)
{
    if (width >= height)
        w = kBox, h = std::max(1, int((int64_t(height) * kBox + width / 2) / width));
    else
        h = kBox, w = std::max(1, int((int64_t(width) * kBox + height / 2) / height));
}

uint32_t Get32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// One thumbnail through the plug-in and the area reducer: 24-bit lines.
bool OurThumbnail(const std::string& file, std::vector<BYTE>& out)
{
    std::u16string name = win32::Utf8ToUtf16(file);
    IDP_OpenRecord source{};
    source.name = name.c_str();
    LPX_HANDLE h = nullptr;
    if (g_decoder->OpenImage(&source, &h) != 0)
        return false;
    IDP_PageInfo page{};
    page.flags = IDP_PAGEINFO_ASK;
    bool ok = g_decoder->GetPageInfo(h, 0, &page) == 0;
    int w = 0, hgt = 0;
    FitBox(page.width, page.height, w, hgt);
    DecodeRequest request{};
    request.width = w;
    request.height = hgt;
    DecodeResult result{};
    ok = ok && g_decoder->PageDecode(h, &request, &result) == 0 && result.picture;
    g_decoder->CloseImage(h);
    if (!ok)
        return false;
    const uint8_t* dib = static_cast<const uint8_t*>(result.picture);
    const int sw = int(Get32(dib + 4)), sh = int(int32_t(Get32(dib + 8)));
    const int bits = dib[14];
    const uint8_t* pixels = dib + Get32(dib) + (bits <= 8 ? 4 * 256 : 0);
    const size_t stride = ((size_t(sw) * size_t(bits) + 31) / 32) * 4;
    AreaReducer reducer;
    ok = reducer.Setup(sw, sh, w, hgt, bits, bits == 8, nullptr, 0) == 0;
    const size_t outStride = ((size_t(w) * 3 + 3) / 4) * 4;
    out.assign(outStride * size_t(hgt), 0);
    int rows = 0;
    for (int y = 0; ok && y < sh && rows < hgt; ++y)
        rows += reducer.ProcessRow(pixels + size_t(y) * stride, out.data() + size_t(rows) * outStride);
    std::free(result.picture);
    return ok && rows == hgt;
}

struct Trap
{
    jpeg_error_mgr base;
    std::jmp_buf back;
};

// libjpeg-turbo alone: the decode at 1/8 scale into one buffer.
bool FloorDecode(const std::string& file, std::vector<uint8_t>& out)
{
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        return false;
    jpeg_decompress_struct cinfo{};
    Trap trap;
    cinfo.err = jpeg_std_error(&trap.base);
    trap.base.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<Trap*>(c->err)->back, 1); };
    bool ok = false;
    if (setjmp(trap.back) == 0)
    {
        jpeg_create_decompress(&cinfo);
        jpeg_stdio_src(&cinfo, f);
        jpeg_read_header(&cinfo, TRUE);
        cinfo.scale_num = 1;
        cinfo.scale_denom = 8;
        cinfo.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&cinfo);
        const size_t stride = size_t(cinfo.output_width) * 3;
        out.resize(stride * cinfo.output_height);
        while (cinfo.output_scanline < cinfo.output_height)
        {
            JSAMPROW row = out.data() + size_t(cinfo.output_scanline) * stride;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        ok = true;
    }
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return ok;
}

// One pass of our thumbnails over the files on all threads; false when one failed.
bool OursPass()
{
    std::atomic<int> failed{0};
    OverAllFiles([&](int i) {
        std::vector<BYTE> thumbnail;
        if (!OurThumbnail(g_files[size_t(i)], thumbnail))
            ++failed;
        benchmark::DoNotOptimize(thumbnail.data());
    });
    return failed == 0;
}

// One pass of libvips' thumbnails over the files on all threads.
bool VipsPass()
{
    OverAllFiles([&](int i) {
        VipsImage* out = nullptr;
        if (vips_thumbnail(g_files[size_t(i)].c_str(), &out, kBox, nullptr) != 0)
            vipsbench::Fail("vips_thumbnail");
        vipsbench::Materialise(out);
    });
    return true;
}

void BM_Ours(benchmark::State& state)
{
    for (auto _ : state)
        if (!OursPass())
        {
            state.SkipWithError("a thumbnail failed");
            return;
        }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_Vips(benchmark::State& state)
{
    for (auto _ : state)
        VipsPass();
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_Floor(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::atomic<int> failed{0};
        OverAllFiles([&](int i) {
            std::vector<uint8_t> pixels;
            if (!FloorDecode(g_files[size_t(i)], pixels))
                ++failed;
            benchmark::DoNotOptimize(pixels.data());
        });
        if (failed)
        {
            state.SkipWithError("a decode failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
} // namespace

BENCHMARK(BM_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_Vips)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

int main(int argc, char** argv)
{
    if (VIPS_INIT(argv[0]))
        vipsbench::Fail("VIPS_INIT");
    // Parallel over files on both sides: one libvips worker per pipeline.
    vips_concurrency_set(1);
    vips_cache_set_max(0);
    g_threads = std::max(1u, std::thread::hardware_concurrency());
    MakeFolder();
    static ID_PlugIn decoder;
    std::u16string path = win32::Utf8ToUtf16(benchdata::ExecutableFolder() + "/PlugIns/IDE_VorStd.lpx");
    std::copy(path.begin(), path.end(), decoder.path);
    if (decoder.Load() != PLUGIN_LOADED)
    {
        std::fprintf(stderr, "cannot load %s\n", win32::Utf16ToUtf8(path).c_str());
        return 1;
    }
    g_decoder = &decoder;
    // A copy started for the peak memory of one side runs it and ends.
    const std::vector<benchpeak::Side> sides{{"ours", OursPass}, {"libvips", VipsPass}};
    if (const std::string side = benchpeak::TakeSideFlag(argc, argv); !side.empty())
        return benchpeak::RunSide(side, sides);
    // The three sides take turns, so that other load on the machine falls on all of them.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    vipsbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("BM_Ours"), vips = reporter.Time("BM_Vips"), floor = reporter.Time("BM_Floor");
    std::printf("\n%d files of 8 megapixels to %d-pixel thumbnails on %u threads\n", kFiles, kBox, g_threads);
    if (ours > 0 && vips > 0)
        std::printf("ratio ours / libvips thumbnail: %.3f\n", ours / vips);
    if (ours > 0 && floor > 0)
        std::printf("ratio ours / DCT-scaled decode floor: %.3f\n", ours / floor);
    // vipsthumbnail itself over the same files, one after the other as it
    // takes them, its output on tmpfs.
    const std::string out = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                            "/lumio-bench-thumbnails-" + std::to_string(::getpid());
    ::mkdir(out.c_str(), 0700);
    benchpeak::Tool tool{{"vipsthumbnail", "-s", std::to_string(kBox), "-o", out + "/%s.jpg"},
                         {"vipsthumbnail", "--vips-version"}};
    tool.command.insert(tool.command.end(), g_files.begin(), g_files.end());
    const auto oursPeak = [] { return benchpeak::SidePeakKiB({}, "ours"); };
    benchpeak::PrintPair("of the thumbnails, ours / vipsthumbnail", 3, oursPeak,
                         [&] { return benchpeak::ToolPeakKiB(tool); }, 1.0);
    benchpeak::PrintPair("of the thumbnails, ours / libvips on as many threads", 3, oursPeak,
                         [] { return benchpeak::SidePeakKiB({}, "libvips"); }, 1.0);
    std::system(("rm -rf '" + out + "'").c_str());
    benchmark::Shutdown();
    vips_shutdown();
    return 0;
}
