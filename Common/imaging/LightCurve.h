// The two lighting curves of the lighting filter (LocalContrastEnhancement.h)
// and how they are shaped: the brightening curve (256 gains by
// local-maximum level) and the darkening curve (256 factors by
// local-minimum level), every entry at least 1 (1: no change).
//
// The model holds copies of the filter's two 256 × 256 histograms, from
// which it predicts how many pixels a curve would clip and searches the
// compression (a scale of the curve's excess over 1) that keeps clipping
// at a wanted fraction of the pixels. The shaping operations follow the
// three lighting modes: Simple (shadows, midtones, highlights), LightTune
// (bands) and Advanced (an envelope of half bells scaled to a clipping
// fraction), plus the curve control's gestures (a bump at a level, a
// change at a level) and the automatic proposals.
//
//     CLCELightCurve curve;
//     curve.SetHistograms(lce.GetBrighteningHistogram(), lce.GetDarkeningHistogram());
//     curve.SetAdvancedBrightening(0.5, 0.001, 1.0);
//     double b[256], d[256];
//     curve.GetBrighteningCurve(b);
//     curve.GetDarkeningCurve(d);
//
// Every operation that changes a curve ends with OnCurvesChanged (empty
// here; the curve control repaints there), unless its comment says not.
//
// Tuning file (LocalMeansTuningFile(), section "LCE", read once by the
// constructor): "MaxBrighteningFac" 6, "MaxDarkeningFac" 3,
// "ModifyCurveSigma" 40, "100MaxAutoBrightnessAddAmp" 150,
// "100MaxAutoDarknessAddAmp" 120, "FTGBrightenOffsetDelta" 60,
// "FTGDarkenOffsetDelta" 70, "MOGBrightenSigma" 60, "MOGDarkenSigma" 70,
// "MOGNumCurves" 15 (below 2 keeps 15), "AutoBrightenPercentile" 50,
// "AutoDarkenPercentile" 50, "BrightenLevelPercent" 70,
// "DarkenLevelPercent" 70.
//
// Threads: one thread at a time per object, no lock. MakeMOGBrightening
// builds its curves on several threads that only read the model.
#pragma once

#include "Platform/win32/Types.h"

#include <memory>

class CLCELightCurve
{
public:
    static constexpr int kLevels = 256;
    static constexpr int kMaxBands = 256;

    CLCELightCurve();
    virtual ~CLCELightCurve();
    CLCELightCurve(const CLCELightCurve&) = delete;
    CLCELightCurve& operator=(const CLCELightCurve&) = delete;

    // Told after every change of a curve.
    virtual void OnCurvesChanged() {}

    // ---- plain access ----
    // Curves and saved curves 1, clip gains 0, the histograms dropped; no notification.
    void Reset();
    void SetPerceptual(int perceptual) { perceptual_ = perceptual != 0; }
    void ResetBrighteningCurve();
    void ResetDarkeningCurve();
    void GetBrighteningCurve(double curve[256]) const;
    void GetDarkeningCurve(double curve[256]) const;
    void SetBrighteningCurve(const double curve[256]);
    void SetDarkeningCurve(const double curve[256]);
    // Copies both curves aside: the editing gestures start from them again. No notification.
    void SaveCurves();
    void ForgetSavedCurves() { curvesSaved_ = false; }
    bool CurvesSaved() const { return curvesSaved_; }
    // The filter's luminance and output histograms, for display.
    void SetLuminanceHistograms(const int before[256], const int after[256]);
    const int* GetLuminanceHistogramBefore() const { return displayBefore_; }
    const int* GetLuminanceHistogramAfter() const { return displayAfter_; }

    // ---- histograms and prediction ----
    // The filter's 256 × 256 blocks [level × 256 + pixel level] (either may
    // be null), copied; nothing happens, and nothing is told, when both are
    // the blocks held.
    void SetHistograms(const DWORD* brightening, const DWORD* darkening);
    bool HasBrighteningHistogram() const { return brighteningHistogram_ != nullptr; }
    bool HasDarkeningHistogram() const { return darkeningHistogram_ != nullptr; }
    DWORD GetTotal() const { return total_; }
    // The per-level gains that would make 0.1 % of a level's pixels clip (0: none).
    const double* GetBrighteningClipGains() const { return brighteningClipGains_; }
    const double* GetDarkeningClipGains() const { return darkeningClipGains_; }
    // The predicted clipping of a curve (null: the member curve) whose
    // excess over 1 is scaled by factor; 0 without the histogram.
    int GetBrighteningClipAmount(const double* curve, double factor) const;
    int GetDarkeningClipAmount(const double* curve, double factor) const;
    // The member curve's amount at factor 1 over the total; −1 without the histogram.
    double GetBrighteningClipFraction() const;
    double GetDarkeningClipFraction() const;
    // The factor of the curve's excess over 1 at which the predicted
    // clipping is the fraction of the pixels (20 halvings at most).
    double FindCompression(const double* curve, double fraction, bool dark) const;
    // FindCompression of a curve (null: the member curve); 0 without the histogram.
    double FindBrighteningCompression(const double* curve, double fraction) const;
    double FindDarkeningCompression(const double* curve, double fraction) const;
    // 1 / the member curve's compression (0 without histogram or compression).
    double GetBrighteningHeadroom(double fraction) const;
    double GetDarkeningHeadroom(double fraction) const;
    // Scales the member curve by its compression × extra when that goes up
    // (allowUp) or down (allowDown), capped at twice the side's maximum.
    void NormalizeBrightening(bool allowUp, bool allowDown, double fraction, double extra);
    void NormalizeDarkening(bool allowUp, bool allowDown, double fraction, double extra);
    // Per-level means and deviations of the pixel levels, and the global
    // ones of the map levels; false without both histograms.
    bool ComputeStatistics();
    bool StatisticsValid() const { return statisticsValid_; }
    const double* GetBrighteningMeans() const { return brighteningMean_; }
    const double* GetBrighteningDeviations() const { return brighteningDeviation_; }
    const double* GetDarkeningMeans() const { return darkeningMean_; }
    const double* GetDarkeningDeviations() const { return darkeningDeviation_; }
    // Mean and deviation of the local-maximum level, then of the local-minimum level.
    void GetGlobalStatistics(double* meanMax, double* deviationMax, double* meanMin, double* deviationMin) const;

