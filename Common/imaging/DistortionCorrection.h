// Lens distortion correction: a radial remapping of the picture about a
// centre that removes barrel (model 0) and pincushion (model 1) distortion or
// a fisheye-like bulge (model 2). The same model maps points forward (source
// to corrected) and back, for callers that plan a developed picture's
// geometry. 24- and 64-bit pictures; never split into bands (its rows run in
// parallel inside the run).
#pragma once

#include "Common/imaging/ImageFilter.h"

class CDistortionCorrection : public CImageFilter
{
public:
    CDistortionCorrection();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 22; }
    int CanRunInBands() override { return 0; }
    int GetNameID() override { return 8149; }

    // Moves `count` points (x, y pairs) from source to corrected positions, in place.
    static void MapPointsForward(int width, int height, int amount, int model, int zoom, POINT* points, int count);
    // Moves points from corrected positions back to source positions, in place.
    static void MapPointsInverse(int width, int height, int amount, int model, int zoom, POINT* points, int count);
    // r (1 + k r²).
    static double RadialForward(double k, double r);
    // The root x of k x³ + x − r = 0 taken as the inverse of RadialForward; k ≠ 0.
    static double RadialInverse(double k, double r);
};
