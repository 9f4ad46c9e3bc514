// Where a dialog's control sits in its client area, and moving it there: what
// the pickers of this folder share when they rearrange their templates.
#pragma once

#include "Platform/mfc/Wnd.h"
#include "Platform/windows/Window.h"

namespace dialog_placement
{
inline RECT RectIn(CWnd& dialog, int id)
{
    RECT r{};
    ::GetWindowRect(::GetDlgItem(dialog.GetSafeHwnd(), id), &r);
    dialog.ScreenToClient(&r);
    return r;
}

inline void MoveControl(CWnd& dialog, int id, int x, int y)
{
    ::SetWindowPos(::GetDlgItem(dialog.GetSafeHwnd(), id), nullptr, x, y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
} // namespace dialog_placement
