// A moved or pasted piece shown over the picture by edit mode's geometry
// and selection tools: the piece's pixels copied into the picture (or into
// a copy of it) with its top-left corner at (x, y), rows counted from the
// top, cut at the picture's edges. Both pictures have one depth (1, 4, 8,
// 16, 24 or 64 bits; 1- and 4-bit pixels are copied bit by bit).
//
//     CDIBPtr shown = IP_OverlayCopy(picture, piece, 40, -12);
#pragma once

#include "Common/imaging/DIB.h"

// A copy of `base` with the piece copied in; empty when the copy cannot be had.
CDIBPtr IP_OverlayCopy(const CDIBPtr& base, const CDIBPtr& piece, int x, int y);
// The piece copied into `target` in place; a position at or beyond the
// target's right or bottom edge, or a piece wholly left of or above it,
// copies nothing.
void IP_OverlayInto(const CDIBPtr& target, const CDIBPtr& piece, int x, int y);