    // ---- bands: n bell curves centred i × 255 / (n − 1) (127.5 for one), sigma 150 / n ----
    void BuildBrighteningFromBands(int n, const double* values, double factor, double out[256]) const;
    void BuildDarkeningFromBands(int n, const double* values, double factor, double out[256]) const;
    bool SetBrighteningBands(int n, const double* values);
    bool SetDarkeningBands(int n, const double* values);
    // Band values (fractions of the side's maximum) whose curve clips the fraction; cached per count.
    bool ComputeAutoBrighteningBands(double fraction, int n, double* out);
    bool ComputeAutoDarkeningBands(double fraction, int n, double* out);
    // The automatic bands, scaled by amount and made non-increasing (from
    // the first band for brightening, the last for darkening), as a curve.
    bool BuildAutoBrighteningEQ(double amount, double fraction, double factor, int n, double* values,
                                double out[256]);
    bool BuildAutoDarkeningEQ(double amount, double fraction, double factor, int n, double* values,
                              double out[256]);
    bool SetBrighteningParams(double amount, double fraction, double factor, int n, double* values);
    bool SetDarkeningParams(double amount, double fraction, double factor, int n, double* values);
    double GetAutoBrighteningBand(int n, int index);
    double GetAutoDarkeningBand(int n, int index);
    double GetAutomaticBrighteningCompression();
    double GetAutomaticDarkeningCompression();

    // ---- shaping (the lighting modes) ----
    // Three weights by sign through the shadows, midtones and highlights bells.
    void SetSimple(double shadows, double midtones, double highlights);
    // Proposals for SetSimple from the histograms; false without the brightening one.
    bool GetAutoSimpleValues(double* shadows, double* midtones, double* highlights);
    // The same for levels picked on the picture (−1 or outside 0-255: none).
    bool GetAutoSimpleValuesAt(int darkLevel, int brightLevel, double* shadows, double* midtones,
                               double* highlights);
    // n bands of sigma (0: 150 / n) added to the curves; autoMode non-zero
    // fills the points from the histograms first (−1: only that).
    void SetLightTune(int n, double* brighteningPoints, double* darkeningPoints, int autoMode, double sigma,
                      double brighteningMax, double darkeningMax);
    // One half bell placed by position 0-1, scaled to clip the fraction.
    bool MakeFTGBrightening(double position, double fraction, double factor, double sigma, bool flat,
                            double out[256]) const;
    bool MakeFTGDarkening(double position, double fraction, double factor, double sigma, bool flat,
                          double out[256]) const;
    // The envelope of mogNumCurves half bells over positions 0 … x, scaled to clip the fraction.
    bool MakeMOGBrightening(double x, double sigma, double fraction, double amount, bool flat,
                            double out[256]) const;
    bool MakeMOGDarkening(double x, double sigma, double fraction, double amount, bool flat,
                          double out[256]) const;
    bool SetAdvancedBrightening(double compression, double fraction, double amount);
    bool SetAdvancedDarkening(double compression, double fraction, double amount);
    // The position 0-1 whose half bell reaches the level percent of its
    // largest value at the level (−1 without the histogram).
    double FindBrighteningLevel(int level, double fraction, double factor) const;
    double FindDarkeningLevel(int level, double fraction, double factor) const;
    // A bell at the level added and the curve scaled to clip the fraction.
    bool ModifyBrighteningAt(int level, double fraction);
    bool ModifyDarkeningAt(int level, double fraction);
    // Bells of the amplitudes at the levels (a level outside 0-255 adds none).
    void AddBumps(int n, const int* brighteningLevels, const double* brighteningAmplitudes,
                  const int* darkeningLevels, const double* darkeningAmplitudes, double sigma);
    // One bump of (256 − level) × amount / 512000 and level × amount / 512000.
    void AddBumpAt(int brighteningLevel, int brighteningAmount, int darkeningLevel, int darkeningAmount,
                   double sigma);

