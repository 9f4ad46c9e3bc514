/*
 * Draws and runs the narrow strips along a dock site's edges on which auto-hidden panes wait, one
 * button to a pane. ForEdge finds or makes the strip of an edge, and AddPane and RemovePane keep
 * its pane list. Painting and clicking both go through GetButtonRect, so a button's index is its
 * pane's index in that list. A click slides the pane out or back. The strip lives as long as its
 * window: losing its last pane destroys both, so a pointer to it must not be kept past RemovePane.
 */
#include "Platform/dock/AutoHideBar.h"

#include "Platform/dock/DockingControlBar.h"
#include "Platform/dock/VisualManager.h"
#include "Platform/mfc/Dc.h"
#include "Platform/windows/Gdi.h"
#include "Platform/mfc/GdiObject.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <string>

namespace
{
constexpr LONG kDownward = 2700; // tenths of a degree: text running down a side strip
} // namespace

// Searches the site's direct child windows, so the window tree itself is the record of which
// strips exist. Answers null for a null site or when the window cannot be made. The caller does
// not own the strip, which deletes itself in PostNcDestroy.
CBCGPAutoHideToolBar* CBCGPAutoHideToolBar::ForEdge(HWND site, int edge)
{
    if (!site)
        return nullptr;
    for (HWND child = ::GetWindow(site, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (auto* bar = dynamic_cast<CBCGPAutoHideToolBar*>(CWnd::FromHandlePermanent(child)); bar && bar->m_edge == edge)
            return bar;
    auto* bar = new CBCGPAutoHideToolBar;
    bar->m_edge = edge;
    if (!bar->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, kThickness, kThickness), CWnd::FromHandle(site), 0))
    {
        delete bar;
        return nullptr;
    }
    CBCGPVisualManager::AddKitWindow(bar->m_hWnd);
    bar->Reposition();
    return bar;
}

// A null pane or one already listed adds no button, but the strip is still fitted to its edge and
// repainted.
void CBCGPAutoHideToolBar::AddPane(CBCGPDockingControlBar* pane)
{
    if (pane && std::find(m_panes.begin(), m_panes.end(), pane) == m_panes.end())
        m_panes.push_back(pane);
    Reposition();
    Invalidate();
}

// When the list runs empty the strip goes, and the object with it, so nothing may touch a member
// after DestroyWindow. The list is already empty by then, so WM_DESTROY does not call the removed
// pane back.
void CBCGPAutoHideToolBar::RemovePane(CBCGPDockingControlBar* pane)
{
    m_panes.erase(std::remove(m_panes.begin(), m_panes.end(), pane), m_panes.end());
    if (m_panes.empty())
    {
        DestroyWindow(); // deletes the strip
        return;
    }
    Invalidate();
}

CBCGPDockingControlBar* CBCGPAutoHideToolBar::GetPane(int index) const
{
    return index >= 0 && index < GetButtonCount() ? m_panes[static_cast<size_t>(index)] : nullptr;
}

// In client coordinates, the buttons lying end to end: index 2 runs from 2 to 3 times
// kButtonLength. An index out of range gives an empty rectangle.
CRect CBCGPAutoHideToolBar::GetButtonRect(int index) const
{
    if (index < 0 || index >= GetButtonCount())
        return CRect();
    const bool vertical = m_edge == CBCGPDockingControlBar::kEdgeLeft || m_edge == CBCGPDockingControlBar::kEdgeRight;
    return vertical ? CRect(0, index * kButtonLength, kThickness, (index + 1) * kButtonLength)
                    : CRect(index * kButtonLength, 0, (index + 1) * kButtonLength, kThickness);
}

