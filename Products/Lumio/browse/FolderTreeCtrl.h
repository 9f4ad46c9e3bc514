// CBaseFolderTreeCtrl: the tree window that shows a folder model
// (CFolderTree) node by node; the base of the folder pane's tree, the
// favourites and private-folder trees, the check-box tree and the folder
// chooser's tree.
//
// Its items are callback items carrying their node: text, icons and the
// children flag are the model's answers. Siblings are ordered as the
// desktop's file manager orders them (logical order of names, the special
// roots of a desktop root first, drive roots by path). Renaming in place
// (F2 or a slow click) renames the folder on disc (a hidden extension kept),
// New Folder makes "New Folder", "New Folder (2)" ... and opens its label;
// the selection is painted in the colour scheme in scheme mode, excluded
// folders carry the overlay mark while the folder-tree option says so.
//
// Threads: the model's notices arrive on its workers. Update copies what it
// needs and posts one of the private messages to the window, which does the
// work on the user-interface thread (and checks every node it was handed is
// still live under the tree lock first). Two are acted on at once:
// NodeRemoving drops the node's and its subtree's node-to-item pairs under
// the map's lock and posts the item's removal (on the user-interface thread
// the item goes at once), never waiting for that thread; RefreshDone lowers
// the atomic busy count and invalidates the window. The item data of an
// item whose pair has gone is never read as a node again.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Products/Lumio/browse/BaseTreeCtrl.h"
#include "Products/Lumio/browse/FolderTree.h"

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class IBrowser;

class CBaseFolderTreeCtrl : public CBaseTreeCtrl, public Observer
{
public:
    // Which entry kinds may stand at the root when their parent is not in the
    // tree, and the colour-scheme mode.
    enum StyleFlags : DWORD
    {
        kRootDesktop = 0x01,      // entry kind 1
        kRootFavourites = 0x02,   // entry kind 6
        kRootOffline = 0x04,      // entry kind 5
        kRootPrivate = 0x08,      // entry kind 8
        kSchemeColours = 0x10,
    };
    // The private messages (the model's notices and the control's own work).
    enum : UINT
    {
        kMsgNodeAdded = 0x401,
        kMsgNodeReported = 0x402,
        kMsgChildrenAdded = 0x403,
        kMsgNodesChanged = 0x404,
        kMsgNodeListed = 0x405,
        kMsgRemoveItem = 0x406,
        kMsgBrowseFinished = 0x407,
        kMsgChildStateKnown = 0x408,
        kMsgSelectNodes = 0x40D,
        kMsgExpandNodes = 0x40E,
        kMsgMarkNodesSelected = 0x40F,
        kMsgSelectNode = 0x410,
        kMsgOptionsChanged = 0x445,
    };
    enum : UINT
    {
        kTimerEditLabel = 100,
        kTimerReeditLabel = 101,
    };
    static constexpr UINT kTextShortcutRoot = 17159;
    static constexpr UINT kTextWindow = 1126;
    static constexpr int kNameAndPathLimit = 247;

    struct Options
    {
        IBrowser* host = nullptr;
        CFolderTree* model = nullptr;
        // The pane beside the tree (its easy-select strip); may be null.
        CWnd* owner = nullptr;
        DWORD styleFlags = 0;
    };

    explicit CBaseFolderTreeCtrl(const Options& options);
    ~CBaseFolderTreeCtrl() override;

    // Makes the window; the model starts listing its root.
    BOOL CreateTree(CWnd* parent, const RECT& rect, UINT id, DWORD extraStyle = 0);

    int Update(Observable* from, UpdateType* what) override;

    CFolderTree* GetModel() const { return model; }
    IBrowser* GetHost() const { return host; }
    HTREEITEM ItemOfNode(CFolderTree::Node* node) const { return GetItemForHandle(node); }
    // The node of an item while its pair exists (null for one being removed).
    CFolderTree::Node* NodeOfItem(HTREEITEM item) const;
    DirEntryRefCountPtr GetItemEntry(HTREEITEM item) const;
    // The item showing the entry (null when it has none).
    HTREEITEM FindItemOfEntry(const DirEntryRefCountPtr& entry);

    // New Folder (command 2025) in the current item's folder; FALSE when none
    // was made.
    BOOL CreateNewFolder();
    // First show: the model reports its whole subtree again.
    void BrowseCurrentFolderOnce(BOOL browse);
    // After an options change: a refresh with the current options.
    void RestartFill();
    // The entry's rename from the label editor (also the tests' way in).
    BOOL RenameItemTo(HTREEITEM item, const CString& typed);

