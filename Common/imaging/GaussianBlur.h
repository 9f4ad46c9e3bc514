// A blur of a given radius in pixels, on 8-bit grey, 24-bit, 16-bit grey and
// 64-bit pictures. Small radii take a direct weighted average with the
// squared-triangle weights (r + 1 - |k|)^2; large radii four successive box
// averages whose radii add up to r (which approach a Gaussian): above 7 in
// fast mode, always above 248, and above 45 for 16-bit samples. Rows, then
// columns, are shared out among worker threads. A radius the chosen method
// cannot take (kernel: outside 1 .. 248; box: below 4) gives an empty result.
//
//     CGaussianBlur blur;
//     CGaussianBlurParams p;
//     p.radius = 3;
//     CDIBPtr soft = blur.Run(picture, p);
#pragma once

#include "Common/imaging/ImageFilter.h"

class CGaussianBlur : public CImageFilter
{
public:
    CGaussianBlur();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 10; }
    int GetNameID() override { return 8152; }

    // Whether the box method serves this radius for a picture of that shape.
    static bool UsesBoxes(int radius, int fastMode, int bitCount, int width, int height);
};
