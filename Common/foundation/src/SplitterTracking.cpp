#include "Common/foundation/SplitterTracking.h"

#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>

namespace
{
// The point of the drag in screen coordinates.
POINT dragPoint{};

struct Bar
{
    HWND hwnd;
    HDC dc;
    bool vertical;
    int thickness;
    RECT bounds; // the pointer stays inside, screen coordinates (right and bottom included)

    POINT Clamp(POINT p) const
    {
        p.x = std::clamp(p.x, bounds.left, std::max(bounds.left, bounds.right));
        p.y = std::clamp(p.y, bounds.top, std::max(bounds.top, bounds.bottom));
        return p;
    }
    // Inverts the band of the bar's thickness centred on the point; drawing
    // it twice leaves the window as it was.
    void Invert(POINT screen) const
    {
        POINT c = screen;
        ScreenToClient(hwnd, &c);
        RECT client{};
        GetClientRect(hwnd, &client);
        if (vertical)
            PatBlt(dc, c.x - thickness / 2, 0, thickness, client.bottom, PATINVERT);
        else
            PatBlt(dc, 0, c.y - thickness / 2, client.right, thickness, PATINVERT);
    }
};

bool IsMouseMessage(UINT m) { return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST; }
bool IsKeyMessage(UINT m) { return m >= WM_KEYFIRST && m <= WM_KEYLAST; }
} // namespace

int TrackSplitter(HWND hwnd, HWND splitter, int minOffset, int maxOffset, HCURSOR verticalCursor,
                  HCURSOR horizontalCursor)
{
    RECT sr{}, wr{};
    if (!IsWindow(hwnd) || !GetWindowRect(splitter, &sr) || !GetWindowRect(hwnd, &wr))
        return 0;
    Bar bar{};
    bar.hwnd = hwnd;
    bar.vertical = (sr.bottom - sr.top) > (sr.right - sr.left);
    bar.thickness = bar.vertical ? sr.right - sr.left : sr.bottom - sr.top;
    if (bar.vertical)
        bar.bounds = {wr.left + minOffset + bar.thickness, sr.top, wr.left + maxOffset, sr.bottom - 1};
    else
    {
        int top = wr.top + GetSystemMetrics(SM_CYSIZE) + GetSystemMetrics(SM_CYBORDER);
        bar.bounds = {sr.left, top + minOffset + bar.thickness, sr.right - 1, top + maxOffset};
    }

    LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    SetWindowLongW(hwnd, GWL_STYLE, style & ~static_cast<LONG>(WS_CLIPCHILDREN));
    SetCapture(hwnd);
    HCURSOR previousCursor = SetCursor(bar.vertical ? verticalCursor : horizontalCursor);
    bar.dc = GetDC(hwnd);

    GetCursorPos(&dragPoint);
    dragPoint = bar.Clamp(dragPoint);
    SetCursorPos(dragPoint.x, dragPoint.y);
    bar.Invert(dragPoint);

    auto moveTo = [&](POINT p) {
        p = bar.Clamp(p);
        if (p.x == dragPoint.x && p.y == dragPoint.y)
            return;
        bar.Invert(dragPoint);
        dragPoint = p;
        bar.Invert(dragPoint);
    };

    MSG msg{};
    bool tracking = true;
    while (tracking)
    {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0)
        {
            // Hand the quit on to the loop that owns it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got < 0)
            break;
        if (IsMouseMessage(msg.message))
        {
            POINT p{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
            ClientToScreen(msg.hwnd, &p);
            if (msg.message == WM_MOUSEMOVE)
                moveTo(p);
            else if (msg.message == WM_LBUTTONUP)
            {
                moveTo(p);
                tracking = false;
            }
        }
        else if (IsKeyMessage(msg.message))
        {
            if (msg.message != WM_KEYDOWN)
                continue;
            POINT p = dragPoint;
            switch (msg.wParam)
            {
            case VK_LEFT: p.x -= bar.thickness; break;
            case VK_RIGHT: p.x += bar.thickness; break;
            case VK_UP: p.y -= bar.thickness; break;
            case VK_DOWN: p.y += bar.thickness; break;
            case VK_RETURN: tracking = false; continue;
            default: continue;
            }
            moveTo(p);
            SetCursorPos(dragPoint.x, dragPoint.y);
        }
        else
        {
            DispatchMessageW(&msg);
            // Whoever takes the capture away ends the drag where it is.
            if (GetCapture() != hwnd || !IsWindow(hwnd))
                tracking = false;
        }
    }

    if (IsWindow(hwnd))
    {
        bar.Invert(dragPoint);
        if (GetCapture() == hwnd)
            ReleaseCapture();
        ReleaseDC(hwnd, bar.dc);
        SetWindowLongW(hwnd, GWL_STYLE, style);
    }
    SetCursor(previousCursor);
    POINT client = dragPoint;
    ScreenToClient(hwnd, &client);
    return bar.vertical ? client.x : client.y;
}
