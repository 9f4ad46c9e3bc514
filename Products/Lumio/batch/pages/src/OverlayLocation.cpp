// The overlay location kinds and their conversions.
#include "Products/Lumio/batch/pages/OverlayLocation.h"

namespace
{
// The horizontal twin of a vertical kind.
int Horizontal(int kind)
{
    // Relies on the eight kinds being numbered in a row, with each vertical kind four above its
    // horizontal twin. Other values pass through unchanged.
    return kind >= kLocationPixelsFromTop && kind <= kLocationPercentFromBottom ? kind - 4 : kind;
}

// Rounds values from zero up to the nearest whole number, halves upward: 87.5 gives 88.
int Rounded(double v)
{
    return static_cast<int>(v + 0.5);
}
} // namespace

// True for the kinds measured from the left or top; an unknown kind gives false.
bool IsStartAnchored(int kind)
{
    const int h = Horizontal(kind);
    return h == kLocationPixelsFromLeft || h == kLocationPercentFromLeft;
}

bool IsPixelKind(int kind)
{
    const int h = Horizontal(kind);
    return h == kLocationPixelsFromLeft || h == kLocationPixelsFromRight;
}

// Converts v so that it marks the same spot under another kind. With an extent of 200, 50 pixels
// from the left become 150 pixels or 75 percent from the right. Unknown kinds and an extent of
// zero or less return v unchanged, which also rules out a division by zero.
int ConvertLocation(int v, int from, int to, int extent)
{
    from = Horizontal(from);
    to = Horizontal(to);
    if (from < kLocationPixelsFromLeft || from > kLocationPercentFromRight || to < kLocationPixelsFromLeft ||
        to > kLocationPercentFromRight || extent <= 0)
        return v;
    if (from == to)
        return v;
    // Through pixels from the left (or top).
    double fromLeft = v;
    switch (from)
    {
    case kLocationPixelsFromRight: fromLeft = extent - v; break;
    case kLocationPercentFromLeft: fromLeft = v / 100.0 * extent; break;
    case kLocationPercentFromRight: fromLeft = (100 - v) / 100.0 * extent; break;
    default: break;
    }
    // True when exactly one side is a percentage. The result can then fall just short of a whole
    // number, as 29 percent of 100 computes to slightly under 29, and a plain cast would give 28.
    const bool percentStep = (from == kLocationPercentFromLeft || from == kLocationPercentFromRight) !=
                             (to == kLocationPercentFromLeft || to == kLocationPercentFromRight);
    switch (to)
    {
    case kLocationPixelsFromLeft: return percentStep ? Rounded(fromLeft) : static_cast<int>(fromLeft);
    case kLocationPixelsFromRight:
        return percentStep ? Rounded(extent - fromLeft) : static_cast<int>(extent - fromLeft);
    case kLocationPercentFromLeft:
        // Percent to percent needs no extent, so 30 becomes exactly 70 without rounding.
        if (from == kLocationPercentFromRight)
            return 100 - v;
        return Rounded(fromLeft / extent * 100.0);
    case kLocationPercentFromRight:
        if (from == kLocationPercentFromLeft)
            return 100 - v;
        return Rounded((extent - fromLeft) / extent * 100.0);
    default: return v;
    }
}
