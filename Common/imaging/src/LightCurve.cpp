// The lighting curve model: the two curves, the histogram copies with their
// tail and head sums, the clipping prediction, the compression search and
// the band curves. The shaping of the three lighting modes is in
// LightCurveShaping.cpp.

#include "Common/imaging/LightCurve.h"

#include "Common/foundation/Timing.h"
#include "Common/imaging/LocalMeans.h"
#include "Platform/win32/Profile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace lightcurve
{
// The histograms hold 256 luminance levels for each of 256 map levels; a curve is indexed by the
// row, the map level, and holds that row's gain.
constexpr int kCells = 256 * 256;

void Fill(double* curve, double value)
{
    std::fill_n(curve, CLCELightCurve::kLevels, value);
}
} // namespace lightcurve

// Reads the tuning numbers from the LCE section; where a key is missing the fallback stands. Keys
// that start with 100 hold hundredths, because the call returns whole numbers: 150 becomes 1.5.
// The curves start at gain 1, which changes nothing.
CLCELightCurve::CLCELightCurve()
{
    const std::u16string file = LocalMeansTuningFile();
    const auto read = [&](const char16_t* key, unsigned fallback) {
        return GetPrivateProfileIntW(u"LCE", key, fallback, file.c_str());
    };
    maxBrighteningFactor_ = read(u"MaxBrighteningFac", 6);
    maxDarkeningFactor_ = read(u"MaxDarkeningFac", 3);
    modifyCurveSigma_ = read(u"ModifyCurveSigma", 40);
    maxAutoBrighteningAdd_ = read(u"100MaxAutoBrightnessAddAmp", 150) / 100.0;
    maxAutoDarkeningAdd_ = read(u"100MaxAutoDarknessAddAmp", 120) / 100.0;
    ftgBrightenOffsetDelta_ = read(u"FTGBrightenOffsetDelta", 60);
    ftgDarkenOffsetDelta_ = read(u"FTGDarkenOffsetDelta", 70);
    mogBrightenSigma_ = read(u"MOGBrightenSigma", 60);
    mogDarkenSigma_ = read(u"MOGDarkenSigma", 70);
    // The envelope's positions are spaced by x / (N − 1): fewer than two never works.
    const unsigned curves = read(u"MOGNumCurves", 15);
    // A negative entry arrives as a large unsigned number and so falls back to 15 as well.
    mogNumCurves_ = curves >= 2 && curves <= 1024 ? int(curves) : 15;
    autoBrightenPercentile_ = read(u"AutoBrightenPercentile", 50);
    autoDarkenPercentile_ = read(u"AutoDarkenPercentile", 50);
    brightenLevelPercent_ = read(u"BrightenLevelPercent", 70);
    darkenLevelPercent_ = read(u"DarkenLevelPercent", 70);
    lightcurve::Fill(brightening_, 1);
    lightcurve::Fill(darkening_, 1);
    lightcurve::Fill(savedBrightening_, 1);
    lightcurve::Fill(savedDarkening_, 1);
}

CLCELightCurve::~CLCELightCurve() = default;

// ---- plain access ------------------------------------------------------------------------------

void CLCELightCurve::Reset()
{
    // Puts the curves back to the neutral gain 1 and drops the histograms with everything derived
    // from them. Until SetHistograms runs again, clip amounts are 0, clip fractions -1 and
    // compressions 0.
    lightcurve::Fill(brightening_, 1);
    lightcurve::Fill(darkening_, 1);
    lightcurve::Fill(savedBrightening_, 1);
    lightcurve::Fill(savedDarkening_, 1);
    lightcurve::Fill(brighteningClipGains_, 0);
    lightcurve::Fill(darkeningClipGains_, 0);
    brighteningHistogram_.reset();
    darkeningHistogram_.reset();
    brighteningTails_.reset();
    darkeningHeads_.reset();
    brighteningSums_.reset();
    darkeningSums_.reset();
    std::fill_n(brighteningRowTotals_, kLevels, 0);
    std::fill_n(darkeningRowTotals_, kLevels, 0);
    total_ = 0;
    autoBrighteningBands_.count = 0;
    autoDarkeningBands_.count = 0;
    statisticsValid_ = false;
}

