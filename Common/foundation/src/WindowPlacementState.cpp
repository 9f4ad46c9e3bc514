#include "Common/foundation/WindowPlacementState.h"

#include "Platform/win32/Profile.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Monitor.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
bool ReadStoredPlacement(LPCWSTR subKey, LPCWSTR valueName, WINDOWPLACEMENT& wp)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    BYTE data[sizeof(WINDOWPLACEMENT)]{};
    DWORD size = sizeof data;
    DWORD type = 0;
    LSTATUS status = RegQueryValueExW(key, valueName, nullptr, &type, data, &size);
    RegCloseKey(key);
    // Anything but a whole record (a shorter or longer value) is no placement.
    if (status != ERROR_SUCCESS || size != sizeof data)
        return false;
    std::memcpy(&wp, data, sizeof wp);
    wp.length = sizeof wp;
    return true;
}

bool IsMinimizedCommand(UINT cmd)
{
    return cmd == SW_SHOWMINIMIZED || cmd == SW_MINIMIZE || cmd == SW_SHOWMINNOACTIVE;
}

// Numbers separated by spaces, as the C library reads them one after another;
// a missing number counts 0.
std::vector<int> Numbers(const std::u16string& text, std::size_t want)
{
    std::vector<int> out;
    std::size_t i = 0;
    while (out.size() < want)
    {
        while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
            ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
            negative = text[i++] == u'-';
        std::size_t start = i;
        long long n = 0;
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
            n = std::min<long long>(n * 10 + (text[i] - u'0'), 1LL << 32);
        if (i == start)
            break;
        n = negative ? -n : n;
        out.push_back(static_cast<int>(std::clamp<long long>(n, INT32_MIN, INT32_MAX)));
    }
    out.resize(want, 0);
    return out;
}
} // namespace

bool SaveWindowPlacement(LPCWSTR subKey, LPCWSTR valueName, HWND hwnd)
{
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (!GetWindowPlacement(hwnd, &wp))
        return false;
    if (wp.showCmd == SW_SHOWNORMAL)
    {
        RECT current{};
        if (GetWindowRect(hwnd, &current) && !EqualRect(&current, &wp.rcNormalPosition))
            wp.rcNormalPosition = current;
    }
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, subKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    LSTATUS status = RegSetValueExW(key, valueName, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&wp), sizeof wp);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

