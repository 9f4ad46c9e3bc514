/*
 * Shows the nodes of a folder model as tree view items and turns clicks, keys and label edits into
 * model requests and file operations. Update takes the model's notices on whatever thread raises
 * them and mostly just posts them; OnPrivateMessage handles them on the window thread, under the
 * model's lock, skipping nodes that have gone since. InsertNodeItem pairs each node with an item,
 * and the control fetches text, icon and child mark through OnGetDispInfo when it draws. Opening
 * an unlisted item is refused at first, its listing is queued, and the item opens once the
 * children are in. CreateTree attaches to the model, and WM_DESTROY detaches before the notices
 * still queued are freed.
 */
#include "Products/Lumio/browse/FolderTreeCtrl.h"

#include "Common/foundation/AppWindowRoutines.h"
#include "Common/foundation/PathUtil.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/LabelEditor.h"
#include "ProgramText.h"
#include "Products/Lumio/fileops/NewItems.h"

#include <algorithm>
#include <utility>

namespace
{
// Entry kinds the tree places by hand.
constexpr int kKindDesktop = 1;
constexpr int kKindComputer = 2;
constexpr int kKindNetwork = 3;
constexpr int kKindRootOfAll = 4;
constexpr int kKindOffline = 5;
constexpr int kKindFavourites = 6;
constexpr int kKindDocuments = 7;
constexpr int kKindPrivate = 8;
constexpr int kKindProfile = 9;
// The shortcut overlay of the file-type icons.
constexpr UINT kShortcutOverlay = 2;
constexpr int kOverlaySize = 16;
constexpr UINT kBitmapExcludedOverlay = 311;
constexpr UINT kLabelLimit = 260;

// A null entry gives -1, which equals none of the kinds above, so callers can compare the result
// without a null test.
int KindOf(const DirEntryRefCountPtr& e) { return e.IsNull() ? -1 : e->GetKind(); }

CWideString NameOf(const DirEntryRefCountPtr& e) { return e.IsNull() ? CWideString() : e->GetDisplayName(); }

// A null entry or a name without text takes part as the empty string.
int CompareNames(const DirEntryRefCountPtr& a, const DirEntryRefCountPtr& b)
{
    const CWideString na = NameOf(a), nb = NameOf(b);
    return ::CompareLogical(na.GetText() ? na.GetText() : u"", nb.GetText() ? nb.GetText() : u"");
}

// These are the four kinds to which SpecialRank gives a place of its own. A kind added here but
// not there would share the last rank, 4.
bool IsSpecialUnderDesktop(const DirEntryRefCountPtr& e)
{
    const int k = KindOf(e);
    return k == kKindComputer || k == kKindNetwork || k == kKindDocuments || k == kKindProfile;
}

// The place of a special entry among a desktop root's specials.
int SpecialRank(const DirEntryRefCountPtr& e)
{
    switch (KindOf(e))
    {
    case kKindDocuments: return 0;
    case kKindComputer: return 1;
    case kKindProfile: return 2;
    case kKindNetwork: return 3;
    default: return 4;
    }
}
} // namespace

// The constructing thread is remembered as the window thread, and Update compares against it to
// decide whether it may touch items directly. The control therefore has to be constructed on the
// thread that will create its window.
CBaseFolderTreeCtrl::CBaseFolderTreeCtrl(const Options& options)
    : CBaseTreeCtrl(options.owner), model(options.model), host(options.host), styleFlags(options.styleFlags),
      uiThread(std::this_thread::get_id())
{
    rootLabelShortcuts = browse_text::LoadText(kTextShortcutRoot);
    ReadOptionSnapshots();
    if (HBITMAP bitmap = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kBitmapExcludedOverlay)))
    {
        overlayImages = ImageList_Create(kOverlaySize, kOverlaySize, ILC_COLOR32, 1, 1);
        // The image list takes a copy of the picture, so the bitmap can be deleted right after.
        ImageList_Add(overlayImages, bitmap, nullptr);
        DeleteObject(bitmap);
    }
}

// The model is called here, so it has to outlive the control; the chooser dialog frees its control
// first for that reason.
CBaseFolderTreeCtrl::~CBaseFolderTreeCtrl()
{
    if (model)
        model->Detach(this);
    if (overlayImages)
        ImageList_Destroy(overlayImages);
}

// Copies the flags into members, so that painting and refilling don't take the options' locks.
// Without a host or options the members keep their values. Update calls this too, on the thread
// that raised the notice.
void CBaseFolderTreeCtrl::ReadOptionSnapshots()
{
    COptions* options = host ? host->GetOptions() : nullptr;
    if (!options)
        return;
    showHiddenFiles = options->GetFileListOptions().Lock()->showHiddenFiles;
    showArchivesInTree = options->GetBrowserOptions().Lock()->showArchivesInTree;
    showExcludedOverlay = options->GetFolderTreeOptions().Lock()->showExcludedOverlay;
}

BOOL CBaseFolderTreeCtrl::CreateTree(CWnd* parent, const RECT& rect, UINT id, DWORD extraStyle)
{
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                        TVS_SHOWSELALWAYS | TVS_EDITLABELS | TVS_DISABLEDRAGDROP | extraStyle;
    if (!Create(style, rect, parent, id))
        return FALSE;
    SetWindowText(browse_text::LoadText(kTextWindow));
    SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(win::SystemImageList(true)));
    if (model)
    {
        // Attached before the listing is queued; the other way round, a quick worker could report
        // the root's children before this control is listening.
        model->Attach(this);
        if (CFolderTree::Node* root = model->GetRoot())
            model->QueueListChildren(root, 0);
    }
    return TRUE;
}

// The item's data is first used only as a key: the pointer may belong to a node already freed
// whose item still waits for kMsgRemoveItem. It counts as a node only if the map leads back to
// this same item. A caller that goes on to read the node holds the model's lock.
CFolderTree::Node* CBaseFolderTreeCtrl::NodeOfItem(HTREEITEM item) const
{
    if (!item)
        return nullptr;
    auto* node = reinterpret_cast<CFolderTree::Node*>(GetItemData(item));
    // Only while the pair exists: a removed node's item may still be shown.
    return node && GetItemForHandle(node) == item ? node : nullptr;
}

// The handle is copied under the lock, so the entry stays usable after its node has gone.
// ResortChildren calls this with the lock already held, so the lock must be one that a thread can
// enter again.
DirEntryRefCountPtr CBaseFolderTreeCtrl::GetItemEntry(HTREEITEM item) const
{
    if (!model)
        return {};
    win32::SectionLock hold(model->GetLock());
    CFolderTree::Node* node = NodeOfItem(item);
    return node ? node->entry : DirEntryRefCountPtr();
}

HTREEITEM CBaseFolderTreeCtrl::FindItemOfEntry(const DirEntryRefCountPtr& entry)
{
    if (!model || entry.IsNull())
        return nullptr;
    win32::SectionLock hold(model->GetLock());
    return ItemOfNode(model->FindNode(entry));
}

// A posted message may arrive after its node was freed and the address given to another. The
// serial number tells the two apart when IsLive asks the model; a null node gets serial 0 and is
// never live.
CBaseFolderTreeCtrl::NodeRef CBaseFolderTreeCtrl::RefOf(CFolderTree::Node* node) const
{
    return NodeRef{node, node ? node->serial : 0};
}

