// Visual styles: the layer's own theme library and the names its callers use.
//
// The program never links the theme functions: it finds the library by name
// ("UxTheme.dll") and each function by its name at run time, as it would on a
// system without visual styles. The layer's library draws what the program
// asks for in one flat look:
//   - class "BUTTON", part BP_PUSHBUTTON in the PBS_* states;
//   - class "WINDOW", part WP_CLOSEBUTTON in the CBS_* states;
//   - DrawThemeParentBackground: the parent paints itself behind a child
//     (WM_ERASEBKGND, then WM_PRINTCLIENT on the child's DC, shifted);
//   - IsThemeActive and IsAppThemed answer TRUE.
// It exports OpenThemeData, CloseThemeData, DrawThemeBackground,
// DrawThemeParentBackground, IsThemeActive and IsAppThemed; every other theme
// function is absent, so the program takes its fallback for them.
//
// LUMIO_CLASSIC_THEME=1 in the environment makes the library missing (the
// classic look, as on a system without visual styles): LoadLayerLibrary then
// answers NULL for it.
#pragma once

#include "Platform/windows/Gdi.h"

LUMIO_DECLARE_HANDLE(HTHEME);

// Types of the theme functions' arguments.
struct MARGINS
{
    int cxLeftWidth;
    int cxRightWidth;
    int cyTopHeight;
    int cyBottomHeight;
};
using PMARGINS = MARGINS*;
#define MAX_INTLIST_COUNT 402
struct INTLIST
{
    int iValueCount;
    int iValues[MAX_INTLIST_COUNT];
};
using PINTLIST = INTLIST*;
enum THEMESIZE
{
    TS_MIN = 0,
    TS_TRUE = 1,
    TS_DRAW = 2,
};
enum PROPERTYORIGIN
{
    PO_STATE = 0,
    PO_PART = 1,
    PO_CLASS = 2,
    PO_GLOBAL = 3,
    PO_NOTFOUND = 4,
};
#define ETDT_DISABLE 0x00000001
#define ETDT_ENABLE 0x00000002
#define ETDT_USETABTEXTURE 0x00000004
#define ETDT_ENABLETAB (ETDT_ENABLE | ETDT_USETABTEXTURE)
#define STAP_ALLOW_NONCLIENT 0x00000001
#define STAP_ALLOW_CONTROLS 0x00000002
#define STAP_ALLOW_WEBCONTENT 0x00000004

// Function types of the exported theme functions.
using PFN_OpenThemeData = HTHEME (*)(HWND hwnd, LPCWSTR classList);
using PFN_CloseThemeData = HRESULT (*)(HTHEME theme);
using PFN_DrawThemeBackground = HRESULT (*)(HTHEME theme, HDC hdc, int part, int state, const RECT* rect,
                                            const RECT* clip);
using PFN_DrawThemeParentBackground = HRESULT (*)(HWND hwnd, HDC hdc, const RECT* rect);
using PFN_IsThemeActive = BOOL (*)();
using PFN_IsAppThemed = BOOL (*)();

// Parts and states.
#define BP_PUSHBUTTON 1
#define PBS_NORMAL 1
#define PBS_HOT 2
#define PBS_PRESSED 3
#define PBS_DISABLED 4
#define PBS_DEFAULTED 5
#define WP_CLOSEBUTTON 18
#define CBS_NORMAL 1
#define CBS_HOT 2
#define CBS_PUSHED 3
#define CBS_DISABLED 4

// WM_PRINTCLIENT flags.
#define PRF_CHECKVISIBLE 0x00000001L
#define PRF_NONCLIENT 0x00000002L
#define PRF_CLIENT 0x00000004L
#define PRF_ERASEBKGND 0x00000008L
#define PRF_CHILDREN 0x00000010L

#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define E_HANDLE (static_cast<HRESULT>(0x80070006u))

namespace win
{
// The libraries the layer provides in-process, found by file name (any case):
// "UxTheme.dll". NULL (ERROR_MOD_NOT_FOUND) for any other name, and for the
// theme library when LUMIO_CLASSIC_THEME=1. Each load counts; the handle stays
// valid for the process, also after FreeLayerLibrary.
HMODULE LoadLayerLibrary(LPCWSTR fileName);
// A function of a library by its name, NULL (ERROR_PROC_NOT_FOUND) when the
// library does not export it.
void* GetLayerProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLayerLibrary(HMODULE module);
// Loads minus frees of a library (tests check that a caller released it).
int LayerLibraryLoadCount(LPCWSTR fileName);
} // namespace win