void CLCELightCurve::ResetBrighteningCurve()
{
    lightcurve::Fill(brightening_, 1);
    OnCurvesChanged();
}

void CLCELightCurve::ResetDarkeningCurve()
{
    lightcurve::Fill(darkening_, 1);
    OnCurvesChanged();
}

void CLCELightCurve::GetBrighteningCurve(double curve[256]) const
{
    std::copy_n(brightening_, kLevels, curve);
}

void CLCELightCurve::GetDarkeningCurve(double curve[256]) const
{
    std::copy_n(darkening_, kLevels, curve);
}

void CLCELightCurve::SetBrighteningCurve(const double curve[256])
{
    std::copy_n(curve, kLevels, brightening_);
    OnCurvesChanged();
}

void CLCELightCurve::SetDarkeningCurve(const double curve[256])
{
    std::copy_n(curve, kLevels, darkening_);
    OnCurvesChanged();
}

void CLCELightCurve::SaveCurves()
{
    std::copy_n(brightening_, kLevels, savedBrightening_);
    std::copy_n(darkening_, kLevels, savedDarkening_);
    curvesSaved_ = true;
}

// Either pointer may be null, which keeps the copy held from before.
void CLCELightCurve::SetLuminanceHistograms(const int before[256], const int after[256])
{
    if (before)
        std::copy_n(before, kLevels, displayBefore_);
    if (after)
        std::copy_n(after, kLevels, displayAfter_);
}

// ---- histograms ------------------------------------------------------------------------------

void CLCELightCurve::SetHistograms(const DWORD* bright, const DWORD* dark)
{
    // A null side counts as changed, which drops its cached bands, while the histogram already
    // held for it stays in place.
    const auto differs = [](const DWORD* given, const std::unique_ptr<int[]>& held) {
        if (!given || !held)
            return true;
        for (int i = 0; i < lightcurve::kCells; ++i)
            if (int(given[i]) != held[size_t(i)])
                return true;
        return false;
    };
    const bool brightChanged = differs(bright, brighteningHistogram_);
    const bool darkChanged = differs(dark, darkeningHistogram_);
    if (brightChanged)
        autoBrighteningBands_.count = 0;
    if (darkChanged)
        autoDarkeningBands_.count = 0;
    // Repeated calls with equal counts end here, so cached bands and statistics survive them.
    if (!brightChanged && !darkChanged)
        return;
    statisticsValid_ = false;
    if (bright)
    {
        brighteningHistogram_ = std::make_unique<int[]>(lightcurve::kCells);
        brighteningTails_ = std::make_unique<int[]>(lightcurve::kCells);
        // Running sums of the tails, 257 per row, hence kCells + kLevels. A pixel at level k
        // enters sums[w] once for each level from w to k: two pixels at level 250 make sums[249]
        // equal 4. That lets ClipAmount weigh the depth of clipping with one lookup per row.
        brighteningSums_ = std::make_unique<long long[]>(lightcurve::kCells + kLevels);
        DWORD sum = 0;
        for (int r = 0; r < kLevels; ++r)
        {
            int* h = brighteningHistogram_.get() + r * kLevels;
            int* tail = brighteningTails_.get() + r * kLevels;
            long long* sums = brighteningSums_.get() + r * (kLevels + 1);
            int running = 0;
            for (int k = kLevels - 1; k >= 0; --k)
            {
                h[k] = int(bright[r * kLevels + k]);
                running += h[k];
                tail[k] = running;
            }
            // sums[w] = tail[w] + … + tail[255]; sums[256] = 0.
            sums[kLevels] = 0;
            for (int k = kLevels - 1; k >= 0; --k)
                sums[k] = sums[k + 1] + tail[k];
            brighteningRowTotals_[r] = tail[0];
            sum += DWORD(tail[0]);
        }
        total_ = sum;
    }
    if (dark)
    {
        darkeningHistogram_ = std::make_unique<int[]>(lightcurve::kCells);
        darkeningHeads_ = std::make_unique<int[]>(lightcurve::kCells);
        darkeningSums_ = std::make_unique<long long[]>(lightcurve::kCells + kLevels);
        DWORD sum = 0;
        for (int r = 0; r < kLevels; ++r)
        {
            int* h = darkeningHistogram_.get() + r * kLevels;
            int* head = darkeningHeads_.get() + r * kLevels;
            long long* sums = darkeningSums_.get() + r * (kLevels + 1);
            int running = 0;
            sums[0] = 0;
            for (int k = 0; k < kLevels; ++k)
            {
                h[k] = int(dark[r * kLevels + k]);
                running += h[k];
                head[k] = running;
                // sums[c + 1] = head[0] + … + head[c].
                sums[k + 1] = sums[k] + running;
            }
            darkeningRowTotals_[r] = head[kLevels - 1];
            sum += DWORD(head[kLevels - 1]);
        }
        // With both sides given, the dark total replaces the bright one.
        total_ = sum;
    }
    ComputeClipGains();
    OnCurvesChanged();
}