bool CBaseFolderTreeCtrl::IsLive(const NodeRef& ref) const
{
    return ref.node && model && model->IsLiveNode(ref.node, ref.serial);
}

// ---- the model's notices ----------------------------------------------------------------

void CBaseFolderTreeCtrl::DropPairsBelow(CFolderTree::Node* node)
{
    // The whole subtree loses its pairs, because the nodes below go with their parent while their
    // items stay on screen until the parent's item is deleted.
    UnmapRecord(node);
    for (CTree::Node* c = node->GetFirstChild(); c; c = c->GetNextSibling())
        DropPairsBelow(static_cast<CFolderTree::Node*>(c));
}

// Returns 1 for a notice it knows and 0 for others, or when there is no window. Work on items is
// posted and never sent: the window thread takes the model's lock in its handlers, so a thread
// that raised a notice under that lock and then waited for the window would wait forever.
int CBaseFolderTreeCtrl::Update(Observable*, UpdateType* what)
{
    if (!what || !GetSafeHwnd())
        return 0;
    const bool onWindowThread = std::this_thread::get_id() == uiThread;
    auto post = [&](UINT message, WPARAM w, LPARAM l) { return PostMessage(message, w, l); };
    // Only pointers paired with serial numbers travel in the message, since the nodes may be freed
    // before it is handled. A null parent stays null and is told apart later from a parent that
    // has died.
    auto list = [&](const TreeUT* t) {
        auto copy = std::make_unique<NodeList>();
        for (auto* n : t->nodes)
            copy->nodes.push_back(RefOf(n));
        copy->parent = RefOf(t->parent);
        copy->keepSelection = t->keepSelection;
        copy->makeCaret = t->makeCaret;
        copy->value = t->value;
        return copy;
    };
    switch (what->kind)
    {
    case kTreeNodeRemoving:
    {
        auto* t = static_cast<TreeUT*>(what);
        // The node is freed when this returns: its pairs go now, the item
        // goes on the window thread, which is never waited for here.
        HTREEITEM item = ItemOfNode(t->node);
        // The item was looked up first because ItemOfNode can't find it once the pair is dropped.
        DropPairsBelow(t->node);
        if (item)
        {
            if (onWindowThread)
                RemoveItem(item);
            else
                post(kMsgRemoveItem, reinterpret_cast<WPARAM>(item), 0);
        }
        return 1;
    }
    case kTreeRefreshDone:
        EndBusy();
        ::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
        return 1;
    case kTreeBrowseFinished:
    {
        auto* b = static_cast<BrowseFinishedTreeUT*>(what);
        auto record = std::make_unique<FinishedRecord>();
        record->node = RefOf(b->node);
        // The record takes over the operation, so a failed post frees it together with the record.
        record->operation.reset(b->operation);
        if (post(kMsgBrowseFinished, 0, reinterpret_cast<LPARAM>(record.get())))
            record.release();
        return 1;
    }
    case kTreeNodeAdded:
    case kTreeNodeReported:
    case kTreeChildrenAdded:
    case kTreeNodesChanged:
    case kTreeNodeListed:
    case kTreeChildStateKnown:
    case kTreeSelectNodes:
    case kTreeExpandNodes:
    case kTreeMarkNodesSelected:
    case kTreeSelectNode:
    {
        auto* t = static_cast<TreeUT*>(what);
        auto copy = list(t);
        // A notice about a single node puts it at the front, where kMsgNodeListed and
        // kMsgSelectNode look for it.
        if (t->node)
            copy->nodes.insert(copy->nodes.begin(), RefOf(t->node));
        UINT message = 0;
        switch (what->kind)
        {
        case kTreeNodeAdded: message = kMsgNodeAdded; break;
        case kTreeNodeReported: message = kMsgNodeReported; break;
        case kTreeChildrenAdded: message = kMsgChildrenAdded; break;
        case kTreeNodesChanged: message = kMsgNodesChanged; break;
        case kTreeNodeListed: message = kMsgNodeListed; break;
        case kTreeChildStateKnown: message = kMsgChildStateKnown; break;
        case kTreeSelectNodes: message = kMsgSelectNodes; break;
        case kTreeExpandNodes: message = kMsgExpandNodes; break;
        case kTreeMarkNodesSelected: message = kMsgMarkNodesSelected; break;
        default: message = kMsgSelectNode; break;
        }
        // Ownership passes to the message only if the post succeeds; otherwise the list is freed
        // here. OnPrivateMessage or DropPendingNotices frees a list that was posted.
        if (post(message, 0, reinterpret_cast<LPARAM>(copy.get())))
            copy.release();
        return 1;
    }
    case kUpdateOptions:
    {
        // The old flags are kept to compare with the new ones, so an options notice that changes
        // none of these three does not refill the tree.
        const BOOL hidden = showHiddenFiles, archives = showArchivesInTree, overlay = showExcludedOverlay;
        ReadOptionSnapshots();
        if (hidden != showHiddenFiles || archives != showArchivesInTree || overlay != showExcludedOverlay)
            post(kMsgOptionsChanged, 0, 0);
        return 1;
    }
    default: return 0;
    }
}

// ---- inserting -------------------------------------------------------------------------------

BOOL CBaseFolderTreeCtrl::GetInsertParent(HTREEITEM& parentItem, CFolderTree::Node* node,
                                          CFolderTree::Node* parentNode)
{
    // Below the root of all roots the style flags choose the roots shown;
    // below any other root folder its children are the tree's roots.
    if (!parentNode || (parentNode == model->GetRoot() && KindOf(parentNode->entry) != kKindRootOfAll))
    {
        parentItem = TVI_ROOT;
        return TRUE;
    }
    if (HTREEITEM item = ItemOfNode(parentNode))
    {
        parentItem = item;
        return TRUE;
    }
    // The parent has no item of its own, so the node can only become a root, and only if its kind
    // has a style bit and that bit is set. A desktop entry with kRootDesktop set goes to the top
    // level; a documents entry has bit 0 and is refused, and InsertNodeItem then shows nothing for
    // it.
    const int kind = KindOf(node->entry);
    const DWORD bit = kind == kKindDesktop        ? kRootDesktop
                      : kind == kKindFavourites   ? kRootFavourites
                      : kind == kKindOffline      ? kRootOffline
                      : kind == kKindPrivate      ? kRootPrivate
                                                  : 0;
    if (bit && (styleFlags & bit))
    {
        parentItem = TVI_ROOT;
        return TRUE;
    }
    return FALSE;
}

// The order ResortChildren sorts by, in step with the places SiblingPosition gives to new items.
// Below the computer and the network it expresses no order. Below the desktop the special entries
// come first by rank, so computer against profile gives 1 - 2 = -1, and the rest follow by name.
int CBaseFolderTreeCtrl::CompareSiblings(const DirEntryRefCountPtr& parent, const DirEntryRefCountPtr& a,
                                         const DirEntryRefCountPtr& b)
{
    const int parentKind = KindOf(parent);
    if (parentKind == kKindComputer || parentKind == kKindNetwork)
        return 0;
    if (parentKind == kKindDesktop)
    {
        const bool sa = IsSpecialUnderDesktop(a), sb = IsSpecialUnderDesktop(b);
        if (sa != sb)
            return sa ? -1 : 1;
        if (sa)
            return SpecialRank(a) - SpecialRank(b);
    }
    return CompareNames(a, b);
}

