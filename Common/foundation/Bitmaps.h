// Routines on bitmaps and the display shared by controls and image code: the
// alpha channel of 32-bit DIB sections (icons and toolbar images with
// transparency), a lightened colour for highlights, copying part of a bitmap,
// a bitmap as a packed DIB, the colour table of a bitmap header, icons from
// files and the list of file-type icons, and the depth of the screen.
//
// A 32-bit section stores blue, green, red, alpha per pixel. The alpha
// routines fail (false) for any other bitmap.
#pragma once

#include "Platform/windows/Gdi.h"
#include "Platform/windows/ImageList.h"

// Sets the alpha byte of every pixel.
bool SetAlphaChannel(HBITMAP bitmap, BYTE alpha);
// True when some pixel has a non-zero alpha byte.
bool HasAlphaChannel(HBITMAP bitmap);
// Multiplies blue, green and red by alpha / 255. With keyColor every pixel is
// first made opaque, and afterwards every pixel of the first pixel's colour
// becomes fully transparent.
bool PremultiplyAlpha(HBITMAP bitmap, bool keyColor);

// Each channel c becomes c + factor x (255 - c), rounded; a factor outside
// (0, 1] leaves the colour unchanged.
COLORREF BlendTowardsWhite(COLORREF color, double factor);

// A new screen-compatible bitmap holding that part of the bitmap; the caller
// deletes it. Null for a null bitmap or an empty size.
HBITMAP CopyBitmapRect(HBITMAP bitmap, int x, int y, int width, int height);

// The bitmap as a packed DIB in a movable global block (header, colour
// table, bits; 15 and 16 bits per pixel become 24); the caller frees it.
// Null for a null bitmap or when the block or the transfer fails. Pictures
// are true colour here, so the palette is not needed and is ignored.
HGLOBAL BitmapToDIB(HBITMAP bitmap, HPALETTE palette);

// Colour-table entries of a BITMAPINFOHEADER or the old 12-byte core header:
// the used-colour count when set (not for the core header), else 2, 16 or
// 256 for 1, 4 or 8 bits per pixel, else 0.
DWORD GetDibColorCount(const void* header);
// Bytes of that colour table: 3 per entry for the core header, 4 otherwise.
DWORD GetDibColorTableSize(const void* header);

// One icon of a file (an icon file or a compiled resource file): the large
// one when `large` is set, else the small one; null when there is none. The
// caller destroys it.
HICON ExtractIconFromFile(const WCHAR* file, int index, BOOL large);
// The process's list of file-type icons, small or large; it is never
// destroyed.
HIMAGELIST GetSystemImageList(BOOL small);
// The index of a plain file's icon in that list; asked once and remembered.
int GetGenericFileIconIndex();

// The screen's colour depth, 15 reported as 16 and anything above 24 as 24;
// 0 when there is no screen device context.
int GetScreenBitDepth();
