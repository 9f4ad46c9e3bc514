/*
 * Keeps a tree of folder nodes in step with the item model and reports its changes to observers as
 * notices. Folder listings, child checks and refreshes run on three worker threads made on first
 * use, while selecting an item the tree does not show yet gets a thread of its own. The nodes are
 * guarded by treeLock, which is taken before queueLock, pendingLock or refreshLock where both are
 * held. Queued work names a node by pointer and serial, so that it can be dropped once the node is
 * gone. StopWorkers has to end the workers before the tree's members go.
 */
#include "Products/Lumio/browse/FolderTree.h"

#include "Products/Lumio/browse/BaseTreeCtrl.h"

#include "Common/foundation/PathUtil.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FolderFactory.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "ProgramText.h"

#include <unordered_set>

namespace
{
// Id of the text that a display name is compared with to find the branch whose nodes run in
// shortcut mode.
constexpr UINT kFolderTreeTextShortcutBranch = 17159;
constexpr int kFolderTreeLoadWhenNeeded = 0;
// Drive kinds of the item model (the desktop's drive types).
constexpr UINT kFolderTreeDriveRemovable = 2;
constexpr UINT kFolderTreeDriveNetwork = 4;
constexpr UINT kFolderTreeDriveOptical = 5;
// The most child checks one round of the check thread takes (their answers
// go out in one notice).
constexpr std::size_t kChildCheckBatch = 64;

// A listing's cancel test over a worker's quit record.
class FolderTreeQuitCancel : public IListingCancel
{
public:
    // Holds a reference, not a copy: the quit record passed in has to outlive this object.
    // ListEntries keeps to this by making it on its stack for one GetEntries call.
    explicit FolderTreeQuitCancel(const ThreadRecord& quit) : quit(quit) {}
    BOOL IsCancelled() override { return !quit.IsNull() && quit->IsQuitRequested() ? TRUE : FALSE; }

private:
    const ThreadRecord& quit;
};

bool FolderTreeQuitAsked(const ThreadRecord& quit) { return !quit.IsNull() && quit->IsQuitRequested(); }

// Identity by unique id. An empty handle equals nothing, not even another empty handle.
BOOL FolderTreeIsSame(const DirEntryRefCountPtr& a, const DirEntryRefCountPtr& b)
{
    return !a.IsNull() && !b.IsNull() && a->GetUniqueID() == b->GetUniqueID();
}

// Both handles stand for one item: the same entry, or entries of one path.
BOOL FolderTreeIsSameItem(const DirEntryRefCountPtr& a, const DirEntryRefCountPtr& b)
{
    if (a.IsNull() || b.IsNull())
        return FALSE;
    if (a->GetUniqueID() == b->GetUniqueID())
        return TRUE;
    // The two paths are compared as they are, so a difference in case or in a trailing separator
    // makes them two items. Empty paths never match, or items without a path would all count as
    // one.
    const CWideString pa = a->GetPath(FALSE), pb = b->GetPath(FALSE);
    return pa.GetLength() > 0 && pa.GetLength() == pb.GetLength() && wcscmp(pa.GetText(), pb.GetText()) == 0;
}

// The folder that holds the entry: its own parent, else the data manager's
// entry for the folder of its path; empty at a root.
DirEntryRefCountPtr FolderTreeParentEntry(const DirEntryRefCountPtr& entry, BOOL followShortcut)
{
    if (entry.IsNull())
        return {};
    DirEntryRefCountPtr parent;
    entry->GetParent(parent, followShortcut);
    if (!parent.IsNull())
        return parent;
    const CWideString path = entry->GetPath(followShortcut);
    // A root, or an entry with no path, has no folder above it; the empty handle returned here is
    // what ends RunSelect's climb.
    if (path.GetLength() == 0 || entry->IsRootPath())
        return {};
    // The folder part is no longer than the path itself, so the path's length plus one for the
    // terminator is room enough.
    std::u16string folder(static_cast<size_t>(path.GetLength()) + 1, u'\0');
    if (!::GetFolderOfPath(path.GetText(), folder.data(), static_cast<int>(folder.size())))
        return {};
    CDataManager* dm = entry->GetDataManager();
    return dm ? dm->GetDirEntry(folder.c_str()) : DirEntryRefCountPtr();
}

// The entry's path and the folder that holds it, without a trailing
// separator; empty when it has none.
std::u16string FolderTreePathOf(const DirEntryRefCountPtr& entry)
{
    const CWideString path = entry.IsNull() ? CWideString() : entry->GetPath(FALSE);
    return path.GetLength() > 0 ? pathutil::WithoutTrailingSlash(std::u16string(path.GetText())) : std::u16string();
}
// Cuts the path at its last separator: "/a/b" gives "/a", "/a" gives "/" and "/" gives an empty
// string, since it lies in no folder.
std::u16string FolderTreeFolderOf(const DirEntryRefCountPtr& entry)
{
    const std::u16string path = FolderTreePathOf(entry);
    const std::size_t slash = path.find_last_of(u'/');
    if (path.size() < 2 || slash == std::u16string::npos)
        return {};
    return slash == 0 ? std::u16string(u"/") : path.substr(0, slash);
}

// A path's length without its trailing separators ("/" keeps its one).
std::size_t FolderTreeTrimmedLength(const WCHAR* text)
{
    std::size_t n = text ? wcslen(text) : 0;
    // The test n > 1 keeps the last character, so "/" and "//" both end with length 1 instead of
    // 0.
    while (n > 1 && text[n - 1] == u'/')
        --n;
    return n;
}

// Whether the path names an item right in the folder (as FolderTreeFolderOf
// of the one equals FolderTreePathOf of the other), without copying either.
bool FolderTreeLiesIn(const CWideString& path, const CWideString& folder)
{
    const WCHAR* p = path.GetText();
    const WCHAR* f = folder.GetText();
    const std::size_t pn = FolderTreeTrimmedLength(p), fn = FolderTreeTrimmedLength(f);
    if (pn < 2 || fn == 0)
        return false;
    // Walks back from the trimmed end to just after the last separator. For "/a/b/" the trimmed
    // length is 4 and slash stops at 3, so the folder part is the first 2 characters, "/a". For
    // "/a" slash stops at 1, which stands for the root folder.
    std::size_t slash = pn;
    while (slash > 0 && p[slash - 1] != u'/')
        --slash;
    if (slash == 0)
        return false;
    // p[slash - 1] is the last separator: the folder part before it, "/" at the start.
    if (slash == 1)
        return fn == 1 && f[0] == u'/';
    // Lengths are compared first, so that "/ab" is not taken for the folder of "/a/x" and the
    // character compare stays within both strings.
    return slash - 1 == fn && std::char_traits<WCHAR>::compare(p, f, fn) == 0;
}

BOOL FolderTreeIsHiddenEntry(const DirEntryRefCountPtr& entry) { return entry->IsHidden(kFolderTreeLoadWhenNeeded); }
BOOL FolderTreeIsDriveRootEntry(const DirEntryRefCountPtr& entry) { return entry->IsRootPath(); }
BOOL FolderTreeIsArchiveEntry(const DirEntryRefCountPtr& entry) { return entry->IsArchiveFile(); }

// The node shows a child of the entry's path already (a listing may have
// made another entry for it).
bool FolderTreeHasChildAt(CTree::Node* node, const DirEntryRefCountPtr& entry)
{
    for (CTree::Node* c = node->GetFirstChild(); c; c = c->GetNextSibling())
        if (FolderTreeIsSameItem(static_cast<CDirEntryTree::CDirEntryTreeNode*>(c)->entry, entry))
            return true;
    return false;
}

// The next sibling is read before f runs, so f may delete the child it is given, but not that
// child's next sibling.
template <class F> void FolderTreeForEachChild(CTree::Node* node, F f)
{
    for (CTree::Node* c = node->GetFirstChild(); c;)
    {
        CTree::Node* next = c->GetNextSibling();
        f(static_cast<CFolderTree::Node*>(c));
        c = next;
    }
}

// Depth-first, parent before children.
template <class F> void FolderTreeForEachBelow(CTree::Node* node, F f)
{
    // The children of c are walked after f(c) returns, so f must leave c alive here, unlike in
    // FolderTreeForEachChild.
    FolderTreeForEachChild(node, [&](CFolderTree::Node* c) {
        f(c);
        FolderTreeForEachBelow(c, f);
    });
}
} // namespace

