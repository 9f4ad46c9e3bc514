// Listing a folder of 100,000 empty files into an entry table, beside
// `find DIR -maxdepth 1 -printf '%f %s %T@\n'` on the same folder in the same
// run (both read every name, size and time). "Interleaved" lists and runs
// find in turns, the order turning round by round, so both sides share the
// machine's load of each moment; the median of its rounds' ratios is the
// figure with the target, printed at the end beside the ratio of the medians.
#include "Platform/win32/WideString.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Platform/win32/Utf.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
constexpr int kFiles = 100000;

const std::string& Folder()
{
    static std::string folder = [] {
        static char base[] = "/tmp/lumio-bench-folders-XXXXXX";
        if (!::mkdtemp(base))
            std::exit(1);
        std::atexit([] { std::system((std::string("rm -rf '") + base + "'").c_str()); });
        std::string dir = std::string(base) + "/many";
        ::mkdir(dir.c_str(), 0755);
        for (int i = 0; i < kFiles; ++i)
        {
            std::string name = dir + "/IMG_" + std::to_string(100000 + i) + ".jpg";
            int fd = ::open(name.c_str(), O_CREAT | O_WRONLY, 0644);
            if (fd < 0)
                std::exit(1);
            ::close(fd);
        }
        return dir;
    }();
    return folder;
}

// The listing's folder entry, made once.
struct Listing
{
    CDataManager dm{u"", 0};
    DirEntryRefCountPtr folder;
    CVirtualFolderPtr object;
    Listing()
    {
        dm.Initialize();
        folder = dm.GetDirEntry(win32::Utf8ToUtf16(Folder()).c_str());
        if (!folder.IsNull())
            object = folder->GetFolder();
    }
};
Listing* g_listing = nullptr;

// One listing into a new table; false when it is incomplete. The table and
// its entries go after the timed part, reported through `done`.
template <class Done> bool ListOnce(Done done)
{
    auto* table = new CDirRefTable(kFiles);
    g_listing->object->GetEntries(g_listing->folder, table, 0, TRUE, 0, nullptr, FALSE);
    const bool whole = table->GetCount() == kFiles;
    done();
    delete table; // the entries go with their last handle
    return whole;
}

// One run of find over the folder; false when it fails.
bool FindOnce()
{
    const std::string dir = Folder();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args{"find", dir, "-maxdepth", "1", "-printf", "%f %s %T@\n"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "find", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return rc == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ListIntoEntryTable(benchmark::State& state)
{
    if (g_listing->object.IsNull())
    {
        state.SkipWithError("no folder object");
        return;
    }
    for (auto _ : state)
    {
        const bool whole = ListOnce([&] { state.PauseTiming(); });
        state.ResumeTiming();
        if (!whole)
            state.SkipWithError("incomplete listing");
    }
}

void FindPrintf(benchmark::State& state)
{
    for (auto _ : state)
        if (!FindOnce())
            state.SkipWithError("find failed");
}

constexpr int kRounds = 9;
std::vector<double> g_roundRatios; // each round's listing / find, real time

void Interleaved(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    for (auto _ : state)
    {
        g_roundRatios.clear();
        double total = 0;
        for (int round = 0; round < kRounds; ++round)
        {
            double ours = 0, theirs = 0;
            bool ok = true;
            const auto list = [&] {
                const auto start = Clock::now();
                ok = ListOnce([&] { ours = std::chrono::duration<double>(Clock::now() - start).count(); }) && ok;
            };
            const auto find = [&] {
                const auto start = Clock::now();
                ok = FindOnce() && ok;
                theirs = std::chrono::duration<double>(Clock::now() - start).count();
            };
            if (round % 2 == 0)
                list(), find();
            else
                find(), list();
            if (!ok)
                state.SkipWithError("a listing or find failed");
            g_roundRatios.push_back(ours / theirs);
            total += ours + theirs;
        }
        state.SetIterationTime(total);
    }
}

BENCHMARK(ListIntoEntryTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(3);
BENCHMARK(FindPrintf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(3);
BENCHMARK(Interleaved)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
} // namespace

int main(int argc, char** argv)
{
    Folder();
    Listing listing;
    g_listing = &listing;
    benchmark::Initialize(&argc, argv);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double ours = reporter.Time("ListIntoEntryTable"), peer = reporter.Time("FindPrintf");
    if (ours > 0 && peer > 0)
        std::printf("ratio listing / find, medians: %.2f\n", ours / peer);
    if (!g_roundRatios.empty())
    {
        std::vector<double> sorted = g_roundRatios;
        std::sort(sorted.begin(), sorted.end());
        std::printf("ratio listing / find, %zu interleaved rounds: median %.3f (rounds %.2f to %.2f; target at most "
                    "0.8)\n",
                    sorted.size(), sorted[sorted.size() / 2], sorted.front(), sorted.back());
    }
    return 0;
}
