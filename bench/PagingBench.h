// Shared pieces of the benchmarks that page through pictures in a viewer
// beside libvips: step samples in milliseconds, the peer's step
// (vips_thumbnail of the next file to the screen's size, written to memory),
// an offscreen screen of a given size and the closing medians, 95th
// percentiles and ratios.
#pragma once

#include "VipsBench.h"

#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/TestHarness.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace pagingbench
{
using Clock = std::chrono::steady_clock;
// Milliseconds per step, by benchmark.
using Samples = std::map<std::string, std::vector<double>>;
inline constexpr const char* kPeer = "vips_thumbnail";
inline constexpr const char* kOursReadAhead = "ours, read-ahead";
inline constexpr const char* kOursNoReadAhead = "ours, no read-ahead";

inline double Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

inline double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

// The peer's steps: each file after the first in turn, to width x height.
inline void VipsThumbnailSteps(benchmark::State& state, const std::vector<std::string>& files, int width, int height,
                               std::vector<double>& samples)
{
    std::size_t i = 1;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        VipsImage* out = nullptr;
        if (vips_thumbnail(files[i++ % files.size()].c_str(), &out, width, "height", height, nullptr) != 0)
            vipsbench::Fail("vips_thumbnail");
        vipsbench::Materialise(out);
        const double ms = Milliseconds(start, Clock::now());
        state.SetIterationTime(ms / 1000.0);
        samples.push_back(ms);
    }
}

// Qt's offscreen screen of that size, described in a file of the folder.
inline void UseOffscreenScreen(const std::string& folder, int width, int height)
{
    const std::string screens = folder + "/screens.json";
    if (FILE* f = std::fopen(screens.c_str(), "w"))
    {
        std::fprintf(f, "{\"screens\": [{\"name\": \"bench\", \"x\": 0, \"y\": 0, \"width\": %d, \"height\": %d, "
                        "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n",
                     width, height);
        std::fclose(f);
    }
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens).c_str(), 1);
}

// The program's surroundings in a folder of the benchmark's own (`folder`,
// made from its XXXXXX template; the caller removes it at the end): the
// registry and runtime folder there, an offscreen screen of width × height,
// the window layer, threads and picture factory. False when the folder cannot be made.
inline bool StartProgramSurroundings(char* folder, int width, int height)
{
    if (!::mkdtemp(folder))
        return false;
    UseOffscreenScreen(folder, width, height);
    ::setenv("LUMIO_REGISTRY_DIR", folder, 1);
    ::setenv("XDG_RUNTIME_DIR", folder, 1);
    win32::CloseRegistryHives();
    win::test::InitGui();
    ThreadLib::Init(0x0409);
    CreateDIBFactory();
    return true;
}

// The plug-ins beside the benchmark found and started, quietly, as the programs start theirs.
inline void StartPlugIns(const std::string& programFolder)
{
    CPlugInManager& plugIns = GetPlugInManager();
    plugIns.SetProgramFolder(win32::Utf8ToUtf16(programFolder).c_str());
    PlugInHostInfo info;
    info.productName = u"Lumio";
    info.silent = 1;
    plugIns.Initialize(info);
    plugIns.ScanPlugIns(PLUGIN_ALL_KINDS);
}

// Each benchmark's median and 95th percentile, and ours over the peer's medians.
inline void PrintSummary(Samples& samples)
{
    for (const auto& [name, steps] : samples)
        std::printf("%-22s median %7.1f ms  p95 %7.1f ms  (%zu steps)\n", name.c_str(), Percentile(steps, 0.5),
                    Percentile(steps, 0.95), steps.size());
    const double peer = Percentile(samples[kPeer], 0.5);
    for (const char* ours : {kOursReadAhead, kOursNoReadAhead})
        if (const double mine = Percentile(samples[ours], 0.5); mine > 0 && peer > 0)
            std::printf("%-22s / %s  %.3f\n", ours, kPeer, mine / peer);
}
} // namespace pagingbench
