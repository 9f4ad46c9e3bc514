// Listing a folder of 100,000 empty files into an entry table, beside
// `find DIR -maxdepth 1 -printf '%f %s %T@\n'` on the same folder in the same
// run (both read every name, size and time). Prints the ratio at the end.
#include "Platform/win32/WideString.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Platform/win32/Utf.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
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

void ListIntoEntryTable(benchmark::State& state)
{
    const std::u16string dir = win32::Utf8ToUtf16(Folder());
    CDataManager dm(u"", 0);
    dm.Initialize();
    DirEntryRefCountPtr folder = dm.GetDirEntry(dir.c_str());
    CVirtualFolderPtr f = folder->GetFolder();
    if (f.IsNull())
    {
        state.SkipWithError("no folder object");
        return;
    }
    for (auto _ : state)
    {
        auto* table = new CDirRefTable(kFiles);
        f->GetEntries(folder, table, 0, TRUE, 0, nullptr, FALSE);
        if (table->GetCount() != kFiles)
            state.SkipWithError("incomplete listing");
        state.PauseTiming();
        delete table; // the entries go with their last handle
        state.ResumeTiming();
    }
}

void FindPrintf(benchmark::State& state)
{
    const std::string dir = Folder();
    for (auto _ : state)
    {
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
        if (rc != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("find failed");
    }
}

BENCHMARK(ListIntoEntryTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(3);
BENCHMARK(FindPrintf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(3);

// Keeps the median real time of each benchmark for the closing ratio.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> medians;
};
} // namespace

int main(int argc, char** argv)
{
    Folder();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto ours = reporter.medians.find("ListIntoEntryTable");
    auto peer = reporter.medians.find("FindPrintf");
    if (ours != reporter.medians.end() && peer != reporter.medians.end() && peer->second > 0)
        std::printf("ratio listing / find: %.2f (target at most 1.5)\n", ours->second / peer->second);
    return 0;
}
