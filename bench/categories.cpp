// The category pane's tree over a catalog of 10,000 categories (100 roots of
// 100): the category tree read from the catalog and the pane's control filled
// with its items in an offscreen window, beside `dbf_dump` of the catalog's
// category table (the same rows read and printed by an outside tool); then,
// in the filled pane, the marks of every category and rating refreshed for
// 1,000 listed files (each catalogued and given one category), beside
// `dbf_dump` of the catalog's category-to-file table. Each side runs in turns
// with its peer, the order turning round by round; the median of the rounds'
// ratios is printed with its target.
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/CategoryInterface.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/FolderRootTable.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/TableManager.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Volumes.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/items/DataManagerHost.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/browse/BaseCategoryTreeCtrl.h"
#include "Products/Lumio/browse/CategoryTreeBar.h"
#include "Products/Lumio/browse/CategoryTreeCtrl.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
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

// Builds a throwaway catalog under /tmp, then times the category pane over it against an external
// table dump. main runs the set-up in a fixed order: MakeCatalog fills the catalog and sets the
// paths that MakeFiles, both benchmarks and the dumps read from globals. FillBesideDbfDump then
// opens and tears down a whole pane in every round, while MarksBesideDbfDump opens one MarkedPane
// and times only its refreshes. Both leave one ratio per round in a global vector, which main
// sorts and prints once the benchmarks have finished.
extern char** environ;

