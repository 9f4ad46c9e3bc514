// Three slots of histograms of pictures and the statistics the histogram
// panes, levels dialogs and exposure tools show: counts and percentages below,
// inside and above a range of levels, mean and median, and the level at which
// a fraction of the pixels is reached.
//
// Channel selectors: 0 red, 1 blue, 2 green, 3 (or any other) luminance.
#pragma once

#include "Common/imaging/Histogram.h"

class CImageHistogram
{
public:
    CImageHistogram();

    void CopyFrom(const CImageHistogram& other);
    bool Equals(const CImageHistogram& other) const;

    void SetCurrentSlot(int slot);
    CHistogramSlot* GetSlotData(int slot); // −1: the current slot
    bool IsValid() const;
    void SetSlotValid(int slot, bool valid);
    int GetBinCount() const { return bins; }
    int GetPixelCount() const { return pixelCount; }
    int IsGrey() const { return grey; }
    DWORD GetPeak(bool red, bool green, bool blue, bool luminance) const;

    const DWORD* GetRedCounts() const { return Current().counts[0].data(); }
    const DWORD* GetGreenCounts() const { return Current().counts[1].data(); }
    const DWORD* GetBlueCounts() const { return Current().counts[2].data(); }
    const DWORD* GetLuminanceCounts() const { return Current().counts[3].data(); }

    // Counts the picture into slot 0 and makes it current; on failure every
    // slot is marked invalid. 1 or 0.
    int Calculate(const CDIBPtr& picture);
    int CalculateSlot(const CDIBPtr& picture, int slot);
    // Ready-made arrays of 256 or 65536 levels.
    int SetData(const DWORD* red, const DWORD* green, const DWORD* blue, const DWORD* luminance, int levels,
                int pixels, int slot);

    // Any output may be null.
    void GetStatistics(int selector, int first, int last, double* percentBelow, int* countBelow,
                       double* percentWithin, int* countWithin, double* percentAbove, int* countAbove, int* mean,
                       int* median) const;
    int GetLevelAtFraction(int selector, double fraction, bool fromDark) const;

private:
    const CHistogramSlot& Current() const { return slots[currentSlot]; }
    const std::vector<DWORD>* Selected(int selector) const;

    int bins = 256;
    int pixelCount = 0;
    int grey = 0;
    CHistogramSlot slots[3];
    int currentSlot = 0;
};
