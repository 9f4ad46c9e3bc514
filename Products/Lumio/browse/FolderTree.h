// The folder model behind every folder tree of the program (the folder,
// favourites and private-folder panes, the folder chooser, the dialogs'
// trees): one node per folder reached, children listed on worker threads,
// kept in step with the item model's changes, and folders that are not in
// the tree yet reached by select tasks that build the path to them first.
//
// The model never touches a window. Everything it has to say goes out as a
// TreeUT notice through its own observable, on the thread that produced it
// (often a worker holding the tree lock). Receivers must not wait for the
// user-interface thread: the tree controls post themselves a copy of each
// notice, and handle only NodeRemoving (the node is freed when the notice
// returns) and RefreshDone at once.
//
//     CFolderTree tree({.root = picturesEntry, .showHidden = FALSE});
//     tree.Attach(&control);               // the control's Observer
//     tree.QueueListChildren(tree.GetRoot(), 0);
//     ...
//     tree.SelectEntry(folderEntry, 0);    // BrowseFinished when reached
//
// Threads: the user-interface thread calls the public operations; one
// child-check thread, one listing thread and one refresh thread per tree
// start on first demand and run until the tree is destroyed; each select
// task is a thread of its own for one request. The tree lock (recursive)
// guards every node; the listing, refresh and select threads hold it for a
// whole request, the child-check thread releases it while the item model is
// asked. Lock order: tree lock, then the pending-check list's, the request
// queue's, the observable's, the entry handles'. The destructor stops the
// workers and waits until the last has ended.
//
// The child-check thread takes the checks waiting, up to 64 at a time, and
// sends one ChildStateKnown with the nodes of them found without children
// or excluded. A child check stores its answer only after taking the tree
// lock again and finding its node still in the tree; a node removed while its check waited
// or ran is never touched. A StartRefresh while a pass runs stores its
// options and asks one more pass; one while a pass is still pending only
// changes the pending pass's options.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/foundation/Observer.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Common/metadata/Tree.h"
#include "Common/ui/ThreadStore.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Types.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class CBaseTreeCtrl;
class CDataManager;
class CDirRefTable;

// The folder model's work counts: waiters wake when a count becomes
// non-zero (and may take one away in the same step) or zero. 64-bit: a long
// queue never wraps it. (The busy counters of worker owners elsewhere are
// Common/foundation/WhenZero.h's; this one also hands work out.)
class CTreeWorkCount
{
public:
    explicit CTreeWorkCount(std::int64_t initial = 0) : count(initial) {}
    void Add(std::int64_t n);
    void Set(std::int64_t value);
    std::int64_t Get() const;
    // Waits until the count is non-zero; then takes one away.
    void WaitNonZeroAndTake();
    void WaitNonZero();
    void WaitZero();

private:
    mutable std::mutex lock;
    std::condition_variable changed;
    std::int64_t count;
};

// The generic tree of directory entries: a CTree whose nodes carry an entry
// handle, observing the host's notices and forwarding them to handlers.
class CDirEntryTree : public CTree, public Observer, public Observable
{
public:
    class CDirEntryTreeNode : public CTree::Node
    {
    public:
        explicit CDirEntryTreeNode(const DirEntryRefCountPtr& entry) : entry(entry) {}
        DirEntryRefCountPtr entry;
    };

    explicit CDirEntryTree(CDirEntryTreeNode* root) : CTree(root) {}
    ~CDirEntryTree() override = default;

    virtual DirEntryRefCountPtr GetNodeEntry(CTree::Node* node);
    virtual int CanDeleteNode(CTree::Node* node);
    virtual int CanRenameNode(CTree::Node* node);
    virtual int CanChangeNodeContents(CTree::Node* node);
};

// The kinds of TreeUT (the UpdateType kind).
enum TreeNoticeKind : int
{
    kTreeNodeAdded = 1,
    kTreeChildrenAdded = 2,
    kTreeNodeListed = 3,
    kTreeNodeRemoving = 4,
    kTreeBrowseFinished = 5,
    kTreeChildStateKnown = 6,
    kTreeRefreshDone = 7,
    kTreeNodeReported = 8,
    kTreeNodesChanged = 9,
    kTreeSelectNodes = 10,
    kTreeExpandNodes = 70,
    kTreeMarkNodesSelected = 71,
    kTreeSelectNode = 72,
};

class CFolderTree;

// Work a control wants done on a tree item once its node has been reached;
// the control executes it on its own thread and deletes it.
class IFolderOperation
{
public:
    virtual ~IFolderOperation() = default;
    virtual void Execute(CBaseTreeCtrl* control, HTREEITEM item) = 0;
};

