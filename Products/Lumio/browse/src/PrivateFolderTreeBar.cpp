#include "Products/Lumio/browse/PrivateFolderTreeBar.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FileOperation.h"
#include "Common/items/FolderFactory.h"
#include "Common/items/VirtualFolder.h"
#include "Common/ui/NoShowMessageBox.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"
#include "Platform/mfc/CmdTarget.h"
#include "Platform/mfc/Menu.h"
#include "Platform/windows/DragDrop.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/LumioToolBar.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browse/FolderTree.h"
#include "Products/Lumio/browse/FolderTreeState.h"
#include "Products/Lumio/browse/PrivateFolderDialogs.h"
#include "Products/Lumio/fileops/FileOperationEngine.h"
#include "Products/Lumio/fileops/ProgressWindow.h"
#include "ProgramText.h"

#include <algorithm>
#include <vector>

namespace
{
// The panes alive, for the close that reaches every browser.
std::vector<CPrivateFolderTreeBar*>& LivePanes()
{
    static std::vector<CPrivateFolderTreeBar*> panes;
    return panes;
}

std::unique_ptr<CLumioDockingControlBar> MakePrivatePane(CBrowser& browser, UINT /*paneId*/)
{
    return std::make_unique<CPrivateFolderTreeBar>(&browser);
}

bool IsSilent(int result)
{
    const auto& silent = CPrivateFolderTreeBar::kSilentResults;
    return std::find(std::begin(silent), std::end(silent), result) != std::end(silent);
}
} // namespace

// ---- the tree ------------------------------------------------------------------------------

CPrivateFolderTreeCtrl::CPrivateFolderTreeCtrl(const Options& options) : CFavoritesTreeCtrl(options) {}

DirEntryRefCountPtr CPrivateFolderTreeCtrl::GetPrivateRoot() const
{
    CDataManager* dm = model ? model->GetDataManager() : nullptr;
    return dm ? dm->GetFixedRoot(CFolderFactory::PrivateFolders) : DirEntryRefCountPtr();
}

BOOL CPrivateFolderTreeCtrl::IsPrivateOpen() const
{
    const DirEntryRefCountPtr root = GetPrivateRoot();
    return !root.IsNull() && root->HasPassword();
}

HWND CPrivateFolderTreeCtrl::Owner()
{
    return host && host->GetHostWindow() ? host->GetHostWindow() : GetSafeHwnd();
}

BOOL CPrivateFolderTreeCtrl::EnsureOpen()
{
    const DirEntryRefCountPtr root = GetPrivateRoot();
    if (root.IsNull())
        return FALSE;
    if (!root->HasPassword())
    {
        root->PromptPassword(Owner());
        // Opened (or made anew): the panes' open and close follow.
        CPrivateFolderTreeBar::UpdateEveryPane();
    }
    return root->HasPassword();
}

BOOL CPrivateFolderTreeCtrl::IsCommandEnabled(UINT id, BOOL treeFocused) const
{
    const bool rootThere = !GetPrivateRoot().IsNull();
    const bool open = IsPrivateOpen() != FALSE;
    switch (id)
    {
    case CPrivateFolderTreeBar::kCommandOpen:
    case CPrivateFolderTreeBar::kCommandCreate: return rootThere && !open;
    case CPrivateFolderTreeBar::kCommandClose: return open;
    case CPrivateFolderTreeBar::kCommandRestore:
    {
        if (!open)
            return FALSE;
        if (!treeFocused)
            return TRUE;
        const DirEntryRefCountPtr current = GetCurrentEntry();
        return !current.IsNull() && current->GetKind() != kPrivateRootKind;
    }
    case kCommandDelete: return CanDeleteFolder();
    default: return FALSE;
    }
}

