// Picture-wide colour-cast analysis for the white balance: the grey-world
// multipliers of a picture (each channel's factor that brings its total up
// to the largest channel total) and the channel factors that make a
// picture's average colour neutral. Plain functions over 24-bit (blue,
// green, red) and 64-bit (four 16-bit samples a pixel) pictures; the
// picture-wide correction itself is IP_NeutraliseCastKernel (Adjustments.h).
#pragma once

#include "Common/imaging/DIB.h"

// The largest channel total divided by each channel's total, in the order
// red, green, blue (and, with `channels` 4 on a 64-bit picture, the fourth
// sample). 1 done, 0 for another depth, an empty picture or a channel that
// sums to 0.
int IP_GreyWorldMultipliers(const CDIBPtr& picture, int channels, double out[4]);

// Red, green and blue factors that turn the picture's mean colour into a
// grey of the same mean: (mean of the three means) / (channel's mean). 1
// done, 0 as above.
int IP_ColorCastFactors(const CDIBPtr& picture, double out[3]);
