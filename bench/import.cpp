// The import beside the tools a user would otherwise sort a card with, each
// pair side by side in one run (interleaved rounds, each side from an empty
// library made outside the timing, the sides alternating which goes first;
// the median of the rounds' ratios is printed with its target):
// - forty 8-megapixel camera JPEGs (CameraJpegs.h) from a folder into dated
//   folders ("yyyy\MM\dd", each file's own date) through the import engine,
//   beside exiftool copying them into the same folders in one call
//   (`exiftool -o <library>/ '-Directory<FileModifyDate' -d <library>/%Y/%m/%d
//   -r <source>`);
// - the same files from the folder into the library as they are, beside
//   `cp -p`;
// - the same files from libgphoto2's "Directory Browse" camera over the
//   folder, beside `gphoto2 --get-all-files` from the same camera;
// - listing a card of 5,000 files (the import file list), beside
//   `find -printf '%s %T@'`.
// Ours also catalogues every imported file (its record and thumbnails), as
// every import does.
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
#include "Products/Lumio/acquire/WIAController.h"
#include "Platform/devices/CameraFiles.h"
#include "Products/Lumio/acquire/tests/ImportHost.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
constexpr int kRounds = 5;

std::string g_base;

// The rounds' ratios of each comparison, by its line.
struct Comparison
{
    const char* line;
    double target;
    std::vector<double> ratios;
};
Comparison g_exiftool{"import / exiftool -o (dated folders)", 1.0, {}};
Comparison g_cp{"import / cp -p (one folder)", 1.3, {}};
Comparison g_gphoto2{"camera import / gphoto2 --get-all-files", 1.2, {}};
Comparison g_find{"listing 5,000 files / find -printf", 3.0, {}};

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

// One import of every file of the source into the library (into dated
// folders when asked); false when a file is missing.
bool OursOnce(World& world, const std::string& source, int kind, bool dated, const std::string& library,
              size_t expected)
{
    CImportInfo info(&world.host, win32::Utf8ToUtf16(source));
    info.SetSourceKind(kind);
    info.SetDestinationFolder(win32::Utf8ToUtf16(library));
    if (dated)
    {
        info.SetOrganise(1);
        info.SetSubfolder(u"yyyy\\MM\\dd", 1, kSubfolderFileDate);
    }
    info.BuildRawJpegPairs();
    info.GetFileList()->SetAllChecks(true);
    CImporter(&info).Run();
    const bool whole = info.GetErrors().empty() && FilesBelow(library) == expected;
    if (!whole)
        std::fprintf(stderr, "import: %zu errors, %zu of %zu files\n", info.GetErrors().size(), FilesBelow(library),
                     expected);
    return whole;
}

// A peer's command into the library; false when it failed or left files out.
bool PeerOnce(const char* name, const std::string& command, const std::string& library, size_t expected)
{
    Run("mkdir -p '" + library + "'");
    const bool whole = std::system((command + " >/dev/null 2>&1").c_str()) == 0 && FilesBelow(library) == expected;
    if (!whole)
        std::fprintf(stderr, "%s: %zu of %zu files\n", name, FilesBelow(library), expected);
    return whole;
}

// Rounds of ours beside the peer, each side into a library of its own
// (removed before and after, outside the timing).
void Interleave(benchmark::State& state, Comparison& comparison,
                const std::function<bool(const std::string& library)>& ours,
                const std::function<bool(const std::string& library)>& peer)
{
    using Clock = std::chrono::steady_clock;
    static int round = 0;
    for (auto _ : state)
    {
        comparison.ratios.clear();
        double total = 0;
        for (int r = 0; r < kRounds; ++r)
        {
            double oursTime = 0, peerTime = 0;
            bool ok = true;
            const auto side = [&](bool oursSide) {
                const std::string library = g_base + "/library" + std::to_string(++round);
                Run("rm -rf '" + library + "'");
                ::sync();
                const auto start = Clock::now();
                ok = (oursSide ? ours(library) : peer(library)) && ok;
                (oursSide ? oursTime : peerTime) = std::chrono::duration<double>(Clock::now() - start).count();
                Run("rm -rf '" + library + "'");
            };
            if (r % 2 == 0)
                side(true), side(false);
            else
                side(false), side(true);
            if (!ok)
                state.SkipWithError("a side left files out");
            comparison.ratios.push_back(oursTime / peerTime);
            total += oursTime + peerTime;
        }
        state.SetIterationTime(total);
    }
}

std::unique_ptr<World> g_world; // made in main once the files are there

World& TheWorld() { return *g_world; }