BOOL CPrivateFolderTreeCtrl::ShowProgramMenu(HTREEITEM, POINT screen)
{
    HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kContextMenu));
    HMENU commands = menu ? GetSubMenu(menu, 0) : nullptr;
    if (!commands)
    {
        if (menu)
            DestroyMenu(menu);
        SelectDropTarget(nullptr);
        return FALSE;
    }
    // Open and new while locked, close while open; none of the three
    // stays without a root but open and new, greyed.
    if (GetPrivateRoot().IsNull() || !IsPrivateOpen())
        DeleteMenu(commands, CPrivateFolderTreeBar::kCommandClose, MF_BYCOMMAND);
    else
        for (const UINT id : {CPrivateFolderTreeBar::kCommandOpen, CPrivateFolderTreeBar::kCommandCreate})
            DeleteMenu(commands, id, MF_BYCOMMAND);
    for (int i = 0; i < GetMenuItemCount(commands); ++i)
        if (const UINT id = GetMenuItemID(commands, i); id != 0 && id != MENU_ITEM_NONE)
            EnableMenuItem(commands, id,
                           MF_BYCOMMAND | (IsCommandEnabled(id, /*treeFocused=*/TRUE) ? MF_ENABLED : MF_GRAYED));
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(commands, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD,
                                                          screen.x, screen.y, 0, GetSafeHwnd(), nullptr));
    DestroyMenu(menu);
    if (chosen && IsCommandEnabled(chosen, /*treeFocused=*/TRUE))
    {
        if (chosen == kCommandDelete)
            DeleteFolder();
        else if (CWnd* pane = GetParent())
            pane->SendMessage(WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    }
    SelectDropTarget(nullptr);
    return TRUE;
}

void CPrivateFolderTreeCtrl::ShowPrivateContents()
{
    HTREEITEM item = GetRootItem();
    CFolderTree::Node* node = nullptr;
    {
        win32::SectionLock hold(model->GetLock());
        node = item ? NodeOfItem(item) : nullptr;
    }
    if (!node || !IsPrivateOpen())
        return;
    BeginBusy();
    if (!model->QueueListChildren(node, /*expand=*/1))
        EndBusy();
}

void CPrivateFolderTreeCtrl::BrowseChosen(int keepSelection)
{
    // A locked root asks first; still locked, the browser shows nothing.
    if (!EnsureOpen())
    {
        if (host)
            host->BrowseFolders(CDirRefTable(), keepSelection, 0);
        return;
    }
    CFavoritesTreeCtrl::BrowseChosen(keepSelection);
    RestartFill();
    ShowPrivateContents();
}

BOOL CPrivateFolderTreeCtrl::CanDeleteFolder() const
{
    if (!IsPrivateOpen())
        return FALSE;
    // The open root deletes the whole store (after its question).
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (!entry.IsNull() && entry->GetKind() == kPrivateRootKind)
        return TRUE;
    return CFolderTreeCtrl::CanDeleteFolder();
}

BOOL CPrivateFolderTreeCtrl::DeleteFolder()
{
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (entry.IsNull() || entry->GetKind() != kPrivateRootKind)
        return CFolderTreeCtrl::DeleteFolder();
    // The root: the whole open store goes, at once and for good.
    if (!IsPrivateOpen())
        return FALSE;
    if (MessageBoxW(Owner(), browse_text::LoadText(kTextDeleteAll).GetString(),
                    browse_text::LoadText(kCaptionDeleteAll).GetString(), MB_YESNO | MB_ICONWARNING) != IDYES)
        return FALSE;
    if (CVirtualFolderPtr folder = entry->GetFolder(); !folder.IsNull())
        folder->DeleteStore();
    CPrivateFolderTreeBar::ClosePrivateFolderEverywhere();
    RestartFill();
    return TRUE;
}

bool CPrivateFolderTreeCtrl::AnyOnRemovableMedia(const CDirRefTable& entries)
{
    constexpr UINT kRemovableDrive = 2, kOpticalDrive = 5;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        DirEntryRefCountPtr parent;
        entries.GetAt(i)->GetParent(parent, FALSE);
        const UINT type = parent.IsNull() ? 0 : parent->GetDriveType();
        if (type == kRemovableDrive || type == kOpticalDrive)
            return true;
    }
    return false;
}