// The gain that takes level a to level b, or 0 when a is not positive. In perceptual mode the gain
// acts as its cube on the exponential scale that ClipAmount inverts, hence the cube root;
// otherwise it is the plain ratio, 2.555 for 100 to 255.5.
double CLCELightCurve::GainToReach(double a, double b) const
{
    if (a <= 0)
        return 0;
    if (!perceptual_)
        return b / a;
    const double ub = b / 255.0, ua = a / 255.0;
    return std::cbrt((std::pow(49.0, ub * ub * ub) - 1.0) / (std::pow(50.0, ua * ua * ua) - 1.0));
}

// Finds for each row the gain that brings its bright end to white, or its dark end to black, while
// ignoring about one pixel in a thousand. With 999 pixels at level 200 and one at 255, target is
// 999, k walks down to 200 and the plain gain is 255.5 / 200, about 1.28. Empty rows keep 0.
void CLCELightCurve::ComputeClipGains()
{
    lightcurve::Fill(brighteningClipGains_, 0);
    lightcurve::Fill(darkeningClipGains_, 0);
    if (brighteningTails_)
        for (int r = 0; r < kLevels; ++r)
        {
            const int n = brighteningRowTotals_[r];
            if (n == 0)
                continue;
            const int target = int(0.999 * n + 0.5);
            const int* tail = brighteningTails_.get() + r * kLevels;
            int k = kLevels - 1;
            // The highest level below which fewer than 99.9 % of the row lie.
            while (k > 0 && n - tail[k] >= target)
                --k;
            if (k > 0)
                brighteningClipGains_[r] = GainToReach(k, 255.5);
        }
    if (darkeningHeads_)
        for (int r = 0; r < kLevels; ++r)
        {
            const int n = darkeningRowTotals_[r];
            if (n == 0)
                continue;
            const int target = int(0.999 * n + 0.5);
            const int* head = darkeningHeads_.get() + r * kLevels;
            int k = 0;
            while (k < kLevels - 1 && n - head[k] >= target)
                ++k;
            // The distance is measured down from white here; the half keeps the divisor at 0.5 or
            // more even when k reaches 255.
            darkeningClipGains_[r] = 256.0 / (255.5 - k);
        }
}

// ---- prediction ------------------------------------------------------------------------------

