// A painted look on 24-bit pictures: every output pixel is the mean colour of
// the neighbours (within `radius`) whose quantised brightness is the most
// frequent one in its window, optionally pushed toward its dominant primary
// (`boost`). Runs in overlapping bands of `radius` rows.
#pragma once

#include "Common/imaging/ImageFilter.h"

class COilPaint : public CImageFilter
{
public:
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 17; }
    int CanRunInBands() override { return 1; }
    int GetOverlapRows(int height, CFilterParams& params) override;
    int GetNameID() override { return 8156; }
    CDIBPtr Run(const CDIBPtr& input);
    using CImageFilter::Run;
};
