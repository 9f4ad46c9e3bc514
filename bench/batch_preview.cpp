// The batch wizard's first preview of a 24-megapixel camera JPEG: the
// picture decoded to at most 2048 x 2048 in 24 bits and fitted into a
// preview area of 900 x 600 (LoadBatchPreviewPicture, what the render
// thread does for a newly chosen file), beside libvips' vips_thumbnail (the
// routine behind `vipsthumbnail -s 900x600`) of the same file, written to
// memory, in the same run. The file is the first of the benchmarks' camera
// JPEGs enlarged by ImageMagick to 6000 x 4000 and written by cjpeg at
// quality 90, made once under the build tree. The closing lines print each
// one's median and ours over the peer's (target: at most 1.5).
#include "CameraJpegs.h"
#include "PagingBench.h"
#include "VipsBench.h"

#include "Platform/win32/Utf.h"
#include "Products/Lumio/batch/wizard/BatchMainPage.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
constexpr int kAreaWidth = 900;
constexpr int kAreaHeight = 600;
constexpr const char* kOurs = "ours, first preview";

using pagingbench::Clock;
using pagingbench::Milliseconds;
std::string g_file;
pagingbench::Samples g_samples;

// The 24-megapixel file, made when the bench-data folder lacks it.
std::string LargeJpeg()
{
    const std::string folder = benchdata::ExecutableFolder() + "/../bench-data/batch-preview";
    const std::string file = folder + "/camera-24mp.jpg";
    struct stat s;
    if (::stat(file.c_str(), &s) == 0 && s.st_size > 0)
        return file;
    std::filesystem::create_directories(folder);
    const std::string source = benchdata::CameraJpegs().front();
    const std::string command = "/usr/bin/convert '" + source + "' -resize 6000x4000! ppm:- | cjpeg -quality 90 -outfile '" +
                                file + ".part' && mv '" + file + ".part' '" + file + "'";
    if (std::system(command.c_str()) != 0)
    {
        std::fprintf(stderr, "batch_preview: could not make %s\n", file.c_str());
        std::exit(1);
    }
    return file;
}

void BM_FirstPreview(benchmark::State& state)
{
    const std::u16string path = win32::Utf8ToUtf16(g_file);
    std::vector<double>& samples = g_samples[kOurs];
    SIZE fitted{};
    for (auto _ : state)
    {
        const auto start = Clock::now();
        BatchPreviewPicture picture =
            LoadBatchPreviewPicture(path.c_str(), nullptr, SIZE{kAreaWidth, kAreaHeight}, nullptr, nullptr);
        if (picture.fitted.IsNull())
        {
            state.SkipWithError("the picture did not decode");
            break;
        }
        const double ms = Milliseconds(start, Clock::now());
        state.SetIterationTime(ms / 1000.0);
        samples.push_back(ms);
        fitted = picture.fitted->GetSize();
        benchmark::DoNotOptimize(picture);
    }
    state.counters["width"] = fitted.cx;
    state.counters["height"] = fitted.cy;
}

void BM_VipsThumbnail(benchmark::State& state)
{
    pagingbench::VipsThumbnailSteps(state, {g_file}, kAreaWidth, kAreaHeight, g_samples[pagingbench::kPeer]);
}

constexpr int kSteps = 15;
BENCHMARK(BM_FirstPreview)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kSteps);
BENCHMARK(BM_VipsThumbnail)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kSteps);
} // namespace

int main(int argc, char** argv)
{
    if (VIPS_INIT(argv[0]))
        vipsbench::Fail("VIPS_INIT");
    vips_cache_set_max(0);
    char registry[] = "/tmp/lumio-bench-batch-preview-XXXXXX";
    if (!pagingbench::StartProgramSurroundings(registry, 1280, 1024))
        return 1;
    pagingbench::StartPlugIns(benchdata::ExecutableFolder());
    g_file = LargeJpeg();

    int count = argc;
    benchmark::Initialize(&count, argv);
    vipsbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [name, steps] : g_samples)
        std::printf("%-22s median %7.1f ms  min %7.1f ms  (%zu steps)\n", name.c_str(),
                    pagingbench::Percentile(steps, 0.5), pagingbench::Percentile(steps, 0.0), steps.size());
    const double peer = pagingbench::Percentile(g_samples[pagingbench::kPeer], 0.5);
    if (const double mine = pagingbench::Percentile(g_samples[kOurs], 0.5); mine > 0 && peer > 0)
        std::printf("%-22s / %s  %.3f (target at most 1.5)\n", kOurs, pagingbench::kPeer, mine / peer);
    std::error_code e;
    std::filesystem::remove_all(registry, e);
    return 0;
}
