// The colour routines of the exposure and colour panels, also used by the
// batch wizard's pages: the hue strip, a picture of every hue.
#pragma once

#include "Common/imaging/DIB.h"

// A 24-bit picture of width x height whose column i has the hue i / width
// at full saturation and half lightness, every row alike; empty when the
// picture cannot be had.
CDIBPtr MakeHueStrip(int width, int height);
