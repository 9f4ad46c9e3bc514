// The picture frame's window: drawing, opacity, hover and the buttons' fade.

#include "Products/Vitrine/FrameWnd.h"

#include "Common/imaging/Image.h"
#include "Products/Lumio/app/Wallpaper.h"
#include "Products/Vitrine/FolderScan.h"
#include "Products/Vitrine/FrameLayout.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/ShellExecute.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace
{
constexpr int kButtonTop = 20;
constexpr int kButtonLeft = 20;
constexpr int kButtonGap = 8;
constexpr int kCloseRightMargin = 23;
constexpr int kFullStrength = 255;
constexpr UINT kMsPerSecond = 1000;
constexpr int kShownPictureBits = 32; // as the frame draws them
constexpr int kRgbBytes = 3;

// The decoded picture as opaque 32-bit pixels, which the frame's drawing
// takes; a 32-bit picture stays as it is.
CDIBPtr OpaqueCopy(const CDIBPtr& picture)
{
    if (picture.IsNull() || picture->GetBitCount() == kShownPictureBits)
        return picture;
    if (picture->GetBitCount() != kRgbBytes * 8)
        return {};
    CDIBPtr copy(new CDIB(picture->GetWidth(), picture->GetHeight(), kShownPictureBits, 0, nullptr, nullptr, FALSE));
    for (int y = 0; y < picture->GetHeight(); ++y)
    {
        const BYTE* from = picture->GetScanLine(y);
        BYTE* to = copy->GetScanLine(y);
        for (int x = 0; x < picture->GetWidth(); ++x)
        {
            to[x * 4 + 0] = from[x * kRgbBytes + 0];
            to[x * 4 + 1] = from[x * kRgbBytes + 1];
            to[x * 4 + 2] = from[x * kRgbBytes + 2];
            to[x * 4 + 3] = 0xFF;
        }
    }
    return copy;
}
// The worker's full list, posted to the frame: wParam the scan's number,
// lParam the sorted list (a payload).
constexpr UINT WM_FULLSCANDONE = WM_USER + 0x140;

int PictureWidth(const CDIBPtr& p)
{
    return p.IsNull() ? 0 : p->GetWidth();
}
int PictureHeight(const CDIBPtr& p)
{
    return p.IsNull() ? 0 : p->GetHeight();
}
} // namespace

CTFrameWnd::~CTFrameWnd()
{
    Destroy();
}

bool CTFrameWnd::Create(FrameWndOptions options)
{
    // Every frame of the program has a class of its own name; a name used
    // again takes the class already there.
    WNDCLASSW known{};
    if (!GetClassInfoW(nullptr, options.className.c_str(), &known))
    {
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &CTFrameWnd::WindowProc;
        wc.lpszClassName = options.className.c_str();
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        if (!RegisterClassW(&wc))
            return false;
    }
    initialising = true;
    buttonStyle = options.buttonStyle;
    sizeClass = options.sizeClass;
    topmost = options.topmost;
    TakeStyle(options.style);
    name = options.className;
    controller = options.controller;
    host = options.host;
    opacity = options.opacity;
    paused = options.paused;
    slideSeconds = std::max(options.slideSeconds, kMinimumSlideSeconds);
    sequence = options.sequence == SEQUENCE_RANDOM ? SEQUENCE_RANDOM : SEQUENCE_FOLDER;
    transition = options.transition;
    folder = options.folder;
    includeSubFolders = options.includeSubFolders;
    skipHidden = options.skipHidden;
    const RECT& r = options.rect;
    const DWORD exStyle = WS_EX_LAYERED | WS_EX_TOOLWINDOW | (options.topmost ? WS_EX_TOPMOST : 0);
    hwnd = CreateWindowExW(exStyle, options.className.c_str(), options.title.c_str(), WS_POPUP, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, this);
    if (!hwnd)
        return false;
    CreateButtons();
    SetTimer(hwnd, TIMER_HOVER, kHoverPeriodMs, nullptr);
    StartSlideTimer();
    if (options.loadFolder)
        StartScan();
    inTransition = false;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    initialising = false;
    // The first drawing hides the buttons and uses the frame's opacity.
    SendMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
    return true;
}

