#include "Products/Lumio/app/Frames.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/foundation/WindowPlacementState.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/DesktopOpen.h"
#include "Platform/windows/Input.h"
#include "Platform/mfc/CmdTarget.h"
#include "Platform/mfc/Menu.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/SystemMetrics.h"
#include "Common/items/ArchiveFolder.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/dock/DockManager.h"
#include "Platform/dock/ToolBar.h"
#include "Platform/dock/Workspace.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/FolderWatcher.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/LumioMenuBar.h"
#include "Products/Lumio/app/LumioStatusBar.h"
#include "Products/Lumio/app/LumioToolBar.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/PhotoEditorList.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/app/ViewFilter.h"
#include "WindowClass.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

std::atomic<bool> CBrowser::deviceRequestBusy{false};

namespace
{
std::mutex journalLock;
std::vector<std::u16string> journal;
// The message a tool bar sends its frame for the bars' menu.
UINT ToolBarMenuMessage()
{
    static const UINT message = RegisterWindowMessageW(BCGM_TOOLBARMENU_NAME);
    return message;
}
// The frames by window; user-interface thread only.
std::map<HWND, CLumioFrame*> framesByWindow;

// Decimal text of a number.
std::u16string Num(long long value) { return win32::Utf8ToUtf16(std::to_string(value)); }

const WCHAR* ClassOf(FrameKind kind)
{
    switch (kind)
    {
    case FrameKind::Browser: return LUMIO_BROWSER_CLASS;
    case FrameKind::Viewer: return LUMIO_VIEWER_CLASS;
    case FrameKind::Online: return LUMIO_ONLINE_CLASS;
    }
    return LUMIO_BROWSER_CLASS;
}
} // namespace

void NoteFrameJournal(const std::u16string& line)
{
    {
        std::lock_guard<std::mutex> hold(journalLock);
        journal.push_back(line);
    }
    NoteFrameJournalFile(line);
}

void NoteFrameJournalFile(const std::u16string& line)
{
    if (const char* file = std::getenv("LUMIO_FRAME_JOURNAL"))
    {
        const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0)
        {
            const std::string text = win32::Utf16ToUtf8(line) + "\n";
            // One write per line, so lines of two processes never mix.
            [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
            ::close(fd);
        }
    }
}

std::vector<std::u16string> TakeFrameJournal()
{
    std::lock_guard<std::mutex> hold(journalLock);
    std::vector<std::u16string> out;
    out.swap(journal);
    return out;
}

// ---- the frame base ----------------------------------------------------------------------------------------

CLumioFrame::CLumioFrame(FrameKind k, COptions* o) : dockManager(std::make_unique<CBCGPDockManager>()), kind(k), options(o)
{
}

namespace
{
// The end of a viewer's or online frame's creation: its panes are entered by then.
UINT FrameCreatedMessage()
{
    static const UINT id = RegisterWindowMessageW(u"LumioFrameCreated");
    return id;
}
} // namespace

const WCHAR* CLumioFrame::WorkspaceSectionOf(FrameKind kind)
{
    switch (kind)
    {
    case FrameKind::Viewer: return u"Viewer";
    case FrameKind::Online: return u"OnlineBrowser";
    default: return u"Browser";
    }
}

UINT CLumioFrame::FrameIdOf(FrameKind kind)
{
    // The frames' resource ids: menu 2, the viewer's 552, the online frame's 21800.
    switch (kind)
    {
    case FrameKind::Viewer: return 552;
    case FrameKind::Online: return 21800;
    default: return 2;
    }
}

void CLumioFrame::SaveDockingLayout()
{
    // A frame without panes leaves the saved layout alone.
    CBCGPWorkspace* workspace = CBCGPWorkspace::GetWorkspace();
    if (workspace && dockManager && !dockManager->GetControlBars().empty())
        dockManager->SaveState(workspace->GetRegSectionPath(WorkspaceSectionOf(kind)).GetString(), FrameIdOf(kind));
}

BOOL CLumioFrame::LoadDockingLayout()
{
    CBCGPWorkspace* workspace = CBCGPWorkspace::GetWorkspace();
    return workspace && dockManager && !dockManager->GetControlBars().empty() &&
           dockManager->LoadState(workspace->GetRegSectionPath(WorkspaceSectionOf(kind)).GetString(), FrameIdOf(kind));
}

void CLumioFrame::SaveKeyboardState()
{
    CBCGPWorkspace* workspace = CBCGPWorkspace::GetWorkspace();
    if (workspace && ownTableSet && GetKeyboardManager())
        GetKeyboardManager()->SaveAcceleratorState(workspace->GetRegSectionPath(WorkspaceSectionOf(kind)).GetString(),
                                                   FrameIdOf(kind), ownAccelerators);
}

BOOL CLumioFrame::LoadKeyboardState()
{
    CBCGPWorkspace* workspace = CBCGPWorkspace::GetWorkspace();
    if (!workspace || !GetKeyboardManager())
        return FALSE;
    HACCEL saved = GetKeyboardManager()->LoadAcceleratorState(
        workspace->GetRegSectionPath(WorkspaceSectionOf(kind)).GetString(), FrameIdOf(kind));
    if (!saved)
        return FALSE;
    std::vector<ACCEL> entries(static_cast<size_t>(CopyAcceleratorTableW(saved, nullptr, 0)));
    CopyAcceleratorTableW(saved, entries.data(), static_cast<int>(entries.size()));
    DestroyAcceleratorTable(saved);
    SetAccelerators(entries.data(), static_cast<int>(entries.size()));
    return TRUE;
}

CLumioFrame::~CLumioFrame()
{
    // No catalog message is ever addressed to a frame that is gone, nor a
    // component's request.
    if (handlers)
        handlers->RemoveBrowser(this);
    if (CLumioApp* app = GetLumioApp())
        app->GetComponentManager()->ForgetFrame(this);
    if (hwnd && IsWindow(hwnd))
    {
        // The window goes without calling back into a half-destroyed object.
        HWND gone = hwnd;
        hwnd = nullptr;
        DestroyWindow(gone);
    }
    if (ownAccelerators)
        DestroyAcceleratorTable(ownAccelerators);
}

