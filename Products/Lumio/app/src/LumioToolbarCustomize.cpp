#include "Products/Lumio/app/LumioToolbarCustomize.h"

#include "Products/Lumio/app/LumioApp.h"

LRESULT CLumioToolbarCustomize::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
        if (auto* app = dynamic_cast<CLumioApp*>(AfxGetApp()); app && GetFrame())
            app->OnCustomizationDone(GetFrame()->m_hWnd, frameKind);
    return CBCGPToolbarCustomize::WindowProc(message, wParam, lParam);
}
