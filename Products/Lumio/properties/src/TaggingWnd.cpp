/*
 * Draws a small check box with three states, clear, tagged and mixed, and toggles it on a left
 * click. The click changes state first and then sends the parent the registered
 * TaggingChangedMessage, which carries no data, so the parent has to look at the control for the
 * new value.
 */
#include "Products/Lumio/properties/TaggingWnd.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"

#include <algorithm>

CTaggingWnd::~CTaggingWnd()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

// Windows gives the same number for the same string throughout a session, so it is registered once
// and kept.
UINT CTaggingWnd::TaggingChangedMessage()
{
    static const UINT message = RegisterWindowMessageW(u"TAGGING_CHANGED");
    return message;
}

BOOL CTaggingWnd::Create(CWnd* parent, const RECT& rect, UINT id)
{
    return CWnd::Create(AfxRegisterWndClass(0, LoadCursorW(nullptr, IDC_ARROW)), u"Tagged", WS_CHILD | WS_VISIBLE,
                        rect, parent, id, nullptr);
}

void CTaggingWnd::Paint()
{
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(GetSafeHwnd(), &ps);
    RECT client{};
    GetClientRect(&client);
    HBRUSH back = CreateSolidBrush(background);
    FillRect(dc, &client, back);
    DeleteObject(back);
    // Leaves a pixel free on both sides and keeps the box square. In a 16 by 12 client area, if
    // kSize allows it, side is 10 and the box runs from 1 to 11.
    const int side = std::min<int>(kSize - 2, std::min(client.right, client.bottom) - 2);
    RECT box{1, 1, 1 + side, 1 + side};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &box, white);
    DeleteObject(white);
    HBRUSH edge = CreateSolidBrush(RGB(64, 64, 64));
    FrameRect(dc, &box, edge);
    DeleteObject(edge);
    if (state == kTagged)
    {
        HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, box.left + 3, box.top + side / 2, nullptr);
        LineTo(dc, box.left + side / 2 - 1, box.bottom - 4);
        LineTo(dc, box.right - 3, box.top + 3);
        // A pen still selected into a device context can't be deleted, so the old one goes back
        // first.
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    else if (state == kMixed)
    {
        RECT inner{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3};
        HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
        FillRect(dc, &inner, grey);
        DeleteObject(grey);
    }
    EndPaint(GetSafeHwnd(), &ps);
}

LRESULT CTaggingWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
        // Mixed turns to tagged like clear does; a click never leads back to mixed.
        state = state == kTagged ? kClear : kTagged;
        ::SendMessageW(::GetParent(GetSafeHwnd()), TaggingChangedMessage(), 0, 0);
        Invalidate();
        return 0;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