// Where a new child goes: the item to insert after (TVI_FIRST, TVI_LAST).
HTREEITEM CBaseFolderTreeCtrl::SiblingPosition(HTREEITEM parentItem, CFolderTree::Node* parentNode,
                                               CFolderTree::Node* node, const std::u16string& name,
                                               bool& becameAnchor)
{
    becameAnchor = false;
    // The nodes' own handles (the caller holds the tree lock): a copy of a
    // handle takes the entries' lock, which the workers take all the time.
    static const DirEntryRefCountPtr kNoEntry;
    const DirEntryRefCountPtr& ep = parentNode ? parentNode->entry : kNoEntry;
    const DirEntryRefCountPtr& en = node->entry;
    // With an entry missing there is no kind or name to go by, so the control places the item by
    // its text.
    if (ep.IsNull() || en.IsNull())
        return TVI_SORT;
    const int parentKind = KindOf(ep);
    if (parentKind == kKindDesktop)
    {
        if (IsSpecialUnderDesktop(en))
        {
            // After the last special that ranks before it.
            HTREEITEM after = TVI_FIRST;
            // Specials stand at the front, so the walk can stop at the first child that is not one
            // or that ranks higher. With documents (0) and profile (2) present, computer (1)
            // passes documents, stops at profile and goes between them. With none before it, it
            // goes first.
            for (HTREEITEM c = GetChildItem(parentItem); c; c = GetNextSiblingItem(c))
            {
                CFolderTree::Node* cn = NodeOfItem(c);
                if (!cn || !IsSpecialUnderDesktop(cn->entry) || SpecialRank(cn->entry) > SpecialRank(en))
                    break;
                after = c;
            }
            return after;
        }
        // Ordinary entries from the anchor on, by name.
        if (!sortAnchor || GetParentItem(sortAnchor) != parentItem)
        {
            // The first ordinary entry under this desktop goes behind the specials, and
            // InsertNodeItem records it as the anchor where the ordinary entries begin.
            becameAnchor = true;
            return TVI_LAST;
        }
        HTREEITEM last = nullptr;
        // With b as the anchor and d behind it, c passes b, meets d and is put after b. An item
        // whose node has gone can't be compared, and the walk simply passes over it.
        for (HTREEITEM c = sortAnchor; c; c = GetNextSiblingItem(c))
        {
            CFolderTree::Node* cn = NodeOfItem(c);
            if (cn && CompareNames(cn->entry, en) > 0)
            {
                if (c == sortAnchor)
                {
                    becameAnchor = true;
                    // The new name orders before the anchor, so it takes the anchor's role. The
                    // control can only insert after an item, hence the step back to the item
                    // before the anchor, or TVI_FIRST when the anchor is the first child.
                    HTREEITEM before = GetPrevSiblingItem(sortAnchor);
                    return before ? before : TVI_FIRST;
                }
                return last;
            }
            last = c;
        }
        return last ? last : TVI_LAST;
    }
    if (parentKind == kKindComputer)
    {
        // Only root paths are ordered among themselves; other children of the computer are
        // appended as they come.
        if (!en->IsRootPath())
            return TVI_LAST;
        const CWideString path = en->GetPath(FALSE);
        HTREEITEM after = nullptr;
        // The walk goes to the end, since children that are not root paths may stand between the
        // roots. The last root whose path orders lower wins: with roots a and c, path b goes after
        // a.
        for (HTREEITEM c = GetChildItem(parentItem); c; c = GetNextSiblingItem(c))
        {
            CFolderTree::Node* cn = NodeOfItem(c);
            if (!cn || cn->entry.IsNull() || !cn->entry->IsRootPath())
                continue;
            const CWideString cp = cn->entry->GetPath(FALSE);
            if (::CompareLogical(cp.GetText(), path.GetText()) < 0)
                after = c;
        }
        return after ? after : TVI_LAST;
    }
    if (parentKind == kKindNetwork)
        return TVI_LAST;
    // By name: after the last child that orders before it, found in the
    // parent's sorted names (no walk over the siblings); a name that goes
    // last is appended, told by one comparison with the last name (a
    // listing's children come in name order).
    auto& order = childOrder[parentItem];
    // Indexing the map creates an empty record for a parent seen for the first time, which
    // InsertNodeItem then fills. With a, b and d recorded, e orders after d and is appended
    // without a search.
    if (order.empty() || ::CompareLogical(order.back().first.c_str(), name.c_str()) < 0)
        return TVI_LAST;
    // Binary search needs the record to be sorted by the same comparison. With a, b and d
    // recorded, c finds d, and the item goes after the one before it, b.
    auto at = std::lower_bound(order.begin(), order.end(), name, [](const auto& a, const std::u16string& k) {
        return ::CompareLogical(a.first.c_str(), k.c_str()) < 0;
    });
    if (at == order.end())
        return TVI_LAST;
    return at == order.begin() ? TVI_FIRST : std::prev(at)->second;
}

