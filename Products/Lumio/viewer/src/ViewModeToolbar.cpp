// The viewer's bottom bar: its two tool bars and the zoom slider, laid out
// right to left, their commands and keys handed to the viewer.
#include "Products/Lumio/viewer/ViewModeToolbar.h"

#include "Common/ui/ColorScheme.h"
#include "Common/ui/DrawingRoutines.h"
#include "Common/ui/ZoomSlider.h"
#include "Platform/dock/VisualManager.h"
#include "Platform/mfc/Dc.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Toolbar.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/LumioToolBar.h"

#include <algorithm>
#include <cmath>

CViewModeToolbar::CViewModeToolbar() = default;

CViewModeToolbar::~CViewModeToolbar()
{
    if (controlBrush)
        DeleteObject(controlBrush);
}

// Gives 0 at the first piece that can't be made, leaving the later ones null, which is why the
// other methods test their pointers and windows before use.
int CViewModeToolbar::CreateContents()
{
    first = std::make_unique<CLumioToolBar>();
    if (!first->Create(this, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM, kFirstToolbarId) ||
        !first->LoadToolBar(kFirstToolbar, kFirstToolbarImages))
        return 0;
    first->SetDefaultButtons();
    SetWindowTextW(first->m_hWnd, LoadAppString(kTextName).GetString());
    second = std::make_unique<CLumioToolBar>();
    if (!second->Create(this, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM, kSecondToolbarId) ||
        !second->LoadToolBar(kSecondToolbar, kSecondToolbarImages))
        return 0;
    second->SetDefaultButtons();
    slider = std::make_unique<CZoomSlider>();
    slider->EnableZoomCombo(FALSE);
    slider->SetLogarithmic(TRUE);
    slider->SetRange(kLeastZoom, kMostZoom, kStartZoom);
    // This rectangle is only a start; LayOut moves the slider at the first WM_SIZE that finds all
    // the pieces.
    if (!slider->Create(this, RECT{400, 0, 400 + kSliderWidth, 30}, kSliderId))
        return 0;
    SetWindowTextW(slider->m_hWnd, u"ThumbSizeCtrl");
    // The starting value counts as already reported, so the viewer hears nothing until the slider
    // leaves it.
    lastReported = slider->GetZoom();
    return 1;
}

// The tallest piece plus 4 pixels. LayOut centres the pieces, so with a tallest one of 26 the bar
// is 30 high and 2 pixels stay free above and below it. Missing or empty tool bars count for
// nothing.
int CViewModeToolbar::GetBarHeight() const
{
    int height = 0;
    for (const CLumioToolBar* bar : {first.get(), second.get()})
        if (bar && bar->m_hWnd && bar->GetCount() > 0)
        {
            RECT r{};
            bar->GetItemRect(0, &r);
            height = std::max<int>(height, r.bottom - r.top);
        }
    if (slider && slider->m_hWnd)
        height = std::max<int>(height, slider->GetIdealSize().cy);
    return height + 4;
}

namespace view_mode_toolbar
{
// The width of a tool bar's buttons, its last one's right edge.
int ButtonsWidth(const CLumioToolBar* bar)
{
    if (!bar || !bar->m_hWnd || bar->GetCount() == 0)
        return 0;
    RECT r{};
    bar->GetItemRect(bar->GetCount() - 1, &r);
    return r.right;
}
// The first button stands for the whole bar's height; an empty or missing bar gives 0.
int ButtonsHeight(const CLumioToolBar* bar)
{
    if (!bar || !bar->m_hWnd || bar->GetCount() == 0)
        return 0;
    RECT r{};
    bar->GetItemRect(0, &r);
    return r.bottom - r.top;
}
} // namespace view_mode_toolbar

void CViewModeToolbar::LayOut(int cx, int cy)
{
    using namespace view_mode_toolbar;
    if (!first || !second || !slider || !first->m_hWnd)
        return;
    const int secondWidth = ButtonsWidth(second.get());
    const int sliderHeight = std::min<int>(cy, slider->GetIdealSize().cy);
    const int firstHeight = ButtonsHeight(first.get()), secondHeight = ButtonsHeight(second.get());
    // Right to left: the second tool bar, the slider, then the first tool bar at the left.
    int right = cx;
    ::MoveWindow(second->m_hWnd, right - secondWidth, (cy - secondHeight) / 2, secondWidth, secondHeight, TRUE);
    right -= secondWidth;
    ::MoveWindow(slider->m_hWnd, right - kSliderWidth, (cy - sliderHeight) / 2, kSliderWidth, sliderHeight, TRUE);
    // The first bar gives way when room is short: it gets what the other two leave, less a gap of
    // 16 pixels, and at worst a width of 0. With cx 600 and a second bar of 100, that is 484 less
    // kSliderWidth.
    const int firstWidth = std::min(ButtonsWidth(first.get()), std::max(0, cx - kSliderWidth - secondWidth - 16));
    ::MoveWindow(first->m_hWnd, 0, (cy - firstHeight) / 2, firstWidth, firstHeight, TRUE);
}

// Takes a factor, not a percentage: 1.5 becomes 150, and 0.338 is rounded to 34 before the clamp.
// A factor of zero or less is ignored.
void CViewModeToolbar::SetSliderZoom(double factor)
{
    if (!slider || !slider->m_hWnd || factor <= 0)
        return;
    const int percent = std::clamp(int(factor * 100.0 + 0.5), kLeastZoom, kMostZoom);
    // The slider is logarithmic, so a position is not a percentage and has to be converted before
    // the two are compared.
    const int position = slider->PositionFromZoom(percent);
    if (position == slider->GetPos())
        return;
    slider->SetPos(position);
    // Read back from the slider, as its position may stand for a slightly different zoom than the
    // one asked for. OnSliderMoved then takes the value as known and doesn't send the viewer's own
    // zoom back to it.
    lastReported = slider->GetZoom();
}