int CLCELightCurve::ClipAmount(const double* curve, double factor, bool dark) const
{
    // Adds up over the rows how far pixels would pass the end of the range if the curve's gain
    // above 1 were scaled by factor. Depth is weighed in, so the sum can exceed the number of
    // pixels. For a curve with no entry below 1 it does not fall as factor grows, which the search
    // in FindCompression relies on.
    long long amount = 0;
    if (!dark)
    {
        if (!brighteningSums_)
            return 0;
        const double top = 257.5 / 255.0;
        const double G = std::pow(49.0, top * top * top) - 1.0;
        for (int r = 0; r < kLevels; ++r)
        {
            const double g = std::max(1.0, 1.0 + factor * (curve[r] - 1.0));
            // The first level that clips. In plain mode gain 2 gives ceil(128.75) = 129, so a
            // pixel at level 131 adds 3. The perceptual form solves g³ × (50^(u³) - 1) = G for u,
            // the level as a fraction of 255.
            double first = perceptual_ ? 255.0 * std::cbrt(std::log(1.0 + G / (g * g * g)) / std::log(50.0)) + 0.5
                                       : std::ceil(257.5 / g);
            first = std::clamp(first, 0.0, 512.0);
            const int w = int(first);
            if (w < kLevels)
                amount += brighteningSums_[size_t(r) * (kLevels + 1) + size_t(w)];
        }
    }
    else
    {
        if (!darkeningSums_)
            return 0;
        for (int r = 0; r < kLevels; ++r)
        {
            const double g = std::max(1.0, 1.0 + factor * (curve[r] - 1.0));
            // The last level that clips at the dark end: gain 2 gives 255 - 127.75, truncated to
            // 127, so a pixel at level 100 adds 28.
            const int c = std::min(int(std::max(-1.0, 255.0 - 255.5 / g)), kLevels - 1);
            if (c >= 0)
                amount += darkeningSums_[size_t(r) * (kLevels + 1) + size_t(c) + 1];
        }
    }
    // Deep clipping counts once per level: keep the sum within an int.
    return int(std::min<long long>(amount, INT_MAX));
}

int CLCELightCurve::GetBrighteningClipAmount(const double* curve, double factor) const
{
    return ClipAmount(curve ? curve : brightening_, factor, false);
}

int CLCELightCurve::GetDarkeningClipAmount(const double* curve, double factor) const
{
    return ClipAmount(curve ? curve : darkening_, factor, true);
}

// Here -1 tells a missing or empty histogram from a true 0. As the amount weighs depth, the result
// can pass 1.
double CLCELightCurve::GetBrighteningClipFraction() const
{
    if (!brighteningHistogram_ || total_ == 0)
        return -1;
    return GetBrighteningClipAmount(nullptr, 1.0) / double(total_);
}

double CLCELightCurve::GetDarkeningClipFraction() const
{
    if (!darkeningHistogram_ || total_ == 0)
        return -1;
    return GetDarkeningClipAmount(nullptr, 1.0) / double(total_);
}

// Searches for the factor at which ClipAmount meets the target. From 1 it grows by half while the
// amount is too low or halves while it is too high, then bisects once both bounds are known: if 1
// and 1.5 are too low and 2.25 too high, 1.875 is next. If no step reaches the target, the result
// is 1.5^20, about 3325.
double CLCELightCurve::FindCompression(const double* curve, double fraction, bool dark) const
{
    // At least 1, so that a tiny picture or a fraction of 0 still gives the search something to
    // reach.
    const long long target = std::max<long long>(1, (long long)(total_ * fraction + 0.5));
    double largest = 0;
    for (int i = 0; i < kLevels; ++i)
        largest = std::max(largest, curve[i]);
    // A smaller step in k changes the largest gain by less than 1/255, which is less than one
    // level even at 255.
    const double tolerance = 1.0 / (255.0 * largest);
    double low = -1, high = -1, k = 1;
    for (int step = 0; step < 20; ++step)
    {
        const long long a = ClipAmount(curve, k, dark);
        if (low >= 0 && high >= 0 && high - low < tolerance)
            return k;
        if (a < target)
        {
            low = k;
            k = high >= 0 ? (high + k) / 2 : 1.5 * k;
        }
        else if (a > target)
        {
            high = k;
            k = low >= 0 ? (low + k) / 2 : k / 2;
        }
        else
            return k;
        k = std::max(k, 0.0);
    }
    return k;
}

double CLCELightCurve::FindBrighteningCompression(const double* curve, double fraction) const
{
    if (!brighteningHistogram_)
        return 0;
    return FindCompression(curve ? curve : brightening_, fraction, false);
}