void CLumioFrame::ScheduleIdleUpdate()
{
    if (idleUpdatePending)
    {
        idleUpdateWanted = true;
        return;
    }
    if (hwnd && SetTimer(hwnd, kIdleUpdateTimer, kIdleUpdateDelay, nullptr))
        idleUpdatePending = true;
}

void CLumioFrame::SetAccelerators(const ACCEL* entries, int count)
{
    std::vector<ACCEL> copy(entries, entries + std::max(count, 0));
    HACCEL table = copy.empty() ? nullptr : CreateAcceleratorTableW(copy.data(), static_cast<int>(copy.size()));
    if (ownAccelerators)
        DestroyAcceleratorTable(ownAccelerators);
    ownAccelerators = table;
    // An empty table is still the frame's own: no shortcut at all.
    ownTableSet = true;
}

bool CLumioFrame::Create()
{
    const WCHAR* className = ClassOf(kind);
    if (!EnsureWindowClass(className, StaticProc, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1))))
        return false;
    hwnd = CreateWindowExW(0, className, LUMIO_PRODUCT_NAME, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                           800, 600, nullptr, nullptr, nullptr, this);
    if (!hwnd)
        return false;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, kLumioFrameMarker);
    OnCreated();
    // The browser loads its shortcuts and layout itself; the other frames
    // their shortcuts now and their panes' layout once the panes are made.
    if (kind != FrameKind::Browser)
    {
        LoadKeyboardState();
        PostMessageW(hwnd, FrameCreatedMessage(), 0, 0);
    }
    // A frame enters the catalog's notification list when there is one.
    if (CLumioApp* app = GetLumioApp())
        if (CDBNotificationHandlers* list = app->GetNotificationHandlers(); list && kind != FrameKind::Online)
        {
            handlers = list;
            list->AddBrowser(this);
        }
    return true;
}

const char16_t* CLumioFrame::KindName() const
{
    switch (kind)
    {
    case FrameKind::Browser: return u"browser";
    case FrameKind::Viewer: return u"viewer";
    case FrameKind::Online: return u"online";
    }
    return u"frame";
}

void CLumioFrame::AnnounceEntrySwapped(DirEntryRefCountPtr oldEntry, DirEntryRefCountPtr newEntry)
{
    (void)oldEntry, (void)newEntry;
    Note(std::u16string(KindName()) + u" swapped");
}

void CLumioFrame::EntriesAdded(DirEntryRefCountPtr folder, CDirRefTable entries, int option)
{
    (void)folder;
    Note(std::u16string(KindName()) + u" added " + Num(entries.GetCount()) + u" " + Num(option));
}

void CLumioFrame::EntriesRemoved(CDirRefTable entries)
{
    Note(std::u16string(KindName()) + u" removed " + Num(entries.GetCount()));
}

void CLumioFrame::EntriesReplaced(CDirRefTable entries, int* pending)
{
    const int first = pending ? *pending : 0;
    // The first browser that sees the flag does the shared work.
    if (pending && kind == FrameKind::Browser)
        *pending = 0;
    Note(std::u16string(KindName()) + u" replaced " + Num(entries.GetCount()) + u" first " + Num(first));
}

void CLumioFrame::EntriesModified(CDirRefTable entries)
{
    Note(std::u16string(KindName()) + u" modified " + Num(entries.GetCount()));
}

int CLumioFrame::StopWatchingFolder(const CString& path)
{
    if (!watching || currentFolder.empty() || currentFolder != path.GetString())
        return 0;
    watching = false;
    Note(std::u16string(KindName()) + u" unwatch " + currentFolder);
    return 1;
}

void CLumioFrame::StartWatchingFolder(const CString& path)
{
    if (currentFolder != path.GetString())
        return;
    watching = true;
    Note(std::u16string(KindName()) + u" watch " + currentFolder);
}

void CLumioFrame::RefreshAccelerators() { Note(std::u16string(KindName()) + u" shortcuts"); }

void CLumioFrame::SetNotificationHandlers(CDBNotificationHandlers* list) { handlers = list; }

CDBNotificationHandlers* CLumioFrame::GetNotificationHandlers() { return handlers; }

CDataManager* CLumioFrame::GetDatabase()
{
    CLumioApp* app = GetLumioApp();
    return app ? app->GetDataManager() : nullptr;
}

CLumioFrame* CLumioFrame::FromHandle(HWND window)
{
    if (!window || GetWindowLongPtrW(window, GWLP_USERDATA) != kLumioFrameMarker)
        return nullptr;
    const auto it = framesByWindow.find(window);
    return it == framesByWindow.end() ? nullptr : it->second;
}

void CLumioFrame::ShowWithSavedPlacement()
{
    CSettingsKey key(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY);
    WINDOWPLACEMENT placement{};
    DWORD size = sizeof placement;
    DWORD type = 0;
    if (key.QueryValueEx(LUMIO_MODE_WND_POS, &type, &placement, &size) != ERROR_SUCCESS ||
        size != sizeof placement || placement.length != sizeof placement)
    {
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
        return;
    }
    // As the other frames restore theirs: a frame stored maximised on
    // another monitor than the one it was made on is maximised there.
    RestoreWindowPlacement(LUMIO_PRODUCT_KEY, LUMIO_MODE_WND_POS, hwnd, /*showAtBottom=*/FALSE, /*visible=*/TRUE);
    // A frame minimised from the maximised state comes back maximised.
    if (placement.showCmd == SW_SHOWMINIMIZED && (placement.flags & WPF_RESTORETOMAXIMIZED) && !IsZoomed(hwnd))
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
}

void CLumioFrame::BringForward(bool restore)
{
    if (restore && IsIconic(hwnd))
        ShowWindow(hwnd, SW_RESTORE);
    SetForegroundWindow(hwnd);
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CLumioFrame::Note(const std::u16string& line) { NoteFrameJournal(line); }

LRESULT CLumioFrame::StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CLumioFrame* frame = nullptr;
    if (message == WM_NCCREATE)
    {
        frame = static_cast<CLumioFrame*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        frame->hwnd = window;
        framesByWindow[window] = frame;
    }
    else if (const auto it = framesByWindow.find(window); it != framesByWindow.end())
        frame = it->second;
    if (!frame)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY)
    {
        const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
        framesByWindow.erase(window);
        const bool wasOpen = frame->hwnd != nullptr;
        frame->hwnd = nullptr;
        // A frame whose object is already going (its destructor) is not reported.
        if (!wasOpen)
            return result;
        if (CLumioApp* app = GetLumioApp())
            app->OnFrameClosed(frame);
        return result;
    }
    return frame->WindowProc(message, wParam, lParam);
}

