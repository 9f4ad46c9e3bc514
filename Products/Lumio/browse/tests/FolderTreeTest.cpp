// The folder model on folder trees made by the test: filters, children
// flags, select tasks, refresh passes, and nodes that go while a worker is
// busy with them. Every wait is on a notice or on the model's own counters.
#include "BrowseTestSupport.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/BaseTreeCtrl.h"
#include "Products/Lumio/browse/FolderTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace FolderTreeTest_test
{
using namespace browsetest;
namespace fs = std::filesystem;

// Gives the last path component of a node's entry, so the tests can compare plain names. A null
// node or a null entry gives an empty string. The entry is read through the node, so the node must
// still be alive during the call.
std::string NameOf(CFolderTree::Node* node)
{
    if (!node || node->entry.IsNull())
        return {};
    return fs::path(N(node->entry->GetPath(FALSE))).filename().string();
}

// Every notice the model sends, in order, with the names of its nodes read
// while the sender holds the tree lock.
class Recorder : public Observer
{
public:
    // One recorded notice, copied by value so that it outlives the update object. For
    // kTreeBrowseFinished only kind, node and name are filled; parent and names stay empty and
    // value stays 0.
    struct Notice
    {
        int kind;
        // Kept to tell nodes apart by address. The node may be gone by the time a test looks at
        // the notice, so only the names copied below may be read then.
        CFolderTree::Node* node;
        std::string parent;
        std::string name;
        std::vector<std::string> names;
        int value;
    };

    // Runs on whichever thread sends the notice. The kind picks the cast: kTreeBrowseFinished is
    // read as BrowseFinishedTreeUT and every other kind as TreeUT, so a new kind with another
    // layout needs its own branch here.
    int Update(Observable*, UpdateType* what) override
    {
        Notice n{what->kind, nullptr, {}, {}, {}, 0};
        if (what->kind == kTreeBrowseFinished)
        {
            auto* b = static_cast<BrowseFinishedTreeUT*>(what);
            // The recorder takes over the operation that comes with a finished browse and frees it
            // here. Nothing may use it after this notice, which is why Notice has no field for it.
            delete b->operation;
            n.node = b->node;
            n.name = NameOf(b->node);
        }
        else
        {
            auto* t = static_cast<TreeUT*>(what);
            n.node = t->node;
            n.parent = NameOf(t->parent);
            n.name = NameOf(t->node);
            n.value = t->value;
            for (auto* c : t->nodes)
                n.names.push_back(NameOf(c));
        }
        // The hook is copied under the lock and called after the lock is released. It can
        // therefore call All, Count or SetHook without blocking on itself, and replacing the hook
        // does not destroy the one being run.
        std::function<void(const Notice&)> hook;
        {
            std::lock_guard<std::mutex> hold(lock);
            notices.push_back(n);
            hook = onNotice;
        }
        // Waiters are woken before the hook runs, so a test that returns from WaitFor can't assume
        // that the hook has finished for that notice.
        changed.notify_all();
        if (hook)
            hook(n);
        return 1;
    }

    // Waits until a notice matches.
    Notice WaitFor(const std::function<bool(const Notice&)>& match)
    {
        // The predicate runs with this lock held, and the mutex is not recursive, so a predicate
        // must not call back into the recorder.
        std::unique_lock<std::mutex> hold(lock);
        // The scan starts at the first notice ever recorded, so one that came before the call
        // matches too and no wake-up can be missed. Notices are only appended, so an index already
        // passed need not be looked at again.
        size_t seen = 0;
        for (;;)
        {
            for (; seen < notices.size(); ++seen)
                if (match(notices[seen]))
                    return notices[seen];
            changed.wait(hold);
        }
    }
    // The same, false when no notice matched within the hang guard.
    bool WaitForWithin(const std::function<bool(const Notice&)>& match, Notice& out)
    {
        std::unique_lock<std::mutex> hold(lock);
        // The deadline is fixed once, before the loop, so a stream of notices that don't match
        // can't extend the wait beyond 60 seconds.
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        size_t seen = 0;
        for (;;)
        {
            for (; seen < notices.size(); ++seen)
                if (match(notices[seen]))
                {
                    out = notices[seen];
                    return true;
                }
            if (changed.wait_until(hold, guard) == std::cv_status::timeout)
                return false;
        }
    }
    // A null node accepts any node. The result is the earliest match since the recorder was made,
    // not the next one to arrive, so a repeated call gives the same notice again.
    Notice WaitForKind(int kind, CFolderTree::Node* node = nullptr)
    {
        return WaitFor([&](const Notice& n) { return n.kind == kind && (!node || n.node == node); });
    }
    std::vector<Notice> All()
    {
        std::lock_guard<std::mutex> hold(lock);
        return notices;
    }
    int Count(int kind)
    {
        std::lock_guard<std::mutex> hold(lock);
        return static_cast<int>(std::count_if(notices.begin(), notices.end(), [&](const Notice& n) { return n.kind == kind; }));
    }
    // Passing nullptr stops later calls only. A call that has already copied the old hook still
    // runs to its end, so what the hook refers to must live until the sender is idle.
    void SetHook(std::function<void(const Notice&)> hook)
    {
        std::lock_guard<std::mutex> hold(lock);
        onNotice = std::move(hook);
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Notice> notices;
    std::function<void(const Notice&)> onNotice;
};

class FolderTreeModel : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { InitProcess(); }
    void SetUp() override { dm.Initialize(); }

    void MakeFolder(const std::string& relative) { fs::create_directories(folder.Path(relative)); }
    // An empty relative path stands for the scratch folder itself, which Opts uses as the root of
    // the tree.
    DirEntryRefCountPtr Entry(const std::string& relative)
    {
        return dm.GetDirEntry(W(relative.empty() ? folder.path : folder.Path(relative)).c_str());
    }
    CFolderTree::Options Opts(BOOL showHidden = FALSE, BOOL showArchives = FALSE)
    {
        CFolderTree::Options o;
        o.root = Entry("");
        o.showHidden = showHidden;
        o.showArchives = showArchives;
        o.dataManager = &dm;
        return o;
    }
    // Lists a node on the listing thread and waits for its NodeListed.
    static void List(CFolderTree& tree, Recorder& rec, CFolderTree::Node* node, int value)
    {
        // A failed ASSERT in a helper leaves only the helper, so the test goes on after a listing
        // that could not be queued; the return here keeps it from waiting for a notice that would
        // not come.
        ASSERT_TRUE(tree.QueueListChildren(node, value));
        // The value given to the queue comes back in the notice. Matching it as well as the node
        // tells this listing from an earlier one of the same node, which the recorder still holds.
        rec.WaitFor([&](const Recorder::Notice& n) { return n.kind == kTreeNodeListed && n.node == node && n.value == value; });
    }
    static std::vector<std::string> Children(CFolderTree& tree, CFolderTree::Node* node)
    {
        // Held for the whole walk, because the worker threads can add or remove siblings
        // meanwhile. The names are sorted afterwards so that expectations don't depend on the
        // order in which the folder was listed.
        win32::SectionLock hold(tree.GetLock());
        std::vector<std::string> out;
        for (CTree::Node* c = node->GetFirstChild(); c; c = c->GetNextSibling())
            out.push_back(NameOf(static_cast<CFolderTree::Node*>(c)));
        std::sort(out.begin(), out.end());
        return out;
    }

    // Members are destroyed in reverse order, so the data manager goes first, while the scratch
    // folder and the private registry still exist.
    PrivateRegistry registry;
    ScratchFolder folder;
    CDataManager dm{u"", 0};
};

TEST_F(FolderTreeModel, listingFiltersHiddenEntriesAndArchivesByTheTreesOptions)
{
    MakeFolder("plain");
    MakeFolder(".dotted");
    MakeFolder("listed");
    // Names the folder "listed" as hidden, though it has no leading dot. Each of these streams is
    // a temporary that closes at the end of its statement, so the content is on disk before a tree
    // reads it.
    std::ofstream(folder.Path(".hidden")) << "listed\n";
    std::ofstream(folder.Path("photos.zip")) << "PK\x05\x06" << std::string(18, '\0');
    std::ofstream(folder.Path("note.txt")) << "not a folder";
    struct Case
    {
        BOOL showHidden, showArchives;
        std::vector<std::string> children;
    };
    // All four combinations of the two options. With hidden entries shown and archives not, for
    // example, ".dotted" and "listed" join "plain" while "photos.zip" stays out. "note.txt" is
    // expected in no case, as it is neither a folder nor an archive.
    const Case cases[] = {
        {FALSE, FALSE, {"plain"}},
        {TRUE, FALSE, {".dotted", "listed", "plain"}},
        {FALSE, TRUE, {"photos.zip", "plain"}},
        {TRUE, TRUE, {".dotted", "listed", "photos.zip", "plain"}},
    };
    for (const Case& c : cases)
    {
        // Declared before the tree, here and in the other tests, so that it is destroyed after it
        // and can still take notices sent while the tree shuts down.
        Recorder rec;
        CFolderTree tree(Opts(c.showHidden, c.showArchives));
        tree.Attach(&rec);
        List(tree, rec, tree.GetRoot(), 7);
        EXPECT_EQ(Children(tree, tree.GetRoot()), c.children) << c.showHidden << c.showArchives;
        const auto added = rec.WaitForKind(kTreeChildrenAdded);
        std::vector<std::string> names = added.names;
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.children);
        tree.StopWorkers();
    }
}

