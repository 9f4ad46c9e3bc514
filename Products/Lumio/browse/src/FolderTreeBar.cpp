/*
 * Fills a docking pane with a folder tree and an optional narrow selector strip at its left, and
 * keeps both in step with the browser. The window, the tree model and the strip are built
 * together, on first show or, if no data manager can be had by then, when the browser reports a
 * folder. Browser notices arrive through Update, which either selects the new folder through the
 * model or re-reads the strip options. Commands, focus and size changes arrive as window messages
 * and are passed to the tree. A tree state restored before the tree exists is kept and applied
 * once it is built.
 */
#include "Products/Lumio/browse/FolderTreeBar.h"

#include "Common/items/DataManager.h"
#include "Common/items/FolderFactory.h"
#include "Common/items/DirEntry.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/FolderPaneTreeCtrl.h"
#include "Products/Lumio/browse/FolderTree.h"
#include "Products/Lumio/browse/FolderTreeState.h"
#include "Products/Lumio/browse/TreeCtrlSelector.h"
#include "ProgramText.h"

namespace
{
// The tree-view styles of the pane's tree (has-buttons, has-lines,
// lines-at-root, show-selection-always, track-select).
constexpr DWORD kPaneTreeStyles = 0x227;

std::unique_ptr<CLumioDockingControlBar> MakeFolderTreePane(CBrowser& browser, UINT /*paneId*/)
{
    return std::make_unique<CFolderTreeBar>(&browser);
}
} // namespace

// Registers the maker under the pane's id, so the browser can create the pane without naming this
// class.
void InstallFolderTreePane() { SetBrowserPaneMaker(CFolderTreeBar::kPaneId, &MakeFolderTreePane); }

CFolderTreeBar::CFolderTreeBar(IBrowser* browser) : CFolderTreeBar(browser, Shape{}) {}

CFolderTreeBar::CFolderTreeBar(IBrowser* browser, const Shape& shape) : shape(shape), browser(browser)
{
    // The browser may be null, in which case no notices arrive and CreateContents refuses to
    // build. The destructor undoes this registration.
    if (browser)
        browser->Attach(this);
}

CFolderTreeBar::~CFolderTreeBar()
{
    // Detached before the contents go, so that notices from the browser no longer reach a pane
    // being taken apart.
    if (browser)
        browser->Detach(this);
    DropContents();
    pendingState.reset();
}

// Order matters: the strip is attached to the tree and the tree holds a raw pointer to the model,
// so each goes before what it refers to. The model also leaves the browser's observers before it
// is freed. Calling this twice is harmless, since each step then finds a null pointer; the
// destructor does so after OnFrameClosing.
void CFolderTreeBar::DropContents()
{
    strip.reset();
    if (tree)
        tree->DestroyWindow();
    tree.reset();
    if (model && browser)
        browser->Detach(model.get());
    model.reset();
}

void CFolderTreeBar::OnFrameClosing()
{
    DropContents();
    // Nothing is made again while the window goes.
    shownOnce = false;
}

void CFolderTreeBar::OnFirstShow()
{
    // Set even if CreateContents fails below, because FollowFolder reads it to try again at the
    // next folder.
    shownOnce = true;
    CreateContents();
}

int CFolderTreeBar::Update(Observable*, UpdateType* what)
{
    // The kind decides which derived type the notice is cast to, so it has to be tested before
    // each cast.
    if (what && what->kind == kUpdateCurrentEntrySet)
        FollowFolder(static_cast<FolderChangedUT*>(what)->folder);
    if (what && what->kind == kUpdateOptions)
    {
        const auto* changed = static_cast<OptionsUpdatedUT*>(what);
        if ((changed->changeFlags & kFolderOptionsChanged) && tree && strip && browser && browser->GetOptions())
        {
            auto group = browser->GetOptions()->GetFolderTreeOptions();
            {
                auto held = group.Lock();
                stripShown = held->showEasySelect != 0;
                strip->SetShowTooltip(held->enableEasySelectTooltip != 0);
            }
            Layout();
        }
    }
    return 0;
}

