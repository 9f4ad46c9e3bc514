// The lighting curves shaped from the few numbers of the lighting modes
// (Simple, LightTune, Advanced), the curve control's gestures and the
// automatic proposals of the panels.

#include "Common/imaging/LightCurve.h"

#include "ParallelRows.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace curveshaping
{
// Builds brightening and darkening curves out of bells and half bells over the levels, starting
// from a base of 1. The setters write into the shared arrays brightening_ and darkening_ and then
// call OnCurvesChanged, so that call has to come after the last write. The automatic paths first
// search for a compression, which needs the histogram of their side, and turn it into control
// values or a curve scale. Where a saved pair of curves exists, the gestures start again from it
// instead of adding to their own earlier result.
constexpr int kLevels = CLCELightCurve::kLevels;
constexpr double kToneSigma = 50;      // the width of the three tone-range shapes
// The three centres also serve as array indices in GetAutoSimpleValuesAt, so they have to stay
// whole numbers inside 0 to kLevels - 1.
constexpr double kShadowsCentre = 30;  // below it the shadows shape is 1
constexpr double kMidtonesCentre = 90;
constexpr double kHighlightsCentre = 150; // above it the highlights shape is 1

// The shapes have base 0 and height 1, so a weight multiplied by a shape is exactly what gets
// added at its centre.
struct ToneShapes
{
    double shadows[kLevels], midtones[kLevels], highlights[kLevels];
    ToneShapes()
    {
        CLCELightCurve::MakeHalfBell(kShadowsCentre, 0, 1, kToneSigma, true, false, shadows);
        CLCELightCurve::MakeBell(kMidtonesCentre, 0, 1, kToneSigma, midtones);
        CLCELightCurve::MakeHalfBell(kHighlightsCentre, 0, 1, kToneSigma, false, true, highlights);
    }
};

// The static local is built on the first call and is only read afterwards, so callers share one
// table and must not expect it to follow later changes.
const ToneShapes& Shapes()
{
    static const ToneShapes shapes;
    return shapes;
}

// 1 + shape, or 1 + a + b.
void Raised(const double* a, const double* b, double out[kLevels])
{
    for (int i = 0; i < kLevels; ++i)
        out[i] = 1 + a[i] + (b ? b[i] : 0);
}

// Lifts values below 1 to 1, the value a curve has when nothing is added to it.
void AtLeastOne(double* curve)
{
    for (int i = 0; i < kLevels; ++i)
        curve[i] = std::max(curve[i], 1.0);
}
} // namespace curveshaping

// Rebuilds both curves from 1, so earlier curves and the saved pair play no part. Shadows 0.2 with
// the other two at 0 gives a brightening weight of 5 * 0.2 = 1, hence a curve value of 2 at level
// 30 and below. Shadows -0.2 gives only 0.01 brightening but 0.02 darkening.
void CLCELightCurve::SetSimple(double shadows, double midtones, double highlights)
{
    // Brightening and darkening weights of each value, by its sign.
    struct Weights
    {
        double positiveBright, positiveDark, negativeBright, negativeDark;
    };
    static constexpr Weights kShadows{5, 0, 0.05, 0.1}, kMidtones{3, 0.1, 0.25, 0.5}, kHighlights{2, 0.1, 0.25, 1};
    // Zero takes the else branch, where both weights come out as 0. Negative values enter by
    // magnitude, so the weights are never below 0 and the curves never fall under 1.
    const auto weights = [](double v, const Weights& w, double& b, double& d) {
        if (v > 0)
        {
            b = w.positiveBright * v;
            d = w.positiveDark * v;
        }
        else
        {
            b = w.negativeBright * std::abs(v);
            d = w.negativeDark * std::abs(v);
        }
    };
    double bS, dS, bM, dM, bH, dH;
    weights(shadows, kShadows, bS, dS);
    weights(midtones, kMidtones, bM, dM);
    weights(highlights, kHighlights, bH, dH);
    const curveshaping::ToneShapes& s = curveshaping::Shapes();
    for (int i = 0; i < kLevels; ++i)
    {
        brightening_[i] = 1 + bS * s.shadows[i] + bM * s.midtones[i] + bH * s.highlights[i];
        darkening_[i] = 1 + dS * s.shadows[i] + dM * s.midtones[i] + dH * s.highlights[i];
    }
    OnCurvesChanged();
}