// Returns null when the node already has an item, when GetInsertParent finds no place for it, or
// when the control refuses the insertion. It reads nodes directly, so the caller holds the model's
// lock. The name is passed in because the caller has already fetched it for sorting.
HTREEITEM CBaseFolderTreeCtrl::InsertNodeItem(CFolderTree::Node* node, CFolderTree::Node* parentNode,
                                               const std::u16string& name)
{
    if (!node || ItemOfNode(node))
        return nullptr;
    HTREEITEM parentItem = nullptr;
    if (!GetInsertParent(parentItem, node, parentNode))
        return nullptr;
    HTREEITEM after = TVI_LAST;
    bool becameAnchor = false;
    const DirEntryRefCountPtr& entry = node->entry;
    const int kind = KindOf(entry);
    // At the top level the desktop goes first and the offline root last. Another root goes
    // directly after the desktop if that leads, and otherwise by name among the roots that are not
    // offline.
    if (parentItem == TVI_ROOT)
    {
        HTREEITEM first = GetRootItem();
        CFolderTree::Node* firstNode = NodeOfItem(first);
        if (kind == kKindDesktop)
            after = TVI_FIRST;
        else if (kind == kKindOffline)
            after = TVI_LAST;
        else if (firstNode && KindOf(firstNode->entry) == kKindDesktop)
            after = first;
        else
        {
            after = TVI_FIRST;
            for (HTREEITEM c = first; c; c = GetNextSiblingItem(c))
            {
                CFolderTree::Node* cn = NodeOfItem(c);
                if (cn && KindOf(cn->entry) != kKindOffline && CompareNames(cn->entry, entry) < 0)
                    after = c;
            }
        }
    }
    else
    {
        after = SiblingPosition(parentItem, parentNode, node, name, becameAnchor);
    }
    TVINSERTSTRUCTW ins{};
    ins.hParent = parentItem;
    ins.hInsertAfter = after;
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM | TVIF_STATE;
    // Text, icon and child mark are left to callbacks, so the control stores none of them. A
    // rename or a finished child check then needs only a repaint, which asks OnGetDispInfo again.
    ins.item.pszText = LPSTR_TEXTCALLBACKW;
    ins.item.cchTextMax = kLabelLimit;
    ins.item.iImage = I_IMAGECALLBACK;
    ins.item.iSelectedImage = I_IMAGECALLBACK;
    ins.item.cChildren = I_CHILDRENCALLBACK;
    ins.item.lParam = reinterpret_cast<LPARAM>(node);
    const bool shortcut = !entry.IsNull() && entry->IsShortcut();
    // The overlay and the initial state go in with the insertion itself, so the item never shows
    // without them. The state is masked so that InitialStateOf can't set bits outside StateMask.
    ins.item.state = (shortcut ? INDEXTOOVERLAYMASK(kShortcutOverlay) : 0u) | (InitialStateOf(entry) & StateMask());
    ins.item.stateMask = TVIS_OVERLAYMASK | StateMask();
    // The pair first: the insertion already asks for the item's texts.
    MapRecord(node, nullptr);
    HTREEITEM item = InsertItem(&ins);
    if (!item)
    {
        // The half-made pair is taken back, so that the map is not left with a node that has no
        // item.
        UnmapRecord(node);
        return nullptr;
    }
    MapRecord(node, item);
    const int parentKind = parentNode ? KindOf(parentNode->entry) : -1;
    if (parentItem != TVI_ROOT && parentKind != kKindDesktop)
    {
        // Keeps the parent's names sorted for the binary search in SiblingPosition. Names arriving
        // in order are appended at once; otherwise b added to a and c lands before c. Roots and
        // the desktop's children are not recorded, as their places are found by walking the items.
        auto& order = childOrder[parentItem];
        if (order.empty() || ::CompareLogical(name.c_str(), order.back().first.c_str()) >= 0)
            order.push_back({name, item});
        else
            order.insert(std::upper_bound(order.begin(), order.end(), name,
                                          [](const std::u16string& k, const auto& a) {
                                              return ::CompareLogical(k.c_str(), a.first.c_str()) < 0;
                                          }),
                         {name, item});
    }
    if (becameAnchor && parentKind == kKindDesktop)
        sortAnchor = item;
    // This is the folder CreateNewFolder is waiting for. Paths are compared instead of handles, so
    // another entry object for the same folder matches too. The pending mark is cleared so that
    // this happens once, the item is left for the edit timer, and its parent is opened so that the
    // label can be seen.
    if (newFolderPending && !newFolderEntry.IsNull() && !entry.IsNull() &&
        CString(newFolderEntry->GetPath(FALSE).GetText()) == CString(entry->GetPath(FALSE).GetText()))
    {
        newFolderPending = FALSE;
        newFolderEntry = DirEntryRefCountPtr();
        itemToEdit = item;
        if (parentItem != TVI_ROOT)
            Expand(parentItem, TVE_EXPAND);
    }
    // A root whose name equals the text loaded in the constructor opens by itself. The empty test
    // keeps a text that failed to load from matching a root without a name.
    if (parentItem == TVI_ROOT && !rootLabelShortcuts.IsEmpty() && CString(name.c_str()) == rootLabelShortcuts)
        Expand(item, TVE_EXPAND);
    return item;
}

// Remembered handles are let go before the item is deleted, because a deleted handle must not
// reach the control again through the anchor or the edit timers.
void CBaseFolderTreeCtrl::RemoveItem(HTREEITEM item)
{
    if (!item)
        return;
    // The next sibling can only be asked for while the item still exists. If there is none, the
    // anchor becomes null and the next ordinary entry under the desktop starts it anew.
    if (item == sortAnchor)
        sortAnchor = GetNextSiblingItem(item);
    if (item == itemToEdit)
        itemToEdit = nullptr;
    if (item == itemToReedit)
        itemToReedit = nullptr;
    // The control sends TVN_DELETEITEM for the item and for each one below it; that handler clears
    // their pairs, selection and recorded names.
    DeleteItem(item);
    RedrawOwner();
}

// Called for an item being deleted. It drops the record of the item's own children and then the
// item's place in its parent's record; a handle left there would later be given to the control as
// an insert position.
void CBaseFolderTreeCtrl::ForgetChildOrder(HTREEITEM item)
{
    childOrder.erase(item);
    HTREEITEM parent = GetParentItem(item);
    auto it = childOrder.find(parent ? parent : TVI_ROOT);
    if (it == childOrder.end())
        return;
    auto& order = it->second;
    // Deleting the children one by one from the last (as a subtree goes)
    // finds each at the end.
    for (auto i = order.rbegin(); i != order.rend(); ++i)
        if (i->second == item)
        {
            // A reverse iterator's base is one element further on, hence the step. In a, b, c with
            // i at b, i.base() is c and next(i).base() is b.
            order.erase(std::next(i).base());
            break;
        }
}

// Finds the parents whose order may be out of date and sorts each of them once, however many of
// its children were renamed. Top-level items have no parent item and keep their places. The nodes
// are read directly, so the caller holds the model's lock.
void CBaseFolderTreeCtrl::ResortRenamed(const std::vector<CFolderTree::Node*>& nodes)
{
    std::vector<HTREEITEM> parents;
    for (CFolderTree::Node* n : nodes)
    {
        HTREEITEM item = ItemOfNode(n);
        HTREEITEM parentItem = item ? GetParentItem(item) : nullptr;
        if (!parentItem || std::find(parents.begin(), parents.end(), parentItem) != parents.end())
            continue;
        // A parent without recorded names (the desktop's) is sorted anew.
        const auto order = childOrder.find(parentItem);
        if (order == childOrder.end())
        {
            parents.push_back(parentItem);
            continue;
        }
        const CWideString name = NameOf(GetItemEntry(item));
        const std::u16string now = name.GetText() ? name.GetText() : u"";
        // The recorded name is the one the item was last sorted by. If it still equals the display
        // name, the notice was about something else and no sort is needed.
        for (const auto& [recorded, child] : order->second)
            if (child == item && recorded != now)
                parents.push_back(parentItem);
    }
    for (HTREEITEM parentItem : parents)
        ResortChildren(parentItem);
}

// Sorts the items in the control and then rebuilds the recorded names from the current display
// names. Both are needed after a rename, since SiblingPosition searches the record and not the
// items.
void CBaseFolderTreeCtrl::ResortChildren(HTREEITEM parentItem)
{
    DirEntryRefCountPtr parentEntry = GetItemEntry(parentItem);
    struct Context
    {
        CBaseFolderTreeCtrl* self;
        DirEntryRefCountPtr parent;
    } context{this, parentEntry};
    TVSORTCB sort{parentItem,
                  [](LPARAM a, LPARAM b, LPARAM data) {
                      auto* c = reinterpret_cast<Context*>(data);
                      auto* na = reinterpret_cast<CFolderTree::Node*>(a);
                      auto* nb = reinterpret_cast<CFolderTree::Node*>(b);
                      // An item whose node was removed may still be in the control with a stale
                      // pointer as its data. The map is asked about the pointer before the node is
                      // read, and such items compare as equal.
                      if (!c->self->GetItemForHandle(na) || !c->self->GetItemForHandle(nb))
                          return 0;
                      return CompareSiblings(c->parent, na->entry, nb->entry);
                  },
                  reinterpret_cast<LPARAM>(&context)};
    // Held over the whole sort, because the comparison reads the nodes' entries.
    win32::SectionLock hold(model->GetLock());
    SortChildrenCB(&sort);
    auto it = childOrder.find(parentItem);
    if (it == childOrder.end())
        return;
    it->second.clear();
    for (HTREEITEM c = GetChildItem(parentItem); c; c = GetNextSiblingItem(c))
    {
        const CWideString name = NameOf(GetItemEntry(c));
        it->second.push_back({name.GetText() ? name.GetText() : u"", c});
    }
    // The record is sorted by itself because the items need not be in name order: CompareSiblings
    // leaves the computer's and the network's children unordered, while the record must always be
    // sorted by name.
    std::stable_sort(it->second.begin(), it->second.end(), [](const auto& a, const auto& b) {
        return ::CompareLogical(a.first.c_str(), b.first.c_str()) < 0;
    });
}