bool CPrivateFolderTreeCtrl::NoneInStore(const std::vector<std::u16string>& files)
{
    const DirEntryRefCountPtr root = GetPrivateRoot();
    const std::u16string store = root.IsNull() ? std::u16string() : EntryPathText(root->GetStorageEntry());
    if (store.empty())
        return true;
    for (const std::u16string& file : files)
        if (fileops::IsPathInside(file, store))
            return false;
    return true;
}

DWORD CPrivateFolderTreeCtrl::FolderTargetEffects(HTREEITEM item, const DirEntryRefCountPtr& target,
                                                  const std::vector<std::u16string>& files, DWORD keyState,
                                                  DWORD allowed)
{
    DWORD effect = DROPEFFECT_NONE;
    if (!target.IsNull() && target->GetKind() == kPrivateRootKind)
    {
        // The root takes files while locked too: the drop asks for the password.
        if (!files.empty() && NoneInStore(files))
            effect = (allowed & DROPEFFECT_MOVE) ? DROPEFFECT_MOVE : (allowed & DROPEFFECT_COPY);
    }
    else
        effect = CFolderTreeCtrl::FolderTargetEffects(item, target, files, keyState, allowed);
    // Dropping into the private folders moves: no copy stays outside. No links.
    if (effect == DROPEFFECT_COPY && (allowed & DROPEFFECT_MOVE))
        effect = DROPEFFECT_MOVE;
    return effect == DROPEFFECT_LINK ? DROPEFFECT_NONE : effect;
}

DWORD CPrivateFolderTreeCtrl::OfferedEffects(HTREEITEM item, const DirEntryRefCountPtr& target,
                                             const std::vector<std::u16string>& files, DWORD allowed)
{
    if (!target.IsNull() && target->GetKind() == kPrivateRootKind)
        return !files.empty() && NoneInStore(files) ? allowed & (DROPEFFECT_MOVE | DROPEFFECT_COPY)
                                                    : DROPEFFECT_NONE;
    return CFolderTreeCtrl::OfferedEffects(item, target, files, allowed) & ~DWORD{DROPEFFECT_LINK};
}

DWORD CPrivateFolderTreeCtrl::DropInto(const DirEntryRefCountPtr& target, const std::vector<std::u16string>& files,
                                       DWORD effect, HWND owner)
{
    // A locked store asks for the password first; still locked, nothing is dropped.
    const DirEntryRefCountPtr root = GetPrivateRoot();
    CDataManager* dm = model ? model->GetDataManager() : nullptr;
    if (root.IsNull() || !dm || !EnsureOpen())
        return DROPEFFECT_NONE;
    CDirRefTable sources;
    for (const std::u16string& file : files)
        if (DirEntryRefCountPtr entry = dm->GetDirEntry(file.c_str()); !entry.IsNull())
            sources.Add(entry);
    if (sources.GetCount() == 0 || (effect != DROPEFFECT_MOVE && effect != DROPEFFECT_COPY))
        return DROPEFFECT_NONE;
    CFileOperation request;
    request.kind = effect == DROPEFFECT_MOVE ? CFileOperation::kMove : CFileOperation::kCopy;
    if (request.kind == CFileOperation::kMove && AnyOnRemovableMedia(sources))
        request.kind = CFileOperation::kCopy;
    request.host.owner = owner;
    request.targetEntry = target->GetKind() == kPrivateRootKind ? root : target;
    request.SetEntries(sources);
    const int result = RunPrivateOperation(request, EntryPathText(request.targetEntry), owner);
    if (result != 0)
        return DROPEFFECT_NONE;
    return request.kind == CFileOperation::kMove ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
}

