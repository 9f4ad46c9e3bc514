// A test window whose client area is red left of `split` and blue right of
// it, recording the rectangle of every paint: shared by the scrolling tests.
#pragma once

#include "Platform/windows/Gdi.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const COLORREF Red = RGB(220, 0, 0);
const COLORREF Blue = RGB(0, 0, 220);

// Client pixels left of `split` are red, the rest blue; each paint records
// the rectangle it was asked to paint.
int split = 50;
std::vector<RECT> painted;

LRESULT HalvesProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT)
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        painted.push_back(ps.rcPaint);
        RECT c;
        GetClientRect(hwnd, &c);
        HBRUSH red = CreateSolidBrush(Red), blue = CreateSolidBrush(Blue);
        RECT left{0, 0, split, c.bottom}, right{split, 0, c.right, c.bottom};
        FillRect(dc, &left, red);
        FillRect(dc, &right, blue);
        DeleteObject(red);
        DeleteObject(blue);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class HalvesWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        static ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = HalvesProc;
            wc.lpszClassName = u"LumioTestHalves";
            return RegisterClassW(&wc);
        }();
        ASSERT_NE(atom, 0);
        split = 50;
        hwnd = CreateWindowExW(0, u"LumioTestHalves", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, nullptr, nullptr,
                               nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        win::test::RenderWindow(hwnd);
        painted.clear();
    }
    void TearDown() override
    {
        DestroyWindow(hwnd);
        win::test::PumpUntilIdle();
    }
    HWND hwnd = nullptr;
};
} // namespace
