// The main program as people start it: the real Lumio12, started offscreen
// with a registry, XDG folders, home and temporary folder of its own, timed
// from its start to what its user waits for:
//   FirstStart   to its first painted window, on an empty home and registry
//                (it makes its catalog)
//   WarmStart    to its first painted window, started once before (its
//                catalog there, its files in the page cache)
//   Folder       a folder of 1,000 camera JPEGs opened from the command line,
//                started once before, until every thumbnail of the list has
//                been painted, the list scrolled to its end page by page
//                (Page Down as soon as the screen's thumbnails all show)
//   Vips         vipsthumbnail making the same 1,000 160-pixel thumbnails
//                (one process over all files, its output on tmpfs)
// Folder and Vips take turns (random interleaving), so that other load on the
// machine falls on both. Each start waits on the program's frame journal
// (inotify), which it writes when its browser window first paints ("browser
// painted") and when a screen of the list shows all its pictures ("browser
// list shown <first> <last> of <rows>"); Page Down goes to the browser
// window as another program's window (RemoteWindows.h). The program is ended
// by a second start with "/kill", as a user's desktop ends it.
//
// The 1,000 files are hard links to the forty camera pictures of the other
// benchmarks (CameraJpegs.h), 25 names each, in bench-data/program-folder.
// The closing lines print the starts' medians, the folder's time over
// vipsthumbnail's (target at most 1.0), and the resident memory of the
// program after each (now and at its peak) beside vipsthumbnail's peak.
#include "CameraJpegs.h"
#include "PeakMemory.h"

#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/UpdateCheck.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/pidfd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFolderFiles = 1000;
constexpr int kThumbnailBox = 160;
// Guards against a hang only: every wait ends on the event it waits for.
constexpr int kHangGuardMs = 600000;

std::string g_build; // the build folder
std::string g_folder; // the 1,000 pictures
std::vector<std::string> g_folderFiles;
std::map<std::string, std::vector<double>> g_samples; // seconds per side
std::map<std::string, std::vector<double>> g_memory;  // MiB: "<side> now", "<side> peak"

