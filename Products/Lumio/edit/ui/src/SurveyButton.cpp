// The navigator buttons' mouse handling.

#include "Products/Lumio/edit/ui/SurveyButton.h"

#include "Common/imaging/SurveyWindows.h"

#include "Platform/windows/Window.h"

void NavigatorDrag::Press(HWND button, int x, int y)
{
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
    Handle<CSurveyButton, CVorButtonST>(*this, drag, message, wParam, lParam);
    return CVorButtonST::WindowProc(message, wParam, lParam);
}

LRESULT CSurveyButtonEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    Handle<CSurveyButtonEx, CShadeButtonST>(*this, drag, message, wParam, lParam);
    return CShadeButtonST::WindowProc(message, wParam, lParam);
}
