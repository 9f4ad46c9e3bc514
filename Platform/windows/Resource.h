// Language resources: strings, menus, dialog templates, accelerators, icons,
// cursors, bitmaps and raw data, by number.
//
// Each program and language has a readable source ("*.lrc") that the build
// compiles (lumio_rc, see ResourceSource.h) into one data file the program
// loads from its language folder. A loaded file is a module handle for
// LoadStringW, LoadBitmapW, FindResourceW ...; a NULL module means the
// default one (SetDefaultResourceModule).
#pragma once

#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"

#include <string>
#include <vector>

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_TOOLBAR MAKEINTRESOURCEW(241)

#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L

namespace win
{
// Loads a compiled resource file; NULL (ERROR_FILE_NOT_FOUND or
// ERROR_BAD_FORMAT) when it is missing or damaged. The handle stays valid
// until FreeResourceModule.
HINSTANCE LoadResourceModule(const std::string& path);
BOOL FreeResourceModule(HINSTANCE module);
// The module used for a NULL instance (the language of the running program).
void SetDefaultResourceModule(HINSTANCE module);
HINSTANCE GetDefaultResourceModule();

// Menus and dialogs as templates, for the code that builds them.
#define MF_STRING 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_CHECKED 0x00000008L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_SEPARATOR 0x00000800L
#define MF_DEFAULT 0x00001000L
#define MF_RIGHTJUSTIFY 0x00004000L
struct MenuItemTemplate
{
    UINT id = 0;
    UINT flags = 0; // MF_*
    std::u16string text;
    std::vector<MenuItemTemplate> items; // of a popup
};
struct DialogItemTemplate
{
    std::u16string className; // "Button", "Edit", "Static", ... or a registered class
    UINT id = 0;
    std::u16string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0; // dialog units
};
struct DialogTemplate
{
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0; // dialog units
    std::u16string caption;
    std::u16string fontFace;
    WORD fontPoints = 0;
    std::vector<DialogItemTemplate> items;
};
// The pictures of an icon in the order its source names them (one for an
// icon of one picture), as their sizes; empty when there is no such icon.
std::vector<SIZE> IconImageSizes(HINSTANCE module, LPCWSTR name);
// The first picture of the icon that is exactly width x height, as a new
// 32-bit bottom-up DIB section with straight alpha; with `mask`, also its
// 1-bit AND mask (a bottom-up DIB section, 1 where the picture is fully
// transparent). Both belong to the caller. NULL (ERROR_RESOURCE_NAME_NOT_FOUND)
// when the icon or a picture of that size is missing: a 32 x 32 picture never
// serves a 16 x 16 request.
HBITMAP LoadIconImage(HINSTANCE module, LPCWSTR name, int width, int height, HBITMAP* mask);

// A toolbar: the size of its buttons and their commands in order (0 for a
// separator); the buttons' images lie side by side in the bitmap of the same
// number, separators taking none.
struct ToolbarTemplate
{
    int buttonWidth = 0;
    int buttonHeight = 0;
    std::vector<UINT> commands;
};
BOOL LoadToolbarTemplate(HINSTANCE module, LPCWSTR name, ToolbarTemplate& toolbar);

BOOL LoadMenuTemplate(HINSTANCE module, LPCWSTR name, std::vector<MenuItemTemplate>& menu);
BOOL LoadDialogTemplate(HINSTANCE module, LPCWSTR name, DialogTemplate& dialog);
} // namespace win

// count 0: *buffer gets a pointer to the read-only text and the result is its
// length. Otherwise copies at most count - 1 units and the NUL. 0 when the
// string does not exist.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int count);

// Raw resources (RCDATA and the others as stored).
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// Calls proc for each resource of a type in number order until it returns
// FALSE. FALSE when there is none (ERROR_RESOURCE_TYPE_NOT_FOUND).
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
using ENUMRESNAMEPROCW = BOOL (*)(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param);
BOOL EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW proc, LONG_PTR param);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);

// A 32-bit bottom-up DIB section with the bitmap's pixels. With a NULL
// module the system's own bitmaps come first: OBM_SIZE, the size grip of a
// window's bottom-right corner.
#define OBM_SIZE 32766
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);

// IMAGE_BITMAP: the module's bitmap, or with LR_LOADFROMFILE the picture
// file `name` (BMP or any format Qt reads), always as a 32-bit bottom-up DIB
// section, stretched to cx x cy where they are not zero.
// IMAGE_ICON and IMAGE_CURSOR: an HICON / HCURSOR of the module's icon (of
// the picture of its group that is cx x cy, else the smallest larger one,
// else the largest, scaled to that size) or cursor (its hotspot scaled with
// it), or with LR_LOADFROMFILE of an .ico or .cur file (a cursor file's
// hotspots from its directory). A zero size is the system's icon or cursor
// size with LR_DEFAULTSIZE, else the first picture's own. With no module the
// IDI_ icons and IDC_ cursors are the system's. LR_SHARED gives the same
// handle for the same request, which DestroyIcon leaves alone.
// LR_MONOCHROME makes any of them black and white. Other types fail with
// ERROR_NOT_SUPPORTED; a missing resource with ERROR_RESOURCE_NAME_NOT_FOUND,
// a missing file with ERROR_FILE_NOT_FOUND.
#define LR_DEFAULTCOLOR 0x0000
#define LR_MONOCHROME 0x0001
#define LR_LOADFROMFILE 0x0010
#define LR_DEFAULTSIZE 0x0040
#define LR_CREATEDIBSECTION 0x2000
#define LR_SHARED 0x8000
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);

// Accelerators.
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10
struct ACCEL
{
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
using LPACCEL = ACCEL*;
HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name);
HACCEL CreateAcceleratorTableW(LPACCEL accel, int count);
int CopyAcceleratorTableW(HACCEL table, LPACCEL accel, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// A key message matching an entry becomes WM_COMMAND (high word 1) or
// WM_SYSCOMMAND sent to hwnd; nonzero when it did.
int TranslateAcceleratorW(HWND hwnd, HACCEL table, LPMSG msg);