namespace categories_bench
{
constexpr int kRoots = 100;
constexpr int kPerRoot = 100; // the root's top category and 99 below it
constexpr int kRounds = 5;
constexpr int kFiles = 1000;
constexpr int kAssetIdLookUp = 1; // FindCatalogAssetID: the catalog's asset of the file

// A folder rather than a single file: the table searches list what is in it.
std::string g_catalog;
std::string g_table;
std::string g_joins; // the category-to-file table
std::string g_pictures;

// The catalog, made once: 100 roots, each a top category with 99 children.
bool MakeCatalog()
{
    // mkdtemp writes the final name over the X's in place, so this must be a writable array. It is
    // static because the exit handler below reads it without capturing it, after this function has
    // returned.
    static char base[] = "/tmp/lumio-bench-categories-XXXXXX";
    if (!::mkdtemp(base))
        return false;
    // Registered as soon as the folder exists, so that a set-up failing further on still removes
    // it when main returns 1.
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
        // The children below are added under this id, so a zero id counts as a failure even when
        // the call reports success.
        if (categories->AddCategoryRoot(&root, &top, /*createTop=*/1) != DB_OK || top == 0)
            return false;
        // Starts at 1 because the top category is already one of the root's hundred: 1 + 99 = 100,
        // and 100 roots make 10,000.
        for (int c = 1; c < kPerRoot; ++c)
        {
            CDBCategoryRec record;
            // Nothing here sets CAT_ROOTID on the root record, so this relies on AddCategoryRoot
            // having written the new root's id into it.
            record.CAT_ROOTID = root.CAT_ROOTID;
            record.NAME = win32::Utf8ToUtf16("Category " + std::to_string(r) + "." + std::to_string(c)).c_str();
            if (categories->AddCategory(top, 0, &record) != DB_OK)
                return false;
        }
    }
    // The volume of the files to come, as the catalog keeps it (by its
    // serial), with their folder: the files are catalogued into it.
    g_pictures = std::string(base) + "/pictures";
    std::filesystem::create_directories(g_pictures);
    WCHAR volume[MAX_PATH] = {};
    if (!GetVolumePathNameW(win32::Utf8ToUtf16(g_pictures).c_str(), volume, MAX_PATH))
        return false;
    std::u16string volumeRoot = volume;
    // Trailing slashes go, so "/mnt/" becomes "/mnt", but a lone "/" stays, since an empty string
    // would no longer name a volume.
    while (volumeRoot.size() > 1 && volumeRoot.back() == u'/')
        volumeRoot.pop_back();
    DWORD serial = 0;
    // The query gets the root with its closing slash put back; "/" already ends in one and is
    // passed as it is.
    if (!GetVolumeInformationW((volumeRoot == u"/" ? volumeRoot : volumeRoot + u"/").c_str(), nullptr, 0, &serial,
                               nullptr, nullptr, nullptr, 0))
        return false;
    WCHAR discId[16] = {};
    // Eight upper-case hexadecimal digits padded with zeros: a serial of 0x1A2B becomes
    // "00001A2B".
    swprintf_s(discId, 16, u"%08X", serial);
    CDBTableManager* tables = core.GetTableManager();
    CDBFolderRootRec rootRecord;
    rootRecord.NAME = volumeRoot.c_str();
    rootRecord.SYS_PATH = volumeRoot.c_str();
    rootRecord.ROOT_TYPE = u"Local";
    rootRecord.DISC_ID = discId;
    INT64 rootFolder = 0, folder = 0;
    int made = 0;
    // The folder's path below the volume, without a leading slash. On "/" one character is cut, so
    // "/tmp/x/pictures" gives "tmp/x/pictures"; on "/tmp" five are cut, the slash included, which
    // gives "x/pictures".
    const std::u16string relative = win32::Utf8ToUtf16(g_pictures).substr(volumeRoot == u"/" ? 1 : volumeRoot.size() + 1);
    // The root has to be added first, because the folder call takes its FOLD_RT_ID from the same
    // record. The || keeps the second call from running when the first fails.
    if (tables->GetFolderRootTable()->AddRootWithFolder(tables->GetFolderTable(), &rootRecord, &rootFolder) != DB_OK ||
        tables->GetFolderTable()->GetFolderByPath(rootRecord.FOLD_RT_ID, relative.c_str(), 1, 0, made, folder,
                                                  tables->GetAssetTable()) != DB_OK)
        return false;
    core.Disconnect();
    // The category table: the table file named after categories, not their roots or joins.
    for (const auto& file : std::filesystem::directory_iterator(g_catalog))
    {
        std::string name = file.path().filename().string();
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
        // The length test comes first so that the subtraction in substr cannot wrap round on a
        // short name. Matching is done on the lower-case copy, while the path kept for the dump
        // has its real spelling.
        if (lower.size() > 4 && lower.substr(lower.size() - 4) == ".dbf" && lower.find("categ") != std::string::npos &&
            lower.find("root") == std::string::npos && lower.find("join") == std::string::npos)
            g_table = file.path().string();
    }
    return !g_table.empty();
}