class CFolderTree : public CDirEntryTree
{
public:
    class CFolderTreeNode : public CDirEntryTree::CDirEntryTreeNode
    {
    public:
        CFolderTreeNode(const DirEntryRefCountPtr& entry, std::uint64_t serial)
            : CDirEntryTreeNode(entry), serial(serial)
        {
        }
        int listed = 0;
        int shortcutMode = 0;
        int hasChildren = 1;
        // Its entry lay in its parent node's folder when it was made (not
        // so for a desktop's special folders or a shortcut branch).
        bool inParentFolder = false;
        // The node's number in the tree's table of live nodes.
        const std::uint64_t serial;
    };
    using Node = CFolderTreeNode;

    struct Options
    {
        DirEntryRefCountPtr root;
        BOOL showArchives = FALSE;
        // When FALSE only entries that are folders become nodes.
        BOOL acceptAnyEntry = TRUE;
        BOOL showHidden = FALSE;
        // Handed to the folder test of the child check (the browser's pane 1).
        int probeOption = 0;
        // The data manager entries are made again by path (may be null).
        CDataManager* dataManager = nullptr;
    };

    explicit CFolderTree(const Options& options);
    ~CFolderTree() override;
    CFolderTree(const CFolderTree&) = delete;
    CFolderTree& operator=(const CFolderTree&) = delete;

    Node* GetRoot() const { return static_cast<Node*>(CTree::GetRoot()); }
    // Whether the node of that serial is still in the tree (the caller holds
    // the tree lock): a node handed over earlier may have gone since.
    BOOL IsLiveNode(Node* node, std::uint64_t serial) const { return IsLive(node, serial) ? TRUE : FALSE; }
    // The tree lock: callers that read nodes take it.
    CRITICAL_SECTION* GetLock() { return &treeLock; }
    // The data manager of the tree's entries (may be null).
    CDataManager* GetDataManager() const { return dataManager; }

    Node* FindNode(const DirEntryRefCountPtr& entry);
    Node* FindNodeInSubtree(Node* start, const DirEntryRefCountPtr& entry);
    // The node of the entry or of another entry of its path (another
    // frame's tree holds entries of its own for the same folders).
    Node* FindNodeOfItem(const DirEntryRefCountPtr& entry);
    Node* FindChild(Node* parent, const DirEntryRefCountPtr& entry, BOOL recursive);
    int GetHasChildren(Node* node);
    int GetShortcutMode(Node* node);
    // NodeReported for every node below `node` (the root when null).
    void ReportSubtree(Node* node);
    // The data manager's private-folder root, when it is open and shown
    // here, listed again now (its items are found by no path walk up from
    // them: they lie in the store's folder).
    void RelistPrivateRoot(CDataManager* dataManager);

    virtual Node* AddChildNode(Node* parent, const DirEntryRefCountPtr& entry, BOOL notify, int shortcutMode,
                               BOOL listParentFirst);
    // FALSE when the queue is closed.
    virtual BOOL QueueListChildren(Node* node, int value);
    virtual void QueueChildCheck(Node* node);
    // The checks of several nodes, queued in their order at once (a large
    // folder's children, as the control inserts them).
    void QueueChildChecks(const std::vector<Node*>& nodes);
    virtual void SelectEntries(const CDirRefTable& entries, int keepSelection, int clearFirst, int makeCaret);
    virtual void SelectEntry(const DirEntryRefCountPtr& entry, int keepSelection);
    virtual void OnEntriesAdded(const DirEntryRefCountPtr& folderEntry, const CDirRefTable& entries);
    virtual void OnEntriesDeleted(const CDirRefTable& entries);
    virtual void OnEntriesChanged(const CDirRefTable& entries);
    // NodeRemoving, then the node goes with its subtree.
    virtual void DeleteNode(Node* node);

    void StartRefresh(BOOL showArchives, BOOL showHidden);
    void ExpandEntries(const CDirRefTable& entries);
    void MarkEntriesSelected(const CDirRefTable& entries);
    void SelectSavedEntry(const DirEntryRefCountPtr& entry);
    // Takes over `operation` (deleted when it is never delivered).
    void StartSelectTask(const DirEntryRefCountPtr& entry, IFolderOperation* operation);

    // Observer: the host's notices by kind; 1 when handled.
    int Update(Observable* from, UpdateType* what) override;

    // Waits until no refresh is pending or running, and until every queued
    // child check has been answered.
    void WaitForRefreshIdle();
    void WaitForChildChecks();
    // Stops every worker and waits for them; a class derived from the tree
    // calls it first in its own destructor.
    void StopWorkers();

