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

// The shape of a packed DIB a plug-in handed over, read from its header;
// false when the header does not describe a picture.
struct PackedShape
{
    int width = 0, height = 0; // height positive
    int bits = 0;
    int colours = 0;
    DWORD compression = 0;
    bool topDown = false;
};
bool ReadPackedShape(const void* packed, PackedShape& shape);

// A copy of a packed DIB made straight in a GDI DIB section (top-down with
// `topDown`), without a picture in between: the same as
// MakeSectionCopy(PictureFromPacked(packed), topDown) for the depths a
// section takes (1, 4, 8, 24, 32 bits, uncompressed). Empty for any other
// picture or on failure.
CDIBPtr SectionFromPacked(const void* packed, bool topDown);

// A copy of `source` in a GDI DIB section (top-down with `topDown`), or,
// for depths sections do not take, in plain memory. Empty on failure;
// *noSection is set when a section was made without a bitmap handle.
CDIBPtr MakeSectionCopy(const CDIBPtr& source, bool topDown);

// What a new picture's pixels hold.
enum class SectionFill
{
    Zero,      // zero
    Overwrite, // whatever the memory held: the caller writes every row, padding included
};

// A new picture of that shape: a DIB section where the depth allows, else
// plain memory. Empty when it cannot be made.
CDIBPtr MakeSection(int width, int height, int bitsPerPixel, int colours, const RGBQUAD* table, bool topDown,
                    SectionFill fill = SectionFill::Zero);
} // namespace imagingsupport
