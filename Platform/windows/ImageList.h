// Image lists: rows of same-sized pictures with transparency that list views,
// tabs, toolbars and combo boxes draw by index. Also icons taken out of
// files, and the process-wide list of file-type icons that stands in for the
// shell's system image list.
//
// Every picture is kept as 32-bit colour with straight alpha. A list made
// with ILC_MASK gets its transparency from the mask bitmap or mask colour it
// is given; a list of ILC_COLOR32 keeps the alpha of 32-bit pictures too.
#pragma once

#include "Platform/windows/Gdi.h"

#include <string>

#define ILC_MASK 0x00000001
#define ILC_COLOR 0x00000000
#define ILC_COLORDDB 0x000000FE
#define ILC_COLOR4 0x00000004
#define ILC_COLOR8 0x00000008
#define ILC_COLOR16 0x00000010
#define ILC_COLOR24 0x00000018
#define ILC_COLOR32 0x00000020

#define ILD_NORMAL 0x00000000
#define ILD_TRANSPARENT 0x00000001
#define ILD_MASK 0x00000010
#define ILD_IMAGE 0x00000020
#define ILD_BLEND25 0x00000002
#define ILD_BLEND50 0x00000004
#define ILD_FOCUS ILD_BLEND25
#define ILD_SELECTED ILD_BLEND50
#define ILD_BLEND ILD_BLEND50
// Bits 8-11 of a draw style: the overlay (1-15) drawn over the picture.
#define ILD_OVERLAYMASK 0x00000F00
#define INDEXTOOVERLAYMASK(i) (static_cast<UINT>(i) << 8)

// Null for a non-positive size. `initial` and `grow` only size the storage.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
// New places are blank (fully transparent); extra ones are dropped.
BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// Changes the picture size and empties the list.
BOOL ImageList_SetIconSize(HIMAGELIST list, int cx, int cy);
// The bitmap holds one or more pictures side by side (its width divided by
// the list's picture width; a narrower remainder is ignored); a mask bit of 1
// makes a pixel transparent. The index of the first picture added, or -1.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// As ImageList_Add, with every pixel of colour `mask` transparent.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask);
// index -1 appends. The icon is scaled to the picture size. The index or -1.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
#define ImageList_AddIcon(list, icon) ImageList_ReplaceIcon(list, -1, icon)
BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask);
// index -1 removes every picture.
BOOL ImageList_Remove(HIMAGELIST list, int index);
#define ImageList_RemoveAll(list) ImageList_Remove(list, -1)
// A new icon of the picture; the caller destroys it.
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);
// CLR_NONE (the start) draws transparent pictures; any other colour fills
// the transparent parts when drawing with ILD_NORMAL.
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
COLORREF ImageList_GetBkColor(HIMAGELIST list);
// ILD_BLEND25 / ILD_BLEND50 mix the picture with the highlight colour by a
// quarter / half; ILD_MASK draws the mask (black opaque, white transparent).
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style);
// Makes image `image` the list's overlay `overlay` (1-15), which a draw
// style names with INDEXTOOVERLAYMASK; FALSE for another overlay number.
BOOL ImageList_SetOverlayImage(HIMAGELIST list, int image, int overlay);
// As ImageList_Draw with the picture scaled to cx x cy (0: its own size) and
// the given background (CLR_DEFAULT: the list's).
#define CLR_DEFAULT 0xFF000000u
BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC hdc, int x, int y, int cx, int cy, COLORREF background,
                      COLORREF foreground, UINT style);

// Icons of a file: an icon file (".ico": its one icon, the picture nearest
// each size) or a compiled resource file (index >= 0: the index-th icon
// resource in number order; index < 0: the icon resource numbered -index).
// `large` and `small` receive up to `count` icons of the large and small
// icon sizes; the result is how many were extracted into either. With index
// -1 and no outputs the result is the number of icons in the file.
UINT ExtractIconExW(LPCWSTR file, int index, HICON* large, HICON* small, UINT count);

namespace win
{
// The list of file-type icons by index, standing in for the shell's system
// image list: an icon name of the freedesktop icon theme ("image-jpeg",
// "folder") gets an index on first request that never changes; its pictures
// come from the theme (Adwaita, then hicolor), blank when the theme has none.
int SystemIconIndex(const std::u16string& iconName);
// The name at an index; empty when out of range.
std::u16string SystemIconName(int index);
// The process's lists of small (16) and large (32) pictures; they belong to
// the process and are never destroyed.
HIMAGELIST SystemImageList(bool small);
// The file of an icon of that name and pixel size in the themes (Adwaita,
// then hicolor, under each XDG data folder); empty when there is none.
std::u16string FindThemeIconFile(const std::u16string& iconName, int size);
} // namespace win
