// 32-bit images with per-pixel alpha: one size of an icon resource as a
// bitmap, drawing such a bitmap blended in one of three looks, icons over a
// background brush, static controls that show an alpha icon, and the split
// of a 32-bit bitmap into a colour and an alpha picture. A few window-text
// helpers close the file.
//
// The 32-bit bitmaps are DIB sections with blue, green, red and alpha per
// pixel, straight (not premultiplied) alpha unless a call says otherwise.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/mfc/String.h"
#include "Platform/windows/Gdi.h"

// Looks of a drawing.
enum AlphaLook : int
{
    kAlphaLookGrey = 0,
    kAlphaLookAsIs = 1,
    kAlphaLookDark = 2,
};

// The message that changes the look of an alpha icon static (lParam: the look).
inline constexpr UINT WM_SETALPHALOOK = WM_USER + 1;

// The first 32-bit picture of the icon exactly width x height, as a 32-bit
// bitmap (premultiplied in look 1 when asked); null when the icon has no
// such picture. The caller deletes it.
HBITMAP LoadIconResourceBitmap(HMODULE module, UINT iconId, int width, int height, bool premultiply);
// The same, straight alpha, and with `mask` its 1-bit AND mask (both null
// when the mask cannot be made).
HBITMAP LoadIconResourceBitmaps(HMODULE module, UINT iconId, int width, int height, HBITMAP* mask);
// An icon resource at a size (the first picture of exactly that size; width
// or height 0: the icon as it is stored); null when there is none.
HICON LoadSizedIcon(HMODULE module, UINT iconId, int width, int height);
// A new premultiplied 32-bit bottom-up bitmap of the region (x from the
// left, y from the top; width or height 0: the bitmap's), converted to the
// look. Null for a bitmap that is not a 32-bit DIB section and for a region
// that reaches outside it.
HBITMAP ConvertAlphaBitmap(HBITMAP bitmap, int x, int y, int width, int height, int look);
// Blends the region onto the DC at (dx, dy) with per-pixel alpha and the
// constant alpha; the region is converted first unless the look is 1 and the
// bitmap already premultiplied. The blend's success.
BOOL DrawAlphaBitmap(HDC hdc, int x, int y, int width, int height, int dx, int dy, HBITMAP bitmap, int look,
                     bool premultiplied, BYTE constantAlpha);
// Always converts; with iconStyle, fully transparent pixels become opaque
// black (the icon's mask then takes them out).
BOOL DrawAlphaImage(HDC hdc, int x, int y, int width, int height, int dx, int dy, HBITMAP bitmap, int look,
                    bool iconStyle);
// An icon of that size: the picture in look 1 over the brush, with the
// picture's mask. Null when the icon has no picture of that size.
HICON CreateAlphaIcon(HMODULE module, UINT iconId, int width, int height, HBRUSH brush);
// Makes a static control show the icon's picture (from the window's own
// module) in look 1; WM_SETALPHALOOK changes the look. False when there is
// no such picture.
BOOL AttachAlphaIcon(HWND hwnd, UINT iconId, int width, int height);

// A colour picture and its alpha picture.
class CDIBPair
{
public:
    CDIBPair() = default;
    ~CDIBPair() = default;
    CDIBPtr GetFirst() const { return m_first; }
    CDIBPtr GetSecond() const { return m_second; }
    // Splits the region of a 32-bit bitmap (rows in its memory order from row
    // y, columns from x; width or height 0: the bitmap's) into two 24-bit
    // pictures: (b, g, r) and (a, a, a). 0 when the bitmap cannot be read,
    // the region reaches outside it or the pictures cannot be made, else 1.
    BOOL SplitAlphaBitmap(HBITMAP bitmap, int x, int y, int width, int height);

private:
    CDIBPtr m_first;
    CDIBPtr m_second;
};

// The pair's two pictures from the region of a 32-bit bitmap (width or
// height 0: the bitmap's): the first the blue, green and red bytes of every
// pixel, the second its alpha in all three channels, both 24-bit; 1, or 0
// with the pair unchanged when the bitmap cannot be read or the pictures
// cannot be made (CDIBPair::SplitAlphaBitmap).
BOOL CreateDIB24FromBitmap(CDIBPair& pair, HBITMAP bitmap, int x, int y, int width, int height);

CString GetWindowTextString(HWND hwnd);
// The text without leading and trailing white space.
CString GetTrimmedWindowText(HWND hwnd);
void SetWindowTextString(HWND hwnd, const CString& text);
// Whether the edit style "read-only" is set.
bool IsReadOnly(HWND hwnd);
