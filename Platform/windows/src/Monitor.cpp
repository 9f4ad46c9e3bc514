// Monitors from Qt's screens; without a GUI, the desktop's rectangle is the
// one monitor.

#include "Platform/windows/Monitor.h"

#include "Platform/windows/TestHarness.h"

#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Window.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// One monitor as it stood when Monitors() built the list. A record carries no id: its place in the
// list is its identity, and handles and DISPLAY numbers are that place plus one. Right and bottom
// edges lie one past the last pixel.
struct MonitorRecord
{
    RECT rect;
    RECT work;
    std::u16string description;
};

// Guards the map behind WorkOverrides(). It is held just while the map is read or changed, so no
// Qt call or enumeration callback runs under it.
std::mutex overrideLock;
// Keyed by zero-based monitor index. As a function's static, the map is built on first use, so it
// is ready even for a call made during static initialisation.
std::map<std::size_t, RECT>& WorkOverrides()
{
    static std::map<std::size_t, RECT> overrides;
    return overrides;
}

// Builds the list afresh on each call, so a changed set of screens shows at the next one. The
// result is never empty, which lets callers fall back on HandleOf(0) without a check.
std::vector<MonitorRecord> Monitors()
{
    std::vector<MonitorRecord> out;
    if (QGuiApplication::instance())
        for (QScreen* screen : QGuiApplication::screens())
        {
            QRect g = screen->geometry();
            QRect a = screen->availableGeometry();
            QString text = (screen->manufacturer() + u' ' + screen->model()).trimmed();
            if (text.isEmpty())
                text = screen->name();
            if (text.isEmpty()) // the offscreen platform names nothing
                text = QStringLiteral("Screen %1").arg(out.size() + 1);
            // The far edges come from left plus width because QRect::right() names the last pixel
            // inside: a screen at 1920 that is 1920 wide gives 3840 here, where right() would give
            // 3839.
            out.push_back(MonitorRecord{RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()},
                                        RECT{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()},
                                        text.toStdU16String()});
        }
    // Reached without a GUI application, and also when there is one that reports no screens.
    if (out.empty())
    {
        RECT desktop{};
        GetWindowRect(GetDesktopWindow(), &desktop);
        out.push_back(MonitorRecord{desktop, desktop, u"Display"});
    }
    {
        std::lock_guard<std::mutex> hold(overrideLock);
        // Applied last, so a set work area replaces what Qt reported. An index past the end is
        // passed over but stays in the map, and takes effect once the list is long enough.
        for (const auto& [index, work] : WorkOverrides())
            if (index < out.size())
                out[index].work = work;
    }
    // Qt lists the primary screen first.
    return out;
}

// The one added keeps the first monitor's handle from being null, which means no monitor. NumberOf
// turns a handle back into this number.
HMONITOR HandleOf(std::size_t index) { return reinterpret_cast<HMONITOR>(static_cast<UINT_PTR>(index + 1)); }

// Shared area in pixels. Rectangles that merely touch give 0. Both sides must be tested before
// multiplying, since two negative ones would make a positive area.
long long Overlap(const RECT& a, const RECT& b)
{
    long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
    long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// Squared gap between two rectangles, which orders distances as well as the true one. On an axis
// where they overlap the gap is 0: {10,1100,20,1110} against {0,0,1920,1080} has dx 0 and dy 20,
// so 400.
long long DistanceSquared(const RECT& a, const RECT& b)
{
    long long dx = std::max({0L, static_cast<long>(b.left - a.right), static_cast<long>(a.left - b.right)});
    long long dy = std::max({0L, static_cast<long>(b.top - a.bottom), static_cast<long>(a.top - b.bottom)});
    return dx * dx + dy * dy;
}

// Tries the largest overlap first, then the monitor holding the top left corner, and only then
// lets the flags decide.
HMONITOR FromRect(const RECT& r, DWORD flags)
{
    auto monitors = Monitors();
    std::size_t best = 0;
    long long most = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i)
    {
        long long o = Overlap(r, monitors[i].rect);
        // Being strict, this leaves a tie with the earlier monitor.
        if (o > most)
        {
            most = o;
            best = i;
        }
    }
    if (most > 0)
        return HandleOf(best);
    // An empty rectangle still lies on the monitor that contains its corner.
    for (std::size_t i = 0; i < monitors.size(); ++i)
    {
        const RECT& m = monitors[i].rect;
        // Leaving out the right and bottom edges gives a corner at x 1920 to the screen that
        // starts there, not to the one that ends there.
        if (r.left >= m.left && r.left < m.right && r.top >= m.top && r.top < m.bottom)
            return HandleOf(i);
    }
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        return HandleOf(0);
    if (flags == MONITOR_DEFAULTTONEAREST)
    {
        std::size_t nearest = 0;
        for (std::size_t i = 1; i < monitors.size(); ++i)
            if (DistanceSquared(r, monitors[i].rect) < DistanceSquared(r, monitors[nearest].rect))
                nearest = i;
        return HandleOf(nearest);
    }
    return nullptr;
}

