// Window placement: the state of a window (normal, minimised, maximised), the
// rectangle it returns to and its minimised and maximised positions.
#include "WindowSystem.h"

#include "Platform/windows/Monitor.h"

#include <algorithm>

using namespace win;

namespace
{
// A top-level window's rectangle that lies on no monitor (one stored while
// another monitor was attached, or before the screen shrank) moved into the
// work area of the nearest monitor, smaller when it would not fit there.
RECT OntoNearestMonitor(const RECT& r)
{
    if (MonitorFromRect(&r, MONITOR_DEFAULTTONULL))
        return r;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info))
        return r;
    const RECT& work = info.rcWork;
    const LONG width = std::min(r.right - r.left, work.right - work.left);
    const LONG height = std::min(r.bottom - r.top, work.bottom - work.top);
    const LONG left = std::clamp(r.left, work.left, work.right - width);
    const LONG top = std::clamp(r.top, work.top, work.bottom - height);
    return RECT{left, top, left + width, top + height};
}
} // namespace

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
    if (!placement)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto w = CheckWindow(hwnd);
    if (!w || w->special)
        return FALSE;
    if (placement->length != sizeof(WINDOWPLACEMENT))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool minimized = (w->style & WS_MINIMIZE) != 0;
    bool maximized = (w->style & WS_MAXIMIZE) != 0;
    placement->flags = (minimized && w->restoreToMaximized) ? WPF_RESTORETOMAXIMIZED : 0;
    placement->showCmd = minimized ? SW_SHOWMINIMIZED : maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    placement->ptMinPosition = w->minPosition;
    placement->ptMaxPosition = w->maxPosition;
    // A window in its normal state is at its normal rectangle.
    placement->rcNormalPosition = (minimized || maximized) && w->hasNormalRect ? w->normalRect : w->rect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement)
{
    if (!placement)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto w = CheckWindow(hwnd);
    if (!w || w->special)
        return FALSE;
    if (placement->length != sizeof(WINDOWPLACEMENT))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECT r = placement->rcNormalPosition;
    if (r.right < r.left || r.bottom < r.top)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int cmd = static_cast<int>(placement->showCmd);
    if (placement->flags & WPF_SETMINPOSITION)
        w->minPosition = placement->ptMinPosition;
    w->maxPosition = placement->ptMaxPosition;
    if (IsTopLevel(*w))
        r = OntoNearestMonitor(r);
    w->normalRect = r;
    w->hasNormalRect = true;
    bool toMinimized = cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE;
    bool toMaximized = cmd == SW_SHOWMAXIMIZED;
    if (toMinimized || toMaximized)
    {
        // The state changes without passing through the normal one, so the
        // new normal rectangle is kept rather than the current one.
        if (toMinimized)
            w->restoreToMaximized = (placement->flags & WPF_RESTORETOMAXIMIZED) != 0;
        DWORD minMax = WS_MINIMIZE | WS_MAXIMIZE;
        w->style = (w->style & ~minMax) | (toMinimized ? WS_MINIMIZE : WS_MAXIMIZE);
    }
    else
    {
        w->style &= ~static_cast<DWORD>(WS_MINIMIZE | WS_MAXIMIZE);
        w->restoreToMaximized = false;
        SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        if (!IsWindow(hwnd))
            return FALSE;
    }
    ShowWindow(hwnd, cmd);
    return TRUE;
}

// ---- where windows open -----------------------------------------------------------------

#include "Platform/windows/Monitor.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>

namespace win
{
RECT WorkAreaOf(HMONITOR monitor)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoW(monitor, &info))
        return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return info.rcWork;
}

namespace
{

// How much of a title bar must lie on the work area for the pointer to take it.
constexpr LONG kTitleBarReach = 40;

// Shifts `r` by the least that brings [from, to) inside [low, high); a span
// longer than the room starts at `low`.
void Fit(LONG& from, LONG& to, LONG low, LONG high)
{
    const LONG length = to - from;
    LONG start = from;
    if (length >= high - low)
        start = low;
    else
        start = std::clamp(start, low, high - length);
    from = start;
    to = start + length;
}
} // namespace

bool HasTitleBar(const Window& w) { return IsTopLevel(w) && !w.special && (w.style & WS_CAPTION) == WS_CAPTION; }

POINT CentredOn(HWND owner, SIZE size)
{
    RECT around{};
    if (owner && IsWindow(owner) && IsWindowVisible(owner) && !IsIconic(owner) && GetWindowRect(owner, &around) &&
        around.right > around.left && around.bottom > around.top)
        return POINT{around.left + (around.right - around.left - size.cx) / 2,
                     around.top + (around.bottom - around.top - size.cy) / 2};
    around = WorkAreaOf(owner && IsWindow(owner) ? MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY)
                                                 : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
    return POINT{around.left + (around.right - around.left - size.cx) / 2,
                 around.top + (around.bottom - around.top - size.cy) / 2};
}

RECT TitleBarOnWorkArea(const RECT& r, const RECT& frame)
{
    const RECT work = WorkAreaOf(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST));
    const LONG outerLeft = r.left - frame.left, outerTop = r.top - frame.top, outerRight = r.right + frame.right;
    LONG dx = 0, dy = 0;
    if (outerTop < work.top)
        dy = work.top - outerTop;
    else if (outerTop > work.bottom - kTitleBarReach)
        dy = work.bottom - kTitleBarReach - outerTop;
    if (outerRight < work.left + kTitleBarReach)
        dx = work.left + kTitleBarReach - outerRight;
    else if (outerLeft > work.right - kTitleBarReach)
        dx = work.right - kTitleBarReach - outerLeft;
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

void KeepWholeOnWorkArea(HWND hwnd)
{
    auto w = FindWindowPtr(hwnd);
    if (!w || !IsTopLevel(*w))
        return;
    const RECT on = KeptOnWorkArea(w->rect, SystemFrameOf(*w));
    if (on.left != w->rect.left || on.top != w->rect.top)
        SetWindowPos(hwnd, nullptr, on.left, on.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT KeptOnWorkArea(const RECT& r, const RECT& frame)
{
    // The monitor the window is most on, or the nearest.
    const RECT work = WorkAreaOf(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST));
    RECT outer{r.left - frame.left, r.top - frame.top, r.right + frame.right, r.bottom + frame.bottom};
    Fit(outer.left, outer.right, work.left, work.right);
    Fit(outer.top, outer.bottom, work.top, work.bottom);
    const LONG dx = outer.left + frame.left - r.left, dy = outer.top + frame.top - r.top;
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}
} // namespace win
