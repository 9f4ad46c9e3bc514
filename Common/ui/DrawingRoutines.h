// Small drawing routines used all over the user interface: gradient
// rectangles, dotted and patterned frames, a frame refresh, and the images of
// push buttons with and without visual styles.
#pragma once

#include "Platform/windows/Gdi.h"

// A linear gradient from a to b over the rectangle: left to right when
// horizontal, top to bottom otherwise. Mirrored: a to b over the first half
// and b to a over the second, so b lies in the middle.
void DrawGradientRect(HDC hdc, const RECT* rect, COLORREF a, COLORREF b, bool horizontal, bool mirrored);
// The open/closed sign of a heading: a horizontal stroke `size` pixels long
// from (left, middle), crossed by a vertical one while closed, in `ink`.
void DrawPlusMinusGlyph(HDC hdc, int left, int middle, int size, bool expanded, COLORREF ink);
// A one-pixel frame along the rectangle's edges, inverted with a 2 x 2
// checkerboard: its set pixels XOR `color`; the others XOR black
// (transparent) or `background` (opaque). The interior is left alone.
void DrawDottedFocusFrame(HDC hdc, const RECT* rect, COLORREF color, bool transparent, COLORREF background);
// The same frame copied: the checkerboard in `color` and `background`.
void DrawPatternFrame(HDC hdc, const RECT* rect, COLORREF color, COLORREF background);
// With frameChanged the window's frame is computed again (nothing moves);
// with invalidate the whole client area is invalidated with erasing.
void RefreshWindowFrame(HWND hwnd, bool invalidate, bool frameChanged);

// With visual styles (the library loads and IsAppThemed answers true) the
// icon or bitmap goes to the button in an image list of its own, centred
// (BCM_SETIMAGELIST); otherwise as the button's image (BM_SETIMAGE).
void SetButtonIconThemed(HWND button, HICON icon);
void SetButtonBitmapThemed(HWND button, HBITMAP bitmap);
// With visual styles, destroys the image list the button holds; owners call
// it when the button's dialog goes.
void ReleaseButtonIconThemed(HWND button);
