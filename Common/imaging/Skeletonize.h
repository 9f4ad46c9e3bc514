// Thinning of bright shapes to lines one pixel wide: bright pixels on a
// shape's border are deleted, pass after pass, as long as the shape stays
// connected. Bright is a large sum of the three bytes; the input is usually
// a thresholded edge picture (white lines on black).
//
//     CSkeletonizeParams thin;
//     CDIBPtr lines = CSkeletonize().Run(edges, thin);
#pragma once

#include "Common/imaging/ImageFilter.h"

// Blue + green + red at or above which a pixel is examined, and above which
// it counts as a neighbour.
constexpr int kSkeletonBright = 400;

// 24-bit input (others are converted first); one band. The two outermost
// rows and columns are never changed; pictures of 4 rows or fewer come back
// unchanged. A cancel (the callback gets (data, row, height) after each row)
// gives an empty result.
class CSkeletonize : public CImageFilter
{
public:
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
};

// The kernel: the input copied into the output (both 24-bit, one size) and
// thinned there; 1 done, 0 refused or cancelled.
int IP_Skeletonize(const CDIB& input, CDIB& output, IP_ProgressCallback progress, void* data);