void CFolderTreeBar::FollowFolder(const DirEntryRefCountPtr& folder)
{
    if (folder.IsNull())
        return;
    if (!tree)
    {
        // Shown before the browser showed a folder: the contents come now
        // (the model joins the browser's observers from the next notice on)
        // and select the folder shown.
        if (shownOnce && CreateContents())
            tree->BrowseCurrentFolderOnce(TRUE);
        return;
    }
    // Tested only after the creation branch above, so a pane that doesn't follow the browser still
    // gets its contents and its first folder.
    if (!shape.followsFolder)
        return;
    // A folder the user chose in the tree is selected there already.
    HTREEITEM item = tree->FindItemOfEntry(folder);
    if (item && tree->IsItemSelected(item))
        return;
    model->SelectEntry(folder, /*keepSelection=*/0);
}

// Returns TRUE only when this call built the tree; an existing tree, a missing window or a missing
// browser gives FALSE.
BOOL CFolderTreeBar::CreateContents()
{
    if (tree || !GetSafeHwnd() || !browser)
        return FALSE;
    // The browser's data manager; without one (no catalog) that of the
    // folder it shows, so that the tree's entries and the list's are one
    // model's. Before it shows one the contents wait for its first folder.
    CDataManager* dm = browser->GetDatabase();
    DirEntryRefCountPtr shown;
    if (!dm && browser->GetSingleFilterFolder(&shown) && !shown.IsNull())
        dm = shown->GetDataManager();
    if (!dm)
        return FALSE;
    COptions* options = browser->GetOptions();
    CFolderTree::Options o;
    o.root = dm->GetFixedRoot(CFolderFactory::RootOfAll);
    o.dataManager = dm;
    o.acceptAnyEntry = TRUE;
    o.probeOption = shape.probeOption;
    if (options)
    {
        o.showArchives = options->GetBrowserOptions().Lock()->showArchivesInTree;
        o.showHidden = options->GetFileListOptions().Lock()->showHiddenFiles;
        stripShown = options->GetFolderTreeOptions().Lock()->showEasySelect != 0;
    }
    // A shape without a strip overrides the user's option, so Layout reserves no room for one.
    stripShown = stripShown && shape.strip;
    if (o.root.IsNull())
        return FALSE;
    if (shape.strip)
    {
        strip = std::make_unique<CTreeCtrlSelector>();
        // A strip that can't be created is dropped and the tree is built without it; the pane
        // itself then becomes the tree's owner below.
        if (!strip->Create(this, kStripId, stripShown))
            strip.reset();
    }
    model = std::make_unique<CFolderTree>(o);
    browser->Attach(model.get());
    CBaseFolderTreeCtrl::Options c;
    c.host = browser;
    c.model = model.get();
    c.owner = strip ? static_cast<CWnd*>(strip.get()) : static_cast<CWnd*>(this);
    c.styleFlags = shape.styleFlags;
    tree = MakeTree(c);
    // The 10 by 10 rectangle is only a starting size; Layout gives the tree its real one.
    if (!tree->CreateTree(this, CRect(0, 0, 10, 10), kTreeId, kPaneTreeStyles))
    {
        tree.reset();
        return FALSE;
    }
    if (strip)
    {
        strip->Attach(tree.get());
        strip->SetTooltipText(browse_text::LoadText(kTextStripTip));
        // Without options the tooltip is on.
        strip->SetShowTooltip(!options || options->GetFolderTreeOptions().Lock()->enableEasySelectTooltip != 0);
    }
    Layout();
    // Restoring needs both the tree and the model, so a state handed over earlier waits until here
    // and is used once.
    if (pendingState)
    {
        pendingState->Restore(*tree, *model, dm);
        pendingState.reset();
    }
    return TRUE;
}

std::unique_ptr<CFolderTreeCtrl> CFolderTreeBar::MakeTree(const CBaseFolderTreeCtrl::Options& options)
{
    return std::make_unique<CFolderTreeCtrl>(options);
}

void CFolderTreeBar::Layout()
{
    if (!tree)
        return;
    RECT client{};
    GetClientRect(&client);
    // Room is kept at the left only if the strip is both wanted and present; otherwise the tree
    // starts at 0.
    const int left = stripShown && strip ? kStripWidth : 0;
    if (strip && strip->GetSafeHwnd())
    {
        strip->ShowWindow(stripShown ? SW_SHOW : SW_HIDE);
        strip->MoveWindow(0, 0, kStripWidth, client.bottom, TRUE);
    }
    // Both limits keep the tree's size from going negative. With a client height of 100 and a top
    // band of 130, top becomes 100 and the height 0.
    const int top = std::min<int>(TopBand(), client.bottom);
    tree->MoveWindow(left, top, std::max<int>(0, client.right - left), client.bottom - top, TRUE);
}

