#include "Common/foundation/WindowRoutines.h"

#include "Platform/windows/Clipboard.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct Collect
{
    HWND owner;
    std::vector<HWND> found;
};

BOOL CollectOwned(HWND hwnd, LPARAM lParam)
{
    auto* c = reinterpret_cast<Collect*>(lParam);
    if (GetWindow(hwnd, GW_OWNER) == c->owner)
        c->found.push_back(hwnd);
    return TRUE;
}

BOOL CollectAll(HWND hwnd, LPARAM lParam)
{
    reinterpret_cast<Collect*>(lParam)->found.push_back(hwnd);
    return TRUE;
}

// Collected first, so windows that a handler creates or destroys do not
// disturb the walk.
std::vector<HWND> Children(HWND parent)
{
    Collect c{parent, {}};
    if (IsWindow(parent))
        EnumChildWindows(parent, CollectAll, reinterpret_cast<LPARAM>(&c));
    return c.found;
}

bool SetBits(HWND hwnd, int index, DWORD mask, DWORD bits)
{
    if (!IsWindow(hwnd))
        return false;
    DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, index));
    SetWindowLongW(hwnd, index, static_cast<LONG>((style & ~mask) | (bits & mask)));
    return true;
}
} // namespace

void SendToOwnedWindows(HWND owner, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!owner)
        return;
    Collect c{owner, {}};
    EnumWindows(CollectOwned, reinterpret_cast<LPARAM>(&c));
    for (HWND w : c.found)
        if (IsWindow(w))
            SendMessageW(w, message, wParam, lParam);
}

void SendToChildWindows(HWND parent, UINT message, WPARAM wParam, LPARAM lParam)
{
    for (HWND w : Children(parent))
        if (IsWindow(w))
            SendMessageW(w, message, wParam, lParam);
}

void InvalidateChildWindows(HWND parent)
{
    for (HWND w : Children(parent))
        InvalidateRect(w, nullptr, TRUE);
}

bool SetWindowStyleBits(HWND hwnd, DWORD mask, DWORD bits) { return SetBits(hwnd, GWL_STYLE, mask, bits); }
bool SetWindowExStyleBits(HWND hwnd, DWORD mask, DWORD bits) { return SetBits(hwnd, GWL_EXSTYLE, mask, bits); }

void MakeFullScreen(HWND hwnd)
{
    if (!SetWindowStyleBits(hwnd, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0))
        return;
    SetMenu(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
}

void CenterWindowOver(HWND hwnd, HWND other)
{
    if (!IsWindow(hwnd))
        return;
    HWND reference = other ? other : GetParent(hwnd);
    if (!reference || !IsWindow(reference) || IsIconic(reference))
        reference = GetDesktopWindow();
    RECT ref{}, own{};
    GetWindowRect(reference, &ref);
    GetWindowRect(hwnd, &own);
    int width = own.right - own.left, height = own.bottom - own.top;
    int x = (ref.left + ref.right) / 2 - (width + 1) / 2;
    int y = (ref.top + ref.bottom) / 2 - (height + 1) / 2;
    x = std::max(0, std::min(x, GetSystemMetrics(SM_CXVIRTUALSCREEN) - width - 1));
    y = std::max(0, std::min(y, GetSystemMetrics(SM_CYVIRTUALSCREEN) - height - 1));
    // A child window is placed in its parent's client coordinates.
    POINT at{x, y};
    if ((GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) && GetParent(hwnd))
        ScreenToClient(GetParent(hwnd), &at);
    SetWindowPos(hwnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void NormalizeRect(RECT* out, int left, int top, int right, int bottom)
{
    if (!out)
        return;
    out->left = std::min(left, right);
    out->right = std::max(left, right);
    out->top = std::min(top, bottom);
    out->bottom = std::max(top, bottom);
}

void ClipRect(RECT* out, int left, int top, int right, int bottom, int minLeft, int minTop, int maxRight,
              int maxBottom)
{
    if (!out)
        return;
    NormalizeRect(out, left, top, right, bottom);
    out->left = std::clamp<LONG>(out->left, minLeft, std::max(minLeft, maxRight));
    out->right = std::clamp<LONG>(out->right, minLeft, std::max(minLeft, maxRight));
    out->top = std::clamp<LONG>(out->top, minTop, std::max(minTop, maxBottom));
    out->bottom = std::clamp<LONG>(out->bottom, minTop, std::max(minTop, maxBottom));
}

bool CopyTextToClipboard(LPCWSTR text)
{
    if (!text)
        return false;
    size_t bytes = (std::char_traits<char16_t>::length(text) + 1) * sizeof(WCHAR);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!block)
        return false;
    std::memcpy(GlobalLock(block), text, bytes);
    GlobalUnlock(block);
    if (!OpenClipboard(nullptr))
    {
        GlobalFree(block);
        return false;
    }
    EmptyClipboard();
    bool ok = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    if (!ok)
        GlobalFree(block);
    CloseClipboard();
    return ok;
}

void RemoveEmptyMenuSeparators(HMENU menu)
{
    auto isSeparator = [&](int i) {
        UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        return state != MENU_ITEM_NONE && (state & MF_SEPARATOR) && !(state & MF_POPUP);
    };
    for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i)
    {
        if (HMENU sub = GetSubMenu(menu, i))
        {
            RemoveEmptyMenuSeparators(sub);
            continue;
        }
        if (!isSeparator(i))
            continue;
        int count = GetMenuItemCount(menu);
        if (i == count - 1 || isSeparator(i + 1))
            DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
    }
    if (GetMenuItemCount(menu) > 0 && isSeparator(0))
        DeleteMenu(menu, 0, MF_BYPOSITION);
}
