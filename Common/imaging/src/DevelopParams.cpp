#include "Common/imaging/DevelopParams.h"

#include <algorithm>
#include <cmath>
#include <cstring>

bool NearlyEqual(double a, double b)
{
    const double difference = std::fabs(a - b);
    if (difference < 1e-37)
        return true;
    return difference / std::max(std::fabs(a), std::fabs(b)) <= 0.00001;
}

namespace
{

void ResetChannel(CDevelopCurveChannel& c, bool tone)
{
    std::memset(&c, 0, sizeof(c));
    c.nodeCount = tone ? 2 : 0;
    if (tone)
    {
        c.nodesX[1] = 1.0;
        c.nodesY[1] = 1.0;
    }
    c.blackPoint = 0;
    c.gamma = 1.0;
    c.whitePoint = 255;
}

// The first `count` entries of two node lists, nearly equal; a count beyond
// the lists' room compares the whole lists.
bool SameNodes(const double* a, const double* b, int count)
{
    count = std::clamp(count, 0, 256);
    for (int i = 0; i < count; ++i)
        if (!NearlyEqual(a[i], b[i]))
            return false;
    return true;
}

bool SameChannel(const CDevelopCurveChannel& a, const CDevelopCurveChannel& b)
{
    return a.nodeCount == b.nodeCount && SameNodes(a.nodesX, b.nodesX, a.nodeCount) &&
           SameNodes(a.nodesY, b.nodesY, a.nodeCount) && a.blackPoint == b.blackPoint &&
           NearlyEqual(a.gamma, b.gamma) && a.whitePoint == b.whitePoint;
}

template <size_t N>
bool SameInts(const int (&a)[N], const int (&b)[N])
{
    return std::equal(a, a + N, b);
}

bool SameText(const WCHAR* a, const WCHAR* b, size_t room)
{
    for (size_t i = 0; i < room; ++i)
    {
        if (a[i] != b[i])
            return false;
        if (a[i] == 0)
            return true;
    }
    return true;
}

} // namespace

CDevelopParams::CDevelopParams()
{
    ResetDevelop();
}

