/*
 * Turns develop settings into integer lookup tables, so that per-pixel work becomes indexing.
 * BuildAllTables runs the builders for channel gain, camera curves, fill light and contrast, then
 * remembers the settings; the camera curve builder compares against those from the previous run to
 * skip a rebuild. Tables are allocated on first use and kept, and a failed allocation leaves a
 * null table instead of throwing. The free functions below build curve tables from nodes, work out
 * white balance multipliers and convert RGB to hue, saturation and lightness.
 */
#include "Common/imaging/develop/RawTuningTables.h"

#include "Common/foundation/CurveInterpolator.h"
#include "Common/imaging/develop/ColorTemperature.h"
#include "Common/imaging/src/ParallelRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Gives null when memory runs out, so callers test the result. The entries aren't initialised.
std::unique_ptr<int[]> Table(int entries)
{
    return std::unique_ptr<int[]>(new (std::nothrow) int[size_t(entries)]);
}

// Applies log(1 + x) ten times. 0 stays 0, small values hardly change, and 1 comes down to about
// 0.175, so bright values are pressed together most.
double TenfoldLog(double x)
{
    for (int i = 0; i < 10; ++i)
        x = std::log1p(x);
    return x;
}

// Compares only the nodes in use, with exact equality, and stays inside the arrays even if a node
// count is larger than they are.
bool SameCurves(const CCameraCurve (&a)[4], const CCameraCurve (&b)[4])
{
    for (int c = 0; c < 4; ++c)
    {
        if (a[c].nodeCount != b[c].nodeCount)
            return false;
        for (int i = 0; i < a[c].nodeCount && i < kCameraCurveNodes; ++i)
            if (a[c].nodesX[i] != b[c].nodesX[i] || a[c].nodesY[i] != b[c].nodesY[i])
                return false;
    }
    return true;
}
} // namespace

CRawTuningTables::CRawTuningTables() = default;
CRawTuningTables::~CRawTuningTables() = default;

// The contents depend on no setting, so one build serves the object's whole life.
void CRawTuningTables::BuildHighlightTable()
{
    if (!highlight)
        highlight.reset(new (std::nothrow) double[kHighlightEntries]);
    if (!highlight)
        return;
    double* h = highlight.get();
    kernels::ParallelFor(0, kHighlightEntries, 0, [h](int i, int) { h[i] = TenfoldLog(i / 65535.0); });
}

// Blends the value with its tenfold logarithm, the latter weighted by 0.7 * amount. Amount 0
// returns the value itself; amount 1 brings 65535 down to about 0.42 of it.
double CRawTuningTables::HighlightCompress(double value, double amount) const
{
    const double c = value / 65535.0, d = 0.7 * amount;
    const long long index = (long long)value;
    // The table is read at the whole part of the value. Values outside it, such as those
    // BuildChannelTables gets by dividing by k, are calculated directly.
    const double e = highlight && index >= 0 && index < kHighlightEntries ? highlight[size_t(index)] : TenfoldLog(c);
    return 65535.0 * (c * (1.0 - d) + e * d);
}