LRESULT CLumioFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == FrameCreatedMessage() && message != 0)
    {
        LoadDockingLayout();
        return 0;
    }
    switch (message)
    {
    case WM_CLOSE:
        if (refuseClose)
        {
            Note(std::u16string(KindName()) + u" stays");
            return 0;
        }
        if (!keepSavedLayout)
            SaveDockingLayout();
        // The next frame of the mode switch, and the next start, open where
        // this one was; a hidden frame (a viewer made ahead or left for the
        // browser, a browser left for the viewer) is not where the user is
        // and keeps the shown one's place.
        if (IsWindowVisible(hwnd))
            SaveWindowPlacement(LUMIO_PRODUCT_KEY, LUMIO_MODE_WND_POS, hwnd);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_DESTROY:
    {
        SaveKeyboardState();
        // The catalog's tables posted to the frame and not yet taken are its
        // to free: the window that would have taken them goes.
        MSG pending;
        while (::PeekMessageW(&pending, hwnd, WM_LUMIO_ENTRIESCHANGED, WM_LUMIO_ENTRY, PM_REMOVE))
            if (pending.hwnd == hwnd)
                delete reinterpret_cast<CDirRefTable*>(pending.wParam);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_LUMIO_FOLDERCHANGED:
        // A frame that watches no folders (the browser takes these first)
        // has nothing to list again; the record posted to it is its to free.
        delete reinterpret_cast<CFolderChange*>(lParam);
        return 0;
    case WM_LUMIO_CATALOGCHANGED:
    {
        Note(std::u16string(KindName()) + u" catalog " + Num(static_cast<long long>(wParam)));
        // The frame's observers hear what changed (the catalog's change bits).
        DatabaseAssetUpdatedUT changed;
        changed.kind = kUpdateAssetUpdated;
        changed.value = static_cast<int>(wParam);
        Notify(&changed);
        return 0;
    }
    case WM_TIMER:
        if (wParam != kIdleUpdateTimer)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        KillTimer(hwnd, kIdleUpdateTimer);
        idleUpdatePending = false;
        OnIdleUpdate();
        if (idleUpdateWanted)
        {
            idleUpdateWanted = false;
            ScheduleIdleUpdate();
        }
        return 0;
    case WM_LUMIO_ENTRIESCHANGED:
    case WM_LUMIO_ENTRY:
    {
        // The table is the receiver's.
        std::unique_ptr<CDirRefTable> table(reinterpret_cast<CDirRefTable*>(wParam));
        Note(std::u16string(KindName()) + (message == WM_LUMIO_ENTRY ? u" entry " : u" entries ") +
             Num(table ? table->GetCount() : 0));
        return 0;
    }
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// ---- the browser ---------------------------------------------------------------------------------------------

namespace
{
BrowserFolderViewMaker g_folderViewMaker = nullptr;
} // namespace

void SetBrowserFolderViewMaker(BrowserFolderViewMaker maker) { g_folderViewMaker = maker; }
BrowserFolderViewMaker GetBrowserFolderViewMaker() { return g_folderViewMaker; }

namespace
{
BrowserMaker g_browserMaker = nullptr;
std::map<UINT, BrowserPaneMaker>& PaneMakers()
{
    static std::map<UINT, BrowserPaneMaker> makers;
    return makers;
}
} // namespace

void SetBrowserMaker(BrowserMaker maker) { g_browserMaker = maker; }
BrowserMaker GetBrowserMaker() { return g_browserMaker; }

void SetBrowserPaneMaker(UINT paneId, BrowserPaneMaker maker)
{
    if (maker)
        PaneMakers()[paneId] = maker;
    else
        PaneMakers().erase(paneId);
}

BrowserPaneMaker GetBrowserPaneMaker(UINT paneId)
{
    const auto found = PaneMakers().find(paneId);
    return found == PaneMakers().end() ? nullptr : found->second;
}

// Requests posted to a browser but never handled go with its window.
static void DropPendingRequests(HWND window)
{
    if (!window)
        return;
    // The window's own only: a peek for a window also takes its children's
    // messages, and the file list uses 0x8004 for its own report (an entry
    // id, no object). The children go with this window; their messages are
    // dropped as they are.
    MSG pending;
    for (UINT kind : {WM_LUMIO_DEVICEREQUEST, WM_LUMIO_SHELFDISCREQUEST})
        while (::PeekMessageW(&pending, window, kind, kind, PM_REMOVE))
            if (pending.hwnd == window)
                delete reinterpret_cast<DeviceRequest*>(pending.lParam);
    while (::PeekMessageW(&pending, window, WM_LUMIO_FOLDERCHANGED, WM_LUMIO_FOLDERCHANGED, PM_REMOVE))
        if (pending.hwnd == window)
            delete reinterpret_cast<CFolderChange*>(pending.lParam);
    while (::PeekMessageW(&pending, window, WM_LUMIO_SEARCHRESULTS, WM_LUMIO_SEARCHRESULTSFINAL, PM_REMOVE))
        if (pending.hwnd == window)
            delete reinterpret_cast<CDirRefTable*>(pending.lParam);
    // The catalog's tables: their entries go while the data manager that
    // made them (the view's own, when the browser has none) still exists.
    while (::PeekMessageW(&pending, window, WM_LUMIO_ENTRIESCHANGED, WM_LUMIO_ENTRY, PM_REMOVE))
        if (pending.hwnd == window)
            delete reinterpret_cast<CDirRefTable*>(pending.wParam);
}

// The browser's own notices reach it through this observer of its observable.
class CBrowser::NoticeObserver : public Observer
{
public:
    explicit NoticeObserver(CBrowser& browser) : browser(browser) {}
    int Update(Observable* from, UpdateType* what) override
    {
        (void)from;
        return browser.OnOwnNotice(what);
    }

private:
    CBrowser& browser;
};

CBrowser::CBrowser(COptions* options)
    : CLumioFrame(FrameKind::Browser, options), crossModeFilter(this), folderWatcher(std::make_unique<CFolderWatcher>())
{
}

void CBrowser::AttachOwnNotices()
{
    if (noticeObserver)
        return;
    noticeObserver = std::make_unique<NoticeObserver>(*this);
    Attach(noticeObserver.get());
}

void CBrowser::DetachOwnNotices()
{
    if (!noticeObserver)
        return;
    Detach(noticeObserver.get());
    noticeObserver.reset();
}

namespace
{
// A sync notice the browser itself sent, handed once to each other browser
// of its catalog: the copies are marked forwarded and go no further.
template <typename Sync>
void ForwardToCatalogBrowsers(CBrowser* self, const Sync* sync)
{
    CLumioApp* app = GetLumioApp();
    if (!sync || sync->forwarded || sync->sender != static_cast<IBrowser*>(self) || !app)
        return;
    for (CBrowser* other : app->GetFrameRegistry().CollectBrowsers(false))
    {
        if (other == self || other->GetDatabase() != self->GetDatabase())
            continue;
        std::unique_ptr<CrossModeUpdate> copy = sync->Clone();
        copy->forwarded = 1;
        other->Notify(copy.get());
    }
}
} // namespace

int CBrowser::OnOwnNotice(UpdateType* what)
{
    if (!what)
        return 0;
    switch (what->kind)
    {
    case kUpdateListingArrived:
        // A catalog browse of the view filter ended: its result is listed.
        if (viewFilter)
            viewFilter->OnListingArrived();
        return 0;
    case kUpdateCategoriesRefresh:
        // A burst of category changes rebuilds the shortcuts once, and once
        // more for the changes that came while the timer ran.
        ScheduleIdleUpdate();
        return 1;
    case kUpdateFileListSync:
    {
        const auto* sync = dynamic_cast<const FileListSyncUT*>(what);
        if (!sync || sync->sender == static_cast<IBrowser*>(this))
            return 1;
        Note(u"browser file list sync " + Num(sync->what));
        if (folderView)
            folderView->ApplyFileListSync(sync->what);
        return 1;
    }
    case kUpdateCalendarDescriptionSync:
        // A description one of this browser's calendars stored: the other
        // browsers of the catalog hear it once.
        ForwardToCatalogBrowsers(this, dynamic_cast<const CalendarDescriptionSyncUT*>(what));
        return 1;
    case kUpdateFolderTreeExpansionSync:
        // A folder opened or closed in one of this browser's trees: the
        // other browsers of its catalog hear it once (their own online
        // view through the cross-mode filter).
        ForwardToCatalogBrowsers(this, dynamic_cast<const FolderTreeExpansionSyncUT*>(what));
        return 1;
    default: return 0;
    }
}

void CLumioFrame::NotifyCategoriesChanged(int redrawOnly)
{
    CategoriesRefreshUT refreshed;
    refreshed.kind = kUpdateCategoriesRefresh;
    refreshed.value = redrawOnly;
    CLumioApp* app = GetLumioApp();
    if (!app)
    {
        Notify(&refreshed);
        return;
    }
    for (CLumioFrame* frame : app->GetFrameRegistry().CollectAll())
        frame->Notify(&refreshed);
}

void CBrowser::NotifyCategoriesRefresh(int value)
{
    CategoriesRefreshUT refreshed;
    refreshed.kind = kUpdateCategoriesRefresh;
    refreshed.value = value;
    Notify(&refreshed);
}

void CBrowser::SyncCalendarDescription(const BYTE* date16, const CString& text)
{
    CalendarDescriptionSyncUT sync(this, date16, text);
    Notify(&sync);
}

void CBrowser::NotifyFileListSync(int what)
{
    FileListSyncUT sync(this, what);
    Notify(&sync);
}

CBrowser::~CBrowser()
{
    DetachOwnNotices();
    // No watch thread outlives the browser.
    folderWatcher.reset();
    // The frame's own end destroys the window without this class's handler.
    DropPendingRequests(GetSafeHwnd());
    folderView.reset();
    if (crossModePartner)
    {
        crossModePartner->crossModeFilter.Detach(this);
        crossModePartner->crossModePartner = nullptr;
    }
}

void CBrowser::LinkCrossMode(CBrowser* other)
{
    if (!other || other == this || crossModePartner)
        return;
    crossModeFilter.Attach(other);
    other->crossModeFilter.Attach(this);
    crossModePartner = other;
    other->crossModePartner = this;
}

void CBrowser::Navigate(const std::u16string& folder) { Navigate(folder, {}); }

std::vector<std::u16string> CBrowser::ListedFolders() const
{
    std::vector<std::u16string> folders{currentFolder};
    folders.insert(folders.end(), moreFolders.begin(), moreFolders.end());
    return folders;
}

void CBrowser::Navigate(const std::u16string& folder, std::vector<std::u16string> more)
{
    currentFolder = folder.empty() ? GetStartFolder() : folder;
    moreFolders.clear();
    for (const std::u16string& other : more)
        if (!other.empty() && other != currentFolder &&
            std::find(moreFolders.begin(), moreFolders.end(), other) == moreFolders.end())
            moreFolders.push_back(other);
    browsed = true;
    if (viewFilter)
        viewFilter->SetFolderPaths(ListedFolders());
    watching = true;
    UpdateTitle();
    ShowFolderInChrome();
    RenewWatchedFolders();
    // The current folder changed: the folder trees select it.
    if (DirEntryRefCountPtr shown = folderView ? folderView->GetShownFolder() : DirEntryRefCountPtr(); !shown.IsNull())
    {
        FolderChangedUT changed;
        changed.kind = kUpdateCurrentEntrySet;
        changed.folder = shown;
        Notify(&changed);
    }
    // The journal keeps what was asked: an empty request is a start folder.
    std::u16string line = u"browser folder " + folder;
    for (const std::u16string& other : moreFolders)
        line += u" + " + other;
    Note(line);
}

void CBrowser::UpdateTitle()
{
    SetWindowTextW(hwnd, (std::u16string(LUMIO_PRODUCT_NAME) + u" - " + currentFolder).c_str());
}

void CBrowser::EntriesRemoved(CDirRefTable entries)
{
    CLumioFrame::EntriesRemoved(entries);
    if (folderView)
        folderView->EntriesRemoved(entries);
    // The panes' folder trees drop the folders that went.
    DirEntriesDeletedUT gone;
    gone.kind = kUpdateEntriesDeleted;
    gone.entries = entries;
    Notify(&gone);
}

void CBrowser::AnnounceEntriesChanged(CDirRefTable entries)
{
    Note(std::u16string(KindName()) + u" changed " + Num(entries.GetCount()));
    DirEntriesChangedUT changed;
    changed.kind = kUpdateEntriesChanged;
    changed.entries = entries;
    Notify(&changed);
}

void CBrowser::EntriesAdded(DirEntryRefCountPtr folder, CDirRefTable entries, int option)
{
    CLumioFrame::EntriesAdded(folder, entries, option);
    if (folderView)
        folderView->EntriesAdded(folder, entries);
    // The panes' folder trees take the new folders.
    DirEntriesAddedUT added;
    added.kind = kUpdateEntriesAdded;
    added.folder = folder;
    added.entries = entries;
    added.option = option;
    Notify(&added);
}

void CBrowser::Rescan()
{
    Note(u"browser rescan " + currentFolder);
    if (folderView && !currentFolder.empty())
        folderView->ShowFolders(ListedFolders());
    RenewWatchedFolders();
}

BOOL CBrowser::OffersPane(UINT toggleId) const
{
    // The optional panes' features.
    static constexpr struct
    {
        UINT toggle;
        int feature;
    } kOptional[] = {{2006, 28}, {1998, 33}, {2008, 34}, {1999, 35}, {2000, 32}, {2005, 36}};
    for (const auto& pane : kOptional)
        if (pane.toggle == toggleId)
            return IsFeatureAvailable(pane.feature) != 0;
    return TRUE;
}

void CBrowser::AnnounceOptionsChanged(DWORD changed, int rescan)
{
    Note(u"browser options changed " + Num(static_cast<long long>(changed)));
    OptionsUpdatedUT update(changed, GetOptions(), this);
    Notify(&update);
    if (rescan)
        Rescan();
}

BOOL CBrowser::ViewEntries(const ViewEntriesRequest& request)
{
    if (request.entries.GetCount() < 1)
        return FALSE;
    const int focus = request.focus >= 0 && request.focus < request.entries.GetCount() ? request.focus : 0;
    const CWideString path = request.entries.GetAt(focus)->GetPath(/*followShortcut=*/TRUE);
    if (!path.GetText() || !*path.GetText())
        return FALSE;
    return win::OpenFileExternally(path.GetText());
}

void CBrowser::ViewEntries(CDirRefTable entries, int option)
{
    ViewEntriesRequest request;
    request.entries = std::move(entries);
    request.focus = option;
    ViewEntries(request);
}

void CBrowser::ActivateFromViewer(BOOL /*rescan*/)
{
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
}

int CBrowser::GetSingleFilterFolder(DirEntryRefCountPtr* out)
{
    DirEntryRefCountPtr shown = folderView ? folderView->GetShownFolder() : DirEntryRefCountPtr();
    if (shown.IsNull() || !out)
        return 0;
    *out = shown;
    return 1;
}

std::vector<std::u16string> CBrowser::GetShownFolders() const
{
    if (viewFilter && !viewFilter->GetFolderPaths().empty())
        return viewFilter->GetFolderPaths();
    if (currentFolder.empty())
        return {};
    return ListedFolders();
}

void CBrowser::RenewWatchedFolders()
{
    int autoRefresh = 1;
    if (COptions* store = GetOptions())
        autoRefresh = store->GetFileListOptions().Lock()->autoRefresh;
    std::vector<std::u16string> shown;
    if (autoRefresh && hwnd)
        shown = GetShownFolders();
    const auto isShown = [&](const std::u16string& path) {
        return std::find(shown.begin(), shown.end(), path) != shown.end();
    };
    // A folder still shown keeps its running watch. Stopped and watched
    // anew, a change its watch had not handed on yet was lost: the stop wins
    // over a change that comes with it, and a new watch sees only later ones.
    std::vector<std::u16string> left, started;
    for (const std::u16string& path : watchedFolders)
        if (!isShown(path))
            left.push_back(path);
    folderWatcher->Unwatch(left, /*pause=*/FALSE);
    for (const std::u16string& path : shown)
        if (!folderWatcher->IsWatching(path))
            started.push_back(path);
    watchedFolders = std::move(shown);
    if (!started.empty())
        folderWatcher->Watch(started, hwnd, /*resume=*/FALSE);
}

void CBrowser::StopWatchingFolders() { folderWatcher->Unwatch(watchedFolders, /*pause=*/FALSE); }

void CBrowser::StartWatchingFolders()
{
    if (hwnd)
        folderWatcher->Watch(watchedFolders, hwnd, /*resume=*/FALSE);
}

int CBrowser::StopWatchingFolder(const CString& path)
{
    const std::u16string folder = path.GetString();
    if (!folderWatcher->Unwatch({folder}, /*pause=*/TRUE))
        return 0;
    Note(u"browser unwatch " + folder);
    return 1;
}

void CBrowser::StartWatchingFolder(const CString& path)
{
    const std::u16string folder = path.GetString();
    folderWatcher->Watch({folder}, hwnd, /*resume=*/TRUE);
    Note(u"browser watch " + folder);
}

bool CBrowser::IsWatchingFolder(const std::u16string& path) const { return folderWatcher->IsWatching(path); }

void CBrowser::OnFolderChanged(std::unique_ptr<CFolderChange> change)
{
    if (!change)
        return;
    folderReports.push_back(change->path);
    if (std::find(changedFolders.begin(), changedFolders.end(), change->path) == changedFolders.end())
        changedFolders.push_back(change->path);
    // Every report starts the wait again: a burst is handled once.
    changeDelay = change->delay;
    SetTimer(hwnd, kFolderChangeTimer, changeDelay ? kFolderChangeDelay : 0, nullptr);
}

void CBrowser::OnFolderChangeTimer()
{
    KillTimer(hwnd, kFolderChangeTimer);
    const std::vector<std::u16string> changed = std::move(changedFolders);
    changedFolders.clear();
    const int delay = changeDelay;
    changeDelay = 0;
    for (const std::u16string& path : changed)
        HandleFolderChange(path, delay);
}

void CBrowser::HandleFolderChange(const std::u16string& path, int delay)
{
    (void)delay;
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
    {
        // The folder went: every frame hears it removed (the list's own
        // entry of it when it is the one shown: the data manager resolves
        // no path that is gone), and the browser leaves it.
        DirEntryRefCountPtr gone;
        if (folderView && path == currentFolder)
            gone = folderView->GetShownFolder();
        if (gone.IsNull())
            if (CDataManager* data = GetDatabase())
                gone = data->GetDirEntry(path.c_str());
        if (!gone.IsNull())
        {
            CDirRefTable table;
            table.Add(gone);
            if (CLumioApp* app = GetLumioApp())
                app->BroadcastEntriesDeleted(table);
            else
                EntriesRemoved(table);
        }
        if (path == currentFolder)
            LeaveGoneFolder();
        return;
    }
    // A folder shown is listed again. Paths compare exactly: "Photos" and
    // "photos" are two folders here.
    const std::vector<std::u16string> shown = GetShownFolders();
    if (std::find(shown.begin(), shown.end(), path) == shown.end())
        return;
    Note(u"browser folder changed " + path);
    if (folderView && !currentFolder.empty())
        folderView->ShowFolder(currentFolder);
    RenewWatchedFolders();
}

void CBrowser::ShowSelected(const std::u16string& file)
{
    const std::size_t slash = file.find_last_of(u'/');
    currentFolder = slash == std::u16string::npos ? std::u16string() : file.substr(0, slash == 0 ? 1 : slash);
    moreFolders.clear();
    browsed = true;
    if (viewFilter && !currentFolder.empty())
        viewFilter->SetFolderPaths({currentFolder});
    SetWindowTextW(hwnd, (std::u16string(LUMIO_PRODUCT_NAME) + u" - " + file).c_str());
    ShowFolderInChrome();
    RenewWatchedFolders();
    Note(u"browser select " + file);
}

CDirRefTable CBrowser::ActiveSelection() const
{
    return folderView ? folderView->GetSelectedEntries() : selection;
}

DirEntryRefCountPtr CBrowser::ActiveFocus() const
{
    if (folderView)
        return folderView->GetFocusedEntry();
    return selection.GetCount() > 0 ? selection.GetAt(0) : DirEntryRefCountPtr();
}

void CBrowser::GetEntries(int source, CDirRefTable* out, int flag)
{
    (void)flag;
    if (!out)
        return;
    *out = CDirRefTable();
    switch (source)
    {
    case kEntriesCurrentFolder:
        if (folderView)
            if (DirEntryRefCountPtr folder = folderView->GetShownFolder(); !folder.IsNull())
                out->Add(folder);
        break;
    case kEntriesShown:
        if (folderView)
            *out = folderView->GetShownEntries();
        break;
    case kEntriesSelected: *out = ActiveSelection(); break;
    default: break;
    }
}

void CBrowser::GetEntryCount(int source, int* out)
{
    (void)source;
    if (out)
        *out = ActiveSelection().GetCount();
}

RequestObjectBase* CBrowser::HandleRequest(GUID request)
{
    if (request == kRequestPreviewMetadataTags)
    {
        auto answer = std::make_unique<RequestObjectMetadataTagList>();
        std::vector<int32_t> tags;
        if (COptions* store = GetOptions())
            store->GetBrowserOptions().Lock()->GetPreviewPhotoInfo(tags);
        for (int32_t tag : tags)
            answer->list.AddTail(tag);
        return answer.release();
    }
    if (request == kRequestComponentTable)
    {
        CComponentManager* manager = GetComponentManager();
        CIDirRefTable* table = manager ? manager->NewEntryTable(this) : nullptr;
        if (!table)
            return nullptr;
        auto answer = std::make_unique<RequestObjectIDirRefTable>();
        answer->SetTable(table);
        return answer.release();
    }
    if (request == kRequestFocusedEntry)
    {
        // Answered also without a focused entry (holding none).
        auto answer = std::make_unique<RequestObjectIDirEntry>();
        if (const DirEntryRefCountPtr focused = ActiveFocus(); !focused.IsNull())
            answer->entry = CIDirEntryRefCountPtr(focused.Get());
        return answer.release();
    }
    if (request == kRequestSelectedEntries)
    {
        const CDirRefTable selected = ActiveSelection();
        if (selected.GetCount() < 1)
            return nullptr;
        auto table = std::make_unique<CIDirRefTable>();
        for (int i = 0; i < selected.GetCount(); ++i)
            table->Add(CIDirEntryRefCountPtr(selected.GetAt(i).Get()));
        auto answer = std::make_unique<RequestObjectIDirRefTable>();
        answer->SetTable(table.release());
        return answer.release();
    }
    return nullptr;
}

CComponentManager* CBrowser::GetComponentManager()
{
    CLumioApp* app = GetLumioApp();
    return app ? app->GetComponentManager() : nullptr;
}

void CBrowser::AnnounceFocusRequests()
{
    if (CComponentManager* manager = GetComponentManager())
        for (const GUID& request : {kRequestComponentTable, kRequestFocusedEntry, kRequestSelectedEntries})
            manager->RegisterRequestHandler(this, request, this);
}

void CBrowser::AnnounceTagRequest()
{
    if (CComponentManager* manager = GetComponentManager())
        manager->RegisterRequestHandler(this, kRequestPreviewMetadataTags, this);
}

void CBrowser::RegisterComponentInterface(ComponentKey key, void* component)
{
    if (CComponentManager* manager = GetComponentManager())
        manager->RegisterInterface(this, key, component);
}

void CBrowser::UnregisterComponentInterface(ComponentKey key, DWORD /*ignored*/)
{
    if (CComponentManager* manager = GetComponentManager())
        manager->UnregisterInterface(this, key);
}

void* CBrowser::GetComponentInterface(ComponentKey key)
{
    CComponentManager* manager = GetComponentManager();
    return manager ? manager->GetInterface(this, key) : nullptr;
}

void CBrowser::AddComponentListener(ComponentKey key, ComponentListener listener)
{
    if (CComponentManager* manager = GetComponentManager())
        manager->AddListener(this, key, listener);
}

void CBrowser::RemoveComponentListener(ComponentKey key, ComponentListener listener)
{
    if (CComponentManager* manager = GetComponentManager())
        manager->RemoveListener(this, key, listener);
}

void CBrowser::NotifyComponentListeners(ComponentKey key, int value)
{
    if (CComponentManager* manager = GetComponentManager())
        manager->NotifyListeners(this, key, value);
}

LRESULT CBrowser::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SETFOCUS:
        AnnounceFocusRequests();
        return CLumioFrame::WindowProc(message, wParam, lParam);
    case WM_LUMIO_DEVICEREQUEST:
    case WM_LUMIO_SHELFDISCREQUEST:
    {
        std::unique_ptr<DeviceRequest> request(reinterpret_cast<DeviceRequest*>(lParam));
        if (!request)
            return 0;
        if (message == WM_LUMIO_SHELFDISCREQUEST)
        {
            Note(u"browser shelfdisc " + request->device);
            return 0;
        }
        deviceRequestBusy = true;
        Note(u"browser device " + Num(static_cast<int>(request->kind)) + u" " + request->device);
        deviceRequestBusy = false;
        return 0;
    }
    case WM_LUMIO_SEARCHRESULTS:
    case WM_LUMIO_SEARCHRESULTSFINAL:
    {
        // The observers and the list hear the results; the table is the receiver's.
        std::unique_ptr<CDirRefTable> results(reinterpret_cast<CDirRefTable*>(lParam));
        SearchResultsUT update;
        update.kind = message == WM_LUMIO_SEARCHRESULTS ? kUpdatePartialResults : kUpdateFinalResults;
        update.results = results.get();
        Note(std::u16string(u"browser search results ") + (message == WM_LUMIO_SEARCHRESULTS ? u"" : u"final ") +
             Num(results ? results->GetCount() : 0));
        Notify(&update);
        if (folderView)
            folderView->TakeNotice(&update);
        return 0;
    }
    case WM_SIZE:
        LayoutChrome();
        return 0;
    case WM_LUMIO_FOLDERCHANGED:
        OnFolderChanged(std::unique_ptr<CFolderChange>(reinterpret_cast<CFolderChange*>(lParam)));
        return 0;
    case WM_TIMER:
        if (wParam == kFolderChangeTimer)
        {
            OnFolderChangeTimer();
            return 0;
        }
        if (wParam == kRefreshTimer)
        {
            KillTimer(hwnd, kRefreshTimer);
            refreshAllowed = true;
            return 0;
        }
        if (wParam != kPathBarTimer)
            return CLumioFrame::WindowProc(message, wParam, lParam);
        KillTimer(hwnd, kPathBarTimer);
        if (folderView)
            folderView->TakeFocus();
        return 0;
    case WM_SYSCOMMAND:
        // The window system's menu key (Alt, F10, Alt with a character) goes
        // to the menu bar.
        if ((wParam & 0xFFF0) == SC_KEYMENU && menuBar && menuBar->OnKeyMenu(static_cast<WCHAR>(lParam)))
            return 0;
        return CLumioFrame::WindowProc(message, wParam, lParam);
    case WM_LUMIO_BROWSERCREATED:
        AnnounceTagRequest();
        OnCreationFinished();
        return 0;
    case WM_CLOSE:
        // The shortcuts point at the catalog's own categories before the window goes.
        if (categoryKeys && !refuseClose)
            categoryKeys->RefreshBindingsDetached();
        return CLumioFrame::WindowProc(message, wParam, lParam);
    case WM_DESTROY:
        // Closing stops the watch (reports still queued are freed below).
        folderWatcher->StopAll();
        SaveWorkspaceState();
        viewFilter.reset(); // it keeps the folder shown for the next start
        DetachOwnNotices();
        DropPendingRequests(GetSafeHwnd());
        folderView.reset(); // its list window goes while this window still exists
        return CLumioFrame::WindowProc(message, wParam, lParam);
    case WM_PAINT:
        PaintView();
        if (!painted)
        {
            painted = true;
            NoteFrameJournalFile(u"browser painted");
        }
        return 0;
    case WM_KEYDOWN:
        // Keys that reach the window itself (it holds the focus, or another
        // program posted them) go to its folder list.
        if (folderView && folderView->TakeKey(message, wParam, lParam))
            return 0;
        return CLumioFrame::WindowProc(message, wParam, lParam);
    case WM_INITMENUPOPUP:
        // The update handlers set a pop-up's items: the view's first, then the browser's.
        if (!HIWORD(lParam))
        {
            // The toggles of panes this browser does not offer (a feature
            // off, private folders not allowed) leave the menu.
            const HMENU popup = reinterpret_cast<HMENU>(wParam);
            for (int i = GetMenuItemCount(popup) - 1; i >= 0; --i)
            {
                const UINT id = GetMenuItemID(popup, i);
                if (id >= kFirstPaneToggle && id <= kLastPaneToggle && id != kNoPaneToggle && !OffersPane(id))
                    DeleteMenu(popup, static_cast<UINT>(i), MF_BYPOSITION);
            }
            CCmdTarget* view = folderView ? folderView->GetCommandStates() : nullptr;
            if (CCmdTarget* target = view ? view : GetCommandStates())
                AfxUpdateMenuCommands(target, reinterpret_cast<HMENU>(wParam));
        }
        return 0;
    case WM_MODE_ORGANISE:
    case WM_MODE_VIEW:
    case WM_MODE_EDIT:
    case WM_MODE_ONLINE:
        return OnModeChosen(message, wParam);
    case WM_COMMAND:
        if (HIWORD(wParam) <= 1 && OnCommand(LOWORD(wParam)))
            return 0;
        if (CCmdTarget* own = HIWORD(wParam) <= 1 ? GetFrameCommands() : nullptr;
            own && own->OnCmdMsg(LOWORD(wParam), static_cast<int>(CN_COMMAND), nullptr, nullptr))
            return 0;
        // The list's view, sort, bar and preview commands.
        if (HIWORD(wParam) <= 1 && folderView && folderView->OnCommand(LOWORD(wParam)))
            return 0;
        return CLumioFrame::WindowProc(message, wParam, lParam);
    default:
        if (message == ToolBarMenuMessage() && message != 0)
        {
            ShowToolBarMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        }
        return CLumioFrame::WindowProc(message, wParam, lParam);
    }
}

