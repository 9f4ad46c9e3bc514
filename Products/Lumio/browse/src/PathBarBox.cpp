/*
 * Provides the child window around a path combo box: creation goes on to OnCreate, a new width to
 * the combo, and the combo's notifications to OnComboNotify.
 */
#include "Products/Lumio/browse/PathBarBox.h"

BOOL CPathBarBox::CreateBox(CWnd* parent, UINT id, int width, int height)
{
    return CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, width, height,
                    parent ? parent->GetSafeHwnd() : nullptr, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

LRESULT CPathBarBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
    {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        // A result of -1 makes Windows abandon the creation, so a failed OnCreate fails CreateBox.
        return result == -1 ? -1 : OnCreate();
    }
    case WM_SIZE: BoxCombo().FitWidth(LOWORD(lParam)); return 0;
    case WM_KILLFOCUS:
    {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        Invalidate();
        return result;
    }
    case WM_COMMAND:
        // The handle is compared too, so a menu command with the same number passes by.
        if (LOWORD(wParam) == BoxComboId() && reinterpret_cast<HWND>(lParam) == BoxCombo().GetSafeHwnd())
        {
            OnComboNotify(HIWORD(wParam));
            return 0;
        }
        break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