double CLCELightCurve::FindDarkeningCompression(const double* curve, double fraction) const
{
    if (!darkeningHistogram_)
        return 0;
    return FindCompression(curve ? curve : darkening_, fraction, true);
}

// The reciprocal of the compression: if the curve's gain above 1 could double before the clip
// limit is met, this gives 0.5. A missing histogram gives 0.
double CLCELightCurve::GetBrighteningHeadroom(double fraction) const
{
    const double c = FindBrighteningCompression(nullptr, fraction);
    return c == 0 ? 0 : 1.0 / c;
}

double CLCELightCurve::GetDarkeningHeadroom(double fraction) const
{
    const double c = FindDarkeningCompression(nullptr, fraction);
    return c == 0 ? 0 : 1.0 / c;
}

// Scales the curve's gain above 1 so that its clipping meets fraction, times extra. allowUp
// permits a factor above 1 and allowDown one below it. The cap is twice the maximum factor, so 12
// for brightening with the default of 6. Without a histogram the factor is 0, and with allowDown
// the curve then falls to all ones.
void CLCELightCurve::Normalize(bool dark, bool allowUp, bool allowDown, double fraction, double extra)
{
    const double c = dark ? FindDarkeningCompression(nullptr, fraction) : FindBrighteningCompression(nullptr, fraction);
    const double f = c * extra;
    if ((f <= 1 || allowUp) && (f >= 1 || allowDown))
    {
        ScaleCurve(dark ? darkening_ : brightening_, f, 2 * (dark ? maxDarkeningFactor_ : maxBrighteningFactor_),
                   nullptr);
        OnCurvesChanged();
    }
}

void CLCELightCurve::NormalizeBrightening(bool allowUp, bool allowDown, double fraction, double extra)
{
    Normalize(false, allowUp, allowDown, fraction, extra);
}

void CLCELightCurve::NormalizeDarkening(bool allowUp, bool allowDown, double fraction, double extra)
{
    Normalize(true, allowUp, allowDown, fraction, extra);
}

// Needs both histograms. It takes the mean and deviation of luminance for each map level, with -1
// marking empty rows, then the same for the map levels themselves. SetHistograms with new counts
// and Reset withdraw statisticsValid_.
bool CLCELightCurve::ComputeStatistics()
{
    if (!brighteningHistogram_ || !darkeningHistogram_)
        return false;
    const auto rowStatistics = [](const int* histogram, double* means, double* deviations) {
        for (int j = 0; j < kLevels; ++j)
        {
            const int* row = histogram + j * kLevels;
            double n = 0, s = 0, s2 = 0;
            for (int k = 0; k < kLevels; ++k)
            {
                n += row[k];
                s += double(row[k]) * k;
                s2 += double(row[k]) * k * k;
            }
            if (n == 0)
            {
                means[j] = deviations[j] = -1;
                continue;
            }
            means[j] = s / n;
            // Rounding can leave a tiny negative variance; the floor keeps the square root from
            // returning NaN.
            deviations[j] = std::sqrt(std::max(0.0, s2 / n - means[j] * means[j]));
        }
    };
    rowStatistics(brighteningHistogram_.get(), brighteningMean_, brighteningDeviation_);
    rowStatistics(darkeningHistogram_.get(), darkeningMean_, darkeningDeviation_);
    // The map levels weighted by their pixels (each side by its own count).
    const auto levelStatistics = [](const int* totals, double& mean, double& deviation) {
        double n = 0, s = 0, s2 = 0;
        for (int j = 0; j < kLevels; ++j)
        {
            n += totals[j];
            s += double(totals[j]) * j;
            s2 += double(totals[j]) * j * j;
        }
        mean = n ? s / n : 0;
        deviation = n ? std::sqrt(std::max(0.0, s2 / n - mean * mean)) : 0;
    };
    levelStatistics(brighteningRowTotals_, meanMax_, deviationMax_);
    levelStatistics(darkeningRowTotals_, meanMin_, deviationMin_);
    statisticsValid_ = true;
    return true;
}