[[noreturn]] void Fail(const std::string& why)
{
    std::fprintf(stderr, "bench_program: %s\n", why.c_str());
    std::exit(1);
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The folder of 1,000 names over the forty camera pictures, made once.
void MakeFolder()
{
    const std::vector<std::string> pictures = benchdata::CameraJpegs();
    g_folder = g_build + "/bench-data/program-folder";
    fs::create_directories(g_folder);
    for (int i = 0; i < kFolderFiles; ++i)
    {
        char name[64];
        std::snprintf(name, sizeof name, "/camera-%04d.jpg", i);
        const std::string file = g_folder + name;
        std::error_code e;
        if (!fs::exists(file, e))
            fs::create_hard_link(pictures[size_t(i) % pictures.size()], file, e);
        if (e)
            Fail("cannot link " + file + ": " + e.message());
        g_folderFiles.push_back(file);
    }
}

// One set of the program's own folders, and the program beside its language
// library and plug-ins as an installation holds them.
struct Home
{
    std::string root;
    std::string program;
    std::string journal;

    Home()
    {
        root = g_build + "/bench-data/program-home-" + std::to_string(::getpid()) + "-XXXXXX";
        if (!::mkdtemp(root.data()))
            Fail("mkdtemp");
        for (const char* folder : {"reg", "data", "config", "runtime", "tmp", "home", "files", "program/1033",
                                   "program/PlugIns"})
            fs::create_directories(root + "/" + folder);
        fs::permissions(root + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
        const std::string bin = g_build + "/bin/";
        program = root + "/program/Lumio12";
        fs::create_hard_link(bin + "Lumio12", program);
        for (const auto& file : fs::directory_iterator(bin + "1033"))
            if (file.path().extension() == ".lrs")
                fs::create_hard_link(file.path(), root + "/program/1033/" + file.path().filename().string());
        for (const auto& file : fs::directory_iterator(bin + "PlugIns"))
            if (file.is_regular_file())
                fs::create_hard_link(file.path(), root + "/program/PlugIns/" + file.path().filename().string());
        journal = root + "/journal.txt";
        Use();
        // No update check on the network and no start-up wizard: a user's
        // answered first start.
        SetDword(HKEY_CURRENT_USER, LUMIO_UPDATE_SETTINGS_KEY, LUMIO_UPDATE_AUTO_VALUE, 0);
        SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ShowStartupWizard", 0);
        win32::CloseRegistryHives();
    }
    ~Home()
    {
        std::error_code e;
        fs::remove_all(root, e);
    }
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;

    // This process's environment, which the programs started inherit.
    void Use() const
    {
        win32::CloseRegistryHives();
        ::setenv("LUMIO_REGISTRY_DIR", (root + "/reg").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
        ::setenv("TMPDIR", (root + "/tmp").c_str(), 1);
        ::setenv("HOME", (root + "/home").c_str(), 1);
        ::setenv("LUMIO_FRAME_JOURNAL", journal.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    static void SetDword(HKEY rootKey, const WCHAR* keyPath, const WCHAR* name, DWORD value)
    {
        HKEY key = nullptr;
        if (RegCreateKeyExW(rootKey, keyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
            Fail("cannot write the registry");
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }
};

// A started program: its process, its journal read as it grows.
class Run
{
public:
    Run(const Home& home, const std::vector<std::string>& arguments) : home(home)
    {
        home.Use();
        { std::ofstream(home.journal, std::ios::trunc); }
        watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (watch < 0 || ::inotify_add_watch(watch, home.journal.c_str(), IN_MODIFY) < 0)
            Fail("inotify");
        journal = ::open(home.journal.c_str(), O_RDONLY | O_CLOEXEC);
        pid = Spawn(home, home.program, arguments);
        process = ::pidfd_open(pid, 0);
        if (process < 0)
            Fail("pidfd_open");
    }
    ~Run()
    {
        if (pid > 0)
            End();
        ::close(process);
        ::close(journal);
        ::close(watch);
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // The journal's next complete line; false when the program ended first.
    bool NextLine(std::string& line)
    {
        for (;;)
        {
            const size_t end = pending.find('\n');
            if (end != std::string::npos)
            {
                line = pending.substr(0, end);
                pending.erase(0, end + 1);
                return true;
            }
            char buffer[4096];
            const ssize_t n = ::read(journal, buffer, sizeof buffer);
            if (n > 0)
            {
                pending.append(buffer, size_t(n));
                continue;
            }
            if (ended)
                return false; // and every line it wrote was read
            pollfd waits[2] = {{watch, POLLIN, 0}, {process, POLLIN, 0}};
            if (::poll(waits, 2, kHangGuardMs) <= 0)
                Fail("the program hung");
            ended = waits[1].revents != 0;
            char events[4096];
            while (::read(watch, events, sizeof events) > 0)
            {
            }
        }
    }
    // Waits for a line that starts with `prefix`; false when the program ended.
    bool WaitFor(const std::string& prefix, std::string* found = nullptr)
    {
        std::string line;
        while (NextLine(line))
            if (line.rfind(prefix, 0) == 0)
            {
                if (found)
                    *found = line;
                return true;
            }
        return false;
    }
    // A field of the program's /proc status, in MiB.
    double StatusMiB(const char* field) const
    {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        const std::string key = std::string(field) + ":";
        for (std::string text; std::getline(in, text);)
            if (text.compare(0, key.size(), key) == 0)
                return std::strtol(text.c_str() + key.size(), nullptr, 10) / 1024.0;
        return 0;
    }
    // Ends the program as a second start with "/kill" does.
    void End()
    {
        const pid_t killer = Spawn(home, home.program, {"/kill"});
        Reap(killer);
        Reap(pid);
        pid = -1;
    }

    static pid_t Spawn(const Home& home, const std::string& program, const std::vector<std::string>& arguments)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addchdir_np(&actions, (home.root + "/files").c_str());
        std::vector<std::string> args{program};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t started = -1;
        if (::posix_spawn(&started, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            Fail("cannot start " + program);
        posix_spawn_file_actions_destroy(&actions);
        return started;
    }
    static void Reap(pid_t child)
    {
        int status = 0;
        if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            Fail("the program did not end cleanly");
    }

private:
    const Home& home;
    pid_t pid = -1;
    int process = -1;
    int watch = -1;
    int journal = -1;
    bool ended = false;
    std::string pending;
};

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void Record(benchmark::State& state, const char* side, double seconds, double now, double peak)
{
    state.SetIterationTime(seconds);
    g_samples[side].push_back(seconds);
    g_memory[std::string(side) + " now"].push_back(now);
    g_memory[std::string(side) + " peak"].push_back(peak);
}

void BM_FirstStart(benchmark::State& state)
{
    for (auto _ : state)
    {
        Home home;
        const auto start = Clock::now();
        Run run(home, {});
        if (!run.WaitFor("browser painted"))
            Fail("the browser never painted");
        Record(state, "first start", Seconds(start), run.StatusMiB("VmRSS"), run.StatusMiB("VmHWM"));
    }
}

void BM_WarmStart(benchmark::State& state)
{
    Home home;
    {
        Run first(home, {});
        if (!first.WaitFor("browser painted"))
            Fail("the browser never painted");
    }
    for (auto _ : state)
    {
        const auto start = Clock::now();
        Run run(home, {});
        if (!run.WaitFor("browser painted"))
            Fail("the browser never painted");
        Record(state, "warm start", Seconds(start), run.StatusMiB("VmRSS"), run.StatusMiB("VmHWM"));
    }
}

void BM_Folder(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Started once before (its catalog made), no thumbnail of the folder yet.
        Home home;
        {
            Run first(home, {});
            if (!first.WaitFor("browser painted"))
                Fail("the browser never painted");
        }
        const auto start = Clock::now();
        Run run(home, {g_folder});
        HWND browser = nullptr;
        std::string line;
        int pages = 0;
        for (;;)
        {
            if (!run.WaitFor("browser list shown ", &line))
                Fail("the list never showed all its thumbnails");
            int first = 0, last = 0, rows = 0;
            if (std::sscanf(line.c_str(), "browser list shown %d %d of %d", &first, &last, &rows) != 3)
                Fail("journal line: " + line);
            if (rows < kFolderFiles)
                continue; // the folder still being listed
            ++pages;
            if (last >= rows - 1)
                break;
            if (!browser && !(browser = FindWindowW(LUMIO_BROWSER_CLASS, nullptr)))
                Fail("no browser window");
            PostMessageW(browser, WM_KEYDOWN, VK_NEXT, 0);
        }
        Record(state, "folder", Seconds(start), run.StatusMiB("VmRSS"), run.StatusMiB("VmHWM"));
        state.counters["pages"] = pages;
    }
}

void BM_Vips(benchmark::State& state)
{
    for (auto _ : state)
    {
        const std::string out = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                "/lumio-bench-program-" + std::to_string(::getpid());
        fs::create_directories(out);
        std::vector<std::string> args{"vipsthumbnail", "-s", std::to_string(kThumbnailBox), "-o", out + "/%s.jpg"};
        args.insert(args.end(), g_folderFiles.begin(), g_folderFiles.end());
        // Its own peak, from /usr/bin/time, which starts it (a tool started
        // from here would be charged this program's high-water mark); the
        // time's own start adds about a millisecond to the minute timed.
        const auto start = Clock::now();
        const long peakKiB = benchpeak::ToolOwnPeakKiB(args);
        if (peakKiB < 0)
            Fail("vipsthumbnail failed (libvips-tools, /usr/bin/time)");
        const double seconds = Seconds(start);
        size_t made = 0;
        for (const auto& e : fs::directory_iterator(out))
            made += e.is_regular_file();
        std::error_code e;
        fs::remove_all(out, e);
        if (made != size_t(kFolderFiles))
            Fail("vipsthumbnail made " + std::to_string(made) + " thumbnails");
        Record(state, "vipsthumbnail", seconds, 0, peakKiB / 1024.0);
    }
}

BENCHMARK(BM_FirstStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_WarmStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(1);
// A folder pass takes about a minute on either side: one pair a run unless
// --benchmark_repetitions asks for more.
BENCHMARK(BM_Folder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Vips)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
} // namespace

int main(int argc, char** argv)
{
    g_build = benchdata::ExecutableFolder() + "/..";
    MakeFolder();
    // The harness's own process is offscreen too (it finds the program's window).
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    win::test::InitGui();
    benchmark::RunSpecifiedBenchmarks();
    const double first = Median(g_samples["first start"]), warm = Median(g_samples["warm start"]);
    const double folder = Median(g_samples["folder"]), vips = Median(g_samples["vipsthumbnail"]);
    std::printf("\n(a) start to the first painted window: first start %.3f s, warm %.3f s (medians of %zu and %zu; "
                "guide at most 0.5 s warm)\n",
                first, warm, g_samples["first start"].size(), g_samples["warm start"].size());
    if (folder > 0 && vips > 0)
        std::printf("(b) %d camera JPEGs until every thumbnail painted, page by page: %.2f s; vipsthumbnail %.2f s; "
                    "ratio %.3f (target at most 1.0; medians of %zu)\n",
                    kFolderFiles, folder, vips, folder / vips, g_samples["folder"].size());
    std::printf("(c) resident memory (medians, MiB, now / peak):");
    for (const char* side : {"first start", "warm start", "folder"})
        std::printf(" %s %.0f / %.0f;", side, Median(g_memory[std::string(side) + " now"]),
                    Median(g_memory[std::string(side) + " peak"]));
    std::printf(" vipsthumbnail peak %.0f", Median(g_memory["vipsthumbnail peak"]));
    if (Median(g_memory["vipsthumbnail peak"]) > 0)
        std::printf(" (folder peak / vipsthumbnail peak %.2f)",
                    Median(g_memory["folder peak"]) / Median(g_memory["vipsthumbnail peak"]));
    std::printf("\n");
    benchmark::Shutdown();
    return 0;
}
