// Effects along parallel lines through the picture at an angle (the lines of
// AngledProjection): wind (streaks that start at random strong edges and
// fade along the lines, in a wind colour or the colour where they start;
// seeded from the record, so a seed repeats its streaks) and linear blur
// (each pixel the mean of a run of pixels along its line, a one-sided
// motion blur).
#pragma once

#include "Common/imaging/effects/EffectFilter.h"

class CWind : public CEffectFilterOf<CWindParams>
{
public:
    int GetNameID() override { return 8194; }

protected:
    bool Compute(const EffectPicture& out, const EffectPicture& in, CWindParams& p) override;
};

// A distance below 1 counts as 1; pixels no line reaches keep their colour.
// At 0° (the lines are then the rows) the rows are blurred directly, without
// the projection: the same picture.
class CLinearBlur : public CEffectFilterOf<CLinearBlurParams>
{
protected:
    bool Compute(const EffectPicture& out, const EffectPicture& in, CLinearBlurParams& p) override;

private:
    bool AlongRows(const EffectPicture& out, const EffectPicture& in, const CLinearBlurParams& p);
};