void CDevelopParams::ResetDevelop()
{
    exposureActive = 0;
    exposureExposure = exposureHighlightRecovery = exposureFillLight = 0.0;
    exposureContrast = 0;
    inputBlackLevel = 0;
    inputWhiteLevel = 255;
    exposureSaturation = exposureVibrance = 0;
    exposureVibranceAsShot = exposureContrastAsShot = 1;
    exposureExtra3 = 0;

    whiteBalanceActive = 0;
    whiteBalanceAsShot = 1;
    whiteBalanceTemperature = 4990;
    whiteBalanceTint = 0;
    whiteBalanceStrength = 100;

    advancedHSLActive = 0;
    std::fill(std::begin(advancedHSLSaturationCurve), std::end(advancedHSLSaturationCurve), 0);
    std::fill(std::begin(advancedHSLHueCurve), std::end(advancedHSLHueCurve), 0);
    std::fill(std::begin(advancedHSLBrightnessCurve), std::end(advancedHSLBrightnessCurve), 0);
    std::fill(std::begin(advancedHSLSaturationSliders), std::end(advancedHSLSaturationSliders), 0);
    std::fill(std::begin(advancedHSLBrightnessSliders), std::end(advancedHSLBrightnessSliders), 0);
    std::fill(std::begin(advancedHSLHueSliders), std::end(advancedHSLHueSliders), 0);
    advancedHSLNumSaturationNodes = advancedHSLNumBrightnessNodes = advancedHSLNumHueNodes = 2;
    for (double* x : {advancedHSLSaturationNodesX, advancedHSLBrightnessNodesX, advancedHSLHueNodesX})
    {
        std::fill(x, x + 256, 0.0);
        x[1] = 1.0;
    }
    for (double* y : {advancedHSLSaturationNodesY, advancedHSLBrightnessNodesY, advancedHSLHueNodesY})
    {
        std::fill(y, y + 256, 0.0);
        y[0] = y[1] = 0.5;
    }
    advancedHSLVerticalSaturation = advancedHSLVerticalBrightness = advancedHSLVerticalHue = 0;

    colorProfileActive = 0;
    colorProfileUseColorProfile = 0;
    std::fill(std::begin(colorProfileProfileName), std::end(colorProfileProfileName), WCHAR(0));

    toneCurvesActive = 0;
    for (auto& c : toneCurves)
        ResetChannel(c, true);
    cameraCurvesActive = 0;
    for (auto& c : cameraCurves)
        ResetChannel(c, false);

    lightingActive = 0;
    lightingMode = -1;
    lightingCurvesValid = 1;
    std::fill(std::begin(lightingBrighteningCurve), std::end(lightingBrighteningCurve), 1.0);
    std::fill(std::begin(lightingDarkeningCurve), std::end(lightingDarkeningCurve), 1.0);
    deferRawConversion = 0;
    lightingSimpleShadows = lightingSimpleMidtones = lightingSimpleHighlights = 0.0;
    lightTuneBrightening = lightTuneDarkening = 0.0;
    lightTuneNumEQPoints = 0;
    std::fill(std::begin(lightTuneBrighteningEQPoints), std::end(lightTuneBrighteningEQPoints), 0.0);
    std::fill(std::begin(lightTuneDarkeningEQPoints), std::end(lightTuneDarkeningEQPoints), 0.0);
    lightTuneIsAutoBrightenCurve = lightTuneIsAutoDarkenCurve = 1;
    lightingAdvancedBrighteningComp = lightingAdvancedDarkeningComp = 0.0;
    lightingAdvancedBrighteningAmp = lightingAdvancedDarkeningAmp = 1.0;
    lightingAdvancedIsAutoBrightenCurve = lightingAdvancedIsAutoDarkenCurve = 1;

    sharpeningActive = 0;
    sharpeningAsShot = 1;
    sharpeningAmount = 0;
    sharpeningRadius = 2;
    sharpeningThreshold = 5;

    noiseReductionActive = 0;
    noiseReductionAsShot = 1;
    noiseReductionLuma = noiseReductionColor = 0.0;
    noisePyramid = CPyramidNoiseLevels{};

    chromaticAberrationActive = chromaticAberrationRedCyan = chromaticAberrationBlueYellow = 0;
    lensDistortionActive = lensDistortionCorrection = 0;
    rotationActive = rotationRotate90 = 0;
    rotationStraightenAngle = 0.0;
    perspectiveActive = perspectiveVertical = perspectiveHorizontal = perspectiveTrapezoidH = perspectiveTrapezoidV = 0;
    cropActive = 0;
    cropAutomatic = 1;
    cropLeft = cropTop = 0.0;
    cropRight = cropBottom = 1.0;
    cropProportionConstrained = 1;
    cropProportionConstrainedOriginal = 1;
    cropProportionOrientation = 2;
    cropProportionNum = cropProportionDen = 0;
    untitledSwitch1 = untitledSwitch2 = 0;
}

bool CDevelopParams::IsSameExposure(const CDevelopParams& o) const
{
    return exposureActive == o.exposureActive && NearlyEqual(exposureExposure, o.exposureExposure) &&
           NearlyEqual(exposureHighlightRecovery, o.exposureHighlightRecovery) &&
           NearlyEqual(exposureFillLight, o.exposureFillLight) && exposureContrast == o.exposureContrast &&
           inputBlackLevel == o.inputBlackLevel && inputWhiteLevel == o.inputWhiteLevel &&
           exposureSaturation == o.exposureSaturation && exposureVibrance == o.exposureVibrance;
}