void CTFrameWnd::Destroy()
{
    StopScan();
    if (!hwnd)
        return;
    previous = CDIBPtr();
    StopSlideTimer();
    StopTransitionTimer();
    KillTimer(hwnd, TIMER_HOVER);
    KillTimer(hwnd, TIMER_BUTTON_FADE);
    if (host)
    {
        RECT r{};
        GetWindowRect(hwnd, &r);
        host->FrameGoing(*this, POINT{r.left, r.top});
    }
    current = CDIBPtr();
    quickList.clear();
    fullList.clear();
    currentIndex = -1;
    if (toolTip)
        DestroyWindow(toolTip);
    toolTip = nullptr;
    for (CTButton& button : buttons)
        button.Destroy();
    HWND old = hwnd;
    hwnd = nullptr;
    DestroyWindow(old);
}

void CTFrameWnd::CreateButtons()
{
    LayOutButtons();
    // Hidden until the pointer comes; a shown button's window takes its picture's size.
    for (int b = 0; b < BUTTON_NAMED; ++b)
        buttons[b].Create(*this, hwnd, buttonPictures[b], buttonAt[b]);
    // Each button is a tool of the frame's tooltip control, its window the tool's id.
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    toolTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, hwnd,
                              nullptr, nullptr, nullptr);
    if (!toolTip)
        return;
    const UINT tips[BUTTON_NAMED] = {IDS_TIP_PREVIOUS, IDS_TIP_PAUSE, IDS_TIP_PLAY, IDS_TIP_NEXT, IDS_TIP_CLOSE};
    for (int b = 0; b < BUTTON_NAMED; ++b)
    {
        if (!buttons[b].GetSafeHwnd())
            continue;
        WCHAR text[80] = {};
        LoadStringW(win::GetDefaultResourceModule(), tips[b], text, 80);
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = hwnd;
        tool.uId = reinterpret_cast<UINT_PTR>(buttons[b].GetSafeHwnd());
        tool.lpszText = text;
        SendMessageW(toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

HWND CTFrameWnd::GetButtonWindow(int button) const
{
    return button >= 0 && button < BUTTON_NAMED ? buttons[button].GetSafeHwnd() : nullptr;
}

void CTFrameWnd::TakeStyle(const STYLERES* newStyle)
{
    style = newStyle;
    if (!style)
        return;
    // A theme without buttons borrows the default theme's.
    const STYLERES* buttons = style->buttons || !buttonStyle ? style : buttonStyle;
    for (int i = 0; i < BUTTON_NAMED; ++i)
    {
        buttonPictures[i] = buttons->button[i];
        this->buttons[i].SetPictures(buttonPictures[i]);
    }
}

void CTFrameWnd::SetSize(int newClass)
{
    if (!hwnd)
        return;
    const SIZE size = GetFrameSize(newClass);
    RECT window{};
    GetWindowRect(hwnd, &window);
    RECT r{window.left, window.top, window.left + size.cx, window.top + size.cy};
    if (host)
        r = KeepOnMonitors(r, host->GetWorkAreas());
    ShowButtons(/*hide=*/true, /*fade=*/false);
    MoveWindow(hwnd, r.left, r.top, size.cx, size.cy, TRUE);
    LayOutButtons();
}

void CTFrameWnd::OnDisplayChange()
{
    // The monitors changed: the frame keeps its size class and stays on them.
    SetSize(sizeClass);
    RECT r{};
    GetWindowRect(hwnd, &r);
    if (host)
    {
        const RECT kept = KeepOnMonitors(r, host->GetWorkAreas());
        MoveWindow(hwnd, kept.left, kept.top, kept.right - kept.left, kept.bottom - kept.top, FALSE);
    }
    ShowButtons(/*hide=*/true, /*fade=*/false);
    Render(kAutomaticOpacity);
}

void CTFrameWnd::SetAppearance(int newOpacity, int newClass, const STYLERES* newStyle, bool onTop)
{
    opacity = newOpacity;
    if (newClass != sizeClass)
    {
        sizeClass = newClass;
        SetSize(sizeClass);
    }
    if (newStyle && (!style || newStyle->name != style->name))
    {
        TakeStyle(newStyle);
        LayOutButtons();
    }
    topmost = onTop;
    if (hwnd)
        SetWindowPos(hwnd, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowButtons(/*hide=*/true, /*fade=*/false);
    Render(kAutomaticOpacity);
}

void CTFrameWnd::LayOutButtons()
{
    RECT client{};
    GetClientRect(hwnd, &client);
    buttonAt[BUTTON_PREVIOUS] = POINT{kButtonLeft, kButtonTop};
    const int pauseX = kButtonLeft + PictureWidth(buttonPictures[BUTTON_PREVIOUS].normal) + kButtonGap;
    buttonAt[BUTTON_PAUSE] = POINT{pauseX, kButtonTop};
    buttonAt[BUTTON_PLAY] = POINT{pauseX, kButtonTop};
    buttonAt[BUTTON_NEXT] = POINT{pauseX + PictureWidth(buttonPictures[BUTTON_PAUSE].normal) + kButtonGap, kButtonTop};
    buttonAt[BUTTON_CLOSE] =
        POINT{client.right - PictureWidth(buttonPictures[BUTTON_CLOSE].normal) - kCloseRightMargin, kButtonTop};
    for (int b = 0; b < BUTTON_NAMED; ++b)
        buttons[b].Place(buttonAt[b]);
}

RECT CTFrameWnd::GetButtonRect(int button) const
{
    if (button < 0 || button >= BUTTON_NAMED)
        return RECT{};
    const CDIBPtr& p = buttonPictures[button].normal;
    return RECT{buttonAt[button].x, buttonAt[button].y, buttonAt[button].x + PictureWidth(p), buttonAt[button].y + PictureHeight(p)};
}

void CTFrameWnd::SetPicture(CDIBPtr picture)
{
    current = std::move(picture);
}

void CTFrameWnd::Render(int opacityPercent, bool force)
{
    if (!hwnd || (!force && !IsWindowEnabled(hwnd)))
        return;
    int percent = opacityPercent;
    if (percent == kAutomaticOpacity)
        percent = CursorInside() ? kOpaquePercent : opacity;
    const BYTE constantAlpha = static_cast<BYTE>(percent * 255 / 100);

    RECT window{};
    GetWindowRect(hwnd, &window);
    FrameScene scene;
    scene.width = window.right - window.left;
    scene.height = window.bottom - window.top;
    scene.style = style;
    scene.current = current;
    scene.previous = previous;
    scene.inTransition = inTransition;
    scene.transition = transition;
    scene.step = step;
    if (buttonAlpha < 0)
        buttonAlpha = kFullStrength;
    scene.buttonStrength = buttonAlpha;
    // Each visible button's window takes its picture's size; its picture
    // (Normal, Hover or Down) is blended into the frame.
    for (int b = 0; b < BUTTON_NAMED; ++b)
    {
        CTButton& button = buttons[b];
        if (!button.IsVisible())
            continue;
        const CDIBPtr& picture = button.GetCurrentPicture();
        MoveWindow(button.GetSafeHwnd(), buttonAt[b].x, buttonAt[b].y, PictureWidth(picture), PictureHeight(picture), TRUE);
        scene.buttons[b] = ButtonInFrame{picture, buttonAt[b], true};
    }
    const FramePixels pixels = ComposeFrame(scene);
    if (pixels.argb.empty())
        return;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = pixels.width;
    info.bmiHeader.biHeight = -pixels.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC windowDc = GetDC(hwnd);
    HDC memory = CreateCompatibleDC(windowDc);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (memory && section)
    {
        std::memcpy(bits, pixels.argb.data(), pixels.argb.size() * sizeof(DWORD));
        HGDIOBJ old = SelectObject(memory, section);
        POINT at{window.left, window.top};
        SIZE size{pixels.width, pixels.height};
        POINT from{0, 0};
        BLENDFUNCTION blend{AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
        UpdateLayeredWindow(hwnd, windowDc, &at, &size, memory, &from, 0, &blend, ULW_ALPHA);
        SelectObject(memory, old);
    }
    if (section)
        DeleteObject(section);
    if (memory)
        DeleteDC(memory);
    ReleaseDC(hwnd, windowDc);
}

void CTFrameWnd::ShowButtons(bool hide, bool fade)
{
    if (fadeRunning)
    {
        KillTimer(hwnd, TIMER_BUTTON_FADE);
        fadeRunning = false;
        buttonAlpha = -1;
    }
    if (hide && fade)
    {
        buttonAlpha = kFullStrength;
        fadeRunning = SetTimer(hwnd, TIMER_BUTTON_FADE, kButtonFadePeriodMs, nullptr) != 0;
        return;
    }
    if (hide)
    {
        for (CTButton& button : buttons)
            if (button.GetSafeHwnd())
                ShowWindow(button.GetSafeHwnd(), SW_HIDE);
        buttonsShown = false;
        return;
    }
    buttonAlpha = kFullStrength;
    // Play stands in Pause's place while the show is paused.
    for (int b = 0; b < BUTTON_NAMED; ++b)
    {
        const bool other = b == (paused ? BUTTON_PAUSE : BUTTON_PLAY);
        if (buttons[b].GetSafeHwnd())
            ShowWindow(buttons[b].GetSafeHwnd(), other ? SW_HIDE : SW_SHOWNOACTIVATE);
    }
    buttonsShown = true;
}

bool CTFrameWnd::CursorInside() const
{
    POINT cursor{};
    if (!GetCursorPos(&cursor))
        return false;
    RECT r{};
    GetWindowRect(hwnd, &r);
    if (cursor.x < r.left || cursor.x >= r.right || cursor.y < r.top || cursor.y >= r.bottom)
        return false;
    HWND under = WindowFromPoint(cursor);
    return under == hwnd || (under && GetParent(under) == hwnd);
}

void CTFrameWnd::OnMouseLeave()
{
    // A frame lying on one work area snaps to its sides nearby (also the
    // first leave, which a new frame sends itself).
    if (host)
    {
        RECT r{};
        GetWindowRect(hwnd, &r);
        if (const auto at = SnapToMonitorEdges(r, host->GetWorkAreas()))
            MoveWindow(hwnd, at->x, at->y, r.right - r.left, r.bottom - r.top, TRUE);
    }
    hovered = false;
    ShowButtons(/*hide=*/true, /*fade=*/opacity >= kFadeOpacity);
    Render(opacity);
}

void CTFrameWnd::OnTimer(UINT_PTR id)
{
    if (id == 0)
        return;
    if (id == TIMER_SLIDE)
    {
        OnSlideTimer();
        return;
    }
    if (id == TIMER_TRANSITION)
    {
        OnTransitionTick();
        return;
    }
    if (id == TIMER_HOVER)
    {
        if (hovered && !CursorInside())
            SendMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
        return;
    }
    if (id == TIMER_BUTTON_FADE)
    {
        buttonAlpha -= kButtonFadeStep;
        if (buttonAlpha <= 0)
        {
            KillTimer(hwnd, TIMER_BUTTON_FADE);
            fadeRunning = false;
            buttonAlpha = -1;
            ShowButtons(/*hide=*/true, /*fade=*/false);
        }
        Render(kAutomaticOpacity);
    }
}

LRESULT CTFrameWnd::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE)
    {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<CTFrameWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self || (self->hwnd && self->hwnd != hwnd))
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    if (!self->hwnd)
        self->hwnd = hwnd;
    return self->OnMessage(msg, wParam, lParam);
}

LRESULT CTFrameWnd::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_MOUSEMOVE:
        if (!hovered)
            SendMessageW(hwnd, WM_MOUSEHOVER, 0, 0);
        return 0;
    case WM_MOUSEHOVER:
        hovered = true;
        ShowButtons(/*hide=*/false, /*fade=*/false);
        Render(kOpaquePercent);
        return 0;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return 0;
    case WM_SETFOCUS:
        // The focus shows the buttons; they are drawn with the next drawing.
        if (!initialising)
            ShowButtons(/*hide=*/false, /*fade=*/false);
        return 0;
    case WM_KILLFOCUS:
        // The buttons stay until the cursor leaves.
        return 0;
    case WM_SIZE:
        if (!initialising)
            Render(kAutomaticOpacity);
        return 0;
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_LBUTTONDOWN:
        // A press on the frame (the buttons take their own) drags it; the leave after it snaps.
        BringWindowToTop(hwnd);
        SendMessageW(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
        return 0;
    case WM_LBUTTONUP:
        // A button's release names its window in wParam.
        OnButtonUp(reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_FULLSCANDONE:
        OnFullScan(wParam, lParam);
        return 0;
    case WM_SLIDESHOW:
        if (wParam == SLIDESHOW_HANDOVER && host)
            host->OnFrameHandOver(*this);
        return 0;
    case WM_COMMAND:
        OnCommand(LOWORD(wParam));
        return 0;
    case WM_DISPLAYCHANGE:
        OnDisplayChange();
        return 0;
    case WM_RBUTTONUP:
        ShowContextMenu();
        return 0;
    case WM_LBUTTONDBLCLK:
        ViewInGlance();
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE)
        {
            Close();
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_PAINT:
    {
        // The window shows its last layered update; nothing is painted.
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        hwnd = nullptr;
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// ---- the slide show ---------------------------------------------------------

void CTFrameWnd::StartSlideTimer()
{
    if (!hwnd)
        return;
    slideTimer = SetTimer(hwnd, TIMER_SLIDE, static_cast<UINT>(slideSeconds) * kMsPerSecond, nullptr) != 0;
}

void CTFrameWnd::StopSlideTimer()
{
    if (slideTimer && hwnd)
        KillTimer(hwnd, TIMER_SLIDE);
    slideTimer = false;
}

void CTFrameWnd::StopTransitionTimer()
{
    if (transitionTimer && hwnd)
        KillTimer(hwnd, TIMER_TRANSITION);
    transitionTimer = false;
}

void CTFrameWnd::StopScan()
{
    if (worker.joinable())
    {
        stopScan = true;
        worker.join();
    }
    stopScan = false;
    scanRunning = false;
    ++scanNumber; // whatever a stopped walk still posts is dropped
}

void CTFrameWnd::StartScan()
{
    StopScan();
    quickList.clear();
    fullList.clear();
    usingFullList = false;
    currentIndex = -1;

    FolderScanOptions quick;
    quick.includeSubFolders = includeSubFolders;
    quick.skipHidden = skipHidden;
    quick.limit = kQuickScanLimit;
    quick.limited = true;
    if (ScanFolder(folder, quick, quickList))
    {
        SortPaths(quickList);
        currentIndex = -1;
        const std::u16string path = GetFilePath(NextIndex());
        if (!path.empty())
            LoadPicture(path);
        Render(kAutomaticOpacity);
        return;
    }
    // More than the quick list takes: the frame plays the first ten in the
    // order found while a worker lists them all.
    FolderScanOptions full = quick;
    full.limited = false;
    full.stop = &stopScan;
    scanRunning = true;
    const WPARAM number = scanNumber;
    const HWND target = hwnd;
    const std::u16string walked = folder;
    worker = std::thread([this, full, number, target, walked] {
        auto list = std::make_unique<std::vector<std::u16string>>();
        ScanFolder(walked, full, *list);
        if (!stopScan.load())
        {
            SortPaths(*list);
            win::PostMessageWithPayload(target, WM_FULLSCANDONE, number, std::move(list));
        }
        scanRunning = false;
    });
}

void CTFrameWnd::OnFullScan(WPARAM number, LPARAM payload)
{
    std::unique_ptr<std::vector<std::u16string>> list = win::TakePayload<std::vector<std::u16string>>(payload);
    if (!list || number != scanNumber)
        return; // a replaced scan's list
    if (worker.joinable())
        worker.join();
    fullList = std::move(*list);
    usingFullList = true;
    currentIndex = -1;
    const std::u16string path = GetFilePath(NextIndex());
    if (!path.empty())
        LoadPicture(path);
    Render(kAutomaticOpacity);
}

std::u16string CTFrameWnd::GetFilePath(int index)
{
    const auto& list = CurrentList();
    if (index < 0 || index >= static_cast<int>(list.size()))
        return {};
    currentIndex = index;
    return list[static_cast<size_t>(index)];
}

int CTFrameWnd::NextIndex() const
{
    const int count = static_cast<int>(CurrentList().size());
    if (count == 0)
        return -1;
    if (sequence == SEQUENCE_RANDOM)
        return std::rand() % count;
    if (currentIndex >= count - 1)
        return 0;
    return currentIndex + 1;
}

bool CTFrameWnd::LoadPicture(const std::u16string& path)
{
    RECT window{};
    if (hwnd)
        GetWindowRect(hwnd, &window);
    RECT area{0, 0, window.right - window.left, window.bottom - window.top};
    if (style)
        area = GetPictureArea(style->frame, area.right, area.bottom);
    CDIBPtr picture;
    try
    {
        Image image(path.c_str(), nullptr);
        if (!image.ReadInfo())
            return false;
        ImageLoadOptions options;
        options.maxWidth = std::max<int>(0, area.right - area.left);
        options.maxHeight = std::max<int>(0, area.bottom - area.top);
        options.bitsPerPixel = kShownPictureBits; // pictures with alpha decode only so
        if (!image.Load(options))
            return false;
        picture = OpaqueCopy(image.GetPageDIB(image.GetCurrentPage()));
    }
    catch (...)
    {
        return false;
    }
    if (picture.IsNull() || picture->GetWidth() < kMinimumPictureSide || picture->GetHeight() < kMinimumPictureSide)
        return false;
    previous = current;
    current = std::move(picture);
    if (slideTimer)
        StartSlideTimer(); // the new picture stays a whole slide duration
    return true;
}

void CTFrameWnd::OnSlideTimer()
{
    const int index = NextIndex();
    if (index < 0)
        return;
    const std::u16string path = GetFilePath(index);
    if (path.empty())
        return;
    LoadPicture(path); // a failed load still runs the transition between the pictures held
    inTransition = false;
    if (transition != TRANSITION_NONE)
    {
        StopTransitionTimer();
        step = kTransitionFirstStep;
        transitionTimer = SetTimer(hwnd, TIMER_TRANSITION, kTransitionPeriodMs, nullptr) != 0;
        inTransition = true;
        StopSlideTimer();
    }
    Render(kAutomaticOpacity);
}

void CTFrameWnd::OnTransitionTick()
{
    ++step;
    Render(kAutomaticOpacity);
    if (step >= kTransitionLastStep)
    {
        StopTransitionTimer();
        inTransition = false;
        if (!paused)
            StartSlideTimer();
    }
}

void CTFrameWnd::EndTransition()
{
    StopTransitionTimer();
    inTransition = false;
    if (!paused)
        StartSlideTimer();
}

void CTFrameWnd::ShowPrevious()
{
    if (inTransition)
        EndTransition();
    const int count = static_cast<int>(CurrentList().size());
    if (count == 0)
    {
        MessageBeep(MB_OK);
        return;
    }
    if (sequence == SEQUENCE_RANDOM)
    {
        const std::u16string path = GetFilePath(NextIndex());
        if (!path.empty())
            LoadPicture(path);
        Render(kAutomaticOpacity);
        return;
    }
    if (currentIndex <= 0)
    {
        MessageBeep(MB_OK); // no wrap-around by hand
        return;
    }
    const std::u16string path = GetFilePath(currentIndex - 1);
    if (!path.empty())
        LoadPicture(path);
    Render(kAutomaticOpacity);
}

void CTFrameWnd::ShowNext()
{
    if (inTransition)
    {
        // The transition's new picture shows at once.
        EndTransition();
        Render(kAutomaticOpacity);
        return;
    }
    const int count = static_cast<int>(CurrentList().size());
    if (count == 0)
    {
        MessageBeep(MB_OK);
        return;
    }
    if (sequence == SEQUENCE_RANDOM)
    {
        const std::u16string path = GetFilePath(NextIndex());
        if (!path.empty())
            LoadPicture(path);
        Render(kAutomaticOpacity);
        return;
    }
    if (currentIndex >= count - 1)
    {
        MessageBeep(MB_OK);
        return;
    }
    const std::u16string path = GetFilePath(currentIndex + 1);
    if (!path.empty())
        LoadPicture(path);
    Render(kAutomaticOpacity);
}

void CTFrameWnd::SetPaused(bool pause, bool redraw)
{
    const HWND play = buttons[BUTTON_PLAY].GetSafeHwnd();
    const HWND pauseButton = buttons[BUTTON_PAUSE].GetSafeHwnd();
    if (!play || !pauseButton)
        return;
    StopSlideTimer();
    if (!pause)
        StartSlideTimer();
    // Play or Pause takes the other's place, shown even while the other
    // buttons are hidden.
    ShowWindow(pause ? play : pauseButton, SW_SHOWNOACTIVATE);
    ShowWindow(pause ? pauseButton : play, SW_HIDE);
    paused = pause;
    if (redraw)
        Render(kAutomaticOpacity);
}

void CTFrameWnd::SetSlideOptions(int seconds, int newSequence, int newTransition)
{
    if (seconds != slideSeconds)
    {
        StopSlideTimer();
        slideSeconds = std::max(seconds, kMinimumSlideSeconds);
        StartSlideTimer(); // also when paused: the options dialog restores its own frame's pause
    }
    sequence = newSequence == SEQUENCE_RANDOM ? SEQUENCE_RANDOM : SEQUENCE_FOLDER;
    transition = newTransition;
}

bool CTFrameWnd::SetFolderOptions(const std::u16string& newFolder, bool includeSub, bool skip)
{
    const bool flagsChanged = includeSub != includeSubFolders || skip != skipHidden;
    includeSubFolders = includeSub;
    skipHidden = skip;
    if (newFolder == folder && !flagsChanged)
        return false;
    StopScan();
    quickList.clear();
    fullList.clear();
    current = CDIBPtr();
    previous = CDIBPtr();
    folder = newFolder;
    StartScan();
    return true;
}

void CTFrameWnd::OnButtonUp(HWND from)
{
    int pressed = -1;
    for (int b = 0; b < BUTTON_NAMED; ++b)
        if (from && buttons[b].GetSafeHwnd() == from)
            pressed = b;
    switch (pressed)
    {
    case BUTTON_PREVIOUS: ShowPrevious(); break;
    case BUTTON_PAUSE: SetPaused(/*pause=*/true, /*redraw=*/true); break;
    case BUTTON_PLAY: SetPaused(/*pause=*/false, /*redraw=*/true); break;
    case BUTTON_NEXT: ShowNext(); break;
    case BUTTON_CLOSE: Close(); break;
    default: break;
    }
}

void CTFrameWnd::Close()
{
    const HWND window = hwnd;
    if (controller && window)
        PostMessageW(controller, WM_SLIDESHOW, SLIDESHOW_FRAME_CLOSED, reinterpret_cast<LPARAM>(window));
    Destroy();
}

void CTFrameWnd::OnCommand(UINT id)
{
    switch (id)
    {
    case ID_FRAME_NEXT: ShowNext(); break;
    case ID_FRAME_PAUSE_PLAY:
        SetPaused(!paused, /*redraw=*/true);
        Render(kAutomaticOpacity);
        break;
    case ID_FRAME_PREVIOUS: ShowPrevious(); break;
    case ID_FRAME_VIEW:
    case ID_FRAME_VIEW_2:
    case ID_FRAME_VIEW_3:
    case ID_FRAME_VIEW_OFFERED: ViewInGlance(); break;
    case ID_FRAME_BROWSE:
    case ID_FRAME_BROWSE_2:
    case ID_FRAME_BROWSE_3:
    case ID_FRAME_BROWSE_OFFERED: BrowseInMainProgram(); break;
    case ID_FRAME_WALLPAPER: SetAsWallpaper(); break;
    case ID_FRAME_NEW:
        if (controller)
            PostMessageW(controller, WM_SLIDESHOW, SLIDESHOW_NEW_FRAME, 0);
        break;
    case ID_FRAME_OPTIONS:
        if (host)
            host->ShowOptions(*this);
        break;
    case ID_FRAME_ABOUT: ShowAboutBox(); break;
    case ID_FRAME_CLOSE: Close(); break;
    case ID_FRAME_EXIT:
        if (controller)
            PostMessageW(controller, WM_SLIDESHOW, SLIDESHOW_EXIT, reinterpret_cast<LPARAM>(hwnd));
        break;
    default: break;
    }
}

void CTFrameWnd::ShowContextMenu()
{
    constexpr UINT kFrameMenu = 132;
    constexpr UINT kPauseText = 107, kPlayText = 108;
    constexpr int kMostFramesBeforeGrey = 15;
    if (!menuEnabled || !hwnd)
        return;
    const HINSTANCE module = win::GetDefaultResourceModule();
    HMENU menu = LoadMenuW(module, MAKEINTRESOURCEW(kFrameMenu));
    if (!menu)
        return;
    HMENU popup = GetSubMenu(menu, 0);
    WCHAR text[256] = {};
    LoadStringW(module, paused ? kPlayText : kPauseText, text, 256);
    ModifyMenuW(popup, ID_FRAME_PAUSE_PLAY, MF_BYCOMMAND | MF_STRING, ID_FRAME_PAUSE_PLAY, text);
    const std::u16string path = currentIndex >= 0 ? GetFilePath(currentIndex) : std::u16string();
    const bool exists = !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    for (UINT id : {ID_FRAME_VIEW_OFFERED, ID_FRAME_BROWSE_OFFERED, ID_FRAME_WALLPAPER})
        EnableMenuItem(popup, id, MF_BYCOMMAND | (exists ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
    for (UINT id : {ID_FRAME_VIEW, ID_FRAME_BROWSE, ID_FRAME_VIEW_2, ID_FRAME_BROWSE_2, ID_FRAME_VIEW_3,
                    ID_FRAME_BROWSE_3})
        RemoveMenu(popup, id, MF_BYCOMMAND);
    const bool full = host && host->CountFrames() > kMostFramesBeforeGrey;
    EnableMenuItem(popup, ID_FRAME_NEW, MF_BYCOMMAND | (full ? MF_DISABLED | MF_GRAYED : MF_ENABLED));
    POINT cursor{};
    GetCursorPos(&cursor);
    TrackPopupMenu(popup, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, hwnd, nullptr);
    DestroyMenu(menu);
}

void CTFrameWnd::ViewInGlance()
{
    const std::u16string program = host ? host->GetGlancePath() : std::u16string();
    const std::u16string file = GetFilePath(currentIndex);
    const std::u16string parameters = u"\"" + file + u"\"";
    ShellExecuteW(hwnd, u"open", program.c_str(), parameters.c_str(), nullptr, SW_SHOW);
}

void CTFrameWnd::BrowseInMainProgram()
{
    const std::u16string program = host ? host->GetGlancePath() : std::u16string();
    const std::u16string file = GetFilePath(currentIndex);
    const std::u16string parameters = u"/si \"" + file + u"\"";
    ShellExecuteW(hwnd, u"open", program.c_str(), parameters.c_str(), nullptr, kBrowseShowCommand);
}

void CTFrameWnd::SetAsWallpaper()
{
    const std::u16string file = GetFilePath(currentIndex);
    // Without a picture the routine would put the previous wallpaper back.
    if (file.empty())
        return;
    SetDesktopWallpaper(win::GetDefaultResourceModule(), hwnd, file.c_str(), /*developSettings=*/nullptr,
                        kWallpaperFit, /*scale=*/1.0, /*crop=*/nullptr);
}

void CTFrameWnd::ShowAboutBox()
{
    if (host)
        host->ShowAbout(*this);
}
