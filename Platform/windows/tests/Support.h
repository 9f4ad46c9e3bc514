// Shared pieces of the window-system tests: a window class that records the
// messages it gets, and a scope that destroys what a test created.
#pragma once

#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace support
{
struct Logged
{
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Messages seen by RecordingProc, in order.
inline std::vector<Logged>& Log()
{
    static std::vector<Logged> log;
    return log;
}

// Per-window reactions a test installs: return true and set result to answer.
using Reaction = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)>;
inline std::vector<Reaction>& Reactions()
{
    static std::vector<Reaction> r;
    return r;
}

inline LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Log().push_back(Logged{hwnd, msg, wParam, lParam});
    for (auto& r : Reactions())
    {
        LRESULT result = 0;
        if (r && r(hwnd, msg, wParam, lParam, result))
            return result;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

inline const WCHAR* RecordingClass()
{
    static ATOM atom = [] {
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = RecordingProc;
        wc.cbWndExtra = 16;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(5 + 1)); // COLOR_WINDOW
        wc.lpszClassName = u"TestRecording";
        return RegisterClassW(&wc);
    }();
    (void)atom;
    return u"TestRecording";
}

inline std::vector<UINT> MessagesOf(HWND hwnd)
{
    std::vector<UINT> out;
    for (auto& l : Log())
        if (l.hwnd == hwnd)
            out.push_back(l.msg);
    return out;
}

inline int Count(HWND hwnd, UINT msg)
{
    int n = 0;
    for (auto& l : Log())
        n += l.hwnd == hwnd && l.msg == msg;
    return n;
}

// A 16 x 16 picture of one colour (a 24-bit DIB section; the caller deletes it).
inline HBITMAP SolidPicture(COLORREF colour)
{
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 16, -16, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            BYTE* p = static_cast<BYTE*>(bits) + y * 48 + x * 3;
            p[0] = GetBValue(colour);
            p[1] = GetGValue(colour);
            p[2] = GetRValue(colour);
        }
    return bmp;
}

// Base fixture: GUI up, log and reactions cleared, every window made by the test destroyed after it.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        Log().clear();
        Reactions().clear();
        RecordingClass();
    }
    void TearDown() override
    {
        // Reactions may refer to the test's locals, which are gone by now.
        Reactions().clear();
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (IsWindow(*it))
                DestroyWindow(*it);
        win::test::PumpUntilIdle();
        win::test::UseRealClock();
        Reactions().clear();
        if (GetCapture())
            ReleaseCapture();
    }
    // A shown top-level window for the controls under test: the standard
    // controls registered, the pointer moved out of its way.
    HWND MakeControlParent(int x, int y, int w, int h)
    {
        InitCommonControls();
        HWND hwnd = Make(WS_POPUP | WS_VISIBLE, x, y, w, h);
        win::test::MouseMove(POINT{0, 0});
        win::test::PumpUntilIdle();
        return hwnd;
    }
    // Hands each WM_NOTIFY that `to` receives to `react`, which answers
    // whether it took it (and then sets the result).
    static void OnNotify(HWND to, std::function<bool(NMHDR*, LRESULT&)> react)
    {
        Reactions().push_back([to, react](HWND h, UINT msg, WPARAM, LPARAM l, LRESULT& result) {
            return h == to && msg == WM_NOTIFY && react(reinterpret_cast<NMHDR*>(l), result);
        });
    }
    HWND Make(DWORD style, int x, int y, int w, int h, HWND parent = nullptr, int id = 0, DWORD exStyle = 0)
    {
        HWND hwnd = CreateWindowExW(exStyle, RecordingClass(), u"test", style, x, y, w, h, parent,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        if (hwnd)
            made.push_back(hwnd);
        return hwnd;
    }
    std::vector<HWND> made;
};
} // namespace support
