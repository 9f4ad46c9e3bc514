// "DibViewWndClass": a control that shows a device-independent bitmap
// stretched over its client area. Dialogs that place it in their templates
// register the class first and hand it a picture by message. The picture's
// memory stays the sender's and must outlive its showing.
#pragma once

#include "Platform/windows/Gdi.h"
#include "Platform/windows/Window.h"

#define DIBVIEW_CLASS u"DibViewWndClass"
// wParam: the BITMAPINFO (header and colour table); lParam: the pixel bits.
#define DVM_SETDIB (WM_USER + 1)
// lParam: a packed bitmap in global memory (header, colour table, bits).
#define DVM_SETPACKEDDIB (WM_USER + 2)
// lParam: a RECT to centre the control in, at most the picture's size plus a
// 2-pixel border each side.
#define DVM_FITTORECT (WM_USER + 3)

// 1 when the class was registered for the module.
BOOL RegisterDibViewClass(HINSTANCE instance);

// The colour-table entries and the bits of a packed bitmap that starts with
// the header: the header's colour count, or 2^bits for a count of 0 at up to
// 8 bits per pixel.
DWORD PackedDibColorCount(const BITMAPINFOHEADER* header);
const BYTE* PackedDibBits(const BITMAPINFOHEADER* header);