// Proposes values without touching the curves; the caller has to pass them to SetSimple to apply
// them. Without a brightening histogram it returns false and writes nothing, and a null output is
// skipped.
bool CLCELightCurve::GetAutoSimpleValues(double* shadows, double* midtones, double* highlights)
{
    if (!brighteningHistogram_)
        return false;
    const curveshaping::ToneShapes& s = curveshaping::Shapes();
    double S1[kLevels], M1[kLevels], SM1[kLevels], MH1[kLevels];
    // The search is run on curves with base 1, the same form SetSimple produces, so each trial
    // stands for one range, or two neighbouring ranges, at weight 1.
    curveshaping::Raised(s.shadows, nullptr, S1);
    curveshaping::Raised(s.midtones, nullptr, M1);
    curveshaping::Raised(s.shadows, s.midtones, SM1);
    curveshaping::Raised(s.midtones, s.highlights, MH1);
    const double e = std::min(FindBrighteningCompression(S1, 0.005), maxBrighteningFactor_);
    const double g = std::min(FindBrighteningCompression(SM1, 0.005), maxBrighteningFactor_);
    const double l = std::min(FindBrighteningCompression(M1, 0.005), maxBrighteningFactor_);
    const double v = std::min(FindDarkeningCompression(MH1, 0.01), maxDarkeningFactor_);
    if (shadows)
        *shadows = (e + g + l) / 30;
    if (midtones)
        *midtones = l / 6;
    if (highlights)
        *highlights = v / 2;
    return true;
}

// Proposes values from one level to brighten and one to darken. A level outside the curve switches
// its side off, and with both off the call still returns true but leaves the outputs as they were.
bool CLCELightCurve::GetAutoSimpleValuesAt(int darkLevel, int brightLevel, double* shadows, double* midtones,
                                           double* highlights)
{
    if (!brighteningHistogram_)
        return false;
    const bool bright = brightLevel >= 0 && brightLevel < kLevels, dark = darkLevel >= 0 && darkLevel < kLevels;
    double s = 0, m = 0, h = 0;
    const curveshaping::ToneShapes& shapes = curveshaping::Shapes();
    if (bright)
    {
        double S1[kLevels], M1[kLevels], H1[kLevels], G[kLevels];
        curveshaping::Raised(shapes.shadows, nullptr, S1);
        curveshaping::Raised(shapes.midtones, nullptr, M1);
        curveshaping::Raised(shapes.highlights, nullptr, H1);
        const double cS = std::min(FindBrighteningCompression(S1, 0.005), maxBrighteningFactor_);
        const double cM = std::min(FindBrighteningCompression(M1, 0.005), maxBrighteningFactor_);
        const double cH = std::min(FindBrighteningCompression(H1, 0.005), maxBrighteningFactor_);
        // The bell around the chosen level is read at the three tone centres, so a range counts
        // for more the nearer its centre lies to that level.
        MakeBell(brightLevel, 0, 1, curveshaping::kToneSigma, G);
        const double A = G[int(curveshaping::kShadowsCentre)] * cS, Mm = G[int(curveshaping::kMidtonesCentre)] * cM;
        // The factors 0.2, 1/3 and 1/2 undo the positive brightening weights 5, 3 and 2 of
        // SetSimple. Half the midtones share is taken off the shadows because the two shapes
        // overlap. With A = 2 and Mm = 1, s is 0.3 and m is 0.333, which SetSimple turns back into
        // 1.5 and 1.
        s = std::max(A - Mm / 2, 0.0) * 0.2;
        m = Mm / 3;
        h = G[int(curveshaping::kHighlightsCentre)] * cH / 2;
    }
    if (dark)
    {
        double H1[kLevels], G2[kLevels];
        curveshaping::Raised(shapes.highlights, nullptr, H1);
        const double cD = std::min(FindDarkeningCompression(H1, 0.001), maxDarkeningFactor_);
        MakeHalfBell(darkLevel, 0, 1, curveshaping::kToneSigma, true, false, G2);
        // Subtracting pushes highlights negative, the sign for which SetSimple darkens with weight
        // 1. The half bell is flat below its centre, so a dark level of 150 or more takes the full
        // cD. A bright share already in h offsets part of it.
        h -= G2[int(curveshaping::kHighlightsCentre)] * cD;
    }
    if (bright)
    {
        // Shadows and midtones are written only with a valid bright level; a call with just a dark
        // level leaves the caller's values in place.
        if (shadows)
            *shadows = s;
        if (midtones)
            *midtones = m;
    }
    if ((bright || dark) && highlights)
        *highlights = h;
    return true;
}

