// Mouse-wheel redirection through a thread mouse hook.

#include "Common/ui/WheelRedirection.h"

#include "Common/foundation/SysVersion.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/Input.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr std::size_t MaxWheelWindows = 256;
// IsWindowsVersionAtLeast code of Windows 6.0.
constexpr int VersionVista = 8;
constexpr int WheelDelta = 120;

HHOOK mouseHook = nullptr;
// The debug hook counts the wheel calls of the mouse hook under WOW64 only;
// this platform is never WOW64, so it is never installed and the counter stays 0.
HHOOK debugHook = nullptr;
bool rectangleMode = false;
std::vector<HWND> rectWindows;
std::vector<HWND> parentWindows;
HWND cachedReceiver = nullptr;
POINT cachedPoint{-1, -1};
int wheelHookCount = 0;
const int reinstallThreshold = IsWindowsVersionAtLeast(VersionVista) ? 2 : 1;

LRESULT WheelMouseHook(int code, WPARAM wParam, LPARAM lParam);

void InstallWheelHooks()
{
    if (!mouseHook)
        mouseHook = SetWindowsHookExW(WH_MOUSE, WheelMouseHook, nullptr, GetCurrentThreadId());
}

void RemoveWheelHooks()
{
    if (mouseHook)
        UnhookWindowsHookEx(mouseHook);
    if (debugHook)
        UnhookWindowsHookEx(debugHook);
    mouseHook = nullptr;
    debugHook = nullptr;
}

bool Down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

void SendWheel(HWND receiver, short distance, POINT pt)
{
    WORD keys = 0;
    if (Down(VK_CONTROL))
        keys |= MK_CONTROL;
    if (Down(VK_LBUTTON))
        keys |= MK_LBUTTON;
    if (Down(VK_MBUTTON))
        keys |= MK_MBUTTON;
    if (Down(VK_RBUTTON))
        keys |= MK_RBUTTON;
    if (Down(VK_SHIFT))
        keys |= MK_SHIFT;
    if (Down(VK_XBUTTON1))
        keys |= MK_XBUTTON1;
    if (Down(VK_XBUTTON2))
        keys |= MK_XBUTTON2;
    SendMessageW(receiver, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(distance)),
                 MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
}

LRESULT WheelMouseHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code != HC_ACTION)
        return CallNextHookEx(mouseHook, code, wParam, lParam);
    const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCTEX*>(lParam);
    if (wParam == WM_MOUSEMOVE)
    {
        if (info->pt.x != cachedPoint.x || info->pt.y != cachedPoint.y)
        {
            cachedReceiver = nullptr;
            cachedPoint = info->pt;
        }
        return CallNextHookEx(mouseHook, code, wParam, lParam);
    }
    if (wParam != WM_MOUSEWHEEL)
        return CallNextHookEx(mouseHook, code, wParam, lParam);

    const short distance = static_cast<short>(HIWORD(info->mouseData));
    if (wheelHookCount > reinstallThreshold)
    {
        RemoveWheelHooks();
        InstallWheelHooks();
        wheelHookCount = 0;
        if (distance % WheelDelta != 0 || LOWORD(info->mouseData) != 0)
            return 1;
    }
    wheelHookCount = 0;
    if (!cachedReceiver || !IsWindow(cachedReceiver))
    {
        cachedReceiver = WindowFromPoint(info->pt);
        cachedPoint = info->pt;
    }
    if (!cachedReceiver)
        return CallNextHookEx(mouseHook, code, wParam, lParam);
    if (rectangleMode)
    {
        HWND receiver = cachedReceiver;
        for (HWND w : rectWindows)
        {
            RECT r;
            if (GetWindowRect(w, &r) && PtInRect(&r, info->pt))
            {
                receiver = w;
                break;
            }
        }
        SendWheel(receiver, distance, info->pt);
        return 1;
    }
    for (HWND w = cachedReceiver; w; w = GetParent(w))
        if (std::find(parentWindows.begin(), parentWindows.end(), w) != parentWindows.end())
        {
            SendWheel(w, distance, info->pt);
            return 1;
        }
    return CallNextHookEx(mouseHook, code, wParam, lParam);
}

int RemoveFirst(std::vector<HWND>& list, HWND hwnd)
{
    auto it = std::find(list.begin(), list.end(), hwnd);
    if (it == list.end())
        return 0;
    list.erase(it);
    return 1;
}
} // namespace

void SetWheelRedirection(int on)
{
    rectangleMode = on != 0;
    if (!mouseHook)
    {
        if (rectangleMode || !parentWindows.empty())
            InstallWheelHooks();
    }
    else if (!(rectangleMode && !parentWindows.empty()))
        RemoveWheelHooks();
}

int AddWheelRectWindow(HWND hwnd)
{
    if (std::find(rectWindows.begin(), rectWindows.end(), hwnd) != rectWindows.end())
        return 1;
    if (rectWindows.size() >= MaxWheelWindows)
        return 0;
    rectWindows.push_back(hwnd);
    return 1;
}

int RemoveWheelRectWindow(HWND hwnd) { return RemoveFirst(rectWindows, hwnd); }

int RegisterWheelWindow(HWND hwnd)
{
    if (parentWindows.size() >= MaxWheelWindows)
        return 0;
    parentWindows.push_back(hwnd);
    if (!mouseHook)
        InstallWheelHooks();
    return 1;
}

int UnregisterWheelWindow(HWND hwnd)
{
    int found = RemoveFirst(parentWindows, hwnd);
    if (parentWindows.empty() && !rectangleMode)
        RemoveWheelHooks();
    return found;
}

bool WheelHooksInstalledForTests() { return mouseHook != nullptr; }

void ResetWheelRedirectionForTests()
{
    RemoveWheelHooks();
    rectangleMode = false;
    rectWindows.clear();
    parentWindows.clear();
    cachedReceiver = nullptr;
    cachedPoint = POINT{-1, -1};
    wheelHookCount = 0;
}
