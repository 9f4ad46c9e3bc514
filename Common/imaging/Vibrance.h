// Per-hue saturation, hue and lightness changes with a global vibrance on
// top that acts more on weakly saturated colours and spares skin and lip
// hues (through the midtone curves of a tone mask indexed by hue). Grey
// pixels never change. 24-bit pictures; 16 bits per channel are not read.
#pragma once

#include "Common/imaging/ImageFilter.h"
#include "Common/imaging/ToneMaskCache.h"

class CVibrance : public CImageFilter
{
public:
    CVibrance();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;

private:
    CToneMaskCache toneMask;
};