// Hands out what ComputeStatistics last stored, without looking at statisticsValid_; null pointers
// are skipped.
void CLCELightCurve::GetGlobalStatistics(double* meanMax, double* deviationMax, double* meanMin,
                                         double* deviationMin) const
{
    if (meanMax)
        *meanMax = meanMax_;
    if (deviationMax)
        *deviationMax = deviationMax_;
    if (meanMin)
        *meanMin = meanMin_;
    if (deviationMin)
        *deviationMin = deviationMin_;
}

// ---- shared helpers --------------------------------------------------------------------------

double CLCELightCurve::BandCentre(int i, int n)
{
    // The outer bands sit on levels 0 and 255, so seven bands lie 42.5 apart. A single band goes
    // to the middle, which avoids dividing by 0.
    return n == 1 ? 127.5 : i * 255.0 / (n - 1);
}

void CLCELightCurve::MakeBell(double centre, double offset, double amplitude, double sigma, double out[256])
{
    MakeHalfBell(centre, offset, amplitude, sigma, false, false, out);
}

// A side marked flat keeps the full amplitude from the centre outwards, turning the bell into a
// shoulder.
void CLCELightCurve::MakeHalfBell(double centre, double offset, double amplitude, double sigma, bool flatBelow,
                                  bool flatAbove, double out[256])
{
    for (int i = 0; i < kLevels; ++i)
    {
        double bell;
        if ((flatBelow && i < centre) || (flatAbove && i > centre))
            bell = 1;
        else if (sigma > 0)
            bell = std::exp(-(i - centre) * (i - centre) / (2 * sigma * sigma));
        else
            bell = i == centre ? 1 : 0; // the limit of a bell without width
        out[i] = offset + amplitude * bell;
    }
}

// Scales only the part of each gain above 1, so neutral entries stay neutral: gain 3 with factor
// 0.5 becomes 2. Results never fall below 1, and a maximum below 1 means no cap. A null out writes
// back into in.
void CLCELightCurve::ScaleCurve(double* in, double factor, double maximum, double* out)
{
    if (!out)
        out = in;
    for (int i = 0; i < kLevels; ++i)
    {
        double v = factor * (in[i] - 1) + 1;
        if (v < 1)
            v = 1;
        if (maximum >= 1 && v > maximum)
            v = maximum;
        out[i] = v;
    }
}

// ---- bands -----------------------------------------------------------------------------------

void CLCELightCurve::BuildBrighteningFromBands(int n, const double* values, double factor, double out[256]) const
{
    // Adds one bell per band to the neutral gain. For seven bands sigma is about 21.4, half their
    // spacing, so neighbours overlap into a smooth curve. A value of 1 adds maxBrighteningFactor_
    // at the band's centre, 6 by default, plus what the neighbours contribute. Nothing is capped
    // here.
    lightcurve::Fill(out, 1);
    double bell[kLevels];
    for (int i = 0; i < n; ++i)
    {
        MakeBell(BandCentre(i, n), 0, 1, 150.0 / n, bell);
        for (int k = 0; k < kLevels; ++k)
            out[k] += factor * bell[k] * values[i] * maxBrighteningFactor_;
    }
}

void CLCELightCurve::BuildDarkeningFromBands(int n, const double* values, double factor, double out[256]) const
{
    lightcurve::Fill(out, 1);
    double bell[kLevels];
    for (int i = 0; i < n; ++i)
    {
        MakeBell(BandCentre(i, n), 0, 1, 150.0 / n, bell);
        for (int k = 0; k < kLevels; ++k)
            out[k] += factor * bell[k] * values[i] * maxDarkeningFactor_;
    }
}

bool CLCELightCurve::SetBrighteningBands(int n, const double* values)
{
    if (n < 1 || n > kMaxBands || !values)
        return false;
    BuildBrighteningFromBands(n, values, 1, brightening_);
    OnCurvesChanged();
    return true;
}

bool CLCELightCurve::SetDarkeningBands(int n, const double* values)
{
    if (n < 1 || n > kMaxBands || !values)
        return false;
    BuildDarkeningFromBands(n, values, 1, darkening_);
    OnCurvesChanged();
    return true;
}