// ---- CTreeWorkCount ------------------------------------------------------------------

// The waits are for zero or for non-zero: only a change between the two
// wakes them (a wake per child check cost a system call each).
void CTreeWorkCount::Add(std::int64_t n)
{
    std::lock_guard<std::mutex> hold(lock);
    // Adding 64 to a count of 0 wakes the waiters; taking 63 off again leaves 1 and wakes nobody,
    // because what they wait for has not changed.
    const bool wasZero = count == 0;
    count += n;
    if (wasZero != (count == 0))
        changed.notify_all();
}

void CTreeWorkCount::Set(std::int64_t value)
{
    std::lock_guard<std::mutex> hold(lock);
    const bool wasZero = count == 0;
    count = value;
    if (wasZero != (count == 0))
        changed.notify_all();
}

std::int64_t CTreeWorkCount::Get() const
{
    std::lock_guard<std::mutex> hold(lock);
    return count;
}

void CTreeWorkCount::WaitNonZeroAndTake()
{
    std::unique_lock<std::mutex> hold(lock);
    // The condition is tested again after each wake under the lock, so of several waiters woken by
    // a count of 1 a single one takes it and the rest go on waiting.
    changed.wait(hold, [&] { return count != 0; });
    if (--count == 0)
        changed.notify_all();
}

void CTreeWorkCount::WaitNonZero()
{
    std::unique_lock<std::mutex> hold(lock);
    // Leaves the count as it is, unlike WaitNonZeroAndTake: the refresh thread takes its unit off
    // when the pass is done, so the count also tells others that it is still busy.
    changed.wait(hold, [&] { return count != 0; });
}

void CTreeWorkCount::WaitZero()
{
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [&] { return count == 0; });
}

// ---- CDirEntryTree ----------------------------------------------------------------

DirEntryRefCountPtr CDirEntryTree::GetNodeEntry(CTree::Node* node)
{
    // A null node gives an empty handle, which the three Can... methods below turn into 0.
    return node ? static_cast<CDirEntryTreeNode*>(node)->entry : DirEntryRefCountPtr();
}

int CDirEntryTree::CanDeleteNode(CTree::Node* node)
{
    DirEntryRefCountPtr e = GetNodeEntry(node);
    return !e.IsNull() && e->CanDelete() ? 1 : 0;
}

int CDirEntryTree::CanRenameNode(CTree::Node* node)
{
    DirEntryRefCountPtr e = GetNodeEntry(node);
    return !e.IsNull() && e->CanRename() ? 1 : 0;
}

int CDirEntryTree::CanChangeNodeContents(CTree::Node* node)
{
    DirEntryRefCountPtr e = GetNodeEntry(node);
    return !e.IsNull() && e->CanCreateFolders() ? 1 : 0;
}

// ---- construction ---------------------------------------------------------------------

CFolderTree::CFolderTree(const Options& options)
    : CDirEntryTree(new CFolderTreeNode(options.root, 0)), childCheckQuit(new CThreadStore::CQuitThread),
      listingQuit(new CThreadStore::CQuitThread), refreshQuit(new CThreadStore::CQuitThread),
      probeOption(options.probeOption), showArchives(options.showArchives), showHidden(options.showHidden),
      acceptAnyEntry(options.acceptAnyEntry), dataManager(options.dataManager)
{
    InitializeCriticalSection(&treeLock);
    shortcutBranchName = CWideString(browse_text::LoadText(kFolderTreeTextShortcutBranch).GetString());
    nextShowArchives = showArchives;
    nextShowHidden = showHidden;
    Node* root = GetRoot();
    // The root is made in the initializer list and not by NewNode, so it is entered among the live
    // nodes by hand; otherwise IsLive would refuse queued work for it.
    liveNodes.emplace(root->serial, root);
    if (!options.root.IsNull())
    {
        // Nothing has been read yet: the root is taken to have children until a listing or a check
        // says otherwise, except for a shortcut.
        root->hasChildren = options.root->IsShortcut() ? 0 : 1;
        const CWideString name = options.root->GetDisplayName();
        // An empty branch name or display name never matches, so a text that failed to load does
        // not put the whole tree into shortcut mode.
        root->shortcutMode = shortcutBranchName.GetLength() > 0 && name.GetLength() > 0 &&
                                     wcscmp(name.GetText(), shortcutBranchName.GetText()) == 0
                                 ? 1
                                 : 0;
    }
}

CFolderTree::~CFolderTree()
{
    // The workers enter treeLock until they end, so they have to be gone before it is deleted.
    StopWorkers();
    DeleteCriticalSection(&treeLock);
}

// Must not be called with treeLock held: a worker may need that lock to reach its quit test, and
// the wait below would then never end. A second call returns at once.
void CFolderTree::StopWorkers()
{
    {
        std::lock_guard<std::mutex> hold(queueLock);
        if (stopped)
            return;
        stopped = true;
        queueOpen = false;
        // Emptied together with closing the queue, because the listing thread leaves when it wakes
        // to an empty list.
        listRequests.clear();
        // A listing in progress holds treeLock, but its quit record is guarded by queueLock, so it
        // can be told to stop without waiting for it.
        if (!currentListing.IsNull())
            currentListing->SetQuitRequested(true);
        queueChanged.notify_all();
    }
    selectTasks.QuitAll(false);
    childCheckQuit->SetQuitRequested(true);
    listingQuit->SetQuitRequested(true);
    refreshQuit->SetQuitRequested(true);
    // The quit flags are set before these wakes. A thread woken first could find its flag still
    // clear, use up the wake and go back to sleep for good.
    childCheckSignal.Add(1);
    refreshSignal.Add(1);
    // Each worker takes itself off this count as its last use of the tree, select tasks included,
    // so zero means that no thread touches the members anymore.
    runningWorkers.WaitZero();
    childCheckThread = 0;
    listingThread = 0;
    refreshThread = 0;
}

CFolderTree::Node* CFolderTree::NewNode(const DirEntryRefCountPtr& entry)
{
    // The serial tells this node from an earlier one that had the same address, which the
    // allocator may hand out again after a delete.
    auto* node = new CFolderTreeNode(entry, nextSerial++);
    // A shortcut starts out without children; a later check or listing may change that.
    if (!entry.IsNull() && entry->IsShortcut())
        node->hasChildren = 0;
    liveNodes.emplace(node->serial, node);
    return node;
}

// Looks up by serial and compares the pointer without following it, so it can be asked about a
// node that has been deleted. The caller holds treeLock for as long as it relies on the answer.
bool CFolderTree::IsLive(Node* node, std::uint64_t serial) const
{
    auto it = liveNodes.find(serial);
    return it != liveNodes.end() && it->second == node;
}

// Has to run while the subtree is still linked, since it finds the descendants' serials by walking
// it. After it, queued requests for these nodes fail IsLive.
void CFolderTree::Unregister(Node* node)
{
    liveNodes.erase(node->serial);
    FolderTreeForEachBelow(node, [&](Node* c) { liveNodes.erase(c->serial); });
}

// ---- notices --------------------------------------------------------------------------------

void CFolderTree::Send(int kind, Node* parent, Node* node, int value)
{
    TreeUT notice;
    notice.kind = kind;
    notice.parent = parent;
    notice.node = node;
    notice.value = value;
    Notify(&notice);
}

void CFolderTree::SendNodes(int kind, Node* parent, const std::vector<Node*>& nodes, int keepSelection,
                            int makeCaret)
{
    TreeUT notice;
    notice.kind = kind;
    notice.parent = parent;
    notice.nodes = nodes;
    notice.keepSelection = keepSelection;
    notice.makeCaret = makeCaret;
    Notify(&notice);
}

