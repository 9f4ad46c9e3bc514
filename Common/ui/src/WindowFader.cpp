// The colour fader and the picture fader.

#include "Common/ui/WindowFader.h"

#include "Platform/windows/Input.h"
#include "Platform/windows/Monitor.h"

namespace
{
// The animation reports its whole value to the cover itself with this message.
constexpr UINT WM_FADER_STEP = WM_USER + 0x7F0;
constexpr double StepSeconds = 1.0 / 60.0;
constexpr int Transparent = 0;
constexpr int Opaque = 255;
constexpr int AwayStart = 254;
constexpr int InStart = 1;
constexpr WPARAM NotifyTransparent = 1;
constexpr WPARAM NotifyOpaque = 0;

// Retrieves, translates and dispatches messages until `finished` holds. A
// WM_QUIT is posted again for the main loop and ends the wait.
template <typename Finished> void DispatchUntil(Finished finished)
{
    MSG msg;
    while (!finished())
    {
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT)
        {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}
} // namespace

RECT FaderCoverRect(HWND target, BOOL coverMonitor)
{
    RECT r{};
    if (coverMonitor)
    {
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        if (GetMonitorInfoW(MonitorFromWindow(target, MONITOR_DEFAULTTOPRIMARY), &mi))
            r = mi.rcMonitor;
    }
    else
        GetWindowRect(target, &r);
    return r;
}

// ---- CWindowFader ----------------------------------------------------------------------

CWindowFader::CWindowFader(HWND target, BOOL coverMonitor, COLORREF color, BOOL fadeAway, double duration,
                           UINT notifyMessage_)
    : coverBrush(CreateSolidBrush(color)), notifyMessage(notifyMessage_), done(false)
{
    LPCWSTR cls = AfxRegisterWndClass(0, LoadCursorW(nullptr, IDC_ARROW), coverBrush);
    const RECT r = FaderCoverRect(target, coverMonitor);
    if (!CreateEx(WS_EX_LAYERED, cls, u"", WS_POPUP, r.left, r.top, r.right - r.left, r.bottom - r.top, target,
                  nullptr))
        return;
    const int start = fadeAway ? AwayStart : InStart;
    const int end = fadeAway ? Transparent : Opaque;
    SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(start), LWA_ALPHA);
    HWND focus = ::GetFocus();
    ShowWindow(SW_SHOW);
    ::SetFocus(focus);
    animation.Start(duration, StepSeconds, start, end, m_hWnd, WM_FADER_STEP);
}

CWindowFader::~CWindowFader()
{
    animation.Stop();
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
    DeleteObject(coverBrush);
}

LRESULT CWindowFader::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_FADER_STEP)
    {
        Step(static_cast<int>(lParam));
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CWindowFader::Step(int value)
{
    SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(value), LWA_ALPHA);
    if (value == Transparent || value == Opaque)
    {
        done = true;
        if (HWND parent = ::GetWindow(m_hWnd, GW_OWNER))
            ::SendMessageW(parent, notifyMessage, value == Transparent ? NotifyTransparent : NotifyOpaque, 0);
    }
}

void CWindowFader::WaitUntilDone()
{
    DispatchUntil([this] { return done || !animation.IsRunning(); });
}

// ---- CWindowFader2 ---------------------------------------------------------------------

CWindowFader2::CWindowFader2(HWND target, BOOL coverMonitor)
    : previousBitmap(nullptr), snapshotDC(nullptr), snapshotBitmap(nullptr), done(false)
{
    const RECT r = FaderCoverRect(target, coverMonitor);
    const int width = r.right - r.left, height = r.bottom - r.top;
    HDC screen = ::GetDC(nullptr);
    snapshotDC = CreateCompatibleDC(screen);
    snapshotBitmap = CreateCompatibleBitmap(screen, width, height);
    previousBitmap = SelectObject(snapshotDC, snapshotBitmap);
    BitBlt(snapshotDC, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    ::ReleaseDC(nullptr, screen);

    LPCWSTR cls = AfxRegisterWndClass(0, LoadCursorW(nullptr, IDC_WAIT),
                                      static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    if (!CreateEx(0, cls, u"", WS_POPUP, r.left, r.top, width, height, target, nullptr))
        return;
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
}

CWindowFader2::~CWindowFader2()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
    SelectObject(snapshotDC, previousBitmap);
    DeleteObject(snapshotBitmap);
    DeleteDC(snapshotDC);
    animation.Stop();
}

LRESULT CWindowFader2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND)
    {
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        BitBlt(reinterpret_cast<HDC>(wParam), 0, 0, client.right, client.bottom, snapshotDC, 0, 0, SRCCOPY);
        return TRUE;
    }
    if (message == WM_FADER_STEP)
    {
        SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(lParam), LWA_ALPHA);
        if (lParam == Transparent)
            done = true;
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CWindowFader2::FadeOut(double duration)
{
    if (!m_hWnd)
        return FALSE;
    ModifyStyleEx(0, WS_EX_LAYERED);
    SetLayeredWindowAttributes(m_hWnd, 0, Opaque, LWA_ALPHA);
    return animation.Start(duration, StepSeconds, Opaque, Transparent, m_hWnd, WM_FADER_STEP);
}

void CWindowFader2::WaitUntilDone()
{
    DispatchUntil([this] { return done || !animation.IsRunning(); });
}