// Finds band values whose joint curve clips about the requested fraction. Each band is first
// measured alone, then up to ten passes build the combined curve and rescale the bands by the
// compression it still allows. The result is reused while n is unchanged and the side's histogram
// has not been replaced or reset.
bool CLCELightCurve::ComputeAutoBands(bool dark, double fraction, int n, double* out)
{
    if (n < 1 || n > kMaxBands || !out || !(dark ? darkeningHistogram_ : brighteningHistogram_))
        return false;
    BandCache& cache = dark ? autoDarkeningBands_ : autoBrighteningBands_;
    if (cache.count == n)
    {
        std::copy_n(cache.values, n, out);
        return true;
    }
    const double maxFactor = dark ? maxDarkeningFactor_ : maxBrighteningFactor_;
    double curve[kLevels];
    for (int i = 0; i < n; ++i)
    {
        // This bell rises from 1 to 2, so its gain above 1 is just its shape, and the compression
        // found is the gain this band could add alone.
        MakeBell(BandCentre(i, n), 1, 1, 150.0 / n, curve);
        const double c = dark ? FindCompression(curve, fraction / n, true) : FindCompression(curve, fraction, false);
        out[i] = c / maxFactor;
    }
    cache.count = 0;
    for (int pass = 0; pass < 10; ++pass)
    {
        if (dark)
            BuildDarkeningFromBands(n, out, 1, curve);
        else
            BuildBrighteningFromBands(n, out, 1, curve);
        // Overlapping bells add up, so the bands together can clip more than each did alone; b is
        // the correction still needed, and within 0.1 percent of 1 the passes end.
        const double b = FindCompression(curve, fraction, dark);
        if (b > 0.999 && b < 1.001)
            break;
        // Each band at most 1 and at most its predecessor (its successor for darkening).
        double e = 1;
        for (int j = 0; j < n; ++j)
        {
            const int i = dark ? n - 1 - j : j;
            e = std::min(e, std::min(1.0, b * out[i]));
            // For b = 0.8 and values 0.9, 0.5, 0.7 the brightening bands become 0.72, 0.40 and
            // 0.40, the third held down to its predecessor.
            out[i] = e;
        }
    }
    std::copy_n(out, n, cache.values);
    cache.count = n;
    return true;
}

bool CLCELightCurve::ComputeAutoBrighteningBands(double fraction, int n, double* out)
{
    return ComputeAutoBands(false, fraction, n, out);
}

bool CLCELightCurve::ComputeAutoDarkeningBands(double fraction, int n, double* out)
{
    return ComputeAutoBands(true, fraction, n, out);
}

// Turns the automatic bands into a curve of chosen strength. amount scales only the leading band,
// the first for brightening and the last for darkening, and the result caps the ones after it:
// 0.8, 0.6, 0.2 with amount 0.5 become 0.4, 0.4, 0.2. values, if not null, receives these bands
// without factor, which scales the curve alone.
bool CLCELightCurve::BuildAutoEQ(bool dark, double amount, double fraction, double factor, int n, double* values,
                                 double out[256])
{
    double bands[kMaxBands];
    if (n < 1 || n > kMaxBands || !ComputeAutoBands(dark, fraction, n, bands))
        return false;
    double e = amount * bands[dark ? n - 1 : 0];
    for (int j = 0; j < n; ++j)
    {
        const int i = dark ? n - 1 - j : j;
        e = std::min(e, bands[i]);
        bands[i] = e;
    }
    if (values)
        std::copy_n(bands, n, values);
    if (dark)
        BuildDarkeningFromBands(n, bands, factor, out);
    else
        BuildBrighteningFromBands(n, bands, factor, out);
    return true;
}

bool CLCELightCurve::BuildAutoBrighteningEQ(double amount, double fraction, double factor, int n, double* values,
                                            double out[256])
{
    return BuildAutoEQ(false, amount, fraction, factor, n, values, out);
}