void CFolderTree::SendBrowseFinished(Node* node, IFolderOperation* operation)
{
    BrowseFinishedTreeUT notice;
    notice.kind = kTreeBrowseFinished;
    notice.node = node;
    notice.operation = operation;
    Notify(&notice);
}

// ---- lookups ----------------------------------------------------------------------------------

CFolderTree::Node* CFolderTree::FindNode(const DirEntryRefCountPtr& entry)
{
    return FindNodeInSubtree(GetRoot(), entry);
}

CFolderTree::Node* CFolderTree::FindNodeInSubtree(Node* start, const DirEntryRefCountPtr& entry)
{
    // Matches the unique id alone. An entry object of another data manager for the same path is
    // not found here; FindNodeOfItem compares paths too.
    return FindNodeWhere(start, entry, &FolderTreeIsSame);
}

void CFolderTree::RelistPrivateRoot(CDataManager* manager)
{
    const DirEntryRefCountPtr root =
        manager ? manager->GetFixedRoot(CFolderFactory::PrivateFolders) : DirEntryRefCountPtr();
    // Goes on for a root with a password only.
    if (root.IsNull() || !root->HasPassword())
        return;
    win32::SectionLock hold(treeLock);
    if (Node* node = FindNode(root); node && !stopped)
    {
        // Clearing the mark makes ListChildren read the folder again instead of just reporting
        // what is there. Entries that already have a node below it are skipped by their unique id,
        // so nothing is doubled. The empty record means that this listing cannot be cancelled.
        node->listed = 0;
        ListChildren(node, 0, ThreadRecord());
    }
}

CFolderTree::Node* CFolderTree::FindNodeOfItem(const DirEntryRefCountPtr& entry)
{
    return FindNodeWhere(GetRoot(), entry, &FolderTreeIsSameItem);
}

// Depth-first search in display order, with a stack of its own instead of recursion. The lock is
// given up on return, so a caller that goes on using the node must hold treeLock around the call
// as well; the lock may be entered again by the thread that has it.
CFolderTree::Node* CFolderTree::FindNodeWhere(Node* start, const DirEntryRefCountPtr& entry,
                                              BOOL (*same)(const DirEntryRefCountPtr&, const DirEntryRefCountPtr&))
{
    if (!start || entry.IsNull())
        return nullptr;
    win32::SectionLock hold(treeLock);
    if (same(start->entry, entry))
        return start;
    Node* found = nullptr;
    std::vector<Node*> stack{start};
    while (!stack.empty() && !found)
    {
        Node* n = stack.back();
        stack.pop_back();
        // The start node was compared before the loop, so it is not asked a second time.
        if (n != start && same(n->entry, entry))
            found = n;
        // Children pushed last to first, so that the first is visited first.
        for (CTree::Node* c = n->GetLastChild(); c; c = c->GetPrevSibling())
            stack.push_back(static_cast<Node*>(c));
    }
    return found;
}

// The parent itself is never the answer, even when it stands for the entry. Without recursive,
// direct children alone are compared; with it, each child's subtree is searched in turn.
CFolderTree::Node* CFolderTree::FindChild(Node* parent, const DirEntryRefCountPtr& entry, BOOL recursive)
{
    if (!parent || entry.IsNull())
        return nullptr;
    win32::SectionLock hold(treeLock);
    if (!recursive)
    {
        for (CTree::Node* c = parent->GetFirstChild(); c; c = c->GetNextSibling())
            if (FolderTreeIsSame(static_cast<Node*>(c)->entry, entry))
                return static_cast<Node*>(c);
        return nullptr;
    }
    for (CTree::Node* c = parent->GetFirstChild(); c; c = c->GetNextSibling())
        if (Node* found = FindNodeInSubtree(static_cast<Node*>(c), entry))
            return found;
    return nullptr;
}

int CFolderTree::GetHasChildren(Node* node)
{
    win32::SectionLock hold(treeLock);
    return node ? node->hasChildren : 0;
}

int CFolderTree::GetShortcutMode(Node* node)
{
    win32::SectionLock hold(treeLock);
    return node ? node->shortcutMode : 0;
}

void CFolderTree::ReportSubtree(Node* node)
{
    // The lock is held through the walk, as the next node is found through the links of the one
    // just reported. The starting node itself is not reported.
    win32::SectionLock hold(treeLock);
    Node* from = node ? node : GetRoot();
    FolderTreeForEachBelow(from, [&](Node* c) { Send(kTreeNodeReported, static_cast<Node*>(c->GetParent()), c); });
}

// ---- adding and listing --------------------------------------------------------------------

BOOL CFolderTree::Qualifies(const DirEntryRefCountPtr& entry, int shortcutMode) const
{
    // In shortcut mode archives pass whatever the showArchives option says; the hidden test below
    // still applies.
    if (!shortcutMode && !showArchives && FolderTreeIsArchiveEntry(entry))
        return FALSE;
    // A drive's root shows even when hidden (asked last: it reads the mount table).
    if (!showHidden && FolderTreeIsHiddenEntry(entry) && !FolderTreeIsDriveRootEntry(entry))
        return FALSE;
    return TRUE;
}

// Returns null when the entry is refused, and also when the parent was not listed yet and is
// listed instead. In that second case the listing may well have added the entry, so a caller that
// needs the node has to look it up.
CFolderTree::Node* CFolderTree::AddChildNode(Node* parent, const DirEntryRefCountPtr& entry, BOOL notify,
                                             int shortcutMode, BOOL listParentFirst)
{
    if (!parent || entry.IsNull() || !Qualifies(entry, shortcutMode))
        return nullptr;
    win32::SectionLock hold(treeLock);
    if (!parent->listed && listParentFirst)
    {
        ThreadRecord fresh(new CThreadStore::CQuitThread);
        ListChildren(parent, 0, fresh);
        return nullptr;
    }
    if (!acceptAnyEntry && !entry->IsFolder(FALSE, TRUE, TRUE))
        return nullptr;
    Node* node = NewNode(entry);
    // The name is compared for direct children of the root alone; deeper nodes take the mode of
    // their parent. So the mode spreads from the named child to everything added below it.
    if (parent == GetRoot())
    {
        const CWideString name = entry->GetDisplayName();
        node->shortcutMode = shortcutBranchName.GetLength() > 0 && name.GetLength() > 0 &&
                                     wcscmp(name.GetText(), shortcutBranchName.GetText()) == 0
                                 ? 1
                                 : parent->shortcutMode;
    }
    else
    {
        node->shortcutMode = parent->shortcutMode;
    }
    if (!node->shortcutMode && !parent->entry.IsNull())
    {
        // A listing holds its folder's path for every child it adds.
        CWideString own;
        const CWideString* parentPath = &listingParentPath;
        // The held path is good for the folder being listed only. For another parent, as when a
        // single entry is announced, the path is read afresh.
        if (parent != listingParent)
        {
            own = parent->entry->GetPath(FALSE);
            parentPath = &own;
        }
        // Records whether the node sits under the folder its path names. DropMovedNodes looks at
        // such nodes only: a drive shown below the computer does not lie in its parent's path and
        // must not be taken for a moved folder.
        node->inParentFolder = FolderTreeLiesIn(entry->GetPath(FALSE), *parentPath);
    }
    AppendChild(parent, node);
    if (notify)
        Send(kTreeNodeAdded, parent, node);
    return node;
}

// Adds to out without clearing it and leaves it untouched when the read fails or is cancelled.
// What is kept is decided by kind; the options for hidden items and archives are applied later, by
// AddChildNode or the refresh.
BOOL CFolderTree::ListEntries(const DirEntryRefCountPtr& entry, CDirRefTable& out, const ThreadRecord& quit,
                              int shortcutMode)
{
    CDirRefTable all;
    FolderTreeQuitCancel cancel(quit);
    if (!entry->GetEntries(&all, 0, &cancel, FALSE))
        return FALSE;
    for (int i = 0; i < all.GetCount(); ++i)
    {
        DirEntryRefCountPtr e = all.GetAt(i);
        if (e.IsNull())
            continue;
        // Sub-folders, archives (kept for the filter to decide) and, in a
        // shortcut branch, shortcuts whose target is a folder.
        if (e->IsFolder(FALSE, FALSE, FALSE) || FolderTreeIsArchiveEntry(e) ||
            (shortcutMode && e->IsShortcut() && e->IsFolder(FALSE, TRUE, TRUE)))
            out.Add(e);
    }
    return TRUE;
}