void CRawTuningTables::BuildChannelTables(const CDevelopParams& p, const CDevelopState& state, int maxValue,
                                          int entries)
{
    // Exposure counts in powers of two: +1 doubles the values and -1 halves them.
    const double e = p.exposureActive ? std::pow(2.0, p.exposureExposure) : 1.0;
    const double h = p.exposureActive ? p.exposureHighlightRecovery : 0.0;
    for (auto& t : channel)
        if (!t)
            t = Table(kChannelEntries);
    if (h > 0 && !highlight)
        BuildHighlightTable();
    const DecoderRawInfo& record = state.rawDecodeRecord;
    if (record.colorCount > 1)
    {
        const float* shot = record.cameraValues;
        const double* m = state.cameraMultipliers;
        // The state's multipliers are used only if the first three are all positive; otherwise all
        // four come from the decoder's record.
        const bool stateValues = m[0] > 0 && m[1] > 0 && m[2] > 0;
        double asShot[4];
        for (int c = 0; c < 4; ++c)
            asShot[c] = stateValues ? m[c] : shot[c];
        // Three-colour data has no fourth channel of its own, so it takes the value of channel 1.
        if (asShot[3] <= 0 || record.colorCount == 3)
            asShot[3] = asShot[1];
        // Scaled to the smallest, as the camera's own develop does.
        const double smallest = std::max(1e-9, std::min({asShot[0], asShot[1], asShot[2], asShot[3]}));
        // The smallest becomes 1 and no channel is scaled down: 2, 0.5, 1.5 and 0.5 become 4, 1, 3
        // and 1. The 1e-9 limit avoids a division by zero.
        for (double& v : asShot)
            v /= smallest;
        if (!p.whiteBalanceActive || p.whiteBalanceAsShot)
            std::copy(asShot, asShot + 4, multipliers);
        else
        {
            CameraWhiteBalanceMultipliers(multipliers, p.whiteBalanceTemperature, p.whiteBalanceTint,
                                          p.whiteBalanceStrength, record.matrix, record.colorCount, asShot);
            if (record.colorCount == 3)
                multipliers[3] = multipliers[1];
        }
    }
    else
        std::fill(multipliers, multipliers + 4, 1.0);
    const double g = HighlightCompress(maxValue, h);
    // The factor by which compression lowers the maximum; it is 1 when h is 0. maxValue must not
    // be 0.
    const double k = g / maxValue;
    if (h > 0 && !highlightCompressed)
        highlightCompressed = Table(kChannelEntries);
    const int white = std::max(1, record.whiteLevel > 0 ? record.whiteLevel : maxValue);
    const int n = std::min(entries, kChannelEntries);
    int* tables[4] = {channel[0].get(), channel[1].get(), channel[2].get(), channel[3].get()};
    int* compressed = highlightCompressed.get();
    if (!tables[0] || !tables[1] || !tables[2] || !tables[3])
        return;
    const double mul[4] = {multipliers[0], multipliers[1], multipliers[2], multipliers[3]};
    kernels::ParallelFor(0, n, 0, [&](int i, int) {
        // Stretches the input so that the white level reaches maxValue, and holds anything above
        // it there. With white 16383 and maxValue 65535, entry 16383 and those after it start from
        // 65535.
        const double c = double(std::min(std::max(i, 0), white)) * maxValue / white;
        for (int ch = 0; ch < 4; ++ch)
        {
            double v = c * e * mul[ch];
            // Scaling by k before the clamp keeps gained values up to maxValue / k apart; without
            // it they would all end at maxValue.
            if (h > 0)
                v *= k;
            tables[ch][i] = int(std::clamp(std::lround(v), 0L, long(maxValue)));
        }
        // Undoes the scaling by k and then compresses. The entry at maxValue * k is thus the
        // compressed maximum, which is the same number, so that point maps to itself.
        if (h > 0 && compressed)
            compressed[i] = int(std::lround(HighlightCompress(i / k, h)));
    });
}

void CRawTuningTables::BuildFillLightTable(const CDevelopParams& p, int maxValue, int entries)
{
    // Cleared first and set only at the end, so an early return can't leave an older table
    // switched on.
    fillLightOn = false;
    if (!p.exposureActive || p.exposureFillLight == 0)
        return;
    if (!fillLight)
        fillLight = Table(kChannelEntries);
    if (!fillLight)
        return;
    // A fill light of 0 would make o 1 and log(o) 0, hence the return above. With 1, o is 21: the
    // ends stay at 0 and maxValue, while the middle rises to log(11) / log(21), about 0.79 of the
    // maximum.
    const double o = 20.0 * p.exposureFillLight * p.exposureFillLight + 1.0;
    for (int i = 0; i < std::min(entries, kChannelEntries); ++i)
        fillLight[size_t(i)] =
            std::clamp(int(maxValue * std::log(1.0 + (o - 1.0) * i / maxValue) / std::log(o) + 0.5), 0, maxValue);
    fillLightOn = true;
}

