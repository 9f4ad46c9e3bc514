// Window placement: the state of a window (normal, minimised, maximised), the
// rectangle it returns to and its minimised and maximised positions.
#include "WindowSystem.h"

using namespace win;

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
    const RECT& r = placement->rcNormalPosition;
    if (r.right < r.left || r.bottom < r.top)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int cmd = static_cast<int>(placement->showCmd);
    if (placement->flags & WPF_SETMINPOSITION)
        w->minPosition = placement->ptMinPosition;
    w->maxPosition = placement->ptMaxPosition;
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