// Reads the node's folder and adds a node for each new entry, or reports the existing children
// when it has been listed. The value is handed back unchanged in the closing notice. The caller
// must be sure that the node is alive; treeLock is held throughout, the read of the folder
// included.
BOOL CFolderTree::ListChildren(Node* node, int value, const ThreadRecord& quit)
{
    win32::SectionLock hold(treeLock);
    DirEntryRefCountPtr entry = node->entry;
    if (entry.IsNull())
        return FALSE;
    entry->GetIconIndex(FALSE, FALSE);
    if (node->shortcutMode && entry->IsShortcut())
    {
        // In shortcut mode a shortcut is listed only if its target can be found; otherwise the
        // call fails and the node stays unlisted, open to another try.
        DirEntryRefCountPtr target;
        entry->GetShortcutTarget(target, FALSE, FALSE);
        if (target.IsNull())
            return FALSE;
    }
    // A request for a listed node still gets its notices, so whoever asked sees the same end of
    // the listing without a new read.
    if (node->listed)
    {
        FolderTreeForEachChild(node, [&](Node* c) { Send(kTreeNodeReported, node, c); });
        Send(kTreeNodeListed, nullptr, node, value);
        return TRUE;
    }
    // Set before the children are added: AddChildNode is called with listParentFirst, and for an
    // unlisted parent it would start this listing again instead of adding.
    node->listed = 1;
    CDirRefTable found;
    ListEntries(entry, found, quit, node->shortcutMode);
    if (FolderTreeQuitAsked(quit))
    {
        // A read cut short must not pass for a complete one, so the mark goes back and the next
        // request reads the folder again.
        node->listed = 0;
        return FALSE;
    }
    // The entries already below the node, by unique id: one look-up per
    // listed entry instead of a walk of the subtree.
    std::unordered_set<LONG> present;
    // Takes in the whole subtree, not just the direct children, so an entry shown deeper down does
    // not get a second node here.
    FolderTreeForEachBelow(node, [&](Node* c) {
        if (!c->entry.IsNull())
            present.insert(c->entry->GetUniqueID());
    });
    std::vector<Node*> added;
    added.reserve(static_cast<size_t>(found.GetCount()));
    // The folder's path, read once for its children (a child not listed yet
    // may be listed meanwhile: the outer listing's comes back after it).
    struct HeldParent
    {
        CFolderTree& tree;
        Node* const outer;
        const CWideString outerPath;
        // Saves the outer listing's folder and path and puts this node's in their place. The
        // destructor restores them on each way out, the early return on a quit included; a
        // leftover path would give later children a wrong inParentFolder.
        HeldParent(CFolderTree& tree, Node* node)
            : tree(tree), outer(tree.listingParent), outerPath(tree.listingParentPath)
        {
            tree.listingParent = node;
            tree.listingParentPath = node->entry->GetPath(FALSE);
        }
        ~HeldParent()
        {
            tree.listingParent = outer;
            tree.listingParentPath = outerPath;
        }
    } heldParent(*this, node);
    for (int i = 0; i < found.GetCount(); ++i)
    {
        if (FolderTreeQuitAsked(quit))
        {
            node->listed = 0;
            return FALSE;
        }
        DirEntryRefCountPtr e = found.GetAt(i);
        // The insert both tests and marks, so an entry that comes twice in one listing is added
        // once.
        if (e.IsNull() || !present.insert(e->GetUniqueID()).second)
            continue;
        if (Node* made = AddChildNode(node, e, FALSE, node->shortcutMode, TRUE))
            added.push_back(made);
    }
    node->hasChildren = found.GetCount() > 0 ? 1 : 0;
    // The new nodes go out in one notice, and the notice that the node is listed follows it, so a
    // receiver that waits for the latter has already been told of the children.
    SendNodes(kTreeChildrenAdded, node, added);
    Send(kTreeNodeListed, nullptr, node, value);
    return TRUE;
}

// Returns TRUE when the request is queued, not when it is done. The node must be alive at the
// call, since its serial is read from it; later it may go, and the request is then dropped.
BOOL CFolderTree::QueueListChildren(Node* node, int value)
{
    if (!node)
        return FALSE;
    std::uint64_t serial = 0;
    {
        // This lock is given up before queueLock is taken, so the two are not held together here.
        win32::SectionLock hold(treeLock);
        serial = node->serial;
    }
    std::lock_guard<std::mutex> hold(queueLock);
    if (!queueOpen)
        return FALSE;
    if (!listingThread)
    {
        // Counted before the thread exists, so StopWorkers cannot see zero while one is starting;
        // taken back if it could not be made.
        runningWorkers.Add(1);
        listingThread = ThreadLib::CreateThread(&CFolderTree::ListingThread, this);
        if (!listingThread)
        {
            runningWorkers.Add(-1);
            return FALSE;
        }
        ThreadLib::SetThreadPriority(listingThread, ThreadLib::PriorityBelowNormal);
        ThreadLib::ResumeThread(listingThread);
    }
    listRequests.push_back({node, serial, value});
    queueChanged.notify_all();
    return TRUE;
}

unsigned CFolderTree::ListingThread(void* self)
{
    auto* tree = static_cast<CFolderTree*>(self);
    for (;;)
    {
        ListRequest request{};
        {
            // The request is copied out and queueLock released before treeLock is entered. Waiting
            // for the tree with the queue locked would turn the lock order round.
            std::unique_lock<std::mutex> hold(tree->queueLock);
            tree->queueChanged.wait(hold, [&] { return !tree->listRequests.empty() || !tree->queueOpen; });
            if (tree->listRequests.empty())
                break;
            request = tree->listRequests.front();
            tree->listRequests.pop_front();
        }
        win32::SectionLock hold(tree->treeLock);
        if (FolderTreeQuitAsked(tree->listingQuit))
            break;
        // Each listing has a quit record of its own, apart from the thread's listingQuit. It is
        // published under queueLock, where StopWorkers can reach it while this thread holds
        // treeLock for the whole listing.
        ThreadRecord current(new CThreadStore::CQuitThread);
        {
            std::lock_guard<std::mutex> q(tree->queueLock);
            tree->currentListing = current;
        }
        // A node removed while its request waited is never touched.
        if (tree->IsLive(request.node, request.serial))
            tree->ListChildren(request.node, request.value, current);
        {
            std::lock_guard<std::mutex> q(tree->queueLock);
            tree->currentListing = ThreadRecord();
        }
        if (FolderTreeQuitAsked(tree->listingQuit))
            break;
    }
    // The last use of the tree: as soon as this count is zero, the destructor may go on and free
    // it. The loop's lock has been released by then, also when left by break.
    tree->runningWorkers.Add(-1);
    return 0;
}

// ---- child checks ----------------------------------------------------------------------------

void CFolderTree::QueueChildCheck(Node* node)
{
    if (node)
        QueueChildChecks({node});
}

void CFolderTree::QueueChildChecks(const std::vector<Node*>& nodes)
{
    if (nodes.empty())
        return;
    // Each step from the test of stopped to the raised counts happens under one hold. The check
    // thread enters the same lock before it takes checks, so it never sees a check without its
    // wake.
    win32::SectionLock hold(treeLock);
    if (stopped)
        return;
    if (!childCheckThread)
    {
        runningWorkers.Add(1);
        // Set before the thread is made, so that its first wait starts from the checks queued
        // below.
        childCheckSignal.Set(0);
        childCheckThread = ThreadLib::CreateThread(&CFolderTree::ChildCheckThread, this);
        if (!childCheckThread)
        {
            runningWorkers.Add(-1);
            return;
        }
        ThreadLib::SetThreadPriority(childCheckThread, ThreadLib::PriorityBelowNormal);
        ThreadLib::ResumeThread(childCheckThread);
    }
    std::int64_t queued = 0;
    {
        std::lock_guard<std::mutex> p(pendingLock);
        for (Node* node : nodes)
            if (node)
            {
                pendingChecks.push_back({node, node->serial});
                ++queued;
            }
    }
    // Two counts for two waiters: this one falls when answers are done and lets WaitForChildChecks
    // return, while the signal falls when checks are taken and wakes the thread.
    childChecksOutstanding.Add(queued);
    childCheckSignal.Add(queued);
}

