// Small helpers shared by the image, loader and page decoder sources.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/win32/Types.h"

#include <cstdint>

namespace imagingsupport
{
// A picture over a copy of a packed DIB (header, colour table, pixels) a
// plug-in handed over; empty when the header does not describe a picture.
CDIBPtr PictureFromPacked(const void* packed);

// A copy of `source` in a GDI DIB section (top-down with `topDown`), or,
// for depths sections do not take, in plain memory. Empty on failure;
// *noSection is set when a section was made without a bitmap handle.
CDIBPtr MakeSectionCopy(const CDIBPtr& source, bool topDown);

// A new picture of that shape: a DIB section where the depth allows, else
// plain memory. Empty when it cannot be made.
CDIBPtr MakeSection(int width, int height, int bitsPerPixel, int colours, const RGBQUAD* table, bool topDown);
} // namespace imagingsupport