int CViewModeToolbar::GetSliderZoom() const { return slider ? slider->GetZoom() : 0; }

void CViewModeToolbar::OnSliderMoved()
{
    const int zoom = slider ? slider->GetZoom() : -1;
    // A move that ends on the value last sent tells nothing.
    if (zoom < 0 || zoom == lastReported)
        return;
    // Noted before sending: SendMessageW returns only when the viewer has finished, and a
    // SetSliderZoom call made meanwhile would have its newer value overwritten if this came after.
    lastReported = zoom;
    if (viewerWindow)
        SendMessageW(viewerWindow, kZoomRequest, WPARAM(zoom), 0);
}

// Looks in the first tool bar, then the second, and stops at the first match. The rectangle is in
// the client coordinates of the tool bar handed back, not of this bar. Either pointer may be null,
// and both targets stay untouched when the result is false.
bool CViewModeToolbar::FindCommandButton(UINT command, HWND* toolbar, RECT* rect) const
{
    for (const CLumioToolBar* bar : {first.get(), second.get()})
    {
        if (!bar || !bar->m_hWnd)
            continue;
        const int index = bar->CommandToIndex(command);
        if (index < 0)
            continue;
        if (toolbar)
            *toolbar = bar->m_hWnd;
        if (rect)
            bar->GetItemRect(index, rect);
        return true;
    }
    return false;
}

// Unlike FindCommandButton this goes through both bars, so a command present in each is kept
// alike. A button is touched only where its state differs, so repeated calls with the same state
// change nothing.
void CViewModeToolbar::SetButtonState(UINT command, bool enabled, bool checked)
{
    for (CLumioToolBar* bar : {first.get(), second.get()})
        if (bar && bar->m_hWnd && bar->CommandToIndex(command) >= 0)
        {
            if (bar->IsButtonEnabled(int(command)) != (enabled ? TRUE : FALSE))
                bar->EnableButton(int(command), enabled);
            if (bar->IsButtonChecked(int(command)) != (checked ? TRUE : FALSE))
                bar->CheckButton(int(command), checked);
        }
}

// Separators have the id 0 and are left out. The order is that of the buttons, first bar before
// second, and a command on both bars appears twice.
std::vector<UINT> CViewModeToolbar::GetCommands() const
{
    std::vector<UINT> commands;
    for (const CLumioToolBar* bar : {first.get(), second.get()})
        if (bar)
            for (int i = 0; i < bar->GetCount(); ++i)
                if (const CBCGPToolbarButton* button = bar->GetButton(i); button && button->m_nID != 0)
                    commands.push_back(button->m_nID);
    return commands;
}

bool CViewModeToolbar::SliderHasFocus() const
{
    const HWND focus = ::GetFocus();
    // The focus may also sit in a window inside the slider, which counts as the slider's.
    return slider && slider->m_hWnd && focus && (focus == slider->m_hWnd || ::IsChild(slider->m_hWnd, focus));
}

LRESULT CViewModeToolbar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE: {
        // The base class goes first, and its -1 has to be passed on, as it makes the creation of
        // the window fail.
        const LRESULT result = CLumioDockingControlBar::WindowProc(message, wParam, lParam);
        if (result == -1)
            return -1;
        CreateContents();
        return result;
    }
    case WM_SIZE:
        CLumioDockingControlBar::WindowProc(message, wParam, lParam);
        LayOut(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case kSliderMoved: OnSliderMoved(); return 1;
    case WM_COMMAND:
        // The buttons' commands are the viewer's.
        if (viewerWindow && HIWORD(wParam) <= 1)
        {
            // Rebuilt with a zero code and no control handle, so that the viewer gets it in the
            // form of a menu command.
            SendMessageW(viewerWindow, WM_COMMAND, MAKEWPARAM(LOWORD(wParam), 0), 0);
            return 0;
        }
        break;
    // Keeps dialog key handling from using up keys such as Tab and the arrows, which then arrive
    // below and go to the viewer.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (viewerWindow)
            return SendMessageW(viewerWindow, message, wParam, lParam);
        break;
    // WM_PAINT covers the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        // No caption or gripper: the whole client as the visual manager
        // fills its tool bars, so the bar reads as one.
        CPaintDC dc(this);
        CRect client;
        ::GetClientRect(m_hWnd, &client);
        if (CBCGPVisualManager* manager = CBCGPVisualManager::GetInstance(); manager && first && first->m_hWnd)
            manager->OnFillBarBackground(&dc, first.get(), client, client);
        else
            DrawGradientRect(dc.m_hDC, &client, GetSchemeColor<125>(), GetSchemeColor<126>(), /*horizontal=*/false,
                             /*mirrored=*/false);
        return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkColor(dc, GetSchemeColor<136>());
        SetTextColor(dc, GetSchemeColor<123>());
        if (controlBrush)
            DeleteObject(controlBrush);
        // The control paints with this brush after the message returns, so it is kept until the
        // next request or the destructor. Making it anew each time also picks up a changed colour
        // scheme.
        controlBrush = CreateSolidBrush(GetSchemeColor<136>());
        return reinterpret_cast<LRESULT>(controlBrush);
    }
    case WM_SYSCOLORCHANGE: ::InvalidateRect(m_hWnd, nullptr, TRUE); break;
    default: break;
    }
    return CLumioDockingControlBar::WindowProc(message, wParam, lParam);
}
