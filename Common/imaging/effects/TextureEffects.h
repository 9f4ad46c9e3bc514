// Two material effects: granite (a cloud texture embossed into a relief and
// added to a greyed copy of the picture, as if carved in stone) and sheet
// metal (the picture blurred and posterised, then every flat band along
// parallel lines at an angle shaded from its own colour toward a metal
// colour, like brushed and bent metal).
//
// Granite keeps its clouds in the filter base's cache, so a second run with
// another light angle embosses again without new clouds.
#pragma once

#include "Common/imaging/effects/EffectFilter.h"

class CGranite : public CEffectFilterOf<CGraniteParams>
{
public:
    int GetNameID() override { return 8177; }
    // The clouds the granite is carved from, for a run that reports to `params`.
    static CCloudParams GraniteClouds(const CFilterParams& params);

protected:
    bool Compute(const EffectPicture& out, const EffectPicture& in, CGraniteParams& p) override;
};

class CSheetMetal : public CImageFilter
{
public:
    int GetNameID() override { return 8187; }
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    CDIBPtr RunWithDefaults(const CDIBPtr& input);
    // The band shading of a posterised 24-bit picture into `out` (its size):
    // false when the lines cannot be made or the callback answers 0. Pixels
    // no band paints are left as they are.
    // The lines are shared among `runners` (each pixel lies on one line).
    static bool ShadeBands(const EffectPicture& out, const EffectPicture& posterized, const CSheetMetalParams& p,
                           int runners = 1);
};
