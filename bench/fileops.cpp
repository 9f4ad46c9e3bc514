// Copying 1,000 JPEGs, each with an XMP sidecar and a camera thumbnail
// (".thm"), into a new folder through the file-operation engine (side files
// gathered, each file written under a temporary name, made durable and
// renamed into place), beside `cp -r --preserve=mode,timestamps` of the same
// folder in the same run. The engine is handed the folder's entries as the
// browser's list holds them (listed once, kept). Rounds alternate which side goes first; the median
// of the rounds' ratios is printed with its target.
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Products/Lumio/fileops/FileOperationEngine.h"
#include "Platform/win32/Utf.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
constexpr int kPictures = 1000;

const std::string& Base()
{
    static std::string base = [] {
        static char pattern[] = "/tmp/lumio-bench-fileops-XXXXXX";
        if (!::mkdtemp(pattern))
            std::exit(1);
        std::atexit([] { std::system((std::string("rm -rf '") + pattern + "'").c_str()); });
        const std::string source = std::string(pattern) + "/src";
        fs::create_directories(source);
        if (std::system(("/usr/bin/convert -size 640x480 plasma:fractal -quality 90 '" + source + "/seed.jpg'").c_str()) !=
            0)
            std::exit(1);
        std::ifstream in(source + "/seed.jpg", std::ios::binary);
        const std::string seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fs::remove(source + "/seed.jpg");
        for (int i = 0; i < kPictures; ++i)
        {
            const std::string name = source + "/IMG_" + std::to_string(1000 + i);
            std::ofstream(name + ".jpg", std::ios::binary) << seed << i;
            std::ofstream(name + ".jpg.xmp") << "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><n>" << i << "</n></x:xmpmeta>";
            std::ofstream(name + ".thm", std::ios::binary) << seed.substr(0, 4096);
        }
        return std::string(pattern);
    }();
    return base;
}

int g_round = 0;
std::string NextTarget()
{
    const std::string target = Base() + "/out" + std::to_string(++g_round);
    fs::create_directories(target);
    return target;
}

// The source folder's entries as the browser's list holds them while it
// shows the folder (Copy to Folder hands the engine the list's own
// entries): listed once, before the rounds, and kept.
CDirRefTable& Listed(CDataManager& dm)
{
    static CDirRefTable listed = [&] {
        CDirRefTable table;
        const DirEntryRefCountPtr folder = dm.GetDirEntry(win32::Utf8ToUtf16(Base() + "/src").c_str());
        if (folder.IsNull() || folder->GetFolder().IsNull() ||
            !folder->GetFolder()->GetEntries(folder, &table, 0, TRUE, 0, nullptr, FALSE))
            std::exit(1);
        return table;
    }();
    return listed;
}

// One copy of every picture through the engine; false when it fails.
bool EngineOnce(CDataManager& dm, const std::string& target)
{
    CFileOperation op;
    op.kind = CFileOperation::kCopy;
    // The pictures (their sidecars go with them as side files) and the
    // camera thumbnails, which travel only with raw and movie files: what
    // a selection of every picture and thumbnail of the list gives.
    const CDirRefTable& listed = Listed(dm);
    for (int i = 0; i < listed.GetCount(); ++i)
        if (const CWideString path = listed.GetAt(i)->GetPath(FALSE);
            path.GetText() && !std::u16string(path.GetText()).ends_with(u".xmp"))
            op.AddEntry(listed.GetAt(i));
    const std::u16string path = win32::Utf8ToUtf16(target);
    return fileops::RunFileOperation(&op, &dm, path.c_str(), {}) == CFileOperation::kDone &&
           fs::exists(target + "/IMG_1999.thm") && fs::exists(target + "/IMG_1999.jpg.xmp");
}

bool CpOnce(const std::string& target)
{
    return std::system(("cp -r --preserve=mode,timestamps '" + Base() + "/src/.' '" + target + "'").c_str()) == 0;
}

void Clean(const std::string& target) { fs::remove_all(target); }

// Nine rounds: their median stands against the machine's other load.
constexpr int kRounds = 9;
std::vector<double> g_ratios;

void Interleaved(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    CDataManager dm{u"", 0};
    dm.Initialize();
    if (Listed(dm).GetCount() != 3 * kPictures)
        state.SkipWithError("the source folder did not list");
    for (auto _ : state)
    {
        g_ratios.clear();
        double total = 0;
        for (int round = 0; round < kRounds; ++round)
        {
            double ours = 0, theirs = 0;
            bool ok = true;
            // Each side starts with nothing of the other's waiting to be
            // written back (sync, not timed), so neither pays for the other.
            const auto engine = [&] {
                const std::string target = NextTarget();
                ::sync();
                const auto start = Clock::now();
                ok = EngineOnce(dm, target) && ok;
                ours = std::chrono::duration<double>(Clock::now() - start).count();
                Clean(target);
            };
            const auto cp = [&] {
                const std::string target = NextTarget();
                ::sync();
                const auto start = Clock::now();
                ok = CpOnce(target) && ok;
                theirs = std::chrono::duration<double>(Clock::now() - start).count();
                Clean(target);
            };
            if (round % 2 == 0)
                engine(), cp();
            else
                cp(), engine();
            if (!ok)
                state.SkipWithError("a copy failed");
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
    Base();
    fileops::InstallFileOperationEngine();
    benchmark::Initialize(&argc, argv);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!g_ratios.empty())
    {
        std::vector<double> sorted = g_ratios;
        std::sort(sorted.begin(), sorted.end());
        std::printf("ratio engine / cp -r, %zu interleaved rounds: median %.3f (rounds %.2f to %.2f; target at most "
                    "1.2)\n",
                    sorted.size(), sorted[sorted.size() / 2], sorted.front(), sorted.back());
    }
    return 0;
}
