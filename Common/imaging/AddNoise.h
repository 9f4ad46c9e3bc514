// Uniform random noise on a 24-bit picture, in colour or grey, on a share of
// the pixels (`density` of 1..1000 against a draw of 0..1023), optionally
// concentrated near a reference colour and tinted. Reproducible: each run
// (and each band) seeds its own generator with `seed`, so the same record
// gives the same picture. The draws come from the calling thread's runtime
// sequence (win32::Srand / Rand), so bands on other threads never disturb it.
#pragma once

#include "Common/imaging/ImageFilter.h"

class CAddNoise : public CImageFilter
{
public:
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 30; }
    int CanRunInBands() override { return 1; }
    int GetNameID() override { return 8135; }
    CDIBPtr Run(const CDIBPtr& input);
    using CImageFilter::Run;
};
