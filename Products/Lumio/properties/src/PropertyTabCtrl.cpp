/*
 * Draws a strip of overlapping trapezoid tabs and tracks which one is current, as an index or -1
 * for none. Paint also does the layout: it measures labels and builds the regions that
 * OnLButtonDown tests, so a tab cannot be hit before it has been painted. Clicks, SelectAndNotify,
 * SelectNext and SelectPrevious tell the parent through TCN_SELCHANGE and repaint; SelectByValue
 * and RemoveAllTabs do neither. Tabs copy the height computed in WM_CREATE, so the window has to
 * be created before tabs are added.
 */
#include "Products/Lumio/properties/PropertyTabCtrl.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"

#include <stdexcept>

namespace
{
// A 1-pixel pen and a brush made for one paint and deleted after it.
struct PaintTools
{
    HBRUSH Brush(COLORREF colour)
    {
        HBRUSH b = CreateSolidBrush(colour);
        brushes.push_back(b);
        return b;
    }
    ~PaintTools()
    {
        for (HBRUSH b : brushes)
            DeleteObject(b);
    }
    std::vector<HBRUSH> brushes;
};

// Uses the screen DC, so no window is needed. The old font goes back before the DC is released.
int MeasureDefaultFontHeight()
{
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return metrics.tmHeight;
}
} // namespace

CPropertyTabCtrlBtn::CPropertyTabCtrlBtn(const CString& label, int value, int height)
    : label(label), value(value), height(height)
{
}

CPropertyTabCtrlBtn::~CPropertyTabCtrlBtn()
{
    if (region)
        DeleteObject(region);
}

// Replaces the region on every call and frees the previous one. The shape is wide at the top:
// height 16, left 0 and right 80 give a bottom edge from 8 to 72. The region's depth comes from
// height, not from b.
void CPropertyTabCtrlBtn::Layout(int l, int t, int r, int b)
{
    left = l, top = t, right = r, bottom = b;
    if (region)
        DeleteObject(region);
    const int h = height;
    const POINT outline[4] = {{left, top}, {left + h / 2, top + h}, {right - h / 2, top + h}, {right, top}};
    region = CreatePolygonRgn(outline, 4, WINDING);
}

// The window is destroyed here, while this class's WindowProc is still in force.
CPropertyTabCtrl::~CPropertyTabCtrl()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

// Registers the window class on first use; later controls find it already there. The window starts
// with zero size, so the owner must place it.
BOOL CPropertyTabCtrl::Create(CWnd* parent, UINT id)
{
    WNDCLASSW wc{};
    if (!GetClassInfoW(AfxGetInstanceHandle(), kClassName, &wc))
    {
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        RegisterClassW(&wc);
    }
    return CWnd::Create(kClassName, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, parent, id, nullptr);
}

// Returns the new number of tabs, not the index of the added one.
int CPropertyTabCtrl::AddTab(const CString& label, int value)
{
    tabs.push_back(std::make_unique<CPropertyTabCtrlBtn>(label, value, tabHeight));
    return int(tabs.size());
}

void CPropertyTabCtrl::RemoveAllTabs()
{
    tabs.clear();
    current = -1;
}

// The first tab with the value wins. An unknown value clears the selection.
BOOL CPropertyTabCtrl::SelectByValue(int value)
{
    for (size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i]->value == value)
        {
            current = int(i);
            return TRUE;
        }
    current = -1;
    return FALSE;
}

// Throws when there is no current tab, whereas GetSelectedLabel yields an empty string.
int CPropertyTabCtrl::GetSelectedValue() const
{
    if (current < 0 || size_t(current) >= tabs.size())
        throw std::out_of_range("no current tab");
    return tabs[size_t(current)]->value;
}

void CPropertyTabCtrl::GetSelectedLabel(CString& out) const
{
    out = (current >= 0 && size_t(current) < tabs.size()) ? tabs[size_t(current)]->label : CString();
}

// Gives the position from the last Paint. A bad index throws; a negative one turns into a huge
// size_t and fails the same check.
RECT CPropertyTabCtrl::GetTabRect(int index) const
{
    const CPropertyTabCtrlBtn& t = *tabs.at(size_t(index));
    return RECT{t.left, t.top, t.right, t.bottom};
}

// Sent synchronously, so callers set current first and the parent can query the new selection
// while handling it.
void CPropertyTabCtrl::NotifyParent()
{
    NMHDR header{};
    header.hwndFrom = GetSafeHwnd();
    header.idFrom = UINT_PTR(GetWindowLongPtrW(GetSafeHwnd(), GWL_ID));
    header.code = UINT(TCN_SELCHANGE);
    ::SendMessageW(::GetParent(GetSafeHwnd()), WM_NOTIFY, WPARAM(header.idFrom), LPARAM(&header));
}

