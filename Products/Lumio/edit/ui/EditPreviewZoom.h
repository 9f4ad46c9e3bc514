// The zoom steps of the before/after bar (the edit panel's second view): a
// ladder of 35 ratios, 1/17 ... 1/2, 2/3, 1/1, 3/2, 2/1 ... 17/1, the step
// now in use (10 at first), whether the bar fits its picture, and its two
// toggles (100 percent, fit). 999999 stands for "fit" wherever a step is
// exchanged with the viewer (GetZoomIndex, SetZoomIndex).
//
//     CEditPreviewZoom zoom;
//     zoom.Fit(/*fitRatio=*/0.5);      // step 14 (1/3): the largest ratio below the fit
//     zoom.ZoomIn();                   // step 15, fit off
//
// No windows and no locks: the bar owns one and applies its ratio to both views.
#pragma once

inline constexpr int kZoomStepCount = 35, kZoomStepActual = 17, kZoomStepFirst = 10;
inline constexpr int kZoomFit = 999999;

struct ZoomRatio
{
    int numerator, denominator;
    double Value() const { return double(numerator) / denominator; }
};
extern const ZoomRatio kZoomLadder[kZoomStepCount];

class CEditPreviewZoom
{
public:
    // 999999 while fitting, else the step.
    int GetZoomIndex() const { return fitOn ? kZoomFit : zoomIndex; }
    int GetStep() const { return zoomIndex; }
    ZoomRatio GetRatio() const { return kZoomLadder[zoomIndex]; }
    bool IsFitOn() const { return fitOn; }
    bool IsActualSizeChecked() const { return actualChecked; }
    bool IsFitChecked() const { return fitChecked; }

    void ZoomIn();
    void ZoomOut();
    // The 100 percent toggle checked.
    void ActualSize();
    // The fit toggle checked: the largest step whose ratio lies below the
    // ratio that fits the picture (step 0 when none does).
    void Fit(double fitRatio);
    // Both toggles unchecked; 999999 fits (at fitRatio), any other step is
    // clamped to 0-34 (17 checks the 100 percent toggle).
    void SetZoomIndex(int index, double fitRatio);
    static int FitStep(double fitRatio);

private:
    int zoomIndex = kZoomStepFirst;
    bool fitOn = true;
    bool actualChecked = false, fitChecked = false;
};