// Shapes both curves from n evenly treated bands, one point per band. With autoMode 0 the points
// are input; otherwise they are overwritten with proposals of at most 1, and -1 stops there
// without changing the curves. A count outside 1 to kMaxBands or a null array makes the call do
// nothing.
void CLCELightCurve::SetLightTune(int n, double* brighteningPoints, double* darkeningPoints, int autoMode,
                                  double sigma, double brighteningMax, double darkeningMax)
{
    if (n < 1 || n > kMaxBands || !brighteningPoints || !darkeningPoints)
        return;
    // A sigma of 0 selects a width that shrinks with the number of bands: 3 bands give 50, 6 give
    // 25.
    const double s = sigma != 0 ? sigma : 150.0 / n;
    double bell[kLevels];
    if (autoMode != 0)
    {
        for (int i = 0; i < n; ++i)
        {
            MakeBell(BandCentre(i, n), 1, 1, s, bell);
            brighteningPoints[i] = std::min(1.0, FindBrighteningCompression(bell, 0.001 / (brighteningMax - 1)));
            MakeBell(BandCentre(i, n), 1, 1, 2 * s, bell);
            darkeningPoints[i] = std::min(1.0, FindDarkeningCompression(bell, 0.001 / (darkeningMax - 1)));
        }
        if (autoMode == -1)
            return;
        // An automatic run starts from reset curves and ignores the saved pair, unlike the manual
        // branch below.
        ResetBrighteningCurve();
        ResetDarkeningCurve();
    }
    else if (curvesSaved_)
    {
        std::copy_n(savedBrightening_, kLevels, brightening_);
        std::copy_n(savedDarkening_, kLevels, darkening_);
    }
    for (int i = 0; i < n; ++i)
    {
        MakeBell(BandCentre(i, n), 0, 1, s, bell);
        for (int k = 0; k < kLevels; ++k)
        {
            // A point is a share of the range above 1: with a maximum of 3 and a point of 0.5, the
            // band adds 2 * 0.5 = 1 at its centre.
            brightening_[k] += (brighteningMax - 1) * brighteningPoints[i] * bell[k];
            darkening_[k] += (darkeningMax - 1) * darkeningPoints[i] * bell[k];
        }
        // The floor is applied after each band, so order matters for negative points. At a level
        // where the first band takes 0.4 off 1 and the next adds 0.3, the result is 1.3; in
        // reverse order it is 1.
        curveshaping::AtLeastOne(brightening_);
        curveshaping::AtLeastOne(darkening_);
    }
    OnCurvesChanged();
}

// Makes one half bell and scales it by the compression found for it times factor. Position moves
// the centre from opposite ends: with both offset deltas at 0, position 0.4 puts the darkening
// centre at 102 and the brightening centre at 255 - 102 = 153. With flat set, the plateau lies
// above the centre for darkening and below it for brightening.
bool CLCELightCurve::MakeFTG(bool dark, double position, double fraction, double factor, double sigma, bool flat,
                             double out[256]) const
{
    if (!(dark ? darkeningHistogram_ : brighteningHistogram_))
        return false;
    if (dark)
        MakeHalfBell((ftgDarkenOffsetDelta_ + 255) * position, 1, 1, sigma, false, flat, out);
    else
        MakeHalfBell(255 - (ftgBrightenOffsetDelta_ + 255) * position, 1, 1, sigma, flat, false, out);
    const double k = FindCompression(out, fraction, dark);
    ScaleCurve(out, k * factor, dark ? maxDarkeningFactor_ : maxBrighteningFactor_, nullptr);
    return true;
}

bool CLCELightCurve::MakeFTGBrightening(double position, double fraction, double factor, double sigma, bool flat,
                                        double out[256]) const
{
    return MakeFTG(false, position, fraction, factor, sigma, flat, out);
}

bool CLCELightCurve::MakeFTGDarkening(double position, double fraction, double factor, double sigma, bool flat,
                                      double out[256]) const
{
    return MakeFTG(true, position, fraction, factor, sigma, flat, out);
}