// ---- the window thread's work --------------------------------------------------------------

LRESULT CBaseFolderTreeCtrl::OnPrivateMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The window thread's end of Update. This message carries only an item handle and nothing to
    // free; the node's pairs were dropped when the notice was raised.
    if (message == kMsgRemoveItem)
    {
        RemoveItem(reinterpret_cast<HTREEITEM>(wParam));
        return 0;
    }
    if (message == kMsgOptionsChanged)
    {
        RestartFill();
        return 0;
    }
    if (message == kMsgBrowseFinished)
    {
        // Taken over at once, so the record and its operation are freed on the way out even if the
        // node has gone and nothing is run.
        std::unique_ptr<FinishedRecord> record(reinterpret_cast<FinishedRecord*>(lParam));
        HTREEITEM item = nullptr;
        {
            // The lock covers only the lookup. The operation is then run without it, on the item
            // and not on the node.
            win32::SectionLock hold(model->GetLock());
            if (IsLive(record->node))
                item = ItemOfNode(record->node.node);
        }
        if (item && record->operation)
            record->operation->Execute(this, item);
        RedrawOwner();
        Invalidate(FALSE);
        return 0;
    }
    std::unique_ptr<NodeList> list(reinterpret_cast<NodeList*>(lParam));
    if (!list || !model)
        return 0;
    win32::SectionLock hold(model->GetLock());
    std::vector<CFolderTree::Node*> nodes;
    // Nodes removed since the notice was posted are left out here. The lock stays held to the end
    // of the switch, so the pointers are used under the same hold that checked them.
    for (const NodeRef& ref : list->nodes)
        if (IsLive(ref))
            nodes.push_back(ref.node);
    switch (message)
    {
    case kMsgNodeAdded:
    case kMsgNodeReported:
    case kMsgChildrenAdded:
    {
        CFolderTree::Node* parent = IsLive(list->parent) ? list->parent.node : nullptr;
        // The notice named a parent that has died since, so its children have no place any more.
        // If it named none, each node's own parent is used below.
        if (!parent && list->parent.node)
            return 0;
        // In name order, so that each new item is appended.
        std::vector<std::pair<std::u16string, CFolderTree::Node*>> named;
        named.reserve(nodes.size());
        for (CFolderTree::Node* n : nodes)
        {
            const CWideString name = NameOf(n->entry);
            named.push_back({name.GetText() ? name.GetText() : u"", n});
        }
        std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
            return ::CompareLogical(a.first.c_str(), b.first.c_str()) < 0;
        });
        std::vector<CFolderTree::Node*> inserted;
        inserted.reserve(named.size());
        // The name worked out for sorting is passed along. Nodes that already have an item or get
        // no place return null and are not queued for a child check.
        for (const auto& [name, n] : named)
            if (InsertNodeItem(n, parent ? parent : static_cast<CFolderTree::Node*>(n->GetParent()), name))
                inserted.push_back(n);
        // Each new item's child check, queued at once once all are in (the
        // check thread then takes no lock the insertions want); the pane
        // around the tree repaints once for the lot.
        model->QueueChildChecks(inserted);
        if (!inserted.empty())
            RedrawOwner();
        break;
    }
    case kMsgNodesChanged:
        // A node renamed elsewhere (the list, another frame) takes its place
        // among its siblings by its new name.
        ResortRenamed(nodes);
        [[fallthrough]];
    case kMsgChildStateKnown:
        // Only the rows concerned are repainted, and the repaint asks OnGetDispInfo for their new
        // text, icon and child mark. GetItemRect fails for an item that is not visible, and
        // nothing needs painting then.
        for (CFolderTree::Node* n : nodes)
            if (HTREEITEM item = ItemOfNode(n))
            {
                RECT r{};
                if (GetItemRect(item, &r, FALSE))
                    InvalidateRect(&r, FALSE);
            }
        break;
    case kMsgNodeListed:
        EndBusy();
        SetRedraw(TRUE);
        // Completes an expansion that OnItemExpanding refused. The item now has a child item, so
        // the same expansion is let through this time instead of queueing another listing.
        if (!nodes.empty() && list->value)
            if (HTREEITEM item = ItemOfNode(nodes.front()); item && GetChildItem(item))
                Expand(item, TVE_EXPAND);
        Invalidate(FALSE);
        break;
    case kMsgSelectNodes:
    {
        if (!list->keepSelection)
            ClearSelection();
        HTREEITEM last = nullptr;
        for (CFolderTree::Node* n : nodes)
            if (HTREEITEM item = ItemOfNode(n))
            {
                AddToSelection(item);
                last = item;
            }
        if (list->makeCaret)
        {
            // With exactly one node and its item shown, that item becomes the caret. With several
            // nodes, or none shown, the item remembered in itemAfterMultiSelect is used, and if
            // that is null the caret stays where it is.
            HTREEITEM caret = nodes.size() > 1 || !last ? itemAfterMultiSelect : last;
            if (caret)
            {
                SelectItem(caret);
                SetCaretItem(caret);
            }
        }
        Invalidate(FALSE);
        RedrawOwner();
        break;
    }
    case kMsgExpandNodes:
        for (CFolderTree::Node* n : nodes)
            if (HTREEITEM item = ItemOfNode(n); item && !(GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED))
                Expand(item, TVE_EXPAND);
        Invalidate(FALSE);
        RedrawOwner();
        break;
    case kMsgMarkNodesSelected:
        // Sets the control's own selected state only. Unlike kMsgSelectNodes it neither clears nor
        // extends the list kept by AddToSelection, and it does not move the caret.
        for (CFolderTree::Node* n : nodes)
            if (HTREEITEM item = ItemOfNode(n))
                SetItemState(item, TVIS_SELECTED, TVIS_SELECTED);
        Invalidate(FALSE);
        RedrawOwner();
        break;
    case kMsgSelectNode:
        if (!nodes.empty())
            if (HTREEITEM item = ItemOfNode(nodes.front()))
            {
                SelectItem(item);
                SetCaretItem(item);
            }
        Invalidate(FALSE);
        RedrawOwner();
        break;
    default: break;
    }
    return 0;
}

