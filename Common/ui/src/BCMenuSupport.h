// What the two halves of BCMenu share: the process-wide state and small
// device helpers.
#pragma once

#include "Common/ui/BCMenu.h"

#include "Platform/windows/SystemParameters.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bcmenu
{
struct Shared
{
    int classicTheme = -1;            // unread
    UINT styleLuna = BCMENU_DRAWMODE_XP;
    UINT styleOther = BCMENU_DRAWMODE_ORIGINAL;
    BOOL xpSelectsDisabled = FALSE;
    BOOL standardSelectsDisabled = TRUE;
    BOOL icons3D = TRUE;              // faded and shadow variants in the XP style
    std::unique_ptr<CImageList> cache;
    std::vector<UINT_PTR> cacheCommands;
    std::vector<HMENU> registry;
};
Shared& State();

// The non-client metrics are asked for in their older size.
inline constexpr UINT kMetricsSize = 500;

std::u16string FromAnsi(const char* text, bool& ok);
// The main window, else the desktop: the window whose DC measures.
HWND DeviceWindow();
// The menu font of the non-client metrics (the caller deletes it), or null.
HFONT CreateMenuFont();
// The module holding a resource: the resource module, else the program's.
HINSTANCE ModuleFor(LPCWSTR name, LPCWSTR type);

// A monochrome mask of `bitmap`: white where it has colour `transparent`.
void MaskOf(CBitmap& bitmap, COLORREF transparent, CBitmap& mask);
// Every pixel of `bitmap` that is not the button face becomes change(pixel).
void ForEachNonFacePixel(CBitmap& bitmap, const std::function<COLORREF(COLORREF)>& change);
} // namespace bcmenu