    virtual BOOL OnTimerId(UINT id);
    virtual BOOL GetInsertParent(HTREEITEM& parentItem, CFolderTree::Node* node, CFolderTree::Node* parentNode);
    virtual void SelectOnly(HTREEITEM item, BOOL keepOthers);
    virtual UINT InitialStateOf(const DirEntryRefCountPtr&) { return 0; }
    virtual UINT StateMask() { return 0; }
    void OnHotItemChanged(HTREEITEM oldItem, HTREEITEM newItem) override;
    BOOL CanClickItem(HTREEITEM item) override;

    // The sibling order under a parent: negative when a goes first.
    static int CompareSiblings(const DirEntryRefCountPtr& parent, const DirEntryRefCountPtr& a,
                               const DirEntryRefCountPtr& b);
    void SetShowExcludedOverlay(BOOL on) { showExcludedOverlay = on; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // Inserts the node's item, under its display name `name`, when it has
    // none and its parent is shown (the caller holds the tree lock, queues
    // the item's child check and repaints the owner).
    HTREEITEM InsertNodeItem(CFolderTree::Node* node, CFolderTree::Node* parentNode, const std::u16string& name);
    void RemoveItem(HTREEITEM item);
    // Frees the lists of the notices still waiting in the queue (on WM_DESTROY).
    void DropPendingNotices();
    void ReadOptionSnapshots();
    // The item a left press on its icon or label is about to click: the
    // selection the tree view makes of it by itself is left to the click
    // (NM_CLICK), which makes it the one folder chosen.
    bool IsClickPending(HTREEITEM item) const { return item && item == clickPending; }

    struct NodeRef
    {
        CFolderTree::Node* node;
        std::uint64_t serial;
    };
    struct NodeList
    {
        std::vector<NodeRef> nodes;
        NodeRef parent{nullptr, 0};
        int keepSelection = 0;
        int makeCaret = 0;
        int value = 0;
    };
    struct FinishedRecord
    {
        NodeRef node{nullptr, 0};
        std::unique_ptr<IFolderOperation> operation;
    };
    // Live while the tree lock is held by the caller.
    bool IsLive(const NodeRef& ref) const;
    NodeRef RefOf(CFolderTree::Node* node) const;

    CFolderTree* model;
    IBrowser* host;
    DWORD styleFlags;
    DirEntryRefCountPtr newFolderEntry;
    BOOL newFolderPending = FALSE;
    HTREEITEM itemToEdit = nullptr;
    HTREEITEM itemToReedit = nullptr;
    HTREEITEM sortAnchor = nullptr;
    BOOL editCancelled = FALSE;
    BOOL initialBrowseDone = FALSE;
    BOOL showHiddenFiles = FALSE;
    BOOL showArchivesInTree = FALSE;
    BOOL showExcludedOverlay = TRUE;
    BOOL drawOwnGlyphs = TRUE;
    HTREEITEM itemAfterMultiSelect = nullptr;
    CString rootLabelShortcuts;
    HIMAGELIST overlayImages = nullptr;
    // The children of each ordinary parent item in name order, with the
    // names they were inserted under: where a new child goes without a walk.
    std::unordered_map<HTREEITEM, std::vector<std::pair<std::u16string, HTREEITEM>>> childOrder;
    std::thread::id uiThread;

private:
    LRESULT OnPrivateMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnGetDispInfo(NMTVDISPINFOW* info);
    BOOL OnItemExpanding(NMTREEVIEWW* nm);
    BOOL OnBeginLabelEdit(NMTVDISPINFOW* info);
    BOOL OnEndLabelEdit(NMTVDISPINFOW* info);
    LRESULT OnCustomDraw(NMTVCUSTOMDRAW* cd);
    void DropPairsBelow(CFolderTree::Node* node);
    HTREEITEM SiblingPosition(HTREEITEM parentItem, CFolderTree::Node* parentNode, CFolderTree::Node* node,
                              const std::u16string& name, bool& becameAnchor);
    void ResortChildren(HTREEITEM parentItem);
    // Re-sorts the parents of the nodes whose names are not those they were
    // placed by.
    void ResortRenamed(const std::vector<CFolderTree::Node*>& nodes);
    void ForgetChildOrder(HTREEITEM item);
    // Reflected NM_CLICK: the pressed item clicked through ClickItem.
    BOOL OnClick(LRESULT* pResult);

    HTREEITEM clickPending = nullptr;
};
