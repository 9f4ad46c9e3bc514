#include "Products/Lumio/edit/tools/ToolCursor.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Gdi.h"

HCURSOR CursorFromIcon(UINT iconId, POINT hotSpot)
{
    HICON icon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(iconId));
    if (!icon)
        return nullptr;
    ICONINFO parts{};
    HCURSOR cursor = nullptr;
    if (GetIconInfo(icon, &parts))
    {
        parts.fIcon = FALSE;
        parts.xHotspot = static_cast<DWORD>(hotSpot.x);
        parts.yHotspot = static_cast<DWORD>(hotSpot.y);
        cursor = CreateIconIndirect(&parts);
        if (parts.hbmMask)
            DeleteObject(parts.hbmMask);
        if (parts.hbmColor)
            DeleteObject(parts.hbmColor);
    }
    DestroyIcon(icon);
    return cursor;
}
