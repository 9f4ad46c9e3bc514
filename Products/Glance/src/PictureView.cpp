// The picture view's display: the shown picture through its image view,
// paging through the list and the pages, zoom and fit, the title and status
// texts, and the keys, wheel and mouse buttons that become frame commands.

#include "Products/Glance/PView.h"

#include "Common/imaging/ClipboardPicture.h"
#include "Common/imaging/Image.h"
#include "Platform/win32/ErrorMode.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Threads.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Monitor.h"
#include "Platform/windows/SystemMetrics.h"
#include "Products/Glance/GlanceApp.h"
#include "Products/Glance/GlanceOptions.h"
#include "Products/Glance/PopupMenu.h"
#include "Products/Glance/Language.h"

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

namespace
{
constexpr UINT kViewTextFileGone = 146;
constexpr UINT kViewCaptionFileGone = 147;
constexpr UINT kTextUnreadable = 40116;
constexpr UINT kTextProgramName = 104;
constexpr UINT kContextMenu = 4402;
constexpr int kLeastImageViewSide = 5;
constexpr double kLeastFitZoom = 0.01;
constexpr int kMostSelectionZoom = 100;
constexpr UINT kCaptionHandOver = 107;
constexpr DWORD kMainProgramLookMs = 300;     // how often the hand-over looks for the started main program
constexpr DWORD kMainProgramWaitMs = 10000;   // and for how long
constexpr DWORD kMainProgramSettleMs = 1000;  // then the viewer gives it this long before it closes
constexpr INT_PTR kLeastStarted = 33;         // ShellExecuteW's results below this are errors

// The text telling why the main program did not start.
UINT HandOverErrorText(INT_PTR result)
{
    switch (result)
    {
    case 0: return 113;
    case 3: return 116;
    case 11: return 114;
    default: return 115;
    }
}

bool PathExists(const std::u16string& path)
{
    struct stat st;
    return !path.empty() && ::stat(win32::Utf16ToUtf8(path).c_str(), &st) == 0;
}

bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

HINSTANCE Language() { return GetLanguageLibrary(); }
} // namespace

// ---- PVImageView -------------------------------------------------------------------------------------------

PVImageView::PVImageView(HINSTANCE module, HWND parent, PView* owner) : ImageView(module, parent), owner(owner) {}

void PVImageView::OnSelectionClicked()
{
    owner->ZoomToSelection();
    ImageView::OnSelectionClicked();
}

// ---- the window ----------------------------------------------------------------------------------------------

HWND PView::Create(HWND parent)
{
    CWinClass cls(u"PView");
    cls.SetClassInfo(CS_DBLCLKS, CWin::StaticWindowProc, 0, 0, CApp::GetApp() ? CApp::GetApp()->GetInstanceHandle() : nullptr,
                     nullptr, LoadCursorW(nullptr, IDC_ARROW), nullptr, nullptr, u"PView", nullptr);
    cls.Register();
    return CreateEx(0, u"PView", u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, parent, nullptr, nullptr);
}

LRESULT PView::OnCreate()
{
    wheelMessage = RegisterWindowMessageW(u"MSWHEEL_ROLLMSG");
    imageView = new PVImageView(Language(), GetHwnd(), this);
    imageView->SetNotifyTarget(frame->GetFrameWindow(), GLM_STARTREADAHEAD);
    ShowWindow(imageView->GetWindow(), SW_HIDE);
    return 0;
}

void PView::PostCommand(UINT command) { PostMessageW(frame->GetFrameWindow(), WM_COMMAND, command, 0); }

void PView::StopReadAheadIfRunning()
{
    if (cache->IsRunning())
        cache->StopReadAhead(nullptr);
}

bool PView::CanReadInfo(Image* picture, const ImageView* decoding)
{
    if (!picture)
        return false;
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    bool readable = false;
    bool named = false;
    std::u16string name;
    {
        // The decode thread opens the picture again when it starts.
        const ImageView::ImageLock held(decoding);
        readable = picture->GetPageRecordCount() > 0;
        int notAFile = 1;
        const WCHAR* source = readable || !picture->GetSource() ? nullptr : picture->GetSource()->GetName(&notAFile);
        named = source != nullptr;
        if (source)
            name = source;
    }
    if (!readable)
    {
        // A picture of its own over the same file, so the shown one stays as it is.
        Image probe(name.c_str(), nullptr);
        readable = named && probe.ReadInfo();
    }
    SetErrorMode(oldMode);
    return readable;
}