TEST_F(FolderTreeModel, childrenFlagsFollowListingsChecksAndARefresh)
{
    MakeFolder("full/sub");
    MakeFolder("empty");
    MakeFolder("onlyHidden/.secret");
    Recorder rec;
    CFolderTree tree(Opts());
    tree.Attach(&rec);
    List(tree, rec, tree.GetRoot(), 0);
    auto node = [&](const char* name) { return tree.FindNode(Entry(name)); };
    ASSERT_NE(node("full"), nullptr);
    ASSERT_NE(node("empty"), nullptr);
    ASSERT_NE(node("onlyHidden"), nullptr);
    // Unlisted nodes start with an expand button.
    EXPECT_EQ(tree.GetHasChildren(node("empty")), 1);

    for (const char* name : {"full", "empty", "onlyHidden"})
        tree.QueueChildCheck(node(name));
    tree.WaitForChildChecks();
    EXPECT_EQ(tree.GetHasChildren(node("full")), 1);
    EXPECT_EQ(tree.GetHasChildren(node("empty")), 0);
    EXPECT_EQ(tree.GetHasChildren(node("onlyHidden")), 0);
    // Only nodes whose flag the check changed are announced: "full" keeps its 1 and must be
    // missing from the set, while the other two went from 1 to 0.
    std::set<std::string> known;
    for (const auto& n : rec.All())
        if (n.kind == kTreeChildStateKnown)
            known.insert(n.names.begin(), n.names.end());
    EXPECT_EQ(known, (std::set<std::string>{"empty", "onlyHidden"}));

    // A listing counts the entries it filtered out: the only hidden
    // sub-folder keeps the button, no node is made; a refresh takes it away.
    List(tree, rec, node("onlyHidden"), 1);
    EXPECT_EQ(tree.GetHasChildren(node("onlyHidden")), 1);
    EXPECT_TRUE(Children(tree, node("onlyHidden")).empty());
    List(tree, rec, node("empty"), 2);
    EXPECT_EQ(tree.GetHasChildren(node("empty")), 0);
    tree.StartRefresh(FALSE, FALSE);
    tree.WaitForRefreshIdle();
    EXPECT_EQ(tree.GetHasChildren(node("onlyHidden")), 0);
    EXPECT_EQ(tree.GetHasChildren(node("full")), 1);
    tree.StopWorkers();
}