// 1-based number of a monitor handle, 0 when it names none.
std::size_t NumberOf(HMONITOR monitor, std::size_t count)
{
    // A null handle becomes 0 and fails the lower bound. A handle kept from a longer list fails
    // the upper one.
    auto n = static_cast<std::size_t>(reinterpret_cast<UINT_PTR>(monitor));
    return n >= 1 && n <= count ? n : 0;
}

std::u16string AdapterName(std::size_t number)
{
    // Digits are plain ASCII, so widening them one by one gives correct UTF-16.
    std::string digits = std::to_string(number);
    return u"\\\\.\\DISPLAY" + std::u16string(digits.begin(), digits.end());
}

template <std::size_t N> void CopyText(WCHAR (&out)[N], const std::u16string& text)
{
    // Longer text is cut to leave room for the closing zero.
    std::size_t n = std::min(text.size(), N - 1);
    std::copy_n(text.begin(), n, out);
    out[n] = 0;
}
} // namespace

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags)
{
    if (!rect)
        return nullptr;
    return FromRect(*rect, flags);
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    // One pixel gives the point an area, so Overlap can find its monitor.
    return FromRect(RECT{point.x, point.y, point.x + 1, point.y + 1}, flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags)
{
    RECT r{};
    if (!hwnd || !GetWindowRect(hwnd, &r))
        return flags == MONITOR_DEFAULTTONULL ? nullptr : HandleOf(0);
    return FromRect(r, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info)
{
    // The size tells which of the two structures the caller passed, so it is checked before
    // anything is written, and it is what permits the cast further down.
    if (!info || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXW)))
        return FALSE;
    auto monitors = Monitors();
    std::size_t n = NumberOf(monitor, monitors.size());
    if (!n)
        return FALSE;
    const auto& m = monitors[n - 1];
    info->rcMonitor = m.rect;
    info->rcWork = m.work;
    info->dwFlags = n == 1 ? MONITORINFOF_PRIMARY : 0;
    if (info->cbSize == sizeof(MONITORINFOEXW))
        CopyText(static_cast<MONITORINFOEXW*>(info)->szDevice, AdapterName(n));
    return TRUE;
}

// The index counts from zero, and a null rectangle removes the override. The change shows at the
// next Monitors() call.
void win::test::SetMonitorWorkArea(int index, const RECT* work)
{
    std::lock_guard<std::mutex> hold(overrideLock);
    if (work)
        WorkOverrides()[static_cast<std::size_t>(index)] = *work;
    else
        WorkOverrides().erase(static_cast<std::size_t>(index));
}

BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC proc, LPARAM data)
{
    if (dc || !proc)
        return FALSE;
    const auto monitors = Monitors();
    for (std::size_t i = 0; i < monitors.size(); ++i)
    {
        // A copy, so a callback that writes to its rectangle leaves the list alone.
        RECT r = monitors[i].rect;
        if (clip && Overlap(r, *clip) == 0)
            continue;
        if (!proc(HandleOf(i), nullptr, &r, data))
            break;
    }
    return TRUE;
}

// Works on two levels: with no device name the index walks the adapters, and with an adapter's
// name index 0 is its one monitor. The answer is built in a local and copied out at the end, so a
// failed call leaves the caller's structure as it was.
BOOL EnumDisplayDevicesW(LPCWSTR device, DWORD index, PDISPLAY_DEVICEW info, DWORD)
{
    if (!info || info->cb != sizeof(DISPLAY_DEVICEW))
        return FALSE;
    auto monitors = Monitors();
    DISPLAY_DEVICEW out{};
    out.cb = sizeof out;
    if (!device || !*device)
    {
        // The adapters: one per screen, all on the desktop.
        if (index >= monitors.size())
            return FALSE;
        CopyText(out.DeviceName, AdapterName(index + 1));
        CopyText(out.DeviceString, u"Lumio display adapter");
        out.StateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | (index == 0 ? DISPLAY_DEVICE_PRIMARY_DEVICE : 0);
    }
    else
    {
        // The monitors of one adapter: each adapter drives its one screen.
        std::u16string name(device);
        // Counts from 1, so 0 is left to mean that no adapter has this name.
        std::size_t n = 0;
        for (std::size_t i = 1; i <= monitors.size(); ++i)
            if (name == AdapterName(i))
                n = i;
        if (!n || index != 0)
            return FALSE;
        CopyText(out.DeviceName, AdapterName(n) + u"\\Monitor0");
        CopyText(out.DeviceString, monitors[n - 1].description);
        out.StateFlags = DISPLAY_DEVICE_ACTIVE | DISPLAY_DEVICE_ATTACHED;
    }
    *info = out;
    return TRUE;
}
