// Rain: thousands of short slanted streaks of light drawn at random into a
// black mask and laid in a rain colour over a softly blurred copy of the
// picture. The streaks continue the calling thread's runtime sequence
// (win32::Rand) without seeding it, so every render shows other rain. With
// the filter's caching off, the blurred background is not kept after a run.
#pragma once

#include "Common/imaging/effects/EffectFilter.h"

class CRain : public CEffectFilterOf<CRainParams>
{
public:
    static constexpr int kMostOpacity = 255;
    int GetNameID() override { return 8185; }
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    // R(a, b) of the streak draws: a, or a + rand() / (32767 / (b - a)).
    static int RandomBetween(int a, int b);

protected:
    bool Compute(const EffectPicture& out, const EffectPicture& in, CRainParams& p) override;
};
