// The folder pane's tree over a folder of 10,000 sub-folders (every tenth
// with sub-folders of its own), expanded in an offscreen window: until every
// child item is in, beside `find DIR -maxdepth 1 -type d`, and until every
// child check has settled, beside `find DIR -mindepth 1 -maxdepth 2 -type d`
// (the child checks look one level further down), side by side in one run.
// Each side runs in turns with its peer, the order turning round by round;
// the median of the rounds' ratios (of all repetitions) is printed with the
// lowest and highest and the target.
#include "Common/foundation/ThreadLib.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/MessageWait.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/browse/FolderTree.h"
#include "Products/Lumio/browse/FolderTreeCtrl.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace foldertree_bench
{
constexpr int kFolders = 10000;
constexpr int kWithChildrenEvery = 10;

const std::string& Folder()
{
    static std::string folder = [] {
        static char base[] = "/tmp/lumio-bench-foldertree-XXXXXX";
        if (!::mkdtemp(base))
            std::exit(1);
        std::atexit([] { std::system((std::string("rm -rf '") + base + "'").c_str()); });
        std::string dir = std::string(base) + "/many";
        ::mkdir(dir.c_str(), 0755);
        for (int i = 0; i < kFolders; ++i)
        {
            const std::string sub = dir + "/Folder " + std::to_string(i);
            ::mkdir(sub.c_str(), 0755);
            if (i % kWithChildrenEvery == 0)
                ::mkdir((sub + "/inner").c_str(), 0755);
        }
        return dir;
    }();
    return folder;
}

bool FindOnce(const std::vector<std::string>& args)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "find", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return rc == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool FindChildren() { return FindOnce({"find", Folder(), "-maxdepth", "1", "-type", "d"}); }
bool FindGrandchildren() { return FindOnce({"find", Folder(), "-mindepth", "1", "-maxdepth", "2", "-type", "d"}); }

// Dispatches this thread's messages until `done`, asked after each one (the
// harness's PumpUntil asks only once the queue is idle, which a tree still
// hearing its child checks seldom is); then the window paints what came in.
// False when `limitMs` passed first.
bool PumpUntilSeen(HWND window, const std::function<bool()>& done, DWORD limitMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        else
            MsgWaitForMultipleObjects(0, nullptr, FALSE, /*milliseconds=*/50, QS_ALLINPUT);
    }
    UpdateWindow(window);
    return true;
}

// One expansion in a fresh pane: the seconds until every child item is in
// and until every child check has settled; false when incomplete.
bool ExpandOnce(double& itemsIn, double& checksSettled)
{
    using Clock = std::chrono::steady_clock;
    CDataManager dm{u"", 0};
    dm.Initialize();
    CWnd parent;
    if (!parent.CreateEx(0, nullptr, u"pane", WS_POPUP | WS_VISIBLE, 0, 0, 300, 600, nullptr, nullptr))
        return false;
    const std::string root = Folder().substr(0, Folder().find_last_of('/'));
    CFolderTree::Options o;
    o.root = dm.GetDirEntry(win32::Utf8ToUtf16(root).c_str());
    o.dataManager = &dm;
    o.probeOption = 1;
    auto model = std::make_unique<CFolderTree>(o);
    CBaseFolderTreeCtrl::Options c;
    c.model = model.get();
    c.owner = &parent;
    auto tree = std::make_unique<CBaseFolderTreeCtrl>(c);
    bool ok = tree->CreateTree(&parent, CRect(0, 0, 300, 600), 1) &&
              win::test::PumpUntil([&] { return tree->GetRootItem() != nullptr; }, 60000);
    HTREEITEM many = ok ? tree->GetRootItem() : nullptr;
    const auto start = Clock::now();
    if (ok)
    {
        tree->Expand(many, TVE_EXPAND);
        // The control holds the root folder's item and one per child.
        ok = PumpUntilSeen(
            tree->GetSafeHwnd(), [&] { return static_cast<int>(tree->GetCount()) == kFolders + 1; }, 600000);
    }
    itemsIn = std::chrono::duration<double>(Clock::now() - start).count();
    if (ok)
        model->WaitForChildChecks();
    checksSettled = std::chrono::duration<double>(Clock::now() - start).count();
    tree->DestroyWindow();
    tree.reset();
    model.reset();
    parent.DestroyWindow();
    win::test::PumpUntilIdle();
    return ok;
}

constexpr int kRounds = 5;
std::vector<double> g_itemRatios, g_checkRatios;

void ExpandBesideFind(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    auto seconds = [](auto f) {
        const auto start = Clock::now();
        const bool ok = f();
        return ok ? std::chrono::duration<double>(Clock::now() - start).count() : -1.0;
    };
    // The rounds of every repetition (--benchmark_repetitions) count alike.
    for (auto _ : state)
    {
        double total = 0;
        for (int round = 0; round < kRounds; ++round)
        {
            double items = 0, checks = 0, children = 0, grandchildren = 0;
            bool ok = true;
            const auto ours = [&] { ok = ExpandOnce(items, checks) && ok; };
            const auto theirs = [&] {
                children = seconds(FindChildren);
                grandchildren = seconds(FindGrandchildren);
            };
            if (round % 2 == 0)
                ours(), theirs();
            else
                theirs(), ours();
            if (!ok || children <= 0 || grandchildren <= 0)
            {
                state.SkipWithError("an expansion or find failed");
                return;
            }
            g_itemRatios.push_back(items / children);
            g_checkRatios.push_back(checks / grandchildren);
            total += checks + children + grandchildren;
        }
        state.SetIterationTime(total);
    }
}

BENCHMARK(ExpandBesideFind)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void PrintMedian(const char* what, std::vector<double> ratios)
{
    if (ratios.empty())
        return;
    std::sort(ratios.begin(), ratios.end());
    std::printf("ratio %s, %zu interleaved rounds: median %.2f (rounds %.2f to %.2f; target at most 2.0)\n", what,
                ratios.size(), ratios[ratios.size() / 2], ratios.front(), ratios.back());
}
} // namespace foldertree_bench

int main(int argc, char** argv)
{
    using namespace foldertree_bench;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ThreadLib::Init(0);
    win::test::InitGui();
    Folder();
    benchmark::Initialize(&argc, argv);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintMedian("child items in / find -maxdepth 1", g_itemRatios);
    PrintMedian("child checks settled / find -mindepth 1 -maxdepth 2", g_checkRatios);
    return 0;
}