// ---- the viewer ------------------------------------------------------------------------------------------------

bool Viewer::WatchFolder(const std::u16string& folder)
{
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    Note(u"viewer watch " + folder);
    if (!view)
        if (ViewerViewMaker maker = GetViewerViewMaker())
            view = maker(*this, hwnd);
    if (!view)
        return true;
    const bool watching = view->WatchFolder(folder);
    LayOutView();
    return watching;
}

void Viewer::StartSlideShow()
{
    Note(u"viewer slideshow");
    if (view)
        view->StartSlideShow();
}

namespace
{
ViewerViewMaker g_viewerViewMaker = nullptr;
} // namespace

void SetViewerViewMaker(ViewerViewMaker maker) { g_viewerViewMaker = maker; }
ViewerViewMaker GetViewerViewMaker() { return g_viewerViewMaker; }

Viewer::Viewer(COptions* options) : CLumioFrame(FrameKind::Viewer, options) {}

Viewer::~Viewer() = default;

CPhotoEditorList* Viewer::GetEditors()
{
    if (!editors)
    {
        editors = std::make_unique<CPhotoEditorList>();
        editors->Load(kPhotoEditorsKey);
    }
    return editors.get();
}

void Viewer::LayOutView()
{
    if (!view)
        return;
    RECT client{};
    GetClientRect(hwnd, &client);
    view->MoveTo(client);
}