    // ---- the shared curve helpers ----
    // The centre of band i of n: i × 255 / (n − 1), 127.5 for one band.
    static double BandCentre(int i, int n);
    // out[i] = offset + amplitude × exp(−(i − centre)² / (2 sigma²)).
    static void MakeBell(double centre, double offset, double amplitude, double sigma, double out[256]);
    // As MakeBell, offset + amplitude below (flatBelow) or above (flatAbove) the centre.
    static void MakeHalfBell(double centre, double offset, double amplitude, double sigma, bool flatBelow,
                             bool flatAbove, double out[256]);
    // out = factor × (in − 1) + 1, at least 1 and, when maximum ≥ 1, at most maximum (out null: in place).
    static void ScaleCurve(double* in, double factor, double maximum, double* out);

    // The tuning values.
    double MaxBrighteningFactor() const { return maxBrighteningFactor_; }
    double MaxDarkeningFactor() const { return maxDarkeningFactor_; }
    // The lighting panels' gains per unit band value (3.5 and 1.5) in place of the tuning file's.
    void SetMaxFactors(double brightening, double darkening)
    {
        maxBrighteningFactor_ = brightening;
        maxDarkeningFactor_ = darkening;
    }
    double ModifyCurveSigma() const { return modifyCurveSigma_; }
    // Pixels per local-maximum level and per local-minimum level (0 without the histograms).
    const int* GetBrighteningRowTotals() const { return brighteningRowTotals_; }
    const int* GetDarkeningRowTotals() const { return darkeningRowTotals_; }
    int MOGNumCurves() const { return mogNumCurves_; }

private:
    struct BandCache
    {
        double values[kMaxBands] = {};
        int count = 0;
    };
    int ClipAmount(const double* curve, double factor, bool dark) const;
    double GainToReach(double level, double target) const;
    void ComputeClipGains();
    void Normalize(bool dark, bool allowUp, bool allowDown, double fraction, double extra);
    bool ComputeAutoBands(bool dark, double fraction, int n, double* out);
    bool BuildAutoEQ(bool dark, double amount, double fraction, double factor, int n, double* values,
                     double out[256]);
    bool MakeFTG(bool dark, double position, double fraction, double factor, double sigma, bool flat,
                 double out[256]) const;
    bool MakeMOG(bool dark, double x, double sigma, double fraction, double amount, bool flat, double out[256]) const;
    double FindLevel(bool dark, int level, double fraction, double factor) const;
    bool ModifyAt(bool dark, int level, double fraction);

    double maxBrighteningFactor_ = 6;
    double maxDarkeningFactor_ = 3;
    double modifyCurveSigma_ = 40;
    double maxAutoBrighteningAdd_ = 1.5;
    double maxAutoDarkeningAdd_ = 1.2;
    double ftgBrightenOffsetDelta_ = 60;
    double ftgDarkenOffsetDelta_ = 70;
    double mogBrightenSigma_ = 60;
    double mogDarkenSigma_ = 70;
    int mogNumCurves_ = 15;
    double autoBrightenPercentile_ = 50;
    double autoDarkenPercentile_ = 50;
    double brightenLevelPercent_ = 70;
    double darkenLevelPercent_ = 70;

    double brightening_[kLevels];
    double darkening_[kLevels];
    double savedBrightening_[kLevels];
    double savedDarkening_[kLevels];
    bool curvesSaved_ = false;
    double brighteningClipGains_[kLevels] = {};
    double darkeningClipGains_[kLevels] = {};
    DWORD total_ = 0;
    bool statisticsValid_ = false;
    bool perceptual_ = false;
    BandCache autoBrighteningBands_;
    BandCache autoDarkeningBands_;
    double brighteningMean_[kLevels] = {};
    double brighteningDeviation_[kLevels] = {};
    double darkeningMean_[kLevels] = {};
    double darkeningDeviation_[kLevels] = {};
    double meanMax_ = 0, deviationMax_ = 0, meanMin_ = 0, deviationMin_ = 0;
    int displayBefore_[kLevels] = {};
    int displayAfter_[kLevels] = {};
    int brighteningRowTotals_[kLevels] = {};
    int darkeningRowTotals_[kLevels] = {};
    std::unique_ptr<int[]> brighteningHistogram_; // [level × 256 + pixel level]
    std::unique_ptr<int[]> darkeningHistogram_;
    std::unique_ptr<int[]> brighteningTails_;     // [r × 256 + k]: pixels of row r at level k and above
    std::unique_ptr<int[]> darkeningHeads_;       // [r × 256 + k]: pixels of row r at level k and below
    // Sums of those, 257 a row: [r × 257 + w] the tails of levels w … 255,
    // [r × 257 + c + 1] the heads of levels 0 … c, so that a clip amount
    // costs one look-up a row.
    std::unique_ptr<long long[]> brighteningSums_;
    std::unique_ptr<long long[]> darkeningSums_;
};
