// Inpainting: what lies under a selection mask is removed and the hole
// filled from its surroundings, on a copy of the picture, in four phases:
// strong edges running into the hole are continued by copying structure
// squares; the hole is peeled from its rim inwards, each rim pixel taking its
// known neighbour's colour; the filled area may be blurred; squares along
// the rim are replaced by synthesised texture blended in through a soft
// mask. The edit panel fills every field of CInpaintParams (FilterParams.h)
// and hands the mask in it.
//
// The plain onion peel: structurePasses 0, blurRadius 0, seedInterval 99.
#pragma once

#include "Common/imaging/ImageFilter.h"

// 24-bit input (others are converted first); one band on the calling thread.
// A missing mask or a failed edge picture, crop or work picture gives an
// empty result; a cancel of the texture phase keeps what was filled.
class CInpaint : public CImageFilter
{
public:
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
};
