// The decode every stored thumbnail read makes, measured on its own: one
// list thumbnail (a JPEG blob of quality 90 made from a real photograph, as
// the catalog stores it) decoded 10,000 times per pass,
//   "OursDecodeBlob"      through DecodeThumbnailBlob: the image's load, the
//                         decoder lookup, the standard plug-in, its guard
//                         and the picture made for the caller
//   "LibjpegDecode"       libjpeg-turbo's own API on the same bytes: a new
//                         decompressor per picture, the lines written as BGR
//                         padded to four bytes into a new buffer
//   "LibjpegKeptObject"   the same with one decompressor kept between
//                         pictures (jpeg_abort_decompress)
// so the layers around the library show as a ratio to it. The ratios
// ours / libjpeg are printed (1.0 would be no cost at all above the library).
//
// "Interleaved" runs ours and the new-decompressor loop in rounds of 1,000
// decodes each, the order turning from round to round, and prints the median
// of the rounds' ratios: decodes run next to each other share the machine's
// load and clock, which drift over the seconds one side's passes take when
// run one after the other. That median is the steadier figure.
#include "Common/catalog/ThumbnailBlob.h"

#include "ListThumbnail.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>
// The platform's INT32 is already declared; libjpeg's own is skipped.
#define XMD_H
#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr int kDecodes = 10000;
constexpr int kPasses = 5;

[[noreturn]] void Die(const std::string& why)
{
    std::fprintf(stderr, "thumbdecode: %s\n", why.c_str());
    std::exit(1);
}

using Blob = benchdata::ListThumbnail;

const Blob& TheBlob()
{
    static const Blob blob = [] {
        Blob made;
        if (!benchdata::MakeListThumbnail(made, u"thumbdecode"))
            Die("cannot make or decode the thumbnail blob");
        return made;
    }();
    return blob;
}

// Decodes the blob `count` times through DecodeThumbnailBlob; answers the
// pictures of the right width.
int OursPass(const Blob& blob, int count)
{
    int decoded = 0;
    for (int i = 0; i < count; ++i)
    {
        CDIBPtr picture;
        if (DecodeThumbnailBlob(blob.bytes.data(), DWORD(blob.bytes.size()), picture, THUMB_STORED_QUALITY) &&
            picture->GetWidth() == blob.width)
            ++decoded;
    }
    return decoded;
}

void OursDecodeBlob(benchmark::State& state)
{
    const Blob& blob = TheBlob();
    if (OursPass(blob, kDecodes) != kDecodes)
        state.SkipWithError("a blob was not decoded");
    for (auto _ : state)
        if (OursPass(blob, kDecodes) != kDecodes)
            state.SkipWithError("a blob was not decoded");
    state.SetItemsProcessed(state.iterations() * kDecodes);
}

struct Trap
{
    jpeg_error_mgr base;
    std::jmp_buf back;
};

void TrapExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<Trap*>(cinfo->err)->back, 1);
}

