// The edit mode's panes: the edit panel and the edit preview.
#include "Products/Lumio/viewer/EditPanes.h"

#include "Common/imaging/Draw.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"

#include <algorithm>

namespace viewer
{
// Created hidden and without a size. The pane that owns it shows it after creation and sizes it
// through OnPaneSize.
BOOL CEditPreviewBar::Create(HWND parent)
{
    return CreateEx(0, nullptr, u"name", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent, nullptr);
}

void CEditPreviewBar::SetPicture(CDIBPtr shown)
{
    // Stored even before the window exists, so the first paint finds it.
    picture = shown;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CEditPreviewBar::OnPaneSize(UINT type, int width, int height)
{
    (void)type;
    if (m_hWnd)
        ::MoveWindow(m_hWnd, 0, 0, std::max(width, 0), std::max(height, 0), TRUE);
}

LRESULT CEditPreviewBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    // Painting fills the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        HBRUSH back = CreateSolidBrush(GetSchemeColor<151>());
        ::FillRect(dc, &client, back);
        DeleteObject(back);
        // In a client area with no width or height the scale would be 0, and the size below would
        // still be forced to one pixel.
        if (!picture.IsNull() && client.right > 0 && client.bottom > 0)
        {
            // Fitted, never enlarged, centred.
            const double scale = std::min({1.0, double(client.right) / picture->GetWidth(),
                                           double(client.bottom) / picture->GetHeight()});
            // In a client area of 300 by 200, a picture of 1200 by 600 gets the scale 0.25 and
            // becomes 300 by 150, with 25 pixels free above and below.
            const int w = std::max(1, int(picture->GetWidth() * scale)), h = std::max(1, int(picture->GetHeight() * scale));
            const RECT box{(client.right - w) / 2, (client.bottom - h) / 2, (client.right - w) / 2 + w,
                           (client.bottom - h) / 2 + h};
            IP_StretchDrawDIB(picture, dc, box, COLORONCOLOR);
        }
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}
} // namespace viewer

CEditPanel::CEditPanel() = default;

CEditPanel::~CEditPanel()
{
    // The window goes while the dialog object and the brush it may be painted with still exist.
    if (dialog.m_hWnd)
        dialog.DestroyWindow();
    if (paneBrush)
        DeleteObject(paneBrush);
}

SIZE CEditPanel::GetPreferredSize()
{
    // Measured once and then kept. While either value is 0, as after a failed creation or before
    // the pane has a window, each call tries again.
    if (preferredWidth == 0 || preferredHeight == 0)
    {
        // Creating a dialog can move the focus, so it is noted here and given back below.
        HWND focus = ::GetFocus();
        // A child template needs a parent window here: the pane, the
        // template being invisible, so that nothing shows or moves.
        CDialog measure(CEditPanelDlg::IDD, nullptr);
        if (m_hWnd && measure.Create(CEditPanelDlg::IDD, this))
        {
            RECT box{};
            ::GetWindowRect(measure.m_hWnd, &box);
            preferredWidth = (box.right - box.left) + kExtraWidth;
            preferredHeight = box.bottom - box.top;
            ++measured;
            measure.DestroyWindow();
        }
        if (focus && IsWindow(focus))
            ::SetFocus(focus);
    }
    return SIZE{preferredWidth, preferredHeight};
}

LRESULT CEditPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    // The base must succeed before the dialog is created as its child, and -1 from either step
    // cancels the window. WS_CLIPCHILDREN keeps the pane's own erasing from painting over the
    // dialog.
    case WM_CREATE: {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        if (create)
            create->style |= WS_CLIPCHILDREN;
        ::SetWindowLongW(m_hWnd, GWL_STYLE, ::GetWindowLongW(m_hWnd, GWL_STYLE) | WS_CLIPCHILDREN);
        if (CLumioDockingControlBar::WindowProc(message, wParam, lParam) == -1)
            return -1;
        if (!dialog.Create(CEditPanelDlg::IDD, this))
            return -1;
        ::SetWindowPos(dialog.m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
        return 0;
    }
    case WM_SIZE: {
        // The base lays out the pane first; the dialog then covers the client area that results.
        const LRESULT result = CLumioDockingControlBar::WindowProc(message, wParam, lParam);
        if (dialog.m_hWnd)
        {
            RECT client{};
            ::GetClientRect(m_hWnd, &client);
            ::MoveWindow(dialog.m_hWnd, 0, 0, client.right, client.bottom, TRUE);
        }
        return result;
    }
    case WM_ERASEBKGND: {
        RECT box{};
        ::GetClipBox(reinterpret_cast<HDC>(wParam), &box);
        HBRUSH back = CreateSolidBrush(GetSchemeColor<125>());
        ::FillRect(reinterpret_cast<HDC>(wParam), &box, back);
        DeleteObject(back);
        return 1;
    }
    // The system goes on using the returned brush after this call, so it is kept in paneBrush and
    // not made anew for each message.
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        ::SetBkColor(dc, GetSchemeColor<125>());
        ::SetTextColor(dc, GetSchemeColor<123>());
        if (!paneBrush)
            paneBrush = CreateSolidBrush(GetSchemeColor<125>());
        return reinterpret_cast<LRESULT>(paneBrush);
    }
    case WM_SYSCOLORCHANGE: {
        const LRESULT result = CLumioDockingControlBar::WindowProc(message, wParam, lParam);
        // Dropping the brush makes the next colour request build one from the new scheme. The
        // redraw includes the children, which would otherwise keep the old colours.
        if (paneBrush)
        {
            DeleteObject(paneBrush);
            paneBrush = nullptr;
        }
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        return result;
    }
    case WM_CONTEXTMENU: return 0;
    default: return CLumioDockingControlBar::WindowProc(message, wParam, lParam);
    }
}

LRESULT CPreviewWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE: {
        const LRESULT result = CBCGPDockingControlBar::WindowProc(message, wParam, lParam);
        if (result == -1)
            return -1;
        // A bar that cannot be created does not stop the pane, since the bar's own methods test
        // its window handle before using it.
        if (bar.Create(m_hWnd))
            ::SetWindowPos(bar.m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
        return result;
    }
    case WM_SIZE: {
        const LRESULT result = CBCGPDockingControlBar::WindowProc(message, wParam, lParam);
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        bar.OnPaneSize(UINT(wParam), client.right, client.bottom);
        return result;
    }
    case WM_SHOWWINDOW: {
        const LRESULT result = CBCGPDockingControlBar::WindowProc(message, wParam, lParam);
        // The owner hears of both showing and hiding, after the base has handled the message.
        if (bar.HasOwner())
            bar.TellOwner(wParam != 0);
        // Sends the pane its present size again, so the bar fits even if the size did not change
        // while the pane was hidden.
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        ::SendMessageW(m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
        return result;
    }
    case WM_CONTEXTMENU: return 0;
    case WM_SYSCOLORCHANGE: {
        const LRESULT result = CBCGPDockingControlBar::WindowProc(message, wParam, lParam);
        // The system sends this message to top-level windows only, so a child learns of it when
        // its parent passes it on.
        if (bar.m_hWnd)
            ::SendMessageW(bar.m_hWnd, WM_SYSCOLORCHANGE, wParam, lParam);
        ::RedrawWindow(GetAncestor(m_hWnd, GA_ROOT), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        return result;
    }
    default: return CBCGPDockingControlBar::WindowProc(message, wParam, lParam);
    }
}
