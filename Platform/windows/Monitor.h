// Monitors and display devices: which screen a window is on, its rectangle
// and work area, and the display devices behind it.
//
// A monitor is one of Qt's screens (the offscreen platform has one); the
// first is the primary monitor. Its device name is "\\.\DISPLAY<n>", n
// counting from 1. EnumDisplayDevicesW lists the adapters ("\\.\DISPLAY<n>")
// with a null device, and with an adapter's name the monitor attached to it
// ("\\.\DISPLAY<n>\Monitor0"), whose description is the screen's maker and
// model (its name, else "Screen <n>", when Qt knows neither).
//
//     MONITORINFOEXW mi{};
//     mi.cbSize = sizeof mi;
//     GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi);
#pragma once

#include "Platform/win32/Types.h"

#define MONITOR_DEFAULTTONULL 0x00000000
#define MONITOR_DEFAULTTOPRIMARY 0x00000001
#define MONITOR_DEFAULTTONEAREST 0x00000002

#define MONITORINFOF_PRIMARY 0x00000001

#define CCHDEVICENAME 32

struct MONITORINFO
{
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};
using LPMONITORINFO = MONITORINFO*;

struct MONITORINFOEXW : MONITORINFO
{
    WCHAR szDevice[CCHDEVICENAME];
};
using LPMONITORINFOEXW = MONITORINFOEXW*;

// The monitor that holds most of the window (or rectangle, or the point);
// for one on no monitor the flags choose null, the primary or the nearest.
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
// Fills a MONITORINFO, or a MONITORINFOEXW (by cbSize) with the device
// name too. FALSE for an unknown monitor or a wrong size.
BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info);

// Calls `proc` for each monitor (in Qt's order, the primary first) whose
// rectangle meets the clip rectangle (all of them without one), with the
// monitor, no DC, its rectangle and `data`; stops when it answers FALSE.
// A DC is not supported (FALSE).
using MONITORENUMPROC = BOOL (*)(HMONITOR monitor, HDC dc, LPRECT rect, LPARAM data);
BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC proc, LPARAM data);

#define DISPLAY_DEVICE_ATTACHED_TO_DESKTOP 0x00000001
#define DISPLAY_DEVICE_PRIMARY_DEVICE 0x00000004
#define DISPLAY_DEVICE_ACTIVE 0x00000001
#define DISPLAY_DEVICE_ATTACHED 0x00000002

struct DISPLAY_DEVICEW
{
    DWORD cb;
    WCHAR DeviceName[32];
    WCHAR DeviceString[128];
    DWORD StateFlags;
    WCHAR DeviceID[128];
    WCHAR DeviceKey[128];
};
using PDISPLAY_DEVICEW = DISPLAY_DEVICEW*;

// The device number `index` of the adapters (device null) or of the monitors
// of the adapter named by `device`. FALSE past the last one, for an unknown
// device or a wrong cb.
BOOL EnumDisplayDevicesW(LPCWSTR device, DWORD index, PDISPLAY_DEVICEW info, DWORD flags);