    BOOL GetShowHidden() const { return showHidden; }
    BOOL GetShowArchives() const { return showArchives; }

protected:
    // The slow parts, asked without (probe) or with (listing) the tree lock.
    virtual BOOL ListEntries(const DirEntryRefCountPtr& entry, CDirRefTable& out, const ThreadRecord& quit,
                             int shortcutMode);
    virtual BOOL ProbeFolder(const DirEntryRefCountPtr& entry, int shortcutMode);

private:
    friend struct FolderTreeWorkers;
    Node* FindNodeWhere(Node* start, const DirEntryRefCountPtr& entry,
                        BOOL (*same)(const DirEntryRefCountPtr&, const DirEntryRefCountPtr&));
    struct ListRequest
    {
        Node* node;
        std::uint64_t serial;
        int value;
    };
    struct PendingCheck
    {
        Node* node;
        std::uint64_t serial;
    };

    Node* NewNode(const DirEntryRefCountPtr& entry);
    bool IsLive(Node* node, std::uint64_t serial) const;
    void Unregister(Node* node);
    BOOL ListChildren(Node* node, int value, const ThreadRecord& quit);
    BOOL ProbeHasChildren(Node* node, win32::SectionLock& heldLock);
    void RefreshSubtree(Node* node, const ThreadRecord& quit);
    BOOL Qualifies(const DirEntryRefCountPtr& entry, int shortcutMode) const;
    void CollectSameItem(Node* node, const DirEntryRefCountPtr& entry, std::vector<Node*>& out);
    // The nodes of the entry left under a folder it no longer lies in go;
    // true when one went.
    bool DropMovedNodes(const DirEntryRefCountPtr& entry);
    void DeleteNodes(const std::vector<Node*>& nodes);
    void CancelPendingWork();
    void SendNodes(int kind, Node* parent, const std::vector<Node*>& nodes, int keepSelection = 0,
                   int makeCaret = 0);
    void Send(int kind, Node* parent, Node* node, int value = 0);
    void SendBrowseFinished(Node* node, IFolderOperation* operation);

    static unsigned ChildCheckThread(void* self);
    static unsigned ListingThread(void* self);
    static unsigned RefreshThread(void* self);
    static unsigned SelectThread(void* request);

    CRITICAL_SECTION treeLock;
    // Pending child checks, under their own lock (taken inside the tree lock).
    std::mutex pendingLock;
    std::deque<PendingCheck> pendingChecks;
    CTreeWorkCount childCheckSignal;
    // Child checks queued and not yet answered.
    CTreeWorkCount childChecksOutstanding;
    DWORD childCheckThread = 0;
    ThreadRecord childCheckQuit;
    CThreadStore selectTasks;
    // The list-request queue.
    std::mutex queueLock;
    std::condition_variable queueChanged;
    std::deque<ListRequest> listRequests;
    bool queueOpen = true;
    DWORD listingThread = 0;
    ThreadRecord listingQuit;
    ThreadRecord currentListing; // under queueLock
    // The refresh: pending (wanted, not yet begun) and running passes, with
    // the options the next pass filters by, under refreshLock.
    std::mutex refreshLock;
    bool refreshPending = false;
    bool refreshRunning = false;
    BOOL nextShowArchives = FALSE;
    BOOL nextShowHidden = FALSE;
    CTreeWorkCount refreshSignal;
    DWORD refreshThread = 0;
    ThreadRecord refreshQuit;
    CTreeWorkCount runningWorkers;
    int probeOption;
    // Set by the refresh under the tree's lock, read by the child checks
    // outside it.
    std::atomic<BOOL> showArchives;
    std::atomic<BOOL> showHidden;
    CWideString shortcutBranchName;
    BOOL acceptAnyEntry;
    CDataManager* dataManager;
    // Live nodes by serial (under the tree lock).
    std::unordered_map<std::uint64_t, Node*> liveNodes;
    // The node a listing adds children to and its path (under the tree lock).
    Node* listingParent = nullptr;
    CWideString listingParentPath;
    std::uint64_t nextSerial = 1;
    bool stopped = false;
};

// The notice of the model (kinds of TreeNoticeKind but 5).
struct TreeUT : UpdateType
{
    CFolderTree::Node* parent = nullptr;
    CFolderTree::Node* node = nullptr;
    std::vector<CFolderTree::Node*> nodes; // not owned
    int reserved = 0;
    int keepSelection = 0;
    int value = 0;
    int makeCaret = 0;
};

// Kind 5: a select task reached its entry's node (null when none was found);
// the receiver takes the operation over.
struct BrowseFinishedTreeUT : UpdateType
{
    CFolderTree::Node* node = nullptr;
    IFolderOperation* operation = nullptr;
};
