// Stained glass: the picture cut into irregular cells grown from seeds on a
// jittered grid, each cell painted in its average colour, with black lead
// lines where cells meet. 24-bit pictures (the base converts others); runs on
// the calling thread and reports the owned pixel count after each seed's
// growth step.
#pragma once

#include "Common/imaging/ImageFilter.h"

class CStainedGlassParams;

class CStainedGlass : public CImageFilter
{
public:
    static constexpr int kNameId = 8189;

    CStainedGlass();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetNameID() override { return kNameId; }

    // The filter with a default CStainedGlassParams through Run.
    static CDIBPtr RunWithDefaults(const CDIBPtr& input);
};
