// Monitors and display devices of the offscreen screen.

#include "Platform/windows/Monitor.h"

#include "Support.h"

namespace monitor_test {

using namespace support;
using namespace win::test;

namespace
{
class Monitors : public WindowTest
{
};

TEST_F(Monitors, putAWindowOnTheScreenThatHoldsIt)
{
    HWND hwnd = Make(WS_POPUP | WS_VISIBLE, 100, 100, 200, 100);
    HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONULL);
    ASSERT_NE(monitor, nullptr);
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(monitor, &info));
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    EXPECT_TRUE(EqualRect(&info.rcMonitor, &desktop));
    EXPECT_EQ(info.dwFlags, static_cast<DWORD>(MONITORINFOF_PRIMARY));
    EXPECT_EQ(std::u16string(info.szDevice), u"\\\\.\\DISPLAY1");
    // The short form has no device name and is accepted too; other sizes are not.
    MONITORINFO plain{};
    plain.cbSize = sizeof plain;
    EXPECT_TRUE(GetMonitorInfoW(monitor, &plain));
    plain.cbSize = 3;
    EXPECT_FALSE(GetMonitorInfoW(monitor, &plain));
    EXPECT_FALSE(GetMonitorInfoW(nullptr, &info));
    EXPECT_FALSE(GetMonitorInfoW(reinterpret_cast<HMONITOR>(static_cast<UINT_PTR>(77)), &info));
}

TEST_F(Monitors, answerForAWindowOnNoScreenAsTheFlagsSay)
{
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    HWND away = Make(WS_POPUP, desktop.right + 500, desktop.bottom + 500, 50, 50);
    EXPECT_EQ(MonitorFromWindow(away, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_NE(MonitorFromWindow(away, MONITOR_DEFAULTTOPRIMARY), nullptr);
    EXPECT_EQ(MonitorFromWindow(away, MONITOR_DEFAULTTONEAREST), MonitorFromWindow(away, MONITOR_DEFAULTTOPRIMARY));
    EXPECT_EQ(MonitorFromPoint(POINT{-5000, -5000}, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_NE(MonitorFromPoint(POINT{1, 1}, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromWindow(nullptr, MONITOR_DEFAULTTONULL), nullptr);
}

TEST_F(Monitors, listTheAdaptersAndTheMonitorOfEach)
{
    DISPLAY_DEVICEW adapter{};
    adapter.cb = sizeof adapter;
    ASSERT_TRUE(EnumDisplayDevicesW(nullptr, 0, &adapter, 0));
    EXPECT_EQ(std::u16string(adapter.DeviceName), u"\\\\.\\DISPLAY1");
    EXPECT_TRUE(adapter.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE);
    EXPECT_TRUE(adapter.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP);
    DISPLAY_DEVICEW monitor{};
    monitor.cb = sizeof monitor;
    ASSERT_TRUE(EnumDisplayDevicesW(adapter.DeviceName, 0, &monitor, 0));
    EXPECT_EQ(std::u16string(monitor.DeviceName), u"\\\\.\\DISPLAY1\\Monitor0");
    EXPECT_NE(monitor.DeviceString[0], 0);
    EXPECT_FALSE(EnumDisplayDevicesW(adapter.DeviceName, 1, &monitor, 0));
    EXPECT_FALSE(EnumDisplayDevicesW(u"\\\\.\\DISPLAY9", 0, &monitor, 0));
    DISPLAY_DEVICEW wrong{};
    wrong.cb = 4;
    EXPECT_FALSE(EnumDisplayDevicesW(nullptr, 0, &wrong, 0));
    EXPECT_FALSE(EnumDisplayDevicesW(nullptr, 0, nullptr, 0));
}
} // namespace

namespace
{
struct Listed
{
    std::vector<HMONITOR> monitors;
    std::vector<RECT> rects;
    int stopAfter = 100;
};

BOOL CollectMonitor(HMONITOR monitor, HDC, LPRECT rect, LPARAM data)
{
    auto* listed = reinterpret_cast<Listed*>(data);
    listed->monitors.push_back(monitor);
    listed->rects.push_back(*rect);
    return static_cast<int>(listed->monitors.size()) < listed->stopAfter;
}
} // namespace

TEST_F(Monitors, enumerationListsEachScreenWithItsRectangleAndHonoursTheClipAndTheStop)
{
    Listed all;
    ASSERT_TRUE(EnumDisplayMonitors(nullptr, nullptr, &CollectMonitor, reinterpret_cast<LPARAM>(&all)));
    ASSERT_FALSE(all.monitors.empty());
    for (std::size_t i = 0; i < all.monitors.size(); ++i)
    {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetMonitorInfoW(all.monitors[i], &info));
        EXPECT_TRUE(EqualRect(&info.rcMonitor, &all.rects[i]));
        EXPECT_EQ((info.dwFlags & MONITORINFOF_PRIMARY) != 0, i == 0);
    }

    // A clip rectangle on no screen lists nothing; one on the first lists it.
    Listed none;
    const RECT far{-100000, -100000, -99990, -99990};
    ASSERT_TRUE(EnumDisplayMonitors(nullptr, &far, &CollectMonitor, reinterpret_cast<LPARAM>(&none)));
    EXPECT_TRUE(none.monitors.empty());
    Listed first;
    const RECT corner{all.rects[0].left, all.rects[0].top, all.rects[0].left + 5, all.rects[0].top + 5};
    ASSERT_TRUE(EnumDisplayMonitors(nullptr, &corner, &CollectMonitor, reinterpret_cast<LPARAM>(&first)));
    ASSERT_FALSE(first.monitors.empty());
    EXPECT_EQ(first.monitors[0], all.monitors[0]);

    // FALSE from the callback stops the walk.
    Listed one;
    one.stopAfter = 1;
    ASSERT_TRUE(EnumDisplayMonitors(nullptr, nullptr, &CollectMonitor, reinterpret_cast<LPARAM>(&one)));
    EXPECT_EQ(one.monitors.size(), 1u);
    EXPECT_FALSE(EnumDisplayMonitors(nullptr, nullptr, nullptr, 0));
}

TEST_F(Monitors, aTestSetsTheWorkAreaOfAMonitorAndTakesItBack)
{
    const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO before{};
    before.cbSize = sizeof before;
    ASSERT_TRUE(GetMonitorInfoW(primary, &before));
    RECT panel = before.rcMonitor;
    panel.bottom -= 40;
    win::test::SetMonitorWorkArea(0, &panel);
    MONITORINFO with{};
    with.cbSize = sizeof with;
    ASSERT_TRUE(GetMonitorInfoW(primary, &with));
    EXPECT_TRUE(EqualRect(&with.rcWork, &panel));
    EXPECT_TRUE(EqualRect(&with.rcMonitor, &before.rcMonitor));
    win::test::SetMonitorWorkArea(0, nullptr);
    ASSERT_TRUE(GetMonitorInfoW(primary, &with));
    EXPECT_TRUE(EqualRect(&with.rcWork, &before.rcWork));
}

} // namespace monitor_test