bool CDevelopParams::IsSameWhiteBalance(const CDevelopParams& o) const
{
    // Temperature and tint only count when not as shot.
    if (whiteBalanceActive != o.whiteBalanceActive || whiteBalanceAsShot != o.whiteBalanceAsShot ||
        whiteBalanceStrength != o.whiteBalanceStrength)
        return false;
    return whiteBalanceAsShot != 0 ||
           (whiteBalanceTemperature == o.whiteBalanceTemperature && whiteBalanceTint == o.whiteBalanceTint);
}

bool CDevelopParams::IsSameAdvancedHSL(const CDevelopParams& o) const
{
    // Sliders, node counts, nodes up to the counts.
    if (advancedHSLActive != o.advancedHSLActive ||
        !SameInts(advancedHSLSaturationSliders, o.advancedHSLSaturationSliders) ||
        !SameInts(advancedHSLBrightnessSliders, o.advancedHSLBrightnessSliders) ||
        !SameInts(advancedHSLHueSliders, o.advancedHSLHueSliders) ||
        advancedHSLNumSaturationNodes != o.advancedHSLNumSaturationNodes ||
        advancedHSLNumBrightnessNodes != o.advancedHSLNumBrightnessNodes ||
        advancedHSLNumHueNodes != o.advancedHSLNumHueNodes)
        return false;
    return SameNodes(advancedHSLSaturationNodesX, o.advancedHSLSaturationNodesX, advancedHSLNumSaturationNodes) &&
           SameNodes(advancedHSLSaturationNodesY, o.advancedHSLSaturationNodesY, advancedHSLNumSaturationNodes) &&
           SameNodes(advancedHSLBrightnessNodesX, o.advancedHSLBrightnessNodesX, advancedHSLNumBrightnessNodes) &&
           SameNodes(advancedHSLBrightnessNodesY, o.advancedHSLBrightnessNodesY, advancedHSLNumBrightnessNodes) &&
           SameNodes(advancedHSLHueNodesX, o.advancedHSLHueNodesX, advancedHSLNumHueNodes) &&
           SameNodes(advancedHSLHueNodesY, o.advancedHSLHueNodesY, advancedHSLNumHueNodes);
}

bool CDevelopParams::IsSameColorProfile(const CDevelopParams& o) const
{
    // The name only counts when a profile is used.
    if (colorProfileActive != o.colorProfileActive || colorProfileUseColorProfile != o.colorProfileUseColorProfile)
        return false;
    return !colorProfileUseColorProfile ||
           SameText(colorProfileProfileName, o.colorProfileProfileName, std::size(colorProfileProfileName));
}

bool CDevelopParams::IsSameToneCurves(const CDevelopParams& o) const
{
    if (toneCurvesActive != o.toneCurvesActive)
        return false;
    for (int c = 0; c < 4; ++c)
        if (!SameChannel(toneCurves[c], o.toneCurves[c]))
            return false;
    return true;
}

bool CDevelopParams::IsSameCameraCurves(const CDevelopParams& o) const
{
    if (cameraCurvesActive != o.cameraCurvesActive)
        return false;
    for (int c = 0; c < 4; ++c)
        if (!SameChannel(cameraCurves[c], o.cameraCurves[c]))
            return false;
    return true;
}

bool CDevelopParams::IsSameLighting(const CDevelopParams& o) const
{
    if (lightingActive != o.lightingActive)
        return false;
    if (lightingCurvesValid != o.lightingCurvesValid && o.lightingMode != -1)
        return false;
    if (lightingCurvesValid == 1)
    {
        if (!SameNodes(lightingBrighteningCurve, o.lightingBrighteningCurve, 256) ||
            !SameNodes(lightingDarkeningCurve, o.lightingDarkeningCurve, 256))
            return false;
    }
    else if (!NearlyEqual(lightingSimpleShadows, o.lightingSimpleShadows) ||
             !NearlyEqual(lightingSimpleMidtones, o.lightingSimpleMidtones) ||
             !NearlyEqual(lightingSimpleHighlights, o.lightingSimpleHighlights))
    {
        return false;
    }
    return deferRawConversion == o.deferRawConversion;
}

