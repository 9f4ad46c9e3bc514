// Monitors and display devices of the offscreen screen.

#include "Platform/windows/Monitor.h"

#include "Support.h"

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
