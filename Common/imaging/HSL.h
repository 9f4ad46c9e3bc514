// Shifts of hue, saturation and lightness (percent each) on 24- and 64-bit
// pictures; grey pixels keep an undefined hue. Runs in bands.
#pragma once

#include "Common/imaging/ImageFilter.h"

class CHSL : public CImageFilter
{
public:
    CHSL();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 1; }
    int CanRunInBands() override { return 1; }
    int GetNameID() override { return 8153; }
};
