#include "Products/Lumio/browse/FolderTreeBar.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/browse/FolderPaneTreeCtrl.h"
#include "Products/Lumio/browse/FolderTree.h"
#include "Products/Lumio/browse/FolderTreeState.h"

namespace
{
// The tree-view styles of the pane's tree (has-buttons, has-lines,
// lines-at-root, show-selection-always, track-select).
constexpr DWORD kPaneTreeStyles = 0x227;
// The data manager's root of every root.
constexpr int kRootOfAll = 0;
} // namespace

CFolderTreeBar::CFolderTreeBar(IBrowser* browser) : browser(browser) {}

CFolderTreeBar::~CFolderTreeBar()
{
    strip.reset();
    if (tree)
        tree->DestroyWindow();
    tree.reset();
    if (model && browser)
        browser->Detach(model.get());
    model.reset();
    pendingState.reset();
}

void CFolderTreeBar::OnFirstShow() { CreateContents(); }

BOOL CFolderTreeBar::CreateContents()
{
    if (tree || !GetSafeHwnd() || !browser)
        return FALSE;
    CDataManager* dm = browser->GetDatabase();
    if (!dm)
        return FALSE;
    COptions* options = browser->GetOptions();
    CFolderTree::Options o;
    o.root = dm->GetFixedRoot(kRootOfAll);
    o.dataManager = dm;
    o.acceptAnyEntry = TRUE;
    o.probeOption = 1;
    if (options)
    {
        o.showArchives = options->GetBrowserOptions().Lock()->showArchivesInTree;
        o.showHidden = options->GetFileListOptions().Lock()->showHiddenFiles;
        stripShown = options->GetFolderTreeOptions().Lock()->showEasySelect != 0;
    }
    if (o.root.IsNull())
        return FALSE;
    strip = std::make_unique<CWnd>();
    strip->CreateEx(0, nullptr, u"", WS_CHILD | (stripShown ? WS_VISIBLE : 0), CRect(0, 0, kStripWidth, 10), this,
                    kStripId);
    model = std::make_unique<CFolderTree>(o);
    browser->Attach(model.get());
    CBaseFolderTreeCtrl::Options c;
    c.host = browser;
    c.model = model.get();
    c.owner = strip.get();
    c.styleFlags = CFolderTreeCtrl::kPaneStyleFlags;
    tree = std::make_unique<CFolderTreeCtrl>(c);
    if (!tree->CreateTree(this, CRect(0, 0, 10, 10), kTreeId, kPaneTreeStyles))
    {
        tree.reset();
        return FALSE;
    }
    Layout();
    if (pendingState)
    {
        pendingState->Restore(*tree, *model, dm);
        pendingState.reset();
    }
    return TRUE;
}

void CFolderTreeBar::Layout()
{
    if (!tree)
        return;
    RECT client{};
    GetClientRect(&client);
    const int left = stripShown ? kStripWidth : 0;
    if (strip && strip->GetSafeHwnd())
    {
        strip->ShowWindow(stripShown ? SW_SHOW : SW_HIDE);
        strip->MoveWindow(0, 0, kStripWidth, client.bottom, TRUE);
    }
    tree->MoveWindow(left, 0, std::max<int>(0, client.right - left), client.bottom, TRUE);
}

BOOL CFolderTreeBar::NewFolder() { return tree ? tree->CreateNewFolder() : FALSE; }
BOOL CFolderTreeBar::Cut() { return tree ? tree->CutFolder() : FALSE; }
BOOL CFolderTreeBar::Copy() { return tree ? tree->CopyFolder() : FALSE; }
BOOL CFolderTreeBar::Paste() { return tree ? tree->PasteIntoFolder() : FALSE; }
BOOL CFolderTreeBar::Delete() { return tree ? tree->DeleteFolder() : FALSE; }
BOOL CFolderTreeBar::Rename() { return tree ? tree->RenameFolder() : FALSE; }

DirEntryRefCountPtr CFolderTreeBar::GetCurrentEntry() const
{
    return tree ? tree->GetCurrentEntry() : DirEntryRefCountPtr();
}

std::unique_ptr<FolderTreeStateBase> CFolderTreeBar::SaveTreeState()
{
    if (!tree)
        return nullptr;
    auto state = std::make_unique<FolderTreeState>();
    state->Capture(*tree, *model, FolderTreeStateBase::kBoth);
    return state;
}

void CFolderTreeBar::RestoreTreeState(const FolderTreeStateBase& state)
{
    if (tree)
        state.Clone()->Restore(*tree, *model, browser ? browser->GetDatabase() : nullptr);
    else
        pendingState = state.Clone();
}

LRESULT CFolderTreeBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE:
    {
        const LRESULT r = CLumioDockingControlBar::WindowProc(message, wParam, lParam);
        Layout();
        return r;
    }
    case WM_SHOWWINDOW:
    {
        const LRESULT r = CLumioDockingControlBar::WindowProc(message, wParam, lParam);
        if (wParam && tree)
            tree->BrowseCurrentFolderOnce(TRUE);
        return r;
    }
    case WM_SETFOCUS:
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
