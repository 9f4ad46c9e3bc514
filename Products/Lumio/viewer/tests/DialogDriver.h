// Drives a modal dialog from inside its own loop: `act` runs on the first
// visible window of this thread that has the control `marker`, once the
// modal loop `start` enters shows it (the loop's own timer messages look for
// it; the test goes on when the loop ends).
#pragma once

#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"

#include <functional>

namespace viewertest
{
inline std::function<void(HWND)>*& PendingDialogAct()
{
    static std::function<void(HWND)>* act = nullptr;
    return act;
}
inline UINT& PendingDialogMarker()
{
    static UINT marker = 0;
    return marker;
}

inline void WithDialog(UINT marker, std::function<void(HWND)> act, const std::function<void()>& start)
{
    PendingDialogAct() = &act;
    PendingDialogMarker() = marker;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
        std::function<void(HWND)>* pending = PendingDialogAct();
        if (!pending || !*pending)
            return;
        HWND found = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND hwnd, LPARAM out) {
                if (IsWindowVisible(hwnd) && GetDlgItem(hwnd, int(PendingDialogMarker())))
                {
                    *reinterpret_cast<HWND*>(out) = hwnd;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        if (!found)
            return;
        const std::function<void(HWND)> once = std::move(*pending);
        *pending = nullptr;
        once(found);
    });
    start();
    KillTimer(nullptr, timer);
    PendingDialogAct() = nullptr;
}
} // namespace viewertest
