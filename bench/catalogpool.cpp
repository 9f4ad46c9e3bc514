// The connection pool under the volume its test keeps small: threads lending
// connections of two catalogs at random (Common/catalog/tests/PoolWalk.h),
// sixteen of them against one doing the same lendings, so that the closing
// ratio is what sharing the pool costs each lending. A walk that meets an
// unexpected answer or leaves a connection out ends the run with an error.
//   build/bin/bench_catalogpool [--benchmark_repetitions=N]
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/tests/PoolWalk.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>

namespace
{
constexpr int kLendings = 3200; // per walk, however many threads share them

const std::string& Base()
{
    static const std::string base =
        (std::filesystem::temp_directory_path() / ("lumio-bench-catalogpool-" + std::to_string(::getpid()))).string();
    return base;
}

CString Catalog(const char* name)
{
    const std::string folder = Base() + "/" + name + "/";
    CString text(win32::Utf8ToUtf16(folder).c_str());
    if (!std::filesystem::exists(folder + "Asset.dbf"))
    {
        std::filesystem::create_directories(folder);
        CDBConnectionCore core;
        if (core.CreateCatalog(text.GetString(), 0, 0) != DB_OK)
        {
            std::fprintf(stderr, "bench_catalogpool: cannot create the catalog %s\n", folder.c_str());
            std::exit(1);
        }
    }
    return text;
}

void Walk(benchmark::State& state, int threads)
{
    const CString a = Catalog("a"), b = Catalog("b");
    for (auto _ : state)
    {
        CDBConnectionPool pool(CDBConnectionPoolOptions{.shutdownPauses = 0, .shutdownPauseMilliseconds = 0});
        const poolwalk::Outcome walked = poolwalk::Walk(pool, a, b, threads, kLendings / threads);
        if (walked.unexpected != 0)
            state.SkipWithError("a lending was answered with neither OK nor busy");
        else if (pool.GetConnectionCount() != pool.GetIdleCount() || pool.GetWaiterCount() != 0)
            state.SkipWithError("a connection was not given back");
    }
    state.SetItemsProcessed(state.iterations() * kLendings);
}
} // namespace

int main(int argc, char** argv)
{
    std::filesystem::create_directories(Base() + "/registry");
    ::setenv("LUMIO_REGISTRY_DIR", (Base() + "/registry").c_str(), 1);
    HINSTANCE texts = win::LoadResourceModule(LUMIO_CATALOG_RESOURCES);
    if (texts)
        win::SetDefaultResourceModule(texts);
    for (const auto& [name, threads] : {std::pair{"WalkOneThread", 1}, std::pair{"WalkSixteenThreads", 16}})
        benchmark::RegisterBenchmark(name, Walk, threads)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double one = reporter.Time("WalkOneThread"), sixteen = reporter.Time("WalkSixteenThreads");
    if (one > 0 && sixteen > 0)
        std::printf("\n%d lendings, sixteen threads / one thread: %.2f (below 1.0: sharing the pool pays)\n", kLendings,
                    sixteen / one);
    benchmark::Shutdown();
    win::SetDefaultResourceModule(nullptr);
    if (texts)
        win::FreeResourceModule(texts);
    win32::CloseRegistryHives();
    std::error_code ignored;
    std::filesystem::remove_all(Base(), ignored);
    return 0;
}