// The 1,000 files beside the catalog, each given one of the categories in
// turn (which catalogues it); the category-to-file table found afterwards.
bool MakeFiles()
{
    // The callbacks are handed over by address and live on this stack frame, so they must be
    // withdrawn before the function returns.
    DataManagerHostCallbacks host{};
    host.connectNotifications = [] { return 1; };
    SetDataManagerHostCallbacks(&host);
    int joined = 0;
    {
        // The inner block ends the tree and then the data manager while the callbacks are still in
        // place; the tree goes first because it is declared later.
        CCatalogDataManager dm(CatalogDataManagerOptions{.catalogPath = win32::Utf8ToUtf16(g_catalog).c_str()});
        dm.Initialize();
        std::unique_ptr<CCategoryTree> model = dm.OpenCatalog() == 1 ? CCategoryTree::Build(&dm) : nullptr;
        std::vector<INT64> categories;
        // Collects the ids found one level below the roots and passes over nodes that carry no
        // category. Without a model the list stays empty, no file is made and the count at the end
        // reports the failure.
        if (model)
            for (CCategoryTree::CCategoryTreeNode* root = model->GetRootNode()->FirstChild(); root;
                 root = root->NextSibling())
                for (CCategoryTree::CCategoryTreeNode* c = root->FirstChild(); c; c = c->NextSibling())
                    if (c->GetCategory())
                        categories.push_back(c->GetCategory()->GetID());
        for (int i = 0; i < kFiles && !categories.empty(); ++i)
        {
            char name[32];
            std::snprintf(name, sizeof name, "/f%04d.jpg", i);
            const std::string path = g_pictures + name;
            // The file is only created, with no content: it has to exist to be catalogued, and no
            // picture is ever decoded here.
            std::FILE* file = std::fopen(path.c_str(), "wb");
            if (!file)
                break;
            std::fclose(file);
            DirEntryRefCountPtr entry = dm.GetDirEntry(win32::Utf8ToUtf16(path).c_str());
            // Stepping by 7 spreads the files over the roots: file 0 gets index 0, file 1 index 7,
            // file 999 index 6,993. That is below the 9,900 categories under the roots, so the
            // remainder never wraps and every file has a category of its own, which
            // MarkedPane::Refresh counts on. The asset lookup then confirms that the file really
            // was catalogued.
            if (entry.IsNull() || !dm.SetEntryCategory(entry, categories[size_t(i) * 7 % categories.size()], TRUE) ||
                dm.FindCatalogAssetID(entry, kAssetIdLookUp) <= 0)
                break;
            ++joined;
        }
    }
    // Messages left over from the closed data manager are handled before the callbacks go away.
    win::test::PumpUntilIdle();
    SetDataManagerHostCallbacks(nullptr);
    for (const auto& file : std::filesystem::directory_iterator(g_catalog))
    {
        std::string lower = file.path().filename().string();
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
        // All three parts of the name are required, so that the join between categories and files
        // is not taken for some other join table.
        if (lower.size() > 4 && lower.substr(lower.size() - 4) == ".dbf" && lower.find("join") != std::string::npos &&
            lower.find("cat") != std::string::npos && lower.find("asset") != std::string::npos)
            g_joins = file.path().string();
    }
    if (joined != kFiles || g_joins.empty())
        std::fprintf(stderr, "%d of %d files catalogued and given a category; join table '%s'\n", joined, kFiles,
                     g_joins.c_str());
    return joined == kFiles && !g_joins.empty();
}

