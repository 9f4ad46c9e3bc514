// Uniform random noise on a 24-bit picture, in colour or grey, on a share of
// the pixels (`density` of 1..1000 against a draw of 0..1023), optionally
// concentrated near a reference colour and tinted. Reproducible: each run
// (and each band) seeds its own generator with `seed`, so the same record
// gives the same picture.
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

// The generator the filter draws from: state × 214013 + 2531011, values
// (state >> 16) & 32767. One object per run, so threads never share one.
class CNoiseRandom
{
public:
    explicit CNoiseRandom(unsigned seed) : state_(seed) {}
    int Next()
    {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 32767u);
    }

private:
    unsigned state_;
};
