// Two small-window noise filters: the median of a 3 × 3 neighbourhood (square,
// cross or diagonal cross) and the despeckle of isolated bright and dark specks
// by complementary hulling, one level a sweep. Both take 8- and 16-bit grey,
// 24-bit and 64-bit colour, channel by channel; the fourth word of a 64-bit
// pixel is carried over from the input.
#pragma once

#include "Common/imaging/ImageFilter.h"

// The median of each sample's window (CMedianParams::mode). Pixels the mode
// computes nothing for (the diagonal cross's corners, an unknown mode) keep
// the input's value. Runs in row ranges of one shared output, each worker
// reading neighbours from the whole input.
class CMedian : public CImageFilter
{
public:
    CMedian();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 31; }
    int CanRunInBands() override { return 1; }
    int UsesRowRanges() override { return 1; }
    int GetNameID() override { return 8155; }
};

// Sixteen hull passes per channel over planes with a zero border, each moving a
// sample by at most one step (1 for 8-bit, 256 for 16-bit samples). Runs on the
// calling thread.
class CDespeckle : public CImageFilter
{
public:
    CDespeckle();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
};
