// The phone copy engine copying a phone folder of forty camera JPEGs
// (bench/CameraJpegs.h) in ten folders into a new destination (listing,
// the seen-files database recorded and committed, every file copied on the
// engine's thread), beside `cp -rp` of the same folder in the same run.
// Rounds alternate which side goes first; the median of the rounds' ratios
// is printed with its target.
#include "Common/items/DataManager.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/acquire/MobilePhoneSync.h"

#include "CameraJpegs.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
constexpr int kFolders = 10;
constexpr int kRounds = 9;

// Builds the source tree on the first call and returns the same path afterwards. main calls it
// before the benchmarks, so neither the copying nor the registry setting falls into a measured
// round.
const std::string& Base()
{
    static std::string base = [] {
        // mkdtemp writes the final name into this array, so it must be writable. It is static
        // because the exit handler still reads it after this function has returned.
        static char pattern[] = "/tmp/lumio-bench-phone-XXXXXX";
        if (!::mkdtemp(pattern))
            std::exit(1);
        std::atexit([] { std::system((std::string("rm -rf '") + pattern + "'").c_str()); });
        const std::vector<std::string> jpegs = benchdata::CameraJpegs();
        for (size_t i = 0; i < jpegs.size(); ++i)
        {
            // The files are dealt out in turn: file 0 goes to 100PHOTO, file 13 to 103PHOTO, so
            // forty files make four in each folder.
            const std::string folder = std::string(pattern) + "/phone/DCIM/" + std::to_string(100 + i % kFolders) + "PHOTO";
            fs::create_directories(folder);
            fs::copy_file(jpegs[i], folder + "/" + fs::path(jpegs[i]).filename().string());
        }
        ::setenv("LUMIO_REGISTRY_DIR", (std::string(pattern) + "/registry").c_str(), 1);
        fs::create_directories(std::string(pattern) + "/registry");
        return std::string(pattern);
    }();
    return base;
}

int g_round = 0;
// The counter rises with each call, so no run finds files left by an earlier one.
std::string NextTarget()
{
    const std::string target = Base() + "/out" + std::to_string(++g_round);
    fs::create_directories(target);
    return target;
}

// One run as the wizard makes it: every file copied (copy-all, as after a
// change of folders), the engine destroyed (commit, settings saved).
bool EngineOnce(CDataManager& dm, const std::string& target)
{
    // These three are declared before the engine and so outlive it; the callback holds references
    // to them.
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    CMobilePhoneSyncOptions options;
    options.productKey = u"Software\\Vor Systems\\Lumio\\120";
    options.dataManager = &dm;
    options.post = [&](HWND, UINT message, WPARAM, LPARAM lParam) {
        // The message carries a heap-allocated pointer object that the receiver owns, so it is
        // deleted here. Any other message is taken as the end of the copy.
        if (message == kPhoneFileCopiedMessage)
            delete reinterpret_cast<DirEntryRefCountPtr*>(lParam);
        else
        {
            // The flag changes under the mutex, so the waiting thread cannot miss it between
            // testing the flag and going to sleep.
            std::lock_guard<std::mutex> guard(lock);
            done = true;
            ended.notify_all();
        }
    };
    int copied = 0;
    {
        // The inner scope destroys the engine before the function returns, so the caller's clock
        // includes that work. The guard below is declared later and goes first, leaving the mutex
        // free while the engine is destroyed. The count is read out beforehand.
        CMobilePhoneSync engine(options);
        engine.sourceFolder = win32::Utf8ToUtf16(Base() + "/phone");
        engine.destinationFolder = win32::Utf8ToUtf16(target);
        engine.copyAll = true;
        engine.PrepareDestination(false);
        engine.ListAll();
        engine.Start(nullptr);
        std::unique_lock<std::mutex> guard(lock);
        // The predicate covers an end message that came before this wait, as well as spurious
        // wake-ups.
        ended.wait(guard, [&] { return done; });
        copied = engine.GetCopiedCount();
    }
    return copied == benchdata::kCameraJpegs;
}

bool CpOnce(const std::string& target)
{
    // The trailing "/." copies the contents of phone into the target, so that no extra phone level
    // appears there.
    return std::system(("cp -rp '" + Base() + "/phone/.' '" + target + "'").c_str()) == 0;
}

std::vector<double> g_ratios;

void Interleaved(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    // Made once, outside the timed parts, and shared by the engine runs of all rounds.
    CDataManager dm{u"", 0};
    dm.Initialize();
    for (auto _ : state)
    {
        g_ratios.clear();
        double total = 0;
        for (int round = 0; round < kRounds; ++round)
        {
            double ours = 0, theirs = 0;
            bool ok = true;
            // Only the copy lies between the two clock readings. The target is made and pending
            // writes are flushed beforehand, so one side does not pay for the other's disk
            // traffic, and the removal comes afterwards.
            const auto engine = [&] {
                const std::string target = NextTarget();
                ::sync();
                const auto start = Clock::now();
                // The copy stands on the left of the && so that it runs even when the other side
                // has already failed; the earlier failure is still kept in ok.
                ok = EngineOnce(dm, target) && ok;
                ours = std::chrono::duration<double>(Clock::now() - start).count();
                fs::remove_all(target);
            };
            const auto cp = [&] {
                const std::string target = NextTarget();
                ::sync();
                const auto start = Clock::now();
                ok = CpOnce(target) && ok;
                theirs = std::chrono::duration<double>(Clock::now() - start).count();
                fs::remove_all(target);
            };
            // Even rounds start with the engine: of nine rounds, five start with it and four with
            // cp.
            if (round % 2 == 0)
                engine(), cp();
            else
                cp(), engine();
            if (!ok)
                state.SkipWithError("a copy failed");
            g_ratios.push_back(ours / theirs);
            total += ours + theirs;
        }
        // The reported time is the sum of both sides over all rounds, in seconds; the comparison
        // itself is in g_ratios.
        state.SetIterationTime(total);
    }
}

// One iteration already holds all the rounds; without the fixed count the library would choose its
// own.
BENCHMARK(Interleaved)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
} // namespace

int main(int argc, char** argv)
{
    Base();
    benchmark::Initialize(&argc, argv);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!g_ratios.empty())
    {
        std::vector<double> sorted = g_ratios;
        // With nine rounds the median is element 4 of the sorted copy; front and back are the
        // extremes.
        std::sort(sorted.begin(), sorted.end());
        std::printf("ratio engine / cp -rp, %zu interleaved rounds: median %.3f (rounds %.2f to %.2f; target at most "
                    "1.3)\n",
                    sorted.size(), sorted[sorted.size() / 2], sorted.front(), sorted.back());
    }
    return 0;
}
