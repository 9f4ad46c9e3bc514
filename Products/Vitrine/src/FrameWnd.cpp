// The picture frame's window: drawing, opacity, hover and the buttons' fade.

#include "Products/Vitrine/FrameWnd.h"

#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"

#include <cstring>

namespace
{
constexpr int kButtonTop = 20;
constexpr int kButtonLeft = 20;
constexpr int kButtonGap = 8;
constexpr int kCloseRightMargin = 23;
constexpr int kFullStrength = 255;

int Width(const CDIBPtr& p)
{
    return p.IsNull() ? 0 : p->GetWidth();
}
int Height(const CDIBPtr& p)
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
    static const ATOM registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &CTFrameWnd::WindowProc;
        wc.lpszClassName = FRAME_WINDOW_CLASS;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        return RegisterClassW(&wc);
    }();
    (void)registered;
    style = options.style;
    opacity = options.opacity;
    paused = options.paused;
    if (style)
    {
        const STYLERES* buttons = style->buttons || !options.buttonStyle ? style : options.buttonStyle;
        for (int i = 0; i < BUTTON_NAMED; ++i)
            buttonPictures[i] = buttons->button[i];
    }
    const RECT& r = options.rect;
    hwnd = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW, FRAME_WINDOW_CLASS, options.title.c_str(), WS_POPUP,
                           r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, this);
    if (!hwnd)
        return false;
    LayOutButtons();
    SetTimer(hwnd, TIMER_HOVER, kHoverPeriodMs, nullptr);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    // The first drawing hides the buttons and uses the frame's opacity.
    SendMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
    return true;
}

void CTFrameWnd::Destroy()
{
    if (!hwnd)
        return;
    KillTimer(hwnd, TIMER_HOVER);
    KillTimer(hwnd, TIMER_BUTTON_FADE);
    HWND old = hwnd;
    hwnd = nullptr;
    DestroyWindow(old);
}

void CTFrameWnd::LayOutButtons()
{
    RECT client{};
    GetClientRect(hwnd, &client);
    buttonAt[BUTTON_PREVIOUS] = POINT{kButtonLeft, kButtonTop};
    const int pauseX = kButtonLeft + Width(buttonPictures[BUTTON_PREVIOUS].normal) + kButtonGap;
    buttonAt[BUTTON_PAUSE] = POINT{pauseX, kButtonTop};
    buttonAt[BUTTON_PLAY] = POINT{pauseX, kButtonTop};
    buttonAt[BUTTON_NEXT] = POINT{pauseX + Width(buttonPictures[BUTTON_PAUSE].normal) + kButtonGap, kButtonTop};
    buttonAt[BUTTON_CLOSE] =
        POINT{client.right - Width(buttonPictures[BUTTON_CLOSE].normal) - kCloseRightMargin, kButtonTop};
}

RECT CTFrameWnd::GetButtonRect(int button) const
{
    if (button < 0 || button >= BUTTON_NAMED)
        return RECT{};
    const CDIBPtr& p = buttonPictures[button].normal;
    return RECT{buttonAt[button].x, buttonAt[button].y, buttonAt[button].x + Width(p), buttonAt[button].y + Height(p)};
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
    if (buttonAlpha < 0)
        buttonAlpha = kFullStrength;
    scene.buttonStrength = buttonAlpha;
    if (buttonsShown)
    {
        const int shown[] = {BUTTON_PREVIOUS, paused ? BUTTON_PLAY : BUTTON_PAUSE, BUTTON_NEXT, BUTTON_CLOSE};
        for (int b : shown)
            scene.buttons[b] = ButtonInFrame{buttonPictures[b].normal, buttonAt[b], true};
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
        buttonsShown = false;
        return;
    }
    buttonAlpha = kFullStrength;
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
    hovered = false;
    ShowButtons(/*hide=*/true, /*fade=*/opacity >= kFadeOpacity);
    Render(opacity);
}

void CTFrameWnd::OnTimer(UINT_PTR id)
{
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
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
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
