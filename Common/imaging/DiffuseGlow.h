// A soft glow: a blurred copy of the picture laid over it in screen mode, so
// that bright parts bleed light into their surroundings. Runs on the calling
// thread (its blur shares its rows among the kernel threads).
#pragma once

#include "Common/imaging/ImageFilter.h"

class CDiffuseGlowParams;

class CDiffuseGlow : public CImageFilter
{
public:
    CDiffuseGlow();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;

    // The blur's radius: glowAmount percent of a fifth of the smaller side, 1 to 240.
    static int GlowRadius(int width, int height, const CDiffuseGlowParams& params);
};
