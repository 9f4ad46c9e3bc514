// The before/after bar's zoom ladder.
#include "Products/Lumio/edit/ui/EditPreviewZoom.h"

#include <algorithm>

// Keeps the zoom position as an index into this ladder, along with the fit state and the check
// marks for fit and actual size. The steps must stay in ascending order, since FitStep relies on
// it, and 1:1 sits at index 17. Zooming in or out moves one step, stops at the ends and clears the
// fit state even when the index cannot move.
const ZoomRatio kZoomLadder[kZoomStepCount] = {
    {1, 17}, {1, 16}, {1, 15}, {1, 14}, {1, 13}, {1, 12}, {1, 11}, {1, 10}, {1, 9},  {1, 8},  {1, 7},  {1, 6},
    {1, 5},  {1, 4},  {1, 3},  {1, 2},  {2, 3},  {1, 1},  {3, 2},  {2, 1},  {3, 1},  {4, 1},  {5, 1},  {6, 1},
    {7, 1},  {8, 1},  {9, 1},  {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1}, {17, 1},
};

void CEditPreviewZoom::ZoomIn()
{
    if (zoomIndex < kZoomStepCount - 1)
        ++zoomIndex;
    fitOn = false;
    actualChecked = fitChecked = false;
}

void CEditPreviewZoom::ZoomOut()
{
    if (zoomIndex > 0)
        --zoomIndex;
    fitOn = false;
    actualChecked = fitChecked = false;
}

void CEditPreviewZoom::ActualSize()
{
    actualChecked = true;
    zoomIndex = kZoomStepActual;
    fitOn = false;
    fitChecked = false;
}

// Returns the last step strictly below the ratio: 0.6 gives 1:2 at index 15, and exactly 1.0 gives
// 2:3 at index 16, not 1:1. A ratio at or below 1:17 gives step 0.
int CEditPreviewZoom::FitStep(double fitRatio)
{
    int step = 0;
    for (int i = 0; i < kZoomStepCount; ++i)
        if (kZoomLadder[i].Value() < fitRatio)
            step = i;
    return step;
}

void CEditPreviewZoom::Fit(double fitRatio)
{
    fitChecked = true;
    fitOn = true;
    zoomIndex = FitStep(fitRatio);
    actualChecked = false;
}

void CEditPreviewZoom::SetZoomIndex(int index, double fitRatio)
{
    actualChecked = fitChecked = false;
    if (index == kZoomFit)
    {
        Fit(fitRatio);
        return;
    }
    // Out-of-range values go to the nearest end, so 40 becomes 34. The actual-size mark is tested
    // on the clamped index; fitRatio matters only for kZoomFit.
    zoomIndex = std::clamp(index, 0, kZoomStepCount - 1);
    fitOn = false;
    actualChecked = zoomIndex == kZoomStepActual;
}