LRESULT Viewer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (LRESULT taken = 0; view && view->OnMessage(message, wParam, lParam, taken))
        return taken;
    switch (message)
    {
    case WM_SIZE: {
        const LRESULT result = CLumioFrame::WindowProc(message, wParam, lParam);
        LayOutView();
        return result;
    }
    case WM_MODE_ORGANISE:
        // Organise on the mode bar: the group's browser takes over again.
        {
            CLumioApp* app = GetLumioApp();
            CBrowser* browser = app ? app->GetFrameRegistry().GetBrowserForViewer(this) : nullptr;
            if (!browser || !IsWindow(browser->GetSafeHwnd()))
                return 0;
            Note(u"viewer organise");
            // The browser comes back to the picture shown last.
            if (ICrossModeViewState* record = app->GetFrameRegistry().GetViewState(this))
            {
                record->SetTarget(/*selectTarget=*/FALSE, DirEntryRefCountPtr());
                record->RecordViewerEntry(this, /*mode=*/0, /*rebase=*/FALSE);
            }
            browser->ActivateFromViewer(/*rescan=*/TRUE);
            ShowWindow(hwnd, SW_HIDE);
            return 1;
        }
    case WM_COMMAND:
        if (view && HIWORD(wParam) <= 1 && view->OnCommand(LOWORD(wParam)))
            return 0;
        return CLumioFrame::WindowProc(message, wParam, lParam);
    case WM_MOUSEWHEEL:
        if (view && view->OnMouseWheel(wParam))
            return 0;
        return CLumioFrame::WindowProc(message, wParam, lParam);
    case WM_DESTROY:
        view.reset(); // its windows go while this window still exists
        return CLumioFrame::WindowProc(message, wParam, lParam);
    default: break;
    }
    if (message != WM_LUMIO_OPENFILES)
        return CLumioFrame::WindowProc(message, wParam, lParam);
    const auto* request = reinterpret_cast<const OpenFilesRequest*>(lParam);
    if (!request || !request->paths || request->paths->GetCount() == 0)
        return 0;
    std::vector<std::u16string> paths;
    for (int i = 0; i < request->paths->GetCount(); ++i)
    {
        const WCHAR* path = request->paths->GetAt(i);
        paths.emplace_back(path ? path : u"");
    }
    return OpenFiles(paths, request->wanted, request->mode, request->flags);
}

