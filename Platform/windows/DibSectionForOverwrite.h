// A DIB section whose caller writes every byte of its bits at once.
//
//     void* bits = nullptr;
//     HBITMAP section = win::CreateDIBSectionForOverwrite(&info, &bits);
//     std::memcpy(bits, rows, imageSize); // all of it, padding included
//
// Kept apart from Gdi.h so that only the few callers that fill a section
// straight away (copies of decoded pictures) include it.
#pragma once

#include "Platform/windows/Gdi.h"

namespace win
{
// As CreateDIBSection (no device, no file mapping), except that the bits are
// not zeroed first: they hold whatever the memory held until the caller
// writes them, so the caller writes all of DibRowBytes(width, bits) * height.
HBITMAP CreateDIBSectionForOverwrite(const BITMAPINFO* info, void** bits);
} // namespace win