bool CDevelopParams::IsSameSharpening(const CDevelopParams& o) const
{
    return sharpeningActive == o.sharpeningActive && sharpeningAmount == o.sharpeningAmount &&
           sharpeningRadius == o.sharpeningRadius && sharpeningThreshold == o.sharpeningThreshold;
}

bool CDevelopParams::IsSameNoiseReduction(const CDevelopParams& o) const
{
    return noiseReductionActive == o.noiseReductionActive && NearlyEqual(noiseReductionLuma, o.noiseReductionLuma) &&
           NearlyEqual(noiseReductionColor, o.noiseReductionColor);
}

bool CDevelopParams::IsSameChromaticAberration(const CDevelopParams& o) const
{
    return chromaticAberrationActive == o.chromaticAberrationActive &&
           chromaticAberrationRedCyan == o.chromaticAberrationRedCyan &&
           chromaticAberrationBlueYellow == o.chromaticAberrationBlueYellow;
}

bool CDevelopParams::IsSameLensDistortion(const CDevelopParams& o) const
{
    return lensDistortionActive == o.lensDistortionActive && lensDistortionCorrection == o.lensDistortionCorrection;
}

bool CDevelopParams::IsSameRotation(const CDevelopParams& o) const
{
    return rotationActive == o.rotationActive && rotationRotate90 == o.rotationRotate90 &&
           NearlyEqual(rotationStraightenAngle, o.rotationStraightenAngle);
}

bool CDevelopParams::IsSamePerspective(const CDevelopParams& o) const
{
    return perspectiveActive == o.perspectiveActive && perspectiveVertical == o.perspectiveVertical &&
           perspectiveHorizontal == o.perspectiveHorizontal && perspectiveTrapezoidH == o.perspectiveTrapezoidH &&
           perspectiveTrapezoidV == o.perspectiveTrapezoidV;
}

bool CDevelopParams::IsSameCrop(const CDevelopParams& o) const
{
    if (cropActive != o.cropActive || cropAutomatic != o.cropAutomatic || !NearlyEqual(cropLeft, o.cropLeft) ||
        !NearlyEqual(cropTop, o.cropTop) || !NearlyEqual(cropRight, o.cropRight) ||
        !NearlyEqual(cropBottom, o.cropBottom) || cropProportionConstrained != o.cropProportionConstrained ||
        cropProportionConstrainedOriginal != o.cropProportionConstrainedOriginal ||
        cropProportionOrientation != o.cropProportionOrientation)
        return false;
    return cropProportionConstrainedOriginal != 0 ||
           (cropProportionNum == o.cropProportionNum && cropProportionDen == o.cropProportionDen);
}

bool CDevelopParams::IsSameDevelop(const CDevelopParams& o) const
{
    return IsSameExposure(o) && IsSameWhiteBalance(o) && IsSameAdvancedHSL(o) && IsSameColorProfile(o) &&
           IsSameToneCurves(o) && IsSameCameraCurves(o) && IsSameLighting(o) && IsSameSharpening(o) &&
           IsSameNoiseReduction(o) && IsSameChromaticAberration(o) && IsSameLensDistortion(o) &&
           IsSameRotation(o) && IsSamePerspective(o) && IsSameCrop(o) && untitledSwitch1 == o.untitledSwitch1 &&
           untitledSwitch2 == o.untitledSwitch2;
}

int BlocksDiffer(const void* first, const void* second)
{
    if (!first || !second)
        return 0;
    const BYTE* a = static_cast<const BYTE*>(first);
    const BYTE* b = static_cast<const BYTE*>(second);
    for (int i = 0; i < kToneTableBlockBytes; i += 4)
    {
        DWORD x, y;
        std::memcpy(&x, a + i, 4);
        std::memcpy(&y, b + i, 4);
        if (x != y)
            return 1;
    }
    return 0;
}
