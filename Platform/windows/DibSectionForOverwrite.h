// A DIB section whose caller writes every byte of its bits at once.
//
//     void* bits = nullptr;
//     HBITMAP section = win::CreateDIBSectionForOverwrite(&info, &bits);
//     std::memcpy(bits, rows, imageSize); // all of it, padding included
//
// Kept apart from Gdi.h so that only the few callers that fill a bitmap
// straight away (copies of decoded pictures, off-screen paint buffers)
// include it.
#pragma once

#include "Platform/windows/Gdi.h"

namespace win
{
// As CreateDIBSection (no device, no file mapping), except that the bits are
// not zeroed first: they hold whatever the memory held until the caller
// writes them, so the caller writes all of DibRowBytes(width, bits) * height.
HBITMAP CreateDIBSectionForOverwrite(const BITMAPINFO* info, void** bits);
// As CreateCompatibleBitmap, except that a colour bitmap's pixels are not
// made black first: the caller paints or copies every one of them before
// reading any (a monochrome one starts as CreateCompatibleBitmap's does).
HBITMAP CreateCompatibleBitmapForOverwrite(HDC dc, int width, int height);
} // namespace win
