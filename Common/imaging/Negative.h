// The negative of a picture in any of its common formats: 24- and 64-bit
// pixels and 8-bit indices are inverted; 1- and 4-bit pictures keep their
// pixels and get the inverted palette.
#pragma once

#include "Common/imaging/ImageFilter.h"

class CNegative : public CImageFilter
{
public:
    CNegative();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetNameID() override { return 8179; }
};