bool CLCELightCurve::BuildAutoDarkeningEQ(double amount, double fraction, double factor, int n, double* values,
                                          double out[256])
{
    return BuildAutoEQ(true, amount, fraction, factor, n, values, out);
}

// Builds into a local curve first, so a failure leaves the current one as it was.
bool CLCELightCurve::SetBrighteningParams(double amount, double fraction, double factor, int n, double* values)
{
    double curve[kLevels];
    if (!BuildAutoEQ(false, amount, fraction, factor, n, values, curve))
        return false;
    std::copy_n(curve, kLevels, brightening_);
    OnCurvesChanged();
    return true;
}

bool CLCELightCurve::SetDarkeningParams(double amount, double fraction, double factor, int n, double* values)
{
    double curve[kLevels];
    if (!BuildAutoEQ(true, amount, fraction, factor, n, values, curve))
        return false;
    std::copy_n(curve, kLevels, darkening_);
    OnCurvesChanged();
    return true;
}

// index is a level from 0 to 255, not a band number. Subtracting 1 and dividing by the maximum
// factor turns the gain back into the unit of the band values.
double CLCELightCurve::GetAutoBrighteningBand(int n, int index)
{
    double curve[kLevels];
    if (index < 0 || index >= kLevels || !BuildAutoEQ(false, 1, 0.01, 1, n, nullptr, curve))
        return 0;
    return (curve[index] - 1) / maxBrighteningFactor_;
}

double CLCELightCurve::GetAutoDarkeningBand(int n, int index)
{
    double curve[kLevels];
    if (index < 0 || index >= kLevels || !BuildAutoEQ(true, 1, 0.01, 1, n, nullptr, curve))
        return 0;
    return (curve[index] - 1) / maxDarkeningFactor_;
}

double CLCELightCurve::GetAutomaticBrighteningCompression()
{
    if (!brighteningHistogram_)
        return 0;
    // The rows of both histograms are taken together, hence twice the share of total_. With 1000
    // pixels and percentile 50, a starts at 1000, and level is the first row whose counts push it
    // below 0; if none does, level stays 0.
    long long a = 2 * (long long)(autoBrightenPercentile_ * total_ * 0.01 + 0.5);
    int level = 0;
    for (int k = 0; k < kLevels; ++k)
    {
        a -= brighteningRowTotals_[k] + darkeningRowTotals_[k];
        if (a < 0)
        {
            level = k;
            break;
        }
    }
    DebugTrace(u"CLCELightCurve::GetAutomaticBrighteningCompression : %d", level);
    constexpr int kBands = 7;
    double bands[kBands];
    if (!ComputeAutoBands(false, 0.01, kBands, bands))
        return 0;
    // ComputeAutoBands can stop in its first pass, before it has limited any band to its
    // predecessor, so the limit is applied here.
    for (int i = 1; i < kBands; ++i)
        bands[i] = std::min(bands[i], bands[i - 1]);
    double curve[kLevels];
    BuildBrighteningFromBands(kBands, bands, 1, curve);
    return (curve[level] - 1) / maxBrighteningFactor_;
}

double CLCELightCurve::GetAutomaticDarkeningCompression()
{
    if (!darkeningHistogram_)
        return 0;
    // Counts down from level 255, so the percentile is measured from the bright end.
    long long a = 2 * (long long)(autoDarkenPercentile_ * total_ * 0.01 + 0.5);
    int level = kLevels - 1;
    for (int k = kLevels - 1; k >= 0; --k)
    {
        a -= brighteningRowTotals_[k] + darkeningRowTotals_[k];
        if (a < 0)
        {
            level = k;
            break;
        }
    }
    DebugTrace(u"CLCELightCurve::GetAutomaticDarkeningCompression : %d", level);
    double curve[kLevels];
    // With amount 1, BuildAutoEQ limits the bands from the last one down and builds the curve in
    // one call.
    if (!BuildAutoEQ(true, 1, 0.01, 1, 7, nullptr, curve))
        return 0;
    return (curve[level] - 1) / maxDarkeningFactor_;
}