// Takes curves from the settings if all four have nodes, else from the decoded state if valid,
// else fills in the identity. rememberedCurvesValid records the source as -1, 1 or 0, so curves
// from one source aren't mistaken for those of another.
void CRawTuningTables::BuildCameraCurveTables(const CDevelopParams& p, const CDevelopState& state, int identityCount,
                                              int entries)
{
    for (auto& t : cameraCurve)
        if (!t)
            t = Table(kChannelEntries);
    if (!cameraCurve[0] || !cameraCurve[1] || !cameraCurve[2])
        return;
    int* out[3] = {cameraCurve[0].get(), cameraCurve[1].get(), cameraCurve[2].get()};
    const double ones[4] = {1.0, 1.0, 1.0, 1.0};
    const bool fromParams = p.cameraCurvesActive && p.cameraCurves[0].nodeCount > 0 &&
                            p.cameraCurves[1].nodeCount > 0 && p.cameraCurves[2].nodeCount > 0 &&
                            p.cameraCurves[3].nodeCount > 0;
    if (fromParams)
    {
        // Here params still holds the settings of the previous run, because BuildAllTables
        // replaces it only after the builders are done.
        if (cameraCurvesBuilt && paramsRemembered && params.cameraCurvesActive && params.IsSameCameraCurves(p))
            return;
        CCameraCurve curves[4];
        for (int c = 0; c < 4; ++c)
        {
            curves[c].nodeCount = std::min(p.cameraCurves[c].nodeCount, kCameraCurveNodes);
            std::copy(p.cameraCurves[c].nodesX, p.cameraCurves[c].nodesX + curves[c].nodeCount, curves[c].nodesX);
            std::copy(p.cameraCurves[c].nodesY, p.cameraCurves[c].nodesY + curves[c].nodeCount, curves[c].nodesY);
        }
        cameraCurvesBuilt = BuildCurveTables(entries, false, curves, ones, out) != 0;
        rememberedCurvesValid = -1;
        return;
    }
    if (state.cameraCurvesValid)
    {
        if (cameraCurvesBuilt && rememberedCurvesValid == 1 && SameCurves(rememberedCurves, state.cameraCurves) &&
            paramsRemembered && params.cameraCurvesActive == p.cameraCurvesActive)
            return;
        cameraCurvesBuilt = BuildCurveTables(entries, false, state.cameraCurves, ones, out) != 0;
        std::copy(state.cameraCurves, state.cameraCurves + 4, rememberedCurves);
        rememberedCurvesValid = 1;
        return;
    }
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < std::min(identityCount, kChannelEntries); ++i)
            out[c][i] = i;
    // The identity isn't a curve build, so the next call with curves can't take the shortcut.
    cameraCurvesBuilt = false;
    rememberedCurvesValid = 0;
}

void CRawTuningTables::BuildContrastTable(const CDevelopParams& p, const CDevelopState& state, int maxValue,
                                          int entries)
{
    int a = p.exposureActive ? p.exposureContrast : 0;
    if (p.exposureActive && p.exposureContrastAsShot && state.isRaw)
        a = state.rawDecodeRecord.cameraContrast;
    if (a == 0)
    {
        // A null table stands for no contrast change, so the old one is dropped here and not just
        // left unused.
        contrast.reset();
        return;
    }
    if (!contrast)
        contrast = Table(kChannelEntries);
    if (!contrast)
        return;
    // k sets how far each value moves towards a sine-shaped S curve. At contrast 50 it is 1 and
    // the result is that curve: with maxValue 255, 127 stays and 64 drops to 38. Negative contrast
    // moves values away from the curve at half that rate, so -50 gives -0.5.
    const double k = a < 1 ? a * 0.01 : a * 0.02;
    const int m = maxValue / 2;
    for (int x = 0; x < std::min(entries, kChannelEntries); ++x)
    {
        const double t = x + k * (m * (1.0 + std::sin(kPi * (x - m) / maxValue)) - x);
        contrast[size_t(x)] = std::clamp(int(t), 0, maxValue);
    }
}

void CRawTuningTables::BuildAllTables(const CDevelopParams& p, const CDevelopState& state, int maxValue, int entries)
{
    BuildChannelTables(p, state, maxValue, entries);
    BuildCameraCurveTables(p, state, entries, entries);
    BuildFillLightTable(p, maxValue, entries);
    BuildContrastTable(p, state, maxValue, entries);
    // Must follow the builders, since BuildCameraCurveTables compares p with the earlier settings.
    // The copy gives up its dest, as only the settings are needed for that.
    params = p;
    params.dest.Release();
    paramsRemembered = true;
}