int CPrivateFolderTreeCtrl::RunPrivateOperation(CFileOperation& request, const std::u16string& target, HWND owner)
{
    CDataManager* dm = model ? model->GetDataManager() : nullptr;
    if (host)
        host->StopWatchingFolders();
    // Into the private folders their root runs the move itself (each item
    // into an archive of its own folder's name); out of them, the engine.
    const CVirtualFolderPtr into =
        request.targetEntry.IsNull() || request.targetEntry->GetKind() != kPrivateRootKind
            ? CVirtualFolderPtr()
            : request.targetEntry->GetFolder();
    const int result =
        !into.IsNull()
            ? into->PerformFileOperation(&request, target.c_str(), nullptr, request.targetEntry, nullptr)
            : fileops::RunWithProgress(request, target.c_str(),
                                       {.owner = owner, .dataManager = dm, .options = host ? host->GetOptions() : nullptr});
    if (host)
        host->StartWatchingFolders();
    // What the request did, it did, even when a later item failed.
    CDirRefTable created, removed;
    fileops::CollectFileOperationResults(request, false, &created, &removed, nullptr, nullptr);
    CLumioApp* app = GetLumioApp();
    if (removed.GetCount() > 0)
    {
        if (app)
            app->BroadcastEntriesDeleted(removed);
        else if (host)
            host->EntriesRemoved(removed);
    }
    if (created.GetCount() > 0)
    {
        if (app)
            app->BroadcastEntriesAdded(request.targetEntry, created, /*flag=*/0);
        else if (host)
            host->EntriesAdded(request.targetEntry, created, /*option=*/0);
    }
    RestartFill();
    if (!into.IsNull())
        ShowPrivateContents();
    if (host)
        host->Rescan();
    return result;
}

// ---- the pane ------------------------------------------------------------------------------

CFolderTreeBar::Shape CPrivateFolderTreeBar::PrivateShape()
{
    Shape shape;
    shape.probeOption = 0;
    shape.strip = false;
    shape.styleFlags = CPrivateFolderTreeCtrl::kPrivateStyleFlags;
    shape.followsFolder = false;
    return shape;
}

CPrivateFolderTreeBar::CPrivateFolderTreeBar(IBrowser* browser) : CFolderTreeBar(browser, PrivateShape())
{
    LivePanes().push_back(this);
}

CPrivateFolderTreeBar::~CPrivateFolderTreeBar()
{
    auto& panes = LivePanes();
    panes.erase(std::remove(panes.begin(), panes.end(), this), panes.end());
}

std::unique_ptr<CFolderTreeCtrl> CPrivateFolderTreeBar::MakeTree(const CBaseFolderTreeCtrl::Options& options)
{
    return std::make_unique<CPrivateFolderTreeCtrl>(options);
}

std::unique_ptr<FolderTreeStateBase> CPrivateFolderTreeBar::MakeTreeState() const
{
    return std::make_unique<PrivateFolderTreeState>();
}

CPrivateFolderTreeCtrl* CPrivateFolderTreeBar::GetPrivateTree() const
{
    return static_cast<CPrivateFolderTreeCtrl*>(GetTree());
}

// The states the pane's bar and the browser's menus ask for.
class CPrivateFolderTreeBar::CommandStates : public CCmdTarget
{
public:
    explicit CommandStates(const CPrivateFolderTreeBar& pane) : pane(pane) {}
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override
    {
        if (code != static_cast<int>(CN_UPDATE_COMMAND_UI) || !extra)
            return CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo);
        switch (id)
        {
        case kCommandOpen:
        case kCommandClose:
        case kCommandCreate:
        case kCommandRestore:
            static_cast<CCmdUI*>(extra)->Enable(pane.IsCommandEnabled(id));
            return TRUE;
        default: return FALSE;
        }
    }

private:
    const CPrivateFolderTreeBar& pane;
};

BOOL CPrivateFolderTreeBar::IsCommandEnabled(UINT id) const
{
    const CPrivateFolderTreeCtrl* tree = GetPrivateTree();
    return tree && tree->GetSafeHwnd() ? tree->IsCommandEnabled(id, ::GetFocus() == tree->GetSafeHwnd()) : FALSE;
}

CCmdTarget* CPrivateFolderTreeBar::GetCommandStates()
{
    if (!commandStates)
        commandStates = std::make_unique<CommandStates>(*this);
    return commandStates.get();
}

void CPrivateFolderTreeBar::UpdateCommandStates()
{
    if (toolBar && toolBar->GetSafeHwnd())
        toolBar->UpdateButtons(GetCommandStates(), /*disableIfNoHandler=*/FALSE);
}

void CPrivateFolderTreeBar::UpdateEveryPane()
{
    for (CPrivateFolderTreeBar* pane : LivePanes())
        pane->UpdateCommandStates();
}

