// The browser's Rotate Right on the forty 8-megapixel camera JPEGs
// (CameraJpegs.h): each file turned in place by CRotate::RotateFile, as the
// command calls it (lossless through the standard plug-in's transform, the
// EXIF block repaired, one rename), beside `jpegtran -rotate 90 -trim -copy
// all` run on a copy of each, in the same program. The ratio of the two real
// times is printed (the aim: at most 1.5).
#include "CameraJpegs.h"
#include "ListThumbnail.h"
#include "RatioReporter.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/browser/Rotate.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kPasses = 5;

std::vector<std::string> g_ours, g_peerIn;
std::string g_peerOut;

// Copies of the forty into a folder of the benchmark's own.
std::vector<std::string> CopiesIn(const std::string& folder)
{
    std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
    std::vector<std::string> copies;
    for (const std::string& file : benchdata::CameraJpegs())
    {
        const std::string copy = folder + file.substr(file.rfind('/'));
        if (std::system(("cp '" + file + "' '" + copy + "'").c_str()) != 0)
        {
            std::fprintf(stderr, "cannot copy %s\n", file.c_str());
            std::exit(1);
        }
        copies.push_back(copy);
    }
    return copies;
}

void OursRotateRight(benchmark::State& state)
{
    CDataManager data(u"", 0);
    data.Initialize();
    for (auto _ : state)
        for (const std::string& file : g_ours)
        {
            const DirEntryRefCountPtr entry = data.GetDirEntry(win32::Utf8ToUtf16(file).c_str());
            if (CRotate::RotateFile(entry, 90, /*freeAngleOption=*/0, /*allowLossless=*/TRUE, nullptr, nullptr,
                                    /*keepHighBitDepth=*/TRUE, /*saveOriginal=*/FALSE) != 1)
            {
                state.SkipWithError(("not turned: " + file).c_str());
                return;
            }
        }
}

void JpegtranRotate(benchmark::State& state)
{
    for (auto _ : state)
        for (const std::string& file : g_peerIn)
            if (std::system(("jpegtran -rotate 90 -trim -copy all -outfile '" + g_peerOut + "' '" + file + "'").c_str()) !=
                0)
            {
                state.SkipWithError(("jpegtran failed: " + file).c_str());
                return;
            }
}
} // namespace

int main(int argc, char** argv)
{
    benchdata::StartInstalledPlugIns(LUMIO_INSTALLED_PLUGIN_DIR);
    const std::string base = benchdata::ExecutableFolder() + "/../bench-data/rotate";
    g_ours = CopiesIn(base + "/ours");
    g_peerIn = CopiesIn(base + "/peer");
    g_peerOut = base + "/peer-out.jpg";
    benchmark::RegisterBenchmark("OursRotateRight", OursRotateRight)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(kPasses);
    benchmark::RegisterBenchmark("JpegtranRotate", JpegtranRotate)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(kPasses);
    benchmark::Initialize(&argc, argv);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("OursRotateRight"), theirs = reporter.Time("JpegtranRotate");
    if (ours > 0 && theirs > 0)
        std::printf("\n%d pictures turned: ours %.0f ms, jpegtran %.0f ms; ours / jpegtran, real time, median: %.2f\n",
                    benchdata::kCameraJpegs, ours, theirs, ours / theirs);
    return 0;
}
