#include "Products/Lumio/edit/panels/ScreenMessage.h"

#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"

#include <algorithm>

namespace
{
constexpr const char16_t* kMessageClass = u"LumioScreenMessage";
constexpr UINT_PTR kFadeTimer = 1;
constexpr int kMessageWidth = 320;
constexpr int kMessageHeight = 40;
constexpr int kBottomGap = 24;
constexpr BYTE kOpaque = 230;
constexpr COLORREF kMessageBack = RGB(40, 40, 40);
constexpr COLORREF kMessageText = RGB(240, 240, 240);

// The one message on screen.
struct Shown
{
    HWND window = nullptr;
    int id = 0;
    std::u16string text;
    bool fading = false;
    int alpha = kOpaque;
};
Shown& Current()
{
    static Shown shown;
    return shown;
}

void Close()
{
    Shown& s = Current();
    HWND window = s.window;
    s = Shown();
    if (window && IsWindow(window))
        DestroyWindow(window);
}

LRESULT MessageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH back = CreateSolidBrush(kMessageBack);
        FillRect(dc, &client, back);
        DeleteObject(back);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kMessageText);
        const std::u16string& text = Current().window == hwnd ? Current().text : std::u16string();
        DrawTextW(dc, text.c_str(), int(text.size()), &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kFadeTimer && Current().window == hwnd)
        {
            Shown& s = Current();
            s.alpha -= kOpaque * int(CScreenMessageThingee::kFadeStepMs) / int(CScreenMessageThingee::kFadeMs);
            if (s.alpha <= 0)
            {
                KillTimer(hwnd, kFadeTimer);
                Close();
            }
            else
                SetLayeredWindowAttributes(hwnd, 0, BYTE(s.alpha), LWA_ALPHA);
        }
        return 0;
    case WM_DESTROY:
        KillTimer(hwnd, kFadeTimer);
        if (Current().window == hwnd)
            Current() = Shown();
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

void RegisterMessageClass()
{
    static const bool registered = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = MessageProc;
        wc.lpszClassName = kMessageClass;
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
}
} // namespace

void CScreenMessageThingee::Show(int messageId, HWND owner, const std::u16string& text, int /*mode*/)
{
    Close();
    RegisterMessageClass();
    // Centred near the bottom of the owner's client area, above it on the screen.
    RECT client{0, 0, kMessageWidth, kMessageHeight + kBottomGap};
    if (owner)
        GetClientRect(owner, &client);
    POINT at{(client.left + client.right - kMessageWidth) / 2, client.bottom - kMessageHeight - kBottomGap};
    at.y = std::max<LONG>(at.y, 0);
    if (owner)
        ClientToScreen(owner, &at);
    Shown& s = Current();
    s.id = messageId;
    s.text = text;
    s.window = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kMessageClass, text.c_str(),
                               WS_POPUP, at.x, at.y, kMessageWidth, kMessageHeight, owner, nullptr, nullptr, nullptr);
    if (!s.window)
    {
        s = Shown();
        return;
    }
    SetLayeredWindowAttributes(s.window, 0, kOpaque, LWA_ALPHA);
    ShowWindow(s.window, SW_SHOWNOACTIVATE);
}

void CScreenMessageThingee::Dismiss(int messageId, int, int)
{
    Shown& s = Current();
    if (!s.window || s.fading || (messageId != kAnyMessage && messageId != s.id))
        return;
    s.fading = true;
    SetTimer(s.window, kFadeTimer, kFadeStepMs, nullptr);
}

int CScreenMessageThingee::CurrentId()
{
    return Current().id;
}

HWND CScreenMessageThingee::CurrentWindow()
{
    return Current().window;
}

std::u16string CScreenMessageThingee::CurrentText()
{
    return Current().text;
}

bool CScreenMessageThingee::IsFading()
{
    return Current().fading;
}