// Answers whether the folder should show as having children, with the cheap and certain cases
// first. It works on the handle it is given and not on a node, so the check thread can call it
// without treeLock.
BOOL CFolderTree::ProbeFolder(const DirEntryRefCountPtr& given, int shortcutMode)
{
    DirEntryRefCountPtr entry = given;
    if (entry->IsShortcut())
    {
        DirEntryRefCountPtr target;
        // A shortcut is judged by its target; if that cannot be found, the tests go on with the
        // shortcut itself.
        entry->GetShortcutTarget(target, FALSE, FALSE);
        if (!target.IsNull())
            entry = target;
    }
    // Answered ahead of the tests below, so a removable drive's root counts as having children
    // without being asked whether it is a folder.
    if (entry->GetDriveType() == kFolderTreeDriveRemovable && entry->IsRootPath())
        return TRUE;
    // An entry that is no root and has no folder above it is not placed anywhere, so it gets no
    // children.
    if (FolderTreeParentEntry(entry, shortcutMode).IsNull() && !entry->IsRootPath())
        return FALSE;
    if (!entry->IsFolder(!shortcutMode, shortcutMode, TRUE))
        return FALSE;
    // An archive is taken to have content without being opened.
    if (FolderTreeIsArchiveEntry(entry))
        return TRUE;
    const UINT drive = entry->GetDriveType();
    // The root of a network or optical drive is answered with yes as well, without a look at its
    // content.
    if ((drive == kFolderTreeDriveRemovable || drive == kFolderTreeDriveNetwork || drive == kFolderTreeDriveOptical) && entry->IsRootPath())
        return TRUE;
    if (shortcutMode)
    {
        // Any name at all counts as content.
        CDirRefTable all;
        return entry->GetEntries(&all, 0, nullptr, FALSE) && all.GetCount() > 0;
    }
    CVirtualFolderPtr folder = entry->GetFolder();
    if (folder.IsNull())
        return FALSE;
    // The current options go along, so a folder whose subfolders are all hidden can be answered
    // according to what the tree would show.
    return folder->HasSubfolders(entry, showArchives, showHidden, probeOption);
}

// May give up the caller's lock: it is still held when the node was listed, and left otherwise
// before the probe.
BOOL CFolderTree::ProbeHasChildren(Node* node, win32::SectionLock& heldLock)
{
    if (node->listed)
        return node->GetFirstChild() != nullptr;
    // Both values are copied before the lock is left, since the node may be deleted from then on.
    DirEntryRefCountPtr entry = node->entry;
    const int shortcutMode = node->shortcutMode;
    heldLock.Leave();
    if (entry.IsNull())
        return FALSE;
    return ProbeFolder(entry, shortcutMode);
}

unsigned CFolderTree::ChildCheckThread(void* self)
{
    auto* tree = static_cast<CFolderTree*>(self);
    // A copy of what the probe needs, taken under the lock so that the round can work without
    // touching the node. For a listed node the answer is already known from the tree and kept in
    // listedAnswer.
    struct Check
    {
        Node* node;
        std::uint64_t serial;
        DirEntryRefCountPtr entry;
        BOOL listed, listedAnswer;
        int shortcutMode;
        BOOL answer = FALSE, excluded = FALSE;
    };
    std::vector<Check> batch;
    std::vector<Node*> known;
    bool quit = false;
    while (!quit)
    {
        tree->childCheckSignal.WaitNonZeroAndTake();
        win32::SectionLock hold(tree->treeLock);
        if (FolderTreeQuitAsked(tree->childCheckQuit))
            break;
        // The checks waiting now, up to a batch: their answers go out in one
        // notice, so that a large folder's children repaint the tree a few
        // times, not once per child.
        batch.clear();
        // Checks of removed nodes are left out of the batch but still counted, because their wakes
        // and their share of childChecksOutstanding have to be taken off too.
        std::size_t dropped = 0;
        {
            std::lock_guard<std::mutex> p(tree->pendingLock);
            // With 200 checks waiting the rounds take 64, 64, 64 and 8. Each round has taken one
            // wake in the wait and takes the rest below, 63 for a full round, so the signal falls
            // to 0 after the fourth and the thread sleeps.
            while (!tree->pendingChecks.empty() && batch.size() + dropped < kChildCheckBatch)
            {
                const PendingCheck check = tree->pendingChecks.front();
                tree->pendingChecks.pop_front();
                // What the node holds is copied under the lock; a node removed
                // while its check waited is never touched.
                if (!tree->IsLive(check.node, check.serial))
                {
                    ++dropped;
                    continue;
                }
                Node* node = check.node;
                batch.push_back({node, check.serial, node->entry, node->listed != 0,
                                 node->listed != 0 && node->GetFirstChild() != nullptr, node->shortcutMode});
            }
        }
        const std::size_t taken = batch.size() + dropped;
        // A wake without a waiting check has nothing to count off and no answers to send.
        if (taken == 0)
            continue;
        // One wake was taken for this round; the others of the checks taken
        // go too (every queued check added its wake under the tree lock).
        if (taken > 1)
            tree->childCheckSignal.Add(-static_cast<std::int64_t>(taken - 1));
        // The exclusion and the probe are asked without the tree lock, so
        // that the window thread adding items (each queues its check here)
        // never waits for them.
        hold.Leave();
        for (Check& c : batch)
        {
            // Asked before each probe, as a single one may have to wait for a slow drive; the
            // thread then ends after the current probe instead of the whole batch.
            if (FolderTreeQuitAsked(tree->childCheckQuit))
            {
                quit = true;
                break;
            }
            c.excluded = !c.entry.IsNull() && c.entry->IsExcluded(FALSE, TRUE);
            c.answer = c.listed ? c.listedAnswer : !c.entry.IsNull() && tree->ProbeFolder(c.entry, c.shortcutMode);
        }
        if (!quit && FolderTreeQuitAsked(tree->childCheckQuit))
            quit = true;
        if (!quit)
        {
            // The probes ran without the tree lock: an answer is stored only
            // when its node is still in the tree.
            win32::SectionLock again(tree->treeLock);
            known.clear();
            for (const Check& c : batch)
                if (tree->IsLive(c.node, c.serial))
                {
                    c.node->hasChildren = c.answer;
                    // Only nodes that turn out to have no children, or are excluded, are
                    // announced. A plain yes is stored without a notice.
                    if (!c.answer || c.excluded)
                        known.push_back(c.node);
                }
            if (!known.empty())
                tree->SendNodes(kTreeChildStateKnown, nullptr, known);
        }
        // Checks cut short by the quit are counted off as well.
        tree->childChecksOutstanding.Add(-static_cast<std::int64_t>(taken));
    }
    {
        std::lock_guard<std::mutex> p(tree->pendingLock);
        // The checks left in the queue will not be answered now, so they are counted off here;
        // otherwise WaitForChildChecks would wait forever after a stop.
        tree->childChecksOutstanding.Add(-static_cast<std::int64_t>(tree->pendingChecks.size()));
        tree->pendingChecks.clear();
    }
    tree->runningWorkers.Add(-1);
    return 0;
}

// Must not be called with treeLock held: the check thread needs that lock to take the checks and
// count them off.
void CFolderTree::WaitForChildChecks() { childChecksOutstanding.WaitZero(); }

// ---- select tasks --------------------------------------------------------------------------------

namespace
{
// Belongs to the select thread once that is started; its end deletes the operation too, unless the
// operation was handed on in the notice.
struct FolderTreeSelectRequest
{
    CFolderTree* tree;
    DirEntryRefCountPtr entry;
    std::unique_ptr<IFolderOperation> operation;
    ThreadRecord quit;
};
} // namespace