int ApplyStoredWindowPlacement(LPCWSTR subKey, LPCWSTR valueName, HWND hwnd, int showCmd)
{
    WINDOWPLACEMENT wp{};
    if (!ReadStoredPlacement(subKey, valueName, wp))
    {
        ShowWindow(hwnd, showCmd);
        return showCmd;
    }
    if (IsMinimizedCommand(wp.showCmd))
        wp.showCmd = (wp.flags & WPF_RESTORETOMAXIMIZED) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    int result = static_cast<int>(wp.showCmd);
    if (showCmd == SW_HIDE)
    {
        // The window stays hidden; its state is the stored one.
        wp.showCmd = SW_HIDE;
    }
    else if (showCmd != SW_SHOWDEFAULT)
    {
        wp.showCmd = static_cast<UINT>(showCmd);
        result = showCmd;
    }
    SetWindowPlacement(hwnd, &wp);
    if (showCmd == SW_HIDE && result == SW_SHOWMAXIMIZED)
    {
        SetWindowLongW(hwnd, GWL_STYLE, GetWindowLongW(hwnd, GWL_STYLE) | WS_MAXIMIZE);
        // The work area of the one screen.
        int width = GetSystemMetrics(SM_CXFULLSCREEN);
        int height = GetSystemMetrics(SM_CYFULLSCREEN);
        SetWindowPos(hwnd, nullptr, 1, 1, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    return result;
}

int RestoreWindowPlacementPlain(LPCWSTR subKey, LPCWSTR valueName, HWND hwnd, int showCmd)
{
    WINDOWPLACEMENT wp{};
    if (!ReadStoredPlacement(subKey, valueName, wp))
    {
        ShowWindow(hwnd, showCmd);
        return showCmd;
    }
    if (IsMinimizedCommand(wp.showCmd))
        wp.showCmd = SW_SHOWNORMAL;
    int stored = static_cast<int>(wp.showCmd);
    if (showCmd == SW_HIDE)
        wp.showCmd = SW_HIDE;
    SetWindowPlacement(hwnd, &wp);
    return stored;
}

void RestoreWindowPlacement(LPCWSTR subKey, LPCWSTR valueName, HWND hwnd, BOOL showAtBottom, BOOL visible)
{
    RECT current{};
    GetWindowRect(hwnd, &current);
    HMONITOR before = MonitorFromRect(&current, MONITOR_DEFAULTTOPRIMARY);
    const int stored = RestoreWindowPlacementPlain(subKey, valueName, hwnd, visible ? SW_SHOW : SW_HIDE);
    WINDOWPLACEMENT now{};
    now.length = sizeof now;
    GetWindowPlacement(hwnd, &now);
    HMONITOR after = MonitorFromRect(&now.rcNormalPosition, MONITOR_DEFAULTTONEAREST);
    const bool maximised = IsZoomed(hwnd) != FALSE;
    if (stored == SW_SHOWMAXIMIZED && before != after)
    {
        // Maximised on the monitor of its normal rectangle, not on the one
        // it was made on.
        ShowWindow(hwnd, SW_SHOWNORMAL);
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
        return;
    }
    if (maximised && stored != SW_SHOWMAXIMIZED)
    {
        ShowWindow(hwnd, stored == SW_HIDE ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
        return;
    }
    if (!maximised && stored == SW_SHOWMAXIMIZED)
    {
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
        return;
    }
    constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE;
    if (!visible)
        SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, kKeep | SWP_NOACTIVATE | (showAtBottom ? SWP_SHOWWINDOW : 0));
    UpdateWindow(hwnd);
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, kKeep);
}

bool SaveWindowPlacementToIni(HWND hwnd, LPCWSTR key, LPCWSTR fileName)
{
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (!GetWindowPlacement(hwnd, &wp))
        return false;
    long long values[] = {wp.flags,
                          wp.showCmd,
                          wp.ptMinPosition.x,
                          wp.ptMinPosition.y,
                          wp.ptMaxPosition.x,
                          wp.ptMaxPosition.y,
                          wp.rcNormalPosition.left,
                          wp.rcNormalPosition.top,
                          wp.rcNormalPosition.right,
                          wp.rcNormalPosition.bottom};
    std::string line;
    for (long long v : values)
    {
        if (!line.empty())
            line += ' ';
        line += std::to_string(static_cast<int>(v));
    }
    std::u16string text = win32::Utf8ToUtf16(line);
    return WritePrivateProfileStringW(u"Window", key, text.c_str(), fileName) != FALSE;
}

int RestoreWindowPlacementFromIni(LPCWSTR key, LPCWSTR fileName, HWND hwnd, int showCmd)
{
    WCHAR buffer[81]{};
    GetPrivateProfileStringW(u"Window", key, u"", buffer, 81, fileName);
    std::u16string text(buffer);
    if (text.empty())
    {
        ShowWindow(hwnd, showCmd);
        return showCmd;
    }
    std::vector<int> n = Numbers(text, 10);
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.flags = static_cast<UINT>(n[0]);
    wp.showCmd = static_cast<UINT>(n[1]);
    wp.ptMinPosition = {-1, -1};
    wp.ptMaxPosition = {n[4], n[5]};
    wp.rcNormalPosition = {n[6], n[7], n[8], n[9]};
    if (showCmd != SW_SHOWDEFAULT)
        wp.showCmd = static_cast<UINT>(showCmd);
    SetWindowPlacement(hwnd, &wp);
    return showCmd;
}
