// Importing forty 8-megapixel camera JPEGs (CameraJpegs.h) from a folder into
// dated folders of a library (each file's own date, "yyyy\MM\dd") through
// the import engine on its own thread, beside exiftool copying the same
// files into the same dated folders in one call (`exiftool -o <library>/
// '-Directory<FileModifyDate' -d <library>/%Y/%m/%d -r <source>`, the way a
// user sorts a card with it). Ours also catalogues every file (its record
// and thumbnail), as every import does. Each round starts from an empty
// library (made outside the timing) and the sides alternate which goes
// first; the median of the rounds' ratios is printed with its target.
#include "CameraJpegs.h"
#include "ListThumbnail.h"
#include "RatioReporter.h"

#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/DatabaseRequestManager.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/SpecialFolders.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/acquire/ImportFileList.h"
#include "Products/Lumio/acquire/ImportInfo.h"
#include "Products/Lumio/acquire/Importer.h"
#include "Products/Lumio/acquire/tests/ImportHost.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
constexpr int kRounds = 5;

std::string g_base;
std::vector<double> g_ratios;

void Run(const std::string& command)
{
    if (std::system(command.c_str()) != 0)
    {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

size_t FilesBelow(const std::string& root)
{
    size_t count = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
        count += it->is_regular_file() ? 1 : 0;
    return count;
}

// The import's world: a private registry and catalog, the installed plug-ins.
struct World
{
    World()
    {
        ::setenv("LUMIO_REGISTRY_DIR", (g_base + "/registry").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (g_base + "/config").c_str(), 1);
        ::setenv("HOME", g_base.c_str(), 1);
        win32::CloseRegistryHives();
        InitSpecialFolders();
        if (!ThreadLib::IsInitialized())
            ThreadLib::Init(/*languageId=*/1033);
        benchdata::StartInstalledPlugIns(LUMIO_INSTALLED_PLUGIN_DIR);
        callbacks.connectNotifications = [] { return 1; };
        SetDataManagerHostCallbacks(&callbacks);
        pool = std::make_unique<CDBConnectionPool>(CDBConnectionPoolOptions{.shutdownPauses = 0});
        operations = std::make_unique<CLocalProtocols>(pool.get());
        fs::create_directories(g_base + "/catalog");
        catalogPath = win32::Utf8ToUtf16(g_base + "/catalog");
        catalog = std::make_unique<CCatalogDataManager>(CatalogDataManagerOptions{
            .catalogPath = catalogPath.c_str(), .mode = 0, .operationSet = operations.get()});
        if (!catalog->Initialize() || catalog->OpenCatalog() != 1)
        {
            std::fprintf(stderr, "the catalog did not open\n");
            std::exit(1);
        }
        options = std::make_unique<COptions>(kProductKeyPath);
        host.options = options.get();
        host.catalog = catalog.get();
    }
    ~World()
    {
        catalog.reset();
        operations.reset();
        pool.reset();
        SetDataManagerHostCallbacks(nullptr);
    }
    DataManagerHostCallbacks callbacks{};
    std::unique_ptr<CDBConnectionPool> pool;
    std::unique_ptr<CLocalProtocols> operations;
    std::u16string catalogPath;
    std::unique_ptr<CCatalogDataManager> catalog;
    std::unique_ptr<COptions> options;
    acquiretest::ImportHost host;
};

// One import of every file of the source into the library; false when a file is missing.
bool OursOnce(World& world, const std::string& library, size_t expected)
{
    CImportInfo info(&world.host, win32::Utf8ToUtf16(g_base + "/source"));
    info.SetSourceKind(kImportSourceFolder);
    info.SetDestinationFolder(win32::Utf8ToUtf16(library));
    info.SetOrganise(1);
    info.SetSubfolder(u"yyyy\\MM\\dd", 1, kSubfolderFileDate);
    info.BuildRawJpegPairs();
    info.GetFileList()->SetAllChecks(true);
    CImporter(&info).Run();
    const bool whole = info.GetErrors().empty() && FilesBelow(library) == expected;
    if (!whole)
        std::fprintf(stderr, "import: %zu errors, %zu of %zu files\n", info.GetErrors().size(), FilesBelow(library),
                     expected);
    return whole;
}

bool PeerOnce(const std::string& library, size_t expected)
{
    const std::string command = "exiftool -q -r -o '" + library + "/' '-Directory<FileModifyDate' -d '" + library +
                                "/%Y/%m/%d' '" + g_base + "/source' >/dev/null 2>&1";
    const bool whole = std::system(command.c_str()) == 0 && FilesBelow(library) == expected;
    if (!whole)
        std::fprintf(stderr, "exiftool: %zu of %zu files\n", FilesBelow(library), expected);
    return whole;
}

void Interleaved(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    World world;
    const size_t expected = FilesBelow(g_base + "/source");
    int round = 0;
    for (auto _ : state)
    {
        g_ratios.clear();
        double total = 0;
        for (int r = 0; r < kRounds; ++r)
        {
            double ours = 0, theirs = 0;
            bool ok = true;
            const auto side = [&](bool oursSide) {
                const std::string library = g_base + "/library" + std::to_string(++round);
                Run("rm -rf '" + library + "'");
                ::sync();
                const auto start = Clock::now();
                ok = (oursSide ? OursOnce(world, library, expected) : PeerOnce(library, expected)) && ok;
                (oursSide ? ours : theirs) = std::chrono::duration<double>(Clock::now() - start).count();
                Run("rm -rf '" + library + "'");
            };
            if (r % 2 == 0)
                side(true), side(false);
            else
                side(false), side(true);
            if (!ok)
                state.SkipWithError("an import left files out");
            g_ratios.push_back(ours / theirs);
            total += ours + theirs;
        }
        state.SetIterationTime(total);
    }
}

BENCHMARK(Interleaved)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
} // namespace

int main(int argc, char** argv)
{
    char pattern[] = "/tmp/lumio-bench-import-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    g_base = pattern;
    // The card: the forty camera JPEGs as a camera names them, dated over three days.
    const std::vector<std::string> jpegs = benchdata::CameraJpegs();
    fs::create_directories(g_base + "/source/DCIM/100CANON");
    for (size_t i = 0; i < jpegs.size(); ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04zu.JPG", 1000 + i);
        const std::string file = g_base + "/source/DCIM/100CANON/" + name;
        fs::copy_file(jpegs[i], file);
        Run("touch -d '2026-12-2" + std::to_string(i % 3) + " 10:00' '" + file + "'");
    }
    benchmark::Initialize(&argc, argv);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!g_ratios.empty())
    {
        std::vector<double> sorted = g_ratios;
        std::sort(sorted.begin(), sorted.end());
        std::printf("ratio import / exiftool -o (dated folders), %zu interleaved rounds: median %.3f (rounds %.2f to "
                    "%.2f; target at most 1.0)\n",
                    sorted.size(), sorted[sorted.size() / 2], sorted.front(), sorted.back());
    }
    Run("rm -rf '" + g_base + "'");
    return 0;
}