struct FolderTreeWorkers
{
    // The node of the entry, else of another entry of its path (the
    // browser's entries may be another data manager's objects).
    static CFolderTree::Node* FindItem(CFolderTree* tree, const DirEntryRefCountPtr& entry)
    {
        // Identity goes first, as it needs no paths. When it fails, the first node in display
        // order with the same path is taken.
        if (CFolderTree::Node* n = tree->FindNode(entry))
            return n;
        std::vector<CFolderTree::Node*> same;
        tree->CollectSameItem(tree->GetRoot(), entry, same);
        return same.empty() ? nullptr : same.front();
    }
    // Climbs from the item to the nearest folder the tree shows, then comes down again listing
    // each step. For "/a/b/c" with "/a" shown, the climb collects "/a/b" and "/a"; "/a" is listed
    // afresh, "/a/b" is found or added and listed, and last "/a/b/c" is found or added.
    static void RunSelect(FolderTreeSelectRequest& r)
    {
        CFolderTree* tree = r.tree;
        win32::SectionLock hold(tree->treeLock);
        if (FolderTreeQuitAsked(r.quit))
            return;
        if (!FindItem(tree, r.entry))
        {
            std::vector<DirEntryRefCountPtr> chain;
            DirEntryRefCountPtr at = FolderTreeParentEntry(r.entry, FALSE);
            CFolderTree::Node* reached = nullptr;
            while (!at.IsNull())
            {
                if (FolderTreeQuitAsked(r.quit))
                    return;
                chain.push_back(at);
                if ((reached = FindItem(tree, at)) != nullptr)
                    break;
                at = FolderTreeParentEntry(at, FALSE);
            }
            // No folder above the item is shown, so there is nothing to hang it on. The task ends
            // without a notice and the operation is deleted with the request.
            if (!reached)
                return;
            // The last entry of the chain is the one reached, which has its node. What is left has
            // the topmost missing folder at the back, so taking from the back goes downwards.
            chain.pop_back();
            // The item, or a folder on the way to it, was not found below this node although it
            // may have been listed, so its folder is read again.
            reached->listed = 0;
            tree->ListChildren(reached, 0, r.quit);
            // A step of the path its parent's listing does not hold (the
            // computer below the desktop, a drive below the computer) is
            // put below the parent all the same, so that a folder outside
            // the desktop is reached; what the tree does not show (hidden
            // folders while they are off) stays out.
            const auto reach = [&](CFolderTree::Node* parent, const DirEntryRefCountPtr& entry) {
                CFolderTree::Node* n = FindItem(tree, entry);
                // The parent is not to be listed first here: with that option an unlisted parent
                // would be listed and null returned, which ends the descent.
                if (!n && (n = tree->AddChildNode(parent, entry, /*notify=*/TRUE, parent->shortcutMode,
                                                  /*listParentFirst=*/FALSE)) != nullptr)
                    parent->hasChildren = 1;
                return n;
            };
            CFolderTree::Node* parent = reached;
            while (!chain.empty())
            {
                CFolderTree::Node* n = reach(parent, chain.back());
                // A step the tree refuses, such as a hidden folder, ends the task without a
                // notice, because nothing below it could be shown.
                if (!n || FolderTreeQuitAsked(r.quit))
                    return;
                tree->ListChildren(n, 0, r.quit);
                chain.pop_back();
                parent = n;
            }
            if (FolderTreeQuitAsked(r.quit))
                return;
            reach(parent, r.entry);
        }
        // The item is looked up again because its node may have come from a listing. The node is
        // null when the tree refused the item, and the notice is sent even so. From release() on,
        // the request no longer deletes the operation.
        tree->SendBrowseFinished(FindItem(tree, r.entry), r.operation.release());
    }
};

void CFolderTree::StartSelectTask(const DirEntryRefCountPtr& entry, IFolderOperation* operation)
{
    // Takes over the operation first, so the early returns below delete it; callers may pass a new
    // object and forget it.
    std::unique_ptr<IFolderOperation> owned(operation);
    win32::SectionLock hold(treeLock);
    if (stopped || entry.IsNull())
        return;
    auto request = std::make_unique<FolderTreeSelectRequest>();
    request->tree = this;
    request->entry = entry;
    request->operation = std::move(owned);
    request->quit = ThreadRecord(new CThreadStore::CQuitThread);
    // A handle of its own for the task list, since the request belongs to the thread once it is
    // released below.
    ThreadRecord quit = request->quit;
    runningWorkers.Add(1);
    const DWORD id = ThreadLib::CreateThread(&CFolderTree::SelectThread, request.get());
    if (!id)
    {
        runningWorkers.Add(-1);
        return;
    }
    // Given up before the thread is resumed, because the thread takes ownership of the request and
    // deletes it. Up to here a failed start deletes it on return.
    request.release();
    selectTasks.Add(quit, static_cast<int>(id));
    ThreadLib::SetThreadPriority(id, ThreadLib::PriorityAboveNormal);
    ThreadLib::ResumeThread(id);
}

unsigned CFolderTree::SelectThread(void* data)
{
    std::unique_ptr<FolderTreeSelectRequest> request(static_cast<FolderTreeSelectRequest*>(data));
    CFolderTree* tree = request->tree;
    FolderTreeWorkers::RunSelect(*request);
    request->quit->Detach();
    // The request is deleted before the thread is counted off, so its entry and operation are gone
    // by the time the tree can be destroyed.
    request.reset();
    tree->runningWorkers.Add(-1);
    return 0;
}

void CFolderTree::CancelPendingWork()
{
    win32::SectionLock hold(treeLock);
    {
        std::lock_guard<std::mutex> q(queueLock);
        if (!currentListing.IsNull())
        {
            listRequests.clear();
            currentListing->SetQuitRequested(true);
            if (listingThread)
                ThreadLib::SetThreadPriority(listingThread, ThreadLib::PriorityAboveNormal);
        }
    }
    selectTasks.QuitAll(false);
}


void CFolderTree::SelectEntry(const DirEntryRefCountPtr& entry, int keepSelection)
{
    // A selection that replaces the old one first asks earlier select tasks to quit, so a late
    // answer of theirs does not override it. When the selection is kept, they run on and add
    // theirs.
    if (!keepSelection)
        CancelPendingWork();
    StartSelectTask(entry, new EasySelectFolderOperation(keepSelection, 1));
}

void CFolderTree::SelectEntries(const CDirRefTable& entries, int keepSelection, int clearFirst, int makeCaret)
{
    // Held until the notice has gone out, so that the collected nodes cannot be deleted in
    // between.
    win32::SectionLock hold(treeLock);
    // A notice without nodes and with keepSelection 0 empties the selection ahead of the nodes
    // that follow.
    if (clearFirst)
        SendNodes(kTreeSelectNodes, nullptr, {}, 0, 0);
    std::vector<Node*> collected;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        DirEntryRefCountPtr entry = entries.GetAt(i);
        if (entry.IsNull())
            continue;
        // Entries with a node are gathered into one notice. Each of the others gets a select task
        // and is answered on its own later; an entry known to the tree by path alone goes that way
        // too, where FindItem matches it.
        if (Node* n = FindNode(entry))
        {
            collected.push_back(n);
            continue;
        }
        StartSelectTask(entry, new EasySelectFolderOperation(keepSelection, makeCaret));
    }
    if (!collected.empty())
        SendNodes(kTreeSelectNodes, nullptr, collected, keepSelection, makeCaret);
}

void CFolderTree::ExpandEntries(const CDirRefTable& entries)
{
    win32::SectionLock hold(treeLock);
    std::vector<Node*> found;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        // FindNode gives null for an empty handle too, so the other branch tests for it before a
        // task is started.
        if (Node* n = FindNode(entries.GetAt(i)))
            found.push_back(n);
        else if (!entries.GetAt(i).IsNull())
            StartSelectTask(entries.GetAt(i), new ExpandFolderOperation);
    }
    if (!found.empty())
        SendNodes(kTreeExpandNodes, nullptr, found);
}

