#include "Common/ui/ControlsResources.h"

#include "Common/foundation/LibraryTexts.h"
#include "Platform/mfc/WinApp.h"

HINSTANCE ControlsResources()
{
    if (HINSTANCE own = LibraryTexts("Controls"))
        return own;
    return AfxGetResourceHandle();
}
