// Browsing and scanning a folder of 1,000 JPEGs to 160-pixel thumbnails:
// the folder listing and the folder scan pass (picture information and a
// thumbnail per entry, through the standard decoder plug-in), beside
// libvips' thumbnail over the same files in the same run, in-process (what
// vipsthumbnail runs per file) and as the vipsthumbnail tool itself.
//
// The closing lines also print the peak memory each side's pass adds
// (PeakMemory.h); ours keeps the thousand thumbnails in its cache, so
// libvips' side is also measured keeping its own. The folder is made on
// first use under the build tree (bench-data/browse) from a real
// photograph, reduced to 1600x1200 and written at qualities 70 to 95,
// baseline, optimised and progressive.
#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataCache.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Utf.h"

#include "PeakMemory.h"
#include "VipsBench.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kFiles = 1000;
constexpr int kBox = 160;
const char* const kRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";

std::string g_folder;
std::vector<std::string> g_files;

std::string ExecutableFolder()
{
    char path[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string p(path, n > 0 ? size_t(n) : 0);
    return p.substr(0, p.rfind('/'));
}

bool Exists(const std::string& file)
{
    struct stat s;
    return ::stat(file.c_str(), &s) == 0 && s.st_size > 0;
}

int Run(const std::string& command) { return std::system(command.c_str()); }

void MakeFolder()
{
    const std::string data = ExecutableFolder() + "/../bench-data";
    g_folder = data + "/browse";
    Run("mkdir -p '" + g_folder + "'");
    const std::string ppm = data + "/browse-source.ppm";
    for (int i = 0; i < kFiles; ++i)
    {
        const int quality = 70 + i % 26;
        const char* kind = i % 3 == 0 ? "" : i % 3 == 1 ? "-optimize" : "-progressive";
        char name[64];
        std::snprintf(name, sizeof name, "/photo-%04d-q%d%s.jpg", i, quality, kind);
        const std::string file = g_folder + name;
        if (!Exists(file))
        {
            if (!Exists(ppm) &&
                Run("dcraw_emu -w -Z - '" + std::string(kRaw) + "' | /usr/bin/convert - -resize 1600x1200 '" + ppm +
                    "'") != 0)
            {
                std::fprintf(stderr, "cannot develop %s (libraw-bin, rawtran-doc, imagemagick)\n", kRaw);
                std::exit(1);
            }
            if (Run("cjpeg -quality " + std::to_string(quality) + " " + kind + " '" + ppm + "' > '" + file + "'") != 0)
            {
                std::fprintf(stderr, "cjpeg failed for %s\n", file.c_str());
                std::exit(1);
            }
        }
        g_files.push_back(file);
    }
}

// The data manager and the browse-and-scan manager of our side.
struct Browser
{
    CDataManager dm{u"", 0};
    std::unique_ptr<CBrowseAndScanManager> manager;
    CScanParam scan;
    Browser()
    {
        dm.Initialize();
        manager = std::make_unique<CBrowseAndScanManager>(&dm);
        scan.wantThumbnails = 1;
        scan.thumbWidth = kBox;
        scan.thumbHeight = kBox;
        scan.thumbMaxSize = kBox;
    }
    // The folder listed and scanned to thumbnails into a new cache; false
    // unless every picture got its thumbnail.
    bool Pass()
    {
        const std::u16string folder = win32::Utf8ToUtf16(g_folder);
        CDataCache cache;
        scan.thumbnailCache = &cache;
        CDirRefTable entries;
        BrowseFolderNow(dm.GetDirEntry(folder.c_str()), entries, nullptr, 0, 0, 0, 1, 0, 0, 1);
        manager->ScanNow(&scan, nullptr, entries, 0, 0, nullptr);
        return entries.GetCount() == kFiles && cache.GetCount() == kFiles;
    }
};

void BM_BrowseAndScan(benchmark::State& state)
{
    Browser browser;
    for (auto _ : state)
        if (!browser.Pass())
        {
            state.SkipWithError("not every picture got its thumbnail");
            return;
        }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

// libvips' thumbnail of every file of the folder, read each time as our
// side reads it.
bool VipsPass()
{
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(g_folder))
        files.push_back(e.path().string());
    for (const std::string& file : files)
    {
        VipsImage* out = nullptr;
        if (vips_thumbnail(file.c_str(), &out, kBox, nullptr) != 0)
            vipsbench::Fail("vips_thumbnail");
        vipsbench::Materialise(out);
    }
    return true;
}

// The same, each thumbnail kept in memory until the pass ends, as the data
// cache keeps ours for the list to paint (a 24-bit 160x120 picture each).
bool VipsKeptPass()
{
    std::vector<void*> kept;
    for (const auto& e : std::filesystem::directory_iterator(g_folder))
    {
        VipsImage* out = nullptr;
        if (vips_thumbnail(e.path().c_str(), &out, kBox, nullptr) != 0)
            vipsbench::Fail("vips_thumbnail");
        size_t size = 0;
        void* memory = vips_image_write_to_memory(out, &size);
        g_object_unref(out);
        if (!memory)
            vipsbench::Fail("write to memory");
        kept.push_back(memory);
    }
    const bool all = kept.size() == size_t(kFiles);
    for (void* memory : kept)
        g_free(memory);
    return all;
}

void BM_VipsThumbnail(benchmark::State& state)
{
    for (auto _ : state)
        VipsPass();
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_VipsThumbnailTool(benchmark::State& state)
{
    const std::string out = g_folder + "-vipsthumbnail";
    Run("mkdir -p '" + out + "'");
    const std::string command = "vipsthumbnail --vips-concurrency=1 -s " + std::to_string(kBox) + " -o '" + out +
                                "/%s.jpg' '" + g_folder + "'/*.jpg";
    for (auto _ : state)
        if (Run(command) != 0)
        {
            state.SkipWithError("vipsthumbnail failed");
            return;
        }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
} // namespace

BENCHMARK(BM_BrowseAndScan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_VipsThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_VipsThumbnailTool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

int main(int argc, char** argv)
{
    if (VIPS_INIT(argv[0]))
        vipsbench::Fail("VIPS_INIT");
    // One picture at a time on both sides, as the scan thread works.
    vips_concurrency_set(1);
    vips_cache_set_max(0);
    ThreadLib::Init(0);
    CreateDIBFactory();
    CPlugInManager& plugIns = GetPlugInManager();
    plugIns.SetProgramFolder(win32::Utf8ToUtf16(ExecutableFolder()).c_str());
    PlugInHostInfo info;
    info.productName = u"Lumio";
    info.silent = 1;
    plugIns.Initialize(info);
    plugIns.ScanPlugIns(PLUGIN_ALL_KINDS);
    MakeFolder();
    // A copy started for the peak memory of one side runs it and ends.
    const std::vector<benchpeak::Side> sides{
        {"ours", [] { return Browser().Pass(); }}, {"libvips", VipsPass}, {"libvips-kept", VipsKeptPass}};
    if (const std::string side = benchpeak::TakeSideFlag(argc, argv); !side.empty())
        return benchpeak::RunSide(side, sides);

    // The sides take turns, so that other load on the machine falls on all of them.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    vipsbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("BM_BrowseAndScan");
    const double vips = reporter.Time("BM_VipsThumbnail");
    const double tool = reporter.Time("BM_VipsThumbnailTool");
    std::printf("\n%d JPEGs of 1600x1200 to %d-pixel thumbnails, one at a time\n", kFiles, kBox);
    if (ours > 0)
        std::printf("browse and scan: %.1f pictures per second\n", kFiles / (ours / 1000.0));
    if (ours > 0 && vips > 0)
        std::printf("ratio ours / libvips thumbnail (what vipsthumbnail runs): %.3f\n", ours / vips);
    if (ours > 0 && tool > 0)
        std::printf("ratio ours / vipsthumbnail tool: %.3f\n", ours / tool);
    const std::string out = g_folder + "-vipsthumbnail";
    Run("mkdir -p '" + out + "'");
    benchpeak::Tool vipsthumbnail{
        {"vipsthumbnail", "--vips-concurrency=1", "-s", std::to_string(kBox), "-o", out + "/%s.jpg"},
        {"vipsthumbnail", "--vips-version"}};
    vipsthumbnail.command.insert(vipsthumbnail.command.end(), g_files.begin(), g_files.end());
    const auto oursPeak = [] { return benchpeak::SidePeakKiB({}, "ours"); };
    benchpeak::PrintPair("of the browse and scan, ours / vipsthumbnail", 3, oursPeak,
                         [&] { return benchpeak::ToolPeakKiB(vipsthumbnail); }, 1.0);
    benchpeak::PrintPair("of the browse and scan, ours / libvips thumbnail", 3, oursPeak,
                         [] { return benchpeak::SidePeakKiB({}, "libvips"); }, 1.0);
    benchpeak::PrintPair("of the browse and scan, ours / libvips thumbnail keeping its thumbnails", 3, oursPeak,
                         [] { return benchpeak::SidePeakKiB({}, "libvips-kept"); }, 1.0);
    plugIns.Close();
    benchmark::Shutdown();
    vips_shutdown();
    return 0;
}
