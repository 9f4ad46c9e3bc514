// A picture's development as a "Develop" parameter document, the groups of
// settings a write, copy or paste takes, and quarter turns of stored settings.
//
//     CDevelopSettingsFlags crop;
//     crop.SetAll(0);
//     crop.crop = 1;
//     CWideString text;
//     DevelopParamsToXMLSelective(params, crop, text);   // "Crop.Active" … "Crop.ProportionOrientation"
//
//     CDevelopParams read;
//     CDevelopSettingsFlags carried;
//     DevelopParamsFromXMLSelective(text.GetText(), read, carried); // carried.crop alone is 1
//
// Items are dotted ids ("Exposure.Active", "ToneCurves.RGBNodesX"), each the
// CDevelopParams field of the same name. A document of the older flat layout
// (an int item "ExposureCompensationAmount") is read by
// ReadLegacyDevelopSettings instead (LegacyDevelopSettings.h).
//
// Plain functions on the caller's thread; nothing is kept between calls.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/imaging/DevelopParams.h"

// One switch per settings group, in the groups' order; 0 or non-zero. A new
// set has every group on.
struct CDevelopSettingsFlags
{
    static constexpr int kGroupCount = 18;

    int exposureAmount = 1;      // "Exposure.Exposure"
    int highlightRecovery = 1;   // "Exposure.HighlightRecovery"
    int contrast = 1;            // "Exposure.Contrast", "Exposure.ContrastAsShot"
    int fillLight = 1;           // "Exposure.FillLight"
    int saturationVibrance = 1;  // "Exposure.Saturation", "Exposure.Vibrance", "Exposure.VibranceAsShot"
    int whiteBalance = 1;        // "WhiteBalance."
    int colorProfile = 1;        // "ColorProfile."
    int toneCurves = 1;          // "ToneCurves."
    int cameraCurves = 1;        // "CameraCurves."
    int lighting = 1;            // "Lighting."
    int sharpening = 1;          // "Sharpening."
    int noiseReduction = 1;      // "NoiseReduction."
    int chromaticAberration = 1; // "ChromaticAberration."
    int lensDistortion = 1;      // "LensDistortion."
    int rotation = 1;            // "Rotation."
    int perspective = 1;         // "Perspective."
    int crop = 1;                // "Crop."
    int advancedHSL = 1;         // "AdvancedHSL."

    // Every switch to the value.
    void SetAll(int value);
    // The stored mask: each group's switch as one bit of the table in
    // DevelopSettings.cpp (bits 4, 5 and 11 are never set).
    unsigned ToBits() const;
    // Each switch 0 or 1 from its bit; bits of no group are ignored.
    void FromBits(unsigned mask);
    // The switch of the index-th group (0 exposure amount … 17 advanced
    // HSL), and the bit it is stored at.
    int& Group(int index);
    int Group(int index) const;
    static unsigned BitOf(int index);
    // Any of the five exposure groups.
    bool AnyExposure() const;
};

// The flagged groups of params as a new "Develop" document in text: 1.
int DevelopParamsToXMLSelective(const CDevelopParams& params, const CDevelopSettingsFlags& flags, CWideString& text);
// Every group.
int DevelopParamsToXML(const CDevelopParams& params, CWideString& text);

// Reads every item the document carries into params (missing items leave
// their fields alone) and answers in flags which groups it carried: 0 when
// the text does not parse or is no parameter document (no "command" with
// "parameters"; params and flags unchanged), else 1. A flat
// document goes to ReadLegacyDevelopSettings, which resets params first and
// whose answer is returned; flags are then left as they were.
int DevelopParamsFromXMLSelective(const WCHAR* text, CDevelopParams& params, CDevelopSettingsFlags& flags);
int DevelopParamsFromXML(const WCHAR* text, CDevelopParams& params);

// The flagged groups of from into to.
void CopyDevelopSettings(const CDevelopParams& from, CDevelopParams& to, const CDevelopSettingsFlags& flags);

// Adds turn's quarter turns ("Rotation.Rotate90": -1, 0, 1 or 2) to params,
// switching its rotation on and turning its crop with them; a perspective
// correction cannot be turned, so it is dropped with the crop: 0 then, else 1.
int AddDevelopRotation(const CDevelopParams& turn, CDevelopParams& params);
// The stored settings turned by turn's quarter turns, as a full document in
// output: turn's own document when stored is empty (1), else the answer of
// AddDevelopRotation on the settings read from stored.
int RotateDevelopSettingsXML(const WCHAR* stored, CWideString& output, const CDevelopParams& turn);