// Samples a curve through nodes in the range 0 to 1 into a table, and returns 0 for a count that
// the point array can't hold. Two nodes at (0, 0) and (1, 1) give the exact identity without
// interpolation.
int BuildCurveTable(int count, const double* xs, const double* ys, int* table, int entries)
{
    if (count > CCurveInterpolator::kMaxPoints || count < 0)
        return 0;
    if (count == 2 && xs[0] == 0 && ys[0] == 0 && xs[1] == 1 && ys[1] == 1)
    {
        for (int i = 0; i < entries; ++i)
            table[i] = i;
        return 1;
    }
    POINT points[CCurveInterpolator::kMaxPoints];
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        // Nodes become whole thousandths with y turned over, so (0.25, 0.75) becomes the point
        // (250, 250).
        const POINT pt{LONG(1000.0 * xs[i] + 0.5), LONG(1000.0 * (1.0 - ys[i]) + 0.5)};
        // The control points' x must grow: a node on the previous one's
        // thousandth is left out.
        if (n > 0 && pt.x <= points[n - 1].x)
            continue;
        points[n++] = pt;
    }
    CCurveInterpolator curve;
    curve.SetPoints(points, n);
    curve.Prepare();
    curve.Sample(table, 1000.0, 0.0, 1000.0, 0.0, entries);
    return 1;
}

// Each output passes its channel curve, then the master curve, then a power. Curve and gamma 0
// belong to the master, 1 to 3 to the channels. With identity set, channel curves and channel
// gammas are ignored but the master's still apply. On a return of 0, out hasn't been touched.
int BuildCurveTables(int n, bool identity, const CCameraCurve (&curves)[4], const double gammas[4], int* out[3])
{
    if (n <= 0 || n > kChannelEntries)
        return 0;
    std::unique_ptr<int[]> master = Table(n);
    std::unique_ptr<int[]> channels[3];
    if (!master)
        return 0;
    if (!BuildCurveTable(curves[0].nodeCount, curves[0].nodesX, curves[0].nodesY, master.get(), n))
        return 0;
    double exponent[3];
    for (int k = 0; k < 3; ++k)
    {
        channels[k] = Table(n);
        if (!channels[k])
            return 0;
        const double gk = identity ? 1.0 : gammas[k + 1];
        // The exponent is the inverse of both gammas multiplied: with a product of 2, a master
        // value of 0.25 becomes 0.5.
        exponent[k] = 1.0 / (gammas[0] * gk);
        if (identity)
            for (int i = 0; i < n; ++i)
                channels[k][size_t(i)] = i;
        else if (!BuildCurveTable(curves[k + 1].nodeCount, curves[k + 1].nodesX, curves[k + 1].nodesY,
                                  channels[k].get(), n))
            return 0;
    }
    kernels::ParallelFor(0, n, 0, [&](int i, int) {
        for (int k = 0; k < 3; ++k)
        {
            // A sampled curve may leave the table's range, so its value is clamped before it
            // serves as an index into the master.
            const int j = std::clamp(channels[k][size_t(i)], 0, n - 1);
            const double v = double(std::clamp(master[size_t(j)], 0, n)) / (n - 1);
            out[k][i] = std::clamp(int(std::pow(v, exponent[k]) * (n - 1) + 0.5), 0, n - 1);
        }
    });
    return 1;
}

// Gives per-channel factors that counter the colour of the chosen temperature and tint. They stay
// at 1 when white balance is off, as shot, or when temperature and tint are both 0.
void WhiteBalanceMultipliers(const CDevelopParams& p, double* red, double* green, double* blue)
{
    *red = *green = *blue = 1.0;
    if (!p.whiteBalanceActive || p.whiteBalanceAsShot || (p.whiteBalanceTemperature == 0 && p.whiteBalanceTint == 0))
        return;
    CColorTemperature model;
    model.SetColorSystem(CColorTemperature::kCIE, CColorTemperature::kD50, CColorTemperature::kTransferSRGB);
    const COLORREF c = model.TemperatureToRGB(p.whiteBalanceTemperature);
    const int R = c & 0xFF, G = (c >> 8) & 0xFF, B = (c >> 16) & 0xFF;
    // The weights add up to 1024, so the shift by 10 gives a weighted mean. The minimum of 1 keeps
    // the divisions below from dividing by zero.
    const int Y = std::max(1, (306 * R + 601 * G + 117 * B) >> 10);
    BYTE tint[3];
    IP_TintToRGBOffsets(p.whiteBalanceTint, tint); // blue, green, red
    const int Yt = std::max(1, (306 * tint[2] + 601 * tint[1] + 117 * tint[0]) >> 10);
    const double f[3] = {double(R) / Y, double(G) / Y, double(B) / Y};
    const double t[3] = {double(tint[2]) / Yt, double(tint[1]) / Yt, double(tint[0]) / Yt};
    // Strength scales how far each factor leaves 1. If temperature and tint together make red
    // 1.25, strength 100 gives 1 / 1.25 = 0.8, and strength 0 gives 1.
    const double s = p.whiteBalanceStrength / 100.0;
    *red = 1.0 / (1.0 + s * (f[0] * t[0] - 1.0));
    *green = 1.0 / (1.0 + s * (f[1] * t[1] - 1.0));
    *blue = 1.0 / (1.0 + s * (f[2] * t[2] - 1.0));
}

