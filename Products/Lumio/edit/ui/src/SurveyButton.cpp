// The navigator buttons' mouse handling.

#include "Products/Lumio/edit/ui/SurveyButton.h"

#include "Products/Lumio/edit/view/EditDIBView.h"

#include "Common/imaging/SurveyWindows.h"

#include "Platform/mfc/WinApp.h"

#include <algorithm>

#include "Platform/windows/Window.h"

// Lets a navigator button open a small survey window on press and steer it while the mouse stays
// down. The button's messages go through Handle to its NavigatorDrag, which asks the parent to
// open or close the navigator and passes the moves on to it. OpenNavigatorWindow places that
// window so that the point standing for the visible part lies under the pointer, and stores this
// point as the drag's origin. Press point and origin together turn button coordinates into
// navigator coordinates, so both must be set before moves are passed on.
void NavigatorDrag::Press(HWND button, int x, int y)
{
    // Stored before the message is sent: SendMessage returns after the parent has handled it, and
    // OpenNavigatorWindow may shift this point.
    pressPoint = POINT{x, y};
    if (HWND parent = ::GetParent(button))
        ::SendMessageW(parent, kNavigatorOpen, static_cast<WPARAM>(::GetDlgCtrlID(button)), 0);
}

void NavigatorDrag::Release(HWND button)
{
    if (HWND parent = ::GetParent(button))
        ::SendMessageW(parent, kNavigatorClose, static_cast<WPARAM>(::GetDlgCtrlID(button)), 0);
}

void NavigatorDrag::Move(int x, int y) const
{
    if (!navigatorWnd || !::IsWindow(navigatorWnd) || !::IsWindowVisible(navigatorWnd))
        return;
    // The distance moved since the press is added to the origin: origin (60, 40), press (8, 9) and
    // pointer (13, 7) give (65, 38).
    const int nx = origin.x + x - pressPoint.x, ny = origin.y + y - pressPoint.y;
    ::SendMessageW(navigatorWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(nx, ny));
    ::SendMessageW(navigatorWnd, WM_USER + 28, 0, 1);
}

void CSurveyButton::CloseNavigator()
{
    if (drag.navigatorWnd && ::IsWindow(drag.navigatorWnd) && ::IsWindowVisible(drag.navigatorWnd) && m_hWnd &&
        ::GetParent(m_hWnd))
        ::SendMessageW(::GetParent(m_hWnd), kNavigatorClose, static_cast<WPARAM>(GetDlgCtrlID()), 0);
}

namespace
{
template <class Button, class Base>
bool Handle(Button& self, NavigatorDrag& drag, UINT message, WPARAM, LPARAM lParam)
{
    switch (message)
    {
    case WM_LBUTTONDOWN: drag.Press(self.m_hWnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); break;
    case WM_LBUTTONUP: drag.Release(self.m_hWnd); break;
    case WM_MOUSEMOVE: drag.Move(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); break;
    default: break;
    }
    return false;
}
} // namespace

LRESULT CSurveyButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The drag is served first, and the base class still gets the message, so the button keeps its
    // normal press behaviour.
    Handle<CSurveyButton, CVorButtonST>(*this, drag, message, wParam, lParam);
    return CVorButtonST::WindowProc(message, wParam, lParam);
}

LRESULT CSurveyButtonEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    Handle<CSurveyButtonEx, CShadeButtonST>(*this, drag, message, wParam, lParam);
    return CShadeButtonST::WindowProc(message, wParam, lParam);
}

bool OpenNavigatorWindow(HWND owner, CEditDIBView& view, CDIBPtr picture, HWND& navigatorWnd, NavigatorDrag& drag,
                         HWND button, int limitBottom)
{
    if (picture.IsNull())
        return false;
    // An existing navigator is used again; a handle whose window has been destroyed is replaced.
    if (!navigatorWnd || !::IsWindow(navigatorWnd))
        navigatorWnd = CreateSurveyWindow(AfxGetResourceHandle(), owner, true);
    drag.navigatorWnd = navigatorWnd;
    if (!navigatorWnd)
        return false;
    ::SendMessageW(navigatorWnd, kSurveyShowDirect, 0, reinterpret_cast<LPARAM>(&picture));
    ::SendMessageW(navigatorWnd, kSurveyViewWindow, 0, reinterpret_cast<LPARAM>(owner));
    POINT cursor{};
    GetCursorPos(&cursor);
    RECT nav{}, pane{};
    ::GetClientRect(navigatorWnd, &nav);
    ::GetClientRect(owner, &pane);
    const double pw = nav.right, ph = nav.bottom, tw = pane.right, th = pane.bottom;
    double z = view.GetZoomFactor();
    const double w = picture->GetWidth(), h = picture->GetHeight();
    const POINT scroll = view.GetScrollPosition();
    // The navigator's point under the pointer: the visible part's place,
    // half its width across and a quarter of its height down.
    const int offX = static_cast<int>(pw * (scroll.x / z) / w + 0.5 * pw * tw / (w * z) - 0.3);
    // Dividing by the zoom turns the scroll position into picture pixels. Across, a 200 wide
    // navigator, a 1000 wide picture, zoom 1, scroll 250 and a 400 wide pane give 50 + 40 - 0.3,
    // cut to 89.
    const int offY = static_cast<int>(ph * (scroll.y / z) / h + 0.25 * ph * th / (h * z) - 1.0);
    drag.origin = POINT{offX, offY};
    int x = cursor.x - offX, y = cursor.y - offY;
    // The whole window, frame included, stays above the limit.
    RECT outer{};
    ::GetWindowRect(navigatorWnd, &outer);
    const int height = std::max(static_cast<int>(ph), static_cast<int>(outer.bottom - outer.top));
    // With y 900, height 220 and limit 1080, the window and the pointer both go up by 40. The
    // press point moves along, so the pointer's jump does not count as a drag.
    if (y + height > limitBottom)
    {
        const int d = y + height - limitBottom;
        SetCursorPos(cursor.x, cursor.y - d);
        drag.OffsetPressPoint(0, -d);
        y -= d;
    }
    if (y < 0)
    {
        ::SendMessageW(navigatorWnd, kSurveySteerView, 0, 0);
        SetCursorPos(cursor.x, cursor.y - y);
        drag.OffsetPressPoint(0, -y);
        y = 0;
    }
    ::SetWindowPos(navigatorWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    POINT largest = view.GetScrollMax();
    POINT position = scroll;
    ::SendMessageW(navigatorWnd, kSurveyZoom, 0, reinterpret_cast<LPARAM>(&z));
    ::SendMessageW(navigatorWnd, kSurveyScrollPosition, 0, reinterpret_cast<LPARAM>(&position));
    ::SendMessageW(navigatorWnd, kSurveyScrollRange, 0, reinterpret_cast<LPARAM>(&largest));
    ::SetFocus(navigatorWnd);
    ::SendMessageW(navigatorWnd, kSurveySteerView, 0, 0);
    ::SendMessageW(navigatorWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(offX, offY));
    ::SendMessageW(navigatorWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(offX, offY));
    // The navigator takes the mouse when its drag starts; the button keeps
    // it, so that it goes on passing the moves and hears the release.
    if (button)
        ::SetCapture(button);
    return true;
}
