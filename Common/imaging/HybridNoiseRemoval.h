// Impulse and fine-noise removal by a multi-scale hybrid median: each sample
// is compared with hybrid medians at four radii, from the widest
// (windowSize / 2) to 1, and replaced by the first that differs from it by
// less than that radius's threshold. Colour pictures (24- and 64-bit) are
// filtered in YCbCr, luminance and chroma with their own thresholds; 8- and
// 16-bit grey pictures as one plane. Runs in bands overlapping by
// windowSize / 2 + 1 rows.
#pragma once

#include "Common/imaging/ImageFilter.h"

class CHybridNoiseRemoval : public CImageFilter
{
public:
    CHybridNoiseRemoval();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 9; }
    int CanRunInBands() override { return 1; }
    int GetOverlapRows(int height, CFilterParams& params) override;
    int GetNameID() override { return 8154; }
};
