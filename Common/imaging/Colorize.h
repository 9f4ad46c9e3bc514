// Shades of one colour: each pixel's luma picks the lightness of a colour of
// the record's hue and saturation (percent each). 8-bit grey or 24-bit input,
// 24-bit output; runs in bands.
#pragma once

#include "Common/imaging/ImageFilter.h"

class CColorize : public CImageFilter
{
public:
    CColorize();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 18; }
    int CanRunInBands() override { return 1; }
    int GetNameID() override { return 8141; }
};
