// CToolBarCtrl: creation.

#include "Platform/mfc/ToolBarCtrl.h"

#include "Platform/windows/Controls.h"

BOOL CToolBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The toolbar window class must be registered before CWnd::Create can make a window of it.
    win::RegisterStandardControls();
    return CWnd::Create(TOOLBARCLASSNAMEW, nullptr, dwStyle, rect, pParentWnd, nID);
}
