#include "Products/Lumio/app/LumioToolbarCustomize.h"

#include "Products/Lumio/app/LumioApp.h"

LRESULT CLumioToolbarCustomize::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
        if (auto* app = dynamic_cast<CLumioApp*>(AfxGetApp()); app && GetFrameWindow())
            app->OnCustomizationDone(GetFrameWindow(), frameKind);
    return CBCGPToolbarCustomize::WindowProc(message, wParam, lParam);
}