void CFolderTree::MarkEntriesSelected(const CDirRefTable& entries)
{
    win32::SectionLock hold(treeLock);
    std::vector<Node*> found;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        // The same split as in ExpandEntries: nodes at hand go into one notice, and missing ones
        // are brought in by a task that carries the operation to be done then.
        if (Node* n = FindNode(entries.GetAt(i)))
            found.push_back(n);
        else if (!entries.GetAt(i).IsNull())
            StartSelectTask(entries.GetAt(i), new SetFolderItemSelectedOperation);
    }
    if (!found.empty())
        SendNodes(kTreeMarkNodesSelected, nullptr, found);
}

void CFolderTree::SelectSavedEntry(const DirEntryRefCountPtr& entry)
{
    win32::SectionLock hold(treeLock);
    if (Node* n = FindNode(entry))
        Send(kTreeSelectNode, nullptr, n);
    else if (!entry.IsNull())
        StartSelectTask(entry, new SelectFolderItemOperation);
}

// ---- the item model's changes -----------------------------------------------------------------

void CFolderTree::CollectSameItem(Node* node, const DirEntryRefCountPtr& entry, std::vector<Node*>& out)
{
    // A node is put in before its descendants, and DeleteNodes depends on that order. One item can
    // be there several times, for instance in a shortcut branch as well.
    if (FolderTreeIsSameItem(node->entry, entry))
        out.push_back(node);
    FolderTreeForEachChild(node, [&](Node* c) { CollectSameItem(c, entry, out); });
}

void CFolderTree::OnEntriesAdded(const DirEntryRefCountPtr& folderEntry, const CDirRefTable& entries)
{
    if (folderEntry.IsNull())
        return;
    win32::SectionLock hold(treeLock);
    // A folder moved here keeps its entry, which the data manager hands out
    // by its new path: its node under the old folder goes first.
    for (int i = 0; i < entries.GetCount(); ++i)
        if (!entries.GetAt(i).IsNull())
            DropMovedNodes(entries.GetAt(i));
    std::vector<Node*> nodes;
    // Collected after the moved nodes have been dropped, since that may delete nodes and would
    // leave dead pointers in the list.
    CollectSameItem(GetRoot(), folderEntry, nodes);
    for (Node* node : nodes)
    {
        // A node never listed is listed now; what was announced and the
        // listing did not find (the computer's drives: no folder lists
        // them) is added after it.
        if (!node->listed)
        {
            ThreadRecord fresh(new CThreadStore::CQuitThread);
            ListChildren(node, 0, fresh);
        }
        for (int i = 0; i < entries.GetCount(); ++i)
        {
            DirEntryRefCountPtr entry = entries.GetAt(i);
            if (entry.IsNull())
                continue;
            // Entries that are not folders are passed over, except in a shortcut branch, where
            // AddChildNode decides.
            if (!entry->IsFolder(TRUE, node->shortcutMode, TRUE) && !node->shortcutMode)
                continue;
            // An entry of another parent object than the node's is made
            // again under the node's entry.
            DirEntryRefCountPtr parent = FolderTreeParentEntry(entry, FALSE);
            // The parent has the node's path but is another object. Asking the data manager for
            // the entry below node->entry gives one whose parent is the object the tree already
            // holds.
            if (FolderTreeIsSameItem(parent, node->entry) && !FolderTreeIsSame(parent, node->entry) && dataManager)
                entry = dataManager->GetDirEntry(entry->GetPath(FALSE).GetText(), node->entry);
            // Looks for the entry by unique id and then by path, because the listing above may
            // have added it already, perhaps as another object.
            if (entry.IsNull() || FindChild(node, entry, FALSE) || FolderTreeHasChildAt(node, entry))
                continue;
            if (AddChildNode(node, entry, TRUE, node->shortcutMode, TRUE))
                node->hasChildren = 1;
        }
    }
}

void CFolderTree::DeleteNode(Node* node)
{
    if (!node || node == GetRoot())
        return;
    win32::SectionLock hold(treeLock);
    // The order matters: the notice goes out while the node is whole, Unregister then needs its
    // links, and the delete comes last. The root is refused before this, as the tree always has
    // one.
    Send(kTreeNodeRemoving, nullptr, node);
    Unregister(node);
    CTree::DeleteNode(node);
}

// Expects the order CollectSameItem and DropMovedNodes build, ancestors before descendants, and
// treeLock held by the caller.
void CFolderTree::DeleteNodes(const std::vector<Node*>& nodes)
{
    // Deepest first (the order of a depth-first collection), so that no node
    // has gone with an ancestor.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
    {
        Node* node = *it;
        if (node == GetRoot())
            continue;
        auto* parent = static_cast<Node*>(node->GetParent());
        // Asked just before each removal. Of two children that both go, the first leaves one
        // behind and changes nothing; the second is then the only child, and the parent is marked
        // empty and unlisted, so its next listing reads the folder again.
        if (parent && parent->GetFirstChild() == node && parent->GetLastChild() == node)
        {
            parent->hasChildren = 0;
            parent->listed = 0;
        }
        DeleteNode(node);
    }
}

void CFolderTree::OnEntriesDeleted(const CDirRefTable& entries)
{
    win32::SectionLock hold(treeLock);
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        DirEntryRefCountPtr entry = entries.GetAt(i);
        if (entry.IsNull())
            continue;
        // The folder is gone from the disc: its entry may no longer say it
        // was one, so every node of the item goes.
        std::vector<Node*> nodes;
        // Collected afresh for each entry: deleting an earlier one may have taken nodes of this
        // one with it.
        CollectSameItem(GetRoot(), entry, nodes);
        DeleteNodes(nodes);
    }
}

// Removes nodes of the entry that still hang under a folder it has left, and tells whether there
// were any. After a move from "/a/x" to "/b/x" the entry's folder is "/b", so its node below "/a"
// goes and one below "/b" stays.
bool CFolderTree::DropMovedNodes(const DirEntryRefCountPtr& entry)
{
    const std::u16string folder = FolderTreeFolderOf(entry);
    // Without a folder in its path, as at "/", there is no old or new place to compare.
    if (folder.empty())
        return false;
    std::vector<Node*> moved;
    std::vector<Node*> stack{GetRoot()};
    while (!stack.empty())
    {
        Node* n = stack.back();
        stack.pop_back();
        auto* parent = static_cast<Node*>(n->GetParent());
        // Nodes whose path did not lie in their parent's folder when they were added are left
        // alone; for them a differing parent path is normal and no sign of a move.
        if (n->inParentFolder && parent && FolderTreeIsSame(n->entry, entry) &&
            FolderTreePathOf(parent->entry) != folder)
        {
            moved.push_back(n); // its subtree goes with it
            continue;
        }
        for (CTree::Node* c = n->GetLastChild(); c; c = c->GetPrevSibling())
            stack.push_back(static_cast<Node*>(c));
    }
    DeleteNodes(moved);
    return !moved.empty();
}

void CFolderTree::OnEntriesChanged(const CDirRefTable& entries)
{
    win32::SectionLock hold(treeLock);
    std::vector<Node*> found;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = entries.GetAt(i);
        // A folder moved elsewhere (the catalog's notice of the move may come
        // before the folder watch's): it leaves its old place and shows under
        // its new folder's nodes.
        if (!entry.IsNull() && DropMovedNodes(entry) && dataManager)
            if (const DirEntryRefCountPtr to = dataManager->GetDirEntry(FolderTreeFolderOf(entry).c_str());
                !to.IsNull())
            {
                CDirRefTable one;
                one.Add(entry);
                // OnEntriesAdded looks for moved nodes once more but finds none, as they were
                // dropped just above. If the new folder has no node in the tree, the entry is
                // simply no longer shown.
                OnEntriesAdded(to, one);
            }
        if (Node* n = FindNode(entry))
            found.push_back(n);
    }
    SendNodes(kTreeNodesChanged, nullptr, found);
}

