// The category pane's tree over a catalog of 10,000 categories (100 roots of
// 100): the category tree read from the catalog and the pane's control filled
// with its items in an offscreen window, beside `dbf_dump` of the catalog's
// category table (the same rows read and printed by an outside tool), side by
// side in one run. Each side runs in turns with its peer, the order turning
// round by round; the median of the rounds' ratios is printed with its target.
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/CategoryInterface.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/items/DataManagerHost.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/browse/BaseCategoryTreeCtrl.h"
#include "Products/Lumio/browse/CategoryTreeBar.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace categories_bench
{
constexpr int kRoots = 100;
constexpr int kPerRoot = 100; // the root's top category and 99 below it
constexpr int kRounds = 5;

std::string g_catalog;
std::string g_table;

// The catalog, made once: 100 roots, each a top category with 99 children.
bool MakeCatalog()
{
    static char base[] = "/tmp/lumio-bench-categories-XXXXXX";
    if (!::mkdtemp(base))
        return false;
    std::atexit([] { std::system((std::string("rm -rf '") + base + "'").c_str()); });
    g_catalog = std::string(base) + "/catalog";
    CDBConnectionCore core;
    const std::u16string path = win32::Utf8ToUtf16(g_catalog);
    if (core.CreateCatalog(path.c_str(), 0, 0) != DB_OK || core.Connect(path.c_str(), 0) != DB_OK)
        return false;
    CDBCategoryInterface* categories = core.GetCategoryInterface();
    for (int r = 0; r < kRoots; ++r)
    {
        CDBCategoryRootRec root;
        root.NAME = win32::Utf8ToUtf16("Root " + std::to_string(r)).c_str();
        INT64 top = 0;
        if (categories->AddCategoryRoot(&root, &top, /*createTop=*/1) != DB_OK || top == 0)
            return false;
        for (int c = 1; c < kPerRoot; ++c)
        {
            CDBCategoryRec record;
            record.CAT_ROOTID = root.CAT_ROOTID;
            record.NAME = win32::Utf8ToUtf16("Category " + std::to_string(r) + "." + std::to_string(c)).c_str();
            if (categories->AddCategory(top, 0, &record) != DB_OK)
                return false;
        }
    }
    core.Disconnect();
    // The category table: the table file named after categories, not their roots or joins.
    for (const auto& file : std::filesystem::directory_iterator(g_catalog))
    {
        std::string name = file.path().filename().string();
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
        if (lower.size() > 4 && lower.substr(lower.size() - 4) == ".dbf" && lower.find("categ") != std::string::npos &&
            lower.find("root") == std::string::npos && lower.find("join") == std::string::npos)
            g_table = file.path().string();
    }
    return !g_table.empty();
}

bool DumpTable()
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "dbf_dump", table = g_table;
    char* argv[] = {program.data(), table.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "dbf_dump", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return rc == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One pane: the tree read from the catalog and the control filled; false
// when it does not hold every category.
bool FillOnce()
{
    DataManagerHostCallbacks host{};
    host.connectNotifications = [] { return 1; };
    SetDataManagerHostCallbacks(&host);
    bool ok = false;
    {
        CCatalogDataManager dm(CatalogDataManagerOptions{.catalogPath = win32::Utf8ToUtf16(g_catalog).c_str()});
        dm.Initialize();
        CWnd parent;
        if (dm.OpenCatalog() == 1 &&
            parent.CreateEx(0, nullptr, u"pane", WS_POPUP | WS_VISIBLE, 0, 0, 260, 600, nullptr, nullptr))
        {
            std::shared_ptr<CCategoryTree> model(CCategoryTree::Build(&dm));
            CBaseCategoryTreeCtrl tree(
                {.tree = model, .owner = &parent, .flags = CCategoryTreeBar::kPaneFlags});
            if (model && tree.CreateTree(&parent, CRect(0, 0, 260, 600), 1))
            {
                tree.Populate();
                int categories = 0;
                for (HTREEITEM root = tree.GetChildItem(tree.GetCategoriesHeading()); root;
                     root = tree.GetNextSiblingItem(root))
                    for (HTREEITEM c = tree.GetChildItem(root); c; c = tree.GetNextSiblingItem(c))
                        ++categories;
                ok = categories == kRoots * (kPerRoot - 1);
                tree.DestroyWindow();
            }
            parent.DestroyWindow();
        }
    }
    win::test::PumpUntilIdle();
    SetDataManagerHostCallbacks(nullptr);
    return ok;
}

std::vector<double> g_ratios;

void FillBesideDbfDump(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    auto seconds = [](auto f) {
        const auto start = Clock::now();
        const bool ok = f();
        return ok ? std::chrono::duration<double>(Clock::now() - start).count() : -1.0;
    };
    for (auto _ : state)
    {
        g_ratios.clear();
        double total = 0;
        for (int round = 0; round < kRounds; ++round)
        {
            double ours = 0, theirs = 0;
            if (round % 2 == 0)
                ours = seconds(FillOnce), theirs = seconds(DumpTable);
            else
                theirs = seconds(DumpTable), ours = seconds(FillOnce);
            if (ours <= 0 || theirs <= 0)
            {
                state.SkipWithError("a fill or the dump failed");
                return;
            }
            std::printf("round %d: pane filled %.1f ms, dbf_dump %.1f ms\n", round, ours * 1e3, theirs * 1e3);
            g_ratios.push_back(ours / theirs);
            total += ours + theirs;
        }
        state.SetIterationTime(total);
    }
}

BENCHMARK(FillBesideDbfDump)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
} // namespace categories_bench

int main(int argc, char** argv)
{
    using namespace categories_bench;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ThreadLib::Init(0);
    win::test::InitGui();
    if (!MakeCatalog())
    {
        std::fprintf(stderr, "cannot make the catalog of %d categories\n", kRoots * kPerRoot);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!g_ratios.empty())
    {
        std::vector<double> sorted = g_ratios;
        std::sort(sorted.begin(), sorted.end());
        std::printf("ratio pane filled with %d categories / dbf_dump of %s, %zu interleaved rounds: median %.2f "
                    "(rounds %.2f to %.2f; target at most 3.0)\n",
                    kRoots * kPerRoot, std::filesystem::path(g_table).filename().c_str(), sorted.size(),
                    sorted[sorted.size() / 2], sorted.front(), sorted.back());
    }
    return 0;
}