// Unlike SelectByValue, an unknown value leaves the selection alone and sends nothing.
void CPropertyTabCtrl::SelectAndNotify(int value)
{
    for (size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i]->value == value)
        {
            current = int(i);
            NotifyParent();
            Invalidate();
            return;
        }
}

void CPropertyTabCtrl::SelectNext()
{
    if (tabs.empty())
        return;
    // Wraps from the last tab to the first; with no selection, -1 + 1 gives the first tab.
    current = (current + 1 >= int(tabs.size())) ? 0 : current + 1;
    NotifyParent();
    Invalidate();
}

void CPropertyTabCtrl::SelectPrevious()
{
    if (tabs.empty())
        return;
    // Both index 0 and -1 lead to the last tab.
    current = (current - 1 < 0) ? int(tabs.size()) - 1 : current - 1;
    NotifyParent();
    Invalidate();
}

// Needs a region, so Layout must have run. The top edge is left without an outline.
void CPropertyTabCtrl::DrawTab(HDC dc, CPropertyTabCtrlBtn& tab, bool isCurrent)
{
    PaintTools tools;
    FillRgn(dc, tab.region, tools.Brush(isCurrent ? GetSchemeColor<103>() : GetSchemeColor<112>()));
    HPEN pen = CreatePen(PS_SOLID, 1, GetSchemeColor<111>());
    HGDIOBJ oldPen = SelectObject(dc, pen);
    const int h = tab.height;
    MoveToEx(dc, tab.left, tab.top, nullptr);
    LineTo(dc, tab.left + h / 2, tab.top + h);
    LineTo(dc, tab.right - h / 2, tab.top + h);
    // LineTo omits its end point, so the line aims one pixel past the corner.
    LineTo(dc, tab.right + 1, tab.top - 1);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    // The current tab's label sits two pixels higher than the others.
    RECT text{tab.left, tab.top, tab.right, tab.top + h - (isCurrent ? 3 : 1)};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, isCurrent ? GetSchemeColor<114>() : GetSchemeColor<113>());
    DrawTextW(dc, tab.label.GetString(), -1, &text, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
}

void CPropertyTabCtrl::Paint()
{
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(GetSafeHwnd(), &ps);
    RECT client{};
    GetClientRect(&client);
    {
        PaintTools tools;
        FillRect(dc, &client, tools.Brush(GetSchemeColor<110>()));
    }
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    int x = 0;
    for (size_t i = 0; i < tabs.size(); ++i)
    {
        CPropertyTabCtrlBtn& tab = *tabs[i];
        // The width is measured once per tab, with the font selected above; -1 means not measured
        // yet.
        if (tab.textWidth == -1)
        {
            SIZE extent{};
            GetTextExtentPoint32W(dc, tab.label.GetString(), tab.label.GetLength(), &extent);
            tab.textWidth = extent.cx;
        }
        tab.Layout(x, client.top, x + tab.textWidth + tabHeight + 4, client.bottom);
        DrawTab(dc, tab, int(i) == current);
        // Advances by less than the tab's width, so neighbours overlap by half the height. With
        // height 16 and text width 50 the first tab spans 0 to 70 and the next starts at 62.
        x = x + tabHeight / 2 + tab.textWidth + 4;
    }
    // This line has to come before the final DrawTab, whose fill covers it along the top of the
    // current tab.
    HPEN pen = CreatePen(PS_SOLID, 1, GetSchemeColor<111>());
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, client.left, client.top, nullptr);
    LineTo(dc, client.right, client.top);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    // The current tab once more, over its neighbours.
    if (current >= 0 && size_t(current) < tabs.size() && tabs[size_t(current)]->region)
        DrawTab(dc, *tabs[size_t(current)], true);
    SelectObject(dc, oldFont);
    EndPaint(GetSafeHwnd(), &ps);
}

bool CPropertyTabCtrl::OnLButtonDown(POINT at)
{
    // Tested first because the current tab is painted on top, so a click in an overlap belongs to
    // it.
    if (current >= 0 && size_t(current) < tabs.size() && tabs[size_t(current)]->region &&
        PtInRegion(tabs[size_t(current)]->region, at.x, at.y))
        return true; // the current tab: nothing, not even the default
    for (size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i]->region && PtInRegion(tabs[i]->region, at.x, at.y))
        {
            current = int(i);
            NotifyParent();
            Invalidate();
            return true;
        }
    return false;
}

LRESULT CPropertyTabCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
    {
        const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        tabHeight = TabHeightFor(MeasureDefaultFontHeight());
        return r == -1 ? -1 : 0;
    }
    case WM_PAINT: Paint(); return 0;
    // Paint fills the whole client area, so erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
    {
        const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        Invalidate();
        return r;
    }
    case WM_LBUTTONDOWN:
        // The casts to short keep negative coordinates: 0xFFFF becomes -1, not 65535.
        if (OnLButtonDown(POINT{short(LOWORD(lParam)), short(HIWORD(lParam))}))
            return 0;
        break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
