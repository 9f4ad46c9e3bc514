#include "Common/foundation/WindowRoutines.h"

#include "Platform/windows/Clipboard.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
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

// ---- list boxes ------------------------------------------------------------------------

void InvalidateListBoxItem(HWND listBox, int item, BOOL erase)
{
    RECT r{};
    if (SendMessageW(listBox, LB_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r)) == LB_ERR)
        return;
    InvalidateRect(listBox, &r, erase);
}

void SelectListBoxCaretItem(HWND listBox)
{
    LRESULT caret = SendMessageW(listBox, LB_GETCARETINDEX, 0, 0);
    if (caret < 0)
        return;
    if (GetWindowLongW(listBox, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))
        SendMessageW(listBox, LB_SETSEL, TRUE, caret);
    else
        SendMessageW(listBox, LB_SETCURSEL, static_cast<WPARAM>(caret), 0);
}

int ListBoxItemFromCursor(HWND listBox)
{
    int count = static_cast<int>(SendMessageW(listBox, LB_GETCOUNT, 0, 0));
    if (count <= 0)
        return -1;
    POINT cursor{};
    GetCursorPos(&cursor);
    if (WindowFromPoint(cursor) != listBox)
        return -1;
    ScreenToClient(listBox, &cursor);
    int height = static_cast<int>(SendMessageW(listBox, LB_GETITEMHEIGHT, 0, 0));
    if (height <= 0)
        return -1;
    int top = static_cast<int>(SendMessageW(listBox, LB_GETTOPINDEX, 0, 0));
    int index = top + cursor.y / height;
    if (GetWindowLongW(listBox, GWL_STYLE) & LBS_MULTICOLUMN)
    {
        RECT client{}, first{};
        GetClientRect(listBox, &client);
        SendMessageW(listBox, LB_GETITEMRECT, static_cast<WPARAM>(top), reinterpret_cast<LPARAM>(&first));
        int perColumn = std::max(1, static_cast<int>(client.bottom) / height);
        int width = std::max(1, static_cast<int>(first.right - first.left));
        index = top + (cursor.x / width) * perColumn + cursor.y / height;
    }
    return index < count ? index : -1;
}

// ---- folders ---------------------------------------------------------------------------

bool BrowseForFolderPath(HWND owner, LPWSTR path, LPCWSTR title, bool newFolderButton)
{
    if (!path)
        return false;
    std::error_code ec;
    std::u16string given(path);
    std::filesystem::path start = given.empty() ? std::filesystem::current_path(ec)
                                                : std::filesystem::absolute(std::filesystem::path(given), ec);
    start = start.lexically_normal();
    while (!start.empty() && !std::filesystem::is_directory(start, ec) && start.has_parent_path() &&
           start.parent_path() != start)
        start = start.parent_path();
    std::u16string folder = start.u16string();
    while (folder.size() > 1 && (folder.back() == u'/' || folder.back() == u'\\'))
        folder.pop_back();
    if (folder.size() >= MAX_PATH)
        return false;
    WCHAR buffer[MAX_PATH];
    std::copy(folder.begin(), folder.end(), buffer);
    buffer[folder.size()] = 0;
    UINT flags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | (newFolderButton ? 0u : BIF_NONEWFOLDERBUTTON);
    if (!win::BrowseForFolderPathW(owner, title, flags, buffer))
        return false;
    std::u16string chosen(buffer);
    std::copy(chosen.begin(), chosen.end(), path);
    path[chosen.size()] = 0;
    return true;
}

void DrawTrackerLines(int thickness, const RECT* rect, HDC dc, POINT point, bool vertical)
{
    if (!rect || !dc || thickness <= 0)
        return;
    PatBlt(dc, rect->left, point.y - thickness / 2, rect->right - rect->left, thickness, PATINVERT);
    if (vertical)
        PatBlt(dc, point.x - thickness / 2, rect->top, thickness, rect->bottom - rect->top, PATINVERT);
}