TEST_F(FolderTreeModel, selectingAFolderFourLevelsBelowTheDeepestListedNodeListsEachLevelAndFinishesOnce)
{
    MakeFolder("a/b/c/d/e");
    MakeFolder("a/other");
    Recorder rec;
    CFolderTree tree(Opts());
    tree.Attach(&rec);
    List(tree, rec, tree.GetRoot(), 0);
    tree.SelectEntry(Entry("a/b/c/d/e"), 0);
    const auto finished = rec.WaitForKind(kTreeBrowseFinished);
    EXPECT_EQ(finished.name, "e");
    EXPECT_EQ(finished.node, tree.FindNode(Entry("a/b/c/d/e")));
    // Stopping the workers first makes the counts below final, since a second finish notice could
    // otherwise still arrive after the check.
    tree.StopWorkers();
    EXPECT_EQ(rec.Count(kTreeBrowseFinished), 1);
    // Collects the parents in the order their children were added, leaving out the root, which was
    // listed beforehand. The target "e" is not among them: it needs to exist as a node but not to
    // be listed.
    std::vector<std::string> listedOnTheWay;
    for (const auto& n : rec.All())
        if (n.kind == kTreeChildrenAdded && !n.parent.empty() && n.parent != fs::path(folder.path).filename())
            listedOnTheWay.push_back(n.parent);
    EXPECT_EQ(listedOnTheWay, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(Children(tree, tree.FindNode(Entry("a"))), (std::vector<std::string>{"b", "other"}));
}

// The browser's entries may come from another data manager than the tree's
// (another entry object for one path): the folder is found by its path.
TEST_F(FolderTreeModel, aFolderGivenAsAnotherEntryOfItsPathIsSelected)
{
    MakeFolder("a/b/c");
    Recorder rec;
    CFolderTree tree(Opts());
    tree.Attach(&rec);
    List(tree, rec, tree.GetRoot(), 0);
    CDataManager other{u"", 0};
    other.Initialize();
    const DirEntryRefCountPtr elsewhere = other.GetDirEntry(W(folder.Path("a/b/c")).c_str());
    ASSERT_FALSE(elsewhere.IsNull());
    // Makes sure the two managers really gave different ids for one path; with equal ids the
    // selection could succeed without the search by path.
    ASSERT_NE(elsewhere->GetUniqueID(), Entry("a/b/c")->GetUniqueID());
    tree.SelectEntry(elsewhere, 0);
    Recorder::Notice finished;
    // The bounded wait turns a selection that never finishes into a failed test instead of a hang.
    ASSERT_TRUE(rec.WaitForWithin([](const Recorder::Notice& n) { return n.kind == kTreeBrowseFinished; }, finished));
    EXPECT_EQ(finished.name, "c");
    EXPECT_NE(finished.node, nullptr);
    // The second data manager is declared after the tree and so destroyed before it. The workers
    // must be stopped while that manager and its entry are still alive.
    tree.StopWorkers();
}

TEST_F(FolderTreeModel, ofTwoQuickSelectionsOnlyTheSecondSelects)
{
    MakeFolder("first/deep");
    MakeFolder("second/deep");
    Recorder rec;
    CFolderTree tree(Opts());
    tree.Attach(&rec);
    List(tree, rec, tree.GetRoot(), 0);
    {
        // Both requests come while the first task waits for the tree lock.
        win32::SectionLock hold(tree.GetLock());
        tree.SelectEntry(Entry("first/deep"), 0);
        tree.SelectEntry(Entry("second/deep"), 0);
    }
    rec.WaitForKind(kTreeBrowseFinished);
    tree.StopWorkers();
    std::vector<std::string> finished;
    for (const auto& n : rec.All())
        if (n.kind == kTreeBrowseFinished)
            finished.push_back(n.name);
    // Both targets are called "deep", so the name shows only that one selection finished. The two
    // lookups below tell which: just the second path has been expanded as far as its node.
    EXPECT_EQ(finished, (std::vector<std::string>{"deep"}));
    EXPECT_NE(tree.FindNode(Entry("second/deep")), nullptr);
    EXPECT_EQ(tree.FindNode(Entry("first/deep")), nullptr);
}

TEST_F(FolderTreeModel, twoRefreshesBeforeAPassStartsMakeOnePass)
{
    MakeFolder("a/b");
    Recorder rec;
    CFolderTree tree(Opts());
    tree.Attach(&rec);
    List(tree, rec, tree.GetRoot(), 0);
    {
        win32::SectionLock hold(tree.GetLock());
        tree.StartRefresh(FALSE, FALSE);
        tree.StartRefresh(FALSE, TRUE);
    }
    tree.WaitForRefreshIdle();
    EXPECT_EQ(rec.Count(kTreeRefreshDone), 1);
    // The pending pass took the second call's options.
    EXPECT_TRUE(tree.GetShowHidden());
    tree.StopWorkers();
}

TEST_F(FolderTreeModel, aRefreshAskedDuringAPassRunsOneMorePassWithItsOptions)
{
    MakeFolder("a/b");
    MakeFolder("a/.h");
    Recorder rec;
    CFolderTree tree(Opts(/*showHidden=*/TRUE));
    tree.Attach(&rec);
    List(tree, rec, tree.GetRoot(), 0);
    List(tree, rec, tree.FindNode(Entry("a")), 1);
    ASSERT_EQ(Children(tree, tree.FindNode(Entry("a"))), (std::vector<std::string>{".h", "b"}));
    bool asked = false;
    // The flag limits the hook to one request. Without it the second pass would ask for a third on
    // finishing, and so on, and the tree would never become idle.
    rec.SetHook([&](const Recorder::Notice& n) {
        // Inside the first pass, on the refresh thread.
        if (n.kind == kTreeRefreshDone && !asked)
        {
            asked = true;
            tree.StartRefresh(FALSE, FALSE);
        }
    });
    // The first pass still shows hidden folders and keeps ".h". The pass asked for by the hook
    // turns them off, so "b" alone is left at the end.
    tree.StartRefresh(FALSE, TRUE);
    rec.WaitFor([&](const Recorder::Notice& n) { return n.kind == kTreeRefreshDone; });
    tree.WaitForRefreshIdle();
    // The hook refers to locals declared after the tree, which are destroyed before it, so it is
    // taken out once no pass is running.
    rec.SetHook(nullptr);
    EXPECT_EQ(rec.Count(kTreeRefreshDone), 2);
    EXPECT_EQ(Children(tree, tree.FindNode(Entry("a"))), (std::vector<std::string>{"b"}));
    EXPECT_FALSE(tree.GetShowHidden());
    tree.StopWorkers();
}

TEST_F(FolderTreeModel, deletingTheOnlySubfolderRemovesItsNodeAndUnlistsTheParent)
{
    MakeFolder("a/only");
    Recorder rec;
    CFolderTree tree(Opts());
    tree.Attach(&rec);
    List(tree, rec, tree.GetRoot(), 0);
    CFolderTree::Node* a = tree.FindNode(Entry("a"));
    List(tree, rec, a, 1);
    CFolderTree::Node* only = tree.FindNode(Entry("a/only"));
    ASSERT_NE(only, nullptr);
    DirEntriesDeletedUT deleted;
    deleted.kind = kUpdateEntriesDeleted;
    deleted.entries.Add(Entry("a/only"));
    fs::remove(folder.Path("a/only"));
    EXPECT_EQ(tree.Update(nullptr, &deleted), 1);
    // The pointer is only compared here, not followed. The name was copied when the notice was
    // sent, while the node still existed.
    EXPECT_EQ(rec.WaitForKind(kTreeNodeRemoving, only).name, "only");
    EXPECT_EQ(tree.FindNode(Entry("a/only")), nullptr);
    EXPECT_EQ(tree.GetHasChildren(a), 0);
    {
        win32::SectionLock hold(tree.GetLock());
        EXPECT_EQ(a->listed, 0);
    }
    tree.StopWorkers();
}

// A tree whose child checks and listings wait for the test at a gate.
class GatedTree : public CFolderTree
{
public:
    using CFolderTree::CFolderTree;
    // The workers call the overrides below and use this class's mutex, condition and flags. They
    // must end before those members are destroyed, which would be too late in the base destructor.
    ~GatedTree() override { StopWorkers(); }

    std::mutex lock;
    std::condition_variable changed;
    bool probing = false, probeMayGo = false, listing = false;

protected:
    // Reports that a check has begun, then holds it until the test sets probeMayGo. That flag is
    // not cleared again, so later checks pass straight through.
    BOOL ProbeFolder(const DirEntryRefCountPtr& entry, int shortcutMode) override
    {
        {
            std::unique_lock<std::mutex> hold(lock);
            probing = true;
            changed.notify_all();
            changed.wait(hold, [&] { return probeMayGo; });
        }
        return CFolderTree::ProbeFolder(entry, shortcutMode);
    }
    // With the gate off this is the normal listing, which the tests need to fill the root. With it
    // on, the worker reports its arrival and stays here until asked to quit, then returns FALSE.
    BOOL ListEntries(const DirEntryRefCountPtr& entry, CDirRefTable& out, const ThreadRecord& quit,
                     int shortcutMode) override
    {
        if (listingGate.load())
        {
            {
                std::lock_guard<std::mutex> hold(lock);
                listing = true;
            }
            changed.notify_all();
            // A slow folder: the listing goes on until it is asked to quit.
            while (!quit->IsQuitRequested())
                std::this_thread::yield();
            return FALSE;
        }
        return CFolderTree::ListEntries(entry, out, quit, shortcutMode);
    }

public:
    std::atomic<bool> listingGate{false};
};

TEST_F(FolderTreeModel, aNodeDeletedDuringItsChildCheckIsNeverTouched)
{
    MakeFolder("gone");
    Recorder rec;
    GatedTree tree(Opts());
    tree.Attach(&rec);
    List(tree, rec, tree.GetRoot(), 0);
    CFolderTree::Node* gone = tree.FindNode(Entry("gone"));
    ASSERT_NE(gone, nullptr);
    tree.QueueChildCheck(gone);
    {
        // Waits until the check is inside the probe. Deleting the folder earlier could remove the
        // node before the worker had taken it up, and the case would not be reached.
        std::unique_lock<std::mutex> hold(tree.lock);
        tree.changed.wait(hold, [&] { return tree.probing; });
    }
    // The probe runs without the tree lock: the folder goes meanwhile.
    fs::remove(folder.Path("gone"));
    DirEntriesDeletedUT deleted;
    deleted.kind = kUpdateEntriesDeleted;
    deleted.entries.Add(Entry("gone"));
    tree.Update(nullptr, &deleted);
    rec.WaitForKind(kTreeNodeRemoving, gone);
    {
        std::lock_guard<std::mutex> hold(tree.lock);
        tree.probeMayGo = true;
    }
    tree.changed.notify_all();
    tree.WaitForChildChecks();
    // The probe finished after its node had been removed, so its result must be dropped without a
    // notice.
    EXPECT_EQ(rec.Count(kTreeChildStateKnown), 0);
}

TEST_F(FolderTreeModel, aTreeDestroyedMidListingWaitsForTheListingToQuit)
{
    MakeFolder("slow");
    Recorder rec;
    auto tree = std::make_unique<GatedTree>(Opts());
    tree->Attach(&rec);
    List(*tree, rec, tree->GetRoot(), 0);
    // Set only after the root has been listed; otherwise that listing would be held as well and
    // "slow" would never get a node.
    tree->listingGate = true;
    ASSERT_TRUE(tree->QueueListChildren(tree->FindNode(Entry("slow")), 5));
    {
        std::unique_lock<std::mutex> hold(tree->lock);
        tree->changed.wait(hold, [&] { return tree->listing; });
    }
    // Returns only when the held listing has seen the quit request, so a tree that did not ask its
    // worker to quit would hang here. Afterwards no worker is left to add to the recorder.
    tree.reset();
    // The abandoned listing sent nothing for its node.
    for (const auto& n : rec.All())
        EXPECT_FALSE(n.kind == kTreeNodeListed && n.value == 5);
}
} // namespace FolderTreeTest_test
