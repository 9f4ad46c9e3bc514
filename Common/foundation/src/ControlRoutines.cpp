// Routines on the common controls and the monitor a window is on.

#include "Common/foundation/WindowRoutines.h"

#include "Platform/windows/Input.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/Monitor.h"
#include "Platform/windows/Toolbar.h"
#include "Platform/windows/TreeView.h"

#include <algorithm>

namespace
{
// At most this many display devices of a monitor are looked at.
constexpr DWORD maxDisplayDevices = 100;

int FirstNumberIn(const WCHAR* text)
{
    const WCHAR* p = text;
    while (*p && (*p < u'0' || *p > u'9'))
        ++p;
    int number = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p)
        number = number * 10 + (*p - u'0');
    return number;
}
} // namespace

bool GetMonitorDeviceInfo(HWND hwnd, int* displayNumber, LPWSTR deviceName, int nameSize)
{
    HMONITOR monitor = MonitorFromWindow(hwnd ? hwnd : GetDesktopWindow(), MONITOR_DEFAULTTOPRIMARY);
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info))
        return false;
    DISPLAY_DEVICEW device{};
    for (DWORD i = 0; i < maxDisplayDevices; ++i)
    {
        DISPLAY_DEVICEW next{};
        next.cb = sizeof next;
        if (!EnumDisplayDevicesW(info.szDevice, i, &next, 0))
            break;
        device = next;
        if (device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)
            break;
    }
    if (displayNumber)
        *displayNumber = FirstNumberIn(info.szDevice);
    if (deviceName && nameSize > 0)
    {
        int n = 0;
        for (; n < nameSize - 1 && device.DeviceString[n]; ++n)
            deviceName[n] = device.DeviceString[n];
        deviceName[n] = 0;
    }
    return true;
}

void EnsureFocusedItemVisible(HWND listView)
{
    int focused = static_cast<int>(SendMessageW(listView, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    if (focused < 0)
        return;
    // The focused item first, so that it shows even when it lies above the
    // page; the item half a page on then brings what follows it into view.
    SendMessageW(listView, LVM_ENSUREVISIBLE, static_cast<WPARAM>(focused), FALSE);
    if ((static_cast<DWORD>(GetWindowLongW(listView, GWL_STYLE)) & LVS_TYPEMASK) == LVS_ICON)
        return;
    int perPage = static_cast<int>(SendMessageW(listView, LVM_GETCOUNTPERPAGE, 0, 0));
    int count = static_cast<int>(SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0));
    int target = std::min(focused + perPage / 2, count - 1);
    if (target > focused)
        SendMessageW(listView, LVM_ENSUREVISIBLE, static_cast<WPARAM>(target), FALSE);
}

void AddListViewExStyle(HWND listView, DWORD bits)
{
    // The whole style is written back with the bits added: a mask of the bits
    // alone would, for no bits, be the empty mask that changes every bit.
    auto style = static_cast<DWORD>(SendMessageW(listView, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    if ((style | bits) != style)
        SendMessageW(listView, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style | bits));
}

HTREEITEM GetTreeDropOrCaretItem(HWND treeView)
{
    auto drop = reinterpret_cast<HTREEITEM>(SendMessageW(treeView, TVM_GETNEXTITEM, TVGN_DROPHILITE, 0));
    if (drop)
        return drop;
    return reinterpret_cast<HTREEITEM>(SendMessageW(treeView, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

HTREEITEM GetNextTreeItem(HWND treeView, HTREEITEM item)
{
    auto next = [treeView](UINT code, HTREEITEM from) {
        return reinterpret_cast<HTREEITEM>(
            SendMessageW(treeView, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(from)));
    };
    if (!item)
        return nullptr;
    if (HTREEITEM child = next(TVGN_CHILD, item))
        return child;
    for (HTREEITEM at = item; at; at = next(TVGN_PARENT, at))
        if (HTREEITEM sibling = next(TVGN_NEXT, at))
            return sibling;
    return nullptr;
}

LPARAM GetTreeItemData(HTREEITEM item, HWND treeView)
{
    TVITEMW tvi{};
    tvi.mask = TVIF_HANDLE | TVIF_PARAM;
    tvi.hItem = item;
    if (!item || !SendMessageW(treeView, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tvi)))
        return 0;
    return tvi.lParam;
}

bool IsCursorOverToolbarButton(HWND toolbar, int command)
{
    RECT r{};
    if (!SendMessageW(toolbar, TB_GETRECT, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&r)))
        return false;
    POINT p{};
    if (!GetCursorPos(&p) || !ScreenToClient(toolbar, &p))
        return false;
    return PtInRect(&r, p) != FALSE;
}

void MoveCursorToToolbarButton(HWND toolbar, int command)
{
    RECT r{};
    if (!SendMessageW(toolbar, TB_GETRECT, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&r)))
        return;
    POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    if (ClientToScreen(toolbar, &centre))
        SetCursorPos(centre.x, centre.y);
}