// Runs the tool to its end and returns true only for a normal exit with code 0. The measured time
// therefore includes starting the process, reading the table and formatting it, but not a
// terminal's drawing, as the output goes to /dev/null.
bool DumpTable(const std::string& which)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Local copies, because argv wants writable character pointers; they outlive the spawn call
    // that reads them.
    std::string program = "dbf_dump", table = which;
    char* argv[] = {program.data(), table.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "dbf_dump", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order of the tests matters: pid is valid only when the spawn returned 0, and status only
    // once waitpid has returned that pid.
    return rc == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One pane: the tree read from the catalog and the control filled; false
// when it does not hold every category.
bool FillOnce()
{
    // The caller times this whole function, so opening the catalog, making the windows, checking
    // the count and closing everything are all part of the pane's figure.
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
                // Only items below the root items are counted, hence 100 * 99 = 9,900 and not
                // 10,000: the top categories do not appear among them.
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

// Each benchmark empties its own vector when it starts, and main reads both after the run.
std::vector<double> g_ratios, g_markRatios;

// The filled pane over the catalog, its 1,000 files the browser's selection.
struct MarkedPane
{
    // A member rather than a local of Open, since its address stays registered until the
    // destructor withdraws it.
    DataManagerHostCallbacks host{};
    std::unique_ptr<CCatalogDataManager> dm;
    CWnd parent;
    std::shared_ptr<CCategoryTree> model;
    std::unique_ptr<browse::CCategoryTreeCtrl> tree;
    CDirRefTable files;
    // May stop half-way and return false; the destructor copes with whatever had been made by
    // then.
    bool Open()
    {
        host.connectNotifications = [] { return 1; };
        SetDataManagerHostCallbacks(&host);
        dm = std::make_unique<CCatalogDataManager>(
            CatalogDataManagerOptions{.catalogPath = win32::Utf8ToUtf16(g_catalog).c_str()});
        dm->Initialize();
        if (dm->OpenCatalog() != 1 ||
            !parent.CreateEx(0, nullptr, u"pane", WS_POPUP | WS_VISIBLE, 0, 0, 260, 600, nullptr, nullptr))
            return false;
        model = std::shared_ptr<CCategoryTree>(CCategoryTree::Build(dm.get()));
        if (!model)
            return false;
        for (int i = 0; i < kFiles; ++i)
        {
            char name[32];
            // The names must match those made by MakeFiles, or the entries would not be the
            // catalogued files.
            std::snprintf(name, sizeof name, "/f%04d.jpg", i);
            DirEntryRefCountPtr entry = dm->GetDirEntry(win32::Utf8ToUtf16(g_pictures + name).c_str());
            if (entry.IsNull())
                return false;
            files.Add(entry);
        }
        // The callback holds this object's address and returns a copy of the table at each call,
        // so the pane must stay where it is while the tree exists.
        tree = std::make_unique<browse::CCategoryTreeCtrl>(browse::CCategoryTreeCtrl::Options{
            .base = {.tree = model, .owner = &parent, .flags = CCategoryTreeBar::kPaneFlags},
            .currentFiles = [this](int) { return files; }});
        if (!tree->CreateTree(&parent, CRect(0, 0, 260, 600), 1))
            return false;
        tree->Populate();
        return true;
    }
    // The marks for the files read again; false unless each of the 1,000
    // files' categories shows as some of them.
    bool Refresh()
    {
        tree->RefreshAssignmentMarks(/*focusedFiles=*/false);
        int marked = 0;
        // Taken after the refresh and held for the count alone. A std::mutex cannot be locked
        // twice by one thread, so nothing called below may lock the model again.
        std::lock_guard<std::mutex> held(model->GetLock());
        for (CCategoryTree::CCategoryTreeNode* root = model->GetRootNode()->FirstChild(); root;
             root = root->NextSibling())
            for (CCategoryTree::CCategoryTreeNode* c = root->FirstChild(); c; c = c->NextSibling())
                if (tree->GetItemValue(c) > 0)
                    ++marked;
        // Equality works because each file has a different category; two files sharing one would
        // give fewer marked nodes than files.
        return marked == kFiles;
    }
    // Takes things down in the reverse of their making: child window, parent window, tree object,
    // model, data manager. The pending messages are then handled while the callbacks are still
    // registered. The tests allow for an Open that failed early.
    ~MarkedPane()
    {
        if (tree)
            tree->DestroyWindow();
        if (parent.GetSafeHwnd())
            parent.DestroyWindow();
        tree.reset();
        model.reset();
        dm.reset();
        win::test::PumpUntilIdle();
        SetDataManagerHostCallbacks(nullptr);
    }
};

void FillBesideDbfDump(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    // Returns the elapsed seconds, or -1 when the timed side reports failure, so one number
    // carries both.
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
            // Even rounds run the pane first and odd rounds the dump, so neither side always gains
            // from files the other has just read. The comma operator guarantees the left side
            // finishes before the right one starts.
            if (round % 2 == 0)
                ours = seconds(FillOnce), theirs = seconds([] { return DumpTable(g_table); });
            else
                theirs = seconds([] { return DumpTable(g_table); }), ours = seconds(FillOnce);
            // Catches the -1 of a failed side and also keeps zero out of the division below.
            if (ours <= 0 || theirs <= 0)
            {
                state.SkipWithError("a fill or the dump failed");
                return;
            }
            std::printf("round %d: pane filled %.1f ms, dbf_dump %.1f ms\n", round, ours * 1e3, theirs * 1e3);
            // Each round is compared with itself, so a slow spell that hits both sides largely
            // cancels out: 300 ms against 150 ms gives 2.0.
            g_ratios.push_back(ours / theirs);
            total += ours + theirs;
        }
        state.SetIterationTime(total);
    }
}

