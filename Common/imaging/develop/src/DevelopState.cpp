/*
 * Decides which develop steps would change a picture, from its parameters and, for the as-shot
 * cases, from the picture's own state. The functions read their arguments and store nothing, so
 * they can be called in any order. The "Effective" ones weigh a group's values as well as its
 * switch, with advanced lighting going by its mode alone, while IsTuningNeeded and
 * IsCopyStepNeeded look at flags. The "SettingsEqual" ones compare two parameter sets over the
 * groups of one stage.
 */
#include "Common/imaging/develop/DevelopState.h"

#include <algorithm>
#include <iterator>

namespace
{
// Lighting modes of "Lighting.Mode".
enum : int
{
    kLightingSimple = 0,
    kLightingEqualiser = 1,
    kLightingAdvanced = 2,
};

bool AnyNonZero(const double* values, int count)
{
    return std::any_of(values, values + count, [](double v) { return v != 0.0; });
}

bool AnyNonZero(const int* values, int count)
{
    return std::any_of(values, values + count, [](int v) { return v != 0; });
}

// Black and white points are not looked at: the curve alone decides.
bool IsIdentityCurve(const CDevelopCurveChannel& c)
{
    // The first two nodes are compared even when nodeCount is 0 or 1, so a curve with no nodes
    // passes only if those two slots hold (0, 0) and (1, 1).
    return c.gamma == 1.0 && c.nodeCount <= 2 && c.nodesX[0] == 0.0 && c.nodesY[0] == 0.0 && c.nodesX[1] == 1.0 &&
           c.nodesY[1] == 1.0;
}
} // namespace

bool IsTuningNeeded(const CDevelopParams& p, const CDevelopState& state)
{
    // A raw picture needs tuning even with each group switched off. For other pictures the
    // switches decide, so a group that is on with neutral values still asks for it.
    return state.isRaw || p.exposureActive || p.whiteBalanceActive || p.colorProfileActive || p.lightingActive ||
           p.toneCurvesActive || p.advancedHSLActive;
}

bool IsHighlightRecoveryEffective(const CDevelopParams& p)
{
    return p.exposureActive && p.exposureHighlightRecovery > 0.0;
}

bool IsVibranceEffective(const CDevelopParams& p) { return p.exposureActive && p.exposureVibrance != 0; }

bool IsLightingEffective(const CDevelopParams& p)
{
    if (!p.lightingActive)
        return false;
    switch (p.lightingMode)
    {
    case kLightingSimple:
        return p.lightingSimpleShadows != 0.0 || p.lightingSimpleMidtones != 0.0 || p.lightingSimpleHighlights != 0.0;
    case kLightingEqualiser:
        // Every point is looked at, whatever the point count says.
        return AnyNonZero(p.lightTuneBrighteningEQPoints, int(std::size(p.lightTuneBrighteningEQPoints))) ||
               AnyNonZero(p.lightTuneDarkeningEQPoints, int(std::size(p.lightTuneDarkeningEQPoints)));
    case kLightingAdvanced:
        // The advanced curves are not examined: choosing the mode is enough, even if they are
        // flat.
        return true;
    default:
        return false;
    }
}

bool IsToneCurvesEffective(const CDevelopParams& p)
{
    return p.toneCurvesActive &&
           std::any_of(std::begin(p.toneCurves), std::end(p.toneCurves),
                       [](const CDevelopCurveChannel& c) { return !IsIdentityCurve(c); });
}

bool IsAdvancedHSLEffective(const CDevelopParams& p)
{
    return p.advancedHSLActive && (AnyNonZero(p.advancedHSLSaturationCurve, 256) ||
                                   AnyNonZero(p.advancedHSLBrightnessCurve, 256) ||
                                   AnyNonZero(p.advancedHSLHueCurve, 256));
}

bool IsSharpeningEffective(const CDevelopParams& p, const CDevelopState& state)
{
    // As-shot takes precedence over the group's own switch and amount: sharpeningActive is not
    // consulted, and a picture that is not raw gets no sharpening.
    if (p.sharpeningAsShot)
        return state.isRaw && state.rawShotLevels.sharpening != 0;
    return p.sharpeningActive && p.sharpeningAmount != 0;
}

bool IsNoiseReductionEffective(const CDevelopParams& p, const CDevelopState& state)
{
    // Same precedence as in IsSharpeningEffective: with as-shot set, the luma and colour strengths
    // of p play no part.
    if (p.noiseReductionAsShot)
        return state.isRaw && state.rawShotLevels.noise != 0;
    return p.noiseReductionActive && (p.noiseReductionLuma != 0.0 || p.noiseReductionColor != 0.0);
}

bool IsQuarterTurnEffective(const CDevelopParams& p) { return p.rotationActive && p.rotationRotate90 != 0; }

bool IsStraightenEffective(const CDevelopParams& p) { return p.rotationActive && p.rotationStraightenAngle != 0.0; }

bool IsLensDistortionEffective(const CDevelopParams& p)
{
    return p.lensDistortionActive && p.lensDistortionCorrection != 0;
}

bool IsPerspectiveEffective(const CDevelopParams& p)
{
    return p.perspectiveActive && (p.perspectiveHorizontal != 0 || p.perspectiveVertical != 0 ||
                                   p.perspectiveTrapezoidH != 0 || p.perspectiveTrapezoidV != 0);
}

bool IsCropEffective(const CDevelopParams& p)
{
    // The whole picture is the rectangle 0, 0, 1, 1. The comparison is exact, so a right edge of
    // 0.999 already counts as a crop.
    return p.cropActive && !(p.cropLeft == 0.0 && p.cropTop == 0.0 && p.cropRight == 1.0 && p.cropBottom == 1.0);
}

bool IsCopyStepNeeded(const CDevelopParams& p) { return p.untitledSwitch1 || p.untitledSwitch2; }

bool TuningSettingsEqual(const CDevelopParams& a, const CDevelopParams& b)
{
    // These are the six groups whose switches IsTuningNeeded tests; a group added to one function
    // belongs in the other too.
    return a.IsSameExposure(b) && a.IsSameColorProfile(b) && a.IsSameWhiteBalance(b) && a.IsSameToneCurves(b) &&
           a.IsSameLighting(b) && a.IsSameAdvancedHSL(b);
}

bool DetailSettingsEqual(const CDevelopParams& a, const CDevelopParams& b)
{
    return a.IsSameSharpening(b) && a.IsSameNoiseReduction(b);
}

bool GeometrySettingsEqual(const CDevelopParams& a, const CDevelopParams& b)
{
    return a.IsSameChromaticAberration(b) && a.IsSameRotation(b) && a.IsSameLensDistortion(b) &&
           a.IsSamePerspective(b) && a.IsSameCrop(b);
}

bool IsDetailNeeded(const CDevelopParams& p, const CDevelopState& s)
{
    return IsSharpeningEffective(p, s) || IsNoiseReductionEffective(p, s);
}