void CPrivateFolderTreeBar::OnFirstShow()
{
    CreateToolBar();
    CFolderTreeBar::OnFirstShow();
    Layout();
    UpdateCommandStates();
}

void CPrivateFolderTreeBar::CreateToolBar()
{
    if (toolBar || !GetSafeHwnd())
        return;
    // Without its bar the pane still works.
    auto bar = std::make_unique<CLumioToolBar>();
    if (!bar->Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY, kToolBarId) ||
        !bar->LoadToolBar(kToolBar))
    {
        if (bar->GetSafeHwnd())
            bar->DestroyWindow();
        return;
    }
    // The open and close buttons show their texts beside their images.
    for (const UINT command : {kCommandOpen, kCommandClose})
        if (const int index = bar->CommandToIndex(command); index >= 0)
            if (CBCGPToolbarButton* button = bar->GetButton(index))
            {
                CString text = browse_text::LoadText(command);
                const int newline = text.Find(u'\n');
                button->m_strText = newline >= 0 ? text.Mid(newline + 1) : text;
                button->m_bText = TRUE;
            }
    bar->AdjustLayout();
    bar->SetWindowText(u"");
    toolBarHeight = HIWORD(bar->SendMessage(TB_GETBUTTONSIZE)) + 4;
    toolBar = std::move(bar);
    UpdateCommandStates();
}

LRESULT CPrivateFolderTreeBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) <= 1 && OnPrivateCommand(LOWORD(wParam)))
    {
        UpdateEveryPane();
        return 0;
    }
    if (message == WM_SIZE && toolBar && toolBar->GetSafeHwnd())
    {
        const LRESULT r = CFolderTreeBar::WindowProc(message, wParam, lParam);
        RECT client{};
        GetClientRect(&client);
        toolBar->MoveWindow(0, 0, client.right, toolBarHeight, TRUE);
        return r;
    }
    return CFolderTreeBar::WindowProc(message, wParam, lParam);
}

bool CPrivateFolderTreeBar::OnPrivateCommand(UINT id)
{
    switch (id)
    {
    case kCommandOpen: OpenPrivateFolder(); return true;
    case kCommandClose: ClosePrivateFolderEverywhere(); return true;
    case kCommandCreate: CreatePrivateFolder(); return true;
    case kCommandMoveIn: MoveSelectionIn(); return true;
    case kCommandRestore: RestoreFiles(); return true;
    default: return false;
    }
}

BOOL CPrivateFolderTreeBar::OpenPrivateFolder()
{
    CPrivateFolderTreeCtrl* tree = GetPrivateTree();
    if (!tree || !tree->EnsureOpen())
        return FALSE;
    CDirRefTable root;
    root.Add(tree->GetPrivateRoot());
    if (IBrowser* host = GetBrowser())
        host->BrowseFolders(root, /*keepSelection=*/0, 0);
    tree->RestartFill();
    tree->ShowPrivateContents();
    return TRUE;
}

BOOL CPrivateFolderTreeBar::CreatePrivateFolder()
{
    CPrivateFolderTreeCtrl* tree = GetPrivateTree();
    const DirEntryRefCountPtr root = tree ? tree->GetPrivateRoot() : DirEntryRefCountPtr();
    if (root.IsNull())
        return FALSE;
    IBrowser* host = GetBrowser();
    root->PromptNewPassword(host && host->GetHostWindow() ? host->GetHostWindow() : GetSafeHwnd());
    // A new store is open at once; the other browsers' trees show it too.
    for (CPrivateFolderTreeBar* pane : LivePanes())
        if (CPrivateFolderTreeCtrl* t = pane->GetPrivateTree())
        {
            t->RestartFill();
            t->ShowPrivateContents();
        }
    UpdateEveryPane();
    return root->HasPassword();
}

namespace
{
CPrivateFolderTreeBar::ClosingFollower g_closingFollower = nullptr;
} // namespace

void CPrivateFolderTreeBar::SetClosingFollower(ClosingFollower follower) { g_closingFollower = follower; }