// These commands give FALSE while there is no tree.
BOOL CFolderTreeBar::NewFolder() { return tree ? tree->CreateNewFolder() : FALSE; }
BOOL CFolderTreeBar::Cut() { return tree ? tree->CutFolder() : FALSE; }
BOOL CFolderTreeBar::Copy() { return tree ? tree->CopyFolder() : FALSE; }
BOOL CFolderTreeBar::Paste() { return tree ? tree->PasteIntoFolder() : FALSE; }
BOOL CFolderTreeBar::Delete() { return tree ? tree->DeleteFolder() : FALSE; }
BOOL CFolderTreeBar::Rename() { return tree ? tree->RenameFolder() : FALSE; }
BOOL CFolderTreeBar::AddToFavourites() { return tree ? tree->AddToFavourites() : FALSE; }

DirEntryRefCountPtr CFolderTreeBar::GetCurrentEntry() const
{
    return tree ? tree->GetCurrentEntry() : DirEntryRefCountPtr();
}

CSelectionProperties* CFolderTreeBar::GetSelectionProperties()
{
    return tree ? &tree->GetSelectionProperties() : nullptr;
}

CDirRefTable CFolderTreeBar::GetSelectedEntries() { return tree ? tree->GetChosenEntries() : CDirRefTable(); }

// Gives null while there is no tree; otherwise the caller owns the captured state.
std::unique_ptr<FolderTreeStateBase> CFolderTreeBar::SaveTreeState()
{
    if (!tree)
        return nullptr;
    std::unique_ptr<FolderTreeStateBase> state = MakeTreeState();
    state->Capture(*tree, *model, FolderTreeStateBase::kBoth);
    return state;
}

std::unique_ptr<FolderTreeStateBase> CFolderTreeBar::MakeTreeState() const { return std::make_unique<FolderTreeState>(); }

// Works on a clone, so the caller's state stays unchanged and need not outlive the call. Without a
// tree the clone waits for CreateContents, replacing one already waiting.
void CFolderTreeBar::RestoreTreeState(const FolderTreeStateBase& state)
{
    if (tree)
        state.Clone()->Restore(*tree, *model, browser ? browser->GetDatabase() : nullptr);
    else
        pendingState = state.Clone();
}

// The result tells whether the id is known, not whether the command succeeded: Delete without a
// tree still gives true.
bool CFolderTreeBar::OnFolderCommand(UINT id)
{
    switch (id)
    {
    case kCommandNewFolder: NewFolder(); return true;
    case kCommandDelete: Delete(); return true;
    case kCommandRename: Rename(); return true;
    case kCommandAddToFavourites: AddToFavourites(); return true;
    case kCommandCut: Cut(); return true;
    case kCommandCopy: Copy(); return true;
    case kCommandPaste: Paste(); return true;
    default: return false;
    }
}

LRESULT CFolderTreeBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE:
    {
        // The base class handles the new size first, then Layout fits the children to the
        // resulting client area.
        const LRESULT r = CLumioDockingControlBar::WindowProc(message, wParam, lParam);
        Layout();
        return r;
    }
    case WM_SHOWWINDOW:
    {
        const LRESULT r = CLumioDockingControlBar::WindowProc(message, wParam, lParam);
        // A nonzero wParam means the window is being shown, not hidden.
        if (wParam && tree)
            tree->BrowseCurrentFolderOnce(TRUE);
        return r;
    }
    case WM_COMMAND:
        // The high word is 0 for a menu and 1 for an accelerator; larger notification codes go to
        // the base class. For example, 0x00010005 is tried as command 5, while 0x02000005 is
        // passed on.
        if (HIWORD(wParam) <= 1 && OnFolderCommand(LOWORD(wParam)))
            return 0;
        break;
    case WM_SETFOCUS:
        // The pane hands keyboard focus to the tree, so that keys work there at once.
        if (tree)
        {
            tree->SetFocus();
            return 0;
        }
        break;
    default: break;
    }
    return CLumioDockingControlBar::WindowProc(message, wParam, lParam);
}
