// Two distortions of 24-bit pictures: waves (the picture slid along
// parallel lines at an angle by a sine of the line's number) and water
// drops (round drops scattered at random over the picture, never touching,
// that magnify what lies under them and are shaded like glass beads).
//
// Water drops seed the calling thread's runtime sequence (win32::Srand) from
// their record on every run, so a seed repeats its drops on any thread.
//
//     CWaterDropsParams drops;
//     drops.seed = 7;
//     CDIBPtr wet = CWaterDrops().Run(picture, drops);
#pragma once

#include "Common/imaging/effects/EffectFilter.h"

#include <vector>

class CWaves : public CImageFilter
{
public:
    int GetNameID() override { return 8195; }
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
};

class CWaterDrops : public CImageFilter
{
public:
    int GetNameID() override { return 8192; }
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;

    struct Drop
    {
        int x, y, radius; // centre column and stored row, radius in pixels
    };
    // The drops a record places on a width × height picture (seeding the
    // calling thread's sequence first): the accepted ones in order.
    static std::vector<Drop> PlaceDrops(const CWaterDropsParams& p, int width, int height);
    // The change a drop pixel's shading gets at angle g (radians) and
    // distance e from the centre of a drop of radius R.
    static int ShadeChange(double g, double e, double R);
};