void CPrivateFolderTreeBar::ClosePrivateFolderEverywhere()
{
    if (g_closingFollower)
        for (CPrivateFolderTreeBar* pane : std::vector<CPrivateFolderTreeBar*>(LivePanes()))
            if (IBrowser* browser = pane->GetBrowser())
                g_closingFollower(*browser);
    // One root per data manager: each pane locks its own and fills again.
    for (CPrivateFolderTreeBar* pane : LivePanes())
        if (CPrivateFolderTreeCtrl* tree = pane->GetPrivateTree())
            if (const DirEntryRefCountPtr root = tree->GetPrivateRoot(); !root.IsNull() && root->HasPassword())
                root->ClearPassword();
    for (CPrivateFolderTreeBar* pane : LivePanes())
        pane->ClosePrivateFolder();
}

void CPrivateFolderTreeBar::ClosePrivateFolder()
{
    if (CPrivateFolderTreeCtrl* tree = GetPrivateTree())
    {
        if (const DirEntryRefCountPtr root = tree->GetPrivateRoot(); !root.IsNull() && root->HasPassword())
            root->ClearPassword();
        tree->RestartFill();
    }
    UpdateCommandStates();
}

CDirRefTable CPrivateFolderTreeBar::BrowserSelection() const
{
    auto* browser = dynamic_cast<CBrowser*>(GetBrowser());
    IBrowserFolderView* view = browser ? browser->GetFolderView() : nullptr;
    return view ? view->GetSelectedEntries() : CDirRefTable();
}

int CPrivateFolderTreeBar::MoveSelectionIn()
{
    CPrivateFolderTreeCtrl* tree = GetPrivateTree();
    const CDirRefTable selected = BrowserSelection();
    const DirEntryRefCountPtr root = tree ? tree->GetPrivateRoot() : DirEntryRefCountPtr();
    if (selected.GetCount() == 0 || root.IsNull())
        return 1;
    IBrowser* host = GetBrowser();
    HWND owner = host && host->GetHostWindow() ? host->GetHostWindow() : GetSafeHwnd();
    COptions* options = host ? host->GetOptions() : nullptr;
    if (options && options->GetFileOperationOptions().Lock()->showMoveToPrivateFolderWarning)
    {
        COkCancelNoShowMessageBox question(kTextMoveIn, kTextMoveInNoShow, kCaptionMoveIn, kWarningIcon, {},
                                           CWnd::FromHandle(owner));
        const INT_PTR answer = question.DoModal();
        if (question.GetChecked())
            options->GetFileOperationOptions().Lock()->showMoveToPrivateFolderWarning = 0;
        if (answer != IDOK)
            return 1;
    }
    return MoveIn(selected);
}

int CPrivateFolderTreeBar::MoveIn(const CDirRefTable& selected)
{
    CPrivateFolderTreeCtrl* tree = GetPrivateTree();
    const DirEntryRefCountPtr root = tree ? tree->GetPrivateRoot() : DirEntryRefCountPtr();
    if (selected.GetCount() == 0 || root.IsNull() || !tree->EnsureOpen())
        return 1;
    IBrowser* host = GetBrowser();
    HWND owner = host && host->GetHostWindow() ? host->GetHostWindow() : GetSafeHwnd();
    CFileOperation request;
    request.kind = CFileOperation::kMove;
    request.host.owner = owner;
    request.targetEntry = root;
    request.SetEntries(selected);
    if (CPrivateFolderTreeCtrl::AnyOnRemovableMedia(selected))
        request.kind = CFileOperation::kCopy;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const int result = tree->RunPrivateOperation(request, EntryPathText(root), owner);
    if (result != 0 && !IsSilent(result))
    {
        WCHAR text[1024] = {};
        const CWideString name = root->GetDisplayName();
        swprintf_s(text, 1024, browse_text::LoadText(kTextMoveFailed).GetString(), name.GetText() ? name.GetText() : u"");
        MessageBoxW(owner, text, browse_text::LoadText(kCaptionMoveIn).GetString(), MB_OK | MB_ICONWARNING);
    }
    return result;
}