// One picture into a new buffer of BGR lines padded to four bytes; false on
// a library error.
bool LibjpegOnce(jpeg_decompress_struct& cinfo, Trap& trap, const Blob& blob, bool keep)
{
    std::unique_ptr<BYTE[]> pixels;
    if (setjmp(trap.back))
    {
        if (keep)
            jpeg_abort_decompress(&cinfo);
        return false;
    }
    if (!keep)
        jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, blob.bytes.data(), static_cast<unsigned long>(blob.bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    const size_t stride = (size_t(cinfo.output_width) * 3 + 3) / 4 * 4;
    pixels.reset(new BYTE[stride * cinfo.output_height]);
    while (cinfo.output_scanline < cinfo.output_height)
    {
        JSAMPROW row = pixels.get() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    const bool right = int(cinfo.output_width) == blob.width;
    if (keep)
        jpeg_abort_decompress(&cinfo);
    else
    {
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
    }
    benchmark::DoNotOptimize(pixels.get());
    return right;
}

// libjpeg's decompressor, made once when it is kept between pictures.
class LibjpegSide
{
public:
    explicit LibjpegSide(bool keep) : keep(keep)
    {
        cinfo.err = jpeg_std_error(&trap.base);
        trap.base.error_exit = TrapExit;
        if (keep)
            jpeg_create_decompress(&cinfo);
    }
    ~LibjpegSide()
    {
        if (keep)
            jpeg_destroy_decompress(&cinfo);
    }
    LibjpegSide(const LibjpegSide&) = delete;
    LibjpegSide& operator=(const LibjpegSide&) = delete;

    // Decodes the blob `count` times; answers the pictures of the right width.
    int Pass(const Blob& blob, int count)
    {
        int decoded = 0;
        for (int i = 0; i < count; ++i)
            decoded += LibjpegOnce(cinfo, trap, blob, keep) ? 1 : 0;
        return decoded;
    }

private:
    const bool keep;
    jpeg_decompress_struct cinfo{};
    Trap trap{};
};

void Libjpeg(benchmark::State& state, bool keep)
{
    const Blob& blob = TheBlob();
    LibjpegSide side(keep);
    if (side.Pass(blob, kDecodes) != kDecodes)
        state.SkipWithError("a blob was not decoded");
    for (auto _ : state)
        if (side.Pass(blob, kDecodes) != kDecodes)
            state.SkipWithError("a blob was not decoded");
    state.SetItemsProcessed(state.iterations() * kDecodes);
}

void LibjpegDecode(benchmark::State& state)
{
    Libjpeg(state, false);
}

void LibjpegKeptObject(benchmark::State& state)
{
    Libjpeg(state, true);
}

constexpr int kRounds = 21;
constexpr int kRoundDecodes = 1000;
// Each round's ours / libjpeg (new decompressor), real time.
std::vector<double> g_roundRatios;

void Interleaved(benchmark::State& state)
{
    const Blob& blob = TheBlob();
    LibjpegSide bare(false);
    const auto timed = [](auto&& pass) {
        const auto start = std::chrono::steady_clock::now();
        const int decoded = pass();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return std::pair{decoded, seconds};
    };
    for (auto _ : state)
    {
        g_roundRatios.clear();
        double total = 0;
        for (int round = 0; round < kRounds; ++round)
        {
            std::pair<int, double> ours, theirs;
            const auto runOurs = [&] { ours = timed([&] { return OursPass(blob, kRoundDecodes); }); };
            const auto runTheirs = [&] { theirs = timed([&] { return bare.Pass(blob, kRoundDecodes); }); };
            if (round % 2 == 0)
                runOurs(), runTheirs();
            else
                runTheirs(), runOurs();
            if (ours.first != kRoundDecodes || theirs.first != kRoundDecodes)
                state.SkipWithError("a blob was not decoded");
            g_roundRatios.push_back(ours.second / theirs.second);
            total += ours.second + theirs.second;
        }
        state.SetIterationTime(total);
    }
    state.SetItemsProcessed(state.iterations() * kRounds * kRoundDecodes * 2);
}
} // namespace

int main(int argc, char** argv)
{
    benchdata::StartInstalledPlugIns(LUMIO_INSTALLED_PLUGIN_DIR);

    using Run = void (*)(benchmark::State&);
    const std::pair<const char*, Run> runs[] = {
        {"OursDecodeBlob", OursDecodeBlob}, {"LibjpegDecode", LibjpegDecode}, {"LibjpegKeptObject", LibjpegKeptObject}};
    for (const auto& [name, run] : runs)
        benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kPasses);
    benchmark::RegisterBenchmark("Interleaved", Interleaved)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const Blob& blob = TheBlob();
    std::printf("\nthe blob: %zu bytes, %d x %d\n", blob.bytes.size(), blob.width, blob.height);
    const double ours = reporter.Time("OursDecodeBlob"), bare = reporter.Time("LibjpegDecode"),
                 kept = reporter.Time("LibjpegKeptObject");
    if (ours > 0 && bare > 0)
        std::printf("ours / libjpeg, real time: %.2f\n", ours / bare);
    if (ours > 0 && kept > 0)
        std::printf("ours / libjpeg keeping its decompressor, real time: %.2f\n", ours / kept);
    if (!g_roundRatios.empty())
    {
        std::vector<double> sorted = g_roundRatios;
        std::sort(sorted.begin(), sorted.end());
        std::printf("ours / libjpeg, real time, %zu interleaved rounds: median %.3f (rounds %.2f to %.2f)\n",
                    sorted.size(), sorted[sorted.size() / 2], sorted.front(), sorted.back());
    }
    benchmark::Shutdown();
    return 0;
}
