/*
 * Provides a vertically scrolling window whose children move with the scroll bar. The bar itself
 * holds the position: GetScrollPosition reads it back, and no copy is kept. Scroll bar and wheel
 * input is turned into a target for ScrollTo, while a resize goes through UpdateScrollRange, and
 * both shift the children by the distance the bar really moved. The window also paints its own
 * background and hands its child controls matching scheme colours through ctlBrush.
 */
#include "Products/Lumio/properties/ScrollingWnd.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/windows/Controls.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Scrolling.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Window.h"

// The window goes first, while this class's WindowProc can still answer the messages sent during
// destruction; ctlBrush must outlive the controls that paint with it.
CScrollingWnd::~CScrollingWnd()
{
    if (GetSafeHwnd())
        DestroyWindow();
    if (ctlBrush)
        DeleteObject(ctlBrush);
}

LPCWSTR CScrollingWnd::RegisterClass()
{
    WNDCLASSW wc{};
    if (!GetClassInfoW(AfxGetInstanceHandle(), kClassName, &wc))
    {
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = AfxGetInstanceHandle();
        // A system colour index plus one is the Windows convention for a class background given
        // without a real brush.
        wc.hbrBackground = HBRUSH(INT_PTR(COLOR_BTNFACE + 1));
        wc.lpszClassName = kClassName;
        RegisterClassW(&wc);
    }
    return kClassName;
}

BOOL CScrollingWnd::Create(CWnd* parent, const char16_t* name, DWORD style, UINT id)
{
    return CWnd::Create(RegisterClass(), name, style, RECT{0, 0, 0, 0}, parent, id, nullptr);
}

int CScrollingWnd::GetScrollPosition() const
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    GetScrollInfo(GetSafeHwnd(), SB_VERT, &info);
    return info.nPos;
}

// Fits the bar to contentHeight and the client height, and returns the position from before, since
// a larger page can make Windows pull the position back. With contentHeight 500 and a client
// height of 200 the position can reach 301; growing to 300 lowers that limit to 201.
int CScrollingWnd::UpdateScrollRange()
{
    RECT client{};
    GetClientRect(&client);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(GetSafeHwnd(), SB_VERT, &info);
    const int before = info.nPos;
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMin = 0;
    info.nMax = contentHeight;
    info.nPage = UINT(client.bottom - client.top);
    // Setting the range can show or hide the bar, which resizes the client area and sends WM_SIZE
    // from inside this call; the flag keeps WindowProc from re-entering here.
    updatingRange = 1;
    SetScrollInfo(GetSafeHwnd(), SB_VERT, &info, TRUE);
    updatingRange = 0;
    return before;
}

void CScrollingWnd::ScrollChildrenBy(int dy)
{
    if (dy != 0)
        ScrollWindowEx(GetSafeHwnd(), 0, dy, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE);
}

void CScrollingWnd::ScrollTo(int target)
{
    const int old = GetScrollPosition();
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    info.nPos = target;
    SetScrollInfo(GetSafeHwnd(), SB_VERT, &info, TRUE);
    // Read back because SetScrollInfo clamps the target to the range, so callers may pass one
    // beyond either end. Going from 40 to 60 gives a shift of -20: the children move up as the
    // position grows.
    const int now = GetScrollPosition();
    ScrollChildrenBy(old - now);
    Invalidate(TRUE);
}

LRESULT CScrollingWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE:
    {
        const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        if (updatingRange != 1)
        {
            const int old = UpdateScrollRange();
            const int now = GetScrollPosition();
            if (now != old)
                ScrollChildrenBy(old - now);
        }
        return r;
    }
    case WM_VSCROLL:
    {
        CWnd::WindowProc(message, wParam, lParam);
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        GetScrollInfo(GetSafeHwnd(), SB_VERT, &info);
        int target = info.nPos;
        // Codes not listed, such as SB_ENDSCROLL, keep the current position as target, so the
        // children don't move.
        switch (LOWORD(wParam))
        {
        case SB_LINEUP: target = info.nPos - kLineStep; break;
        case SB_LINEDOWN: target = info.nPos + kLineStep; break;
        case SB_PAGEUP: target = info.nPos - int(info.nPage); break;
        case SB_PAGEDOWN: target = info.nPos + int(info.nPage); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: target = short(HIWORD(wParam)); break;
        case SB_TOP: target = info.nMin; break;
        case SB_BOTTOM: target = info.nMax; break;
        default: break;
        }
        ScrollTo(target);
        return 0;
    }
    case WM_MOUSEWHEEL:
    {
        const short delta = GET_WHEEL_DELTA_WPARAM(wParam);
        const int now = GetScrollPosition();
        // Just the sign of the delta counts: each message moves one kWheelStep, however far the
        // wheel turned.
        if (delta != 0)
            ScrollTo(delta > 0 ? now - kWheelStep : now + kWheelStep);
        return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    {
        HDC dc = HDC(wParam);
        SetBkColor(dc, GetSchemeColor<103>());
        SetTextColor(dc, GetSchemeColor<104>());
        if (ctlBrush)
            DeleteObject(ctlBrush);
        // The control paints with the returned brush after this handler ends, so it stays in
        // ctlBrush until the next request or the destructor frees it.
        ctlBrush = CreateSolidBrush(GetSchemeColor<103>());
        return LRESULT(ctlBrush);
    }
    case WM_PAINT:
    {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(GetSafeHwnd(), &ps);
        RECT client{};
        GetClientRect(&client);
        HBRUSH fill = CreateSolidBrush(GetSchemeColor<103>());
        FillRect(dc, &client, fill);
        DeleteObject(fill);
        EndPaint(GetSafeHwnd(), &ps);
        return 0;
    }
    // WM_PAINT fills the whole client area, so erasing first would just add flicker.
    case WM_ERASEBKGND: return 1;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
