#include "Products/Glance/PView.h"

#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/Image.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Input.h"
#include "Products/Glance/GlanceOptions.h"
#include "Products/Glance/Language.h"

#include <sys/stat.h>

namespace
{
constexpr int kGrowthStep = 100;            // the title shows the growing count in these steps
constexpr UINT kWatchDelayMs = 1000;        // the frame watches the folder after a listing
constexpr UINT kDiscoveryRetryMs = 50;      // the listing's end waits for the read-ahead
constexpr std::size_t kMostWaitingSteps = 64; // commands kept while the folder is listed
constexpr UINT kTextNoPictures = 139;
constexpr UINT kCaptionNoPictures = 140;
constexpr UINT kTextFileGone = 146;
constexpr UINT kCaptionFileGone = 147;

std::u16string FolderOf(const std::u16string& path)
{
    const std::size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? std::u16string() : slash == 0 ? u"/" : path.substr(0, slash);
}

std::u16string NameOf(const std::u16string& path)
{
    const std::size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

bool Exists(const std::u16string& path)
{
    struct stat st;
    return ::stat(win32::Utf16ToUtf8(path).c_str(), &st) == 0;
}

bool IsFolder(const std::u16string& path)
{
    struct stat st;
    return ::stat(win32::Utf16ToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void ShowText(HWND owner, UINT textId, UINT captionId, UINT style, const std::u16string& argument = u"")
{
    std::u16string text = LoadGlanceString(textId);
    if (!argument.empty())
    {
        std::vector<WCHAR> filled(text.size() + argument.size() + 64);
        swprintf_s(filled.data(), filled.size(), text.c_str(), argument.c_str());
        text = filled.data();
    }
    MessageBoxW(owner, text.c_str(), LoadGlanceString(captionId).c_str(), style);
}

// Every listed picture of a folder; false when stopped.
template <class Take> bool Enumerate(const std::u16string& folder, const CThreadControlBase& control, Take take)
{
    const std::u16string pattern = folder + (folder.size() > 1 ? u"/" : u"") + u"*.*";
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return !control.IsStopRequested();
    bool going = true;
    do
    {
        if (control.IsStopRequested())
        {
            going = false;
            break;
        }
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        const std::u16string path = folder + (folder.size() > 1 ? u"/" : u"") + found.cFileName;
        if (!IsListedPicture(path.c_str()))
            continue;
        if (control.IsStopRequested())
        {
            going = false;
            break;
        }
        take(path, std::u16string(found.cFileName));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return going;
}
} // namespace

PView::PView(IViewFrame* f, WORD g, LPCWSTR path)
    : frame(f), generation(g), cache(std::make_unique<CRACBImageCachingManager>(this))
{
    InitializeCriticalSection(&listLock);
    list.Add(new CFileSysEntry(path));
}

PView::~PView()
{
    // The image view stops drawing the current picture before any entry goes.
    if (imageView)
    {
        imageView->StopRenderThread();
        if (Image* shown = imageView->GetImage(); shown && shown->IsDecoding())
            shown->EndDecode(true);
        imageView->DeleteThis();
        imageView = nullptr;
    }
    currentPicture = nullptr;
    // A listing still running is stopped and waited for: it works on this list.
    if (auto d = discovery)
        if (d->IsRunning())
        {
            d->Stop(nullptr);
            d->WaitForEnd(INFINITE);
        }
    discovery.reset();
    cache.reset(); // the read-ahead lets go of the view first
    for (int i = 0; i < list.GetCount(); ++i)
        delete list.GetAt(i);
    list.RemoveAll();
    DeleteCriticalSection(&listLock);
}

int PView::GetListCount()
{
    EnterCriticalSection(&listLock);
    const int n = list.GetCount();
    LeaveCriticalSection(&listLock);
    return n;
}

std::u16string PView::GetPathAt(int index)
{
    EnterCriticalSection(&listLock);
    CFileSysEntry* entry = list.GetAt(index);
    std::u16string path = entry ? entry->GetPath() : u"";
    LeaveCriticalSection(&listLock);
    return path;
}

std::u16string PView::GetCurrentPath() { return GetPathAt(currentIndex); }

// ---- discovery ----------------------------------------------------------------------------------------

void PView::StartDiscovery()
{
    auto control = std::make_shared<CDiscoverThreadControl>(GetHwnd(), generation);
    control->view = this;
    discovery = control;
    auto* holder = new std::shared_ptr<CDiscoverThreadControl>(control);
    const DWORD id = ThreadLib::CreateThread(DiscoverThread, holder);
    if (!id)
    {
        delete holder; // the control stays finished: nothing waits for it
        TakeWaitingSteps(true); // the list stays as it is: paging goes on over it
        return;
    }
    // Running from here on, so that nobody takes a thread about to start for an idle one.
    control->BeginRun();
    ThreadLib::SetThreadPriority(id, ThreadLib::PriorityNormal);
    ThreadLib::ResumeThread(id);
}

bool PView::IsDiscovering() { return discovery && discovery->IsRunning(); }

void PView::StopDiscovery(DeferredCommand* action)
{
    if (discovery)
        discovery->Stop(action);
    else
        delete action;
}

int PView::ListFolder(CDiscoverThreadControl* control)
{
    const std::u16string current = GetCurrentPath();
    const std::u16string folder = FolderOf(current);
    const std::u16string name = NameOf(current);
    if (current.empty() || folder.empty() || name.empty())
    {
        firstListing = false;
        return 0;
    }
    if (!firstListing)
        return RefreshList(control, current, folder);

    int appended = 0;
    const bool complete = Enumerate(folder, *control, [&](const std::u16string& path, const std::u16string& found) {
        if (found == name)
            return; // already in the list (names compare exactly: "a.jpg" is not "A.jpg")
        EnterCriticalSection(&listLock);
        list.Add(new CFileSysEntry(path.c_str()));
        LeaveCriticalSection(&listLock);
        if (++appended % kGrowthStep == 0)
            PostMessageW(GetHwnd(), GLM_LISTGROWN, 0, 0);
    });
    if (!complete || control->IsStopRequested())
        return 0;
    EnterCriticalSection(&listLock);
    list.Sort();
    LeaveCriticalSection(&listLock);
    for (int i = 0;; ++i)
    {
        if (control->IsStopRequested())
            return 0;
        EnterCriticalSection(&listLock);
        CFileSysEntry* entry = list.GetAt(i);
        const bool match = entry && current == entry->GetPath();
        if (match)
            currentIndex = i;
        LeaveCriticalSection(&listLock);
        if (!entry || match)
            break;
    }
    return 1;
}

int PView::RefreshList(CDiscoverThreadControl* control, const std::u16string& remembered, const std::u16string& folder)
{
    CFEntryTable fresh;
    auto drop = [&fresh] {
        for (int i = 0; i < fresh.GetCount(); ++i)
            delete fresh.GetAt(i);
        fresh.RemoveAll();
    };
    const bool complete = Enumerate(folder, *control, [&](const std::u16string& path, const std::u16string&) {
        fresh.Add(new CFileSysEntry(path.c_str()));
    });
    if (!complete || control->IsStopRequested())
    {
        drop();
        return 0;
    }
    if (fresh.GetCount() == 0)
    {
        // The box belongs to the window thread: it shows it, then closes the viewer.
        PostMessageW(GetHwnd(), GLM_FOLDEREMPTY, 0, 0);
        return 0;
    }
    fresh.Sort();
    // Walk both in order: entries in both stay (with their pictures), new
    // files are inserted, vanished ones removed. The list keeps at least one
    // entry, and the shown one.
    int i = 0, j = 0;
    for (;;)
    {
        if (control->IsStopRequested())
        {
            drop();
            return 0;
        }
        EnterCriticalSection(&listLock);
        CFileSysEntry* mine = list.GetAt(i);
        CFileSysEntry* theirs = fresh.GetAt(j);
        if (!mine && !theirs)
        {
            LeaveCriticalSection(&listLock);
            break;
        }
        const int order = !mine ? 1 : !theirs ? -1 : CFEntryTable::Compare(mine, theirs);
        if (order == 0)
        {
            ++i;
            ++j;
        }
        else if (order > 0)
        {
            list.InsertAt(i, theirs); // a new file
            fresh.Detach(j);
            if (i <= currentIndex)
                ++currentIndex;
            ++i;
        }
        else
        {
            const bool shown = i == currentIndex;
            if (list.GetCount() > 1 && !shown)
            {
                list.Detach(i); // a file that went
                delete mine;
                if (i < currentIndex)
                    --currentIndex;
            }
            else
                ++i;
        }
        LeaveCriticalSection(&listLock);
    }
    drop();
    EnterCriticalSection(&listLock);
    currentIndex = 0;
    for (int k = 0; k < list.GetCount(); ++k)
        if (remembered == list.GetAt(k)->GetPath())
        {
            currentIndex = k;
            break;
        }
    LeaveCriticalSection(&listLock);
    firstListing = false;
    return 1;
}

void PView::RefreshAfterChange()
{
    const std::u16string current = GetCurrentPath();
    if (current.empty())
        return;
    if (!IsFolder(FolderOf(current)))
    {
        frame->StopFolderWatch();
        ShowText(GetHwnd(), kTextNoPictures, kCaptionNoPictures, MB_OK);
        PostMessageW(frame->GetFrameWindow(), WM_COMMAND, ID_GLANCE_REOPEN, 0);
        return;
    }
    if (!Exists(current))
    {
        ShowText(GetHwnd(), kTextFileGone, kCaptionFileGone, MB_OK | MB_ICONWARNING, current);
        int index = currentIndex;
        // The image view lets go of the entry's picture before the entry goes.
        ClearPicture();
        EnterCriticalSection(&listLock);
        CFileSysEntry* gone = list.GetAt(index);
        if (gone && current == gone->GetPath())
        {
            list.Detach(index);
            delete gone;
        }
        LeaveCriticalSection(&listLock);
        // The nearest file that still exists: from here up, then down.
        int found = -1;
        const int count = GetListCount();
        for (int k = index; k < count && found < 0; ++k)
            if (Exists(GetPathAt(k)))
                found = k;
        for (int k = index - 1; k >= 0 && found < 0; --k)
            if (Exists(GetPathAt(k)))
                found = k;
        if (found < 0)
        {
            frame->ShowNoPicture();
            ShowText(GetHwnd(), kTextNoPictures, kCaptionNoPictures, MB_OK);
            SendMessageW(frame->GetFrameWindow(), WM_COMMAND, ID_GLANCE_REOPEN, 0);
            return;
        }
        ShowAt(found);
    }
    firstListing = false;
    StartDiscovery();
}

// ---- completion --------------------------------------------------------------------------------------------

void PView::RunDeferred(DeferredCommand* command)
{
    if (!command)
        return;
    HWND frameWindow = frame->GetFrameWindow();
    switch (command->kind)
    {
    case DeferredCommand::CloseViewer:
        PostMessageW(frameWindow, WM_DESTROY, 0, 0);
        break;
    case DeferredCommand::ReopenCommand:
        PostMessageW(frameWindow, WM_COMMAND, ID_GLANCE_REOPEN, 0);
        break;
    case DeferredCommand::OpenRequest:
        PostMessageW(frameWindow, GLM_OPENREQUEST, static_cast<WPARAM>(command->value), 0);
        break;
    case DeferredCommand::OpenPath:
        win::PostMessageWithPayload(frameWindow, GLM_OPENPATH, 0, command->path,
                                    [](void* p) { delete[] static_cast<WCHAR*>(p); });
        command->path = nullptr; // the receiver's now
        break;
    default:
        break;
    }
    delete command;
}

void PView::OnDiscoveryDone(WPARAM generationWord, LPARAM control)
{
    if (static_cast<WORD>(generationWord) != generation || !discovery ||
        reinterpret_cast<CDiscoverThreadControl*>(control) != discovery.get())
        return;
    SetTimer(frame->GetFrameWindow(), ID_TIMER_WATCH_FOLDER, kWatchDelayMs, nullptr);
    if (cache->IsRunning())
    {
        // Done again when the read-ahead has ended: looked at every 50 ms.
        SetTimer(GetHwnd(), ID_TIMER_DISCOVERY_RETRY, kDiscoveryRetryMs, nullptr);
        return;
    }
    DeferredCommand* action = discovery->GetAction();
    // A deferred command replaces or closes this view: paging asked for meanwhile is moot.
    const bool leaving = action != nullptr;
    RunDeferred(action);
    discovery.reset();
    frame->RefreshTitleAndStatus();
    if (firstListing)
    {
        PostMessageW(frame->GetFrameWindow(), GLM_STARTREADAHEAD, 1, 0);
        firstListing = false;
    }
    TakeWaitingSteps(!leaving);
}

void PView::HoldUntilListed(std::function<void()> step)
{
    if (waitingSteps.size() < kMostWaitingSteps)
        waitingSteps.push_back(std::move(step));
}

void PView::TakeWaitingSteps(bool take)
{
    listed = true;
    std::vector<std::function<void()>> steps;
    steps.swap(waitingSteps);
    if (take)
        for (const auto& step : steps)
            step();
}

// ---- read-ahead -------------------------------------------------------------------------------------------------

void PView::StartReadAheadNow()
{
    // The shown picture's decode comes first: its end asks again.
    if (imageView && imageView->IsDecoding())
        return;
    frame->SetBusy(false);
    cache->StartReadAhead(currentIndex, GetListCount(), lastDirection, true);
}

int PView::AcceptDecoded(Image* picture, int index, const std::u16string& path)
{
    if (!picture || index == currentIndex)
        return 0;
    EnterCriticalSection(&listLock);
    CFileSysEntry* entry = list.GetAt(index);
    int taken = 0;
    // Only the file the picture was decoded from: a refresh may have moved another entry here.
    if (entry && path == entry->GetPath())
    {
        Image* own = entry->PeekImage();
        if (!own || !own->IsDecoding())
            taken = entry->TakeImage(picture);
    }
    LeaveCriticalSection(&listLock);
    return taken;
}

void PView::UnloadAt(int index)
{
    if (index < 0)
        return;
    EnterCriticalSection(&listLock);
    if (CFileSysEntry* entry = list.GetAt(index))
    {
        Image* picture = entry->GetImage();
        picture->Unload(false);
        picture->SetCurrentPage(0);
    }
    LeaveCriticalSection(&listLock);
}

LRESULT PView::WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case GLM_DISCOVERYDONE:
        OnDiscoveryDone(wParam, lParam);
        return 0;
    case GLM_LISTGROWN:
        frame->RefreshTitleAndStatus();
        return 0;
    case GLM_FOLDEREMPTY:
        ShowText(window, kTextNoPictures, kCaptionNoPictures, MB_OK);
        PostMessageW(frame->GetFrameWindow(), WM_COMMAND, ID_GLANCE_CLOSE, 0);
        return 0;
    case WM_SIZE:
        OnSize(UINT(wParam));
        return 0;
    case WM_KEYDOWN:
        OnKey(frame->GetFrameWindow(), UINT(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        OnWheel(GET_WHEEL_DELTA_WPARAM(wParam), (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) != 0,
                (GET_KEYSTATE_WPARAM(wParam) & MK_SHIFT) != 0);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(window);
        return 0;
    case WM_LBUTTONDBLCLK:
        PostMessageW(frame->GetFrameWindow(), WM_COMMAND, ID_GLANCE_HAND_OVER, 0);
        return 0;
    case WM_MBUTTONDOWN:
        SetFocus(window);
        ToggleFullScreen();
        return 0;
    case WM_RBUTTONDOWN:
        SetFocus(window);
        return 0;
    case WM_RBUTTONUP:
    {
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(window, &at);
        ShowContextMenu(at);
        return 0;
    }
    case WM_CONTEXTMENU:
        ShowContextMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_PARENTNOTIFY:
        if (LOWORD(wParam) == WM_LBUTTONDOWN || LOWORD(wParam) == WM_RBUTTONDOWN || LOWORD(wParam) == WM_MBUTTONDOWN)
            SetFocus(frame->GetFrameWindow());
        if (LOWORD(wParam) == WM_MBUTTONDOWN)
            ToggleFullScreen();
        return 0;
    case WM_PAINT:
        if (!firstPaint)
        {
            // The first paint draws everything at once, without flicker.
            firstPaint = 1;
            InvalidateRect(window, nullptr, FALSE);
        }
        break;
    case WM_ERASEBKGND:
    {
        if (!firstPaint)
            return 0;
        RECT client{};
        GetClientRect(window, &client);
        HBRUSH brush = CreateSolidBrush(GetGlanceOptions().GetBackgroundColour());
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        DeleteObject(brush);
        return 1;
    }
    case WM_GETMINMAXINFO:
    {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = POINT{200, 100};
        return 0;
    }
    case WM_SETFOCUS:
        SetFocus(frame->GetFrameWindow());
        return 0;
    case GLM_READAHEADDONE:
        return 0;
    case WM_TIMER:
        if (wParam == ID_TIMER_DISCOVERY_RETRY)
        {
            KillTimer(window, ID_TIMER_DISCOVERY_RETRY);
            if (discovery)
                OnDiscoveryDone(generation, reinterpret_cast<LPARAM>(discovery.get()));
            return 0;
        }
        break;
    default:
        if (msg == wheelMessage && wheelMessage)
        {
            OnWheel(int(wParam), (GetKeyState(VK_CONTROL) & 0x8000) != 0, (GetKeyState(VK_SHIFT) & 0x8000) != 0);
            return 0;
        }
        break;
    }
    return CView::WndProc(window, msg, wParam, lParam);
}