// Answers the callbacks set up by InsertNodeItem. It runs during painting and also inside the
// insertion itself, when the lock is already held by the same thread.
void CBaseFolderTreeCtrl::OnGetDispInfo(NMTVDISPINFOW* info)
{
    if (!model)
        return;
    win32::SectionLock hold(model->GetLock());
    CFolderTree::Node* node = NodeOfItem(info->item.hItem);
    if (!node || node->entry.IsNull())
    {
        // The node has gone but its item has not been removed yet, so it draws as an empty row
        // without a child mark until kMsgRemoveItem arrives.
        if (info->item.mask & TVIF_TEXT && info->item.pszText && info->item.cchTextMax > 0)
            info->item.pszText[0] = 0;
        info->item.cChildren = 0;
        return;
    }
    const DirEntryRefCountPtr entry = node->entry;
    if (info->item.mask & TVIF_TEXT && info->item.pszText && info->item.cchTextMax > 0)
    {
        const CWideString name = entry->GetDisplayName();
        const WCHAR* text = name.GetText() ? name.GetText() : u"";
        // One place is kept for the terminating zero: with room for 260 characters, a name of 300
        // is cut to 259. The test for a positive size above keeps the count from going below zero.
        const int n = std::min(static_cast<int>(name.GetLength()), info->item.cchTextMax - 1);
        std::copy(text, text + n, info->item.pszText);
        info->item.pszText[n] = 0;
    }
    if (info->item.mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE))
    {
        const int icon = entry->GetIconIndex(FALSE, FALSE);
        info->item.iImage = icon;
        info->item.iSelectedImage = icon;
    }
    if (info->item.mask & TVIF_CHILDREN)
        info->item.cChildren = node->hasChildren ? 1 : 0;
}

// Decides whether the control may open an item now. FALSE lets it go ahead, and TRUE cancels the
// expansion while the children are being listed.
BOOL CBaseFolderTreeCtrl::OnItemExpanding(NMTREEVIEWW* nm)
{
    if (nm->action != TVE_EXPAND)
        return FALSE;
    HTREEITEM item = nm->itemNew.hItem;
    // Children already in the tree, or an item opened once before, need no new listing, and the
    // control can open it by itself.
    if (GetChildItem(item) || (GetItemState(item, TVIS_EXPANDEDONCE) & TVIS_EXPANDEDONCE))
        return FALSE;
    CFolderTree::Node* node = nullptr;
    {
        win32::SectionLock hold(model->GetLock());
        node = NodeOfItem(item);
        // A node without children, or one already listed and found empty, has nothing to wait for.
        // Refusing it would start a busy state and a listing to no purpose.
        if (!node || !node->hasChildren)
            return FALSE;
        if (node->listed && !node->GetFirstChild())
            return FALSE;
    }
    // Refused for now: the listing expands it when its children are in.
    BeginBusy();
    model->QueueListChildren(node, 1);
    return TRUE;
}

// ---- renaming ---------------------------------------------------------------------------------

BOOL CBaseFolderTreeCtrl::OnBeginLabelEdit(NMTVDISPINFOW* info)
{
    // For this notification TRUE forbids the edit. An item without a live node, or one the model
    // does not allow to be renamed, never gets an editor.
    DirEntryRefCountPtr entry = GetItemEntry(info->item.hItem);
    if (entry.IsNull() || !model->CanRenameNode(model->FindNode(entry)))
        return TRUE;
    editCancelled = FALSE;
    if (HWND edit = GetEditControl())
    {
        DirEntryRefCountPtr parent;
        entry->GetParent(parent, FALSE);
        const CWideString parentPath = parent.IsNull() ? CWideString() : parent->GetPath(FALSE);
        // Folder and name share one length limit, so a parent path of 40 characters leaves
        // kNameAndPathLimit - 40 for the name. The floor of 1 matters because an edit control
        // takes a limit of 0 to mean its largest size and not an empty text.
        const int limit = std::max(1, kNameAndPathLimit - static_cast<int>(parentPath.GetLength()));
        ::SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
    }
    return FALSE;
}

BOOL CBaseFolderTreeCtrl::OnEndLabelEdit(NMTVDISPINFOW* info)
{
    HTREEITEM item = info->item.hItem;
    // A null text means the edit was cancelled, so nothing is renamed.
    if (!info->item.pszText)
    {
        editCancelled = FALSE;
        SelectDropTarget(nullptr);
        return FALSE;
    }
    RenameItemTo(item, CString(info->item.pszText));
    // The label is the model's: never kept by the control.
    return FALSE;
}

// Renames on disk first and only then updates the entry, the order of the siblings and the other
// views, so a failed move leaves them as they were. An unacceptable name or a failed move opens
// the editor again through a timer. TRUE is returned only when the rename has gone through.
BOOL CBaseFolderTreeCtrl::RenameItemTo(HTREEITEM item, const CString& typed)
{
    DirEntryRefCountPtr entry = GetItemEntry(item);
    if (entry.IsNull())
        return FALSE;
    DirEntryRefCountPtr parent;
    entry->GetParent(parent, FALSE);
    if (parent.IsNull())
    {
        const CWideString path = entry->GetPath(FALSE);
        // A buffer as long as the whole path plus its terminator has room for the folder part,
        // which can't be longer than the path.
        std::u16string folder(static_cast<size_t>(path.GetLength()) + 1, u'\0');
        if (GetFolderOfPath(path.GetText(), folder.data(), static_cast<int>(folder.size())) && model)
            if (CDataManager* dm = entry->GetDataManager())
                parent = dm->GetDirEntry(folder.c_str());
    }
    if (parent.IsNull())
        return FALSE;
    const CWideString label = entry->GetDisplayName();
    const std::u16string oldLabel = label.GetText() ? label.GetText() : u"";
    std::u16string text = typed.GetString();
    if (text == oldLabel)
    {
        SelectDropTarget(nullptr);
        return FALSE;
    }
    if (!ValidateFileNameDefault(AfxGetResourceHandle(), GetSafeHwnd(), text.c_str()))
    {
        // The control may still be ending the current edit when this runs, so the item is
        // remembered and the editor is opened again from the timer, after the notification has
        // returned.
        itemToReedit = item;
        SetTimer(kTimerReeditLabel, 1, nullptr);
        return FALSE;
    }
    const CWideString path = entry->GetPath(FALSE);
    const std::u16string oldPath = path.GetText() ? path.GetText() : u"";
    // For /a/b.txt this gives b.txt. Without a slash the search returns npos, and adding 1 wraps
    // to 0, so the whole path is taken as the name.
    const std::u16string fileName = oldPath.substr(oldPath.find_last_of(u'/') + 1);
    const std::u16string newName =
        entry->IsFolder(FALSE, FALSE, FALSE) ? text : CLabelEditor::RenamedFileName(oldLabel, text, fileName);
    // For /a/b.txt the folder is /a. For /b.txt it is empty, and the root is put in its place when
    // the new path is joined.
    const std::u16string folder = oldPath.substr(0, oldPath.find_last_of(u'/'));
    const std::u16string newPath = pathutil::JoinPath<char16_t>(folder.empty() ? u"/" : folder, newName);
    const CWideString watched(folder.c_str());
    // The folder is not watched during the move, so the change made here does not also come back
    // through the watcher. Watching resumes after a failed move too, but only if it was on before.
    int wasWatching = host ? host->StopWatchingFolder(CString(folder.c_str())) : 0;
    const BOOL renamed = MoveFileW(oldPath.c_str(), newPath.c_str());
    if (host && wasWatching)
        host->StartWatchingFolder(CString(folder.c_str()));
    if (!renamed)
    {
        itemToReedit = item;
        SetTimer(kTimerReeditLabel, 1, nullptr);
        SetFocus();
        return FALSE;
    }
    // The caches hand the entry out by its new path (no second one for it).
    if (CDataManager* dm = entry->GetDataManager())
        dm->RenameEntry(entry, newName.c_str(), newPath.c_str());
    else
        entry->Rename(newName.c_str(), newPath.c_str(), nullptr);
    SelectDropTarget(nullptr);
    // The label has changed, so the item may belong elsewhere among its siblings. Sorting here
    // also brings the recorded names up to date, and ResortRenamed then finds nothing left to do
    // if the change notice comes back to this tree.
    if (HTREEITEM parentItem = GetParentItem(item))
        ResortChildren(parentItem);
    SetFocus();
    if (host)
    {
        // Every frame's trees follow (this one has already).
        CDirRefTable changed;
        changed.Add(entry);
        if (CLumioApp* app = GetLumioApp())
            app->BroadcastEntriesChanged(changed);
        else
            host->AnnounceEntriesChanged(changed);
        host->RefreshFolders(1);
    }
    Invalidate(FALSE);
    return TRUE;
}

