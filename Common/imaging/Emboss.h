// The relief of a picture lit from a direction: every pixel is the lighting
// of a surface whose slopes are the brightness differences around it. Works
// on 8-bit grey (other input is made grey first and, with restoreFormat 1,
// the relief turned back into the input's format). Runs in bands, three
// extra rows read on each side.
#pragma once

#include "Common/imaging/ImageFilter.h"

class CEmboss : public CImageFilter
{
public:
    CEmboss();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 13; }
    int CanRunInBands() override { return 1; }
    int GetNameID() override { return 8150; }
    int GetOverlapRows(int height, CFilterParams& params) override;
};