BOOL Viewer::ShowFiles(const std::vector<std::u16string>& paths, int current, BOOL add, int flags)
{
    return OpenFiles(paths, current, add ? kOpenAppend : kOpenReplace, flags, /*folders=*/false) ? TRUE : FALSE;
}

BOOL Viewer::OpenFiles(const std::vector<std::u16string>& paths, int wanted, int mode, int flags, bool folders)
{
    // A viewer shows pictures that exist (files, or members of an archive
    // file); with none of them it refuses.
    bool any = false;
    for (const std::u16string& path : paths)
    {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        any = any || (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) ||
              (attributes == INVALID_FILE_ATTRIBUTES && !CArchiveFolder::ArchiveFileOf(path.c_str()).empty());
    }
    if (!any)
        return FALSE;
    std::u16string line = u"viewer open flags " + Num(flags) + u" add " + Num(mode);
    for (const std::u16string& path : paths)
        line += u" " + path;
    // A start past the list is its last file.
    wanted = std::clamp(wanted, 0, int(paths.size()) - 1);
    if (wanted != 0)
        line += u" at " + Num(wanted);
    Note(line);
    if (!view)
        if (ViewerViewMaker maker = GetViewerViewMaker())
            view = maker(*this, hwnd);
    if (!view)
    {
        if (mode != kOpenAppend)
            files.clear();
        const int first = int(files.size());
        files.insert(files.end(), paths.begin(), paths.end());
        SetWindowTextW(hwnd, (std::u16string(LUMIO_PRODUCT_NAME) + u" - " + files[size_t(first + wanted)]).c_str());
        return TRUE;
    }
    std::vector<std::u16string> shown = files;
    int at = 0;
    if (!view->OpenFiles(paths, wanted, mode, folders ? flags : flags & ~kOpenViewAll, shown, at))
        return FALSE;
    files = std::move(shown);
    LayOutView();
    return TRUE;
}
