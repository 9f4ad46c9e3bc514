// Feathering of an 8-bit selection mask: the Gaussian blur of the part of
// the mask that holds selected pixels, widened by the radius, instead of the
// whole picture. Everything outside that widened box is 0 in the result.
//
//     CMaskBlurParams feather;
//     feather.radius = 8;
//     CDIBPtr soft = CMaskBlur().Run(mask, feather);
#pragma once

#include "Common/imaging/ImageFilter.h"

class CMaskBlurParams : public CFilterParams
{
public:
    int radius = 0;   // of the Gaussian blur, pixels
    int reserved = 0; // not read
    LUMIO_FILTER_PARAMS_CLONE(CMaskBlurParams)
};

// 8-bit grey input (others are converted first); one band. An empty mask
// (no selected pixel), a failed or cancelled blur and a failed allocation
// give an empty result.
class CMaskBlur : public CImageFilter
{
public:
    CMaskBlur();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;

    // The box of the mask's non-zero pixels, rows from the top, right and
    // bottom exclusive; false when there is none.
    static bool SelectedBox(const CDIB& mask, RECT* box);
};