void PView::GiveImageViewNothing(bool error)
{
    currentPicture = nullptr;
    if (imageView)
    {
        imageView->SetImage(static_cast<Image*>(nullptr), 0, 0);
        Layout();
        InvalidateRect(imageView->GetWindow(), nullptr, TRUE);
    }
    UpdateTitle(error);
}

void PView::ApplyDisplayOptions()
{
    CGlanceOptions& options = GetGlanceOptions();
    imageView->SetDither(int(options.DitherMode8.load()), int(options.DitherMode16.load()));
    imageView->SetGamma(options.GammaEnable.load() ? options.GammaFactor.load() : 1.0);
    imageView->SetAnimate(options.DisableAnim.load() == 0);
}

void PView::ShowAt(int index)
{
    currentIndex = index;
    if (imageView)
        ShowPictureAt(index);
}

void PView::ClearPicture()
{
    if (imageView)
        GiveImageViewNothing(false);
}

int PView::ShowPictureAt(int index)
{
    EnterCriticalSection(&listLock);
    CFileSysEntry* entry = list.GetAt(index);
    Image* picture = entry ? entry->GetImage() : nullptr;
    const bool raw = entry && entry->IsRawFile() && entry->HasRawExtension();
    LeaveCriticalSection(&listLock);
    if (!entry)
    {
        GiveImageViewNothing(true);
        return 0;
    }
    currentPicture = picture;
    if (!CanReadInfo(picture, imageView))
    {
        GiveImageViewNothing(true);
        PostMessageW(frame->GetFrameWindow(), GLM_STARTREADAHEAD, 1, 0);
        return 0;
    }
    StopReadAheadIfRunning();
    (void)raw; // the embedded preview of RAW files is the decoder's choice here
    ApplyDisplayOptions();
    // Keep the previous picture's pixels for the read-ahead, unless it was
    // only partly decoded.
    Image* previous = imageView->GetImage();
    const bool previousIncomplete = previous && previous != picture && !previous->IsComplete();
    int page = 0;
    {
        const ImageView::ImageLock held(imageView);
        page = picture->GetPageCount() > 1 ? picture->GetCurrentPage() : 0;
    }
    imageView->SetImage(picture, previousIncomplete ? 0 : ImageView::kKeepOldLoaded, page);
    SetWindowPos(frame->GetFrameWindow(), GetGlanceOptions().AlwaysOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (frame->GetZoomMode() == kZoomFit)
        FitToWindow(true, false);
    else
        SetZoom(1.0);
    const int origin[2] = {0, 0};
    SendMessageW(imageView->GetWindow(), ImageView::kMsgSetScrollPos, 0, reinterpret_cast<LPARAM>(origin));
    bool whole = false;
    {
        const ImageView::ImageLock held(imageView);
        whole = picture->IsPageDecoded(imageView->GetCurrentPage()) && picture->IsComplete();
    }
    if (whole)
        PostMessageW(frame->GetFrameWindow(), GLM_STARTREADAHEAD, 1, 0);
    else if (!imageView->IsDecoding())
        imageView->StartRenderThread(THREAD_PRIORITY_NORMAL, ImageView::kRowsTimed);
    InvalidateRect(imageView->GetWindow(), nullptr, FALSE);
    InvalidateRect(GetHwnd(), nullptr, FALSE);
    Layout();
    UpdateWindow(imageView->GetWindow());
    UpdateTitle(false);
    return 1;
}

int PView::OpenAt(int index)
{
    currentIndex = index;
    EnterCriticalSection(&listLock);
    CFileSysEntry* entry = list.GetAt(index);
    const std::u16string path = entry ? entry->GetPath() : u"";
    const bool reload = entry && entry->NeedsReload();
    LeaveCriticalSection(&listLock);
    if (!entry)
    {
        GiveImageViewNothing(true);
        return 0;
    }
    if (!PathExists(path))
    {
        std::u16string text = LoadGlanceString(kViewTextFileGone);
        std::vector<WCHAR> filled(text.size() + path.size() + 16);
        swprintf_s(filled.data(), filled.size(), text.c_str(), path.c_str());
        if (MessageBoxW(frame->GetFrameWindow(), filled.data(), LoadGlanceString(kViewCaptionFileGone).c_str(),
                        MB_ICONQUESTION | MB_OKCANCEL) == IDOK)
        {
            PostCommand(ID_GLANCE_CLOSE);
            return 0;
        }
    }
    frame->SetBusy(true);
    HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    if (reload && imageView->GetImage())
    {
        imageView->StopRenderThread();
        Image* shown = imageView->GetImage();
        if (shown->IsDecoding())
            shown->EndDecode(true);
        shown->Unload(false);
    }
    const int shown = ShowPictureAt(index);
    Layout();
    frame->SetBusy(false);
    SetCursor(old ? old : LoadCursorW(nullptr, IDC_ARROW));
    return shown;
}

void PView::ReopenCurrent()
{
    OpenAt(currentIndex);
    InvalidateRect(GetHwnd(), nullptr, FALSE);
    UpdateTitle(false);
}

void PView::Reload()
{
    if (!CanReadInfo(currentPicture, imageView) || !ConfirmLeave())
        return;
    EnterCriticalSection(&listLock);
    CFileSysEntry* entry = list.GetAt(currentIndex);
    Image* picture = entry ? entry->GetImage() : nullptr;
    LeaveCriticalSection(&listLock);
    if (!picture)
    {
        GiveImageViewNothing(true);
        return;
    }
    StopReadAheadIfRunning();
    ApplyDisplayOptions();
    imageView->SetImage(static_cast<Image*>(nullptr), 0, 0);
    picture->Unload(false);
    picture->SetCurrentPage(0);
    currentPicture = picture;
    imageView->SetImage(picture, ImageView::kUnloadFirst, picture->GetPageCount() > 1 ? 0 : picture->GetCurrentPage());
    if (frame->GetZoomMode() == kZoomFit)
        FitToWindow(true, false);
    else
        SetZoom(1.0);
    imageView->StartRenderThread(THREAD_PRIORITY_NORMAL, ImageView::kRowsTimed);
    Layout();
    InvalidateRect(imageView->GetWindow(), nullptr, FALSE);
    UpdateTitle(false);
}

// ---- paging ------------------------------------------------------------------------------------------------------

void PView::Page(Paging step)
{
    if (!listed)
    {
        HoldUntilListed([this, step] { Page(step); });
        return;
    }
    const int count = GetListCount();
    const int index = currentIndex;
    int target = index;
    switch (step)
    {
    case Paging::Next: target = index + 1; break;
    case Paging::Previous: target = index - 1; break;
    case Paging::First: target = 0; break;
    case Paging::Last: target = count - 1; break;
    case Paging::NextOrFirst: target = index >= count - 1 ? 0 : index + 1; break;
    case Paging::PreviousOrLast: target = index <= 0 ? count - 1 : index - 1; break;
    }
    if (step == Paging::Next || step == Paging::NextOrFirst)
        lastDirection = 0;
    else if (step == Paging::Previous || step == Paging::PreviousOrLast)
        lastDirection = 1;
    if (target != index && target >= 0 && target < count && ConfirmLeave())
        OpenAt(target);
}

void PView::GoToPage(UINT command)
{
    if (!CanReadInfo(currentPicture, imageView))
        return;
    int n = 0;
    {
        const ImageView::ImageLock held(imageView);
        n = currentPicture->GetPageCount();
    }
    if (n <= 1)
        return;
    const int p = imageView->GetCurrentPage();
    int target = p;
    switch (command)
    {
    case ID_GLANCE_PREVIOUS_PAGE: target = p - 1; break;
    case ID_GLANCE_NEXT_PAGE: target = p + 1; break;
    case ID_GLANCE_FIRST_PAGE: target = 0; break;
    case ID_GLANCE_LAST_PAGE: target = n - 1; break;
    default: return;
    }
    target = std::clamp(target, 0, n - 1);
    if (target == p || !ConfirmLeave())
        return;
    StopReadAheadIfRunning();
    imageView->StopRenderThread();
    currentPicture->FreePagePixels(target);
    ApplyDisplayOptions();
    imageView->SetPage(target);
    const int origin[2] = {0, 0};
    SendMessageW(imageView->GetWindow(), ImageView::kMsgSetScrollPos, 0, reinterpret_cast<LPARAM>(origin));
    if (frame->GetZoomMode() == kZoomFit)
        FitToWindow(true, false);
    else
        SetZoom(1.0);
    if (currentPicture->IsPageDecoded(target))
        PostMessageW(frame->GetFrameWindow(), GLM_STARTREADAHEAD, 1, 0);
    else if (!imageView->IsDecoding())
        imageView->StartRenderThread(THREAD_PRIORITY_NORMAL, ImageView::kRowsTimed);
    InvalidateRect(imageView->GetWindow(), nullptr, FALSE);
    Layout();
    UpdateWindow(imageView->GetWindow());
    UpdateTitle(false);
}

// ---- zoom and layout ----------------------------------------------------------------------------------------

void PView::SetZoom(double factor)
{
    zoom = factor;
    imageView->SetZoom(factor, false);
}

void PView::ZoomIn()
{
    if (!CanReadInfo(currentPicture, imageView))
        return;
    manualZoom = 1;
    const int p = int(imageView->GetZoom() * 100 + 0.5);
    int next = kZoomSteps[19];
    for (int step : kZoomSteps)
        if (step > p)
        {
            next = step;
            break;
        }
    SetZoom(next / 100.0);
    Layout();
    UpdateTitle(false);
}

void PView::ZoomOut()
{
    if (!CanReadInfo(currentPicture, imageView))
        return;
    manualZoom = 1;
    const int p = int(imageView->GetZoom() * 100 + 0.5);
    int next = kZoomSteps[0];
    for (int step : kZoomSteps)
        if (step < p)
            next = step;
    SetZoom(next / 100.0);
    Layout();
    UpdateTitle(false);
}

void PView::ActualSize()
{
    if (!CanReadInfo(currentPicture, imageView))
        return;
    manualZoom = 0;
    SetZoom(1.0);
    Layout();
    UpdateTitle(false);
}

void PView::FitMode()
{
    if (!CanReadInfo(currentPicture, imageView))
        return;
    manualZoom = 0;
    FitToWindow(true, false);
    Layout();
    UpdateTitle(false);
}

// The full size: a picture may be decoded smaller for the view, whose zoom
// is relative to the full size. Read under the decode thread's lock, since
// that thread opens the picture again when it starts.
int PView::GetPictureWidth()
{
    if (!rotated.IsNull())
        return rotated->GetWidth();
    const ImageView::ImageLock held(imageView);
    return currentPicture ? currentPicture->GetOriginalWidth(imageView->GetCurrentPage()) : 0;
}

int PView::GetPictureHeight()
{
    if (!rotated.IsNull())
        return rotated->GetHeight();
    const ImageView::ImageLock held(imageView);
    return currentPicture ? currentPicture->GetOriginalHeight(imageView->GetCurrentPage()) : 0;
}

SIZE PView::GetViewSize()
{
    if (frame->IsFullScreen())
    {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (GetMonitorInfoW(MonitorFromWindow(GetHwnd(), MONITOR_DEFAULTTONEAREST), &info))
            return SIZE{info.rcMonitor.right - info.rcMonitor.left, info.rcMonitor.bottom - info.rcMonitor.top};
    }
    RECT client{};
    GetClientRect(GetHwnd(), &client);
    return SIZE{client.right, client.bottom};
}

void PView::FitToWindow(bool shrink, bool enlarge)
{
    if (!CanReadInfo(currentPicture, imageView))
        return;
    const int width = GetPictureWidth(), height = GetPictureHeight();
    if (width <= 0 || height <= 0)
        return;
    const SIZE view = GetViewSize();
    const double rx = double(view.cx) / width, ry = double(view.cy) / height;
    double fitted = 1.0;
    if (shrink && (rx < 1.0 || ry < 1.0))
        fitted = std::max(std::min(rx, ry), kLeastFitZoom);
    else if (enlarge && rx > 1.0 && ry > 1.0)
        fitted = std::min(rx, ry);
    if (fitted != imageView->GetZoom())
        SetZoom(fitted);
    zoom = fitted;
    const int origin[2] = {0, 0};
    SendMessageW(imageView->GetWindow(), ImageView::kMsgSetScrollPos, 0, reinterpret_cast<LPARAM>(origin));
}

void PView::Layout()
{
    if (!imageView)
        return;
    HWND window = imageView->GetWindow();
    const int width = currentPicture ? GetPictureWidth() : 0;
    if (!currentPicture || width < 1)
    {
        ShowWindow(window, SW_HIDE);
        return;
    }
    const SIZE view = GetViewSize();
    const double z = imageView->GetZoom();
    const int shownWidth = int(width * z + 0.5), shownHeight = int(GetPictureHeight() * z + 0.5);
    const int x = std::max(0, (view.cx - shownWidth) / 2), y = std::max(0, (view.cy - shownHeight) / 2);
    SetWindowPos(window, nullptr, x, y, std::max(kLeastImageViewSide, std::min<int>(view.cx, shownWidth)),
                 std::max(kLeastImageViewSide, std::min<int>(view.cy, shownHeight)),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void PView::OnSize(UINT kind)
{
    if (kind == SIZE_MINIMIZED)
        return;
    if (!CanReadInfo(currentPicture, imageView))
    {
        UpdateTitle(true);
        return;
    }
    if (frame->IsFullScreen())
    {
        const int width = GetPictureWidth(), height = GetPictureHeight();
        if (width <= 0 || height <= 0)
            return;
        if (frame->GetZoomMode() == kZoomFit)
        {
            manualZoom = 0;
            const SIZE view = GetViewSize();
            SetZoom(std::min({double(view.cx) / width, double(view.cy) / height, 1.0}));
        }
        else if (!manualZoom)
            SetZoom(1.0);
    }
    else
    {
        if ((kind == SIZE_RESTORED || kind == SIZE_MAXIMIZED) && !manualZoom)
        {
            if (frame->GetZoomMode() == kZoomFit)
                FitToWindow(true, false);
            else
                SetZoom(1.0);
            Layout();
        }
        if (!manualZoom && frame->GetZoomMode() == kZoomFit)
            FitToWindow(true, false);
        UpdateTitle(false);
    }
    Layout();
}

void PView::OnFrameLayout()
{
    if (!manualZoom && frame->GetZoomMode() == kZoomFit)
        FitToWindow(true, false);
    Layout();
    InvalidateRect(GetHwnd(), nullptr, FALSE);
}

void PView::SetFullScreen(bool on)
{
    SendMessageW(GetHwnd(), WM_SETREDRAW, FALSE, 0);
    frame->SwitchFullScreen(on);
    Layout();
    SendMessageW(GetHwnd(), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(GetHwnd(), nullptr, TRUE);
}

void PView::ToggleFullScreen() { SetFullScreen(!GetGlanceOptions().FullScreen); }

void PView::ZoomToSelection()
{
    if (!CanReadInfo(currentPicture, imageView))
        return;
    const RECT selected = imageView->GetSelectionRect(1);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(GetHwnd(), MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT work = monitor.rcWork;
    const int availableWidth = (work.right - work.left) - 4 * GetSystemMetrics(SM_CXFRAME);
    const int availableHeight =
        (work.bottom - work.top) - 4 * GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION);
    const int selectedWidth = selected.right - selected.left + 1, selectedHeight = selected.bottom - selected.top + 1;
    int factor = int(std::min({double(availableWidth) / selectedWidth, double(availableHeight) / selectedHeight,
                               double(kMostSelectionZoom)}));
    // A selection larger than the screen zooms to 100 %, never to 0.
    factor = std::max(factor, 1);
    manualZoom = 1;
    SetZoom(factor);
    Layout();
    RECT client{};
    GetClientRect(imageView->GetWindow(), &client);
    const SIZE range = imageView->GetScrollRange();
    const int centre[2] = {
        std::clamp(int((selected.left + selected.right) / 2.0 * factor) - client.right / 2, 0, int(range.cx)),
        std::clamp(int((selected.top + selected.bottom) / 2.0 * factor) - client.bottom / 2, 0, int(range.cy))};
    SendMessageW(imageView->GetWindow(), ImageView::kMsgSetScrollPos, 0, reinterpret_cast<LPARAM>(centre));
    InvalidateRect(imageView->GetWindow(), nullptr, FALSE);
    UpdateTitle(false);
}

// ---- texts and menus -------------------------------------------------------------------------------------------

void PView::UpdateTitle(bool error)
{
    HMENU menu = frame->GetFrameMenu();
    const int index = currentIndex;
    const int count = GetListCount();
    const bool readable = CanReadInfo(currentPicture, imageView);
    if (menu)
    {
        CheckMenuItem(menu, ID_GLANCE_ACTUAL_SIZE, frame->GetZoomMode() == kZoomActualSize ? MF_CHECKED : MF_UNCHECKED);
        CheckMenuItem(menu, ID_GLANCE_FIT, frame->GetZoomMode() == kZoomFit ? MF_CHECKED : MF_UNCHECKED);
        const UINT atLast = index >= count - 1 ? MF_GRAYED : MF_ENABLED;
        const UINT atFirst = index <= 0 ? MF_GRAYED : MF_ENABLED;
        EnableMenuItem(menu, ID_GLANCE_NEXT, atLast);
        EnableMenuItem(menu, ID_GLANCE_LAST, atLast);
        EnableMenuItem(menu, ID_GLANCE_PREVIOUS, atFirst);
        EnableMenuItem(menu, ID_GLANCE_FIRST, atFirst);
        int pages = 0;
        if (readable)
        {
            const ImageView::ImageLock held(imageView);
            pages = currentPicture->GetPageCount();
        }
        const int page = imageView ? imageView->GetCurrentPage() : 0;
        const bool multiPage = pages > 1;
        EnableMenuItem(menu, ID_GLANCE_NEXT_PAGE, multiPage && page < pages - 1 ? MF_ENABLED : MF_GRAYED);
        EnableMenuItem(menu, ID_GLANCE_LAST_PAGE, multiPage && page < pages - 1 ? MF_ENABLED : MF_GRAYED);
        EnableMenuItem(menu, ID_GLANCE_PREVIOUS_PAGE, multiPage && page > 0 ? MF_ENABLED : MF_GRAYED);
        EnableMenuItem(menu, ID_GLANCE_FIRST_PAGE, multiPage && page > 0 ? MF_ENABLED : MF_GRAYED);
    }
    if (!readable)
        error = true;
    if (error)
    {
        frame->SetBusy(false);
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    }
    std::u16string displayName, sizeText, dateText;
    EnterCriticalSection(&listLock);
    if (CFileSysEntry* entry = list.GetAt(index))
    {
        displayName = entry->GetDisplayName();
        sizeText = entry->GetSizeText();
        dateText = entry->GetDateText();
    }
    LeaveCriticalSection(&listLock);
    const std::u16string title = win32::Format(u"%s - %s", displayName.c_str(), LoadGlanceString(kTextProgramName).c_str());
    std::u16string panes[6];
    panes[0] = win32::Format(u"%d/%d", index + 1, count);
    panes[1] = displayName;
    panes[2] = sizeText;
    if (error)
        panes[3] = LoadGlanceString(kTextUnreadable);
    else
    {
        WCHAR format[64] = {};
        const ImageView::ImageLock held(imageView);
        currentPicture->GetFormatName(format, 64);
        const int page = imageView->GetCurrentPage();
        panes[3] = win32::Format(u"%dx%dx%db %s", currentPicture->GetOriginalWidth(page), currentPicture->GetOriginalHeight(page),
                                 currentPicture->GetDecodedBitCount(page), format);
    }
    panes[4] = dateText;
    panes[5] = win32::Format(u"%d%%", int(imageView ? imageView->GetZoom() * 100 : 0));
    frame->ShowTexts(title, panes);
    frame->SetPictureCommandsDisabled(error);
}

void PView::ShowContextMenu(POINT screen)
{
    if (screen.x == -1 && screen.y == -1)
    {
        RECT client{};
        GetClientRect(GetHwnd(), &client);
        screen = POINT{client.right / 2, client.bottom / 2};
        ClientToScreen(GetHwnd(), &screen);
    }
    HMENU menu = LoadMenuW(Language(), MAKEINTRESOURCEW(kContextMenu));
    if (!menu)
        return;
    HMENU popup = GetSubMenu(menu, 0);
    const int count = GetListCount();
    CheckMenuItem(popup, ID_GLANCE_FULL_SCREEN, frame->IsFullScreen() ? MF_CHECKED : MF_UNCHECKED);
    EnableMenuItem(popup, ID_GLANCE_NEXT, currentIndex >= count - 1 ? MF_GRAYED : MF_ENABLED);
    EnableMenuItem(popup, ID_GLANCE_LAST, currentIndex >= count - 1 ? MF_GRAYED : MF_ENABLED);
    EnableMenuItem(popup, ID_GLANCE_PREVIOUS, currentIndex <= 0 ? MF_GRAYED : MF_ENABLED);
    EnableMenuItem(popup, ID_GLANCE_FIRST, currentIndex <= 0 ? MF_GRAYED : MF_ENABLED);
    ShowPopupMenu(popup, screen.x, screen.y, frame->GetFrameWindow(), nullptr);
    DestroyMenu(menu);
}

void PView::ApplyBackgroundColour()
{
    if (imageView)
        imageView->SetBackgroundColor(GetGlanceOptions().GetBackgroundColour());
}

void PView::ApplyOptions()
{
    const CGlanceOptions& options = GetGlanceOptions();
    ApplyBackgroundColour();
    frame->ReapplyOptions();
    HWND frameWindow = frame->GetFrameWindow();
    SetForegroundWindow(frameWindow);
    SetWindowPos(frameWindow, options.AlwaysOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    InvalidateRect(GetHwnd(), nullptr, TRUE);
    if (imageView)
        InvalidateRect(imageView->GetWindow(), nullptr, TRUE);
    // A turned picture stays as it is shown until it is saved or dropped.
    if (!CanReadInfo(currentPicture, imageView) || HasPendingRotation())
        return;
    StopReadAheadIfRunning();
    ApplyDisplayOptions();
    int page = 0;
    {
        const ImageView::ImageLock held(imageView);
        if (currentPicture->GetPageCount() > 1 && !options.DisableAnim.load())
            page = currentPicture->GetCurrentPage();
    }
    PostCommand(options.AutoFitWindow ? ID_GLANCE_FIT : ID_GLANCE_ACTUAL_SIZE);
    imageView->SetImage(currentPicture, ImageView::kUnloadFirst, page);
    imageView->StartRenderThread(THREAD_PRIORITY_NORMAL, ImageView::kRowsTimed);
    InvalidateRect(imageView->GetWindow(), nullptr, FALSE);
    Layout();
    UpdateTitle(false);
}

void PView::CopyToClipboard()
{
    if (!CanReadInfo(currentPicture, imageView))
        return;
    CopyImageToClipboard(currentPicture, imageView->GetCurrentPage(), nullptr, nullptr, Language(),
                         frame->GetFrameWindow(), 0, nullptr);
}

void PView::HandOver(const WCHAR* format)
{
    const std::u16string path = GetCurrentPath();
    if (path.empty() || !ConfirmLeave())
        return;
    const std::u16string commandLine = win32::Format(format, path.c_str());
    CMainProgramLink link;
    const bool running = link.IsMainProgramRunning();
    const INT_PTR started = link.StartMainProgram(commandLine);
    HWND frameWindow = frame->GetFrameWindow();
    if (started < kLeastStarted)
    {
        MessageBoxW(frameWindow, LoadGlanceString(HandOverErrorText(started)).c_str(),
                    LoadGlanceString(kCaptionHandOver).c_str(), MB_OK);
        return;
    }
    if (!running)
    {
        // The window waits for the main program to come up, then leaves it the picture.
        const DWORD since = GetTickCount();
        while (!link.IsMainProgramRunning() && GetTickCount() - since < kMainProgramWaitMs)
            Sleep(kMainProgramLookMs);
        Sleep(kMainProgramSettleMs);
    }
    PostMessageW(frameWindow, WM_DESTROY, 0, 0);
}

// ---- keys, wheel and buttons --------------------------------------------------------------------------------

bool PView::OnKey(HWND window, UINT key)
{
    const bool ctrl = KeyDown(VK_CONTROL), shift = KeyDown(VK_SHIFT), alt = KeyDown(VK_MENU);
    const int count = GetListCount();
    const bool atFirst = currentIndex <= 0, atLast = currentIndex >= count - 1;
    const bool scrollable = imageView && imageView->HasScrollRange();
    RECT client{};
    GetClientRect(window, &client);
    const int stepX = shift ? client.right : client.right / 10, stepY = shift ? client.bottom : client.bottom / 10;
    switch (key)
    {
    case VK_BACK:
        if (!listed)
            Page(Paging::PreviousOrLast);
        else
            PostCommand(atFirst ? ID_GLANCE_LAST : ID_GLANCE_PREVIOUS);
        return true;
    case VK_SPACE:
        if (!listed)
            Page(Paging::NextOrFirst);
        else
            PostCommand(atLast ? ID_GLANCE_FIRST : ID_GLANCE_NEXT);
        return true;
    case VK_RETURN: PostCommand(ID_GLANCE_HAND_OVER); return true;
    case VK_PRIOR: PostCommand(shift ? ID_GLANCE_PREVIOUS_PAGE : ID_GLANCE_PREVIOUS); return true;
    case VK_NEXT: PostCommand(shift ? ID_GLANCE_NEXT_PAGE : ID_GLANCE_NEXT); return true;
    case VK_HOME: PostCommand(shift ? ID_GLANCE_FIRST_PAGE : ID_GLANCE_FIRST); return true;
    case VK_END: PostCommand(shift ? ID_GLANCE_LAST_PAGE : ID_GLANCE_LAST); return true;
    case VK_LEFT:
    case VK_NUMPAD4:
        if (ctrl && alt)
            PostCommand(ID_GLANCE_ROTATE_LEFT);
        else if (scrollable)
            imageView->ScrollBy(-stepX, 0);
        else
            PostCommand(shift ? ID_GLANCE_PREVIOUS_PAGE : ID_GLANCE_PREVIOUS);
        return true;
    case VK_RIGHT:
    case VK_NUMPAD6:
        if (ctrl && alt)
            PostCommand(ID_GLANCE_ROTATE_RIGHT);
        else if (scrollable)
            imageView->ScrollBy(stepX, 0);
        else
            PostCommand(shift ? ID_GLANCE_NEXT_PAGE : ID_GLANCE_NEXT);
        return true;
    case VK_UP:
        if (scrollable)
            imageView->ScrollBy(0, -stepY);
        else
            PostCommand(shift ? ID_GLANCE_PREVIOUS_PAGE : ID_GLANCE_PREVIOUS);
        return true;
    case VK_DOWN:
    case VK_NUMPAD2:
        if (scrollable)
            imageView->ScrollBy(0, stepY);
        else
            PostCommand(shift ? ID_GLANCE_NEXT_PAGE : ID_GLANCE_NEXT);
        return true;
    case VK_NUMPAD8:
        if (scrollable)
            imageView->ScrollBy(0, -stepY);
        else
            PostCommand(shift ? ID_GLANCE_PREVIOUS_PAGE : ID_GLANCE_PREVIOUS);
        return true;
    case VK_DELETE: PostCommand(ID_GLANCE_DELETE); return true;
    case VK_MULTIPLY:
    case 0x2A:
        FitMode();
        return true;
    case VK_DIVIDE:
    case VK_OEM_2:
    case 0xDC: // the '\' key
        ActualSize();
        return true;
    case VK_ADD:
    case VK_OEM_PLUS: PostCommand(ID_GLANCE_ZOOM_IN); return true;
    case VK_SUBTRACT:
    case VK_OEM_MINUS: PostCommand(ID_GLANCE_ZOOM_OUT); return true;
    case VK_F1: PostCommand(ID_GLANCE_HELP); return true;
    case VK_F5: PostCommand(ID_GLANCE_RELOAD); return true;
    default: break;
    }
    if (key == '8' && !ctrl && !alt)
    {
        FitMode();
        return true;
    }
    if (ctrl && shift && !alt && key == 'B')
        PostCommand(ID_GLANCE_STATUS_BAR);
    else if (ctrl && !shift && !alt && key == 'C')
        PostCommand(ID_GLANCE_COPY);
    else if (!ctrl && !shift && !alt && key == 'F')
        PostCommand(ID_GLANCE_FULL_SCREEN);
    else if (ctrl && !shift && !alt && key == 'P')
        PostCommand(ID_GLANCE_PRINT);
    else if (ctrl && !shift && !alt && key == 'R')
        PostCommand(ID_GLANCE_WALLPAPER_RESTORE);
    else if (ctrl && !shift && !alt && key == 'S')
        PostCommand(ID_GLANCE_SAVE_AS);
    else if (ctrl && shift && !alt && key == 'T')
        PostCommand(ID_GLANCE_TOOL_BARS);
    else if (ctrl && shift && !alt && key == 'W')
        PostCommand(ID_GLANCE_WALLPAPER_TILED);
    else if (ctrl && shift && alt && key == 'W')
        PostCommand(ID_GLANCE_WALLPAPER_CENTRED);
    else if (ctrl && alt && !shift && key == 'W')
        PostCommand(ID_GLANCE_WALLPAPER_STRETCHED);
    else if (ctrl && !shift && !alt && key == 'W')
        PostMessageW(window, WM_DESTROY, 0, 0);
    else if (alt && !ctrl && key == 'W' && !frame->IsFullScreen())
        PostCommand(ID_GLANCE_WALLPAPER_RESTORE);
    else if (alt && !ctrl && key == 'O')
        PostCommand(ID_GLANCE_OPTIONS);
    else
        return false;
    return true;
}

void PView::OnWheel(int delta, bool ctrl, bool shift)
{
    if (delta == 0)
        return;
    if (ctrl)
        PostCommand(delta > 0 ? ID_GLANCE_ZOOM_IN : ID_GLANCE_ZOOM_OUT);
    else if (delta > 0)
        PostCommand(shift ? ID_GLANCE_PREVIOUS_PAGE : ID_GLANCE_PREVIOUS);
    else
        PostCommand(shift ? ID_GLANCE_NEXT_PAGE : ID_GLANCE_NEXT);
}
