// Two per-pixel effects: colour swap (the pixels whose hue lies near a
// chosen colour's hue get their hue, saturation and lightness shifted) and
// sunspot (a bright spot of light at a place of the picture, falling as
// 1 / distance from its white centre).
//
//     CSunspotParams spot;
//     spot.horizontalPosition = 500;
//     CDIBPtr lit = CSunspot().Run(picture, spot);
#pragma once

#include "Common/imaging/effects/EffectFilter.h"

class CColorSwap : public CEffectFilterOf<CColorSwapParams>
{
protected:
    bool Compute(const EffectPicture& out, const EffectPicture& in, CColorSwapParams& p) override;
};

class CSunspot : public CEffectFilterOf<CSunspotParams>
{
public:
    int GetNameID() override { return 8190; }

protected:
    bool Compute(const EffectPicture& out, const EffectPicture& in, CSunspotParams& p) override;
};