// ---- commands ------------------------------------------------------------------------------------

BOOL CBaseFolderTreeCtrl::CreateNewFolder()
{
    DWORD_PTR data = 0;
    HTREEITEM item = GetTargetItem(data);
    DirEntryRefCountPtr parent = GetItemEntry(item);
    if (!item || parent.IsNull())
        return FALSE;
    Expand(item, TVE_EXPAND);
    std::u16string made;
    if (!fileops::CreateNewFolder(parent, &made, GetSafeHwnd()))
        return FALSE;
    CDataManager* dm = parent->GetDataManager();
    // Below the private root the new folder is looked up by its path alone; elsewhere the parent
    // is passed along with the path. Without a data manager there is no entry, and the method
    // stops although the folder has been made.
    DirEntryRefCountPtr entry = !dm                             ? DirEntryRefCountPtr()
                                : KindOf(parent) == kKindPrivate ? dm->GetDirEntry(made.c_str())
                                                                 : dm->GetDirEntry(made.c_str(), parent);
    if (entry.IsNull())
        return FALSE;
    // Set before the folder is announced, because InsertNodeItem recognises the new item by these
    // two fields and may run as soon as the notice is out.
    newFolderPending = TRUE;
    newFolderEntry = entry;
    SelectDropTarget(nullptr);
    CDirRefTable added;
    added.Add(entry);
    if (host)
        host->EntriesAdded(parent, added, /*option=*/1);
    else if (model)
        model->OnEntriesAdded(parent, added);
    // The item may arrive later than the first tick. The timer keeps firing until InsertNodeItem
    // has filled itemToEdit, and OnTimerId then stops it.
    SetTimer(kTimerEditLabel, 100, nullptr);
    return TRUE;
}

void CBaseFolderTreeCtrl::BrowseCurrentFolderOnce(BOOL browse)
{
    // Works only the first time. The mark is set even when browse is FALSE, so a later call with
    // TRUE does not select the folder either.
    if (initialBrowseDone || !model)
        return;
    initialBrowseDone = TRUE;
    model->ReportSubtree(nullptr);
    DirEntryRefCountPtr shown;
    if (browse && host && host->GetSingleFilterFolder(&shown) && !shown.IsNull())
        model->SelectEntry(shown, 0);
}

// Fills the tree again with the current option values. The busy state begun here ends when the
// model reports kTreeRefreshDone. The anchor is forgotten, so the next ordinary entry placed under
// the desktop sets a new one.
void CBaseFolderTreeCtrl::RestartFill()
{
    BeginBusy();
    sortAnchor = nullptr;
    if (model)
        model->StartRefresh(showArchivesInTree, showHiddenFiles);
}

BOOL CBaseFolderTreeCtrl::OnTimerId(UINT id)
{
    if (id == kTimerEditLabel)
    {
        if (itemToEdit)
        {
            // The field is emptied and the timer stopped before the editor opens, so one request
            // opens one editor.
            HTREEITEM item = itemToEdit;
            itemToEdit = nullptr;
            KillTimer(kTimerEditLabel);
            EditLabel(item);
        }
        return TRUE;
    }
    if (id == kTimerReeditLabel)
    {
        // A system timer repeats until it is stopped, and this one is meant to fire once, so it
        // ends even if the item has been removed meanwhile and nothing is left to edit.
        KillTimer(kTimerReeditLabel);
        if (HTREEITEM item = itemToReedit)
        {
            itemToReedit = nullptr;
            EditLabel(item);
        }
        return TRUE;
    }
    return FALSE;
}

// Brings the three notions of selection into line: the list of chosen items, the tree view's own
// selection and the caret. With keepOthers set, the items chosen before stay in the list.
void CBaseFolderTreeCtrl::SelectOnly(HTREEITEM item, BOOL keepOthers)
{
    if (!keepOthers)
        ClearSelection();
    AddToSelection(item);
    SelectItem(item);
    SetCaretItem(item);
}

void CBaseFolderTreeCtrl::OnHotItemChanged(HTREEITEM, HTREEITEM newItem)
{
    // A change to no item is not passed on, so the host keeps the last entry it was given.
    if (host && newItem)
        host->SetCurrentEntry(GetItemEntry(newItem));
}

// More than a test: when the item is selectable it also drops the drop highlight and makes the
// item the tree view's own selection. OnClick relies on that before it calls ClickItem.
BOOL CBaseFolderTreeCtrl::CanClickItem(HTREEITEM item)
{
    if (!IsSelectableItem(item))
        return FALSE;
    SelectDropTarget(nullptr);
    SelectItem(item);
    return TRUE;
}

// ---- painting -----------------------------------------------------------------------------------