std::u16string CPrivateFolderTreeBar::ProposeRestoreFolder(const CDirRefTable& sources) const
{
    CPrivateFolderTreeCtrl* tree = GetPrivateTree();
    const DirEntryRefCountPtr root = tree ? tree->GetPrivateRoot() : DirEntryRefCountPtr();
    if (!root.IsNull() && sources.GetCount() > 0)
        if (CVirtualFolderPtr folder = root->GetFolder(); !folder.IsNull())
        {
            // The remembered place holds the item's own path below it: its folder part.
            const CWideString remembered = folder->GetRestorePath(sources.GetAt(0));
            std::u16string path = remembered.GetText() ? remembered.GetText() : u"";
            if (const size_t slash = path.find_last_of(u'/'); slash != std::u16string::npos && slash > 0)
                path.resize(slash);
            if (!path.empty())
                return path;
        }
    auto* browser = dynamic_cast<CBrowser*>(GetBrowser());
    return browser ? browser->GetDefaultFolder() : std::u16string();
}

int CPrivateFolderTreeBar::RestoreFiles()
{
    CPrivateFolderTreeCtrl* tree = GetPrivateTree();
    if (!tree || !tree->IsPrivateOpen())
        return 1;
    // The tree's current folder while it has the focus, else the list's selection.
    CDirRefTable sources;
    if (tree->GetSafeHwnd() && ::GetFocus() == tree->GetSafeHwnd())
    {
        const DirEntryRefCountPtr current = tree->GetCurrentEntry();
        if (!current.IsNull() && current->GetKind() != CPrivateFolderTreeCtrl::kPrivateRootKind)
            sources.Add(current);
    }
    else
        sources = BrowserSelection();
    if (sources.GetCount() == 0)
        return 1;
    IBrowser* host = GetBrowser();
    HWND owner = host && host->GetHostWindow() ? host->GetHostWindow() : GetSafeHwnd();
    CDataManager* dm = GetModel() ? GetModel()->GetDataManager() : nullptr;
    CRestorePrivateFolderFilesDlg dialog(ProposeRestoreFolder(sources), dm, CWnd::FromHandle(owner));
    if (dialog.DoModal() != IDOK || dialog.GetDestination().empty())
        return 1;
    return RestoreTo(sources, dialog.GetDestination());
}

int CPrivateFolderTreeBar::RestoreTo(const CDirRefTable& sources, const std::u16string& destination)
{
    CPrivateFolderTreeCtrl* tree = GetPrivateTree();
    if (!tree || !tree->IsPrivateOpen() || sources.GetCount() == 0 || destination.empty())
        return 1;
    IBrowser* host = GetBrowser();
    HWND owner = host && host->GetHostWindow() ? host->GetHostWindow() : GetSafeHwnd();
    CDataManager* dm = GetModel() ? GetModel()->GetDataManager() : nullptr;
    // The folder they came from went when they moved in: it is made again.
    if (GetFileAttributesW(destination.c_str()) == INVALID_FILE_ATTRIBUTES &&
        !win32::MakeFolders(win32::Utf16ToUtf8(destination), 0755))
        return CFileOperation::kFolderNotMade;
    CFileOperation request;
    request.kind = CFileOperation::kMove;
    request.flags = FOP_RESET_EXCLUSION;
    request.host.owner = owner;
    request.SetEntries(sources);
    if (dm)
        request.targetEntry = dm->GetDirEntry(destination.c_str());
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const int result = tree->RunPrivateOperation(request, destination, owner);
    // A name the archive cannot hold ends only a move in silently.
    if (result != 0 && (!IsSilent(result) || result == CFileOperation::kNameNotStorable))
    {
        WCHAR text[1024] = {};
        swprintf_s(text, 1024, browse_text::LoadText(kTextMoveFailed).GetString(), destination.c_str());
        MessageBoxW(owner, text, browse_text::LoadText(kCaptionMoveIn).GetString(), MB_OK | MB_ICONWARNING);
    }
    return result;
}

void InstallPrivateFolderTreePane()
{
    SetBrowserPaneMaker(CPrivateFolderTreeBar::kPrivatePaneId, &MakePrivatePane);
}