// Takes the upper envelope of several MakeFTG curves whose positions run evenly from 0 to x; five
// curves and x = 0.8 give 0, 0.2, 0.4, 0.6 and 0.8.
bool CLCELightCurve::MakeMOG(bool dark, double x, double sigma, double fraction, double amount, bool flat,
                             double out[256]) const
{
    if (!(dark ? darkeningHistogram_ : brighteningHistogram_))
        return false;
    const int n = mogNumCurves_;
    // One block of kLevels values per curve. Each build writes only its own block, which is what
    // lets the parallel loop run without locking.
    std::vector<double> curves(size_t(n) * kLevels);
    const auto build = [&](int i, int) {
        MakeFTG(dark, i * x / (n - 1), fraction, 1, sigma, flat, curves.data() + size_t(i) * kLevels);
    };
    if (dark)
        for (int i = 0; i < n; ++i)
            build(i, 0);
    else
        // The curves are independent and only read the model.
        kernels::ParallelFor(0, n, 0, build);
    for (int k = 0; k < kLevels; ++k)
    {
        double v = 1;
        for (int i = 0; i < n; ++i)
            v = std::max(v, curves[size_t(i) * kLevels + k]);
        out[k] = v;
    }
    // The envelope is a new curve, so its compression is searched afresh. The single curves were
    // built with factor 1, and amount enters only here.
    const double k2 = FindCompression(out, fraction, dark);
    ScaleCurve(out, k2 * amount, dark ? maxDarkeningFactor_ : maxBrighteningFactor_, nullptr);
    return true;
}

bool CLCELightCurve::MakeMOGBrightening(double x, double sigma, double fraction, double amount, bool flat,
                                        double out[256]) const
{
    return MakeMOG(false, x, sigma, fraction, amount, flat, out);
}

bool CLCELightCurve::MakeMOGDarkening(double x, double sigma, double fraction, double amount, bool flat,
                                      double out[256]) const
{
    return MakeMOG(true, x, sigma, fraction, amount, flat, out);
}

bool CLCELightCurve::SetAdvancedBrightening(double compression, double fraction, double amount)
{
    // The curve is built in a local array so that a failed MakeMOG leaves brightening_ untouched.
    // The darkening curve is not changed.
    double curve[kLevels];
    if (!MakeMOG(false, compression, mogBrightenSigma_, fraction, amount, true, curve))
        return false;
    std::copy_n(curve, kLevels, brightening_);
    OnCurvesChanged();
    return true;
}

bool CLCELightCurve::SetAdvancedDarkening(double compression, double fraction, double amount)
{
    double curve[kLevels];
    if (!MakeMOG(true, compression, mogDarkenSigma_, fraction, amount, true, curve))
        return false;
    std::copy_n(curve, kLevels, darkening_);
    OnCurvesChanged();
    return true;
}

// Finds the smallest position, in steps of 0.01, at which the MakeFTG curve lifts the given level
// far enough. It returns -1 without a histogram or for a level outside the curve. Every call
// builds 101 curves, each with its own compression search.
double CLCELightCurve::FindLevel(bool dark, int level, double fraction, double factor) const
{
    if (!(dark ? darkeningHistogram_ : brighteningHistogram_) || level < 0 || level >= kLevels)
        return -1;
    constexpr int kSteps = 100;
    double values[kSteps + 1];
    double curve[kLevels];
    double largest = 0;
    for (int j = 0; j <= kSteps; ++j)
    {
        if (!MakeFTG(dark, j / double(kSteps), fraction, factor, dark ? mogDarkenSigma_ : mogBrightenSigma_, true,
                     curve))
            return -1;
        values[j] = curve[level];
        largest = std::max(largest, values[j]);
    }
    // The percentage applies to the part above 1: with 80 percent and a largest value of 3, the
    // wanted value is 0.8 * 2 + 1 = 2.6.
    const double wanted = (dark ? darkenLevelPercent_ : brightenLevelPercent_) / 100 * (largest - 1) + 1;
    for (int j = 0; j <= kSteps; ++j)
        if (values[j] >= wanted)
            return j / double(kSteps);
    return 0;
}

double CLCELightCurve::FindBrighteningLevel(int level, double fraction, double factor) const
{
    return FindLevel(false, level, fraction, factor);
}