// One iteration already holds all five rounds, so the library is kept from choosing a count of its
// own. The time it reports is the sum of both sides, handed over by SetIterationTime.
BENCHMARK(FillBesideDbfDump)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void MarksBesideDbfDump(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    // Opened before the timed rounds, so reading the catalog and filling the control do not count
    // towards the marks.
    MarkedPane pane;
    if (!pane.Open())
    {
        state.SkipWithError("the pane over the catalogued files did not open");
        return;
    }
    auto seconds = [](auto f) {
        const auto start = Clock::now();
        const bool ok = f();
        return ok ? std::chrono::duration<double>(Clock::now() - start).count() : -1.0;
    };
    for (auto _ : state)
    {
        g_markRatios.clear();
        double total = 0;
        for (int round = 0; round < kRounds; ++round)
        {
            const auto ourSide = [&] { return pane.Refresh(); };
            const auto peerSide = [] { return DumpTable(g_joins); };
            double ours = 0, theirs = 0;
            if (round % 2 == 0)
                ours = seconds(ourSide), theirs = seconds(peerSide);
            else
                theirs = seconds(peerSide), ours = seconds(ourSide);
            // The refresh also fails here when it finished but marked the wrong number of
            // categories.
            if (ours <= 0 || theirs <= 0)
            {
                state.SkipWithError("a refresh or the dump failed");
                return;
            }
            std::printf("round %d: marks for %d files %.1f ms, dbf_dump %.1f ms\n", round, kFiles, ours * 1e3,
                        theirs * 1e3);
            g_markRatios.push_back(ours / theirs);
            total += ours + theirs;
        }
        state.SetIterationTime(total);
    }
}

BENCHMARK(MarksBesideDbfDump)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
} // namespace categories_bench

// The platform variable is set before the GUI starts, and without overwriting, so a value already
// in the environment wins.
int main(int argc, char** argv)
{
    using namespace categories_bench;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ThreadLib::Init(0);
    win::test::InitGui();
    // MakeFiles needs the catalog and picture folder left by MakeCatalog, and the || skips it when
    // that failed.
    if (!MakeCatalog() || !MakeFiles())
    {
        std::fprintf(stderr, "cannot make the catalog of %d categories and %d files\n", kRoots * kPerRoot, kFiles);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Empty when a filter left this benchmark out or its first round failed; there is then no
    // median to print.
    if (!g_ratios.empty())
    {
        std::vector<double> sorted = g_ratios;
        std::sort(sorted.begin(), sorted.end());
        // With five rounds the median is sorted[2], the third smallest. A run that stopped early
        // still prints its finished rounds, and the count in the line shows how many there were.
        std::printf("ratio pane filled with %d categories / dbf_dump of %s, %zu interleaved rounds: median %.2f "
                    "(rounds %.2f to %.2f; target at most 3.0)\n",
                    kRoots * kPerRoot, std::filesystem::path(g_table).filename().c_str(), sorted.size(),
                    sorted[sorted.size() / 2], sorted.front(), sorted.back());
    }
    if (!g_markRatios.empty())
    {
        std::vector<double> sorted = g_markRatios;
        std::sort(sorted.begin(), sorted.end());
        std::printf("ratio marks refreshed for %d files / dbf_dump of %s, %zu interleaved rounds: median %.2f "
                    "(rounds %.2f to %.2f; target at most 3.0)\n",
                    kFiles, std::filesystem::path(g_joins).filename().c_str(), sorted.size(),
                    sorted[sorted.size() / 2], sorted.front(), sorted.back());
    }
    // The exit code does not depend on the ratios: a missed target shows only in the printed
    // lines.
    return 0;
}