// Sends the tinted colour of the temperature through the camera matrix and takes the inverse of
// each channel's response, then moves from previous towards it by strength percent. Responses of
// 0.5, 1 and 0.25 give 2, 1 and 4; with a previous value of 1 and strength 50, the first channel
// ends at 1.5.
void CameraWhiteBalanceMultipliers(double out[4], double temperature, int tint, int strength,
                                   const double matrix[4][3], int colours, const double previous[4])
{
    CColorTemperature model;
    double x = 0, y = 0, z = 0;
    model.BlackBodyChromaticity(temperature, &x, &y, &z);
    double mR = 0, mG = 0, mB = 0;
    IP_TintToMultipliers(tint, &mR, &mG, &mB);
    const double rgb[3] = {mR * x, mG * y, mB * z};
    double values[4];
    const int rows = colours == 4 ? 4 : 3;
    for (int r = 0; r < rows; ++r)
        values[r] = matrix[r][0] * rgb[0] + matrix[r][1] * rgb[1] + matrix[r][2] * rgb[2];
    if (rows == 3)
        values[3] = values[1];
    const double T = std::max({values[0], values[1], values[2], values[3]});
    for (int c = 0; c < 4; ++c)
    {
        // The strongest channel gets 1. A response of 0 or less has no usable inverse and takes 4,
        // the upper limit of the clamp below.
        const double fresh = values[c] > 0 ? T / values[c] : 4.0;
        out[c] = std::clamp(previous[c] + strength / 100.0 * (fresh - previous[c]), 0.0, 4.0);
    }
}

namespace
{
// D is twice the channel maximum, which puts lightness between 0 and 1. Equal channels have no hue
// and get -1, and returning there also avoids dividing by zero. Otherwise hue runs from just above
// 0 up to 1: green gives 1/3, blue 2/3, and pure red 5/6 + 1/6 = 1, not 0.
void RGBToHSL(double R, double G, double B, double D, float* hue, float* saturation, float* lightness)
{
    const double mx = std::max({R, G, B}), mn = std::min({R, G, B});
    const double l = (mx + mn) / D;
    *lightness = float(l);
    if (mx == mn)
    {
        *hue = -1.0f;
        *saturation = 0.0f;
        return;
    }
    *saturation = float(l <= 0.5 ? (mx - mn) / (mx + mn) : (mx - mn) / (D - mx - mn));
    const double d = 6.0 * (mx - mn);
    const double r = (mx - R) / d, g = (mx - G) / d, b = (mx - B) / d;
    double h;
    if (R == mx)
        h = G == mn ? 5.0 / 6.0 + b : 1.0 / 6.0 - g;
    else if (G == mx)
        h = B == mn ? 1.0 / 6.0 + r : 0.5 - b;
    else
        h = R == mn ? 0.5 + g : 5.0 / 6.0 - r;
    *hue = float(h);
}
} // namespace

void RGBToHSL8(int red, int green, int blue, float* hue, float* saturation, float* lightness)
{
    // 510 is 2 * 255, and the 16-bit form below uses 131070, which is 2 * 65535.
    RGBToHSL(red, green, blue, 510.0, hue, saturation, lightness);
}

void RGBToHSL16(int red, int green, int blue, float* hue, float* saturation, float* lightness)
{
    RGBToHSL(red, green, blue, 131070.0, hue, saturation, lightness);
}
