// What the develop tests share: a parameter set with every field of every
// group away from its default (for round trips and copies), and a shell
// command's exit status and output (for the outside tools).
#pragma once

#include "Common/imaging/DevelopParams.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace developtest
{
// The status and output of a command (stderr with it), without the final
// line break.
inline std::pair<int, std::string> Shell(const std::string& command)
{
    std::string out;
    // The redirection merges both streams, so a failing tool's message reaches the caller. It
    // binds to the last command of the string only: in "a; b" the errors of a would not be caught.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    // If no pipe or process can be made, the status is -1 with empty text, so a comparison with 0
    // still fails.
    if (!pipe)
        return {-1, out};
    char buffer[4096];
    // Each call takes at most 4095 characters. A longer line comes in pieces that are joined
    // again, since a line break is stored only where the output has one.
    while (std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    // Just one line break goes; blanks before it stay, which matters for array items whose text
    // ends in a blank.
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    // Closing waits for the command to end. The value is a wait status, not the bare exit code: on
    // Linux an exit with 1 gives 256. Compare it with 0, or unpack it first.
    return {::pclose(pipe), out};
}

inline std::unique_ptr<CDevelopParams> ChangedParams()
{
    auto p = std::make_unique<CDevelopParams>();
    p->exposureActive = 1;
    p->exposureExposure = 1.25;
    p->exposureHighlightRecovery = 0.5;
    p->exposureFillLight = 0.375;
    p->exposureContrast = 12;
    p->exposureContrastAsShot = 0;
    p->exposureSaturation = -7;
    p->exposureVibrance = 9;
    p->exposureVibranceAsShot = 0;

    p->whiteBalanceActive = 1;
    p->whiteBalanceAsShot = 0;
    p->whiteBalanceTemperature = 6500;
    p->whiteBalanceTint = -11;
    p->whiteBalanceStrength = 80;

    p->colorProfileActive = 1;
    p->colorProfileUseColorProfile = 1;
    // The blanks, the quotes, the ampersand and the angle brackets are characters an XML writer
    // has to escape or keep. The array's end lies after its terminating null, so the copy carries
    // 25 units and leaves the target terminated.
    const char16_t name[] = u"Wide & <Gamut> \"RGB\".icc";
    std::copy(std::begin(name), std::end(name), p->colorProfileProfileName);

    // Takes exactly four channels by reference to the array. The seed makes the tone and camera
    // sets differ, so that mixing them up shows in a comparison.
    const auto curves = [](CDevelopCurveChannel (&set)[4], int seed) {
        for (int c = 0; c < 4; ++c)
        {
            CDevelopCurveChannel& k = set[c];
            // The channels get 3, 4, 5 and 6 nodes, so a count taken from the wrong channel is
            // noticed.
            k.nodeCount = 3 + c;
            for (int i = 0; i < k.nodeCount; ++i)
            {
                // X runs evenly from 0 to 1; three nodes lie at 0, 0.5 and 1. The divisor is never
                // 0, as there are at least three nodes.
                k.nodesX[i] = double(i) / (k.nodeCount - 1);
                // Y rises and stays below 1. With seed 1 and three nodes it is 1/10, 2/10 and
                // 5/10.
                k.nodesY[i] = double(i * i + seed) / (k.nodeCount * k.nodeCount + seed);
            }
            k.gamma = 1.5 + 0.25 * c;
            // With seed 1 the black points are 4 to 7 and the white points 249 to 246, so black
            // stays below white in every channel.
            k.blackPoint = 3 + c + seed;
            k.whitePoint = 250 - c - seed;
        }
    };
    p->toneCurvesActive = 1;
    curves(p->toneCurves, 1);
    p->cameraCurvesActive = 1;
    curves(p->cameraCurves, 2);

    p->advancedHSLActive = 1;
    for (int i = 0; i < 256; ++i)
    {
        // The three tables repeat with periods 7, 5 and 3 and cover -3 to 3, -2 to 2 and -1 to 1,
        // so they hold negative values and differ from one another.
        p->advancedHSLSaturationCurve[i] = i % 7 - 3;
        p->advancedHSLBrightnessCurve[i] = i % 5 - 2;
        p->advancedHSLHueCurve[i] = i % 3 - 1;
    }
    for (int i = 0; i < 8; ++i)
    {
        p->advancedHSLSaturationSliders[i] = i + 1;
        p->advancedHSLBrightnessSliders[i] = -i - 1;
        p->advancedHSLHueSliders[i] = 2 * i + 1;
    }
    // The counts differ, but the loop below fills five entries in each array. Saturation entries 3
    // and 4 and brightness entry 4 therefore lie beyond their counts and still hold values.
    p->advancedHSLNumSaturationNodes = 3;
    p->advancedHSLNumBrightnessNodes = 4;
    p->advancedHSLNumHueNodes = 5;
    for (int i = 0; i < 5; ++i)
    {
        // Quarters, sixteenths and thirty-seconds are exact in binary, so these nodes have no
        // rounding of their own.
        p->advancedHSLSaturationNodesX[i] = p->advancedHSLBrightnessNodesX[i] = p->advancedHSLHueNodesX[i] = i / 4.0;
        p->advancedHSLSaturationNodesY[i] = 0.25 + i / 16.0;
        p->advancedHSLBrightnessNodesY[i] = 0.75 - i / 16.0;
        p->advancedHSLHueNodesY[i] = 0.5 + i / 32.0;
    }
    p->advancedHSLVerticalSaturation = 1;
    p->advancedHSLVerticalBrightness = 2;
    p->advancedHSLVerticalHue = 3;

    p->lightingActive = 1;
    p->lightingMode = 2;
    p->lightingCurvesValid = 1;
    for (int i = 0; i < 256; ++i)
    {
        // Brightening climbs from 1 to just under 2 while darkening falls from 2 to just above
        // 1.5; both step by exact binary fractions.
        p->lightingBrighteningCurve[i] = 1.0 + i / 256.0;
        p->lightingDarkeningCurve[i] = 2.0 - i / 512.0;
    }
    p->lightingSimpleShadows = 0.25;
    p->lightingSimpleMidtones = -0.125;
    p->lightingSimpleHighlights = 0.5;
    p->lightTuneBrightening = 0.75;
    p->lightTuneDarkening = 0.625;
    p->lightTuneNumEQPoints = 6;
    for (int i = 0; i < 6; ++i)
    {
        // Unlike the curves above, these are not exact: 0.1 * 3 is 0.30000000000000004. A text
        // form with few digits would change them.
        p->lightTuneBrighteningEQPoints[i] = 0.1 * (i + 1);
        p->lightTuneDarkeningEQPoints[i] = -0.05 * (i + 1);
    }
    p->lightTuneIsAutoBrightenCurve = 0;
    p->lightTuneIsAutoDarkenCurve = 0;
    p->lightingAdvancedIsAutoBrightenCurve = 0;
    p->lightingAdvancedIsAutoDarkenCurve = 0;
    p->lightingAdvancedBrighteningComp = 0.3;
    p->lightingAdvancedDarkeningComp = 0.2;
    p->lightingAdvancedBrighteningAmp = 1.5;
    p->lightingAdvancedDarkeningAmp = 0.5;

    p->sharpeningActive = 1;
    p->sharpeningAsShot = 0;
    p->sharpeningAmount = 120;
    p->sharpeningRadius = 3;
    p->sharpeningThreshold = 8;

    p->noiseReductionActive = 1;
    p->noiseReductionAsShot = 0;
    p->noiseReductionLuma = 0.4;
    p->noiseReductionColor = 0.6;

    p->chromaticAberrationActive = 1;
    p->chromaticAberrationRedCyan = 4;
    p->chromaticAberrationBlueYellow = -5;
    p->lensDistortionActive = 1;
    p->lensDistortionCorrection = -17;
    p->rotationActive = 1;
    p->rotationRotate90 = -1;
    p->rotationStraightenAngle = 2.5;
    p->perspectiveActive = 1;
    p->perspectiveVertical = 10;
    p->perspectiveHorizontal = -20;
    p->perspectiveTrapezoidH = 30;
    p->perspectiveTrapezoidV = -40;
    p->cropActive = 1;
    p->cropAutomatic = 0;
    // Left is below right and top below bottom, all within 0 to 1, so the rectangle is a valid
    // one. The eighths and quarters are exact in binary.
    p->cropLeft = 0.125;
    p->cropTop = 0.25;
    p->cropRight = 0.875;
    p->cropBottom = 0.75;
    p->cropProportionConstrained = 0;
    p->cropProportionConstrainedOriginal = 0;
    p->cropProportionNum = 16;
    p->cropProportionDen = 9;
    p->cropProportionOrientation = 1;
    return p;
}
} // namespace developtest
