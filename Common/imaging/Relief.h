// A grey relief laid over a picture: every pixel of the picture gets the
// relief's grey value minus 98 added to each of its three channels, clamped
// to 0-255 (98 leaves it as it is). The embossed looks of text boxes and
// bubbles use it with the emboss filter's output. Any thread.
#pragma once

#include "Common/imaging/DIB.h"

inline constexpr int kReliefLevel = 98;

// In place on a 24-bit picture with an 8-bit grey relief of its size; 1
// done, 0 (nothing changed) for other depths or sizes.
int IP_ApplyRelief(const CDIBPtr& picture, const CDIBPtr& relief);