double CLCELightCurve::FindDarkeningLevel(int level, double fraction, double factor) const
{
    return FindLevel(true, level, fraction, factor);
}

// Adds an automatically sized bump around one level to one curve, then rescales that whole curve,
// so levels far from the bump can change too.
bool CLCELightCurve::ModifyAt(bool dark, int level, double fraction)
{
    if (!(dark ? darkeningHistogram_ : brighteningHistogram_))
        return false;
    double* curve = dark ? darkening_ : brightening_;
    // Starting from the saved curve keeps repeated calls during one gesture from piling up.
    // Without a saved pair, each call builds on the current curve.
    if (curvesSaved_)
        std::copy_n(dark ? savedDarkening_ : savedBrightening_, kLevels, curve);
    double G[kLevels];
    MakeBell(level, 1, 1, modifyCurveSigma_, G);
    const double k = FindCompression(G, fraction, dark);
    // The limit is given as a curve value, so 1 is taken off to compare it with a scale: a limit
    // of 2.5 and a k of 4 give 1.5.
    ScaleCurve(G, std::min(k, (dark ? maxAutoDarkeningAdd_ : maxAutoBrighteningAdd_) - 1), 0, nullptr);
    // G has base 1, so only its part above 1 is added; otherwise the whole curve would rise by 1.
    for (int i = 0; i < kLevels; ++i)
        curve[i] += G[i] - 1;
    ScaleCurve(curve, FindCompression(curve, fraction, dark), dark ? maxDarkeningFactor_ : maxBrighteningFactor_,
               nullptr);
    OnCurvesChanged();
    return true;
}

bool CLCELightCurve::ModifyBrighteningAt(int level, double fraction)
{
    return ModifyAt(false, level, fraction);
}

bool CLCELightCurve::ModifyDarkeningAt(int level, double fraction)
{
    return ModifyAt(true, level, fraction);
}

// Adds up to n bumps to each curve, in order, with no compression search. Either side is skipped
// when one of its arrays is null.
void CLCELightCurve::AddBumps(int n, const int* brighteningLevels, const double* brighteningAmplitudes,
                              const int* darkeningLevels, const double* darkeningAmplitudes, double sigma)
{
    if (curvesSaved_)
    {
        std::copy_n(savedBrightening_, kLevels, brightening_);
        std::copy_n(savedDarkening_, kLevels, darkening_);
    }
    double bell[kLevels];
    const auto bump = [&](double* curve, int level, double amplitude) {
        // A level outside the curve adds nothing.
        if (level < 0 || level >= kLevels)
            return;
        // A negative bump never takes the curve below 1 at its centre.
        const double a = std::max(amplitude, 1 - curve[level]);
        MakeBell(level, 0, 1, sigma, bell);
        for (int k = 0; k < kLevels; ++k)
            curve[k] += a * bell[k];
    };
    for (int i = 0; i < n; ++i)
    {
        if (brighteningLevels && brighteningAmplitudes)
            bump(brightening_, brighteningLevels[i], brighteningAmplitudes[i]);
        if (darkeningLevels && darkeningAmplitudes)
            bump(darkening_, darkeningLevels[i], darkeningAmplitudes[i]);
    }
    // The limit in bump covers only the centre; a negative bump can still pull neighbouring levels
    // below 1, which is corrected here before the change is announced.
    curveshaping::AtLeastOne(brightening_);
    curveshaping::AtLeastOne(darkening_);
    OnCurvesChanged();
}

// Converts whole-number amounts into amplitudes that depend on the level: brightening is stronger
// on low levels, darkening on high ones. Level 56 with amount 1000 brightens by 200 * 1000 /
// 512000 = 0.39, as much as darkening level 200 with the same amount. Passing a level outside the
// curve leaves that side without a bump.
void CLCELightCurve::AddBumpAt(int brighteningLevel, int brighteningAmount, int darkeningLevel, int darkeningAmount,
                               double sigma)
{
    const double brightAmplitude = (256.0 - brighteningLevel) * brighteningAmount / 512000.0;
    const double darkAmplitude = double(darkeningLevel) * darkeningAmount / 512000.0;
    AddBumps(1, &brighteningLevel, &brightAmplitude, &darkeningLevel, &darkAmplitude, sigma);
}