// Takes the whole length of the edge without regard to strips on other edges; AdjustDockingLayout
// is what cuts them off the room one after another. HWND_TOP keeps the strip above its sibling
// windows.
void CBCGPAutoHideToolBar::Reposition()
{
    HWND site = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (!site)
        return;
    RECT r{};
    ::GetClientRect(site, &r);
    switch (m_edge)
    {
    case CBCGPDockingControlBar::kEdgeLeft: r.right = r.left + kThickness; break;
    case CBCGPDockingControlBar::kEdgeRight: r.left = r.right - kThickness; break;
    case CBCGPDockingControlBar::kEdgeTop: r.bottom = r.top + kThickness; break;
    default: r.top = r.bottom - kThickness; break;
    }
    ::SetWindowPos(m_hWnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE);
}

void CBCGPAutoHideToolBar::Paint()
{
    CPaintDC dc(this);
    HDC hdc = dc.GetSafeHdc();
    {
        CRect client;
        GetClientRect(&client);
        CBCGPVisualManager* manager = CBCGPVisualManager::GetInstance();
        manager->OnFillBarBackground(&dc, this, client, client);
        dc.SetBkMode(TRANSPARENT);
        HGDIOBJ font = ::SelectObject(hdc, ::GetStockObject(DEFAULT_GUI_FONT));
        const bool vertical = m_edge == CBCGPDockingControlBar::kEdgeLeft || m_edge == CBCGPDockingControlBar::kEdgeRight;
        LOGFONTW turned{};
        ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof turned, &turned);
        // Both angles get the same value because GDI's default graphics mode does not turn the
        // letters apart from their line. 2700 is 270 degrees counter-clockwise, which points the
        // line downward.
        turned.lfEscapement = turned.lfOrientation = kDownward;
        HFONT downFont = vertical ? ::CreateFontIndirectW(&turned) : nullptr;
        for (int i = 0; i < GetButtonCount(); ++i)
        {
            CRect button = GetButtonRect(i);
            button.DeflateRect(1, 1);
            CBrush frame(GetSysColor(COLOR_3DSHADOW));
            dc.FrameRect(&button, &frame);
            WCHAR title[128] = {};
            ::GetWindowTextW(m_panes[static_cast<size_t>(i)]->m_hWnd, title, 128);
            dc.SetTextColor(manager->GetAutoHideButtonTextColor(m_panes[static_cast<size_t>(i)]));
            // Turned this way, the top of the letters faces right, so the text starts near the
            // button's right side and its height extends to the left.
            if (vertical)
            {
                // Down the strip, read with the head turned right.
                ::SelectObject(hdc, downFont);
                ::TextOutW(hdc, button.right - 4, button.top + 4, title, static_cast<int>(std::char_traits<WCHAR>::length(title)));
                ::SelectObject(hdc, ::GetStockObject(DEFAULT_GUI_FONT));
            }
            else
            {
                CRect text = button;
                text.DeflateRect(3, 1);
                dc.DrawText(title, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
            }
        }
        ::SelectObject(hdc, font);
        if (downFont)
            ::DeleteObject(downFont);
    }
}

LRESULT CBCGPAutoHideToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT:
        Paint();
        return 0;
    // Paint fills the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: // a second click soon after the first
    {
        // The casts through short keep the sign of coordinates, which LOWORD and HIWORD alone
        // would lose.
        const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        for (int i = 0; i < GetButtonCount(); ++i)
            if (GetButtonRect(i).PtInRect(at))
            {
                CBCGPDockingControlBar* pane = m_panes[static_cast<size_t>(i)];
                pane->Slide(!pane->IsSlidOut());
                return 0;
            }
        return 0;
    }
    // The window handle is still valid here, as RemoveKitWindow needs. Each pane still listed
    // drops its pointer to this strip before the object is deleted.
    case WM_DESTROY:
        CBCGPVisualManager::RemoveKitWindow(m_hWnd);
        // The panes lose their strip (the site goes, or the last one left).
        for (CBCGPDockingControlBar* pane : m_panes)
            pane->ForgetAutoHideBar(this);
        m_panes.clear();
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CBCGPAutoHideToolBar::PostNcDestroy() { delete this; }
