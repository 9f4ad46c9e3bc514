// The complete develop settings of one picture: the parameter record of the
// develop pipeline, written to and read from the develop-settings text by the
// keys in the comments below, compared to decide whether a new render is
// needed, and copied into undo snapshots and presets.
//
// IsSameDevelop is the full comparison: integers exactly, reals nearly
// (NearlyEqual), node lists only up to their counts, and some fields only
// when the switch they depend on is set; fields marked "not compared" never
// make two records differ. IsEqual (of the base) compares the base part only.
#pragma once

#include "Common/imaging/FilterParams.h"

// Reals a and b are nearly equal when |a − b| < 1e-37, or when |a − b| over
// the larger of |a| and |b| is at most 0.00001.
bool NearlyEqual(double a, double b);

// The size of a tone-table block the develop pipeline compares with BlocksDiffer.
constexpr int kToneTableBlockBytes = 16416;
// Non-zero at the first 32-bit word in which two blocks of
// kToneTableBlockBytes differ; 0 when they are the same (or either is null).
int BlocksDiffer(const void* first, const void* second);

// One channel of the tone or camera curves ("<group>.<channel><part>").
struct CDevelopCurveChannel
{
    int nodeCount;      // "NodeCount"
    double nodesX[256]; // "NodesX": the first nodeCount entries count
    double nodesY[256]; // "NodesY"
    int blackPoint;     // "BlackPoint"
    double gamma;       // "Gamma"
    int whitePoint;     // "WhitePoint"
};

class CDevelopParams : public CFilterParams
{
public:
    CDevelopParams();
    CDevelopParams(const CDevelopParams& other) = default;
    CDevelopParams& operator=(const CDevelopParams& other) = default;

    // Every field below to its default (the base part is left alone).
    void ResetDevelop();
    // The full comparison: every group below and the two untitled switches.
    bool IsSameDevelop(const CDevelopParams& other) const;
    // One comparison per settings group, by the rules above.
    bool IsSameExposure(const CDevelopParams& other) const; // the five exposure groups, input levels
    bool IsSameColorProfile(const CDevelopParams& other) const;
    bool IsSameWhiteBalance(const CDevelopParams& other) const;
    bool IsSameToneCurves(const CDevelopParams& other) const;
    bool IsSameCameraCurves(const CDevelopParams& other) const;
    bool IsSameLighting(const CDevelopParams& other) const;
    bool IsSameAdvancedHSL(const CDevelopParams& other) const;
    bool IsSameSharpening(const CDevelopParams& other) const;
    bool IsSameNoiseReduction(const CDevelopParams& other) const;
    bool IsSameChromaticAberration(const CDevelopParams& other) const;
    bool IsSameLensDistortion(const CDevelopParams& other) const;
    bool IsSameRotation(const CDevelopParams& other) const;
    bool IsSamePerspective(const CDevelopParams& other) const;
    bool IsSameCrop(const CDevelopParams& other) const;
    LUMIO_FILTER_PARAMS_CLONE(CDevelopParams)

    // Exposure
    int exposureActive;              // "Exposure.Active"
    double exposureExposure;         // "Exposure.Exposure"
    double exposureHighlightRecovery; // "Exposure.HighlightRecovery"
    double exposureFillLight;        // "Exposure.FillLight"
    int exposureContrast;            // "Exposure.Contrast"
    int inputBlackLevel;             // the input levels the exposure maps, 0 and 255
    int inputWhiteLevel;
    int exposureSaturation;          // "Exposure.Saturation"
    int exposureVibrance;            // "Exposure.Vibrance"
    int exposureVibranceAsShot;      // "Exposure.VibranceAsShot", not compared
    int exposureContrastAsShot;      // "Exposure.ContrastAsShot", not compared
    int exposureExtra3;              // no default, not compared

    // White balance
    int whiteBalanceActive;      // "WhiteBalance.Active"
    int whiteBalanceAsShot;      // "WhiteBalance.AsShot"
    int whiteBalanceTemperature; // "WhiteBalance.Temperature", compared when AsShot is 0
    int whiteBalanceTint;        // "WhiteBalance.Tint", compared when AsShot is 0
    int whiteBalanceStrength;    // "WhiteBalance.Strength"

    // Hue, saturation and lightness ("AdvancedHSL.")
    int advancedHSLActive;
    int advancedHSLSaturationCurve[256]; // not compared
    int advancedHSLHueCurve[256];        // not compared
    int advancedHSLBrightnessCurve[256]; // not compared
    int advancedHSLSaturationSliders[8];
    int advancedHSLBrightnessSliders[8];
    int advancedHSLHueSliders[8];
    int advancedHSLNumSaturationNodes;  // "AdvancedHSL.NumSaturationNodes"
    int advancedHSLNumBrightnessNodes;  // "AdvancedHSL.iNumBrightnessNodes"
    int advancedHSLNumHueNodes;         // "AdvancedHSL.iNumHueNodes"
    double advancedHSLSaturationNodesX[256];
    double advancedHSLSaturationNodesY[256];
    double advancedHSLBrightnessNodesX[256];
    double advancedHSLBrightnessNodesY[256];
    double advancedHSLHueNodesX[256];
    double advancedHSLHueNodesY[256];
    int advancedHSLVerticalSaturation; // not compared
    int advancedHSLVerticalBrightness; // not compared
    int advancedHSLVerticalHue;        // not compared