int CFolderTree::Update(Observable*, UpdateType* what)
{
    // Returns 1 for the kinds handled below and 0 for others or for no update. The kind decides
    // which type the pointer is cast to, so a new case has to name the type that is sent with it.
    if (!what)
        return 0;
    switch (what->kind)
    {
    case kUpdateEntriesAdded:
    {
        auto* n = static_cast<DirEntriesAddedUT*>(what);
        DirEntryRefCountPtr folder = n->folder;
        OnEntriesAdded(folder, n->entries);
        return 1;
    }
    case kUpdateEntriesDeleted: OnEntriesDeleted(static_cast<DirEntriesDeletedUT*>(what)->entries); return 1;
    case kUpdateEntriesChanged:
    case kUpdateEntriesModified: OnEntriesChanged(static_cast<DirEntriesChangedUT*>(what)->entries); return 1;
    default: return 0;
    }
}

// ---- refresh ---------------------------------------------------------------------------------------

void CFolderTree::StartRefresh(BOOL archives, BOOL hidden)
{
    std::lock_guard<std::mutex> hold(refreshLock);
    if (stopped)
        return;
    if (!refreshThread)
    {
        runningWorkers.Add(1);
        // Set before the thread is made, so its first wait holds until the pass below is
        // signalled.
        refreshSignal.Set(0);
        refreshThread = ThreadLib::CreateThread(&CFolderTree::RefreshThread, this);
        if (!refreshThread)
        {
            runningWorkers.Add(-1);
            return;
        }
        ThreadLib::ResumeThread(refreshThread);
    }
    // The options are the ones the tree is filtered by afterwards: a pending
    // pass takes them, a running one is followed by one more pass.
    nextShowArchives = archives;
    nextShowHidden = hidden;
    // The signal counts passes, not calls: three calls before a pass begins raise it once, and the
    // pass uses the options of the last. A call during a pass finds refreshPending cleared, so the
    // count becomes 2 and one more pass follows.
    if (!refreshPending)
    {
        refreshPending = true;
        refreshSignal.Add(1);
    }
}

unsigned CFolderTree::RefreshThread(void* self)
{
    auto* tree = static_cast<CFolderTree*>(self);
    for (;;)
    {
        // Waits without taking. The unit is taken off after the pass, which keeps
        // WaitForRefreshIdle waiting while the pass is running and not just while it is queued.
        tree->refreshSignal.WaitNonZero();
        win32::SectionLock hold(tree->treeLock);
        if (FolderTreeQuitAsked(tree->refreshQuit))
            break;
        {
            std::lock_guard<std::mutex> r(tree->refreshLock);
            // Cleared before the pass starts, together with taking the options, so a StartRefresh
            // from here on asks for a further pass instead of being lost in this one.
            tree->refreshPending = false;
            tree->refreshRunning = true;
            tree->showArchives = tree->nextShowArchives;
            tree->showHidden = tree->nextShowHidden;
        }
        tree->RefreshSubtree(tree->GetRoot(), tree->refreshQuit);
        if (FolderTreeQuitAsked(tree->refreshQuit))
            break;
        tree->Send(kTreeRefreshDone, nullptr, nullptr);
        {
            std::lock_guard<std::mutex> r(tree->refreshLock);
            tree->refreshRunning = false;
            tree->refreshSignal.Add(-1);
        }
    }
    {
        std::lock_guard<std::mutex> r(tree->refreshLock);
        tree->refreshPending = tree->refreshRunning = false;
        // Passes that were still signalled will not run, so the count is set to zero to let
        // WaitForRefreshIdle return; the notice after it tells observers the same.
        tree->refreshSignal.Set(0);
    }
    tree->Send(kTreeRefreshDone, nullptr, nullptr);
    tree->runningWorkers.Add(-1);
    return 0;
}

// Must not be called with treeLock held, since a pass needs that lock before it can finish.
void CFolderTree::WaitForRefreshIdle() { refreshSignal.WaitZero(); }

// Brings the nodes below the given one up to date, level by level. Its own direct children are
// neither added nor removed here; each listed child has its folder read again and its children
// corrected. The caller holds treeLock.
void CFolderTree::RefreshSubtree(Node* node, const ThreadRecord& quit)
{
    if (!node->GetFirstChild())
    {
        node->hasChildren = 0;
        return;
    }
    for (CTree::Node* c = node->GetFirstChild(); c;)
    {
        if (FolderTreeQuitAsked(quit))
            return;
        auto* child = static_cast<Node*>(c);
        // Read ahead of the work on the child. What is deleted below are children of this child,
        // so its sibling stays good.
        CTree::Node* next = c->GetNextSibling();
        DirEntryRefCountPtr entry = child->entry;
        if (entry.IsNull())
        {
            c = next;
            continue;
        }
        const UINT drive = entry->GetDriveType();
        // These are given children without a look inside, and their nodes are left as they are, so
        // a refresh does not wait for a network or removable drive.
        if (drive == kFolderTreeDriveRemovable || drive == kFolderTreeDriveNetwork || entry->GetKind() == 3 ||
            (FolderTreeIsArchiveEntry(entry) && !entry->IsShortcut()))
        {
            child->hasChildren = 1;
            c = next;
            continue;
        }
        CDirRefTable listed;
        if (child->listed)
        {
            ListEntries(entry, listed, quit, child->shortcutMode);
            BOOL visible = FALSE;
            // One entry that would show is enough. A drive's root counts even when hidden, as it
            // does in Qualifies.
            for (int i = 0; i < listed.GetCount() && !visible; ++i)
                visible = showHidden || !FolderTreeIsHiddenEntry(listed.GetAt(i)) || FolderTreeIsDriveRootEntry(listed.GetAt(i));
            child->hasChildren = visible;
            // Children that no longer qualify go.
            std::unordered_set<LONG> stillListed;
            // Compared by unique id. The handles need no test for empty here, because ListEntries
            // passes on none.
            for (int i = 0; i < listed.GetCount(); ++i)
                stillListed.insert(listed.GetAt(i)->GetUniqueID());
            for (CTree::Node* g = child->GetFirstChild(); g;)
            {
                auto* grand = static_cast<Node*>(g);
                // Read before the node may be deleted, as its link would be gone afterwards.
                CTree::Node* gNext = g->GetNextSibling();
                DirEntryRefCountPtr ge = grand->entry;
                bool goes = ge.IsNull() || !stillListed.count(ge->GetUniqueID());
                // An archive needs both options to agree: it goes when archives are off, and also
                // when it is hidden and hidden items are off. Other items are judged by the hidden
                // option alone, with drive roots excepted.
                if (!goes && FolderTreeIsArchiveEntry(ge))
                    goes = !showArchives || (!showHidden && FolderTreeIsHiddenEntry(ge));
                else if (!goes)
                    goes = !showHidden && FolderTreeIsHiddenEntry(ge) && !FolderTreeIsDriveRootEntry(ge);
                if (goes)
                    DeleteNode(grand);
                g = gNext;
            }
            // Built after the removals, so an entry that has just lost its node is not counted as
            // present. It covers the whole subtree, as in ListChildren.
            std::unordered_set<LONG> present;
            FolderTreeForEachBelow(child, [&](Node* d) {
                if (!d->entry.IsNull())
                    present.insert(d->entry->GetUniqueID());
            });
            std::vector<Node*> added;
            for (int i = 0; i < listed.GetCount(); ++i)
            {
                DirEntryRefCountPtr e = listed.GetAt(i);
                if (present.count(e->GetUniqueID()))
                    continue;
                // The listing was not filtered by the options, so AddChildNode refuses here what
                // they exclude. The child is already listed, so the call adds the node instead of
                // starting a listing.
                if (Node* made = AddChildNode(child, e, FALSE, child->shortcutMode, TRUE))
                    added.push_back(made);
            }
            if (!added.empty())
                SendNodes(kTreeChildrenAdded, child, added);
            // Goes down last, after removed nodes are gone and new ones are in, so the next level
            // works on the corrected children. If none are left, the call marks the child as
            // having none.
            RefreshSubtree(child, quit);
        }
        else
        {
            // A child never listed has no nodes to correct, so it is only asked whether it has
            // children. ProbeHasChildren may leave the lock it is given, so it gets one of its
            // own; the hold of the refresh pass around it stays.
            win32::SectionLock inner(treeLock);
            child->hasChildren = ProbeHasChildren(child, inner);
        }
        c = next;
    }
}