std::string Source() { return g_base + "/source"; }
std::string Card() { return g_base + "/card"; }
void IntoDatedFolders(benchmark::State& state)
{
    World& world = TheWorld();
    const size_t expected = FilesBelow(Source());
    Interleave(
        state, g_exiftool,
        [&](const std::string& library) {
            return OursOnce(world, Source(), kImportSourceFolder, /*dated=*/true, library, expected);
        },
        [&](const std::string& library) {
            return PeerOnce("exiftool",
                            "exiftool -q -r -o '" + library + "/' '-Directory<FileModifyDate' -d '" + library +
                                "/%Y/%m/%d' '" + Source() + "'",
                            library, expected);
        });
}

void IntoOneFolder(benchmark::State& state)
{
    World& world = TheWorld();
    const size_t expected = FilesBelow(Source());
    Interleave(
        state, g_cp,
        [&](const std::string& library) {
            return OursOnce(world, Source(), kImportSourceFolder, /*dated=*/false, library, expected);
        },
        [&](const std::string& library) {
            return PeerOnce("cp", "cp -p '" + Source() + "'/DCIM/100CANON/* '" + library + "/'", library, expected);
        });
}

void FromTheCamera(benchmark::State& state)
{
    World& world = TheWorld();
    const std::string port = "disk:" + Source();
    devices::SetCamerasForTests(std::vector<devices::CameraEntry>{{"Directory Browse", port}});
    const size_t expected = FilesBelow(Source());
    Interleave(
        state, g_gphoto2,
        [&](const std::string& library) {
            const bool whole = OursOnce(world, port, kImportSourceCamera, /*dated=*/false, library, expected);
            CWIAController::ReleaseInstance();
            return whole;
        },
        [&](const std::string& library) {
            return PeerOnce("gphoto2",
                            "cd '" + library + "' && gphoto2 -q --camera 'Directory Browse' --port '" + port +
                                "' --get-all-files",
                            library, expected);
        });
    devices::SetCamerasForTests(std::nullopt);
}

void ListingACard(benchmark::State& state)
{
    World& world = TheWorld();
    const size_t expected = FilesBelow(Card());
    // Each side lists the card and leaves what it listed in the library
    // folder's count check by the number it saw.
    Interleave(
        state, g_find,
        [&](const std::string&) {
            CImportInfo info(&world.host, win32::Utf8ToUtf16(Card()));
            info.SetSourceKind(kImportSourceFolder);
            const size_t listed = size_t(info.GetFileList()->GetItemCount());
            if (listed != expected)
                std::fprintf(stderr, "listing: %zu of %zu files\n", listed, expected);
            return listed == expected;
        },
        [&](const std::string& library) {
            const std::string list = library + ".txt";
            const bool ran = std::system(("find '" + Card() + "' -type f -printf '%s %T@\\n' > '" + list + "'").c_str()) == 0;
            size_t lines = 0;
            if (FILE* in = std::fopen(list.c_str(), "r"))
            {
                for (int c; (c = std::fgetc(in)) != EOF;)
                    lines += c == '\n' ? 1 : 0;
                std::fclose(in);
            }
            std::remove(list.c_str());
            return ran && lines == expected;
        });
}

BENCHMARK(IntoDatedFolders)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(IntoOneFolder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(FromTheCamera)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(ListingACard)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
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
    // The card to list: 5,000 small camera JPEGs in fifty numbered folders.
    Run("convert -size 64x48 xc:gray '" + g_base + "/small.jpg'");
    for (int folder = 0; folder < 50; ++folder)
    {
        char name[64];
        std::snprintf(name, sizeof name, "/card/DCIM/%03dCANON", 100 + folder);
        const std::string path = g_base + name;
        fs::create_directories(path);
        for (int i = 0; i < 100; ++i)
        {
            char file[32];
            std::snprintf(file, sizeof file, "/IMG_%04d.JPG", folder * 100 + i);
            fs::copy_file(g_base + "/small.jpg", path + file);
        }
    }
    g_world = std::make_unique<World>();
    benchmark::Initialize(&argc, argv);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_world.reset();
    for (const Comparison* c : {&g_exiftool, &g_cp, &g_gphoto2, &g_find})
    {
        if (c->ratios.empty())
            continue;
        std::vector<double> sorted = c->ratios;
        std::sort(sorted.begin(), sorted.end());
        std::printf("ratio %s, %zu interleaved rounds: median %.3f (rounds %.2f to %.2f; target at most %.1f)\n",
                    c->line, sorted.size(), sorted[sorted.size() / 2], sorted.front(), sorted.back(), c->target);
    }
    Run("rm -rf '" + g_base + "'");
    return 0;
}