LRESULT CBaseFolderTreeCtrl::OnCustomDraw(NMTVCUSTOMDRAW* cd)
{
    switch (cd->nmcd.dwDrawStage)
    {
    // The control sends the stages for single items only if this first stage asks for them.
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
    {
        auto item = reinterpret_cast<HTREEITEM>(cd->nmcd.dwItemSpec);
        const bool selected = IsItemSelected(item) || (GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED) ||
                              GetDropHighlightItem() == item;
        // An item counts as selected if it is in the list of chosen items, selected in the control
        // or under a drag. With the scheme colours a drop target is drawn as active even while
        // another window has the focus.
        if (selected && (styleFlags & kSchemeColours))
        {
            const bool active = ::GetFocus() == GetSafeHwnd() || GetDropHighlightItem() == item;
            cd->clrTextBk = active ? GetSchemeColor<27>() : GetSchemeColor<29>();
            cd->clrText = GetSchemeColor<24>();
        }
        else if (selected && IsItemSelected(item))
        {
            // Only items in the list of chosen items are coloured here; one selected merely in the
            // control, or a drop target, keeps the control's own colours. Without the focus the
            // item stays marked, in the paler pair.
            cd->clrTextBk = GetSysColor(::GetFocus() == GetSafeHwnd() ? COLOR_HIGHLIGHT : COLOR_3DFACE);
            cd->clrText = GetSysColor(::GetFocus() == GetSafeHwnd() ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
        }
        // Asks for the stage after the item is painted, where the excluded overlay is drawn on
        // top.
        return CDRF_NOTIFYPOSTPAINT;
    }
    case CDDS_ITEMPOSTPAINT:
    {
        auto item = reinterpret_cast<HTREEITEM>(cd->nmcd.dwItemSpec);
        // The cheap tests come first, so that the lock and the entry's exclusion check are only
        // paid for when an overlay could be drawn.
        if (!showExcludedOverlay || !overlayImages || !GetOwnerPane())
            return CDRF_DODEFAULT;
        DirEntryRefCountPtr entry = GetItemEntry(item);
        if (entry.IsNull() || !entry->IsExcluded(FALSE, TRUE))
            return CDRF_DODEFAULT;
        RECT label{};
        if (!GetItemRect(item, &label, TRUE))
            return CDRF_DODEFAULT;
        // The picture goes to the left of the label, level with its bottom. With the label's left
        // at 60 and bottom at 40, the 16 pixel picture is drawn at 41, 24 and ends 3 pixels before
        // the label.
        ImageList_Draw(overlayImages, 0, cd->nmcd.hdc, label.left - 19, label.bottom - kOverlaySize, ILD_TRANSPARENT);
        return CDRF_DODEFAULT;
    }
    default: return CDRF_DODEFAULT;
    }
}

// ---- the window's messages ------------------------------------------------------------------------

LRESULT CBaseFolderTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The message numbers have to stay in one unbroken run from kMsgNodeAdded to kMsgSelectNode,
    // because DropPendingNotices uses the same range. A new number inside it must carry a
    // NodeList, or be named in both places as kMsgRemoveItem and kMsgBrowseFinished are.
    if (message >= kMsgNodeAdded && message <= kMsgSelectNode)
        return OnPrivateMessage(message, wParam, lParam);
    if (message == kMsgOptionsChanged)
        return OnPrivateMessage(message, wParam, lParam);
    switch (message)
    {
    case WM_TIMER:
        if (OnTimerId(static_cast<UINT>(wParam)))
            return 0;
        break;
    case WM_KEYDOWN:
        if (wParam == VK_F2)
        {
            if (HTREEITEM item = GetSelectedItem())
                EditLabel(item);
            return 0;
        }
        if (wParam == VK_RETURN)
        {
            // Enter opens or closes an item that has children. The key is consumed in either case
            // and does not reach the base class.
            if (HTREEITEM item = GetSelectedItem(); item && IsSelectableItem(item) && ItemHasChildren(item))
                Expand(item, TVE_TOGGLE);
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
    {
        // A press on an item's icon or label (anywhere on a multi-row item)
        // is clicked as the tree view's NM_CLICK arrives; the selection it
        // made by itself before waits for that.
        UINT hit = 0;
        // The coordinates are signed 16-bit values. Without the casts a position of -2 would be
        // read as 65534.
        const HTREEITEM item =
            HitTest(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))), &hit);
        const bool onItem = (hit & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)) != 0 || (item && IsMultiRowItem(item));
        clickPending = item && onItem && IsSelectableItem(item) ? item : nullptr;
        // The tree view handles the press inside this call and sends NM_CLICK from there, so
        // OnClick finds clickPending set. It is cleared afterwards in case no click came, so that
        // it can't be taken for a later one.
        const LRESULT result = CBaseTreeCtrl::WindowProc(message, wParam, lParam);
        clickPending = nullptr;
        return result;
    }
    case WM_KILLFOCUS: SelectDropTarget(nullptr); break;
    case WM_DESTROY:
        if (model)
            model->Detach(this);
        DropPendingNotices();
        break;
    default: break;
    }
    return CBaseTreeCtrl::WindowProc(message, wParam, lParam);
}

void CBaseFolderTreeCtrl::DropPendingNotices()
{
    // The model's notices posted and not yet handled own their lists; once the
    // model is detached nothing more is posted, so the window frees them here.
    MSG pending;
    while (::PeekMessageW(&pending, GetSafeHwnd(), kMsgNodeAdded, kMsgSelectNode, PM_REMOVE))
    {
        // The message says what its pointer is. A finished browse owns a FinishedRecord, the other
        // notices own a NodeList, and a removal carries only an item handle, which is not to be
        // freed.
        if (pending.message == kMsgBrowseFinished)
            std::unique_ptr<FinishedRecord>(reinterpret_cast<FinishedRecord*>(pending.lParam)).reset();
        else if (pending.message != kMsgRemoveItem)
            std::unique_ptr<NodeList>(reinterpret_cast<NodeList*>(pending.lParam)).reset();
    }
}

BOOL CBaseFolderTreeCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // MFC offers the control its own notifications here before the parent's handlers. TRUE ends
    // the handling, while FALSE or a code not listed lets it go on.
    if (message == WM_NOTIFY)
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        switch (hdr->code)
        {
        case TVN_GETDISPINFOW:
            OnGetDispInfo(reinterpret_cast<NMTVDISPINFOW*>(lParam));
            *pResult = 0;
            return TRUE;
        case TVN_ITEMEXPANDINGW:
            *pResult = OnItemExpanding(reinterpret_cast<NMTREEVIEWW*>(lParam));
            return TRUE;
        case TVN_DELETEITEMW:
        {
            auto* nm = reinterpret_cast<NMTREEVIEWW*>(lParam);
            auto* node = reinterpret_cast<CFolderTree::Node*>(nm->itemOld.lParam);
            // The pointer serves only as a key, since the node may be freed already. The pair is
            // dropped only if it still names this item: a new node may have been given the same
            // address and have an item of its own, whose pair must stay.
            if (GetItemForHandle(node) == nm->itemOld.hItem)
                UnmapRecord(node);
            RemoveFromSelection(nm->itemOld.hItem);
            // Subtrees are deleted through this notification as well, so each item leaves the
            // selection, the recorded names and the caret here, whichever way its deletion began.
            ForgetChildOrder(nm->itemOld.hItem);
            if (GetCaretItem() == nm->itemOld.hItem)
                SetCaretItem(nullptr);
            *pResult = 0;
            return TRUE;
        }
        case TVN_BEGINLABELEDITW:
            *pResult = OnBeginLabelEdit(reinterpret_cast<NMTVDISPINFOW*>(lParam));
            return TRUE;
        case TVN_ENDLABELEDITW:
            *pResult = OnEndLabelEdit(reinterpret_cast<NMTVDISPINFOW*>(lParam));
            return TRUE;
        case NM_CUSTOMDRAW:
            *pResult = OnCustomDraw(reinterpret_cast<NMTVCUSTOMDRAW*>(lParam));
            return TRUE;
        case NM_CLICK: return OnClick(pResult);
        default: break;
        }
    }
    return CBaseTreeCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CBaseFolderTreeCtrl::OnClick(LRESULT* pResult)
{
    // A plain click makes its item the one chosen (Ctrl adds or takes it
    // out, Shift a range from the caret), whatever the easy-select strip or
    // Ctrl had chosen before; the tree view's own selection is not
    // reported. The parent hears the click only when nothing was chosen.
    const HTREEITEM item = std::exchange(clickPending, nullptr);
    // The pending item was taken out as it was read, so one press is handled at most once. A click
    // off an item's icon and label, or on one that can't be selected, is left to the tree view and
    // the parent.
    if (!item || !CanClickItem(item))
        return FALSE;
    const int clicked = ClickItem(item, /*toggle=*/FALSE);
    if (clicked)
        SetCaretItem(item);
    *pResult = 1;
    return clicked ? TRUE : FALSE;
}