    // Colour profile
    int colorProfileActive;           // "ColorProfile.Active"
    int colorProfileUseColorProfile;  // "ColorProfile.UseColorProfile"
    WCHAR colorProfileProfileName[260]; // "ColorProfile.ProfileName", compared when UseColorProfile is set

    // Tone curves ("ToneCurves."), channels RGB, R, G, B
    int toneCurvesActive;
    CDevelopCurveChannel toneCurves[4];
    // Camera curves ("CameraCurves."), channels RGB, R, G, B
    int cameraCurvesActive;
    CDevelopCurveChannel cameraCurves[4];

    // Lighting
    int lightingActive;                // "Lighting.Active"
    int lightingMode;                  // "Lighting.Mode"
    int lightingCurvesValid;           // the two response curves below are present
    double lightingBrighteningCurve[256]; // "Lighting.BrighteningCurve"
    double lightingDarkeningCurve[256];   // "Lighting.DarkeningCurve"
    int deferRawConversion;            // the lighting works on the RAW data before conversion
    double lightingSimpleShadows;      // "Lighting.Simple.Shadows"
    double lightingSimpleMidtones;     // "Lighting.Simple.Midtones"
    double lightingSimpleHighlights;   // "Lighting.Simple.Highlights"
    double lightTuneBrightening;       // "Lighting.LightTune.Brightening", not compared (to the end of the group)
    double lightTuneDarkening;
    int lightTuneNumEQPoints;
    double lightTuneBrighteningEQPoints[16];
    double lightTuneDarkeningEQPoints[16];
    int lightTuneIsAutoBrightenCurve;
    int lightTuneIsAutoDarkenCurve;
    double lightingAdvancedBrighteningComp; // "Lighting.Advanced.BrighteningComp"
    double lightingAdvancedDarkeningComp;
    double lightingAdvancedBrighteningAmp;
    double lightingAdvancedDarkeningAmp;
    int lightingAdvancedIsAutoBrightenCurve;
    int lightingAdvancedIsAutoDarkenCurve;

    // Sharpening
    int sharpeningActive;    // "Sharpening.Active"
    int sharpeningAsShot;    // "Sharpening.AsShot", not compared
    int sharpeningAmount;    // "Sharpening.Amount"
    int sharpeningRadius;    // "Sharpening.Radius"
    int sharpeningThreshold; // "Sharpening.Threshold"

    // Noise reduction
    int noiseReductionActive;   // "NoiseReduction.Active"
    int noiseReductionAsShot;   // "NoiseReduction.AsShot", not compared
    double noiseReductionLuma;  // "NoiseReduction.Luma"
    double noiseReductionColor; // "NoiseReduction.Color"
    CPyramidNoiseLevels noisePyramid; // not compared

    // Geometry
    int chromaticAberrationActive;     // "ChromaticAberration.bActive"
    int chromaticAberrationRedCyan;    // "ChromaticAberration.nRedCyan"
    int chromaticAberrationBlueYellow; // "ChromaticAberration.nBlueYellow"
    int lensDistortionActive;          // "LensDistortion.bActive"
    int lensDistortionCorrection;      // "LensDistortion.nCorrection"
    int rotationActive;                // "Rotation.Active"
    int rotationRotate90;              // "Rotation.Rotate90"
    double rotationStraightenAngle;    // "Rotation.StraightenAngle"
    int perspectiveActive;             // "Perspective.Active"
    int perspectiveVertical;           // "Perspective.Vertical"
    int perspectiveHorizontal;         // "Perspective.Horizontal"
    int perspectiveTrapezoidH;         // "Perspective.TrapezoidH"
    int perspectiveTrapezoidV;         // "Perspective.TrapezoidV"
    int cropActive;                    // "Crop.Active"
    int cropAutomatic;                 // "Crop.Automatic"
    double cropLeft;                   // "Crop.Left": fractions of the width and height
    double cropTop;                    // "Crop.Top"
    double cropRight;                  // "Crop.Right"
    double cropBottom;                 // "Crop.Bottom"
    int cropProportionConstrained;         // "Crop.ProportionConstrained"
    int cropProportionConstrainedOriginal; // "Crop.ProportionConstrainedOriginal"
    int cropProportionOrientation;         // "Crop.ProportionOrientation"
    int cropProportionNum; // "Crop.ProportionNum", compared when ProportionConstrainedOriginal is 0
    int cropProportionDen; // "Crop.ProportionDen", likewise
    // Two untitled switches: either one set makes the develop pipeline take
    // a copy step; they count in IsSameDevelop.
    int untitledSwitch1;
    int untitledSwitch2;
};
